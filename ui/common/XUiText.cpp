/*
 * Finds language texts by number with English fallbacks, and reduces captions to their spoken
 * form.
 */
#include "vexa/ui/XUiText.h"

#include "vexa/lang/XLg.h"

namespace vx {

QString UiText(uint32_t key, const char* english, const std::string& value) {
    std::string text = value.empty() ? TXLg::Current().Text(key) : TXLg::Current().Text(key, value);
    if (text.empty()) {
        text = english;
        // Only the first "%s" of the English words is replaced.
        if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
    }
    return QString::fromStdString(text);
}

QString Spoken(QString caption) {
    // \x01 holds each doubled ampersand while single ones go: "Save && &Exit..." becomes "Save &
    // Exit".
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    caption = caption.trimmed();
    if (caption.endsWith(QStringLiteral("..."))) caption.chop(3);
    if (caption.endsWith(QLatin1Char(':'))) caption.chop(1);
    return caption.trimmed();
}

}  // namespace vx
