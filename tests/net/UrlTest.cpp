/*
 * Checks two address helpers against fixed tables: ResolveUrl, which joins a reference to a base
 * address, and IsWebUrl, which tells whether an address may be fetched. Each table is checked in a
 * loop that streams the row's input into the failure message, so a failing row names itself. Two
 * extra checks cover a base without a path and a base that is not an absolute address.
 */
#include <gtest/gtest.h>

#include "vexa/net/XUrl.h"

namespace vx {
namespace {

// The examples of RFC 3986, section 5.4, against its base address.
TEST(UrlTest, ReferencesResolveAsTheStandardsExamplesSay) {
    const std::string base = "http://a/b/c/d;p?q";
    struct Case {
        const char* reference;
        const char* target;
    } cases[] = {
        // normal examples
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        // abnormal examples
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"http:g", "http:g"},
    };
    // Each row's reference goes through ResolveUrl, and the reference is printed when the result
    // differs from the target.
    for (const Case& c : cases) EXPECT_EQ(ResolveUrl(base, c.reference), c.target) << c.reference;
    // A base without a path takes "/" before a relative path; a base that is no absolute address gives none.
    EXPECT_EQ(ResolveUrl("http://127.0.0.1:8080", "ads/a.bin"), "http://127.0.0.1:8080/ads/a.bin");
    // A base without scheme and host cannot anchor the reference, so the expected result is an
    // empty string rather than a relative path.
    EXPECT_EQ(ResolveUrl("/cgi/adv", "a.bin"), "");
}

// Only http or https, in any letter case and with a non-empty host, counts as fetchable; a
// scheme-relative address, an empty host, a port without a host, a space or a CR LF inside the
// address, other schemes and the empty string are all refused.
TEST(UrlTest, OnlyAbsoluteWebAddressesAreFetched) {
    struct Case {
        const char* url;
        bool web;
    } cases[] = {{"http://a/b", true},
                 {"HTTPS://a:8080/b?c", true},
                 {"ftp://a/b", false},
                 {"file:///etc/passwd", false},
                 {"http:g", false},
                 {"//a/b", false},
                 {"http://", false},
                 {"http://:80/x", false},
                 {"http://a/b c", false},
                 {"http://a/b\r\nHost: x", false},
                 {"javascript:alert(1)", false},
                 {"", false}};
    for (const Case& c : cases) EXPECT_EQ(IsWebUrl(c.url), c.web) << c.url;
}

}  // namespace
}  // namespace vx
