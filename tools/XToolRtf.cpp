// vexa-tool rtf: rich text of the notes and journals to HTML and back, through the reader, Qt's text
// document and the writer the editors use.
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>
#include <cstdio>
#include <memory>

#include "XToolCommon.h"
#include "vexa/core/XErrors.h"
#include "vexa/platform/XQtRichText.h"
#include "vexa/rtf/XRichText.h"
#include "vexa/rtf/XRichTextWriter.h"
#include "vexa/storage/XFiler.h"

namespace vx::tool {

namespace {

// The input file: a plain file of at most the rich text's limit.
int ReadInput(const std::string& file, std::string& bytes) {
    std::string why;
    if (!ReadRegularFile(file, bytes, static_cast<int64_t>(kMaxRichTextBytes), &why))
        return Fail(file, why.empty() ? "cannot be read" : why, GetErrorCode() ? GetErrorCode() : errRead);
    return -1;
}

int WriteOutput(const std::string& file, const std::string& bytes) {
    if (!SafeWriteFile(file, bytes)) return FailWithRecord(file, "writing");
    return kExitOk;
}

int ToHtml(const std::string& in, const std::string& out) {
    std::string bytes;
    if (const int status = ReadInput(in, bytes); status >= 0) return status;
    if (const int status = CheckOutputFile(out); status >= 0) return status;
    const auto gui = StartGui();
    const TXRichDocument rich = ReadRichText(bytes);
    return WriteOutput(out, RichDocumentToHtml(rich, QGuiApplication::font()));
}

int FromHtml(const std::string& in, const std::string& out) {
    std::string bytes;
    if (const int status = ReadInput(in, bytes); status >= 0) return status;
    if (const int status = CheckOutputFile(out); status >= 0) return status;
    const auto gui = StartGui();
    const QString html = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Pictures of the page are read from data: addresses and from files beside it.
    const QUrl base = QUrl::fromLocalFile(QFileInfo(QString::fromStdString(in)).absoluteFilePath());
    return WriteOutput(out, WriteRichText(HtmlToRichDocument(html, base)));
}

}  // namespace

int RtfCommand(const Args& args) {
    const std::string sub = args.empty() ? std::string() : args[0];
    if (sub == "to-html" && args.size() == 3) return ToHtml(args[1], args[2]);
    if (sub == "from-html" && args.size() == 3) return FromHtml(args[1], args[2]);
    return Usage("usage: vexa-tool rtf to-html IN.rtf OUT.html | from-html IN.html OUT.rtf");
}

}  // namespace vx::tool
