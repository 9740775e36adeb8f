// What the map-model benchmarks stand on: every driver and the style
// system, an application whose current project is the one made here, the
// default style tables and the map model.
#pragma once

#include "base/gdbfrmts/registration.h"
#include "base/low/environment.h"
#include "base/omxrst/artregistry.h"
#include "base/xom/dispatcher.h"
#include "benchdir.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rstdefault.h"

inline TYRNProject*& BenchProject() {
  static TYRNProject* project = nullptr;
  return project;
}

// Starts it all; answers the current project.
inline TYRNProject* StartShellProject() {
  ALLRegister();
  ARTInitSystem();
  static const TYRNProjectAppHooks links = [] {
    TYRNProjectAppHooks l{};
    l.getProject = [](TKVApp*) { return BenchProject(); };
    l.setProject = [](TKVApp*, TYRNProject* project) { BenchProject() = project; };
    return l;
  }();
  TYRNSetProjectAppHooks(&links);
  static char program[] = "brisel";
  static char* argv[] = {program, nullptr};
  SetTKVApp(new TKVApp("Bench", 1, argv));
  gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
  BenchProject() = new TYRNProject(GetTKVApp(), "<unnamed project>");
  RegisterDefaultTableClasses();
  IMPSetZYQHome(BenchDir().c_str());
  TYRNInitialDisplay::Initialize();
  TKVAppInstallMapModel();
  return BenchProject();
}
