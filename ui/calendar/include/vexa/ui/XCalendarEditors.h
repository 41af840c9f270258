// The calendar windows on Qt Widgets: the rich-text editor frame with its formatting bar, the tree of pages
// or holidays, the holiday frame, the holidays page (a widget that a window or the settings dialog hosts),
// and the quick-note, journal and holidays windows. What they edit goes through the data gear
// (vexa/calendar/XVDataGears.h); they only show and ask.
#pragma once

#include "vexa/ui/XCalendarDialogs.h"
#include "vexa/ui/XRichEditorFrame.h"
#include "vexa/ui/XVHolidayFrame.h"
#include "vexa/ui/XVTreeWidget.h"
