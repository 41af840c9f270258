// The desk controls: the command icons added to every wallpaper page in a row at the "ControlSpacer" item,
// and the icons themselves, painted at the size they are shown (24, 32 or 48 pixels) in the program icon's
// colours.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vexa/design/XPage.h"
#include "vexa/media/XBitmap.h"

namespace vx {

class TXFotoDeskIconIniObject;
class TXFotoPack;

// How icons of a size sit in their row: the space after each icon, and how much further from the bottom
// anchor each is (small icons sit centred on the 32-pixel row, 48-pixel ones reach 2 pixels below it).
struct TXControlSpacing {
    int Gap = 4;
    int BottomShift = 0;
};
TXControlSpacing ControlSpacing(int iconSize);

// One command offered as an icon: its name (the command), its caption (the tooltip) and its arguments.
struct TXDeskControl {
    std::string Name, Caption, Args;
    TXHitType Hit = xhtCustom;
};

// The desk's commands offered as icons, in order, with the numbers of their captions in the language files
// (without the radio and the two controls a photo may offer).
const std::vector<std::pair<std::string, uint32_t>>& DeskControlTexts();

// What a monitor's photo offers the controls shown only with it, and whether a radio is there.
struct TXDeskControlOffer {
    std::string HomeAddress;     // "active_home": the web page the photo's pack names (http or https)
    std::string CopyrightPhoto;  // "copyright": the photo ("pack!photo") when it has copyright information
    bool Radio = false;          // "radio", after "dpr"
    friend bool operator==(const TXDeskControlOffer&, const TXDeskControlOffer&) = default;
};
// What the current photo of a loaded pack offers, in the language LgId: its home address is the photo's web
// page in that language (a safe web address only); its copyright information is a copyright line, an author
// or a licence text.
TXDeskControlOffer DeskControlOffer(const TXFotoPack* pack, const std::string& photo, uint32_t lgId);

// The controls with their captions in the current language, in order: the desk's own, "radio" after "dpr"
// when there is one, then "active_home" (a web hit carrying the address) and "copyright" (the photo as its
// argument) when offered.
std::vector<TXDeskControl> DeskControls(const TXDeskControlOffer& offer = {});

// Adds an item "Control" per shown control to the page, in order, anchored as the page's "ControlSpacer"
// and placed one after another from its anchored side; the spacer gets the row's size (visible only with at
// least one icon) and "VideoSpacer" its height. A control whose desk icon setting is not Visible is left
// out. Returns the number of icons added; 0 when the page has no "ControlSpacer".
int AddControls(TXPageObject& page, const TXFotoDeskIconIniObject& icons,
                const std::vector<TXDeskControl>& controls);

// Moves the row of "Control" items off the page's other items (a calendar in the same corner): up, when the
// row hangs from the bottom, else down, until nothing else is under it. Lays the page out.
void KeepControlsClear(TXPageObject& page);

// The icon of a desk command at Size × Size pixels, 32 bits with alpha; false for a name without an icon.
bool PaintDeskIcon(const std::string& command, int size, TXBitmap& out);

}  // namespace vx
