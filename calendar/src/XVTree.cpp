/*
 * Builds and loads a folder-backed hierarchy: a volume folder holds notebook folders, each
 * notebook holds tab folders, and each tab holds item files. The three Bind overrides each
 * normalise Folder to end in a delimiter, point the object at the label file "Folder" plus its
 * extension inside that folder, create the folder and set dsFolderMissing if that fails.
 * TXVCalendars::OpenStore is the entry point: it binds the root volume and a "Default" notebook
 * with four fixed tabs, then adds notebooks and tabs found as subfolders and loads item headers.
 * It also registers a language listener that rebuilds the category lists. Tab kinds live in a
 * registry that pairs a tab class with its item class; the constructor fills it and
 * DiscoverTabKind reads it.
 */
#include "vexa/calendar/XVTree.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "vexa/calendar/XVDataFiler.h"
#include "vexa/core/XStrings.h"
#include "vexa/core/XSystem.h"

namespace fs = std::filesystem;

namespace vx {

namespace {
// Strips every trailing '/' or '\\', so "a/b//" becomes "a/b"; a string made only of delimiters
// becomes empty.
std::string WithoutDelimiter(const std::string& folder) {
    std::string f = folder;
    while (!f.empty() && (f.back() == '/' || f.back() == '\\')) f.pop_back();
    return f;
}
// Returns the last path component after trailing delimiters are removed, so "Store/QNotes/" yields
// "QNotes". It is used both for display and for matching folders by name.
std::string LastName(const std::string& folder) {
    return Utf8FromPath(PathFromUtf8(WithoutDelimiter(folder)).filename());
}
// Creates the folder; false when it cannot be made.
bool MakeFolder(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(PathFromUtf8(folder), ec);
    // create_directories reports false for a folder that already exists, so success is judged
    // afterwards with is_directory; errors land in ec instead of throwing.
    return fs::is_directory(PathFromUtf8(folder), ec);
}
// Every file below Folder (sub-folders included) whose name ends in Ext (case ignored), sorted.
std::vector<std::string> FilesWithExtension(const std::string& folder, const std::string& ext) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator
             it(PathFromUtf8(folder), fs::directory_options::skip_permission_denied, ec),
         end;
         it != end; it.increment(ec)) {
        // On any iteration error the walk stops and returns the files collected so far.
        if (ec) break;
        std::string name = Utf8FromPath(it->path().filename());
        // The name must be strictly longer than the extension, so a file named only ".xqnote" is
        // skipped. Names starting with "Folder" (case-sensitive) are skipped because those are the
        // label files that Bind places in each folder.
        if (it->is_regular_file(ec) && name.size() > ext.size() &&
            SameTextAscii(name.substr(name.size() - ext.size()), ext) && name.rfind("Folder", 0) != 0)
            out.push_back(Utf8FromPath(it->path()));
    }
    // Sorting by full path string makes the order in which items are added independent of the
    // directory listing order.
    std::sort(out.begin(), out.end());
    return out;
}
}  // namespace

void TXVOrder::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXVOrder> b(p);
    b.Enum("OrderType", &TXVOrder::OrderType, OrderTypeInfo(), vorCustom);
    b.Strings("List", &TXVOrder::List);
}

// ---- tabs ----

void TXVTabObject::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXVTabObject> b(p);
    b.String("Caption", &TXVTabObject::Caption);
    b.Object("Order", &TXVTabObject::Order);
}

// Without a caption, the folder's last name is shown, e.g. Folder "Store/Default/Events/" gives
// "Events".
std::string TXVTabObject::DisplayText() const {
    return Caption.empty() ? LastName(Folder) : Caption;
}

void TXVTabObject::Bind(TXCustomVDataObject* parent, const std::string& folder) {
    // Folder must be normalised first because the label path on the next line is built from it.
    Folder = WithDelimiter(folder);
    TXCustomVDataObject::Bind(parent, Folder + "Folder" + FileExtension());
    Set(dsFolderMissing, !MakeFolder(Folder));
}

