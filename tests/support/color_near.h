// A gtest check that a drawn pixel's colour is within a tolerance of the expected one.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "stage/geometry.h"

namespace testing_support {

// Compares red, green and blue (the outputs are opaque); each may be off by `tolerance`.
inline ::testing::AssertionResult near(stage::Color4B actual, stage::Color4B expected,
                                       int tolerance = 3) {
  auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
  if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b)) {
    return ::testing::AssertionFailure()
           << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
           << "), expected (" << int(expected.r) << ", " << int(expected.g) << ", "
           << int(expected.b) << ")";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace testing_support
