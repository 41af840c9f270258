// A file built into the program as bytes.
#pragma once

#include <cstddef>

namespace vx {

struct TXEmbeddedFile {
    const char* Name;  // the file name, e.g. "en.xlg"
    const unsigned char* Data;
    size_t Size;
};

}  // namespace vx