void TXVTabObject::ApplyOrder() {
    const TXVOrderType order = Order->OrderType;
    // The comparator captures the order type by value, so a later change to Order->OrderType has
    // no effect until ApplyOrder runs again.
    Items.Compare = [order](const TXObject* a, const TXObject* b) {
        return TXCustomVDataObject::Compare(order, static_cast<const TXCustomVDataObject*>(a),
                                            static_cast<const TXCustomVDataObject*>(b));
    };
    // Accepting duplicates keeps items that compare equal, for example two items with the same
    // name under an alphabetic order.
    Items.DuplicatesMode = TXObjectList::dupAccept;
    Items.SetSorted(false);
    // Only the two alphabetic orders leave the list sorted; every other order type leaves it
    // unsorted.
    Items.SetSorted(order == vorAlphaAsc || order == vorAlphaDesc);
}

TXCustomVDataObject* TXVTabObject::AddNewItem() {
    // The item is added to Items before it is initialised or bound, so it already belongs to the
    // list while InitializeNew or Bind runs.
    auto* item = static_cast<TXCustomVDataObject*>(ItemClass().Create());
    Items.Add(item);
    item->InitializeNew(this);
    return item;
}

TXCustomVDataObject* TXVTabObject::AddFileItem(const std::string& path) {
    auto* item = static_cast<TXCustomVDataObject*>(ItemClass().Create());
    Items.Add(item);
    item->Bind(this, path);
    return item;
}

// Returns false only when the item is not in this tab. Otherwise its file is deleted, ignoring
// errors, and the entry is removed from Items.
bool TXVTabObject::RemoveItem(TXCustomVDataObject* item) {
    int i = Items.IndexOf(item);
    if (i < 0) return false;
    std::error_code ec;
    if (!item->FilePath.empty()) {
        // Owner write permission is added first so that a read-only file can still be removed.
        fs::permissions(PathFromUtf8(item->FilePath), fs::perms::owner_write, fs::perm_options::add, ec);
        fs::remove(PathFromUtf8(item->FilePath), ec);  // a missing file counts as removed
    }
    Items.Delete(i);
    return true;
}

void TXVTabObject::DropUncommitted() {
    // Walking backwards keeps the indices not yet visited valid after each Delete.
    for (int i = Items.Count() - 1; i >= 0; --i)
        if (Items.Node(i)->Has(dsNew)) Items.Delete(i);
}

TXVQuickNoteObject* TXVQuickNoteTabObject::DefaultQuickNote() {
    // The result is cached in m_default, so later calls skip the search.
    if (m_default) return m_default;
    const std::string name = "default.xqnote";
    // Only the file name is compared, ignoring ASCII case. When no item matches, a new item is
    // bound to Folder + "default.xqnote" whether or not that file exists.
    for (int i = 0; i < Items.Count() && !m_default; ++i)
        if (SameTextAscii(Utf8FromPath(PathFromUtf8(Items.Node(i)->FilePath).filename()), name))
            m_default = static_cast<TXVQuickNoteObject*>(Items.Node(i));
    if (!m_default) m_default = static_cast<TXVQuickNoteObject*>(AddFileItem(Folder + name));
    return m_default;
}

TXVJournalObject* TXVJournalTabObject::FindJournal(TXDateTime day) const {
    for (int i = 0; i < Items.Count(); ++i) {
        auto* j = static_cast<TXVJournalObject*>(Items.Node(i));
        // Only the whole-day part of both values is compared, so a day value of 5.1 matches 5.9.
        // The first matching journal in Items wins.
        if (std::floor(j->DTStart->DDate) == std::floor(day)) return j;
    }
    return nullptr;
}

TXVJournalObject* TXVJournalTabObject::FindOrCreateJournal(TXDateTime day) {
    if (TXVJournalObject* j = FindJournal(day)) {
        j->LoadFully();
        return j;
    }
    auto* j = static_cast<TXVJournalObject*>(ItemClass().Create());
    Items.Add(j);
    // The date is set before InitializeNew because, as its comment says, that call builds the
    // dated journal path.
    j->DTStart->DDate = day;
    j->InitializeNew(this);  // the dated journal path
    return j;
}

