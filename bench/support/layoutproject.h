// What the layout benchmarks stand on: the shell project, vector layers in
// memory data sets and the surround's classes, started once per program.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/environment.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "cv/layout/srdsurround.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "shellproject.h"

// Starts it all on first use; answers the current project.
inline TYRNProject* LayoutProject() {
  static TYRNProject* project = [] {
    TYRNProject* made = StartShellProject();
    TYRNInstallVectorLayerHooks();
    MRYRegister();
    RegisterSurroundClasses();
    return made;
  }();
  return project;
}

// An installation of its own, holding the north arrow symbol.
inline void InstallArrowSymbol() {
  char made[] = "/tmp/layout_bench.XXXXXX";
  if (!mkdtemp(made)) return;
  const std::string home = made;
  mkdir((home + "/etc").c_str(), 0755);
  IMPSetZYQHome(home.c_str());
  ARTStyleList_t* list = ARTAllocStyleList();
  if (ARTCreateSymbolDataSet(list, (home + "/etc/na_qst_dflt.sym").c_str(), 3)) {
    GDBLayer_t* layer = ARTGetSymbolDataSet(list, 0)->layer;
    const int id = GDBCreateShape(layer, -1);
    const GDBVertex stroke[2] = {{0, 0, 0}, {10, 0, 0}};
    GDBSetVertices(layer, id, 2, stroke);
    const int32_t ids[1] = {id};
    ARTSetSymbol(list, 800, "Arrow", ids, 1);
  }
  ARTDestroyStyleList(list);
}
