// vexa-tool: inspects and builds Vexa files.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <ios>

#include "XToolCommon.h"
#include "vexa/calendar/XVDataClasses.h"
#include "vexa/core/XErrors.h"
#include "vexa/core/XSystem.h"
#include "vexa/lang/XLgFile.h"
#include "vexa/net/XAdv.h"
#include "vexa/net/XToc.h"
#include "vexa/packs/XFotoPack.h"
#include "vexa/platform/XPlatformServices.h"

namespace {
// Writes the usage text to standard output. main calls it only when "--help" or "-h" is the first
// argument, and that check comes before the platform services are created or any classes are
// registered, so asking for help needs neither.
void PrintHelp() {
    // The whole text is one literal joined from adjacent string pieces. A description's
    // continuation lines start with the same run of spaces, so they line up under the description
    // column; re-indenting a piece shifts only that line.
    std::printf(
        "Usage: vexa-tool COMMAND ...\n"
        "Inspects and builds Vexa files.\n\n"
        "  container dump FILE                        the container's identity, groups, headers and items as "
        "JSON\n"
        "  container extract FILE GROUP HEADER ITEM   an item's bytes (HEADER and ITEM 0-based) to standard "
        "output\n"
        "  container compact IN OUT                   rewrites IN without deleted or damaged records\n"
        "  recur --month YYYY-MM EVENT.json           the days of the month an event or holiday falls on\n"
        "  calendar --data DIR add EVENT.json         adds an event or holiday to the calendar store; prints "
        "its UID\n"
        "                                             (the JSON fields: docs/calendar-json.md)\n"
        "  calendar --data DIR month YYYY-MM          holidays, colours, entries and journals of a month\n"
        "  calendar --data DIR journal YYYY-MM-DD --text TEXT   writes that day's journal page\n"
        "  calendar --data DIR import FILE.ics [--as holidays|events] [--window YYYY..YYYY]\n"
        "                                             reads holidays and events of an iCalendar file; --as\n"
        "                                             makes every item one kind, moving stored ones of\n"
        "                                             the same UID from the other tab\n"
        "  calendar --data DIR export OUT.ics [--holidays] [--events]   writes them to an iCalendar file\n"
        "  rtf to-html IN.rtf OUT.html                rich text (or plain 8-bit text) of a note as HTML,\n"
        "                                             its pictures written into the page\n"
        "  rtf from-html IN.html OUT.rtf              HTML as the rich text the editors save (pictures from\n"
        "                                             data: addresses and files beside the page)\n"
        "  pack create OUT.wfp [--title T] [--id ID] [--publisher P] [--date YYYY-MM-DD] [--author A] "
        "[--license L] [--colors] IMAGE...\n"
        "                                             builds a photo pack from JPEG, PNG or BMP pictures;\n"
        "                                             --author and --license name the author and the\n"
        "                                             licence of the pictures after them,\n"
        "                                             --generated N adds N generated pictures; --colors\n"
        "                                             gives every photo calendar colours computed from it\n"
        "                                             (a panel tinted by the photo, its dominant hue as the\n"
        "                                             accent, text at least 4.5 : 1 against the panel);\n"
        "                                             a picture that cannot be used (damaged, truncated,\n"
        "                                             not a picture) is left out with a line on standard\n"
        "                                             error naming it and why; the exit status is 1 only\n"
        "                                             when no picture could be used (no pack is written)\n"
        "  pack info FILE                             a photo pack's header and photos (with their authors,\n"
        "                                             licences and calendar colours) as JSON\n"
        "  pack list [--data DIR]                     the installed packs in list order as JSON (the\n"
        "                                             \"Pictures\" folder beside the program, and with\n"
        "                                             --data the data folder's \"Pictures\" and "
        "\"MyPictures\")\n"
        "  lg build SOURCE.txt OUT.xlg                compiles a language's source into a language file\n"
        "  render --size WxH [--work-area L,T,R,B] [--layout NAME|FILE] [--date YYYY-MM-DD] [--data DIR]\n"
        "         [--photo PACK!PHOTO | --image FILE] [--out FILE.png|FILE.bmp]\n"
        "                                             one monitor's wallpaper as the program composes it,\n"
        "                                             with its clickable areas as JSON (the built-in\n"
        "                                             layouts \"0\" .. \"501_q_j\", or a stored page's "
        "file;\n"
        "                                             without --data the demo photos and no calendar data;\n"
        "                                             PACK is a pack's file name, title or id;\n"
        "                                             JPEGs shown upright as their Exif orientation says;\n"
        "                                             a damaged --image is refused, of a truncated one the\n"
        "                                             decoded part is shown, said, and the exit status is "
        "1)\n"
        "  render --sheet FILE.png --size WxH [options as above but --layout]\n"
        "                                             every built-in layout at that size on one contact "
        "sheet\n"
        "  render --print-sheet FILE.png [--date YYYY-MM-DD] [--data DIR] [--photo PACK!PHOTO | --image "
        "FILE]\n"
        "                                             every print template printed for the date's month on\n"
        "                                             one contact sheet\n"
        "  render --thumbnails DIR [--date ...]       the thumbnails of the layouts (NAME.jpg) and print\n"
        "                                             templates (NAME.bmp)\n"
        "  print --template NAME|FILE [--date YYYY-MM-DD] [--data DIR] [--photo PACK!PHOTO | --image FILE]\n"
        "        (--pdf OUT.pdf | --printer NAME) [--dpi N] [--draft]\n"
        "                                             prints the date's month on a print template: one\n"
        "                                             page at N dpi (600; 72 to 1200) to a PDF file or a\n"
        "                                             printer of the printing service, said as JSON; a\n"
        "                                             design larger than the printer's paper is scaled to\n"
        "                                             fit and a note says so; --draft shows the photo as\n"
        "                                             a placeholder\n"
        "  layouts                                    the built-in layouts and print templates as JSON "
        "(name,\n"
        "                                             kind, size, DPI, units)\n"
        "  serve DIR [--listen HOST:PORT]             publishes a content folder: catalogue, editions, "
        "packs\n"
        "                                             and the server list (default 127.0.0.1:8080; port 0\n"
        "                                             picks a free one; the first line printed names it)\n"
        "  serve --demo-content DIR                   writes a small content folder from the demo pack\n"
        "  publish DIR OUT [--base-url URL] [--port N]\n"
        "                                             writes the folder as a static tree for a web server:\n"
        "                                             the packs, every answer, and an nginx site\n"
        "                                             (OUT/nginx-vexa.conf) for the address URL\n"
        "  net toc --server ADDRESS... --data DIR [--screen WxH] [--lg ID] [--version V] [--check URL]\n"
        "                                             the catalogue, fitted to the program and screen,\n"
        "                                             as JSON (--server repeats: the servers in order)\n"
        "  net download --server ADDRESS... --data DIR NAME... | --all\n"
        "                                             downloads catalogue entries into the data folder,\n"
        "                                             with a progress bar on a terminal\n"
        "  net editions --server ADDRESS... --data DIR [--subscribe EDITION]...\n"
        "                                             the edition test and the editions catalogue (kept\n"
        "                                             in DIR/Editions); --subscribe fetches their packs\n\n"
        "Failures print one line on standard error ending in \"(code N)\" and exit with 1; usage errors exit "
        "with 2.\n");
}
}  // namespace

