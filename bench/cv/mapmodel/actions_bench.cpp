// The action registry: loading a definition file of 500 actions against
// building the parse tree of the same file, and 10^5 look-ups by name
// among 500 actions against a case-insensitive std::unordered_map.
#include <benchmark/benchmark.h>
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/low/diskfile.h"
#include "base/xom/parsetree.h"
#include "benchdir.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"

namespace actions_bench {

namespace {

constexpr int kActions = 500;
constexpr int kLookups = 100000;

std::string ActionName(int i) { return "Command" + std::to_string(i); }

// "<BenchDir>/actions", with ".cfg" written once.
const std::string& DefinitionBase() {
  // The file is written during the first call only, and every later call returns the stored path.
  // The path is kept without its extension because LoadAll passes the bare base to
  // LoadActionDefinitions, while the parse-tree benchmark appends ".cfg" before opening the file
  // itself.
  static const std::string base = [] {
    std::string path = BenchDir() + "/actions";
    std::string text = "# Benchmark actions\n(TYRNActionRegistry SubTree\n  (Name String \"AllActions\")\n";
    for (int i = 0; i < kActions; ++i) {
      const std::string name = ActionName(i);
      text += "  (TYRNAction SubTree\n    (Name String \"" + name + "\")\n    (InstanceInfo SubTree\n" +
              "      (UserName String \"@" + name + ":Command " + std::to_string(i) + "\")\n" +
              "      (Hint String \"Runs command " + std::to_string(i) + "\")\n" + "      (Icon String \"cmd" +
              std::to_string(i) + ".xpm\")\n" + "      (Precondition String \"ActiveImageLayer&!UndoAvailable\")\n" +
              "      (Accelerator Char K)\n      (Modifier Integer 4)\n" +
              "      (Classes StringList \"\" \"TYRNRasterLayer\")\n    )\n  )\n";
    }
    text += ")\n";
    FILE* fp = std::fopen((path + ".cfg").c_str(), "w");
    std::fputs(text.c_str(), fp);
    std::fclose(fp);
    return path;
  }();
  return base;
}

// Actions are made only while an application object exists.
char gAppStandIn;

void LoadAll() {
  // Only the address matters here: it gives a non-null application pointer, but no TKVApp object
  // lies behind it. Nothing reached while loading or finding actions may read or call through it.
  SetTKVApp(reinterpret_cast<TKVApp*>(&gAppStandIn));
  if (!LoadActionDefinitions(DefinitionBase().c_str())) std::abort();
}

void BM_LoadActionDefinitions(benchmark::State& state) {
  for (auto _ : state) {
    // The registry of the run before goes outside the timing.
    state.PauseTiming();
    GetActionRegistry()->DestroyNow();
    state.ResumeTiming();
    LoadAll();
  }
  // Counting 500 items per pass gives a rate in actions per second, in the same unit as the
  // parse-tree benchmark below.
  state.SetItemsProcessed(state.iterations() * kActions);
}
BENCHMARK(BM_LoadActionDefinitions)->Unit(benchmark::kMillisecond);

void BM_BuildParseTreeOfSameFile(benchmark::State& state) {
  const std::string path = DefinitionBase() + ".cfg";
  for (auto _ : state) {
    FILE* fp = DKOpen(path.c_str(), 4, "r");
    // The tree is local to the loop body, so its destruction is timed along with its building.
    PTNSubTree root("Root");
    root.BuildFromFile(fp);
    DKClose(fp);
    benchmark::DoNotOptimize(root.GetChildren().GetCount());
  }
  state.SetItemsProcessed(state.iterations() * kActions);
}
BENCHMARK(BM_BuildParseTreeOfSameFile)->Unit(benchmark::kMillisecond);

// The names looked up: every action in turn, in mixed letter case.
std::vector<std::string> Queries() {
  std::vector<std::string> queries;
  for (int i = 0; i < kLookups; ++i) {
    // 7919 and 500 share no factor, so 500 consecutive values of i reach every action once before
    // any repeats: i = 0, 1, 2 give Command0, Command419, Command338. The largest product, 99999 *
    // 7919 = 791,892,081, still fits a 32-bit int.
    std::string name = ActionName((i * 7919) % kActions);
    // The two tests together yield four spellings in a cycle of six: i = 0 gives "COmmand0", i = 1
    // "command419", i = 2 "Command338" and i = 3 "cOmmand257".
    if (i % 2) name[0] = static_cast<char>(std::tolower(name[0]));
    if (i % 3 == 0) name[1] = static_cast<char>(std::toupper(name[1]));
    queries.push_back(name);
  }
  return queries;
}

void BM_FindAction(benchmark::State& state) {
  // Dropping the registry and loading it again makes the result independent of which benchmarks
  // ran before.
  GetActionRegistry()->DestroyNow();
  LoadAll();
  const std::vector<std::string> queries = Queries();
  for (auto _ : state)
    for (const std::string& q : queries) benchmark::DoNotOptimize(FindAction(q.c_str()));
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_FindAction)->Unit(benchmark::kMillisecond);

// Must agree with CaseEqual: keys that compare equal have to hash alike, or the map would miss
// them. Lower-casing each byte before mixing it in gives "Command5" and "cOMMAND5" the same hash.
struct CaseHash {
  size_t operator()(const std::string& s) const {
    size_t h = 1469598103934665603ull;
    // The bytes are read as unsigned char because std::tolower is undefined for negative values
    // other than EOF. The multiplication is unsigned, so overflow simply wraps.
    for (unsigned char c : s) h = (h ^ static_cast<size_t>(std::tolower(c))) * 1099511628211ull;
    return h;
  }
};
struct CaseEqual {
  // strcasecmp stops at the first null byte while CaseHash reads the full length, so the two agree
  // only for keys without embedded nulls, as ActionName makes them.
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) == 0; }
};

void BM_UnorderedMapFind(benchmark::State& state) {
  std::unordered_map<std::string, int, CaseHash, CaseEqual> map;
  for (int i = 0; i < kActions; ++i) map.emplace(ActionName(i), i);
  // The same list as in BM_FindAction, built before the loop, so both benchmarks look up the same
  // names in the same order and neither times their making.
  const std::vector<std::string> queries = Queries();
  for (auto _ : state)
    for (const std::string& q : queries) {
      // The look-up takes a C text, as FindAction does.
      auto it = map.find(std::string(q.c_str()));
      benchmark::DoNotOptimize(it);
    }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_UnorderedMapFind)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace actions_bench
