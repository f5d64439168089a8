/*
 * Turns contour defects and straight lines into fingers with tips, valleys and sides. The gaps
 * chosen by fingerGaps feed appendFingers, and assignLines then offers each finger the lines
 * gathered by appendSegment and appendPolarLine. Points are homogeneous with a last component of 1
 * and lines have unit normals, so their dot product is a signed distance in pixels. A finger's
 * line A has the tip at a positive distance and its line B at a negative one, which makes the sign
 * given to a normal part of the contract between these functions.
 */
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include <velnor/detector/detail/HandGeometry.h>

namespace velnor::detector::detail {

using math::Vector3;

namespace {

Vector3 homogeneous(CvPoint point) {
    return {static_cast<double>(point.x), static_cast<double>(point.y), 1.0};
}

template <typename Real>
Real distance(CvPoint a, CvPoint b) {
    const auto dx = static_cast<Real>(a.x - b.x);
    const auto dy = static_cast<Real>(a.y - b.y);
    return std::sqrt(dx * dx + dy * dy);
}

// With r = 100, a defect 120 deep and 300 wide is deep, but one 400 wide is not, because the span
// must stay below 4r.
bool isDeep(const Defect& defect, double r) {
    return defect.depth > r && distance<double>(defect.start, defect.end) < 4.0 * r;
}

// The bounds are inclusive, so a depth of exactly r is shallow and not deep. With r = 100 the
// depth runs from 15 to 100 and the span from 18 to 200.
bool isShallow(const Defect& defect, double r) {
    const auto span = distance<double>(defect.start, defect.end);
    return defect.depth >= 0.15 * r && defect.depth <= r && span >= 0.18 * r && span <= 2.0 * r;
}

/// The index of the element whose separation from the one before it, cyclically, is the first largest.
template <typename Element, typename Separation>
std::size_t afterWidest(const std::vector<Element>& ring, Separation separation) {
    // Index 0 is also the answer for an empty ring and for one without any positive separation, so
    // callers can rotate by the result unchecked.
    std::size_t index = 0;
    double widest = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        // Adding the size before subtracting 1 keeps the unsigned index from wrapping: element 0
        // is compared with the last one.
        const double width = separation(ring[(i + ring.size() - 1) % ring.size()], ring[i]);
        if (width > widest) {
            widest = width;
            index = i;
        }
    }
    return index;
}

std::vector<std::pair<int, int>> parallelPairs(const std::vector<Vector3>& lines) {
    constexpr double kLargestDeviation = 0.02617993877991494;  // of the cosine from 1: about 13 degrees
    std::vector<std::pair<int, int>> pairs;
    const int count = static_cast<int>(lines.size());
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            // The first two components are unit normals, so their product is the cosine of the
            // angle between the lines. The absolute value lets opposite normals count as parallel.
            if (1.0 - std::abs(lines[i][0] * lines[j][0] + lines[i][1] * lines[j][1]) < kLargestDeviation) {
                pairs.emplace_back(i, j);
            }
        }
    }
    return pairs;
}

/// How far a valley may be from the side of its finger, in palm radii.
constexpr double kValleyReach = 0.7;

// The lower bound rejects a line through the tip, whose sign would not tell a side. With r = 100
// the line may be up to 40 pixels away.
bool isBesideTip(double tipDistance, double r) {
    return std::abs(tipDistance) >= 1e-8 * r && std::abs(tipDistance) <= 0.4 * r;
}

void takeLineA(Finger& finger, const std::vector<Vector3>& lines, int index) {
    finger.lineA = index;
    finger.distA = lines[index].dotProduct(finger.tip);
    if (finger.hasValleyA) {
        finger.valleyADist = lines[index].dotProduct(finger.valleyA);
    }
}

void takeLineB(Finger& finger, const std::vector<Vector3>& lines, int index) {
    finger.lineB = index;
    finger.distB = lines[index].dotProduct(finger.tip);
    if (finger.hasValleyB) {
        finger.valleyBDist = lines[index].dotProduct(finger.valleyB);
    }
}

