// The file manager: opening 1,000 small native files through OpenFile
// (probe, entry, layer infos) against plain GDBOpen of the same files, and
// finding the last of them by name against working out its data-set name
// alone (which every look-up by name starts with).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/heap.h"
#include "base/render/objects/tyrnobject.h"
#include "benchdir.h"
#include "cv/mapmodel/filemanager.h"

namespace filemanager_bench {

namespace {

constexpr int kFiles = 1000;

// The files, made once: 16 x 16 pixels, one 8-bit channel.
const std::vector<std::string>& Files() {
  static const std::vector<std::string> files = [] {
    IDBRegister();
    std::vector<std::string> made;
    for (int i = 0; i < kFiles; ++i) {
      std::string path = BenchDir() + "/image" + std::to_string(i) + ".zyq";
      FILE* fp = GDBCreate(3, path.c_str(), 16, 16, 1, 1, "BAND");
      if (!fp) std::abort();
      GDBClose(fp);
      made.push_back(path);
    }
    return made;
  }();
  return files;
}

void BM_FileManagerOpenFile(benchmark::State& state) {
  const std::vector<std::string>& files = Files();
  for (auto _ : state) {
    state.PauseTiming();
    TYRNOwned<FMFileManager> manager(new FMFileManager(nullptr, "FM"));
    state.ResumeTiming();
    for (const std::string& path : files)
      if (manager->OpenFile(path.c_str(), "r") == -1) std::abort();
    state.PauseTiming();
    manager.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_FileManagerOpenFile)->Unit(benchmark::kMillisecond);

void BM_PlainGDBOpen(benchmark::State& state) {
  const std::vector<std::string>& files = Files();
  std::vector<FILE*> handles(files.size());
  for (auto _ : state) {
    for (size_t i = 0; i < files.size(); ++i)
      if (!(handles[i] = GDBOpen(files[i].c_str(), "r"))) std::abort();
    state.PauseTiming();
    for (FILE* fp : handles) GDBClose(fp);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_PlainGDBOpen)->Unit(benchmark::kMillisecond);

void BM_FileManagerFindByNameOfLast(benchmark::State& state) {
  const std::vector<std::string>& files = Files();
  TYRNOwned<FMFileManager> manager(new FMFileManager(nullptr, "FM"));
  for (const std::string& path : files) manager->OpenFile(path.c_str(), "r");
  const char* last = files.back().c_str();
  for (auto _ : state) benchmark::DoNotOptimize(manager->FindByName(last));
}
BENCHMARK(BM_FileManagerFindByNameOfLast)->Unit(benchmark::kMicrosecond);

// With the same files open, as in the look-up above: probing a path
// walks the table of open handles, so an empty table would flatter it.
void BM_DataSetNameAlone(benchmark::State& state) {
  const std::vector<std::string>& files = Files();
  std::vector<FILE*> handles;
  for (const std::string& path : files) handles.push_back(GDBOpen(path.c_str(), "r"));
  const char* last = files.back().c_str();
  for (auto _ : state) {
    GDBTestInfo* probe = GDBTestInfoMarshal(last, nullptr);
    HeapText name(GDBDataSetName(last, probe));
    GDBTestInfoDestroy(probe);
    benchmark::DoNotOptimize(name.get());
  }
  for (FILE* fp : handles) GDBClose(fp);
}
BENCHMARK(BM_DataSetNameAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace filemanager_bench
