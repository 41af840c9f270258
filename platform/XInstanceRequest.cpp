/*
 * Converts an instance request to and from a byte stream, delivers one to the window of another
 * running instance, and derives the answer character and channel name from plain values. The
 * stream holds one kind byte, then three little-endian 32-bit fields (param, source, text length
 * in UTF-16 units), then the text as UTF-16LE. Decoding returns 0 when more bytes are needed, -1
 * for a malformed request, or else the bytes consumed, so a reader can decode from the front of
 * its buffer again and again as data arrives.
 */
#include <cctype>

#include "vexa/core/XEndian.h"
#include "vexa/core/XGears.h"
#include "vexa/core/XStrings.h"
#include "vexa/platform/XInstanceChannel.h"

namespace vx {

namespace {
// Kind byte at 0, param at 1, source at 5, character count at 9.
constexpr size_t kHeader = 13;
// A longer announced length is rejected as malformed rather than waited for.
constexpr uint32_t kMaxText = 1u << 20;  // characters
}  // namespace

std::string EncodeInstanceRequest(const TXInstanceRequest& request) {
    std::string text16;
    // Each unit goes low byte first; a character outside the BMP counts as two units in the
    // length.
    for (char16_t u : Utf8ToUtf16(request.text)) {
        text16 += static_cast<char>(u & 0xFF);
        text16 += static_cast<char>(u >> 8);
    }
    std::string out;
    out += static_cast<char>(request.kind);
    AppendLE<uint32_t>(out, request.param);
    AppendLE<uint32_t>(out, static_cast<uint32_t>(request.source));
    AppendLE<uint32_t>(out, static_cast<uint32_t>(text16.size() / 2));
    return out + text16;
}

int DecodeInstanceRequest(const std::string& buffer, TXInstanceRequest& out) {
    // An empty buffer only needs more bytes, but a bad first byte is rejected before the header is
    // complete.
    if (buffer.empty()) return 0;
    char kind = buffer[0];
    if (kind != TXInstanceRequest::Activate && kind != TXInstanceRequest::CopyData) return -1;
    if (buffer.size() < kHeader) return 0;
    uint32_t chars = GetLE<uint32_t>(buffer.data() + 9);
    if (chars > kMaxText) return -1;
    // For example, 3 characters give 13 + 6 = 19 bytes.
    size_t total = kHeader + size_t{chars} * 2;
    if (buffer.size() < total) return 0;
    out.kind = static_cast<TXInstanceRequest::Kind>(kind);
    out.param = GetLE<uint32_t>(buffer.data() + 1);
    out.source = static_cast<intptr_t>(static_cast<int32_t>(GetLE<uint32_t>(buffer.data() + 5)));
    // The text travels as a copy-data block: size in bytes, including the terminating zero.
    std::string block = buffer.substr(kHeader, size_t{chars} * 2);
    // Two zero bytes form the terminating unit, so 3 characters make an 8-byte block.
    block.append(2, '\0');
    TXCopyDataStruct cds{0, static_cast<uint32_t>(block.size()), block.data()};
    out.text = CopyDataText(&cds);
    return static_cast<int>(total);
}

intptr_t DeliverInstanceRequest(TXMessageLoop& loop, const std::string& title,
                                const TXInstanceRequest& request) {
    TXHandle target = loop.FindWindow(title);
    // No window with this title answers 0.
    if (!target) return 0;
    if (request.kind == TXInstanceRequest::Activate) {
        // The terminate request goes to the window itself; custom activation and open requests go through
        // the message loop, where the application service turns them into notifications.
        if (request.param == 2)
            loop.SendMessage(target, TXMsgWindow::ActivateMessage(), 2, 0);
        else
            loop.PostMessage(target, TXMsgWindow::ActivateMessage(), static_cast<intptr_t>(request.param),
                             static_cast<intptr_t>(request.source));
        // Activation answers 1 whatever the target returns.
        return 1;
    }
    std::u16string text16 = Utf8ToUtf16(request.text);
    // Size in bytes with the zero unit: "ab" gives 6.
    TXCopyDataStruct cds{request.param, static_cast<uint32_t>((text16.size() + 1) * 2), text16.c_str()};
    return loop.SendMessage(target, WM_COPYDATA, request.source, reinterpret_cast<intptr_t>(&cds));
}

char InstanceAnswerCharacter(intptr_t answer) {
    // Answers 0 to 9 map to their digit; negative or larger answers map to '9'.
    return static_cast<char>('0' + (answer >= 0 && answer <= 9 ? answer : 9));
}

std::string InstanceChannelName(const std::string& title) {
    std::string name = "vexa-";
    // Other characters become '_', so "My App" gives "vexa-My_App"; "a b" and "a_b" share one
    // name.
    for (char c : title) name += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return name;
}

}  // namespace vx
