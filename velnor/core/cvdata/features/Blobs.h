#pragma once

#include <vector>

#include <opencv2/core/types_c.h>

#include <velnor/core/cvdata/features/VisualFeatures.h>
#include <velnor/math/SquareMatrix.h>

namespace velnor::core::cvdata {

/// The connected regions of a mask image.
class Blobs : public VisualFeatures {
public:
    /// One region and the ellipse that has its moments.
    struct BlobInfo {
        /// Indices into `values`.
        enum Value { MAJOR_AXIS, MINOR_AXIS, ANGLE, CENTRE_X, CENTRE_Y };

        void setMajorAxis(double pixels) { values[MAJOR_AXIS] = pixels; }
        void setMinorAxis(double pixels) { values[MINOR_AXIS] = pixels; }
        void setAngle(double angleDeg) { values[ANGLE] = angleDeg; }
        void setX(double x) { values[CENTRE_X] = x; }
        void setY(double y) { values[CENTRE_Y] = y; }

        /// Semi-axes and centre in pixels; the angle in degrees, clockwise on the screen.
        double values[5] = {};
        int area = 0;  ///< enclosed by the outer contour, in square pixels
        int contourPoints = 0;
        CvRect boundingBox = cvRect(0, 0, 0, 0);
        math::SquareMatrix covariance = math::SquareMatrix(2);    ///< second moments, with y upwards
        math::SquareMatrix eigenVectors = math::SquareMatrix(2);  ///< of the covariance, as rows
        math::Vector eigenValues = math::Vector(2);               ///< largest first
    };

    Blobs() : VisualFeatures(BLOBS) {}
    Blobs(const Blobs& other) = default;
    /// Copies the blobs and leaves the flag as it is.
    virtual Blobs& operator=(const Blobs& other);

    /// The number of blobs.
    virtual int dimension() const;
    void clear() { mBlobs.clear(); }
    /// Appends a blob of zeros.
    void addBlob() { mBlobs.emplace_back(); }

    std::vector<BlobInfo> mBlobs;
};

}  // namespace velnor::core::cvdata
