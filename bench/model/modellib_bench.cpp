// The module library's two lookups a model start leans on: 10^6 lookups of
// process functions by name (any case) over a table of 300 registered
// names, against a case-insensitive std::unordered_map of the same names;
// and reading a library file of 300 definitions, against building the
// parse tree of the same file alone. BM_Ratio reports both ours/reference
// ratios (below 1: faster).
#include <benchmark/benchmark.h>
#include <strings.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/low/diskfile.h"
#include "base/xom/parsetree.h"
#include "model/m_staticmodule.h"
#include "model/pfuncman.h"

namespace modellib_bench {

namespace {

// Four timed cases form two pairs, each with our side and its reference, and every one leaves its
// mean time in a global. The lookup pair searches the same generated names with the same
// upper-case queries, once in the process function table and once in a hash map. The library pair
// reads the same generated file, once into module definitions and once into a bare parse tree. The
// ratio case needs all four means, so it runs last, and it also deletes the library file.
constexpr int kNames = 300;
constexpr int kLookups = 1000000;

// The lookups only test whether an entry was found, so this body is not run here.
int Work(MModule*, void*) { return 1; }

std::vector<std::string> Names() {
  std::vector<std::string> names;
  // The factor scatters the numbers so that the names are not registered in sorted order: i = 1
  // gives Image7919ProcessPF, i = 13 gives Image2947ProcessPF. It shares no factor with 100000, so
  // no two names are equal.
  for (int i = 0; i < kNames; ++i) names.push_back("Image" + std::to_string(i * 7919 % 100000) + "ProcessPF");
  return names;
}

// The names as callers spell them: upper case, so no lookup matches by
// bytes alone.
std::vector<std::string> Queries(const std::vector<std::string>& names) {
  std::vector<std::string> queries;
  for (int i = 0; i < kLookups; ++i) {
    // 31 and 300 have no common factor, so every 300 queries in a row ask for each name once, in
    // the order 0, 31, 62 and so on, with 279 followed by 10.
    std::string q = names[(i * 31) % names.size()];
    // toupper is undefined for negative values other than EOF, hence the step through unsigned
    // char.
    for (char& c : q) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    queries.push_back(q);
  }
  return queries;
}

// Each byte is folded to lower case before it is mixed in, because names that NoCaseEqual takes as
// equal must have equal hashes. Without the folding the upper-case queries would mostly land in
// the wrong bucket.
struct NoCaseHash {
  size_t operator()(const std::string& s) const {
    size_t h = 1469598103934665603ull;
    for (char c : s)
      h = (h ^ static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)))) * 1099511628211ull;
    return h;
  }
};
struct NoCaseEqual {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) == 0; }
};

// Mean seconds per iteration. A case that gives up early leaves its value at 0, which BM_Ratio
// takes as not run.
double gTableOurs = 0, gTableMap = 0, gLibraryOurs = 0, gLibraryTree = 0;

void BM_FindProcessFunction(benchmark::State& state) {
  std::vector<std::string> names = Names();
  // Registering the names and spelling out the queries happen before the loop, so only the lookups
  // are timed.
  for (const std::string& n : names) RegisterProcessFunction(n.c_str(), "", Work);
  std::vector<std::string> queries = Queries(names);
  double total = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    size_t found = 0;
    // Counting the hits uses every result, so the lookups cannot be optimised away, and it lets
    // the check below notice a single miss.
    for (const std::string& q : queries) found += FindProcessFunction(q.c_str(), "") != nullptr;
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (found != queries.size()) return state.SkipWithError("a registered name was not found");
    state.SetIterationTime(s);
    total += s;
  }
  gTableOurs = total / static_cast<double>(state.iterations());
}

void BM_UnorderedMapReference(benchmark::State& state) {
  std::vector<std::string> names = Names();
  std::unordered_map<std::string, ProcessFunction, NoCaseHash, NoCaseEqual> map;
  for (const std::string& n : names) map.emplace(n, Work);
  std::vector<std::string> queries = Queries(names);
  double total = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    size_t found = 0;
    // The reference is handed C texts as the table is.
    for (const std::string& q : queries) found += map.find(std::string(q.c_str())) != map.end();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (found != queries.size()) return state.SkipWithError("a name was not found");
    state.SetIterationTime(s);
    total += s;
  }
  gTableMap = total / static_cast<double>(state.iterations());
}

