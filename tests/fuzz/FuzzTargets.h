// The fuzz targets by name ("container", "jpeg", "layout_render" …), all in one object compiled once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vx::fuzz {

using TXFuzzTarget = void (*)(const std::string& bytes);
// The target of that name; a name that has none stops the program.
TXFuzzTarget Target(std::string_view name);
// Feeds one input to a target.
int Run(TXFuzzTarget target, const uint8_t* data, size_t size);

}  // namespace vx::fuzz
