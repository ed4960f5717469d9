/*
 * Runs one update check from start to finish. Settings are validated first, then the feed is
 * fetched and its version compared with the running one; only a newer release is downloaded to a
 * temporary file, verified, read back, installed and followed by a restart. Each step returns a
 * Result, and the first failure ends the run with its error text. The order matters: the signature
 * and its comment are checked before the package's bytes reach the installer.
 */
#include "app/updater/update_routine.hpp"

#include <compare>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "app/product.hpp"
#include "app/updater/https_fetch.hpp"
#include "app/updater/minisign.hpp"
#include "app/updater/package_file.hpp"
#include "app/updater/release_comment.hpp"
#include "app/updater/release_feed.hpp"
#include "app/updater/semantic_version.hpp"
#include "platform/update/program_install.hpp"

namespace kiosk::updater {
namespace {

// What the check needs before it sends anything.
struct UpdateFacility {
  // The key that package signatures are checked against, decoded from the settings.
  MinisignPublicKey key;
  SemanticVersion current;
  std::vector<std::string> endpoints;
  FetchOptions fetch;
};

// Flushed at once so that a reader of a piped standard output sees progress as it happens.
void print_line(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
}

Result<UpdateFacility> update_facility(const UpdaterConfig& config, const UpdaterOptions& options) {
  if (config.endpoints.empty()) return fail("no update endpoint is configured");
  // One endpoint that fails the check refuses the whole run, even if others would pass, and this
  // happens before any request is sent.
  for (const auto& endpoint : config.endpoints) {
    if (auto ok = require_https(endpoint); !ok) return std::unexpected(ok.error());
  }
  auto key = parse_public_key_setting(config.pubkey);
  if (!key) return std::unexpected(key.error());
  auto current = parse_semantic_version(config.current_version);
  // The parser's text completes the sentence, for example: this program's invalid version "1.2".
  if (!current) return fail("this program's " + current.error());
  return UpdateFacility{*key, std::move(*current), config.endpoints, FetchOptions{options.ca_bundle}};
}

// A feed is a few hundred bytes of JSON.
constexpr std::uint64_t kFeedLimit = 1 << 20;

// The first endpoint that answers with a valid feed wins.
Result<ReleaseFeed> fetch_feed(const UpdateFacility& facility) {
  std::string errors;
  for (const auto& endpoint : facility.endpoints) {
    // The limit passed here is 1 << 20, or 1048576 bytes.
    auto body = https_get(endpoint, facility.fetch, kFeedLimit);
    Result<ReleaseFeed> feed =
        body ? parse_release_feed(std::string_view(reinterpret_cast<const char*>(body->data()), body->size()))
             : std::unexpected(body.error());
    // An unreachable endpoint and an invalid feed are treated alike: the next one is tried. A
    // valid feed ends the search even if it offers nothing newer, so the order of the endpoints
    // matters.
    if (feed) return feed;
    if (!errors.empty()) errors += "; ";
    errors += endpoint + ": " + feed.error();
  }
  return fail("could not check for updates: " + errors);
}

// Into a file as it arrives: nothing of the package is held in memory before its signature
// has been checked.
Result<PackageFile> download(const ReleasePackage& package, const FetchOptions& fetch, std::uint64_t max_bytes) {
  // The PackageFile owns the file on disk, so each error return below also removes a partly
  // written download.
  auto file = PackageFile::create();
  if (!file) return fail("could not download the update: " + file.error());
  std::uint64_t total = 0;
  // Chunk lengths are summed here to give a running total. With chunks of 4096 bytes and an
  // announced length of 10000, the lines read "downloaded 4096 from Some(10000)", then "downloaded
  // 8192 from Some(10000)"; without an announced length the end reads "None".
  auto on_download_chunk = [&total](std::size_t chunk_length, std::optional<std::uint64_t> content_length) {
    total += chunk_length;
    std::string announced = content_length ? "Some(" + std::to_string(*content_length) + ")" : "None";
    print_line("downloaded " + std::to_string(total) + " from " + announced + "\n");
  };
  auto got = https_download(package.url, fetch, file->out(), max_bytes, on_download_chunk);
  if (!got) return fail("could not download the update: " + got.error());
  // The stream buffers its output, so a full disk may show only at this final flush. It also
  // closes the file before it is opened again for reading.
  if (auto written = file->finish_writing(); !written) return fail("could not download the update: " + written.error());
  print_line("download finished\n");
  return file;
}

// A valid signature alone is not enough: an old or another platform's
// package is signed too, so its signed comment must name this very release.
Result<void> verify_package(const PackageFile& file, const ReleasePackage& package, const MinisignPublicKey& key,
                            const ExpectedRelease& release) {
  auto text = decode_base64(package.signature);
  if (!text) return fail("invalid update signature: not Base64");
  auto signature = parse_minisign_signature(*text);
  if (!signature) return std::unexpected(signature.error());
  // This must come before the comment is looked at: until the check passes, the trusted comment is
  // just text that arrived with the feed.
  if (auto ok = verify_minisign_file(file.path(), *signature, key); !ok) return ok;
  return check_release_comment(signature->trusted_comment, release);
}

// Starts from the running program and replaces only what the options set, so empty options update
// and restart this very executable with its own arguments. The install mode always comes from the
// configuration.
Result<platform::InstalledProgram> install_target(const UpdaterConfig& config, const UpdaterOptions& options) {
  auto program = platform::running_program();
  if (!program) return program;
  if (!options.program.empty()) program->executable = options.program;
  if (!options.arguments.empty()) program->arguments = options.arguments;
  program->install_mode = config.install_mode;
  return program;
}

}  // namespace

Result<void> check_and_install_update(const UpdaterConfig& config, const UpdaterOptions& options) {
  auto facility = update_facility(config, options);
  if (!facility) return std::unexpected(facility.error());

  auto feed = fetch_feed(*facility);
  if (!feed) return std::unexpected(feed.error());
  // An equal or older version ends the run as a success. With 1.4.0 installed, a feed offering
  // 1.4.0 or 1.4.0-rc.1 does nothing, while 1.4.1 goes on.
  if (std::is_lteq(compare_versions(feed->version, facility->current))) return {};

  auto package = package_for_platform(*feed, this_platform());
  if (!package) return std::unexpected(package.error());
  // The package address comes from the feed, so the check made on the configured endpoints does
  // not cover it.
  if (auto ok = require_https(package->url); !ok) return ok;
  // Resolved before the file is replaced: afterwards /proc/self/exe names the old, unlinked file.
  auto target = install_target(config, options);
  if (!target) return std::unexpected(target.error());

  auto file = download(*package, facility->fetch, options.max_package_bytes);
  if (!file) return std::unexpected(file.error());
  // Nothing downloaded runs before this.
  const ExpectedRelease release{kProductName, feed->version_text, this_platform()};
  // The release holds views into the feed's version text, so feed must stay alive and unchanged
  // until this call returns.
  if (auto ok = verify_package(*file, *package, facility->key, release); !ok) return ok;
  auto bytes = file->read_all();
  if (!bytes) return fail("could not install the update: " + bytes.error());
  if (auto ok = platform::install_update_package(*bytes, *target); !ok) {
    return fail("could not install the update: " + ok.error());
  }

  // Printed before the restart, since a successful restart does not come back here.
  print_line("update installed\n");
  return platform::restart_program(*target);
}

}  // namespace kiosk::updater
