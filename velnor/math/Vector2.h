#pragma once

#include <opencv2/core/types_c.h>

#include <velnor/math/Vector.h>

namespace velnor::math {

/// A point or a direction in an image.
class Vector2 : public FixedVector<2> {
public:
    Vector2() : Vector2(0.0, 0.0) {}
    Vector2(double x, double y) : FixedVector({x, y}) {}

    /// The nearest pixel, ties to even. The coordinates must fit an int.
    CvPoint getCvPoint() const { return cvPoint(cvRound((*this)[0]), cvRound((*this)[1])); }
};

}  // namespace velnor::math
