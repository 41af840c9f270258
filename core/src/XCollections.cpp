/*
 * Keeps two kinds of containers. The first kind is collections that own their items through
 * unique_ptr and give each item a pointer back to its collection. Every structural or item change
 * goes through ItemChanged, which calls the overridable Update only while the update count is
 * zero, so a BeginUpdate/EndUpdate pair yields a single notification. Assign on a collection
 * clears it and rebuilds it through Add plus a per-item Assign, and items copy their properties
 * with props::Copy. The second kind is object lists of raw pointers, which may own their entries
 * and may stay sorted through a binary-search insert. Procedure lists store callbacks and run each
 * one as it is added.
 */
#include "vexa/core/XCollections.h"

#include <algorithm>

#include "vexa/core/XStrings.h"

namespace vx {

// ---- items ----

int TXPlatformCollectionItem::Index() const {
    // A detached item reports -1; otherwise this is a linear search of the collection, so its cost
    // grows with the item count.
    return m_collection ? m_collection->IndexOf(this) : -1;
}

void TXPlatformCollectionItem::SetIndex(int index) {
    // Move clamps the target, so an index past either end puts the item at the nearest end; a
    // detached item ignores the call.
    if (m_collection) m_collection->Move(Index(), index);
}

void TXPlatformCollectionItem::Changed() {
    // The collection forwards this to Update only while it is outside a BeginUpdate/EndUpdate
    // pair.
    if (m_collection) m_collection->ItemChanged(this);
}

bool TXCollectionItem::AssignFrom(const TXObject* source) {
    // With psKeepOwnName set, the current display name survives, and the same flag tells
    // props::Copy to keep it.
    if (!(m_state & psKeepOwnName)) {
        if (auto* item = dynamic_cast<const TXPlatformCollectionItem*>(source))
            m_displayName = item->GetDisplayName();
        else if (auto* n = dynamic_cast<const IXNameable*>(source))
            m_displayName = n->GetName();
    }
    // Reports success even for a null source, in which case nothing is copied.
    if (source) props::Copy(*this, *source, (m_state & psKeepOwnName) != 0);
    return true;
}

void TXCollectionItem::SetDefaults() {
    m_displayName.clear();
    props::Reset(*this);
}

int32_t TXManagedCollectionItem::Release() {
    bool destroy;
    int32_t n = m_ref.Release(destroy);
    // A detached item deletes itself when its count reaches zero; an item still in a collection
    // stays alive, because the collection's unique_ptr frees it.
    if (destroy && !Collection()) delete this;  // an item in a collection belongs to it
    return n;
}

void TXManagedCollectionItem::ConstructionDone() {
    TXCollectionItem::ConstructionDone();
    // The base completion runs before the reference counter leaves its construction state.
    m_ref.EndConstruction();
}

void TXLocalizedCollectionItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXLocalizedCollectionItem> b(p);
    b.Integer("LgID", &TXLocalizedCollectionItem::m_lgId);
}

void TXPersistentItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXPersistentItem> b(p);
    // isName marks this property as the object's name.
    b.String("Name", &TXPersistentItem::m_displayName).isName = true;
}

void TXPersistentItem::Assign(const TXObject* source) {
    // The name is copied only when m_keepName is false and the source is a collection item; the
    // nested ifs have no else.
    if (!m_keepName)
        if (auto* item = dynamic_cast<const TXPlatformCollectionItem*>(source))
            m_displayName = item->GetDisplayName();
    bool handled;
    // An exception from AssignFrom counts as not handled, so the base Assign still gets a chance,
    // though only for a non-null source.
    try {
        handled = AssignFrom(source);
    } catch (...) {
        handled = false;
    }
    if (!handled && source) TXPlatformPersistent::Assign(source);
}

bool TXPersistentItem::AssignFrom(const TXObject* source) {
    if (source) props::Copy(*this, *source, m_keepName);
    return true;
}

void TXPersistentItem::CopyFrom(const TXObject* source) {
    // The flag stays set for the whole Assign so the current display name survives, and it is
    // cleared on both the normal and the exception path.
    m_keepName = true;
    try {
        Assign(source);
    } catch (...) {
        m_keepName = false;
        throw;
    }
    m_keepName = false;
}

