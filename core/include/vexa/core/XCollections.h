// Collection items, owned collections with lookup by name and language, and object lists.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vexa/core/XPersistent.h"

namespace vx {

class TXPlatformCollection;

// The platform's collection item: it knows its collection and its index there.
class TXPlatformCollectionItem : public TXPlatformPersistent {
    VX_CLASS(TXPlatformCollectionItem, TXPlatformPersistent)
public:
    TXPlatformCollection* Collection() const { return m_collection; }
    int Index() const;
    void SetIndex(int index);
    virtual std::string GetDisplayName() const { return m_displayName; }
    virtual void SetDisplayName(const std::string& name) { m_displayName = name; }

protected:
    // Tells the collection that this item changed.
    void Changed();
    std::string m_displayName;

private:
    friend class TXPlatformCollection;
    TXPlatformCollection* m_collection = nullptr;
};

// Collection item with state byte, keep-data-inline flag and display name.
class TXCollectionItem : public TXPlatformCollectionItem {
    VX_CLASS(TXCollectionItem, TXPlatformCollectionItem)
public:
    void Initialize() override { SetDataInline(true); }
    void ConstructionDone() override { m_state &= static_cast<uint8_t>(~psConstructing); }
    void Assign(const TXObject* source) override { detail::RunAssign(*this, m_state, source); }
    // Copies the display name from any collection item or IXNameable source.
    virtual bool AssignFrom(const TXObject* source);
    void Reset() override { SetDefaults(); }
    virtual void SetDefaults();
    virtual void SetDataInline(bool v) { m_dataInline = v; }
    bool DataInline() const { return m_dataInline; }

protected:
    uint8_t m_state = psConstructing;
    bool m_dataInline = true;
};

class TXManagedCollectionItem : public TXCollectionItem, public IXInterface, public IXNameable {
    VX_CLASS(TXManagedCollectionItem, TXCollectionItem)
public:
    explicit TXManagedCollectionItem(TXRefCount::Mode mode = TXRefCount::NotCounted) : m_ref(mode) {}
    int32_t AddRef() override { return m_ref.Increment(); }
    int32_t Release() override;
    TXObject* Self() override { return this; }
    std::string GetName() const override { return GetDisplayName(); }
    void SetName(const std::string& name) override { SetDisplayName(name); }
    void AssignContent(const TXObject* source) override {
        m_state |= psKeepOwnName;
        Assign(source);
    }
    void ConstructionDone() override;

private:
    TXRefCount m_ref;
};

class TXLocalizedCollectionItem : public TXManagedCollectionItem {
    VX_CLASS(TXLocalizedCollectionItem, TXManagedCollectionItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    uint32_t LgID() const { return m_lgId; }
    void SetLgID(uint32_t id) { m_lgId = id; }

protected:
    uint32_t m_lgId = 0;
};

// Collection item whose stored Name is its display name.
class TXPersistentItem : public TXPlatformCollectionItem {
    VX_CLASS(TXPersistentItem, TXPlatformCollectionItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    void Assign(const TXObject* source) override;
    virtual bool AssignFrom(const TXObject* source);
    // An assignment that keeps the own name.
    virtual void CopyFrom(const TXObject* source);
    void Reset() override { props::Reset(*this); }
    bool IsEmpty() const override { return m_displayName.empty(); }
    bool SameName(const TXObject* other) const;
    const std::string& Name() const { return m_displayName; }
    void SetName(const std::string& name) { SetDisplayName(name); }

protected:
    bool m_keepName = false;
};

// The collection-item counterpart of TXFilerableObject.
class TXYCollectionItem : public TXPersistentItem {
    VX_CLASS(TXYCollectionItem, TXPersistentItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool IsEmpty() const override { return props::AllAtDefaults(*this); }
    uint32_t LgID() const { return m_lgId; }
    virtual void SetLgID(uint32_t id) { m_lgId = id; }
    virtual void SetDataInline(bool v) { m_dataInline = v; }
    bool DataInline() const { return m_dataInline; }
    int32_t Idx = -1;
    std::string ItemText;
    uint8_t FilerState = 0;

protected:
    uint32_t m_lgId = 0;
    bool m_dataInline = true;
};

class TXClassItem : public TXPersistentItem {
    VX_CLASS(TXClassItem, TXPersistentItem)
public:
    bool AssignFrom(const TXObject* source) override;
    const TXClassInfo* ItemClass = nullptr;
};

// An item with an update counter and a change handler; the collection it is inserted into listens.
class TXChangeablePersistentItem : public TXPersistentItem {
    VX_CLASS(TXChangeablePersistentItem, TXPersistentItem)
public:
    virtual void Changed();
    virtual void BeginUpdate() { ++m_updateCount; }
    virtual void EndUpdate();
    void Assign(const TXObject* source) override;
    void CopyFrom(const TXObject* source) override;
    TXNotifyEvent OnChange;

private:
    int32_t m_updateCount = 0;
};

// The platform's owned collection of items of one class.
class TXPlatformCollection : public TXPlatformPersistent {
    VX_CLASS(TXPlatformCollection, TXPlatformPersistent)
public:
    explicit TXPlatformCollection(const TXClassInfo& itemClass = TXCollectionItem::StaticClass(),
                                  TXObject* owner = nullptr);
    ~TXPlatformCollection() override;

