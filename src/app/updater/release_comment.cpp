/*
 * Compares the text that was signed with a package against the release the feed announced. The
 * text is cut at each space, must give exactly three non-empty fields, and each field is then
 * matched as plain text against its expected value. Mismatches are gathered instead of stopping at
 * the first, so one error reports them together.
 */
#include "app/updater/release_comment.hpp"

#include <string>
#include <vector>

namespace kiosk::updater {
namespace {

// Fields separated by single spaces; an empty field counts as one.
std::vector<std::string_view> fields_of(std::string_view text) {
  std::vector<std::string_view> fields;
  while (true) {
    auto space = text.find(' ');
    // On the last pass space is npos, so substr takes all that remains. "a  b" gives "a", "" and
    // "b", which lets the caller reject doubled, leading or trailing spaces.
    fields.push_back(text.substr(0, space));
    if (space == std::string_view::npos) break;
    text.remove_prefix(space + 1);
  }
  return fields;
}

void add_mismatch(std::string& errors, const std::string& what) {
  if (!errors.empty()) errors += "; ";
  errors += what;
}

}  // namespace

Result<void> check_release_comment(std::string_view trusted_comment, const ExpectedRelease& expected) {
  auto fields = fields_of(trusted_comment);
  if (fields.size() != 3 || fields[0].empty() || fields[1].empty() || fields[2].empty()) {
    return fail("the update package's signed comment \"" + std::string(trusted_comment) +
                "\" does not name a program, a version and a platform");
  }
  std::string errors;
  if (fields[0] != expected.program) {
    add_mismatch(errors, "it is signed for the program " + std::string(fields[0]) + ", not for " +
                             std::string(expected.program));
  }
  // Text equality, not version precedence: "v1.2.3" and "1.2.3" parse to the same version but
  // differ here.
  if (fields[1] != expected.version) {
    add_mismatch(errors, "it is signed for version " + std::string(fields[1]) + ", but the feed offers " +
                             std::string(expected.version));
  }
  if (fields[2] != expected.platform) {
    add_mismatch(errors, "it is signed for the platform " + std::string(fields[2]) + ", not for " +
                             std::string(expected.platform));
  }
  if (!errors.empty()) return fail("the update package is not the release the feed offers: " + errors);
  return {};
}

}  // namespace kiosk::updater
