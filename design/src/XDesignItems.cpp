/*
 * Defines the items placed on a design page. Each item keeps its geometry in design units, 2540 to
 * the inch. ScaleTo turns those units into pixels. CalcSize adds the shadow, border and emboss,
 * Position resolves anchors against page edges, and Paint renders into cached buffers before
 * blending them onto the target. Setters addressed by index change a field only when its value
 * differs. They then raise either LookChanged, which marks the item for repainting, or
 * GeometryChanged, which also asks the page for a new layout. Each subclass handles its own index
 * range and hands the rest to its base. Items are tied to their page and group by plain pointers,
 * which the destructors unlink.
 */
#include "vexa/design/XDesignItems.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "vexa/core/XClock.h"
#include "vexa/core/XTime.h"
#include "vexa/design/XDataDefaults.h"
#include "vexa/design/XLiveObjects.h"
#include "vexa/design/XPage.h"
#include "vexa/media/XBlend.h"
#include "vexa/media/XGradient.h"

namespace vx {

// ---- helpers ----

int32_t DesignToPixels(int32_t value, int dpi) {
    // With dpi 0 the design value is used as pixels. Otherwise value × dpi / 2540 is rounded half
    // to even: 100 at 96 dpi gives 3 remainder 1980, so 4. At 1 dpi, 1270 gives exactly 0.5, which
    // rounds to 0, and 3810 gives 1.5, which rounds to 2.
    if (dpi == 0) return value;
    const int64_t d = 2540;
    int64_t n = int64_t{value} * dpi;
    int64_t q = n / d, r = n % d;
    // Floor division, so the rounding works the same for negative values.
    if (r < 0) {
        r += d;
        --q;
    }
    if (2 * r > d || (2 * r == d && (q & 1))) ++q;
    // Clamped, so a huge value at a high dpi saturates instead of wrapping.
    return static_cast<int32_t>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

namespace {
// At least one pixel when the design value is non-zero, keeping its sign.
int32_t AtLeastOnePixel(int32_t value, int dpi) {
    int32_t px = DesignToPixels(value, dpi);
    // At 96 dpi a value of 10 would round to 0 and becomes 1; −10 becomes −1.
    if (value != 0 && px == 0) px = value > 0 ? 1 : -1;
    return px;
}

template <class T>
bool Change(T& field, T value) {
    // Returns whether the field really changed, so callers notify only on a real change.
    if (field == value) return false;
    field = value;
    return true;
}

// Copies what lies under Dest placed at (X, Y) in Source into Dest.
void CopyUnder(const TXBitmap& source, int x, int y, TXBitmap& dest) {
    // Blends the whole source into dest at full strength, shifted so that (x, y) of the source
    // lands on dest's origin.
    Blend(dest, source, -x, -y, 255);
}

int32_t RoundScaled(int32_t v, double f) {
    // Rounds to the nearest integer (ties to even under the default rounding mode) and saturates
    // at the 32-bit limits.
    return static_cast<int32_t>(std::clamp(std::nearbyint(v * f), double{INT32_MIN}, double{INT32_MAX}));
}

int32_t ToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
}  // namespace

namespace {
// A stored integer kept within Lo .. Hi when it is read (any form: text, XML, binary).
template <class C>
void KeepWithin(TXPropInfo& p, int32_t C::*field, int64_t lo, int64_t hi) {
    // Replaces the property's stored setter, so an out-of-range value is clamped while it is read.
    // A stored width of −5 becomes 0.
    p.setOrd = [field, lo, hi](TXObject& o, int64_t v) {
        static_cast<C&>(o).*field = static_cast<int32_t>(std::clamp(v, lo, hi));
    };
}
// A size: 0 .. kMaxDesignExtent.
template <class C>
void KeepSize(TXPropInfo& p, int32_t C::*field) {
    KeepWithin(p, field, 0, kMaxDesignExtent);
}
// A position or an offset: −kMaxDesignExtent .. kMaxDesignExtent.
template <class C>
void KeepOffset(TXPropInfo& p, int32_t C::*field) {
    KeepWithin(p, field, -int64_t{kMaxDesignExtent}, kMaxDesignExtent);
}
}  // namespace

std::vector<std::string> NameLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        // CR and LF both end a line, and empty lines are dropped, so "A\r\nB" gives just A and B.
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Each generated function builds its enum table once, on first call, and returns that same table
// afterwards.
#define VX_ENUM_INFO(Fn, Name, ...)                        \
    const TXEnumInfo& Fn() {                               \
        static const TXEnumInfo info(Name, {__VA_ARGS__}); \
        return info;                                       \
    }
VX_ENUM_INFO(ShadowStyleInfo, "TXDShadowStyle", "ssFlat", "ssBlur")
VX_ENUM_INFO(ImageStyleInfo, "TXDImageStyle", "isFlat", "isBlendLowered", "isBlendRaised")
VX_ENUM_INFO(ShapeTypeInfo, "TXDShapeType", "stRectangle", "stRoundRect", "stEllipse")
VX_ENUM_INFO(AlignmentInfo, "TAlignment", "taLeftJustify", "taRightJustify", "taCenter")
VX_ENUM_INFO(TextStyleInfo, "TXDTextStyle", "tsFlat", "tsBlendLowered", "tsBlendRaised")
VX_ENUM_INFO(MonthLengthInfo, "TXDMonthLength", "mtLong", "mtShort")
VX_ENUM_INFO(DayLengthInfo, "TXDDayLength", "dtLong", "dtShort", "dtLetter")
VX_ENUM_INFO(MonthTypeInfo, "TXDMonthType", "mtBox", "mtClearBox", "mtHorzLine", "mtClearHorzLine",
             "mtVertLine", "mtClearVertLine")
VX_ENUM_INFO(VScheduleTypeInfo, "TXDVScheduleType", "vstBox", "vstClearBox")
VX_ENUM_INFO(VSchedulePartInfo, "TXDVSchedulePart", "vspQNote", "vspJournals", "vspJournal")
VX_ENUM_INFO(CalendarLookInfo, "TXDCalendarLook", "lkClassic", "lkAiry")
#undef VX_ENUM_INFO

// ---- TXDesignItem ----

void TXDesignItem::DescribeProperties(TXPropertyList& p) {
    using D = TXDesignItem;
    // Anchor indices default to −1, meaning not anchored; Position anchors only on values of 0 or
    // more. Visible and Scaled default to on.
    TXPropertyBuilder<D> b(p);
    b.String("Name", &D::Name, &D::SetNameText).isName = true;
    b.String("DefaultName", &D::DefaultName);
    b.String("DataName", &D::DataName);
    b.Boolean("Visible", &D::Visible, true);
    b.Boolean("Locked", &D::Locked);
    b.Boolean("UseBgAlpha", &D::UseBgAlpha);
    b.Boolean("FullPage", &D::FullPage);
    b.Boolean("Scaled", &D::Scaled, true);
    b.Boolean("ProportionalScale", &D::ProportionalScale);
    // Sizes, positions and offsets are kept within kMaxDesignExtent (negative sizes as 0).
    KeepSize(b.Integer("Width", &D::Width), &D::Width);
    KeepSize(b.Integer("Height", &D::Height), &D::Height);
    KeepOffset(b.Integer("Left", &D::Left), &D::Left);
    KeepOffset(b.Integer("Top", &D::Top), &D::Top);
    b.Integer("GroupID", &D::GroupID);
    b.Integer("AXIdx", &D::AXIdx, -1);
    b.Integer("AYIdx", &D::AYIdx, -1);
    KeepOffset(b.Integer("AlL", &D::AlL), &D::AlL);
    KeepOffset(b.Integer("AlT", &D::AlT), &D::AlT);
    KeepOffset(b.Integer("AlR", &D::AlR), &D::AlR);
    KeepOffset(b.Integer("AlB", &D::AlB), &D::AlB);
    b.Integer("AlLTo", &D::AlLTo, -1);
    b.Integer("AlTTo", &D::AlTTo, -1);
    b.Integer("AlRTo", &D::AlRTo, -1);
    b.Integer("AlBTo", &D::AlBTo, -1);
    KeepSize(b.Integer("MinW", &D::MinW), &D::MinW);
    KeepSize(b.Integer("MinH", &D::MinH), &D::MinH);
    KeepSize(b.Integer("MaxW", &D::MaxW), &D::MaxW);
    KeepSize(b.Integer("MaxH", &D::MaxH), &D::MaxH);
    b.Color("TransparentColor", &D::TransparentColor, clNone);
    b.Integer("Alpha", &D::Alpha, 255);
    b.Integer("BgAlpha", &D::BgAlpha, 255);
}

TXDesignItem::~TXDesignItem() {
    // Unlinks from the group and the page, so neither keeps a pointer to the destroyed item.
    if (m_group) m_group->RemoveMember(this);
    if (m_page) m_page->Unlist(this);
}

void TXDesignItem::LookChanged() {
    // Appearance only: the content is repainted but the page is not laid out again.
    m_dirty = true;
    Changed();
}

void TXDesignItem::GeometryChanged() {
    m_dirty = true;
    // Geometry: the item is repainted and the page is asked for a new layout.
    m_layoutDirty = true;
    if (m_page) m_page->SetNeedsLayout();
    Changed();
}

// Indices: 0 .. 3 are Width, Height, Left and Top, with sizes kept at 0 or more. 4 is GroupID. 5
// and 6 are the alignment indices. 7 .. 10 are the anchor distances and 11 .. 14 the anchor
// targets. 15 .. 18 are the min and max sizes. Any other index is ignored.
void TXDesignItem::SetIntValue(int index, int32_t value) {
    int32_t* geometry[] = {&Width, &Height, &Left, &Top};
    int32_t* distances[] = {&AlL, &AlT, &AlR, &AlB};
    int32_t* anchors[] = {&AlLTo, &AlTTo, &AlRTo, &AlBTo};
    int32_t* limits[] = {&MinW, &MinH, &MaxW, &MaxH};
    if (index >= 0 && index <= 3) {
        if (index <= 1) value = std::max(0, value);
        if (Change(*geometry[index], value)) GeometryChanged();
    } else if (index == 4) {
        if (Change(GroupID, value)) {
            // A new group ID binds the item to the group item with that GID, or to none.
            BindGroup();
            Changed();
        }
    } else if (index == 5 || index == 6) {
        if (Change(index == 5 ? AXIdx : AYIdx, value)) {
            // The page files the item again under its new alignment index before the layout is
            // redone.
            if (m_page) m_page->FileItem(this);
            GeometryChanged();
        }
    } else if (index >= 7 && index <= 10) {
        if (Change(*distances[index - 7], value)) GeometryChanged();
    } else if (index >= 11 && index <= 14) {
        if (Change(*anchors[index - 11], value)) {
            // New anchor targets are filed with the page, so the page's edges know which items
            // depend on them.
            if (m_page) m_page->RefileAnchors(this);
            GeometryChanged();
        }
    } else if (index >= 15 && index <= 18) {
        // The limits only notify; no repaint or layout is requested.
        if (Change(*limits[index - 15], value)) Changed();
    }
}

void TXDesignItem::SetByteValue(int index, uint8_t value) {
    // Index 0 is Alpha and 1 is BgAlpha.
    if ((index == 0 && Change(Alpha, value)) || (index == 1 && Change(BgAlpha, value))) LookChanged();
}

void TXDesignItem::SetBoolValue(int index, bool value) {
    switch (index) {
        case 0:
            if (Change(Visible, value)) GeometryChanged();  // anchored items close up on a hidden one
            break;
        case 1:
            if (Change(Locked, value)) Changed();
            break;
        case 2:
            // UseBgAlpha only changes how the item is composed, so only a repaint follows.
            if (Change(UseBgAlpha, value)) LookChanged();
            break;
        case 3:
            if (Change(FullPage, value)) GeometryChanged();
            break;
        default:
            break;
    }
}

void TXDesignItem::SetColorValue(int index, TXColor value) {
    if (index == 0 && Change(TransparentColor, value)) LookChanged();
}

// The base item has no text values; subclasses handle their own indices.
void TXDesignItem::SetTextValue(int, const std::string&) {}

void TXDesignItem::SetFloatValue(int index, float value) {
    // Index 0 is the zoom, copied from the page on attach.
    if (index == 0 && Change(m_zoom, value)) LookChanged();
}

void TXDesignItem::ScaleTo(int dpi, int) {
    // Sizes are kept at 0 or more; positions and anchor distances keep their sign.
    m_px.w = std::max(0, DesignToPixels(Width, dpi));
    m_px.h = std::max(0, DesignToPixels(Height, dpi));
    m_px.l = DesignToPixels(Left, dpi);
    m_px.t = DesignToPixels(Top, dpi);
    m_px.alL = DesignToPixels(AlL, dpi);
    m_px.alT = DesignToPixels(AlT, dpi);
    m_px.alR = DesignToPixels(AlR, dpi);
    m_px.alB = DesignToPixels(AlB, dpi);
    // Subclasses set their own pixel values before calling this, because the virtual CalcSize
    // reads them here.
    CalcSize();
}

void TXDesignItem::CalcSize() {
    // Without decorations the outer size is the content size.
    m_w = m_px.w;
    m_h = m_px.h;
}

void TXDesignItem::Position() {
    if (!m_page) return;
    const TXPageObject& pg = *m_page;
    // In 64 bits: edges, offsets and sizes of a rescaled page may each come near the ends of 32 bits.
    int64_t x = m_px.l, y = m_px.t;
    if (AlLTo >= 0 && AlRTo >= 0) {
        // Anchored on both sides, the width stretches between the two edges, never below 0.
        x = int64_t{pg.LeftEdge(AlLTo, *this)} + m_px.alL;
        const int32_t w = ToInt32(std::max<int64_t>(0, int64_t{pg.RightEdge(AlRTo, *this)} - m_px.alR - x));
        // The content width changes by the same amount as the outer width, so the decorations keep
        // their size. With content 100 and outer 110, a new outer 150 makes the content 140.
        m_px.w = ToInt32(std::max<int64_t>(0, int64_t{m_px.w} + w - m_w));
        m_w = w;
    } else if (AlLTo >= 0) {
        x = int64_t{pg.LeftEdge(AlLTo, *this)} + m_px.alL;
    } else if (AlRTo >= 0) {
        // Anchored on the right only, the item keeps its width and ends alPx before the edge.
        x = int64_t{pg.RightEdge(AlRTo, *this)} - m_px.alR - m_w;
    }
    if (AlTTo >= 0 && AlBTo >= 0) {
        y = int64_t{pg.TopEdge(AlTTo, *this)} + m_px.alT;
        const int32_t h = ToInt32(std::max<int64_t>(0, int64_t{pg.BottomEdge(AlBTo, *this)} - m_px.alB - y));
        m_px.h = ToInt32(std::max<int64_t>(0, int64_t{m_px.h} + h - m_h));
        m_h = h;
    } else if (AlTTo >= 0) {
        y = int64_t{pg.TopEdge(AlTTo, *this)} + m_px.alT;
    } else if (AlBTo >= 0) {
        y = int64_t{pg.BottomEdge(AlBTo, *this)} - m_px.alB - m_h;
    }
    // Moving to a new place marks the item for repainting, since what lies beneath it may differ.
    if (ToInt32(x) != m_x || ToInt32(y) != m_y) m_dirty = true;
    m_x = ToInt32(x);
    m_y = ToInt32(y);
    m_layoutDirty = false;
}

void TXDesignItem::Rescale(double fx, double fy) {
    // Unscaled items and zero factors leave the design values alone. The horizontal factor scales
    // the x values and the vertical one the y values.
    if (!Scaled || fx == 0 || fy == 0) return;
    Width = std::max(0, RoundScaled(Width, fx));
    Left = RoundScaled(Left, fx);
    AlL = RoundScaled(AlL, fx);
    AlR = RoundScaled(AlR, fx);
    Height = std::max(0, RoundScaled(Height, fy));
    Top = RoundScaled(Top, fy);
    AlT = RoundScaled(AlT, fy);
    AlB = RoundScaled(AlB, fy);
    m_dirty = true;
    m_layoutDirty = true;
}

TXRect TXDesignItem::GetBoundsRect() const {
    // The outer rectangle in page pixels, decorations included, as laid out by Position.
    return TXRect::FromSize(m_x, m_y, m_w, m_h);
}

void TXDesignItem::Paint(TXBitmap& target, const TXRect& rect, int flags) {
    if (!Visible || m_w <= 0 || m_h <= 0) return;
    // An item larger than twice the whole picture (only a hostile design has one) is not painted: its
    // buffers alone would cost more than the rest of the page.
    if (int64_t{m_w} * m_h > 2 * std::max<int64_t>(int64_t{target.Width()} * target.Height(), 1 << 16))
        return;
    // Onto an opaque target, the background buffer needs no alpha channel.
    const int bgBpp = (flags & kPaintOpaqueTarget) ? 24 : 32;
    const TXColor key = KeyColor();
    const bool t = IsTransparent();
    const int x = rect.Left + m_x, y = rect.Top + m_y;
    const TXRect local = TXRect::FromSize(0, 0, m_w, m_h);
    // Antialiased text is used only when the content holds the real pixels beneath it; otherwise
    // its edges would meet the key colour.
    m_textQuality = (t || m_needsBackground) ? fqDefault : fqNonAntialiased;
    if (m_content.Width() != m_w || m_content.Height() != m_h) m_dirty = true;  // laid out to a new size
    // Content that depends on what lies beneath it is rebuilt on every paint; otherwise it is
    // rebuilt only when dirty.
    if (m_dirty || m_needsBackground || t) {
        m_dirty = false;
        // If the buffer cannot be sized, nothing is painted.
        if (!m_content.SetSize(m_w, m_h, 32)) return;
        // The key colour marks pixels that stay see-through when the content is blended.
        FillRect(m_content, local, key);
        if (t || m_needsBackground) CopyUnder(target, x, y, m_content);
        if (UseBgAlpha) {
            // The background goes into its own buffer so that it can be blended at BgAlpha, apart
            // from the content's Alpha. When it needs the real pixels beneath it, it starts from
            // the content's copy of them.
            if (m_background.SetSize(m_w, m_h, bgBpp)) {
                FillRect(m_background, local, key);
                if (m_needsBackground) CopyUnder(m_content, 0, 0, m_background);
                ++m_paintCount;
                PaintBack(m_background, local, flags, key);
            }
        } else {
            ++m_paintCount;
            PaintBack(m_content, local, flags, key);
        }
        // A transparent item's front is not cached; it is painted fresh below, after the
        // background has reached the target.
        if (!t) {
            ++m_paintCount;
            PaintFront(m_content, local, flags, key);
        }
    }
    if (UseBgAlpha && !m_background.Empty()) Blend(target, m_background, x, y, key, BgAlpha);
    if (t) {
        // The front goes over what the target now holds, including the background just blended in.
        if (UseBgAlpha) CopyUnder(target, x, y, m_content);
        ++m_paintCount;
        PaintFront(m_content, local, flags, key);
        Blend(target, m_content, x, y, 255);
    } else if ((flags & kPaintOpaqueTarget) && target.BitsPerPixel() != 24) {
        // (Onto a 24-bit target the plain blend below gives the same pixels without the copy.)
        TXBitmap under(m_w, m_h, 32);
        // The item is composed over a copy of the target's pixels, and the result is written back
        // at full strength.
        CopyUnder(target, x, y, under);
        Blend(under, m_content, 0, 0, key, Alpha);
        Blend(target, under, x, y, 255);
    } else {
        Blend(target, m_content, x, y, key, Alpha);
    }
    // When the page keeps no buffers, they are freed and the item is marked dirty, so the next
    // paint rebuilds them.
    if (m_page && !m_page->KeepBuffers()) {
        m_content.SetSize(0, 0, 32);
        m_background.SetSize(0, 0, 32);
        ReleasePictures();
        m_dirty = true;
    }
}

void TXDesignItem::AttachToPage(TXPageObject* page) {
    // A null page is ignored and the item stays where it was.
    if (!page) return;
    if (m_page && m_page != page) m_page->Unlist(this);
    m_page = page;
    page->AddToLists(this);
    // Every change of the item is reported to the page.
    OnChange = TXNotifyEvent::Bind(page, [page](TXObject*) { page->ItemChanged(); });
    page->FileItem(this);
    m_zoom = page->m_zoom;
    BindGroup();
    m_layoutDirty = true;
    m_dirty = true;
    Changed();
}

void TXDesignItem::BindGroup() {
    TXDGroupItem* group = nullptr;
    // GroupID 0, or no page, means no group: the search is skipped and the item leaves any group
    // it has.
    if (GroupID != 0 && m_page)
        for (int i = 0; i < m_page->ItemCount(); ++i)
            if (auto* g = dynamic_cast<TXDGroupItem*>(m_page->Item(i)); g && g != this && g->GID == GroupID) {
                group = g;
                break;
            }
    if (group == m_group) return;
    if (m_group) m_group->RemoveMember(this);
    // AddMember also removes the item from any other group.
    if (group) group->AddMember(this);
}

bool TXDesignItem::NamesDefault(const std::string& name) const {
    // DefaultName holds one name per line, and a name must match a whole line exactly.
    for (const std::string& line : NameLines(DefaultName))
        if (line == name) return true;
    return false;
}

bool TXDesignItem::NamesData(const std::string& name) const {
    for (const std::string& line : NameLines(DataName))
        if (line == name) return true;
    return false;
}

void TXDesignItem::ApplyDefault(const TXDDefaultItem& def) {
    BeginUpdate();
    // Updates stay paired even when applying throws, and the exception is passed on.
    try {
        ApplyDefaultTo(def, *this);
    } catch (...) {
        EndUpdate();
        throw;
    }
    // Marked dirty even when the default changed nothing through the setters.
    m_dirty = true;
    EndUpdate();
}

void TXDesignItem::ApplyDataDefaults() {
    if (!m_page) return;
    // Each line of DataName is looked up in the page's data defaults; names not found are skipped.
    for (const std::string& line : NameLines(DataName))
        if (TXDDefaultItem* def = m_page->DataDefaults().Find(line)) ApplyDefault(*def);
}

bool TXDesignItem::AssignFrom(const TXObject* source) {
    bool done = TXChangeableObject::AssignFrom(source);
    m_dirty = true;
    m_layoutDirty = true;
    // An assignment can change alignment and anchors, so the item is filed again and the page is
    // laid out anew.
    if (m_page) {
        m_page->FileItem(this);
        m_page->SetNeedsLayout();
    }
    return done;
}

// ---- groups and spacers ----

void TXDGroupItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXDGroupItem> b(p);
    b.Integer("GID", &TXDGroupItem::GID);
}

TXDGroupItem::~TXDGroupItem() {
    // Members lose their group ID as well, so a later BindGroup finds no group for them.
    for (TXDesignItem* m : m_members) {
        m->GroupID = 0;
        m->m_group = nullptr;
    }
}

void TXDGroupItem::AddMember(TXDesignItem* item) {
    // Already a member: nothing changes, so a member never appears twice.
    if (item->m_group == this) return;
    if (item->m_group) item->m_group->RemoveMember(item);
    m_members.push_back(item);
    item->m_group = this;
}

void TXDGroupItem::RemoveMember(TXDesignItem* item) {
    // Removes every occurrence. The back pointer is cleared only when it points to this group.
    std::erase(m_members, item);
    if (item->m_group == this) item->m_group = nullptr;
}

void TXDGroupItem::RebuildMembers() {
    // Starts afresh; any item carrying this GID is then added again. GID 0 leaves the group empty.
    for (TXDesignItem* m : m_members) m->m_group = nullptr;
    m_members.clear();
    if (!m_page || GID == 0) return;
    for (int i = 0; i < m_page->ItemCount(); ++i)
        if (TXDesignItem* it = m_page->Item(i); it != this && it->GroupID == GID) AddMember(it);
}

void TXDSpaceItem::DescribeProperties(TXPropertyList& p) {
    // Spacer items are hidden by default.
    p.OverrideDefault("Visible", int64_t{0});
}

// ---- shadow and border ----

void TXDShadowItem::DescribeProperties(TXPropertyList& p) {
    using D = TXDShadowItem;
    TXPropertyBuilder<D> b(p);
    b.Enum("ShadowStyle", &D::ShadowStyle, ShadowStyleInfo(), ssFlat);
    b.Color("ShadowColor", &D::ShadowColor, 0);
    b.Object("ShadowGradient", &D::ShadowGradient);
    // Shadow offsets are clamped like positions, so they may be negative.
    KeepOffset(b.Integer("ShadowDX", &D::ShadowDX), &D::ShadowDX);
    KeepOffset(b.Integer("ShadowDY", &D::ShadowDY), &D::ShadowDY);
}

void TXDShadowItem::SetIntValue(int index, int32_t value) {
    // Index 50 is ShadowDX and 51 is ShadowDY; other indices go to the base.
    if (index == 50 || index == 51) {
        if (Change(index == 50 ? ShadowDX : ShadowDY, value)) GeometryChanged();
    } else {
        TXDesignItem::SetIntValue(index, value);
    }
}

void TXDShadowItem::SetColorValue(int index, TXColor value) {
    // Colour index 50 is the shadow colour.
    if (index == 50) {
        if (Change(ShadowColor, value)) LookChanged();
    } else {
        TXDesignItem::SetColorValue(index, value);
    }
}

int32_t TXDShadowItem::DecorationWidth() const {
    // The shadow adds the size of its offset in design units, whatever its direction.
    return std::abs(ShadowDX);
}
int32_t TXDShadowItem::DecorationHeight() const {
    return std::abs(ShadowDY);
}
void TXDShadowItem::SetOuterWidth(int32_t w) {
    // Takes a size that includes the decorations and stores the content size, never below 0. For
    // an outer width of 500 with ShadowDX −30 the width is 470; a 20-unit border as well makes it
    // 430.
    SetIntValue(0, std::max(0, w - DecorationWidth()));
}
int32_t TXDShadowItem::GetOuterWidth() const {
    return Width + DecorationWidth();
}
void TXDShadowItem::SetOuterHeight(int32_t h) {
    SetIntValue(1, std::max(0, h - DecorationHeight()));
}
int32_t TXDShadowItem::GetOuterHeight() const {
    return Height + DecorationHeight();
}

void TXDShadowItem::ScaleTo(int dpi, int sourceDpi) {
    // Set before the base ScaleTo, whose CalcSize adds them to the outer size.
    m_shadowX = AtLeastOnePixel(ShadowDX, dpi);
    m_shadowY = AtLeastOnePixel(ShadowDY, dpi);
    TXDesignItem::ScaleTo(dpi, sourceDpi);
}

void TXDShadowItem::CalcSize() {
    TXDesignItem::CalcSize();
    // A blur adds 4 pixels each way, and only when both offsets are non-zero.
    const bool blur = ShadowStyle == ssBlur && m_shadowX != 0 && m_shadowY != 0;
    m_w += std::abs(m_shadowX) + (blur ? 4 : 0);
    m_h += std::abs(m_shadowY) + (blur ? 4 : 0);
}

void TXDBorderItem::DescribeProperties(TXPropertyList& p) {
    using D = TXDBorderItem;
    TXPropertyBuilder<D> b(p);
    b.Enum("BorderStyle", &D::BorderStyle, BorderStyleInfo(), bsFlat);
    b.Color("BgColor", &D::BgColor, 0);
    b.Object("BgGradient", &D::BgGradient);
    b.Enum("ImagePosition", &D::ImagePosition, ImagePositionInfo(), ipColorOnly);
    b.Object("Image", &D::Image);
    b.Color("BorderColor", &D::BorderColor, 0);
    b.Object("BorderGradient", &D::BorderGradient);
    // A border width is kept like a size, never negative.
    KeepSize(b.Integer("BorderWidth", &D::BorderWidth), &D::BorderWidth);
}

void TXDBorderItem::SetIntValue(int index, int32_t value) {
    // Index 100 is BorderWidth, never below 0; anything else goes to the shadow level.
    if (index == 100) {
        if (Change(BorderWidth, std::max(0, value))) GeometryChanged();
    } else {
        TXDShadowItem::SetIntValue(index, value);
    }
}

void TXDBorderItem::SetColorValue(int index, TXColor value) {
    // Colour index 100 is the background and 101 the border colour.
    if (index == 100) {
        if (Change(BgColor, value)) LookChanged();
    } else if (index == 101) {
        if (Change(BorderColor, value)) LookChanged();
    } else {
        TXDShadowItem::SetColorValue(index, value);
    }
}

int32_t TXDBorderItem::DecorationWidth() const {
    // The border counts on both sides.
    return TXDShadowItem::DecorationWidth() + 2 * BorderWidth;
}
int32_t TXDBorderItem::DecorationHeight() const {
    return TXDShadowItem::DecorationHeight() + 2 * BorderWidth;
}

void TXDBorderItem::ScaleTo(int dpi, int sourceDpi) {
    // Painted over a copy of what lies under it: no background colour, a picture with transparency, or a
    // blurred shadow.
    m_needsBackground = BgColor == clNone || Image->HasTransparency() || BlurredShadow();
    // A non-zero border is at least one pixel wide.
    m_borderPx = std::max(0, AtLeastOnePixel(BorderWidth, dpi));
    m_imageW = Image->Width;
    m_imageH = Image->Height;
    if (sourceDpi != 0) {
        // The picture's pixel size is scaled from its source dpi to the target: 300 pixels at 300
        // dpi become 150 at 150 dpi. With a source dpi of 0 the size is used as it is.
        m_imageW = RoundScaled(m_imageW, double(dpi) / sourceDpi);
        m_imageH = RoundScaled(m_imageH, double(dpi) / sourceDpi);
    }
    TXDShadowItem::ScaleTo(dpi, sourceDpi);
}

void TXDBorderItem::Rescale(double fx, double fy) {
    if (fx != 0) {
        // The border and the shadow offsets are scaled before the base rescales the geometry.
        BorderWidth = std::max(0, RoundScaled(BorderWidth, fx));
        ShadowDX = RoundScaled(ShadowDX, fx);
        ShadowDY = RoundScaled(ShadowDY, fx);
    }
    TXDShadowItem::Rescale(fx, fy);
}

void TXDBorderItem::CalcSize() {
    TXDShadowItem::CalcSize();
    // The border is added on both sides, on top of the shadow.
    m_w += 2 * m_borderPx;
    m_h += 2 * m_borderPx;
}

// ---- images ----

void TXDImageItem::DescribeProperties(TXPropertyList& p) {
    using D = TXDImageItem;
    // Image items stretch their picture by default.
    p.OverrideDefault("ImagePosition", int64_t{ipStretch});
    TXPropertyBuilder<D> b(p);
    b.Boolean("AutoSize", &D::AutoSize);
    b.Enum("ImageStyle", &D::ImageStyle, ImageStyleInfo(), isFlat);
    b.Integer("BlendContrast", &D::BlendContrast);
    b.String("Copyright", &D::Copyright);
}

void TXDImageItem::SetAutoSize(bool value) {
    if (!Change(AutoSize, value)) return;
    // Measured before the geometry change is announced, so the new size is laid out.
    MeasureAutoSize();
    GeometryChanged();
}

void TXDImageItem::SetByteValue(int index, uint8_t value) {
    // Byte index 150 is BlendContrast.
    if (index == 150) {
        if (Change(BlendContrast, value)) LookChanged();
    } else {
        TXDBorderItem::SetByteValue(index, value);
    }
}

void TXDImageItem::SetTextValue(int index, const std::string& value) {
    if (index == 150 && Change(Copyright, value)) LookChanged();
}

void TXDImageItem::ScaleTo(int dpi, int sourceDpi) {
    // The emboss depth and the copyright font are known before CalcSize reserves the depth.
    m_embossPx = Embossed() ? (dpi == 0 ? 1 : std::max(1, DesignToPixels(7, dpi))) : 0;
    m_captionPx = dpi == 0 ? 12 : DesignToPixels(25, dpi);
    m_scaleDpi = dpi;
    TXDBorderItem::ScaleTo(dpi, sourceDpi);
    // The embossed styles work on what lies beneath.
    if (Embossed()) m_needsBackground = true;
}

void TXDImageItem::CalcSize() {
    // Auto size: the picture's own size, on paper at 140 pixels to the inch.
    if (AutoSize && Image->Width > 0 && Image->Height > 0) {
        // A 280-pixel picture at 300 dpi becomes 600 pixels. With dpi 0 the picture size already
        // worked out in the border ScaleTo is used.
        m_px.w = m_scaleDpi ? RoundScaled(Image->Width, m_scaleDpi / 140.0) : m_imageW;
        m_px.h = m_scaleDpi ? RoundScaled(Image->Height, m_scaleDpi / 140.0) : m_imageH;
    }
    TXDBorderItem::CalcSize();
    // The emboss is added once on each axis, beyond the border and shadow.
    m_w += m_embossPx;
    m_h += m_embossPx;
}

void TXDImageItem::MeasureAutoSize() {
    if (!AutoSize || Image->Width <= 0 || Image->Height <= 0) return;
    int32_t w = Image->Width, h = Image->Height;
    const int dpi = m_page ? m_page->DPI : 0;
    if (dpi != 0) {  // pixels back to design units
        // Converts back with truncation: 96 pixels at 96 dpi give 2540 units. With no page or dpi
        // 0, the pixel counts are stored as they are.
        w = static_cast<int32_t>(int64_t{w} * 2540 / dpi);
        h = static_cast<int32_t>(int64_t{h} * 2540 / dpi);
    }
    // Goes through the setter, so the geometry change is announced.
    SetIntValue(0, w);
    SetIntValue(1, h);
}

void TXDBgItem::DescribeProperties(TXPropertyList& p) {
    // Background items cover the full page by default, with colour only.
    p.OverrideDefault("FullPage", int64_t{1});
    p.OverrideDefault("ImagePosition", int64_t{ipColorOnly});
}

void TXDBgItem::Paint(TXBitmap& target, const TXRect& rect, int flags) {
    if (!Visible) return;
    // Paints straight onto the target without buffers or blending, at its bounds moved by the
    // rectangle's origin.
    ++m_paintCount;
    PaintFront(target, GetBoundsRect().Offset(rect.Left, rect.Top), flags, KeyColor());
}

TXRect TXDBgItem::GetBoundsRect() const {
    if (!m_page) return TXDImageItem::GetBoundsRect();
    // The whole page when FullPage is set, otherwise the margin rectangle. Without a page it has
    // the item's own bounds.
    return FullPage ? TXRect{0, 0, m_page->PixelWidth(), m_page->PixelHeight()} : m_page->MarginRect();
}

void TXDLiveImageItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXDLiveImageItem> b(p);
    b.Object("Hit", &TXDLiveImageItem::Hit);
}

