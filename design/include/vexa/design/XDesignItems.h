// Design items: rectangles with a position, anchoring rules, transparency and a paint routine of their own,
// laid out and painted by the page that owns them. Positions and sizes are design units: 1/2540 inch when
// the page has a DPI, pixels when the DPI is 0.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vexa/core/XCollections.h"
#include "vexa/core/XGeometry.h"
#include "vexa/design/XCanvas.h"
#include "vexa/design/XHitItems.h"
#include "vexa/media/XBitmap.h"
#include "vexa/media/XColorRef.h"  // DrawingColor, the key colour
#include "vexa/settings/XDesignDefaults.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/storage/XStreamObjects.h"

namespace vx {

class TXPageObject;
class TXDGroupItem;
class TXDDefaultItem;
struct TXItemPicture;
class TXDDefaultList;
class TXDMonthLive;
class TXVCalendarLive;
struct TXVActiveDay;

// Design units to device pixels: round(v × dpi / 2540), ties to even; DPI 0 keeps the value.
int32_t DesignToPixels(int32_t value, int dpi);

// The range a stored design's sizes, positions and offsets are kept in when they are read (design units:
// pixels, or hundredths of a millimetre with a DPI; ten metres is far beyond any page printed), so that no
// sum of them overflows while the page is laid out. Sizes are never negative.
inline constexpr int32_t kMaxDesignExtent = 1000000;
// The largest font height (pixels) a calendar fits into its cells; larger cells keep it.
inline constexpr int32_t kMaxCalendarFontPx = 8192;

// Paint flags: 4 draft (image backgrounds as placeholders), 16 preview, 64 a 24-bit target that already
// holds everything underneath.
inline constexpr int kPaintDraft = 4;
inline constexpr int kPaintPreview = 16;
inline constexpr int kPaintOpaqueTarget = 64;

// The key colour of item buffers when an item names none.
inline constexpr TXColor kDefaultKeyColor = clKeyMagenta;

enum TXDShadowStyle : uint8_t { ssFlat, ssBlur };
enum TXDImageStyle : uint8_t { isFlat, isBlendLowered, isBlendRaised };
enum TXDShapeType : uint8_t { stRectangle, stRoundRect, stEllipse };
enum TXAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TXDTextStyle : uint8_t { tsFlat, tsBlendLowered, tsBlendRaised };
enum TXDMonthLength : uint8_t { mtLong, mtShort };
enum TXDDayLength : uint8_t { dtLong, dtShort, dtLetter };
enum TXDMonthType : uint8_t { mtBox, mtClearBox, mtHorzLine, mtClearHorzLine, mtVertLine, mtClearVertLine };
enum TXDVScheduleType : uint8_t { vstBox, vstClearBox };
enum TXDVSchedulePart : uint8_t { vspQNote, vspJournals, vspJournal };
// How a calendar item draws what it shows. Classic: the grid of the earlier designs (six week rows, offset
// glyph shadows, one font for caption and figures, boxed notes). Airy: the weeks the month has, a caption
// larger and a weekday header smaller than the figures, soft halos instead of offset shadows, a filled mark
// for today, dots for days with entries and a notes list without boxes.
enum TXDCalendarLook : uint8_t { lkClassic, lkAiry };
const TXEnumInfo& ShadowStyleInfo();
const TXEnumInfo& ImageStyleInfo();
const TXEnumInfo& ShapeTypeInfo();
const TXEnumInfo& AlignmentInfo();
const TXEnumInfo& TextStyleInfo();
const TXEnumInfo& MonthLengthInfo();
const TXEnumInfo& DayLengthInfo();
const TXEnumInfo& MonthTypeInfo();
const TXEnumInfo& VScheduleTypeInfo();
const TXEnumInfo& VSchedulePartInfo();
const TXEnumInfo& CalendarLookInfo();

class TXDesignItem : public TXChangeableObject {
    VX_CLASS(TXDesignItem, TXChangeableObject)
public:
    ~TXDesignItem() override;
    static void DescribeProperties(TXPropertyList& p);

