// From the GPU's texels to sample lists, and the re-projection of those.

#include <cmath>

#include <velnor/math/Units.h>
#include <velnor/modelprojection/VisibilityCheck.h>
#include <velnor/modelprojection/detail/ContourPasses.h>

namespace velnor::modelprojection {

using core::cvdata::Pose;
using core::cvdata::ShapeAppearance;
using core::cvdata::VisContourSamplePts;
using detail::SampleTexel;
using math::Vector2;

namespace {

/// The unit normal in pixels. The code is an angle in normalised device coordinates, where y is up and the
/// image is a square.
Vector2 decodeNormal(GLuint code, cv::Size imageSize) {
    // Codes from 32767 to 65534 cover one turn from -pi to pi. Both ends give the normal (-1, 0),
    // up to rounding.
    const double angleRad = (static_cast<double>(code) - 32767.0) * 2.0 * math::kPi / 32767.0 - math::kPi;
    // Normals scale inversely to positions, hence the division by the image size, and y changes
    // its sign because pixels count downwards. At 640 x 480, an angle of 45 degrees becomes (0.6,
    // -0.8) after the scaling to unit length.
    const double x = std::cos(angleRad) / imageSize.width;
    const double y = -std::sin(angleRad) / imageSize.height;
    return {x / std::hypot(x, y), y / std::hypot(x, y)};
}

/// Fills a list from one row of texels, with everything but the projections.
void decodeRow(const SampleTexel* row, int columns, const ShapeAppearance& shape, cv::Size imageSize,
               VisContourSamplePts& list) {
    list.clear();
    // The edge records below keep pointers into mPoints, so it must have its final size before the
    // loop. A column without a sample keeps its entry, but no edge refers to it.
    list.mPoints.resize(columns);
    list.mNofValidPoints = 0;

    // Maps an edge number to the index of its record. An index stays valid when mEdges grows,
    // which a pointer to the record would not.
    std::map<GLuint, std::size_t> recordOfEdge;
    for (int column = 0; column < columns; ++column) {
        // A normal code of 0 marks a column without a sample. Edge numbers start at 1; a 0 would
        // wrap to a huge index and be skipped as well.
        const SampleTexel& texel = row[column];
        // An edge that the shape lacks means that the row was sampled with another model.
        if (texel.normalCode == 0 || texel.edgeNumber - 1 >= shape.mEdges.size()) {
            continue;
        }
        const ShapeAppearance::Edge& edge = *shape.mEdges[texel.edgeNumber - 1];
        VisContourSamplePts::CPOINT& point = list.mPoints[column];
        // The place is a 16-bit fraction: 0 gives the start of the edge and 65535 adds the whole
        // of mDirection to it.
        edge.mDirection.mult(static_cast<float>(texel.place) / 65535.0f, point.modelPoint);
        point.modelPoint.add(edge.mStart->mPosition, point.modelPoint);
        point.link = edge.mPart;
        point.auxVectors.clear();

        // For a new edge, the size of mEdges is the index that the push_back below will fill.
        // Samples on edges 7, 7 and 3 go to records 0, 0 and 1. The normal of a record is that of
        // its first sample in column order.
        const auto [record, isNew] = recordOfEdge.emplace(texel.edgeNumber, list.mEdges.size());
        if (isNew) {
            list.mEdges.push_back({{},
                                   decodeNormal(texel.normalCode, imageSize),
                                   edge.mStart->mPosition,
                                   edge.mEnd->mPosition,
                                   edge.mPart});
        }
        list.mEdges[record->second].points.push_back(&point);
        ++list.mNofValidPoints;
    }
}

// Goes through the edge records and not through mPoints, so columns without a sample are passed
// over.
void projectPoints(const Warp& warp, Pose& pose, int cam, bool withJacobians, VisContourSamplePts& list) {
    for (const VisContourSamplePts::Edge& edge : list.mEdges) {
        for (VisContourSamplePts::CPOINT* point : edge.points) {
            warp.warpPoint(pose, point->modelPoint, point->screenPoint,
                           withJacobians ? &point->jacobian : nullptr, cam, edge.link);
        }
    }
}

// Turns the projected edge by a quarter. An edge from (10, 10) to (13, 14) has length 5 and gets
// the normal (-0.8, 0.6). Which side that is depends on the order of start and end, not on the
// outline.
void projectNormal(const Warp& warp, Pose& pose, int cam, VisContourSamplePts::Edge& edge) {
    Vector2 start;
    Vector2 end;
    warp.warpPoint(pose, edge.start, start, nullptr, cam, edge.link);
    warp.warpPoint(pose, edge.end, end, nullptr, cam, edge.link);
    const double length = std::hypot(end[0] - start[0], end[1] - start[1]);
    // A length of 0 would divide by zero, and an end in the plane of the camera gives infinity or
    // NaN. In both cases the earlier normal stays.
    if (length > 0.0 && std::isfinite(length)) {
        edge.normal = {-(end[1] - start[1]) / length, (end[0] - start[0]) / length};
    }
}

}  // namespace

void VisibilityCheck::copyContourPointDataToCpu(const core::StateList& states,
                                                const models::ModelList& models, SampleLists& lists) {
    if (lists.size() != states.size()) {
        throw ModelProjectionException("ERROR: state and feature vectors must have the same size!");
    }
    if (models.size() != states.size()) {
        throw ModelProjectionException("ERROR: state and object model vectors must have the same size!");
    }
    requireInitialised();

    // The row length comes from the parameter as it is now, and row i of the texels starts at i *
    // columns.
    const int columns = maxSamplePoints();
    const std::vector<SampleTexel> texels = mPasses->readSamples(columns, static_cast<int>(states.size()));
    for (std::size_t i = 0; i < states.size(); ++i) {
        decodeRow(&texels[i * columns], columns, *models[i]->mShapeAppearance, {mWidth, mHeight}, *lists[i]);
        // Needs the edge records that decodeRow() has just made.
        projectPoints(*mWarp, *states[i]->pose(), mCamera, getParameter<bool>(COMPUTE_JACOBIANS), *lists[i]);
    }
}

void VisibilityCheck::warpScreen(const boost::shared_ptr<core::State>& state, int index) {
    if (index < 0) {
        throw ModelProjectionException("ERROR: Negative index for the sampled feature vector!");
    }
    if (index >= static_cast<int>(mSampleLists.size())) {
        throw ModelProjectionException("ERROR: Too high index for the sampled feature vector!");
    }
    VisContourSamplePts& list = *mSampleLists[index];
    // The caller has to clear the flag after moving the pose, or the call has no effect.
    if (list.mUpToDate) {
        return;
    }
    projectPoints(*mWarp, *state->pose(), mCamera, getParameter<bool>(COMPUTE_JACOBIANS), list);
    for (VisContourSamplePts::Edge& edge : list.mEdges) {
        projectNormal(*mWarp, *state->pose(), mCamera, edge);
    }
    // This is the same flag that sampleVisContourPoints() looks at. Once every list has been
    // marked here, the next sampling with as many states returns at once.
    list.mUpToDate = true;
}

}  // namespace velnor::modelprojection
