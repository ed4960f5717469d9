/*
 * Runs work through run_on_context_thread and checks both outcomes: the work runs on another
 * thread with the expected name and stack, or an error comes back and the work has not run. The
 * lambdas write to the tests' locals by reference and the tests read them right after the call, so
 * they rely on the work being over when the call returns.
 */
#include <pthread.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "app/startup_thread.hpp"

namespace kiosk {
namespace {

// The stack the calling thread was given.
std::size_t current_stack_size() {
#ifdef _WIN32
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  return static_cast<std::size_t>(high - low);
#else
  std::size_t stack = 0;
  pthread_attr_t attr;
  // Takes the running thread's actual attributes; they have to be destroyed once the size is read.
  pthread_getattr_np(pthread_self(), &attr);
  pthread_attr_getstacksize(&attr, &stack);
  pthread_attr_destroy(&attr);
  return stack;
#endif
}

TEST(ContextThread, RunsTheWorkOnANamedThreadWithAnEightMebibyteStack) {
  std::string name;
  std::size_t stack = 0;
  bool other_thread = false;
  const pthread_t caller = pthread_self();
  auto done = run_on_context_thread([&] {
    char buffer[32] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    name = buffer;
    stack = current_stack_size();
    other_thread = !pthread_equal(caller, pthread_self());
  });
  ASSERT_TRUE(done) << done.error();
  EXPECT_TRUE(other_thread);
  EXPECT_EQ(name, "gen-app-context");
  // 8388608 is 8 * 1024 * 1024; a larger stack passes as well.
  EXPECT_GE(stack, std::size_t{8388608});
}

TEST(ContextThread, ReportsAThreadThatCannotBeCreated) {
  bool ran = false;
  // No address space holds a stack this large.
  auto done = run_on_context_thread([&] { ran = true; }, SIZE_MAX / 2);
  ASSERT_FALSE(done);
  EXPECT_TRUE(done.error().starts_with("unable to create thread with 8MiB stack: ")) << done.error();
  // Strictly longer than the prefix, so a reason has to follow it.
  EXPECT_GT(done.error().size(), std::string("unable to create thread with 8MiB stack: ").size());
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace kiosk
