// An area with 1,000 and 10,000 children laid out by WUXArrangeGrid, built
// and destroyed, against a plain heap tree of the same nodes given the same
// grid. Every child's move makes the unrealised area rescan its children's
// extents, so the toolkit's side grows with the square of the count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "wux/parent.h"

namespace wuxtree_bench {

namespace {

constexpr int kColumns = 100;

class Leaf : public WUXElement {
 public:
  Leaf(WUXParent* parent, const char* name) : WUXElement(parent, name) {}
  int GetClassIndex() const override { return 5; }
  int IsRealized() const override { return 0; }
  void NTVRealize() override {}
};

void BM_ToolkitGrid(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto* area = new WUXArea(nullptr, "Area", wuxMargin, 2, wuxEnd);
    WUXResList grid;
    grid.AddInt(wuxMargin, 2);
    for (int i = 0; i < n; ++i) {
      auto* leaf = new Leaf(area, "leaf");
      leaf->_Resize(10 + i % 7, 8 + i % 3);
      grid.AddPtr(wuxElement, leaf);
    }
    WUXArrangeGrid(WUXOHorizontal, kColumns, 0, 0, grid);
    benchmark::DoNotOptimize(area->GetXSize());
    area->DestroyNow();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The same nodes as a plain tree: a name, a rectangle, a parent and the
// children, placed on the same grid and sized once at the end.
struct Node {
  std::string name;
  explicit Node(const char* text) : name(text) {}
  int x = 0, y = 0, width = 0, height = 0;
  Node* parent = nullptr;
  std::vector<Node*> children;
  ~Node() {
    for (Node* child : children) delete child;
  }
};

void BM_PlainTreeGrid(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto* root = new Node("Area");
    for (int i = 0; i < n; ++i) {
      auto* leaf = new Node("leaf");
      leaf->parent = root;
      leaf->width = 10 + i % 7;
      leaf->height = 8 + i % 3;
      root->children.push_back(leaf);
    }
    const int rows = (n + kColumns - 1) / kColumns;
    std::vector<int> columnWidth(kColumns, 0), rowHeight(rows, 0);
    for (int i = 0; i < n; ++i) {
      columnWidth[i % kColumns] = std::max(columnWidth[i % kColumns], root->children[i]->width);
      rowHeight[i / kColumns] = std::max(rowHeight[i / kColumns], root->children[i]->height);
    }
    std::vector<int> columnAt(kColumns, 0), rowAt(rows, 0);
    for (int c = 1; c < kColumns; ++c) columnAt[c] = columnAt[c - 1] + columnWidth[c - 1] + 2;
    for (int r = 1; r < rows; ++r) rowAt[r] = rowAt[r - 1] + rowHeight[r - 1] + 2;
    for (int i = 0; i < n; ++i) {
      Node* leaf = root->children[i];
      leaf->x = columnAt[i % kColumns];
      leaf->y = rowAt[i / kColumns] + (rowHeight[i / kColumns] - leaf->height) / 2;
    }
    for (Node* leaf : root->children) {
      root->width = std::max(root->width, leaf->x + leaf->width + 4);
      root->height = std::max(root->height, leaf->y + leaf->height + 4);
    }
    benchmark::DoNotOptimize(root->width);
    delete root;
  }
  state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_ToolkitGrid)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTreeGrid)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace wuxtree_bench
