// The clean-up modules' windows as the module manager opens them: the tabs
// a kind shows, the parameter fields with their defaults, the exclusive
// selection and code filters, and Apply handing the fields to the module;
// the edge-matching window with its layer table, extents and seam.
#include "modelgui/guimgzmodules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "../cv/headlessapp.h"
#include "base/gdb/topo/topoarea.h"
#include "base/gdb/topo/topocheck.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/styles/rsttreeitems.h"
#include "cv/viewer/rstselector.h"
#include "model/mgzcatalogue.h"
#include "model/mgzmodules.h"
#include "modelgui/guimodulemgr.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"
#include "wux/yxt/yxttable.h"
#include "wux/yxt/yxttree.h"

namespace guimgzmodules_test {

namespace {

// Fixture that drives the clean-up windows from end to end. SetUp publishes a fresh project
// through the application hooks and launches the manager. Open then activates a kind, opens its
// window and leaves the module behind it in module. Tests type into the window's fields and use
// Click, which also runs the dispatcher, and then read the module's getters to see what Apply
// handed over. ActiveLayer or ActiveTopology has to run before Open when a test wants the window
// to find an input.
class ModulePanelTest : public HeadlessAppTest {
 protected:
  void SetUp() override {
    HeadlessAppTest::SetUp();
    formerDebug = DebugMode;
    // At debug level 0 LaunchGeneralizationModules returns null, so the level is raised for the
    // test and put back in TearDown.
    DebugMode = 1;
    current = new TYRNProject(nullptr, "Project");
    // The table is built once per process, yet it serves every test: its lambda captures nothing
    // and reads current at each call, so it follows the project of the running test.
    static const TYRNProjectAppHooks links = [] {
      TYRNProjectAppHooks table{};
      table.getProject = [](TKVApp*) { return current; };
      return table;
    }();
    // The call returns the table that was installed before, which TearDown hands back.
    formerLinks = TYRNSetProjectAppHooks(&links);
    manager = LaunchGeneralizationModules(toplevel);
    ASSERT_NE(manager, nullptr);
  }
  void TearDown() override {
    // The manager goes first, while the hooks still lead to a live project. The hooks are restored
    // before current is cleared, so the lambda is no longer installed when the pointer becomes
    // null.
    delete manager;
    TYRNSetProjectAppHooks(formerLinks);
    current->DestroyNow();
    current = nullptr;
    DebugMode = formerDebug;
    HeadlessAppTest::TearDown();
  }
  // The window of a kind, as a user opens it: the kind is activated in the
  // manager and the active entry double-clicked.
  template <class T = GUIMGZModSimple>
  T* Open(const char* kindName) {
    // Every available entry with exactly this text is activated, and the last active entry is then
    // taken as the new one. The name must therefore exist in the catalogue, or an earlier module
    // would be picked up instead.
    int count = 0;
    YXTTreeItem** all = manager->GetAvailableRoot()->GetAllChildrenUnderneath(&count);
    for (int i = 0; i < count; ++i)
      if (std::string(all[i]->GetText()) == kindName) all[i]->ActionWhenDoubleClicked();
    // Only the array belongs to the caller; the items stay in the tree.
    std::free(all);
    YXTTreeItem* root = manager->GetActiveRoot();
    auto* active = dynamic_cast<GUIMGZActiveModule*>(root->GetItem(root->GetCount() - 1));
    if (!active) return nullptr;
    active->ActionWhenDoubleClicked();
    // Kept for the test, which usually casts it to the concrete module class. A second Open in the
    // same test overwrites it.
    module = active->GetModule();
    // The window object is a child of its module, so the first child of type T is the answer. Null
    // means that the kind opened no window of that type.
    for (int i = 0; i < module->GetChildCount(); ++i)
      if (auto* panel = dynamic_cast<T*>(module->GetChild(i))) return panel;
    return nullptr;
  }
  // A vector layer of a new map's area, made the project's active object.
  TYRNMapVectorLayer* ActiveLayer() {
    TYRNInstallVectorLayerHooks();
    auto* map = new TYRNMap(current, "Map");
    area = new TYRNMapArea(map, 0, 0, 0, 0, 0, 0, 100, 100, 1000, "Metric", 1);
    // NewVectorLayer yields an id, which has to be looked up in the map to get the layer object.
    auto* input = dynamic_cast<TYRNMapVectorLayer*>(map->FindLayerById(map->NewVectorLayer(area, nullptr, "Lines")));
    if (input) current->SetActiveObject(input);
    EXPECT_EQ(current->GetActiveObject(nullptr), input);
    return input;
  }
  // A topology of one wiggly square in a temporary native file of the
  // project, shown as a layer of a new map's area and made active.
  TYRNMapVectorLayer* ActiveTopology() {
    TYRNInstallVectorLayerHooks();
    auto* map = new TYRNMap(current, "Map");
    area = new TYRNMapArea(map, 0, 0, 0, 0, 0, 0, 100, 100, 1000, "Metric", 1);
    FMFileManager* files = current->GetFileManager();
    // Each step here depends on the one before: without a file manager the id is -1, without an id
    // the handle is null, and without a handle there are no arcs, so one test before the ring is
    // built covers them all.
    const int fileId = files ? files->CreateTempFile(GDB_FORMAT_NATIVE, 512, 512, 0, 1, "") : -1;
    FILE* fp = fileId >= 0 ? files->GetFileHandle(fileId) : nullptr;
    GDBLayer_t* arcs = fp ? GDBCreateTopoLayers(fp, "", 1, "", 1, "") : nullptr;
    if (!arcs) return nullptr;
    std::vector<GDBVertex> ring;
    // Ten points run along the bottom with y switching between 0 and 0.1, for example (2, 0) and
    // (3, 0.1). Three more close the square, which makes 13 vertices, the last equal to the first
    // so that the single arc bounds an area.
    for (int i = 0; i < 10; ++i) ring.push_back(GDBVertex{i * 1.0, (i % 2) * 0.1, 0});
    ring.push_back(GDBVertex{10, 10, 0});
    ring.push_back(GDBVertex{0, 10, 0});
    ring.push_back(GDBVertex{0, 0, 0});
    EXPECT_NE(GDBAddTopoArc(arcs, static_cast<int>(ring.size()), ring.data()), -1);
    // The map layer is made from the file handle and the segment number of the arcs, so it shows
    // the topology just written instead of creating data of its own.
    auto* input = dynamic_cast<TYRNMapVectorLayer*>(
        TYRNMapLayerFactory::Instance(current)->CreateVectorLayer(fp, arcs->nSegment));
    if (!input) return nullptr;
    map->AddLayer(input, area, 1, 1, 1);
    current->SetActiveObject(input);
    return input;
  }
  // Walks the ids from the first one until -1, so an empty layer counts 0.
  static int Count(GDBLayer_t* layer) {
    int count = 0;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ++count;
    return count;
  }
  // A window without a tab control gives an empty list, not a crash.
  static std::vector<std::string> Tabs(GUIMGZModSimple* panel) {
    std::vector<std::string> tabs;
    YXTTabControl* tc = panel->GetTabControl();
    for (int i = 0; tc && i < tc->GetNumTabs(); ++i) tabs.push_back(tc->GetTabElement(i)->GetText());
    return tabs;
  }
  // Imitates a user's click and handles the resulting events before it returns, so the caller can
  // check effects on the next line. The assertion leaves only this helper: a missing element fails
  // the test but does not stop it.
  static void Click(WUXElement* element) {
    ASSERT_NE(element, nullptr);
    // A check box has to change state before the select event goes out, because sending the event
    // by hand does not flip it and the handlers would read the old state.
    if (auto* box = dynamic_cast<WUXCheckBox*>(element)) box->SetPressed(!box->GetPressed(), 0);
    element->SendEvent(new WUXSelectEvent(element));
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
    gpoDispatcher->DispatchLoop(EvAllButLowest);
  }

