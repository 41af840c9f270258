/*
 * Tells the property system how each design-default class is stored: the name, kind and default of
 * every property of the calendar colours, fonts, gradient stops and the named default items, plus
 * the name tables of the enums and sets those properties use. TXCalendarColors also gets two
 * helpers over its eleven colours: setting them all in one call and testing whether any is clNone.
 * RegisterDesignDefaultClasses then makes these classes known to the class registry. Properties
 * marked noDefault are written even when they hold their default value.
 */
#include "vexa/settings/XDesignDefaults.h"

namespace vx {

// A function-local static, built once on the first call; every property that uses the table gets
// this same object.
const TXEnumInfo& BorderStyleInfo() {
    static const TXEnumInfo info("TXDBorderStyle",
                                 {"bsFlat", "bsLowered", "bsRaised", "bsGradientLowered", "bsGradientFlat",
                                  "bsGradientRaised", "bsBlendLowered", "bsBlendRaised"});
    return info;
}

const TXEnumInfo& ImagePositionInfo() {
    static const TXEnumInfo info(
        "TXImagePosition", {"ipDefault", "ipCustom", "ipBestFit", "ipStretch", "ipFitWidth", "ipFitHeight",
                            "ipCenter", "ipTile", "ipColorOnly"});
    return info;
}

// The names of the flags in TXFontObject's Style set.
const TXEnumInfo& FontStyleInfo() {
    static const TXEnumInfo info("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
    return info;
}

// The eleven colours are stored under their field names, in the same order that Set fills them and
// AnyNone checks them.
void TXCalendarColors::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXCalendarColors> b(p);
    b.Color("BgColor", &TXCalendarColors::BgColor);
    b.Color("SaturdayBgColor", &TXCalendarColors::SaturdayBgColor);
    b.Color("SundayBgColor", &TXCalendarColors::SundayBgColor);
    b.Color("HolidayBgColor", &TXCalendarColors::HolidayBgColor);
    b.Color("DayColor", &TXCalendarColors::DayColor);
    b.Color("SaturdayColor", &TXCalendarColors::SaturdayColor);
    b.Color("SundayColor", &TXCalendarColors::SundayColor);
    b.Color("HolidayColor", &TXCalendarColors::HolidayColor);
    b.Color("TodayColor", &TXCalendarColors::TodayColor);
    b.Color("DayShadowColor", &TXCalendarColors::DayShadowColor);
    b.Color("GridColor", &TXCalendarColors::GridColor);
}

// Fills the fields in declaration order from the list. Values past the eleventh are ignored, and a
// shorter list leaves the remaining fields unchanged: Set({a, b}) changes only BgColor and
// SaturdayBgColor.
void TXCalendarColors::Set(std::initializer_list<TXColor> colors) {
    TXColor* fields[] = {&BgColor,    &SaturdayBgColor, &SundayBgColor, &HolidayBgColor,
                         &DayColor,   &SaturdayColor,   &SundayColor,   &HolidayColor,
                         &TodayColor, &DayShadowColor,  &GridColor};
    size_t i = 0;
    for (TXColor c : colors)
        if (i < 11) *fields[i++] = c;
}

// True as soon as one of the eleven colours is clNone; false only when all of them hold a real
// colour.
bool TXCalendarColors::AnyNone() const {
    for (TXColor c : {BgColor, SaturdayBgColor, SundayBgColor, HolidayBgColor, DayColor, SaturdayColor,
                      SundayColor, HolidayColor, TodayColor, DayShadowColor, GridColor})
        if (c == clNone) return true;
    return false;
}

// The defaults are Arial, size 8 and colour 0. Style is stored as a set over FontStyleInfo.
void TXFontObject::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXFontObject> b(p);
    b.String("Name", &TXFontObject::Name, "Arial");
    b.Integer("Size", &TXFontObject::Size, 8);
    b.Color("Color", &TXFontObject::Color, 0);
    b.Set("Style", &TXFontObject::Style, FontStyleInfo());
}

void TXGradientStop::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXGradientStop> b(p);
    b.Color("Color", &TXGradientStop::Color, 0);
    b.Integer("Position", &TXGradientStop::Position);
    b.Integer("Mid", &TXGradientStop::Mid);
}

