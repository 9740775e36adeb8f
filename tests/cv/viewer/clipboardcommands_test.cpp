#include "cv/viewer/clipboardcommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/groups.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/clipboard.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/parsetree.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/shell/widgetfactories.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/updateitem.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "programstart.h"
#include "shapefilefixture.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/window.h"

namespace clipboardcommands_test {

namespace {

using shapefilefixture::ShapeIds;
using shapefilefixture::Square;

void Invoke(const char* name, TYRNObject* target = nullptr) {
  TYRNAction* action = FindAction(name);
  ASSERT_NE(action, nullptr) << name;
  FreeValueNode(action->Invoke(target, 0, nullptr));
}

// The questions shown, and the answer every one gets.
std::vector<std::string> gQuestions;
int gAnswer = 0;
int AnswerBox(WUXDisplay*, WUXDialogType, const char*, char** lines, char**, int) {
  std::string text;
  for (char** line = lines; line && *line; ++line) text += std::string(text.empty() ? "" : "\n") + *line;
  gQuestions.push_back(text);
  return gAnswer;
}

// An object that shows in copies by its name.
struct Marker : TYRNObject {
  using TYRNObject::TYRNObject;
  int Serialize(PTNSubTree* info) const override {
    info->AddChild(new PTNInteger("Marker", 1));
    return 1;
  }
};

// A map layer over a layer of a memory file.
struct MemoryLayer : TYRNMapVectorLayer {
  GDBLayer_t* gdb;
  explicit MemoryLayer(GDBLayer_t* layer) : TYRNMapVectorLayer(-1, -1, nullptr, 0), gdb(layer) {}
  GDBLayer_t* GetGDBLayer() override { return gdb; }
};

// Something that takes what the clipboard holds.
struct Taker : CLPBDExternalizable {
  using CLPBDExternalizable::CLPBDExternalizable;
  int IsPastable(const CLPBDFiller* filler) const override { return filler != nullptr; }
  int Internalize(const CLPBDFiller*) override { return ++taken; }
  int taken = 0;
};

// Something that may be copied but not cut.
struct CopyOnly : CLPBDExternalizable {
  using CLPBDExternalizable::CLPBDExternalizable;
  int IsCutable() const override { return 0; }
};

int UndoSteps() {
  TYRNUndoManager* undo = TYRNUndoManager::Get();
  StringList list = undo ? undo->GetUndoList() : nullptr;
  int n = 0;
  while (list && list[n]) ++n;
  DestroyStringList(list);
  return n;
}

std::string LastUndoStep() {
  StringList list = TYRNUndoManager::Get()->GetUndoList();
  std::string first = list && list[0] ? list[0] : "";
  DestroyStringList(list);
  return first;
}

// The program started on a small image; the map its viewer window shows,
// or null.
TYRNMap* StartedMap(const TempDir& dir) {
  unsetenv("DISPLAY");
  return programstart::StartOnNewImage(dir, 8, 8, 3) ? ViewerCurrentMap() : nullptr;
}

// A layer of one square, shown in the map's current area and made the
// project's active object.
TYRNMapVectorLayer* ActiveSquareLayer(const TempDir& dir, TYRNProject* project, TYRNMap* map) {
  std::vector<int> segments;
  const std::string path = shapefilefixture::WriteShapeFile(dir, "shapes.zyq", {{Square(0)}}, &segments);
  TYRNMapVectorLayer* layer = shapefilefixture::ShowLayer(project, map, map->GetCurrentArea(), path, segments[0]);
  project->SetActiveObject(layer);
  return layer;
}

TEST(ClipboardCommands, AreasTheirSelectionPopupItemsAndTheTargetInTheStartedProgram) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNMap* map = StartedMap(dir);
    ASSERT_NE(map, nullptr);
    TYRNProject* project = ViewerProject();
    ASSERT_TRUE(CLPBDClipboard::IsInstanceAvailable());
    CLPBDClipboard* clipboard = CLPBDClipboard::Instance();

