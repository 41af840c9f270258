// Catalogue actions: the argument of a download action, the rule for what an action that came from a server
// may do (downloads, http/https pages and mail, nothing that runs a program), and the request a download
// action makes.
#pragma once

#include <cstdint>
#include <string>

#include "vexa/net/XNetParams.h"
#include "vexa/net/XToc.h"

namespace vx {

// The tagged argument of a download action: "url", "file" (a path with macros), "param" (lines name=value),
// "rename" and "open" (Boolean texts: "1", "true", "yes" or a non-zero number).
struct TXDownloadArgument {
    std::string Url;
    std::string File;
    std::string Param;
    bool Rename = false;
    bool Open = false;
};
// False when the text has no "url".
bool ParseDownloadArgument(const std::string& text, TXDownloadArgument& arg);
std::string WriteDownloadArgument(const TXDownloadArgument& arg);

// An http or https address with a valid host (no user name or password), an optional port, and no blanks or
// control characters; at most 2048 characters.
bool IsSafeWebAddress(const std::string& address);
// A mail address, with or without "mailto:", and an optional query without blanks or control characters.
bool IsSafeMailAddress(const std::string& address);

// Expands a path with macros for a destination in DataFolder: "<data>" is DataFolder, the other macros
// expand as everywhere.
std::string ExpandDataPath(const std::string& path, const std::string& dataFolder);

// Whether an action from a server may stay: one that runs nothing (no hit type), a web page or mail address
// that is safe in every language, or a download whose every argument has a safe address and a destination
// (when it names one) that DownloadDestination accepts: a photo pack in "Pictures" or a catalogue file in
// "Editions" of the data folder. Anything else, above all a program to run or a file of the program's own
// (the settings, the calendar store), is refused; Reason then says why.
bool IsSafeTocAction(const TXTocActionItem& action, const std::string& dataFolder,
                     std::string* reason = nullptr);
// Deletes the actions IsSafeTocAction refuses from every item, naming each ("item/action: reason") in
// Refused; returns how many were deleted.
int RefuseUnsafeTocActions(TXTocCollection& toc, const std::string& dataFolder, TXStrings* refused = nullptr);

// What running a download action asks of the net engine.
struct TXDownloadRequest {
    TXHitType Kind = xhtDownload;  // or xhtCgiDownload
    std::string Url;
    std::string Destination;  // expanded and checked; empty: the download goes to memory
    TXStrings PostLines;      // "param" lines and the language group; empty: a GET
    uint8_t Options = 0;      // 9, or 25 to ask for the destination; plus 32 to offer opening it, else 4
};
// False (1011 reported) when the action is no download or its argument is unsafe.
bool PlanDownloadAction(const TXTocActionItem& action, uint32_t lgId, const TXNetClientInfo& client,
                        const std::string& dataFolder, TXDownloadRequest& request);

}  // namespace vx