  // Static because the hook's lambda captures nothing and can reach the project only this way.
  static inline TYRNProject* current = nullptr;
  ProgramWidgets widgets;
  const TYRNProjectAppHooks* formerLinks = nullptr;
  int formerDebug = 0;
  GUIModuleMgr* manager = nullptr;
  MGZModule* module = nullptr;
  // Set by ActiveLayer and ActiveTopology; tests search its children for the layer that a module
  // run has added.
  TYRNMapArea* area = nullptr;
};

// Compares a kind that has no parameters and no filters with one that has both, so a tab that is
// shown needlessly fails as well as one that is missing.
TEST_F(ModulePanelTest, AKindShowsTheTabsItNeedsWithItsParametersAtTheirDefaults) {
  GUIMGZModSimple* collapse = Open("Collapse");
  ASSERT_NE(collapse, nullptr);
  EXPECT_STREQ(collapse->GetClassName(), "GUIMGZModCollapse");
  ASSERT_NE(collapse->GetWindow(), nullptr);
  EXPECT_STREQ(collapse->GetWindow()->GetText(), "Collapse");
  EXPECT_TRUE(collapse->GetWindow()->IsShowing());
  EXPECT_EQ(Tabs(collapse), (std::vector<std::string>{NLSLookup("@@Data")})) << "no parameters, no filters";
  EXPECT_NE(collapse->GetNewLayerBox(), nullptr);

  GUIMGZModSimple* boyle = Open("Boyle");
  ASSERT_NE(boyle, nullptr);
  EXPECT_STREQ(boyle->GetWindow()->GetText(), "Boyle");
  EXPECT_EQ(Tabs(boyle),
            (std::vector<std::string>{NLSLookup("@@Data"), NLSLookup("@@Parameters"), NLSLookup("@@Filter")}));
  ASSERT_EQ(boyle->GetParameterWidgets().size(), 2u);
  // The real parameter is shown with six decimals and the integer one without any, so the texts
  // also pin the type of each field.
  EXPECT_STREQ(boyle->GetParameterWidgets()[0]->GetText(), "0.500000");
  EXPECT_STREQ(boyle->GetParameterWidgets()[1]->GetText(), "2");
  for (const char* name : {"PropOkB", "PropCancelB", "PropApplyB", "PropHelpB"})
    EXPECT_NE(boyle->GetWindow()->FindElement(name), nullptr) << name;
}

// Follows both boxes through three clicks: selection on, then codes on with selection off, then
// selection on again with codes off. The Browse button has to follow the code box each time.
TEST_F(ModulePanelTest, TheSelectionAndTheCodeFiltersExcludeEachOther) {
  GUIMGZModSimple* panel = Open("McMaster");
  ASSERT_NE(panel, nullptr);
  WUXCheckBox* selection = panel->GetUseSelectionBox();
  WUXCheckBox* codes = panel->GetREPCodeBox();
  ASSERT_NE(selection, nullptr);
  ASSERT_NE(codes, nullptr);
  EXPECT_FALSE(panel->GetBrowseButton()->IsSensitive());
  Click(selection);
  EXPECT_TRUE(selection->GetPressed());
  Click(codes);
  EXPECT_TRUE(codes->GetPressed());
  EXPECT_FALSE(selection->GetPressed()) << "Select by Repcode unchecks Use Selection";
  EXPECT_TRUE(panel->GetBrowseButton()->IsSensitive());
  EXPECT_TRUE(panel->GetUsedREPCodeList()->IsSensitive());
  // The click on the codes had already released this box, so toggling it here presses it again.
  Click(selection);
  EXPECT_FALSE(codes->GetPressed());
  EXPECT_FALSE(panel->GetBrowseButton()->IsSensitive());
}

// No layer is created in this test, so Apply can be seen to fill in the parameters even when the
// module finds no input and stays invalid.
TEST_F(ModulePanelTest, ApplyHandsTheFieldsToTheModuleAndWithoutAVectorLayerNothingRuns) {
  GUIMGZModSimple* panel = Open("Boyle");
  ASSERT_NE(panel, nullptr);
  auto* boyle = dynamic_cast<MGZModSmoothBoyle*>(module);
  ASSERT_NE(boyle, nullptr);
  panel->GetParameterWidgets()[0]->SetText("0.25", 0);
  panel->GetParameterWidgets()[1]->SetText("7", 0);
  Click(panel->GetUseSelectionBox());
  Click(panel->GetWindow()->FindElement("PropApplyB"));
  EXPECT_EQ(boyle->GetRealParameter(0, 1), 0.25);
  EXPECT_EQ(boyle->GetIntParameter(1, 1), 7);
  EXPECT_EQ(boyle->GetUseSelection(), 1);
  EXPECT_EQ(boyle->GetInput(), nullptr) << "the active object is no vector layer";
  EXPECT_EQ(boyle->IsValid(), 0);
  EXPECT_EQ(panel->GetLayerList()->GetList() ? panel->GetLayerList()->GetList()[0] : nullptr, nullptr);
  // The callback is registered for immediate delivery and counts through the user data pointer, so
  // closing can be observed without asking the window itself.
  int poppedDown = 0;
  panel->AddCallback(
      WUXPopdownEvent::Code, [](XOMEvent* e) { ++*static_cast<int*>(e->GetUserData()); }, EvImmediate, nullptr,
      &poppedDown);
  // The module's value is changed to 3 behind the window while the field still says 7. Without
  // this step the check for 7 would pass even if OK applied nothing, since Apply had already
  // stored it.
  boyle->SetParameterValue(1, MGZ_PARAM_INTEGER, 3);
  Click(panel->GetWindow()->FindElement("PropOkB"));
  EXPECT_EQ(boyle->GetIntParameter(1, 1), 7) << "OK applies first";
  EXPECT_EQ(poppedDown, 1) << "then the window goes";

  // A choice is taken from the menu's position.
  GUIMGZModSimple* closure = Open("Area Closure");
  ASSERT_NE(closure, nullptr);
  // The second parameter is a choice, so its widget is an option menu and not a text field; at()
  // throws if the kind has fewer widgets than expected.
  auto* menu = dynamic_cast<WUXOptionMenu*>(closure->GetParameterWidgets().at(1));
  ASSERT_NE(menu, nullptr);
  EXPECT_STREQ(menu->GetText(), "Strait Line");
  // The menu starts at position 0, so a 1 in the module can come only from this selection.
  menu->SetSelection(1, 0, 0);
  Click(closure->GetWindow()->FindElement("PropApplyB"));
  EXPECT_EQ(dynamic_cast<MGZModSimpleModule*>(module)->GetIntParameter(1, 1), 1);
}

// Runs a real simplification with the new layer box ticked, then checks three things: the output
// is a different layer, it has been added to the area of the input, and the input still has all
// its vertices.
TEST_F(ModulePanelTest, WithANewLayerTheModuleWritesIntoALayerMadeBesideItsInput) {
  TYRNMapVectorLayer* input = ActiveLayer();
  ASSERT_NE(input, nullptr);
  GDBLayer_t* data = input->GetGDBLayer();
  // The peaks rise only 0.1 above the base line, well within the tolerance of 0.5 typed below, so
  // the three inner points go and the two ends remain: 5 vertices become 2.
  const GDBVertex zigzag[] = {{0, 0, 0}, {1, 0.1, 0}, {2, 0, 0}, {3, 0.1, 0}, {4, 0, 0}};
  // The id -1 lets the layer assign one; the returned id later finds the same line in both layers.
  const int id = GDBCreateShape(data, -1);
  GDBSetVertices(data, id, 5, zigzag);

  GUIMGZModSimple* panel = Open("Douglas Peuker");
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->GetLayerList()->GetList(), nullptr);
  EXPECT_STREQ(panel->GetLayerList()->GetList()[0], input->GetDescription());
  panel->GetParameterWidgets()[0]->SetText("0.5", 0);
  Click(panel->GetNewLayerBox());
  Click(panel->GetWindow()->FindElement("PropApplyB"));
  auto* douglas = dynamic_cast<MGZModSimpleModule*>(module);
  ASSERT_EQ(douglas->GetInput(), input);
  GDBLayer_t* output = douglas->GetOutput();
  ASSERT_NE(output, nullptr);
  ASSERT_NE(output, data);
  TYRNMapVectorLayer* made = nullptr;
  // The module knows only the data layer, so the map layer that shows it is found by comparing
  // data pointers among the area's children.
  for (int i = 0; i < area->GetChildCount(); ++i)
    if (auto* layer = dynamic_cast<TYRNMapVectorLayer*>(area->GetChild(i)); layer && layer->GetGDBLayer() == output)
      made = layer;
  ASSERT_NE(made, nullptr) << "the new layer joins the input's area";
  EXPECT_STREQ(made->GetDescription(), "Douglas Peuker");
  GDBShape* thinned = GDBGetShape(output, id);
  ASSERT_NE(thinned, nullptr);
  EXPECT_EQ(thinned->nVertices, 2);
  // A shape that has been fetched is freed together with the layer it came from, so the output and
  // the input each get their own call.
  GDBShapeFree(output, thinned);
  GDBShape* kept = GDBGetShape(data, id);
  EXPECT_EQ(kept->nVertices, 5) << "the input is kept";
  GDBShapeFree(data, kept);
}

// The same run on a topology: the output has to be an arc layer with its own area, not merely a
// copy of the lines.
TEST_F(ModulePanelTest, ATopologicalInputGetsANewTopologyThatSaalfeldFillsAndTheInputIsKept) {
  TYRNMapVectorLayer* input = ActiveTopology();
  ASSERT_NE(input, nullptr);
  GDBLayer_t* data = input->GetGDBLayer();
  ASSERT_EQ(GDBIsTopoLayer(data), GDB_TOPO_ARCS);
  GUIMGZModSimple* panel = Open("Saalfeld Line Simplification");
  ASSERT_NE(panel, nullptr);
  panel->GetParameterWidgets()[0]->SetText("0.5", 0);
  Click(panel->GetNewLayerBox());
  Click(panel->GetWindow()->FindElement("PropApplyB"));
  auto* saalfeld = dynamic_cast<MGZModSimpleModule*>(module);
  ASSERT_EQ(saalfeld->GetInput(), input);
  GDBLayer_t* output = saalfeld->GetOutput();
  ASSERT_NE(output, nullptr);
  ASSERT_NE(output, data);
  EXPECT_EQ(GDBIsTopoLayer(output), GDB_TOPO_ARCS);
  TYRNMapVectorLayer* made = nullptr;
  for (int i = 0; i < area->GetChildCount(); ++i)
    if (auto* layer = dynamic_cast<TYRNMapVectorLayer*>(area->GetChild(i)); layer && layer->GetGDBLayer() == output)
      made = layer;
  ASSERT_NE(made, nullptr) << "the new topology joins the input's area";
  EXPECT_STREQ(made->GetDescription(), "Saalfeld Line Simplification");
  // The square's wiggles are gone; its arc closes one area of the new
  // topology, and the input keeps its own.
  ASSERT_EQ(Count(output), 1);
  int n = 0;
  GDBVertex* v = GDBGetVertices(output, GDBGetFirst(output), &n);
  // Only the count in n is wanted, so the fetched vertices are released at once.
  std::free(v);
  // Of the 13 vertices the eight bottom points from x = 1 to x = 8 deviate by at most about 0.1
  // and are dropped under the tolerance of 0.5. Four corners and the closing vertex are left.
  EXPECT_EQ(n, 5);
  GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
  // The related layers are reached from the arcs alone, and a result of 1 means that the pointers
  // have been filled in.
  ASSERT_EQ(GDBGetTopoLayers(output, &arcs, &nodes, &areas), 1);
  ASSERT_NE(areas, nullptr);
  EXPECT_EQ(Count(areas), 1);
  const double tolerance = 1e-10;
  // Counting areas does not show that arcs, nodes and areas agree with each other, so the check is
  // run over the whole new topology; 1 is the expected result.
  EXPECT_EQ(GDBTopoConsistencyCheck(output, 1, &tolerance, nullptr, nullptr), 1);
  ASSERT_EQ(Count(data), 1);
  GDBVertex* kept = GDBGetVertices(data, GDBGetFirst(data), &n);
  std::free(kept);
  EXPECT_EQ(n, 13);
}

// Follows a code from the layer's style table through the selector into the window's list and, on
// Apply, into the module.
TEST_F(ModulePanelTest, BrowseOffersTheLayersStyleTableAndTheAcceptedCodesAreListedAndHandedOver) {
  TYRNMapVectorLayer* input = ActiveLayer();
  ASSERT_NE(input, nullptr);
  auto* table = new RST(1, "Roads", 0);
  const int group = table->CreateGroup("Lines", -1, 0);
  // Two codes are created so that the later count of one shows that the picked code is taken and
  // not the whole table.
  for (const char* key : {"Road", "Track"}) ASSERT_NE(table->CreateDefaultREPStyle(key, group, -1, 0), nullptr);
  input->SetRST(table);
  ASSERT_EQ(input->GetRST(0), table);

  GUIMGZModSimple* panel = Open("Chaiken");
  ASSERT_NE(panel, nullptr);
  // Browse is insensitive until selection by code is switched on, so this click has to come first.
  Click(panel->GetREPCodeBox());
  Click(panel->GetBrowseButton());
  RSTSelector* selector = panel->GetSelector();
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(selector->GetRST(), table);
  // The user picks the code "Track" in the table's tree.
  RSTGenericItem* track = nullptr;
  int count = 0;
  // Searches all levels under the root, because the code sits inside the group and not directly
  // below the root.
  YXTTreeItem** all = selector->GetTree()->GetRoot()->GetAllChildrenUnderneath(&count);
  for (int i = 0; i < count; ++i)
    if (auto* item = dynamic_cast<RSTGenericItem*>(all[i]);
        item && item->GetKey() && std::string(item->GetKey()) == "Track")
      track = item;
  std::free(all);
  ASSERT_NE(track, nullptr);
  selector->GetTree()->SelectAndHighligth(track, 0);
  Click(selector->GetWindow()->FindElement("PropOkB"));
  EXPECT_EQ(panel->GetSelector(), nullptr) << "the selector goes when it closes";
  ASSERT_EQ(CountStringList(panel->GetREPCodeKeys()), 1);
  EXPECT_STREQ(panel->GetREPCodeKeys()[0], "Track");
  char** rows = panel->GetUsedREPCodeList()->GetList();
  ASSERT_NE(rows, nullptr);
  // A code may lack a description; the row then ends after the dash.
  const char* description = table->GetREPCodeDescByKey("Track");
  EXPECT_EQ(std::string(rows[0]), std::string("Track -") + (description ? description : ""));

  Click(panel->GetWindow()->FindElement("PropApplyB"));
  auto* chaiken = dynamic_cast<MGZModSimpleModule*>(module);
  EXPECT_EQ(chaiken->GetUseREPCode(), 1);
  ASSERT_EQ(CountStringList(chaiken->GetREPCodeKeys()), 1);
  EXPECT_STREQ(chaiken->GetREPCodeKeys()[0], "Track");
}

// Builds the window directly, without the manager, so that its project can be destroyed while the
// window is still alive.
TEST_F(ModulePanelTest, AWindowOutlivingItsProjectNoLongerReachesIt) {
  MGZModFilterDouglas douglas;
  auto* other = new TYRNProject(nullptr, "Other");
  auto* panel = new GUIMGZModFilterDouglas(&douglas, other);
  EXPECT_EQ(panel->GetContext(), other);
  other->DestroyNow();
  // The window must drop its pointer when the project goes; a stale one would make the next call
  // read freed memory.
  EXPECT_EQ(panel->GetContext(), nullptr);
  EXPECT_EQ(panel->GetActiveObject(), nullptr);
  // The window is destroyed here, before the module on the stack that it was built on goes out of
  // scope.
  panel->DestroyNow();
}

// Two line layers of one area meeting at x = 10: "West" fixed (not
// writable) over x 0..10, "East" variable over x 10..20; both have "NAME",
// only the west one "CODE".
class EdgeMatchPanelTest : public ModulePanelTest {
 protected:
  // The base SetUp has to come first, since it supplies the project and the manager. The layers
  // and their fields are complete before the window opens, because the tests expect it to show
  // them from the start.
  void SetUp() override {
    ModulePanelTest::SetUp();
    TYRNInstallVectorLayerHooks();
    auto* map = new TYRNMap(current, "Map");
    area = new TYRNMapArea(map, 0, 0, 0, 0, 0, 0, 20, 10, 1000, "Metric", 1);
    west = Layer(map, "West", 0, 0);
    east = Layer(map, "East", 10, 1);
    ASSERT_TRUE(west && east);
    GDBAddField(west->GetGDBLayer(), "CODE", GDB_FIELD_INTEGER, nullptr);
    // The area itself is made active, not one of its layers, since this window works on several
    // layers at once.
    current->SetActiveObject(area);
    panel = Open<GUIMGZModEdgeMatch>("Edge Matching");
    ASSERT_NE(panel, nullptr);
    edge = dynamic_cast<MGZModEdgeMatch*>(module);
    ASSERT_NE(edge, nullptr);
  }
  // Draws one line from (x0, 0) to (x0 + 10, 5), so the extent of a layer is known: x0 = 10 gives
  // 10, 0, 20, 5. The member area must already be set.
  TYRNMapVectorLayer* Layer(TYRNMap* map, const char* name, double x0, int writable) {
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(map->FindLayerById(map->NewVectorLayer(area, nullptr, name)));
    if (!layer) return nullptr;
    GDBLayer_t* data = layer->GetGDBLayer();
    const GDBVertex line[] = {{x0, 0, 0}, {x0 + 10, 5, 0}};
    GDBSetVertices(data, GDBCreateShape(data, -1), 2, line);
    GDBAddField(data, "NAME", GDB_FIELD_STRING, nullptr);
    layer->SetWritable(writable);
    return layer;
  }
  // Takes the getter as a member pointer so that one loop can read the fixed extents, the variable
  // extents or the seam. A null text is read as an empty string, which makes cleared fields
  // comparable.
  std::vector<std::string> Texts(WUXTextField* (GUIMGZModEdgeMatch::*field)(int) const) {
    std::vector<std::string> texts;
    for (int i = 0; i < 4; ++i) texts.emplace_back((panel->*field)(i)->GetText() ? (panel->*field)(i)->GetText() : "");
    return texts;
  }
  // The four values are x and y of the start, then x and y of the end. Setting the text is
  // followed by a value changed event, as typing would send, so that the window takes over the new
  // number.
  void TypeSeam(const char* const (&values)[4]) {
    for (int i = 0; i < 4; ++i) {
      panel->GetSeamField(i)->SetText(values[i], 0);
      panel->GetSeamField(i)->SendEvent(new WUXValueChangedEvent(panel->GetSeamField(i)));
    }
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
    gpoDispatcher->DispatchLoop(EvAllButLowest);
  }
  // The check marks are drawn, not written: a cell counts as ticked when it has a draw function.
  static bool Ticked(YXTTable* table, int column, int row) {
    return table->GetCellValue(column, row, YXTResCellDrawFunction) != nullptr;
  }

