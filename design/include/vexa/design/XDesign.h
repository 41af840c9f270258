// The design layer's entry points.
#pragma once

namespace vx {

// Registers the design classes (items, pages, defaults, hit items) for creation by name.
void RegisterDesignClasses();

}  // namespace vx