    // Copy takes the area without its selection, which stays with it.
    const int areaNumber = map->NewArea(-1, -1);
    TYRNMapArea* area = map->FindAreaByIndex(areaNumber);
    ASSERT_NE(area, nullptr);
    auto* selection = new Marker(nullptr, "AreaSelectionMarker");
    area->SetSelectionObject(selection);
    ASSERT_EQ(selection->GetParent(), area);
    clipboard->Copy(area);
    const std::string withSelection = clipboard->GetContentsRef()->GetTextDataRef();
    ASSERT_NE(withSelection.find("AreaSelectionMarker"), std::string::npos) << "the marker does not show in a copy";
    clipboard->Empty();
    Invoke("Copy", area);
    ASSERT_NE(clipboard->GetContentsRef(), nullptr);
    const std::string copied = clipboard->GetContentsRef()->GetTextDataRef();
    EXPECT_EQ(copied.find("AreaSelectionMarker"), std::string::npos) << "the selection travelled with the area";
    EXPECT_NE(copied.find("TYRNMapArea"), std::string::npos);
    EXPECT_EQ(area->GetSelectionObject(), selection);
    EXPECT_EQ(selection->GetParent(), area);

    // Cut destroys the area's selection first, then the area goes to the
    // clipboard without it.
    static int destroyed = 0;
    selection->AddCallback(
        6, [](XOMEvent*) { ++destroyed; }, EvImmediate, nullptr, nullptr);
    clipboard->Empty();
    Invoke("Cut", area);
    EXPECT_EQ(destroyed, 1);
    ASSERT_NE(clipboard->GetContentsRef(), nullptr);
    EXPECT_EQ(std::string(clipboard->GetContentsRef()->GetTextDataRef()).find("AreaSelectionMarker"),
              std::string::npos);
    programstart::PumpUntil([] { return true; });
    EXPECT_EQ(map->FindAreaByIndex(areaNumber), nullptr) << "the cut area stayed on the map";

    // A pop-up for something only copyable: Cut off, Copy on; Paste keeps
    // the action's own answer while the clipboard is empty.
    clipboard->Empty();
    InstallWidgetFactories();
    CopyOnly only(nullptr, "OnlyCopy");
    auto* popup = new WUXPopupItem(static_cast<WUXParent*>(ViewerWindow()->GetToolkitWindow()), "P", wuxEnd);
    BuildActionPopupMenu(popup, &only, 1, 1, 1, 1, 1);
    std::vector<std::string> names;
    for (int i = 0; i < popup->GetChildren().GetCount(); ++i) names.push_back(popup->GetChildren()[i]->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"SEPARATOR", "CutPI", "CopyPI", "PastePI", "SEPARATOR"}));
    EXPECT_FALSE(popup->GetChildren().Find("CutPI")->IsSensitive());
    EXPECT_TRUE(popup->GetChildren().Find("CopyPI")->IsSensitive());
    EXPECT_FALSE(popup->GetChildren().Find("PastePI")->IsSensitive()) << "nothing to paste, yet sensitive";
    popup->DestroyNow();
    auto* empty = new WUXPopupItem(static_cast<WUXParent*>(ViewerWindow()->GetToolkitWindow()), "E", wuxEnd);
    BuildActionPopupMenu(empty, &only, 0, 0, 0, 1, 1);
    BuildActionPopupMenu(empty, nullptr, 1, 1, 1, 1, 1);
    EXPECT_EQ(empty->GetChildren().GetCount(), 0);
    empty->DestroyNow();

    // With something on the clipboard, Paste is on for what takes it and
    // pastes into it.
    Taker taker(nullptr, "Taker");
    clipboard->Copy(map->GetCurrentArea());
    ASSERT_NE(clipboard->GetContentsRef(), nullptr);
    auto* full = new WUXPopupItem(static_cast<WUXParent*>(ViewerWindow()->GetToolkitWindow()), "F", wuxEnd);
    BuildActionPopupMenu(full, &taker, 0, 0, 1, 0, 0);
    BuildActionPopupMenu(full, &only, 0, 0, 1, 0, 0);
    ASSERT_EQ(full->GetChildren().GetCount(), 2);
    EXPECT_TRUE(full->GetChildren()[0]->IsSensitive());
    EXPECT_FALSE(full->GetChildren()[1]->IsSensitive());
    full->DestroyNow();
    Invoke("ShapePaste", &taker);
    EXPECT_EQ(taker.taken, 1);
    clipboard->Empty();

    // The shape flavours follow what the object allows; the plain ones
    // always run.
    EXPECT_FALSE(FindAction("ShapeCut")->IsSensitiveFor(&only));
    EXPECT_TRUE(FindAction("ShapeCopy")->IsSensitiveFor(&only));
    EXPECT_TRUE(FindAction("Cut")->IsSensitiveFor(&only));
    EXPECT_FALSE(FindAction("TreePaste")->IsSensitiveFor(&only));
    Invoke("Cut", &only);
    EXPECT_EQ(only.GetParent(), nullptr);
    EXPECT_EQ(clipboard->GetContentsRef(), nullptr) << "an object that refuses a cut was cut";

    // Without a target: with nothing selected in the view, the project's
    // active object; with a shape selected, the map's shape selection,
    // made when missing.
    TYRNMapVectorLayer* layer = ActiveSquareLayer(dir, project, map);
    ASSERT_EQ(project->GetActiveObject(nullptr), layer);
    EXPECT_EQ(ResolveClipboardTarget(), layer);
    TYRNMapHooks hooks = TYRNGetMapHooks();
    hooks.bindClipboardSelection = [](TYRNMap* owner) { new CLPBDExternalizable(owner, "CLPBDSelection"); };
    TYRNSetMapHooks(&hooks);
    const std::vector<int> ids = ShapeIds(layer->GetGDBLayer());
    layer->SetSelection(ids.data(), 1);
    // The workbench's tree takes the input until the map view is told it
    // holds it.
    if (TYRNProjectView* tree = TYRNGetProjectView(ViewerWindow())) tree->SetViewHasInput(1);
    TYRNObject* shapes = ResolveClipboardTarget();
    ASSERT_NE(shapes, nullptr);
    EXPECT_EQ(shapes, map->GetNamedChild("CLPBDSelection"));
    EXPECT_EQ(ResolveClipboardTarget(), shapes) << "a second selection was made";
    layer->ClearSelection();
  });
}

