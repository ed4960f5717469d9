#pragma once
// Turns the parsed query string of a read into SQL conditions, an order, a
// page and a populate tree.
#include <string>
#include <utility>
#include <vector>

#include "api_error.hpp"
#include "query_string.hpp"
#include "schema.hpp"
#include "sqlite_db.hpp"

namespace content {

struct SqlFragment {
  std::string sql;
  std::vector<SqlValue> params;
};

struct PopulateTree {
  // Defined where the tree is complete, as ParamNode's is.
  PopulateTree();

  bool all = false;  // "*": every relation of this level
  std::vector<std::pair<std::string, PopulateTree>> children;
  PopulateTree& child_or_add(const std::string& name);
  const PopulateTree* child(const std::string& name) const;
};

struct ListPlan {
  SqlFragment where;  // over alias t0
  std::string order_by;
  int page = 1;
  int page_size = 25;
  PopulateTree populate;
};

inline constexpr int kDefaultPageSize = 25;
inline constexpr int kMaxPageSize = 100;

// Everything the filter compiler needs besides the query.
ApiResult<SqlFragment> compile_filters(const Schema& schema, const Collection& c, const ParamNode& filters);
ApiResult<std::string> compile_sort(const Schema& schema, const Collection& c, const ParamNode& sort);
ApiResult<PopulateTree> parse_populate(const ParamNode& node, int depth = 0);
ApiResult<ListPlan> plan_list(const Schema& schema, const Collection& c, const ParamNode& query);

}  // namespace content
