/*
 * Splits a URL into scheme, authority, path, query and fragment by the generic URI pattern quoted
 * in Split, and joins the parts back. A reference is resolved against a base by taking each part
 * from the reference or the base, depending on which parts the reference has, and removing dot
 * segments from the path. IsWebUrl uses the same split to accept only http or https URLs with a
 * host.
 */
#include "vexa/net/XUrl.h"

#include "vexa/core/XStrings.h"

namespace vx {

TXUrlParts TXUrlParts::Split(const std::string& url) {
    // ^(([^:/?#]+):)?(//([^/?#]*))?([^?#]*)(\?([^#]*))?(#(.*))?
    TXUrlParts p;
    size_t i = 0;
    // A scheme exists only when a ':' comes before any '/', '?' or '#' and is not the first
    // character, so "a/b:c" and ":x" have none.
    const size_t colon = url.find_first_of(":/?#");
    if (colon != std::string::npos && colon > 0 && url[colon] == ':') {
        p.HasScheme = true;
        p.Scheme = url.substr(0, colon);
        i = colon + 1;
    }
    if (url.compare(i, 2, "//") == 0) {
        p.HasAuthority = true;
        const size_t end = url.find_first_of("/?#", i + 2);
        p.Authority = url.substr(i + 2, end == std::string::npos ? std::string::npos : end - i - 2);
        i = end == std::string::npos ? url.size() : end;
    }
    const size_t pathEnd = url.find_first_of("?#", i);
    p.Path = url.substr(i, pathEnd == std::string::npos ? std::string::npos : pathEnd - i);
    i = pathEnd == std::string::npos ? url.size() : pathEnd;
    if (i < url.size() && url[i] == '?') {
        p.HasQuery = true;
        const size_t end = url.find('#', i);
        p.Query = url.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        i = end == std::string::npos ? url.size() : end;
    }
    if (i < url.size() && url[i] == '#') {
        p.HasFragment = true;
        p.Fragment = url.substr(i + 1);
    }
    return p;
}

std::string TXUrlParts::Join() const {
    std::string s;
    if (HasScheme) s += Scheme + ":";
    if (HasAuthority) s += "//" + Authority;
    s += Path;
    if (HasQuery) s += "?" + Query;
    if (HasFragment) s += "#" + Fragment;
    return s;
}

std::string RemoveDotSegments(const std::string& path) {
    std::string in = path, out;
    while (!in.empty()) {
        if (in.starts_with("../")) {
            in.erase(0, 3);
        } else if (in.starts_with("./")) {
            in.erase(0, 2);
        } else if (in.starts_with("/./")) {
            in.erase(0, 2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.starts_with("/../") || in == "/..") {
            in = in == "/.." ? "/" : in.substr(3);
            // A "/../" drops the last segment of the output together with its slash: "/a/b/../c"
            // has output "/a/b" here, which becomes "/a", then "/a/c".
            const size_t last = out.rfind('/');
            out.erase(last == std::string::npos ? 0 : last);
        } else if (in == "." || in == "..") {
            in.clear();
        } else {
            // Each segment is copied with its leading slash, up to the next '/'.
            const size_t next = in.find('/', in[0] == '/' ? 1 : 0);
            out += in.substr(0, next);
            in.erase(0, next == std::string::npos ? in.size() : next);
        }
    }
    return out;
}

std::string ResolveUrl(const std::string& base, const std::string& reference) {
    const TXUrlParts b = TXUrlParts::Split(base);
    // A base without a scheme gives an empty result.
    if (!b.HasScheme) return {};
    const TXUrlParts r = TXUrlParts::Split(reference);
    TXUrlParts t;
    if (r.HasScheme) {
        t = r;
        t.Path = RemoveDotSegments(r.Path);
    } else {
        if (r.HasAuthority) {
            t.HasAuthority = true;
            t.Authority = r.Authority;
            t.Path = RemoveDotSegments(r.Path);
            t.HasQuery = r.HasQuery;
            t.Query = r.Query;
        } else {
            // An empty reference path keeps the base path, and the base query unless the reference
            // has its own.
            if (r.Path.empty()) {
                t.Path = b.Path;
                t.HasQuery = r.HasQuery || b.HasQuery;
                t.Query = r.HasQuery ? r.Query : b.Query;
            } else {
                if (r.Path[0] == '/') {
                    t.Path = RemoveDotSegments(r.Path);
                } else {
                    // Merge: the base path up to its last "/", or "/" when the base has an authority and
                    // no path.
                    std::string merged;
                    if (b.HasAuthority && b.Path.empty()) {
                        merged = "/" + r.Path;
                    } else {
                        const size_t last = b.Path.rfind('/');
                        merged =
                            (last == std::string::npos ? std::string() : b.Path.substr(0, last + 1)) + r.Path;
                    }
                    t.Path = RemoveDotSegments(merged);
                }
                t.HasQuery = r.HasQuery;
                t.Query = r.Query;
            }
            t.HasAuthority = b.HasAuthority;
            t.Authority = b.Authority;
        }
        t.HasScheme = true;
        t.Scheme = b.Scheme;
    }
    // The fragment always comes from the reference, even when absent.
    t.HasFragment = r.HasFragment;
    t.Fragment = r.Fragment;
    return t.Join();
}

bool IsWebUrl(const std::string& url) {
    // Any space, control character or DEL rejects the URL.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7F) return false;
    const TXUrlParts p = TXUrlParts::Split(url);
    if (!p.HasScheme || !p.HasAuthority) return false;
    if (!SameTextAscii(p.Scheme, "http") && !SameTextAscii(p.Scheme, "https")) return false;
    // The host is what follows the last '@'; an empty host or one that is only a port (starting
    // with ':') is rejected.
    std::string host =
        p.Authority.substr(p.Authority.rfind('@') == std::string::npos ? 0 : p.Authority.rfind('@') + 1);
    return !host.empty() && host[0] != ':';
}

}  // namespace vx
