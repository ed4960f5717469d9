#pragma once
#include "app/updater/update_task.hpp"
#include "common/result.hpp"

namespace kiosk::updater {

// One update check: fetch the feed, and when it offers a newer release,
// download it (progress lines on standard output), verify its signature and
// that the signature was made for this program, version and platform,
// install it and restart. Success without a restart means there was nothing
// newer; a restart does not return.
Result<void> check_and_install_update(const UpdaterConfig& config, const UpdaterOptions& options);

}  // namespace kiosk::updater
