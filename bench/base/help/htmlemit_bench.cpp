// The HTML emitter over a 5 MB help source of 20,000 topics, parsed and
// every topic written out, against pandoc converting a Markdown file of the
// same text (headings, paragraphs, a verbatim line and a link per topic)
// to HTML in the same run; "over_pandoc" is our median over pandoc's.
// Needs pandoc; the case is skipped without it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/help/helpgen.h"
#include "base/help/helpparse.h"
#include "base/help/helptree.h"
#include "base/help/htmlemit.h"
#include "benchdir.h"

namespace htmlemit_bench {

namespace {

constexpr int kTopics = 20000;
const char* const kWords =
    "This topic tells what one of the many commands does, which parameters it reads and what it writes.\n";

// The help source and its Markdown twin, made once.
const std::string& Sources() {
  static const std::string base = [] {
    const std::string b = BenchDir() + "/big";
    FILE* help = std::fopen((b + ".hlp").c_str(), "w");
    FILE* markdown = std::fopen((b + ".md").c_str(), "w");
    std::fprintf(help, "@title{BIG}{A large help document}\n");
    std::fprintf(markdown, "%% A large help document\n\n");
    for (int i = 0; i < kTopics; ++i) {
      std::fprintf(help, "1 Topic %05d\n", i);
      std::fprintf(markdown, "# Topic %05d\n\n", i);
      for (int line = 0; line < 2; ++line) {
        std::fputs(kWords, help);
        std::fputs(kWords, markdown);
      }
      std::fprintf(help, "\n  verbatim example line %d\n\nSee Also: {..|Topic %05d}Next\n", i, (i + 1) % kTopics);
      std::fprintf(markdown, "\n    verbatim example line %d\n\nSee Also: [Next](#topic-%05d)\n\n", i,
                   (i + 1) % kTopics);
    }
    std::fclose(help);
    std::fclose(markdown);
    return b;
  }();
  return base;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_EmitHTMLAgainstPandoc(benchmark::State& state) {
  if (std::system("pandoc --version > /dev/null 2>&1") != 0) return state.SkipWithError("pandoc is not installed");
  const std::string& base = Sources();
  const std::string pandoc = "pandoc -f markdown -t html '" + base + ".md' -o '" + base + "-pandoc.html'";
  std::vector<double> ours, reference;
  double bytes = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    dn* tree = HLPParse((base + ".hlp").c_str());
    FILE* out = std::fopen((base + ".html").c_str(), "w");
    if (!tree || !out) return state.SkipWithError("the help source did not parse");
    HLPSetOutput(out);
    // Every topic written out, as pandoc writes the whole text; the
    // gateway page of so long a document would be a menu of links.
    EmitHTMLNodes(tree->child, 0);
    HLPSetOutput(stdout);
    bytes = static_cast<double>(std::ftell(out));
    std::fclose(out);
    DeleteDNode(tree);
    ours.push_back(Seconds(start));
    state.SetIterationTime(ours.back());

    start = std::chrono::steady_clock::now();
    if (std::system(pandoc.c_str()) != 0) return state.SkipWithError("pandoc failed");
    reference.push_back(Seconds(start));
  }
  state.counters["over_pandoc"] = Median(ours) / Median(reference);
  state.counters["page_bytes"] = bytes;
}
BENCHMARK(BM_EmitHTMLAgainstPandoc)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

}  // namespace htmlemit_bench
