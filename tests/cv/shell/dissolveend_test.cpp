// The dissolve dialog from the user's side in the started program on the X
// server: the viewer's "Dissolve Attributes" command opens it, a person
// marks the key field Based on, sums the lengths and runs into a new
// layer, and the dissolved arcs are in the map and in the file on disk;
// and a class map shown in the viewer is dissolved by a grouping field
// into a new channel of its file.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/topo/topobuild.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "cv/attrtables/aggregatedissolve.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/caltable.h"
#include "cv/panels/layerchooser.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/window.h"

// Last: Xlib's macros would clash with the names above.
#include "screenperson.h"

namespace dissolveend_test {
namespace {

using screenperson::Person;

WUXElement* Inside(const WUXParent* parent, const char* name) {
  for (int i = 0; parent && i < parent->GetChildren().GetCount(); ++i) {
    WUXElement* child = parent->GetChildren()[i];
    if (child->GetName() && std::string(child->GetName()) == name) return child;
    if (WUXElement* found = Inside(dynamic_cast<const WUXParent*>(child), name)) return found;
  }
  return nullptr;
}

void ClickAt(const Person& p, WUXElement* element, int x, int y) {
  NWPoint at{};
  ASSERT_TRUE(screenperson::OnProgramOr([&] { return screenperson::ElementOnScreen(element, x, y, &at); }, false))
      << element->GetName();
  p.Click(at.x, at.y);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// The element itself when it has a window of its own, else its first
// descendant that has one, with that one's offset inside the element.
WUXElement* WithWindow(WUXElement* element, int* dx, int* dy) {
  if (element->GetNTVElement()) return element;
  auto* parent = dynamic_cast<WUXParent*>(element);
  for (int i = 0; parent && i < parent->GetChildren().GetCount(); ++i) {
    WUXElement* child = parent->GetChildren()[i];
    if (WUXElement* found = WithWindow(child, dx, dy)) {
      *dx += child->GetXOff();
      *dy += child->GetYOff();
      return found;
    }
  }
  return nullptr;
}

// Roads of kinds a a b joined end to end, LEN 1, 2 and 4, as a topology.
void WriteRoads(const std::string& path) {
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 64, 64, 1, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* arcs = GDBCreateTopoLayers(fp, "", 1, "", 0, "");
  ASSERT_NE(arcs, nullptr);
  GDBAddField(arcs, "KIND", GDB_FIELD_STRING, nullptr);
  GDBAddField(arcs, "LEN", GDB_FIELD_INTEGER, nullptr);
  const char* kinds[] = {"a", "a", "b"};
  for (int k = 0; k < 3; ++k) {
    const GDBVertex line[] = {{10.0 * k + 5, 30, 0}, {10.0 * k + 15, 30, 0}};
    const int id = GDBCreateShape(arcs, -1);
    GDBSetVertices(arcs, id, 2, line);
    GDBSetValueString(arcs, id, GDBGetFieldIndex(arcs, "KIND"), kinds[k]);
    GDBSetValue(arcs, id, GDBGetFieldIndex(arcs, "LEN"), 1 << k);
  }
  GDBPolig(arcs, arcs->psTopo->psNodeLayer, nullptr, nullptr, nullptr);
  GDBUnlinkTopoLayers(arcs);
  GDBClose(fp);
}

// The sums of LEN of the layer named in the file on disk, or empty.
std::multiset<int> SumsOnDisk(const std::string& path, const char* name) {
  std::multiset<int> sums;
  FILE* fp = GDBOpen(path.c_str(), "r");
  if (!fp) return sums;
  for (int segment = 1; segment < 64; ++segment) {
    GDBLayer_t* layer = GDBGetLayer(fp, segment);
    if (!layer || !layer->pszName || std::string(layer->pszName) != name) continue;
    const int field = GDBGetFieldIndex(layer, "SUM(LEN)");
    for (int id = GDBGetFirst(layer); field >= 0 && id != -1; id = GDBGetNext(layer, id))
      sums.insert(static_cast<int>(GDBGetValue(layer, id, field)));
  }
  GDBClose(fp);
  return sums;
}

TEST(DissolveOnX, APersonDissolvesRoadsByKindIntoANewLayer) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ALLRegister();
    const std::string roads = dir.file("roads.zyq");
    WriteRoads(roads);
    const std::string joined = dir.file("joined.zyq");
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", roads));
    ASSERT_TRUE(programstart::UntilViewerShown());
    TYRNMapArea* area = ViewerWindow()->GetArea();
    ASSERT_NE(area, nullptr);
    const int layersBefore = area->GetLayerCount();

    TYRNAction* dissolve = FindAction("Dissolve Attributes");
    ASSERT_NE(dissolve, nullptr);
    FreeValueNode(dissolve->Invoke(nullptr, 0, nullptr));
    YXTGDBAaDAtt* dialog = YXTGDBAaDAtt::Current();
    ASSERT_NE(dialog, nullptr);
    YXTCalTable* table = nullptr;
    int kindRow = -1, lenRow = -1;
    screenperson::WithPerson([&](const Person& p) {
      screenperson::OnProgram([&] {
        // The roads are the input, a new file the output.
        LayerChooser* in = dialog->GetInputChooser();
        in->SetFileName(roads.c_str());
        in->SetLayerText("", 0);
        FMFileManager* files = TYRNGetCurrentProject()->GetFileManager();
        FMGDBFile* entry = files->FindByName(roads.c_str());
        FMLayerInfo* info = nullptr;
        for (int seg = 1; entry && seg < 8 && !info; ++seg)
          if (GDBLayer_t* l = files->GetGDBLayer(entry->GetFileId(), seg); l && std::string(l->pszName) == "TopoLine")
            info = entry->FindLayerInfo(116, seg);
        ASSERT_NE(info, nullptr);
        in->SetLayerText(info->GetFullDescription(), 1);
        LayerChooser* out = dialog->GetOutputChooser();
        out->GetOutputTypeMenu()->SetSelection(1, 1, 0);
        out->SetFileName(joined.c_str());
        out->SetLayerText("Joined", 0);
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      screenperson::OnProgram([&] {
        table = dialog->GetSimpleTable();
        for (int r = 0; r < table->GetRowCount(); ++r) {
          if (std::string(table->GetRowName(r)) == "KIND") kindRow = r;
          if (std::string(table->GetRowName(r)) == "LEN") lenRow = r;
        }
      });
      ASSERT_GE(kindRow, 0);
      ASSERT_GE(lenRow, 0);
      EXPECT_NE(p.WaitForWindow("Dissolve").xid, 0u);
      // Based on: a click on the key row's mark.
      XOMRect mark;
      ASSERT_TRUE(screenperson::OnProgramOr([&] { return table->GetCellRect(-1, kindRow, &mark) != 0; }, false));
      int dx = 0, dy = 0;
      WUXElement* drawn = nullptr;
      screenperson::OnProgram([&] { drawn = WithWindow(table, &dx, &dy); });
      ASSERT_NE(drawn, nullptr);
      ClickAt(p, drawn, mark.x + mark.width / 2 - dx, mark.y + mark.height / 2 - dy);
      EXPECT_TRUE(Person::WaitUntil(
          [&] { return screenperson::OnProgramOr([&] { return table->RowFunction[kindRow] == 0; }, false); },
          std::chrono::seconds(10)))
          << "the key row is not Based on";
      // Sum, as the function list of the row gives it.
      screenperson::OnProgram([&] { table->ChooseFunction(lenRow, "Sum"); });
      ClickAt(p, Inside(dialog->GetWindow(), "OkB"), 5, 5);
      EXPECT_TRUE(Person::WaitUntil(
          [&] { return screenperson::OnProgramOr([&] { return YXTGDBAaDAtt::Current() == nullptr; }, false); },
          std::chrono::seconds(20)))
          << "the dialog did not finish";
      EXPECT_TRUE(Person::WaitUntil(
          [&] { return screenperson::OnProgramOr([&] { return area->GetLayerCount() == layersBefore + 1; }, false); },
          std::chrono::seconds(20)))
          << "no dissolved layer in the map";
    });
    FMFileManager* files = TYRNGetCurrentProject()->GetFileManager();
    FMGDBFile* entry = files->FindByName(joined.c_str());
    ASSERT_NE(entry, nullptr) << "the new file is not in the project";
    files->CloseFile(entry->GetFileId(), 1);
    programstart::Settle();
    EXPECT_EQ(SumsOnDisk(joined, "Arc-Joined"), (std::multiset<int>{3, 4}));
  });
}

// A class map of 8 by 6 pixels shown in its class colours: classes 3 and 7
// above (3 3 3 3 7 7 5 5), 5 below, joined by CLASS to a table that puts
// 3 and 7 in GRP 1 (POP 10 and 20) and 5 in GRP 2 (POP 5).
void WriteClassMap(const std::string& path) {
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 6, 1, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  std::vector<float> pixels;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) pixels.push_back(y >= 3 || x >= 6 ? 5.0f : x >= 4 ? 7.0f : 3.0f);
  const int channel = 1;
  GDBRealChanIO(fp, 1, 0, 0, 8, 6, pixels.data(), 8, 6, 1, &channel);
  GDBSetMetaDataEntry(fp, 2, 1, "Class_3_Color", "red");
  GDBSetMetaDataEntry(fp, 2, 1, "Class_5_Color", "blue");
  GDBSetMetaDataEntry(fp, 2, 1, "Class_7_Color", "green");
  GDBLayer_t* table = GDBCreateLayer(fp, "Classes", "Classes", "");
  const int key = GDBAddField(table, "CLASS", GDB_FIELD_INTEGER, nullptr);
  const int group = GDBAddField(table, "GRP", GDB_FIELD_INTEGER, nullptr);
  const int pop = GDBAddField(table, "POP", GDB_FIELD_INTEGER, nullptr);
  GDBSetLayerType(table, GDB_LTYPE_TABLE);
  for (int k : {3, 7, 5}) {
    const int id = GDBCreateShape(table, -1);
    GDBSetValue(table, id, key, k);
    GDBSetValue(table, id, group, k == 5 ? 2 : 1);
    GDBSetValue(table, id, pop, k == 3 ? 10 : k == 7 ? 20 : 5);
  }
  GDBRasterAddJoin(fp, channel, table, key);
  GDBClose(fp);
}

// Clicks the mark of a row of the table.
void ClickRowMark(const Person& p, YXTCalTable* table, int row) {
  XOMRect mark;
  ASSERT_TRUE(screenperson::OnProgramOr([&] { return table->GetCellRect(-1, row, &mark) != 0; }, false));
  int dx = 0, dy = 0;
  WUXElement* drawn = nullptr;
  screenperson::OnProgram([&] { drawn = WithWindow(table, &dx, &dy); });
  ASSERT_NE(drawn, nullptr);
  ClickAt(p, drawn, mark.x + mark.width / 2 - dx, mark.y + mark.height / 2 - dy);
}

TEST(DissolveOnX, APersonDissolvesAClassMapByGroupIntoANewChannel) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ALLRegister();
    const std::string classes = dir.file("classes.zyq");
    WriteClassMap(classes);
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", classes));
    ASSERT_TRUE(programstart::UntilViewerShown());
    TYRNMapPCTLayer* shown = nullptr;
    programstart::PumpUntil([&] {
      TYRNMap* map = ViewerCurrentMap();
      shown = map ? dynamic_cast<TYRNMapPCTLayer*>(map->GetCurrentLayer("TYRNMapPCTLayer")) : nullptr;
      return shown != nullptr;
    });
    ASSERT_NE(shown, nullptr) << "the class map is not shown";

