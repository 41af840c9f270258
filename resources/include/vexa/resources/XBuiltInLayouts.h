// The wallpaper layouts built into the program: stored pages in the textual form from resources/layouts/.
#pragma once

#include <string>
#include <vector>

#include "vexa/resources/XEmbeddedFile.h"

namespace vx {

// In list order; a file's name is the layout's name with ".txt".
const std::vector<TXEmbeddedFile>& BuiltInLayouts();
// The text of the named layout, or empty when none has that name.
std::string BuiltInLayout(const std::string& name);

}  // namespace vx
