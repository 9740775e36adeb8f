// A table of 10^5 rows and 8 columns written to a text file, its cells
// fetched from the owner in slices of 50, against the same right-aligned
// texts written with one fprintf per line. The counter "over_fprintf" is
// our median time over the reference's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "benchdir.h"
#include "wux/yxt/yxttableprint.h"

namespace yxttableprint_bench {

namespace {

const int kRows = 100000;
const int kColumns = 8;

// Repeatable numbers of one to five digits: column 2, row 3 gives 111 + 202 = "313", while column
// 0, row 2703 wraps from 100011 to "11". The largest sum, 3,700,670, fits an int.
std::string Cell(int c, int r) { return std::to_string((r * 37 + c * 101) % 100000); }

// The owner: texts made once, copied into the print stores on each fetch
// as a table's owner fills the cells it is asked for.
class Owner : public YXTPrintableTable {
 public:
  Owner() {
    // Row by row, so cell (c, r) is at r * kColumns + c; FetchForPrint and the fprintf reference
    // both index by this order.
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) texts.push_back(Cell(c, r));
    for (int c = 0; c < kColumns; ++c) headings.push_back("Band " + std::to_string(c + 1));
  }
  int GetPrintRows() const override { return kRows; }
  int GetPrintColumns() const override { return kColumns; }
  int IsRowHidden(int) const override { return 0; }
  int IsColumnHidden(int) const override { return 0; }
  int ShowsRowHeadings() const override { return 0; }
  int ShowsColumnHeadings() const override { return 1; }
  void GetShownCells(int* c, int* r, int* cs, int* rs) const override { *c = *r = *cs = *rs = 0; }
  // Replaces one store's slice, packed row by row with the slice's own width as stride. A fetch of
  // 3 columns from 2 and 50 rows from 100 puts cell (3, 101) at 1 * 3 + 1 = 4, taken from
  // texts[811]. A negative row asks for the column headings.
  void FetchForPrint(int store, int column, int row, int columns, int rows) override {
    Store& s = stores[store];
    s.column = column;
    s.row = row;
    s.columns = columns;
    s.texts.assign(static_cast<size_t>(columns) * rows, std::string());
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        s.texts[static_cast<size_t>(r) * columns + c] =
            row < 0 ? headings[static_cast<size_t>(column + c)]
                    : texts[static_cast<size_t>(row + r) * kColumns + static_cast<size_t>(column + c)];
  }
  // The cell must lie in the slice last fetched into this store, as no bounds are checked. The
  // pointer holds only until the next fetch into the same store, which replaces the strings.
  const char* GetPrintText(int store, int column, int row) const override {
    const Store& s = stores[store];
    return s.texts[static_cast<size_t>(row - s.row) * s.columns + static_cast<size_t>(column - s.column)].c_str();
  }

  std::vector<std::string> texts, headings;

 private:
  struct Store {
    int column = 0, row = 0, columns = 0;
    std::vector<std::string> texts;
  } stores[3];
};

void BM_TablePrintContents(benchmark::State& state) {
  Owner owner;
  const std::string ours = BenchDir() + "/table.txt", theirs = BenchDir() + "/fprintf.txt";
  std::vector<int> widths(kColumns, 0);
  for (int c = 0; c < kColumns; ++c) {
    widths[static_cast<size_t>(c)] = static_cast<int>(owner.headings[static_cast<size_t>(c)].size());
    // The first 50 rows reach only 2520, so the six characters of "Band 1" set each width to 6.
    // That also holds the five-digit numbers further down, so no line of the reference runs wide.
    for (int r = 0; r < 50; ++r)
      widths[static_cast<size_t>(c)] = std::max(
          widths[static_cast<size_t>(c)], static_cast<int>(owner.texts[static_cast<size_t>(r) * kColumns + c].size()));
  }
  auto reference = [&] {
    FILE* fp = std::fopen(theirs.c_str(), "w");
    const auto& t = owner.texts;
    for (int r = 0; r < kRows; ++r) {
      const size_t o = static_cast<size_t>(r) * kColumns;
      // Eight width and text pairs are spelled out, so a change of kColumns needs this call
      // changed too. The * takes an int, hence the int widths.
      std::fprintf(fp, "   %*s   %*s   %*s   %*s   %*s   %*s   %*s   %*s\n", widths[0], t[o].c_str(), widths[1],
                   t[o + 1].c_str(), widths[2], t[o + 2].c_str(), widths[3], t[o + 3].c_str(), widths[4],
                   t[o + 4].c_str(), widths[5], t[o + 5].c_str(), widths[6], t[o + 6].c_str(), widths[7],
                   t[o + 7].c_str());
    }
    // Closing inside the timed body counts the flush of the buffered output.
    std::fclose(fp);
  };
  auto seconds = [](const auto& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  std::vector<double> mine, base;
  // The two writers take turns, so the time the library prints covers both; only "over_fprintf"
  // compares them.
  for (auto _ : state) {
    mine.push_back(seconds([&] { YXTPrintContents(&owner, ours.c_str(), XOMRect(0, 0, kColumns, kRows)); }));
    base.push_back(seconds(reference));
  }
  // Sorts a copy. Five samples give index 2, the true middle; an empty list gives 0, which the
  // test below keeps from being a divisor.
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  };
  if (median(base) > 0) state.counters["over_fprintf"] = median(mine) / median(base);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TablePrintContents)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

}  // namespace yxttableprint_bench
