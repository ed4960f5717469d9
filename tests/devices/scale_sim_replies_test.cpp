/*
 * Collects the distinct weight replies a simulated scale gives over many requests, so jitter shows
 * as several members of a set and a steady reading as exactly one.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "replies.hpp"

namespace {

std::set<std::string> weight_replies(scale_sim::ScaleState& state, int count) {
  std::set<std::string> seen;
  // A request left unanswered enters the set as "(silent)", so one missed reply already breaks the
  // comparisons with a single expected reply.
  for (int i = 0; i < count; ++i) seen.insert(state.answer(scale_sim::Request::weight).value_or("(silent)"));
  return seen;
}

}  // namespace

// A jittering empty plate once read below zero, which the page takes for a sensor that changed.
TEST(ScaleSimReplies, AnEmptyPlateReadsZeroWhateverTheJitter) {
  scale_sim::Options options{.weight = 0, .noise = 0.05};
  scale_sim::ScaleState state(options);
  EXPECT_EQ(weight_replies(state, 200), std::set<std::string>{"S 0 kg\r\n"});
}

TEST(ScaleSimReplies, ALoadedPlateJittersAndReadsZeroOnceTared) {
  scale_sim::Options options{.weight = 2, .noise = 0.05};
  scale_sim::ScaleState state(options);
  // Only the spread is checked: more than one distinct reply in 200.
  EXPECT_GT(weight_replies(state, 200).size(), 1u);
  ASSERT_EQ(state.answer(scale_sim::Request::tare), "OK");
  EXPECT_EQ(weight_replies(state, 200), std::set<std::string>{"S 0 kg\r\n"});
}
