/*
 * Exercises the geometry that turns gaps in a hand's outline into fingers and matches them to a
 * model, using small hand-made inputs instead of images. Gaps become fingers with tips and
 * valleys, lines are normalised and given to fingers, fingers are put in hand order, and their
 * features are then paired with model vertices. The tests share only small builders and one
 * fixture, and each starts from fresh data. Many inputs sit just on either side of a limit, so the
 * numbers themselves record the rules.
 */
#include <cmath>

#include <gmock/gmock.h>

#include <velnor/detector/detail/HandCorrespondences.h>
#include <velnor/math/Units.h>

namespace velnor::tests {
namespace {

using namespace detector::detail;
using core::cvdata::ShapeAppearance;
using math::Units;
using math::Vector3;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The length handed to the gap, finger and line functions. The boundary numbers in the tests below
// hold for this value, so changing it means working them out again.
constexpr double kR = 1000.0;

cv::Vec3d values(const Vector3& vector) {
    return cv::Vec3d(vector.data());
}

// Both ends lie on y = 0 and the deepest point lies halfway between them, so gap(0, 800) has its
// valley at (400, 1500). The x midpoint is an integer division and drops a half.
Defect gap(int startX, int endX, float depth = 1500.0f) {
    return {cvPoint(startX, 0), cvPoint(endX, 0), cvPoint((startX + endX) / 2, cvRound(depth)), depth};
}

struct Tips {
    explicit Tips(const std::vector<Defect>& defects) {
        appendFingers(fingerGaps(defects, kR), kR, fingers, points, flags);
    }

    std::vector<double> x() const {
        std::vector<double> result;
        result.reserve(fingers.size());
        for (const Finger& finger : fingers) {
            result.push_back(finger.tip[0]);
        }
        return result;
    }