    // ---- stored ----
    const std::string& Name() const { return m_name; }
    void SetNameText(const std::string& name) { m_name = name; }
    std::string DefaultName, DataName;  // one name per line
    bool Visible = true, Locked = false, UseBgAlpha = false, FullPage = false;
    // Scaled: RescaleToPage changes the item; ProportionalScale: by one factor on both axes.
    bool Scaled = true, ProportionalScale = false;
    int32_t Width = 0, Height = 0, Left = 0, Top = 0, GroupID = 0;
    int32_t AXIdx = -1, AYIdx = -1;
    int32_t AlL = 0, AlT = 0, AlR = 0, AlB = 0;
    int32_t AlLTo = -1, AlTTo = -1, AlRTo = -1, AlBTo = -1;
    int32_t MinW = 0, MinH = 0, MaxW = 0, MaxH = 0;
    TXColor TransparentColor = clNone;
    uint8_t Alpha = 255, BgAlpha = 255;

    // ---- setters by index; a value equal to the current one changes nothing ----
    // 0 Width, 1 Height, 2 Left, 3 Top, 4 GroupID, 5 AXIdx, 6 AYIdx, 7–10 AlL..AlB, 11–14 AlLTo..AlBTo,
    // 15–18 MinW..MaxH.
    virtual void SetIntValue(int index, int32_t value);
    // 0 Alpha, 1 BgAlpha.
    virtual void SetByteValue(int index, uint8_t value);
    // 0 Visible, 1 Locked, 2 UseBgAlpha, 3 FullPage.
    virtual void SetBoolValue(int index, bool value);
    // 0 TransparentColor.
    virtual void SetColorValue(int index, TXColor value);
    virtual void SetTextValue(int index, const std::string& value);
    // 0 the zoom of the editing view.
    virtual void SetFloatValue(int index, float value);
    virtual void SetAutoSize(bool /*value*/) {}
    // Sizes including decorations.
    virtual void SetOuterWidth(int32_t w) { SetIntValue(0, std::max(0, w)); }
    virtual int32_t GetOuterWidth() const { return Width; }
    virtual void SetOuterHeight(int32_t h) { SetIntValue(1, std::max(0, h)); }
    virtual int32_t GetOuterHeight() const { return Height; }

    // ---- layout ----
    // Converts the design values to pixels for Dpi, then CalcSize.
    virtual void ScaleTo(int dpi, int sourceDpi);
    // The laid-out size from the scaled design size.
    virtual void CalcSize();
    // Places the item by its anchors (pixels).
    void Position();
    // Multiplies the horizontal values by Fx and the vertical ones by Fy (only when Scaled and both are
    // non-zero).
    virtual void Rescale(double fx, double fy);

    // ---- painting ----
    virtual void Paint(TXBitmap& target, const TXRect& rect, int flags);
    virtual void PaintBack(TXBitmap& /*bitmap*/, const TXRect& /*rect*/, int /*flags*/, TXColor /*key*/) {}
    virtual void PaintFront(TXBitmap& /*bitmap*/, const TXRect& /*rect*/, int /*flags*/, TXColor /*key*/) {}
    virtual bool IsTransparent() const { return false; }
    // Frees the pictures the item keeps between renders (a page that keeps no buffers, as when printing,
    // calls it after painting the item).
    virtual void ReleasePictures() {}
    // Laid-out position and size.
    virtual TXRect GetBoundsRect() const;

    // ---- page, defaults, hits ----
    virtual void AttachToPage(TXPageObject* page);
    TXPageObject* Page() const { return m_page; }
    // Writes a style default's values into this item (a default of another kind is ignored).
    virtual void ApplyDefault(const TXDDefaultItem& def);
    // Applies the page's data defaults named in DataName.
    virtual void ApplyDataDefaults();
    // Adds the item's clickable areas (the collection is not cleared here; the page clears it).
    virtual void CollectHits(TXAreaCollection& /*hits*/) {}
    bool NamesDefault(const std::string& name) const;
    bool NamesData(const std::string& name) const;

