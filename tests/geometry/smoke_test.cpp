/*
 * Checks that a default dome's point at (0, 0) has z exactly 1.
 */
#include <gtest/gtest.h>

#include "geometry/dome_shape.h"

TEST(DomeShape, DefaultTopIsApex) {
    CDomeShape shape;
    Point3 p;
    shape.GetPoint(0, 0, p);
    EXPECT_EQ(p.z, 1.0);
}
