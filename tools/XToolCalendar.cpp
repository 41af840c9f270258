// vexa-tool recur: the month evaluator's answer for an event or holiday given as JSON.
#include <cstdio>
#include <memory>

#include "XJson.h"
#include "XToolCommon.h"
#include "vexa/calendar/XVRecurrence.h"
#include "vexa/storage/XFiler.h"

namespace vx::tool {

namespace {

bool Enum(const TXEnumInfo& info, const TXJsonValue* v, int& out, std::string& error, const char* field) {
    if (!v) return true;
    out = v->kind == TXJsonValue::String ? info.Ordinal(v->text) : -1;
    if (out < 0) error = std::string("\"") + field + "\" must be one of the " + info.Name() + " names";
    return out >= 0;
}

bool Int(const TXJsonValue* v, int64_t& out, std::string& error, const char* field) {
    if (!v) return true;
    if (v->kind != TXJsonValue::Number || v->number != static_cast<double>(static_cast<int64_t>(v->number))) {
        error = std::string("\"") + field + "\" must be a whole number";
        return false;
    }
    out = static_cast<int64_t>(v->number);
    return true;
}

bool Date(const TXJsonValue* v, TXDateTime& out, std::string& error, const char* field) {
    if (!v) return true;
    if (v->kind != TXJsonValue::String || !ParseDateTime(v->text, out)) {
        error = std::string("\"") + field + "\" must be a date like 2026-12-25 or 2026-12-25T22:00";
        return false;
    }
    return true;
}

}  // namespace

// The one JSON form of an event or holiday shared by the tool's calendar commands.
std::unique_ptr<TXCustomVEventObject> EventFromJson(const TXJsonValue& j, std::string& error) {
    if (j.kind != TXJsonValue::Object) {
        error = "the event must be a JSON object";
        return nullptr;
    }
    const TXJsonValue* kind = j.Member("kind");
    std::unique_ptr<TXCustomVEventObject> e;
    if (kind && kind->kind == TXJsonValue::String && kind->text == "holiday")
        e.reset(New<TXVHolidayObject>());
    else if (kind && kind->kind == TXJsonValue::String && kind->text == "event")
        e.reset(New<TXVEventObject>());
    else {
        error = "\"kind\" must be \"holiday\" or \"event\"";
        return nullptr;
    }
    if (const TXJsonValue* v = j.Member("summary")) e->Summary = v->text;
    if (const TXJsonValue* v = j.Member("enabled")) e->Enabled = v->boolean;
    TXDateTime start = 0, end = 0;
    if (!j.Member("start")) {
        error = "\"start\" is missing";
        return nullptr;
    }
    if (!Date(j.Member("start"), start, error, "start")) return nullptr;
    end = start;
    if (!Date(j.Member("end"), end, error, "end")) return nullptr;
    e->DTStart->DDate = start;
    e->DTEnd->DDate = end;
    bool dateOnly =
        j.Member("date_only") ? j.Member("date_only")->boolean : j.Member("start")->text.size() == 10;
    e->DTStart->DateOnly = e->DTEnd->DateOnly = dateOnly;
    int ordinal = 0;
    if (!Enum(DayColorTypeInfo(), j.Member("color_type"), ordinal, error, "color_type")) return nullptr;
    e->ColorType = static_cast<TXVDayColorType>(ordinal);
    int64_t number = clNone;
    if (!Int(j.Member("text_color"), number, error, "text_color")) return nullptr;
    e->TextColor = static_cast<TXColor>(number);
    number = clNone;
    if (!Int(j.Member("bg_color"), number, error, "bg_color")) return nullptr;
    e->BgColor = static_cast<TXColor>(number);
    if (const TXJsonValue* r = j.Member("rule")) {
        if (r->kind != TXJsonValue::Object) {
            error = "\"rule\" must be an object";
            return nullptr;
        }
        TXVRecurrenceItem* rule = e->RRule.Add();
        rule->Interval = 1;
        if (!Enum(FrequencyInfo(), r->Member("frequency"), ordinal = vfqNone, error, "frequency"))
            return nullptr;
        rule->Frequency = r->Member("frequency") ? static_cast<TXVFrequency>(ordinal) : vfqNone;
        int64_t interval = 1;
        if (!Int(r->Member("interval"), interval, error, "interval") || interval < 0 ||
            interval > 0xFFFFFFFFLL) {
            if (error.empty()) error = "\"interval\" is out of range";
            return nullptr;
        }
        rule->Interval = static_cast<uint32_t>(interval);
        ordinal = vreForever;
        if (!Enum(RecurrenceEndTypeInfo(), r->Member("end_type"), ordinal, error, "end_type")) return nullptr;
        rule->EndType = static_cast<TXVRecurrenceEndType>(ordinal);
        if (!Date(r->Member("end_date"), rule->EndDate, error, "end_date")) return nullptr;
        if (const TXJsonValue* days = r->Member("by_month_day")) {
            for (const TXJsonValue& d : days->items) {
                int64_t v = 0;
                if (!Int(&d, v, error, "by_month_day")) return nullptr;
                rule->ByMonthDay.AddValue(static_cast<int32_t>(v));
            }
        }
        if (const TXJsonValue* days = r->Member("by_week_day")) {
            for (const TXJsonValue& d : days->items) {
                int64_t value = 0, weekDay = 0;
                if (d.items.size() != 2 || !Int(&d.items[0], value, error, "by_week_day") ||
                    !Int(&d.items[1], weekDay, error, "by_week_day") || weekDay < 1 || weekDay > 7) {
                    error = "\"by_week_day\" entries are [value, weekday] with weekday 1 (Monday) to 7";
                    return nullptr;
                }
                rule->ByWeekDay.AddDay(static_cast<int32_t>(value), static_cast<uint16_t>(weekDay));
            }
        }
    }
    return e;
}

int RecurCommand(const Args& args) {
    if (args.size() != 3 || args[0] != "--month")
        return Usage("usage: vexa-tool recur --month YYYY-MM EVENT.json");
    int year = 0, month = 0;
    char extra = 0;
    if (std::sscanf(args[1].c_str(), "%4d-%2d%c", &year, &month, &extra) != 2 || month < 1 || month > 12 ||
        year < 1)
        return Usage("the month must be written YYYY-MM");
    std::string text;
    if (!ReadFileBytes(args[2], text)) return FailWithRecord(args[2], "cannot read the event");
    TXJsonValue json;
    std::string error;
    if (!ParseJson(text, json, error)) return Fail(args[2], "not JSON: " + error, 44);
    std::unique_ptr<TXCustomVEventObject> event = EventFromJson(json, error);
    if (!event) return Fail(args[2], error, 44);
    TXVMonthMask mask = EvaluateMonth(*event, year, month);
    TXJsonWriter w;
    w.BeginObject().Key("touched").Bool(mask.touched).Key("mask").BeginArray();
    for (uint8_t d : mask.days) w.Int(d);
    w.EndArray().EndObject();
    WriteStdout(w.Text() + "\n");
    return kExitOk;
}

}  // namespace vx::tool

