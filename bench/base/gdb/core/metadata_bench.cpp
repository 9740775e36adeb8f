// Setting 10,000 metadata entries one by one on a channel of a native file:
// through the driver path (every call reads, changes and writes back the
// whole list), and through the channel's layer object holding the changes
// till one commit; against inserting the same pairs into a std::map.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/fptable.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnfile.h"
#include "benchdir.h"

namespace metadata_bench {

namespace {

const int kEntries = 10000;

std::string Key(int i) { return "Entry_" + std::to_string(i); }
std::string Value(int i) { return "value of entry " + std::to_string(i); }

// A fresh one-channel native file, open for update.
FILE* FreshFile(int run) {
  std::string name = BenchDir() + "/meta" + std::to_string(run) + ".zyq";
  FILE* made = IDBCreate(name.c_str(), 64, 64, 1, 0, 0, 0, "BAND");
  IDBClose(made);
  return GDBOpen(name.c_str(), "r+");
}

void DriverPath(benchmark::State& state) {
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FILE* fp = FreshFile(run++);
    GDBInfo_s* info = GDBGetFormatInfo(fp2type(fp));
    state.ResumeTiming();
    for (int i = 0; i < kEntries; ++i) {
      HeapList list(info->MetaDataIO(fp, 0, 2, 1, nullptr));
      list.reset(SetAuxEntry(list.release(), Key(i).c_str(), Value(i).c_str()));
      info->MetaDataIO(fp, 1, 2, 1, list.get());
    }
    state.PauseTiming();
    GDBClose(fp);
    state.ResumeTiming();
  }
}

void LayerObject(benchmark::State& state) {
  int run = 1000;
  for (auto _ : state) {
    state.PauseTiming();
    FILE* fp = FreshFile(run++);
    TYRNLayer* channel = fp2TYRNFile(fp)->GetLayerRef(2, 1);
    channel->SetHoldTillCommit(1);
    state.ResumeTiming();
    for (int i = 0; i < kEntries; ++i) GDBSetMetaDataEntry(fp, 2, 1, Key(i).c_str(), Value(i).c_str());
    channel->Commit();
    state.PauseTiming();
    GDBClose(fp);
    state.ResumeTiming();
  }
}

void StdMap(benchmark::State& state) {
  for (auto _ : state) {
    std::map<std::string, std::string> entries;
    for (int i = 0; i < kEntries; ++i) entries[Key(i)] = Value(i);
    benchmark::DoNotOptimize(entries);
  }
}

}  // namespace

BENCHMARK(DriverPath)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LayerObject)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(StdMap)->Unit(benchmark::kMillisecond);

}  // namespace metadata_bench
