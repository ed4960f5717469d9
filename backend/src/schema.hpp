#pragma once
// The collections the service stores, their fields and relations. Every SQL
// identifier the service writes comes from here, never from a request.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace content {

enum class FieldKind {
  String,
  Integer,
  Decimal,
  Boolean,
  DateTime,
  Json,
  Secret,   // stored, never answered, never filtered (password hashes)
  Media,    // to-one link to an uploaded file
  ToOne,    // column <field>_id on this table
  ToMany,   // link table owned by this side
  Inverse,  // the other side of a ToOne or ToMany of the target
  Count,    // read-only number of records behind a to-many field
};

struct Field {
  std::string name;
  FieldKind kind;
  std::string target;                          // related collection (ToOne, ToMany, Inverse, Media)
  std::string mapped_by;                       // Inverse: the target's field that owns the relation
  std::string counted;                         // Count: the to-many field that is counted
  bool single = false;                         // Inverse of a ToOne read as one record (user_media)
  std::optional<std::int64_t> default_number;  // set on create when not given
  bool queryable = true;    // false: never filtered or sorted on (its text must not leak through a match)
  std::size_t numbers = 0;  // Json: when set, exactly this many finite numbers (a face descriptor)
  int depth = 0;            // Json: levels of nesting taken, when not the usual
};

struct Collection {
  std::string name;   // as in the address: kit-items
  std::string table;  // SQL table: kit_items
  std::vector<Field> fields;
  bool single_record = false;  // config
  bool writable = true;        // through the REST interface
  bool exposed = true;         // reachable under /api at all
  // A to-one field naming the user a record belongs to: a user token writes only its own.
  std::string owner_field;
  // Records only their own user reads (face records sign their user in); the service key reads none.
  bool owner_reads_only = false;
  // An audit trail: created through the REST interface, never changed or deleted there.
  bool append_only = false;
  // When set, the record's JSON fields together take at most this many bytes as stored.
  std::size_t most_json_bytes = 0;

  const Field* field(std::string_view wanted) const;
};

class Schema {
 public:
  static const Schema& instance();

  const Collection* find(std::string_view name) const;
  const std::vector<Collection>& collections() const { return collections_; }

  // Link table of a ToMany field; for an Inverse of a ToMany, of its owner.
  static std::string link_table(const Collection& owner, const Field& field);
  static std::string column(const Field& field);  // <field>_id or <field>

  // Resolves an Inverse field to the owning side.
  const Field* owning_side(const Field& inverse) const;

  static bool is_relation(FieldKind kind);
  static bool is_stored_scalar(FieldKind kind);
  static bool is_to_many(const Schema& schema, const Field& field);

 private:
  Schema();
  std::vector<Collection> collections_;
};

}  // namespace content