    std::vector<Finger> fingers;
    std::vector<CvPoint> points;
    std::vector<bool> flags;
};

TEST(HandGeometry, DefectsAreClassedByDepthAndSpan) {
    enum Class { IGNORED, SHALLOW, DEEP };
    const struct {
        float depth;
        int span;
        Class expected;
    } cases[] = {{1000, 1000, SHALLOW}, {1001, 3999, DEEP},  {1001, 4000, IGNORED}, {150, 180, SHALLOW},
                 {149, 180, IGNORED},   {150, 179, IGNORED}, {500, 2000, SHALLOW},  {500, 2001, IGNORED}};
    for (const auto& [depth, span, expected] : cases) {
        const Tips tips({gap(0, span, depth)});
        // The finger at a gap's start holds that gap as its valley A, so the first finger alone
        // shows the class. No finger at all means the gap was dropped.
        const Class found = tips.fingers.empty() ? IGNORED : tips.fingers[0].valleyADeep ? DEEP : SHALLOW;
        EXPECT_EQ(found, expected) << depth << " deep, " << span << " wide";
    }
}

TEST(HandGeometry, CloseEndsOfTwoGapsAreOneFinger) {
    // The ends at 800 and 1099 are 299 apart and merge into one tip at their mean, 949.5, cut to
    // 949. At 300 apart, as in the last check, they stay two fingers.
    const Tips merged({gap(0, 800), gap(1099, 2000, 400)});
    ASSERT_THAT(merged.x(), ElementsAre(0, 949, 2000));
    // Each gap adds three points: start, valley, end. The flag is true for a tip and false for a
    // valley. Points 2 and 3 are the end of one gap and the start of the next, and both move to
    // the merged tip.
    EXPECT_THAT(merged.flags, ElementsAre(true, false, true, true, false, true));
    EXPECT_EQ(merged.points[2].x, 949);
    EXPECT_EQ(merged.points[3].x, 949);
    const Finger& middle = merged.fingers[1];
    // The middle finger ends the first gap and starts the second, so the first gives valley B and
    // the second valley A. The outer fingers have a valley on one side only.
    EXPECT_EQ(values(middle.valleyB), cv::Vec3d(400, 1500, 1));
    EXPECT_EQ(values(middle.valleyA), cv::Vec3d(1549, 400, 1));
    EXPECT_TRUE(middle.hasValleyA && middle.hasValleyB && middle.valleyBDeep && !middle.valleyADeep);
    EXPECT_FALSE(merged.fingers[0].hasValleyB || merged.fingers[2].hasValleyA);

    EXPECT_THAT(Tips({gap(0, 800), gap(1100, 2000)}).x(), ElementsAre(0, 800, 1100, 2000));
}

TEST(HandGeometry, FiveFingersWhereverTheDefectListBegins) {
    // The last gap is only 100 deep, so it is ignored and marks the opening between the last
    // finger and the first. Wherever the rotated list begins, the fingers must still start after
    // that opening.
    std::vector<Defect> defects = {gap(0, 1000), gap(1000, 2000), gap(2000, 3000), gap(3000, 4000),
                                   gap(4000, 0, 100)};
    for (int start = 0; start < 5; ++start) {
        EXPECT_THAT(Tips(defects).x(), ElementsAre(0, 1000, 2000, 3000, 4000)) << start;
        std::rotate(defects.begin(), defects.begin() + 1, defects.end());
    }
}

TEST(HandGeometry, LinesAreNormalisedInImageCoordinates) {
    std::vector<Vector3> lines;
    std::vector<CvPoint> ends;
    // The same segment in both directions must give the same line, while its end points keep the
    // order they came in. The segment of zero length adds neither a line nor ends.
    for (const cv::Vec4i& segment : {cv::Vec4i(10, 20, 10, 50), cv::Vec4i(10, 50, 10, 20),
                                     cv::Vec4i(5, 5, 5, 5), cv::Vec4i(40, 20, 10, 20)}) {
        appendSegment(segment, {100, 200}, lines, ends);
    }
    // With rho -10 and theta pi the line is x = 10, which the offset of 100 moves to x = 110. Its
    // ends reach 1000 to each side of y = 200.
    appendPolarLine(-10.0, math::kPi, {100, 200}, lines, ends);

    const cv::Vec3d expected[] = {{1, 0, -110}, {1, 0, -110}, {0, 1, -220}, {1, 0, -110}};
    ASSERT_EQ(lines.size(), 4U);
    for (int i = 0; i < 4; ++i) {
        EXPECT_LT(cv::norm(values(lines[i]) - expected[i]), 1e-9) << i;
    }
    EXPECT_THAT(std::vector<cv::Point>(ends.begin(), ends.end()), ElementsAreArray<cv::Point>({{110, 220},
                                                                                               {110, 250},
                                                                                               {110, 250},
                                                                                               {110, 220},
                                                                                               {140, 220},
                                                                                               {110, 220},
                                                                                               {110, 1200},
                                                                                               {110, -800}}));
}

/// A line at a signed distance from the origin, turned from the vertical.
Vector3 side(double distance, double angleDeg = 0.0) {
    return {std::cos(Units::toRad(angleDeg)), std::sin(Units::toRad(angleDeg)), distance};
}

TEST(HandGeometry, AFingerTakesTheClosestPairOrElseTheFirstSingleLines) {
    const struct {
        const char* name;
        std::vector<Vector3> lines;
        bool hasValleys;
        int lineA;
        int lineB;
    } cases[] = {{"nearly parallel", {side(-200), side(100, 10)}, false, 1, 0},
                 {"not parallel", {side(-200), side(100, 15)}, false, -1, -1},
                 {"opposite normals", {side(-200, 85), side(100, -85)}, false, 1, 0},
                 {"too far", {side(-200), side(401)}, false, -1, -1},
                 {"through the tip", {side(-200), side(0)}, false, -1, -1},
                 {"closer pair last", {side(-200), side(400), side(300)}, false, 2, 0},
                 {"closer pair first", {side(-200), side(300), side(400)}, false, 1, 0},
                 {"equal pairs", {side(-200), side(300), side(300)}, false, 1, 0},
                 {"a pair that misses the valleys", {side(-200, 45), side(100, 45)}, true, -1, -1},
                 {"single lines", {side(300, 40), side(300), side(100), side(-100, -15)}, true, 1, 3},
                 {"a pair before single lines", {side(100, 15), side(-200), side(300)}, true, 2, 1}};
    for (const auto& [name, lines, hasValleys, lineA, lineB] : cases) {
        std::vector<Finger> fingers(1);
        Finger& finger = fingers[0];
        finger.tip = {0, 0, 1};
        finger.hasValleyA = finger.hasValleyB = hasValleys;
        finger.valleyA = {-250, 1500, 1};
        finger.valleyB = {250, 1500, 1};
        assignLines(fingers, kR, lines);
        ASSERT_EQ(std::pair(finger.lineA, finger.lineB), std::pair(lineA, lineB)) << name;
        // 1e8 and 1e9 stand for "no line" and "no valley distance". Where valleys exist, the
        // chosen line A is unturned, so its distance from valley A at x = -250 is its third value
        // minus 250.
        EXPECT_EQ(finger.distA, lineA < 0 ? 1e8 : lines[lineA][2]) << name;
        EXPECT_EQ(finger.distB, lineB < 0 ? 1e8 : lines[lineB][2]) << name;
        EXPECT_EQ(finger.valleyADist, lineA < 0 || !hasValleys ? 1e9 : lines[lineA][2] - 250) << name;
    }
}

TEST(HandGeometry, HandOrderRunsBackwardsFromTheWidestGap) {
    const std::pair<std::vector<double>, std::vector<int>> cases[] = {
        {{0, 40, 80, 200, 250}, {2, 1, 0, 4, 3}},
        {{0, 50, 100, 200, 250}, {4, 3, 2, 1, 0}},
        {{0, 0, 180, 200, 250}, {1, 0, 4, 3, 2}}};
    for (const auto& [anglesDeg, expected] : cases) {
        std::vector<Finger> fingers(5);
        for (int i = 0; i < 5; ++i) {
            const Vector3 direction = side(0, anglesDeg[i]);
            fingers[i].tip = {300 + (50 + i) * direction[0], 200 + (50 + i) * direction[1], 1};
            // The line index serves as a name tag, to recognise each finger after reordering.
            fingers[i].lineA = i;
        }
        std::vector<int> order;
        for (const Finger& finger : inHandOrder(fingers, {300, 200})) {
            order.push_back(finger.lineA);
        }
        EXPECT_EQ(order, expected);
    }
}

/// Two neighbouring fingers with a valley between them, and a model whose pixels are its positions.
class HandCorrespondences : public ::testing::Test {
protected:
    HandCorrespondences() {
        for (ShapeAppearance::Point& point : points) {
            // The model keeps pointers into `points`, so that vector must not grow or be replaced
            // after this. Vertices and pixels share one index.
            model.vertices.push_back(&point);
            model.pixels.emplace_back(point.mPosition[0], point.mPosition[1]);
        }
        fingers[0].hasTip = fingers[1].hasTip = true;
        fingers[0].tip = {0, 0, 1};
        fingers[1].tip = {40, 0, 1};
        fingers[0].hasValleyB = fingers[0].valleyBDeep = fingers[1].hasValleyA = fingers[1].valleyADeep =
            true;
        fingers[0].valleyB = fingers[1].valleyA = {20, 100, 1};
        fingers[1].lineA = 1;
        attachVertices(fingers, {{}, {}, cvPoint(40, 1), cvPoint(20, 110)}, model);
    }

