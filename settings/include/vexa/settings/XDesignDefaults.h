// The small value classes that the settings and the design model share (colour sets, fonts, gradients, the
// border and image placement enumerations) and the named style defaults kept in the settings per monitor
// (colours, font, opacity, visibility). The design layer applies the defaults to design items and captures
// them from items; these classes do not know the items, so every dependency points downward.
#pragma once

#include <string>

#include "vexa/core/XCollections.h"

namespace vx {

enum TXDBorderStyle : uint8_t {
    bsFlat,
    bsLowered,
    bsRaised,
    bsGradientLowered,
    bsGradientFlat,
    bsGradientRaised,
    bsBlendLowered,
    bsBlendRaised
};
const TXEnumInfo& BorderStyleInfo();

// How a background image fills an item.
enum TXImagePosition : uint8_t {
    ipDefault,
    ipCustom,
    ipBestFit,
    ipStretch,
    ipFitWidth,
    ipFitHeight,
    ipCenter,
    ipTile,
    ipColorOnly
};
const TXEnumInfo& ImagePositionInfo();

enum TXFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
const TXEnumInfo& FontStyleInfo();

// The eleven colours of the calendar items.
class TXCalendarColors : public TXPersistent {
    VX_CLASS(TXCalendarColors, TXPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);
    TXColor BgColor = clNone, SaturdayBgColor = clNone, SundayBgColor = clNone, HolidayBgColor = clNone;
    TXColor DayColor = clNone, SaturdayColor = clNone, SundayColor = clNone, HolidayColor = clNone;
    TXColor TodayColor = clNone, DayShadowColor = clNone, GridColor = clNone;
    // Sets all eleven in declaration order.
    void Set(std::initializer_list<TXColor> colors);
    bool AnyNone() const;
};

class TXFontObject : public TXPersistent {
    VX_CLASS(TXFontObject, TXPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);
    std::string Name = "Arial";
    int32_t Size = 8;
    TXColor Color = 0;
    uint8_t Style = 0;  // set of TXFontStyle
};

// One stop of a gradient: a colour at a position, with the position of its middle (percentages).
class TXGradientStop : public TXCollectionItem {
    VX_CLASS(TXGradientStop, TXCollectionItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    void SetDefaults() override { props::Reset(*this); }
    TXColor Color = 0;
    uint8_t Position = 0, Mid = 0;
};

class TXGradientStops : public TXPlatformCollection {
    VX_CLASS(TXGradientStops, TXPlatformCollection)
public:
    TXGradientStops() : TXPlatformCollection(TXGradientStop::StaticClass()) {}
    TXGradientStop* Item(int index) const {
        return static_cast<TXGradientStop*>(TXPlatformCollection::Item(index));
    }
};

class TXGradientObject : public TXPersistent {
    VX_CLASS(TXGradientObject, TXPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool IsEmpty() const override { return Stops.Count() == 0; }
    TXGradientStops Stops;
};

class TXDDefaultItem : public TXFilerableObject {
    VX_CLASS(TXDDefaultItem, TXFilerableObject)
public:
    static void DescribeProperties(TXPropertyList& p);
    const std::string& Name() const { return m_name; }
    void SetNameText(const std::string& name) { m_name = name; }
    bool EqualClasses = false;
    TXStrings DefaultNames;
};

class TXDDefaultVisible : public TXDDefaultItem {
    VX_CLASS(TXDDefaultVisible, TXDDefaultItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool Visible = true;
};

class TXDDefaultAlpha : public TXDDefaultItem {
    VX_CLASS(TXDDefaultAlpha, TXDDefaultItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    uint8_t Alpha = 255, BgAlpha = 255;
    bool UseBgAlpha = false;
    TXColor TransparentColor = clNone;
};

class TXDDefaultNotesAlpha : public TXDDefaultItem {
    VX_CLASS(TXDDefaultNotesAlpha, TXDDefaultItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    uint8_t NotesAlpha = 255;
};

class TXDDefaultBorderColor : public TXDDefaultItem {
    VX_CLASS(TXDDefaultBorderColor, TXDDefaultItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    TXColor BorderColor = clNone;
    std::unique_ptr<TXGradientObject> BorderGradient = MakeOwned<TXGradientObject>();
};

class TXDDefaultMonthColor : public TXDDefaultBorderColor {
    VX_CLASS(TXDDefaultMonthColor, TXDDefaultBorderColor)
public:
    static void DescribeProperties(TXPropertyList& p);
    std::unique_ptr<TXCalendarColors> CalendarColors = MakeOwned<TXCalendarColors>();
};

class TXDDefaultBorderStyle : public TXDDefaultItem {
    VX_CLASS(TXDDefaultBorderStyle, TXDDefaultItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    TXDBorderStyle BorderStyle = bsFlat;
    int32_t BorderWidth = 0;
};

class TXDDefaultMonthStyle : public TXDDefaultBorderStyle {
    VX_CLASS(TXDDefaultMonthStyle, TXDDefaultBorderStyle)
public:
    static void DescribeProperties(TXPropertyList& p);
    std::unique_ptr<TXFontObject> Font = MakeOwned<TXFontObject>();
    int32_t DayShadow = 0, DaySpace = 0;
};

class TXDDefaultFontStyle : public TXDDefaultItem {
    VX_CLASS(TXDDefaultFontStyle, TXDDefaultItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    std::unique_ptr<TXFontObject> Font = MakeOwned<TXFontObject>();
};

class TXDDefaultBlendContrast : public TXDDefaultItem {
    VX_CLASS(TXDDefaultBlendContrast, TXDDefaultItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    uint8_t BlendContrast = 0;
};

void RegisterDesignDefaultClasses();

}  // namespace vx
