#pragma once

// A value, or the UTF-8 message saying why there is none.
#include <optional>
#include <string>
#include <utility>

namespace brevix::sxcu {

template <class T>
class Outcome {
  public:
    Outcome(T value) : value_(std::move(value)) {}  // NOLINT: a value converts implicitly
    static Outcome Fail(std::string message) {
        Outcome failed;
        failed.error_ = std::move(message);
        return failed;
    }

    bool ok() const { return value_.has_value(); }
    const T& value() const { return *value_; }
    T& value() { return *value_; }
    const std::string& error() const { return error_; }

  private:
    Outcome() = default;
    std::optional<T> value_;
    std::string error_;
};

}  // namespace brevix::sxcu
