/*
 * Turns the parsed parameters of a list request into a plan: a WHERE fragment with its bound
 * values, an ORDER BY text, a page and size, and a tree of relations to populate. plan_list drives
 * it, and the first bad parameter ends the work with an error. Filters compile by recursion:
 * object calls member, which goes on to a group, a scalar test or a relation, and a relation calls
 * object again on its target. Filter values travel as params beside the SQL, so a fragment must
 * keep both in the same order. The main table goes by the alias t0.
 */
#include "query_plan.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "datetime.hpp"
#include "relation_sql.hpp"
#include "request_limits.hpp"

namespace content {
namespace {

// A new operator needs an entry here as well as a branch or template in op: scalar and relation
// refuse keys outside this set before op sees them.
const std::set<std::string> kOperators = {"$eq",           "$ne",         "$eqi",      "$nei",         "$lt",
                                          "$lte",          "$gt",         "$gte",      "$in",          "$notIn",
                                          "$null",         "$notNull",    "$contains", "$notContains", "$containsi",
                                          "$notContainsi", "$startsWith", "$endsWith", "$between"};
const std::set<std::string> kTextOperators = {"$eqi",       "$nei",          "$contains",   "$notContains",
                                              "$containsi", "$notContainsi", "$startsWith", "$endsWith"};

bool is_index(const std::string& key) {
  return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The number of a list key ([$in][3], sort[1]); nothing past what a long holds.
std::optional<long> index_of(const std::string& key) {
  long v = 0;
  if (!is_index(key)) return std::nullopt;
  // is_index lets digits of any length through, so the range is checked here: a twenty-digit key
  // gives nullopt, not a wrapped number.
  auto [ptr, ec] = std::from_chars(key.data(), key.data() + key.size(), v);
  if (ec != std::errc() || ptr != key.data() + key.size()) return std::nullopt;
  return v;
}

std::optional<std::int64_t> parse_int(const std::string& text) {
  std::int64_t v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be the number: "12a", " 12" and "" are refused, while "-12" passes.
  if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

std::optional<double> parse_double(const std::string& text) {
  double v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars also reads "inf" and "nan", which are no use as a bound, so they are refused here.
  if (ec != std::errc() || ptr != text.data() + text.size() || text.empty() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Converts request text to the type its column holds, so that SQLite compares like with like.
// Nullopt means the text does not fit the kind; Json and ToMany land in the default, as they have
// no single value to compare.
std::optional<SqlValue> filter_value(FieldKind kind, const std::string& text) {
  switch (kind) {
    case FieldKind::Integer:
    case FieldKind::Count:
    case FieldKind::ToOne:
    case FieldKind::Media:
      if (auto v = parse_int(text)) return SqlValue(*v);
      return std::nullopt;
    case FieldKind::Decimal:
      if (auto v = parse_double(text)) return SqlValue(*v);
      return std::nullopt;
    case FieldKind::Boolean:
      if (text == "true" || text == "1") return SqlValue(std::int64_t{1});
      if (text == "false" || text == "0") return SqlValue(std::int64_t{0});
      return std::nullopt;
    case FieldKind::DateTime:
      // Parsed and written again, so that different spellings of one instant become the same text
      // before the comparison.
      if (auto v = parse_instant(text)) return SqlValue(format_instant(*v));
      return std::nullopt;
    case FieldKind::String:
      return SqlValue(text);
    default:
      return std::nullopt;
  }
}

// Values of an operator: its own, then those of numbered keys ([$in][0]).
ApiResult<std::vector<std::string>> operator_values(const std::string& op, const ParamNode& node) {
  std::vector<std::string> values = node.values;
  std::vector<std::pair<long, const ParamNode*>> indexed;
  for (const auto& [key, child] : node.children) {
    auto index = index_of(key);
    if (!index || !child.children.empty()) return invalid_parameter(op);
    indexed.emplace_back(*index, &child);
  }
  // Sorted by number, not as text: $in=a, $in[10]=c and $in[2]=b give a, b, c. The order matters
  // to $between, whose first value is the lower bound. Stable, so keys of equal number, such as 1
  // and 01, keep the order they came in.
  std::stable_sort(indexed.begin(), indexed.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (const auto& [_, child] : indexed) values.insert(values.end(), child->values.begin(), child->values.end());
  return values;
}

// "a, b,,c" -> {"a", " b", "c"}: empty items dropped.
std::vector<std::string> split_commas(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Parameters are appended in the order of their parts, which is the order of the placeholders in
// the text. The outer brackets let a caller put NOT before the result or join it with another
// glue. No parts give empty sql, which callers read as "no condition" and leave out.
SqlFragment join(std::vector<SqlFragment> parts, const std::string& glue) {
  SqlFragment out;
  if (parts.empty()) return out;
  out.sql = "(";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out.sql += " " + glue + " ";
    out.sql += parts[i].sql;
    out.params.insert(out.params.end(), parts[i].params.begin(), parts[i].params.end());
  }
  out.sql += ")";
  return out;
}

// Compiles one filter tree. Use a fresh one for each query: the alias counter keeps nested
// subqueries apart, and the condition count is a budget for the whole tree, not for one level.
class FilterCompiler {
 public:
  explicit FilterCompiler(const Schema& schema) : schema_(schema) {}

  // AND of all conditions of one object level; empty sql when there are none.
  ApiResult<SqlFragment> object(const Collection& c, const std::string& alias, const ParamNode& node) {
    std::vector<SqlFragment> parts;
    if (!node.values.empty()) return invalid_parameter("filters");
    for (const auto& [key, child] : node.children) {
      auto part = member(c, alias, key, child);
      if (!part) return std::unexpected(part.error());
      if (!part->sql.empty()) parts.push_back(std::move(*part));
    }
    return join(std::move(parts), "AND");
  }

 private:
  ApiResult<SqlFragment> member(const Collection& c, const std::string& alias, const std::string& key,
                                const ParamNode& child) {
    if (key == "$or" || key == "$and") return group(c, alias, key, child);
    if (key == "$not") {
      // $not takes an object of the same record, so it compiles with the same alias. The result is
      // already bracketed, so one NOT covers all of it; an empty object stays empty, as NOT with
      // nothing after it would not parse.
      auto inner = object(c, alias, child);
      if (!inner) return inner;
      if (inner->sql.empty()) return inner;
      inner->sql = "NOT " + inner->sql;
      return inner;
    }
    // Operators such as $eq belong under a field; at this level only the three logical keys are
    // known.
    if (!key.empty() && key[0] == '$') return invalid_parameter(key);
    FieldRef ref;
    if (!resolve_field(c, key, ref)) return invalid_parameter(key);
    if (ref.field && Schema::is_relation(ref.kind)) return relation(c, alias, *ref.field, child);
    // Handed over and written back, so that alias numbers taken while the expression is built are
    // not used again by a later subquery.
    int counter = alias_counter_;
    std::string expr = value_expression(schema_, c, ref, alias, counter);
    alias_counter_ = counter;
    return scalar(expr, ref.kind, key, child);
  }

  ApiResult<SqlFragment> group(const Collection& c, const std::string& alias, const std::string& key,
                               const ParamNode& node) {
    if (!node.values.empty()) return invalid_parameter(key);
    std::vector<SqlFragment> parts;
    for (const auto& [index, sub] : node.children) {
      // Branches must be numbered, as in $or[0][name]=a. The number only marks a list item:
      // branches are compiled in the order they are stored, and one without conditions is left
      // out.
      if (!is_index(index)) return invalid_parameter(key);
      auto part = object(c, alias, sub);
      if (!part) return part;
      if (!part->sql.empty()) parts.push_back(std::move(*part));
    }
    return join(std::move(parts), key == "$or" ? "OR" : "AND");
  }

  ApiResult<SqlFragment> scalar(const std::string& expr, FieldKind kind, const std::string& name,
                                const ParamNode& node) {
    std::vector<SqlFragment> parts;
    // A bare value is short for $eq. It may stand beside operators, and all of them must hold:
    // [$gte]=1 with [$lt]=5 gives (E >= ? AND E < ?), E being the expression.
    if (!node.values.empty()) {
      auto part = op(expr, kind, name, "$eq", node.values);
      if (!part) return part;
      parts.push_back(std::move(*part));
    }
    for (const auto& [key, child] : node.children) {
      if (!kOperators.contains(key)) return invalid_parameter(key);
      auto values = operator_values(key, child);
      if (!values) return std::unexpected(values.error());
      auto part = op(expr, kind, name, key, *values);
      if (!part) return part;
      parts.push_back(std::move(*part));
    }
    return join(std::move(parts), "AND");
  }

  // Every condition is one more test of each candidate row.
  ApiResult<void> count_condition() {
    // Counted before the test, so exactly kMaxFilterConditions are allowed. Nested relations and
    // groups draw on the same count, so spreading conditions over levels does not raise the limit.
    if (++conditions_ <= kMaxFilterConditions) return {};
    return invalid_parameter("filters", "at most " + std::to_string(kMaxFilterConditions) + " conditions");
  }

  // Builds one condition. The order of the checks matters: null tests come first because they suit
  // every kind, Json included, and take a flag in place of a value of the field's kind.
  ApiResult<SqlFragment> op(const std::string& expr, FieldKind kind, const std::string& name, const std::string& o,
                            const std::vector<std::string>& values) {
    if (auto counted = count_condition(); !counted) return std::unexpected(counted.error());
    if (o == "$null" || o == "$notNull") {
      if (values.size() != 1) return invalid_parameter(o);
      auto flag = filter_value(FieldKind::Boolean, values[0]);
      if (!flag) return invalid_parameter(o);
      // A false flag turns the test round: $null=true and $notNull=false both give IS NULL, while
      // $null=false and $notNull=true give IS NOT NULL.
      bool is_null = (std::get<std::int64_t>(*flag) == 1) == (o == "$null");
      return SqlFragment{expr + (is_null ? " IS NULL" : " IS NOT NULL"), {}};
    }
    if (kind == FieldKind::Json) return invalid_parameter(name);
    if (kTextOperators.contains(o) && kind != FieldKind::String) return invalid_parameter(o);
    std::vector<SqlValue> converted;
    bool unnamed = false;
    for (const auto& text : values) {
      // A page drop-down with nothing chosen sends an empty id: it names no record.
      if (kind == FieldKind::ToOne && (text.empty() || text == "null" || text == "undefined")) {
        // Skipped, not refused, so a list that also names real records still works: $in with ""
        // and "5" becomes IN (?) with 5 alone.
        unnamed = true;
        continue;
      }
      auto v = filter_value(kind, text);
      if (!v) return invalid_parameter(name);
      converted.push_back(std::move(*v));
    }
    // With no real id left, equality matches no row and inequality matches every row, written as
    // the constants 0 and 1. Other operators have no sense without an id and are refused.
    if (unnamed && converted.empty()) {
      if (o == "$eq" || o == "$in") return SqlFragment{"0", {}};
      if (o == "$ne" || o == "$notIn") return SqlFragment{"1", {}};
      return invalid_parameter(name);
    }
    auto list = [&](const std::string& keyword) {
      std::string sql = expr + " " + keyword + " (";
      for (std::size_t i = 0; i < converted.size(); ++i) sql += i ? ", ?" : "?";
      return SqlFragment{sql + ")", converted};
    };
    if (o == "$in" || o == "$notIn") {
      // An empty list is answered with a constant too: nothing is in it, and everything is outside
      // it.
      if (converted.empty()) return SqlFragment{o == "$in" ? "0" : "1", {}};
      return list(o == "$in" ? "IN" : "NOT IN");
    }
    if (o == "$between") {
      // Both ends are included, and the values are not put in order: 9 before 3 matches nothing.
      if (converted.size() != 2) return invalid_parameter(o);
      return SqlFragment{expr + " BETWEEN ? AND ?", converted};
    }
    // Several values for plain equality mean any of them: $eq with 1 and 2 becomes IN (?, ?), and
    // $ne becomes NOT IN. The other operators left here need exactly one value.
    if (converted.size() != 1) {
      if (o == "$eq" && !converted.empty()) return list("IN");
      if (o == "$ne" && !converted.empty()) return list("NOT IN");
      return invalid_parameter(o);
    }
    // The capital E stands for the field's expression, so a pattern must not use that letter for
    // anything else. instr is used in place of LIKE, so % and _ in a value are ordinary
    // characters. It counts from 1 and gives 0 when nothing is found. For $endsWith, "photo.png"
    // has 9 characters and ".png" has 4, so substr starts at 9 - 4 + 1 = 6 and reads ".png".
    static const std::vector<std::pair<std::string, std::string>> templates = {
        {"$eq", "E = ?"},
        {"$ne", "E <> ?"},
        {"$lt", "E < ?"},
        {"$lte", "E <= ?"},
        {"$gt", "E > ?"},
        {"$gte", "E >= ?"},
        {"$eqi", "fold(E) = fold(?)"},
        {"$nei", "fold(E) <> fold(?)"},
        {"$contains", "instr(E, ?) > 0"},
        {"$notContains", "instr(E, ?) = 0"},
        {"$containsi", "instr(fold(E), fold(?)) > 0"},
        {"$notContainsi", "instr(fold(E), fold(?)) = 0"},
        {"$startsWith", "instr(E, ?) = 1"},
        // Counted in characters, as length and substr count text; a value longer than E never matches.
        {"$endsWith", "substr(E, length(E) - length(?) + 1) = ?"},
    };
    for (const auto& [name_of_op, pattern] : templates) {
      if (name_of_op != o) continue;
      std::string sql = pattern;
      // The search goes on after the inserted expression; otherwise a capital E within it would be
      // replaced again, without end.
      for (std::size_t at = 0; (at = sql.find('E', at)) != std::string::npos; at += expr.size())
        sql.replace(at, 1, expr);
      // Each placeholder takes the one value.
      std::vector<SqlValue> params(std::count(sql.begin(), sql.end(), '?'), converted[0]);
      // $endsWith has two placeholders and so carries the value twice; the other patterns carry it
      // once.
      return SqlFragment{"(" + sql + ")", std::move(params)};
    }
    return invalid_parameter(o);
  }

  // Conditions under a relation hold on one and the same related record.
  ApiResult<SqlFragment> relation(const Collection& c, const std::string& alias, const Field& field,
                                  const ParamNode& node) {
    const Collection* target = schema_.find(field.target);
    bool to_one = field.kind == FieldKind::ToOne || field.kind == FieldKind::Media;
    std::string t = "f" + std::to_string(++alias_counter_);
    // outer holds conditions on the row at hand, inner those on the related row. All of inner goes
    // into a single EXISTS at the end; one EXISTS for each condition would let different related
    // records meet them.
    std::vector<SqlFragment> outer, inner;
    // A to-one relation keeps the related id in its own column, so id tests need no subquery. A
    // to-many id is only known inside the EXISTS, so there $ne=5 asks for some related record
    // other than 5.
    std::string id_expr = to_one ? alias + "." + field.name + "_id" : t + ".id";

    ParamNode nested;
    if (!node.values.empty()) {
      auto part = op(id_expr, FieldKind::ToOne, field.name, "$eq", node.values);
      if (!part) return part;
      (to_one ? outer : inner).push_back(std::move(*part));
    }
    for (const auto& [key, child] : node.children) {
      bool is_op = !key.empty() && key[0] == '$' && key != "$or" && key != "$and" && key != "$not";
      if (!is_op) {
        if (to_one && key == "id") {
          // The related id is the column itself: no need to visit the related table.
          auto part = scalar(id_expr, FieldKind::ToOne, field.name, child);
          if (!part) return part;
          if (!part->sql.empty()) outer.push_back(std::move(*part));
        } else {
          // Gathered first and compiled together below, so that field conditions and logical
          // groups speak of the same related record.
          nested.children.emplace_back(key, child);
        }
        continue;
      }
      if (!kOperators.contains(key)) return invalid_parameter(key);
      auto values = operator_values(key, child);
      if (!values) return std::unexpected(values.error());
      // A to-many relation has no column that could be null: null here means no related record at
      // all. So it is tested with an EXISTS of its own, under a new alias, apart from the
      // conditions in inner.
      if (!to_one && (key == "$null" || key == "$notNull")) {
        if (auto counted = count_condition(); !counted) return std::unexpected(counted.error());
        if (values->size() != 1) return invalid_parameter(key);
        auto flag = filter_value(FieldKind::Boolean, (*values)[0]);
        if (!flag) return invalid_parameter(key);
        bool none = (std::get<std::int64_t>(*flag) == 1) == (key == "$null");
        std::string u = "f" + std::to_string(++alias_counter_);
        outer.push_back(
            {std::string(none ? "NOT " : "") + "EXISTS (SELECT 1 " + related_from(schema_, c, field, alias, u) + ")",
             {}});
        continue;
      }
      // The kind is ToOne even for a to-many relation, because the values are record ids: they are
      // read as integers, and the empty id gets its special treatment in op.
      auto part = op(id_expr, FieldKind::ToOne, field.name, key, *values);
      if (!part) return part;
      (to_one ? outer : inner).push_back(std::move(*part));
    }
    if (!nested.children.empty()) {
      auto part = object(*target, t, nested);
      if (!part) return part;
      if (!part->sql.empty()) inner.push_back(std::move(*part));
    }
    if (!inner.empty()) {
      auto cond = join(std::move(inner), "AND");
      // related_from gives text without params, so those of the inner conditions are all this
      // fragment needs. Its text must end where another AND can follow.
      outer.push_back(
          {"EXISTS (SELECT 1 " + related_from(schema_, c, field, alias, t) + " AND " + cond.sql + ")", cond.params});
    }
    return join(std::move(outer), "AND");
  }

  const Schema& schema_;
  int alias_counter_ = 0;
  int conditions_ = 0;
};

// Builds the expression for one sort path, one subquery for each dot: kit.owner.name becomes a
// SELECT over s1 that holds a SELECT over s2, which yields the name. The depth makes the alias of
// each level, so an inner one does not hide an outer one.
ApiResult<std::string> sort_expression(const Schema& schema, const Collection& c, const std::string& path,
                                       const std::string& alias, int depth) {
  auto dot = path.find('.');
  std::string head = path.substr(0, dot);
  FieldRef ref;
  if (!resolve_field(c, head, ref)) return invalid_parameter(head);
  if (dot == std::string::npos) {
    // A relation or Json value has no order of its own; a path must end in a plain field or a
    // count.
    if (ref.field && (Schema::is_relation(ref.kind) || ref.kind == FieldKind::Json)) return invalid_parameter(head);
    int counter = depth * 100;
    return value_expression(schema, c, ref, alias, counter);
  }
  // Only relations to a single record may be passed through: a subquery used as a value gives one
  // value, and a to-many relation could offer several.
  if (!ref.field || (ref.kind != FieldKind::ToOne && ref.kind != FieldKind::Media)) return invalid_parameter(head);
  const Collection* target = schema.find(ref.field->target);
  std::string t = "s" + std::to_string(depth + 1);
  auto inner = sort_expression(schema, *target, path.substr(dot + 1), t, depth + 1);
  if (!inner) return inner;
  return "(SELECT " + *inner + " " + related_from(schema, c, *ref.field, alias, t) + ")";
}

}  // namespace

PopulateTree::PopulateTree() = default;

// Paths with a common start share a node: kitItems.photo and kitItems.name give one kitItems with
// two children, not two entries for the same relation.
PopulateTree& PopulateTree::child_or_add(const std::string& name) {
  for (auto& [key, node] : children)
    if (key == name) return node;
  children.emplace_back(name, PopulateTree{});
  return children.back().second;
}

const PopulateTree* PopulateTree::child(const std::string& name) const {
  for (const auto& [key, node] : children)
    if (key == name) return &node;
  return nullptr;
}

// The caller's query must name the main table t0. Empty sql in the result means that there is
// nothing to filter by.
ApiResult<SqlFragment> compile_filters(const Schema& schema, const Collection& c, const ParamNode& filters) {
  FilterCompiler compiler(schema);
  return compiler.object(c, "t0", filters);
}

ApiResult<std::string> compile_sort(const Schema& schema, const Collection& c, const ParamNode& sort) {
  std::vector<std::string> items;
  auto add_text = [&](const std::string& text) {
    for (auto& item : split_commas(text)) items.push_back(std::move(item));
  };
  // Terms are ranked by position: plain values first, then numbered keys by number, each split at
  // its commas. With sort=a,b and sort[0]=c the order is a, b, c.
  for (const auto& v : sort.values) add_text(v);
  std::vector<std::pair<long, const ParamNode*>> indexed;
  for (const auto& [key, child] : sort.children) {
    auto index = index_of(key);
    if (!index || !child.children.empty()) return invalid_parameter("sort[" + key + "]");
    indexed.emplace_back(*index, &child);
  }
  std::stable_sort(indexed.begin(), indexed.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (const auto& [_, child] : indexed)
    for (const auto& v : child->values) add_text(v);
  // Each term is evaluated and held per row while sorting.
  if (items.size() > static_cast<std::size_t>(kMaxSortTerms))
    return invalid_parameter("sort", "at most " + std::to_string(kMaxSortTerms) + " terms");

  std::string order;
  for (const auto& item : items) {
    auto colon = item.find(':');
    std::string path = item.substr(0, colon);
    // Ascending when no direction is given; letter case does not matter, so name:DESC works.
    // Everything after the first colon counts as the direction, so name:desc:x is refused.
    std::string direction = colon == std::string::npos ? "asc" : item.substr(colon + 1);
    std::transform(direction.begin(), direction.end(), direction.begin(), ::tolower);
    if (direction != "asc" && direction != "desc") return invalid_parameter(item);
    auto expr = sort_expression(schema, c, path, "t0", 0);
    if (!expr) return std::unexpected(expr.error());
    order += *expr + (direction == "asc" ? " ASC, " : " DESC, ");
  }
  // The id comes last to settle ties: without it, rows equal in every term could change places
  // between two pages. It also closes the trailing comma and is the whole order when no sort is
  // given.
  return order + "t0.id ASC";
}

// `depth`: the levels above this one (object form: populate[a][populate]=b).
ApiResult<PopulateTree> parse_populate(const ParamNode& node, int depth) {
  PopulateTree tree;
  const auto too_deep = [] {
    return invalid_parameter("populate", "nested deeper than " + std::to_string(kMaxPopulateDepth) + " levels");
  };
  auto add_paths = [&](const std::string& text) -> ApiResult<void> {
    for (std::string path : split_commas(text)) {
      while (!path.empty() && path.front() == ' ') path.erase(path.begin());
      while (!path.empty() && path.back() == ' ') path.pop_back();
      if (path.empty()) continue;
      PopulateTree* level = &tree;
      // Starts from the levels already used by the object form, so both ways of nesting count
      // towards one limit.
      int levels = depth;
      std::size_t from = 0;
      while (true) {
        auto dot = path.find('.', from);
        std::string part = path.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
        // Empty parts, as in a..b, are passed over and not counted, while a star counts as a
        // level. For kitItems.photo at depth 0, kitItems is level 1 and photo level 2.
        if (!part.empty() && ++levels > kMaxPopulateDepth) return too_deep();
        if (part == "*")
          level->all = true;
        else if (!part.empty())
          level = &level->child_or_add(part);
        // A star ends its path: it marks the level reached so far, and anything written after it
        // is not read.
        if (dot == std::string::npos || part == "*") break;
        from = dot + 1;
      }
    }
    return {};
  };
  for (const auto& v : node.values)
    if (auto added = add_paths(v); !added) return std::unexpected(added.error());
  for (const auto& [key, child] : node.children) {
    if (is_index(key)) {
      for (const auto& v : child.values)
        if (auto added = add_paths(v); !added) return std::unexpected(added.error());
      continue;
    }
    // Object form: populate[kitItems][populate]=photo, populate[photo]=true
    if (depth + 1 > kMaxPopulateDepth) return too_deep();
    PopulateTree& sub = tree.child_or_add(key);
    if (const ParamNode* deeper = child.child("populate")) {
      // The greater depth is what bounds this recursion, since each call checks it before going
      // down again.
      auto parsed = parse_populate(*deeper, depth + 1);
      if (!parsed) return parsed;
      // Joined with what is there, so a star set by an earlier path is not lost.
      sub.all = sub.all || parsed->all;
      for (auto& [name, grand] : parsed->children) sub.child_or_add(name) = std::move(grand);
    }
  }
  return tree;
}

ApiResult<ListPlan> plan_list(const Schema& schema, const Collection& c, const ParamNode& query) {
  ListPlan plan;
  if (const ParamNode* filters = query.child("filters")) {
    auto where = compile_filters(schema, c, *filters);
    if (!where) return std::unexpected(where.error());
    plan.where = std::move(*where);
  }
  // An absent sort is compiled as an empty one, so that the plan still gets the order by id.
  ParamNode no_sort;
  const ParamNode* sort = query.child("sort");
  auto order = compile_sort(schema, c, sort ? *sort : no_sort);
  if (!order) return std::unexpected(order.error());
  plan.order_by = *order;

  if (const ParamNode* pagination = query.child("pagination")) {
    if (!pagination->values.empty()) return invalid_parameter("pagination");
    for (const auto& [key, child] : pagination->children) {
      // Accepted so that clients may send it, but it has no effect on the plan.
      if (key == "withCount") continue;
      if ((key != "page" && key != "pageSize") || child.values.size() != 1 || !child.children.empty())
        return invalid_parameter("pagination[" + key + "]");
      auto v = parse_int(child.values[0]);
      // Pages count from 1, while a page size of 0 is allowed. Values too large are lowered, not
      // refused: page 5000000000 becomes 1000000000, and a size above kMaxPageSize becomes that
      // limit. This is done on the 64-bit number, before the cast to int could change it.
      if (!v || *v < (key == "page" ? 1 : 0)) return invalid_parameter("pagination[" + key + "]");
      if (key == "page")
        plan.page = static_cast<int>(std::min<std::int64_t>(*v, 1'000'000'000));
      else
        plan.page_size = static_cast<int>(std::min<std::int64_t>(*v, kMaxPageSize));
    }
  }
  if (const ParamNode* populate = query.child("populate")) {
    auto tree = parse_populate(*populate);
    if (!tree) return std::unexpected(tree.error());
    plan.populate = std::move(*tree);
  }
  return plan;
}

}  // namespace content
