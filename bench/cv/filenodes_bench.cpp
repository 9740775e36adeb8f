// The files tree's node of a large native file: 1,000 image channels and
// 1,000 vector segments. Opening the node builds a folder per layer type
// and an item per channel and segment; adding segments through the node's
// "New" command creates each in the file and adds its item as the file
// reports it. The reference a user would compare with is listing the same
// file's channels and segments through the data access layer alone; both
// cases report their time against that listing's ("ratio_to_listing").
// A new native file has room for 1,024 segments in its pointer table, so
// the file that takes 100 more holds 900 to begin with.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/diskfile.h"
#include "base/low/vocabulary.h"
#include "base/xom/dispatcher.h"
#include "benchdir.h"
#include "benchfiletree.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/project.h"
#include "cv/shell/widgetfactories.h"
#include "cv/viewer/filetreeitems.h"
#include "cv/viewer/projectview.h"

namespace filenodes_bench {

namespace {

constexpr int kChannels = 1000;
constexpr int kVectors = 1000;
constexpr int kAdded = 100;
constexpr int kVectorsBeforeAdding = 900;

std::string MakeFile(const char* name, int vectors) {
  ALLRegister();
  std::string made = BenchDir() + "/" + name;
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, made.c_str(), 16, 16, kChannels, 1, "BAND");
  if (!fp) std::abort();
  for (int i = 0; i < vectors; ++i)
    if (GDBSegCreate(fp, "vec", "Vectors", 116) <= 0) std::abort();
  GDBClose(fp);
  return made;
}

const std::string& LargeFile() {
  static const std::string path = MakeFile("large.zyq", kVectors);
  return path;
}

const std::string& RoomyFile() {
  static const std::string path = MakeFile("roomy.zyq", kVectorsBeforeAdding);
  return path;
}

// The channels and every segment of every type, as a listing walks them.
int List(FILE* fp) {
  int found = GDBChanNum(fp);
  for (const GDBLayerTypeEntry* t = gasTypeTable; t->type != -1; ++t) {
    if (t->type == 1 || t->type == 2) continue;
    for (int seg = GDBSegNext(fp, t->type, 0); seg > 0; seg = GDBSegNext(fp, t->type, seg)) ++found;
  }
  return found;
}

double ListingSeconds() {
  static const double seconds = [] {
    FILE* fp = GDBOpen(LargeFile().c_str(), "r");
    if (!fp) std::abort();
    const int rounds = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) benchmark::DoNotOptimize(List(fp));
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    GDBClose(fp);
    return spent.count() / rounds;
  }();
  return seconds;
}

using Files = BenchFileTree;

void Report(benchmark::State& state, double perIteration) {
  state.counters["ratio_to_listing"] = perIteration / ListingSeconds();
}

void BM_ListThroughDataAccess(benchmark::State& state) {
  FILE* fp = GDBOpen(LargeFile().c_str(), "r");
  if (!fp) std::abort();
  for (auto _ : state) {
    const int found = List(fp);
    if (found < kChannels + kVectors) std::abort();
    benchmark::DoNotOptimize(found);
  }
  GDBClose(fp);
}
BENCHMARK(BM_ListThroughDataAccess)->Unit(benchmark::kMillisecond);

void BM_OpenFileNode(benchmark::State& state) {
  Files files;
  FMGDBFile* entry = files.Manager()->FindById(files.Manager()->OpenFile(LargeFile().c_str(), "r"));
  if (!entry) std::abort();
  // The node the tree made when the file opened is what is timed again.
  delete files.root->FindFileItem(entry);
  double spent = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto* node = new TYRNFileNodeTI(files.Project(), files.root, entry);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    spent += took.count();
    if (node->GetCount() != 2 || node->GetItem(0)->GetCount() + node->GetItem(1)->GetCount() != kChannels + kVectors)
      std::abort();
    state.PauseTiming();
    delete node;
    state.ResumeTiming();
  }
  Report(state, spent / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_OpenFileNode)->Unit(benchmark::kMillisecond);

void BM_AddSegmentsThroughNew(benchmark::State& state) {
  Files files;
  const std::string work = BenchDir() + "/adding.zyq";
  double spent = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!DKCopy(RoomyFile().c_str(), work.c_str())) std::abort();
    const int id = files.Manager()->OpenFile(work.c_str(), "r+");
    auto* node = dynamic_cast<TYRNFileNodeTI*>(files.root->FindFileItem(files.Manager()->FindById(id)));
    if (!node) std::abort();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kAdded; ++i) node->NewSegment(116);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    spent += took.count();
    state.PauseTiming();
    if (node->GetFolderSlot(3)->GetCount() != kVectorsBeforeAdding + kAdded) std::abort();
    files.Manager()->CloseFile(id, 1);
    state.ResumeTiming();
  }
  Report(state, spent / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_AddSegmentsThroughNew)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

}  // namespace filenodes_bench
