// The captions of the windows: texts of the current language by number, and a caption as a screen reader
// says it.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

namespace vx {

// The text of the current language, the English words when it has none; "%s" becomes Value.
QString UiText(uint32_t key, const char* english = "", const std::string& value = {});
// A caption as a screen reader says it and a tool tip shows it: without the "&" that marks its key ("&&"
// stays one "&"), a trailing "..." or ":".
QString Spoken(QString caption);

}  // namespace vx
