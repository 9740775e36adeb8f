// A vector map layer over a memory layer of three fields (a text, an
// integer and a real) and an attribute grid of the given kind on it, in a
// window of the headless screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../wux/win/pixfixture.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/environment.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/dispatcher.h"
#include "cv/attrtables/yxtgdbtabless.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/shapeevents.h"
#include "testsupport.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtresources.h"

namespace attrtabletest {

// A map layer over a memory layer of its own.
struct TableLayer : TYRNMapVectorLayer {
  GDBLayer_t* gdb;
  explicit TableLayer(GDBLayer_t* layer) : TYRNMapVectorLayer(-1, -1, nullptr, 0), gdb(layer) {}
  GDBLayer_t* GetGDBLayer() override { return gdb; }
};

enum { kName = 0, kCount = 1, kArea = 2 };

// The grid with its block fetch opened to the test, so that a case asks for
// exactly the cells a draw would.
template <class Base>
struct Fetching : Base {
  using Base::Base;
  using YXTTable::FetchData;
  // The menus hold no entries yet: a case only counts the record menu.
  void PopupRecordMenu(int, int, int) override { ++recordMenus; }
  // A row map gone out of step with its layer.
  void ForceRowEntry(int row, int id) { this->shapeIds[row] = id; }
  int recordMenus = 0;
};

template <class Grid>
class AttrTableTest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    IMPSetZYQHome(home.path().c_str());
    TYRNInstallVectorLayerHooks();
    MRYRegister();
    manager = TYRNUndoManager::Get();
    manager->EnableUndo();
    gdb = GDBCreateLayer(GDBCreate(GDB_FORMAT_MEMORY, "attr", 10, 10, 0, 1, ""), "L", "D", "");
    GDBSetLayerType(gdb, 2);
    GDBAddField(gdb, "Name", GDB_FIELD_STRING, nullptr);
    GDBAddField(gdb, "Count", GDB_FIELD_INTEGER, nullptr);
    GDBAddField(gdb, "Area", GDB_FIELD_DOUBLE, nullptr);
    layer = new TableLayer(gdb);
  }
  void TearDown() override {
    if (table) table->SetLayer(nullptr, 1);
    if (layer) layer->DestroyNow();
    PixmapTest::TearDown();
  }
  int AddShape(const char* name, int count, double area) {
    const int id = GDBCreateShape(gdb, -1);
    GDBSetValueString(gdb, id, kName, name);
    GDBField v{};
    v.i = count;
    GDBSetFieldValue(gdb, id, kCount, v);
    v.d = area;
    GDBSetFieldValue(gdb, id, kArea, v);
    return id;
  }
  void MakeTable(int editable = 1) {
    OpenDisplay();
    window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
    table = new Fetching<Grid>(window_, "G", wuxXOff, 0, wuxYOff, 0, wuxXSize, 400, wuxYSize, 300);
    table->SetLayer(layer, editable);
  }
  void Fetch(int column, int row, int columns, int rows) {
    const XOMRect block(column, row, columns, rows);
    table->FetchData(&block, nullptr);
  }
  std::string Text(int column, int row) {
    const char* t = static_cast<const char*>(table->GetCellValue(column, row, wuxText));
    return t ? t : "";
  }
  // The value's text without the padding some drivers give it.
  std::string Value(int id, int field) {
    const char* t = GDBGetValueString(gdb, id, field);
    const std::string s = t ? t : "";
    const size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? "" : s.substr(first, s.find_last_not_of(' ') - first + 1);
  }
  // Types the text into the cell as an in-place edit ends.
  void Edit(int column, int row, const char* text) {
    table->SetCellValues(column, row, wuxText, text, wuxEnd);
    auto* e = new YXTCellChangeEvent(table);
    e->rect = XOMRect(column, row, 1, 1);
    table->SendEvent(e);
  }
  std::vector<int> Order() {
    std::vector<int> ids;
    for (int r = 0; r < table->GetRowCount(); ++r) ids.push_back(table->RowToShapeId(r, 0));
    return ids;
  }

  TempDir home;
  // The process's own dispatcher: one of the case's own would leave the
  // object registry's behind when it goes.
  XOMDispatcher& dispatcher = *(XOMGetDispatcher() ? XOMGetDispatcher() : new XOMDispatcher);
  TYRNUndoManager* manager = nullptr;
  GDBLayer_t* gdb = nullptr;
  TableLayer* layer = nullptr;
  Fetching<Grid>* table = nullptr;
};

}  // namespace attrtabletest
