/*
 * Builds the request parameters a client sends and converts them between forms. Parameters are
 * name=value lines. TXPostParamsStringsWriter keeps them in a string list and gives them back as
 * CRLF-joined text or as a form-encoded body, while TXGetParamsWriter builds a readable query and
 * an encoded one side by side. The IXHTTPParamsWriter helpers add language, screen, version and
 * application fields through whichever Add a writer provides.
 */
#include "vexa/net/XNetParams.h"

#include "vexa/core/XStrings.h"

namespace vx {

std::string Hex4(uint32_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string out(4, '0');
    // The result is always four lowercase digits of the low 16 bits: 0x409 gives "0409", and
    // higher bits are dropped.
    for (int i = 3; i >= 0; --i, value >>= 4) out[i] = digits[value & 0xF];
    return out;
}

// The result is the first decimal of width/height: 1920 × 10 / 1080 is 17, and 17 % 10 is 7. A
// zero or negative size gives 0.
int ScreenRatioDigit(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return 0;
    // Whole numbers: 1280 × 10 / 1024 is exactly 12, where a float quotient could fall below.
    return static_cast<int>((int64_t{width} * 10 / height) % 10);
}

std::string FormEncode(std::string_view text) {
    return PercentEncode(text, "-._~", true);
}

// A '+' becomes a space and %XX becomes a byte. A '%' without two following hex digits fails and
// leaves out empty.
bool FormDecode(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+')
            out += ' ';
        else if (c == '%') {
            int hi = i + 2 < text.size() ? HexDigitValue(text[i + 1]) : -1;
            int lo = i + 2 < text.size() ? HexDigitValue(text[i + 2]) : -1;
            if (hi < 0 || lo < 0) {
                out.clear();
                return false;
            }
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else
            out += c;
    }
    return true;
}

void SplitParamLine(std::string_view line, std::string& name, std::string& value) {
    // The split is at the first '=', so a value may contain '='. A line without one becomes a name
    // with an empty value.
    size_t eq = line.find('=');
    name = std::string(line.substr(0, eq));
    value = eq == std::string_view::npos ? std::string() : std::string(line.substr(eq + 1));
}

std::string FormBodyFromLines(const TXStrings& lines) {
    std::string body, name, value;
    for (const std::string& line : lines) {
        // Empty lines are dropped, and both name and value are encoded before joining with '&'.
        if (line.empty()) continue;
        SplitParamLine(line, name, value);
        if (!body.empty()) body += '&';
        body += FormEncode(name) + '=' + FormEncode(value);
    }
    return body;
}

TXStrings ParamLinesFromText(std::string_view text) {
    TXStrings lines;
    size_t start = 0;
    // CR and LF each end a line, and empty pieces are dropped, so CRLF and blank lines add no
    // entries.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
        if (i > start) lines.emplace_back(text.substr(start, i - start));
        start = i + 1;
    }
    return lines;
}

IXHTTPParamsWriter& IXHTTPParamsWriter::WriteLanguage(const TXNetClientInfo& info) {
    return Add("lg", Hex4(info.LgID))
        .Add("lgiso", info.LgIso)
        .Add("loc", Hex4(info.LocaleID))
        .Add("locp", Hex4(info.LocaleIDp))
        .Add("lociso", info.LocaleIso);
}

IXHTTPParamsWriter& IXHTTPParamsWriter::WriteScreen(const TXNetClientInfo& info) {
    return Add("scr", std::to_string(info.ScreenWidth) + "x" + std::to_string(info.ScreenHeight))
        .Add("scrr", std::to_string(ScreenRatioDigit(info.ScreenWidth, info.ScreenHeight)));
}

IXHTTPParamsWriter& IXHTTPParamsWriter::WriteVersion(const TXNetClientInfo& info) {
    return Add("version", info.Version);
}

IXHTTPParamsWriter& IXHTTPParamsWriter::WriteApplication(const std::string& app, const std::string& release,
                                                         const std::string& cgi) {
    return Add("app", app).Add("release", release).Add("cgi", cgi);
}

TXPostParamsStringsWriter::TXPostParamsStringsWriter(TXStrings& lines, bool append) : m_lines(&lines) {
    // The writer points at the caller's list without owning it; without append the list is
    // cleared.
    if (!append) m_lines->clear();
}

IXHTTPParamsWriter& TXPostParamsStringsWriter::Add(const std::string& name, const std::string& value) {
    m_lines->push_back(name + "=" + value);
    return *this;
}

std::string TXPostParamsStringsWriter::Text() const {
    std::string text;
    for (size_t i = 0; i < m_lines->size(); ++i) {
        if (i) text += "\r\n";
        text += (*m_lines)[i];
    }
    return text;
}

std::string TXPostParamsStringsWriter::WireText() const {
    return FormBodyFromLines(*m_lines);
}

// The base is told to append: the own list is not constructed yet when the base runs.
TXPostParamsWriter::TXPostParamsWriter(const std::string& initial) : TXPostParamsStringsWriter(m_own, true) {
    // The list is filled here, once m_own exists; the base already holds its address.
    m_own = ParamLinesFromText(initial);
}

IXHTTPParamsWriter& TXGetParamsWriter::Add(const std::string& name, const std::string& value) {
    // m_text keeps the raw name=value pairs, while m_wire holds the same pairs encoded, both
    // joined by '&'.
    if (!m_text.empty()) {
        m_text += '&';
        m_wire += '&';
    }
    m_text += name + "=" + value;
    m_wire += FormEncode(name) + "=" + FormEncode(value);
    return *this;
}

}  // namespace vx
