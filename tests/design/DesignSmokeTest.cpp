/*
 * Checks that registering the design classes completes without throwing.
 */
#include <gtest/gtest.h>

#include "vexa/design/XDesign.h"

TEST(DesignRegistry, RegistersWithoutError) {
    vx::RegisterDesignClasses();
}
