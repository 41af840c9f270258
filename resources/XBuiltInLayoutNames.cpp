#include "vexa/resources/XBuiltInLayouts.h"

namespace vx {

std::string BuiltInLayout(const std::string& name) {
    for (const TXEmbeddedFile& f : BuiltInLayouts())
        if (name + ".txt" == f.Name) return std::string(reinterpret_cast<const char*>(f.Data), f.Size);
    return {};
}

}  // namespace vx