// A concrete module type for the reader to create; the library case reads definitions without
// executing them.
class Kind : public MStaticModule {
 public:
  int Execute(MModule*) override { return 1; }
};

// The common fields sit in a nested MStaticModule node. If that is absent the object is returned
// without being initialised. The caller receives a bare pointer to a new object.
MStaticModule* ReadKind(const PTNSubTree* subtree) {
  auto* kind = new Kind;
  if (auto* common = static_cast<const PTNSubTree*>(subtree->GetChild("MStaticModule", "PTNSubTree")))
    kind->Initialize(common);
  return kind;
}

const char* LibraryFile() {
  // The initialiser of a static local runs once, so the first call writes the file and later calls
  // only return its path. After BM_Ratio has removed the file, another call would not bring it
  // back.
  static const char* path = [] {
    const char* p = "/tmp/zyq_modellib_bench.def";
    FILE* out = std::fopen(p, "w");
    std::fputs("(Root SubTree\n", out);
    for (int d = 0; d < kNames; ++d) {
      // This leaves three subtrees open, MSBatchModule, MStaticModule and InputParameters. The
      // parameters go inside the last, and the three closing brackets after the loop end them all.
      std::fprintf(out,
                   "  (MSBatchModule SubTree\n    (MStaticModule SubTree\n      (Name String \"Mod%d|Module %d\")\n"
                   "      (Comment String \"Generated definition %d\")\n      (KeyWords String \"bench\")\n"
                   "      (InputParameters SubTree\n        (GroupName String \"Main\")\n",
                   d, d, d);
      // Four parameters per definition, so the library holds 1,200 in all.
      for (int p = 0; p < 4; ++p)
        std::fprintf(out,
                     "        (MStaticParameter SubTree\n          (Name String \"P%d\")\n"
                     "          (ValueType String \"Double\")\n          (ControlType String \"TextField\")\n"
                     "          (Value String \"1.5\")\n          (Minimum String \"0\")\n"
                     "          (Maximum String \"100\")\n        )\n",
                     p);
      std::fputs("      )\n    )\n  )\n", out);
    }
    std::fputs(")\n", out);
    std::fclose(out);
    return p;
  }();
  return path;
}

void BM_ReadModuleDefinitions(benchmark::State& state) {
  // ReadKind has to be registered under the node name that LibraryFile writes, or the two would
  // not meet.
  MStaticModule::RegisterNodeReader("MSBatchModule", ReadKind);
  double total = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    MStaticModule::ReadModuleDefinitions(LibraryFile());
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(s);
    total += s;
  }
  gLibraryOurs = total / static_cast<double>(state.iterations());
}

void BM_BuildFromFileReference(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    FILE* file = DKOpen(LibraryFile(), 4, "r");
    {
      // The inner block puts the destruction of the tree inside the timed span and ends it before
      // the file is closed.
      PTNSubTree root("Root");
      root.BuildFromFile(file);
    }
    DKClose(file);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(s);
    total += s;
  }
  gLibraryTree = total / static_cast<double>(state.iterations());
}

void BM_Ratio(benchmark::State& state) {
  for (auto _ : state) {
  }
  // Removing the file before the check clears it away even when the case is then skipped.
  std::remove(LibraryFile());
  if (gTableOurs <= 0 || gTableMap <= 0 || gLibraryOurs <= 0 || gLibraryTree <= 0)
    return state.SkipWithError("a side did not run");
  // Values are ours over reference: 30 ms against 60 ms shows as 0.5.
  state.counters["lookup ours/map"] = gTableOurs / gTableMap;
  state.counters["library ours/tree"] = gLibraryOurs / gLibraryTree;
}

}  // namespace

BENCHMARK(BM_FindProcessFunction)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapReference)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadModuleDefinitions)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildFromFileReference)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace modellib_bench
