/*
 * Runs work on a new pthread with a chosen stack size and blocks until it ends, so work may refer
 * to the caller's local variables.
 */
#include "app/startup_thread.hpp"

#include <pthread.h>

#include <cerrno>
#include <limits>
#include <memory>
#include <system_error>

namespace kiosk {
namespace {

// An exception leaving work would terminate the process, so work has to catch its own.
void* thread_main(void* data) {
  auto* work = static_cast<std::function<void()>*>(data);
  pthread_setname_np(pthread_self(), context_thread_name);
  (*work)();
  return nullptr;
}

std::string creation_error(int code) {
  return std::string("unable to create thread with 8MiB stack: ") + std::generic_category().message(code);
}

}  // namespace

Result<void> run_on_context_thread(std::function<void()> work, std::size_t stack_bytes) {
  pthread_attr_t attr;
  if (int rc = pthread_attr_init(&attr); rc != 0) return fail(creation_error(rc));
  // Destroys the attributes on each return path from here on.
  struct AttrGuard {
    pthread_attr_t* attr;
    ~AttrGuard() { pthread_attr_destroy(attr); }
  } guard{&attr};
#ifdef _WIN32
  // The Windows thread call takes the stack size as a 32-bit number: a larger
  // one would silently become a different stack.
  if (stack_bytes > std::numeric_limits<unsigned>::max()) return fail(creation_error(EINVAL));
#endif
  if (int rc = pthread_attr_setstacksize(&attr, stack_bytes); rc != 0) return fail(creation_error(rc));
  pthread_t thread;
  // pthread_create returns its error code directly instead of setting errno. The new thread uses
  // this function's own work parameter, which the join keeps alive.
  if (int rc = pthread_create(&thread, &attr, thread_main, &work); rc != 0) return fail(creation_error(rc));
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace kiosk
