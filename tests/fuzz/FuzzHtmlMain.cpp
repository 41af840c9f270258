// The fuzz program of the rich-text writer's input path: HTML read by Qt's text document into the document
// model, written as RTF, read back. What was written must read back as the same text, paragraph for
// paragraph. A program of its own: it needs Qt's GUI library, which the other targets do not.
#include <QGuiApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vexa/platform/XQtRichText.h"
#include "vexa/rtf/XRichText.h"
#include "vexa/rtf/XRichTextWriter.h"

namespace {

// The text as the writer keeps it: control characters (DEL too) other than tabs and line breaks are no text.
std::string Kept(const std::string& text) {
    std::string out;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) || c == '\t' || c == '\n') out += c;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_rtf_html";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const vx::TXRichDocument doc = vx::HtmlToRichDocument(html);
    const std::string rtf = vx::WriteRichText(doc);
    const vx::TXRichDocument back = vx::ReadRichText(rtf);
    if (back.Paragraphs.size() != doc.Paragraphs.size()) std::abort();
    for (size_t i = 0; i < doc.Paragraphs.size(); ++i)
        if (Kept(back.Paragraphs[i].PlainText()) != Kept(doc.Paragraphs[i].PlainText())) {
            std::fprintf(stderr, "paragraph %zu: written [%s], read back [%s]\n", i,
                         Kept(doc.Paragraphs[i].PlainText()).c_str(),
                         Kept(back.Paragraphs[i].PlainText()).c_str());
            std::abort();
        }
    return 0;
}
