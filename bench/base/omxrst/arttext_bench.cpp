// Reading and writing the text form of a style list.
//
// A list of 10,000 styles of 3 parts each (30,000 parts: solid lines with
// a width and a colour, dashed lines, fills) is written once to lines in
// memory.
// BM_ReadStyleText: LSCReadART over those lines (each handed out as a new
// heap copy, as a file's line reader does), then the list destroyed.
// BM_ReadLinesFloor: the same lines handed out and freed without parsing.
// BM_WriteStyleText: LSCWriteART of the list into one string.
// BM_WriteLinesFloor: the same lines appended to one string.
// Compare each pair of times.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/arttext.h"

namespace arttext_bench {

namespace {

constexpr int kStyles = 10000;

ARTStyleList_t* BuildList() {
  ARTInitSystem();
  ARTStyleList_t* list = ARTAllocStyleList();
  for (int s = 0; s < kStyles; ++s) {
    const int32_t color = (s * 7919) & 0xFFFFFF;
    const ARTParamArg_t solid[] = {{"Width", ART_TYPE_DOUBLE, ARTValue_t::Double(0.1 * (s % 40))},
                                   {"RGBColor", ART_TYPE_PACKED_COLOR, ARTValue_t::Ptr(&color)}};
    const ARTParamArg_t dash[] = {{"Dash-Length", ART_TYPE_DOUBLE, ARTValue_t::Double(1 + s % 7)}};
    ARTPart_t* parts[3] = {ARTBuildPart(3, 1010, 2, solid), ARTBuildPart(2, 25, 1, dash),
                           ARTBuildPart(1, 1100, 0, nullptr)};
    ARTAddStyle(list, ARTBuildStyle("style", s, -1, 3, parts));
  }
  return list;
}

void Append(const char* text, void* out) { static_cast<std::string*>(out)->append(text); }

std::vector<std::string> WrittenLines(const ARTStyleList_t* list) {
  std::string text;
  LSCWriteART(list, Append, &text, nullptr);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Source {
  const std::vector<std::string>* lines;
  size_t next;
};

char* NextLine(void* data) {
  Source* s = static_cast<Source*>(data);
  return s->next < s->lines->size() ? strdup((*s->lines)[s->next++].c_str()) : nullptr;
}

void BM_ReadStyleText(benchmark::State& state) {
  ARTStyleList_t* list = BuildList();
  const std::vector<std::string> lines = WrittenLines(list);
  ARTDestroyStyleList(list);
  for (auto _ : state) {
    Source source{&lines, 0};
    ARTStyleList_t* read = LSCReadART(NextLine, &source, nullptr, "r");
    benchmark::DoNotOptimize(read);
    ARTDestroyStyleList(read);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_ReadStyleText)->Unit(benchmark::kMillisecond);

void BM_ReadLinesFloor(benchmark::State& state) {
  ARTStyleList_t* list = BuildList();
  const std::vector<std::string> lines = WrittenLines(list);
  ARTDestroyStyleList(list);
  for (auto _ : state) {
    Source source{&lines, 0};
    size_t bytes = 0;
    while (char* line = NextLine(&source)) {
      bytes += std::strlen(line);
      std::free(line);
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_ReadLinesFloor)->Unit(benchmark::kMillisecond);

void BM_WriteStyleText(benchmark::State& state) {
  ARTStyleList_t* list = BuildList();
  for (auto _ : state) {
    std::string text;
    LSCWriteART(list, Append, &text, nullptr);
    benchmark::DoNotOptimize(text.data());
  }
  ARTDestroyStyleList(list);
}
BENCHMARK(BM_WriteStyleText)->Unit(benchmark::kMillisecond);

void BM_WriteLinesFloor(benchmark::State& state) {
  ARTStyleList_t* list = BuildList();
  std::vector<std::string> lines = WrittenLines(list);
  ARTDestroyStyleList(list);
  for (std::string& line : lines) line += '\n';
  for (auto _ : state) {
    std::string text;
    for (const std::string& line : lines) Append(line.c_str(), &text);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_WriteLinesFloor)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace arttext_bench
