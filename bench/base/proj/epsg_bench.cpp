// Finding the EPSG code of a coordinate system that the built-in rules do
// not answer: ProjInfoToEPSGCode reads every description of the installed
// EPSGCODE.aux until one matches, against PROJ's proj_identify on the same
// systems. And text gathered in a TYRNCharArrayWriter (100 MB in 100-byte
// writes) against std::string::append.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/low/cchcache.h"
#include "base/proj/epsg.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnwriter.h"

namespace epsg_bench {

namespace {

// Systems found only by the table search: geographic and projected ones
// away from the four geodetic systems of the rules. Both sides get the same
// description of each, from the installed table.
const int kCodes[] = {27700, 3035, 2154, 4230, 2193, 25832};

struct Systems {
  std::vector<ProjInfo_t> records;
  std::vector<std::string> texts;
  Systems() {
    for (int code : kCodes) {
      ProjInfo_t info;
      if (!EPSGCodeToProjInfo(code, &info)) continue;
      records.push_back(info);
      texts.push_back(static_cast<const char*>(
          CCHFind(LoadEPSGCodeTable(), reinterpret_cast<const void*>(static_cast<intptr_t>(code)))));
    }
  }
};

Systems& TheSystems() {
  static Systems systems;
  return systems;
}

void BM_ProjInfoToEPSGCode(benchmark::State& state) {
  Systems& s = TheSystems();
  if (s.records.empty()) {
    state.SkipWithError("no EPSG code table installed");
    return;
  }
  for (auto _ : state)
    for (const ProjInfo_t& info : s.records) benchmark::DoNotOptimize(ProjInfoToEPSGCode(&info));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.records.size()));
}
BENCHMARK(BM_ProjInfoToEPSGCode)->Unit(benchmark::kMillisecond);

void BM_ProjIdentify(benchmark::State& state) {
  Systems& s = TheSystems();
  PJ_CONTEXT* ctx = proj_context_create();
  std::vector<PJ*> crs;
  for (const std::string& text : s.texts)
    if (PJ* p = proj_create(ctx, text.c_str())) crs.push_back(p);
  for (auto _ : state) {
    for (PJ* p : crs) {
      int* confidence = nullptr;
      PJ_OBJ_LIST* found = proj_identify(ctx, p, "EPSG", nullptr, &confidence);
      benchmark::DoNotOptimize(found);
      proj_int_list_destroy(confidence);
      proj_list_destroy(found);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(crs.size()));
  for (PJ* p : crs) proj_destroy(p);
  proj_context_destroy(ctx);
}
BENCHMARK(BM_ProjIdentify)->Unit(benchmark::kMillisecond);

constexpr int64_t kTotal = 100 << 20;
constexpr int kPiece = 100;

void BM_CharArrayWriter(benchmark::State& state) {
  const std::string piece(kPiece, 'g');
  for (auto _ : state) {
    TYRNCharArrayWriter writer(0);
    for (int64_t n = 0; n + kPiece <= kTotal; n += kPiece) writer.Write(piece.c_str(), 0, kPiece);
    benchmark::DoNotOptimize(writer.GetCharArray());
  }
  state.SetBytesProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_CharArrayWriter)->Unit(benchmark::kMillisecond);

void BM_StringAppend(benchmark::State& state) {
  const std::string piece(kPiece, 'g');
  for (auto _ : state) {
    std::string text;
    for (int64_t n = 0; n + kPiece <= kTotal; n += kPiece) text.append(piece.c_str(), kPiece);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_StringAppend)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace epsg_bench
