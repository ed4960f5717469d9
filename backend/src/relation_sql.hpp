#pragma once
// SQL text that follows one relation field from a record to its related
// records. Identifiers come from the schema only.
#include <string>

#include "schema.hpp"

namespace content {

struct FieldRef {
  const Field* field = nullptr;  // null for the built-in columns
  FieldKind kind = FieldKind::Integer;
  std::string name;
};

// id, createdAt, updatedAt or a schema field; nothing for unknown names.
bool resolve_field(const Collection& c, const std::string& name, FieldRef& out);

// "FROM <target> <t> [JOIN link] WHERE <t belongs to owner alias a>"
// The definition's short aliases keep its SQL lines readable.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
std::string related_from(const Schema& schema, const Collection& owner, const Field& field,
                         const std::string& owner_alias, const std::string& target_alias);

// SQL expression of a plain or counted field of the record under alias a.
std::string value_expression(const Schema& schema, const Collection& c, const FieldRef& ref, const std::string& alias,
                             int& alias_counter);

// Column list in the order decode_record expects; counts are left NULL there.
std::string select_list(const Schema& schema, const Collection& c, const std::string& alias);

// "SELECT id, <count>" of the records of c whose ids the one parameter lists as a JSON array.
std::string count_sql(const Schema& schema, const Collection& c, const Field& count);

}  // namespace content
