// Loading a 5 MB help file of 20,000 sibling topics and finding 1,000 of
// them by path, against reading the same file line by line through the
// disk-file layer (the floor: every line read once, nothing built) and
// against `grep -c` of its heading lines. The three are timed alternately
// in one case so that they see the machine alike; the medians give the
// ratios "over_readlines" and "over_grep".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/help/helplookup.h"
#include "base/help/helptree.h"
#include "base/low/diskfile.h"
#include "benchdir.h"

namespace helpparse_bench {

namespace {

constexpr int kTopics = 20000;
constexpr int kFinds = 1000;

const std::string& HelpFile() {
  static const std::string path = [] {
    const std::string p = BenchDir() + "/big.hlp";
    FILE* f = std::fopen(p.c_str(), "w");
    std::fprintf(f, "@title{BIG}{A large help document}\n");
    const std::string words =
        "This topic tells what one of the many commands does, which parameters it reads and what it writes.\n";
    for (int i = 0; i < kTopics; ++i) {
      std::fprintf(f, "1 Topic %05d\n", i);
      for (int line = 0; line < 2; ++line) std::fputs(words.c_str(), f);
      std::fprintf(f, "\n  verbatim example line %d\n\nSee Also: {..|Topic %05d}Next\n", i, (i + 1) % kTopics);
    }
    std::fclose(f);
    return p;
  }();
  return path;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_LoadAndFindTopics(benchmark::State& state) {
  const std::string& path = HelpFile();
  const std::string grep = "grep -c '^[0-9]' " + path + " > /dev/null";
  std::vector<double> ours, floor, reference;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    dn* forest = InitHelpTrees();
    int found = LoadHelpDocument(forest, path.c_str()) ? 1 : 0;
    char topic[HLP_PATH_SIZE + 64];
    for (int i = 0; i < kFinds; ++i) {
      std::snprintf(topic, sizeof topic, "%s|Topic %05d", path.c_str(), (i * 7919) % kTopics);
      found += FindTopic(forest, topic) ? 1 : 0;
    }
    DeleteDNode(forest);
    ours.push_back(Seconds(start));
    state.SetIterationTime(ours.back());
    if (found != kFinds + 1) {
      state.SkipWithError("topics not found");
      return;
    }

    start = std::chrono::steady_clock::now();
    FILE* fp = DKOpen(path.c_str(), 4, "r");
    int64_t lines = 0;
    while (DKReadLine(fp)) ++lines;
    DKClose(fp);
    benchmark::DoNotOptimize(lines);
    floor.push_back(Seconds(start));

    start = std::chrono::steady_clock::now();
    if (std::system(grep.c_str()) != 0) {
      state.SkipWithError("grep failed");
      return;
    }
    reference.push_back(Seconds(start));
  }
  state.counters["over_readlines"] = Median(ours) / Median(floor);
  state.counters["over_grep"] = Median(ours) / Median(reference);
}
BENCHMARK(BM_LoadAndFindTopics)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

}  // namespace helpparse_bench
