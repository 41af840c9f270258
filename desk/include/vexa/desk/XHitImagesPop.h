// Where the pop-up of an area with several pictures goes (a day with more pictures than its cell shows): by
// the pointer, inside the work area of the monitor under it.
#pragma once

#include <vector>

#include "vexa/core/XGeometry.h"

namespace vx {

struct TXMonitorArea {
    TXRect Bounds, WorkArea;
};

// The pop-up's top-left corner for the pointer at Cursor (all in one coordinate space): 8 pixels above and
// left of the pointer, so that the pointer is over the pop-up. Where the pop-up would cross the right or the
// bottom edge of the work area of the monitor under the pointer (the nearest monitor when the pointer is on
// none, a panel for instance), it opens to the pointer's other side; then it is kept inside that work area on
// all four sides, never reaching onto a neighbouring monitor (one larger than the area starts at its left or
// top edge). Without monitors the corner is by the pointer.
TXPoint PlaceHitImagesPop(TXPoint cursor, TXSize size, const std::vector<TXMonitorArea>& monitors);

// The side of a picture in the pop-up: 24 pixels at 96 dots per inch.
int HitImagesPopPictureSize(int dpi);

}  // namespace vx
