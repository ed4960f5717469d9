#pragma once
#include <cstddef>
#include <functional>

#include "common/result.hpp"

namespace kiosk {

inline constexpr std::size_t context_stack_bytes = 8388608;  // 8 MiB
// At most 15 characters, the kernel's limit for a thread name.
inline constexpr const char* context_thread_name = "gen-app-context";

// Runs work on a new thread of that name and stack size and waits for it.
// Fails only when the thread cannot be created, with
// "unable to create thread with 8MiB stack: " and the system's error.
Result<void> run_on_context_thread(std::function<void()> work, std::size_t stack_bytes = context_stack_bytes);

}  // namespace kiosk
