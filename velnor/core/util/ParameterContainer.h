#pragma once

#include <cassert>
#include <memory>
#include <utility>
#include <vector>

#include <velnor/core/util/Parameter.h>

namespace velnor::core::util {

/// Base of the configurable classes: typed parameters under numeric ids.
///
/// Ids from ONLINE upwards name online parameters, which take effect at once; ids from 0 name offline
/// parameters, which take effect at the next init(). An id must be used with exactly the type it was
/// registered with, so spell the type out: `setParameter<float>(RIDGE_ANGLE, 100)`. Only an assertion checks
/// that.
class ParameterContainer {
public:
    static constexpr unsigned int ONLINE = 0x10000;

    ParameterContainer() = default;
    ParameterContainer(const ParameterContainer&) = delete;
    ParameterContainer& operator=(const ParameterContainer&) = delete;
    virtual ~ParameterContainer() = default;

    /// Applies the offline parameters and marks them as applied.
    virtual void init() = 0;
    /// Called after an online parameter was set, with its full id.
    virtual void onlineParameterChangedCallBack(unsigned int /*id*/) {}

    /// Registers a parameter, in place of any earlier one with that id.
    template <typename T>
    void addParameter(unsigned int id, const T& defaultValue) {
        List& list = isOnline(id) ? mOnlineParams : mOfflineParams;
        if (list.size() <= indexOf(id)) {
            list.resize(indexOf(id) + 1);
        }
        if (isOnline(id)) {
            list[indexOf(id)] = std::make_unique<OnlineParameter<T>>(defaultValue);
        } else {
            list[indexOf(id)] = std::make_unique<OfflineParameter<T>>(defaultValue);
            mParameterStatus = 0;
        }
    }

    template <typename T>
    T getParameter(unsigned int id) const {
        return parameter<T>(id).value;
    }

    template <typename T>
    void setParameter(unsigned int id, T value) {
        parameter<T>(id).value = std::move(value);
        if (isOnline(id)) {
            onlineParameterChangedCallBack(id);
        } else {
            mParameterStatus = 0;
        }
    }

    /// Marks the offline parameters as applied.
    void clearParameterStatus() { mParameterStatus = 1; }

protected:
    int mParameterStatus = 1;  ///< 0 while an offline parameter waits for init(), otherwise 1

private:
    using List = std::vector<std::unique_ptr<AbstractParameter>>;

    static bool isOnline(unsigned int id) { return (id & ONLINE) != 0; }
    static std::size_t indexOf(unsigned int id) { return id & ~ONLINE; }

    template <typename T>
    Parameter<T>& parameter(unsigned int id) const {
        const List& list = isOnline(id) ? mOnlineParams : mOfflineParams;
        assert(indexOf(id) < list.size() && dynamic_cast<Parameter<T>*>(list[indexOf(id)].get()) &&
               "no parameter of this type has this id");
        return static_cast<Parameter<T>&>(*list[indexOf(id)]);
    }

    List mOnlineParams;  ///< entries of unregistered ids are null
    List mOfflineParams;
};

}  // namespace velnor::core::util