  TYRNMapVectorLayer* west = nullptr;
  TYRNMapVectorLayer* east = nullptr;
  GUIMGZModEdgeMatch* panel = nullptr;
  MGZModEdgeMatch* edge = nullptr;
};

// Checks the opening state first and then takes the only fixed layer out of use, to see which
// displays depend on it.
TEST_F(EdgeMatchPanelTest, TheWindowShowsTheAreasLayersTheirExtentsTheSeamAndTheSharedAttributes) {
  ASSERT_NE(panel->GetWindow(), nullptr);
  EXPECT_STREQ(panel->GetWindow()->GetText(), "Edge Matching");
  EXPECT_TRUE(panel->GetWindow()->IsShowing());
  std::vector<std::string> tabs;
  for (int i = 0; i < panel->GetTabControl()->GetNumTabs(); ++i)
    tabs.push_back(panel->GetTabControl()->GetTabElement(i)->GetText());
  EXPECT_EQ(tabs, (std::vector<std::string>{NLSLookup("@@Data"), NLSLookup("@GUIEdgeControl:Edge Control"),
                                            NLSLookup("@@Attributes"), NLSLookup("@@Parameters")}));
  // Each row is a layer; column 0 tells whether it is used, column 1 holds its description and
  // column 2 tells whether it is fixed.
  YXTTable* table = panel->GetTable();
  ASSERT_EQ(panel->GetLayers().size(), 2u);
  EXPECT_STREQ(static_cast<const char*>(table->GetCellValue(1, 0, wuxText)), "West");
  EXPECT_STREQ(static_cast<const char*>(table->GetCellValue(1, 1, wuxText)), "East");
  EXPECT_TRUE(Ticked(table, 0, 0) && Ticked(table, 0, 1)) << "visible layers start used";
  EXPECT_TRUE(Ticked(table, 2, 0)) << "a layer that is not writable starts fixed";
  EXPECT_FALSE(Ticked(table, 2, 1));
  EXPECT_EQ(Texts(&GUIMGZModEdgeMatch::GetFixedExtentField),
            (std::vector<std::string>{"0.000000", "0.000000", "10.000000", "5.000000"}));
  EXPECT_EQ(Texts(&GUIMGZModEdgeMatch::GetVariableExtentField),
            (std::vector<std::string>{"10.000000", "0.000000", "20.000000", "5.000000"}));
  // West ends at x = 10 and East begins there, so the seam is vertical at 10. Its y values only
  // have to differ, since a seam of no length would match nothing.
  const GDBVertex& a = panel->GetSeamStart();
  const GDBVertex& b = panel->GetSeamEnd();
  EXPECT_EQ(a.x, 10.0) << "the default seam lies where the layers meet";
  EXPECT_EQ(b.x, 10.0);
  EXPECT_NE(a.y, b.y);
  EXPECT_EQ(Texts(&GUIMGZModEdgeMatch::GetSeamField)[0], "10.000000");
  const std::vector<std::string>& shared = panel->GetAvailableAttributes();
  EXPECT_NE(std::find(shared.begin(), shared.end(), "NAME"), shared.end());
  EXPECT_EQ(std::find(shared.begin(), shared.end(), "CODE"), shared.end()) << "only the fields both layers have";
  EXPECT_EQ(CountStringList(panel->GetAttributeList()->GetList()), static_cast<int>(shared.size()));

  // Without the only fixed layer the fixed extents are empty and so is the
  // seam; one used layer shares no attributes.
  panel->ToggleCell(0, 0);
  EXPECT_FALSE(Ticked(table, 0, 0));
  EXPECT_EQ(Texts(&GUIMGZModEdgeMatch::GetFixedExtentField), (std::vector<std::string>(4, "")));
  EXPECT_EQ(Texts(&GUIMGZModEdgeMatch::GetSeamField), (std::vector<std::string>(4, "")));
  // Index 2 is the largest x. East is still in use, so its extent has to survive the removal of
  // West.
  EXPECT_EQ(Texts(&GUIMGZModEdgeMatch::GetVariableExtentField)[2], "20.000000");
  EXPECT_EQ(CountStringList(panel->GetAttributeList()->GetList()), 0);
  panel->ToggleCell(1, 0);
  EXPECT_FALSE(Ticked(table, 0, 0)) << "the description column does not toggle";
}

// Fills in every field once and then applies two seams, so the change in validity between the two
// rounds can come only from the seam.
TEST_F(EdgeMatchPanelTest, ApplyRefusesASlantedSeamAndHandsAStraightOneWithTheFieldsToTheModule) {
  panel->GetEdgeToleranceField()->SetText("0.5", 0);
  panel->GetMatchToleranceField()->SetText("0.25", 0);
  panel->GetEdgeTypeMenu()->SetSelection(1, 0, 0);
  Click(panel->GetUseREPCodeBox());
  const std::vector<std::string>& shared = panel->GetAvailableAttributes();
  // The position is searched for, because the shared attributes may include others besides NAME
  // and the list selects by index.
  const auto name = std::find(shared.begin(), shared.end(), "NAME");
  ASSERT_NE(name, shared.end());
  panel->GetAttributeList()->SetSelection(static_cast<int>(name - shared.begin()), 0, 0);

  // From (0, 0) to (10, 5) both coordinates change, so the seam is slanted and refused; from (0,
  // 0) to (0, 5) x stays the same and the seam is accepted.
  const struct {
    const char* seam[4];
    int valid;
  } cases[] = {{{"0", "0", "10", "5"}, 0}, {{"0", "0", "0", "5"}, 1}};
  for (const auto& c : cases) {
    TypeSeam(c.seam);
    Click(panel->GetWindow()->FindElement("PropApplyB"));
    // The end point reaches the module even when the seam is refused; it is IsValid that tells the
    // two cases apart.
    EXPECT_EQ(edge->GetSeamEnd().x, std::strtod(c.seam[2], nullptr));
    EXPECT_EQ(edge->GetSeamEnd().y, 5.0);
    EXPECT_EQ(edge->IsValid(), c.valid) << c.seam[2];
  }
  ASSERT_EQ(edge->GetFixedLayers().size(), 1u);
  EXPECT_EQ(edge->GetFixedLayers()[0], west);
  ASSERT_EQ(edge->GetVariableLayers().size(), 1u);
  EXPECT_EQ(edge->GetVariableLayers()[0], east);
  EXPECT_EQ(edge->GetEdgeTolerance(), 0.5);
  EXPECT_EQ(edge->GetMatchTolerance(), 0.25);
  EXPECT_EQ(edge->GetEdgeType(), 1) << "Move End";
  EXPECT_EQ(edge->GetUseREPCode(), 1);
  ASSERT_EQ(CountStringList(edge->GetAttributeNames()), 1);
  EXPECT_STREQ(edge->GetAttributeNames()[0], "NAME");
}

// Closes the window by Cancel, opens it again from the active entry and closes it by OK, all on
// one window object whose callback counts both closings.
TEST_F(EdgeMatchPanelTest, OkAppliesAndClosesCancelClosesAndASecondRequestRaisesTheSameWindow) {
  int poppedDown = 0;
  panel->AddCallback(
      WUXPopdownEvent::Code, [](XOMEvent* e) { ++*static_cast<int*>(e->GetUserData()); }, EvImmediate, nullptr,
      &poppedDown);
  panel->GetEdgeToleranceField()->SetText("2", 0);
  Click(panel->GetWindow()->FindElement("PropCancelB"));
  EXPECT_EQ(poppedDown, 1);
  EXPECT_EQ(edge->GetEdgeTolerance(), 0.0) << "Cancel applies nothing";

  YXTTreeItem* root = manager->GetActiveRoot();
  dynamic_cast<GUIMGZActiveModule*>(root->GetItem(root->GetCount() - 1))->ActionWhenDoubleClicked();
  EXPECT_TRUE(panel->GetWindow()->IsShowing()) << "the same window comes back";
  // Each child that is an edge-matching window adds one, so a second window made by the repeated
  // request would show up here as 2.
  int windows = 0;
  for (int i = 0; i < module->GetChildCount(); ++i)
    windows += dynamic_cast<GUIMGZModEdgeMatch*>(module->GetChild(i)) != nullptr;
  EXPECT_EQ(windows, 1);

  // The field is not typed into again: the 2 entered before Cancel is still there, and OK is what
  // finally hands it over.
  Click(panel->GetWindow()->FindElement("PropOkB"));
  EXPECT_EQ(edge->GetEdgeTolerance(), 2.0) << "OK applies first";
  EXPECT_EQ(poppedDown, 2);
}

}  // namespace

}  // namespace guimgzmodules_test
