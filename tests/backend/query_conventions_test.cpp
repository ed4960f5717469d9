// The query conventions, as a table of queries against a small set of kits
// and surgeries added to the test seed.
#include <gtest/gtest.h>

#include "shared_service.hpp"

using content_test::ids_of;
using content_test::ServiceProcess;

namespace {

// Starts the service once for the suite, adds four kits and three surgeries to its seed, and then
// only reads, so the tests share one unchanging set of records and can run in any order. The tests
// send hand-written query strings and compare ids, page counts, error messages or populated fields
// with values worked out from those records. Ids are not returned to the tests. They follow from
// the order of creation after the seed's own, so a new, removed or moved record shifts the
// expected answers below it. The token is needed for the creating requests, not passed with the
// reads.
class QueryConventions : public content_test::SharedService {
 protected:
  // The base set-up must run first because it provides the service used here. When that is not
  // ready, nothing is logged in or created. The login comes before the loops because create()
  // sends the token with every request.
  static void SetUpTestSuite() {
    SharedService::SetUpTestSuite();
    if (!service->ready()) return;
    token = service->login("estoque", "estoque-senha");
    ASSERT_FALSE(token.empty());
    // Seed kits 1 (Stock, status 1, 4.2) and 2 (Cleaning, status 8, 5.5), then:
    const kiosk::Json kits[] = {
        {{"name", "Alfa 100%"},
         {"barcode", "ABC_1"},
         {"status", 1},
         {"location", 3},
         {"hasWeightDivergence", true},
         {"finalWeight", 5}},  // 3
        {{"name", "alfa beta"},
         {"barcode", "abc-2"},
         {"status", "7"},
         {"location", 4},
         {"hasWeightDivergence", false},
         {"finalWeight", 2.5}},                                 // 4
        {{"name", "Gama"}, {"barcode", "X"}, {"location", 5}},  // 5
        {{"name", "Ágata"},
         {"barcode", "AXC1"},
         {"status", 1},
         {"location", 1},
         {"hasWeightDivergence", false},
         {"finalWeight", 1}},  // 6
    };
    // Kits go in before surgeries, because surgery A refers to kits 3 and 4 by the ids they get
    // here. The values are picked to differ in one respect at a time: barcodes ABC_1 and AXC1 tell
    // a literal underscore from a wildcard, and Gama has neither status nor weight, for the null
    // cases.
    for (const auto& kit : kits) create("kits", kit);
    const kiosk::Json surgeries[] = {
        {{"name", "A"}, {"startDate", "2030-01-01T10:00:00.000Z"}, {"kits", {3, 4}}},  // 2
        {{"name", "B"}, {"startDate", "2030-01-01T23:30:00-03:00"}, {"kits", {"1"}}},  // 3
        {{"name", "C"}},                                                               // 4
    };
    // A holds kits 3 and 4, B holds kit 1 with its id given as text, and C has no date and no
    // kits. B's start, 23:30 at -03:00, is 02:30 UTC on the next day, which the date cases depend
    // on.
    for (const auto& s : surgeries) create("surgeries", s);
  }
  // A failed assertion leaves only this function, so the calling loop goes on to the next record.
  // The body is printed because it carries the reason for the refusal.
  static void create(const std::string& collection, const kiosk::Json& data) {
    auto [status, body] =
        service->send_json("POST", "/api/" + collection, {{"data", data}}, ServiceProcess::bearer(token));
    ASSERT_EQ(status, 200) << body.dump();
  }
  // Static because the suite's set-up fills it before any test object exists, and create() reads
  // it from there.
  static std::string token;
};
std::string QueryConventions::token;

// One query and the ids it must answer. The label is printed on failure, since many paths look
// alike.
struct Case {
  const char* what;
  std::string path;
  std::vector<std::int64_t> ids;  // in answer order
};

// Repeats the same $in key for ids 1 to 150, far more values than there are kits. The trailing &
// lets the caller append another condition: with filters[id][$gte]=5 only kits 5 and 6 satisfy
// both.
std::string many_ids_in() {
  std::string q = "/api/kits?";
  for (int i = 1; i <= 150; ++i) q += "filters[id][$in]=" + std::to_string(i) + "&";
  return q;
}

// Rows without a sort key expect id order, so a row checks the order as well as the selection.
// Several rows differ from a neighbour in one detail only, such as letter case or encoding, and
// lose their point if that detail is changed.
TEST_F(QueryConventions, AnswersEachConventionWithTheMatchingRecords) {
  // Worked examples: weights are 4.2, 5.5, 5, 2.5, null and 1 for kits 1 to 6, so descending gives
  // 2, 3, 1, 4, 6, 5 and ascending puts the null first. Surgery A has kit 3 with status 1 and kit
  // 4 with status 7. Asking for id 3 and status 7 matches nothing, because both conditions must
  // hold for the same kit. In the $or row with a sibling, the groups give 1, 3, 6 and 5, and
  // location 3 narrows them to 1 and 3.
  const std::vector<Case> cases = {
      {"no keys: id order", "/api/kits", {1, 2, 3, 4, 5, 6}},
      {"$eq", "/api/kits?filters[name][$eq]=Gama", {5}},
      {"implicit equality", "/api/kits?filters[name]=Gama", {5}},
      {"percent-encoded key, + blank", "/api/kits?filters%5Bname%5D%5B%24eq%5D=alfa+beta", {4}},
      {"$eqi", "/api/kits?filters[name][$eqi]=ALFA%20BETA", {4}},
      {"$eqi folds accents", "/api/kits?filters[name][$eqi]=%C3%A1gata", {6}},
      {"$ne leaves nulls out too", "/api/kits?filters[status][$ne]=1", {2, 4}},
      {"$contains % is literal", "/api/kits?filters[name][$contains]=%25", {3}},
      {"$contains _ is literal", "/api/kits?filters[barcode][$contains]=_", {3}},
      {"$contains is case-sensitive", "/api/kits?filters[barcode][$contains]=abc", {4}},
      {"$containsi", "/api/kits?filters[barcode][$containsi]=abc", {3, 4}},
      {"$startsWith is case-sensitive", "/api/kits?filters[name][$startsWith]=alfa", {4}},
      {"$endsWith", "/api/kits?filters[barcode][$endsWith]=1", {1, 3, 6}},
      {"$endsWith is case-sensitive", "/api/kits?filters[name][$endsWith]=BETA", {}},
      {"$endsWith counts letters, not bytes", "/api/kits?filters[name][$endsWith]=%C3%81gata", {6}},
      {"$endsWith nothing", "/api/kits?filters[name][$endsWith]=", {1, 2, 3, 4, 5, 6}},
      {"$endsWith % is literal", "/api/kits?filters[name][$endsWith]=0%25", {3}},
      {"$endsWith longer than the value", "/api/kits?filters[barcode][$endsWith]=XX", {}},
      {"quote in a value is data", "/api/kits?filters[name][$eq]=x%27%20OR%20%271%27%3D%271", {}},
      {"$null on a relation", "/api/kits?filters[status][$null]=true", {5}},
      {"$notNull on a relation", "/api/kits?filters[status][$notNull]=true", {1, 2, 3, 4, 6}},
      {"relation [rel]=id", "/api/kits?filters[status]=1", {1, 3, 6}},
      {"relation [rel][$eq]", "/api/kits?filters[status][$eq]=1", {1, 3, 6}},
      {"relation [rel][id][$eq]", "/api/kits?filters[status][id][$eq]=1", {1, 3, 6}},
      {"$in indexed", "/api/kits?filters[status][$in][0]=7&filters[status][$in][1]=8", {2, 4}},
      {"$in repeated", "/api/kits?filters[status][$in]=7&filters[status][$in]=8", {2, 4}},
      {"$in without a small cap", many_ids_in() + "filters[id][$gte]=5", {5, 6}},
      {"$gte on decimals", "/api/kits?filters[finalWeight][$gte]=4.2", {1, 2, 3}},
      {"$lte on decimals, null never matches", "/api/kits?filters[finalWeight][$lte]=4.2", {1, 4, 6}},
      {"boolean true", "/api/kits?filters[hasWeightDivergence][$eq]=true", {3}},
      {"boolean false, flags start false", "/api/kits?filters[hasWeightDivergence][$eq]=false", {1, 2, 4, 5, 6}},
      {"$ne true takes unset flags", "/api/surgeries?filters[kitsReleased][$ne]=true", {1, 2, 3, 4}},
      {"$or groups", "/api/kits?filters[$or][0][name][$eq]=Gama&filters[$or][1][status][$eq]=7", {4, 5}},
      {"$or and a sibling condition",
       "/api/kits?filters[$or][0][status][$eq]=1&filters[$or][1][status][$null]=true&filters[location][$eq]=3",
       {1, 3}},
      {"encoded $or", "/api/kits?filters%5B%24or%5D%5B0%5D%5Bname%5D%5B%24containsi%5D=gama", {5}},
      {"nested relation path", "/api/kits?filters[location][department][id]=1", {4, 5}},
      {"nested flag path", "/api/kits?filters[location][module_role][is_surgery_room][$eq]=true", {5}},
      {"to-many nested path", "/api/departments?filters[locations][module_role][is_surgery_room][$eq]=true", {1}},
      {"to-many $null", "/api/departments?filters[locations][$null]=true", {2}},
      {"siblings on one related record (none)",
       "/api/surgeries?filters[kits][id][$eq]=3&filters[kits][status][$eq]=7",
       {}},
      {"siblings on one related record (one)",
       "/api/surgeries?filters[kits][id][$eq]=4&filters[kits][status][$eq]=7",
       {2}},
      {"inverse to-many", "/api/kits?filters[surgeries][name][$eq]=B", {1}},
      {"date alone is midnight UTC", "/api/surgeries?filters[startDate][$gte]=2030-01-02", {3}},
      {"offset compared as an instant",
       "/api/surgeries?filters[startDate][$lte]=2030-01-01T23:59:59-03:00&filters[startDate][$gte]=2030-01-01",
       {2, 3}},
      {"Z compared as an instant",
       "/api/"
       "surgeries?filters[startDate][$gte]=2030-01-01T10:00:00Z&filters[startDate][$lte]=2030-01-01T10:00:00.000%2B00:"
       "00",
       {2}},
      {"null date never matches", "/api/surgeries?filters[startDate][$lte]=2100-01-01", {1, 2, 3}},
      {"date $null", "/api/surgeries?filters[startDate][$null]=true", {4}},
      {"sort desc, nulls last", "/api/kits?sort=finalWeight:desc", {2, 3, 1, 4, 6, 5}},
      {"sort without direction", "/api/kits?sort=finalWeight", {5, 6, 4, 1, 3, 2}},
      {"sort ties broken by id", "/api/kits?sort[0]=hasWeightDivergence:desc", {3, 1, 2, 4, 5, 6}},
      {"sort by a relation's field, then id desc",
       "/api/kits?sort[0]=location.name:asc&sort[1]=id:desc",
       {6, 2, 5, 3, 1, 4}},
      {"comma sort list", "/api/kits?sort=location.name:asc,id:desc", {6, 2, 5, 3, 1, 4}},
      {"encoded sort", "/api/kits?sort%5B0%5D=finalWeight%3Adesc", {2, 3, 1, 4, 6, 5}},
      {"page 2 of 2", "/api/kits?pagination[pageSize]=2&pagination[page]=2", {3, 4}},
      {"page past the end", "/api/kits?pagination[pageSize]=4&pagination[page]=3", {}},
      {"empty relation id names no record", "/api/locations?filters[department][$eq]=", {}},
      {"null relation id names no record", "/api/locations?filters[department][id][$in]=null", {}},
      {"sort by computed count", "/api/kits?sort=itemsCount:desc&pagination[pageSize]=2", {1, 2}},
  };
  // A status other than 200 ends the whole test, since there would be no list to compare. A wrong
  // list is only recorded, so the remaining rows still run. The vectors are compared element by
  // element, which makes a wrong order fail too.
  for (const auto& c : cases) {
    auto [status, body] = service->get(c.path);
    ASSERT_EQ(status, 200) << c.what << ": " << body.dump();
    EXPECT_EQ(ids_of(body["data"]), c.ids) << c.what << " (" << c.path << ")";
  }
}

// The meta block describes the whole filtered set, while data holds just the requested page. Both
// are checked, so a total taken from the page's own length would fail.
TEST_F(QueryConventions, PaginationMetaCountsAndCaps) {
  struct Meta {
    std::string query;
    // These are the values the service reports, which can differ from those asked for: a page size
    // of 500 comes back as 100.
    int page, page_size, page_count, total;
    std::size_t records;
  };
  // A page size of 0 asks for the count alone: no records and no pages, but a total that still
  // respects the filter (3 kits have status 1). With 6 kits and a size of 4 there are 2 pages, and
  // page 2 holds the remaining 2. Without keys the size is 25.
  const std::vector<Meta> cases = {
      {"", 1, 25, 1, 6, 6},
      {"pagination[pageSize]=0", 1, 0, 0, 6, 0},
      {"pagination[pageSize]=0&filters[status]=1", 1, 0, 0, 3, 0},
      {"pagination%5BpageSize%5D=4&pagination%5Bpage%5D=2", 2, 4, 2, 6, 2},
      {"pagination[pageSize]=500", 1, 100, 1, 6, 6},
  };
  for (const auto& c : cases) {
    auto [status, body] = service->get("/api/kits?" + c.query);
    ASSERT_EQ(status, 200) << c.query;
    const auto& p = body["meta"]["pagination"];
    EXPECT_EQ(p["page"], c.page) << c.query;
    EXPECT_EQ(p["pageSize"], c.page_size) << c.query;
    EXPECT_EQ(p["pageCount"], c.page_count) << c.query;
    EXPECT_EQ(p["total"], c.total) << c.query;
    EXPECT_EQ(body["data"].size(), c.records) << c.query;
  }
}

// A bad query is refused rather than answered with the condition dropped, which would return more
// records than were asked for.
TEST_F(QueryConventions, RefusesUnknownFieldsOperatorsAndMalformedKeys) {
  // The message names the part at fault. An unknown field or operator is named itself, a value
  // that does not fit names its field, and a malformed key or a bad page number is quoted with its
  // whole key. A value that is neither true nor false for $null names the operator. The user's
  // password is refused like an unknown field, so a filter cannot probe it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/api/kits?filters[nope][$eq]=1", "Invalid parameter nope"},
      {"/api/kits?filters[name][$regex]=x", "Invalid parameter $regex"},
      {"/api/kits?filters[status][label][$bogus]=x", "Invalid parameter $bogus"},
      {"/api/kits?filters[location][nope]=1", "Invalid parameter nope"},
      {"/api/kits?sort=nope:asc", "Invalid parameter nope"},
      {"/api/kits?sort=name:sideways", "Invalid parameter name:sideways"},
      {"/api/kits?sort=kitItems.name:asc", "Invalid parameter kitItems"},
      {"/api/kits?filters[name[$eq]=x", "Invalid parameter filters[name[$eq]"},
      {"/api/kits?filters[finalWeight][$gte]=heavy", "Invalid parameter finalWeight"},
      {"/api/kits?filters[hasWeightDivergence]=maybe", "Invalid parameter hasWeightDivergence"},
      {"/api/kits?filters[status][$null]=perhaps", "Invalid parameter $null"},
      {"/api/surgeries?filters[startDate][$gte]=2030-13-01", "Invalid parameter startDate"},
      {"/api/users?filters[password][$null]=false", "Invalid parameter password"},
      {"/api/kits?pagination[page]=0", "Invalid parameter pagination[page]"},
      {"/api/kits?pagination[pageSize]=-1", "Invalid parameter pagination[pageSize]"},
      {"/api/kits?filters[finalWeight][$contains]=1", "Invalid parameter $contains"},
      {"/api/kits?filters[status][$eq]=one", "Invalid parameter status"},
  };
  // These are all non-fatal checks, so one wrong row does not hide the others.
  for (const auto& [path, message] : cases) {
    auto [status, body] = service->get(path);
    EXPECT_EQ(status, 400) << path;
    EXPECT_EQ(body["error"]["name"], "ValidationError") << path;
    EXPECT_EQ(body["error"]["message"], message) << path;
    EXPECT_TRUE(body["data"].is_null()) << path;
  }
}