// ---- vexa-tool calendar --data DIR add | month | journal ----

#include "vexa/calendar/XVActiveCalendar.h"
#include "vexa/core/XSystem.h"

namespace vx::tool {

namespace {

// Opens the store under Data + "Calendars".
std::unique_ptr<TXVCalendars> OpenCalendars(const std::string& data) {
    auto calendars = std::unique_ptr<TXVCalendars>(New<TXVCalendars>());
    calendars->OpenStore(WithDelimiter(data) + "Calendars");
    return calendars;
}

// Names every calendar file that could not be read (they stay untouched) and turns success into failure
// when there was one: what could be read has been printed all the same.
int WithDamagedFiles(const TXVCalendars& calendars, int status) {
    const std::vector<std::string> damaged = calendars.DamagedFiles();
    for (const std::string& file : damaged)
        std::fprintf(stderr, "vexa-tool: %s: cannot read this calendar file; it is left as it is (code 44)\n",
                     file.c_str());
    return damaged.empty() || status != kExitOk ? status : kExitFailure;
}

int Add(const std::string& data, const std::string& file) {
    std::string text;
    if (!ReadFileBytes(file, text)) return FailWithRecord(file, "cannot read the event");
    TXJsonValue json;
    std::string error;
    if (!ParseJson(text, json, error)) return Fail(file, "not JSON: " + error, 44);
    std::unique_ptr<TXCustomVEventObject> parsed = EventFromJson(json, error);
    if (!parsed) return Fail(file, error, 44);
    auto calendars = OpenCalendars(data);
    TXVTabObject* tab = dynamic_cast<TXVHolidayObject*>(parsed.get())
                            ? static_cast<TXVTabObject*>(calendars->Holidays)
                            : static_cast<TXVTabObject*>(calendars->Events);
    auto* item = static_cast<TXCustomVEventObject*>(tab->AddNewItem());
    item->Summary = parsed->Summary;
    item->Enabled = parsed->Enabled;
    item->DTStart->Assign(parsed->DTStart.get());
    item->DTEnd->Assign(parsed->DTEnd.get());
    item->RRule.Assign(&parsed->RRule);
    item->ColorType = parsed->ColorType;
    item->TextColor = parsed->TextColor;
    item->BgColor = parsed->BgColor;
    if (!item->Commit()) return FailWithRecord(item->FilePath, "cannot write the calendar file");
    WriteStdout(item->UID + "\n");
    return WithDamagedFiles(*calendars, kExitOk);
}

int Month(const std::string& data, const std::string& monthText) {
    int year = 0, month = 0;
    char extra = 0;
    if (std::sscanf(monthText.c_str(), "%4d-%2d%c", &year, &month, &extra) != 2 || month < 1 || month > 12 ||
        year < 1)
        return Usage("the month must be written YYYY-MM");
    auto calendars = OpenCalendars(data);
    auto engine = MakeComponent<TXVActiveCalendarEngine>();
    engine->SetCalendars(calendars.get());
    TXVActiveMonth& m = engine->EnsureMonth(year, month);
    TXJsonWriter w;
    w.BeginObject().Key("days").BeginArray();
    for (int d = 1; d <= m.Length(); ++d) {
        const TXVActiveDay& day = m.days[static_cast<size_t>(d - 1)];
        w.BeginObject().Key("day").Int(d).Key("holiday").Bool(day.holiday);
        w.Key("text_color").Int(day.textColor).Key("bg_color").Int(day.bgColor);
        w.Key("journal");
        if (day.journal)
            w.String(day.journal->DisplayText());
        else
            w.Null();
        w.Key("entries").BeginArray();
        for (const TXVActiveEventObject& e : day.entries) {
            w.BeginObject().Key("summary").String(e.event->Summary).Key("start_minute").Int(e.startMinute);
            w.Key("end_minute")
                .Int(e.endMinute)
                .Key("holiday")
                .Bool(dynamic_cast<TXVHolidayObject*>(e.event) != nullptr);
            w.EndObject();
        }
        w.EndArray().EndObject();
    }
    w.EndArray().EndObject();
    WriteStdout(w.Text() + "\n");
    return WithDamagedFiles(*calendars, kExitOk);
}

int Journal(const std::string& data, const std::string& dayText, const std::string& text) {
    int y = 0, m = 0, d = 0;
    char extra = 0;
    if (std::sscanf(dayText.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &extra) != 3 || m < 1 || m > 12 || d < 1 ||
        y < 1 || d > DaysInMonth(y, m))
        return Usage("the day must be written YYYY-MM-DD");
    auto calendars = OpenCalendars(data);
    TXVJournalObject* j = calendars->Journals->FindOrCreateJournal(EncodeDate(y, m, d));
    if (j->Has(dsLoadFailed))
        return Fail(j->FilePath, "cannot read this journal page; it is left as it is", 44);
    j->Description->SetBytes(text);
    if (!j->Commit()) return FailWithRecord(j->FilePath, "cannot write the journal page");
    WriteStdout(j->FilePath + "\n");
    return WithDamagedFiles(*calendars, kExitOk);
}

}  // namespace

int CalendarCommand(const Args& args) {
    if (args.size() < 3 || args[0] != "--data")
        return Usage(
            "usage: vexa-tool calendar --data DIR add EVENT.json | month YYYY-MM | journal YYYY-MM-DD --text "
            "TEXT");
    const std::string& data = args[1];
    const std::string& sub = args[2];
    if (sub == "add" && args.size() == 4) return Add(data, args[3]);
    if (sub == "month" && args.size() == 4) return Month(data, args[3]);
    if (sub == "journal" && args.size() == 6 && args[4] == "--text") return Journal(data, args[3], args[5]);
    return Usage(
        "usage: vexa-tool calendar --data DIR add EVENT.json | month YYYY-MM | journal YYYY-MM-DD --text "
        "TEXT");
}

}  // namespace vx::tool
