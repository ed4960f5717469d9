// A face record's descriptor is 128 finite numbers when it is written, or the
// write is refused and nothing is stored; a face sign-in compares with the
// descriptors as last written.
#include <gtest/gtest.h>

#include "shared_service.hpp"

using content_test::ServiceProcess;

namespace {

// Checks descriptor writes and face sign-ins against a shared service, which each test first
// resets. Writes are made as the user rosto, with the body as raw JSON text so that malformed
// descriptors reach the service unchanged. Sign-ins use the service key and a descriptor of one
// value repeated 128 times, so a status of 200 or 401 tells whether a record with that value is
// being compared.
class FaceDescriptor : public content_test::SharedService {
 protected:
  void SetUp() override {
    service->reset();
    rosto = ServiceProcess::bearer(service->login("rosto", "rosto-senha"));
  }
  // Joins n copies of the text as a JSON list: numbers(2, "1") gives "[1,1]", and n = 0 gives
  // "[]". The text is not quoted or checked.
  static std::string numbers(std::size_t n, const std::string& each = "0.1") {
    std::string out = "[";
    for (std::size_t i = 0; i < n; ++i) out += (i ? "," : "") + each;
    return out + "]";
  }
  int face_sign_in(double value) const {
    return service
        ->send_json("POST", "/api/face-auth", {{"descriptor", std::vector<double>(128, value)}, {"location", 3}},
                    service->key())
        .first;
  }
  // Any method but "POST" is sent as PUT. No answer gives 0, which matches no expected status, so
  // a dropped connection fails the check.
  int post_raw(const std::string& method, const std::string& path, const std::string& body) const {
    auto c = service->client();
    auto res = method == "POST" ? c.Post(path.c_str(), rosto, body, "application/json")
                                : c.Put(path.c_str(), rosto, body, "application/json");
    return res ? res->status : 0;
  }
  httplib::Headers rosto;
};

TEST_F(FaceDescriptor, OnlyExactly128FiniteNumbersAreStored) {
  // Cutting the closing bracket and adding one more entry makes exactly 128, so those cases can be
  // refused only for the kind of the last entry, not for the count.
  const std::string head = numbers(127);
  struct Case {
    const char* what;
    std::string descriptor;  // JSON text
  };
  // 1e999 is valid JSON text, but a double ends near 1.8e308.
  const std::vector<Case> refused = {
      {"127 numbers", numbers(127)},
      {"129 numbers", numbers(129)},
      {"a megabyte of numbers", numbers(200'000)},
      {"a text among them", head.substr(0, head.size() - 1) + ",\"0.1\"]"},
      {"a null among them", head.substr(0, head.size() - 1) + ",null]"},
      {"true among them", head.substr(0, head.size() - 1) + ",true]"},
      {"a list among them", head.substr(0, head.size() - 1) + ",[0.1]]"},
      {"past a double's range", head.substr(0, head.size() - 1) + ",1e999]"},
      {"an object", "{\"0\":0.1}"},
      {"a text", "\"0.1\""},
      {"a number", "0.1"},
      {"empty", "[]"},
  };
  // Taken before the refused writes and compared whole afterwards, so a record added or altered by
  // one of them shows up.
  const auto before = service->send_json("GET", "/api/user-medias", nullptr, rosto).second["data"];
  for (const auto& c : refused) {
    const std::string create = R"({"data":{"user":3,"descriptor":)" + c.descriptor + "}}";
    const std::string change = R"({"data":{"descriptor":)" + c.descriptor + "}}";
    EXPECT_EQ(post_raw("POST", "/api/user-medias", create), 400) << c.what;
    EXPECT_EQ(post_raw("PUT", "/api/user-medias/1", change), 400) << c.what;
    // Asked after each pair of writes, so a body that brings the service down is named by its
    // case.
    EXPECT_EQ(service->get("/api/kits/1").first, 200) << c.what;
  }
  EXPECT_EQ(service->send_json("GET", "/api/user-medias", nullptr, rosto).second["data"], before);
  EXPECT_EQ(face_sign_in(0.1), 200);
  // What the page sends: 128 numbers, whole ones among them.
  EXPECT_EQ(post_raw("POST", "/api/user-medias", R"({"data":{"user":3,"descriptor":)" + numbers(128, "1") + "}}"), 200);
}

// The values 0.1, 0.7 and -0.4 lie far apart in all 128 entries, so a sign-in with one cannot pass
// by being close to another.
TEST_F(FaceDescriptor, ASignInComparesWithTheDescriptorsAsLastWritten) {
  EXPECT_EQ(face_sign_in(0.1), 200);
  EXPECT_EQ(post_raw("PUT", "/api/user-medias/1", R"({"data":{"descriptor":)" + numbers(128, "0.7") + "}}"), 200);
  // Fails if sign-in still compares with a copy read before the change.
  EXPECT_EQ(face_sign_in(0.1), 401);
  EXPECT_EQ(face_sign_in(0.7), 200);
  // A newer record of the same user is found too; a deleted one no more.
  auto [made, record] = service->send_json(
      "POST", "/api/user-medias", {{"data", {{"user", 3}, {"descriptor", std::vector<double>(128, -0.4)}}}}, rosto);
  ASSERT_EQ(made, 200) << record.dump();
  EXPECT_EQ(face_sign_in(-0.4), 200);
  EXPECT_EQ(
      service
          ->send_json("DELETE", "/api/user-medias/" + std::to_string(record["data"]["id"].get<int>()), nullptr, rosto)
          .first,
      200);
  EXPECT_EQ(face_sign_in(-0.4), 401);
  // Deleting the newer record must leave the user's first one in use.
  EXPECT_EQ(face_sign_in(0.7), 200);
  // The reset restores the seeded descriptor without a write to the record, and sign-in must
  // follow that too.
  service->reset();
  EXPECT_EQ(face_sign_in(0.1), 200);
}

}  // namespace
