// Building a style list whose parts repeat their values.
//
// BM_StyleListPooled: a list of 10,000 styles of 10 parts each (100,000
// parts) of "Line - Solid", widths from 50 values, colours from 16 and
// priorities from 10, built through ARTBuildPart, ARTBuildStyle and
// ARTAddStyle, then destroyed: equal values and equal parts are shared.
// BM_StyleListPlain: the same records in std::unordered_map (styles by id,
// each part's values by parameter id), every part with its own values.
// Compare the times; the "bytes" counter is the heap a built list holds
// (mallinfo2 before and after building), so its ratio is the memory ratio.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"

namespace artstyles_bench {

namespace {

constexpr int kStyles = 10000;
constexpr int kPartsPerStyle = 10;

double WidthOf(int i) { return 0.1 * (i % 50); }
int32_t ColorOf(int i) { return static_cast<int32_t>((i * 7 % 16) * 0x0F0F0F); }

size_t HeapInUse() { return mallinfo2().uordblks; }

void BM_StyleListPooled(benchmark::State& state) {
  ARTInitSystem();
  size_t bytes = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    ARTStyleList_t* list = ARTAllocStyleList();
    ARTPart_t* parts[kPartsPerStyle];
    for (int s = 0; s < kStyles; ++s) {
      for (int p = 0; p < kPartsPerStyle; ++p) {
        const int k = s * kPartsPerStyle + p;
        const int32_t color = ColorOf(k);
        const ARTParamArg_t args[] = {{"Width", ART_TYPE_DOUBLE, ARTValue_t::Double(WidthOf(k))},
                                      {"RGBColor", ART_TYPE_PACKED_COLOR, ARTValue_t::Ptr(&color)}};
        parts[p] = ARTBuildPart(p, 1010, 2, args);
      }
      ARTAddStyle(list, ARTBuildStyle("style", s, 0, kPartsPerStyle, parts));
    }
    bytes = HeapInUse() - before;
    ARTDestroyStyleList(list);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations() * kStyles * kPartsPerStyle);
}
BENCHMARK(BM_StyleListPooled)->Unit(benchmark::kMillisecond);

struct PlainValue {
  double number;
  OMXColor2_t color;
};
struct PlainPart {
  int32_t priority;
  int16_t primitive;
  std::unordered_map<int32_t, PlainValue> values;
};
struct PlainStyle {
  std::string name;
  int32_t group;
  std::vector<PlainPart> parts;
};

void BM_StyleListPlain(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    auto* list = new std::unordered_map<int32_t, PlainStyle>();
    for (int s = 0; s < kStyles; ++s) {
      PlainStyle style{"style", 0, {}};
      style.parts.reserve(kPartsPerStyle);
      for (int p = 0; p < kPartsPerStyle; ++p) {
        const int k = s * kPartsPerStyle + p;
        PlainPart part{p, 1010, {}};
        const int32_t packed = ColorOf(k);
        OMXColor2_t color{};
        color.space = OMX_RGB;
        color.c.byte[0] = static_cast<uint8_t>(packed >> 16);
        color.c.byte[1] = static_cast<uint8_t>(packed >> 8);
        color.c.byte[2] = static_cast<uint8_t>(packed);
        part.values[ART_PARAM_WIDTH] = PlainValue{WidthOf(k), {}};
        part.values[ART_PARAM_COLOR] = PlainValue{0, color};
        // The defaults a pooled part holds too.
        for (int32_t id : {ART_PARAM_ENDSTYLE, ART_PARAM_JOINSTYLE, ART_PARAM_DISTANCE})
          part.values[id] = PlainValue{0, {}};
        style.parts.push_back(std::move(part));
      }
      (*list)[s] = std::move(style);
    }
    bytes = HeapInUse() - before;
    benchmark::DoNotOptimize(list);
    delete list;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations() * kStyles * kPartsPerStyle);
}
BENCHMARK(BM_StyleListPlain)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace artstyles_bench
