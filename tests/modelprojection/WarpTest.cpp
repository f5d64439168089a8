#include <velnor/modelprojection/Warp.h>

#include "support/Capture.h"

namespace velnor::tests {
namespace {

TEST(ModelProjectionException, KeepsItsMessageAndPrintsNothing) {
    EXPECT_EQ(errorsOf([] { EXPECT_STREQ(modelprojection::ModelProjectionException("x").what(), "x"); }), "");
}

}  // namespace
}  // namespace velnor::tests