    const TXClassInfo& ItemClass() const { return *m_itemClass; }
    TXObject* Owner() const { return m_owner; }
    int Count() const { return static_cast<int>(m_items.size()); }
    // Raises EListError for an index outside the collection.
    TXPlatformCollectionItem* Item(int index) const;
    // Adds a new default item of the item class.
    TXPlatformCollectionItem* Add();
    TXPlatformCollectionItem* Insert(int index);
    // Takes an item that was created elsewhere (of the item class or derived from it).
    TXPlatformCollectionItem* AddItem(TXPlatformCollectionItem* item);
    void Delete(int index);
    void Clear();
    int IndexOf(const TXPlatformCollectionItem* item) const;
    void Move(int from, int to);
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    void Reset() override { Clear(); }
    bool IsEmpty() const override { return m_items.empty(); }
    // Appends a copy of every item of a source collection.
    virtual void AddFrom(const TXObject* source);
    // Clears, then AddFrom; any other source goes to the platform's assignment.
    void Assign(const TXObject* source) override;

    // Called after every change of the collection or one of its items (item null: the collection).
    virtual void Update(TXPlatformCollectionItem* item);
    // Called when an item has been inserted.
    virtual void Added(TXPlatformCollectionItem* /*item*/) {}

protected:
    void ItemChanged(TXPlatformCollectionItem* item);
    std::vector<std::unique_ptr<TXPlatformCollectionItem>> m_items;

private:
    friend class TXPlatformCollectionItem;
    const TXClassInfo* m_itemClass;
    TXObject* m_owner;
    int m_updateCount = 0;
};

// Persistent collection: lookup by name (locale-aware, case-insensitive).
class TXPersistentCollection : public TXPlatformCollection {
    VX_CLASS(TXPersistentCollection, TXPlatformCollection)
public:
    using TXPlatformCollection::TXPlatformCollection;
    virtual void AddFromAny(const TXObject* source) { AddFrom(source); }
    int IndexOfName(const std::string& name) const;
    TXPlatformCollectionItem* FindByName(const std::string& name) const;
    void DeleteByName(const std::string& name);

protected:
    virtual bool SameItemName(const std::string& a, const std::string& b) const;
};

// Collection with the language object of the filers.
class TXCollection : public TXPersistentCollection {
    VX_CLASS(TXCollection, TXPersistentCollection)
public:
    explicit TXCollection(const TXClassInfo& itemClass = TXYCollectionItem::StaticClass(),
                          TXObject* owner = nullptr);
    TXLgObject& LgObject() const { return *m_lgObject; }
    void AddFrom(const TXObject* source) override;
    // True when every item is a TXYCollectionItem holding only defaults.
    bool IsEmpty() const override;
    int IndexOfLanguage(uint32_t lgId) const;
    int IndexOfNameAndLanguage(const std::string& name, uint32_t lgId) const;

private:
    std::unique_ptr<TXLgObject> m_lgObject;
};

class TXClassCollection : public TXCollection {
    VX_CLASS(TXClassCollection, TXCollection)
public:
    TXClassCollection() : TXCollection(TXClassItem::StaticClass()) {}
    TXClassItem* RegisterClass(const TXClassInfo& cls);
};

class TXChangeablePersistentCollection : public TXPersistentCollection {
    VX_CLASS(TXChangeablePersistentCollection, TXPersistentCollection)
public:
    using TXPersistentCollection::TXPersistentCollection;
    void Update(TXPlatformCollectionItem* item) override;
    void Added(TXPlatformCollectionItem* item) override;
    TXNotifyEvent OnChange;

private:
    void ItemChangedHandler(TXObject* sender);
};

// Owned collection with ASCII case-insensitive names (two empty names are equal), merge modes and
// sorting by name.
class TXCustomCollection : public TXPersistentCollection {
    VX_CLASS(TXCustomCollection, TXPersistentCollection)
public:
    using TXPersistentCollection::TXPersistentCollection;
    void AddFrom(const TXObject* source) override;
    // Mode 0 add when missing, 1 add always, 2 add but raise on a duplicate, 3 assign or add, 4 assign only.
    void Merge(const TXPlatformCollection& source, int mode);
    void SetDataInline(bool value);
    void Sort();
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool v);

protected:
    bool SameItemName(const std::string& a, const std::string& b) const override;

private:
    void QuickSort(int lo, int hi);
    bool m_sorted = false;
};

namespace typed {
// Typed collection of items of class T (or of a class derived from T).
template <class T>
class TXCollection : public TXCustomCollection {
public:
    explicit TXCollection(const TXClassInfo& itemClass = T::StaticClass(), TXObject* owner = nullptr)
        : TXCustomCollection(itemClass.InheritsFrom(T::StaticClass()) ? itemClass : T::StaticClass(), owner) {
    }
    T* Item(int index) const { return static_cast<T*>(TXCustomCollection::Item(index)); }
    T* Add() { return static_cast<T*>(TXCustomCollection::Add()); }
    T* FindByName(const std::string& name) const {
        return static_cast<T*>(TXCustomCollection::FindByName(name));
    }
};

// Typed collection of localized items with its own language.
template <class T>
class TXLocalizedCollection : public TXCollection<T> {
public:
    explicit TXLocalizedCollection(const TXClassInfo& itemClass = T::StaticClass(), TXObject* owner = nullptr)
        : TXCollection<T>(itemClass, owner), m_language(MakeOwned<TXLocalizedPersistent>()) {}
    TXLocalizedPersistent& Language() const { return *m_language; }
    uint32_t LgID() const { return m_language->LgID(); }
    int IndexOfLanguage(uint32_t lgId) const {
        for (int i = 0; i < this->Count(); ++i)
            if (this->Item(i)->LgID() == lgId) return i;
        return -1;
    }
    // LgID, its primary part, the collection's own language, 0, and with UseEnglish 9.
    int FindForLanguage(uint32_t lgId, bool useEnglish) const {
        int i = IndexOfLanguage(lgId);
        if (i < 0) i = IndexOfLanguage(lgId & 0xFF);
        if (i < 0 && LgID() != lgId) i = IndexOfLanguage(LgID());
        if (i < 0) i = IndexOfLanguage(0);
        if (i < 0 && useEnglish && LgID() != 9) i = IndexOfLanguage(9);
        return i;
    }

private:
    std::unique_ptr<TXLocalizedPersistent> m_language;
};
}  // namespace typed

// A localized text, published as Name, LgID and s.
class TXStringItem : public TXLocalizedCollectionItem {
    VX_CLASS(TXStringItem, TXLocalizedCollectionItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    const std::string& Name() const { return m_displayName; }
    void SetName(const std::string& name) override { m_displayName = name; }
    bool AssignFrom(const TXObject* source) override;
    void SetDefaults() override;
    std::string s;
};

class TXColorStringItem : public TXStringItem {
    VX_CLASS(TXColorStringItem, TXStringItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    TXColor Color = clNone;
};

// Marks objects whose text can be stored as a separate item.
class IXDataStorable {
public:
    virtual void SetDataInline(bool inlineData) = 0;

protected:
    ~IXDataStorable() = default;
};

class TXStorableColorStringItem : public TXColorStringItem, public IXDataStorable {
    VX_CLASS(TXStorableColorStringItem, TXColorStringItem)
public:
    void SetDataInline(bool v) override { TXColorStringItem::SetDataInline(v); }
};

template <class T>
class TXStringCollectionT : public typed::TXLocalizedCollection<T> {
public:
    using typed::TXLocalizedCollection<T>::TXLocalizedCollection;
    std::string GetText(uint32_t lgId, bool useFallback) const {
        int i = useFallback ? this->FindForLanguage(lgId, true) : this->IndexOfLanguage(lgId);
        return i < 0 ? std::string() : this->Item(i)->s;
    }
    void SetText(uint32_t lgId, const std::string& text) {
        int i = this->IndexOfLanguage(lgId);
        T* item = i < 0 ? this->Add() : this->Item(i);
        item->SetLgID(lgId);
        item->s = text;
    }
    bool IsEmpty() const override {
        for (int i = 0; i < this->Count(); ++i)
            if (!this->Item(i)->s.empty()) return false;
        return true;
    }
};

class TXStringCollection : public TXStringCollectionT<TXStringItem> {
    VX_CLASS(TXStringCollection, TXCustomCollection)
public:
    using TXStringCollectionT::TXStringCollectionT;
};
class TXColorStringCollection : public TXStringCollectionT<TXColorStringItem> {
    VX_CLASS(TXColorStringCollection, TXCustomCollection)
public:
    using TXStringCollectionT::TXStringCollectionT;
};

class TXIntegerItem : public TXPersistentItem {
    VX_CLASS(TXIntegerItem, TXPersistentItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool IsEmpty() const override { return props::AllAtDefaults(*this); }
    int32_t Value = 0;
};

class TXIntegerCollection : public typed::TXCollection<TXIntegerItem> {
    VX_CLASS(TXIntegerCollection, TXCustomCollection)
public:
    TXIntegerItem* AddValue(int32_t value);
    TXIntegerItem* FindValue(int32_t value) const;
};

class TXNameValueItem : public TXPersistentItem {
    VX_CLASS(TXNameValueItem, TXPersistentItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool IsEmpty() const override { return props::AllAtDefaults(*this); }
    std::string Value;
};

class TXNameValueCollection : public typed::TXCollection<TXNameValueItem> {
    VX_CLASS(TXNameValueCollection, TXCustomCollection)
public:
    TXNameValueItem* AddValue(const std::string& value);
    TXNameValueItem* FindValue(const std::string& value) const;
    void SetValue(const std::string& name, const std::string& value);
    std::string GetValue(const std::string& name) const;
};

// Object list (may own its objects) with optional sorting, duplicate handling and the filers' language
// object.
class TXObjectList : public TXPlatformPersistent {
    VX_CLASS(TXObjectList, TXPlatformPersistent)
public:
    enum Duplicates : uint8_t { dupIgnore = 0, dupAccept = 1, dupError = 2 };
    using CompareFn = std::function<int(const TXObject*, const TXObject*)>;
    using EqualFn = std::function<bool(const TXObject*, const TXObject*)>;

