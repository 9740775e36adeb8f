// An application with one project and its files tree on a headless screen,
// for the benchmarks of the files tree's rows.
#pragma once

#include "benchscreen.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/project.h"
#include "cv/shell/widgetfactories.h"
#include "cv/viewer/filetreeitems.h"
#include "cv/viewer/projectview.h"

// Builds an application, a project and a files tree with its root row, and takes them down in
// reverse. The project lives in a static slot that the application hooks also read and write, so
// only one instance may exist at a time. The screen is the first member, so its window is there
// before the tree and outlives it.
struct BenchFileTree {
  BenchScreen screen;
  TYRNFileTree* tree = nullptr;
  TYRNFileListTI* root = nullptr;
  BenchFileTree() {
    InstallWidgetFactories();
    TYRNInstallFileTreeItems();
    TYRNSetProjectAppHooks(&AppLinks());
    // Static, so the arguments outlast this constructor.
    static char program[] = "brisel";
    static char* argv[] = {program, nullptr};
    SetTKVApp(new TKVApp("Bench", 1, argv));
    Current() = new TYRNProject(GetTKVApp(), "<unnamed project>");
    tree = new TYRNFileTree(screen.window, "FileTree", WUXResList());
    root = new TYRNFileListTI(tree, Current(), nullptr);
  }
  ~BenchFileTree() {
    delete root;
    tree->DestroyNow();
    Current()->DestroyNow();
    // Cleared so that the hooks, which stay installed, do not hand out the destroyed project.
    Current() = nullptr;
  }
  BenchFileTree(const BenchFileTree&) = delete;
  BenchFileTree& operator=(const BenchFileTree&) = delete;
  TYRNProject* Project() const { return Current(); }
  FMFileManager* Manager() const { return Current()->GetFileManager(); }

 private:
  static TYRNProject*& Current() {
    static TYRNProject* project = nullptr;
    return project;
  }
  static const TYRNProjectAppHooks& AppLinks() {
    static const TYRNProjectAppHooks links = [] {
      TYRNProjectAppHooks l{};
      l.getProject = [](TKVApp*) { return Current(); };
      l.setProject = [](TKVApp*, TYRNProject* project) { Current() = project; };
      return l;
    }();
    return links;
  }
};
