/*
 * Loads a folder tree into memory, one DistFile for each regular file, following symlinked folders
 * and keying each file by its path below the root.
 */
#include <algorithm>
#include <fstream>
#include <sstream>

#include "asset_gen.hpp"

namespace kiosk::asset_gen {

Result<std::vector<DistFile>> read_dist(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return fail("not a directory: " + dir.string());
  std::vector<DistFile> files;
  for (fs::recursive_directory_iterator it(dir, fs::directory_options::follow_directory_symlink, ec), end;
       !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // An empty file sets the fail bit on bytes, not on in, so it passes and is kept with no
    // content.
    if (!in) return fail("cannot read " + it->path().string());
    DistFile file;
    file.key = "/" + fs::relative(it->path(), dir).generic_string();
    file.source = it->path();
    file.bytes = std::move(bytes).str();
    files.push_back(std::move(file));
  }
  if (ec) return fail("cannot list " + dir.string() + ": " + ec.message());
  // Directory order is unspecified; sorting makes the result repeatable.
  std::ranges::sort(files, {}, &DistFile::key);
  return files;
}

}  // namespace kiosk::asset_gen
