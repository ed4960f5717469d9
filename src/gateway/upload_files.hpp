#pragma once
#include <filesystem>
#include <map>
#include <string>

#include "common/result.hpp"

namespace kiosk {

// Where each data-URL field of a save body was written.
using StoredFiles = std::map<std::string, std::filesystem::path>;

// Writes every top-level string field that is a whole data URL as the page
// writes one (read_page_data_url) to its own file in `directory`, in ascending
// key order, and puts the file's full path into the field; any other text is
// left as it is. Each file gets a name of its own ("temp_" + key + a random
// part + "." + extension) so saves running at once never share a file. On the
// first failure the fields already handled keep their paths and files.
Result<StoredFiles> store_data_url_fields(Json& body, const std::filesystem::path& directory);

// Same, in the system's temporary directory.
Result<StoredFiles> store_data_url_fields(Json& body);

}  // namespace kiosk