    explicit TXObjectList(bool ownsObjects = true);
    ~TXObjectList() override;

    int Count() const { return static_cast<int>(m_items.size()); }
    TXObject* Item(int index) const;
    bool OwnsObjects() const { return m_owns; }
    int IndexOf(const TXObject* obj) const;
    // Appends, or inserts at the sorted position; see the duplicates mode.
    virtual int Add(TXObject* obj);
    void AddUnique(TXObject* obj);
    void Insert(int index, TXObject* obj);
    // Inserts a new object at Index, or moves a listed one there (Index clamped); returns the index used.
    int Place(TXObject* obj, int index);
    void Move(int from, int to);
    void Delete(int index);
    // Removes an object from the list without freeing it.
    TXObject* Extract(int index);
    void Clear();
    void SetSorted(bool value);
    bool Sorted() const { return m_sorted; }
    void Sort();
    virtual void AddFromList(const TXObjectList& source);
    virtual void AddFrom(const TXObject* source);
    void Assign(const TXObject* source) override;
    void Reset() override { Clear(); }
    bool IsEmpty() const override;
    virtual TXObject* AddNew() { return nullptr; }
    // The class every object that a reader creates by name for this list must derive from.
    virtual const TXClassInfo& ElementClass() const { return TXPlatformPersistent::StaticClass(); }
    int IndexOfName(const std::string& name) const;
    void DeleteByName(const std::string& name);
    TXLgObject& LgObject() const { return *m_lgObject; }