bool TXPersistentItem::SameName(const TXObject* other) const {
    auto* item = dynamic_cast<const TXPlatformCollectionItem*>(other);
    // Exact, case-sensitive comparison; a null or non-item argument gives false.
    return item && item->GetDisplayName() == m_displayName;
}

void TXYCollectionItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXYCollectionItem> b(p);
    b.Integer("LgID", &TXYCollectionItem::LgID, &TXYCollectionItem::SetLgID);
}

bool TXClassItem::AssignFrom(const TXObject* source) {
    // Only a TXClassItem source contributes ItemClass; properties are then copied by the base.
    if (auto* c = dynamic_cast<const TXClassItem*>(source)) ItemClass = c->ItemClass;
    return TXPersistentItem::AssignFrom(source);
}

void TXChangeablePersistentItem::Changed() {
    // OnChange is suppressed while a BeginUpdate/EndUpdate pair is open.
    if (m_updateCount == 0 && OnChange) OnChange(this);
}

void TXChangeablePersistentItem::EndUpdate() {
    // Clamping at zero makes an unmatched EndUpdate harmless; Changed runs on each EndUpdate but
    // raises the event only once the count is back to zero.
    if (--m_updateCount < 0) m_updateCount = 0;
    Changed();
}

void TXChangeablePersistentItem::Assign(const TXObject* source) {
    // Bracketing the base Assign means OnChange fires once at the end, and the count stays
    // balanced when Assign throws.
    BeginUpdate();
    try {
        TXPersistentItem::Assign(source);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TXChangeablePersistentItem::CopyFrom(const TXObject* source) {
    BeginUpdate();
    try {
        TXPersistentItem::CopyFrom(source);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// ---- collections ----

TXPlatformCollection::TXPlatformCollection(const TXClassInfo& itemClass, TXObject* owner)
    : m_itemClass(&itemClass), m_owner(owner) {}

TXPlatformCollection::~TXPlatformCollection() {
    m_updateCount = 1;  // no change processing while the items go
    m_items.clear();
}

TXPlatformCollectionItem* TXPlatformCollection::Item(int index) const {
    // Throws EListError for an index outside 0..Count()-1; Delete and Move call this only for the
    // check.
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return m_items[index].get();
}

TXPlatformCollectionItem* TXPlatformCollection::Add() {
    return Insert(Count());
}

TXPlatformCollectionItem* TXPlatformCollection::Insert(int index) {
    // The object comes from the collection's item class; if it is not a collection item it is
    // deleted and the call throws.
    TXObject* obj = m_itemClass->Create();
    auto* item = dynamic_cast<TXPlatformCollectionItem*>(obj);
    if (!item) {
        delete obj;
        throw EInvalidOperation("Cannot create an item of class " + m_itemClass->Name());
    }
    // With 3 items, Insert(-5) inserts at 0 and Insert(10) appends at 3.
    index = std::clamp(index, 0, Count());
    // The back pointer is set before Added, so the Added hook already sees the item attached.
    item->m_collection = this;
    m_items.insert(m_items.begin() + index, std::unique_ptr<TXPlatformCollectionItem>(item));
    Added(item);
    // A null argument signals a change to the collection as a whole rather than to one item.
    ItemChanged(nullptr);
    return item;
}

TXPlatformCollectionItem* TXPlatformCollection::AddItem(TXPlatformCollectionItem* item) {
    // The collection takes ownership of the pointer through unique_ptr and appends it.
    item->m_collection = this;
    m_items.emplace_back(item);
    Added(item);
    ItemChanged(nullptr);
    return item;
}

void TXPlatformCollection::Delete(int index) {
    Item(index);  // range check
    // Erasing the unique_ptr destroys the item.
    m_items.erase(m_items.begin() + index);
    ItemChanged(nullptr);
}

void TXPlatformCollection::Clear() {
    // Clearing an empty collection raises no notification.
    if (m_items.empty()) return;
    m_items.clear();
    ItemChanged(nullptr);
}

int TXPlatformCollection::IndexOf(const TXPlatformCollectionItem* item) const {
    for (int i = 0; i < Count(); ++i)
        if (m_items[i].get() == item) return i;
    return -1;
}

void TXPlatformCollection::Move(int from, int to) {
    Item(from);
    // The target is clamped to the last index, so Move(0, 99) on 3 items gives 2; erasing then
    // inserting at that index leaves the item exactly there.
    to = std::clamp(to, 0, Count() - 1);
    if (from == to) return;
    auto item = std::move(m_items[from]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(item));
    ItemChanged(nullptr);
}

void TXPlatformCollection::EndUpdate() {
    // Only the transition to zero notifies; extra EndUpdate calls are ignored.
    if (m_updateCount > 0 && --m_updateCount == 0) ItemChanged(nullptr);
}

void TXPlatformCollection::AddFrom(const TXObject* source) {
    auto* src = dynamic_cast<const TXPlatformCollection*>(source);
    // Adding from itself is skipped, since Add would grow the source while it is being walked.
    if (!src || src == this) return;
    // Each copy is created with this collection's item class and then filled by that item's Assign
    // from the source item.
    for (int i = 0; i < src->Count(); ++i) Add()->Assign(src->Item(i));
}

void TXPlatformCollection::Assign(const TXObject* source) {
    if (!dynamic_cast<const TXPlatformCollection*>(source)) {
        TXPlatformPersistent::Assign(source);
        return;
    }
    // Self-assignment must return before Clear, which would otherwise empty both sides.
    if (source == this) return;
    // Batching turns the Clear and every Add into one Update at the final EndUpdate.
    BeginUpdate();
    try {
        Clear();
        AddFrom(source);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// The default Update does nothing; subclasses react here.
void TXPlatformCollection::Update(TXPlatformCollectionItem*) {}

void TXPlatformCollection::ItemChanged(TXPlatformCollectionItem* item) {
    if (m_updateCount == 0) Update(item);
}

bool TXPersistentCollection::SameItemName(const std::string& a, const std::string& b) const {
    // Locale-aware comparison; TXCustomCollection replaces it with an ASCII comparison.
    return SameTextLocale(a, b);
}

int TXPersistentCollection::IndexOfName(const std::string& name) const {
    for (int i = 0; i < Count(); ++i)
        if (SameItemName(m_items[i]->GetDisplayName(), name)) return i;
    return -1;
}

TXPlatformCollectionItem* TXPersistentCollection::FindByName(const std::string& name) const {
    int i = IndexOfName(name);
    return i < 0 ? nullptr : m_items[i].get();
}

void TXPersistentCollection::DeleteByName(const std::string& name) {
    int i = IndexOfName(name);
    if (i >= 0) Delete(i);
}

TXCollection::TXCollection(const TXClassInfo& itemClass, TXObject* owner)
    : TXPersistentCollection(itemClass, owner), m_lgObject(MakeOwned<TXLgObject>()) {}

void TXCollection::AddFrom(const TXObject* source) {
    // The language object is copied before the items.
    if (auto* c = dynamic_cast<const TXCollection*>(source)) m_lgObject->Assign(&c->LgObject());
    TXPersistentCollection::AddFrom(source);
}

bool TXCollection::IsEmpty() const {
    for (const auto& item : m_items) {
        auto* y = dynamic_cast<const TXYCollectionItem*>(item.get());
        // Only a TXYCollectionItem can count as empty, so any other item makes the collection
        // non-empty; a collection with no items is empty.
        if (!y || !y->IsEmpty()) return false;
    }
    return true;
}

int TXCollection::IndexOfLanguage(uint32_t lgId) const {
    for (int i = 0; i < Count(); ++i)
        if (auto* y = dynamic_cast<const TXYCollectionItem*>(m_items[i].get()); y && y->LgID() == lgId)
            return i;
    return -1;
}

int TXCollection::IndexOfNameAndLanguage(const std::string& name, uint32_t lgId) const {
    for (int i = 0; i < Count(); ++i)
        if (auto* y = dynamic_cast<const TXYCollectionItem*>(m_items[i].get());
            y && y->LgID() == lgId && y->GetDisplayName() == name)
            return i;
    return -1;
}

TXClassItem* TXClassCollection::RegisterClass(const TXClassInfo& cls) {
    // A class already registered under the same name is returned unchanged, keeping its existing
    // ItemClass.
    if (auto* existing = FindByName(cls.Name())) return static_cast<TXClassItem*>(existing);
    auto* item = static_cast<TXClassItem*>(Add());
    item->SetName(cls.Name());
    item->ItemClass = &cls;
    return item;
}

void TXChangeablePersistentCollection::Update(TXPlatformCollectionItem*) {
    // Reached from ItemChanged only while the update count is zero.
    if (OnChange) OnChange(this);
}

void TXChangeablePersistentCollection::Added(TXPlatformCollectionItem* item) {
    // Wiring each changeable item's OnChange to the handler makes an item edit run Changed, then
    // ItemChangedHandler, ItemChanged, Update and the collection's OnChange.
    if (auto* c = dynamic_cast<TXChangeablePersistentItem*>(item))
        c->OnChange = TXNotifyEvent::Of<&TXChangeablePersistentCollection::ItemChangedHandler>(this);
}

void TXChangeablePersistentCollection::ItemChangedHandler(TXObject* sender) {
    ItemChanged(dynamic_cast<TXPlatformCollectionItem*>(sender));
}

void TXCustomCollection::AddFrom(const TXObject* source) {
    TXPersistentCollection::AddFrom(source);
    // A sorted collection re-sorts after new items arrive.
    if (m_sorted) Sort();
}

bool TXCustomCollection::SameItemName(const std::string& a, const std::string& b) const {
    // ASCII comparison, the same rule QuickSort orders by.
    return SameTextAscii(a, b);
}

// mode 0 adds only missing names, 2 throws on the first existing name after adding the earlier
// ones, 3 updates or adds, 4 only updates, and any other value always adds. Lookups see items
// added earlier in the same merge.
void TXCustomCollection::Merge(const TXPlatformCollection& source, int mode) {
    for (int i = 0; i < source.Count(); ++i) {
        TXPlatformCollectionItem* src = source.Item(i);
        TXPlatformCollectionItem* existing = FindByName(src->GetDisplayName());
        switch (mode) {
            case 0:
                if (!existing) Add()->Assign(src);
                break;
            case 2:
                if (existing) throw EListError("Duplicate: " + src->GetDisplayName());
                Add()->Assign(src);
                break;
            case 3:
                (existing ? existing : Add())->Assign(src);
                break;
            case 4:
                if (existing) existing->Assign(src);
                break;
            default:
                Add()->Assign(src);
                break;
        }
    }
}

void TXCustomCollection::SetDataInline(bool value) {
    // Items of other classes are left untouched.
    for (auto& item : m_items) {
        if (auto* c = dynamic_cast<TXCollectionItem*>(item.get()))
            c->SetDataInline(value);
        else if (auto* y = dynamic_cast<TXYCollectionItem*>(item.get()))
            y->SetDataInline(value);
    }
}

void TXCustomCollection::Sort() {
    if (Count() > 1) {
        // The bracket makes the sort end in exactly one notification, at the EndUpdate.
        BeginUpdate();
        QuickSort(0, Count() - 1);
        EndUpdate();
    }
}

void TXCustomCollection::SetSorted(bool v) {
    if (v == m_sorted) return;
    m_sorted = v;
    if (v) Sort();
}

void TXCustomCollection::QuickSort(int lo, int hi) {
    // Hoare partition with the middle element as pivot; items move by swapping positions.
    while (lo < hi) {
        int i = lo, j = hi;
        // The pivot name is copied by value because swaps move items.
        std::string pivot = m_items[(lo + hi) / 2]->GetDisplayName();
        while (i <= j) {
            while (CompareTextAscii(m_items[i]->GetDisplayName(), pivot) < 0) ++i;
            while (CompareTextAscii(m_items[j]->GetDisplayName(), pivot) > 0) --j;
            if (i <= j) {
                std::swap(m_items[i], m_items[j]);
                ++i;
                --j;
            }
        }
        // Only the left part recurses; the right part is handled by the loop. Trace for names
        // C,A,B: the pivot is A, the swap gives A,C,B, then lo becomes 1 with pivot C, the swap
        // gives A,B,C and lo becomes 2.
        if (lo < j) QuickSort(lo, j);
        lo = i;
    }
}

// ---- value items ----

void TXStringItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXStringItem> b(p);
    b.String("Name", &TXStringItem::m_displayName).isName = true;
    // The s property is written only while DataInline is true.
    b.String("s", &TXStringItem::s).stored = [](const TXObject& o) {
        return static_cast<const TXStringItem&>(o).DataInline();
    };
}

bool TXStringItem::AssignFrom(const TXObject* source) {
    // s is copied only from another string item; the name and language come from the base.
    if (auto* src = dynamic_cast<const TXStringItem*>(source)) s = src->s;
    return TXLocalizedCollectionItem::AssignFrom(source);
}

void TXStringItem::SetDefaults() {
    TXLocalizedCollectionItem::SetDefaults();
    s.clear();
}

void TXColorStringItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXColorStringItem> b(p);
    // clNone is the property default.
    b.Color("Color", &TXColorStringItem::Color, clNone);
}

void TXIntegerItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXIntegerItem> b(p);
    b.Integer("Value", &TXIntegerItem::Value);
}

TXIntegerItem* TXIntegerCollection::AddValue(int32_t value) {
    TXIntegerItem* item = Add();
    item->Value = value;
    return item;
}

TXIntegerItem* TXIntegerCollection::FindValue(int32_t value) const {
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->Value == value) return Item(i);
    return nullptr;
}

void TXNameValueItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXNameValueItem> b(p);
    b.String("Value", &TXNameValueItem::Value);
}

TXNameValueItem* TXNameValueCollection::AddValue(const std::string& value) {
    TXNameValueItem* item = Add();
    item->Value = value;
    return item;
}

TXNameValueItem* TXNameValueCollection::FindValue(const std::string& value) const {
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->Value == value) return Item(i);
    return nullptr;
}

