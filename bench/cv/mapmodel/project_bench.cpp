// Saving and loading a project of 1,000 native-file entries against
// writing and reading the same parse tree alone; the difference is the
// reopening of the files and the making of the project's objects.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/xom/parsetree.h"
#include "benchdir.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/project.h"

namespace project_bench {

namespace {

// Saves and reloads a project of many small files, then writes and reads its parse tree alone for
// comparison. Both benchmarks get their project from Project(), which builds it on the first call.
// They share gCurrent, which is assigned only in the setProject link.
constexpr int kFiles = 1000;

char gProgram[] = "brisel";
char* gArgv[] = {gProgram, nullptr};
TYRNProject* gCurrent = nullptr;

const TYRNProjectAppHooks kAppLinks = [] {
  TYRNProjectAppHooks links{};
  links.getProject = [](TKVApp*) { return gCurrent; };
  // Setting the current project again must return early, or it would be destroyed while still in
  // use. The swap comes before DestroyNow, so getProject never hands out the project being
  // destroyed.
  links.setProject = [](TKVApp*, TYRNProject* project) {
    if (project == gCurrent) return;
    TYRNProject* old = gCurrent;
    gCurrent = project;
    if (old) old->DestroyNow();
  };
  return links;
}();

// The application and a project holding the files, made once.
TYRNProject* Project() {
  static TKVApp* app = [] {
    IDBRegister();
    // Installed before the project is made, because gCurrent stays null until something calls
    // setProject.
    TYRNSetProjectAppHooks(&kAppLinks);
    auto* made = new TKVApp("Bench", 1, gArgv);
    SetTKVApp(made);
    auto* project = new TYRNProject(made, "bench.gpr");
    for (int i = 0; i < kFiles; ++i) {
      const std::string path = BenchDir() + "/image" + std::to_string(i) + ".zyq";
      FILE* fp = GDBCreate(3, path.c_str(), 16, 16, 1, 1, "BAND");
      if (!fp) std::abort();
      // Closed here so that the project's file manager opens a finished file of its own.
      GDBClose(fp);
      if (project->GetFileManager()->OpenFile(path.c_str(), "r+") == -1) std::abort();
    }
    return made;
  }();
  (void)app;
  return gCurrent;
}

std::string ProjectPath() { return BenchDir() + "/bench.gpr"; }

void BM_ProjectSaveAndLoad(benchmark::State& state) {
  Project();
  const std::string path = ProjectPath();
  for (auto _ : state) {
    // gCurrent is read afresh on each pass, since a replaced project is destroyed and a saved
    // pointer would dangle.
    if (gCurrent->SaveProject(path.c_str()) != 1) std::abort();
    if (!LoadProject(path.c_str())) std::abort();
  }
  if (gCurrent->GetFileManager()->GetChildCount() != kFiles) std::abort();
}
BENCHMARK(BM_ProjectSaveAndLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ParseTreeWriteAndRead(benchmark::State& state) {
  // Serialised once, outside the timed loop, so only text output and parsing are measured.
  std::unique_ptr<PTNSubTree> tree(Project()->SerializeTree());
  const std::string path = BenchDir() + "/tree.gpr";
  for (auto _ : state) {
    FILE* out = fopen(path.c_str(), "w");
    if (!out) std::abort();
    tree->WriteToFile(out);
    // Closing flushes the buffered text before the file is read back.
    fclose(out);
    FILE* in = fopen(path.c_str(), "r");
    if (!in) std::abort();
    PTNSubTree root("Root");
    root.BuildFromFile(in);
    fclose(in);
    benchmark::DoNotOptimize(root.GetChildren().GetCount());
  }
}
BENCHMARK(BM_ParseTreeWriteAndRead)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace project_bench
