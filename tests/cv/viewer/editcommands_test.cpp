#include "cv/viewer/editcommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/app/appevents.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedvectortools.h"
#include "cv/editing/pedvectortoolsgui.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/activeobjects.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/selectionnode.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/colorselect.h"
#include "cv/shell/splash.h"
#include "cv/viewer/updateitem.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "programstart.h"
#include "shapefilefixture.h"
#include "testsupport.h"
#include "wux/events.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutcon.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxtcolorsel.h"

namespace editcommands_test {

namespace {

TEST(EditCommands, JoinAndSplitTakeThePolygonVariantByLayerTypeAndClosure) {
  struct Case {
    int type, closed;
    const char* join;
    const char* split;
  } const cases[] = {{0, 0, "PEDJoin", "PEDSplit"},
                     {0, 1, "PEDJoinPolygon", "PEDSplitPolygon"},
                     {2, 0, "PEDJoinPolygon", "PEDSplitPolygon"},
                     {4, 0, "PEDJoinPolygon", "PEDSplitPolygon"},
                     {1, 1, "PEDJoin", "PEDSplit"},
                     {6, 0, "PEDJoin", "PEDSplit"},
                     {3, 0, nullptr, nullptr},
                     {-1, 0, nullptr, nullptr}};
  for (const Case& c : cases) {
    const char* join = JoinSplitMode(0, c.type, c.closed);
    const char* split = JoinSplitMode(1, c.type, c.closed);
    EXPECT_EQ(join ? std::string(join) : "", c.join ? std::string(c.join) : "") << c.type << " " << c.closed;
    EXPECT_EQ(split ? std::string(split) : "", c.split ? std::string(c.split) : "") << c.type << " " << c.closed;
  }
}

std::vector<std::string> gModes;
std::vector<int> gUnlinked;
int gNewSymbols = 0;
int gEditedType = 0, gEditedClosed = 0;

void Invoke(const char* name, TYRNObject* target = nullptr, std::vector<VORNNode*> values = {}) {
  TYRNAction* action = FindAction(name);
  ASSERT_NE(action, nullptr) << name;
  FreeValueNode(action->Invoke(target, static_cast<int>(values.size()), values.data()));
  for (VORNNode* value : values) FreeValueNode(value);
}

TEST(EditCommands, ModesAndSymbolSetsInTheStartedProgram) {
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    TempDir dir;
    TYRNMapRGBLayer* layer = programstart::StartOnNewImage(dir, 8, 8, 3);
    ASSERT_NE(layer, nullptr);

    TYRNEditToolHooks hooks{};
    static int tool;
    hooks.currentTool = [](TYRNViewWindow*) -> void* { return &tool; };
    hooks.editedLayerType = [](TYRNViewWindow*) { return gEditedType; };
    hooks.editedShapeClosed = [](TYRNViewWindow*) { return gEditedClosed; };
    hooks.installMode = [](TYRNViewWindow*, const char* name) { gModes.push_back(name); };
    hooks.unlinkSymbolSet = [](TYRNObject*, int index) { gUnlinked.push_back(index); };
    hooks.newSymbol = [](TYRNObject*) { ++gNewSymbols; };
    const TYRNEditToolHooks* former = TYRNSetEditToolHooks(&hooks);

    // The join mode of each tool is its own instance.
    char bound[64];
    std::snprintf(bound, sizeof bound, "PEDJoin-%p", static_cast<void*>(&tool));
    Invoke("VETJoin");
    gEditedClosed = 1;
    Invoke("VETJoin");
    gEditedType = 3;
    Invoke("VETJoin");
    ASSERT_EQ(gModes.size(), 2u) << "a layer type without a join mode installed one";
    EXPECT_EQ(gModes[0], bound);
    EXPECT_EQ(gModes[1], std::string("PEDJoinPolygon") + (bound + 7));

    // Symbol sets: the number is truncated, a missing one does nothing,
    // and only a style table is acted on.
    RST* table = new RST(1, "Styles", 0);
    Invoke("UnlinkSymbolDatasetByIndex", table, {NewNumberValue(2.7)});
    Invoke("UnlinkSymbolDatasetByIndex", table);
    EXPECT_EQ(gUnlinked, std::vector<int>{2});
    Invoke("CreateSymbolDataset", layer);
    EXPECT_EQ(gNewSymbols, 0);
    Invoke("CreateSymbolDataset", table);
    EXPECT_EQ(gNewSymbols, 1);
    table->DestroyNow();
    TYRNSetEditToolHooks(former);
  });
}