    uint8_t DuplicatesMode = dupIgnore;
    CompareFn Compare = [](const TXObject*, const TXObject*) { return 0; };
    EqualFn Equal = [](const TXObject*, const TXObject*) { return false; };

private:
    void FreeObject(TXObject* obj);
    std::vector<TXObject*> m_items;
    bool m_owns;
    bool m_sorted = false;
    std::unique_ptr<TXLgObject> m_lgObject;
};

// Object list that creates items of one class in AddNew.
class TXTypedObjectList : public TXObjectList {
    VX_CLASS(TXTypedObjectList, TXObjectList)
public:
    explicit TXTypedObjectList(const TXClassInfo& itemClass = TXPersistent::StaticClass(),
                               bool ownsObjects = true)
        : TXObjectList(ownsObjects), m_itemClass(&itemClass) {}
    const TXClassInfo& ItemClass() const { return *m_itemClass; }
    TXObject* AddNew() override;
    const TXClassInfo& ElementClass() const override { return *m_itemClass; }

private:
    const TXClassInfo* m_itemClass;
};

namespace typed {
// Typed view of an object list of T.
template <class T>
class TXObjectList : public vx::TXObjectList {
public:
    using vx::TXObjectList::TXObjectList;
    T* Item(int index) const { return static_cast<T*>(vx::TXObjectList::Item(index)); }
};
}  // namespace typed

// A list of classes; Assign clears first, AddFrom appends another list's entries.
class TXClassList {
public:
    void Add(const TXClassInfo& cls) { m_items.push_back(&cls); }
    void AddFrom(const TXClassList& other) {
        m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
    }
    void Assign(const TXClassList& other) {
        m_items.clear();
        AddFrom(other);
    }
    int Count() const { return static_cast<int>(m_items.size()); }
    const TXClassInfo& Item(int i) const { return *m_items.at(i); }
    int IndexOf(const TXClassInfo& cls) const {
        for (int i = 0; i < Count(); ++i)
            if (m_items[i] == &cls) return i;
        return -1;
    }

private:
    std::vector<const TXClassInfo*> m_items;
};

// A list of components (not owned) with an add-once operation.
template <class T>
class TXComponentList {
public:
    // Adds the component unless it is listed; returns its index.
    int AddOnce(T* c) {
        for (int i = 0; i < Count(); ++i)
            if (m_items[i] == c) return i;
        m_items.push_back(c);
        return Count() - 1;
    }
    void Remove(T* c) { std::erase(m_items, c); }
    int Count() const { return static_cast<int>(m_items.size()); }
    T* Item(int i) const { return m_items.at(i); }

private:
    std::vector<T*> m_items;
};

// A list of callbacks: registering one calls it at once unless calls are suspended; CallAll stops at
// the first callback that fails (raises).
class TXAnyProcedureList {
public:
    using Proc = TXMethod<void()>;
    void Add(const Proc& proc);
    void Remove(const Proc& proc);
    void Suspend() { ++m_suspended; }
    void Resume();
    bool Suspended() const { return m_suspended > 0; }
    // Calls every callback in order; false when one of them raised.
    bool CallAll();
    int Count() const { return static_cast<int>(m_procs.size()); }

private:
    std::vector<Proc> m_procs;
    int m_suspended = 0;
};

}  // namespace vx
