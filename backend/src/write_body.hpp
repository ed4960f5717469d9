#pragma once
// The body of a create or an update: JSON {"data": {...}}, or a multipart
// form with a "data" part (a JSON object) and "files.<field>" parts.
#include <vector>

#include "api_error.hpp"
#include "content_service.hpp"
#include "http_message.hpp"

namespace content {

struct WriteBody {
  kiosk::Json data = kiosk::Json::object();
  std::vector<UploadPart> files;
};

// Takes the request's parts: each upload is held once.
ApiResult<WriteBody> read_write_body(HttpRequest& req);

}  // namespace content