int UndoSteps() {
  StringList list = TYRNUndoManager::Get()->GetUndoList();
  int n = 0;
  while (list && list[n]) ++n;
  DestroyStringList(list);
  return n;
}

std::vector<GDBVertex> Vertices(GDBLayer_t* gdb, int id) {
  int n = 0;
  const GDBVertex* vertices = GDBGetVerticesRef(gdb, id, &n);
  return vertices ? std::vector<GDBVertex>(vertices, vertices + n) : std::vector<GDBVertex>{};
}

TEST(EditCommands, CloseShapeTheActiveStyleTableAndTheColourPanelInTheStartedProgram) {
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    TempDir dir;
    // The image shows with a linear stretch from the start.
    const std::string image = dir.file("scene.zyq");
    ALLRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, image.c_str(), 8, 8, 3, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBClose(fp);
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 2\n", image));
    TYRNMapRGBLayer* rgb = programstart::ShownRGBLayer();
    ASSERT_NE(rgb, nullptr);
    TYRNProject* project = ViewerProject();
    TYRNMap* map = ViewerCurrentMap();
    TYRNUndoManager::Get()->EnableUndo();

    // An open line, a line whose end repeats its start to within 1e-9,
    // and a second open line.
    const std::vector<GDBVertex> open = {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}};
    const std::vector<GDBVertex> nearlyClosed = {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {5e-10, -5e-10, 0}};
    std::vector<int> segments;
    const std::string path =
        shapefilefixture::WriteShapeFile(dir, "lines.zyq", {{open, nearlyClosed, open}}, &segments);
    TYRNMapVectorLayer* layer = shapefilefixture::ShowLayer(project, map, map->GetCurrentArea(), path, segments[0]);
    GDBLayer_t* gdb = layer->GetGDBLayer();
    ASSERT_NE(gdb, nullptr);
    const std::vector<int> ids = shapefilefixture::ShapeIds(gdb);
    ASSERT_EQ(ids.size(), 3u);
    project->SetActiveObject(layer);
    ASSERT_EQ(project->GetActiveObject("MapActiveLayer"), layer);

    struct Case {
      std::vector<int> selected;
      bool changes;
    } const cases[] = {{{ids[1]}, false}, {{ids[0], ids[2]}, false}, {{ids[0]}, true}};
    for (const Case& c : cases) {
      layer->SetSelection(c.selected.data(), static_cast<int>(c.selected.size()));
      const int steps = UndoSteps();
      const std::vector<GDBVertex> before = Vertices(gdb, c.selected[0]);
      Invoke("CloseShape");
      const std::vector<GDBVertex> after = Vertices(gdb, c.selected[0]);
      if (!c.changes) {
        EXPECT_EQ(after.size(), before.size()) << c.selected[0];
        EXPECT_EQ(UndoSteps(), steps) << c.selected[0];
        continue;
      }
      ASSERT_EQ(after.size(), before.size() + 1);
      EXPECT_EQ(after.back().x, before.front().x);
      EXPECT_EQ(after.back().y, before.front().y);
      EXPECT_EQ(UndoSteps(), steps + 1);
      StringList list = TYRNUndoManager::Get()->GetUndoList();
      EXPECT_STREQ(list ? list[0] : "", "Undo Close Shape");
      DestroyStringList(list);
    }
    EXPECT_EQ(Vertices(gdb, ids[2]).size(), open.size()) << "the unselected line was closed";

    // A map-layer target is no style table, whatever is active.
    TYRNEditToolHooks hooks{};
    hooks.newSymbol = [](TYRNObject*) { ++gNewSymbols; };
    const TYRNEditToolHooks* former = TYRNSetEditToolHooks(&hooks);
    gNewSymbols = 0;
    RST* table = new RST(1, "Styles", 0);
    table->ChangeParent(map);
    // The tree's default object, as the project view makes it, holds what
    // is not of a map.
    auto* manager = static_cast<TYRNActiveObjectManager*>(project->GetActiveObjectManager());
    manager->SetLinkObjects(new TYRNActiveOtherObjectLink(ViewerWindow(), "MapTreeListDefaultObject"),
                            manager->GetMapLinkObject());
    project->SetActiveObject(table);
    ASSERT_EQ(project->GetActiveObject(nullptr), table);
    Invoke("CreateSymbolDataset", layer);
    EXPECT_EQ(gNewSymbols, 0);
    Invoke("CreateSymbolDataset");
    EXPECT_EQ(gNewSymbols, 1) << "the active table was not taken without a target";

    // Text editing: the manager's mode presses and releases the command's
    // button, bound once however often the command runs. The style
    // choosers open by part kind for the window's map.
    static TYRNObject* textManager;
    textManager = new TYRNObject(nullptr, "TextEditingManager");
    static std::vector<int> presses, kinds;
    hooks.startTextEditing = []() -> XOMEvObject* { return textManager; };
    hooks.openStyleChooser = [](int kind, WUXParent* parent, TYRNMap* shown) {
      kinds.push_back(parent && shown == ViewerCurrentMap() ? kind : -kind);
    };
    TYRNPEDModeHooks buttons = *TYRNSetPEDModeHooks(nullptr);
    static int button;
    buttons.findButton = [](TYRNViewWindow*, TYRNAction* action) -> XOMEvObject* {
      return action && !strcmp(action->GetNameRef(), "NewText") ? reinterpret_cast<XOMEvObject*>(&button) : nullptr;
    };
    buttons.setPressed = [](XOMEvObject*, int pressed) { presses.push_back(pressed); };
    TYRNSetPEDModeHooks(&buttons);
    Invoke("NewText");
    Invoke("NewText");
    textManager->SendEvent(new PEDEnteringModeEvent(textManager));
    textManager->SendEvent(new PEDLeavingModeEvent(textManager));
    programstart::PumpUntil([] { return presses.size() >= 2; });
    EXPECT_EQ(presses, (std::vector<int>{1, 0}));
    for (const char* name :
         {"TextDisplayInterface", "SymbolDisplayInterface", "LineDisplayInterface", "AreaDisplayInterface"})
      Invoke(name);
    EXPECT_EQ(kinds, (std::vector<int>{4, 1, 2, 3}));
    TYRNSetPEDModeHooks(nullptr);
    textManager->DestroyNow();
    TYRNSetEditToolHooks(former);

    // The colour panel is made anew each time; for an enhanced RGB layer
    // it shows colour space 3.
    project->SetActiveObject(layer);
    Invoke("ColorSelector");
    auto* firstPanel = dynamic_cast<ColorPanel*>(project->GetNamedChild("CurrentColorPanel"));
    ASSERT_NE(firstPanel, nullptr);
    ASSERT_NE(firstPanel->GetWidget(), nullptr);
    EXPECT_NE(firstPanel->GetWidget()->GetColorSpace(), 3);
    static int gone = 0;
    firstPanel->AddCallback(
        6, [](XOMEvent*) { ++gone; }, EvImmediate, nullptr, nullptr);
    project->SetActiveObject(rgb);
    ASSERT_EQ(rgb->GetEnhancementKind(), 2);
    Invoke("ColorSelector");
    EXPECT_EQ(gone, 1) << "the open panel was kept";
    EXPECT_EQ(project->GetChildCount("CurrentColorPanel", nullptr), 1);
    auto* panel = dynamic_cast<ColorPanel*>(project->GetNamedChild("CurrentColorPanel"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetWidget(), nullptr);
    EXPECT_EQ(panel->GetWidget()->GetColorSpace(), 3);
    panel->DestroyNow();
  });
}

