/*
 * Checks and carries out the actions of catalogue entries. Download arguments are small tag texts
 * ("url", "file", "param", "rename", "open") that ParseDownloadArgument reads and
 * WriteDownloadArgument writes. IsSafeTocAction accepts an action only when every plain and
 * per-language argument passes the check for its hit kind: web and mail addresses are validated,
 * and a download needs a web address plus, if a file is named, an accepted destination under the
 * data folder. RefuseUnsafeTocActions applies this check to a whole catalogue. PlanDownloadAction
 * re-checks the action and turns it into a download request.
 */
#include "vexa/net/XTocActions.h"

#include <charconv>

#include "vexa/core/XErrors.h"
#include "vexa/core/XStrings.h"
#include "vexa/core/XSystem.h"
#include "vexa/net/XNetData.h"
#include "vexa/net/XNetNames.h"
#include "vexa/net/XServers.h"
#include "vexa/storage/XTagFiler.h"

namespace vx {

namespace {

// The content is entity-decoded and then trimmed of blanks, tabs, CR and LF; an all-blank content
// yields an empty value but still returns true.
bool Element(const std::string& text, const std::string& tag, std::string& value) {
    if (!TagContent(text, tag, value)) return false;
    value = DecodeTagEntities(value);
    size_t a = value.find_first_not_of(" \t\r\n");
    size_t b = value.find_last_not_of(" \t\r\n");
    value = a == std::string::npos ? std::string() : value.substr(a, b - a + 1);
    return true;
}

bool BooleanText(const std::string& text) {
    // "true" and "yes" match in any case. Otherwise the whole text must be a decimal integer other
    // than 0, so "2" is true while "0", "1x" and "" are false.
    if (SameTextAscii(text, "true") || SameTextAscii(text, "yes")) return true;
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && end == text.data() + text.size() && v != 0;
}

bool NoBlanksOrControls(std::string_view text) {
    for (unsigned char c : text)
        if (c <= ' ' || c >= 0x7F) return false;
    return true;
}

bool IsMailLocalChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view(".!#$%&'*+/=?^_`{|}~-").find(c) != std::string_view::npos;
}

// Every text an action could run with: its plain Args and each language's argument.
TXStrings ArgumentsOf(const TXTocActionItem& action) {
    TXStrings all;
    // Args is included when it is set or when there are no language arguments. An action with
    // neither therefore yields one empty string, which fails the web, mail and download checks.
    if (!action.Args.empty() || action.Arguments.Count() == 0) all.push_back(action.Args);
    for (int i = 0; i < action.Arguments.Count(); ++i) all.push_back(action.Arguments.Item(i)->s);
    return all;
}

bool Refuse(std::string* reason, const std::string& why) {
    // The reason is written only when a pointer is given; the result is always false, so callers
    // can return it directly.
    if (reason) *reason = why;
    return false;
}

}  // namespace

bool ParseDownloadArgument(const std::string& text, TXDownloadArgument& arg) {
    // Resetting first keeps fields from a previous parse from surviving when a tag is missing.
    arg = TXDownloadArgument();
    std::string flag;
    if (Element(text, "rename", flag)) arg.Rename = BooleanText(flag);
    if (Element(text, "open", flag)) arg.Open = BooleanText(flag);
    Element(text, "file", arg.File);
    // Unlike the other elements, param is decoded but not trimmed, so its blanks and line breaks
    // survive.
    if (TagContent(text, "param", arg.Param)) arg.Param = DecodeTagEntities(arg.Param);
    // Success needs a non-empty url; rename, open, file and param are all optional.
    return Element(text, "url", arg.Url) && !arg.Url.empty();
}

std::string WriteDownloadArgument(const TXDownloadArgument& arg) {
    // The url element is always written; the others only when set. The flags are written as
    // "true", which BooleanText reads back.
    std::string text = "<url>" + EncodeTagEntities(arg.Url) + "</url>";
    if (!arg.File.empty()) text += "<file>" + EncodeTagEntities(arg.File) + "</file>";
    if (!arg.Param.empty()) text += "<param>" + EncodeTagEntities(arg.Param) + "</param>";
    if (arg.Rename) text += "<rename>true</rename>";
    if (arg.Open) text += "<open>true</open>";
    return text;
}

bool IsSafeWebAddress(const std::string& address) {
    // The whole address must be at most 2048 bytes of printable ASCII without blanks.
    if (address.size() > 2048 || !NoBlanksOrControls(address)) return false;
    std::string lower = LowerAscii(address);
    size_t schemeEnd = lower.starts_with("http://") ? 7 : lower.starts_with("https://") ? 8 : 0;
    if (schemeEnd == 0) return false;
    size_t end = address.find_first_of("/?#", schemeEnd);
    std::string authority =
        address.substr(schemeEnd, end == std::string::npos ? std::string::npos : end - schemeEnd);
    // An "@" would put user information before the host, so it is refused along with an empty
    // authority.
    if (authority.empty() || authority.find('@') != std::string::npos) return false;
    // The authority alone must make a valid server address.
    return !ServerBaseAddress(address.substr(0, schemeEnd) + authority).empty();
}

