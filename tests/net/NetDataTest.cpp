#include <gtest/gtest.h>

#include "vexa/core/XErrors.h"
#include "vexa/net/XNetData.h"

namespace vx {
namespace {

struct Parsed {
    bool ok;
    int32_t code, format, error;
    std::string data;
};

Parsed Parse(const std::string& response) {
    ClearError();
    TXNetDataFiler f;
    std::string buffer = response;
    bool ok = f.Parse(buffer);
    EXPECT_TRUE(buffer.empty()) << "the response buffer is emptied";
    return {ok, f.Code, f.Format, GetErrorCode(), f.Data};
}

TEST(NetDataTest, TheStatusCodeDecidesTheResultAndTheReportedCode) {
    struct Case {
        std::string status;
        bool ok;
        int32_t code, error;
    } cases[] = {
        {"<code>1</code><format>0</format>", true, 1, 0},
        {"<code> 1 </code>", true, 1, 0},
        {"<code>2</code>", true, 2, errNetNothingNew},
        {"<code>3</code>", false, 3, errNetServerRefused},
        {"<code>0</code>", false, 0, errRead},
        {"<code>7</code>", false, 0, errRead},
        {"<code>x</code>", false, 0, errRead},
        {"<code>-1</code>", false, 0, errRead},
        {"<code>99999999999999999999</code>", false, 0, errRead},
        {"", false, 0, errRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        Parsed p = Parse("<cgi_status>" + c.status + "</cgi_status><cgi_data>d</cgi_data>");
        EXPECT_EQ(p.ok, c.ok);
        EXPECT_EQ(p.code, c.code);
        EXPECT_EQ(p.error, c.error);
    }
}

TEST(NetDataTest, TheDataRunFromTheFirstOpeningToTheLastClosingTag) {
    Parsed p = Parse(
        "junk<cgi_status><code>1</code></cgi_status><cgi_data>one</cgi_data> and "
        "<cgi_data>two</cgi_data>tail");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.data, "one</cgi_data> and <cgi_data>two");
}

TEST(NetDataTest, AnUnknownFormatIsPlainData) {
    for (const char* format : {"9", "2", "3", "-4"}) {
        Parsed p = Parse(std::string("<cgi_status><code>1</code><format>") + format +
                         "</format></cgi_status><cgi_data>a%b</cgi_data>");
        ASSERT_TRUE(p.ok) << format;
        EXPECT_EQ(p.format, std::string(format) == "3" ? 3 : 2);
        EXPECT_EQ(p.data, "a%b");
    }
}

// Hostile and broken answers: no crash, no read before the data or beyond the answer, and code 44.
TEST(NetDataTest, AMalformedEnvelopeIsUnusable) {
    const char* cases[] = {
        "<cgi_status><code>1</code></cgi_status>",                               // no data block
        "<cgi_status><code>1</code></cgi_status><cgi_data>open only",            // never closed
        "<cgi_status><code>1</code></cgi_status></cgi_data>reversed<cgi_data>",  // closed before it opens
        "<cgi_status><code>1</code></cgi_status><cgi_data</cgi_data>",           // a tag that overlaps
        "<cgi_status><code>1</code>",                                            // status never closed
        "</cgi_status><code>1</code><cgi_status><cgi_data></cgi_data>",          // status reversed
        "<cgi_status><code>1</code><format>1</format></cgi_status><cgi_data>!</cgi_data>",   // half a group
        "<cgi_status><code>1</code><format>1</format></cgi_status><cgi_data>!x</cgi_data>",  // bad digit
        "<cgi_status><code>1</code><format>1</format></cgi_status><cgi_data>\x01</cgi_data>",
        "<cgi_status><code>1</code><format>1</format></cgi_status><cgi_data><</cgi_data>",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        Parsed p = Parse(c);
        EXPECT_FALSE(p.ok);
        EXPECT_EQ(p.code, 0);
        EXPECT_EQ(p.error, errRead);
        EXPECT_TRUE(p.data.empty());
    }
}

TEST(NetDataTest, AnEmptyDataBlockIsEmptyData) {
    Parsed p = Parse("<cgi_status><code>1</code></cgi_status><cgi_data></cgi_data>");
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.data, "");
}

TEST(NetDataTest, TheEncodedFormCarriesEveryByteAndOnlyPlainCharacters) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    all += "Grüße <b>&amp;</b> 東京 \r\n";
    std::string encoded = EncodeCgiText(all);
    for (char c : encoded) {
        bool plain = std::isalnum(static_cast<unsigned char>(c)) ||
                     std::string_view(" .-_/:").find(c) != std::string_view::npos;
        ASSERT_TRUE(plain || kCgiDigits.find(c) != std::string_view::npos) << int(c);
        ASSERT_NE(c, '<');
    }
    std::string back;
    ASSERT_TRUE(DecodeCgiText(encoded, back));
    EXPECT_EQ(back, all);
    EXPECT_EQ(EncodeCgiText("a<b"), "a%=b");  // 0x3C: digits 3 and 12
    // Line breaks between groups are no data.
    ASSERT_TRUE(DecodeCgiText("a\r\n%=\nb", back));
    EXPECT_EQ(back, "a<b");
}

TEST(NetDataTest, TheWrittenAnswerReadsBack) {
    const std::string data = "<toc>\r\n<toc_item name=\"x\">é\x01</toc_item>\r\n</toc>";
    for (int format : {0, 1}) {
        Parsed p = Parse(WriteCgiAnswer(cgiData, format, data));
        ASSERT_TRUE(p.ok) << format;
        EXPECT_EQ(p.format, format);
        EXPECT_EQ(p.data, data);
    }
    Parsed refused = Parse(WriteCgiAnswer(cgiRefused));
    EXPECT_EQ(refused.error, errNetServerRefused);
    Parsed nothing = Parse(WriteCgiAnswer(cgiNothingNew));
    EXPECT_TRUE(nothing.ok);
    EXPECT_EQ(nothing.error, errNetNothingNew);
}

TEST(NetDataTest, AnAnswerBeyondTheLimitIsUnusable) {
    std::string answer = WriteCgiAnswer(cgiData, cgiPlain, "x");
    TXNetDataFiler f;
    f.MaxSize = static_cast<int64_t>(answer.size());
    EXPECT_TRUE(f.ParseText(answer));
    f.MaxSize = static_cast<int64_t>(answer.size()) - 1;
    ClearError();
    EXPECT_FALSE(f.ParseText(answer));
    EXPECT_EQ(GetErrorCode(), errRead);
}

}  // namespace
}  // namespace vx
