// The calendar tree: volumes hold notebooks, notebooks hold tabs, tabs hold items; the root opens the
// folder store.
#pragma once

#include "vexa/calendar/XVDataClasses.h"
#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"

namespace vx {

class TXVOrder : public TXPersistent {
    VX_CLASS(TXVOrder, TXPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);
    TXVOrderType OrderType = vorCustom;
    TXStrings List;
};

// An owning list of calendar nodes.
class TXVDataList : public TXTypedObjectList {
    VX_CLASS(TXVDataList, TXTypedObjectList)
public:
    using TXTypedObjectList::TXTypedObjectList;
    TXCustomVDataObject* Node(int i) const { return static_cast<TXCustomVDataObject*>(Item(i)); }
};

class TXVTabObject : public TXCustomVDataObject {
    VX_CLASS(TXVTabObject, TXCustomVDataObject)
public:
    static void DescribeProperties(TXPropertyList& p);
    std::string Caption;
    std::unique_ptr<TXVOrder> Order = MakeOwned<TXVOrder>();
    std::string Folder;  // absolute, with a trailing delimiter
    TXVDataList Items{TXCustomVDataObject::StaticClass(), true};

    virtual const TXClassInfo& ItemClass() const { return TXCustomVDataObject::StaticClass(); }
    virtual std::string TabKindName() const { return "Tab"; }
    // The kind name in the current language, looked up on every call; empty for a plain tab.
    virtual std::string LocalizedTabKindName() const { return {}; }
    std::string DisplayText() const override;
    std::string FileExtension() const override { return ".xtab"; }
    std::string KindName() const override { return "Tab"; }
    void Bind(TXCustomVDataObject* parent, const std::string& folder) override;

