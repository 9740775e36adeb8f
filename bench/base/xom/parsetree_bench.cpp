// Reading and writing a parse tree of 10^4 nodes (1,000 subtrees of nine
// leaves of every kind), against moving the same file's bytes with plain
// stdio: fwrite of the whole text, and reading it line by line into strings.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/low/diskfile.h"
#include "base/low/stringlist.h"
#include "base/xom/parsetree.h"

namespace parsetree_bench {

namespace {

// Counts the root as one of the 1,000: MakeTree adds 999 layers of ten nodes each, 9,991 nodes
// with the root, and each case reports kSubtrees * 10 = 10,000 items per iteration so that their
// rates compare.
constexpr int kSubtrees = 1000;  // each with nine leaves: 10^4 nodes

std::unique_ptr<PTNSubTree> MakeTree() {
  std::unique_ptr<PTNSubTree> root(new PTNSubTree("Project"));
  const double extent[] = {100.5, -20.25, 4100.0, 3000.125};
  // One list serves the Sources leaf of every layer, so it is freed only after the loop.
  StringList list = AddStringToList(AddStringToList(nullptr, "band \"1\""), "C:\\data\\dem.pix");
  for (int i = 0; i < kSubtrees - 1; ++i) {
    std::string name = "Layer" + std::to_string(i);
    auto* layer = new PTNSubTree(name.c_str());
    layer->AddChild(new PTNString("Name", "Elevation\nmodel"));
    layer->AddChild(new PTNInteger("Index", i));
    layer->AddChild(new PTNBool("Visible", i % 2));
    layer->AddChild(new PTNChar("Kind", 'r'));
    layer->AddChild(new PTNDouble("Opacity", 0.75));
    // The + 3 keeps the divisor above zero and gives mostly fractions with no short decimal form,
    // such as 1/3 for the first layer.
    layer->AddChild(new PTNDouble("Scale", 1.0 / (i + 3)));
    layer->AddChild(new PTNDoubleList("Extent", 4, extent));
    layer->AddChild(new PTNStringList("Sources", list));
    layer->AddChild(new PTNString("File", "/data/layers/elevation.pix"));
    root->AddChild(layer);
  }
  DestroyStringList(list);
  return root;
}

std::string TempPath() {
  // A writable array, because mkstemp replaces the X's in place. It also creates the file, whose
  // descriptor is closed at once since the callers reopen it by name.
  char path[] = "/tmp/ptnbenchXXXXXX";
  int fd = mkstemp(path);
  if (fd >= 0) close(fd);
  return path;
}

void Write(const PTNSubTree& tree, const std::string& path) {
  FILE* fp = DKOpen(path.c_str(), 4, "w");
  tree.WriteToFile(fp);
  DKClose(fp);
}

void BM_ParseTreeWrite(benchmark::State& state) {
  auto tree = MakeTree();
  std::string path = TempPath();
  // Tree and path are made before the loop, so an iteration covers only opening, writing and
  // closing.
  for (auto _ : state) Write(*tree, path);
  state.SetItemsProcessed(state.iterations() * kSubtrees * 10);
  std::remove(path.c_str());
}
BENCHMARK(BM_ParseTreeWrite)->Unit(benchmark::kMillisecond);

void BM_BaselineFwriteSameText(benchmark::State& state) {
  auto tree = MakeTree();
  // The text is produced once, outside the timing, so the baseline pays for moving the characters
  // and not for formatting them. The buffer is the caller's and goes back through free.
  char* text = tree->GetAsString();
  std::string path = TempPath();
  for (auto _ : state) {
    FILE* fp = std::fopen(path.c_str(), "w");
    std::fputs(text, fp);
    std::fputc('\n', fp);
    std::fclose(fp);
  }
  state.SetItemsProcessed(state.iterations() * kSubtrees * 10);
  std::free(text);
  std::remove(path.c_str());
}
BENCHMARK(BM_BaselineFwriteSameText)->Unit(benchmark::kMillisecond);

void BM_ParseTreeRead(benchmark::State& state) {
  std::string path = TempPath();
  Write(*MakeTree(), path);
  for (auto _ : state) {
    // A fresh root for each iteration, so nodes never pile up from earlier reads; building and
    // destroying the tree are both timed.
    PTNSubTree root("Root");
    FILE* fp = DKOpen(path.c_str(), 4, "r");
    root.BuildFromFile(fp);
    DKClose(fp);
    auto* project = static_cast<PTNSubTree*>(root.GetChild("Project", nullptr));
    // The tree's own root comes back as a child of "Root", and must hold the 999 layers. The null
    // test comes first because the count is read through the pointer.
    if (!project || project->GetChildren().GetCount() != kSubtrees - 1) state.SkipWithError("nodes lost");
  }
  state.SetItemsProcessed(state.iterations() * kSubtrees * 10);
  std::remove(path.c_str());
}
BENCHMARK(BM_ParseTreeRead)->Unit(benchmark::kMillisecond);

void BM_BaselineGetlineSameFile(benchmark::State& state) {
  std::string path = TempPath();
  Write(*MakeTree(), path);
  for (auto _ : state) {
    std::vector<std::string> lines;
    FILE* fp = std::fopen(path.c_str(), "r");
    // With a null line and zero room getline allocates the buffer itself, then reuses or grows it,
    // so a single free after the loop is enough.
    char* line = nullptr;
    size_t room = 0;
    ssize_t n;
    while ((n = getline(&line, &room, fp)) > 0) lines.emplace_back(line, static_cast<size_t>(n));
    std::free(line);
    std::fclose(fp);
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetItemsProcessed(state.iterations() * kSubtrees * 10);
  std::remove(path.c_str());
}
BENCHMARK(BM_BaselineGetlineSameFile)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace parsetree_bench