void TXNameValueCollection::SetValue(const std::string& name, const std::string& value) {
    // When the name is absent, a new item is created carrying that name.
    TXNameValueItem* item = FindByName(name);
    if (!item) {
        item = Add();
        item->SetName(name);
    }
    item->Value = value;
}

std::string TXNameValueCollection::GetValue(const std::string& name) const {
    TXNameValueItem* item = FindByName(name);
    // A missing name and a stored empty value both give an empty string.
    return item ? item->Value : std::string();
}

// ---- object lists ----

TXObjectList::TXObjectList(bool ownsObjects) : m_owns(ownsObjects), m_lgObject(MakeOwned<TXLgObject>()) {}

TXObjectList::~TXObjectList() {
    // The destructor clears the list, so an owning list frees its entries.
    Clear();
}

void TXObjectList::FreeObject(TXObject* obj) {
    // A non-owning list never frees; managed objects go through Free instead of delete.
    if (!m_owns || !obj) return;
    if (auto* m = dynamic_cast<TXManagedObject*>(obj))
        m->Free();
    else if (auto* mp = dynamic_cast<TXManagedPersistent*>(obj))
        mp->Free();
    else
        delete obj;
}

TXObject* TXObjectList::Item(int index) const {
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return m_items[index];
}

int TXObjectList::IndexOf(const TXObject* obj) const {
    for (int i = 0; i < Count(); ++i)
        if (m_items[i] == obj) return i;
    return -1;
}

