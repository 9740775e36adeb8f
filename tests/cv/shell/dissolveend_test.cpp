// The dissolve dialog from the user's side in the started program on the X
// server: the viewer's "Dissolve Attributes" command opens it, a person
// marks the key field Based on, sums the lengths and runs into a new
// layer, and the dissolved arcs are in the map and in the file on disk.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/topo/topobuild.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "cv/attrtables/aggregatedissolve.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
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

}  // namespace
}  // namespace dissolveend_test
