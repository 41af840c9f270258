// Rich text read into a document: RTF or plain text, the characters of code pages, the plain text of both.
#include "vexa/rtf/XRichText.h"

#include "XCodePages.h"
#include "XRichTextReader.h"
#include "vexa/core/XStrings.h"

namespace vx {

void AppendCodePageChar(std::string& utf8, unsigned char byte, int codePage) {
    if (byte < 0x80) {
        utf8 += static_cast<char>(byte);
        return;
    }
    // The single bytes of the double-byte code pages: half-width katakana in Shift JIS, the euro sign in
    // GBK; anything else there is no character of its own.
    if (codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950) {
        char32_t cp = 0xFFFD;
        if (codePage == 932 && byte >= 0xA1 && byte <= 0xDF) cp = 0xFF61 + (byte - 0xA1);
        if (codePage == 936 && byte == 0x80) cp = 0x20AC;
        AppendUtf8(utf8, cp);
        return;
    }
    const char16_t* high = rtf::CodePageHigh(codePage);
    if (!high) high = rtf::CodePageHigh(1252);
    AppendUtf8(utf8, high[byte - 0x80]);
}

std::string TXRichParagraph::PlainText() const {
    std::string text;
    for (const TXRichRun& run : Runs) text += run.Text;
    return text;
}

std::string TXRichDocument::PlainText() const {
    std::string text;
    for (size_t i = 0; i < Paragraphs.size(); ++i) {
        if (i) text += '\n';
        text += Paragraphs[i].PlainText();
    }
    return text;
}

bool IsRtf(std::string_view bytes) {
    const size_t start = bytes.find_first_not_of(" \t\r\n");
    return start != std::string_view::npos && bytes.substr(start, 5) == "{\\rtf";
}

TXRichDocument ReadRichText(std::string_view bytes, int plainCodePage) {
    rtf::Reader reader(bytes);
    return IsRtf(bytes) ? reader.ReadRtf() : reader.ReadPlain(plainCodePage);
}

}  // namespace vx
