// Windows that show one of the current language's rich texts ("license", "help"): read with the program's
// rich-text reader and laid out by the toolkit's text engine.
#pragma once

#include <QString>
#include <string>

class QDialog;

namespace vx {

// Opens (or raises) the window of the language item Item with Title as its caption. Returns null, after
// telling the user, when the language has no such item or it cannot be read.
QDialog* ShowRichTextWindow(const std::string& item, const QString& title);

}  // namespace vx
