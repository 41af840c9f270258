// The content catalogue: catalogue items with a picture, localized captions and descriptions, a date, a group
// and actions; the catalogue with its hidden names and action logs; groups; the photo-pack files of an
// edition.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vexa/design/XHitItems.h"
#include "vexa/storage/XStreamObjects.h"

namespace vx {

// What a catalogue may hold: more items, or a bigger item file, is no catalogue.
inline constexpr int kMaxTocItems = 2000;
inline constexpr int kMaxTocActions = 64;
inline constexpr int64_t kMaxTocFileSize = int64_t{8} << 20;

// An action of a catalogue item. Hit tells what it does (a download, a download through a script, a web page,
// mail); Caption, Argument, Hint and ActionData are localized.
class TXTocActionItem : public TXHitItem {
    VX_CLASS(TXTocActionItem, TXHitItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    int32_t ControlType = 0;  // 1: a check box, else a link
    bool Log = false;
    bool Default = false;
    TXStringCollection Captions;   // stored as "Caption"
    TXStringCollection Arguments;  // stored as "Argument"
    TXStringCollection Hints;      // stored as "Hint"
    TXStringCollection ActionData;
    bool Checked = false;  // not stored

    // The localized argument for a language (with the collections' fallbacks), else Args.
    std::string ArgumentText(uint32_t lgId) const;
    std::string CaptionText(uint32_t lgId) const;
};

class TXTocActionCollection : public typed::TXCollection<TXTocActionItem> {
    VX_CLASS(TXTocActionCollection, TXCustomCollection)
public:
    TXTocActionCollection() : typed::TXCollection<TXTocActionItem>(TXTocActionItem::StaticClass()) {}
    // By name, ascending (without regard to ASCII case).
    void SortByName();
    // A new action with that name and its caption for the language.
    TXTocActionItem* AddAction(const std::string& name, const std::string& caption, uint32_t lgId = 0);
    // False when no action has that name.
    bool SetChecked(const std::string& name, bool checked);
};

// A catalogue item; Name names its ".toc" file. A GroupName of "group" marks a group definition.
class TXTocItem : public TXImageItem {
    VX_CLASS(TXTocItem, TXImageItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    TXDateTime TocDate = 0;
    std::string GroupName;
    std::string Action;       // the default action's name
    std::string ImageAction;  // the action a click on the picture runs
    std::string TocData;      // tag text: "version", "fversion", "tversion", …
    TXStringCollection Caption;
    TXStringCollection Rtf;
    TXTocActionCollection Actions;
    bool Visible = true;  // not stored

    // The content of an element of TocData (entities decoded); false when it is not there.
    bool TocValue(const std::string& tag, std::string& value) const;
    TXTocActionItem* FindAction(const std::string& name) const { return Actions.FindByName(name); }
};

// Undated items first (equal among themselves), then the dated ones newest first.
struct TXTocDateDescComparer {
    int operator()(const TXTocItem* a, const TXTocItem* b) const;
};

class TXTocGroupItem : public TXYCollectionItem {
    VX_CLASS(TXTocGroupItem, TXYCollectionItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    TXDateTime GroupDate = 0;
    TXStringCollection Caption;
    std::vector<TXTocItem*> Items;  // not stored: the catalogue's items shown in this group
};

struct TXTocGroupDateDescComparer {
    int operator()(const TXTocGroupItem* a, const TXTocGroupItem* b) const;
};

class TXTocGroupCollection : public typed::TXCollection<TXTocGroupItem> {
    VX_CLASS(TXTocGroupCollection, TXCustomCollection)
public:
    TXTocGroupCollection() : typed::TXCollection<TXTocGroupItem>(TXTocGroupItem::StaticClass()) {}
    // By TXTocGroupDateDescComparer, stable.
    void SortByDate();
};

class TXTocCollection : public typed::TXCollection<TXTocItem> {
    VX_CLASS(TXTocCollection, TXCustomCollection)
public:
    TXTocCollection() : typed::TXCollection<TXTocItem>(TXTocItem::StaticClass()) {}
    // By TXTocDateDescComparer, stable.
    void SortByDate();

    // The names of the items the user hid: sorted, no duplicates.
    const TXStrings& HiddenNames() const { return m_hidden; }
    void SetHiddenNames(const TXStrings& names);
    void Hide(const std::string& name);
    void ShowHidden() { m_hidden.clear(); }
    bool IsHidden(const std::string& name) const;
    // Items that are hidden lose their visible flag, the others get it.
    void ApplyHidden();

    // Logs of executed actions ("item=action"): default actions and the others, kept while LogActions.
    bool LogActions = false;
    TXStrings DefaultActionLog, ActionLog;
    // Adds a line when logging is on and the action asks for it.
    void LogAction(const TXTocItem& item, const TXTocActionItem& action);

private:
    TXStrings m_hidden;
};

// A photo-pack file of an edition: its name, where it goes ("<data>Pictures\" + name + ".wft") and its bytes.
class TXWfpItem : public TXPersistentItem {
    VX_CLASS(TXWfpItem, TXPersistentItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    std::string FileName;
    std::string Data;  // not stored
};

class TXWfpCollection : public typed::TXCollection<TXWfpItem> {
    VX_CLASS(TXWfpCollection, TXCustomCollection)
public:
    TXWfpCollection() : typed::TXCollection<TXWfpItem>(TXWfpItem::StaticClass()) {}
};

// The catalogue's classes, their filers, and the layers below they need (stored objects, hit items, packs,
// settings).
void RegisterTocClasses();

}  // namespace vx
