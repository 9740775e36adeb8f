// The buffer wizard from the user's side in the started program on the X
// server: the viewer's "Buffer" command opens it, a person chooses the
// attribute distances and a second level, keeps the zones separate and
// finishes, and the zones are in the file and a layer of the map.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "cv/attrtables/bufferwizard.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/panels/layerchooser.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttable.h"

// Last: Xlib's macros would clash with the names above.
#include "screenperson.h"

namespace bufferwizardend_test {
namespace {

using screenperson::Person;

// Searches depth first and tests a child before its own subtree, so when two elements share a
// name, the first one reached in child order is returned. An unnamed child can't match but is
// still searched. For a child that isn't a WUXParent the cast gives null, and the loop's condition
// takes that as having no children, which ends the recursion. The result is null when nothing
// matches.
WUXElement* Inside(const WUXParent* parent, const char* name) {
  for (int i = 0; parent && i < parent->GetChildren().GetCount(); ++i) {
    WUXElement* child = parent->GetChildren()[i];
    if (child->GetName() && std::string(child->GetName()) == name) return child;
    if (WUXElement* found = Inside(dynamic_cast<const WUXParent*>(child), name)) return found;
  }
  return nullptr;
}

// The position is asked for through OnProgramOr, which answers false when the question can't be
// put, and the click itself then comes from the person. A failed lookup returns from this helper
// only, so the calling test goes on with its next step.
void ClickOn(const Person& p, WUXElement* element) {
  NWPoint at{};
  ASSERT_TRUE(screenperson::OnProgramOr([&] { return screenperson::ElementOnScreen(element, 5, 5, &at); }, false))
      << element->GetName();
  p.Click(at.x, at.y);
  // Gives the program time to act on the click before the caller's next input.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// Counts the shapes of the first layer described as "Zones", reading the file with a handle of its
// own instead of through the project. The result is -1 when the file doesn't open or segments 1 to
// 63 hold no such layer, which keeps both cases apart from an empty layer's 0.
int ShapesOnDisk(const std::string& path) {
  FILE* fp = GDBOpen(path.c_str(), "r");
  if (!fp) return -1;
  int shapes = -1;
  for (int segment = 1; segment < 64 && shapes < 0; ++segment)
    if (GDBLayer_t* layer = GDBGetLayer(fp, segment);
        layer && layer->pszDescription && std::string(layer->pszDescription) == "Zones")
      shapes = GDBGetNumShapes(layer);
  GDBClose(fp);
  return shapes;
}

TEST(BufferWizardOnX, APersonBuildsZonesOfAttributeDistancesOnTwoLevels) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ALLRegister();
    const std::string path = dir.file("sites.zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 64, 64, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBLayer_t* sites = GDBCreateLayer(fp, "Sites", "Sites", "");
    GDBSetLayerType(sites, GDB_LTYPE_POINTS);
    // The one field added here is the field 0 that GDBSetValue fills below.
    GDBAddField(sites, "SIZE", GDB_FIELD_INTEGER, nullptr);
    const GDBVertex at[] = {{10, 10, 0}, {50, 50, 0}, {10, 50, 0}};
    // These become the first-level distances. Doubled for the second level they are 10, 4 and 6.
    const int sizes[] = {5, 2, 3};
    for (int i = 0; i < 3; ++i) {
      const int id = GDBCreateShape(sites, -1);
      GDBSetVertices(sites, id, 1, &at[i]);
      GDBSetValue(sites, id, 0, sizes[i]);
    }
    // Closed before the start below, so that the program opens a finished file.
    GDBClose(fp);
    const std::string zones = dir.file("zones.zyq");
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path));
    ASSERT_TRUE(programstart::UntilViewerShown());
    TYRNMapArea* area = ViewerWindow()->GetArea();
    ASSERT_NE(area, nullptr);
    // Taken before the wizard runs, as the check after Finish compares against this count plus
    // one.
    const int layersBefore = area->GetLayerCount();

