/*
 * Ties hand features to model vertices in two stages. attachVertices() stores in each finger the
 * indices of the vertices projected nearest to its features, and pairFeatures() later joins these
 * with the image finger at the same list position. Both need the fingers ordered by part, and both
 * must be given the same vertex list, since only indices are kept between them. An index of -1
 * stands for a missing vertex or line, and Collector drops such pairs.
 */
#include <algorithm>

#include <velnor/detector/detail/HandCorrespondences.h>

namespace velnor::detector::detail {

using math::Vector3;

namespace {

bool isPalm(int part) {
    return part == 0;
}

cv::Point2d pixelOf(const Vector3& point) {
    return {point[0], point[1]};
}

/// Whether a finger's valley A has been paired already, as valley B of the finger before it.
bool sharesValley(const Finger& before, const Finger& modelBefore, const Finger& finger) {
    // The coordinates are compared exactly, so the valley counts as shared if both fingers hold
    // the same point; one that is merely close is paired separately.
    return before.valleyBDeep && modelBefore.hasValleyB &&
           std::equal(before.valleyB.data(), before.valleyB.data() + 3, finger.valleyA.data());
}

/// Adds pairs to a set of correspondences, except those that lack a vertex or a line.
struct Collector {
    // Appends to all three lists or to none, which keeps entry k of each about the same pair.
    void addPoint(int vertex, const Vector3& pixel) {
        if (vertex != -1) {
            pairs.modelPoints.push_back(position(vertex));
            pairs.imagePoints.emplace_back(pixel[0], pixel[1]);
            pairs.labels.push_back(vertices[vertex]->mPart);
        }
    }

    void addValley(int vertex, const Vector3& pixel) {
        addPoint(vertex, pixel);
        // Repeats the test of addPoint(), so that the count covers just the valleys that were
        // really added.
        pairs.valleyCount += vertex != -1 ? 1 : 0;
    }

    // `endVertices` points to two neighbouring entries of modelVertex. A line with one end missing
    // is dropped whole, so the model ends stay at exactly two per image line.
    void addLine(const int* endVertices, int line, int part) {
        if (line != -1 && endVertices[0] != -1 && endVertices[1] != -1) {
            pairs.modelLineEnds.push_back(position(endVertices[0]));
            pairs.modelLineEnds.push_back(position(endVertices[1]));
            pairs.imageLines.push_back(imageLines[line]);
            // The label is the finger's part, not that of the end vertices, which may have come
            // from another finger.
            pairs.lineLabels.push_back(part);
        }
    }

    Vector3 position(int vertex) const {
        const math::Vector4& position = vertices[vertex]->mPosition;
        return {position[0], position[1], position[2]};
    }

    // pairFeatures() initializes these members by position, so their order matters.
    const Vertices& vertices;
    const std::vector<Vector3>& imageLines;
    Correspondences& pairs;
};

}  // namespace

int ProjectedVertices::nearest(cv::Point2d pixel, double reach,
                               const std::function<bool(int)>& accepts) const {
    int best = -1;
    for (int i = 0; i < static_cast<int>(vertices.size()); ++i) {
        const double distance = cv::norm(pixels[i] - pixel);
        // `reach` shrinks to the best distance so far, and the strict comparison keeps the earlier
        // of two equals: distances 5, 3 and 3 give index 1.
        if (distance < reach && accepts(vertices[i]->mPart)) {
            reach = distance;
            best = i;
        }
    }
    return best;
}

void attachVertices(std::vector<Finger>& fingers, const std::vector<CvPoint>& linePoints,
                    const ProjectedVertices& model) {
    constexpr double kReach = 1e6;
    int ownPart = 0;
    for (Finger& finger : fingers) {
        // Counted for every finger, even one without a tip, so that the part follows from the
        // position in the list.
        ++ownPart;
        if (finger.hasTip) {
            finger.modelVertex[Finger::TIP] =
                model.nearest(pixelOf(finger.tip), kReach, [&](int part) { return part == ownPart; });
        }
        if (finger.hasValleyA) {
            finger.modelVertex[Finger::VALLEY_A] = model.nearest(pixelOf(finger.valleyA), kReach, isPalm);
        }
        if (finger.hasValleyB) {
            finger.modelVertex[Finger::VALLEY_B] = model.nearest(pixelOf(finger.valleyB), kReach, isPalm);
        }
        for (const auto& [line, entry] :
             {std::pair(finger.lineA, Finger::LINE_A), std::pair(finger.lineB, Finger::LINE_B)}) {
            for (int end = 0; line != -1 && end < 2; ++end) {
                const CvPoint& point = linePoints[2 * line + end];
                finger.modelVertex[entry + end] =
                    model.nearest(cv::Point(point.x, point.y), kReach, std::not_fn(isPalm));
            }
        }
    }
}

Correspondences pairFeatures(const std::vector<Finger>& imageFingers, const std::vector<Vector3>& imageLines,
                             const math::Vector2& palmCentre, const std::vector<Finger>& modelFingers,
                             const Vertices& vertices) {
    Correspondences pairs;
    Collector collect{vertices, imageLines, pairs};
    // If the lists differ in length, the surplus fingers at the end stay unpaired.
    for (std::size_t i = 0; i < std::min(imageFingers.size(), modelFingers.size()); ++i) {
        const Finger& finger = imageFingers[i];
        const Finger& model = modelFingers[i];
        const int part = static_cast<int>(i) + 1;
        if (finger.hasTip && model.hasTip) {
            collect.addPoint(model.modelVertex[Finger::TIP], finger.tip);
        }
        // A valley between two fingers is valley B of one and valley A of the next. Adding it
        // twice would double its weight in the fit and its share of valleyCount.
        if (finger.valleyADeep && model.hasValleyA &&
            !(i > 0 && sharesValley(imageFingers[i - 1], modelFingers[i - 1], finger))) {
            collect.addValley(model.modelVertex[Finger::VALLEY_A], finger.valleyA);
        }
        if (finger.valleyBDeep && model.hasValleyB) {
            collect.addValley(model.modelVertex[Finger::VALLEY_B], finger.valleyB);
        }
        // The line entries of modelVertex are filled by attachVertices() just for lines the model
        // finger has.
        if (model.lineA != -1) {
            collect.addLine(&model.modelVertex[Finger::LINE_A], finger.lineA, part);
        }
        if (model.lineB != -1) {
            collect.addLine(&model.modelVertex[Finger::LINE_B], finger.lineB, part);
        }
    }
    // Added without addValley(), so the lists are never empty but valleyCount can still be 0,
    // which the caller treats as a failure.
    pairs.modelPoints.emplace_back(0.0, 0.0, 0.0);
    pairs.imagePoints.push_back(palmCentre);
    pairs.labels.push_back(0);
    return pairs;
}

}  // namespace velnor::detector::detail
