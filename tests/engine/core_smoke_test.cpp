/*
 * Checks that an empty world can run a single frame.
 */
#include <gtest/gtest.h>
#include "engine/core/world.h"
TEST(Smoke, Builds) { eng::World w; w.Frame(0.016); }
