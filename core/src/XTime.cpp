#include "vexa/core/XTime.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

namespace vx {

namespace {
// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

constexpr int64_t kEpochOffset = 25569;  // days from 1899-12-30 to 1970-01-01
}  // namespace

TXDateTime EncodeDate(int year, int month, int day) {
    return static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                               kEpochOffset);
}

TXDateTime EncodeDateTime(const TXDateParts& p) {
    double days = EncodeDate(p.year, p.month, p.day);
    double frac = (p.hour * 3600000.0 + p.minute * 60000.0 + p.second * 1000.0 + p.millisecond) / 86400000.0;
    return days >= 0 ? days + frac : days - frac;
}

TXDateParts DecodeDateTime(TXDateTime dt) {
    TXDateParts p;
    double whole = std::trunc(dt);
    double frac = std::fabs(dt - whole);
    auto ms = static_cast<int64_t>(std::llround(frac * 86400000.0));
    if (ms >= 86400000) {
        ms -= 86400000;
        whole += dt >= 0 ? 1 : -1;
    }
    CivilFromDays(static_cast<int64_t>(whole) - kEpochOffset, p.year, p.month, p.day);
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.millisecond = static_cast<int>(ms % 1000);
    return p;
}

int DayOfWeek(TXDateTime dt) {
    int64_t d = static_cast<int64_t>(std::trunc(dt));
    // 1899-12-30 was a Saturday (7).
    int64_t r = ((d + 6) % 7 + 7) % 7;
    return static_cast<int>(r) + 1;
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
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
