#pragma once
// Runs one asynchronous gateway step and waits for its single answer.
#include <functional>
#include <future>
#include <memory>

#include "common/result.hpp"

namespace kiosk::testing {

template <class T>
Result<T> await(const std::function<void(std::function<void(Result<T>)>)>& start) {
  auto promise = std::make_shared<std::promise<Result<T>>>();
  auto future = promise->get_future();
  start([promise](Result<T> result) { promise->set_value(std::move(result)); });
  return future.get();
}

inline Result<Json> await_json(const std::function<void(std::function<void(Result<Json>)>)>& start) {
  return await<Json>(start);
}

}  // namespace kiosk::testing
