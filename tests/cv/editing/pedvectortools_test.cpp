#include "cv/editing/pedvectortools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/editing/selectionsbox.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/selectionnode.h"
#include "editingfixture.h"
#include "testsupport.h"

namespace pedvectortools_test {
namespace {

using Ids = std::vector<int>;
constexpr int kControlStateForTest = 4;

// What the tool window would show: -1 absent, else sensitive.
struct Buttons {
  static inline int sensitive[kVTButtonCount];
  static inline int pressed[kVTButtonCount];
  static PEDVectorToolButtons Table() {
    for (int i = 0; i < kVTButtonCount; ++i) sensitive[i] = pressed[i] = 0;
    PEDVectorToolButtons t{};
    t.setToolSensitive = [](void*, int i, int on) {
      sensitive[i] = on;
      pressed[i] = 0;
    };
    t.setToolPressed = [](void*, int i, int on) {
      sensitive[i] = 1;
      pressed[i] = on;
    };
    return t;
  }
  static std::string Row() {
    std::string row;
    for (int i = 1; i < kVTButtonCount; ++i) row += sensitive[i] ? '1' : '0';
    return row;
  }
};

// The squares scene with a group of two lines added to its layer and the
// find tool of a manager in the machine.
struct Scene : editingtest::SquaresScene {
  PEDVectorToolsMgr* manager = nullptr;
  PEDFind* find = nullptr;
  Scene() : SquaresScene("PEDDefault") {
    app.map->GetSelectionNode()->SetView(shown->view);
    GetSelectionsBoundingBox(shown->view);
    const PEDVectorToolButtons table = Buttons::Table();
    manager = new PEDVectorToolsMgr(machine, &table);
    char name[160];
    manager->ToolName("PEDFind", name, sizeof name);
    find = dynamic_cast<PEDFind*>(machine->GetNamedChild(name));
    machine->InstallModeByName(name, 1, 1);
  }
  ~Scene() {
    delete manager;
    Stop();
  }
  SelectionNode* Node() const { return app.map->GetSelectionNode(); }
};

TEST(PEDFind, ClicksFindOneEditableShapeAndSetTheButtonsByItsKind) {
  IN_FRESH_PROCESS([] {
    Scene s;
    ASSERT_NE(s.find, nullptr);
    EXPECT_EQ(s.machine->GetCurrentMode(), s.find);
    EXPECT_EQ(Buttons::pressed[kVTFind], 1);
    EXPECT_EQ(Buttons::Row(), "0000000000") << "nothing to edit yet";
    // A closed square of a writable native file: split but no join,
    // extend or merge.
    s.Click(s.At(45, 45), 0);
    EXPECT_EQ(s.Selected(), Ids({1}));
    EXPECT_EQ(s.find->GetShapeFound(), 1);
    EXPECT_EQ(s.Node()->GetShapeId(), 1);
    EXPECT_EQ(Buttons::Row(), "1101001111");
    // A one-vertex shape: nothing.
    s.Click(s.At(100, 100), 0);
    EXPECT_EQ(s.Selected(), Ids({4}));
    EXPECT_EQ(Buttons::Row(), "0000000000");
    // Two shapes selected are flushed.
    s.layer->AddToSelection(1);
    s.find->FlushSelectionIfNeeded();
    EXPECT_EQ(s.Selected(), Ids());
    EXPECT_EQ(s.find->GetShapeFound(), 0);
    // So is one shape on each of two layers of two files.
    TYRNMapVectorLayer* other = s.app.AddLayer({{editingtest::Square(60, 10, 70, 20)}});
    ASSERT_NE(other, nullptr);
    editingtest::MachineDriver::Pump();
    s.layer->AddToSelection(1);
    other->AddToSelection(0);
    s.find->FlushSelectionIfNeeded();
    EXPECT_EQ(s.Selected(), Ids());
    EXPECT_EQ(other->GetSelection()->GetCount(), 0);
    EXPECT_EQ(s.find->GetShapeFound(), 0);
  });
}

TEST(PEDFind, AVertexDragMovesItAsOneUndoStepAndDeleteTakesNodesOrTheShape) {
  IN_FRESH_PROCESS([] {
    Scene s;
    ASSERT_NE(s.find, nullptr);
    s.Click(s.At(45, 45), 0);
    ASSERT_EQ(s.find->GetShapeFound(), 1);
    // Press on the corner (40, 40), drag it to (43, 34).
    s.Drag(s.At(40, 40), {s.At(41, 38), s.At(43, 34)}, 0);
    std::vector<GDBVertex> moved = editingtest::Vertices(s.layer, 1);
    ASSERT_EQ(moved.size(), 5u);
    EXPECT_NEAR(moved[0].x, 43, 0.6);
    EXPECT_NEAR(moved[0].y, 34, 0.6);
    EXPECT_NEAR(moved[4].x, moved[0].x, 1e-9) << "the closing vertex goes along";
    EXPECT_EQ(moved[2].x, 50);
    TYRNUndoManager::Get()->Undo();
    EXPECT_EQ(editingtest::Vertices(s.layer, 1)[0].x, 40) << "one undo step";

    // A short press and release on empty map acts as a click there:
    // nothing selected, nothing found.
    s.Drag(s.At(30, 60), {s.At(32, 61)}, 0);
    EXPECT_EQ(s.Selected(), Ids());

    // Delete with a vertex selected removes only that vertex.
    s.Click(s.At(15, 15), 0);
    ASSERT_EQ(s.Selected(), Ids({0}));
    s.Click(s.At(20, 10), 0);
    ASSERT_EQ(s.Node()->CountSelectedNodes(), 1);
    s.find->DeletePressed(nullptr);
    EXPECT_EQ(editingtest::Vertices(s.layer, 0).size(), 4u);
    // With none selected the shape goes, and comes back with undo.
    s.Click(s.At(75, 75), 0);
    ASSERT_EQ(s.Selected(), Ids({2}));
    s.find->DeletePressed(nullptr);
    EXPECT_EQ(GDBGetShapeRef(s.layer->GetGDBLayer(), 2), nullptr);
    TYRNUndoManager::Get()->Undo();
    EXPECT_EQ(editingtest::Vertices(s.layer, 2).size(), 5u);
  });
}

TEST(PEDFind, GroupMembersAreRefusedAndReadOnlyLayersAreNotEdited) {
  IN_FRESH_PROCESS([] {
    Scene s;
    ASSERT_NE(s.find, nullptr);
    TYRNMapVectorLayer* grouped = s.app.AddLayer({{editingtest::Square(60, 10, 70, 20), 7}});
    ASSERT_NE(grouped, nullptr);
    editingtest::MachineDriver::Pump();
    s.Click(s.At(65, 15), 0);
    EXPECT_EQ(grouped->GetSelection()->GetCount(), 0);
    EXPECT_EQ(s.find->GetShapeFound(), 0);
    EXPECT_STREQ(s.find->GetMessage(), "@VALID_ENTITY: You must select a valid entity!");

    // Control on a vertex toggles it and does not drag it.
    s.Click(s.At(45, 45), 0);
    ASSERT_EQ(s.find->GetShapeFound(), 1);
    s.Click(s.At(50, 50), kControlStateForTest);
    EXPECT_TRUE(s.Node()->IsNodeSelected(2, 0));
    s.Drag(s.At(50, 40), {s.At(55, 35)}, kControlStateForTest);
    EXPECT_EQ(editingtest::Vertices(s.layer, 1)[1].x, 50) << "not dragged";

    // Read-only: neither a drag nor Delete changes the file.
    s.layer->SetWritable(0);
    s.Drag(s.At(50, 50), {s.At(52, 53), s.At(55, 57)}, 0);
    s.find->DeletePressed(nullptr);
    const std::vector<GDBVertex> kept = editingtest::Vertices(s.layer, 1);
    ASSERT_EQ(kept.size(), 5u);
    EXPECT_EQ(kept[2].x, 50);
    EXPECT_EQ(kept[2].y, 50);
  });
}

TEST(PEDFind, SplitNeedsANativeFileForAClosedShape) {
  IN_FRESH_PROCESS([] {
    Scene s;
    ASSERT_NE(s.find, nullptr);
    // The same kind of closed square, in a memory data set on the map.
    FMFileManager* files = s.app.project->GetFileManager();
    FILE* fp = files->GetFileHandle(files->CreateFile(GDB_FORMAT_MEMORY, "shapes", 8, 8, 0, 1, ""));
    ASSERT_NE(fp, nullptr);
    GDBLayer_t* gdb = GDBCreateLayer(fp, "L", "D", "");
    const std::vector<GDBVertex> square = editingtest::Square(60, 10, 70, 20);
    GDBSetVertices(gdb, GDBCreateShape(gdb, -1), static_cast<int>(square.size()), square.data());
    const int before = s.app.map->GetVectorLayerCount();
    ASSERT_EQ(s.app.project->AddFileToMap(fp, GDB_SEG_VECTOR, 0, 1, nullptr, nullptr), 0);
    ASSERT_EQ(s.app.map->GetVectorLayerCount(), before + 1);
    editingtest::MachineDriver::Pump();
    s.Click(s.At(45, 45), 0);
    ASSERT_EQ(Buttons::Row(), "1101001111") << "the native file's square";
    s.Click(s.At(65, 15), 0);
    ASSERT_EQ(s.find->GetShapeFound(), 1);
    EXPECT_EQ(Buttons::Row(), "1100001111");
  });
}

}  // namespace
}  // namespace pedvectortools_test
