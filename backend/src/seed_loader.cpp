/*
 * Fills the database from a JSON seed file. load_seed goes through the collections record by
 * record, replaces the special values with real ones and hands the result to a RecordWriter;
 * pictures go into the media store first and travel beside the data as uploads. The config record
 * is written last. The first error ends the load and is returned.
 */
#include "seed_loader.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "datetime.hpp"
#include "record_writer.hpp"

namespace content {
namespace {}  // namespace

kiosk::Result<kiosk::Json> seed_date(const kiosk::Json& spec, Millis now) {
  if (!spec.is_object()) return kiosk::fail("$date needs an object");
  Millis base = now;
  if (spec.contains("days") || spec.contains("time")) {
    Millis day = 86'400'000;
    // Integer division drops the time of day, leaving midnight UTC. With days 1 and time 09:30,
    // one day of 86,400,000 ms is added here and 570 minutes, or 34,200,000 ms, below. Without
    // days or time the base stays at now, to the millisecond.
    base = (now / day) * day + spec.value("days", 0) * day;
    std::string time = spec.value("time", "00:00");
    int h = 0, m = 0;
    if (std::sscanf(time.c_str(), "%d:%d", &h, &m) != 2) return kiosk::fail("$date time must be HH:MM");
    base += (h * 60 + m) * 60'000LL;
  }
  // Applied in both cases, so minutes also shifts a date given by days and time.
  base += spec.value("minutes", 0) * 60'000LL;
  return kiosk::Json(format_instant(base));
}

namespace {

kiosk::Result<kiosk::Json> generated_image(MediaStore& media, const kiosk::Json& spec, const std::string& label) {
  int width = spec.value("width", 640), height = spec.value("height", 480);
  std::string color = spec.value("color", "#5b7db1");
  unsigned rgb = 0x5b7db1;
  // Only the form # plus six digits is read: #2f6f9f becomes 0x2f6f9f. A text of another length,
  // such as #abc, keeps the default colour.
  if (color.size() == 7 && color[0] == '#') rgb = static_cast<unsigned>(std::stoul(color.substr(1), nullptr, 16));
  auto png = make_png(width, height, rgb);
  if (!png) return kiosk::fail(png.error());
  return media.store(label + ".png", *png, "image/png");
}

// A picture kept beside the seed file; the name may not leave the seed's folder.
kiosk::Result<kiosk::Json> seed_picture(MediaStore& media, const std::filesystem::path& folder,
                                        const kiosk::Json& spec) {
  if (!spec.is_string()) return kiosk::fail("$file needs a file name");
  const std::filesystem::path name(spec.get<std::string>());
  // Normalising first folds inner steps, so a/../b.jpg becomes b.jpg and a/../../b.jpg becomes
  // ../b.jpg. What still climbs out then shows as a leading .. and is refused.
  const auto parts = name.lexically_normal();
  if (name.empty() || name.is_absolute() || parts.empty() || *parts.begin() == "..") {
    return kiosk::fail("$file must name a file inside the seed folder: " + name.string());
  }
  std::ifstream in(folder / parts, std::ios::binary);
  if (!in) return kiosk::fail("cannot read seed picture " + (folder / parts).string());
  std::stringstream bytes;
  bytes << in.rdbuf();
  return media.store(parts.filename().string(), bytes.str(), mime_for_extension(parts.extension().string()));
}

}  // namespace

kiosk::Result<void> load_seed(Database& db, const Schema& schema, MediaStore& media, const std::string& path,
                              const PasswordHasher& hasher) {
  std::ifstream in(path);
  if (!in) return kiosk::fail("cannot read seed file " + path);
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // line tests.
  auto seed = kiosk::Json::parse(text.str(), nullptr, false);
  if (seed.is_discarded() || !seed.is_object()) return kiosk::fail("seed file " + path + " is not a JSON object");

  // One moment for the whole seed, so that its relative dates agree with each other.
  const Millis now = now_millis();
  RecordWriter writer(db, schema);
  // A seed without records is valid and may carry only config.
  auto records = seed.value("records", kiosk::Json::object());
  for (const auto& [name, list] : records.items()) {
    const Collection* c = schema.find(name);
    if (!c) return kiosk::fail("seed names an unknown collection " + name);
    for (const auto& original : list) {
      kiosk::Json data = kiosk::Json::object();
      std::vector<StoredUpload> uploads;
      for (const auto& [key, value] : original.items()) {
        if (value.is_object() && value.contains("$date")) {
          auto v = seed_date(value["$date"], now);
          if (!v) return kiosk::fail(v.error());
          data[key] = *v;
        } else if (value.is_object() && value.contains("$file")) {
          auto file = seed_picture(media, std::filesystem::path(path).parent_path(), value["$file"]);
          if (!file) return kiosk::fail(file.error());
          uploads.push_back({key, *file});
        } else if (value.is_object() && value.contains("$image")) {
          auto file = generated_image(media, value["$image"], name + "_" + key);
          if (!file) return kiosk::fail(file.error());
          uploads.push_back({key, *file});
        } else if (key == "password" && name == "users") {
          // Hashed here because the writer receives the value as it is to be stored; only the
          // users collection gets this treatment.
          auto hash = hasher(value.get<std::string>());
          if (!hash) return kiosk::fail(hash.error());
          data[key] = *hash;
        } else {
          data[key] = value;
        }
      }
      auto saved = writer.save(*c, std::nullopt, data, uploads, WriteOptions{true});
      if (!saved) {
        // The pictures were stored before the record that refers to them, so a refused record
        // would leave them behind with nothing pointing to them.
        for (const auto& u : uploads) media.discard(u.file);
        return kiosk::fail("seed record of " + name + ": " + saved.error().message);
      }
    }
  }
  if (seed.contains("config")) {
    // Needs no null check: the Schema constructor adds config unconditionally. As a single record
    // it is written under the fixed id 1.
    const Collection* config = schema.find("config");
    auto saved = writer.save(*config, 1, seed["config"], {}, WriteOptions{true});
    if (!saved) return kiosk::fail("seed config: " + saved.error().message);
  }
  return {};
}

}  // namespace content
