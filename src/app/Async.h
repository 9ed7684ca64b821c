#pragma once
// Work that finishes later, on the one event loop: a request waiting for the player's
// reply, a reply waiting for the player's process. An async::Task<T> is both the return
// type of a C++20 coroutine (it starts at once and runs until its first co_await of
// something not yet done) and a value that others await or attach a callback to.
// A Resolver<T> finishes a Task<T> by hand, from a socket notifier, a timer or a process
// signal. Continuations run inside the call that finishes the task, in the order they
// were attached; nothing here processes events itself.
//
// GCC 12 miscompiles co_await inside a larger expression (a condition, "?:", "&&", a
// braced list, a function's argument): write each as a statement of its own,
// `const T x = co_await f(a, b);` or `co_await f(a, b);`, with plain named arguments.
//
// A task is finished exactly once. A coroutine frame lives until its body returns: it
// must not await something that never finishes (every player call does finish, with a
// reply, a failure or the time limit).
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace async {

namespace detail {

struct Nothing {};

template <typename T>
using Stored = std::conditional_t<std::is_void_v<T>, Nothing, T>;

template <typename T>
struct State {
  std::optional<Stored<T>> value;
  std::exception_ptr failure;
  std::vector<std::function<void()>> waiters;

  bool done() const { return value.has_value() || failure != nullptr; }

  void settle() {
    // A waiter may attach another (a coroutine awaiting the same task twice): take the
    // list first.
    std::vector<std::function<void()>> now = std::move(waiters);
    waiters.clear();
    for (auto& waiter : now) waiter();
  }
  void finish(Stored<T> v) {
    if (done()) return;
    value.emplace(std::move(v));
    settle();
  }
  void fail(std::exception_ptr e) {
    if (done()) return;
    failure = std::move(e);
    settle();
  }
};

template <typename T>
class PromiseBase;

}  // namespace detail

template <typename T = void>
class Task {
 public:
  using promise_type = detail::PromiseBase<T>;
  using State = detail::State<T>;

  Task() = default;
  explicit Task(std::shared_ptr<State> state) : state_(std::move(state)) {}

  bool valid() const { return state_ != nullptr; }
  bool done() const { return state_ && state_->done(); }
  bool failed() const { return state_ && state_->failure != nullptr; }

  // The result of a finished task; rethrows its failure.
  decltype(auto) result() const {
    if (state_->failure) std::rethrow_exception(state_->failure);
    if constexpr (!std::is_void_v<T>) return (*state_->value);
  }

  // Runs fn once the task is finished (at once when it already is).
  void then(std::function<void()> fn) const {
    if (state_->done())
      fn();
    else
      state_->waiters.push_back(std::move(fn));
  }

  // co_await: the result, or the failure thrown.
  bool await_ready() const noexcept { return state_->done(); }
  void await_suspend(std::coroutine_handle<> awaiting) const {
    state_->waiters.push_back([awaiting] { awaiting.resume(); });
  }
  decltype(auto) await_resume() const {
    if constexpr (std::is_void_v<T>)
      result();
    else
      return copyOut();
  }

 private:
  // What a co_await hands over: a copy, so that several may await one task.
  T copyOut() const
    requires(!std::is_void_v<T>)
  {
    if (state_->failure) std::rethrow_exception(state_->failure);
    return *state_->value;
  }

  std::shared_ptr<State> state_;
};

// Finishes a task by hand.
template <typename T = void>
class Resolver {
 public:
  Resolver() : state_(std::make_shared<detail::State<T>>()) {}

  Task<T> task() const { return Task<T>(state_); }
  bool done() const { return state_->done(); }

  template <typename U = T>
    requires(!std::is_void_v<U>)
  void finish(U value) const {
    state_->finish(std::move(value));
  }
  void finish() const
    requires std::is_void_v<T>
  {
    state_->finish(detail::Nothing{});
  }
  void fail(std::exception_ptr e) const { state_->fail(std::move(e)); }

 private:
  std::shared_ptr<detail::State<T>> state_;
};

// A task already finished with this value.
template <typename T>
Task<T> ready(T value) {
  Resolver<T> r;
  r.finish(std::move(value));
  return r.task();
}
inline Task<void> ready() {
  Resolver<void> r;
  r.finish();
  return r.task();
}

namespace detail {

template <typename T>
class PromiseCommon {
 public:
  PromiseCommon() : state_(std::make_shared<State<T>>()) {}
  Task<T> get_return_object() { return Task<T>(state_); }
  // Eager: the body runs inside the call until it first waits.
  std::suspend_never initial_suspend() noexcept { return {}; }
  // The frame goes as soon as the body has returned; the state outlives it.
  std::suspend_never final_suspend() noexcept { return {}; }
  void unhandled_exception() { state_->fail(std::current_exception()); }

 protected:
  std::shared_ptr<State<T>> state_;
};

template <typename T>
class PromiseBase : public PromiseCommon<T> {
 public:
  void return_value(T value) { this->state_->finish(std::move(value)); }
};

template <>
class PromiseBase<void> : public PromiseCommon<void> {
 public:
  void return_void() { this->state_->finish(Nothing{}); }
};

}  // namespace detail

}  // namespace async
