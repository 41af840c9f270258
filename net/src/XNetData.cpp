/*
 * Reads and writes the server's answer form: a <cgi_status> block with a numeric code (plus a
 * format for data), followed by a <cgi_data> block. Parse fills Code, Format and Data, then maps
 * the code to a result and an error, and WriteCgiAnswer builds the same form. In the encoded
 * format, each byte outside a small plain set becomes two kCgiDigits characters, high nibble
 * first, and DecodeCgiText reverses that.
 */
#include "vexa/net/XNetData.h"

#include "XDecimal.h"
#include "vexa/core/XErrors.h"

namespace vx {

namespace {

// The plain set passes through encoding unchanged: letters, digits, space, and . - _ / :.
bool IsPlainCgiChar(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '.' || c == '-' || c == '_' || c == '/' || c == ':';
}

// A digit's value is its index in kCgiDigits, and any other character gives -1.
int CgiDigitValue(char c) {
    size_t i = kCgiDigits.find(c);
    return i == std::string_view::npos ? -1 : static_cast<int>(i);
}

// The content of the first <tag>…</tag> inside text; false when either tag is missing.
bool ElementContent(std::string_view text, std::string_view tag, std::string_view& content) {
    std::string open = "<" + std::string(tag) + ">", close = "</" + std::string(tag) + ">";
    size_t a = text.find(open);
    if (a == std::string_view::npos) return false;
    a += open.size();
    size_t b = text.find(close, a);
    if (b == std::string_view::npos) return false;
    content = text.substr(a, b - a);
    return true;
}

}  // namespace

std::string EncodeCgiText(std::string_view bytes) {
    std::string out;
    // Encoded output is at most twice the input. Example: byte 0xC3 becomes kCgiDigits[12]
    // followed by kCgiDigits[3].
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        if (IsPlainCgiChar(c))
            out += static_cast<char>(c);
        else {
            out += kCgiDigits[c >> 4];
            out += kCgiDigits[c & 0xF];
        }
    }
    return out;
}

bool DecodeCgiText(std::string_view text, std::string& bytes) {
    bytes.clear();
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsPlainCgiChar(c)) {
            bytes += static_cast<char>(c);
            continue;
        }
        // Line breaks are skipped, so encoded data may be wrapped across lines.
        if (c == '\r' || c == '\n') continue;
        int hi = CgiDigitValue(static_cast<char>(c));
        // A digit with no partner at the end of the text counts as invalid.
        int lo = i + 1 < text.size() ? CgiDigitValue(text[i + 1]) : -1;
        if (hi < 0 || lo < 0) {
            // On any invalid pair the output is emptied, so no partial data reaches the caller.
            bytes.clear();
            return false;
        }
        bytes += static_cast<char>(hi * 16 + lo);
        ++i;
    }
    return true;
}

bool TXNetDataFiler::ParseText(std::string_view response) {
    // Parse clears the string it is given, so working on a copy keeps the caller's text.
    std::string copy(response);
    return Parse(copy);
}

bool TXNetDataFiler::Parse(std::string& response) {
    // These are the results for every early exit: unusable and plain, with no data.
    Code = cgiUnusable;
    Format = cgiPlain;
    Data.clear();
    // On every way out, exceptions included, the guard frees the response's memory by swapping it
    // with an empty string.
    struct Clear {
        std::string& r;
        ~Clear() { std::string().swap(r); }
    } clear{response};
    try {
        std::string_view text(response);
        std::string_view status, value;
        // A text longer than MaxSize never has its code read, so it stays unusable.
        if (static_cast<int64_t>(text.size()) <= MaxSize && ElementContent(text, "cgi_status", status) &&
            ElementContent(status, "code", value))
            Code = DecimalOrZero<int32_t>(value);
        // Only codes 0 to 3 are known; any other number becomes unusable.
        if (Code < 0 || Code > 3) Code = cgiUnusable;
        if (Code == cgiData) {
            Format = ElementContent(status, "format", value) ? DecimalOrZero<int32_t>(value) : 0;
            // A missing format reads as 0, and an out-of-range format falls back to 2.
            if (Format < 0 || Format > 3) Format = 2;
            static constexpr std::string_view open = "<cgi_data>", close = "</cgi_data>";
            size_t a = text.find(open);
            // rfind takes the last closing tag, so a body that itself contains </cgi_data> is kept
            // whole.
            size_t b = text.rfind(close);
            // A data block that is missing, unclosed or closed before it opens is no answer.
            if (a == std::string_view::npos || b == std::string_view::npos || b < a + open.size())
                Code = cgiUnusable;
            else {
                std::string_view data = text.substr(a + open.size(), b - a - open.size());
                if (Format == cgiEncoded) {
                    if (!DecodeCgiText(data, Data)) Code = cgiUnusable;
                } else
                    Data.assign(data);
            }
        }
    } catch (...) {
        Code = cgiUnusable;
    }
    // Nothing-new succeeds with an error noted. Refused and unusable both fail, and the unusable
    // case also resets Format and Data.
    switch (Code) {
        case cgiData:
            return true;
        case cgiNothingNew:
            SetError(errNetNothingNew);
            return true;
        case cgiRefused:
            SetError(errNetServerRefused);
            return false;
        default:
            Format = cgiPlain;
            Data.clear();
            SetError(errRead);
            return false;
    }
}

// This mirrors Parse: the format and the data block are written only for cgiData.
std::string WriteCgiAnswer(int32_t code, int32_t format, std::string_view data) {
    std::string out = "<cgi_status><code>" + std::to_string(code) + "</code>";
    if (code == cgiData) out += "<format>" + std::to_string(format) + "</format>";
    out += "</cgi_status>\r\n";
    if (code == cgiData) {
        out += "<cgi_data>";
        if (format == cgiEncoded)
            out += EncodeCgiText(data);
        else
            out.append(data);
        out += "</cgi_data>\r\n";
    }
    return out;
}

}  // namespace vx
