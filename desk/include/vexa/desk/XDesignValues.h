// What the controls of the design dialog show for a stored setting and what they store for a position: the
// track bars of month-name visibility, background, notes and icon transparency (0 … 25 in steps of ten), the
// icon size, image position and change frequency lines, and the check states of the photo images page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vexa/settings/XFotoDeskIni.h"

namespace vx {
class TXPageObject;
class TXTemplatesBox;
}  // namespace vx

namespace vx::design_values {

inline constexpr int kTrackMax = 25;
inline constexpr int kIconTrackMin = 5;

// Month-name visibility: BlendContrast div 10 (25 above 250); position 25 stores 255.
int ContrastPosition(uint8_t blendContrast);
uint8_t ContrastOfPosition(int position);

// Background and notes transparency: (255 − alpha) div 10; position 25 stores 0 (fully transparent).
int TransparencyPosition(uint8_t alpha);
uint8_t AlphaOfTransparency(int position);

// Icon transparency (positions 5 … 25): IconAlpha div 10; position 25 stores 255, nothing below 50.
int IconAlphaPosition(uint8_t iconAlpha);
uint8_t IconAlphaOfPosition(int position);

// Icon size lines: 0 large (48), 1 medium (32), 2 small (24); any other size shows line 1, any other line
// stores 32.
int IconSizeLine(int32_t iconSize);
int32_t IconSizeOfLine(int line);

// Image position lines 0 … 7 for ipCustom … ipColorOnly.
int ImagePositionLine(TXImagePosition position);
TXImagePosition ImagePositionOfLine(int line);

// Photo change lines 0 … 7: monthly, weekly, daily, hourly, every 30, 15, 10 and 5 minutes.
int FrequencyLine(TXFotoChangeFrequency frequency);
TXFotoChangeFrequency FrequencyOfLine(int line);

// Leading lines 0 … 4 (very tight … very loose).
int LeadingLine(int32_t daySpace);

// The thumbnail sizes of the photo images page in pixels.
struct TXThnExtent {
    int Width, Height;
};
TXThnExtent ThumbnailExtent(TXThnSize size);

// The check states of one pack's group on the photo images page.
struct TXPackChecks {
    std::string Pack;  // the pack's identifier (its ID, else its name)
    bool Checked = true, Collapsed = false;
    std::vector<std::pair<std::string, bool>> Photos;  // "pack!photo" and whether it is checked
};
// Writes the page's check states into the monitor's settings (all monitors for −1): the unchecked and the
// collapsed packs, and for each photo whether it is hidden on the monitor (monitors beyond the eighth are
// not recorded). Nothing happens for a monitor the settings do not hold.
void CaptureChecks(TXFotoDeskIniObject& desktop, int monitor, const std::vector<TXPackChecks>& groups);
// Whether the photo is hidden on the monitor, and whether its pack is checked and expanded there.
bool PhotoHidden(const TXFotoDeskIniObject& desktop, int monitor, const std::string& photo);
bool PackChecked(const TXFotoPackIniObject& fotoPack, const std::string& pack);
bool PackCollapsed(const TXFotoPackIniObject& fotoPack, const std::string& pack);

// What a wallpaper layout shows, read from its page: how many months, where its month sits (the item
// "Month", else the first month), how it looks and which notes it lists.
enum class TXLayoutPlace {
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    AlongTop,
    AlongBottom,
    AlongLeft,
    AlongRight,
    Middle
};
enum class TXLayoutNotes { None, Journal, NotesAndJournal };
struct TXLayoutTraits {
    int Months = 0;
    TXLayoutPlace Place = TXLayoutPlace::Middle;
    bool Bold = false, Large = false, DayNames = false;  // DayNames: weekdays written out, not one letter
    TXLayoutNotes Notes = TXLayoutNotes::None;
    friend bool operator==(const TXLayoutTraits&, const TXLayoutTraits&) = default;
};
TXLayoutTraits LayoutTraits(const TXPageObject& page);
// The caption of a layout in the current language: "1 month · bottom right", and on a second line what sets
// it apart ("bold · with journal"); empty for a page without a month.
std::string LayoutCaption(const TXLayoutTraits& traits);
// The captions of the box's layouts in order; a layout that cannot be read, or shows no month, is called by
// its name, and a caption that an earlier layout has already is numbered (" (2)").
std::vector<std::string> LayoutCaptions(const TXTemplatesBox& layouts);

}  // namespace vx::design_values
