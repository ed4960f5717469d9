// Answers that wait for their clients share a memory budget: one address's
// large answers are refused past its part, every address's past the whole,
// small answers never, and released memory is the address's again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer_budget.hpp"

namespace {

constexpr std::size_t kMiB = std::size_t{1024} * 1024;

struct BudgetStep {
  enum { Take, Release } what;
  const char* address;
  std::size_t mib;    // 0 below: a small answer, a tenth of a MiB
  bool taken = true;  // for Take
};

struct BudgetCase {
  const char* name;
  std::vector<BudgetStep> steps;
};

TEST(AnswerBudget, SharesOfTheAnswerMemory) {
  // The service's figures: 192 MiB in all, 64 MiB per address, 256 KiB always taken.
  const content::AnswerLimits limits{192 * kMiB, 64 * kMiB, kMiB / 4};
  const std::vector<BudgetCase> cases = {
      {"an address past its part is refused, another is not",
       {{BudgetStep::Take, "a", 26},
        {BudgetStep::Take, "a", 26},
        {BudgetStep::Take, "a", 26, false},
        {BudgetStep::Take, "b", 26}}},
      {"past the whole every address is refused",
       {{BudgetStep::Take, "a", 60},
        {BudgetStep::Take, "b", 60},
        {BudgetStep::Take, "c", 60},
        {BudgetStep::Take, "d", 13, false},
        {BudgetStep::Take, "d", 12}}},
      {"small answers are taken at a full address",
       {{BudgetStep::Take, "a", 64},
        {BudgetStep::Take, "a", 0},
        {BudgetStep::Take, "a", 0},
        {BudgetStep::Take, "a", 1, false}}},
      {"released memory is taken again",
       {{BudgetStep::Take, "a", 40},
        {BudgetStep::Take, "a", 40, false},
        {BudgetStep::Release, "a", 40},
        {BudgetStep::Take, "a", 40},
        {BudgetStep::Take, "b", 64}}},
  };
  for (const auto& c : cases) {
    content::AnswerBudget budget(limits);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const BudgetStep& s = c.steps[i];
      const std::size_t bytes = s.mib == 0 ? kMiB / 10 : s.mib * kMiB;
      if (s.what == BudgetStep::Release)
        budget.release(s.address, bytes);
      else
        EXPECT_EQ(budget.take(s.address, bytes), s.taken) << c.name << ", step " << i;
    }
  }
}

TEST(AnswerBudget, FreePagesGoBackOnceLargeAnswersStop) {
  content::AnswerBudget budget({192 * kMiB, 64 * kMiB, kMiB / 4});
  const auto later = [] { return content::AnswerBudget::Clock::now() + std::chrono::seconds(2); };
  ASSERT_TRUE(budget.take("a", 5 * kMiB));
  budget.release("a", 5 * kMiB);
  EXPECT_FALSE(budget.trim_due(later())) << "5 MiB let go";
  ASSERT_TRUE(budget.take("a", 5 * kMiB));
  budget.release("a", 5 * kMiB);
  EXPECT_FALSE(budget.trim_due(content::AnswerBudget::Clock::now())) << "while large answers still come and go";
  EXPECT_TRUE(budget.trim_due(later())) << "10 MiB let go, then a quiet second";
  EXPECT_FALSE(budget.trim_due(later())) << "nothing let go since the last trim";
  EXPECT_FALSE(budget.take("a", 65 * kMiB));
  EXPECT_TRUE(budget.trim_due(later())) << "a refused answer is memory let go too";
}

}  // namespace
