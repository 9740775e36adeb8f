// Least-cost paths on a topological network from one start node to every
// node it reaches; the cost of an arc is the inverse of its length.
#pragma once

#include "platform/export/zyqapi.h"

#include <vector>

struct GDBLayer_t;

// One node's best path found: the start node's id followed by the arcs.
struct ShortPathEntry {
  int node;
  std::vector<int> path;  // empty while the node is unreached
  double cost;
  int done;  // 1 once the node has been expanded
};

// The nodes by bucket (shape id modulo the bucket count), each bucket's
// chain in the node layer's shape order.
struct ShortPathTable {
  std::vector<std::vector<ShortPathEntry>> buckets;
};

class ZYQ_API MGZShortPath {
 public:
  MGZShortPath(GDBLayer_t* layer, int startNode);
  MGZShortPath(const MGZShortPath& other);
  MGZShortPath& operator=(const MGZShortPath& other);
  ~MGZShortPath();

  // Computes the paths again (when the object is valid).
  void CalculatePath();
  // The node's path (owned by the object) and its length, computing the
  // paths on first use; null when the object is not valid or the node is
  // not in the network or not reached.
  int* GetShorstestPathTo(int node, int* pathLength);

 private:
  GDBLayer_t* layer_;
  GDBLayer_t* arcs_ = nullptr;
  GDBLayer_t* nodes_ = nullptr;
  int startNode_;
  int valid_ = 0;
  ShortPathTable* table_ = nullptr;
};
