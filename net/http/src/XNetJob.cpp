/*
 * Holds the list of files a network job fetches. Each item carries a source, a destination, POST
 * parameters, a size that is negative while unknown, and some flags. The collection owns its items
 * through unique pointers, so a reference returned by Add or AddOrReuse keeps pointing at the same
 * item while more are appended. AddOrReuse merges identical requests, the size and flag queries
 * summarise the list for a transfer thread, and Assign copies every item of another list.
 */
#include "vexa/net/XNetJob.h"

#include "vexa/core/XStrings.h"
#include "vexa/net/XHttpClient.h"

namespace vx {

// Ends each parameter line with CRLF, so "a=1" and "b=2" give "a=1\r\nb=2\r\n"; no lines give an
// empty text.
std::string TXNetFileItem::ParamText() const {
    std::string text;
    for (const std::string& line : Params) text += line + "\r\n";
    return text;
}

// Searches by source alone and returns the first match, or nullptr when none matches.
TXNetFileItem* TXNetFileCollection::Find(const std::string& source) const {
    for (const auto& item : m_items)
        if (item->Source == source) return item.get();
    return nullptr;
}

TXNetFileItem& TXNetFileCollection::Add() {
    m_items.push_back(std::make_unique<TXNetFileItem>());
    return *m_items.back();
}

// Reuses an item only when source, destination and parameters are all equal. Otherwise it appends
// one, which is marked as a POST exactly when parameters are given.
TXNetFileItem& TXNetFileCollection::AddOrReuse(const std::string& source, const std::string& destination,
                                               const TXStrings& params) {
    for (const auto& item : m_items)
        if (item->Source == source && item->Destination == destination && item->Params == params)
            return *item;
    TXNetFileItem& item = Add();
    item.Source = source;
    item.Destination = destination;
    item.Params = params;
    item.Post = !params.empty();
    return item;
}

void TXNetFileCollection::Delete(int i) {
    // An index out of range is ignored.
    if (i >= 0 && i < Count()) m_items.erase(m_items.begin() + i);
}

bool TXNetFileCollection::AllSizesKnown() const {
    // Items whose source is empty do not count, so an empty list also gives true.
    for (const auto& item : m_items)
        if (!item->Source.empty() && item->Size < 0) return false;
    return true;
}

bool TXNetFileCollection::AnyAsksForName() const {
    for (const auto& item : m_items)
        if (item->AskForName) return true;
    return false;
}

bool TXNetFileCollection::AnyOpensWhenDone() const {
    for (const auto& item : m_items)
        if (item->OpenWhenDone) return true;
    return false;
}

int64_t TXNetFileCollection::SizeOf(int i) const {
    // Gives -1 for an index out of range, the same value as an unknown size.
    return i >= 0 && i < Count() ? m_items[static_cast<size_t>(i)]->Size : -1;
}

void TXNetFileCollection::Assign(const TXNetFileCollection& other) {
    m_items.clear();
    // Each item is copy-constructed into a new object, so the two lists share nothing.
    for (const auto& item : other.m_items) m_items.push_back(std::make_unique<TXNetFileItem>(*item));
}

TXInternetDataFiler::TXInternetDataFiler() = default;
TXInternetDataFiler::~TXInternetDataFiler() = default;

}  // namespace vx
