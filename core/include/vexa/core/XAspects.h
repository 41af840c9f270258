// The aspect tree: an aspect's class names the event, its fields are the event's data.
#pragma once

#include <cstdint>
#include <string>

#include "vexa/core/XErrors.h"
#include "vexa/core/XObject.h"

namespace vx {

// Every event class in the tree derives from this root; it carries no data itself, so an event
// with data declares its own fields, as the classes below do.
class TXCustomAspect : public TXObject {
    VX_CLASS(TXCustomAspect, TXObject)
};

// Marks observer entries removed during a delivery; no aspect derives from it.
class TXDeletedObserverAspect : public TXCustomAspect {
    VX_CLASS(TXDeletedObserverAspect, TXCustomAspect)
};

// Declares an aspect class with no fields of its own, only its class identity through VX_CLASS;
// the expansion already ends with the class's semicolon, so uses need none.
#define VX_ASPECT(Cls, Base)  \
    class Cls : public Base { \
        VX_CLASS(Cls, Base)   \
    };

// The application service's message hook raises this for a posted activation request whose first
// parameter is 2.
VX_ASPECT(TXAppTerminateAspect, TXCustomAspect)
VX_ASPECT(TXAppTerminatedAspect, TXCustomAspect)

class TXAppCustomActivateAspect : public TXCustomAspect {
    // Raised by the same hook for first parameter 0, and TXAppOpenAspect for 1.
    VX_CLASS(TXAppCustomActivateAspect, TXCustomAspect)
public:
    // Code defaults to 0 when the aspect is raised without an argument.
    explicit TXAppCustomActivateAspect(int32_t code = 0) : Code(code) {}
    int32_t Code;
};

class TXAppOpenAspect : public TXCustomAspect {
    VX_CLASS(TXAppOpenAspect, TXCustomAspect)
public:
    explicit TXAppOpenAspect(int32_t code = 0) : Code(code) {}
    int32_t Code;
};

// Base of TXDestroyingAspect, so state events can be grouped under one class.
VX_ASPECT(TXObjectStateAspect, TXCustomAspect)
VX_ASPECT(TXDestroyingAspect, TXObjectStateAspect)
VX_ASPECT(TXSystemAspect, TXCustomAspect)
VX_ASPECT(TXSystemTimeChangedAspect, TXSystemAspect)
VX_ASPECT(TXTimeAspect, TXCustomAspect)

class TXTimeExactMinuteAspect : public TXTimeAspect {
    VX_CLASS(TXTimeExactMinuteAspect, TXTimeAspect)
public:
    // MinuteOfDay counts minutes since midnight as the clock computes it, Hour * 60 + Minute:
    // 14:05 gives 845, and the largest, 1439, fits in 16 bits.
    TXTimeExactMinuteAspect(double dateTime = 0, uint16_t minuteOfDay = 0)
        : DateTime(dateTime), MinuteOfDay(minuteOfDay) {}
    double DateTime;
    uint16_t MinuteOfDay;
};

VX_ASPECT(TXTimeMinuteAspect, TXTimeAspect)
VX_ASPECT(TXTimeHourAspect, TXTimeAspect)
VX_ASPECT(TXTimeDayAspect, TXTimeAspect)
VX_ASPECT(TXTimeChangedAspect, TXTimeAspect)

class TXTimeTickAspect : public TXTimeAspect {
    VX_CLASS(TXTimeTickAspect, TXTimeAspect)
public:
    explicit TXTimeTickAspect(bool phase = false) : Phase(phase) {}
    bool Phase;
};

// Unlike TXActionAspect it has a Result field, which starts at 0 and stays 0 unless something that
// receives the aspect writes it.
class TXRequestActionAspect : public TXCustomAspect {
    VX_CLASS(TXRequestActionAspect, TXCustomAspect)
public:
    TXRequestActionAspect(int32_t action = 0, int32_t argument = 0) : Action(action), Argument(argument) {}
    int32_t Action;
    int32_t Argument;
    int32_t Result = 0;
};

class TXActionAspect : public TXCustomAspect {
    VX_CLASS(TXActionAspect, TXCustomAspect)
public:
    TXActionAspect(int32_t action = 0, int32_t argument = 0) : Action(action), Argument(argument) {}
    int32_t Action;
    int32_t Argument;
};

// Base of the size, move, show, hide and focus aspects; the settings object raises it at the end
// of each outermost update bracket.
VX_ASPECT(TXChangedAspect, TXCustomAspect)
VX_ASPECT(TXSizeChangedAspect, TXChangedAspect)
VX_ASPECT(TXMovingAspect, TXChangedAspect)
VX_ASPECT(TXMovedAspect, TXChangedAspect)
VX_ASPECT(TXShownAspect, TXChangedAspect)
VX_ASPECT(TXHiddenAspect, TXChangedAspect)
VX_ASPECT(TXFocusChangedAspect, TXChangedAspect)
VX_ASPECT(TXOperationAspect, TXCustomAspect)

class TXCustomOperationTerminatedAspect : public TXOperationAspect {
    VX_CLASS(TXCustomOperationTerminatedAspect, TXOperationAspect)
public:
    // Both arguments are taken by value and moved into the fields, so a caller passing temporaries
    // causes no extra copy.
    TXCustomOperationTerminatedAspect(std::string operation = {}, TXErrorData error = {})
        : Operation(std::move(operation)), Error(std::move(error)) {}
    std::string Operation;
    TXErrorData Error;
};

class TXOperationTerminatedAspect : public TXCustomOperationTerminatedAspect {
    // Adds no fields; only its class differs from the base, whose constructor it inherits.
    VX_CLASS(TXOperationTerminatedAspect, TXCustomOperationTerminatedAspect)
public:
    using TXCustomOperationTerminatedAspect::TXCustomOperationTerminatedAspect;
};

// Base of the section, style and position change aspects of a progress display.
VX_ASPECT(TXProgressAspect, TXOperationAspect)

class TXProgressSectionChangedAspect : public TXProgressAspect {
    VX_CLASS(TXProgressSectionChangedAspect, TXProgressAspect)
public:
    explicit TXProgressSectionChangedAspect(std::string section = {}) : Section(std::move(section)) {}
    std::string Section;
};

class TXProgressStyleChangedAspect : public TXProgressAspect {
    VX_CLASS(TXProgressStyleChangedAspect, TXProgressAspect)
public:
    explicit TXProgressStyleChangedAspect(uint8_t style = 0) : Style(style) {}
    uint8_t Style;
};

class TXProgressChangedAspect : public TXProgressAspect {
    VX_CLASS(TXProgressChangedAspect, TXProgressAspect)
public:
    explicit TXProgressChangedAspect(int32_t position = 0) : Position(position) {}
    int32_t Position;
};

}  // namespace vx
