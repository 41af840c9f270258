// The commands other programs send to the running copy ("vexa --command NAME [--monitor N] [--page P]
// [--args TEXT]"): the names it takes, the request's text on the instance channel and the answers it gives.
// Desktops bind their shortcuts to them and scripts drive the program with them.
#pragma once

#include <string>
#include <vector>

namespace vx {

// A command for the running copy. Monitor -1 is the primary monitor; Page -1 the window's own first page.
struct TXCommandRequest {
    std::string Command;
    int Monitor = -1;
    int Page = -1;
    std::string Args;
    bool operator==(const TXCommandRequest&) const = default;
};

// One name "--command" takes, with a line of help.
struct TXCommandName {
    const char* Name;
    const char* Help;
};

// The names, in the order "vexa --help" lists them.
const std::vector<TXCommandName>& CommandNames();
bool IsCommandName(const std::string& name);

// The pages of the main window, in order: "editions", "photos", "layout", "options", "holidays".
const std::vector<std::string>& MainWindowPageNames();
// A page by its number or its name; -1 when it is none.
int MainWindowPage(const std::string& text);

// The request's text on the channel: "command=NAME" and, when set, "monitor=N", "page=P", "args=TEXT", one a
// line. Args holds no line break or control character (CommandRequestProblem says so first).
std::string EncodeCommandRequest(const TXCommandRequest& request);
// Reads a request's text; a plain command name ("refresh", the form of "--refresh") is a request too. False
// when the text is neither.
bool ParseCommandRequest(const std::string& text, TXCommandRequest& out);
// What is wrong with a request before it is sent, in words (empty when nothing is): an unknown name, a
// negative monitor, a page out of range, control characters in the arguments.
std::string CommandRequestProblem(const TXCommandRequest& request);

// The running copy's answers to a request (the instance channel's digits).
enum TXCommandAnswer : int {
    caRefused = 0,
    caDone = 1,
    caUnknownCommand = 2,
    caNoSuchMonitor = 3,
    caNoSuchPage = 4,
    caNotAvailable = 5,
};

}  // namespace vx
