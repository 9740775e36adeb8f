// Stand-ins for the pieces the application reaches through its link
// tables: a layer viewer that records the layers asked of it, a viewer
// window opener, a web server, the recent project list and the start-up
// commands. Every call is written to one log, in order. The application's
// own project operations are installed too, as its start-up does.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/imperror.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/project.h"
#include "testsupport.h"

struct ShellFakes {
  static inline std::vector<std::string> log;
  static inline std::string recent;
  static inline const char* serverFailure = nullptr;

  static TKVAppHooks AppHooks() {
    TKVAppHooks links{};
    links.runStartupCommands = [](TKVApp*) { log.push_back("startup-commands"); };
    links.startWebServer = [](int port) {
      log.push_back("webserver " + std::to_string(port));
      if (serverFailure) IMPError(-1, IMP_ERROR, "%s", serverFailure);
    };
    links.recentProject = [](TKVApp*) { return recent.c_str(); };
    links.openProjectViewWindow = [](TYRNProject* project, TYRNObject* map, int tree, int copy) -> TYRNObject* {
      log.push_back("view-window " + std::string(project ? "project" : "none") + " " + (map ? "map" : "nomap") + " " +
                    std::to_string(tree) + " " + std::to_string(copy));
      return nullptr;
    };
    return links;
  }

  static TYRNProjectHooks ProjectHooks() {
    TYRNProjectHooks links{};
    links.addFileLayer = [](TYRNProject* project, FILE* handle, int kind, int number) -> TYRNObject* {
      FMFileManager* manager = project->GetFileManager();
      const int id = manager ? manager->GetFileIdOfHandle(handle) : -1;
      log.push_back("layer file " + std::to_string(id) + " kind " + std::to_string(kind) + " number " +
                    std::to_string(number));
      // The project takes the layer down with it.
      return new TYRNObject(project, "Layer");
    };
    links.setSelectable = [](TYRNObject*, int on) { log.push_back("selectable " + std::to_string(on)); };
    return links;
  }

  // Installs both tables for the life of the object and clears the log.
  ShellFakes() : app(AppHooks()), project(ProjectHooks()) {
    log.clear();
    recent.clear();
    serverFailure = nullptr;
    formerApp = TKVSetAppHooks(&app);
    formerProject = TYRNSetProjectHooks(&project);
    formerProjectApp = TKVAppInstallProjectHooks();
  }
  ~ShellFakes() {
    TYRNSetProjectAppHooks(formerProjectApp);
    TKVSetAppHooks(formerApp);
    TYRNSetProjectHooks(formerProject);
  }
  ShellFakes(const ShellFakes&) = delete;
  ShellFakes& operator=(const ShellFakes&) = delete;

  // The lines of the log that begin with the prefix.
  static std::vector<std::string> Logged(const std::string& prefix) {
    std::vector<std::string> lines;
    for (const std::string& line : log)
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
  }

  TKVAppHooks app;
  TYRNProjectHooks project;
  const TKVAppHooks* formerApp;
  const TYRNProjectHooks* formerProject;
  const TYRNProjectAppHooks* formerProjectApp;
};

// A small native file.
inline std::string NativeFile(const TempDir& dir, const std::string& name) {
  const std::string path = dir.file(name);
  ALLRegister();
  FILE* fp = GDBCreate(3, path.c_str(), 8, 8, 1, 1, "BAND");
  EXPECT_NE(fp, nullptr) << imp_errstring;
  if (fp) GDBClose(fp);
  return path;
}
