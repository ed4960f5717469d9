#pragma once
// Fills an empty database from a seed file: {"records": {collection: [...]},
// "config": {...}}. Collections are written in file order, so a record may
// refer to any record written before it. Special values:
//   {"$date": {"days": 1, "time": "09:30"}}  today (UTC) plus days, at time
//   {"$date": {"minutes": -90}}              now plus minutes
//   {"$image": {"width": 640, "height": 480, "color": "#2f6f9f"}}  a generated PNG
//   {"$file": "demo-faces/ana.jpg"}           a picture beside the seed file
// A user's "password" is stored as its hash.
#include <functional>
#include <string>

#include "common/result.hpp"
#include "datetime.hpp"
#include "media_store.hpp"
#include "schema.hpp"
#include "sqlite_db.hpp"

namespace content {

using PasswordHasher = std::function<kiosk::Result<std::string>(const std::string&)>;

// The instant a {"$date": ...} value stands for when the seed is loaded at `now`.
kiosk::Result<kiosk::Json> seed_date(const kiosk::Json& spec, Millis now);

kiosk::Result<void> load_seed(Database& db, const Schema& schema, MediaStore& media, const std::string& path,
                              const PasswordHasher& hasher);

}  // namespace content
