// Creates, updates and deletes over JSON and multipart bodies, uploads with
// their reduced formats, and bad input that must change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "datetime.hpp"
#include "image_fixtures.hpp"
#include "shared_service.hpp"

using content_test::picture;
using content_test::ServiceProcess;

namespace {

// Sends creates, updates and deletes to a running service and reads the records back to see what
// was really stored. Each test begins from a freshly reset seed with a new login, so tests may
// change or delete kits 1 and 2 freely. Writes go either through the multipart helper, which
// carries files beside a JSON text part, or as plain JSON, and both carry the login's token.
// Uploaded images are fetched again by the URLs in the answer and decoded, so the stored bytes are
// checked as well as their description. The refusal tests compare whole collections before and
// after.
class RecordWrites : public content_test::SharedService {
 protected:
  // The reset restores the seed's ids and values that the tests name directly. If the login fails,
  // the fatal assertion keeps GoogleTest from running the test body.
  void SetUp() override {
    service->reset();
    token = service->login("estoque", "estoque-senha");
    ASSERT_FALSE(token.empty());
  }
  httplib::Headers user() const { return ServiceProcess::bearer(token); }
  // Any method other than PUT is sent as POST. The result is empty when no answer arrived, so
  // callers check it before reading the status.
  httplib::Result multipart(const std::string& method, const std::string& path,
                            const httplib::MultipartFormDataItems& items) const {
    auto c = service->client();
    return method == "PUT" ? c.Put(path.c_str(), user(), items) : c.Post(path.c_str(), user(), items);
  }
  // The query is given without its question mark. The status is not checked here, so a test that
  // expects a missing kit must ask the service directly.
  kiosk::Json kit(int id, const std::string& query = "") const {
    return service->get("/api/kits/" + std::to_string(id) + (query.empty() ? "" : "?" + query)).second["data"];
  }
  std::string token;
};

// The data part mixes a relation given as text with one given as a number, and adds an id and an
// unknown key that the service must leave out without refusing the request.
TEST_F(RecordWrites, MultipartCreateStoresDataAndPhotoWithItsFormats) {
  auto res = multipart("POST", "/api/kits?populate=photo,status,location",
                       {{"files.photo", picture(800, 600, "png"), "kits_Ab3dE", "image/png"},
                        {"data", R"({"name":"Novo","status":"1","location":3,"id":77,"bogus":1})", "", ""}});
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  auto data = kiosk::Json::parse(res->body)["data"];
  EXPECT_NE(data["id"], 77);  // a given id is ignored
  EXPECT_FALSE(data.contains("bogus"));
  EXPECT_EQ(data["name"], "Novo");
  EXPECT_EQ(data["status"]["id"], 1);  // text and number both set a relation
  EXPECT_EQ(data["location"]["id"], 3);
  const auto& photo = data["photo"];
  EXPECT_EQ(photo["mime"], "image/png");
  EXPECT_EQ(photo["width"], 800);
  // A thumbnail fits inside 245x156 with its proportions kept. For 800x600 the height is the
  // tighter limit: 156/600 = 0.26, and 800 x 0.26 = 208.
  EXPECT_EQ(photo["formats"]["thumbnail"]["width"], 208);
  EXPECT_EQ(photo["formats"]["thumbnail"]["height"], 156);
  EXPECT_EQ(photo["formats"]["small"]["width"], 500);

  // Every URL is served, and is the image it claims.
  auto c = service->client();
  for (const std::string& url :
       {photo["url"].get<std::string>(), photo["formats"]["thumbnail"]["url"].get<std::string>(),
        photo["formats"]["small"]["url"].get<std::string>()}) {
    auto got = c.Get(url.c_str());
    ASSERT_TRUE(got) << url;
    EXPECT_EQ(got->status, 200) << url;
    // A PNG file begins with one non-text byte followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(got->body.substr(1, 3), "PNG") << url;
  }
}

// A copy is made only when the picture exceeds the copy's box on at least one side, so small
// pictures are never enlarged.
TEST_F(RecordWrites, FormatsExistOnlyForImagesLargerThanTheirSize) {
  struct Case {
    int width, height;
    std::string format;
    bool thumbnail, small;
    std::string mime;
  };
  // The rows sit on the limits. 245x156 fills the thumbnail box exactly and gets no copy. 400x100
  // exceeds it by width alone and 240x300 by height alone. 501x100 is one pixel over the 500 that
  // the small copy allows.
  const std::vector<Case> cases = {
      {200, 100, "png", false, false, "image/png"},  {245, 156, "png", false, false, "image/png"},
      {400, 100, "jpeg", true, false, "image/jpeg"}, {240, 300, "webp", true, false, "image/webp"},
      {501, 100, "webp", true, true, "image/webp"},
  };
  for (const auto& c : cases) {
    // The declared type is deliberately a generic one. The expected mime values can then only come
    // from the file's content.
    auto res = multipart("PUT", "/api/kits/2?populate=photo",
                         {{"files.photo", picture(c.width, c.height, c.format), "kits_x", "application/octet-stream"},
                          {"data", "{}", "", ""}});
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    auto photo = kiosk::Json::parse(res->body)["data"]["photo"];
    std::string label = std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.format;
    EXPECT_EQ(photo["mime"], c.mime) << label;
    EXPECT_EQ(photo["formats"].contains("thumbnail"), c.thumbnail) << label;
    EXPECT_EQ(photo["formats"].contains("small"), c.small) << label;
    if (c.thumbnail) {
      EXPECT_LE(photo["formats"]["thumbnail"]["width"].get<int>(), 245) << label;
      EXPECT_LE(photo["formats"]["thumbnail"]["height"].get<int>(), 156) << label;
    }
  }
}

// What a served file decodes to: its size, bands and the range of its alpha band (-1 without one).
struct Decoded {
  // Zeros remain when the bytes cannot be decoded, so the size checks in the caller fail instead
  // of the helper.
  int width = 0, height = 0, bands = 0;
  double least_alpha = -1, most_alpha = -1;
};

// The image reads from the caller's buffer without copying it, so the string must outlive the
// image. Both image objects are released before the function returns, which keeps that true.
Decoded decode(const std::string& bytes) {
  Decoded out;
  VipsImage* image = vips_image_new_from_buffer(bytes.data(), bytes.size(), "", nullptr);
  if (!image) return out;
  out.width = vips_image_get_width(image);
  out.height = vips_image_get_height(image);
  out.bands = vips_image_get_bands(image);
  if (vips_image_hasalpha(image)) {
    VipsImage* alpha = nullptr;
    // The alpha band is the last one, so its index is the band count less one. Its minimum and
    // maximum together show whether one value holds over the whole picture.
    vips_extract_band(image, &alpha, out.bands - 1, nullptr);
    vips_min(alpha, &out.least_alpha, nullptr);
    vips_max(alpha, &out.most_alpha, nullptr);
    g_object_unref(alpha);
  }
  g_object_unref(image);
  return out;
}

// Looks at the served copies themselves, because the answer's width and height could be right
// while the stored file lost its transparency or has another size.
TEST_F(RecordWrites, ReducedCopiesHaveTheirSizesAndTheUploadsBandsAndAlpha) {
  struct Case {
    std::string label, upload, mime;
    int thumbnail_width, thumbnail_height, small_width, small_height, bands;
    // The value of the upload's uniform alpha, expected again in both copies.
    double alpha;  // -1: none
  };
  // Sizes are rounded to the nearest pixel. For 1152x648 the width limits the thumbnail: 648 x
  // 245/1152 = 137.8, so 138, and the small copy is 648 x 500/1152 = 281.25, so 281. The opaque
  // RGBA picture must keep its fourth band even though its alpha is 255 throughout.
  const std::vector<Case> cases = {
      {"opaque RGBA PNG of a kit photo's size", content_test::picture_with_alpha(1152, 648, 255), "image/png", 245, 138,
       500, 281, 4, 255},
      {"translucent RGBA PNG", content_test::picture_with_alpha(1999, 1001, 128), "image/png", 245, 123, 500, 250, 4,
       128},
      {"RGB PNG", picture(1999, 1001, "png"), "image/png", 245, 123, 500, 250, 3, -1},
      {"JPEG", picture(800, 600, "jpeg"), "image/jpeg", 208, 156, 500, 375, 3, -1},
  };
  auto c = service->client();
  for (const auto& k : cases) {
    auto res = multipart("PUT", "/api/kits/2?populate=photo",
                         {{"files.photo", k.upload, "kits_x", "application/octet-stream"}, {"data", "{}", "", ""}});
    ASSERT_TRUE(res) << k.label;
    ASSERT_EQ(res->status, 200) << k.label << res->body;
    auto formats = kiosk::Json::parse(res->body)["data"]["photo"]["formats"];
    const std::pair<std::string, std::pair<int, int>> expected[] = {
        {"thumbnail", {k.thumbnail_width, k.thumbnail_height}}, {"small", {k.small_width, k.small_height}}};
    for (const auto& [name, size] : expected) {
      const std::string label = k.label + " " + name;
      ASSERT_TRUE(formats.contains(name)) << label;
      const auto& entry = formats[name];
      EXPECT_EQ(entry["mime"], k.mime) << label;
      EXPECT_EQ(entry["width"], size.first) << label;
      EXPECT_EQ(entry["height"], size.second) << label;
      auto got = c.Get(entry["url"].get<std::string>().c_str());
      ASSERT_TRUE(got) << label;
      ASSERT_EQ(got->status, 200) << label;
      // The reported size is in units of 1024 bytes with two decimals: 1500 bytes give 1500/10.24
      // = 146.48, rounded to 146, so 1.46.
      EXPECT_DOUBLE_EQ(entry["size"].get<double>(), std::round(got->body.size() / 10.24) / 100.0) << label;
      Decoded served = decode(got->body);
      EXPECT_EQ(served.width, size.first) << label;
      EXPECT_EQ(served.height, size.second) << label;
      EXPECT_EQ(served.bands, k.bands) << label;
      // Pictures without alpha have nothing further to compare.
      if (k.alpha < 0) continue;
      // Least and most are both held to within 1 of the upload's value, which leaves room for
      // rounding in the scaling but not for a blended or dropped alpha.
      EXPECT_NEAR(served.least_alpha, k.alpha, 1) << label;
      EXPECT_NEAR(served.most_alpha, k.alpha, 1) << label;
    }
  }
}

// Kit 1 starts in another location. Only that relation is sent, and the later read populates
// status too, since a relation cleared by mistake would not show in an unpopulated record.
TEST_F(RecordWrites, UpdateSetsOnlyTheGivenFields) {
  auto before = kit(1);
  auto [status, body] =
      service->send_json("PUT", "/api/kits/1?populate=location", {{"data", {{"location", "1"}}}}, user());
  ASSERT_EQ(status, 200) << body.dump();
  EXPECT_EQ(body["data"]["location"]["name"], "Cleaning");
  auto after = kit(1, "populate=location,status");
  EXPECT_EQ(after["name"], before["name"]);
  EXPECT_EQ(after["finalWeightMeasures"], before["finalWeightMeasures"]);
  EXPECT_EQ(after["status"]["id"], 1);
  EXPECT_EQ(after["location"]["id"], 1);
}

// Waits until the service's clock (this machine's) has passed a stamp it wrote, so that a later stamp differs.
void wait_past(const std::string& stamp) {
  // The stamp is compared in milliseconds and the wait ends once the clock is strictly later. An
  // unreadable stamp fails here, before the value is used in the loop.
  auto written = content::parse_instant(stamp);
  ASSERT_TRUE(written) << stamp;
  while (content::now_millis() <= *written) std::this_thread::yield();
}

// An update without usable fields is still an update: it succeeds and moves updatedAt, and nothing
// else may differ.
TEST_F(RecordWrites, UpdateWithNothingToSetStampsUpdatedAtAndChangesNothingElse) {
  struct Case {
    std::string label;
    bool as_multipart;
    std::string data;
  };
  // The last row sends an unknown key, a computed count and a stamp of the client's own. The check
  // that updatedAt grows also proves that the year 2000 value was not taken.
  const std::vector<Case> cases = {
      {"empty multipart data", true, "{}"},
      {"empty JSON data", false, "{}"},
      {"only keys that are not written", false, R"({"bogus":1,"itemsCount":9,"updatedAt":"2000-01-01T00:00:00.000Z"})"},
  };
  for (const auto& c : cases) {
    auto before = kit(1, "populate=kitItems,status,location");
    // Without this wait the update could fall in the same millisecond as the previous write, and
    // the strict comparison of stamps below would fail now and then.
    wait_past(before["updatedAt"]);
    std::string answer;
    if (c.as_multipart) {
      auto res = multipart("PUT", "/api/kits/1?populate=kitItems,status,location", {{"data", c.data, "", ""}});
      ASSERT_TRUE(res) << c.label;
      ASSERT_EQ(res->status, 200) << c.label << res->body;
      answer = res->body;
    } else {
      auto [status, body] = service->send_json("PUT", "/api/kits/1?populate=kitItems,status,location",
                                               {{"data", kiosk::Json::parse(c.data)}}, user());
      ASSERT_EQ(status, 200) << c.label << body.dump();
      answer = body.dump();
    }
    auto after = kit(1, "populate=kitItems,status,location");
    // The update's own answer must equal a read made afterwards with the same populate list.
    EXPECT_EQ(kiosk::Json::parse(answer)["data"], after) << c.label;
    // The stamps are compared as text, which follows time as long as they share one fixed-width
    // format.
    EXPECT_GT(after["updatedAt"].get<std::string>(), before["updatedAt"].get<std::string>()) << c.label;
    EXPECT_EQ(after["createdAt"], before["createdAt"]) << c.label;
    // With the one field that may change removed from both sides, the rest of the record is
    // compared whole, including its populated relations.
    after.erase("updatedAt");
    before.erase("updatedAt");
    EXPECT_EQ(after, before) << c.label;
  }
}

// A surgery's kits are set from the surgery, and a kit's items from the kit, although each item
// belongs to a single kit.
TEST_F(RecordWrites, ToManyRelationsAreWrittenFromEitherSide) {
  auto [s1, surgery] =
      service->send_json("PUT", "/api/surgeries/1?populate=kits", {{"data", {{"kits", {2, "1"}}}}}, user());
  ASSERT_EQ(s1, 200) << surgery.dump();
  // The kits come back in the order they were given, 2 before 1, not in id order. One id was a
  // number and the other text.
  EXPECT_EQ(content_test::ids_of(surgery["data"]["kits"]), (std::vector<std::int64_t>{2, 1}));
  EXPECT_EQ(surgery["data"]["kitsCount"], 2);
  auto [s2, kit_reply] =
      service->send_json("PUT", "/api/kits/2?populate=kitItems", {{"data", {{"kitItems", {1}}}}}, user());
  ASSERT_EQ(s2, 200);
  EXPECT_EQ(content_test::ids_of(kit_reply["data"]["kitItems"]), (std::vector<std::int64_t>{1}));
  // Kit 1 had two items. Giving item 1 to kit 2 takes it away from kit 1, so its count falls to 1
  // without kit 1 being written.
  EXPECT_EQ(kit(1)["itemsCount"], 1);  // item 1 moved from kit 1
}

// The answer to a delete is the record as it was, with the requested relations filled in, although
// a read straight after gives 404.
TEST_F(RecordWrites, DeleteAnswersTheRecordAndKeepsItsItemsAndLogs) {
  auto [status, body] = service->send_json("DELETE", "/api/kits/1?populate=status", nullptr, user());
  ASSERT_EQ(status, 200);
  EXPECT_EQ(body["data"]["name"], "Kit Laparoscopia");
  EXPECT_EQ(body["data"]["status"]["id"], 1);
  EXPECT_EQ(service->get("/api/kits/1").first, 404);
  // Items and log entries outlive their kit with the relation set to null, and the surgery's list
  // simply loses it.
  auto items = service->get("/api/kit-items?filters[id][$in][0]=1&filters[id][$in][1]=2&populate=kit").second;
  ASSERT_EQ(items["data"].size(), 2u);
  for (const auto& item : items["data"]) EXPECT_TRUE(item["kit"].is_null());
  auto log = service->get("/api/kit-logs/1?populate=kit").second;
  EXPECT_TRUE(log["data"]["kit"].is_null());
  auto surgery = service->get("/api/surgeries/1?populate=kits").second;
  EXPECT_TRUE(surgery["data"]["kits"].empty());
}

// The entry names its relations by text ids and carries free-form JSON in newData, which must come
// back with its structure intact.
TEST_F(RecordWrites, KitLogPostedAsJsonReadsBackPopulated) {
  kiosk::Json entry = {{"data",
                        {{"kit", "1"},
                         {"kitLogType", "5"},
                         {"newData", {{"location", {{"id", 1}}}}},
                         {"notifyLocations", {1, 2, 3}},
                         {"oldData", nullptr},
                         {"user", "1"}}}};
  auto [status, body] = service->send_json("POST", "/api/kit-logs", entry, user());
  ASSERT_EQ(status, 200) << body.dump();
  // Filtering notifyLocations for 2 has to match one element of the stored list 1, 2, 3. Together
  // with the type and kit conditions this must single out the new entry from the seed's.
  auto list = service
                  ->get(
                      "/api/kit-logs?populate=kit,location,kitLogType,user&filters[kit][$notNull]=true"
                      "&filters[notifyLocations][$eq]=2&filters[kitLogType][$in]=5&filters[kitLogType][$in]=4")
                  .second;
  ASSERT_EQ(list["data"].size(), 1u) << list.dump();
  const auto& got = list["data"][0];
  EXPECT_EQ(got["kitLogType"]["code"], "location");
  EXPECT_EQ(got["user"]["name"], "Ana Estoque");
  // Populating a user must not bring the password along.
  EXPECT_FALSE(got["user"].contains("password"));
  EXPECT_EQ(got["newData"]["location"]["id"], 1);
  EXPECT_TRUE(got["oldData"].is_null());
  EXPECT_TRUE(got["createdAt"].is_string());
}

// Some rows pair a valid name with a field that is refused. If fields were stored one by one as
// they were checked, the name x would remain and the final comparison would show it.
TEST_F(RecordWrites, BadInputIsRefusedAndNothingChanges) {
  struct Case {
    const char* what;
    std::string method, path, content_type, body;
    int status;
  };
  const std::vector<Case> cases = {
      {"malformed JSON", "PUT", "/api/kits/1", "application/json", R"({"data":{"name":)", 400},
      {"JSON without data", "PUT", "/api/kits/1", "application/json", R"({"name":"x"})", 400},
      {"wrong type for a text", "PUT", "/api/kits/1", "application/json", R"({"data":{"name":5}})", 400},
      {"wrong type for a number", "PUT", "/api/kits/1", "application/json",
       R"({"data":{"name":"x","finalWeight":"heavy"}})", 400},
      {"wrong type for a flag", "PUT", "/api/kits/1", "application/json", R"({"data":{"hasWeightDivergence":"yes"}})",
       400},
      {"bad date", "PUT", "/api/surgeries/1", "application/json", R"({"data":{"startDate":"tomorrow"}})", 400},
      {"missing related record", "PUT", "/api/kits/1", "application/json", R"({"data":{"name":"x","status":999}})",
       400},
      {"relation as a word", "PUT", "/api/kits/1", "application/json", R"({"data":{"status":"one"}})", 400},
      {"to-many not a list", "PUT", "/api/surgeries/1", "application/json", R"({"data":{"kits":3}})", 400},
      {"update of a missing record", "PUT", "/api/kits/999", "application/json", R"({"data":{"name":"x"}})", 404},
      {"unknown collection", "POST", "/api/nothing", "application/json", R"({"data":{}})", 404},
      {"users are not writable", "POST", "/api/users", "application/json", R"({"data":{"username":"x"}})", 403},
  };
  // Relations are included in the snapshots, so a link changed by a refused write is seen as well.
  // The records' updatedAt is part of the comparison too, so even a bare stamp counts as a change.
  auto kits_before = service->get("/api/kits?populate=*").second["data"];
  auto surgeries_before = service->get("/api/surgeries?populate=*").second["data"];
  auto c = service->client();
  for (const auto& tc : cases) {
    auto res = tc.method == "PUT" ? c.Put(tc.path.c_str(), user(), tc.body, tc.content_type.c_str())
                                  : c.Post(tc.path.c_str(), user(), tc.body, tc.content_type.c_str());
    ASSERT_TRUE(res) << tc.what;
    EXPECT_EQ(res->status, tc.status) << tc.what << ": " << res->body;
    // Parsing is told not to throw, so a body that is not JSON becomes a failed check with its
    // text printed. The object test comes first in the condition and guards the lookups after it.
    auto body = kiosk::Json::parse(res->body, nullptr, false);
    EXPECT_TRUE(body.is_object() && body["data"].is_null() && body["error"]["status"] == tc.status)
        << tc.what << ": " << res->body;
  }
  // Multipart variants: a broken data part, a file for a non-media field.
  auto broken = multipart("PUT", "/api/kits/1", {{"data", "{not json", "", ""}});
  EXPECT_EQ(broken->status, 400);
  // The picture is valid here. It is refused because name is a text field and cannot hold a file.
  auto not_media = multipart("PUT", "/api/kits/1",
                             {{"files.name", picture(10, 10, "png"), "x", "image/png"}, {"data", "{}", "", ""}});
  EXPECT_EQ(not_media->status, 400);
  EXPECT_EQ(service->get("/api/kits?populate=*").second["data"], kits_before);
  EXPECT_EQ(service->get("/api/surgeries?populate=*").second["data"], surgeries_before);
}

// The body is 21 MiB of the letter x, which is not an image either. The expected 413 therefore
// shows that size decides the answer, not the content.
TEST_F(RecordWrites, OversizedUploadIsRefusedWith413) {
  std::string big(21u * 1024u * 1024u, 'x');
  auto res = multipart("PUT", "/api/kits/1", {{"files.photo", big, "big", "image/png"}, {"data", "{}", "", ""}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 413);
  EXPECT_EQ(kiosk::Json::parse(res->body, nullptr, false)["error"]["status"], 413) << res->body;
  EXPECT_FALSE(kit(1, "populate=photo")["photo"].is_null());  // seed photo kept
}

// The value would close a quoted string and add a statement if it were pasted into SQL. It must
// read back letter for letter.
TEST_F(RecordWrites, SqlInValuesIsStoredAsText) {
  std::string sneaky = "x'); DROP TABLE kits; --";
  auto [status, body] = service->send_json("PUT", "/api/kits/2", {{"data", {{"name", sneaky}}}}, user());
  ASSERT_EQ(status, 200);
  EXPECT_EQ(kit(2)["name"], sneaky);
  // A page size of 0 returns only the count, enough to show that the table and both seed kits are
  // still there.
  EXPECT_EQ(service->get("/api/kits?pagination[pageSize]=0").second["meta"]["pagination"]["total"], 2);
}

TEST_F(RecordWrites, MediaPathsCannotLeaveTheMediaDirectory) {
  auto c = service->client();
  // The paths cover encoded slashes, encoded and plain parent steps, a hidden name and a name with
  // a slash inside. The database file named in one of them lies beside the media folder.
  for (const std::string path : {"/uploads/..%2F..%2Fetc%2Fpasswd", "/uploads/%2e%2e", "/uploads/../content.db",
                                 "/uploads/.hidden", "/uploads/a%2Fb"}) {
    auto res = c.Get(path.c_str());
    ASSERT_TRUE(res) << path;
    EXPECT_GE(res->status, 400) << path;
    // A refusal has to be a client error, so a path that makes the service itself fail does not
    // pass.
    EXPECT_LT(res->status, 500) << path;
    EXPECT_EQ(res->body.find("root:"), std::string::npos) << path;
  }
  // An ordinary name that does not exist gives exactly 404.
  EXPECT_EQ(c.Get("/uploads/nothing.png")->status, 404);
}

// The configuration is addressed without an id for reading and for writing. Setting one value must
// leave the other as it was, as with updates of ordinary records.
TEST_F(RecordWrites, ConfigIsOneRecordReadAndUpdated) {
  auto [s1, before] = service->get("/api/config");
  ASSERT_EQ(s1, 200);
  EXPECT_EQ(before["data"]["kit_hours_availability"], 2);
  auto [s2, after] = service->send_json("PUT", "/api/config", {{"data", {{"schedule_minimum_interval", 45}}}}, user());
  ASSERT_EQ(s2, 200) << after.dump();
  EXPECT_EQ(service->get("/api/config").second["data"]["schedule_minimum_interval"], 45);
  EXPECT_EQ(service->get("/api/config").second["data"]["kit_hours_availability"], 2);
}

}  // namespace