TXVJournalObject* TXVJournalTabObject::FindOrCreateJournal(const std::string& dayKey) {
    // A piece counts as a number only if stoi consumes all of it; anything else, including a
    // thrown exception, yields 0.
    auto number = [](const std::string& s) {
        try {
            size_t used = 0;
            int v = std::stoi(s, &used);
            return used == s.size() ? v : 0;
        } catch (...) {
            return 0;
        }
    };
    // Expects a key of the form YYYYMMDD, optionally followed by 'T' and hhmmss. The date is read
    // from the right: the last two digits are the day, the two before are the month, and all
    // remaining digits are the year.
    size_t t = dayKey.find('T');
    std::string date = dayKey.substr(0, t),
                time = t == std::string::npos ? std::string() : dayKey.substr(t + 1);
    int day = date.size() >= 2 ? number(date.substr(date.size() - 2)) : 0;
    int month = date.size() >= 4 ? number(date.substr(date.size() - 4, 2)) : 0;
    // The year needs at least five date characters; with exactly four there is no year, it stays 0
    // and the key is rejected below.
    int year = date.size() > 4 ? number(date.substr(0, date.size() - 4)) : 0;
    // Missing or short time parts default to 0. Time fields are not range-checked, so an hour of
    // 99 is passed on.
    int h = time.size() >= 2 ? number(time.substr(0, 2)) : 0;
    int m = time.size() >= 4 ? number(time.substr(2, 2)) : 0;
    int s = time.size() >= 6 ? number(time.substr(4, 2)) : 0;
    // Rejects a zero or negative year, an out-of-range month, or a day beyond that month's length,
    // e.g. day 31 in month 4. Non-numeric date pieces become 0 and fail this check.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return nullptr;
    return FindOrCreateJournal(EncodeDateTime({year, month, day, h, m, s}));
}

// ---- notebooks and volumes ----

void TXVNotebookObject::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXVNotebookObject> b(p);
    b.String("Caption", &TXVNotebookObject::Caption);
}

std::string TXVNotebookObject::DisplayText() const {
    return Caption.empty() ? LastName(Folder) : Caption;
}

void TXVNotebookObject::Bind(TXCustomVDataObject* parent, const std::string& folder) {
    Folder = WithDelimiter(folder);
    TXCustomVDataObject::Bind(parent, Folder + "Folder" + FileExtension());
    Set(dsFolderMissing, !MakeFolder(Folder));
}

TXVTabObject* TXVNotebookObject::FindTab(const std::string& folderName) const {
    for (int i = 0; i < Tabs.Count(); ++i) {
        auto* tab = static_cast<TXVTabObject*>(Tabs.Item(i));
        // Trailing delimiters are stripped from the argument, so "QNotes/" and "QNotes" find the
        // same tab.
        if (SameTextLocale(LastName(tab->Folder), WithoutDelimiter(folderName))) return tab;
    }
    return nullptr;
}

void TXVNotebookObject::RemoveFromTabs(TXCustomVDataObject* object) {
    // Every tab is asked to remove the object; tabs that do not hold it return false and change
    // nothing.
    for (int i = 0; i < Tabs.Count(); ++i) static_cast<TXVTabObject*>(Tabs.Item(i))->RemoveItem(object);
}

void TXVVolumeObject::Bind(TXCustomVDataObject* parent, const std::string& folder) {
    Folder = WithDelimiter(folder);
    TXCustomVDataObject::Bind(parent, Folder + "Folder" + FileExtension());
    Set(dsFolderMissing, !MakeFolder(Folder));
}

TXVNotebookObject* TXVVolumeObject::FindNotebook(const std::string& folderName) const {
    for (int i = 0; i < Notebooks.Count(); ++i) {
        auto* nb = static_cast<TXVNotebookObject*>(Notebooks.Item(i));
        if (SameTextLocale(LastName(nb->Folder), WithoutDelimiter(folderName))) return nb;
    }
    return nullptr;
}