void TXGradientObject::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXGradientObject> b(p);
    b.Collection("Stops", &TXGradientObject::Stops);
}

void TXDDefaultItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXDDefaultItem> b(p);
    // A Name read from a file is applied through SetNameText rather than by plain assignment.
    // isName marks it as the item's naming property.
    b.String("Name", &TXDDefaultItem::Name, &TXDDefaultItem::SetNameText).isName = true;
    b.Boolean("EqualClasses", &TXDDefaultItem::EqualClasses);
    b.Strings("DefaultNames", &TXDDefaultItem::DefaultNames);
}

// The values of the defaults are always written: the settings start them from values of their own (notes
// hidden, a translucent calendar), which a value left out as the class's default would bring back.
void TXDDefaultVisible::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXDDefaultVisible> b(p);
    b.Boolean("Visible", &TXDDefaultVisible::Visible, true).noDefault = true;
}

// TransparentColor has no noDefault flag, so unlike the three alpha values it follows the
// builder's usual rule for defaults.
void TXDDefaultAlpha::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXDDefaultAlpha> b(p);
    b.Integer("Alpha", &TXDDefaultAlpha::Alpha, 255).noDefault = true;
    b.Integer("BgAlpha", &TXDDefaultAlpha::BgAlpha, 255).noDefault = true;
    b.Boolean("UseBgAlpha", &TXDDefaultAlpha::UseBgAlpha, false).noDefault = true;
    b.Color("TransparentColor", &TXDDefaultAlpha::TransparentColor, clNone);
}

void TXDDefaultNotesAlpha::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXDDefaultNotesAlpha> b(p);
    b.Integer("NotesAlpha", &TXDDefaultNotesAlpha::NotesAlpha, 255).noDefault = true;
}

void TXDDefaultBorderColor::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXDDefaultBorderColor> b(p);
    b.Color("BorderColor", &TXDDefaultBorderColor::BorderColor, clNone);
    b.Object("BorderGradient", &TXDDefaultBorderColor::BorderGradient);
}

// The colours are kept as one nested TXCalendarColors object, not as flat properties.
void TXDDefaultMonthColor::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXDDefaultMonthColor> b(p);
    b.Object("CalendarColors", &TXDDefaultMonthColor::CalendarColors);
}

void TXDDefaultBorderStyle::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXDDefaultBorderStyle> b(p);
    // bsFlat is the declared default, but noDefault still writes it every time.
    b.Enum("BorderStyle", &TXDDefaultBorderStyle::BorderStyle, BorderStyleInfo(), bsFlat).noDefault = true;
    b.Integer("BorderWidth", &TXDDefaultBorderStyle::BorderWidth).noDefault = true;
}

void TXDDefaultMonthStyle::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXDDefaultMonthStyle> b(p);
    b.Object("Font", &TXDDefaultMonthStyle::Font);
    b.Integer("DayShadow", &TXDDefaultMonthStyle::DayShadow).noDefault = true;
    b.Integer("DaySpace", &TXDDefaultMonthStyle::DaySpace).noDefault = true;
}

void TXDDefaultFontStyle::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXDDefaultFontStyle> b(p);
    b.Object("Font", &TXDDefaultFontStyle::Font);
}

void TXDDefaultBlendContrast::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXDDefaultBlendContrast> b(p);
    b.Integer("BlendContrast", &TXDDefaultBlendContrast::BlendContrast).noDefault = true;
}

// RegisterSettingsClasses calls this before it registers its own classes.
void RegisterDesignDefaultClasses() {
    TXClassRegistry::RegisterClasses<TXCalendarColors, TXFontObject, TXGradientObject, TXDDefaultVisible,
                                     TXDDefaultAlpha, TXDDefaultNotesAlpha, TXDDefaultBorderColor,
                                     TXDDefaultMonthColor, TXDDefaultBorderStyle, TXDDefaultMonthStyle,
                                     TXDDefaultFontStyle, TXDDefaultBlendContrast>();
}

}  // namespace vx
