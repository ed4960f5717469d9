#pragma once
#include "schema.hpp"
#include "sqlite_db.hpp"

namespace content {

// Creates every table of the schema, and adds columns that an older file
// lacks. Returns whether the file held no tables before (a fresh database).
kiosk::Result<bool> migrate(Database& db, const Schema& schema);
// Drops every table the schema knows, for a reset.
kiosk::Result<void> drop_all(Database& db, const Schema& schema);

}  // namespace content