// ---- the registry of tab kinds ----

TXVTabClassItem* TXVTabClassCollection::RegisterTab(const TXClassInfo& tabClass,
                                                    const TXClassInfo& itemClass) {
    // Both classes are registered with the class registry on every call. A repeated tab class
    // returns its existing entry, and the item class passed in that call is not stored.
    TXClassRegistry::Register(tabClass);
    TXClassRegistry::Register(itemClass);
    if (TXVTabClassItem* existing = Find(tabClass.Name())) return existing;
    auto* item = New<TXVTabClassItem>();
    AddItem(item);
    item->SetName(tabClass.Name());
    item->ItemClass = &tabClass;
    item->TabItemClass = &itemClass;
    return item;
}

TXVTabClassItem* TXVTabClassCollection::Find(const std::string& className) const {
    return static_cast<TXVTabClassItem*>(FindByName(className));
}

std::string FreeFolderName(const std::string& parent, const std::string& name) {
    std::error_code ec;
    std::string candidate = name;
    // Appends 1, 2, … until no entry with that name exists: if "Work" and "Work1" exist, the
    // result is "Work2". An empty name starts at the parent folder itself, which exists, so it
    // yields "1".
    for (int n = 1; fs::exists(PathFromUtf8(WithDelimiter(parent) + candidate), ec); ++n)
        candidate = name + std::to_string(n);
    return candidate;
}

// ---- the root ----

TXVCalendars::TXVCalendars(TXComponent* owner) : TXComponent(owner) {
    RegisterCalendarClasses();
    // Registration order matters: when a folder has no label, DiscoverTabKind picks the first of
    // these kinds whose item files it finds.
    TabKinds.RegisterTab(TXVQuickNoteTabObject::StaticClass(), TXVQuickNoteObject::StaticClass());
    TabKinds.RegisterTab(TXVJournalTabObject::StaticClass(), TXVJournalObject::StaticClass());
    TabKinds.RegisterTab(TXVHolidayTabObject::StaticClass(), TXVHolidayObject::StaticClass());
    TabKinds.RegisterTab(TXVEventTabObject::StaticClass(), TXVEventObject::StaticClass());
}

TXVNotebookObject* TXVCalendars::AddNotebook(TXVVolumeObject& volume, const std::string& caption) {
    auto* nb = New<TXVNotebookObject>();
    volume.Notebooks.Add(nb);
    // The folder name comes from the caption but is made unique, so two notebooks with the same
    // caption get separate folders.
    nb->Bind(&volume, WithDelimiter(volume.Folder + FreeFolderName(volume.Folder, caption)));
    nb->InitializeNew(&volume);
    // FilePath is set back to the label path after InitializeNew, so Commit runs with the label
    // inside the new folder.
    nb->FilePath = nb->Folder + "Folder" + nb->FileExtension();
    nb->Caption = caption;
    nb->Commit();
    return nb;
}

TXVTabObject* TXVCalendars::AddNewTab(TXVNotebookObject& notebook, const TXClassInfo& tabClass,
                                      const std::string& caption) {
    auto* tab = static_cast<TXVTabObject*>(tabClass.Create());
    notebook.Tabs.Add(tab);
    tab->Bind(&notebook, WithDelimiter(notebook.Folder + FreeFolderName(notebook.Folder, caption)));
    tab->InitializeNew(&notebook);
    tab->FilePath = tab->Folder + "Folder" + tab->FileExtension();
    tab->Caption = caption;
    tab->Commit();
    return tab;
}

TXVCalendars::~TXVCalendars() {
    // Removes the listener registered in OpenStore, so the callback that captures this does not
    // outlive the object.
    TXLgListeners::Instance().Unregister(this);
}

// Used for tab folders that already exist: the label is loaded and the order applied. Items are
// loaded separately by LoadItems.
TXVTabObject* TXVCalendars::AddTab(TXVNotebookObject& notebook, const TXClassInfo& cls,
                                   const std::string& folderName) {
    auto* tab = static_cast<TXVTabObject*>(cls.Create());
    notebook.Tabs.Add(tab);
    tab->Bind(&notebook, WithDelimiter(notebook.Folder + folderName));
    tab->LoadFully();
    tab->ApplyOrder();
    return tab;
}

