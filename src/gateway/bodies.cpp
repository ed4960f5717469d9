#include "app/command_bodies.hpp"

namespace kiosk {

// Placeholder until the backend gateway lands.
void install_gateway_bodies(CommandBodies& bodies, const NativeSettings&) {
  auto unavailable = [](BodyReply reply) { reply(fail("Backend commands are not available")); };
  bodies.save = [=](FetchDataAsyncInput, std::string, BodyReply r) { unavailable(std::move(r)); };
  bodies.get = [=](FetchDataAsyncInput, BodyReply r) { unavailable(std::move(r)); };
  bodies.remove = [=](FetchDataAsyncInput, std::string, BodyReply r) { unavailable(std::move(r)); };
  bodies.authenticate = [=](AuthInput, BodyReply r) { unavailable(std::move(r)); };
  bodies.face_authenticate = [=](FaceAuthInput, BodyReply r) { unavailable(std::move(r)); };
}

}  // namespace kiosk
