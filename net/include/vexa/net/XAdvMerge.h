// A server's answer to the advertising request and its merge into the local data: the ads the server lists
// (each naming its billboard), the addresses of the parts of new and updated ads, and the parts read from the
// fetched files into the local ads. No transport here: the refresh job of the net engine drives it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vexa/net/XAdv.h"

namespace vx {

// The script of the advertising requests, appended to a server's base address (the content server answers
// there), and the script name its server-list refresh sends.
inline constexpr std::string_view kAdvScript = "/cgi-bin/vexa/adv.cgi";
inline constexpr std::string_view kAdvCgiName = "adv";

// The most ads one answer may list, and the most billboards the local data may grow to.
inline constexpr int kMaxAnswerAds = 512;
// The largest picture a server's ad may bring (a banner at twice its size has room to spare).
inline constexpr int64_t kMaxAdPicturePixels = int64_t{2048} * 2048;

// An ad as the server lists it: the billboard it belongs to, besides the ad itself.
class TXMLAdItem : public TXAdItem {
    VX_CLASS(TXMLAdItem, TXAdItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    std::string Billboard;
};

class TXMLAdCollection : public TXAdCollection {
    VX_CLASS(TXMLAdCollection, TXAdCollection)
public:
    TXMLAdCollection() : TXAdCollection(TXMLAdItem::StaticClass()) {}
    TXMLAdItem* Item(int i) const { return static_cast<TXMLAdItem*>(TXAdCollection::Item(i)); }
    TXMLAdItem* Add() { return static_cast<TXMLAdItem*>(TXAdCollection::Add()); }
};

// The server's answer (the data of its CGI answer, in the XML object form).
class TXMLAdvData : public TXFilerableObject {
    VX_CLASS(TXMLAdvData, TXFilerableObject)
public:
    static void DescribeProperties(TXPropertyList& p);
    std::unique_ptr<TXPing> Ping = MakeOwned<TXPing>();
    TXMLAdCollection Ads;
};

// The answer's data as the content server writes it, and read back: more than kMaxAnswerAds ads, or an XML
// text that is no answer, fail (44).
std::string WriteAdvAnswerData(TXMLAdvData& answer);
bool ReadAdvAnswerData(TXMLAdvData& answer, const std::string& data);

// Where a part is fetched from: an absolute http or https address as it is, anything else relative to the
// answering server's base address; empty when that gives no http or https address.
std::string AdPartAddress(const std::string& base, const std::string& url);

// The mark bits, cleared on every local ad before a request.
void ClearAdMarks(TXAdvData& local);

// After the answer was read: marks the local ads the server still lists and the answer ads whose parts are to
// be fetched (new ads, and ads with a higher Update), deletes every local ad the server no longer lists
// (Changed is set then), and gives the addresses to fetch, each once, in the order of the ads and their
// parts.
std::vector<std::string> PrepareAdvMerge(TXAdvData& local, TXMLAdvData& answer, const std::string& base,
                                         bool& changed);

// A fetched file: nullptr when none arrived for that address (the transfer drops an address its server
// refuses); otherwise its bytes, with Done telling whether it arrived whole.
using TXFetchedFile = std::function<const std::string*(const std::string& address, bool& done)>;

// After the transfer: every answer ad marked to be fetched gets its parts from the fetched files and is
// copied into its local billboard (created when missing); an ad a part of which did not arrive or cannot be
// read stays as it was locally and makes the result false. Changed is set when an ad was copied.
bool CompleteAdvMerge(TXAdvData& local, TXMLAdvData& answer, const std::string& base,
                      const TXFetchedFile& fetched, bool& changed);

void RegisterAdvMergeClasses();

}  // namespace vx
