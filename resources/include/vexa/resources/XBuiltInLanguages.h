// The languages built into the program: language files compiled from resources/languages/ at build time.
#pragma once

#include <cstddef>
#include <vector>

namespace vx {

struct TXEmbeddedFile {
    const char* Name;  // the file name, e.g. "en.xlg"
    const unsigned char* Data;
    size_t Size;
};

// English first, then the other languages.
const std::vector<TXEmbeddedFile>& BuiltInLanguages();

}  // namespace vx
