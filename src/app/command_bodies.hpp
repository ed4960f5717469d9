#pragma once
#include <functional>
#include <string>

#include "common/native_settings.hpp"
#include "common/result.hpp"
#include "gateway/records.hpp"

namespace kiosk {

// Completion of an asynchronous backend body; called exactly once, any thread.
using BodyReply = std::function<void(Result<Json>)>;

// The command bodies the dispatcher routes to. Backend bodies start their work
// and return at once (they hold no thread while waiting); the scale bodies
// block their worker thread; the thermometer body runs on the calling thread.
struct CommandBodies {
  std::function<void(FetchDataAsyncInput, std::string token, BodyReply)> save;
  std::function<void(FetchDataAsyncInput, BodyReply)> get;
  std::function<void(FetchDataAsyncInput, std::string token, BodyReply)> remove;
  std::function<void(AuthInput, BodyReply)> authenticate;
  std::function<void(FaceAuthInput, BodyReply)> face_authenticate;
  std::function<Result<float>()> get_scale_weight;
  std::function<Result<float>()> tare_scale;
  std::function<Result<Json>(const std::string& file_path)> get_thermometer_data;
};

// Each area fills in its own bodies.
void install_gateway_bodies(CommandBodies& bodies, const NativeSettings& settings);
void install_device_bodies(CommandBodies& bodies, const NativeSettings& settings);

}  // namespace kiosk