// Dispatches on the first argument. Each command word has its own command function, which gets the
// remaining arguments with the command word removed and whose return value becomes the exit
// status. The platform services and the class registrations are set up only after the help check
// and before any command runs.
int main(int argc, char** argv) {
    // The range starts at argv + 1, so the program name is left out and args[0] is the command
    // word. For example, "vexa-tool pack info x.wfp" gives {"pack", "info", "x.wfp"}.
    vx::tool::Args args(argv + 1, argv + argc);
    // When argc is 0, argv[0] is the terminating null pointer. The fallback name keeps
    // SetProgramPath from ever receiving it.
    vx::tool::SetProgramPath(argc > 0 ? argv[0] : "vexa-tool");
    // With no arguments at all, the tool reports a usage error through Usage rather than printing
    // the help text. Usage's result is returned as the exit status.
    if (args.empty()) return vx::tool::Usage("missing command");
    // Help is recognised only in first position. A later "--help", as in "pack --help", is passed
    // on to that command with its other arguments.
    if (args[0] == "--help" || args[0] == "-h") {
        PrintHelp();
        return vx::tool::kExitOk;
    }
    // The platform's file committer makes the files the tool writes durable.
    const std::unique_ptr<vx::IXPlatformServices> platform = vx::CreatePlatformServices();
    // These registrations run once, outside the try block below, before any command can read or
    // write a stored file. An exception thrown by one of them is therefore not turned into the
    // one-line failure message.
    vx::RegisterFotoPackClasses();
    vx::RegisterLanguageClasses();
    vx::RegisterCalendarClasses();
    vx::RegisterTocClasses();
    vx::RegisterAdvClasses();
    // Only command dispatch is guarded. An exception escaping any command becomes one line on
    // standard error in the "(code N)" form and the kExitFailure status, instead of ending the
    // process unhandled.
    try {
        // The word is copied before the erase below, because erasing the first element would leave
        // a reference to args[0] dangling.
        const std::string command = args[0];
        // Each command sees only its own arguments. For example, "calendar --data D month YYYY-MM"
        // hands CalendarCommand {"--data", "D", "month", "YYYY-MM"}.
        args.erase(args.begin());
        // Command words are compared exactly, so matching is case-sensitive. The words are all
        // distinct, so the order of these tests does not change which command runs.
        if (command == "container") return vx::tool::ContainerCommand(args);
        if (command == "recur") return vx::tool::RecurCommand(args);
        if (command == "calendar") return vx::tool::CalendarCommand(args);
        if (command == "pack") return vx::tool::PackCommand(args);
        if (command == "lg") return vx::tool::LanguageCommand(args);
        if (command == "render") return vx::tool::RenderCommand(args);
        if (command == "print") return vx::tool::PrintCommand(args);
        if (command == "layouts") return vx::tool::LayoutsCommand(args);
        if (command == "serve") return vx::tool::ServeCommand(args);
        if (command == "publish") return vx::tool::PublishCommand(args);
        if (command == "net") return vx::tool::NetCommand(args);
        if (command == "rtf") return vx::tool::RtfCommand(args);
        // Any other word, such as a misspelt command, falls through to Usage with the word quoted
        // in the message.
        return vx::tool::Usage("unknown command '" + command + "'");
    } catch (const std::filesystem::filesystem_error& e) {
        // A file or folder the system refused: said as it is, of the path it names.
        const std::string path = vx::Utf8FromPath(e.path1());
        // The temporary built from path + ": " lives until the end of the full expression, so its
        // c_str() stays valid while fprintf reads it.
        std::fprintf(stderr, "vexa-tool: %s%s (code %d)\n", path.empty() ? "" : (path + ": ").c_str(),
                     e.code().message().c_str(), vx::errFileOpen);
        return vx::tool::kExitFailure;
    } catch (const std::ios_base::failure& e) {
        // Reading and writing failures both report errRead; only the message from the error code
        // says more.
        std::fprintf(stderr, "vexa-tool: a file could not be read or written: %s (code %d)\n",
                     e.code().message().c_str(), vx::errRead);
        return vx::tool::kExitFailure;
    } catch (const std::exception& e) {
        // The two handlers above must stay ahead of this one. filesystem_error and
        // ios_base::failure both derive from std::exception and would otherwise be reported as
        // internal errors. Exceptions not derived from std::exception are not caught here.
        std::fprintf(stderr, "vexa-tool: internal error: %s (code %d)\n", e.what(), vx::errUnknown);
        return vx::tool::kExitFailure;
    }
}
