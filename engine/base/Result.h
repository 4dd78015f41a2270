#pragma once
// Result<T>: either a value or the text of an error. Used wherever outside input or the
// system can make an operation fail, so a failure travels back to the caller as data
// instead of an exception or a crash.
//
//   Result<int> r = Parse(text);
//   if (!r) { KLOG_WARN("data", "bad number: {}", r.error()); return; }
//   Use(*r);
//
// Reading value() of a failed result is a programmer error and aborts with the error text.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine {

namespace detail {
[[noreturn]] inline void ResultValueOfFailure(const std::string& error) {
  std::fprintf(stderr, "engine::Result: value() of a failed result (error: %s)\n", error.c_str());
  std::fflush(stderr);
  std::abort();
}
}  // namespace detail

template <class T>
class [[nodiscard]] Result {
  static_assert(!std::is_reference_v<T>, "Result holds values, not references");

 public:
  using value_type = T;

  static Result Ok(T v) { return Result(std::move(v)); }
  static Result Fail(std::string error) {
    Result r;
    r.error_ = error.empty() ? std::string("unknown error") : std::move(error);
    return r;
  }
  // Passes on the error of another failed result, with an optional context in front
  // ("reading course 3: " + "bad padding").
  template <class U>
  static Result FailFrom(const Result<U>& other, std::string_view context = {}) {
    return Fail(std::string(context) + other.error());
  }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }

  const T& value() const& {
    if (!ok()) detail::ResultValueOfFailure(error_);
    return *value_;
  }
  T& value() & {
    if (!ok()) detail::ResultValueOfFailure(error_);
    return *value_;
  }
  T&& value() && {
    if (!ok()) detail::ResultValueOfFailure(error_);
    return std::move(*value_);
  }
  template <class U>
  T value_or(U&& fallback) const& {
    return ok() ? *value_ : static_cast<T>(std::forward<U>(fallback));
  }

  // Empty for a successful result.
  const std::string& error() const { return error_; }

  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }

 private:
  Result() = default;
  explicit Result(T v) : value_(std::move(v)) {}

  std::optional<T> value_;
  std::string error_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  using value_type = void;

  static Result Ok() { return Result(); }
  static Result Fail(std::string error) {
    Result r;
    r.failed_ = true;
    r.error_ = error.empty() ? std::string("unknown error") : std::move(error);
    return r;
  }
  template <class U>
  static Result FailFrom(const Result<U>& other, std::string_view context = {}) {
    return Fail(std::string(context) + other.error());
  }

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }

 private:
  Result() = default;

  bool failed_ = false;
  std::string error_;
};

}  // namespace engine
