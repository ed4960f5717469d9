#pragma once
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace kiosk {

// A compiled PCRE2 pattern in UTF mode with Unicode classes (\d is any
// decimal digit). Matching is thread-safe; subjects must be valid UTF-8.
class PcrePattern {
 public:
  static Result<PcrePattern> compile(std::string_view pattern);

  class Match {
   public:
    // The text of a named group; empty when it did not take part.
    std::string_view group(const char* name) const;

   private:
    friend class PcrePattern;
    std::shared_ptr<pcre2_code> code_;
    std::string_view subject_;
    std::shared_ptr<pcre2_match_data> data_;
  };

  // The first match anywhere in SUBJECT (or only at its start when anchored).
  std::optional<Match> search(std::string_view subject, bool anchored = false) const;

 private:
  explicit PcrePattern(pcre2_code* code) : code_(code, pcre2_code_free) {}
  std::shared_ptr<pcre2_code> code_;
};

}  // namespace kiosk