void TXDLiveImageItem::CollectHits(TXAreaCollection& hits) {
    // An item whose hit is of kind none reports no area.
    if (Hit->Hit() == xhtNone) return;
    auto* area = hits.Add();
    area->Assign(Hit.get());
    // The area is a copy of the item's hit, placed at the item's bounds.
    area->Area = GetBoundsRect();
}

void TXDShapeItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXDShapeItem> b(p);
    b.Enum("ShapeType", &TXDShapeItem::ShapeType, ShapeTypeInfo(), stRectangle);
    // The corner is kept like a size.
    KeepSize(b.Integer("Corner", &TXDShapeItem::Corner), &TXDShapeItem::Corner);
}

void TXDShapeItem::ScaleTo(int dpi, int sourceDpi) {
    TXDBorderItem::ScaleTo(dpi, sourceDpi);
    // The corner is converted after the base, since CalcSize does not use it.
    m_cornerPx = std::max(0, DesignToPixels(Corner, dpi));
}

void TXDShapeItem::Rescale(double fx, double fy) {
    // The corner follows the smaller factor: with fx 2 and fy 0.5 it is halved.
    if (Scaled && fx != 0 && fy != 0) Corner = std::max(0, RoundScaled(Corner, std::min(fx, fy)));
    TXDBorderItem::Rescale(fx, fy);
}

