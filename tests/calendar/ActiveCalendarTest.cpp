/*
 * Tests the engine that turns a store's holidays, events and journals into per-month day records.
 * Months are computed on request and reused afterwards, and yearly holidays colour their day. An
 * event entry carries start and end minutes, where -1 and 1441 mark a span that begins before the
 * day or runs past it. Adding, removing and attaching items update months already computed, and a
 * reopened store's saved items appear. Each test works in a temporary folder named after it,
 * removed before and after the test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "mock/ManualLoop.h"
#include "vexa/calendar/XVActiveCalendar.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

class ActiveCalendarTest : public test::ManualLoopTest {
protected:
    void SetUp() override {
        ManualLoopTest::SetUp();
        root = fs::temp_directory_path() / (std::string("vexa-active-") +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears any folder left by an earlier run, so no stale store is read.
        fs::remove_all(root);
        calendars.reset(New<TXVCalendars>());
        calendars->OpenStore(root.string());
        engine = MakeComponent<TXVActiveCalendarEngine>();
        engine->SetCalendars(calendars.get());
    }
    void TearDown() override {
        // The engine goes first because it points at the calendars.
        engine.reset();
        calendars.reset();
        fs::remove_all(root);
        ManualLoopTest::TearDown();
    }
    // Makes a single date-only day with a yearly rule, so a 2020 date also falls in 2026.
    TXVHolidayObject* Holiday(int y, int m, int d, TXVDayColorType type, TXColor bg = clNone,
                              TXColor text = clNone) {
        auto* h = static_cast<TXVHolidayObject*>(calendars->Holidays->AddNewItem());
        h->DTStart->DDate = h->DTEnd->DDate = EncodeDate(y, m, d);
        h->DTStart->DateOnly = h->DTEnd->DateOnly = true;
        h->RRule.Add()->Frequency = vfqYearly;
        h->ColorType = type;
        h->BgColor = bg;
        h->TextColor = text;
        return h;
    }
    fs::path root;
    std::unique_ptr<TXVCalendars> calendars;
    XComponentPtr<TXVActiveCalendarEngine> engine;
};

TEST_F(ActiveCalendarTest, HolidaysColourTheirDaysOnce) {
    Holiday(2020, 12, 25, vdcHoliday);
    Holiday(2020, 12, 25, vdcCustom, 0x0000FF, 0xFFFFFF);
    Holiday(2020, 12, 25, vdcCustom, 0x00FF00, 0x000000);  // sorted after the first custom one
    Holiday(2020, 12, 24, vdcDay);
    TXVActiveMonth& dec = engine->EnsureMonth(2026, 12);
    engine->EnsureMonth(2026, 12);
    // Four holidays were added, and the count staying at 4 after the second request shows the
    // month was not evaluated again.
    EXPECT_EQ(engine->Evaluations(), 4);  // asked twice, evaluated once
    // Days are indexed from zero: days[24] is 25 December.
    const TXVActiveDay& christmas = dec.days[24];
    EXPECT_TRUE(christmas.holiday);
    // The first custom holiday supplies the colours; the plain holiday and the later custom one do
    // not override them.
    EXPECT_EQ(christmas.bgColor, 0x0000FF);
    EXPECT_EQ(christmas.textColor, 0xFFFFFF);
    EXPECT_EQ(christmas.entries.size(), 3u);
    const TXVActiveDay& eve = dec.days[23];
    EXPECT_FALSE(eve.holiday);  // vdcDay: an entry, an ordinary day
    ASSERT_EQ(eve.entries.size(), 1u);
    // A date-only entry has no times, so both minutes are -1.
    EXPECT_EQ(eve.entries[0].startMinute, -1);
    EXPECT_EQ(eve.entries[0].endMinute, -1);
    // The entry's day is the 2026 occurrence, not the stored 2020 date.
    EXPECT_EQ(eve.entries[0].day, static_cast<int32_t>(EncodeDate(2026, 12, 24)));
}

TEST_F(ActiveCalendarTest, EntryTimesFollowTheMaskBits) {
    auto* e = static_cast<TXVEventObject*>(calendars->Events->AddNewItem());
    e->DTStart->DDate = EncodeDateTime({2026, 6, 1, 9, 30});
    e->DTEnd->DDate = EncodeDateTime({2026, 6, 3, 17, 15});
    e->DTStart->DateOnly = e->DTEnd->DateOnly = false;
    // The month is computed before the event exists, so EventAdded must update it in place.
    TXVActiveMonth& june = engine->EnsureMonth(2026, 6);
    engine->EventAdded(e);
    ASSERT_EQ(june.days[0].entries.size(), 1u);
    // 9*60+30 = 570.
    EXPECT_EQ(june.days[0].entries[0].startMinute, 570);
    // 1441 marks that the event runs past midnight.
    EXPECT_EQ(june.days[0].entries[0].endMinute, 1441);
    EXPECT_EQ(june.days[1].entries[0].startMinute, -1);
    EXPECT_EQ(june.days[1].entries[0].endMinute, 1441);
    // 17*60+15 = 1035 on the last day.
    EXPECT_EQ(june.days[2].entries[0].endMinute, 1035);
    engine->EventRemoved(e);
    EXPECT_TRUE(june.days[0].entries.empty());
}

// Events saved in an earlier run enter every month they touch, after the holidays of the day.
TEST_F(ActiveCalendarTest, StoredEventsShowAfterTheStoreIsOpenedAgain) {
    auto* e = static_cast<TXVEventObject*>(calendars->Events->AddNewItem());
    e->Summary = "Dentist";
    e->DTStart->DDate = EncodeDateTime({2026, 5, 1, 8, 0});
    e->DTEnd->DDate = EncodeDateTime({2026, 5, 1, 9, 0});
    e->DTStart->DateOnly = e->DTEnd->DateOnly = false;
    ASSERT_TRUE(e->Commit());
    ASSERT_TRUE(Holiday(2020, 5, 1, vdcHoliday)->Commit());
    // The engine is dropped before the calendars it points at are replaced.
    engine.reset();
    calendars.reset(New<TXVCalendars>());
    calendars->OpenStore(root.string());
    engine = MakeComponent<TXVActiveCalendarEngine>();
    engine->SetCalendars(calendars.get());
    const TXVActiveDay& first = engine->EnsureMonth(2026, 5).days[0];
    ASSERT_EQ(first.entries.size(), 2u);
    EXPECT_TRUE(first.holiday);
    EXPECT_NE(dynamic_cast<TXVHolidayObject*>(first.entries[0].event), nullptr);
    EXPECT_EQ(first.entries[1].event->Summary, "Dentist");
    // 8*60 = 480 and 9*60 = 540.
    EXPECT_EQ(first.entries[1].startMinute, 480);
    EXPECT_EQ(first.entries[1].endMinute, 540);
    EXPECT_TRUE(engine->EnsureMonth(2026, 6).days[0].entries.empty());
}

TEST_F(ActiveCalendarTest, EditingMovesEntriesOnlyInComputedMonths) {
    TXVHolidayObject* h = Holiday(2020, 5, 1, vdcHoliday);
    TXVActiveMonth& may = engine->EnsureMonth(2026, 5);
    EXPECT_TRUE(may.days[0].holiday);
    // Removed before the date changes, so the engine still finds it under its old day.
    engine->EventRemoved(h);
    h->DTStart->DDate = h->DTEnd->DDate = EncodeDate(2020, 5, 8);
    engine->EventAdded(h);
    EXPECT_FALSE(may.days[0].holiday);
    EXPECT_TRUE(may.days[7].holiday);
    // May 2027 was never requested, so the edit leaves it uncomputed.
    EXPECT_FALSE(engine->Year(engine->FindOrAddYear(2027)).months[4].computed);  // left alone until asked
}

TEST_F(ActiveCalendarTest, JournalsAndMissingDays) {
    TXVJournalObject* j = calendars->Journals->FindOrCreateJournal(EncodeDate(2026, 2, 14));
    ASSERT_TRUE(j->Commit());
    TXVActiveMonth& feb = engine->EnsureMonth(2026, 2);
    // days[13] is 14 February.
    EXPECT_EQ(feb.days[13].journal, j);
    engine->JournalDetached(j);
    EXPECT_EQ(feb.days[13].journal, nullptr);
    engine->JournalAttached(j);
    EXPECT_EQ(feb.days[13].journal, j);
    // Every month has 31 slots; slots past the month's end have date 0.
    EXPECT_EQ(feb.days[29].date, 0);  // 30 February exists with date 0
    EXPECT_TRUE(feb.days[30].entries.empty());
}

}  // namespace
}  // namespace vx
