// Clickable areas of a rendered page: hit items (what a click does), areas with their rectangle, areas that
// carry a picture, and areas that hold several pictures behind one rectangle.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "vexa/core/XCollections.h"
#include "vexa/core/XGears.h"  // TXHitType
#include "vexa/core/XGeometry.h"
#include "vexa/storage/XStreamObjects.h"

namespace vx {

// Cursor numbers: the standard arrow, the sizing cursors, and the program's own three.
inline constexpr int32_t crDefault = 0;
inline constexpr int32_t crSizeNESW = -6;
inline constexpr int32_t crSizeNS = -7;
inline constexpr int32_t crSizeNWSE = -8;
inline constexpr int32_t crSizeWE = -9;
inline constexpr int32_t crHandMove = 4;   // "XCRHMOVE"
inline constexpr int32_t crHandPoint = 5;  // "XCRHPOINT"
inline constexpr int32_t crPick = 6;       // "XCRPICK"
int32_t DefaultHitCursor(TXHitType hit);

// What the items cannot do themselves: the window and shell actions of a hit. Unset actions report the
// hit as not handled.
struct TXHitActions {
    std::function<bool(TXHitType)> WindowCommand;  // minimise, maximise, close
    std::function<bool(const std::string& file, const std::string& args)> Open;
    std::function<bool(const std::string& address)> Mail;
    std::function<bool(const std::string& address)> Web;
};
void SetHitActions(TXHitActions actions);

class TXHitCollection;

class TXHitItem : public TXChangeablePersistentItem {
    VX_CLASS(TXHitItem, TXChangeablePersistentItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool IsEmpty() const override { return props::AllAtDefaults(*this); }
    TXHitType Hit() const { return m_hit; }
    // Also sets the cursor to the hit type's default cursor.
    void SetHit(TXHitType hit);
    int32_t Cursor = crDefault;
    std::string Caption, Command, Args, Hint;
    // Runs the item's own action: the collection's OnHandleHit may claim it; window commands, programs,
    // mail and web addresses are handled here; anything else raises the collection's OnHit. True when
    // the item or OnHandleHit handled it.
    bool Execute();
    TXHitCollection* HitCollection() const;

private:
    TXHitType m_hit = xhtNone;
};

class TXHitCollection : public typed::TXCollection<TXHitItem> {
    VX_CLASS(TXHitCollection, TXCustomCollection)
public:
    explicit TXHitCollection(const TXClassInfo& itemClass = TXHitItem::StaticClass())
        : typed::TXCollection<TXHitItem>(itemClass) {}
    void Update(TXPlatformCollectionItem* item) override;
    std::function<void(TXHitCollection*)> OnChanged;
    std::function<void(TXHitItem*)> OnHit;
    std::function<bool(TXHitItem*)> OnHandleHit;
};

// A hit item with a rectangle, stored as the text "left,top,right,bottom" (missing or bad parts read as 0).
class TXHitAreaItem : public TXHitItem {
    VX_CLASS(TXHitAreaItem, TXHitItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    std::string AreaText() const;
    void SetAreaText(const std::string& text);
    TXRect Area;
    bool Selected = false;
};

class TXAreaCollection : public TXHitCollection {
    VX_CLASS(TXAreaCollection, TXHitCollection)
public:
    explicit TXAreaCollection(const TXClassInfo& itemClass = TXHitAreaItem::StaticClass())
        : TXHitCollection(itemClass.InheritsFrom(TXHitAreaItem::StaticClass())
                              ? itemClass
                              : TXHitAreaItem::StaticClass()) {}
    TXHitAreaItem* Item(int index) const { return static_cast<TXHitAreaItem*>(TXHitCollection::Item(index)); }
    TXHitAreaItem* Add() { return static_cast<TXHitAreaItem*>(TXHitCollection::Add()); }
    // Appends a copy of an area (of the area's own class).
    TXHitAreaItem* AddCopy(const TXHitAreaItem& area);
    // Appends one area that holds copies of all the given pictures (several pictures behind one rectangle).
    virtual void AddAll(const class TXImageAreaCollection& areas, const TXRect& rect);
    std::function<void(TXHitAreaItem*)> OnAreaSelect, OnAreaDeselect, OnAreaChanged, OnAreaSelected,
        OnAreaDeselected;
};

// An area with a picture.
class TXHitImageAreaItem : public TXHitAreaItem {
    VX_CLASS(TXHitImageAreaItem, TXHitAreaItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    std::unique_ptr<TXImageObject> Image = MakeOwned<TXImageObject>();
};

class TXImageAreaCollection : public TXAreaCollection {
    VX_CLASS(TXImageAreaCollection, TXAreaCollection)
public:
    TXImageAreaCollection() : TXAreaCollection(TXHitImageAreaItem::StaticClass()) {}
    TXHitImageAreaItem* Item(int index) const {
        return static_cast<TXHitImageAreaItem*>(TXAreaCollection::Item(index));
    }
    TXHitImageAreaItem* Add() { return static_cast<TXHitImageAreaItem*>(TXAreaCollection::Add()); }
};

// Several pictures behind one area (a day with more pictures than its cell shows).
class TXHitImageAreasItem : public TXHitImageAreaItem {
    VX_CLASS(TXHitImageAreasItem, TXHitImageAreaItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    TXImageAreaCollection Areas;
};

void RegisterHitClasses();

}  // namespace vx