// ---- texts ----

void TXDTextItem::DescribeProperties(TXPropertyList& p) {
    using D = TXDTextItem;
    TXPropertyBuilder<D> b(p);
    b.Boolean("AutoSize", &D::AutoSize);
    b.Float("XTScale", &D::XTScale, 1.0);
    b.Float("YTScale", &D::YTScale, 1.0);
    b.Object("Font", &D::Font);
    b.Color("TextColor", &D::TextColor, 0);
    b.Enum("Alignment", &D::Alignment, AlignmentInfo(), taLeftJustify);
    b.Enum("TextStyle", &D::TextStyle, TextStyleInfo(), tsFlat);
    b.Integer("BlendContrast", &D::BlendContrast);
    b.String("Text", &D::Text);
}

void TXDTextItem::Rescale(double fx, double fy) {
    TXDShadowItem::Rescale(fx, fy);
    // The font size follows the vertical factor and never drops below 1.
    if (fy != 0) Font->Size = std::max(1, RoundScaled(Font->Size, fy));
}

void TXDTextItem::SetAutoSize(bool value) {
    // Turning auto size on or off changes the item's size, so the page is laid out again.
    if (Change(AutoSize, value)) GeometryChanged();
}

void TXDTextItem::SetColorValue(int index, TXColor value) {
    // Colour index 100 is the text colour.
    if (index == 100) {
        if (Change(TextColor, value)) LookChanged();
    } else {
        TXDShadowItem::SetColorValue(index, value);
    }
}

