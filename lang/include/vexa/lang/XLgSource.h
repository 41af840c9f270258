// The readable source of a language, compiled into a language file by the tool.
#pragma once

#include <string>

#include "vexa/lang/XLgFile.h"

namespace vx {

// Reads the readable source of a language: "@Field=value" header lines (Name, LgID, Author, Contact,
// Comments, Revision), "@Item=NAME FILE" lines that add a named binary item from a file in Folder (its data
// class is the file's extension, e.g. "help" from "help-en.rtf" as ".rtf"), "NUMBER=TEXT" lines with
// decimal numbers, "#" comment lines and blank lines. False with the line and reason in Error.
bool ParseLanguageSource(const std::string& text, TXLgProject& out, std::string& error,
                         const std::string& folder = {});

}  // namespace vx
