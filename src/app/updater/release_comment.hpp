#pragma once
#include <string_view>

#include "common/result.hpp"

namespace kiosk::updater {

// What a package must have been signed for: the signature's trusted comment
// reads "PROGRAM VERSION PLATFORM" (as tools/release/make-release writes it).
struct ExpectedRelease {
  std::string_view program;
  std::string_view version;   // the feed's version text, exactly
  std::string_view platform;  // the feed key of the running platform
};

// Only a verified trusted comment means anything here: this checks what it
// says, and the error names each field that differs.
Result<void> check_release_comment(std::string_view trusted_comment, const ExpectedRelease& expected);

}  // namespace kiosk::updater