void TXDTextItem::SetByteValue(int index, uint8_t value) {
    // Byte index 100 is BlendContrast.
    if (index == 100) {
        if (Change(BlendContrast, value)) LookChanged();
    } else {
        TXDShadowItem::SetByteValue(index, value);
    }
}

void TXDTextItem::SetTextValue(int index, const std::string& value) {
    // With auto size, a new text can change the size and needs a layout; otherwise only a repaint
    // follows.
    if (index == 100 && Change(Text, value)) AutoSize ? GeometryChanged() : LookChanged();
}

void TXDTextItem::SetFloatValue(int index, float value) {
    if (index == 100 || index == 101) {
        // Index 100 is XTScale and 101 is YTScale, with the same auto-size rule as the text.
        if (Change(index == 100 ? XTScale : YTScale, value)) AutoSize ? GeometryChanged() : LookChanged();
    } else {
        TXDShadowItem::SetFloatValue(index, value);
    }
}

void TXDMonthTextItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXDMonthTextItem> b(p);
    // Month and Year hold the codes that DisplayedMonth reads, not the month shown.
    b.Integer("Month", &TXDMonthTextItem::Month);
    b.Integer("Year", &TXDMonthTextItem::Year);
}

void TXDMonthTextItem::SetIntValue(int index, int32_t value) {
    // Index 150 is Month and 151 is Year. A change also flags the page's data defaults as changed.
    if (index == 150 || index == 151) {
        if (Change(index == 150 ? Month : Year, value)) {
            if (m_page) m_page->DataDefaults().SetChanged(true);
            LookChanged();
        }
    } else {
        TXDTextItem::SetIntValue(index, value);
    }
}

