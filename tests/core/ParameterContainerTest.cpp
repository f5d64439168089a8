/*
 * Drives a container of typed parameters through registration, change, init and reading back. A
 * small subclass records the change notices and exposes the status flag, so the tests can tell a
 * change applied at once from one that waits for init().
 */
#include <velnor/core/util/ParameterContainer.h>

#include "support/Capture.h"

namespace velnor::tests {
namespace {

struct Configurable : core::util::ParameterContainer {
    void init() override { clearParameterStatus(); }
    void onlineParameterChangedCallBack(unsigned int id) override {
        // Reading the value here shows that it is stored before the notice goes out. The id must
        // be registered as double, or the lookup asserts.
        notices.emplace_back(id, getParameter<double>(id));
    }
    bool applied() const { return mParameterStatus == 1; }

    std::vector<std::pair<unsigned int, double>> notices;
};

TEST(ParameterContainer, OnlineChangesNotifyAndOfflineChangesWaitForInit) {
    Configurable object;
    object.addParameter<double>(0x10002, 1.0);
    object.setParameter<double>(0x10002, 2.0);
    EXPECT_TRUE(object.applied());

    // Id 2 equals the low 16 bits of 0x10002, yet the two stay separate parameters.
    object.addParameter<std::string>(2, "first");
    EXPECT_FALSE(object.applied());
    object.init();
    EXPECT_TRUE(object.applied());
    object.setParameter<std::string>(2, "second");
    EXPECT_FALSE(object.applied());

    EXPECT_EQ(object.getParameter<std::string>(2), "second");
    EXPECT_THAT(object.notices, ::testing::ElementsAre(std::pair(0x10002u, 2.0)));
}

TEST(ParameterContainer, ASecondRegistrationReplacesValueAndType) {
    Configurable object;
    object.addParameter<int>(1, 5);
    object.addParameter<float>(1, 0.5f);
    EXPECT_EQ(object.getParameter<float>(1), 0.5f);
    EXPECT_ASSERTION(object.getParameter<int>(1), "no parameter of this type has this id");
    EXPECT_ASSERTION(object.getParameter<float>(0), "no parameter of this type has this id");
}

}  // namespace
}  // namespace velnor::tests
