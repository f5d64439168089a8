// A program of its own, because it watches the whole process's heap. It counts at the level of malloc, which
// lies beneath operator new and beneath Eigen.

#include <cstdlib>

#include <gtest/gtest.h>

#include <velnor/modelprojection/Warp.h>
#include <velnor/platform/corebase/Pose2d.h>
#include <velnor/platform/corebase/ProjectivePose2d.h>
#include <velnor/platform/corebase/RigidPose3d.h>

namespace {
// Counts for each thread apart, so allocations of a driver's or library's threads do not disturb a
// measurement. Being volatile, it is read again after the action and not assumed unchanged.
thread_local volatile int allocations = 0;
}

// NOLINTBEGIN(bugprone-reserved-identifier)
#ifdef __SANITIZE_ADDRESS__
extern "C" void __sanitizer_malloc_hook(const volatile void*, std::size_t) {
    // The sanitizer has a malloc of its own and calls this hook for each allocation, so malloc is
    // not replaced in such a build.
    allocations = allocations + 1;
}
#else
// The C library's allocator under its internal name. Calling malloc from the replacement below
// would recurse without end.
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* malloc(std::size_t size) noexcept {
    allocations = allocations + 1;
    return __libc_malloc(size);
}
#endif
// NOLINTEND(bugprone-reserved-identifier)

namespace velnor::tests {
namespace {

using namespace core::cvdata;

// Takes the difference of two readings, so what was allocated before does not matter. The action
// runs on the calling thread, whose counter is read.
template <typename Action>
int allocationsOf(Action action) {
    const int before = allocations;
    action();
    return allocations - before;
}

TEST(Allocations, NoneForTheFixedSizeTypes) {
    // Shows that the counter works: a vector of run-time size takes exactly one allocation.
    // Without this, the zeros below could come from a hook that is never called.
    EXPECT_EQ(allocationsOf([] { math::Vector(4).fill(1.0); }), 1);
    EXPECT_EQ(allocationsOf([] {
                  math::Transform T = math::Transform::rigid({1, 2, 3}, {10, 20, 30}).inverse();
                  // The result overwrites both operands, so the product needs a temporary, which
                  // must not come from the heap.
                  T.mult(T, T);
                  math::Vector4 point = T * math::Vector4();
                  T.mult(point, point);
                  math::Vector2 pixel(point[0], point[1]);
                  pixel.add(math::Vector2(pixel), pixel);
              }),
              0);
}

TEST(Allocations, NoneForUpdatingAndProjectingOnceTheCacheExists) {
    input::ImageSensor camera(640, 480, 500.0);
    // The same camera twice gives the sensor indices 0 and 1 that the calls below use.
    std::vector<input::ImageSensor*> sensors = {&camera, &camera};
    const modelprojection::Warp warp(sensors);
    for (core::State state :
         {core::State(RigidPose3d(2), 1), core::State(Pose2d(2), 1), core::State(ProjectivePose2d(2), 1)}) {
        Pose& pose = *state.pose();
        math::Vector increment(pose.dof());
        increment.fill(0.01);
        const math::Vector4 point(1, 2, 3, 1);
        math::Vector2 pixel;
        // The output buffers get their size here, outside the measured actions, so only the
        // library's own allocations count.
        std::vector<math::Vector2> jacobian(pose.dof());
        std::vector<double> du(pose.dof()), dv(pose.dof());

        // The first update has to allocate, as it builds the cache. That makes the zero below mean
        // that the cache is reused, not that there was none.
        EXPECT_GT(allocationsOf([&] { warp.warpUpdate(state, -1); }), 0);
        EXPECT_EQ(allocationsOf([&] {
                      pose.setIncData(increment);
                      warp.warpUpdate(state, -1);
                      warp.warpPoint(pose, point, pixel, &jacobian, 0, 1);
                      warp.warpPoint(pose, point.data(), pixel.data(), &du, &dv, 1, 0);
                  }),
                  0);
    }
}

}  // namespace
}  // namespace velnor::tests
