#include <gtest/gtest.h>

#include "vexa/net/XNetParams.h"
#include "vexa/net/XTocRequests.h"

namespace vx {
namespace {

TXNetClientInfo Client() {
    TXNetClientInfo info;
    info.LgID = 0x407;
    info.LgIso = "de";
    info.LocaleID = 0x0C07;
    info.LocaleIDp = 0x407;
    info.LocaleIso = "de-AT";
    info.ScreenWidth = 1920;
    info.ScreenHeight = 1080;
    info.Version = "1.2.3.4";
    info.App = "vexa";
    info.Release = "r1";
    return info;
}

TEST(NetParamsTest, TheScreenRatioDigitIsTheFirstDecimalOfWidthByHeight) {
    struct Case {
        int w, h, digit;
    } cases[] = {{1920, 1080, 7}, {1280, 1024, 2}, {1024, 768, 3}, {1280, 800, 6},
                 {2560, 1440, 7}, {1200, 1000, 2},  // exactly 1.2: a float quotient would give 1
                 {1000, 1000, 0}, {0, 1080, 0},    {1920, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(ScreenRatioDigit(c.w, c.h), c.digit) << c.w << "x" << c.h;
}

TEST(NetParamsTest, TheGroupsWriteTheirParametersInOrder) {
    TXStrings lines;
    TXPostParamsStringsWriter w(lines);
    w.WriteLanguage(Client()).WriteScreen(Client()).WriteVersion(Client()).WriteApplication("vexa", "r1",
                                                                                            "toc");
    EXPECT_EQ(lines,
              (TXStrings{"lg=0407", "lgiso=de", "loc=0c07", "locp=0407", "lociso=de-AT", "scr=1920x1080",
                         "scrr=7", "version=1.2.3.4", "app=vexa", "release=r1", "cgi=toc"}));
    EXPECT_EQ(Hex4(0x1ABCD), "abcd");
}

TEST(NetParamsTest, APostWriterClearsOrAppendsToTheCallersList) {
    TXStrings lines{"old=1"};
    TXPostParamsStringsWriter(lines, true).Add("a", "1");
    EXPECT_EQ(lines, (TXStrings{"old=1", "a=1"}));
    TXPostParamsStringsWriter w(lines);
    w.Add("b", "2").Add("c", "3");
    EXPECT_EQ(lines, (TXStrings{"b=2", "c=3"}));
    EXPECT_EQ(w.Text(), "b=2\r\nc=3");
}

TEST(NetParamsTest, APostWriterStartsWithItsInitialLinesAsTheyAre) {
    TXPostParamsWriter w("id=pack one\r\nkind=wfp\n\nx");
    w.Add("lg", "0409");
    EXPECT_EQ(w.Lines(), (TXStrings{"id=pack one", "kind=wfp", "x", "lg=0409"}));
    EXPECT_EQ(w.Text(), "id=pack one\r\nkind=wfp\r\nx\r\nlg=0409");
    EXPECT_EQ(w.WireText(), "id=pack+one&kind=wfp&x=&lg=0409");
}

// The display form keeps a value as it is; the wire form cannot be made to carry another parameter.
TEST(NetParamsTest, ValuesThatWouldForgeParametersAreEncodedOnTheWire) {
    const std::string hostile = "a&admin=1\r\nrelease=x y=z%";
    TXGetParamsWriter get;
    get.Add("ids", hostile).Add("lg", "0409");
    EXPECT_EQ(get.Text(), "ids=" + hostile + "&lg=0409");  // ambiguous, as written for display
    EXPECT_EQ(get.WireText(), "ids=a%26admin%3D1%0D%0Arelease%3Dx+y%3Dz%25&lg=0409");

    TXPostParamsWriter post;
    post.Add("ids", hostile).Add("na me", "é");
    std::string wire = post.WireText();
    EXPECT_EQ(wire, "ids=a%26admin%3D1%0D%0Arelease%3Dx+y%3Dz%25&na+me=%C3%A9");
    // Back to exactly two pairs with the original values.
    size_t amp = wire.find('&');
    ASSERT_EQ(wire.find('&', amp + 1), std::string::npos);
    std::string value;
    ASSERT_TRUE(FormDecode(wire.substr(4, amp - 4), value));
    EXPECT_EQ(value, hostile);
}

TEST(NetParamsTest, FormDecodingRefusesBrokenEscapes) {
    std::string out;
    for (const char* bad : {"%", "%4", "%G1", "a%2"}) EXPECT_FALSE(FormDecode(bad, out)) << bad;
    EXPECT_TRUE(FormDecode("a+b%41%62", out));
    EXPECT_EQ(out, "a bAb");
}

TEST(NetParamsTest, TheCatalogueRequestsPostTheirParametersInOrder) {
    TXNetClientInfo c = Client();
    const TXStrings language{"lg=0407", "lgiso=de", "loc=0c07", "locp=0407", "lociso=de-AT"};
    const TXStrings screen{"scr=1920x1080", "scrr=7"};
    auto join = [](std::initializer_list<TXStrings> parts) {
        TXStrings all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct Case {
        TXTocRequest r;
        std::string cgi, script;
        TXStrings main;
    } cases[] = {
        {MainTocRequest(c, "c1;c2", "p1;p2"), "fototoc", std::string(kTocScript),
         join({{"app=vexa", "release=r1", "ids=c1;c2"}, screen, language, {"version=1.2.3.4", "idw=p1;p2"}})},
        {MainTocRequest(c, ""), "fototoc", std::string(kTocScript),
         join({{"app=vexa", "release=r1", "ids="}, screen, language, {"version=1.2.3.4"}})},
        {EditionsTocRequest(c, "c1"), "fotoeditions", std::string(kEditionsScript),
         join({{"app=vexa", "release=r1", "ids=c1"}, screen, language, {"version=1.2.3.4"}})},
        {EditionTestRequest(c, "c1"), "fotoeditions", std::string(kEditionsScript),
         join({{"app=vexa", "ids=c1", "test=test"}, screen, language})},
        {EditionFilesRequest(c, "c1", "ed1;ed2"), "ffoto", std::string(kFotoScript),
         join({{"app=vexa", "ids=c1", "edids=ed1;ed2"}, screen, language})},
        {PackFilesRequest(c, "c1", "pack7"), "ffoto", std::string(kFotoScript),
         join({{"app=vexa", "ids=c1", "idw=pack7"}, screen, language})},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.r.Caption);
        EXPECT_EQ(k.r.RefreshParams, (TXStrings{"app=vexa", "release=r1", "cgi=" + k.cgi}));
        EXPECT_EQ(k.r.Script, k.script);
        EXPECT_EQ(k.r.MainParams, k.main);
    }
}

}  // namespace
}  // namespace vx
