#include "devices/pcre_pattern.hpp"

namespace kiosk {

Result<PcrePattern> PcrePattern::compile(std::string_view pattern) {
  int error_code = 0;
  PCRE2_SIZE error_offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   PCRE2_UTF | PCRE2_UCP, &error_code, &error_offset, nullptr);
  if (!code) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error_code, message, sizeof message);
    return fail(reinterpret_cast<const char*>(message));
  }
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // an interpreter match is fine when JIT is missing
  return PcrePattern(code);
}

std::optional<PcrePattern::Match> PcrePattern::search(std::string_view subject, bool anchored) const {
  std::shared_ptr<pcre2_match_data> data(pcre2_match_data_create_from_pattern(code_.get(), nullptr),
                                         pcre2_match_data_free);
  if (!data) return std::nullopt;
  uint32_t options = PCRE2_NO_UTF_CHECK | (anchored ? PCRE2_ANCHORED : 0);
  int rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, options,
                       data.get(), nullptr);
  if (rc < 0) return std::nullopt;
  Match match;
  match.code_ = code_;
  match.subject_ = subject;
  match.data_ = std::move(data);
  return match;
}

std::string_view PcrePattern::Match::group(const char* name) const {
  int number = pcre2_substring_number_from_name(code_.get(), reinterpret_cast<PCRE2_SPTR>(name));
  if (number < 0) return {};
  PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_.get());
  PCRE2_SIZE start = ovector[2 * number], end = ovector[2 * number + 1];
  if (start == PCRE2_UNSET || end < start) return {};
  return subject_.substr(start, end - start);
}

}  // namespace kiosk
