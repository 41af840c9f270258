// Evaluating 10 000 holidays and events with mixed rules for 12 months (a cold cache every time), one
// month of a daily event whose occurrences last 30 years next to one whose occurrences last a day, opening
// a store of 5 000 items, and importing an .ics file of 10 000 events from other programs (series with
// left-out and extra dates, moved occurrences, other zones) with one month of them shown afterwards.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "vexa/calendar/XVActiveCalendar.h"
#ifdef VEXA_HAVE_ICS
#include "vexa/calendar/XVICalendar.h"
#endif

namespace fs = std::filesystem;

namespace vx {
namespace {

std::vector<std::unique_ptr<TXVEventObject>> MixedEvents(int count) {
    std::mt19937 rng(7);
    std::vector<std::unique_ptr<TXVEventObject>> out;
    const TXVFrequency kinds[] = {vfqNone, vfqDaily, vfqWeekly, vfqMonthly, vfqYearly, vfqYearly, vfqYearly};
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<TXVEventObject> e(i % 2 ? New<TXVHolidayObject>() : New<TXVEventObject>());
        double start = EncodeDate(2000 + static_cast<int>(rng() % 26), 1 + static_cast<int>(rng() % 12),
                                  1 + static_cast<int>(rng() % 28));
        e->DTStart->DDate = start + (rng() % 2 ? 0.5 : 0);
        e->DTEnd->DDate = e->DTStart->DDate + static_cast<double>(rng() % 3) + 0.1;
        e->DTStart->DateOnly = rng() % 2;
        TXVFrequency f = kinds[rng() % 7];
        if (f != vfqNone) {
            TXVRecurrenceItem* r = e->RRule.Add();
            r->Frequency = f;
            r->Interval = 1 + static_cast<uint32_t>(rng() % 3);
            if (f == vfqMonthly && rng() % 2)
                r->ByWeekDay.AddDay(static_cast<int32_t>(rng() % 4) + 1, 1 + rng() % 7);
            if (f == vfqWeekly) r->ByWeekDay.AddDay(0, 1 + rng() % 7);
        }
        out.push_back(std::move(e));
    }
    return out;
}

void BM_EvaluateTenThousandForAMonth(benchmark::State& state) {
    auto events = MixedEvents(10000);
    int month = 0;
    for (auto _ : state) {
        for (auto& e : events) benchmark::DoNotOptimize(EvaluateMonth(*e, 2026, 1 + month % 12));
        ++month;
    }
    state.SetLabel("time per month, 10 000 holidays and events");
}
BENCHMARK(BM_EvaluateTenThousandForAMonth)->Unit(benchmark::kMillisecond);

// A daily event from 1 January 2000, 09:00; each occurrence ends Years later at 17:00 (0: the same day).
void BM_MonthOfADailyEvent(benchmark::State& state) {
    const int years = static_cast<int>(state.range(0));
    std::unique_ptr<TXVEventObject> e(New<TXVEventObject>());
    e->DTStart->DDate = EncodeDateTime({2000, 1, 1, 9, 0});
    e->DTEnd->DDate = EncodeDateTime({2000 + years, 1, 1, 17, 0});
    TXVRecurrenceItem* r = e->RRule.Add();
    r->Frequency = vfqDaily;
    r->Interval = 1;
    int month = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(EvaluateMonth(*e, 2026, 1 + month % 12));
        ++month;
    }
    state.SetLabel(years ? "occurrences of 30 years" : "occurrences of one day");
}
BENCHMARK(BM_MonthOfADailyEvent)->Arg(0)->Arg(30)->Unit(benchmark::kMicrosecond);

