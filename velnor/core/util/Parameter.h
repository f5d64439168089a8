#pragma once

namespace velnor::core::util {

/// One entry of a ParameterContainer, of any type.
class AbstractParameter {
public:
    virtual ~AbstractParameter() = default;
};

/// An entry of type T.
template <typename T>
class Parameter : public AbstractParameter {
public:
    explicit Parameter(const T& initial) : defaultValue(initial), value(initial) {}

    T defaultValue;
    T value;
};

/// A parameter whose change takes effect at once.
template <typename T>
class OnlineParameter : public Parameter<T> {
public:
    using Parameter<T>::Parameter;
};

/// A parameter whose change takes effect at its owner's next init().
template <typename T>
class OfflineParameter : public Parameter<T> {
public:
    using Parameter<T>::Parameter;
};

}  // namespace velnor::core::util
