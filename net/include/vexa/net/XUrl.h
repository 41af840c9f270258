// Web addresses: a reference resolved against a base address as RFC 3986 (section 5) says, and the test for
// an absolute http or https address.
#pragma once

#include <string>

namespace vx {

// The parts of an address; a part that is absent is not the same as an empty one.
struct TXUrlParts {
    std::string Scheme, Authority, Path, Query, Fragment;
    bool HasScheme = false, HasAuthority = false, HasQuery = false, HasFragment = false;
    static TXUrlParts Split(const std::string& url);
    std::string Join() const;
};

// Removes "." and ".." segments.
std::string RemoveDotSegments(const std::string& path);
// The target of a reference seen from a base address (which must be absolute; otherwise the result is empty).
std::string ResolveUrl(const std::string& base, const std::string& reference);
// An absolute "http://" or "https://" address with a host and nothing a request line could not carry
// (no blanks, no control characters).
bool IsWebUrl(const std::string& url);

}  // namespace vx