// The map's shape selection as the clipboard sees it, counting its copies.
int gSelectionCopies = 0;
struct ShapeSelection : CLPBDExternalizable {
  using CLPBDExternalizable::CLPBDExternalizable;
  CLPBDFiller* Externalize() const override {
    ++gSelectionCopies;
    return CLPBDExternalizable::Externalize();
  }
};

// Runs what the window layer and the queues hold until both are empty.
void Settle() {
  for (int i = 0; i < 4; ++i) {
    NWTestPumpUntilIdle(1000);
    gpoDispatcher->DispatchLoop(EvLow);
  }
}

// The screen point of a point of an element's own surface.
NWPoint OnScreen(const WUXPixmap* surface, int x, int y) {
  NWPoint at{x, y};
  NWClientToScreen(static_cast<NWHWND>(surface->GetNTVElement()), &at);
  return at;
}

TEST(ClipboardCommands, TheKeyboardInputDecidesWhetherCopyTakesTheShapesOrTheTreesObject) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNMap* map = StartedMap(dir);
    ASSERT_NE(map, nullptr);
    TYRNProject* project = ViewerProject();
    TYRNViewWindow* window = ViewerWindow();
    TYRNProjectView* projectView = TYRNGetProjectView(window);
    ASSERT_NE(projectView, nullptr) << "the workbench has no project view";
    TYRNUpdateItem* terms = window->GetUpdateItem();
    ASSERT_NE(terms, nullptr);
    TYRNMapHooks hooks = TYRNGetMapHooks();
    hooks.bindClipboardSelection = [](TYRNMap* owner) { new ShapeSelection(owner, "CLPBDSelection"); };
    TYRNSetMapHooks(&hooks);
    TYRNMapVectorLayer* layer = ActiveSquareLayer(dir, project, map);
    Settle();

    const std::vector<int> ids = ShapeIds(layer->GetGDBLayer());
    layer->SetSelection(ids.data(), 1);
    WUXPixmap* surface = window->GetView()->GetPixmap();
    WUXPixmap* treeSurface = projectView->GetCurrentTree()->GetPixmap();
    ASSERT_NE(surface, nullptr);
    CLPBDClipboard* clipboard = CLPBDClipboard::Instance();
    // A click into the tree's empty part, into the view, into the tree
    // again: while the view holds the keyboard input Copy takes the shapes
    // selected there, else the tree's object, and the shapes stay selected.
    struct Step {
      WUXPixmap* clicked;
      int viewHolds;
    } steps[] = {{treeSurface, 0}, {surface, 1}, {treeSurface, 0}};
    int copies = 0;
    for (const Step& step : steps) {
      SCOPED_TRACE(step.viewHolds ? "the view" : "the tree");
      const NWPoint at = OnScreen(step.clicked, step.clicked->GetXSize() - 4, step.clicked->GetYSize() - 4);
      NWTestClick(at.x, at.y);
      Settle();
      // On a busy machine the focus may reach the view after the queues
      // first ran dry.
      programstart::PumpUntil([&] { return projectView->IsViewHoldingInput() == step.viewHolds; });
      EXPECT_EQ(projectView->IsViewHoldingInput(), step.viewHolds) << "the project view was not told";
      EXPECT_EQ(layer->GetSelection()->GetCount(), 1);
      EXPECT_TRUE(terms->EvaluateCondition("VectorMapSelection&UniqueSelectionInMap&AllSelectionInSameLayer"));
      EXPECT_EQ(terms->EvaluateCondition("ShapeCopyAvailable&GeneralCopyAvailable&GeneralPasteAvailable"),
                step.viewHolds);
      EXPECT_FALSE(terms->EvaluateCondition("TreeSelectionCopyAvailable&ShapeCopyAvailable"));
      clipboard->Empty();
      Invoke("Copy");
      copies += step.viewHolds;
      EXPECT_EQ(gSelectionCopies, copies) << "Copy took the wrong object";
      TYRNObject* target = ResolveClipboardTarget();
      ASSERT_NE(target, nullptr);
      if (step.viewHolds) {
        EXPECT_EQ(target, map->GetNamedChild("CLPBDSelection"));
      } else {
        EXPECT_EQ(target, project->GetActiveObject(nullptr));
      }
    }
    layer->ClearSelection();
    Settle();
    EXPECT_FALSE(terms->EvaluateCondition("VectorMapSelection|UniqueSelectionInMap"));
    // The view holds the input with no shape chosen: the bar's Cut and Copy
    // would take nothing, and are greyed.
    const NWPoint in = OnScreen(surface, surface->GetXSize() - 4, surface->GetYSize() - 4);
    NWTestClick(in.x, in.y);
    Settle();
    programstart::PumpUntil([&] { return projectView->IsViewHoldingInput() == 1; });
    ASSERT_EQ(projectView->IsViewHoldingInput(), 1);
    EXPECT_FALSE(FindAction("Copy")->IsSensitiveFor(nullptr));
    EXPECT_FALSE(FindAction("Cut")->IsSensitiveFor(nullptr));
    clipboard->Empty();
    Invoke("Copy");
    EXPECT_EQ(clipboard->GetContentsRef(), nullptr) << "Copy took an empty selection";
  });
}

