// The page: geometry, the items in paint order with the anchoring lists, the data defaults, layout and the
// stored form of a design.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "vexa/core/XComponent.h"
#include "vexa/design/XDesignItems.h"
#include "vexa/storage/XObjectForm.h"

namespace vx {

class TXDDefaultList;

// The highest resolution a stored page keeps (a higher one is read as this).
inline constexpr int32_t kMaxPageDpi = 4800;
// The most items (and hit areas) a stored design may hold; the built-in ones hold a few dozen at most.
inline constexpr int kMaxDesignItems = 1000;
// The most pages a stored design's items may cover together (each counted at its stored size, or the page's
// across an axis it is stretched over, at most twice the page's on each axis); the built-in ones cover a few.
inline constexpr int kMaxDesignPages = 16;

enum class TXDocumentUnits : uint8_t {
    muPixels,
    muHiMetric,
    muHiEnglish,
    muMilimeters,
    muCenimeters,
    muInches,
    muTwips,
    muPoints,
    muScreen
};
const TXEnumInfo& DocumentUnitsInfo();

// A picture whose decodes are watched while a page is painted once (KeepBuffers off): such a decode reads the
// whole picture and is its check as well, so that a program that must refuse a damaged picture decodes it
// only once. An item whose picture holds the same bytes reports here.
struct TXPictureWatch {
    const std::string* Bytes = nullptr;  // the watched picture's data (compared by content)
    bool KeepTruncated = false;          // a truncated JPEG is drawn as far as its data go
    bool Decoded = false;                // a decode of the picture ran
    bool Truncated = false;              // its data broke off before the last row
    std::string Problem;                 // why it is not sound, in words for a message; empty when it is
};

class TXPageObject : public TXChangeableObject {
    VX_CLASS(TXPageObject, TXChangeableObject)
public:
    TXPageObject();
    ~TXPageObject() override;
    static void DescribeProperties(TXPropertyList& p);

    // ---- stored ----
    TXDocumentUnits Units = TXDocumentUnits::muPixels;
    int32_t DPI = 0;
    int32_t Width = 0, Height = 0;
    int32_t LeftMargin = 0, TopMargin = 0, RightMargin = 0, BottomMargin = 0;
    TXColor BgColor = 0xFFFFFF;
    std::unique_ptr<TXImageObject> Thn = MakeOwned<TXImageObject>();
    // 0 DPI (also PrintDPI), 1 the same, 2 Width, 3 Height, 4–7 the margins.
    void SetIntValue(int index, int32_t value);

    // ---- items ----
    const TXDesignList& Items() const { return m_items; }
    int ItemCount() const { return m_items.Count(); }
    TXDesignItem* Item(int index) const { return m_items.Item(index); }
    // Creates an item of class T, attaches it and returns it.
    template <class T>
    T* AddItem() {
        T* item = New<T>();
        item->AttachToPage(this);
        return item;
    }
    // Takes an item (created elsewhere) and attaches it.
    TXDesignItem* AddItem(TXDesignItem* item);
    // Item 0 when it is a background item; otherwise a new one inserted at 0 (white background).
    TXDBgItem* BackgroundItem();
    TXDesignItem* FindItem(const std::string& name) const;
    // The anchored lists in dependency order: every item after the items its edges are anchored to.
    const std::vector<TXDesignItem*>& HorzAnchored() const;
    const std::vector<TXDesignItem*>& VertAnchored() const;
    const std::vector<TXDesignItem*>& FreeItems() const { return m_free; }
    std::vector<TXDesignItem*>& Selection() { return m_selection; }

