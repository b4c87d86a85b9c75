// What several entity tests share: the identity matrix, a car's size and a tolerant comparison of
// vectors.
#pragma once

#include <gtest/gtest.h>

#include "entities/Vector3d.h"

namespace towerloom::testing {

// Column-major, as the geometry sinks keep their matrices.
inline constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The box of an elevator car: a cell's inner width and its height below the ceiling.
inline const Vector3d kCarSize{0.30333334f, 0.30333334f, 0.5f};

inline void expectNear(const Vector3d& actual, const Vector3d& expected, const char* what, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

}  // namespace towerloom::testing
