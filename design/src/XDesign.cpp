// Registration of the design layer's classes for creation by name.
#include "vexa/design/XDesign.h"

namespace vx {

void RegisterDesignClasses() {}

}  // namespace vx
