#include <exception>
#include <memory>

#include "app/command_bodies.hpp"
#include "gateway/logins.hpp"
#include "gateway/record_operations.hpp"

namespace kiosk {
namespace {

// A body that throws still answers its call instead of leaving it pending.
template <class Start>
void guarded(const BodyReply& reply, Start&& start) {
  try {
    start();
  } catch (const std::exception& error) {
    reply(fail(std::string("Internal error: ") + error.what()));
  }
}

}  // namespace

// One loop carries every backend request; the bodies share it through the
// Backend they capture, and it stops when the last of them is gone.
void install_gateway_bodies(CommandBodies& bodies, const NativeSettings& settings) {
  auto backend = std::make_shared<const Backend>(
      Backend{std::make_shared<CurlLoop>(), settings.strapi_url, settings.strapi_api_key,
              HttpTimeouts{.stall_seconds = settings.backend_stall_seconds,
                           .command_seconds = settings.backend_command_seconds}});

  // Each command's requests share one deadline, from the moment the command starts.
  bodies.get = [backend](FetchDataAsyncInput input, BodyReply reply) {
    guarded(reply, [&] { get_record(for_one_command(*backend), input, reply); });
  };
  bodies.save = [backend](FetchDataAsyncInput input, std::string token, BodyReply reply) {
    guarded(reply, [&] { save_record(for_one_command(*backend), std::move(input), std::move(token), reply); });
  };
  bodies.remove = [backend](FetchDataAsyncInput input, std::string token, BodyReply reply) {
    guarded(reply, [&] { delete_record(for_one_command(*backend), input, std::move(token), reply); });
  };
  bodies.authenticate = [backend](AuthInput input, BodyReply reply) {
    guarded(reply, [&] { authenticate(for_one_command(*backend), input, reply); });
  };
  bodies.face_authenticate = [backend](FaceAuthInput input, BodyReply reply) {
    guarded(reply, [&] { face_authenticate(for_one_command(*backend), input, reply); });
  };
}

}  // namespace kiosk