const TXClassInfo* TXVCalendars::DiscoverTabKind(const std::string& folder) const {
    std::error_code ec;
    std::string label = WithDelimiter(folder) + "Folder.xtab";
    // A label file decides the kind. If its class is unknown or is not a tab class, the result is
    // nullptr, with no fallback to scanning files.
    if (fs::exists(PathFromUtf8(label), ec)) {
        const TXClassInfo* cls = TXClassRegistry::Find(ReadLabelClass(label));
        return cls && cls->InheritsFrom(TXVTabObject::StaticClass()) ? cls : nullptr;
    }
    for (int i = 0; i < TabKinds.Count(); ++i) {
        auto* kind = static_cast<TXVTabClassItem*>(TabKinds.Item(i));
        // A throwaway item of each kind supplies that kind's file extension; the search covers
        // sub-folders too.
        std::unique_ptr<TXObject> item(kind->TabItemClass->Create());
        if (!FilesWithExtension(folder, static_cast<TXCustomVDataObject*>(item.get())->FileExtension())
                 .empty())
            return kind->ItemClass;
    }
    return nullptr;
}

std::vector<std::string> TXVCalendars::DamagedFiles() const {
    std::vector<std::string> files;
    // Collects the FilePath of every node flagged dsLoadFailed, walking volume, notebooks, tabs
    // and then items in list order.
    auto check = [&](const TXCustomVDataObject* node) {
        if (node->Has(dsLoadFailed)) files.push_back(node->FilePath);
    };
    for (int v = 0; v < Volumes.Count(); ++v) {
        auto* volume = static_cast<const TXVVolumeObject*>(Volumes.Node(v));
        check(volume);
        for (int n = 0; n < volume->Notebooks.Count(); ++n) {
            auto* notebook = static_cast<const TXVNotebookObject*>(volume->Notebooks.Node(n));
            check(notebook);
            for (int t = 0; t < notebook->Tabs.Count(); ++t) {
                auto* tab = static_cast<const TXVTabObject*>(notebook->Tabs.Node(t));
                check(tab);
                for (int i = 0; i < tab->Items.Count(); ++i) check(tab->Items.Node(i));
            }
        }
    }
    return files;
}

void TXVCalendars::LoadItems(TXVTabObject& tab) {
    tab.LoadFully();
    // The probe item exists only to report the item extension. Each matching file is added and
    // only its header is read.
    std::unique_ptr<TXObject> probe(tab.ItemClass().Create());
    const std::string ext = static_cast<TXCustomVDataObject*>(probe.get())->FileExtension();
    for (const std::string& file : FilesWithExtension(tab.Folder, ext)) tab.AddFileItem(file)->LoadHeader();
}

