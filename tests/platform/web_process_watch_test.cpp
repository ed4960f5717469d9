/*
 * Plays scripted events against a WebProcessWatch and compares the step each tick returns: ask,
 * wait or replace. The watch reads time through a lambda that returns the test's own `now`, so
 * moving that variable is all that passes time and nothing sleeps. The first test runs a table of
 * cases with a 5 s heartbeat and a 30 s grace; the other two leave the timing to its defaults and
 * also check the reported silence and the log lines.
 */
#include "platform/webview/web_process_watch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kiosk::webview {
namespace {

using namespace std::chrono_literals;
using Step = WebProcessWatch::Step;

// What happens to the watch, one event after another, on a clock of the test's: "+N" moves the
// clock N seconds; "tick" expects the step after it.
struct Event {
  enum Kind {
    later,
    tick,
    answer,
    answer_ending_notice,
    notice,
    responsive,
    hold,
    release,
    new_page,
    replaced_process,
    dialog
  };
  Kind kind;
  // Left at 0 for the kinds that carry no number.
  int value = 0;  // later: seconds; tick: the expected step; answer: the heartbeat
};
Event later(int seconds) {
  return {Event::later, seconds};
}
// The step is stored as an int so that one field serves every kind; the loop casts the step of the
// tick the same way before comparing.
Event expect(Step step) {
  return {Event::tick, static_cast<int>(step)};
}
Event answer(int heartbeat) {
  return {Event::answer, heartbeat};
}

// The name is printed with the event's position when a step differs, which is what identifies a
// failing row.
struct Case {
  std::string name;
  std::vector<Event> events;
};

TEST(WebProcessWatch, ReplacesAPageSilentForTheGraceAndNoOther) {
  const Event notice{Event::notice}, responsive{Event::responsive}, hold{Event::hold}, release{Event::release},
      dialog{Event::dialog};
  // Times in a case add up. In the second one the page is asked at 0 s, the watch waits at 5 s and
  // 29 s, replaces at 30 s, and the next tick asks afresh. In the first dialog case heartbeat 1 is
  // asked before the dialog and heartbeat 2 after it, so answer(1) leaves the hold in place at 65
  // s and answer(2) ends it.
  const Case cases[] = {
      {"an answering page is asked each period and never replaced",
       {expect(Step::ask), answer(1), later(5), expect(Step::ask), answer(2), later(40), expect(Step::ask)}},
      {"a heartbeat unanswered for the grace replaces the page",
       {expect(Step::ask), later(5), expect(Step::wait), later(24), expect(Step::wait), later(1), expect(Step::replace),
        expect(Step::ask)}},
      {"a late answer to an earlier heartbeat does not count",
       {expect(Step::ask), later(29), answer(7), later(1), expect(Step::replace)}},
      {"the engine's notice counts from the first one, though heartbeats are answered",
       {notice, later(10), notice, expect(Step::ask), answer(1), later(20), expect(Step::replace)}},
      {"the engine answering again ends its notice",
       {notice, later(20), responsive, expect(Step::ask), answer(1), later(20), expect(Step::ask)}},
      {"a heartbeat asked before the notice ends nothing",
       {expect(Step::ask), notice, {Event::answer_ending_notice, 1}, later(30), expect(Step::replace)}},
      {"a heartbeat asked after the notice ends it",
       {notice, expect(Step::ask), {Event::answer_ending_notice, 1}, later(30), expect(Step::ask)}},
      {"a held page is asked nothing and its silence forgotten",
       {expect(Step::ask), hold, later(60), expect(Step::wait), notice, later(60), expect(Step::wait), release,
        later(1), expect(Step::ask), later(29), expect(Step::wait), later(1), expect(Step::replace)}},
      {"each hold is released once",
       {hold, hold, release, later(60), expect(Step::wait), release, release, hold, release, expect(Step::ask)}},
      {"a new page holds nothing", {hold, hold, {Event::new_page}, expect(Step::ask)}},
      {"a new web process owes nothing",
       {expect(Step::ask), notice, later(29), {Event::replaced_process}, later(1), expect(Step::ask)}},
      {"a page's dialog holds until the page answers a heartbeat asked after it opened",
       {expect(Step::ask), later(5), dialog, expect(Step::ask), later(60), expect(Step::wait), answer(1), later(60),
        expect(Step::wait), answer(2), expect(Step::ask), later(29), expect(Step::wait), later(1),
        expect(Step::replace)}},
      {"the engine's notice beside an open dialog counts for nothing",
       {dialog, notice, expect(Step::ask), later(60), notice, expect(Step::wait), answer(1), expect(Step::ask),
        answer(2), later(30), expect(Step::ask)}},
      {"a new web process or a new page owes no dialog",
       {dialog,
        expect(Step::ask),
        {Event::replaced_process},
        expect(Step::ask),
        later(30),
        expect(Step::replace),
        dialog,
        {Event::new_page},
        expect(Step::ask),
        later(30),
        expect(Step::replace)}},
  };
  for (const Case& c : cases) {
    // Clock and watch are made anew for each case, so no hold, notice or heartbeat number carries
    // over; the first ask of a case is heartbeat 1.
    WatchClock::time_point now{};
    WebProcessWatch watch({.heartbeat = 5s, .grace = 30s, .clock = [&now] { return now; }});
    int index = 0;
    for (const Event& event : c.events) {
      // Counted before the switch, so the first event is reported as 1.
      ++index;
      switch (event.kind) {
        case Event::later:
          now += std::chrono::seconds(event.value);
          break;
        case Event::tick:
          // A tick also changes the watch, since an ask starts a heartbeat; adding or removing an
          // expected step therefore shifts the numbers that later answers refer to.
          EXPECT_EQ(static_cast<int>(watch.tick().step), event.value) << c.name << ", event " << index;
          break;
        case Event::answer:
          watch.answered(static_cast<unsigned>(event.value));
          break;
        case Event::answer_ending_notice:
          // The flag lets the answer end the engine's notice, but the cases show it does so only
          // for a heartbeat asked after the notice.
          watch.answered(static_cast<unsigned>(event.value), true);
          break;
        case Event::notice:
          watch.engine_unresponsive();
          break;
        case Event::responsive:
          watch.engine_responsive();
          break;
        case Event::hold:
          watch.hold();
          break;
        case Event::release:
          watch.release();
          break;
        case Event::new_page:
          // Unlike release, one call drops several holds: two holds and one new page lead straight
          // to an ask.
          watch.release_all();
          break;
        case Event::replaced_process:
          // Drops the pending heartbeat and the notice: in the case at 29 s, the tick one second
          // later asks instead of replacing.
          watch.forget();
          break;
        case Event::dialog:
          watch.page_dialog_opened();
          break;
      }
    }
  }
}

// What the window runs with: an operator at a frozen screen waits half a minute, not more.
TEST(WebProcessWatch, WithoutATimingOfItsOwnReplacesAPageSilentFor30Seconds) {
  WatchClock::time_point now{};
  WebProcessWatch watch({.clock = [&now] { return now; }});
  EXPECT_EQ(watch.timing().heartbeat, 5000ms);
  // Silence is measured from this ask, so the rest of the test means nothing without it.
  ASSERT_EQ(watch.tick().step, Step::ask);
  // One millisecond short of the grace still waits; the next one makes 30000 ms and replaces.
  now += 29999ms;
  EXPECT_EQ(watch.tick().step, Step::wait);
  now += 1ms;
  const auto replaced = watch.tick();
  EXPECT_EQ(replaced.step, Step::replace);
  EXPECT_EQ(replaced.silent, 30s);
}

TEST(WebProcessWatch, HeartbeatsAreNumberedAndAReplacementSaysHowLongThePageWasSilent) {
  WatchClock::time_point now{};
  WebProcessWatch watch({.clock = [&now] { return now; }});
  const auto first = watch.tick();
  ASSERT_EQ(first.step, Step::ask);
  // Answers with the number the tick handed out, which ends the first silence before the second
  // ask.
  watch.answered(first.heartbeat);
  const auto second = watch.tick();
  ASSERT_EQ(second.step, Step::ask);
  // Were the numbers equal, a late answer to the first heartbeat would pass for an answer to the
  // second.
  EXPECT_NE(second.heartbeat, first.heartbeat);
  // Well past the 30 s grace, to show that the time reported is the silence that really passed and
  // not the grace.
  now += 47s;
  const auto replaced = watch.tick();
  ASSERT_EQ(replaced.step, Step::replace);
  EXPECT_EQ(replaced.silent, 47s);
  EXPECT_EQ(process_silent_line(replaced.silent), "the page's web process has not answered for 47 s; replacing it");
  EXPECT_EQ(process_ended_line("crashed"), "the page's web process crashed; reloading the page");
}

}  // namespace
}  // namespace kiosk::webview
