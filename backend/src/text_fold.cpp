#include "text_fold.hpp"

#include <array>

namespace content {

std::string fold_case(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 'A' && c <= 'Z') {
      out.push_back(static_cast<char>(c + 32));
    } else if (c == 0xC3 && i + 1 < text.size()) {
      // U+00C0..U+00DE (except U+00D7) fold to U+00E0..U+00FE: second byte +0x20.
      auto next = static_cast<unsigned char>(text[i + 1]);
      out.push_back(static_cast<char>(c));
      out.push_back(static_cast<char>(next >= 0x80 && next <= 0x9E && next != 0x97 ? next + 0x20 : next));
      ++i;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

namespace {

// The last texts a connection folded: twenty case-blind conditions on one field
// call fold on the same value twenty times per row, and each fold is a pass
// over up to 64 KiB; comparing with a text folded before is far cheaper.
class FoldCache {
 public:
  const std::string& fold(std::string_view text) {
    for (const auto& e : entries_)
      if (e.filled && e.text == text) return e.folded;
    Entry& e = entries_[next_];
    next_ = (next_ + 1) % entries_.size();
    e.text.assign(text);
    e.folded = fold_case(text);
    e.filled = true;
    return e.folded;
  }

 private:
  struct Entry {
    std::string text, folded;
    bool filled = false;
  };
  std::array<Entry, 4> entries_;
  std::size_t next_ = 0;
};

void fold_function(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  // A bound value is the same for every row: SQLite keeps its fold for the whole statement.
  if (const auto* kept = static_cast<const std::string*>(sqlite3_get_auxdata(ctx, 0))) {
    sqlite3_result_text(ctx, kept->data(), static_cast<int>(kept->size()), SQLITE_TRANSIENT);
    return;
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  auto& cache = *static_cast<FoldCache*>(sqlite3_user_data(ctx));
  const std::string& folded =
      cache.fold(std::string_view(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))));
  sqlite3_result_text(ctx, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
  if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && folded.size() < 4096)
    sqlite3_set_auxdata(ctx, 0, new std::string(folded), [](void* p) { delete static_cast<std::string*>(p); });
}

}  // namespace

void register_text_fold(sqlite3* db) {
  sqlite3_create_function_v2(db, "fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, new FoldCache, fold_function, nullptr,
                             nullptr, [](void* p) { delete static_cast<FoldCache*>(p); });
}

}  // namespace content
