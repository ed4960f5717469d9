#pragma once
// Case folding for the case-blind operators: SQLite's own lower() folds
// ASCII only, and the hospital's names are Portuguese.
#include <sqlite3.h>

#include <string>
#include <string_view>

namespace content {

std::string fold_case(std::string_view text);
// Registers fold(text) on the connection.
void register_text_fold(sqlite3* db);

}  // namespace content
