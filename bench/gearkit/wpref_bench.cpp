// 10^5 preference look-ups over 1,000 user and 1,000 default entries: of
// the key of the very last default entry and of a key that is not there,
// the two look-ups that scan both lists whole. The baseline finds the same
// keys in a std::unordered_map that hashes and compares without regard to
// letter case.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "benchdir.h"
#include "gearkit/wpref.h"

namespace wpref_bench {

namespace {

constexpr int kEntries = 1000;
constexpr int kLookups = 100000;
const char kLastKey[] = "default-key-0999";
const char kMissingKey[] = "no-such-key";

struct CaseBlindHash {
  size_t operator()(const std::string& s) const {
    size_t h = 14695981039346656037u;
    for (unsigned char c : s) h = (h ^ static_cast<size_t>(std::tolower(c))) * 1099511628211u;
    return h;
  }
};
struct CaseBlindEqual {
  bool operator()(const std::string& a, const std::string& b) const {
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
  }
};

struct Store {
  std::unordered_map<std::string, std::string, CaseBlindHash, CaseBlindEqual> baseline;

  // Writes the two files where the store finds the user's own and the
  // group's defaults, and loads them from an empty working folder.
  Store() {
    const std::string dir = BenchDir();
    for (const char* sub : {"/home", "/group", "/group/etc", "/work"}) mkdir((dir + sub).c_str(), 0700);
    Write(dir + "/home/brisel.prf", "User-Key-%04d", "user value %d");
    Write(dir + "/group/etc/brisel.prf", "Default-Key-%04d", "default value %d");
    setenv("ZYQUSER", (dir + "/home").c_str(), 1);
    setenv("ZYQGROUP", (dir + "/group").c_str(), 1);
    if (chdir((dir + "/work").c_str()) != 0) std::abort();
    WPrefLoad("brisel", 0, nullptr);
  }
  void Write(const std::string& path, const char* keyFormat, const char* valueFormat) {
    FILE* fp = std::fopen(path.c_str(), "w");
    if (!fp) std::abort();
    for (int i = 0; i < kEntries; ++i) {
      char key[64], value[64];
      std::snprintf(key, sizeof key, keyFormat, i);
      std::snprintf(value, sizeof value, valueFormat, i);
      std::fprintf(fp, "%s: %s\n", key, value);
      baseline.emplace(key, value);
    }
    std::fclose(fp);
  }
};

Store& Shared() {
  static Store store;
  return store;
}

void Fetch(benchmark::State& state, const char* key) {
  Shared();
  if (!WPrefFetch(kLastKey)) {
    state.SkipWithError("preferences not loaded");
    return;
  }
  for (auto _ : state)
    for (int i = 0; i < kLookups; ++i) benchmark::DoNotOptimize(WPrefFetch(key));
  state.SetItemsProcessed(state.iterations() * kLookups);
}

void Baseline(benchmark::State& state, const char* key) {
  Store& s = Shared();
  const std::string wanted = key;
  for (auto _ : state)
    for (int i = 0; i < kLookups; ++i) {
      auto it = s.baseline.find(wanted);
      benchmark::DoNotOptimize(it == s.baseline.end() ? nullptr : it->second.c_str());
    }
  state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_WPrefFetchLast(benchmark::State& state) { Fetch(state, kLastKey); }
void BM_WPrefFetchMissing(benchmark::State& state) { Fetch(state, kMissingKey); }
void BM_UnorderedMapLast(benchmark::State& state) { Baseline(state, kLastKey); }
void BM_UnorderedMapMissing(benchmark::State& state) { Baseline(state, kMissingKey); }
BENCHMARK(BM_WPrefFetchLast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapLast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WPrefFetchMissing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapMissing)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace wpref_bench