    Correspondences pairWith(const std::vector<Finger>& imageFingers) const {
        return pairFeatures(imageFingers, {side(1), side(2)}, {7, 8}, fingers, model.vertices);
    }

    std::vector<ShapeAppearance::Point> points = {{{0, 0, 0, 1}, 0, 0, 2},  {{5, 0, 0, 1}, 0, 0, 1},
                                                  {{-5, 0, 0, 1}, 0, 0, 1}, {{20, 100, 0, 1}, 0, 0, 1},
                                                  {{41, 0, 0, 1}, 0, 0, 2}, {{20, 110, 0, 1}, 0, 0, 0}};
    ProjectedVertices model;
    std::vector<Finger> fingers{2};
};

TEST_F(HandCorrespondences, EachFeatureTakesTheFirstNearestVertexOfItsKind) {
    // The entries are the tip, valleys A and B, then two ends for line A and two for line B; -1
    // means none. A tip needs a vertex labelled with its finger's number plus one, so vertex 0,
    // labelled 2, is passed over although it lies exactly on the tip. Vertices 1 and 2 are equally
    // near, and the first wins.
    EXPECT_THAT(fingers[0].modelVertex, ElementsAre(1, -1, 5, -1, -1, -1, -1));
    // Valleys take label 0, hence vertex 5 rather than the exact match 3. Line ends refuse label 0
    // but accept another finger's label, hence 3.
    EXPECT_THAT(fingers[1].modelVertex, ElementsAre(4, 5, -1, 4, 3, -1, -1));
}

TEST_F(HandCorrespondences, ASharedValleyCountsOnceAndAShallowOneNotAtAll) {
    std::vector<Finger> image = fingers;
    image[1].lineA = 0;
    image.push_back(image[0]);  // beyond the model's fingers
    const Correspondences pairs = pairWith(image);
    // The labels are the first tip, the shared valley, the second tip, and a closing pair that
    // ties the given centre (7, 8) to the model's origin.
    ASSERT_THAT(pairs.labels, ElementsAre(1, 0, 2, 0));
    EXPECT_EQ(pairs.valleyCount, 1);
    EXPECT_EQ(values(pairs.modelPoints[1]), cv::Vec3d(20, 110, 0));
    EXPECT_EQ(pairs.imagePoints[1][1], 100);
    EXPECT_EQ(values(pairs.modelPoints[3]), cv::Vec3d());
    EXPECT_EQ(pairs.imagePoints[3][0], 7);
    ASSERT_THAT(pairs.lineLabels, ElementsAre(2));
    EXPECT_EQ(pairs.imageLines[0][2], 1);
    EXPECT_EQ(values(pairs.modelLineEnds[1]), cv::Vec3d(20, 100, 0));

    // One pixel of difference makes the valleys distinct, so both count.
    image[1].valleyA[0] += 1;
    EXPECT_EQ(pairWith(image).valleyCount, 2);
    image[0].valleyBDeep = image[1].valleyADeep = false;
    EXPECT_EQ(pairWith(image).valleyCount, 0);
}

TEST_F(HandCorrespondences, AFeatureWithoutAVertexIsLeftOut) {
    // This removes the first tip, both entries of the shared valley, and one end of the second
    // finger's line. A single missing end is enough to drop the whole line, while the centre pair
    // remains.
    for (const auto& [finger, entry] : {std::pair(0, 0), {0, 2}, {1, 1}, {1, 4}}) {
        fingers[finger].modelVertex[entry] = -1;
    }
    const Correspondences pairs = pairWith(fingers);
    EXPECT_THAT(pairs.labels, ElementsAre(2, 0));
    EXPECT_EQ(pairs.valleyCount, 0);
    EXPECT_TRUE(pairs.imageLines.empty());
}

}  // namespace
}  // namespace velnor::tests