    TYRNAction* dissolve = FindAction("Dissolve Attributes");
    ASSERT_NE(dissolve, nullptr);
    FreeValueNode(dissolve->Invoke(shown, 0, nullptr));
    YXTGDBAaDAtt* dialog = YXTGDBAaDAtt::Current();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetInput().GetType(), 65654);
    YXTCalTable* table = dialog->GetSimpleTable();
    int keyRow = -1, groupRow = -1, popRow = -1;
    for (int r = 0; r < table->GetRowCount(); ++r) {
      const std::string name = table->GetRowName(r);
      if (name == "CLASS") keyRow = r;
      if (name == "GRP") groupRow = r;
      if (name == "POP") popRow = r;
    }
    ASSERT_GE(keyRow, 0);
    ASSERT_GE(groupRow, 0);
    ASSERT_GE(popRow, 0);
    EXPECT_EQ(table->GetFixedRow(), keyRow);
    // A new channel "Dissolved" in the class map's own file.
    LayerChooser* out = dialog->GetOutputChooser();
    out->GetOutputTypeMenu()->SetSelection(1, 1, 0);
    out->SetFileName(classes.c_str());
    programstart::Settle();
    out->SetLayerText("Dissolved", 1);
    programstart::Settle();
    screenperson::WithPerson([&](const Person& p) {
      EXPECT_NE(p.WaitForWindow("Dissolve").xid, 0u);
      // The join's key row keeps its state; the group field becomes the
      // one the records are grouped by.
      ClickRowMark(p, table, keyRow);
      ClickRowMark(p, table, groupRow);
      EXPECT_TRUE(Person::WaitUntil(
          [&] { return screenperson::OnProgramOr([&] { return table->RowFunction[groupRow] == 0; }, false); },
          std::chrono::seconds(10)))
          << "the group row is not Based on";
      EXPECT_EQ(screenperson::OnProgramOr([&] { return table->RowFunction[keyRow]; }, -2), -1);
      screenperson::OnProgram([&] { table->ChooseFunction(popRow, "Sum"); });
      ClickAt(p, Inside(dialog->GetWindow(), "OkB"), 5, 5);
      EXPECT_TRUE(Person::WaitUntil(
          [&] { return screenperson::OnProgramOr([&] { return YXTGDBAaDAtt::Current() == nullptr; }, false); },
          std::chrono::seconds(20)))
          << "the dialog did not finish";
    });
    FMFileManager* files = TYRNGetCurrentProject()->GetFileManager();
    FMGDBFile* entry = files->FindByName(classes.c_str());
    ASSERT_NE(entry, nullptr);
    files->CloseFile(entry->GetFileId(), 1);
    programstart::Settle();

    // On disk: the added channel holds one value per connected group, and
    // its table one record per region with the sum of POP.
    FILE* fp = GDBOpen(classes.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(GDBChanNum(fp), 2);
    std::vector<float> pixels(48);
    const int channel = 2;
    GDBRealChanIO(fp, 0, 0, 0, 8, 6, pixels.data(), 8, 6, 1, &channel);
    std::vector<float> expected;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) expected.push_back(y >= 3 || x >= 6 ? 5.0f : 3.0f);
    EXPECT_EQ(pixels, expected);
    GDBLayer_t* records = GDBRasterGetJoinLayer(fp, 2, nullptr);
    ASSERT_NE(records, nullptr);
    std::multiset<std::pair<int, int>> rows;
    const int value = GDBGetFieldIndex(records, "PixelValue"), sum = GDBGetFieldIndex(records, "SUM(POP)");
    ASSERT_GE(value, 0);
    ASSERT_GE(sum, 0);
    for (int id = GDBGetFirst(records); id != -1; id = GDBGetNext(records, id))
      rows.insert({static_cast<int>(GDBGetValue(records, id, value)), static_cast<int>(GDBGetValue(records, id, sum))});
    EXPECT_EQ(rows, (std::multiset<std::pair<int, int>>{{3, 30}, {5, 5}}));
    GDBClose(fp);
  });
}

}  // namespace
}  // namespace dissolveend_test
