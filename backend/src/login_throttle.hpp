#pragma once
// Failed sign-ins slow down further tries without letting one client lock the
// others out. Counted first by user name and address together: past a few free
// failures each one doubles the wait before that name's next try from that
// address is checked at all, up to a ceiling. A name's failures from every
// address hold back its tries from addresses where it has not signed in lately,
// so guesses from many addresses wait as from one, while the user's own kiosk
// still signs in. An address that fails with many names only paces the tries of
// names that are not failing there (one checked a second, each delayed until
// its turn), so the kiosks behind a shared address keep signing in. A try is
// counted as a failure when it is let through, before its check runs, so tries
// sent at once wait as tries sent one after another would. A success takes back
// what its own name failed at its own address, never the other names' part; a
// record left alone long enough is forgotten.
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
  std::size_t most_tracked = 10000;  // records kept; the stalest goes first
};

struct SignInPolicy {
  ThrottlePolicy name_at_address{};                             // a password name at one address
  ThrottlePolicy name{};                                        // a name from addresses it has not signed in at
  ThrottlePolicy address{.free_failures = 20};                  // every password and face failure of an address
  ThrottlePolicy faces_at_address{.free_failures = 20};         // faces have no name: their address's faces
  std::chrono::milliseconds pace{1000};                         // a waiting address's checks of names not failing there
  std::chrono::milliseconds longest_delay{5000};                // a try that would be delayed longer is refused
  std::chrono::seconds known_for{std::chrono::hours(24 * 30)};  // an address stays a name's own this long
};

class LoginThrottle {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  LoginThrottle(SignInPolicy policy, Clock clock);

  struct Admission {
    std::chrono::milliseconds refused{0};  // answered at once: try again after this
    std::chrono::milliseconds delay{0};    // let through: its check starts after this
  };
  // Whether this name's try from this address is checked, and when. A try let through is counted
  // as failed at once. An empty name stands for a login without one (a face).
  Admission admit(const std::string& name, const std::string& address);
  // How long a try of this name from this address would be refused now; zero when it would go.
  std::chrono::milliseconds wait_for(const std::string& name, const std::string& address);
  // An admitted try's check failed: the wait runs from now.
  void failed_check(const std::string& name, const std::string& address);
  // An admitted try's check passed: the address becomes one of the name's own.
  void succeeded(const std::string& name, const std::string& address);
  void clear();

 private:
  struct Record {
    int failures = 0;
    std::chrono::steady_clock::time_point last;
    std::chrono::steady_clock::time_point next_turn;  // an address's: when its next paced check may start
  };
  struct Book {
    ThrottlePolicy policy;
    std::map<std::string, Record> records;
  };
  using TimePoint = std::chrono::steady_clock::time_point;
  static Record* live(Book& book, const std::string& key, TimePoint now);
  static std::chrono::milliseconds wait_in(Book& book, const std::string& key, TimePoint now);
  static Record& count(Book& book, const std::string& key, TimePoint now);
  static void touch(Book& book, const std::string& key, TimePoint now);
  static void take_back(Book& book, const std::string& key, int failures);
  // The refusal, or none, and whether the address paces this try.
  std::chrono::milliseconds refusal(const std::string& name, const std::string& address, TimePoint now, bool& paced);

  SignInPolicy policy_;
  Book pairs_;      // password names at addresses
  Book names_;      // password names at every address
  Book addresses_;  // every failure of an address
  Book faces_;      // faces at addresses
  Book known_;      // name and address pairs that signed in; `last` is the latest success
  Clock clock_;
  std::mutex mutex_;
};

}  // namespace content
