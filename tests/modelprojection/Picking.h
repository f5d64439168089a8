/*
 * Holds the queried pixels and the output lists of a back-projection and hands them to
 * WarpBack::backWarpPoints, partly as pointers into its own vectors, so that the results land in
 * this object.
 */
#pragma once

#include <velnor/modelprojection/WarpBack.h>

#include "common/Context.h"

namespace velnor::tests {

/// The lists of one back-projection. State i has the id `firstId` + i, and outputs start as (9, 9, 9, 9).
struct Picking {
    // The initialisers read `pixels` and `points`, so these must stay declared before the members
    // that are built from them.
    explicit Picking(std::vector<math::Vector2> queried)
        : pixels(std::move(queried)),
          points(pixels.size(), {9, 9, 9, 9}),
          normals(points),
          targetIds(pixels.size(), -1),
          linkIds(pixels.size(), 99) {}

    void run(modelprojection::WarpBack& warp, const examples::Stage& stage, int cam, int firstId = 10) {
        std::vector<int> stateIds;
        for (std::size_t i = 0; i < stage.states.size(); ++i) {
            stateIds.push_back(firstId + static_cast<int>(i));
        }
        auto pixelList = addressesOf(pixels);
        auto pointList = addressesOf(points);
        auto normalList = addressesOf(normals);
        warp.backWarpPoints(stage.states, stage.stateModels, stateIds, pixelList, pointList, normalList,
                            targetIds, linkIds, cam);
    }

    // The addresses hold only as long as the vector does not reallocate, so they are taken anew
    // for each run.
    template <typename T>
    static std::vector<T*> addressesOf(std::vector<T>& items) {
        std::vector<T*> addresses;
        addresses.reserve(items.size());
        for (T& item : items) {
            addresses.push_back(&item);
        }
        return addresses;
    }

    std::vector<math::Vector2> pixels;
    std::vector<math::Vector4> points;
    std::vector<math::Vector4> normals;
    std::vector<int> targetIds;
    std::vector<int> linkIds;
};

/// Every `stride`-th pixel of an image, row by row.
inline std::vector<math::Vector2> pixelGrid(int width, int height, int stride) {
    std::vector<math::Vector2> pixels;
    // The stride runs on across row ends: with a width of 10 and a stride of 4, index 12 gives
    // pixel (2, 1).
    for (int i = 0; i < width * height; i += stride) {
        const std::div_t place = std::div(i, width);
        pixels.emplace_back(place.rem, place.quot);
    }
    return pixels;
}

}  // namespace velnor::tests
