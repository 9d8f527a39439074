#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace tarvix {

template <class T = void>
class Async;

namespace detail {

/// What every Async coroutine keeps: who waits for it and how it ended.
struct AsyncPromiseBase {
  bool started = false;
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

/// The promise of an Async coroutine that gives a `T`.
template <class T>
struct AsyncPromise : AsyncPromiseBase {
  std::optional<T> value;
  Async<T> get_return_object();
  template <class U>
  void return_value(U&& result) {
    value.emplace(std::forward<U>(result));
  }
};

template <>
struct AsyncPromise<void> : AsyncPromiseBase {
  Async<void> get_return_object();
  void return_void() {}
};

}  // namespace detail

/// The result of a method whose steps may wait for another process without blocking the thread:
/// a coroutine that starts when it is awaited or started, and whose failure is rethrown where it
/// is awaited. Destroying it while it waits abandons the rest of its steps.
template <class T>
class [[nodiscard]] Async {
 public:
  using promise_type = detail::AsyncPromise<T>;

  Async(Async&& other) noexcept : coroutine_(std::exchange(other.coroutine_, {})) {}
  Async& operator=(Async&& other) noexcept {
    if (this != &other) {
      Destroy();
      coroutine_ = std::exchange(other.coroutine_, {});
    }
    return *this;
  }
  ~Async() { Destroy(); }

  /// Only a coroutine begun early can have ended before it is awaited.
  bool await_ready() const noexcept { return coroutine_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
    promise_type& promise = coroutine_.promise();
    promise.awaiting = awaiting;
    if (std::exchange(promise.started, true)) {
      return std::noop_coroutine();
    }
    return coroutine_;
  }
  T await_resume() {
    promise_type& promise = coroutine_.promise();
    if (promise.failure) {
      std::rethrow_exception(promise.failure);
    }
    if constexpr (!std::is_void_v<T>) {
      return std::move(*promise.value);
    }
  }

  /// Runs the steps up to their first wait; `whenDone` gets the failure, or null, at the end.
  void Start(std::function<void(std::exception_ptr)> whenDone) {
    coroutine_.promise().whenDone = std::move(whenDone);
    Begin();
  }

  /// Runs the steps up to their first wait now, so that what they wait for is under way while the
  /// caller goes on; awaiting it later gives the result, at once if it has ended meanwhile.
  void Begin() {
    coroutine_.promise().started = true;
    coroutine_.resume();
  }

 private:
  friend promise_type;
  explicit Async(std::coroutine_handle<promise_type> coroutine) : coroutine_(coroutine) {}
  void Destroy() {
    if (coroutine_) {
      coroutine_.destroy();
    }
  }

  std::coroutine_handle<promise_type> coroutine_;
};

namespace detail {

template <class T>
Async<T> AsyncPromise<T>::get_return_object() {
  return Async<T>(std::coroutine_handle<AsyncPromise<T>>::from_promise(*this));
}

inline Async<void> AsyncPromise<void>::get_return_object() {
  return Async<void>(std::coroutine_handle<AsyncPromise<void>>::from_promise(*this));
}

}  // namespace detail

}  // namespace tarvix
