// Fitting a catalogue to this program and this screen, and grouping it for display.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "vexa/net/XToc.h"

namespace vx {

// A dotted version of four parts; missing or unreadable parts are 0.
using TXTocVersion = std::array<int64_t, 4>;
TXTocVersion ParseTocVersion(const std::string& text);

// Removes every item named "update" that does not apply to the program's version: with "fversion" or
// "tversion" in its TocData the version must lie in that range (an empty bound is open); otherwise, with
// "version", the item goes when the program's version is at least that. The third part of every bound is
// taken from the program's version.
void FitTocToProgram(TXTocCollection& toc, const std::string& programVersion);

// Keeps, per item, the one screen-marked download action made for the screen: of the actions whose localized
// ActionData has a positive "scrr", the first (in list order) with the screen's ratio digit and a "scr" size
// of at least the screen's; else the first with such a size; else the first action. The other marked actions
// are deleted and the chosen one moves to the front.
void FitTocToScreen(TXTocCollection& toc, int32_t width, int32_t height, uint32_t lgId = 9);

// Takes the group definitions (GroupName "group") out of the items into Groups (their date and caption),
// sorts the items newest first and applies the hidden names. Grouped: every visible item goes into the group
// its GroupName names (a group is made, captioned with the name, for a name no definition gives); empty
// groups are dropped; groups newest first. Not grouped: one group without a name holds every visible item.
void GroupToc(TXTocCollection& toc, TXTocGroupCollection& groups, bool grouped);

}  // namespace vx