    // ---- state ----
    bool Dirty() const { return m_dirty; }
    bool LayoutDirty() const { return m_layoutDirty; }
    bool NeedsBackground() const { return m_needsBackground; }
    void MarkDirty() { m_dirty = true; }
    TXFontQuality TextQuality() const { return m_textQuality; }
    float Zoom() const { return m_zoom; }
    TXDGroupItem* Group() const { return m_group; }
    // Pixel values after ScaleTo.
    int32_t ScaledWidth() const { return m_px.w; }
    int32_t ScaledHeight() const { return m_px.h; }
    // Laid-out position and size (pixels).
    int32_t X() const { return m_x; }
    int32_t Y() const { return m_y; }
    int32_t LaidWidth() const { return m_w; }
    int32_t LaidHeight() const { return m_h; }
    const TXBitmap& ContentBuffer() const { return m_content; }
    const TXBitmap& BackgroundBuffer() const { return m_background; }
    // The key colour: TransparentColor, or magenta.
    TXColor KeyColor() const { return TransparentColor == clNone ? kDefaultKeyColor : TransparentColor; }
    // Counts the PaintBack and PaintFront calls (for keeping buffers between renders).
    int PaintCount() const { return m_paintCount; }

protected:
    friend class TXPageObject;
    friend class TXDGroupItem;
    // A change of the look: repaint.
    void LookChanged();
    // A change of size or position: repaint and lay out again.
    void GeometryChanged();
    void SetNeedsBackground(bool v) { m_needsBackground = v; }
    void SetLaidSize(int32_t w, int32_t h) {
        m_w = w;
        m_h = h;
    }
    bool AssignFrom(const TXObject* source) override;
    void BindGroup();