// Populate is lenient where filters are strict: a name that does not exist is skipped and the
// answer is still 200.
TEST_F(QueryConventions, PopulatesPathsInEverySpellingAndSkipsUnknownOnes) {
  // The four spellings are a comma list, indexed keys, a comma list with an encoded comma, and
  // nested populate keys. They must give the same kit, so one set of checks serves them all.
  const std::vector<std::string> spellings = {
      "populate=kitItems.itemType,status,nothingHere",
      "populate[0]=kitItems.itemType&populate[1]=status&populate[2]=nothing.here",
      "populate=kitItems.itemType%2Cstatus",
      "populate[kitItems][populate][0]=itemType&populate[status]=true",
  };
  for (const auto& q : spellings) {
    auto [status, body] = service->get("/api/kits/1?" + q);
    ASSERT_EQ(status, 200) << q << body.dump();
    const auto& kit = body["data"];
    EXPECT_EQ(kit["status"]["label"], "Disponível") << q;
    // The length is asserted before the two items are indexed below.
    ASSERT_EQ(kit["kitItems"].size(), 2u) << q;
    EXPECT_EQ(kit["kitItems"][0]["itemType"]["label"], "Pinça") << q;
    EXPECT_TRUE(kit["kitItems"][1]["itemType"].is_null()) << q;  // a box has no item type
    // A relation that was not asked for is absent, not null. A requested one without a value, like
    // the box's item type above, is present as null.
    EXPECT_FALSE(kit.contains("location")) << q;
    EXPECT_FALSE(kit.contains("photo")) << q;
    EXPECT_FALSE(kit.contains("nothingHere")) << q;
  }
}

