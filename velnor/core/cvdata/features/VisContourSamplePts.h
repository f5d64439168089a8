#pragma once

#include <vector>

#include <velnor/core/cvdata/features/VisualFeatures.h>
#include <velnor/math/Vector2.h>
#include <velnor/math/Vector4.h>

namespace velnor::core::cvdata {

/// Sample points on the contour of one posed model, as one camera sees it.
///
/// Reach the points through `mEdges`: `mPoints` also has entries that hold no sample. Because the edges point
/// into `mPoints`, an object is never copied; share it through a boost::shared_ptr.
class VisContourSamplePts : public VisualFeatures {
public:
    /// One sample.
    struct CPOINT {
        math::Vector4 modelPoint;               ///< in the frame of the part `link`
        math::Vector2 screenPoint;              ///< pixels, x right and y down
        std::vector<math::Vector2> jacobian;    ///< d(screenPoint) by each degree of freedom, if asked for
        std::vector<math::Vector2> auxVectors;  ///< for the application; emptied by every sampling
        int link = 0;
    };

    /// A model edge that has samples.
    struct Edge {
        std::vector<CPOINT*> points;  ///< into `mPoints`, from `start` towards `end`
        math::Vector2 normal;         ///< of the projected edge: a unit vector in pixels
        math::Vector4 start;          ///< in the frame of the part `link`
        math::Vector4 end;
        int link = 0;
    };

    VisContourSamplePts() : VisualFeatures(VIS_CONTOUR_SAMPLE_PTS) {}
    VisContourSamplePts(const VisContourSamplePts&) = delete;
    /// Not supported: fails an assertion, and without assertions copies nothing.
    virtual VisContourSamplePts& operator=(const VisContourSamplePts& other);

    /// Empties `mEdges` only.
    void clear() { mEdges.clear(); }

    std::vector<Edge> mEdges;
    std::vector<CPOINT> mPoints;
    int mNofValidPoints = 0;
};

}  // namespace velnor::core::cvdata
