#pragma once
// The body of a create or an update: JSON {"data": {...}}, or a multipart
// form with a "data" part (a JSON object) and "files.<field>" parts.
#include <httplib.h>

#include <vector>

#include "api_error.hpp"
#include "content_service.hpp"

namespace content {

struct WriteBody {
  kiosk::Json data = kiosk::Json::object();
  std::vector<UploadPart> files;
};

ApiResult<WriteBody> read_write_body(const httplib::Request& req);

}  // namespace content