    struct PixelValues {
        int32_t w = 0, h = 0, l = 0, t = 0, alL = 0, alT = 0, alR = 0, alB = 0;
    } m_px;
    int32_t m_x = 0, m_y = 0, m_w = 0, m_h = 0;
    bool m_dirty = true, m_layoutDirty = true, m_needsBackground = false;
    TXFontQuality m_textQuality = fqDefault;
    float m_zoom = 1.0f;
    TXBitmap m_content, m_background;
    TXPageObject* m_page = nullptr;
    TXDGroupItem* m_group = nullptr;
    int m_paintCount = 0;
};

class TXDGroupItem : public TXDesignItem {
    VX_CLASS(TXDGroupItem, TXDesignItem)
public:
    ~TXDGroupItem() override;
    static void DescribeProperties(TXPropertyList& p);
    int32_t GID = 0;
    const std::vector<TXDesignItem*>& Members() const { return m_members; }
    void AddMember(TXDesignItem* item);
    void RemoveMember(TXDesignItem* item);
    // Rebuilds the member list from the page's items whose GroupID is this GID.
    void RebuildMembers();

private:
    std::vector<TXDesignItem*> m_members;
};

// An invisible spacer other items anchor to.
class TXDSpaceItem : public TXDesignItem {
    VX_CLASS(TXDSpaceItem, TXDesignItem)
public:
    static void DescribeProperties(TXPropertyList& p);
};

class TXDShadowItem : public TXDesignItem {
    VX_CLASS(TXDShadowItem, TXDesignItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    TXDShadowStyle ShadowStyle = ssFlat;
    TXColor ShadowColor = 0;
    std::unique_ptr<TXGradientObject> ShadowGradient = MakeOwned<TXGradientObject>();
    int32_t ShadowDX = 0, ShadowDY = 0;
    // 50 ShadowDX, 51 ShadowDY.
    void SetIntValue(int index, int32_t value) override;
    // 50 ShadowColor.
    void SetColorValue(int index, TXColor value) override;
    void SetOuterWidth(int32_t w) override;
    int32_t GetOuterWidth() const override;
    void SetOuterHeight(int32_t h) override;
    int32_t GetOuterHeight() const override;
    void ScaleTo(int dpi, int sourceDpi) override;
    void CalcSize() override;
    int32_t ShadowPxX() const { return m_shadowX; }
    int32_t ShadowPxY() const { return m_shadowY; }
    // The offsets the shadow is painted at: a blurred shadow lies 4 pixels further out when both offsets
    // are non-zero.
    int32_t ShadowOffsetX() const;
    int32_t ShadowOffsetY() const;
    // A shadow is painted: an offset is non-zero and the shadow gradient has no stops.
    bool HasShadow() const;
    // A blurred shadow (ssBlur with both offsets non-zero): painted over a copy of what lies under the item.
    bool BlurredShadow() const;

protected:
    virtual int32_t DecorationWidth() const;
    virtual int32_t DecorationHeight() const;
    // The part of R the item's body takes: R less the room of the shadow, on the side the offsets point to.
    TXRect BodyRect(const TXRect& r) const;
    // The drop shadow of the body of R: flat, or blurred over the pixels of Bitmap.
    void PaintShadow(TXBitmap& bitmap, const TXRect& r, TXColor key) const;
    int32_t m_shadowX = 0, m_shadowY = 0;
};

class TXDBorderItem : public TXDShadowItem {
    VX_CLASS(TXDBorderItem, TXDShadowItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    TXDBorderStyle BorderStyle = bsFlat;
    TXColor BgColor = 0;
    std::unique_ptr<TXGradientObject> BgGradient = MakeOwned<TXGradientObject>();
    TXImagePosition ImagePosition = ipColorOnly;
    std::unique_ptr<TXImageObject> Image = MakeOwned<TXImageObject>();
    TXColor BorderColor = 0;
    std::unique_ptr<TXGradientObject> BorderGradient = MakeOwned<TXGradientObject>();
    int32_t BorderWidth = 0;
    // 100 BorderWidth.
    void SetIntValue(int index, int32_t value) override;
    // 100 BgColor, 101 BorderColor.
    void SetColorValue(int index, TXColor value) override;
    void ScaleTo(int dpi, int sourceDpi) override;
    // Border width and shadow offsets by Fx (whether or not the item is Scaled), then the base rescaling.
    void Rescale(double fx, double fy) override;
    void CalcSize() override;
    // The placeholder (draft) or the background fill, then the shadow and the border.
    void PaintBack(TXBitmap& bitmap, const TXRect& rect, int flags, TXColor key) override;
    bool IsTransparent() const override { return BgColor == clNone; }
    int32_t BorderPx() const { return m_borderPx; }
    void ReleasePictures() override;
    // How often the Image was decoded: once per picture and shown size, not once per render.
    int PictureDecodes() const;

protected:
    int32_t DecorationWidth() const override;
    int32_t DecorationHeight() const override;
    // The background: the brush, then Image placed by ImagePosition, within the body of R.
    void PaintBackgroundFill(TXBitmap& bitmap, const TXRect& r, TXColor key);
    // The shadow, then the border, of R.
    void PaintShadowAndBorder(TXBitmap& bitmap, const TXRect& r, TXColor key) const;
    void PaintBorder(TXBitmap& bitmap, const TXRect& r, TXColor key) const;
    // The decoded Image at Width × Height pixels (its natural size or resampled with the page's kernel);
    // null when there is no picture. Kept until the Image or the size changes.
    const TXBitmap* Picture(int width, int height);
    // Only the part Part (within Width × Height) of it: a picture that covers a box larger than itself
    // costs the box.
    const TXBitmap* Picture(int width, int height, const TXRect& part);
    // The picture's natural pixel size (0 × 0 without a picture).
    TXSize PictureSize();
    // The page's resampling kernel: none for quality 0, the shared Lanczos kernel of radius 2 for 1.
    const class TXFilterKernel* PageKernel() const;
    int32_t m_borderPx = 0;
    int32_t m_imageW = 0, m_imageH = 0;        // the image's natural size at the layout DPI
    int m_scaleDpi = 0;                        // the DPI of the last ScaleTo
    std::shared_ptr<TXItemPicture> m_picture;  // not shared with other items
};

class TXDImageItem : public TXDBorderItem {
    VX_CLASS(TXDImageItem, TXDBorderItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool AutoSize = false;
    TXDImageStyle ImageStyle = isFlat;
    uint8_t BlendContrast = 0;
    std::string Copyright;
    void SetAutoSize(bool value) override;
    // 150 BlendContrast.
    void SetByteValue(int index, uint8_t value) override;
    // 150 Copyright.
    void SetTextValue(int index, const std::string& value) override;
    void ScaleTo(int dpi, int sourceDpi) override;
    void CalcSize() override;
    // Sets the design size from the image's natural size when AutoSize is on.
    void MeasureAutoSize();
    // Draft placeholder, shadow and border.
    void PaintBack(TXBitmap& bitmap, const TXRect& rect, int flags, TXColor key) override;
    // The picture (flat or embossed), the blended border over it, the copyright band.
    void PaintFront(TXBitmap& bitmap, const TXRect& rect, int flags, TXColor key) override;
    int32_t EmbossPx() const { return m_embossPx; }
    int32_t CaptionPx() const { return m_captionPx; }

protected:
    bool Embossed() const { return ImageStyle == isBlendLowered || ImageStyle == isBlendRaised; }
    int32_t m_embossPx = 0, m_captionPx = 12;
};

// The page background (the photo); always item 0.
class TXDBgItem : public TXDImageItem {
    VX_CLASS(TXDBgItem, TXDImageItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    void ScaleTo(int dpi, int sourceDpi) override;
    void Paint(TXBitmap& target, const TXRect& rect, int flags) override;
    // Shadow and border, the photo, then the fading toward white by 255 − Alpha; Rect is the page (or its
    // margin rectangle) in the target.
    void PaintFront(TXBitmap& bitmap, const TXRect& rect, int flags, TXColor key) override;
    TXRect GetBoundsRect() const override;
};

// A clickable picture.
class TXDLiveImageItem : public TXDImageItem {
    VX_CLASS(TXDLiveImageItem, TXDImageItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    std::unique_ptr<TXHitItem> Hit = MakeOwned<TXHitItem>();
    void CollectHits(TXAreaCollection& hits) override;
};

class TXDShapeItem : public TXDBorderItem {
    VX_CLASS(TXDShapeItem, TXDBorderItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    TXDShapeType ShapeType = stRectangle;
    // The width and height of a rounded rectangle's corner ellipse (design units); 0: a quarter of the
    // shorter side.
    int32_t Corner = 0;
    void ScaleTo(int dpi, int sourceDpi) override;
    void Rescale(double fx, double fy) override;
    // A shape has no background layer: everything is drawn by PaintFront.
    void PaintBack(TXBitmap&, const TXRect&, int, TXColor) override {}
    void PaintFront(TXBitmap& bitmap, const TXRect& rect, int flags, TXColor key) override;
    // A filled curve without pen or shadow is smoothed: the buffer holds its whole pixels, the pixels its
    // edge covers in part are mixed into the picture after it.
    void Paint(TXBitmap& target, const TXRect& rect, int flags) override;

private:
    bool Smooth() const;
    int32_t CornerPx(const TXRect& body) const;
    int32_t m_cornerPx = 0;
};

class TXDTextItem : public TXDShadowItem {
    VX_CLASS(TXDTextItem, TXDShadowItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool AutoSize = false;
    float XTScale = 1.0f, YTScale = 1.0f;
    std::unique_ptr<TXFontObject> Font = MakeOwned<TXFontObject>();
    TXColor TextColor = 0;
    TXAlignment Alignment = taLeftJustify;
    TXDTextStyle TextStyle = tsFlat;
    uint8_t BlendContrast = 0;
    std::string Text;
    void SetAutoSize(bool value) override;
    // 100 TextColor.
    void SetColorValue(int index, TXColor value) override;
    // 100 BlendContrast.
    void SetByteValue(int index, uint8_t value) override;
    // 100 Text.
    void SetTextValue(int index, const std::string& value) override;
    // 100 XTScale, 101 YTScale (0 the editing zoom).
    void SetFloatValue(int index, float value) override;
    // The base rescaling, then the font's size by Fy (whether or not the item is Scaled).
    void Rescale(double fx, double fy) override;
    // Auto size, then the shadow's scaling; the embossed styles paint over a copy of what lies beneath.
    void ScaleTo(int dpi, int sourceDpi) override;
    void PaintFront(TXBitmap& bitmap, const TXRect& rect, int flags, TXColor key) override;
    // The text's natural size in screen pixels (0 × 0 without a canvas or for an empty text).
    TXSize MeasureText() const;
    // DrawText flags of the text: one line, tabs expanded, the alignment.
    uint32_t TextFlags() const;

protected:
    // The text laid into a Width × Height box as black on white (white where nothing is drawn); empty
    // without a canvas or text.
    bool RenderTextMask(int width, int height, TXBitmap& out) const;
};

// The format record a calendar item receives from the page's "Format" default.
using TXFormatRecord = TXFormatSettingsObject;

class TXDMonthTextItem : public TXDTextItem {
    VX_CLASS(TXDMonthTextItem, TXDTextItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    int32_t Month = 0, Year = 0;
    // 150 Month, 151 Year.
    void SetIntValue(int index, int32_t value) override;
    void ApplyDataDefaults() override;
    // The month and year shown, from the "Date" default.
    int ShownMonth() const { return m_shownMonth; }
    int ShownYear() const { return m_shownYear; }
    void SetShownMonth(int month, int year);
    const TXFormatRecord& Format() const { return *m_format; }
    void SetFormat(const TXFormatRecord& format);
    // The caption of the shown month: its long name, a space and the year (empty while no month is shown).
    std::string CaptionText() const;
    // Sets Text to the caption, then scales as a text item.
    void ScaleTo(int dpi, int sourceDpi) override;

private:
    int m_shownMonth = 0, m_shownYear = 0;
    std::unique_ptr<TXFormatRecord> m_format = MakeOwned<TXFormatRecord>();
};

class TXDWeekMonthItem : public TXDBorderItem {
    VX_CLASS(TXDWeekMonthItem, TXDBorderItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    std::unique_ptr<TXCalendarColors> CalendarColors = MakeOwned<TXCalendarColors>();
    std::unique_ptr<TXFontObject> Font = MakeOwned<TXFontObject>();
    int32_t DayShadow = 0, MonthGrid = 0;
    bool SkipToday = false;
    TXDMonthLength MonthLength = mtLong;
    TXDDayLength DayLength = dtLetter;
    TXDCalendarLook Look = lkClassic;
    // 150 DayShadow, 151 MonthGrid.
    void SetIntValue(int index, int32_t value) override;
    // 150 SkipToday.
    void SetBoolValue(int index, bool value) override;
    void ScaleTo(int dpi, int sourceDpi) override;
    bool IsTransparent() const override;
    const TXFormatRecord& Format() const { return *m_format; }
    void SetFormat(const TXFormatRecord& format);
    int32_t DayShadowPx() const { return m_dayShadowPx; }
    int32_t MonthGridPx() const { return m_monthGridPx; }
    // Follows the calendar colours and SkipToday, then paints as a border item.
    void Paint(TXBitmap& target, const TXRect& rect, int flags) override;

protected:
    // True for the shapes without a background of their own.
    virtual bool ClearShape() const { return false; }
    // BgColor (and BorderColor of the blended border styles) from the calendar colours.
    void FollowCalendarColors();
    // The font of the calendar texts at a pixel height (positive: the cell height).
    TXCanvasFont CalendarFont(int32_t height, TXColor color) const;
    // Today's date from the page's "Date" default (the clock without one), whole days.
    int32_t Today() const;
    bool Airy() const { return Look == lkAiry; }
    // A length of the layout's 1024 × 768 page in pixels of the rescaled page, at least one pixel.
    int32_t ScaledLength(double length) const;
    std::unique_ptr<TXFormatRecord> m_format = MakeOwned<TXFormatRecord>();
    int32_t m_dayShadowPx = 0, m_monthGridPx = 0;
};

class TXDMonthItem : public TXDWeekMonthItem {
    VX_CLASS(TXDMonthItem, TXDWeekMonthItem)
public:
    TXDMonthItem();
    ~TXDMonthItem() override;
    static void DescribeProperties(TXPropertyList& p);
    TXDMonthType MonthType = mtBox;
    int32_t Month = 0, Year = 0, DatePos = 5, DaySpace = 2;
    // The airy box keeps six week rows for every month (months side by side stay level) instead of ending
    // after the month's last week.
    bool SixWeeks = false;
    // 200 Month, 201 Year, 202 DatePos, 203 DaySpace.
    void SetIntValue(int index, int32_t value) override;
    void ApplyDataDefaults() override;
    void CollectHits(TXAreaCollection& hits) override;
    int ShownMonth() const { return m_shownMonth; }
    int ShownYear() const { return m_shownYear; }
    void SetShownMonth(int month, int year);
    TXDMonthLive& Live() const { return *m_live; }
    // How many picture rows a day cell shows (set after the calendar default; the grid painting uses it).
    int IconRows() const { return m_iconRows; }
    void ScaleTo(int dpi, int sourceDpi) override;
    void PaintBack(TXBitmap& bitmap, const TXRect& rect, int flags, TXColor key) override;
    void PaintFront(TXBitmap& bitmap, const TXRect& rect, int flags, TXColor key) override;

