#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace tarvix {

namespace detail {

/// What every Async coroutine keeps: who waits for it and how it ended.
struct AsyncPromiseBase {
  std::coroutine_handle<> awaiting;
  std::exception_ptr failure;
  std::function<void(std::exception_ptr)> whenDone;

  std::suspend_always initial_suspend() noexcept { return {}; }

  struct FinalStep {
    bool await_ready() noexcept { return false; }
    template <class Promise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> self) noexcept {
      AsyncPromiseBase& promise = self.promise();
      if (promise.awaiting) {
        return promise.awaiting;
      }
      // The callback may destroy this very coroutine, so nothing of it is touched afterwards.
      auto whenDone = std::move(promise.whenDone);
      const std::exception_ptr failure = promise.failure;
      if (whenDone) {
        whenDone(failure);
      }
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalStep final_suspend() noexcept { return {}; }

  void unhandled_exception() noexcept { failure = std::current_exception(); }
};

}  // namespace detail

/// The result of a method whose steps may wait for another process without blocking the thread:
/// a coroutine that starts when it is awaited or started, and whose failure is rethrown where it
/// is awaited. Destroying it while it waits abandons the rest of its steps.
template <class T = void>
class [[nodiscard]] Async {
 public:
  struct promise_type : detail::AsyncPromiseBase {
    std::optional<T> value;
    Async get_return_object() {
      return Async(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    template <class U>
    void return_value(U&& result) {
      value.emplace(std::forward<U>(result));
    }
  };

  Async(Async&& other) noexcept : coroutine_(std::exchange(other.coroutine_, {})) {}
  Async& operator=(Async&& other) noexcept {
    if (this != &other) {
      Destroy();
      coroutine_ = std::exchange(other.coroutine_, {});
    }
    return *this;
  }
  ~Async() { Destroy(); }

  bool await_ready() const noexcept { return false; }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
    coroutine_.promise().awaiting = awaiting;
    return coroutine_;
  }
  T await_resume() {
    auto& promise = coroutine_.promise();
    if (promise.failure) {
      std::rethrow_exception(promise.failure);
    }
    return std::move(*promise.value);
  }

  /// Runs the steps up to their first wait; `whenDone` gets the failure, or null, at the end.
  void Start(std::function<void(std::exception_ptr)> whenDone) {
    coroutine_.promise().whenDone = std::move(whenDone);
    coroutine_.resume();
  }

 private:
  explicit Async(std::coroutine_handle<promise_type> coroutine) : coroutine_(coroutine) {}
  void Destroy() {
    if (coroutine_) {
      coroutine_.destroy();
    }
  }

  std::coroutine_handle<promise_type> coroutine_;
};

template <>
class [[nodiscard]] Async<void> {
 public:
  struct promise_type : detail::AsyncPromiseBase {
    Async get_return_object() {
      return Async(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    void return_void() {}
  };

  Async(Async&& other) noexcept : coroutine_(std::exchange(other.coroutine_, {})) {}
  Async& operator=(Async&& other) noexcept {
    if (this != &other) {
      Destroy();
      coroutine_ = std::exchange(other.coroutine_, {});
    }
    return *this;
  }
  ~Async() { Destroy(); }

  bool await_ready() const noexcept { return false; }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
    coroutine_.promise().awaiting = awaiting;
    return coroutine_;
  }
  void await_resume() {
    if (coroutine_.promise().failure) {
      std::rethrow_exception(coroutine_.promise().failure);
    }
  }

  /// Runs the steps up to their first wait; `whenDone` gets the failure, or null, at the end.
  void Start(std::function<void(std::exception_ptr)> whenDone) {
    coroutine_.promise().whenDone = std::move(whenDone);
    coroutine_.resume();
  }

 private:
  explicit Async(std::coroutine_handle<promise_type> coroutine) : coroutine_(coroutine) {}
  void Destroy() {
    if (coroutine_) {
      coroutine_.destroy();
    }
  }

  std::coroutine_handle<promise_type> coroutine_;
};

}  // namespace tarvix
