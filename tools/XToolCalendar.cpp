// vexa-tool recur: the month evaluator's answer for an event or holiday given as JSON.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "XJson.h"
#include "XToolCommon.h"
#include "vexa/calendar/XVRecurrence.h"
#include "vexa/storage/XFiler.h"

namespace vx::tool {

namespace {

// Names separated by ", ".
std::string NameList(const std::vector<std::string>& names) {
    std::string out;
    // The separator depends on whether anything has been written yet, so there is none before the
    // first name and a single name stands alone.
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// An absent member succeeds and leaves Out at the caller's default. A present member must be a
// string that Info knows as an ordinal. A value that is not a string sets Out to -1, and any
// refusal lists every identifier of Info in ordinal order.
bool Enum(const TXEnumInfo& info, const TXJson* v, int& out, std::string& error, const char* field) {
    if (!v) return true;
    out = v->is_string() ? info.Ordinal(JsonString(*v)) : -1;
    if (out < 0) {
        std::vector<std::string> names;
        for (int i = 0; i < info.Count(); ++i) names.push_back(info.Identifier(i));
        error =
            std::string("\"") + field + "\" must be one of the " + info.Name() + " names: " + NameList(names);
    }
    return out >= 0;
}

// An absent member leaves Out at the caller's default. Only a JSON true or false is accepted, so 1
// or "true" is refused.
bool Bool(const TXJson* v, bool& out, std::string& error, const char* field) {
    if (!v) return true;
    if (!v->is_boolean()) {
        error = std::string("\"") + field + "\" must be true or false";
        return false;
    }
    out = JsonBool(*v);
    return true;
}

// The members of an event file and of its rule, and the names people tend to write for them.
const std::vector<std::string> kEventKeys = {"kind",      "summary",    "enabled",    "start",    "end",
                                             "date_only", "color_type", "text_color", "bg_color", "rule"};
// KnownKeys identifies the top-level list by the address of kEventKeys, so the two lists must stay
// distinct objects.
const std::vector<std::string> kRuleKeys = {"frequency", "interval",     "end_type",
                                            "end_date",  "by_month_day", "by_week_day"};
// Each pair maps a name people write to the real field. The hint is added only when the meant
// field is known at the place being checked, so "freq" gets a hint inside "rule" but not at the
// top level, and "until" likewise.
const struct {
    const char* written;
    const char* meant;
} kLikelyKeys[] = {{"name", "summary"},      {"title", "summary"},    {"type", "kind"},  {"date", "start"},
                   {"all_day", "date_only"}, {"color", "color_type"}, {"rrule", "rule"}, {"repeat", "rule"},
                   {"freq", "frequency"},    {"until", "end_date"}};

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Refuses the first member of an object that is none of Known, naming the member it probably means (or,
// at the top level, that a member of the rule belongs inside "rule").
bool KnownKeys(const TXJson& object, const std::vector<std::string>& known, const char* where,
               std::string& error) {
    // Only the first unknown key is reported, in the object's own member order, which ordered_json
    // keeps as written.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        if (Contains(known, key)) continue;
        error = "unknown key \"" + key + "\"" + where;
        // Comparing addresses picks out the top-level check. For example, a top-level "interval"
        // is told that it belongs inside "rule", while an unknown key inside "rule" never gets
        // this hint.
        if (&known == &kEventKeys && Contains(kRuleKeys, key)) error += " (it belongs inside \"rule\")";
        for (const auto& likely : kLikelyKeys)
            if (key == likely.written && Contains(known, likely.meant))
                error += std::string(" (the field is \"") + likely.meant + "\")";
        // Where is used both after the key and here, so inside the rule both parts of the message
        // say in "rule".
        error += "; the known keys" + std::string(where) + " are " + NameList(known);
        return false;
    }
    return true;
}

// Goes through JsonWholeNumber, so 3.0 and 3e2 are accepted, while 2.5, strings and numbers beyond
// int64 are refused. An absent member leaves Out unchanged.
bool Int(const TXJson* v, int64_t& out, std::string& error, const char* field) {
    if (!v) return true;
    if (!JsonWholeNumber(*v, out)) {
        error = std::string("\"") + field + "\" must be a whole number";
        return false;
    }
    return true;
}

bool Date(const TXJson* v, TXDateTime& out, std::string& error, const char* field) {
    if (!v) return true;
    // A value that is not a string gets a problem of its own here, so it falls through to the
    // message with the example form below; an empty problem means success.
    const std::string problem = v->is_string() ? DateTimeProblem(JsonString(*v), out, true) : "not a string";
    if (problem.empty()) return true;
    // A day that does not exist is said as such; anything else gets the form.
    if (problem.rfind("the day ", 0) == 0)
        error = std::string("\"") + field + "\": " + problem;
    else
        error = std::string("\"") + field + "\" must be a date like 2026-12-25 or 2026-12-25T22:00";
    return false;
}

}  // namespace

// The one JSON form of an event or holiday shared by the tool's calendar commands.
std::unique_ptr<TXCustomVEventObject> EventFromJson(const TXJson& j, std::string& error) {
    if (!j.is_object()) {
        error = "the event must be a JSON object";
        return nullptr;
    }
    // Unknown keys are refused first, so a misspelt key is reported even when "kind" or "start" is
    // also wrong.
    if (!KnownKeys(j, kEventKeys, "", error)) return nullptr;
    const TXJson* kindValue = JsonMember(j, "kind");
    // A missing or non-string "kind" reads as empty and is refused below. The kind alone decides
    // whether a holiday or an event object is made.
    const std::string kind = kindValue ? JsonString(*kindValue) : std::string();
    std::unique_ptr<TXCustomVEventObject> e;
    if (kind == "holiday")
        e.reset(New<TXVHolidayObject>());
    else if (kind == "event")
        e.reset(New<TXVEventObject>());
    else {
        error = "\"kind\" must be \"holiday\" or \"event\"";
        return nullptr;
    }
    if (const TXJson* v = JsonMember(j, "summary")) {
        if (!v->is_string()) {
            error = "\"summary\" must be a string";
            return nullptr;
        }
        e->Summary = JsonString(*v);
    }
    // When "enabled" is absent, e->Enabled keeps the value the new object was made with.
    if (!Bool(JsonMember(j, "enabled"), e->Enabled, error, "enabled")) return nullptr;
    TXDateTime start = 0, end = 0;
    // "start" is required, while "end" is optional.
    if (!JsonMember(j, "start")) {
        error = "\"start\" is missing";
        return nullptr;
    }
    if (!Date(JsonMember(j, "start"), start, error, "start")) return nullptr;
    // End starts as start, so a missing "end" gives an event that ends where it starts; for
    // example, start 2026-12-25 gives end 2026-12-25.
    end = start;
    if (!Date(JsonMember(j, "end"), end, error, "end")) return nullptr;
    e->DTStart->DDate = start;
    e->DTEnd->DDate = end;
    // The "start" member is known to be present and to be a valid date string, because of the
    // checks above. It is date-only by default when written as exactly 10 characters: "2026-12-25"
    // is, "2026-12-25T22:00" is not. An explicit "date_only" overrides this, and it sets both ends
    // alike.
    bool dateOnly = JsonString(*JsonMember(j, "start")).size() == 10;
    if (!Bool(JsonMember(j, "date_only"), dateOnly, error, "date_only")) return nullptr;
    e->DTStart->DateOnly = e->DTEnd->DateOnly = dateOnly;
    // A holiday colours its day unless the file says otherwise.
    int ordinal = kind == "holiday" ? vdcHoliday : vdcDay;
    // When "color_type" is absent, the default chosen above for the kind stays.
    if (!Enum(DayColorTypeInfo(), JsonMember(j, "color_type"), ordinal, error, "color_type")) return nullptr;
    e->ColorType = static_cast<TXVDayColorType>(ordinal);
    // When a colour member is absent, clNone passes through the cast.
    int64_t number = clNone;
    if (!Int(JsonMember(j, "text_color"), number, error, "text_color")) return nullptr;
    e->TextColor = static_cast<TXColor>(number);
    // The reset is needed because Int may have just written the text colour into number.
    number = clNone;
    if (!Int(JsonMember(j, "bg_color"), number, error, "bg_color")) return nullptr;
    e->BgColor = static_cast<TXColor>(number);
    if (const TXJson* r = JsonMember(j, "rule")) {
        if (!r->is_object()) {
            error = "\"rule\" must be an object";
            return nullptr;
        }
        if (!KnownKeys(*r, kRuleKeys, " in \"rule\"", error)) return nullptr;
        // The rule is added to the event before its fields are checked. On any later failure the
        // whole event is freed with e, so no half-made rule leaves this function.
        TXVRecurrenceItem* rule = e->RRule.Add();
        rule->Interval = 1;
        // Ordinal is reset in the call, because it still holds the colour ordinal from above.
        if (!Enum(FrequencyInfo(), JsonMember(*r, "frequency"), ordinal = vfqNone, error, "frequency"))
            return nullptr;
        // A missing "frequency" gives vfqNone explicitly, whatever ordinal holds.
        rule->Frequency = JsonMember(*r, "frequency") ? static_cast<TXVFrequency>(ordinal) : vfqNone;
        int64_t interval = 1;
        // The interval defaults to 1 and must fit uint32_t, from 0 to 4294967295. A non-number
        // gets its message from Int, while an out-of-range number leaves error empty and gets the
        // range message. Error is empty on entry, because every earlier failure returned.
        if (!Int(JsonMember(*r, "interval"), interval, error, "interval") || interval < 0 ||
            interval > 0xFFFFFFFFLL) {
            if (error.empty()) error = "\"interval\" is out of range";
            return nullptr;
        }
        rule->Interval = static_cast<uint32_t>(interval);
        // When "end_type" is absent, the rule runs forever.
        ordinal = vreForever;
        if (!Enum(RecurrenceEndTypeInfo(), JsonMember(*r, "end_type"), ordinal, error, "end_type"))
            return nullptr;
        rule->EndType = static_cast<TXVRecurrenceEndType>(ordinal);
        // When "end_date" is absent, the rule's EndDate is left as the new rule has it.
        if (!Date(JsonMember(*r, "end_date"), rule->EndDate, error, "end_date")) return nullptr;
        // Both lists are checked before either is read, because a range-for over an object or a
        // scalar would still loop instead of failing.
        for (const char* list : {"by_month_day", "by_week_day"})
            if (const TXJson* v = JsonMember(*r, list); v && !v->is_array()) {
                error = std::string("\"") + list + "\" must be an array";
                return nullptr;
            }
        if (const TXJson* days = JsonMember(*r, "by_month_day")) {
            for (const TXJson& d : *days) {
                int64_t v = 0;
                if (!Int(&d, v, error, "by_month_day")) return nullptr;
                // Each month day is added in the order written and cast to int32_t as it is.
                rule->ByMonthDay.AddValue(static_cast<int32_t>(v));
            }
        }
        if (const TXJson* days = JsonMember(*r, "by_week_day")) {
            for (const TXJson& d : *days) {
                int64_t value = 0, weekDay = 0;
                // Each entry must be a two-element [value, weekday] pair. Any fault in it,
                // including one Int has already described, ends with this single message. For
                // example, [2, 3] adds value 2 with weekday 3, which is Wednesday.
                if (!d.is_array() || d.size() != 2 || !Int(&d[0], value, error, "by_week_day") ||
                    !Int(&d[1], weekDay, error, "by_week_day") || weekDay < 1 || weekDay > 7) {
                    error = "\"by_week_day\" entries are [value, weekday] with weekday 1 (Monday) to 7";
                    return nullptr;
                }
                rule->ByWeekDay.AddDay(static_cast<int32_t>(value), static_cast<uint16_t>(weekDay));
            }
        }
    }
    return e;
}

// Expects exactly --month YYYY-MM EVENT.json. The month is checked before the file is read, so a
// bad month never touches the disk.
int RecurCommand(const Args& args) {
    if (args.size() != 3 || args[0] != "--month")
        return Usage("usage: vexa-tool recur --month YYYY-MM EVENT.json");
    int year = 0, month = 0;
    if (const std::string problem = MonthProblem(args[1], year, month); !problem.empty())
        return Usage("the month " + problem);
    std::string text;
    if (!ReadFileBytes(args[2], text)) return FailWithRecord(args[2], "cannot read the event");
    TXJson json;
    std::string error;
    // A parse failure and an event the rules refuse leave with the same code, each with its own
    // message.
    if (!ParseJson(text, json, error)) return Fail(args[2], "not JSON: " + error, 44);
    std::unique_ptr<TXCustomVEventObject> event = EventFromJson(json, error);
    if (!event) return Fail(args[2], error, 44);
    // Only the parsed object is evaluated, with no store opened, so this command neither reads nor
    // writes any calendar.
    TXVMonthMask mask = EvaluateMonth(*event, year, month);
    TXJson w;
    w["touched"] = mask.touched;
    w["mask"] = TXJson::array();
    // The mask is written as a JSON array holding each day's byte as a number.
    for (uint8_t d : mask.days) w["mask"].push_back(d);
    WriteStdout(JsonText(w) + "\n");
    return kExitOk;
}

}  // namespace vx::tool

// ---- vexa-tool calendar --data DIR add | month | journal | import | export ----

#include "vexa/calendar/XVActiveCalendar.h"
#include "vexa/core/XSystem.h"
#include "vexa/platform/XPlatformServices.h"
#include "vexa/platform/XTimeZones.h"
#ifdef VEXA_HAVE_ICS
#include "vexa/calendar/XVICalendar.h"
#endif

namespace vx::tool {

namespace {

// Opens the store under Data + "Calendars"; events kept in a zone of their own are shown at the local times
// of their occurrences.
std::unique_ptr<TXVCalendars> OpenCalendars(const std::string& data) {
    // The conversion is set on the shared TXVClocks instance, so it holds for every store opened
    // afterwards, not only this one.
    TXVClocks::Instance().ZoneToLocal = ZoneTimeToLocal;
#ifdef VEXA_HAVE_ICS
    // Rules of other programs kept as they wrote them, and zones their files defined, through the library.
    UseICalendarEvaluation(SystemTimeZoneName);
#endif
    auto calendars = std::unique_ptr<TXVCalendars>(New<TXVCalendars>());
    // The store lies in Data with a delimiter and "Calendars" appended.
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
    // A failure status passes unchanged. Only a success becomes kExitFailure when some file was
    // damaged; for example, kExitOk with one damaged file gives kExitFailure.
    return damaged.empty() || status != kExitOk ? status : kExitFailure;
}

// The event file is read and fully checked before the store is opened, so a bad file leaves the
// store untouched.
int Add(const std::string& data, const std::string& file) {
    std::string text;
    if (!ReadFileBytes(file, text)) return FailWithRecord(file, "cannot read the event");
    TXJson json;
    std::string error;
    if (!ParseJson(text, json, error)) return Fail(file, "not JSON: " + error, 44);
    std::unique_ptr<TXCustomVEventObject> parsed = EventFromJson(json, error);
    if (!parsed) return Fail(file, error, 44);
    auto calendars = OpenCalendars(data);
    // The concrete type of the parsed object picks the tab: holidays go to Holidays, and
    // everything else goes to Events.
    TXVTabObject* tab = dynamic_cast<TXVHolidayObject*>(parsed.get())
                            ? static_cast<TXVTabObject*>(calendars->Holidays)
                            : static_cast<TXVTabObject*>(calendars->Events);
    // The tab makes the new item, and the parsed object only supplies values field by field; the
    // parsed object is freed on return.
    auto* item = static_cast<TXCustomVEventObject*>(tab->AddNewItem());
    item->Summary = parsed->Summary;
    item->Enabled = parsed->Enabled;
    item->DTStart->Assign(parsed->DTStart.get());
    item->DTEnd->Assign(parsed->DTEnd.get());
    item->RRule.Assign(&parsed->RRule);
    item->ColorType = parsed->ColorType;
    item->TextColor = parsed->TextColor;
    item->BgColor = parsed->BgColor;
    // The UID is printed only after the item has been committed, so a printed UID always names a
    // written item.
    if (!item->Commit()) return FailWithRecord(item->FilePath, "cannot write the calendar file");
    WriteStdout(item->UID + "\n");
    return WithDamagedFiles(*calendars, kExitOk);
}

int Month(const std::string& data, const std::string& monthText) {
    int year = 0, month = 0;
    if (const std::string problem = MonthProblem(monthText, year, month); !problem.empty())
        return Usage("the month " + problem);
    // Reading makes nothing: a store that is not there is a mistyped folder, not an empty month.
    if (int status = CheckCalendarStore(data); status >= 0) return status;
    auto calendars = OpenCalendars(data);
    // The engine is declared after calendars and so is destroyed first, while the store pointer it
    // is given is still alive.
    auto engine = MakeComponent<TXVActiveCalendarEngine>();
    engine->SetCalendars(calendars.get());
    TXVActiveMonth& m = engine->EnsureMonth(year, month);
    TXJson w;
    w["days"] = TXJson::array();
    // Days count from 1, while m.days is indexed from 0; for example, day 31 reads days[30].
    for (int d = 1; d <= m.Length(); ++d) {
        const TXVActiveDay& day = m.days[static_cast<size_t>(d - 1)];
        TXJson entry;
        entry["day"] = d;
        entry["holiday"] = day.holiday;
        entry["text_color"] = day.textColor;
        entry["bg_color"] = day.bgColor;
        // A day without a journal is written as JSON null, not as an empty string.
        entry["journal"] = day.journal ? TXJson(day.journal->DisplayText()) : TXJson(nullptr);
        entry["entries"] = TXJson::array();
        for (const TXVActiveEventObject& e : day.entries) {
            TXJson item;
            item["summary"] = e.event->Summary;
            item["start_minute"] = e.startMinute;
            item["end_minute"] = e.endMinute;
            // The holiday flag comes from the dynamic type of the occurrence's event.
            item["holiday"] = dynamic_cast<TXVHolidayObject*>(e.event) != nullptr;
            entry["entries"].push_back(std::move(item));
        }
        w["days"].push_back(std::move(entry));
    }
    WriteStdout(JsonText(w) + "\n");
    return WithDamagedFiles(*calendars, kExitOk);
}

int Journal(const std::string& data, const std::string& dayText, const std::string& text) {
    TXDateTime day = 0;
    if (const std::string problem = DateTimeProblem(dayText, day, false); !problem.empty())
        return Usage("journal: " + problem);
    auto calendars = OpenCalendars(data);
    // The page is found or made for the day. One that failed to load is refused before SetBytes
    // and Commit, so its file is not written over with Text.
    TXVJournalObject* j = calendars->Journals->FindOrCreateJournal(day);
    if (j->Has(dsLoadFailed))
        return Fail(j->FilePath, "cannot read this journal page; it is left as it is", 44);
    j->Description->SetBytes(text);
    if (!j->Commit()) return FailWithRecord(j->FilePath, "cannot write the journal page");
    // The path of the written page is printed, not its text.
    WriteStdout(j->FilePath + "\n");
    return WithDamagedFiles(*calendars, kExitOk);
}

#ifdef VEXA_HAVE_ICS
int Import(const std::string& data, const Args& args) {
    // import FILE.ics [--as holidays|events] [--window YYYY..YYYY]
    TXVICalendarImportOptions options;
    options.localZone = SystemTimeZoneName();
    options.zoneResolver = IanaZoneOfWindowsName;
    // Options come in name and value pairs from index 4, after --data DIR import FILE. A name with
    // no value after it is refused.
    for (size_t i = 4; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return Usage("\"" + args[i] + "\" needs a value");
        const std::string& value = args[i + 1];
        // An --as with any value other than the two named ones falls through to the final refusal.
        if (args[i] == "--as" && value == "holidays") {
            options.target = vitHolidays;
        } else if (args[i] == "--as" && value == "events") {
            options.target = vitEvents;
        } else if (args[i] == "--window") {
            char extra = 0;
            // The trailing %c catches anything after the second year, so exactly 2 fields must
            // match. "2020..2030" passes, while "2020..2030x" or "2020..20301" matches 3 fields
            // and is refused. %4d reads at most four digits.
            if (std::sscanf(value.c_str(), "%4d..%4d%c", &options.windowFrom, &options.windowTo, &extra) !=
                    2 ||
                options.windowFrom < 1 || options.windowTo < options.windowFrom)
                return Usage("the window must be written YYYY..YYYY");
        } else {
            return Usage("import takes --as holidays|events and --window YYYY..YYYY");
        }
    }
    const std::string& file = args[3];
    std::string bytes;
    if (!ReadFileBytes(file, bytes)) return FailWithRecord(file, "cannot read the iCalendar file");
    // A later import of the same file replaces what this one makes.
    std::error_code ec;
    // The absolute, normalised path is used as the source name, so the same file reached by
    // different relative paths gives one name. When absolute fails, the path as typed is used.
    const std::filesystem::path absolute = std::filesystem::absolute(PathFromUtf8(file), ec);
    options.sourceFile = ec ? file : Utf8FromPath(absolute.lexically_normal());
    auto calendars = OpenCalendars(data);
    TXVICalendarImportReport r = ImportICalendar(*calendars, bytes, options);
    // A refused import reports the line it stopped at and adds nothing to the store.
    if (r.refused)
        return Fail(file, "line " + std::to_string(r.line) + ": " + r.error + "; nothing was imported", 44);
    for (const TXVICalendarItemNote& n : r.expandedItems)
        std::fprintf(stderr, "vexa-tool: %s: %s \"%s\": expanded (%s)\n", file.c_str(), n.uid.c_str(),
                     n.summary.c_str(), n.reason.c_str());
    for (const TXVICalendarItemNote& n : r.skippedItems)
        std::fprintf(stderr, "vexa-tool: %s: %s \"%s\": skipped (%s)\n", file.c_str(), n.uid.c_str(),
                     n.summary.c_str(), n.reason.c_str());
    // Moved items and notes share one plain format, with no label of their own.
    for (const auto* list : {&r.movedItems, &r.notes})
        for (const TXVICalendarItemNote& n : *list)
            std::fprintf(stderr, "vexa-tool: %s: %s \"%s\": %s\n", file.c_str(), n.uid.c_str(),
                         n.summary.c_str(), n.reason.c_str());
    for (const TXVICalendarItemNote& n : r.removedItems)
        std::fprintf(stderr, "vexa-tool: %s: %s \"%s\": removed (%s)\n", file.c_str(), n.uid.c_str(),
                     n.summary.c_str(), n.reason.c_str());
    // The removed count is printed only when it is not zero.
    WriteStdout("added " + std::to_string(r.added) + ", updated " + std::to_string(r.updated) + ", moved " +
                std::to_string(r.moved) + ", expanded " + std::to_string(r.expanded) + ", skipped " +
                std::to_string(r.skipped) + (r.removed ? ", removed " + std::to_string(r.removed) : "") +
                "\n");
    // A failed save turns the result into failure, and damaged files can do the same through
    // WithDamagedFiles.
    return WithDamagedFiles(*calendars, r.failedSave ? kExitFailure : kExitOk);
}

int Export(const std::string& data, const Args& args) {
    // export OUT.ics [--holidays] [--events]: neither flag for both
    TXVICalendarExportOptions options;
    options.localZone = SystemTimeZoneName();
    bool holidays = false, events = false;
    for (size_t i = 4; i < args.size(); ++i) {
        if (args[i] == "--holidays")
            holidays = true;
        else if (args[i] == "--events")
            events = true;
        else
            return Usage("export takes --holidays and --events");
    }
    // No flag selects both kinds, one flag selects only its kind, and both flags select both. For
    // example, with --holidays alone, holidays stays true and events becomes false || !true, which
    // is false.
    options.holidays = holidays || !events;
    options.events = events || !holidays;
    // The store and the output file are checked before the store is opened, with the same
    // convention that a negative result means go on.
    if (int status = CheckCalendarStore(data); status >= 0) return status;
    if (int status = CheckOutputFile(args[3]); status >= 0) return status;
    auto calendars = OpenCalendars(data);
    if (!ExportICalendarFile(*calendars, args[3], options))
        return FailWithRecord(args[3], "cannot write the iCalendar file");
    WriteStdout(args[3] + "\n");
    return WithDamagedFiles(*calendars, kExitOk);
}
#endif

}  // namespace

// args[0] and args[1] are --data DIR and args[2] is the subcommand. Each subcommand must come with
// its exact count of arguments, or the usage text is shown. Built without VEXA_HAVE_ICS, import
// and export also fall to the usage text.
int CalendarCommand(const Args& args) {
    if (args.size() < 3 || args[0] != "--data")
        return Usage(
            "usage: vexa-tool calendar --data DIR add EVENT.json | month YYYY-MM | journal YYYY-MM-DD --text "
            "TEXT | import FILE.ics [--as holidays|events] [--window YYYY..YYYY] | export OUT.ics "
            "[--holidays] "
            "[--events]");
    const std::string& data = args[1];
    const std::string& sub = args[2];
    if (sub == "add" && args.size() == 4) return Add(data, args[3]);
    if (sub == "month" && args.size() == 4) return Month(data, args[3]);
    // The journal text must follow a literal --text at args[4], and nothing may come after it.
    if (sub == "journal" && args.size() == 6 && args[4] == "--text") return Journal(data, args[3], args[5]);
#ifdef VEXA_HAVE_ICS
    if (sub == "import" && args.size() >= 4) return Import(data, args);
    if (sub == "export" && args.size() >= 4) return Export(data, args);
#endif
    return Usage(
        "usage: vexa-tool calendar --data DIR add EVENT.json | month YYYY-MM | journal YYYY-MM-DD --text "
        "TEXT | import FILE.ics [--as holidays|events] [--window YYYY..YYYY] | export OUT.ics [--holidays] "
        "[--events]");
}

}  // namespace vx::tool