// On a list, the page size of 0 and the filter on id 999 would each leave no records, and an
// unknown sort field is refused. Reading by id must ignore all three and still honour populate.
TEST_F(QueryConventions, SingleReadIgnoresListKeysAndCarriesCounts) {
  auto [status, body] = service->get("/api/kits/1?pagination[pageSize]=0&filters[id]=999&sort=nope&populate=location");
  ASSERT_EQ(status, 200) << body.dump();
  EXPECT_EQ(body["data"]["id"], 1);
  // The count is there although the kit's items were not populated.
  EXPECT_EQ(body["data"]["itemsCount"], 2);
  EXPECT_EQ(body["data"]["location"]["name"], "Stock");
  EXPECT_EQ(body["meta"], kiosk::Json::object());
  auto [s2, surgery] = service->get("/api/surgeries/2");
  // Surgery 2 is A, created with kits 3 and 4. Its count comes without the kits themselves.
  EXPECT_EQ(surgery["data"]["kitsCount"], 2);
  EXPECT_FALSE(surgery["data"].contains("kits"));
}

// An id that is not a number is answered as a missing record, not as a bad parameter, unlike a
// word given as a relation's id in a filter. The error body repeats the HTTP status.
TEST_F(QueryConventions, UnknownCollectionOrRecordIsNotFound) {
  for (const std::string path : {"/api/nothing", "/api/kits/999", "/api/kits/abc", "/api/files"}) {
    auto [status, body] = service->get(path);
    EXPECT_EQ(status, 404) << path;
    EXPECT_EQ(body["error"]["status"], 404) << path;
  }
}

}  // namespace
