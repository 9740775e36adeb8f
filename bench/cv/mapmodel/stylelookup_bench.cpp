// Finding the style of every shape of a layer through the layer's table
// composite (direct table empty, so the shared table answers), against
// the floor: reading the shape's representation code and looking it up in
// a hash map of the same styles. The ratio is what the composite's
// fall-through and the table's key index cost per shape.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/tkvlut.h"
#include "cv/mapmodel/rst.h"

namespace stylelookup_bench {

namespace {

constexpr int kCodes = 50;

struct Fixture {
  GDBLayer_t* gdb = nullptr;
  RSTComposite* composite = nullptr;
  std::unordered_map<std::string, ARTStyle_t*> floor;
  int shapes = 0;
};

Fixture& Shared(int shapes) {
  static Fixture f;
  if (f.gdb) return f;
  MRYRegister();
  ARTInitSystem();
  FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "styles", 10, 10, 0, 1, "");
  f.gdb = GDBCreateLayer(fp, "L", "D", "");
  GDBAddField(f.gdb, "REPCode", GDB_FIELD_STRING, nullptr);
  GDBSetRepCodeField(f.gdb, "REPCode");
  char key[16];
  for (int i = 0; i < shapes; ++i) {
    const int id = GDBCreateShape(f.gdb, -1);
    std::snprintf(key, sizeof key, "C%d", i % kCodes);
    LUTSetRepCode(f.gdb, id, key);
  }
  auto* shared = new RSTIndirect(1, "Shared", 0);
  const int group = shared->CreateGroup("Styles", 0, 0);
  for (int c = 0; c < kCodes; ++c) {
    std::snprintf(key, sizeof key, "C%d", c);
    shared->CreateDefaultREPStyle(key, group, -1, 0);
    f.floor[key] = shared->GetStyleByKey(key);
  }
  f.composite = RSTComposite::Create();
  f.composite->LinkRST(new RSTDirect(f.gdb, 1, "RSTDirect", 1), 1);
  f.composite->LinkRST(shared, 0);
  f.shapes = shapes;
  return f;
}

void BM_CompositeShapeStyle(benchmark::State& state) {
  Fixture& f = Shared(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    size_t found = 0;
    for (int id = GDBGetFirst(f.gdb); id != -1; id = GDBGetNext(f.gdb, id))
      found += f.composite->GetShapeStyle(f.gdb, id, 0, 0) != nullptr;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * f.shapes);
}

void BM_RepCodeAndHashMap(benchmark::State& state) {
  Fixture& f = Shared(static_cast<int>(state.range(0)));
  std::string key;
  for (auto _ : state) {
    size_t found = 0;
    for (int id = GDBGetFirst(f.gdb); id != -1; id = GDBGetNext(f.gdb, id)) {
      const char* code = LUTGetRepCode2(f.gdb, id);
      key.assign(code ? code : "");
      auto it = f.floor.find(key);
      found += it != f.floor.end() && it->second;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * f.shapes);
}

}  // namespace

BENCHMARK(BM_CompositeShapeStyle)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepCodeAndHashMap)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace stylelookup_bench
