#include <gtest/gtest.h>

#include "gateway/url_text.hpp"

namespace kiosk {
namespace {

FetchDataAsyncInput input(std::string entity, std::optional<std::string> id = {},
                          std::optional<std::string> params = {}) {
  FetchDataAsyncInput in;
  in.entity = std::move(entity);
  in.id = std::move(id);
  in.params = std::move(params);
  return in;
}

TEST(BuildEntityUrl, JoinsBaseEntityIdAndParamsUnescaped) {
  const std::string base = "http://host:1337";
  EXPECT_EQ(build_entity_url(base, input("kits")), "http://host:1337/api/kits?");
  EXPECT_EQ(build_entity_url(base, input("kits", "7", "populate=location")),
            "http://host:1337/api/kits/7?populate=location");
  EXPECT_EQ(build_entity_url(base, input("kit-items", std::nullopt, "filters[kit][id][$eq]=3&sort=name:asc")),
            "http://host:1337/api/kit-items?filters[kit][id][$eq]=3&sort=name:asc");
  EXPECT_EQ(build_entity_url(base, input("kits", "", "")), "http://host:1337/api/kits/?");
}

TEST(BuildEntityUrl, TheIdIsOneEncodedPathSegment) {
  const std::string base = "http://host:1337";
  EXPECT_EQ(build_entity_url(base, input("kits", "../users")), "http://host:1337/api/kits/%2E%2E%2Fusers?");
  EXPECT_EQ(build_entity_url(base, input("kits", "..")), "http://host:1337/api/kits/%2E%2E?");
  EXPECT_EQ(build_entity_url(base, input("kits", "7?x=1#f")), "http://host:1337/api/kits/7%3Fx%3D1%23f?");
  EXPECT_EQ(build_entity_url(base, input("kits", "a b%")), "http://host:1337/api/kits/a%20b%25?");
  EXPECT_EQ(build_entity_url(base, input("kits", "abc-DEF_9~")), "http://host:1337/api/kits/abc-DEF_9~?");
}

TEST(IsCollectionName, OnlyPlainNames) {
  for (const char* name : {"kits", "kit-log-types", "config", "user_medias", "Kits2"}) {
    EXPECT_TRUE(is_collection_name(name)) << name;
  }
  for (const char* name : {"", "../users", "users/me", "kits?x=1", "kits#", ".", "..", "kits ", "ki%74s", "kits~"}) {
    EXPECT_FALSE(is_collection_name(name)) << name;
  }
}

TEST(SendableUrl, EscapesOnlyWhatAUrlCannotHold) {
  struct Case {
    const char* url;
    const char* sent;
  };
  const Case cases[] = {
      {"http://h/api/kits?filters[name][$containsi]=a%20b&x=1,2",
       "http://h/api/kits?filters[name][$containsi]=a%20b&x=1,2"},
      {"http://h/api/kits?q=a b", "http://h/api/kits?q=a%20b"},
      {"http://h/api/kits?q=ação", "http://h/api/kits?q=a%C3%A7%C3%A3o"},
      {"http://h/api/kits?q=\"<x>\"", "http://h/api/kits?q=%22%3Cx%3E%22"},
      {"http://h/api/kits?q=a\r\nX: y", "http://h/api/kits?q=a%0D%0AX:%20y"},
      {"http://h/api/k{i}|t", "http://h/api/k%7Bi%7D%7Ct"},
  };
  for (const auto& c : cases) EXPECT_EQ(sendable_url(c.url), c.sent) << c.url;
}

TEST(FormPair, EncodesBracketsDollarAndCommas) {
  EXPECT_EQ(form_pair("filters[code][$eq]", "stock-entry"), "filters%5Bcode%5D%5B%24eq%5D=stock-entry");
  EXPECT_EQ(form_pair("populate", "a,b.c"), "populate=a%2Cb.c");
  EXPECT_EQ(form_pair("q", "a b&c=d"), "q=a+b%26c%3Dd");
}

}  // namespace
}  // namespace kiosk
