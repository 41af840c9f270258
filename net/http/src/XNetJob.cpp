#include "vexa/net/XNetJob.h"

#include "vexa/core/XStrings.h"
#include "vexa/net/XHttpClient.h"

namespace vx {

std::string TXNetFileItem::ParamText() const {
    std::string text;
    for (const std::string& line : Params) text += line + "\r\n";
    return text;
}

TXNetFileItem* TXNetFileCollection::Find(const std::string& source) const {
    for (const auto& item : m_items)
        if (item->Source == source) return item.get();
    return nullptr;
}

TXNetFileItem& TXNetFileCollection::Add() {
    m_items.push_back(std::make_unique<TXNetFileItem>());
    return *m_items.back();
}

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
    if (i >= 0 && i < Count()) m_items.erase(m_items.begin() + i);
}

bool TXNetFileCollection::AllSizesKnown() const {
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
    return i >= 0 && i < Count() ? m_items[static_cast<size_t>(i)]->Size : -1;
}

void TXNetFileCollection::Assign(const TXNetFileCollection& other) {
    m_items.clear();
    for (const auto& item : other.m_items) m_items.push_back(std::make_unique<TXNetFileItem>(*item));
}

TXInternetDataFiler::TXInternetDataFiler() = default;
TXInternetDataFiler::~TXInternetDataFiler() = default;

namespace {
void PercentEncode(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
}
}  // namespace

std::string FormBody(const TXStrings& lines) {
    std::string body;
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        if (!body.empty()) body.push_back('&');
        const size_t eq = line.find('=');
        PercentEncode(body, std::string_view(line).substr(0, eq));
        if (eq != std::string::npos) {
            body.push_back('=');
            PercentEncode(body, std::string_view(line).substr(eq + 1));
        }
    }
    return body;
}

}  // namespace vx
