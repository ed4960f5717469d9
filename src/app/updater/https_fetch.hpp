#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace kiosk::updater {

struct FetchOptions {
  std::filesystem::path ca_bundle;  // empty: the system's trust store
};

// Called once per received piece of the body, in order, with the server's
// announced body length when it gave one.
using ChunkCallback = std::function<void(std::size_t chunk_length, std::optional<std::uint64_t> content_length)>;

// Refuses anything but an https:// address; nothing is sent for a refused one.
Result<void> require_https(std::string_view url);

// GET over TLS (redirects are followed, to https only). An HTTP error status
// is a failure and delivers no body. A body longer than `max_bytes`, announced
// or received, ends the transfer with an error.
Result<std::vector<std::uint8_t>> https_get(std::string_view url, const FetchOptions& options, std::uint64_t max_bytes,
                                            const ChunkCallback& on_chunk = {});

// The same GET, writing the body to `out` as it arrives instead of holding it;
// answers the number of bytes written.
Result<std::uint64_t> https_download(std::string_view url, const FetchOptions& options, std::ostream& out,
                                     std::uint64_t max_bytes, const ChunkCallback& on_chunk = {});

}  // namespace kiosk::updater
