#include "vexa/core/XTime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

namespace vx {

namespace {
namespace chr = std::chrono;

constexpr int64_t kEpochOffset = 25569;       // days from 1899-12-30 to 1970-01-01
constexpr int64_t kDaysPer400Years = 146097;  // the Gregorian calendar repeats every 400 years
// Whole days beyond this distance from 1899 (about 27 million years) decode as the limit itself, so that
// every double has a defined result and the year always fits an int.
constexpr double kDecodeLimitDays = 1e10;

int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - (a % b < 0 ? 1 : 0);
}

// Days since 1970-01-01 of the first day of a month of any year (month 1 … 12). The calendar types cover
// years -32767 … 32767; other years are moved there by whole 400-year cycles.
int64_t FirstOfMonth(int64_t year, unsigned month) {
    const int64_t cycles = FloorDiv(year, 400);
    const chr::year_month_day first{chr::year{static_cast<int>(year - cycles * 400)}, chr::month{month},
                                    chr::day{1}};
    return chr::sys_days{first}.time_since_epoch().count() + cycles * kDaysPer400Years;
}

// A month number outside 1 … 12 carries into the year (0 is December of the year before).
void CarryMonth(int year, int month, int64_t& y, unsigned& m) {
    const int64_t index = int64_t{year} * 12 + (int64_t{month} - 1);
    y = FloorDiv(index, 12);
    m = static_cast<unsigned>(index - y * 12 + 1);
}

chr::year_month_day CivilFromDays(int64_t daysSince1970, int64_t& cycles) {
    cycles = FloorDiv(daysSince1970, kDaysPer400Years);
    return chr::year_month_day{chr::sys_days{chr::days{daysSince1970 - cycles * kDaysPer400Years}}};
}

// The date-time limited as DecodeDateTime describes; not a number gives 0.
double LimitedDays(TXDateTime dt) {
    if (std::isnan(dt)) return 0;
    return std::clamp(dt, -kDecodeLimitDays, kDecodeLimitDays);
}
}  // namespace

TXDateTime EncodeDate(int year, int month, int day) {
    int64_t y = 0;
    unsigned m = 1;
    CarryMonth(year, month, y, m);
    // Days beyond the month's length run on into the next months, day 0 is the last day of the month before.
    return static_cast<double>(FirstOfMonth(y, m) + (int64_t{day} - 1) + kEpochOffset);
}

TXDateTime EncodeDateTime(const TXDateParts& p) {
    double days = EncodeDate(p.year, p.month, p.day);
    double frac = (p.hour * 3600000.0 + p.minute * 60000.0 + p.second * 1000.0 + p.millisecond) / 86400000.0;
    return days >= 0 ? days + frac : days - frac;
}

TXDateParts DecodeDateTime(TXDateTime dt) {
    dt = LimitedDays(dt);
    TXDateParts p;
    double whole = std::trunc(dt);
    double frac = std::fabs(dt - whole);
    auto ms = static_cast<int64_t>(std::llround(frac * 86400000.0));
    if (ms >= 86400000) {
        ms -= 86400000;
        whole += dt >= 0 ? 1 : -1;
    }
    int64_t cycles = 0;
    const chr::year_month_day ymd = CivilFromDays(static_cast<int64_t>(whole) - kEpochOffset, cycles);
    p.year = static_cast<int>(int64_t{static_cast<int>(ymd.year())} + cycles * 400);
    p.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    p.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.millisecond = static_cast<int>(ms % 1000);
    return p;
}

int DayOfWeek(TXDateTime dt) {
    const auto d = static_cast<int64_t>(std::trunc(LimitedDays(dt)));
    const chr::weekday wd{chr::sys_days{chr::days{d - kEpochOffset}}};
    return static_cast<int>(wd.c_encoding()) + 1;  // c_encoding: 0 Sunday … 6 Saturday
}

bool IsLeapYear(int year) {
    return chr::year{static_cast<int>(year - FloorDiv(year, 400) * 400)}.is_leap();
}

int DaysInMonth(int year, int month) {
    int64_t y = 0;
    unsigned m = 1;
    CarryMonth(year, month, y, m);
    const chr::year_month_day_last last{chr::year{static_cast<int>(y - FloorDiv(y, 400) * 400)},
                                        chr::month_day_last{chr::month{m}}};
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

bool IsValidDateTime(TXDateTime dt) {
    if (!(dt > -693594.0 && dt < 2958466.0)) return false;  // also refuses not a number
    const int year = DecodeDateTime(dt).year;
    return year >= 1 && year <= 9999;
}

namespace {
TXDateTime FromTm(const std::tm& tm, int ms) {
    TXDateParts p{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms};
    return EncodeDateTime(p);
}

TXDateTime SystemNow(bool local) {
    static std::mutex lock;
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::lock_guard<std::mutex> g(lock);
    std::tm* tm = local ? std::localtime(&t) : std::gmtime(&t);
    return tm ? FromTm(*tm, ms < 0 ? 0 : ms) : 0.0;
}
}  // namespace

TXDateTime TXSystemTimeSource::LocalNow() {
    return SystemNow(true);
}
TXDateTime TXSystemTimeSource::UtcNow() {
    return SystemNow(false);
}

uint64_t TXSystemTimeSource::TickMs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

TXSystemTimeSource& TXSystemTimeSource::Instance() {
    static TXSystemTimeSource s;
    return s;
}

}  // namespace vx
