/*
 * Copies a Qt locale's conventions into the program's format settings: separators, currency, date
 * and time patterns, and month and day names. It also answers two locale questions, whether
 * lengths are in inches and which languages the user prefers. FillFormatsFromLocale passes the
 * default QLocale to FillFormatsOfLocale, which does the work for any locale.
 */
#include "vexa/platform/XLocaleFormats.h"

#include <QLocale>

#include "vexa/core/XLanguageChoice.h"
#include "vexa/settings/XFotoDeskIni.h"

namespace vx {

namespace {
std::string S(const QString& q) {
    return q.toStdString();
}
std::string First(const QString& q) {
    // Only the first character is kept; an empty Qt string gives an empty string.
    return q.isEmpty() ? std::string() : S(q.left(1));
}
}  // namespace

void FillFormatsFromLocale(TXFormatSettingsObject& f) {
    FillFormatsOfLocale(f, QLocale());  // the default locale: the system's unless the program chose another
}

void FillFormatsOfLocale(TXFormatSettingsObject& f, const QLocale& loc) {
    // The first day of the week: 1 Monday … 7 Sunday.
    f.FirstDay = static_cast<int32_t>(loc.firstDayOfWeek());
    f.ThousandSeparator = First(loc.groupSeparator());
    f.DecimalSeparator = First(loc.decimalPoint());
    f.CurrencyString = S(loc.currencySymbol());
    // Fixed at two decimals rather than taken from the locale.
    f.CurrencyDecimals = 2;
    f.ShortDateFormat = S(loc.dateFormat(QLocale::ShortFormat));
    f.LongDateFormat = S(loc.dateFormat(QLocale::LongFormat));
    f.ShortTimeFormat = S(loc.timeFormat(QLocale::ShortFormat));
    f.LongTimeFormat = S(loc.timeFormat(QLocale::LongFormat));
    f.TimeAMString = S(loc.amText());
    f.TimePMString = S(loc.pmText());
    f.DateSeparator = "/";
    // The first non-letter of the short date pattern becomes the separator: "dd.MM.yyyy" gives
    // ".". A pattern made only of letters keeps "/".
    for (QChar c : loc.dateFormat(QLocale::ShortFormat))
        if (!c.isLetter()) {
            f.DateSeparator = S(QString(c));
            break;
        }
    f.TimeSeparator = ":";
    // Spaces are skipped as well, so "h:mm AP" gives ":". A pattern with no such character keeps
    // ":".
    for (QChar c : loc.timeFormat(QLocale::ShortFormat))
        if (!c.isLetter() && !c.isSpace()) {
            f.TimeSeparator = S(QString(c));
            break;
        }
    // A comma list separator would clash with a decimal comma, so ";" is used in that case.
    f.ListSeparator = f.DecimalSeparator == "," ? ";" : ",";
    for (int m = 1; m <= 12; ++m) {
        // Standalone forms are the names as shown on their own, not inside a formatted date.
        f.ShortMonthNames[m - 1] = S(loc.standaloneMonthName(m, QLocale::ShortFormat));
        f.LongMonthNames[m - 1] = S(loc.standaloneMonthName(m, QLocale::LongFormat));
    }
    for (int d = 0; d < 7; ++d) {
        int qtDay = d == 0 ? 7 : d;  // our arrays start on Sunday, Qt's days on Monday
        f.ShortDayNames[d] = S(loc.standaloneDayName(qtDay, QLocale::ShortFormat));
        f.LongDayNames[d] = S(loc.standaloneDayName(qtDay, QLocale::LongFormat));
        f.UltraShortDayNames[d] = S(loc.standaloneDayName(qtDay, QLocale::NarrowFormat));
    }
}

bool LocaleMeasuresInInches() {
    return QLocale().measurementSystem() == QLocale::ImperialUSSystem;
}

std::vector<uint32_t> PreferredLanguageIds() {
    std::vector<std::string> names;
    for (const QString& name : QLocale::system().uiLanguages()) names.push_back(name.toStdString());
    return PrimaryLanguageIdsOf(names);
}

}  // namespace vx
