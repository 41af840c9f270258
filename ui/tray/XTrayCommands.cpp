/*
 * Lists the command names that another instance may send, maps the main window's page names and
 * numbers to each other, and encodes, parses and checks the text form of a command request. A
 * request is a "command=NAME" line, optionally followed by "monitor=", "page=" and "args=" lines;
 * a bare name is accepted as well. ParseCommandRequest checks only the form, while
 * CommandRequestProblem checks the name, the ranges and the argument bytes.
 */
#include "vexa/ui/XTrayCommands.h"

#include <algorithm>
#include <charconv>

namespace vx {

namespace {

// A fixed upper bound on monitor numbers. The running desk's real monitor count is checked later
// by TTrayForm::RunCommand.
constexpr int kMaxMonitor = 64;
constexpr size_t kMaxArgs = 1024;

bool ReadNumber(const std::string& text, int& out) {
    // Six characters are at most "999999" or "-99999", so the value always fits in an int.
    if (text.empty() || text.size() > 6) return false;
    const char* end = text.data() + text.size();
    // from_chars accepts a leading '-' but not '+' or spaces. Any character it stops before, as
    // the 'x' in "12x", leaves p short of end, so the text is refused.
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

}  // namespace

const std::vector<TXCommandName>& CommandNames() {
    static const std::vector<TXCommandName> names = {
        {"open", "open the main window (at --page)"},
        {"menu", "open the main window at its photos page"},
        {"next", "the next photo"},
        {"prev", "the previous photo"},
        {"random", "a photo at random"},
        {"refresh", "read the photo packs again and compose the wallpaper"},
        {"toggle_calendar", "show or hide the calendar"},
        {"toggle_notes", "show or hide the notes"},
        {"toggle_icons", "hide or restore the desktop icons"},
        {"hide_icons", "hide the desktop icons"},
        {"restore_icons", "restore the desktop icons"},
        {"journals", "open the journal at today's page"},
        {"calendar_day", "open the journal at the day in --args (YYYYMMDD; today without it)"},
        {"quick_note", "open the quick note"},
        {"calendar_holiday", "open the main window at its holidays page"},
        {"active_print", "open the print dialog with the monitor's photo"},
        {"print", "open the print dialog with the photo in --args (PACK!PHOTO)"},
        {"image", "show the photo in --args (PACK!PHOTO) on the monitor"},
        {"photo", "the photos of the monitor"},
        {"copyright", "the information of the photo in --args"},
        {"start_slide_show", "start the slide show"},
        {"stop_slide_show", "stop the slide show"},
        {"editions", "fetch the editions catalogue"},
        {"check_updates", "check the content server for updates"},
        {"refresh_ads", "fetch the advertising data from the content server now"},
        {"toc", "record today as the day of the last catalogue visit"},
        {"my_images", "start the photo program of the user's own images"},
        {"dpr", "start the photo recovery program"},
        {"layout", "in design mode: read the layout again"},
        {"style", "in design mode: apply the style again"},
        {"color", "in design mode: apply the colours again"},
        {"image_style", "in design mode: apply the photo's colours and data again"},
        {"plugins", "show the plug-ins page"},
        {"help", "show the help"},
        {"about", "show the about box"},
    };
    return names;
}

bool IsCommandName(const std::string& name) {
    const auto& names = CommandNames();
    return std::any_of(names.begin(), names.end(), [&](const TXCommandName& n) { return name == n.Name; });
}

const std::vector<std::string>& MainWindowPageNames() {
    static const std::vector<std::string> pages = {"editions", "photos", "layout", "options", "holidays"};
    return pages;
}

// A number is taken as a page index if it is in range; otherwise the text is looked up as a name.
// "3" and "options" both give 3, while "5", "-1" and "Options" give -1.
int MainWindowPage(const std::string& text) {
    const auto& pages = MainWindowPageNames();
    int number = -1;
    if (ReadNumber(text, number)) return number >= 0 && number < static_cast<int>(pages.size()) ? number : -1;
    const auto it = std::find(pages.begin(), pages.end(), text);
    return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

// A monitor or page below zero and an empty Args are left out, which matches what
// ParseCommandRequest leaves at its defaults. For example, next on monitor 1 with no page becomes
// "command=next\nmonitor=1".
std::string EncodeCommandRequest(const TXCommandRequest& request) {
    std::string text = "command=" + request.Command;
    if (request.Monitor >= 0) text += "\nmonitor=" + std::to_string(request.Monitor);
    if (request.Page >= 0) text += "\npage=" + std::to_string(request.Page);
    if (!request.Args.empty()) text += "\nargs=" + request.Args;
    return text;
}

bool ParseCommandRequest(const std::string& text, TXCommandRequest& out) {
    TXCommandRequest r;
    // rfind with position 0 tests only whether the text starts with "command=".
    if (text.rfind("command=", 0) != 0) {
        // The plain form: a name alone.
        if (text.empty() || text.find_first_of("=\n") != std::string::npos) return false;
        r.Command = text;
        out = r;
        return true;
    }
    size_t pos = 0;
    bool first = true;
    // Each pass reads one line, and the loop ends after the line that reaches the end of the text.
    // A trailing line break therefore yields an empty last line with no '=', and the whole request
    // is refused.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) return false;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        // The command line must come first and may appear only once; a second "command=" line
        // fails this test.
        if (first != (key == "command")) return false;
        first = false;
        if (key == "command") {
            if (value.empty()) return false;
            r.Command = value;
        } else if (key == "monitor" || key == "page") {
            int n = -1;
            if (!ReadNumber(value, n)) return false;
            (key == "monitor" ? r.Monitor : r.Page) = n;
        } else if (key == "args") {
            r.Args = value;
        } else {
            return false;  // a request of a later program: not understood here
        }
        if (end == text.size()) break;
    }
    out = r;
    return true;
}

// Returns an empty string when the request is acceptable, otherwise the first problem found, in
// the order the checks run.
std::string CommandRequestProblem(const TXCommandRequest& r) {
    if (!IsCommandName(r.Command))
        return "'" + r.Command + "' is no command of Vexa (vexa --help lists them)";
    // -1 means no monitor was given, so it passes.
    if (r.Monitor < -1 || r.Monitor >= kMaxMonitor)
        return "monitor " + std::to_string(r.Monitor) + " does not exist (monitors are counted from 0)";
    if (r.Page < -1 || r.Page >= static_cast<int>(MainWindowPageNames().size()))
        return "the main window has no page " + std::to_string(r.Page);
    if (r.Args.size() > kMaxArgs)
        return "the arguments are longer than " + std::to_string(kMaxArgs) + " bytes";
    // Every byte below 0x20, and 0x7F, is refused, because such a byte would break the line form;
    // bytes from 0x80 up pass, so UTF-8 text is allowed.
    for (unsigned char c : r.Args)
        if (c < 0x20 || c == 0x7F) return "the arguments hold a line break or another control character";
    return {};
}

}  // namespace vx
