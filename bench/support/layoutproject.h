// What the layout benchmarks stand on: the shell project, vector layers in
// memory data sets and the surround's classes, started once per program.
#pragma once

#include "base/gdbfrmts/memory/memory.h"
#include "cv/cvbase/mapvectorlayer.h"
#include "cv/layout/srdsurround.h"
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
