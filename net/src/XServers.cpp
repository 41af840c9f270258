#include "vexa/net/XServers.h"

#include <charconv>

#include "vexa/core/XErrors.h"
#include "vexa/core/XStrings.h"
#include "vexa/net/XNetData.h"
#include "vexa/storage/XObjectForm.h"

namespace vx {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c);
}

bool IsIPv4(std::string_view host) {
    int parts = 0;
    size_t start = 0;
    for (size_t i = 0; i <= host.size(); ++i) {
        if (i < host.size() && host[i] != '.') {
            if (!IsDigit(host[i])) return false;
            continue;
        }
        std::string_view part = host.substr(start, i - start);
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
        int v = 0;
        // The part holds at most three digits, so from_chars cannot fail here.
        std::from_chars(part.data(), part.data() + part.size(), v);
        if (v > 255) return false;
        ++parts;
        start = i + 1;
    }
    return parts == 4;
}

bool IsIPv6Literal(std::string_view text) {
    // "[" hexadecimal groups and ":" (and dots of an embedded IPv4 tail) "]".
    if (text.size() < 4 || text.front() != '[' || text.back() != ']' || text.size() > 47) return false;
    std::string_view inner = text.substr(1, text.size() - 2);
    if (inner.find(':') == std::string_view::npos) return false;
    for (char c : inner)
        if (!(HexDigitValue(c) >= 0 || c == ':' || c == '.')) return false;
    return true;
}

bool IsPathChar(char c) {
    return IsAlnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
}

}  // namespace

bool IsValidHostName(std::string_view host) {
    // One trailing root dot is allowed and dropped before the 253-character limit is applied.
    if (!host.empty() && host.back() == '.') host.remove_suffix(1);
    if (host.empty() || host.size() > 253) return false;
    if (IsIPv4(host)) return true;
    size_t start = 0;
    bool allNumeric = true;
    for (size_t i = 0; i <= host.size(); ++i) {
        if (i < host.size() && host[i] != '.') {
            char c = host[i];
            if (!IsAlnum(c) && c != '-') return false;
            if (!IsDigit(c)) allNumeric = false;
            continue;
        }
        std::string_view label = host.substr(start, i - start);
        // Each label has 1 to 63 characters and neither starts nor ends with a hyphen.
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        start = i + 1;
    }
    // Only digits and dots, yet no IPv4 address: "1.2.3" or "999.1.1.1" would be read as an address.
    return !allNumeric;
}

std::string ServerBaseAddress(std::string_view entry) {
    if (entry.empty() || entry.size() > kMaxServerEntry) return {};
    // Only printable ASCII without spaces is accepted.
    for (unsigned char c : entry)
        if (c <= ' ' || c >= 0x7F) return {};
    std::string lower = LowerAscii(entry);
    size_t schemeEnd = 0;
    if (lower.starts_with("http://"))
        schemeEnd = 7;
    else if (lower.starts_with("https://"))
        schemeEnd = 8;
    else
        return IsValidHostName(entry) ? "http://www." + std::string(entry) : std::string();

    std::string_view rest = entry.substr(schemeEnd);
    size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    if (authority.empty()) return {};
    std::string_view host = authority, port;
    // A bracketed IPv6 host may be followed by :port, and anything else after ']' is refused.
    if (authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return {};
        host = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return {};
            port = after.substr(1);
            if (port.empty()) return {};
        }
        if (!IsIPv6Literal(host)) return {};
    } else {
        size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            if (port.empty()) return {};
        }
        if (!IsValidHostName(host)) return {};
    }
    if (!port.empty()) {
        if (port.size() > 5) return {};
        for (char c : port)
            if (!IsDigit(c)) return {};
        int p = 0;
        std::from_chars(port.data(), port.data() + port.size(), p);
        if (p < 1 || p > 65535) return {};
    }
    for (char c : path)
        if (!IsPathChar(c)) return {};
    if (path.find("/../") != std::string_view::npos || path.ends_with("/..") ||
        path.find("/./") != std::string_view::npos || path.ends_with("/."))
        return {};
    std::string base(entry);
    while (base.size() > schemeEnd + authority.size() && base.back() == '/') base.pop_back();
    return base;
}

std::string ServerEntryProblem(std::string_view entry) {
    // An empty result means the entry is acceptable; otherwise a short reason is returned, with
    // its own text for a scheme other than HTTP.
    if (!ServerBaseAddress(entry).empty()) return {};
    const size_t scheme = entry.find("://");
    if (scheme != std::string_view::npos && !SameTextAscii(entry.substr(0, scheme), "http") &&
        !SameTextAscii(entry.substr(0, scheme), "https"))
        return kOnlyHttpAddresses;
    return "no server address (a host name, or http://HOST[:PORT][/PATH])";
}

TXServerCollection& DefaultServers() {
    static TXServerCollection* servers = New<TXServerCollection>();
    return *servers;
}

bool ReplaceServerList(TXServerCollection& target, const TXServerCollection& candidate) {
    // All checks run before target is touched, so a refused candidate leaves the list unchanged. A
    // candidate must have 1 to kMaxServers entries.
    if (candidate.Count() < 1 || candidate.Count() > kMaxServers) return false;
    for (int i = 0; i < candidate.Count(); ++i)
        if (!IsValidServerEntry(candidate.Item(i)->Domain)) return false;
    target.BeginUpdate();
    target.Clear();
    for (int i = 0; i < candidate.Count(); ++i) {
        const std::string& domain = candidate.Item(i)->Domain;
        bool seen = false;
        // Of entries that differ only in case, the first spelling is kept.
        for (int k = 0; k < target.Count() && !seen; ++k)
            seen = SameTextAscii(target.Item(k)->Domain, domain);
        if (!seen) target.AddServer(domain);
    }
    target.EndUpdate();
    return true;
}

void TXServerListData::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXServerListData> b(p);
    b.Collection("Servers", &TXServerListData::Servers);
}

std::string WriteServerListData(const TXServerCollection& servers) {
    auto data = MakeOwned<TXServerListData>();
    data->Servers.Assign(&servers);
    return WriteObjectXml(*data);
}

bool ReadServerListData(const std::string& data, TXServerCollection& list) {
    // A list of some dozens of short entries: anything much longer is no list.
    if (data.size() > 64 * 1024) return SetResult(false, errRead);
    auto candidate = MakeOwned<TXServerListData>();
    // The collection is emptied so the candidate holds only entries read from the data.
    candidate->Servers.Clear();
    bool read = false;
    // Exceptions from the reader count as a failed read.
    try {
        read = ReadObjectXml(data, *candidate);
    } catch (...) {
        read = false;
    }
    if (!read) return SetResult(false, errRead);
    // errNetUnsafe goes with a list that reads correctly but fails ReplaceServerList's checks.
    return SetResult(ReplaceServerList(list, candidate->Servers), errNetUnsafe);
}

}  // namespace vx
