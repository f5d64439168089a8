/*
 * Records the result of each GPU operation run by itself, then runs all of them in twelve shuffled
 * rounds and demands identical images and no OpenGL errors. An operation that depends on state
 * left behind by another one shows up as a difference.
 */
#include <algorithm>
#include <random>

#include "GpuOperations.h"
#include "support/Capture.h"

namespace velnor::tests {
namespace {

using gpu_operations::GpuOperations;
using gpu_operations::Operation;

TEST_F(GpuOperations, GiveTheSameResultsInAnyOrderAsAlone) {
    for (Operation& operation : operations) {
        const core::gl::AttribGuard untouched(GL_ALL_ATTRIB_BITS);
        operation.alone = operation.run();
        cvprocess::GlFbo::disable();
        ASSERT_FALSE(operation.alone.empty()) << operation.name;
    }

    std::mt19937 random(1);
    std::string previous;
    for (int round = 0; round < 12; ++round) {
        std::shuffle(operations.begin(), operations.end(), random);
        for (const Operation& operation : operations) {
            // The last round also spoils the OpenGL state before each operation.
            if (round == 11) {
                spoilGlState();
                previous = "spoiling the state";
            }
            // std::exchange yields the previous name and stores the current one, so a failure
            // names the pair.
            SCOPED_TRACE(operation.name + " after " + std::exchange(previous, operation.name));
            cv::Mat result;
            ASSERT_EQ(errorsOf([&] { result = operation.run(); }),
                      "");  // the checkpoints print what they drain
            ASSERT_EQ(glGetError(), GLenum{GL_NO_ERROR});
            ASSERT_EQ(result.size(), operation.alone.size());
            ASSERT_EQ(maxDifference(result, operation.alone), 0);
        }
    }
}

}  // namespace
}  // namespace velnor::tests
