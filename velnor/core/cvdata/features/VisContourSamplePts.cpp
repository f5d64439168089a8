/*
 * Defines just the assignment operator, which hands back its target with the contents untouched.
 */
#include <velnor/core/cvdata/features/VisContourSamplePts.h>

namespace velnor::core::cvdata {

VisContourSamplePts& VisContourSamplePts::operator=(const VisContourSamplePts&) {
    assert(0 && "operator = not implemented");
    return *this;
}

}  // namespace velnor::core::cvdata