    // ---- page operations ----
    void Assign(const TXObject* source) override;
    // Empties the lists (destroying the items) and sets the margins to 0.
    void Clear();
    void Layout(int dpi, int sourceDpi);
    void ResizePage(int32_t width, int32_t height, int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Rescales every item from the page's size to Width × Height, then ResizePage with the margins. An item
    // with ProportionalScale grows on both axes by one factor: the shorter side of the new work area (the
    // page less the margins) over the page's shorter side, so a layout keeps its proportions on every
    // monitor and in portrait; lowered only where such an item would not fit the work area. The factor is
    // kept as LengthScale for the lengths the items compute themselves (fonts, strokes, halos).
    void RescaleToPage(int32_t width, int32_t height, int32_t left, int32_t top, int32_t right,
                       int32_t bottom);
    void ApplyDefaults(const TXDDefaultList& list);
    void ApplyDefault(const TXDDefaultItem& def);
    void SetZoom(float zoom);
    void SetKeepBuffers(bool on);
    bool KeepBuffers() const { return m_keepBuffers; }
    // The picture whose decodes are reported while the page is painted once (none: null); not copied.
    void WatchPicture(TXPictureWatch* watch) { m_pictureWatch = watch; }
    TXPictureWatch* PictureWatch() const { return m_pictureWatch; }
    void MarkAllDirty();
    // Pixel rectangle of the page less its margins (after a layout).
    TXRect MarginRect() const;
    // Collects the clickable areas of the visible items (the collection is cleared first).
    void CollectHits(TXAreaCollection& hits);
    // Moves a stored page's items into this page (the stored collection is left empty), attaches them, and
    // applies Defaults when given.
    void LoadFrom(class TXStoredPageObject& stored, const TXDDefaultList* defaults = nullptr);

    // ---- state ----
    TXDDefaultList& DataDefaults() const { return *m_dataDefaults; }
    bool NeedsLayout() const { return m_needsLayout; }
    void SetNeedsLayout() { m_needsLayout = true; }
    bool ShowPictures = true;
    bool TransparentDesign = false;
    int ResampleQuality = 0;  // 0 plain stretching, 1 the Lanczos kernel of radius 2
    int32_t PixelWidth() const { return m_pxWidth; }
    int32_t PixelHeight() const { return m_pxHeight; }
    int32_t PixelMargin(int side) const { return m_pxMargins[side]; }  // 0 left, 1 top, 2 right, 3 bottom
    int LayoutDpi() const { return m_layoutDpi; }
    // How much the page's proportional lengths have grown since it was made (1 before any rescaling).
    double LengthScale() const { return m_lengthScale; }

    // Edges for anchoring (pixels, after ScaleTo). Item is the anchoring item (its FullPage decides the page
    // edge). A chain that names no item or comes back to itself ends at the page.
    int32_t LeftEdge(int32_t anchor, const TXDesignItem& item) const;
    int32_t RightEdge(int32_t anchor, const TXDesignItem& item) const;
    int32_t TopEdge(int32_t anchor, const TXDesignItem& item) const;
    int32_t BottomEdge(int32_t anchor, const TXDesignItem& item) const;

    // Events: any change of an item or the page; a change of the page size.
    std::function<void(TXPageObject*)> OnChanged, OnSizeChanged;

protected:
    friend class TXDesignItem;
    void AddToLists(TXDesignItem* item);
    // Files an item in the anchored and free lists by its anchor identities.
    void FileItem(TXDesignItem* item);
    // Re-inserts an anchored item after the items it depends on.
    void RefileAnchors(TXDesignItem* item);
    void Unlist(TXDesignItem* item);
    void ItemChanged();
    void SizeChanged();
    void ClearItems();

private:
    static void SortByAnchors(std::vector<TXDesignItem*>& list, bool horizontal);
    const TXDesignItem* FindAnchor(int32_t id, bool horizontal) const;

    TXDesignList m_items;
    // The anchored lists are put in order when they are next used.
    mutable std::vector<TXDesignItem*> m_horz, m_vert;
    mutable bool m_horzUnsorted = false, m_vertUnsorted = false;
    // Identity → first item of each sorted list, rebuilt when a list changes.
    mutable std::unordered_map<int32_t, const TXDesignItem*> m_horzIndex, m_vertIndex;
    mutable bool m_anchorIndexStale = true;
    std::vector<TXDesignItem*> m_free, m_selection;
    std::unique_ptr<TXDDefaultList> m_dataDefaults;
    bool m_needsLayout = true;
    bool m_keepBuffers = true;
    TXPictureWatch* m_pictureWatch = nullptr;
    float m_zoom = 1.0f;
    double m_lengthScale = 1.0;
    int32_t m_pxWidth = 0, m_pxHeight = 0;
    int32_t m_pxMargins[4] = {0, 0, 0, 0};
    int m_layoutDpi = 0;
    bool m_clearing = false;
};

// A page with its items in a polymorphic collection, for storage.
class TXStoredPageObject : public TXPageObject {
    VX_CLASS(TXStoredPageObject, TXPageObject)
public:
    static void DescribeProperties(TXPropertyList& p);
    TXObjectCollection StoredItems;
};

// The stored design: "object TXStoredPage" with the single property Page.
class TXStoredPage : public TXComponent {
    VX_CLASS(TXStoredPage, TXComponent)
public:
    static void DescribeProperties(TXPropertyList& p);
    std::unique_ptr<TXStoredPageObject> Page = MakeOwned<TXStoredPageObject>();
};

// Reads a design in the textual component form (or any serialised form the readers accept) into a live
// page; false, with the page left as it was, when the text is no stored page (ErrorLine, when given, then
// receives the line where reading stopped) or holds more than kMaxDesignItems items or items covering more
// than kMaxDesignPages pages (the line of the first item too many); Problem, when given, then says which in
// words ("unreadable", "more than 1000 items", "items covering more than 16 pages").
// Sizes, positions and offsets are kept within kMaxDesignExtent as they are read.
bool LoadDesignText(const std::string& text, TXPageObject& page, const TXDDefaultList* defaults = nullptr,
                    int* errorLine = nullptr, std::string* problem = nullptr);
// The textual component form of a live page.
std::string SaveDesignText(const TXPageObject& page);

}  // namespace vx