// The started program on a new image with one closed square of side 5
// from (x, 0), of a native file opened for update, as the active layer;
// null when the program or its view did not come up.
TYRNMapVectorLayer* StartOnASquare(const TempDir& dir, double x) {
  if (!programstart::StartOnNewImage(dir, 8, 8, 3)) return nullptr;
  TYRNProject* project = ViewerProject();
  TYRNMap* map = ViewerCurrentMap();
  std::vector<int> segments;
  const std::string path =
      shapefilefixture::WriteShapeFile(dir, "squares.zyq", {{shapefilefixture::Square(x)}}, &segments);
  TYRNMapVectorLayer* layer = shapefilefixture::ShowLayer(project, map, map->GetCurrentArea(), path, segments[0]);
  project->SetActiveObject(layer);
  TYRNViewWindow* viewer = ViewerWindow();
  const bool shown = viewer && programstart::PumpUntil(
                                   [viewer] { return viewer->GetView() && !viewer->GetView()->IsRasterSizePending(); });
  return shown ? layer : nullptr;
}

// The viewer's command opens its "Vector Editing Tools" window with the
// find tool; the buttons a found square makes sensitive switch the
// viewer's tools when a person presses them, and closing the window
// leaves the tools.
TEST(EditCommands, TheVectorToolsWindowOpensFromTheViewerAndItsButtonsSwitchTools) {
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    TempDir dir;
    TYRNMapVectorLayer* layer = StartOnASquare(dir, 0);
    ASSERT_NE(layer, nullptr);
    TYRNMap* map = ViewerCurrentMap();
    TYRNViewWindow* viewer = ViewerWindow();
    FSMPED* machine = viewer->GetEditMachine();
    ASSERT_NE(machine, nullptr);

    Invoke("OpenVecEditTools");
    PEDVectorToolsGUI* panel = viewer->GetVectorToolsPanel();
    ASSERT_NE(panel, nullptr);
    WUXWindow* window = panel->GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(std::string(window->GetName()), std::string("VECEditingW-") + viewer->GetNameRef());
    EXPECT_STREQ(window->GetText(), "Vector Editing Tools");
    auto toolName = [panel](const char* tool) {
      char name[160];
      panel->GetManager()->ToolName(tool, name, sizeof name);
      return std::string(name);
    };
    auto current = [machine] {
      PEDMode* mode = machine->GetCurrentMode();
      return std::string(mode ? mode->GetNameRef() : "");
    };
    EXPECT_EQ(current(), toolName("PEDFind"));
    EXPECT_EQ(viewer->GetToolPanelTool(), machine->GetCurrentMode());
    auto sensitivity = [panel] {
      std::string row;
      for (int i = 0; i < kVTButtonCount; ++i) row += panel->GetToolButton(i)->GetSensitive() ? '1' : '0';
      return row;
    };
    EXPECT_EQ(sensitivity(), "10000000000") << "only the find tool, pressed, until a shape is found";
    EXPECT_EQ(panel->GetToolButton(kVTFind)->IsPressed(nullptr), 1);

    // A click on the square's corner finds it.
    auto* find = dynamic_cast<PEDFind*>(machine->GetCurrentMode());
    ASSERT_NE(find, nullptr);
    const auto [vx, vy] = shapefilefixture::ViewPosition(layer, viewer->GetView(), 5, 5);
    find->Find(vx, vy);
    programstart::PumpUntil([] { return true; });
    ASSERT_EQ(sensitivity(), "11101001111");

    // Pressed and released as the pointer does it, on the bar's own button.
    auto press = [panel](int index) {
      YXTButconDefn* definition = panel->GetToolButton(index);
      YXTButcon* butcon = nullptr;
      const XOMArray& butcons = panel->GetToolBar()->GetButcons();
      for (int i = 0; i < butcons.GetCount(); ++i)
        if (static_cast<YXTButcon*>(butcons[i])->GetDefinition() == definition)
          butcon = static_cast<YXTButcon*>(butcons[i]);
      ASSERT_NE(butcon, nullptr) << index;
      ASSERT_TRUE(definition->GetSensitive()) << index;
      butcon->SendEvent(new WUXButtonPressEvent(butcon));
      butcon->SendEvent(new WUXButtonReleaseEvent(butcon));
      programstart::PumpUntil([] { return true; });
    };
    SelectionNode* node = map->GetSelectionNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetHighlighting(), 1) << "the vertices are marked while a vector tool runs";
    press(kVTAddVertex);
    EXPECT_EQ(current(), toolName("PEDAddVertex"));
    EXPECT_EQ(node->GetHighlighting(), 1) << "one vector tool to another keeps the marks";
    EXPECT_EQ(panel->GetToolButton(kVTAddVertex)->IsPressed(nullptr), 1);
    EXPECT_EQ(panel->GetToolButton(kVTFind)->IsPressed(nullptr), 0);
    press(kVTFind);
    EXPECT_EQ(current(), toolName("PEDFind"));
    press(kVTSplit);
    const char* split = machine->GetCurrentMode() ? machine->GetCurrentMode()->GetClassName() : "";
    EXPECT_TRUE(!strcmp(split, "PEDSplit") || !strcmp(split, "PEDSplitPolygon")) << split;
    EXPECT_EQ(current(), toolName(split));
    press(kVTFind);
    EXPECT_EQ(current(), toolName("PEDFind"));
    // The rotation group runs free rotation and stays pressed until the
    // rotation mode is left.
    // The group runs its action once the viewer has taken in the found
    // square, as it has long before a person's next press.
    programstart::Settle();
    press(kVTRotation);
    ASSERT_NE(machine->GetCurrentMode(), nullptr);
    EXPECT_STREQ(machine->GetCurrentMode()->GetClassName(), "PEDRotate");
    EXPECT_EQ(panel->GetToolButton(kVTRotation)->IsPressed(nullptr), 1);
    machine->InstallDefault(1, 1);
    programstart::PumpUntil([] { return true; });
    EXPECT_EQ(panel->GetToolButton(kVTRotation)->IsPressed(nullptr), 0);
    press(kVTFind);
    EXPECT_EQ(current(), toolName("PEDFind"));

    // Delete in the window deletes the found square from the layer as one
    // undo step, which gives it back whole.
    TYRNUndoManager::Get()->EnableUndo();
    GDBLayer_t* gdb = layer->GetGDBLayer();
    const int id = shapefilefixture::ShapeIds(gdb).at(0);
    const std::vector<GDBVertex> square = Vertices(gdb, id);
    find = dynamic_cast<PEDFind*>(machine->GetCurrentMode());
    ASSERT_NE(find, nullptr);
    find->Find(vx, vy);
    programstart::PumpUntil([] { return true; });
    const int steps = UndoSteps();
    auto* key = new WUXKeyPressEvent(window);
    key->key = WUXKeyDelete;
    window->SendEvent(key);
    programstart::PumpUntil([] { return true; });
    EXPECT_EQ(GDBGetShapeRef(gdb, id), nullptr);
    EXPECT_EQ(UndoSteps(), steps + 1) << "one edit, one step";
    StringList list = TYRNUndoManager::Get()->GetUndoList();
    EXPECT_STREQ(list ? list[0] : "", "Undo Delete Shape");
    DestroyStringList(list);
    // The viewer's Undo command, once the window has made it available.
    ASSERT_TRUE(programstart::PumpUntil([] { return FindAction("Undo")->IsSensitiveFor(nullptr) != 0; }));
    Invoke("Undo");
    const std::vector<GDBVertex> back = Vertices(gdb, id);
    ASSERT_EQ(back.size(), square.size());
    for (size_t i = 0; i < back.size(); ++i) EXPECT_TRUE(back[i].x == square[i].x && back[i].y == square[i].y) << i;

    // Closing the window leaves the vector tools, with only Find left
    // sensitive and released; the command opens it again.
    window->SendEvent(new WUXCloseRequestEvent(window));
    programstart::PumpUntil([] { return true; });
    EXPECT_EQ(dynamic_cast<PEDVectorTools*>(machine->GetCurrentMode()), nullptr);
    EXPECT_EQ(node->GetHighlighting(), 0) << "the marks stayed after the tools were left";
    EXPECT_EQ(sensitivity(), "10000000000");
    EXPECT_EQ(panel->GetToolButton(kVTFind)->IsPressed(nullptr), 0);
    Invoke("OpenVecEditTools");
    EXPECT_EQ(viewer->GetVectorToolsPanel(), panel);
    EXPECT_EQ(current(), toolName("PEDFind"));

    // The mirror and rotation groups follow the viewer's rules besides the
    // tools: they can be used while an editable shape is selected, whatever
    // selected it, and not once nothing is.
    auto groups = [panel] {
      return std::string{panel->GetToolButton(kVTMirror)->GetSensitive() ? '1' : '0',
                         panel->GetToolButton(kVTRotation)->GetSensitive() ? '1' : '0'};
    };
    layer->AddToSelection(id);
    programstart::Settle();
    EXPECT_EQ(groups(), "11");
    layer->ClearSelection();
    programstart::Settle();
    EXPECT_EQ(groups(), "00");
    layer->AddToSelection(id);
    programstart::Settle();
    EXPECT_EQ(groups(), "11");
    // Gone with the window, the buttons are no longer evaluated.
    window->SendEvent(new WUXCloseRequestEvent(window));
    panel->DestroyNow();
    EXPECT_EQ(viewer->GetVectorToolsPanel(), nullptr);
    layer->ClearSelection();
    programstart::Settle();
  });
}