    TYRNAction* buffer = FindAction("Buffer");
    ASSERT_NE(buffer, nullptr);
    ASSERT_TRUE(buffer->IsSensitiveFor(nullptr));
    // Invoke hands back a value node that the caller has to free, even when the value is of no
    // interest.
    FreeValueNode(buffer->Invoke(nullptr, 0, nullptr));
    BufferWizard* wizard = BufferWizard::Current();
    ASSERT_NE(wizard, nullptr);
    BufferWizardDataAndSize* data = wizard->GetDataPage();
    // The input and the new output file are named in the choosers' boxes.
    data->GetInput()->SetFileName(path.c_str());
    data->Refresh();
    data->GetOutput()->GetOutputTypeMenu()->SetSelection(1, 1, 0);
    data->GetOutput()->SetFileName(zones.c_str());
    // ShapesOnDisk finds the layer again by this very text, so the two must stay the same.
    data->GetOutput()->SetLayerText("Zones", 0);
    programstart::Settle();

    screenperson::WithPerson([&](const Person& p) {
      EXPECT_NE(p.WaitForWindow("Buffer Wizard - Step 1 of 2 - Data and Size").xid, 0u);
      // Mode 2, awaited next, is also the index under which the table and the model are fetched
      // further down.
      ClickOn(p, Inside(wizard->GetWindow(), "AttributeRB"));
      EXPECT_TRUE(
          Person::WaitUntil([&] { return screenperson::OnProgramOr([&] { return data->GetMode() == 2; }, false); },
                            std::chrono::seconds(10)))
          << "the attribute distances are not chosen";
      // Two levels; the second ring of each site twice its first.
      ClickOn(p, data->GetLevelsField());
      // End and BackSpace remove just the last character, so a field showing 1 becomes empty and
      // then 2. A longer default such as 10 would turn into 12, and the wait below would fail.
      p.Key(XK_End);
      p.Key(XK_BackSpace);
      p.Type("2");
      p.Key(XK_Return);
      EXPECT_TRUE(
          Person::WaitUntil([&] { return screenperson::OnProgramOr([&] { return data->GetLevels() == 2; }, false); },
                            std::chrono::seconds(10)));
      // Runs only after the wait for two levels, since it writes to the column of the second
      // level. The table and its model belong to the program, so the person's side reaches them
      // through OnProgram.
      screenperson::OnProgram([&] {
        YXTTable* table = data->GetTable(2);
        for (int r = 0; r < 3; ++r) {
          const double first = data->GetModel(2)->rows[r]->values[0];
          // Column 1 takes twice the model's first value in the same row. A first value of 5 is
          // written as "10.000000", as std::to_string gives a double six decimals.
          table->SetCellValues(1, r, wuxText, std::to_string(2 * first).c_str(), wuxEnd);
          auto* change = new YXTCellChangeEvent(table);
          // The event names the one cell just written: column 1, row r, one wide and one high.
          change->rect = XOMRect(1, r, 1, 1);
          table->SendEvent(change);
        }
      });
      ClickOn(p, wizard->GetNextButton());
      // The second page's buttons are looked up only after its title has appeared.
      EXPECT_NE(p.WaitForWindow("Buffer Wizard - Step 2 of 2 - Output Options").xid, 0u);
      ClickOn(p, Inside(wizard->GetWindow(), "KeepSeparateRB"));
      ClickOn(p, Inside(wizard->GetWindow(), "BufferLevelCB"));
      ClickOn(p, wizard->GetFinishButton());
      // A null Current() is the sign that the wizard is gone, so the wizard pointer must not be
      // used from here on.
      EXPECT_TRUE(Person::WaitUntil(
          [&] { return screenperson::OnProgramOr([&] { return BufferWizard::Current() == nullptr; }, false); },
          std::chrono::seconds(20)))
          << "the wizard did not finish";
      EXPECT_TRUE(Person::WaitUntil(
          [&] { return screenperson::OnProgramOr([&] { return area->GetLayerCount() == layersBefore + 1; }, false); },
          std::chrono::seconds(20)))
          << "no zones layer in the map";
    });
    // Once the project lets the file go, the zones are in it on disk, and
    // the sites are as they were.
    FMFileManager* files = TYRNGetCurrentProject()->GetFileManager();
    FMGDBFile* entry = files->FindByName(zones.c_str());
    // Stops here on a null entry, which the next line would dereference.
    ASSERT_NE(entry, nullptr) << "the zones' file is not in the project";
    files->CloseFile(entry->GetFileId(), 1);
    programstart::Settle();
    // Three sites with two levels each, kept separate, give 3 * 2 = 6 zones.
    EXPECT_EQ(ShapesOnDisk(zones), 6);
  });
}

}  // namespace
}  // namespace bufferwizardend_test
