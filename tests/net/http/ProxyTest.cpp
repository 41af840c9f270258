// The proxy settings: the stored form of the credentials, the secret store, and the proxy a request uses.
#include "NetTestUtil.h"
#include "vexa/core/XStrings.h"
#include "vexa/net/XHttpClient.h"

namespace vx::test {
namespace {

// With the secret store disabled, the credentials go scrambled into ProxyData. The cases cover
// pipes, empty fields, non-ASCII and control bytes, and values that look like the length prefixes
// of the packed form.
TEST(ProxyDataTest, ScrambledFieldsRoundTripAndAPipeInTheUserNameCannotSplitThem) {
    DisableProxySecretStore();
    struct Case {
        std::string user, password;
    };
    const Case cases[] = {
        {"alice", "secret"}, {"a|b", "c|d"}, {"", ""}, {"ünï", "p\x01\xff:12"}, {"7:x", "1:"}};
    for (const Case& c : cases) {
        TXProxySettings s;
        s.SetCredentials(c.user, c.password);
        // find with an empty string always matches at 0, so an empty password is probed with a
        // one-byte string instead.
        EXPECT_EQ(s.ProxyData.find(c.password.empty() ? "\x01" : c.password), std::string::npos)
            << "the password never stands in the stored form";
        std::string user, password;
        ASSERT_TRUE(s.GetCredentials(user, password));
        EXPECT_EQ(user, c.user);
        EXPECT_EQ(password, c.password);
    }
    TXProxySettings bad;
    // Text that was never scrambled must be refused rather than read as credentials.
    bad.ProxyData = "not scrambled";
    std::string user, password;
    EXPECT_FALSE(bad.GetCredentials(user, password));
    std::string a, b;
    EXPECT_FALSE(proxy::UnpackFields("9:ab", a, b)) << "a length beyond the text";
    EXPECT_FALSE(proxy::UnpackFields("2:ab2:cdx", a, b)) << "bytes after the fields";
    // The store setting outlives the test, so it is reset for the tests that follow.
    SetProxySecretStore(nullptr);
}

TEST(ProxyDataTest, WithASecretStoreTheCredentialsStayOutOfTheSettings) {
    TXMemorySecretStore store;
    SetProxySecretStore(&store);
    TXProxySettings s;
    s.SetCredentials("bob", "hunter2");
    EXPECT_TRUE(s.CredentialsInStore());
    std::string plain;
    // ProxyData still unscrambles, but it holds neither the user nor the password; both sit in the
    // memory store.
    ASSERT_TRUE(proxy::Unscramble(s.ProxyData, plain));
    EXPECT_EQ(plain.find("hunter2"), std::string::npos);
    EXPECT_EQ(plain.find("bob"), std::string::npos);
    std::string user, password;
    ASSERT_TRUE(s.GetCredentials(user, password));
    EXPECT_EQ(password, "hunter2");
    // A copy of the settings (a download thread's) reaches the same credentials.
    TXProxySettings copy;
    copy.Assign(&s);
    ASSERT_TRUE(copy.GetCredentials(user, password));
    EXPECT_EQ(user, "bob");
    // Clearing through the original makes the copy fail too, so the copy reads the shared store
    // entry rather than values of its own.
    s.ClearCredentials();
    EXPECT_FALSE(copy.GetCredentials(user, password)) << "cleared from the store";
    SetProxySecretStore(nullptr);
}

TEST(ProxyRequestTest, AnEnabledProxyGetsTheRequestAndTheCredentialsTravelOnlyInItsHeader) {
    TXMemorySecretStore store;
    SetProxySecretStore(&store);
    // The scripted server acts as the proxy. It receives the absolute address as its path, which
    // is why the reply is set under the full address.
    TXScriptedServer proxyServer;
    proxyServer.Set("http://content.invalid/file", TXScriptedServer::Body("through the proxy"));
    TXProxySettings s;
    s.ProxyEnabled = true;
    s.ProxyServer = "127.0.0.1";
    s.ProxyPort = proxyServer.Port();
    // A colon and an at sign in the password must survive into the Basic header.
    s.SetCredentials("carol", "pa:ss@word");
    TXHttpClient client;
    client.ApplyProxy(s);
    std::string body;
    const TXHttpResult r = client.Get("http://content.invalid/file", body);
    EXPECT_TRUE(r.Success()) << r.error;
    EXPECT_EQ(body, "through the proxy");
    std::string decoded;
    const std::string header = proxyServer.LastHeader("http://content.invalid/file", "Proxy-Authorization");
    ASSERT_EQ(header.rfind("Basic ", 0), 0u) << header;
    // The whole header is compared with a fixed expected value, so any change in how user and
    // password are joined or encoded shows up here.
    EXPECT_EQ(header, "Basic " + std::string("Y2Fyb2w6cGE6c3NAd29yZA=="));

    // Disabled: the same client goes straight to the address (and fails here: the host does not exist).
    s.ProxyEnabled = false;
    client.ApplyProxy(s);
    // The .invalid name never resolves, so the direct request cannot complete. The proxy's count
    // staying at 1 shows it was not asked a second time.
    const TXHttpResult direct = client.Get("http://content.invalid/file", body);
    EXPECT_FALSE(direct.Completed());
    EXPECT_EQ(proxyServer.Count("GET", "http://content.invalid/file"), 1);
    SetProxySecretStore(nullptr);
}

}  // namespace
}  // namespace vx::test
