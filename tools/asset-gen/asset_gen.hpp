#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace kiosk::asset_gen {

struct DistFile {
  std::string key;  // "/" + path relative to the dist folder
  std::filesystem::path source;
  std::string bytes;
};

// Every regular file below dir, sorted by key.
Result<std::vector<DistFile>> read_dist(const std::filesystem::path& dir);

// Keys of the module scripts that the HTML document loads, in document order.
std::vector<std::string> module_script_keys(std::string_view html);

// "'sha256-" + Base64(SHA-256(bytes)) + "'", a CSP hash source.
std::string csp_sha256(std::string_view bytes);

struct CompressedFile {
  std::string key;
  std::string stream;
  std::size_t plain_size;
};

// 32 by 32 pixels of four bytes.
inline constexpr std::size_t window_icon_bytes = std::size_t{32} * 32 * 4;

struct Outputs {
  std::filesystem::path dir;
  std::filesystem::path icon;  // raw 32x32 RGBA
};

// Writes asset_blob.bin, asset_blob.S and asset_table.cpp into out.dir.
Result<void> write_table(const Outputs& out, const std::vector<CompressedFile>& files,
                         const std::vector<std::string>& script_hashes);

}  // namespace kiosk::asset_gen
