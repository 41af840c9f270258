// The languages built into the program: language files compiled from resources/languages/ at build time.
#pragma once

#include <vector>

#include "vexa/resources/XEmbeddedFile.h"

namespace vx {

// English first, then the other languages.
const std::vector<TXEmbeddedFile>& BuiltInLanguages();

}  // namespace vx