void BM_OpenStoreOf5000Items(benchmark::State& state) {
    RegisterCalendarClasses();
    fs::path root = fs::temp_directory_path() / "vexa-bench-store";
    fs::remove_all(root);
    {
        auto calendars = std::unique_ptr<TXVCalendars>(New<TXVCalendars>());
        calendars->OpenStore(root.string());
        for (int i = 0; i < 5000; ++i) {
            TXVTabObject* tab = i % 2 ? static_cast<TXVTabObject*>(calendars->Holidays)
                                      : static_cast<TXVTabObject*>(calendars->QuickNotes);
            auto* item = static_cast<TXCustomVNoteObject*>(tab->AddNewItem());
            item->Summary = "item " + std::to_string(i);
            item->Description->SetBytes(std::string(200, 'x'));
            item->Commit();
        }
    }
    for (auto _ : state) {
        auto calendars = std::unique_ptr<TXVCalendars>(New<TXVCalendars>());
        calendars->OpenStore(root.string());
        benchmark::DoNotOptimize(calendars->Holidays->Items.Count());
    }
    fs::remove_all(root);
}
BENCHMARK(BM_OpenStoreOf5000Items)->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef VEXA_HAVE_ICS
// 10 000 events as calendars of other programs have them: single timed and all-day events, weekly series
// with a left-out date and a moved occurrence, monthly series with extra dates, series in New York's zone.
std::string TenThousandEvents() {
    std::mt19937 rng(11);
    std::string ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\n";
    char line[512];
    for (int i = 0; i < 10000; ++i) {
        const int year = 2020 + static_cast<int>(rng() % 8), month = 1 + static_cast<int>(rng() % 12),
                  day = 1 + static_cast<int>(rng() % 28), hour = static_cast<int>(rng() % 23);
        std::snprintf(line, sizeof line, "BEGIN:VEVENT\r\nUID:bench-%d@example.com\r\nSUMMARY:Event %d\r\n",
                      i, i);
        ics += line;
        switch (i % 5) {
            case 0:
                std::snprintf(line, sizeof line,
                              "DTSTART:%04d%02d%02dT%02d0000\r\nDTEND:%04d%02d%02dT%02d3000\r\n", year, month,
                              day, hour, year, month, day, hour);
                break;
            case 1:
                std::snprintf(line, sizeof line, "DTSTART;VALUE=DATE:%04d%02d%02d\r\n", year, month, day);
                break;
            case 2:
                std::snprintf(line, sizeof line,
                              "DTSTART:%04d%02d%02dT%02d0000\r\nDTEND:%04d%02d%02dT%02d4500\r\n"
                              "RRULE:FREQ=WEEKLY;BYDAY=MO,WE\r\nEXDATE:%04d%02d%02dT%02d0000\r\n",
                              year, month, day, hour, year, month, day, hour, year, month, day, hour);
                break;
            case 3:
                std::snprintf(line, sizeof line,
                              "DTSTART;VALUE=DATE:%04d%02d%02d\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=%d\r\n"
                              "RDATE;VALUE=DATE:%04d%02d%02d\r\n",
                              year, month, day, day, year, month, day == 28 ? 1 : day + 1);
                break;
            default:
                std::snprintf(
                    line, sizeof line,
                    "DTSTART;TZID=America/New_York:%04d%02d%02dT%02d3000\r\n"
                    "DTEND;TZID=America/New_York:%04d%02d%02dT%02d5500\r\nRRULE:FREQ=DAILY;INTERVAL=3\r\n",
                    year, month, day, hour, year, month, day, hour);
                break;
        }
        ics += line;
        ics += "END:VEVENT\r\n";
        if (i % 5 == 2) {
            // The series' first occurrence moved by a day.
            std::snprintf(line, sizeof line,
                          "BEGIN:VEVENT\r\nUID:bench-%d@example.com\r\nSUMMARY:Event %d moved\r\n"
                          "RECURRENCE-ID:%04d%02d%02dT%02d0000\r\nDTSTART:%04d%02d%02dT%02d0000\r\n"
                          "END:VEVENT\r\n",
                          i, i, year, month, day, hour, year, month, day == 28 ? 1 : day + 1, hour);
            ics += line;
        }
    }
    return ics + "END:VCALENDAR\r\n";
}

void InstallZones(const std::string& local) {
    TXVClocks::Instance().ZoneToLocal = [local](const std::string& zone, TXDateTime wall, TXDateTime& out) {
        return ICalendarZoneToLocal(zone, wall, local, out);
    };
}

// Reading the file and writing every item into a fresh store.
void BM_ImportTenThousandEvents(benchmark::State& state) {
    RegisterCalendarClasses();
    const std::string ics = TenThousandEvents();
    const fs::path root = fs::temp_directory_path() / "vexa-bench-import";
    TXVICalendarImportOptions options;
    options.localZone = "Europe/Berlin";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(root);
        auto calendars = std::unique_ptr<TXVCalendars>(New<TXVCalendars>());
        calendars->OpenStore(root.string());
        state.ResumeTiming();
        const TXVICalendarImportReport r = ImportICalendar(*calendars, ics, options);
        if (r.refused || r.added != 12000) state.SkipWithError("the import did not add every item");
    }
    fs::remove_all(root);
    state.SetLabel("10 000 events (12 000 items with the moved occurrences)");
}
BENCHMARK(BM_ImportTenThousandEvents)->Unit(benchmark::kMillisecond)->Iterations(2);

