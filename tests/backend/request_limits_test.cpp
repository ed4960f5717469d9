// Requests past the service's limits (JSON nesting, populate, sort and filter
// terms, query keys, text size, picture size) are answered 400 with a message
// naming the limit, nothing is stored, and the service answers the next
// ordinary request.
#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <vector>

#include "image_fixtures.hpp"
#include "json_input.hpp"
#include "request_limits.hpp"
#include "shared_service.hpp"

using content_test::picture;
using content_test::ServiceProcess;

namespace {

// `depth` arrays inside one another around a number, as raw text: the test never builds the value itself.
std::string nested_arrays(int depth) {
  // A depth of 2 gives "[[1]]". Depth counts the arrays alone, so a field holding this text is
  // exactly `depth` levels deep.
  return std::string(depth, '[') + "1" + std::string(depth, ']');
}

// Keys go with raw brackets, values percent-encoded where they need it.
std::string or_nested(int levels) {
  // Each level adds two brackets and the ending adds two more: or_nested(2) is
  // filters[$or][0][$or][0][id][$eq]=1, six brackets.
  std::string key = "filters";
  for (int i = 0; i < levels; ++i) key += "[$or][0]";
  return key + "[id][$eq]=1";
}

// Glue goes between items and not after the last: ("id", 3, ",") gives "id,id,id", and zero times
// gives an empty text.
std::string repeat_text(const std::string& item, int times, const std::string& glue) {
  std::string out;
  for (int i = 0; i < times; ++i) out += (i ? glue : "") + item;
  return out;
}

// Conditions on distinct fields: filters[id][$ne]=-1&filters[name][$ne]=...
std::string filter_conditions(int count) {
  std::string out;
  // The index under $and keeps the keys apart, and each key carries a single comparison, so count
  // is the number of conditions. Two give
  // filters[$and][0][id][$ne]=-1&filters[$and][1][id][$ne]=-2.
  for (int i = 0; i < count; ++i)
    out += (i ? "&" : "") + std::string("filters[$and][") + std::to_string(i) + "][id][$ne]=-" + std::to_string(i + 1);
  return out;
}

// An item has a kit and a kit has items, so alternating the two relations yields a valid path of
// any length. Three levels give kitItems.kit.kitItems.
std::string populate_chain(int levels) {
  std::vector<std::string> steps;
  for (int i = 0; i < levels; ++i) steps.push_back(i % 2 == 0 ? "kitItems" : "kit");
  std::string out;
  for (std::size_t i = 0; i < steps.size(); ++i) out += (i ? "." : "") + steps[i];
  return out;
}

// CRC-32 as PNG uses it, worked out bit by bit. The term 0u - (crc & 1u) is all ones when the low
// bit is set and zero otherwise, so the polynomial is applied without a branch.
std::uint32_t png_crc(const unsigned char* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Overwrites four bytes in place, high byte first as PNG stores its integers: 20000 is 0x4E20 and
// becomes 00 00 4E 20. The text must already reach at + 4 bytes.
void put_u32(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

// A small real PNG whose header claims width x height: what an image bomb looks like before it is decoded.
std::string png_claiming(std::uint32_t width, std::uint32_t height) {
  std::string png = picture(8, 8, "png");
  put_u32(png, 16, width);  // signature 8, chunk length 4, "IHDR" 4
  put_u32(png, 20, height);
  // The checksum covers the chunk's type and data, 4 + 13 = 17 bytes from offset 12, and lies
  // right after them at 29. It has to be computed after both sizes are written, or a reader could
  // reject the file as corrupt and the size limit would go untested.
  put_u32(png, 29, png_crc(reinterpret_cast<const unsigned char*>(png.data()) + 12, 17));
  return png;
}

// The same for a baseline JPEG: its frame header holds height then width.
std::string jpeg_claiming(std::uint16_t width, std::uint16_t height) {
  std::string jpeg = picture(8, 8, "jpeg");
  // Finds the first FF C0 marker. Two length bytes and one precision byte follow it, which puts
  // the height at i + 5 and the width at i + 7. The bound i + 9 < size keeps the last write, at i
  // + 8, inside the text.
  for (std::size_t i = 0; i + 9 < jpeg.size(); ++i)
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF && static_cast<unsigned char>(jpeg[i + 1]) == 0xC0) {
      jpeg[i + 5] = static_cast<char>(height >> 8);
      jpeg[i + 6] = static_cast<char>(height & 0xFF);
      jpeg[i + 7] = static_cast<char>(width >> 8);
      jpeg[i + 8] = static_cast<char>(width & 0xFF);
      break;
    }
  return jpeg;
}

// Gives each test the seeded state and a signed-in user, with helpers that check both halves of a
// refusal: the reply itself, and that the service goes on answering with its data unchanged.
class RequestLimits : public content_test::SharedService {
 protected:
  void SetUp() override {
    // The reset comes before the login so that the token is issued against the restored data.
    service->reset();
    token = service->login("estoque", "estoque-senha");
    ASSERT_FALSE(token.empty());
  }

  // Sends the text as it stands, so a body can be nested at will without the test building the
  // value. The result is empty when no answer came, so callers check it first.
  httplib::Result post_raw(const std::string& path, const std::string& body) const {
    auto c = service->client();
    return c.Post(path.c_str(), ServiceProcess::bearer(token), body, "application/json");
  }

  // The service still reads a kit, and kit 1 is as the seed left it.
  void expect_still_answers(const std::string& what) const {
    // With no answer the status is 0, so a service that has died fails here. A reply beyond the
    // JSON limit comes back as a discarded value and fails the object check.
    auto [status, body] = service->get("/api/kits/1");
    ASSERT_EQ(status, 200) << "after " << what;
    ASSERT_TRUE(body.is_object() && body["data"].is_object()) << "after " << what << ": no JSON within the limit";
    EXPECT_EQ(body["data"]["name"], "Kit Laparoscopia") << "after " << what;
    EXPECT_EQ(body["data"]["initialWeightMeasures"], kiosk::Json::parse("[2.49, 2.5, 2.51]")) << "after " << what;
  }

  // The body is taken as text; callers that hold a parsed reply dump it again. An ASSERT inside
  // ends this helper alone, and the calling test goes on.
  static void expect_refusal(int status, const std::string& body, const std::string& words, const std::string& what) {
    EXPECT_EQ(status, 400) << what << " -> " << body.substr(0, 300);
    const auto parsed = content_test::reply_json(body);
    ASSERT_TRUE(parsed.is_object()) << what;
    const std::string message = parsed["error"].value("message", "");
    EXPECT_NE(message.find(words), std::string::npos) << what << ": \"" << message << "\" lacks \"" << words << "\"";
    EXPECT_LT(message.size(), 300u) << what;
    for (const char* sql : {"SELECT", "FROM ", "WHERE", "sqlite"})
      EXPECT_EQ(message.find(sql), std::string::npos) << what << " shows SQL: " << message;
  }

  std::string token;
};

TEST_F(RequestLimits, JsonNestedPastTheLimitIsRefusedInEveryBodyAndPart) {
  const std::string deep_field = "{\"data\":{\"initialWeightMeasures\":" + nested_arrays(48'000) + "}}";
  // One level past the field's limit of 32 is 33, and the two objects around it make 35, well
  // within the 64 allowed for the whole body. The body is therefore parsed, and the field's own
  // check has to answer.
  const std::string field_past_its_limit =
      "{\"data\":{\"initialWeightMeasures\":" + nested_arrays(content::kMaxJsonFieldDepth + 1) + "}}";
  struct Case {
    const char* what;
    std::string method, path, body;
    std::string words;
  };
  // The expected texts spell the limits out as 64 and 32 while one input is built from a constant,
  // so a changed constant needs its text changed here as well.
  const Case cases[] = {
      {"a create 100,000 deep", "POST", "/api/kits",
       "{\"data\":{\"name\":\"Fundo\",\"initialWeightMeasures\":" + nested_arrays(100'000) + "}}", "64 levels"},
      {"a stored field 48,000 deep", "PUT", "/api/kits/1", deep_field, "64 levels"},
      {"a field one level past its own limit", "PUT", "/api/kits/1", field_past_its_limit,
       "initialWeightMeasures is nested deeper than 32 levels"},
      {"an object nest", "POST", "/api/kits", repeat_text("{\"a\":", 100, "") + "1" + std::string(100, '}'),
       "64 levels"},
      {"a face login 100,000 deep", "POST", "/api/face-auth",
       "{\"descriptor\":" + nested_arrays(100'000) + ",\"location\":3}", "64 levels"},
      {"a password login", "POST", "/api/auth/local", "{\"identifier\":" + nested_arrays(200) + "}", "64 levels"},
      {"the configuration", "PUT", "/api/config", "{\"data\":" + nested_arrays(1000) + "}", "64 levels"},
  };
  for (const auto& c : cases) {
    auto cl = service->client();
    auto res = c.method == "POST" ? cl.Post(c.path.c_str(), ServiceProcess::bearer(token), c.body, "application/json")
                                  : cl.Put(c.path.c_str(), ServiceProcess::bearer(token), c.body, "application/json");
    ASSERT_TRUE(res) << c.what << ": no answer";
    expect_refusal(res->status, res->body, c.words, c.what);
    expect_still_answers(c.what);
  }
  // The multipart form's data part is read the same way.
  auto cl = service->client();
  // In a form the data part holds the fields directly, without the outer "data" object of a JSON
  // body.
  auto res = cl.Put(
      "/api/kits/1", ServiceProcess::bearer(token),
      httplib::MultipartFormDataItems{{"data", "{\"initialWeightMeasures\":" + nested_arrays(48'000) + "}", "", ""}});
  ASSERT_TRUE(res);
  expect_refusal(res->status, res->body, "64 levels", "a multipart data part");
  expect_still_answers("a multipart data part");
  auto [status, kits] = service->get("/api/kits");
  // The seed has two kits, so the refused creates above added none.
  EXPECT_EQ(kits["meta"]["pagination"]["total"], 2) << "a refused create stored a kit";
}

TEST_F(RequestLimits, AFieldAtItsLimitIsStoredAndEveryReplyAroundItStaysWithinTheJsonLimit) {
  const std::string field = nested_arrays(content::kMaxJsonFieldDepth);
  // The item is attached to kit 1 so that a populate through that kit reaches the deep field.
  auto res = post_raw("/api/kit-items", "{\"data\":{\"name\":\"Pinça\",\"kit\":1,\"weightMeasures\":" + field + "}}");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body.substr(0, 300);
  const std::int64_t item = content_test::reply_json(res->body)["data"]["id"];
  auto [status, read] = service->get("/api/kit-items/" + std::to_string(item));
  ASSERT_EQ(status, 200);
  EXPECT_EQ(read["data"]["weightMeasures"], kiosk::Json::parse(field));
  // The deepest populate the service allows, ending at that item: a peer that reads replies with the same
  // JSON limit as the service must be able to read this one.
  const std::string deepest = "kits." + populate_chain(content::kMaxPopulateDepth - 1);
  auto [list_status, list] = service->get("/api/surgeries?populate=" + deepest);
  ASSERT_EQ(list_status, 200) << list.dump().substr(0, 300);
  const auto kits = list["data"][0]["kits"];
  ASSERT_FALSE(kits.empty());
  // With limits of 6 and 32, the way down to the field passes 13 objects and arrays, from the
  // reply itself to the last item. 13 + 32 = 45 is just above the lower bound of 32 + 12 = 44,
  // which shows that the deep field really is at the end of the path.
  EXPECT_GT(content::json_depth(list), content::kMaxJsonFieldDepth + 2 * content::kMaxPopulateDepth);
  EXPECT_LE(content::json_depth(list), content::kMaxJsonDepth);
}

TEST_F(RequestLimits, QueriesPastALimitOrThatThePageNeverSendsAreInvalidParameters) {
  struct Case {
    const char* what;
    std::string query;
    int status;
    std::string words;  // in the message of a refusal
  };
  // [$or][0] pairs, then [id][$eq]: exactly as many brackets as a key may have, and one more.
  const std::string deepest_or = or_nested((content::kMaxQueryKeyDepth - 2) / 2);
  const std::string past_the_limit = "filters[$not]" + deepest_or.substr(std::string("filters").size());
  std::string deepest_not = "filters";
  for (int i = 0; i < content::kMaxQueryKeyDepth - 1; ++i) deepest_not += "[$not]";
  deepest_not += "[id]=1";
  // Where a limit is tried at its value and one above it, a check that is off by one fails on one
  // side. The sort spread over two indexes has 6 + 6 = 12 terms, past 10 although neither index
  // is.
  const std::vector<Case> cases = {
      {"an index past any number", "filters[id][$in][99999999999999999999]=1", 400, "Invalid parameter"},
      {"a sort index past any number", "sort[99999999999999999999]=id", 400, "Invalid parameter"},
      {"a negative-looking index", "sort[-1]=id", 400, "Invalid parameter"},
      {"$or nested 100 deep", or_nested(100), 400, "Invalid parameter"},
      {"a key one bracket past the limit", past_the_limit, 400, "10 brackets"},
      {"$or nested as deep as a key may go", deepest_or, 200, ""},
      {"$not nested as deep as a key may go", deepest_not, 200, ""},
      {"relations nested 40 deep", "filters" + repeat_text("[kitItems][kit]", 20, "") + "[id]=1", 400, "10 brackets"},
      {"a key that is not text", "filters[%FF%FE]=1", 400, "Invalid parameter"},
      {"a value that is not text", "filters[name][$containsi]=%FF%FE", 200, ""},
      {"filter conditions at the limit", filter_conditions(content::kMaxFilterConditions), 200, ""},
      {"one filter condition past the limit", filter_conditions(content::kMaxFilterConditions + 1), 400,
       "at most 20 conditions"},
      {"sort terms at the limit", "sort=" + repeat_text("name:asc", content::kMaxSortTerms, ","), 200, ""},
      {"one sort term past the limit", "sort=" + repeat_text("name:asc", content::kMaxSortTerms + 1, ","), 400,
       "at most 10 terms"},
      {"sort terms spread over indexes",
       "sort[0]=" + repeat_text("id", 6, ",") + "&sort[1]=" + repeat_text("name", 6, ","), 400, "at most 10 terms"},
      {"populate as deep as allowed", "populate=" + populate_chain(content::kMaxPopulateDepth), 200, ""},
      {"populate one level deeper", "populate=" + populate_chain(content::kMaxPopulateDepth + 1), 400, "6 levels"},
      {"populate 18 levels deep", "populate=" + populate_chain(18), 400, "6 levels"},
      {"populate nested through its object form",
       "populate" + repeat_text("[kitItems][populate][kit][populate]", 4, "") + "=kitItems", 400, "Invalid parameter"},
  };
  for (const auto& c : cases) {
    auto cl = service->client();
    // The client does not encode the URL, so %FF%FE and the brackets reach the service as written
    // here.
    auto res = cl.Get(("/api/kits?" + c.query).c_str(), service->key());
    ASSERT_TRUE(res) << c.what << ": no answer";
    if (c.status == 200) {
      EXPECT_EQ(res->status, 200) << c.what << " -> " << res->body.substr(0, 300);
    } else {
      expect_refusal(res->status, res->body, c.words, c.what);
    }
    expect_still_answers(c.what);
  }
}

TEST_F(RequestLimits, APopulatePathThatMultipliesItsRecordsIsRefused) {
  // One kit of 50 items: kitItems.kit.kitItems.kit.kitItems answers 50 x 50 x 50 item copies.
  for (int i = 0; i < 50; ++i) {
    // Kit 2 already has one item from the seed, so these fifty bring it to 51.
    auto [status, body] =
        service->send_json("POST", "/api/kit-items", {{"data", {{"name", "Item " + std::to_string(i)}, {"kit", 2}}}},
                           ServiceProcess::bearer(token));
    ASSERT_EQ(status, 200) << body.dump();
  }
  // The levels hold 51, 51, 2601, 2601 and 132651 records, so the cap of 100000 is passed at the
  // last step.
  auto [refused, body] = service->get("/api/kits/2?populate=kitItems.kit.kitItems.kit.kitItems");
  expect_refusal(refused, body.dump(), "100000 related records", "a multiplying populate");
  expect_still_answers("a multiplying populate");
  // One turn less is fine: 51 x 51 copies.
  auto [status, fine] = service->get("/api/kits/2?populate=kitItems.kit.kitItems");
  ASSERT_EQ(status, 200);
  EXPECT_EQ(fine["data"]["kitItems"].size(), 51u);
  // The kit inside an item lists all 51 again: nested copies are given in full, not cut short at a
  // record already seen.
  EXPECT_EQ(fine["data"]["kitItems"][0]["kit"]["kitItems"].size(), 51u);
}

// Few records, each at its largest text: the copies a populate makes stay under the
// record cap but not under the answer's byte budget, which refuses them as they are read.
TEST_F(RequestLimits, AnAnswerPastItsByteBudgetIsRefusedAndASmallerOneIsAnswered) {
  // Two fields of 65536 bytes give 128 KiB of text in one item.
  const std::string text(content::kMaxTextBytes, 'x');
  // With the seeded item kit 2 ends up with 31. Even 31 x 31 x 31 = 29791 copies are fewer than
  // the record cap of 100000.
  for (int i = 0; i < 30; ++i) {
    auto [status, body] = service->send_json(
        "POST", "/api/kit-items",
        {{"data", {{"name", "Item " + std::to_string(i)}, {"kit", 2}, {"description", text}, {"supplier", text}}}},
        ServiceProcess::bearer(token));
    ASSERT_EQ(status, 200) << body.dump().substr(0, 300);
  }
  struct Case {
    const char* what;
    std::string query;
  };
  // 31 x 31 copies of 128 KiB each: about 120 MiB; 31 x 31 x 31 would be 3.7 GiB.
  const Case cases[] = {
      {"a populate that copies large records", "/api/kits/2?populate=kitItems.kit.kitItems"},
      {"one that copies them a level further", "/api/kits?populate=kitItems.kit.kitItems.kit.kitItems"},
  };
  for (const auto& c : cases) {
    auto cl = service->client();
    auto res = cl.Get(c.query, service->key());
    ASSERT_TRUE(res) << c.what;
    ASSERT_EQ(res->status, 400) << c.what;  // a service without the budget answers the first one whole
    expect_refusal(res->status, res->body, "larger than 33554432 bytes", c.what);
    expect_still_answers(c.what);
  }
  // The same records one level deep: 31 of them, about 4 MiB.
  auto [status, fine] = service->get("/api/kits/2?populate=kitItems");
  ASSERT_EQ(status, 200);
  EXPECT_EQ(fine["data"]["kitItems"].size(), 31u);
}

TEST_F(RequestLimits, AFieldPastItsSizeIsRefusedAndOneAtItsSizeIsStored) {
  struct Case {
    const char* what;
    std::string collection, field;
    // Both are text values here. For the JSON field, 1048574 characters and two quotes make
    // exactly 1048576 bytes, and one more character passes the limit.
    kiosk::Json at_limit, past_limit;
    std::string words;
  };
  // A JSON field is measured as stored: a text value there carries its two quotes.
  const Case cases[] = {
      {"a text field", "kits", "description", std::string(content::kMaxTextBytes, 'a'),
       std::string(content::kMaxTextBytes + 1, 'a'), "description is longer than 65536 bytes"},
      {"a JSON field", "surgeries", "medicalTeam", std::string(content::kMaxJsonFieldBytes - 2, 'a'),
       std::string(content::kMaxJsonFieldBytes - 1, 'a'), "medicalTeam is longer than 1048576 bytes"},
  };
  for (const auto& c : cases) {
    const auto path = "/api/" + c.collection;
    auto [stored, body] = service->send_json("POST", path, {{"data", {{"kit", 1}, {c.field, c.at_limit}}}},
                                             ServiceProcess::bearer(token));
    ASSERT_EQ(stored, 200) << c.what << ": " << body.dump().substr(0, 300);
    const auto id = body["data"]["id"].get<std::int64_t>();
    // Reading the value back proves that it was stored whole, not cut to size.
    EXPECT_EQ(service->get(path + "/" + std::to_string(id)).second["data"][c.field], c.at_limit) << c.what;
    for (const std::string method : {"POST", "PUT"}) {
      const auto target = method == "POST" ? path : path + "/" + std::to_string(id);
      auto [status, refused] =
          service->send_json(method, target, {{"data", {{c.field, c.past_limit}}}}, ServiceProcess::bearer(token));
      expect_refusal(status, refused.dump(), c.words, std::string(c.what) + " in a " + method);
      expect_still_answers(c.what);
    }
    EXPECT_EQ(service->get(path + "/" + std::to_string(id)).second["data"][c.field], c.at_limit)
        << c.what << ": a refused update changed the record";
    // The seed has two kits and one surgery, and the accepted create adds one: 3 and 2.
    EXPECT_EQ(service->get(path + "?pagination[pageSize]=0").second["meta"]["pagination"]["total"],
              c.collection == "kits" ? 3 : 2)
        << c.what << ": a refused create stored a record";
  }
}

TEST_F(RequestLimits, APictureTooLargeToDecodeIsRefusedBeforeItIsDecoded) {
  // Counted before the first upload and compared after the last refused one. The count does not
  // look into subdirectories.
  const auto files_before = std::distance(std::filesystem::directory_iterator(service->dir() / "media"),
                                          std::filesystem::directory_iterator());
  struct Case {
    const char* what;
    std::string bytes, type;
  };
  // The limit of 16777216 pixels is 4096 x 4096, and one more row gives 16781312. The files really
  // hold 8 x 8 pictures, so a reply naming the limit must rest on the size in the header.
  const Case cases[] = {
      {"a PNG claiming 20000x20000", png_claiming(20000, 20000), "image/png"},
      {"a PNG one pixel row past the limit", png_claiming(4096, 4097), "image/png"},
      {"a JPEG claiming 20000x20000", jpeg_claiming(20000, 20000), "image/jpeg"},
  };
  for (const auto& c : cases) {
    auto cl = service->client();
    auto res = cl.Post("/api/kits", ServiceProcess::bearer(token),
                       httplib::MultipartFormDataItems{{"files.photo", c.bytes, "foto.png", c.type},
                                                       {"data", R"({"name":"Bomba"})", "", ""}});
    ASSERT_TRUE(res) << c.what;
    expect_refusal(res->status, res->body, "16777216 pixels", c.what);
    expect_still_answers(c.what);
  }
  // Six at once, as the attack sent them: each refused, the service still up.
  std::vector<std::future<int>> uploads;
  for (int i = 0; i < 6; ++i)
    uploads.push_back(std::async(std::launch::async, [this] {
      auto cl = service->client();
      auto res =
          cl.Post("/api/kits", ServiceProcess::bearer(token),
                  httplib::MultipartFormDataItems{{"files.photo", png_claiming(20000, 20000), "f.png", "image/png"},
                                                  {"data", R"({"name":"Bomba"})", "", ""}});
      // No answer becomes 0, so a dropped connection shows as a mismatch with 400 below.
      return res ? res->status : 0;
    }));
  // get() waits for its upload, so all six have finished before the service and the directory are
  // checked.
  for (auto& u : uploads) EXPECT_EQ(u.get(), 400);
  expect_still_answers("six uploads at once");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(service->dir() / "media"),
                          std::filesystem::directory_iterator()),
            files_before)
      << "a refused upload left a file";
  // A photo of the kiosk camera's size is still taken with both reduced copies.
  auto cl = service->client();
  // 1152 x 648 is 746496 pixels, far below the limit. populate=photo makes the reply carry the
  // width and formats read below.
  auto res =
      cl.Post("/api/kits?populate=photo", ServiceProcess::bearer(token),
              httplib::MultipartFormDataItems{{"files.photo", picture(1152, 648, "png"), "foto.png", "image/png"},
                                              {"data", R"({"name":"Foto"})", "", ""}});
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  const auto photo = content_test::reply_json(res->body)["data"]["photo"];
  EXPECT_EQ(photo["width"], 1152);
  EXPECT_TRUE(photo["formats"].contains("small"));
  EXPECT_TRUE(photo["formats"].contains("thumbnail"));
}

}  // namespace
