// Test entry point: the engine's log stays quiet unless a test fails.
#include <gtest/gtest.h>

#include "engine/core/log.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  eng::Log::SetSink(nullptr);
  return RUN_ALL_TESTS();
}
