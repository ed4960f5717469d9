#pragma once
// Failed sign-ins slow down further tries, per user name and per client
// address: past a few free failures each one doubles the wait before the next
// try of that name or address is checked at all, up to a ceiling. A try is
// counted as a failure when it is let through, before its check runs, so tries
// sent at once wait as tries sent one after another would. A success takes back
// its name's count and what that name's failures added to the address, never
// the other names' part; a name or address left alone long enough is
// forgotten. Nobody sleeps here: a try that comes too early is answered at once.
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace content {

struct ThrottlePolicy {
  int free_failures = 3;
  std::chrono::milliseconds first_wait{1000};
  std::chrono::milliseconds longest_wait{30000};
  std::chrono::seconds forget_after{900};
  std::size_t most_tracked = 10000;  // names or addresses kept; the stalest goes first
};

class LoginThrottle {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  LoginThrottle(ThrottlePolicy per_name, ThrottlePolicy per_address, Clock clock);

  // How long this name and address must wait before a try is checked; zero when it may go now.
  // An empty name stands for a login without one (a face).
  std::chrono::milliseconds wait_for(const std::string& name, const std::string& address);
  // wait_for, and when it is zero the try is let through and counted as failed at once.
  std::chrono::milliseconds admit(const std::string& name, const std::string& address);
  // An admitted try's check failed: the wait runs from now.
  void failed_check(const std::string& name, const std::string& address);
  // An admitted try's check passed.
  void succeeded(const std::string& name, const std::string& address);
  void clear();

 private:
  struct Record {
    int failures = 0;
    std::chrono::steady_clock::time_point last;
  };
  struct Book {
    ThrottlePolicy policy;
    std::map<std::string, Record> records;
  };
  static std::chrono::milliseconds wait_in(Book& book, const std::string& key,
                                           std::chrono::steady_clock::time_point now);
  static void count(Book& book, const std::string& key, std::chrono::steady_clock::time_point now);
  static void touch(Book& book, const std::string& key, std::chrono::steady_clock::time_point now);

  Book names_;
  Book addresses_;
  Book name_at_address_;  // what each name added to each address, taken back by its success
  Clock clock_;
  std::mutex mutex_;
};

}  // namespace content
