/*
 * Builds pieces of SQL text for reading records and their relations; it runs no query itself. A
 * requested name becomes a FieldRef through resolve_field, value_expression turns that into an
 * expression, and counts go on to related_from for their subquery. Names are joined into the text,
 * not bound, so they must come from the schema.
 */
#include "relation_sql.hpp"

namespace content {

// Secret and non-queryable fields are answered like unknown names, so a caller can't tell them
// apart. On false, out is left unchanged.
bool resolve_field(const Collection& c, const std::string& name, FieldRef& out) {
  if (name == "id") {
    out = {nullptr, FieldKind::Integer, name};
    return true;
  }
  if (name == "createdAt" || name == "updatedAt") {
    out = {nullptr, FieldKind::DateTime, name};
    return true;
  }
  const Field* f = c.field(name);
  if (!f || f->kind == FieldKind::Secret || !f->queryable) return false;
  out = {f, f->kind, name};
  return true;
}

std::string related_from(const Schema& schema, const Collection& owner, const Field& field, const std::string& a,
                         const std::string& t) {
  const Collection* target = schema.find(field.target);
  const std::string& table = target->table;
  switch (field.kind) {
    case FieldKind::ToOne:
    case FieldKind::Media:
      return "FROM " + table + " " + t + " WHERE " + t + ".id = " + a + "." + field.name + "_id";
    case FieldKind::ToMany: {
      auto link = Schema::link_table(owner, field);
      return "FROM " + table + " " + t + " JOIN " + link + " " + t + "l ON " + t + "l.target_id = " + t + ".id WHERE " +
             t + "l.owner_id = " + a + ".id";
    }
    case FieldKind::Inverse: {
      const Field* owning = schema.owning_side(field);
      if (owning->kind == FieldKind::ToMany) {
        auto link = Schema::link_table(*target, *owning);
        return "FROM " + table + " " + t + " JOIN " + link + " " + t + "l ON " + t + "l.owner_id = " + t +
               ".id WHERE " + t + "l.target_id = " + a + ".id";
      }
      return "FROM " + table + " " + t + " WHERE " + t + "." + owning->name + "_id = " + a + ".id";
    }
    // Kinds that are no relation give empty text.
    default:
      return {};
  }
}

std::string value_expression(const Schema& schema, const Collection& c, const FieldRef& ref, const std::string& alias,
                             int& alias_counter) {
  if (!ref.field) return alias + "." + ref.name;
  if (ref.kind == FieldKind::Count) {
    const Field* counted = c.field(ref.field->counted);
    // Each count takes a fresh alias, c1 then c2, so several in one statement don't clash; callers
    // must pass the same counter throughout.
    std::string t = "c" + std::to_string(++alias_counter);
    return "(SELECT count(*) " + related_from(schema, c, *counted, alias, t) + ")";
  }
  if (ref.kind == FieldKind::ToOne || ref.kind == FieldKind::Media) return alias + "." + ref.name + "_id";
  return alias + "." + ref.name;
}

std::string select_list(const Schema& schema, const Collection& c, const std::string& alias) {
  std::string out = alias + ".id, " + alias + ".createdAt, " + alias + ".updatedAt";
  int counter = 0;
  for (const auto& f : c.fields) {
    // A count takes its place in the row and is read afterwards, once per record (count_sql): counted
    // here, it would be counted again for every row that repeats its record.
    if (f.kind == FieldKind::Count) {
      out += ", NULL";
    } else if (Schema::is_stored_scalar(f.kind) || f.kind == FieldKind::ToOne || f.kind == FieldKind::Media) {
      FieldRef ref{&f, f.kind, f.name};
      out += ", " + value_expression(schema, c, ref, alias, counter);
    }
  }
  return out;
}

// Given [3,5], it returns one row for each of those records that exists. A record with nothing
// related still gets a row, with 0.
std::string count_sql(const Schema& schema, const Collection& c, const Field& count) {
  FieldRef ref{&count, FieldKind::Count, count.name};
  int counter = 0;
  return "SELECT a.id, " + value_expression(schema, c, ref, "a", counter) + " FROM " + c.table +
         " a WHERE a.id IN (SELECT value FROM json_each(?))";
}

}  // namespace content
