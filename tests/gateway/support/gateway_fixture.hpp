#pragma once
// The gateway's command bodies wired to a recording fake backend, with the
// system temporary directory pointed at a private one for the test.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/command_bodies.hpp"
#include "support/await.hpp"
#include "support/fake_backend.hpp"
#include "support/temp_dir.hpp"

namespace kiosk::testing {

inline const std::string kServiceKey = std::string(64, 'c') + std::string(64, '0') + std::string(128, 'f');
inline const std::string kToken = "user.jwt.token";

inline FetchDataAsyncInput fetch_input(std::string entity, std::optional<std::string> id = std::nullopt,
                                       std::optional<std::string> params = std::nullopt,
                                       std::optional<Json> body = std::nullopt,
                                       std::optional<LogInput> log = std::nullopt) {
  return FetchDataAsyncInput{std::move(entity), std::move(id), std::move(params), std::move(body), std::move(log)};
}

inline LogInput log_input(std::string code, std::optional<Json> data = std::nullopt,
                          std::optional<Json> notify = std::nullopt) {
  return LogInput{std::move(code), std::move(data), std::move(notify)};
}

class GatewayTest : public ::testing::Test {
 protected:
  GatewayTest() { install_gateway_bodies(bodies_, NativeSettings{server.base_url(), kServiceKey, "", false}); }

  Result<Json> get(FetchDataAsyncInput input) {
    return await_json([&](BodyReply done) { bodies_.get(std::move(input), done); });
  }
  Result<Json> save(FetchDataAsyncInput input, std::string token = kToken) {
    return await_json([&](BodyReply done) { bodies_.save(std::move(input), std::move(token), done); });
  }
  Result<Json> remove(FetchDataAsyncInput input, std::string token = kToken) {
    return await_json([&](BodyReply done) { bodies_.remove(std::move(input), std::move(token), done); });
  }
  Result<Json> authenticate(AuthInput input) {
    return await_json([&](BodyReply done) { bodies_.authenticate(std::move(input), done); });
  }
  Result<Json> face_authenticate(FaceAuthInput input) {
    return await_json([&](BodyReply done) { bodies_.face_authenticate(std::move(input), done); });
  }

  const std::filesystem::path& temp_dir() const { return temp_.path(); }

  FakeBackend server;

 private:
  TempDir temp_;
  ScopedTmpdir tmpdir_{temp_.path()};

 protected:
  CommandBodies bodies_;
};

}  // namespace kiosk::testing
