#include <gtest/gtest.h>
#include "test_world.h"
TEST(Placeholder, Builds) { sktest::TestWorld w; w.frames(1); }