TEST(GroupCommands, FieldsAreAddedOnlyWhenAgreedAndStepsOnlyWhenSomethingChanges) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNMap* map = StartedMap(dir);
    ASSERT_NE(map, nullptr);
    TYRNProject* project = ViewerProject();
    TYRNMapArea* area = map->GetCurrentArea();
    ASSERT_NE(area, nullptr);
    TYRNUndoManager::Get()->EnableUndo();
    WUXDialogShower former = WUXSetDialogShower(AnswerBox);

    std::vector<int> segments;
    const std::string path = shapefilefixture::WriteShapeFile(
        dir, "shapes.zyq", {{Square(0), Square(10), Square(20)}, {Square(0)}}, &segments);
    TYRNMapVectorLayer* first = shapefilefixture::ShowLayer(project, map, area, path, segments[0]);
    TYRNMapVectorLayer* second = shapefilefixture::ShowLayer(project, map, area, path, segments[1]);
    GDBLayer_t* gdb = first->GetGDBLayer();
    ASSERT_NE(gdb, nullptr);
    const std::vector<int> ids = ShapeIds(gdb);
    ASSERT_EQ(ids.size(), 3u);
    const std::vector<int> otherIds = ShapeIds(second->GetGDBLayer());

    // A selection in two layers: nothing is asked or done.
    first->SetSelection(ids.data(), 2);
    second->SetSelection(otherIds.data(), 1);
    int steps = UndoSteps();
    Invoke("Group");
    Invoke("Attach");
    EXPECT_TRUE(gQuestions.empty());
    EXPECT_EQ(UndoSteps(), steps);
    second->ClearSelection();

    // No: the layer stays without the field and nothing is grouped.
    gAnswer = 0;
    steps = UndoSteps();
    Invoke("Group");
    ASSERT_EQ(gQuestions.size(), 1u);
    EXPECT_EQ(gQuestions[0],
              " Field \"GroupId\" does not exist.\nAdding the Field will save the layer.\nAdd Field anyway?");
    EXPECT_LT(GDBGetFieldIndex(gdb, "GroupId"), 0);
    EXPECT_EQ(UndoSteps(), steps);

    // Yes: the field (integers) and its index come, and the two shapes
    // form one group in one step.
    gAnswer = 1;
    Invoke("Group");
    EXPECT_EQ(gQuestions.size(), 2u);
    const int field = GDBGetFieldIndex(gdb, "GroupId");
    ASSERT_GE(field, 0);
    EXPECT_EQ(GDBGetFieldType(gdb, field), GDB_FIELD_INTEGER);
    EXPECT_NE(gdb->psGroupIndex, nullptr);
    EXPECT_GE(GDBGetGroupId(gdb, ids[0]), 1);
    EXPECT_EQ(GDBGetGroupId(gdb, ids[0]), GDBGetGroupId(gdb, ids[1]));
    EXPECT_EQ(GDBGetGroupId(gdb, ids[2]), 0);
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_EQ(LastUndoStep(), "Undo Group");
    Invoke("Group");
    EXPECT_EQ(gQuestions.size(), 2u) << "asked again for a field the layer has";

    // Ungroup: a selection outside every group starts no step; one in a
    // group dissolves it in one.
    first->SetSelection(&ids[2], 1);
    steps = UndoSteps();
    Invoke("Ungroup");
    EXPECT_EQ(UndoSteps(), steps);
    first->SetSelection(ids.data(), 2);
    steps = UndoSteps();
    Invoke("Ungroup");
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_EQ(LastUndoStep(), "Undo Ungroup");
    EXPECT_EQ(GDBGetGroupId(gdb, ids[0]), 0);
    EXPECT_EQ(GDBGetGroupId(gdb, ids[1]), 0);

    // Detach without the ring field, or on one-ring shapes: no step.
    steps = UndoSteps();
    Invoke("Detach");
    EXPECT_EQ(UndoSteps(), steps);

    // Attach asks for its own field; after Yes the two squares become one
    // shape of two rings, which Detach splits again.
    gQuestions.clear();
    Invoke("Attach");
    ASSERT_EQ(gQuestions.size(), 1u);
    EXPECT_NE(gQuestions[0].find("Field \"RingStart\" does not exist."), std::string::npos);
    ASSERT_EQ(GDBGetFieldType(gdb, GDBGetFieldIndex(gdb, "RingStart")), GDB_FIELD_COUNTED_INT);
    EXPECT_EQ(LastUndoStep(), "Undo Attach");
    std::vector<int> multi;
    for (int id : ShapeIds(gdb))
      if (GDBGetRingCount(gdb, GDBGetShapeRef(gdb, id), nullptr) > 1) multi.push_back(id);
    ASSERT_EQ(multi.size(), 1u);
    first->SetSelection(&ids[2], 1);
    steps = UndoSteps();
    Invoke("Detach");
    EXPECT_EQ(UndoSteps(), steps) << "a one-ring shape started a step";
    first->SetSelection(multi.data(), 1);
    Invoke("Detach");
    EXPECT_EQ(LastUndoStep(), "Undo Detach");
    EXPECT_EQ(GDBGetRingCount(gdb, GDBGetShapeRef(gdb, multi[0]), nullptr), 1);
    EXPECT_EQ(ShapeIds(gdb).size(), 3u);

    // A layer of another format is never asked about nor given a field.
    first->ClearSelection();
    FILE* memory = GDBCreate(GDB_FORMAT_MEMORY, "mem", 10, 10, 0, 1, "");
    ASSERT_NE(memory, nullptr);
    GDBLayer_t* loose = GDBCreateLayer(memory, "Loose", "D", "");
    for (double x : {0.0, 10.0}) {
      const GDBVertex point{x, x, 0};
      GDBSetVertices(loose, GDBCreateShape(loose, -1), 1, &point);
    }
    auto* other = new MemoryLayer(loose);
    map->AddLayer(other, area, 0, 0, 1);
    const std::vector<int> looseIds = ShapeIds(loose);
    other->SetSelection(looseIds.data(), 2);
    gQuestions.clear();
    steps = UndoSteps();
    Invoke("Group");
    Invoke("Attach");
    EXPECT_TRUE(gQuestions.empty());
    EXPECT_LT(GDBGetFieldIndex(loose, "GroupId"), 0);
    EXPECT_LT(GDBGetFieldIndex(loose, "RingStart"), 0);
    EXPECT_EQ(UndoSteps(), steps);
    other->ClearSelection();
    WUXSetDialogShower(former);
  });
}

}  // namespace

}  // namespace clipboardcommands_test