void TXDMonthTextItem::SetShownMonth(int month, int year) {
    // The bitwise or runs both Change calls, so both the month and the year are stored.
    if (Change(m_shownMonth, month) | Change(m_shownYear, year)) m_dirty = true;
}

void TXDMonthTextItem::SetFormat(const TXFormatRecord& format) {
    // The format is copied into the item's own record.
    m_format->Assign(&format);
    m_dirty = true;
}

void TXDMonthTextItem::ApplyDataDefaults() {
    if (!m_page) return;
    // Date is applied before Format, then anything else the item names in DataName.
    for (const char* name : {"Date", "Format"})
        if (TXDDefaultItem* def = m_page->DataDefaults().Find(name)) ApplyDefault(*def);
    TXDTextItem::ApplyDataDefaults();
}

// ---- calendar items ----

void TXDWeekMonthItem::DescribeProperties(TXPropertyList& p) {
    using D = TXDWeekMonthItem;
    TXPropertyBuilder<D> b(p);
    b.Object("CalendarColors", &D::CalendarColors);
    b.Object("Font", &D::Font);
    KeepOffset(b.Integer("DayShadow", &D::DayShadow), &D::DayShadow);
    KeepSize(b.Integer("MonthGrid", &D::MonthGrid), &D::MonthGrid);
    b.Boolean("SkipToday", &D::SkipToday);
    b.Enum("MonthLength", &D::MonthLength, MonthLengthInfo(), mtLong);
    // Days default to a single letter.
    b.Enum("DayLength", &D::DayLength, DayLengthInfo(), dtLetter);
    b.Enum("Look", &D::Look, CalendarLookInfo(), lkClassic);
}

