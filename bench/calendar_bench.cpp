// Evaluating 10 000 holidays and events with mixed rules for 12 months (a cold cache every time), one
// month of a daily event whose occurrences last 30 years next to one whose occurrences last a day, and
// opening a store of 5 000 items.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "vexa/calendar/XVActiveCalendar.h"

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

}  // namespace
}  // namespace vx
