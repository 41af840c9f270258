/*
 * Describes catalogue entries, the actions attached to them, dated groups of entries, and the
 * catalogue collection, which also keeps a sorted list of hidden names and two action logs. Each
 * type lists its fields by property name. The date comparers feed a helper that stably reorders a
 * collection in place, so undated entries come first and the rest run newest first. ApplyHidden
 * turns the hidden-name list into each entry's Visible flag. RegisterTocClasses registers the
 * dependent class sets before this module's own classes.
 */
#include "vexa/net/XToc.h"

#include <algorithm>

#include "vexa/core/XStrings.h"
#include "vexa/net/XServers.h"
#include "vexa/net/XTocFilers.h"
#include "vexa/packs/XFotoPack.h"
#include "vexa/storage/XTagFiler.h"

namespace vx {

namespace {

// Orders a collection's items by a comparer (<0, 0, >0), keeping equal items in their order.
template <class T, class Cmp>
void StableSortCollection(typed::TXCollection<T>& coll, Cmp cmp) {
    // Pointers are sorted in a separate vector, and the collection is then rearranged with Move,
    // so the collection's own items are reordered in place rather than recreated.
    std::vector<T*> order;
    for (int i = 0; i < coll.Count(); ++i) order.push_back(coll.Item(i));
    std::stable_sort(order.begin(), order.end(), [&](const T* a, const T* b) { return cmp(a, b) < 0; });
    coll.BeginUpdate();
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
        // Once slots 0..i-1 hold their sorted items, order[i] sits at index i or later, so a
        // single Move puts it in place; an item already in its slot is not moved.
        int at = coll.IndexOf(order[i]);
        if (at != i) coll.Move(at, i);
    }
    coll.EndUpdate();
}

int DateDesc(TXDateTime a, TXDateTime b) {
    // An unset date (0) sorts before any set date: with a == 0 and b set, the result is 0 - 1 =
    // -1; with both unset, it is 0.
    if (a == 0 || b == 0) return (a == 0 ? 0 : 1) - (b == 0 ? 0 : 1);
    // Set dates run newest first, so a later a gives -1.
    return a > b ? -1 : a < b ? 1 : 0;
}

}  // namespace

// ---- actions ----

void TXTocActionItem::DescribeProperties(TXPropertyList& p) {
    // The hit item's plain Caption and Hint are stored here as localized texts.
    p.Remove("Caption");
    p.Remove("Hint");
    TXPropertyBuilder<TXTocActionItem> b(p);
    b.Integer("ControlType", &TXTocActionItem::ControlType);
    b.Boolean("Log", &TXTocActionItem::Log);
    b.Boolean("Default", &TXTocActionItem::Default);
    // Caption and Hint were removed above and are re-added under the same names, now as
    // collections.
    b.Collection("Caption", &TXTocActionItem::Captions);
    b.Collection("Argument", &TXTocActionItem::Arguments);
    b.Collection("Hint", &TXTocActionItem::Hints);
    b.Collection("ActionData", &TXTocActionItem::ActionData);
}

// A language's argument wins; when it comes back empty, the plain Args text is used.
std::string TXTocActionItem::ArgumentText(uint32_t lgId) const {
    std::string text = Arguments.GetText(lgId, true);
    return text.empty() ? Args : text;
}

// Unlike ArgumentText, there is no fallback to a plain text here.
std::string TXTocActionItem::CaptionText(uint32_t lgId) const {
    return Captions.GetText(lgId, true);
}

void TXTocActionCollection::SortByName() {
    StableSortCollection(*this, [](const TXTocActionItem* a, const TXTocActionItem* b) {
        return CompareTextAscii(a->Name(), b->Name());
    });
}

TXTocActionItem* TXTocActionCollection::AddAction(const std::string& name, const std::string& caption,
                                                  uint32_t lgId) {
    TXTocActionItem* a = Add();
    a->SetName(name);
    // An empty caption leaves Captions untouched, so no empty per-language text is stored.
    if (!caption.empty()) a->Captions.SetText(lgId, caption);
    return a;
}

