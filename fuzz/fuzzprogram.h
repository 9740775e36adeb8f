// What the targets of the main program's readers and their seeds share:
// the application object set up as the program sets it up, and a small
// library of module kinds for models.
#pragma once

#include <cstdlib>

#include "base/gdbfrmts/registration.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "fuzzcommon.h"
#include "model/m_staticmodule.h"

namespace fuzz {

// The application with every driver, the map model's classes and links and
// the project links installed, made once.
inline TKVApp* ProgramApp() {
  static TKVApp* app = [] {
    // No display, and no account but the scratch folder's.
    setenv("ZYQ_NW_BACKEND", "headless", 1);
    setenv("HOME", Scratch().c_str(), 1);
    ALLRegister();
    TKVAppInstallMapModel();
    TKVAppInstallProjectHooks();
    static char program[] = "brisel";
    static char* argv[] = {program, nullptr};
    auto* made = new TKVApp("fuzz", 1, argv);
    SetTKVApp(made);
    return made;
  }();
  return app;
}

// The module kinds of the models (a source, a pass and a writer of raster
// ports) read once; answers the dispatcher that the models' events go to.
inline XOMDispatcher* ModelLibrary() {
  static XOMDispatcher* dispatcher = [] {
    auto* d = new XOMDispatcher;
    d->InstallAppDispatcher([](int) { return 0; });
    static const char kLibrary[] =
        "(Root SubTree\n"
        "(MSBatchModule SubTree\n(MStaticModule SubTree\n(Name String \"FileSource\")\n"
        "(OutputPorts SubTree\n(MStaticPort SubTree\n(Name String \"Out1\")\n(Type String \"Raster\")\n)\n)\n"
        "(InputParameters SubTree\n(MStaticParameter SubTree\n(Name String \"P\")\n(Value String \"1\")\n)\n)\n)\n)\n"
        "(MSBatchModule SubTree\n(MStaticModule SubTree\n(Name String \"FilePass\")\n"
        "(InputPorts SubTree\n(MStaticPort SubTree\n(Name String \"In1\")\n(Type String \"Raster\")\n)\n)\n"
        "(OutputPorts SubTree\n(MStaticPort SubTree\n(Name String \"Out1\")\n(Type String \"Raster\")\n)\n)\n"
        "(InputParameters SubTree\n(MStaticParameter SubTree\n(Name String \"P\")\n(Value String \"1\")\n)\n)\n"
        "(OutputParameters SubTree\n(MStaticParameter SubTree\n(Name String \"Result\")\n"
        "(ParameterType String \"OutputParameterType\")\n)\n)\n)\n)\n"
        "(MSBatchModule SubTree\n(MStaticModule SubTree\n(Name String \"FileWriter\")\n"
        "(InputPorts SubTree\n(MStaticPort SubTree\n(Name String \"In1\")\n(Type String \"Raster\")\n)\n)\n"
        "(InputParameters SubTree\n(MStaticParameter SubTree\n(Name String \"P\")\n"
        "(ControlType String \"FileSelector_w\")\n)\n)\n)\n)\n"
        ")\n";
    MStaticModule::ReadModuleDefinitions(Put("library.def", kLibrary).c_str());
    return d;
  }();
  return dispatcher;
}

}  // namespace fuzz
