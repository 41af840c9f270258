// Content servers: the base address of a server entry, the check of host names and addresses, and the
// server-list refresh answer (the XML object form of a server collection) that replaces a list only when it
// is a valid, non-empty one.
#pragma once

#include <string>
#include <string_view>

#include "vexa/settings/XFotoDeskIni.h"  // TXServerItem, TXServerCollection, BuiltInServerDomains

namespace vx {

// The most servers a list may hold, and the longest entry.
inline constexpr int kMaxServers = 32;
inline constexpr size_t kMaxServerEntry = 300;

// A DNS host name: labels of letters, digits and "-" (not at either end of a label), 1 to 63 characters
// each, at most 253 in all, an optional final dot; or a dotted IPv4 address.
bool IsValidHostName(std::string_view host);

// The base address of a server entry, or empty when the entry is unusable:
// - a plain domain (a valid host name) gives "http://www." + domain;
// - a full "http://" or "https://" address gives itself, without a final "/": a valid host or bracketed
//   IPv6 literal, an optional port 1 to 65535 and an optional path of safe characters; user names,
//   passwords, queries, fragments, blanks and control characters are refused.
std::string ServerBaseAddress(std::string_view entry);
inline bool IsValidServerEntry(std::string_view entry) {
    return !ServerBaseAddress(entry).empty();
}

// The words for an address of another kind than http or https.
inline constexpr char kOnlyHttpAddresses[] = "only http:// and https:// addresses are supported";
// Why a server entry is unusable, in words (empty when it is usable).
std::string ServerEntryProblem(std::string_view entry);

// The program-wide default list: the built-in servers, created on first use.
TXServerCollection& DefaultServers();

// Replaces Target by Candidate only when Candidate holds 1 to kMaxServers entries, all valid; duplicates
// (without regard to case) are dropped. Target is untouched otherwise.
bool ReplaceServerList(TXServerCollection& target, const TXServerCollection& candidate);

// The data of a server-list refresh answer: the XML object form of this object.
class TXServerListData : public TXPersistent {
    VX_CLASS(TXServerListData, TXPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);
    TXServerCollection Servers;
};

// The data of a server-list refresh answer.
std::string WriteServerListData(const TXServerCollection& servers);
// Reads the data of a refresh answer and replaces List by it under ReplaceServerList; false (and List
// untouched, 44 reported) when the data are no server list, or when it is empty or invalid (1011 reported).
bool ReadServerListData(const std::string& data, TXServerCollection& list);

}  // namespace vx
