/*
 * Wraps PCRE2 compiling and matching so that the library's objects are freed by their owners.
 * matches() answers yes or no with match data made for that call, while a Matcher keeps one set of
 * match data, which search() fills and group() reads.
 */
#include "devices/pcre_pattern.hpp"

namespace kiosk {

Result<PcrePattern> PcrePattern::compile(std::string_view pattern) {
  int error_code = 0;
  PCRE2_SIZE error_offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF | PCRE2_UCP,
                                   &error_code, &error_offset, nullptr);
  if (!code) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error_code, message, sizeof message);
    return fail(reinterpret_cast<const char*>(message));
  }
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // the interpreter serves when JIT is missing
  return PcrePattern(code);
}

int PcrePattern::group_number(const char* name) const {
  int number = pcre2_substring_number_from_name(code_.get(), reinterpret_cast<PCRE2_SPTR>(name));
  // PCRE2 reports an unknown name by a negative code; it becomes -1, for which group() returns an
  // empty view.
  return number < 0 ? -1 : number;
}

bool PcrePattern::matches(std::string_view subject, bool anchored) const {
  std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> data(
      pcre2_match_data_create_from_pattern(code_.get(), nullptr), pcre2_match_data_free);
  if (!data) return false;
  // Leaving out the UTF check saves a pass over the subject, but PCRE2's behaviour on invalid
  // UTF-8 is then undefined, so the caller must have checked it.
  uint32_t options = PCRE2_NO_UTF_CHECK | (anchored ? PCRE2_ANCHORED : 0);
  // "No match" and matching errors are both negative codes, so an error counts as no match.
  return pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, options, data.get(),
                     nullptr) >= 0;
}

// Shares ownership of the compiled code, so a Matcher stays usable after its PcrePattern is gone.
PcrePattern::Matcher::Matcher(const PcrePattern& pattern)
    : code_(pattern.code_), data_(pcre2_match_data_create_from_pattern(code_.get(), nullptr), pcre2_match_data_free) {}

bool PcrePattern::Matcher::search(std::string_view subject) {
  subject_ = subject;
  if (!data_) return false;
  return pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, PCRE2_NO_UTF_CHECK,
                     data_.get(), nullptr) >= 0;
}

std::string_view PcrePattern::Matcher::group(int number) const {
  if (!data_ || number < 0 || static_cast<uint32_t>(number) >= pcre2_get_ovector_count(data_.get())) return {};
  PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_.get());
  // Offsets lie in pairs, start then end: those of group 2 are at 4 and 5, and group 0 is the
  // whole match.
  const auto pair = 2 * static_cast<std::size_t>(number);
  PCRE2_SIZE start = ovector[pair], end = ovector[pair + 1];
  // Also keeps the unsigned subtraction below from wrapping.
  if (start == PCRE2_UNSET || end < start) return {};
  return subject_.substr(start, end - start);
}

}  // namespace kiosk