/// Takes two lines if they bracket the tip more closely than the finger's present ones.
void tryPair(Finger& finger, double r, const std::vector<Vector3>& lines, int a, int b) {
    double distA = lines[a].dotProduct(finger.tip);
    double distB = lines[b].dotProduct(finger.tip);
    // Puts the line with the tip on its positive side first. Distances of -20 and 25 become 25 and
    // -20, while two of equal sign still fail the bracket test below.
    if (distA < 0.0) {
        std::swap(a, b);
        std::swap(distA, distB);
    }
    const bool brackets = distA > 0.0 && distB < 0.0 && isBesideTip(distA, r) && isBesideTip(distB, r);
    // distB is negative, so the difference is the sum of both distances: 25 and -20 give 45. A
    // pair that only equals the present sum is refused, so the earlier one stays.
    if (!brackets || distA - distB >= std::abs(finger.distA) + std::abs(finger.distB)) {
        return;
    }
    if ((finger.hasValleyA && std::abs(lines[a].dotProduct(finger.valleyA)) > kValleyReach * r) ||
        (finger.hasValleyB && std::abs(lines[b].dotProduct(finger.valleyB)) > kValleyReach * r)) {
        return;
    }
    takeLineA(finger, lines, a);
    takeLineB(finger, lines, b);
}

/// Takes a line for a side that has a valley but no line yet.
void trySingle(Finger& finger, double r, const std::vector<Vector3>& lines, int index) {
    const double tipDistance = lines[index].dotProduct(finger.tip);
    if (!isBesideTip(tipDistance, r)) {
        return;
    }
    const auto passes = [&](const Vector3& valley) {
        return std::abs(lines[index].dotProduct(valley)) < kValleyReach * r;
    };
    // The sign of the tip distance picks the side. A side that already has a line is left alone,
    // so among single lines the first suitable one wins.
    if (tipDistance > 0.0 && finger.hasValleyA && finger.lineA == -1 && passes(finger.valleyA)) {
        takeLineA(finger, lines, index);
    } else if (tipDistance <= 0.0 && finger.hasValleyB && finger.lineB == -1 && passes(finger.valleyB)) {
        takeLineB(finger, lines, index);
    }
}

}  // namespace

std::vector<Defect> fingerGaps(const std::vector<Defect>& defects, double r) {
    std::vector<Defect> gaps;
    std::copy_if(defects.begin(), defects.end(), std::back_inserter(gaps),
                 [&](const Defect& defect) { return isDeep(defect, r) || isShallow(defect, r); });
    const std::size_t first = afterWidest(gaps, [](const Defect& before, const Defect& gap) {
        return distance<double>(before.end, gap.start);
    });
    std::rotate(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(first), gaps.end());
    return gaps;
}

void appendFingers(const std::vector<Defect>& gaps, double r, std::vector<Finger>& fingers,
                   std::vector<CvPoint>& points, std::vector<bool>& flags) {
    for (const Defect& gap : gaps) {
        CvPoint start = gap.start;
        // points.back() is the end of the gap before, or the last point the caller passed in. If
        // this gap starts near it, both belong to one finger, which already has valley B and now
        // gets valley A.
        if (fingers.empty() || points.empty() || distance<float>(start, points.back()) >= 0.3 * r) {
            fingers.emplace_back();
        } else {
            // With r = 100, an end at (200, 100) and a start at (210, 104) are about 11 pixels
            // apart, below 30, so the shared tip becomes (205, 102).
            start = cvPoint((start.x + points.back().x) / 2, (start.y + points.back().y) / 2);
            points.back() = start;
        }
        // This reference must not be used after the emplace_back below, which may move the
        // fingers.
        Finger& before = fingers.back();
        before.hasTip = true;
        before.tip = homogeneous(start);
        before.hasValleyA = true;
        before.valleyA = homogeneous(gap.deepest);
        before.valleyADeep = isDeep(gap, r);

        Finger& after = fingers.emplace_back();
        after.hasTip = true;
        after.tip = homogeneous(gap.end);
        after.hasValleyB = true;
        after.valleyB = homogeneous(gap.deepest);
        after.valleyBDeep = isDeep(gap, r);

        // Points and flags grow in step, three entries per gap, with true for a tip and false for
        // a valley. The gap's end must come last, since the next round compares with it.
        points.insert(points.end(), {start, gap.deepest, gap.end});
        flags.insert(flags.end(), {true, false, true});
    }
}