int TXObjectList::Add(TXObject* obj) {
    if (!m_sorted) {
        m_items.push_back(obj);
        // An unsorted list appends and returns the new last index.
        return Count() - 1;
    }
    // Binary search for the first position whose entry does not compare below obj.
    int lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = Compare(m_items[mid], obj);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            // In dupAccept mode, or when Compare ties but Equal is false, the search keeps going
            // left, so the new object lands before its equals. For keys 1,3,3,5, adding 3 inserts
            // at index 1. Any other mode returns the matching index without inserting.
            if (c == 0 && DuplicatesMode != dupAccept && Equal(m_items[mid], obj)) {
                if (DuplicatesMode == dupError) throw EListError("Duplicate");
                return mid;
            }
        }
    }
    m_items.insert(m_items.begin() + lo, obj);
    return lo;
}

void TXObjectList::AddUnique(TXObject* obj) {
    // Identity is by pointer, not by Compare.
    if (IndexOf(obj) < 0) Add(obj);
}

void TXObjectList::Insert(int index, TXObject* obj) {
    index = std::clamp(index, 0, Count());
    // Insert ignores sorting.
    m_items.insert(m_items.begin() + index, obj);
}

int TXObjectList::Place(TXObject* obj, int index) {
    int current = IndexOf(obj);
    if (current < 0) {
        index = std::clamp(index, 0, Count());
        m_items.insert(m_items.begin() + index, obj);
        return index;
    }
    // An object already in the list is placed at most at the last index.
    index = std::clamp(index, 0, Count() - 1);
    Move(current, index);
    return index;
}

