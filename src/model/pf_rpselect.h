// Raster polygon selection and report: neighbours of polygons of interest
// chosen by shared boundary length or by an attribute query on their tag
// shapes, shapes of a layer chosen by such a query, and the fixed-column
// neighbour report.
#pragma once

#include <set>
#include <string>
#include <vector>

class MModule;
struct GDBLayer_t;

// One condition of an attribute query: an attribute within (include) or
// outside a range of texts, joined to the next condition by "and" or "or".
struct RPQueryCondition {
  std::string attribute;
  std::string minimum;
  std::string maximum;
  int include = 0;
  int andFlag = 0;
};

struct RPAttributeQuery {
  GDBLayer_t* layer = nullptr;
  std::vector<RPQueryCondition> conditions;
};

// The query text of the conditions (empty when none applies or one names
// an attribute the layer cannot query), String values quoted.
std::string BuildAttributeQuery(const RPAttributeQuery& query);
// The ids of the shapes that satisfy the query, in the order the layer
// yields them; none for an empty query.
std::vector<int> RunAttributeQuery(const RPAttributeQuery& query);

// "RPSelectNPPF": neighbours sharing a boundary within the limits.
int RPSelectNPPF(MModule* module, void* context);
// "RPSelectNPF": neighbours whose tag shapes satisfy the query.
int RPSelectNPF(MModule* module, void* context);
// "RPSelectPF": the shapes of "InputA" that satisfy the query.
int RPSelectPF(MModule* module, void* context);
// "RPReportPF": the neighbour report of the polygons of interest.
int RPReportPF(MModule* module, void* context);