// One month of the imported store, as the wallpaper shows it: every item evaluated, a cold month each time.
void BM_MonthOfTheImportedCalendar(benchmark::State& state) {
    RegisterCalendarClasses();
    InstallZones("Europe/Berlin");
    const fs::path root = fs::temp_directory_path() / "vexa-bench-month";
    fs::remove_all(root);
    {
        auto calendars = std::unique_ptr<TXVCalendars>(New<TXVCalendars>());
        calendars->OpenStore(root.string());
        TXVICalendarImportOptions options;
        options.localZone = "Europe/Berlin";
        ImportICalendar(*calendars, TenThousandEvents(), options);
    }
    auto calendars = std::unique_ptr<TXVCalendars>(New<TXVCalendars>());
    calendars->OpenStore(root.string());
    int month = 0;
    for (auto _ : state) {
        auto engine = MakeComponent<TXVActiveCalendarEngine>();
        engine->SetCalendars(calendars.get());
        benchmark::DoNotOptimize(engine->EnsureMonth(2026, 1 + month++ % 12).days[0].entries.size());
    }
    TXVClocks::Instance().ZoneToLocal = nullptr;
    fs::remove_all(root);
    state.SetLabel("time per month, 12 000 items");
}
BENCHMARK(BM_MonthOfTheImportedCalendar)->Unit(benchmark::kMillisecond);

// 10 000 series whose rules the rule items cannot hold, kept as the file wrote them: second-to-last
// Mondays, last weekdays, several times a day, week numbers, days of the year from its end; every fifth in
// New York's zone, starting from 2020 to 2027.
std::string TenThousandKeptRules() {
    static const char* const rules[] = {
        "FREQ=MONTHLY;BYDAY=-2MO",
        "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1",
        "FREQ=DAILY;INTERVAL=2;BYHOUR=9,13,17",
        "FREQ=YEARLY;BYWEEKNO=5,20,35,50;BYDAY=TU;WKST=SU",
        "FREQ=YEARLY;BYYEARDAY=-1,-100,-200",
    };
    std::mt19937 rng(12);
    std::string ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\n";
    char line[512];
    for (int i = 0; i < 10000; ++i) {
        const int year = 2020 + static_cast<int>(rng() % 8), month = 1 + static_cast<int>(rng() % 12),
                  day = 1 + static_cast<int>(rng() % 28), hour = static_cast<int>(rng() % 23);
        const char* zone = i % 5 == 4 ? ";TZID=America/New_York" : "";
        std::snprintf(line, sizeof line,
                      "BEGIN:VEVENT\r\nUID:kept-%d@example.com\r\nSUMMARY:Kept %d\r\n"
                      "DTSTART%s:%04d%02d%02dT%02d0000\r\nDTEND%s:%04d%02d%02dT%02d3000\r\nRRULE:%s\r\n"
                      "END:VEVENT\r\n",
                      i, i, zone, year, month, day, hour, zone, year, month, day, hour, rules[i % 5]);
        ics += line;
    }
    return ics + "END:VCALENDAR\r\n";
}

// One month of 10 000 kept rules (imported for 2025 to 2027) as the wallpaper shows it, a cold month each
// time: 0 a month of 2026 from the starts kept at the import without the library (the Windows build), 1
// the same with it, 2 a month of 2030 (beyond the import's years) through the library.
void BM_MonthOfTenThousandKeptRules(benchmark::State& state) {
    RegisterCalendarClasses();
    InstallZones("Europe/Berlin");
    const fs::path root = fs::temp_directory_path() / "vexa-bench-kept";
    fs::remove_all(root);
    {
        auto calendars = std::unique_ptr<TXVCalendars>(New<TXVCalendars>());
        calendars->OpenStore(root.string());
        TXVICalendarImportOptions options;
        options.localZone = "Europe/Berlin";
        options.windowFrom = 2025;
        options.windowTo = 2027;
        const TXVICalendarImportReport r = ImportICalendar(*calendars, TenThousandKeptRules(), options);
        if (r.refused || r.added != 10000 || r.expanded) state.SkipWithError("the rules were not kept");
    }
    if (state.range(0)) UseICalendarEvaluation([] { return std::string("Europe/Berlin"); });
    auto calendars = std::unique_ptr<TXVCalendars>(New<TXVCalendars>());
    calendars->OpenStore(root.string());
    const int year = state.range(0) == 2 ? 2030 : 2026;
    int month = 0;
    for (auto _ : state) {
        auto engine = MakeComponent<TXVActiveCalendarEngine>();
        engine->SetCalendars(calendars.get());
        benchmark::DoNotOptimize(engine->EnsureMonth(year, 1 + month++ % 12).days[0].entries.size());
    }
    TXVClocks::Instance().ZoneToLocal = nullptr;
    TXVClocks::Instance().KeptRuleStarts = nullptr;
    TXVClocks::Instance().DefinedZoneToLocal = nullptr;
    fs::remove_all(root);
    static const char* const labels[] = {"time per month of 2026, kept starts without libical",
                                         "time per month of 2026, kept starts",
                                         "time per month of 2030, libical"};
    state.SetLabel(labels[state.range(0)]);
}
BENCHMARK(BM_MonthOfTenThousandKeptRules)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace vx