void TXDWeekMonthItem::SetIntValue(int index, int32_t value) {
    if (index == 150 || index == 151) {
        // Index 150 is DayShadow and 151 MonthGrid; other indices go to the border level.
        if (Change(index == 150 ? DayShadow : MonthGrid, value)) LookChanged();
    } else {
        TXDBorderItem::SetIntValue(index, value);
    }
}

void TXDWeekMonthItem::SetBoolValue(int index, bool value) {
    // Bool index 150 is SkipToday.
    if (index == 150) {
        if (Change(SkipToday, value)) LookChanged();
    } else {
        TXDBorderItem::SetBoolValue(index, value);
    }
}

void TXDWeekMonthItem::ScaleTo(int dpi, int sourceDpi) {
    // The calendar colours are updated first, so the base ScaleTo sees them when it decides
    // whether a background is needed.
    FollowCalendarColors();
    m_dayShadowPx = AtLeastOnePixel(DayShadow, dpi);
    m_monthGridPx = std::max(0, AtLeastOnePixel(MonthGrid, dpi));
    // Strokes and shadows grow with the page's lengths like everything else of a rescaled layout.
    if (m_dayShadowPx > 0) m_dayShadowPx = ScaledLength(m_dayShadowPx);
    if (m_monthGridPx > 0) m_monthGridPx = ScaledLength(m_monthGridPx);
    TXDBorderItem::ScaleTo(dpi, sourceDpi);
}

