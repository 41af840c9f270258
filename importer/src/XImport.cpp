/*
 * Imports the old diary pages, holidays and quick note into the calendar store. ImportOldData
 * registers the reader classes, sets the request's clocks for the run through ClockScope and asks
 * the question once. It then has an Importer open the store and handle the diary, holiday and
 * notes files in that order. Each record is created, merged into what the store already holds, or
 * skipped, and TXImportReport counts it and collects one line for each problem. Pages and the note
 * are checked with AlreadyIn, and holidays with keys built from the store, so text found there is
 * skipped rather than added again.
 */
#include "vexa/importer/XImport.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>

#include "vexa/calendar/XVTree.h"
#include "vexa/core/XErrors.h"
#include "vexa/core/XStrings.h"
#include "vexa/core/XSystem.h"
#include "vexa/core/XTime.h"
#include "vexa/importer/XOldFormats.h"

namespace fs = std::filesystem;

namespace vx {

// Passed to IXImportQuestion::Ask; the CRLF breaks it into two lines.
const char* const kImportQuestion =
    "Tarvel Desk Almanac 5 was found on this computer.\r\nDo you want to import your diary, notes and "
    "holidays "
    "to Vexa?";

void TXVCalendarObject::DescribeProperties(TXPropertyList& p) {
    using C = TXVCalendarObject;
    TXPropertyBuilder<C> b(p);
    b.Boolean("Enabled", &C::Enabled, true);
    b.String("Summary", &C::Summary);
    b.String("Version", &C::Version);
    b.String("ProdID", &C::ProdID);
    b.String("Calscale", &C::Calscale);
    b.String("Method", &C::Method);
}

std::string TXImportReport::Summary() const {
    auto part = [](const char* name, const TXImportCounts& c) {
        return std::string(name) + ": " + std::to_string(c.imported) + " imported, " +
               std::to_string(c.skipped) + " skipped, " + std::to_string(c.failed) + " failed";
    };
    return part("diary pages", pages) + "; " + part("holidays", holidays) + "; " + part("quick notes", notes);
}

namespace {

bool Exists(const std::string& path) {
    std::error_code ec;
    // An error from the file system, such as a denied folder, counts as absent rather than
    // throwing.
    return fs::exists(PathFromUtf8(path), ec);
}

// A decimal number made only of digits (at most nine), else -1.
int Number(const std::string& s) {
    // Nine digits at most keeps the value below 1,000,000,000, inside int; "12a" and "" give -1.
    if (s.empty() || s.size() > 9) return -1;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

bool ValidDate(int y, int m, int d) {
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

bool HasText(const std::string& s) {
    // Only space, tab, CR and LF count as blank.
    return s.find_first_not_of(" \t\r\n") != std::string::npos;
}

const char* const kSeparator = "---- Imported from Tarvel Desk Almanac 5 ----";

// Plain 8-bit text inside rich text: the special characters escaped, line breaks as paragraphs.
std::string RtfEscape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A CRLF pair yields one paragraph, so "a\r\nb" becomes "a\par b"; a lone CR or LF also
        // becomes one paragraph.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\r' || c == '\n') {
            out += "\\par ";
        } else if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x80) {
            // Bytes from 0x80 up become an \'hh escape, so 0xE9 gives \'e9.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\'%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The body after the import: the imported text alone when the existing body is blank, else the existing body,
// a separator line and the imported text (inside the rich text when the body is rich text).
std::string JoinBody(const std::string& existing, const std::string& imported) {
    if (!HasText(existing)) return imported;
    // Rich text is joined before its last closing brace, so the new paragraphs land inside the
    // document's group. Without a brace, the text falls through to the plain join.
    if (existing.rfind("{\\rtf", 0) == 0) {
        size_t close = existing.find_last_of('}');
        if (close != std::string::npos)
            return existing.substr(0, close) + "\\par \\par " + kSeparator + "\\par " + RtfEscape(imported) +
                   existing.substr(close);
    }
    std::string out = existing;
    // HasText above means out is non-empty, so back() is defined. A body that does not end in a
    // line break gets one before the blank line.
    if (out.back() != '\n') out += "\r\n";
    return out + "\r\n" + kSeparator + "\r\n" + imported;
}

// Whether an earlier import already put the text into the body (plain or inside rich text).
bool AlreadyIn(const std::string& existing, const std::string& imported) {
    // Blank text on either side counts as not present. The escaped form is also searched, because
    // JoinBody stores the text escaped inside rich text.
    if (!HasText(imported) || !HasText(existing)) return false;
    if (existing.find(imported) != std::string::npos) return true;
    return existing.rfind("{\\rtf", 0) == 0 && existing.find(RtfEscape(imported)) != std::string::npos;
}

std::string RuleKey(const TXCustomVEventObject& e) {
    const TXVRecurrenceItem* r = e.Rule();
    // A holiday without a rule keys as "once", the same word Holiday uses for a one-off date.
    if (!r) return "once";
    std::ostringstream k;
    k << int(r->Frequency) << '/' << r->Interval << '/' << int(r->EndType) << '/' << r->Instances << '/'
      << r->EndDate;
    return k.str();
}

std::string HolidayKey(const std::string& summary, TXDateTime start, TXDateTime end,
                       const std::string& rule) {
    std::ostringstream k;
    // Dates are floored so the time of day does not matter. The 0x1F separator keeps a title's
    // text from running into the dates.
    k << summary << '\x1f' << std::floor(start) << '\x1f' << std::floor(end) << '\x1f' << rule;
    return k.str();
}

std::string LastError() {
    const std::string m = GetErrorMessage();
    // Falls back to the numeric code, such as "code 5", when the message is empty.
    return m.empty() ? "code " + std::to_string(GetErrorCode()) : m;
}

// The clocks of the calendar model for the time of the import.
class ClockScope {
public:
    // The whole clock set is saved and put back by the destructor, so the request's clocks apply
    // only while the import runs, including on an early return. A clock the request leaves empty
    // keeps the current one.
    ClockScope(const TXImportRequest& r) : m_saved(TXVClocks::Instance()) {
        if (r.LocalNow) TXVClocks::Instance().LocalNow = r.LocalNow;
        if (r.UtcNow) TXVClocks::Instance().UtcNow = r.UtcNow;
    }
    ~ClockScope() { TXVClocks::Instance() = m_saved; }

private:
    TXVClocks m_saved;
};

class Importer {
public:
    // Holds the request and the report by reference, so it must not outlive them.
    Importer(const TXImportRequest& request, TXImportReport& report)
        : m_request(request), m_report(report), m_old(WithDelimiter(request.OldFolder)) {}

    bool OpenStore() {
        m_calendars.reset(New<TXVCalendars>());
        // A store that cannot be opened stops the import with one problem line.
        if (!m_calendars->OpenStore(m_request.CalendarRoot)) {
            m_report.problems.push_back("the calendar store " + m_request.CalendarRoot + " cannot be opened");
            return false;
        }
        // The calendar record is written before anything else. Damaged files of the store are
        // listed but do not stop the run.
        WriteCalendarRecord();
        for (const std::string& file : m_calendars->DamagedFiles())
            m_report.problems.push_back(file + ": cannot be read; it is left as it is (code 44)");
        return true;
    }

    void Diary() {
        const std::string path = m_old + kOldDiaryFile;
        // A missing file is no problem and adds no count.
        if (!Exists(path)) return;
        auto reader = MakeOwned<TAPXSkinDiaryBase>();
        if (!Read(*reader, path, m_report.pages, "no page read")) return;
        // An empty or blank file is a quiet success with no records. Text that parsed to no page
        // is reported through NothingIn.
        if (reader->Data.Count() == 0 && reader->HasContent())
            return NothingIn(path, m_report.pages, "diary page");
        for (int i = 0; i < reader->Data.Count(); ++i) {
            Page(*reader->Data.Item(i));
            if (m_request.Pump) m_request.Pump();
        }
    }

    void Holidays() {
        const std::string path = m_old + kOldHolidayFile;
        if (!Exists(path)) return;
        auto reader = MakeOwned<TAPXSkinHolidayBase>();
        if (!Read(*reader, path, m_report.holidays, "no holiday read")) return;
        if (reader->Data.Count() == 0 && reader->HasContent())
            return NothingIn(path, m_report.holidays, "holiday");
        // The holidays present before this run: one of them coming again is not added twice.
        std::set<std::string> present;
        TXVHolidayTabObject& tab = *m_calendars->Holidays;
        // Holidays whose file failed to load are left out of the set, so they cannot block a new
        // one.
        for (int i = 0; i < tab.Items.Count(); ++i) {
            auto* h = static_cast<TXVHolidayObject*>(tab.Items.Node(i));
            if (!h->Has(dsLoadFailed))
                present.insert(HolidayKey(h->Summary, h->DTStart->DDate, h->DTEnd->DDate, RuleKey(*h)));
        }
        for (int i = 0; i < reader->Data.Count(); ++i) {
            Holiday(*reader->Data.Item(i), present);
            if (m_request.Pump) m_request.Pump();
        }
    }

    void QuickNote() {
        const std::string path = m_old + kOldNotesFile;
        if (!Exists(path)) return;
        auto reader = MakeOwned<TWNotesBase>();
        if (!Read(*reader, path, m_report.notes, "the quick note was not read")) return;
        if (reader->QuickNote.empty() && reader->HasContent())
            return NothingIn(path, m_report.notes, "quick note");
        std::string text;
        // Each line goes back to 8-bit text and ends with CRLF, so the lines "a" and "b" give
        // "a\r\nb\r\n".
        for (const std::string& line : reader->QuickNote) text += Utf8ToAnsi(line) + "\r\n";
        TXVQuickNoteObject* note = m_calendars->QuickNotes->DefaultQuickNote();
        // A note that cannot be fully loaded is not touched, so its stored text is not replaced by
        // the imported text alone.
        if (note->Has(dsLoadFailed) || !note->LoadFully()) {
            ++m_report.notes.failed;
            m_report.problems.push_back(note->FilePath +
                                        ": cannot be read; the quick note is left as it is (code 44)");
            return;
        }
        const std::string existing = note->Description->Bytes();
        if (!HasText(text) || AlreadyIn(existing, text)) {
            ++m_report.notes.skipped;  // nothing to add, or imported before
            return;
        }
        note->Description->SetBytes(JoinBody(existing, text));
        note->Set(dsLoaded, true);
        note->Set(dsModified, true);
        Count(note->Save(), m_report.notes, note->FilePath);
    }

private:
    // Loads an old file; a file that cannot be read or is damaged is counted as skipped and said.
    bool Read(TAPXSkinBase& reader, const std::string& path, TXImportCounts& counts, const char* lost) {
        // A failed load counts one skip for the whole file. Unreadable files are reported with
        // code 4, damaged ones with code 44.
        if (reader.Load(path)) return true;
        ++counts.skipped;
        if (reader.Unreadable())
            m_report.problems.push_back(path + ": cannot be read: " + reader.Problem() + "; " + lost +
                                        " (code 4)");
        else
            m_report.problems.push_back(path + ": damaged (" + reader.Problem() + "); " + lost +
                                        " (code 44)");
        return false;
    }

    // A file with text in it that gave nothing: written in a form the readers do not know, or not one of
    // the old program's files at all. Said rather than passed over as empty.
    void NothingIn(const std::string& path, TXImportCounts& counts, const char* what) {
        ++counts.skipped;
        m_report.problems.push_back(path + ": not empty, but no " + std::string(what) +
                                    " could be read from it; nothing was imported from it (code 44)");
    }

    void Count(bool saved, TXImportCounts& counts, const std::string& file) {
        if (saved) {
            ++counts.imported;
        } else {
            ++counts.failed;
            m_report.problems.push_back(file + ": cannot be written (" + LastError() + ")");
        }
    }

    void WriteCalendarRecord() {
        const std::string path = m_calendars->DefaultNotebook->Folder + "Folder.xcalendar";
        // An existing record is left as it is; only a missing one is created.
        if (Exists(path)) return;
        auto record = MakeOwned<TXVCalendarObject>();
        record->InitializeNew(nullptr);
        record->FilePath = path;
        record->Summary = "Default Calendar";
        record->Enabled = true;
        if (!record->Commit())
            m_report.problems.push_back(path + ": cannot be written (" + LastError() + ")");
    }

    void Page(const TAPXBDiaryItem& page) {
        TXDateTime day = 0;
        // A key that names no day skips the page with a problem line; a page with neither body nor
        // title is skipped without one.
        if (!OldDiaryDay(page.idx, day)) {
            ++m_report.pages.skipped;
            m_report.problems.push_back("a diary page with the day key '" + page.idx +
                                        "' names no day; skipped");
            return;
        }
        const std::string body = Utf8ToAnsi(page.Lines);
        if (!HasText(body) && !HasText(page.Title)) {
            ++m_report.pages.skipped;  // an empty page adds nothing
            return;
        }
        TXVJournalTabObject& tab = *m_calendars->Journals;
        TXVJournalObject* journal = nullptr;
        // The journal is matched by its floored start day, and only the first loaded match is
        // used.
        for (int i = 0; i < tab.Items.Count() && !journal; ++i) {
            auto* j = static_cast<TXVJournalObject*>(tab.Items.Node(i));
            if (!j->Has(dsLoadFailed) && std::floor(j->DTStart->DDate) == std::floor(day)) journal = j;
        }
        if (journal) {
            if (!journal->LoadFully()) {
                ++m_report.pages.failed;
                m_report.problems.push_back(journal->FilePath + ": cannot be read; the page of " + page.idx +
                                            " was not imported (code 44)");
                return;
            }
            const std::string existing = journal->Description->Bytes();
            // Only the body is checked for an earlier import. The title is filled in only when the
            // journal has none.
            if (AlreadyIn(existing, body)) {
                ++m_report.pages.skipped;  // imported before
                return;
            }
            journal->Description->SetBytes(JoinBody(existing, body));
            if (!HasText(journal->DescriptionTitle)) journal->DescriptionTitle = page.Title;
            journal->Set(dsModified, true);
            Count(journal->Save(), m_report.pages, journal->FilePath);
            return;
        }
        // The new journal is added to the tab and dated before InitializeNew, and its FilePath is
        // read only after that call.
        auto* created = static_cast<TXVJournalObject*>(tab.ItemClass().Create());
        tab.Items.Add(created);
        created->DTStart->DateOnly = true;
        created->DTStart->DDate = std::floor(day);
        created->InitializeNew(&tab);
        // A file already at the page's name is one that could not be read, or one of another day: it stays.
        if (Exists(created->FilePath)) {
            ++m_report.pages.failed;
            m_report.problems.push_back(created->FilePath +
                                        ": is in the way and cannot be read as the page of " + page.idx +
                                        "; it is left as it is (code 44)");
            tab.Items.Delete(tab.Items.IndexOf(created));
            return;
        }
        created->Description->SetBytes(body);
        created->DescriptionTitle = page.Title;
        Count(created->Commit(), m_report.pages, created->FilePath);
    }

    void Holiday(const TAPXBHolidayItem& old, std::set<std::string>& present) {
        TXDateTime date = 0;
        // Today comes from the model's clocks, which ClockScope may have set from the request, and
        // is floored to a whole day for the fallbacks.
        if (!OldHolidayDate(old.idx, std::floor(TXVClocks::Instance().LocalNow()), date)) {
            ++m_report.holidays.skipped;
            m_report.problems.push_back("the holiday '" + old.Title + "' has no date that can be formed ('" +
                                        old.idx + "'); skipped");
            return;
        }
        const bool yearly = old.Schedule == schYearly;
        // The yearly key must equal what RuleKey gives for the rule built below (yearly, interval
        // 1, forever), or a yearly holiday imported before is added again.
        const std::string key =
            HolidayKey(old.Title, date, date, yearly ? std::string("6/1/0/0/0") : std::string("once"));
        if (present.count(key)) {
            ++m_report.holidays.skipped;  // present before this run
            return;
        }
        TXVHolidayTabObject& tab = *m_calendars->Holidays;
        auto* h = static_cast<TXVHolidayObject*>(tab.AddNewItem());
        h->ColorType = vdcHoliday;
        h->Enabled = true;
        h->DTStart->DateOnly = h->DTEnd->DateOnly = true;
        h->DTStart->DDate = h->DTEnd->DDate = date;
        if (yearly) {
            TXVRecurrenceItem* r = h->RRule.Add();
            r->EndType = vreForever;
            r->Frequency = vfqYearly;
            r->Interval = 1;
        }
        h->Summary = old.Title;
        // The title names the holiday in a problem line when it has no file path.
        Count(h->Commit(), m_report.holidays, h->FilePath.empty() ? old.Title : h->FilePath);
    }

    const TXImportRequest& m_request;
    TXImportReport& m_report;
    std::string m_old;
    std::unique_ptr<TXVCalendars> m_calendars;
};

}  // namespace

bool HasOldData(const std::string& folder) {
    const std::string f = WithDelimiter(folder);
    return Exists(f + kOldDiaryFile) || Exists(f + kOldHolidayFile) || Exists(f + kOldNotesFile);
}

bool OldDiaryDay(const std::string& idx, TXDateTime& day) {
    // The slashes are dropped and anything from "T" on is cut. The last two digits are the day,
    // the two before them the month and the rest the year, so "2023/07/04" gives 4 July 2023 and
    // "5/01/02" gives 2 January of year 5. Fewer than five characters leave no year digit.
    std::string key;
    for (char c : idx)
        if (c != '/') key += c;
    const std::string date = key.substr(0, key.find('T'));
    if (date.size() < 5) return false;
    const int d = Number(date.substr(date.size() - 2)), m = Number(date.substr(date.size() - 4, 2)),
              y = Number(date.substr(0, date.size() - 4));
    if (!ValidDate(y, m, d)) return false;
    day = EncodeDate(y, m, d);
    return true;
}

bool OldHolidayDate(const std::string& idx, TXDateTime today, TXDateTime& date) {
    const TXDateParts now = DecodeDateTime(today);
    // A part that is too short or not all digits takes today's value: with today in 2024,
    // "----/12/25" gives 25 December 2024.
    auto part = [&](size_t at, size_t len, int fallback) {
        const int v = idx.size() >= at + len ? Number(idx.substr(at, len)) : -1;
        return v < 0 ? fallback : v;
    };
    const int y = part(0, 4, now.year), m = part(5, 2, now.month), d = part(8, 2, now.day);
    // A formed date that does not exist, such as "2023/02/30", fails rather than being moved.
    if (!ValidDate(y, m, d)) return false;
    date = EncodeDate(y, m, d);
    return true;
}

TXImportReport ImportOldData(const TXImportRequest& request) {
    TXImportReport report;
    // The reader classes are registered before any file is loaded.
    RegisterImporterClasses();
    ClockScope clocks(request);
    // Without a question service the import goes ahead. A refusal returns before the store is
    // opened, with declined set.
    if (request.Question) {
        report.asked = true;
        if (!request.Question->Ask(kImportQuestion)) {
            report.declined = true;
            return report;
        }
    }
    Importer importer(request, report);
    // storeOpened stays false when the store cannot be opened, and no file is read.
    if (!importer.OpenStore()) return report;
    report.storeOpened = true;
    importer.Diary();
    importer.Holidays();
    importer.QuickNote();
    return report;
}

}  // namespace vx