void appendSegment(const cv::Vec4i& ends, cv::Point origin, std::vector<Vector3>& lines,
                   std::vector<CvPoint>& linePoints) {
    const CvPoint first = cvPoint(origin.x + ends[0], origin.y + ends[1]);
    const CvPoint second = cvPoint(origin.x + ends[2], origin.y + ends[3]);
    const auto length = distance<double>(first, second);
    if (length == 0.0) {
        return;
    }
    // The cross product of two points is the line through them, and its first two components have
    // the length of the segment. Dividing by that length gives a unit normal.
    const Vector3 line = homogeneous(first).crossProduct(homogeneous(second));
    // Makes the normal point to positive x, or to positive y for a horizontal line, whichever end
    // came first. The segment (10, 0) to (10, 5) gives (-5, 0, 50), then (1, 0, -10), which puts x
    // = 12 at distance 2.
    const double divisor = line[0] > 0.0 || (line[0] == 0.0 && line[1] >= 0.0) ? length : -length;
    lines.emplace_back(line[0] / divisor, line[1] / divisor, line[2] / divisor);
    linePoints.insert(linePoints.end(), {first, second});
}

void appendPolarLine(double rho, double thetaRad, cv::Point origin, std::vector<Vector3>& lines,
                     std::vector<CvPoint>& linePoints) {
    constexpr double kHalfLength = 1000.0;
    cv::Point2d normal(std::cos(thetaRad), std::sin(thetaRad));
    const cv::Point2d foot = rho * normal + cv::Point2d(origin);
    // The foot has to be computed before this flip, or it would land on the other side of the
    // origin. With rho 50, an angle of 180 degrees and origin (100, 20), the foot is (50, 20) and
    // the line becomes (1, 0, -50).
    if (normal.x < 0.0) {
        normal = -normal;
    }
    lines.emplace_back(normal.x, normal.y, -normal.dot(foot));
    for (const double along : {kHalfLength, -kHalfLength}) {
        linePoints.push_back(
            math::Vector2(foot.x - along * normal.y, foot.y + along * normal.x).getCvPoint());
    }
}

void assignLines(std::vector<Finger>& fingers, double r, const std::vector<Vector3>& lines) {
    const auto pairs = parallelPairs(lines);
    // Pairs go first because tryPair can replace both lines of a finger, whereas trySingle only
    // fills a side that is still empty.
    for (Finger& finger : fingers) {
        for (const auto& [first, second] : pairs) {
            tryPair(finger, r, lines, first, second);
        }
        for (int index = 0; index < static_cast<int>(lines.size()); ++index) {
            trySingle(finger, r, lines, index);
        }
    }
}

std::vector<Finger> inHandOrder(const std::vector<Finger>& fingers, const math::Vector2& palmCentre) {
    const auto direction = [&](const Finger& finger) {
        return cv::normalize(cv::Vec2d(finger.tip[0] - palmCentre[0], finger.tip[1] - palmCentre[1]));
    };
    const std::size_t last = afterWidest(fingers, [&](const Finger& before, const Finger& finger) {
        // Rounding can push the product of two unit vectors just past 1, where acos gives NaN; the
        // clamp prevents that.
        return std::acos(std::clamp(direction(before).dot(direction(finger)), -1.0, 1.0));
    });
    std::vector<Finger> ordered = fingers;
    // With five fingers and the widest angle between 1 and 2, the rotation gives 2, 3, 4, 0, 1 and
    // the reversal 1, 0, 4, 3, 2.
    std::rotate(ordered.begin(), ordered.begin() + static_cast<std::ptrdiff_t>(last), ordered.end());
    std::reverse(ordered.begin(), ordered.end());
    return ordered;
}

}  // namespace velnor::detector::detail
