// Form parameters of the requests to the content server: writers that collect name/value pairs, the groups
// every request carries (language, screen, version, application) and the wire form that goes into a request.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vexa/core/XProperties.h"  // TXStrings

namespace vx {

// Who is asking: the values of the parameter groups, filled by the caller from the language table, the
// locale service, the primary screen and the start-up wizard.
struct TXNetClientInfo {
    uint32_t LgID = 9;        // "lg"
    std::string LgIso;        // "lgiso"
    uint32_t LocaleID = 0;    // "loc"
    uint32_t LocaleIDp = 0;   // "locp"
    std::string LocaleIso;    // "lociso"
    int32_t ScreenWidth = 0;  // "scr", "scrr"
    int32_t ScreenHeight = 0;
    std::string Version;  // "version"
    std::string App;      // "app"
    std::string Release;  // "release"
};

// Four lower-case hexadecimal digits of the low 16 bits.
std::string Hex4(uint32_t value);
// The first decimal of the fractional part of width ÷ height (1920x1080 gives 7); 0 without a size.
int ScreenRatioDigit(int32_t width, int32_t height);

// application/x-www-form-urlencoded: letters, digits and "-._~" pass, a space becomes "+", every other byte
// "%XX" (upper-case digits).
std::string FormEncode(std::string_view text);
// The inverse; "+" is a space. False on a "%" without two hexadecimal digits (the text is then empty).
bool FormDecode(std::string_view text, std::string& out);
// Splits a parameter line at its first "=" (a line without one is a name with an empty value).
void SplitParamLine(std::string_view line, std::string& name, std::string& value);
// The lines name=value as the encoded body of a form post: every name and value encoded, pairs joined by "&".
// Empty lines are left out.
std::string FormBodyFromLines(const TXStrings& lines);
// Parameter lines from text lines separated by CR LF, CR or LF (empty lines left out).
TXStrings ParamLinesFromText(std::string_view text);

// Collects name/value parameters. Text is the display form, written as the values are; WireText is what goes
// into a request, where no value can forge another parameter.
class IXHTTPParamsWriter {
public:
    virtual ~IXHTTPParamsWriter() = default;
    virtual IXHTTPParamsWriter& Add(const std::string& name, const std::string& value) = 0;
    virtual std::string Text() const = 0;
    virtual std::string WireText() const = 0;

    // "lg", "lgiso", "loc", "locp", "lociso".
    IXHTTPParamsWriter& WriteLanguage(const TXNetClientInfo& info);
    // "scr", "scrr".
    IXHTTPParamsWriter& WriteScreen(const TXNetClientInfo& info);
    // "version".
    IXHTTPParamsWriter& WriteVersion(const TXNetClientInfo& info);
    // "app", "release", "cgi".
    IXHTTPParamsWriter& WriteApplication(const std::string& app, const std::string& release,
                                         const std::string& cgi);
};

// Appends name=value lines to the caller's list; Text joins them by CR LF, WireText is the form body.
class TXPostParamsStringsWriter : public IXHTTPParamsWriter {
public:
    // Clears the list first unless Append.
    explicit TXPostParamsStringsWriter(TXStrings& lines, bool append = false);
    IXHTTPParamsWriter& Add(const std::string& name, const std::string& value) override;
    std::string Text() const override;
    std::string WireText() const override;
    const TXStrings& Lines() const { return *m_lines; }

protected:
    TXStrings* m_lines;
};

// A post writer of its own lines, started with a text of lines taken as they are (one pair per line).
class TXPostParamsWriter : public TXPostParamsStringsWriter {
public:
    explicit TXPostParamsWriter(const std::string& initial = {});
    TXPostParamsWriter(const TXPostParamsWriter&) = delete;
    TXPostParamsWriter& operator=(const TXPostParamsWriter&) = delete;

private:
    TXStrings m_own;
};

// The query of a GET address: name=value joined by "&".
class TXGetParamsWriter : public IXHTTPParamsWriter {
public:
    IXHTTPParamsWriter& Add(const std::string& name, const std::string& value) override;
    std::string Text() const override { return m_text; }
    std::string WireText() const override { return m_wire; }

private:
    std::string m_text, m_wire;
};

}  // namespace vx