void TXObjectList::Move(int from, int to) {
    // Both indices are range-checked, so unlike the collection's Move an out-of-range target
    // throws.
    Item(from);
    Item(to);
    TXObject* obj = m_items[from];
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, obj);
}

void TXObjectList::Delete(int index) {
    TXObject* obj = Item(index);
    m_items.erase(m_items.begin() + index);
    // The entry leaves the list before it is freed.
    FreeObject(obj);
}

TXObject* TXObjectList::Extract(int index) {
    TXObject* obj = Item(index);
    // Extract never frees; the caller receives the object.
    m_items.erase(m_items.begin() + index);
    return obj;
}

void TXObjectList::Clear() {
    std::vector<TXObject*> items;
    // Swapping empties the list before any object is freed, and objects are freed in reverse
    // order.
    items.swap(m_items);
    for (auto it = items.rbegin(); it != items.rend(); ++it) FreeObject(*it);
}

void TXObjectList::Sort() {
    // stable_sort keeps the relative order of entries that compare equal.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [this](const TXObject* a, const TXObject* b) { return Compare(a, b) < 0; });
}

void TXObjectList::SetSorted(bool value) {
    if (value == m_sorted) return;
    m_sorted = value;
    if (value) Sort();
}

void TXObjectList::AddFromList(const TXObjectList& source) {
    for (TXObject* entry : source.m_items) {
        auto* p = dynamic_cast<TXPersistent*>(entry);
        if (!p) continue;
        // Entries that are not TXPersistent are skipped, and each copy is created from the entry's
        // own class.
        TXObject* fresh = entry->ClassType().Create();
        auto* target = dynamic_cast<TXPlatformPersistent*>(fresh);
        if (!target) {
            delete fresh;
            continue;
        }
        Add(fresh);
        target->Assign(entry);
    }
}