bool IsSafeMailAddress(const std::string& address) {
    // The length and character limits here are the same as for web addresses, with 1024 bytes as
    // the cap.
    if (address.size() > 1024 || !NoBlanksOrControls(address)) return false;
    std::string_view text(address);
    if (LowerAscii(text.substr(0, 7)) == "mailto:") text.remove_prefix(7);
    std::string_view mailbox = text.substr(0, text.find('?'));
    size_t at = mailbox.find('@');
    // Exactly one "@" is required, and it may not come first, so the local part is never empty.
    if (at == std::string_view::npos || at == 0 || mailbox.find('@', at + 1) != std::string_view::npos)
        return false;
    for (char c : mailbox.substr(0, at))
        if (!IsMailLocalChar(c)) return false;
    std::string_view domain = mailbox.substr(at + 1);
    // The domain needs at least one dot, so "user@localhost" is refused even if it is a valid host
    // name.
    return domain.find('.') != std::string_view::npos && IsValidHostName(domain);
}

std::string ExpandDataPath(const std::string& path, const std::string& dataFolder) {
    // "<data>" is replaced with the given folder, with its delimiter, before the general macro
    // expansion runs, so the caller's data folder is the one used.
    std::string expanded = TXMacros::ReplaceAll(path, {{"<data>", WithDelimiter(dataFolder)}});
    return ExpandMacros(expanded);
}

bool IsSafeTocAction(const TXTocActionItem& action, const std::string& dataFolder, std::string* reason) {
    // Every argument of an action, in every language, must pass. A single bad translation refuses
    // the whole action.
    switch (action.Hit()) {
        case xhtNone:
            return true;
        case xhtWeb:
            for (const std::string& a : ArgumentsOf(action))
                if (!IsSafeWebAddress(a)) return Refuse(reason, "not an http or https address: " + a);
            return true;
        case xhtMail:
            for (const std::string& a : ArgumentsOf(action))
                if (!IsSafeMailAddress(a)) return Refuse(reason, "not a mail address: " + a);
            return true;
        case xhtDownload:
        case xhtCgiDownload:
            for (const std::string& a : ArgumentsOf(action)) {
                TXDownloadArgument arg;
                if (!ParseDownloadArgument(a, arg)) return Refuse(reason, "a download without an address");
                if (!IsSafeWebAddress(arg.Url))
                    return Refuse(reason, "not an http or https address: " + arg.Url);
                std::string why;
                // A named file must expand to a destination that DownloadDestination accepts, that
                // is, one with a non-empty result; without a file name only the address is
                // checked.
                if (!arg.File.empty() &&
                    DownloadDestination(dataFolder, ExpandDataPath(arg.File, dataFolder), &why).empty())
                    return Refuse(reason, "the destination " + arg.File + " is refused: " + why);
            }
            return true;
        default:
            // Any hit kind not listed above is refused outright.
            return Refuse(reason, "an action that is no download, web page or mail");
    }
}

int RefuseUnsafeTocActions(TXTocCollection& toc, const std::string& dataFolder, TXStrings* refused) {
    int deleted = 0;
    for (int i = 0; i < toc.Count(); ++i) {
        TXTocItem* item = toc.Item(i);
        // Walking actions from the end means Delete(k) moves only actions that have already been
        // checked.
        for (int k = item->Actions.Count() - 1; k >= 0; --k) {
            std::string why;
            if (IsSafeTocAction(*item->Actions.Item(k), dataFolder, &why)) continue;
            if (refused)
                refused->push_back(item->GetName() + "/" + item->Actions.Item(k)->Name() + ": " + why);
            item->Actions.Delete(k);
            ++deleted;
        }
    }
    return deleted;
}

bool PlanDownloadAction(const TXTocActionItem& action, uint32_t lgId, const TXNetClientInfo& client,
                        const std::string& dataFolder, TXDownloadRequest& request) {
    request = TXDownloadRequest();
    std::string why;
    // Actions that are not downloads, and unsafe ones, fail with errNetUnsafe; the safety reason
    // is reported when there is one.
    if ((action.Hit() != xhtDownload && action.Hit() != xhtCgiDownload) ||
        !IsSafeTocAction(action, dataFolder, &why))
        return SetResult(false, errNetUnsafe, 0, 0, why.empty() ? "no download" : why);
    TXDownloadArgument arg;
    // Only the argument for the chosen language is parsed here, but IsSafeTocAction above has
    // already checked every language's argument.
    if (!ParseDownloadArgument(action.ArgumentText(lgId), arg)) return SetResult(false, errNetUnsafe);
    request.Kind = action.Hit();
    request.Url = arg.Url;
    if (!arg.File.empty())
        request.Destination = DownloadDestination(dataFolder, ExpandDataPath(arg.File, dataFolder));
    if (!arg.Param.empty()) {
        // Post lines exist only when a param is given; the client's language is written into them.
        TXPostParamsWriter post(arg.Param);
        post.WriteLanguage(client);
        request.PostLines = post.Lines();
    }
    // The two flags add up to one of four values: 57 with rename and open, 29 with rename only, 41
    // with open only, and 13 with neither.
    request.Options = static_cast<uint8_t>((arg.Rename ? 25 : 9) + (arg.Open ? 32 : 4));
    return true;
}

}  // namespace vx
