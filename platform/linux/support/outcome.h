#pragma once
// The one way the Linux host's operations report a failure. An Outcome holds what an operation
// made, or the operator's words for what failed and how to fix it, one line that the caller
// shows as it is.

#include <string>
#include <utility>

namespace sb {

// What an operation that makes nothing makes.
struct Done {};

template <typename T = Done>
class [[nodiscard]] Outcome {
 public:
  Outcome(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  static Outcome failed(std::string failure) {
    Outcome outcome;
    outcome.failure_ = std::move(failure);
    return outcome;
  }

  bool ok() const { return failure_.empty(); }
  // What failed and how to fix it; empty when it worked.
  const std::string& failure() const { return failure_; }
  T& value() { return value_; }
  const T& value() const { return value_; }

 private:
  Outcome() = default;
  T value_{};
  std::string failure_;
};

}  // namespace sb