int32_t TXDWeekMonthItem::ScaledLength(double length) const {
    const double scale = m_page ? m_page->LengthScale() : 1.0;
    // At least 1 pixel and at most a million. A length of 2 at scale 1.5 gives 3.
    return std::max<int32_t>(1, static_cast<int32_t>(std::lround(std::min(length * scale, 1e6))));
}

bool TXDWeekMonthItem::IsTransparent() const {
    // Transparent when the whole design is marked transparent or the item has no background
    // colour.
    return (m_page && m_page->TransparentDesign) || BgColor == clNone;
}

void TXDWeekMonthItem::SetFormat(const TXFormatRecord& format) {
    // The format is copied into the item's own record.
    m_format->Assign(&format);
    m_dirty = true;
}

// Each month item owns its live day data.
TXDMonthItem::TXDMonthItem() : m_live(MakeOwned<TXDMonthLive>()) {}
TXDMonthItem::~TXDMonthItem() = default;

void TXDMonthItem::DescribeProperties(TXPropertyList& p) {
    using D = TXDMonthItem;
    TXPropertyBuilder<D> b(p);
    b.Enum("MonthType", &D::MonthType, MonthTypeInfo(), mtBox);
    b.Integer("Month", &D::Month);
    b.Integer("Year", &D::Year);
    // DatePos defaults to 5 and DaySpace to 2.
    b.Integer("DatePos", &D::DatePos, 5);
    KeepSize(b.Integer("DaySpace", &D::DaySpace, 2), &D::DaySpace);
    b.Boolean("SixWeeks", &D::SixWeeks);
}