bool TXVCalendars::OpenStore(const std::string& root) {
    // Any previously opened tree is dropped. The default notebook and its four fixed tabs are
    // bound first, so the discovery loops below find them and do not add them again.
    Volumes.Clear();
    auto* volume = New<TXVVolumeObject>();
    Volumes.Add(volume);
    volume->Bind(nullptr, WithDelimiter(root));
    DefaultNotebook = New<TXVNotebookObject>();
    volume->Notebooks.Add(DefaultNotebook);
    DefaultNotebook->Bind(volume, WithDelimiter(volume->Folder + "Default"));
    QuickNotes = static_cast<TXVQuickNoteTabObject*>(
        AddTab(*DefaultNotebook, TXVQuickNoteTabObject::StaticClass(), "QNotes"));
    Journals = static_cast<TXVJournalTabObject*>(
        AddTab(*DefaultNotebook, TXVJournalTabObject::StaticClass(), "Journals"));
    Holidays = static_cast<TXVHolidayTabObject*>(
        AddTab(*DefaultNotebook, TXVHolidayTabObject::StaticClass(), "Holidays"));
    Events =
        static_cast<TXVEventTabObject*>(AddTab(*DefaultNotebook, TXVEventTabObject::StaticClass(), "Events"));

    // Further notebooks of the volume.
    if (MakeFolder(volume->Folder)) {
        volume->LoadFully();
    } else {
        volume->Set(dsFolderMissing, true);
    }
    std::error_code ec;
    if (volume->Has(dsLoaded)) {
        for (fs::directory_iterator it(PathFromUtf8(volume->Folder), ec), end; it != end; it.increment(ec))
            if (it->is_directory(ec) && !volume->FindNotebook(Utf8FromPath(it->path().filename()))) {
                auto* nb = New<TXVNotebookObject>();
                volume->Notebooks.Add(nb);
                nb->Bind(volume, WithDelimiter(Utf8FromPath(it->path())));
            }
        for (int i = 0; i < volume->Notebooks.Count(); ++i) {
            auto* nb = static_cast<TXVNotebookObject*>(volume->Notebooks.Item(i));
            // Notebooks whose folder could not be created are bound but not loaded.
            if (!nb->Has(dsFolderMissing)) nb->LoadFully();
        }
    }
    // Further tabs of the default notebook, by their label or by the files they hold.
    for (fs::directory_iterator it(PathFromUtf8(DefaultNotebook->Folder), ec), end; it != end;
         it.increment(ec)) {
        // Tabs are discovered only in the default notebook's folder. Subfolders whose kind cannot
        // be determined are ignored.
        if (!it->is_directory(ec)) continue;
        std::string name = Utf8FromPath(it->path().filename());
        if (DefaultNotebook->FindTab(name)) continue;
        if (const TXClassInfo* cls = DiscoverTabKind(Utf8FromPath(it->path())))
            AddTab(*DefaultNotebook, *cls, name);
    }
    // Items of every tab (headers: the descriptions are read when needed); the wallpaper shows the events
    // as well as the holidays.
    LoadItems(*QuickNotes);
    LoadItems(*Journals);
    LoadItems(*Holidays);
    LoadItems(*Events);
    // This runs after LoadItems so that an existing default.xqnote on disk is found instead of a
    // second item being created for it.
    QuickNotes->DefaultQuickNote()->LoadFully();
    TXLgListeners& listeners = TXLgListeners::Instance();
    // Unregistering first leaves exactly one registration when OpenStore is called again.
    listeners.Unregister(this);
    listeners.Register([this] { FillCategories(); }, this);  // fills them at once, unless suspended
    // While listeners are suspended, registering does not fill the lists, so they are filled
    // directly here.
    if (listeners.Suspended()) FillCategories();
    // Returns false only when the root folder could not be created.
    return !volume->Has(dsFolderMissing);
}

void TXVCalendars::FillCategories() {
    const TXLg& lg = TXLg::Current();
    EventCategories.clear();
    // Each list starts from fixed language texts; the holiday list also receives each holiday
    // item's own Category.
    for (uint32_t n : {txt::EventAnniversary, txt::EventAppointment, txt::EventBirthday, txt::EventBusiness,
                       txt::EventMeeting, txt::EventPersonal, txt::EventTravel})
        EventCategories.push_back(lg.Text(n));
    HolidayCategories.clear();
    for (uint32_t n : {txt::HolidayBank, txt::HolidayMemorial, txt::HolidayObservance, txt::HolidayPublic,
                       txt::HolidayReligious, txt::HolidaySchool})
        HolidayCategories.push_back(lg.Text(n));
    // Holidays is still null before the first OpenStore, and then only the fixed texts are used.
    if (Holidays)
        for (int i = 0; i < Holidays->Items.Count(); ++i)
            HolidayCategories.push_back(static_cast<TXVHolidayObject*>(Holidays->Items.Item(i))->Category);
    for (TXStrings* list : {&EventCategories, &HolidayCategories}) {
        // Sorting before unique is required, because unique only drops adjacent repeats. Empty
        // item categories collapse into a single empty entry.
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
}

}  // namespace vx
