/*
 * Translates stored desk settings to and from the positions of settings-page controls (track bars,
 * list lines, thumbnail sizes), records which packs and photos each monitor has checked or
 * collapsed, and describes a layout in words. The track-bar pairs invert each other on the
 * positions they produce, and the last position stands for the extreme value (255 or 0).
 * CaptureChecks writes the sorted group lists and the per-monitor hidden bits, which PackChecked,
 * PackCollapsed and PhotoHidden later read. LayoutTraits reads a page's month and schedule items.
 * LayoutCaption turns those traits into text, and LayoutCaptions does this for a whole template
 * box, numbering repeats.
 */
#include "vexa/desk/XDesignValues.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "vexa/design/XDesignItems.h"
#include "vexa/design/XPage.h"
#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"
#include "vexa/storage/XStreamObjects.h"

namespace vx::design_values {

namespace {
int Clamp(int v, int lo, int hi) {
    return std::clamp(v, lo, hi);
}
}  // namespace

// Values above 250 take the last position, so that 255 survives a trip through ContrastOfPosition.
// Other values lose their last digit, so 120 and 129 both give 12.
int ContrastPosition(uint8_t blendContrast) {
    return blendContrast > 250 ? kTrackMax : blendContrast / 10;
}

// Out-of-range positions are clamped first. The last position gives a full 255 rather than ten
// times the position; position 12 gives 120.
uint8_t ContrastOfPosition(int position) {
    position = Clamp(position, 0, kTrackMax);
    return position == kTrackMax ? 255 : static_cast<uint8_t>(10 * position);
}

// The slider runs against alpha: opaque 255 is position 0, and alpha 225 gives (255 - 225) / 10 =
// 3.
int TransparencyPosition(uint8_t alpha) {
    return Clamp((255 - alpha) / 10, 0, kTrackMax);
}

// This inverts TransparencyPosition: position 3 gives 225, and the last position gives 0, full
// transparency.
uint8_t AlphaOfTransparency(int position) {
    position = Clamp(position, 0, kTrackMax);
    return position == kTrackMax ? 0 : static_cast<uint8_t>(255 - 10 * position);
}

// The position is kept at or above kIconTrackMin. An alpha of 200 gives 20 when that lies in the
// track's range.
int IconAlphaPosition(uint8_t iconAlpha) {
    return Clamp(iconAlpha / 10, kIconTrackMin, kTrackMax);
}

uint8_t IconAlphaOfPosition(int position) {
    position = Clamp(position, kIconTrackMin, kTrackMax);
    return position == kTrackMax ? 255 : static_cast<uint8_t>(10 * position);
}

// The list lines are 48, 32 and 24 from the top. Any size other than 48 or 24 shows on the 32
// line.
int IconSizeLine(int32_t iconSize) {
    return iconSize == 48 ? 0 : iconSize == 24 ? 2 : 1;
}

// This inverts IconSizeLine; any other line gives 32.
int32_t IconSizeOfLine(int line) {
    return line == 0 ? 48 : line == 2 ? 24 : 32;
}

int ImagePositionLine(TXImagePosition position) {
    return Clamp(static_cast<int>(position) - 1, 0, 7);
}

TXImagePosition ImagePositionOfLine(int line) {
    return static_cast<TXImagePosition>(Clamp(line, 0, 7) + 1);
}

int FrequencyLine(TXFotoChangeFrequency frequency) {
    // A custom interval (not offered by the page) shows as daily.
    return frequency <= wf5min ? static_cast<int>(frequency) : static_cast<int>(wfDaily);
}

// Lines map straight to the enum's values 0..7. Out-of-range lines clamp to the ends.
TXFotoChangeFrequency FrequencyOfLine(int line) {
    return static_cast<TXFotoChangeFrequency>(Clamp(line, 0, 7));
}

// Day spacing beyond the list's five lines shows on the last line, and a negative value on the
// first.
int LeadingLine(int32_t daySpace) {
    return Clamp(daySpace, 0, 4);
}

// Small and large have fixed extents. Every other size, unknown values included, gets the medium
// 128 × 85.
TXThnExtent ThumbnailExtent(TXThnSize size) {
    switch (size) {
        case thnSmall:
            return {96, 64};
        case thnLarge:
            return {192, 128};
        default:
            return {128, 85};
    }
}

namespace {
// Keeps the list sorted and free of duplicates, which the binary searches in PackChecked and
// PackCollapsed need.
void AddSorted(TXStrings& list, const std::string& name) {
    auto at = std::lower_bound(list.begin(), list.end(), name);
    if (at == list.end() || *at != name) list.insert(at, name);
}

TXFotoDeskIniItem* FotoItem(const TXFotoDeskIniObject& desktop, const std::string& photo) {
    return desktop.Fotos.FindByName(photo);
}
}  // namespace

// A negative monitor applies the checks to every monitor. Each monitor's group lists are rebuilt
// from scratch. Photo checks only set or clear that monitor's bit in the shared per-photo Hidden
// byte, so the bits of other monitors stay as they were.
void CaptureChecks(TXFotoDeskIniObject& desktop, int monitor, const std::vector<TXPackChecks>& groups) {
    const int first = monitor < 0 ? 0 : monitor;
    const int last = monitor < 0 ? desktop.Monitors.Count() - 1 : monitor;
    for (int m = first; m <= last && m < desktop.Monitors.Count(); ++m) {
        TXFotoPackIniObject& fp = *desktop.Monitors.Item(m)->FotoPack;
        fp.UnCheckedGroups.clear();
        fp.ClosedGroups.clear();
        for (const TXPackChecks& g : groups) {
            if (!g.Checked) AddSorted(fp.UnCheckedGroups, g.Pack);
            if (g.Collapsed) AddSorted(fp.ClosedGroups, g.Pack);
            // Hidden keeps one bit per monitor in a byte, so monitors 8 and up keep only the pack
            // lists.
            if (m >= 8) continue;
            const uint8_t bit = static_cast<uint8_t>(1u << m);
            for (const auto& [photo, checked] : g.Photos) {
                TXFotoDeskIniItem* item = FotoItem(desktop, photo);
                // An unchecked photo gets a settings item if it has none. A checked photo without
                // an item is left alone, because no item already reads as shown (see PhotoHidden).
                if (!checked) {
                    if (!item) {
                        item = desktop.Fotos.Add();
                        item->SetName(photo);
                    }
                    item->Hidden |= bit;
                } else if (item) {
                    item->Hidden &= static_cast<uint8_t>(~bit);
                }
            }
        }
    }
}

// Mirrors CaptureChecks: a monitor outside the byte's eight bits, or a photo without an item, is
// never hidden.
bool PhotoHidden(const TXFotoDeskIniObject& desktop, int monitor, const std::string& photo) {
    if (monitor < 0 || monitor >= 8) return false;
    const TXFotoDeskIniItem* item = FotoItem(desktop, photo);
    return item && (item->Hidden & (1u << monitor)) != 0;
}

// A pack counts as checked unless it is listed. The list must be sorted, as AddSorted keeps it.
bool PackChecked(const TXFotoPackIniObject& fotoPack, const std::string& pack) {
    return !std::binary_search(fotoPack.UnCheckedGroups.begin(), fotoPack.UnCheckedGroups.end(), pack);
}

bool PackCollapsed(const TXFotoPackIniObject& fotoPack, const std::string& pack) {
    return std::binary_search(fotoPack.ClosedGroups.begin(), fotoPack.ClosedGroups.end(), pack);
}

// Describes the item named "Month", or else the first month item. Months still counts all the
// month items, and Notes is the greatest kind found over all schedules.
TXLayoutTraits LayoutTraits(const TXPageObject& page) {
    TXLayoutTraits t;
    const TXDMonthItem* month = nullptr;
    for (int i = 0; i < page.ItemCount(); ++i) {
        const TXDesignItem* item = page.Item(i);
        if (const auto* m = dynamic_cast<const TXDMonthItem*>(item)) {
            ++t.Months;
            if (!month || m->Name() == "Month") month = m;
        } else if (const auto* s = dynamic_cast<const TXDCustomVScheduleItem*>(item)) {
            const TXLayoutNotes notes =
                s->VScheduleParts & (1 << vspQNote) ? TXLayoutNotes::NotesAndJournal : TXLayoutNotes::Journal;
            t.Notes = std::max(t.Notes, notes);
        }
    }
    // Without a month only the schedule notes are known, and place, boldness and size keep their
    // defaults.
    if (!month) return t;
    t.Bold = month->Font->Style & (1u << fsBold);
    t.DayNames = month->DayLength != dtLetter;
    // Its place by the edges it is held to; a free item by where its middle lies.
    const bool left = month->AlLTo >= 0, right = month->AlRTo >= 0, top = month->AlTTo >= 0,
               bottom = month->AlBTo >= 0;
    // An item held to one side only lies on that side. If it is held to both sides or to neither,
    // its middle decides: on a page 1000 wide, Left 100 and Width 300 give 500 < 1000, so the item
    // is west.
    const bool west = left && !right   ? true
                      : right && !left ? false
                                       : 2 * month->Left + month->Width < page.Width;
    const bool north = top && !bottom   ? true
                       : bottom && !top ? false
                                        : 2 * month->Top + month->Height < page.Height;
    // An item held left and right but not top and bottom is a row along the top or the bottom, and
    // the reverse gives a column. Middle example: page 1200 wide, Left 500, Width 400 gives |1400
    // - 1200| × 3 = 600 < 1200.
    if (left && right && !(top && bottom))
        t.Place = north ? TXLayoutPlace::AlongTop : TXLayoutPlace::AlongBottom;
    else if (top && bottom && !(left && right))
        t.Place = west ? TXLayoutPlace::AlongLeft : TXLayoutPlace::AlongRight;
    else if (!left && !right && !top && !bottom &&
             std::abs(2 * month->Left + month->Width - page.Width) * 3 < page.Width &&
             std::abs(2 * month->Top + month->Height - page.Height) * 3 < page.Height)
        t.Place = TXLayoutPlace::Middle;  // a free month whose middle is in the page's middle third
    else
        t.Place = north ? (west ? TXLayoutPlace::TopLeft : TXLayoutPlace::TopRight)
                        : (west ? TXLayoutPlace::BottomLeft : TXLayoutPlace::BottomRight);
    // A month apart (not a row or column along an edge) that takes a third of the page's width or more.
    t.Large = t.Place != TXLayoutPlace::AlongTop && t.Place != TXLayoutPlace::AlongBottom &&
              t.Place != TXLayoutPlace::AlongLeft && t.Place != TXLayoutPlace::AlongRight && page.Width > 0 &&
              3 * month->Width >= page.Width;
    return t;
}

// With no month there is no caption, and LayoutCaptions then uses the template's name. The text is
// the month count and the place joined by a middle dot. The marks follow on a second line, joined
// the same way.
std::string LayoutCaption(const TXLayoutTraits& t) {
    if (t.Months <= 0) return {};
    const TXLg& lg = TXLg::Current();
    static const std::map<TXLayoutPlace, uint32_t> places = {
        {TXLayoutPlace::TopLeft, txt::LayoutTopLeft},
        {TXLayoutPlace::TopRight, txt::LayoutTopRight},
        {TXLayoutPlace::BottomLeft, txt::LayoutBottomLeft},
        {TXLayoutPlace::BottomRight, txt::LayoutBottomRight},
        {TXLayoutPlace::AlongTop, txt::LayoutAlongTop},
        {TXLayoutPlace::AlongBottom, txt::LayoutAlongBottom},
        {TXLayoutPlace::AlongLeft, txt::LayoutAlongLeft},
        {TXLayoutPlace::AlongRight, txt::LayoutAlongRight},
        {TXLayoutPlace::Middle, txt::LayoutMiddle}};
    const std::string dot = " \u00B7 ";
    std::string out =
        t.Months == 1 ? lg.Text(txt::LayoutOneMonth) : lg.Text(txt::LayoutMonths, std::to_string(t.Months));
    out += dot + lg.Text(places.at(t.Place));
    std::vector<std::string> marks;
    if (t.Large) marks.push_back(lg.Text(txt::LayoutLarge));
    if (t.Bold) marks.push_back(lg.Text(txt::LayoutBold));
    if (t.DayNames) marks.push_back(lg.Text(txt::LayoutDayNames));
    if (t.Notes == TXLayoutNotes::Journal) marks.push_back(lg.Text(txt::LayoutWithJournal));
    if (t.Notes == TXLayoutNotes::NotesAndJournal) marks.push_back(lg.Text(txt::LayoutWithNotes));
    for (size_t i = 0; i < marks.size(); ++i) out += (i == 0 ? "\n" : dot) + marks[i];
    return out;
}

// Gives one caption per template, in box order, so the indexes match the box's items.
std::vector<std::string> LayoutCaptions(const TXTemplatesBox& layouts) {
    std::vector<std::string> out;
    std::map<std::string, int> seen;
    for (int i = 0; i < layouts.Items.Count(); ++i) {
        const auto* item = static_cast<const TXTemplateItem*>(layouts.Items.Item(i));
        auto page = MakeOwned<TXPageObject>();
        std::string caption;
        if (LoadDesignText(item->TemplateData().Bytes(), *page)) caption = LayoutCaption(LayoutTraits(*page));
        // A template that cannot be read, or that has no month, is captioned by its name.
        if (caption.empty()) caption = item->GetName();
        // Repeated captions get a counter from the second one on: three equal captions read X, X
        // (2), X (3).
        const int n = ++seen[caption];
        out.push_back(n == 1 ? caption : caption + " (" + std::to_string(n) + ")");
    }
    return out;
}

}  // namespace vx::design_values
