// The program started on an RGB image for the layer panels' cases, with a
// second native file (a channel, a vector and a bitmap segment) open for
// update in its project, and look-ups of the panels' widgets by name.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/maplayerpanel.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/list.h"
#include "wux/window.h"

namespace layerpanelfixture {

// The element of that name anywhere below the parent, or null.
inline WUXElement* Find(WUXParent* parent, const char* name) {
  if (!parent) return nullptr;
  for (int i = 0; i < parent->GetNumChildren(); ++i) {
    WUXElement* child = parent->GetChildren()[i];
    if (child && child->GetName() && std::string(child->GetName()) == name) return child;
    if (WUXElement* below = Find(dynamic_cast<WUXParent*>(child), name)) return below;
  }
  return nullptr;
}

template <class T>
inline T* Widget(TYRNMapLayerPropertiesPanel* panel, const char* name) {
  return dynamic_cast<T*>(Find(panel->GetWindow(), name));
}

inline std::vector<std::string> Entries(WUXOptionMenu* menu) {
  std::vector<std::string> entries;
  for (int i = 0; menu && i < menu->GetNumChildren(); ++i) entries.push_back(menu->GetChildren()[i]->GetText());
  return entries;
}

inline void Press(TYRNMapLayerPropertiesPanel* panel, const char* button) {
  auto* found = Widget<WUXButton>(panel, button);
  ASSERT_NE(found, nullptr) << button;
  found->Activate();
}

// The program started on an RGB image, with a second native file holding a
// channel, a vector segment and a bitmap segment open in its project.
struct Scene {
  TempDir dir;
  TYRNMapRGBLayer* rgb = nullptr;
  TYRNProject* project = nullptr;
  FMFileManager* files = nullptr;
  FILE* second = nullptr;
  int secondId = -1;
  int vectorSegment = 0;
  int bitmapSegment = 0;

  bool Start() {
    unsetenv("DISPLAY");
    rgb = programstart::StartOnNewImage(dir, 16, 12, 3);
    if (!rgb) return false;
    project = rgb->GetProject();
    files = project ? project->GetFileManager() : nullptr;
    const std::string path = dir.file("second.zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 16, 12, 1, 1, "BAND");
    if (!fp) return false;
    vectorSegment = GDBSegCreate(fp, "ROADS", "Roads", GDB_SEG_VECTOR);
    bitmapSegment = GDBSegCreate(fp, "MASK", "Mask", GDB_SEG_BITMAP);
    GDBClose(fp);
    // Open for update: the vector layer of a read-only file keeps no undo.
    secondId = files ? files->OpenFile(path.c_str(), "r+") : -1;
    second = secondId >= 0 ? files->GetFileHandle(secondId) : nullptr;
    return second != nullptr;
  }
  // A layer of the second file, in the RGB layer's area.
  TYRNMapLayer* Add(TYRNMapLayer* layer) {
    if (layer) rgb->GetMap()->AddLayer(layer, rgb->GetArea(), 0, 1, 0);
    return layer;
  }
  TYRNMapLayerFactory* Factory() { return TYRNMapLayerFactory::Instance(project); }
};

}  // namespace layerpanelfixture
