// The failed-sign-in waits and delays as a script of tries against a hand-moved clock.
#include <gtest/gtest.h>

#include "login_throttle.hpp"

using content::LoginThrottle;
using content::SignInPolicy;
using content::ThrottlePolicy;
using std::chrono::milliseconds;

namespace {

// What a row of a script does to the throttle. Fail, Try and Paced ask to be admitted, and Fail
// also reports the check's outcome; Succeed reports a success without asking first, so a full
// successful sign-in takes two rows, a Try or Paced and then a Succeed. Advance and Clear send no
// try at all.
enum class Op { Fail, Succeed, Advance, Clear, Try, Paced };

// One row, filled in by position, so the order of the fields is fixed by the tables below. What a
// row expects depends on the rows before it in the same script.
struct Step {
  Op op;
  // An empty name stands for a face login, which is counted by address alone. For Advance and
  // Clear the name and address only choose whose wait is read afterwards.
  const char* name;
  // Used as a plain key, so short labels such as "a" or "kiosk" do in place of IP addresses.
  const char* address;
  // Fail, Succeed and Clear do not read this, and their rows hold 0. An Advance of 0 leaves the
  // clock alone and just reads a wait, as {A, "bia", "a", 0, 0} does to show that another name is
  // free.
  int ms;           // Advance: how far the clock moves; Try: the wait the try is refused; Paced: its delay
  // Checked after every kind of step. It can differ from the refusal of the same row: "m4" is
  // refused for 1000 ms because the address's queue of turns is full, yet its own wait is 0, as it
  // has not been let through there.
  long wait_after;  // the name and address's wait after the step, in ms
};

// A named sequence run from start to end against one throttle, with nothing carried over to the
// next script.
struct Script {
  const char* what;
  std::vector<Step> steps;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Script.
// Without it a failing case would be printed as the raw bytes of the struct instead of its
// description.
void PrintTo(const Script& script, std::ostream* out) {
  *out << script.what;
}

// One-letter names keep the tables in columns. Clear has none and is written out in the one row
// that uses it.
constexpr auto F = Op::Fail;
constexpr auto S = Op::Succeed;
constexpr auto A = Op::Advance;
// With ms above 0 the try is refused instead, and adds nothing to the count: after 1, 2 and 3
// tries for "ana" the wait is 1000, and two refused ones leave it at 1000.
constexpr auto T = Op::Try;    // let through, its check still running
constexpr auto P = Op::Paced;  // let through after its address's turn, its check still running

// Empty on purpose: the clock and the throttle are locals of the test body, so each script starts
// with no failures counted.
class LoginThrottleScripts : public ::testing::TestWithParam<Script> {};

TEST_P(LoginThrottleScripts, WaitsAsScripted) {
  // The starting point is fixed and only Advance moves it, so the expected waits are exact to the
  // millisecond and do not depend on how fast the test runs.
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  // Per name, at one address and at all: two free failures, then 1 s doubling to 4 s; per address and
  // per address's faces: six free, then 10 s; a waiting address paces one try a second, delayed at most 2 s.
  const ThrottlePolicy per_name{2, milliseconds(1000), milliseconds(4000), std::chrono::seconds(60), 8};
  // The first wait equals the ceiling, so doubling changes nothing and an address waits a flat 10
  // s. Six failures with six names leave it free; the seventh, "n7", starts the wait.
  const ThrottlePolicy per_address{6, milliseconds(10000), milliseconds(10000), std::chrono::seconds(60), 8};
  // The clock is captured by reference, so a later change to now is seen by the throttle at once;
  // now is declared first and so outlives it. The pacing numbers work out as follows: with the
  // address waiting, "new" goes at 0, "m2" at 1000 and "m3" at 2000. "m4" would need 3000, which
  // is 1000 over the limit, so it is refused for 1000. That refusal takes no turn: one second
  // later "m4" gets a delay of 2000.
  LoginThrottle throttle(SignInPolicy{per_name, per_name, per_address, per_address, milliseconds(1000),
                                      milliseconds(2000), std::chrono::hours(1)},
                         [&now] { return now; });
  int index = 0;
  // GetParam returns a reference to the stored script, so looping over its steps is not looping
  // over a temporary.
  for (const auto& step : GetParam().steps) {
    switch (step.op) {
      // A complete failed sign-in that must get in at once, so it suits only a moment when neither
      // a wait nor a pacing delay applies. The pair of calls counts as one failure: three Fail
      // rows give the same 1000 ms wait as three Try rows, which never report back.
      case Op::Fail: {
        const auto admitted = throttle.admit(step.name, step.address);
        EXPECT_EQ(admitted.refused.count(), 0) << GetParam().what << ", step " << index;
        EXPECT_EQ(admitted.delay.count(), 0) << GetParam().what << ", step " << index;
        throttle.failed_check(step.name, step.address);
        break;
      }
      // Looks at the refusal alone; a try that is let through but delayed would pass unnoticed, so
      // those rows use Paced. No outcome is reported, which leaves the try counted until a later
      // Succeed takes it back.
      case Op::Try:
        EXPECT_EQ(throttle.admit(step.name, step.address).refused.count(), step.ms)
            << GetParam().what << ", step " << index;
        break;
      // The delay is only compared, not waited out, so the clock stands still between paced rows
      // and their delays add up. Being let through also counts for the name at that address: "new"
      // has no wait before its row and the address's 10000 after it.
      case Op::Paced: {
        const auto admitted = throttle.admit(step.name, step.address);
        EXPECT_EQ(admitted.refused.count(), 0) << GetParam().what << ", step " << index;
        EXPECT_EQ(admitted.delay.count(), step.ms) << GetParam().what << ", step " << index;
        break;
      }
      // Takes back what this name added at the address and no more. With four other names failed
      // and "me" counted twice, the count drops from 6 to 4, so "n5" and "n6" are still free and
      // "n7" is the seventh. A nameless success takes back a single try: 7 faces become 6, and the
      // next failure brings the wait back.
      case Op::Succeed:
        throttle.succeeded(step.name, step.address);
        break;
      case Op::Advance:
        now += milliseconds(step.ms);
        break;
      case Op::Clear:
        throttle.clear();
        break;
    }
    // Reading the wait counts as no try, so it can follow every row without shifting the counts.
    // It does not keep a name fresh either: "n1" is read just before "n9" arrives and is still the
    // one dropped.
    EXPECT_EQ(throttle.wait_for(step.name, step.address).count(), step.wait_after)
        << GetParam().what << ", step " << index;
    ++index;
  }
}

// The numbers follow the policies in the test body, so a change there means reworking these rows.
// For one name, failures 1 and 2 are free, 3 waits 1000, 4 waits 2000, 5 waits 4000 and 6 stays at
// 4000. Some rows exist to isolate one rule: the script on dropped names gives each name its own
// address so that no address reaches its limit, and moves the clock 1 ms so that "n1" is clearly
// the oldest of eight. In the forgetting script exactly 60 s is enough to make two failures free
// again.
INSTANTIATE_TEST_SUITE_P(Policy, LoginThrottleScripts,
                         ::testing::Values(Script{"free failures, then a doubling wait up to the ceiling",
                                                  {{F, "ana", "a", 0, 0},
                                                   {F, "ana", "a", 0, 0},
                                                   {F, "ana", "a", 0, 1000},
                                                   {A, "ana", "a", 400, 600},
                                                   {A, "ana", "a", 600, 0},
                                                   {F, "ana", "a", 0, 2000},
                                                   {A, "ana", "a", 2000, 0},
                                                   {F, "ana", "a", 0, 4000},
                                                   {A, "ana", "a", 4000, 0},
                                                   {F, "ana", "a", 0, 4000}}},
                                           Script{"a success clears the name and the address",
                                                  {{F, "ana", "a", 0, 0},
                                                   {F, "ana", "a", 0, 0},
                                                   {F, "ana", "a", 0, 1000},
                                                   {S, "ana", "a", 0, 0},
                                                   {F, "ana", "a", 0, 0},
                                                   {F, "ana", "a", 0, 0},
                                                   {F, "ana", "a", 0, 1000}}},
                                           Script{"names wait apart: another name from the same address goes at once",
                                                  {{F, "ana", "a", 0, 0},
                                                   {F, "ana", "a", 0, 0},
                                                   {F, "ana", "a", 0, 1000},
                                                   {A, "bia", "a", 0, 0},
                                                   {A, "ana", "b", 0, 1000}}},
                                           Script{"an address that fails with many names refuses them, "
                                                  "and only paces the names not failing there",
                                                  {{F, "n1", "a", 0, 0},
                                                   {F, "n2", "a", 0, 0},
                                                   {F, "n3", "a", 0, 0},
                                                   {F, "n4", "a", 0, 0},
                                                   {F, "n5", "a", 0, 0},
                                                   {F, "n6", "a", 0, 0},
                                                   {F, "n7", "a", 0, 10000},
                                                   {T, "n1", "a", 10000, 10000},
                                                   {A, "new", "a", 0, 0},
                                                   {P, "new", "a", 0, 10000},
                                                   {P, "m2", "a", 1000, 10000},
                                                   {P, "m3", "a", 2000, 10000},
                                                   {T, "m4", "a", 1000, 0},
                                                   {A, "m4", "a", 1000, 0},
                                                   {P, "m4", "a", 2000, 9000},
                                                   {A, "new", "b", 0, 0},
                                                   {A, "n1", "a", 9000, 0}}},
                                           Script{"paced tries that pass leave the address's wait where it was",
                                                  {{F, "n1", "a", 0, 0},
                                                   {F, "n2", "a", 0, 0},
                                                   {F, "n3", "a", 0, 0},
                                                   {F, "n4", "a", 0, 0},
                                                   {F, "n5", "a", 0, 0},
                                                   {F, "n6", "a", 0, 0},
                                                   {F, "n7", "a", 0, 10000},
                                                   {A, "n7", "a", 5000, 5000},
                                                   {P, "ok", "a", 0, 5000},
                                                   {S, "ok", "a", 0, 0},
                                                   {A, "n7", "a", 5000, 0}}},
                                           Script{"guesses from many addresses hold a name back, "
                                                  "except where it signed in",
                                                  {{S, "ana", "kiosk", 0, 0},
                                                   {F, "ana", "x1", 0, 0},
                                                   {F, "ana", "x2", 0, 0},
                                                   {F, "ana", "x3", 0, 1000},
                                                   {T, "ana", "x4", 1000, 1000},
                                                   {A, "ana", "kiosk", 0, 0},
                                                   {T, "ana", "kiosk", 0, 0},
                                                   {S, "ana", "kiosk", 0, 0},
                                                   {A, "ana", "x5", 0, 1000},
                                                   {A, "ana", "x5", 1000, 0},
                                                   {F, "ana", "x5", 0, 2000}}},
                                           Script{"a name's own address that fails for it waits like any other",
                                                  {{S, "ana", "kiosk", 0, 0},
                                                   {F, "ana", "kiosk", 0, 0},
                                                   {F, "ana", "kiosk", 0, 0},
                                                   {F, "ana", "kiosk", 0, 1000},
                                                   {T, "ana", "kiosk", 1000, 1000}}},
                                           Script{"a name left alone long enough is forgotten",
                                                  {{F, "ana", "a", 0, 0},
                                                   {F, "ana", "a", 0, 0},
                                                   {F, "ana", "a", 0, 1000},
                                                   {A, "ana", "a", 60000, 0},
                                                   {F, "ana", "a", 0, 0},
                                                   {F, "ana", "a", 0, 0}}},
                                           Script{"past the most names kept, the stalest is dropped",
                                                  {{F, "n1", "x1", 0, 0},
                                                   {F, "n1", "x1", 0, 0},
                                                   {F, "n1", "x1", 0, 1000},
                                                   {A, "n1", "x1", 1, 999},
                                                   {F, "n2", "x2", 0, 0},
                                                   {F, "n3", "x3", 0, 0},
                                                   {F, "n4", "x4", 0, 0},
                                                   {F, "n5", "x5", 0, 0},
                                                   {F, "n6", "x6", 0, 0},
                                                   {F, "n7", "x7", 0, 0},
                                                   {F, "n8", "x8", 0, 0},
                                                   {A, "n1", "x1", 0, 999},
                                                   {F, "n9", "x9", 0, 0},
                                                   {A, "n1", "x1", 0, 0}}},
                                           Script{"a face login has no name: its address's faces count",
                                                  {{F, "", "a", 0, 0},
                                                   {F, "", "a", 0, 0},
                                                   {F, "", "a", 0, 0},
                                                   {F, "", "a", 0, 0},
                                                   {F, "", "a", 0, 0},
                                                   {F, "", "a", 0, 0},
                                                   {F, "", "a", 0, 10000},
                                                   {S, "", "a", 0, 0}}},
                                           Script{"tries let through at once count at once",
                                                  {{T, "ana", "a", 0, 0},
                                                   {T, "ana", "a", 0, 0},
                                                   {T, "ana", "a", 0, 1000},
                                                   {T, "ana", "a", 1000, 1000},
                                                   {T, "ana", "b", 1000, 1000},
                                                   {A, "ana", "a", 1000, 0},
                                                   {T, "ana", "a", 0, 2000},
                                                   {T, "ana", "a", 2000, 2000}}},
                                           Script{"an address's tries in flight count for every name",
                                                  {{T, "n1", "a", 0, 0},
                                                   {T, "n2", "a", 0, 0},
                                                   {T, "n3", "a", 0, 0},
                                                   {T, "n4", "a", 0, 0},
                                                   {T, "n5", "a", 0, 0},
                                                   {T, "n6", "a", 0, 0},
                                                   {T, "n7", "a", 0, 10000},
                                                   {P, "n8", "a", 0, 10000},
                                                   {P, "n9", "a", 1000, 10000}}},
                                           Script{"a success takes back only its own name's part of the address",
                                                  {{F, "n1", "a", 0, 0},
                                                   {F, "n2", "a", 0, 0},
                                                   {F, "n3", "a", 0, 0},
                                                   {F, "n4", "a", 0, 0},
                                                   {F, "me", "a", 0, 0},
                                                   {T, "me", "a", 0, 0},
                                                   {S, "me", "a", 0, 0},
                                                   {F, "n5", "a", 0, 0},
                                                   {F, "n6", "a", 0, 0},
                                                   {F, "n7", "a", 0, 10000},
                                                   {A, "me", "a", 0, 0},
                                                   {T, "n7", "a", 10000, 10000}}},
                                           Script{"a face that matches takes back only its own try",
                                                  {{F, "", "a", 0, 0},
                                                   {F, "", "a", 0, 0},
                                                   {F, "", "a", 0, 0},
                                                   {F, "", "a", 0, 0},
                                                   {F, "", "a", 0, 0},
                                                   {F, "", "a", 0, 0},
                                                   {T, "", "a", 0, 10000},
                                                   {S, "", "a", 0, 0},
                                                   {F, "", "a", 0, 10000},
                                                   {A, "ana", "a", 0, 0},
                                                   {P, "ana", "a", 0, 10000}}},
                                           Script{"cleared, every wait is gone",
                                                  {{F, "ana", "a", 0, 0},
                                                   {F, "ana", "a", 0, 0},
                                                   {F, "ana", "a", 0, 1000},
                                                   {Op::Clear, "ana", "a", 0, 0}}}));

}  // namespace
