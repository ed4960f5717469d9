#pragma once
#include <string>
#include <vector>

#include "common/result.hpp"
#include "gateway/http_client.hpp"
#include "gateway/upload_files.hpp"

namespace kiosk {

// The save's multipart parts: one file part per stored field in ascending
// key order ("files." + key, a random file name, the type of its extension),
// then "data" with the sorted compact JSON of every other top-level field.
// Only files listed in `stored` are read; a text naming some other file on
// this machine stays text.
Result<std::vector<FormPart>> build_save_form(const Json& body, const StoredFiles& stored, const std::string& entity);

}  // namespace kiosk
