#pragma once

#include <optional>
#include <vector>

#include <opencv2/core/matx.hpp>

#include <velnor/modelprojection/Warp.h>

namespace velnor::tests {

/// Posed models in a camera's frame, and what a ray meets among them: the oracle of the GPU's visibility.
class RayCast {
public:
    struct Hit {
        int state;
        int face;
        int part;
        double depth;      ///< z in the camera's frame
        cv::Vec3d inPart;  ///< the point, in the frame of its part
    };

    /// With `frontFacesOnly`, a ray passes through faces that it meets from behind.
    RayCast(const modelprojection::Warp& warp, int cam, const core::StateList& states,
            const models::ModelList& models, bool frontFacesOnly = false);

    /// The nearest face at a position in the image. OpenGL samples pixel (i, j) at (i + 0.5, j + 0.5).
    std::optional<Hit> at(double u, double v) const;

    /// A point or, with w = 0, a direction of one part in the camera's frame.
    cv::Vec3d toCamera(int state, int part, const math::Vector4& inPart) const;
    cv::Vec2d toPixel(const cv::Vec3d& inCamera) const;
    /// The direction in which the camera sees a point; its z is 1.
    cv::Vec3d viewDirection(const cv::Vec3d& inCamera) const;

private:
    struct Polygon {
        int state;
        int face;
        int part;
        std::vector<cv::Vec3d> corners;
        cv::Vec3d normal;
        cv::Rect2d screenBox;
    };

    void addFace(int state, int index, const core::cvdata::ShapeAppearance::Face& face);

    bool mOrthographic;
    bool mFrontFacesOnly;
    cv::Matx34d mK;
    std::vector<std::vector<cv::Matx44d>> mCameraFromPart;  ///< [state][part]
    std::vector<Polygon> mPolygons;
};

}  // namespace velnor::tests