    // Measured at ScaleTo (pixels).
    int32_t CellWidth() const { return m_cellW; }
    int32_t CellHeight() const { return m_cellH; }
    int32_t FontHeight() const { return m_fontH; }
    int32_t TextHeight() const { return m_textH; }
    int32_t DigitWidth() const { return m_digitW; }
    int32_t IconSize() const { return m_iconSize; }
    // The airy box's caption and weekday-name fonts (0 in the classic look and the other shapes).
    int32_t CaptionFontHeight() const { return m_captionFontH; }
    int32_t HeaderFontHeight() const { return m_headerFontH; }
    // The cell of a day of the shown month within the item (empty for a day the month does not have).
    TXRect DayCell(int day) const;
    // The squares a day's pictures are drawn in (item pixels), the first above the second.
    TXRect IconSquare(int day, int index) const;

protected:
    // Called after the calendar default: the number of icon rows of a cell.
    virtual void UpdateIconRows();
    bool ClearShape() const override {
        return MonthType == mtClearBox || MonthType == mtClearHorzLine || MonthType == mtClearVertLine;
    }
    int m_shownMonth = 0, m_shownYear = 0;
    int m_iconRows = 0;
    std::unique_ptr<TXDMonthLive> m_live;

private:
    enum class Shape { Box, Row, Column };
    Shape GridShape() const;
    // Days of the shown month; 0 when no valid month is shown.
    int ShownDays() const;
    // The column (0..6) of a weekday (Monday 1 .. Sunday 7) by the first day of the week.
    int ColumnOf(int isoWeekday) const;
    int IsoWeekday(int day) const;
    const std::string& DayName(int isoWeekday) const;
    void PaintBoxBack(TXBitmap& bitmap, TXColor key);
    void PaintLineBack(TXBitmap& bitmap, TXColor key);
    // The airy look's front of every shape: weekend tints, caption and weekday names (box), figures with
    // their halo, today's filled mark, holiday bars and the dots of days with entries.
    void PaintAiryFront(TXBitmap& bitmap, TXCanvas* canvas, TXColor key);
    int32_t TodayRadius() const;
    float HaloSigma() const;
    void PaintBoxFront(TXBitmap& bitmap, TXCanvas* canvas);
    void PaintLineFront(TXBitmap& bitmap, TXCanvas* canvas);
    void PaintIcons(TXBitmap& bitmap, int day);
    TXColor DayTextColor(int day, bool today) const;
    // Cell sizes from the current pixel size (an anchored item may have been stretched since ScaleTo).
    void UpdateCells();
    // A row's days per line (all of them, or half when the row wraps into two lines).
    int DaysPerLine() const;
    // The quarter of a row line's height left after its pictures, day name and number.
    int32_t RowGap() const;
    // The airy box: the weeks the month spans, and the heights of the caption and weekday rows.
    int WeekRows() const;
    int32_t BoxTitleHeight() const;
    int32_t BoxHeaderHeight() const;
    void ScaleAiryBox(int32_t width, int32_t height);
    int32_t m_cellW = 0, m_cellH = 0, m_fontH = 0, m_textH = 0, m_digitW = 0, m_iconSize = 0;
    int32_t m_nameW = 0, m_nameH = 0, m_daySpacePx = 0;
    int32_t m_captionFontH = 0, m_headerFontH = 0;  // the airy look's caption and weekday fonts
    int32_t m_rowH = 0;                             // the airy box's week row height
    int m_lineRows = 1;                             // lines of a row
};

class TXDCustomVScheduleItem : public TXDWeekMonthItem {
    VX_CLASS(TXDCustomVScheduleItem, TXDWeekMonthItem)
public:
    TXDCustomVScheduleItem();
    ~TXDCustomVScheduleItem() override;
    static void DescribeProperties(TXPropertyList& p);
    TXDVScheduleType VScheduleType = vstBox;
    uint8_t VScheduleParts = (1 << vspQNote) | (1 << vspJournals);
    int32_t WDay = 0;
    uint8_t NotesAlpha = 255;
    bool PaintEmpty = false;
    // 200 WDay.
    void SetIntValue(int index, int32_t value) override;
    // 200 NotesAlpha.
    void SetByteValue(int index, uint8_t value) override;
    // 200 PaintEmpty.
    void SetBoolValue(int index, bool value) override;
    void ApplyDataDefaults() override;
    void CollectHits(TXAreaCollection& hits) override;
    TXVCalendarLive& Live() const { return *m_live; }
    // The first day the schedule lists (whole days of the date-time scale).
    int32_t FirstShownDay() const { return m_firstDay; }
    void ScaleTo(int dpi, int sourceDpi) override;
    void PaintBack(TXBitmap& bitmap, const TXRect& rect, int flags, TXColor key) override;
    void PaintFront(TXBitmap& bitmap, const TXRect& rect, int flags, TXColor key) override;
    // Line metrics of the last ScaleTo (pixels).
    int32_t TextHeight() const { return m_textH; }
    int32_t LineHeight() const { return m_lineH; }
    // Where the background of the last paint ended (item pixels from the top).
    int32_t BackgroundBottom() const { return m_backBottom; }

protected:
    // Computes the first shown day from today and WDay.
    virtual void ComputeFirstShownDay();
    bool ClearShape() const override { return VScheduleType == vstClearBox; }
    int32_t m_firstDay = 0;
    std::unique_ptr<TXVCalendarLive> m_live;

private:
    bool OnlyQuickNote() const { return VScheduleParts == (1 << vspQNote); }
    // Renders a note's rich text over the window colour with the note margins, at most MaxHeight high.
    int32_t RenderNote(const std::string& text, int32_t width, int32_t maxHeight, TXBitmap& out, bool& cut);
    // The airy list: per day a date line, its holidays and events with their start times, the journal's
    // first lines in the panel's text colour; no boxes, cut text ending in "…".
    void PaintAiryFront(TXBitmap& bitmap, TXColor key);
    // What both lists show: a day's data (this month and the next; null for another), the last day they
    // reach and the date line's format.
    const TXVActiveDay* ListedDay(int32_t day) const;
    int32_t LastListedDay() const;
    std::string ListDateFormat() const;
    int32_t m_textH = 0, m_lineH = 0, m_iconSize = 0, m_fontPx = 0;
    int32_t m_backBottom = 0;
    TXBitmap m_noteBuffer;  // the quick note as the last PaintBack rendered it
    bool m_noteCut = false;
};

class TXDVScheduleItem : public TXDCustomVScheduleItem {
    VX_CLASS(TXDVScheduleItem, TXDCustomVScheduleItem)
};

class TXDRichTextItem : public TXDBorderItem {
    VX_CLASS(TXDRichTextItem, TXDBorderItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    std::string Text;
    // 150 Text.
    void SetTextValue(int index, const std::string& value) override;
    // The border item's scaling, then the text formatted for the item's width.
    void ScaleTo(int dpi, int sourceDpi) override;
    // The background and border follow the text's height.
    void PaintBack(TXBitmap& bitmap, const TXRect& rect, int flags, TXColor key) override;
    void PaintFront(TXBitmap& bitmap, const TXRect& rect, int flags, TXColor key) override;
    // The height the formatted text takes (pixels).
    int32_t UsedHeight() const { return m_usedHeight; }

private:
    // The formatting over black and over white (colour and coverage of every pixel follow from the two),
    // and what it was made for.
    TXBitmap m_onBlack, m_onWhite;
    std::string m_formattedText;
    int32_t m_formattedWidth = -1, m_formattedHeight = -1;
    int32_t m_usedHeight = 0;
};

// The page's owning list of items in paint order.
class TXDesignList : public typed::TXObjectList<TXDesignItem> {
    VX_CLASS(TXDesignList, TXObjectList)
public:
    TXDesignList() : typed::TXObjectList<TXDesignItem>(true) {}
    const TXClassInfo& ElementClass() const override { return TXDesignItem::StaticClass(); }
};

// Splits DefaultName / DataName text into names (CR, LF or CR LF).
std::vector<std::string> NameLines(const std::string& text);

}  // namespace vx
