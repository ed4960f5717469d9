#pragma once
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace kiosk {

// A compiled PCRE2 pattern in UTF mode with Unicode classes (\d is any
// decimal digit). Subjects must be valid UTF-8. The pattern may be shared
// between threads; each Matcher belongs to one.
class PcrePattern {
 public:
  static Result<PcrePattern> compile(std::string_view pattern);

  // The number of a named group, or -1.
  int group_number(const char* name) const;

  // Whether SUBJECT holds a match (at its start only, when anchored).
  bool matches(std::string_view subject, bool anchored = false) const;

  // Match state reused from one search to the next.
  class Matcher {
   public:
    explicit Matcher(const PcrePattern& pattern);
    // Finds the first match in SUBJECT, which must outlive the group views.
    bool search(std::string_view subject);
    // A group's text in the last match; empty when it took no part.
    std::string_view group(int number) const;

   private:
    std::shared_ptr<pcre2_code> code_;
    std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> data_;
    std::string_view subject_;
  };

 private:
  explicit PcrePattern(pcre2_code* code) : code_(code, pcre2_code_free) {}
  std::shared_ptr<pcre2_code> code_;
};

}  // namespace kiosk