bool TXTocActionCollection::SetChecked(const std::string& name, bool checked) {
    // Nothing is added for an unknown name; the result tells whether a match was found.
    TXTocActionItem* a = FindByName(name);
    if (a) a->Checked = checked;
    return a != nullptr;
}

// ---- items ----

void TXTocItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXTocItem> b(p);
    b.DateTime("TocDate", &TXTocItem::TocDate);
    b.String("GroupName", &TXTocItem::GroupName);
    b.String("Action", &TXTocItem::Action);
    b.String("ImageAction", &TXTocItem::ImageAction);
    b.String("TocData", &TXTocItem::TocData);
    b.Collection("Caption", &TXTocItem::Caption);
    b.Collection("Rtf", &TXTocItem::Rtf);
    b.Collection("Actions", &TXTocItem::Actions);
}

// The raw tag content is entity-decoded before it is returned; false means TocData has no such
// tag.
bool TXTocItem::TocValue(const std::string& tag, std::string& value) const {
    if (!TagContent(TocData, tag, value)) return false;
    value = DecodeTagEntities(value);
    return true;
}

int TXTocDateDescComparer::operator()(const TXTocItem* a, const TXTocItem* b) const {
    return DateDesc(a->TocDate, b->TocDate);
}

void TXTocGroupItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXTocGroupItem> b(p);
    b.DateTime("GroupDate", &TXTocGroupItem::GroupDate);
    b.Collection("Caption", &TXTocGroupItem::Caption);
}

int TXTocGroupDateDescComparer::operator()(const TXTocGroupItem* a, const TXTocGroupItem* b) const {
    return DateDesc(a->GroupDate, b->GroupDate);
}

void TXTocGroupCollection::SortByDate() {
    StableSortCollection(*this, TXTocGroupDateDescComparer());
}

// ---- the catalogue ----

void TXTocCollection::SortByDate() {
    StableSortCollection(*this, TXTocDateDescComparer());
}

void TXTocCollection::SetHiddenNames(const TXStrings& names) {
    // Clearing first makes the list match names exactly; duplicates within names are merged by
    // Hide.
    m_hidden.clear();
    for (const std::string& n : names) Hide(n);
}

void TXTocCollection::Hide(const std::string& name) {
    // Sorted insertion with no duplicates keeps m_hidden ready for binary_search. Comparison is
    // case-sensitive, so "A" and "a" are separate names.
    auto at = std::lower_bound(m_hidden.begin(), m_hidden.end(), name);
    if (at == m_hidden.end() || *at != name) m_hidden.insert(at, name);
}

bool TXTocCollection::IsHidden(const std::string& name) const {
    return std::binary_search(m_hidden.begin(), m_hidden.end(), name);
}

void TXTocCollection::ApplyHidden() {
    // Every entry's Visible flag is overwritten, so this must be called again after the hidden
    // names change.
    for (int i = 0; i < Count(); ++i) Item(i)->Visible = !IsHidden(Item(i)->GetName());
}

void TXTocCollection::LogAction(const TXTocItem& item, const TXTocActionItem& action) {
    // Logging needs both the collection's LogActions and the action's own Log flag. Default
    // actions go to DefaultActionLog, all others to ActionLog, each as "item=action".
    if (!LogActions || !action.Log) return;
    (action.Default ? DefaultActionLog : ActionLog).push_back(item.GetName() + "=" + action.Name());
}

void TXWfpItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXWfpItem> b(p);
    b.String("FileName", &TXWfpItem::FileName);
}

void RegisterTocClasses() {
    // The classes of these four modules are registered before the catalogue classes listed below.
    RegisterStreamFilerClasses();
    RegisterHitClasses();
    RegisterFotoPackClasses();
    RegisterSettingsClasses();
    TXClassRegistry::RegisterClasses<TXTocActionItem, TXTocActionCollection, TXTocItem, TXTocGroupItem,
                                     TXTocGroupCollection, TXTocCollection, TXWfpItem, TXWfpCollection,
                                     TXServerListData, TXTocItemFiler, TXTocItemTagFiler,
                                     TXWfpItemTagFiler>();
}

}  // namespace vx
