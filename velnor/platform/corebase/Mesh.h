#pragma once

#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include <velnor/core/cvdata/Image.h>
#include <velnor/math/Vector4.h>

namespace velnor::core::cvdata {

/// The description from which an application builds a ShapeAppearance.
struct Mesh {
    /// A corner. Repeat a position to give it other texture coordinates; the faces stay neighbours.
    struct Vertex {
        double x = 0.0;  ///< in the frame of its part, in model units
        double y = 0.0;
        double z = 0.0;
        double u = 0.0;  ///< texture coordinates, 0 to 1 from the image's bottom left corner
        double v = 0.0;
        int part = 0;
    };

    /// A flat, convex face within one part.
    struct Polygon {
        std::vector<int> vertices;  ///< counter-clockwise as seen from outside
        std::string material = {};  ///< a key of `materials`, or empty for none
    };

    /// Colours are red, green, blue and alpha, from 0 to 1.
    struct Material {
        math::Vector4 ambient{0.2, 0.2, 0.2, 1.0};
        math::Vector4 diffuse{0.8, 0.8, 0.8, 1.0};
        boost::shared_ptr<Image> texture = {};  ///< shared with the shape; may be null
    };

    std::vector<Vertex> vertices;
    std::vector<Polygon> polygons;
    std::map<std::string, Material> materials = {};
};

}  // namespace velnor::core::cvdata