    // Sorts the item list by the tab's order (alphabetical orders keep it sorted on insertion).
    void ApplyOrder();
    TXCustomVDataObject* AddNewItem();
    TXCustomVDataObject* AddFileItem(const std::string& path);
    // Deletes the item's file (a missing file counts as deleted) and the item.
    bool RemoveItem(TXCustomVDataObject* item);
    // Removes and frees every item that was never committed; their files are not touched.
    void DropUncommitted();
};

class TXVQuickNoteTabObject : public TXVTabObject {
    VX_CLASS(TXVQuickNoteTabObject, TXVTabObject)
public:
    const TXClassInfo& ItemClass() const override { return TXVQuickNoteObject::StaticClass(); }
    std::string TabKindName() const override { return "Quick Notes"; }
    std::string LocalizedTabKindName() const override { return TXLg::Current().Text(txt::TabQuickNotes); }
    // The cached default quick note ("default.xqnote"), found or bound.
    TXVQuickNoteObject* DefaultQuickNote();

private:
    TXVQuickNoteObject* m_default = nullptr;
};

class TXVJournalTabObject : public TXVTabObject {
    VX_CLASS(TXVJournalTabObject, TXVTabObject)
public:
    const TXClassInfo& ItemClass() const override { return TXVJournalObject::StaticClass(); }
    std::string TabKindName() const override { return "Journals"; }
    std::string LocalizedTabKindName() const override { return TXLg::Current().Text(txt::TabJournals); }
    TXVJournalObject* FindJournal(TXDateTime day) const;
    // Found (and loaded fully) or created for the day; a new journal is not saved until committed.
    TXVJournalObject* FindOrCreateJournal(TXDateTime day);
    // The day key "yyyymmdd" with an optional "Thhmmss".
    TXVJournalObject* FindOrCreateJournal(const std::string& dayKey);
};

class TXVEventTabObject : public TXVTabObject {
    VX_CLASS(TXVEventTabObject, TXVTabObject)
public:
    const TXClassInfo& ItemClass() const override { return TXVEventObject::StaticClass(); }
    std::string TabKindName() const override { return "Events"; }
    std::string LocalizedTabKindName() const override { return TXLg::Current().Text(txt::TabEvents); }
};

class TXVHolidayTabObject : public TXVTabObject {
    VX_CLASS(TXVHolidayTabObject, TXVTabObject)
public:
    const TXClassInfo& ItemClass() const override { return TXVHolidayObject::StaticClass(); }
    std::string TabKindName() const override { return "Holidays"; }
    std::string LocalizedTabKindName() const override { return TXLg::Current().Text(txt::TabHolidays); }
};

class TXVNotebookObject : public TXCustomVDataObject {
    VX_CLASS(TXVNotebookObject, TXCustomVDataObject)
public:
    static void DescribeProperties(TXPropertyList& p);
    std::string Caption;
    std::string Folder;
    TXVDataList Tabs{TXVTabObject::StaticClass(), true};
    std::string DisplayText() const override;
    std::string FileExtension() const override { return ".xnotebook"; }
    std::string KindName() const override { return "Notebook"; }
    void Bind(TXCustomVDataObject* parent, const std::string& folder) override;
    TXVTabObject* FindTab(const std::string& folderName) const;
    // Removes the object from every tab of the notebook.
    void RemoveFromTabs(TXCustomVDataObject* object);
};

class TXVVolumeObject : public TXCustomVDataObject {
    VX_CLASS(TXVVolumeObject, TXCustomVDataObject)
public:
    std::string Folder;
    TXVDataList Notebooks{TXVNotebookObject::StaticClass(), true};
    std::string FileExtension() const override { return ".xvolume"; }
    std::string KindName() const override { return "Volume"; }
    void Bind(TXCustomVDataObject* parent, const std::string& folder) override;
    TXVNotebookObject* FindNotebook(const std::string& folderName) const;
};

// The registry of tab kinds: the tab class and its item class, found by class name.
class TXVTabClassItem : public TXClassItem {
    VX_CLASS(TXVTabClassItem, TXClassItem)
public:
    const TXClassInfo* TabItemClass = nullptr;
};

class TXVTabClassCollection : public TXClassCollection {
    VX_CLASS(TXVTabClassCollection, TXClassCollection)
public:
    TXVTabClassItem* RegisterTab(const TXClassInfo& tabClass, const TXClassInfo& itemClass);
    TXVTabClassItem* Find(const std::string& className) const;
};

// A folder name inside Parent that is free: Name, else Name1, Name2, …
std::string FreeFolderName(const std::string& parent, const std::string& name);

// The root: volumes, the registry of tab kinds, the default notebook and tabs, the category choices.
class TXVCalendars : public TXComponent {
    VX_CLASS(TXVCalendars, TXComponent)
public:
    explicit TXVCalendars(TXComponent* owner = nullptr);
    ~TXVCalendars() override;

    // Builds the tree from the folder store under Root (normally the data folder + "Calendars").
    bool OpenStore(const std::string& root);
    TXVDataList Volumes{TXVVolumeObject::StaticClass(), true};
    TXVTabClassCollection TabKinds;
    // A notebook or tab the user creates: a new folder named after its caption (counters when taken), the
    // object committed at once.
    TXVNotebookObject* AddNotebook(TXVVolumeObject& volume, const std::string& caption);
    TXVTabObject* AddNewTab(TXVNotebookObject& notebook, const TXClassInfo& tabClass,
                            const std::string& caption);
    TXVNotebookObject* DefaultNotebook = nullptr;
    TXVQuickNoteTabObject* QuickNotes = nullptr;
    TXVJournalTabObject* Journals = nullptr;
    TXVHolidayTabObject* Holidays = nullptr;
    TXVEventTabObject* Events = nullptr;
    // The choices of the editors: the event categories of the language, and the holiday categories of the
    // language followed by those of the holidays. Filled again whenever the language changes.
    TXStrings EventCategories, HolidayCategories;
    void FillCategories();
    // The files of every node that failed to load so far (volumes, notebooks, tabs and their items). They
    // are kept as they are: nothing is ever saved over them.
    std::vector<std::string> DamagedFiles() const;

private:
    TXVTabObject* AddTab(TXVNotebookObject& notebook, const TXClassInfo& cls, const std::string& folderName);
    const TXClassInfo* DiscoverTabKind(const std::string& folder) const;
    void LoadItems(TXVTabObject& tab);
};

}  // namespace vx
