#include <gtest/gtest.h>

#include "vexa/core/XErrors.h"
#include "vexa/net/XNetData.h"
#include "vexa/net/XServers.h"

namespace vx {
namespace {

TEST(ServersTest, ANewListHoldsTheFiveBuiltInServers) {
    auto list = MakeOwned<TXServerCollection>();
    ASSERT_EQ(list->Count(), 5);
    EXPECT_EQ(list->Item(0)->Domain, BuiltInServerDomains()[0]);
    EXPECT_EQ(DefaultServers().Count(), 5);
    for (const std::string& d : BuiltInServerDomains()) EXPECT_TRUE(IsValidServerEntry(d)) << d;
    list->Clear();
    list->AddServer("a.example");
    list->AddServer("http://127.0.0.1:8080");
    EXPECT_EQ(list->DomainsText(), "a.example\r\nhttp://127.0.0.1:8080\r\n");
}

TEST(ServersTest, TheBaseAddressOfAnEntry) {
    struct Case {
        const char* entry;
        const char* base;  // empty: refused
    } cases[] = {
        {"vexa.example", "http://www.vexa.example"},
        {"Content-1.Vexa.example.", "http://www.Content-1.Vexa.example."},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://localhost:18080/", "http://localhost:18080"},
        {"https://content.company.example", "https://content.company.example"},
        {"HTTPS://content.company.example:443/vexa/", "HTTPS://content.company.example:443/vexa"},
        {"http://[::1]:8080", "http://[::1]:8080"},
        // refused
        {"", ""},
        {"-bad.example", ""},
        {"bad-.example", ""},
        {"a..example", ""},
        {"exa mple.com", ""},
        {"example.com/path", ""},
        {"ftp://example.com", ""},
        {"file:///etc/passwd", ""},
        {"http://", ""},
        {"http://user:secret@example.com", ""},
        {"http://example.com:0", ""},
        {"http://example.com:65536", ""},
        {"http://example.com:", ""},
        {"http://example.com:80x", ""},
        {"http://example.com/a?b=c", ""},
        {"http://example.com/a#frag", ""},
        {"http://example.com/../x", ""},
        {"http://exa_mple.com", ""},
        {"http://999.1.1.1", ""},
        {"http://[::1", ""},
        {"http://example.com\r\nHost: evil", ""},
        {"javascript:alert(1)", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ServerBaseAddress(c.entry), c.base) << c.entry;
    EXPECT_TRUE(ServerBaseAddress(std::string(63, 'a') + ".example").size() > 0);
    EXPECT_TRUE(ServerBaseAddress(std::string(64, 'a') + ".example").empty());
}

TEST(ServersTest, HostNames) {
    for (const char* ok : {"localhost", "a.b", "xn--bcher-kva.example", "192.168.0.1", "1a.example", "a-b.c"})
        EXPECT_TRUE(IsValidHostName(ok)) << ok;
    for (const char* bad : {"", ".", "a_b.example", "1.2.3", "256.1.1.1", "01.1.1.1", "a b", "ex@mple.com",
                            "example.com:80", "ä.example"})
        EXPECT_FALSE(IsValidHostName(bad)) << bad;
    std::string longName;
    while (longName.size() < 260) longName += "abcdefghi.";
    EXPECT_FALSE(IsValidHostName(longName));
}

TEST(ServersTest, OnlyAValidNonEmptyListReplacesTheList) {
    auto target = MakeOwned<TXServerCollection>();
    const std::string before = target->DomainsText();
    auto candidate = MakeOwned<TXServerCollection>();
    candidate->Clear();
    EXPECT_FALSE(ReplaceServerList(*target, *candidate));  // empty
    candidate->AddServer("good.example");
    candidate->AddServer("bad host");
    EXPECT_FALSE(ReplaceServerList(*target, *candidate));  // one entry is no host
    EXPECT_EQ(target->DomainsText(), before);
    candidate->Clear();
    for (int i = 0; i <= kMaxServers; ++i) candidate->AddServer("s" + std::to_string(i) + ".example");
    EXPECT_FALSE(ReplaceServerList(*target, *candidate));  // too many
    EXPECT_EQ(target->DomainsText(), before);

    candidate->Clear();
    candidate->AddServer("one.example");
    candidate->AddServer("ONE.example");
    candidate->AddServer("http://127.0.0.1:9000");
    EXPECT_TRUE(ReplaceServerList(*target, *candidate));
    EXPECT_EQ(target->DomainsText(), "one.example\r\nhttp://127.0.0.1:9000\r\n");
}

TEST(ServersTest, TheRefreshAnswerReadsIntoTheListOnlyWhenValid) {
    auto served = MakeOwned<TXServerCollection>();
    served->Clear();
    served->AddServer("mirror.example");
    served->AddServer("http://127.0.0.1:8123");
    std::string data = WriteServerListData(*served);

    // Through the envelope, as the content server sends it.
    TXNetDataFiler answer;
    ASSERT_TRUE(answer.ParseText(WriteCgiAnswer(cgiData, cgiEncoded, data)));
    auto list = MakeOwned<TXServerCollection>();
    ClearError();
    ASSERT_TRUE(ReadServerListData(answer.Data, *list));
    EXPECT_EQ(list->DomainsText(), "mirror.example\r\nhttp://127.0.0.1:8123\r\n");

    // A list with a hostile entry, an empty list, and no list at all leave the list as it was.
    auto hostile = MakeOwned<TXServerCollection>();
    hostile->Clear();
    hostile->AddServer("ok.example");
    hostile->AddServer("evil.example/../../x");
    auto empty = MakeOwned<TXServerCollection>();
    empty->Clear();
    struct Case {
        std::string data;
        int32_t error;
    } cases[] = {{WriteServerListData(*hostile), errNetUnsafe},
                 {WriteServerListData(*empty), errNetUnsafe},
                 {"<objects><o name=\"\"></o></objects>", errNetUnsafe},
                 {"not xml at all", errRead},
                 {"<objects><o", errRead},
                 {std::string(70000, ' '), errRead}};
    for (const Case& c : cases) {
        ClearError();
        EXPECT_FALSE(ReadServerListData(c.data, *list)) << c.data.substr(0, 60);
        EXPECT_EQ(GetErrorCode(), c.error) << c.data.substr(0, 60);
        EXPECT_EQ(list->DomainsText(), "mirror.example\r\nhttp://127.0.0.1:8123\r\n");
    }
}

}  // namespace
}  // namespace vx