void TXDMonthItem::SetIntValue(int index, int32_t value) {
    // Indices 200 .. 203 are Month, Year, DatePos and DaySpace. Only Month and Year flag the data
    // defaults as changed.
    int32_t* fields[] = {&Month, &Year, &DatePos, &DaySpace};
    if (index >= 200 && index <= 203) {
        if (Change(*fields[index - 200], value)) {
            if (index <= 201 && m_page) m_page->DataDefaults().SetChanged(true);
            LookChanged();
        }
    } else {
        TXDWeekMonthItem::SetIntValue(index, value);
    }
}

void TXDMonthItem::SetShownMonth(int month, int year) {
    // Both values are always stored, as in the month text item.
    if (Change(m_shownMonth, month) | Change(m_shownYear, year)) m_dirty = true;
}

void TXDMonthItem::UpdateIconRows() {
    // A cell shows at most two pictures, and none when the page leaves pictures out.
    m_iconRows = (!m_page || m_page->ShowPictures) ? std::min(m_live->MaxAreas(), 2) : 0;
}

void TXDMonthItem::ApplyDataDefaults() {
    if (!m_page) return;
    // The live days are cleared first, with the default day image, so days from an earlier month
    // leave nothing behind.
    m_live->Clear(DefaultDayImage());
    for (const char* name : {"Date", "Format", "VCalendar"})
        if (TXDDefaultItem* def = m_page->DataDefaults().Find(name)) ApplyDefault(*def);
    // Counted after the VCalendar default has filled the picture areas.
    UpdateIconRows();
    TXDWeekMonthItem::ApplyDataDefaults();
}

// Each schedule item owns its live calendar data.
TXDCustomVScheduleItem::TXDCustomVScheduleItem() : m_live(MakeOwned<TXVCalendarLive>()) {}
TXDCustomVScheduleItem::~TXDCustomVScheduleItem() = default;

void TXDCustomVScheduleItem::DescribeProperties(TXPropertyList& p) {
    using D = TXDCustomVScheduleItem;
    TXPropertyBuilder<D> b(p);
    b.Enum("VScheduleType", &D::VScheduleType, VScheduleTypeInfo(), vstBox);
    b.Set("VScheduleParts", &D::VScheduleParts, VSchedulePartInfo(),
          static_cast<uint8_t>((1 << vspQNote) | (1 << vspJournals)));
    b.Integer("WDay", &D::WDay);
    b.Integer("NotesAlpha", &D::NotesAlpha, 255);
    b.Boolean("PaintEmpty", &D::PaintEmpty);
}

void TXDCustomVScheduleItem::SetIntValue(int index, int32_t value) {
    // Int index 200 is WDay, and a change flags the data defaults as changed.
    if (index == 200) {
        if (Change(WDay, value)) {
            if (m_page) m_page->DataDefaults().SetChanged(true);
            LookChanged();
        }
    } else {
        TXDWeekMonthItem::SetIntValue(index, value);
    }
}

void TXDCustomVScheduleItem::SetByteValue(int index, uint8_t value) {
    // Byte index 200 is NotesAlpha.
    if (index == 200) {
        if (Change(NotesAlpha, value)) LookChanged();
    } else {
        TXDWeekMonthItem::SetByteValue(index, value);
    }
}

void TXDCustomVScheduleItem::SetBoolValue(int index, bool value) {
    // Bool index 200 is PaintEmpty.
    if (index == 200) {
        if (Change(PaintEmpty, value)) LookChanged();
    } else {
        TXDWeekMonthItem::SetBoolValue(index, value);
    }
}

void TXDCustomVScheduleItem::ComputeFirstShownDay() {
    // Today by the local clock, cut to a whole day, unless a Date default with a non-zero year
    // gives the day.
    TXDateTime today = std::floor(TXSystemTimeSource::Instance().LocalNow());
    if (m_page)
        if (auto* date = dynamic_cast<TXDDefaultDate*>(m_page->DataDefaults().Find("Date"));
            date && date->Year)
            today = EncodeDate(date->Year, date->Month, date->Day);
    int32_t day = static_cast<int32_t>(today);
    // Only the single-journal part moves the first day, and only for WDay 1 .. 7.
    if ((VScheduleParts & (1 << vspJournal)) && WDay >= 1 && WDay <= 7) {
        // DayOfWeek counts Sunday as 1, so Sunday maps to 7 and Monday to 1.
        const int iso = (DayOfWeek(today) + 5) % 7 + 1;  // Monday 1 .. Sunday 7
        if (iso == 7) {
            // On a Sunday the days 1..6 count from the following Monday; 7 is today.
            day = WDay == 7 ? day : day + WDay;
        } else {
            const int32_t monday = day - (iso - 1);
            // WDay 1 .. 6 picks that weekday of the current week, counted from its Monday; 7 is
            // the Sunday before that Monday. On a Wednesday with WDay 5, the day is that week's
            // Friday.
            day = WDay == 7 ? monday - 1 : monday + WDay - 1;
        }
    }
    m_firstDay = day;
}

void TXDCustomVScheduleItem::ApplyDataDefaults() {
    if (!m_page) return;
    // Runs first, because the VCalendar default then loads months from the item's first shown day.
    ComputeFirstShownDay();
    m_live->Clear();
    for (const char* name : {"Date", "Format", "VCalendar"})
        if (TXDDefaultItem* def = m_page->DataDefaults().Find(name)) ApplyDefault(*def);
    TXDWeekMonthItem::ApplyDataDefaults();
}

void TXDCustomVScheduleItem::CollectHits(TXAreaCollection& hits) {
    // All the hit areas of the live calendar, starting from index 0.
    m_live->ExportHits(0, hits);
}

void TXDRichTextItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXDRichTextItem> b(p);
    b.String("Text", &TXDRichTextItem::Text);
}

void TXDRichTextItem::SetTextValue(int index, const std::string& value) {
    // Text index 150 is the rich text.
    if (index == 150 && Change(Text, value)) LookChanged();
}

}  // namespace vx
