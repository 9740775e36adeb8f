// 10^5 message-key lookups against a catalogue of 2,000 entries (three in
// four keys found, one in four falling back to its default), against the
// same keys found in a std::map of the same texts after the same parsing of
// the key.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/low/environment.h"
#include "base/low/nls.h"
#include "benchdir.h"

namespace nls_bench {

namespace {

constexpr int kEntries = 2000;
constexpr int kLookups = 100000;

// Holds the same entries twice, as a catalogue file for the NLS functions and as a map, plus the
// keys that both benchmarks look up.
struct Catalogue {
  std::string dir;
  std::vector<std::string> keys;  // "@TAG:default"
  std::map<std::string, std::string> baseline;

  // The file has to be complete and closed before the home directory and locale are pointed at it
  // and the database is cleared, since the next lookup loads it.
  Catalogue() {
    dir = BenchDir();
    mkdir((dir + "/etc").c_str(), 0700);
    FILE* fp = std::fopen((dir + "/etc/benchlang.nls").c_str(), "w");
    for (int i = 0; i < kEntries; ++i) {
      char line[128];
      // 7919 shares no factor with 2000, so the 2000 tags are all different but come in scattered
      // order: i = 0, 1, 2 give 0000, 1919, 1838.
      std::snprintf(line, sizeof line, "Dialog%04d_Label:Translated label number %d", (i * 7919) % kEntries, i);
      std::fprintf(fp, "%s\n", line);
      std::string text = line;
      size_t colon = text.find(':');
      std::string tag = text.substr(0, colon);
      // The map holds upper-case tags because the baseline folds its keys the same way before it
      // searches. The cast to unsigned char is needed, as toupper is undefined for negative values
      // other than EOF.
      for (char& c : tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      baseline[tag] = text.substr(colon + 1);
    }
    std::fclose(fp);
    // The modulus is 2000 * 4 / 3 = 2666, so numbers 2000 to 2665 have no entry. i = 666 gives
    // 1998, which is found; i = 667 gives 2001, which falls back to its default.
    for (int i = 0; i < 4000; ++i) {
      char key[128];
      // Tags beyond the catalogue's range are missing.
      std::snprintf(key, sizeof key, "@Dialog%04d_Label:Default label %d", (i * 3) % (kEntries * 4 / 3), i);
      keys.push_back(key);
    }
    IMPSetZYQHome(dir.c_str());
    setenv("ZYQLOCALE", "benchlang", 1);
    NLSClearDatabase();
  }
  ~Catalogue() { NLSClearDatabase(); }
};

Catalogue& Shared() {
  static Catalogue catalogue;
  return catalogue;
}

void BM_NLSLookup(benchmark::State& state) {
  Catalogue& c = Shared();
  // Doing this before the loop keeps the loading out of the timing. Entry i = 0 has number 0000,
  // so the tag must exist if the file was read.
  if (!NLSTagLookup("DIALOG0000_LABEL")) {  // loads the catalogue
    state.SkipWithError("catalogue not loaded");
    return;
  }
  // The 100,000 lookups go through the 4,000 keys 25 times per iteration.
  size_t n = c.keys.size();
  for (auto _ : state)
    for (int i = 0; i < kLookups; ++i) benchmark::DoNotOptimize(NLSLookup(c.keys[i % n].c_str()));
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_NLSLookup)->Unit(benchmark::kMillisecond);

void BM_StdMapBaseline(benchmark::State& state) {
  Catalogue& c = Shared();
  size_t n = c.keys.size();
  for (auto _ : state)
    for (int i = 0; i < kLookups; ++i) {
      const char* text = c.keys[i % n].c_str();
      const char* colon = std::strchr(text, ':');
      // Takes what lies between the '@' and the colon: "@Dialog0003_Label:Default label 1" becomes
      // DIALOG0003_LABEL once folded, and a miss yields the text after the colon, "Default label
      // 1".
      std::string tag(text + 1, colon);
      for (char& ch : tag) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      auto it = c.baseline.find(tag);
      benchmark::DoNotOptimize(it == c.baseline.end() ? colon + 1 : it->second.c_str());
    }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_StdMapBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace nls_bench