// A person finds the square with a click of the pointer on the started
// program's view and drags its corner: the corner lands under the pointer
// where the button came up, as one undo step.
TEST(EditCommands, AVertexDraggedWithThePointerInTheStartedProgramLandsUnderIt) {
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    TempDir dir;
    // No welcome picture: it would lie over the view for its five seconds.
    SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
    TYRNMapVectorLayer* layer = StartOnASquare(dir, 1);
    ASSERT_NE(layer, nullptr);
    TYRNViewWindow* viewer = ViewerWindow();
    TYRNUndoManager::Get()->EnableUndo();
    Invoke("OpenVecEditTools");
    PEDVectorToolsGUI* panel = viewer->GetVectorToolsPanel();
    ASSERT_NE(panel, nullptr);
    TYRNWUXView* view = viewer->GetView();
    auto* hwnd = static_cast<NWHWND>(view->GetPixmap()->GetNTVElement());
    auto toView = [layer, view](double x, double y) { return shapefilefixture::ViewPosition(layer, view, x, y); };
    auto screen = [hwnd](double x, double y) {
      NWPoint at{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
      NWClientToScreen(hwnd, &at);
      return at;
    };
    const auto corner = toView(6, 5);
    const NWPoint press = screen(corner.first, corner.second);
    NWTestClick(press.x, press.y);
    programstart::Settle();
    auto* find = dynamic_cast<PEDFind*>(viewer->GetEditMachine()->GetCurrentMode());
    ASSERT_NE(find, nullptr);
    ASSERT_EQ(find->GetShapeFound(), 1) << "the click found no shape";

    GDBLayer_t* gdb = layer->GetGDBLayer();
    const int id = shapefilefixture::ShapeIds(gdb).at(0);
    const int steps = UndoSteps();
    const NWPoint drop{press.x + 30, press.y + 20};
    programstart::Pause();
    NWTestMouseButton(0, 1, press.x, press.y);
    programstart::Settle();
    for (int i = 1; i <= 3; ++i) {
      NWTestMouseMove(press.x + 10 * i, press.y + 20 * i / 3);
      programstart::Settle();
    }
    NWTestMouseButton(0, 0, drop.x, drop.y);
    programstart::Settle();
    const std::vector<GDBVertex> moved = Vertices(gdb, id);
    ASSERT_EQ(moved.size(), 5u);
    const auto landed = toView(moved[2].x, moved[2].y);
    const NWPoint client{drop.x - press.x + static_cast<int>(std::lround(corner.first)),
                         drop.y - press.y + static_cast<int>(std::lround(corner.second))};
    EXPECT_NEAR(landed.first, client.x, 0.5);
    EXPECT_NEAR(landed.second, client.y, 0.5);
    EXPECT_EQ(moved[0].x, 1) << "another corner moved";
    EXPECT_EQ(UndoSteps(), steps + 1);
  });
}

}  // namespace

}  // namespace editcommands_test