void TXObjectList::AddFrom(const TXObject* source) {
    auto* src = dynamic_cast<const TXObjectList*>(source);
    if (!src || src == this) return;
    // The language object is copied before the entries.
    m_lgObject->Assign(&src->LgObject());
    AddFromList(*src);
}

void TXObjectList::Assign(const TXObject* source) {
    if (!dynamic_cast<const TXObjectList*>(source)) {
        TXPlatformPersistent::Assign(source);
        return;
    }
    if (source == this) return;
    // Unlike the collection's Assign, nothing is batched here.
    Clear();
    AddFrom(source);
}

bool TXObjectList::IsEmpty() const {
    for (TXObject* entry : m_items) {
        auto* f = dynamic_cast<const TXFilerableObject*>(entry);
        // A list with no entries is empty.
        if (!f || !f->IsEmpty()) return false;
    }
    return true;
}

int TXObjectList::IndexOfName(const std::string& name) const {
    for (int i = 0; i < Count(); ++i)
        if (auto* f = dynamic_cast<const TXFilerableObject*>(m_items[i]);
            f && SameTextLocale(f->GetName(), name))
            return i;
    return -1;
}

void TXObjectList::DeleteByName(const std::string& name) {
    // Walking backwards keeps indices valid while every exact match is deleted.
    for (int i = Count() - 1; i >= 0; --i)
        if (auto* f = dynamic_cast<const TXFilerableObject*>(m_items[i]); f && f->GetName() == name)
            Delete(i);
}

TXObject* TXTypedObjectList::AddNew() {
    TXObject* obj = m_itemClass->Create();
    // A null from Create leaves the list unchanged and is returned as-is.
    if (obj) Add(obj);
    return obj;
}

// ---- procedure lists ----

void TXAnyProcedureList::Add(const Proc& proc) {
    m_procs.push_back(proc);
    // A new procedure runs at once unless the list is suspended.
    if (!m_suspended) proc();
}

void TXAnyProcedureList::Remove(const Proc& proc) {
    // Only the first equal procedure is removed.
    auto it = std::find(m_procs.begin(), m_procs.end(), proc);
    if (it != m_procs.end()) m_procs.erase(it);
}

void TXAnyProcedureList::Resume() {
    // Resume only lowers the count; it does not run procedures that were added while suspended.
    if (m_suspended > 0) --m_suspended;
}

bool TXAnyProcedureList::CallAll() {
    // Iterating over a copy lets procedures add or remove entries; the first exception stops the
    // run and returns false, skipping the rest.
    for (const Proc& p : std::vector<Proc>(m_procs)) {
        try {
            p();
        } catch (...) {
            return false;
        }
    }
    return true;
}

}  // namespace vx
