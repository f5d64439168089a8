/*
 * Checks the matrix, vector and transform types of velnor::math, mostly by computing the same
 * thing with OpenCV. matOf gives a cv::Mat view of a matrix, so one set of elements serves both
 * sides of a comparison, and writes through the view reach the matrix. Random inputs come from
 * fixed seeds and repeat from run to run. Other cases cover writing into an operand, shapes that
 * do not fit, copies, and figures small enough to work out by hand.
 */
#include <sstream>

#include <gmock/gmock.h>
#include <opencv2/calib3d.hpp>

#include <velnor/math/Math.h>
#include <velnor/math/Transform.h>
#include <velnor/math/Units.h>
#include <velnor/math/Vector2.h>

#include "support/Images.h"
#include "support/Matrices.h"

namespace velnor::tests {
namespace {

using namespace math;
using ::testing::ElementsAre;

SquareMatrix randomMatrix(std::size_t size, int seed) {
    SquareMatrix matrix(size);
    // The fill goes through the view into the matrix itself. The generator starts from the seed,
    // so equal sizes and seeds give equal matrices.
    cv::RNG(seed).fill(matOf(matrix), cv::RNG::UNIFORM, -1.0, 1.0);
    return matrix;
}

TEST(Matrix, ArithmeticMayWriteIntoAnOperand) {
    for (const std::size_t size : {3, 7}) {  // small products take another path
        SquareMatrix a = randomMatrix(size, 1);
        SquareMatrix b = randomMatrix(size, 2);
        // Worked out before the calls, because the last one overwrites b. The steps leave a as ab,
        // ab + b, 2.5(ab + b), then that minus b, and finally b as this a times the old b.
        const cv::Mat expected = ((matOf(a) * matOf(b) + matOf(b)) * 2.5 - matOf(b)) * matOf(b);
        a.mult(b, a);
        a.add(b, a);
        a.mult(2.5, a);
        a.sub(b, a);
        a.mult(b, b);
        EXPECT_LT(maxDifference(matOf(b), expected), 1e-12);
    }
}

TEST(Matrix, IsStoredAndPrintedRowByRow) {
    Matrix matrix(2, 3);
    matrix.at(0, 1) = 1;
    matrix[1][0] = 2;
    // Column 2 takes 3 in row 0 and 4 in row 1, so the rows are 0 1 3 and 2 0 4.
    matrix.setColumnSlice({3, 4}, 2);
    EXPECT_THAT(valuesOf(matrix), ElementsAre(0, 1, 3, 2, 0, 4));
    EXPECT_EQ((std::ostringstream() << matrix).str(), "0 1 3\n2 0 4");
}

// Each refused call has the two-element `out` as its target, so the last line shows that none of
// them wrote before throwing.
TEST(Matrix, ShapesThatDoNotFitThrowAndChangeNothing) {
    Vector out{1, 2};
    EXPECT_THROW(out = Vector(3), std::invalid_argument);
    EXPECT_THROW(out.add(Vector(3), out), std::invalid_argument);
    EXPECT_THROW(Matrix(2, 3).mult(Vector(2), out), std::invalid_argument);
    EXPECT_THROW(out.setValues({1, 2, 3}), std::invalid_argument);
    EXPECT_THAT(valuesOf(out), ElementsAre(1, 2));
}

TEST(Matrix, CopiesHaveElementsOfTheirOwn) {
    std::vector<Vector4> points(1, {1, 2, 3, 1});
    const Vector sliced = points[0];
    // The new elements are copied from one that lives in the vector being reallocated.
    points.resize(100, points[0]);  // moves the first
    points[0][0] = 9;
    points[2] = points[0];
    points[0][1] = 8;
    EXPECT_THAT(valuesOf(sliced), ElementsAre(1, 2, 3, 1));
    EXPECT_THAT(valuesOf(points[1]), ElementsAre(1, 2, 3, 1));
    EXPECT_THAT(valuesOf(points[2]), ElementsAre(9, 2, 3, 1));
}

TEST(SquareMatrix, InvertsUnlessItIsSingular) {
    SquareMatrix matrix = randomMatrix(5, 3);
    // The inverse is a new matrix, as the product still needs the original.
    EXPECT_LT(maxDifference(matOf(matrix.invert()) * matOf(matrix), cv::Mat::eye(5, 5, CV_64F)), 1e-12);
    // With all elements equal the rows are the same, so the rank is 1 and there is no inverse.
    matrix.fill(1.0);
    EXPECT_THROW(matrix.invert(), std::domain_error);
}

TEST(SquareMatrix, EigenvectorsAreRowsWithTheLargestValueFirst) {
    for (const int size : {2, 5}) {
        const SquareMatrix matrix = randomMatrix(size, 4);
        // Copies the upper half onto the lower one, through the view, as the decomposition needs a
        // symmetric matrix.
        cv::completeSymm(matOf(matrix));
        SquareMatrix vectors(size);
        Vector values(size);
        matrix.eigenDecomposition(vectors, values);

        cv::Mat expected;
        cv::eigen(matOf(matrix), expected);
        EXPECT_LT(maxDifference(matOf(values), expected), 1e-12);
        // The eigenvectors are not compared one by one, because the sign of each is free. In the
        // product V^T D V each occurs twice and its sign cancels.
        EXPECT_LT(maxDifference(matOf(vectors).t() * cv::Mat::diag(expected) * matOf(vectors), matOf(matrix)),
                  1e-12);
    }
}

TEST(Transform, RigidAgreesWithRodriguesAndGivesItsRotationBack) {
    const cv::Vec3d axis = cv::normalize(cv::Vec3d(1, -2, 3));
    // At 0 the axis is undefined and at 180 degrees its sign is ambiguous, so the angles on and
    // beside these limits are the hard ones for rotationDeg().
    for (const double angleDeg : {0.0, 1e-7, 70.0, 179.9999999, 180.0}) {
        const cv::Vec3d r = axis * angleDeg;
        const Transform transform = Transform::rigid({4, 5, 6}, {r[0], r[1], r[2]});
        cv::Mat rotation;
        cv::Rodrigues(r * Units::toRad(1.0), rotation);
        EXPECT_LT(maxDifference(matOf(transform)({0, 0, 3, 3}), rotation), 1e-14) << angleDeg;
        EXPECT_THAT(valuesOf(transform * Vector4()), ElementsAre(4, 5, 6, 1));

        const Transform again = Transform::rigid(transform.translation(), transform.rotationDeg());
        // Compares the transforms and not the angles, since r and -r are the same rotation at 180
        // degrees.
        EXPECT_LT(maxDifference(matOf(again * transform.inverse()), matOf(Transform())), 1e-13) << angleDeg;
    }
}

TEST(SmallVectors, WorkedFigures) {
    // By components: 2*7 - 3*5 = -1, 3*4 - 1*7 = 5 and 1*5 - 2*4 = -3.
    EXPECT_THAT(valuesOf(Vector3(1, 2, 3).crossProduct({4, 5, 7})), ElementsAre(-1, 5, -3));
    EXPECT_EQ(Vector3(1, 2, 3).dotProduct({4, 5, 7}), 35);
    // Rounds to the nearest integer and a tie to the even one: 2.5 gives 2, and -3.6 gives -4
    // where truncation would give -3.
    EXPECT_EQ(cv::Point(Vector2(2.5, -3.6).getCvPoint()), cv::Point(2, -4));
    EXPECT_EQ(Math::getCrop(7u, 1u, 5u), 5u);
    // The bounds are crossed here, and the lower one wins: 3 cut to at most 2, then raised to at
    // least 4, is 4.
    EXPECT_EQ(Math::getCrop(3.0f, 4.0f, 2.0f), 4.0f);
}

}  // namespace
}  // namespace velnor::tests
