// The clean-up modules' windows as the module manager opens them: the tabs
// a kind shows, the parameter fields with their defaults, the exclusive
// selection and code filters, and Apply handing the fields to the module.
#include "modelgui/guimgzmodules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../cv/headlessapp.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/maparea.h"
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
#include "wux/yxt/yxttree.h"

namespace guimgzmodules_test {

namespace {

class ModulePanelTest : public HeadlessAppTest {
 protected:
  void SetUp() override {
    HeadlessAppTest::SetUp();
    formerDebug = DebugMode;
    DebugMode = 1;
    current = new TYRNProject(nullptr, "Project");
    static const TYRNProjectAppHooks links = [] {
      TYRNProjectAppHooks table{};
      table.getProject = [](TKVApp*) { return current; };
      return table;
    }();
    formerLinks = TYRNSetProjectAppHooks(&links);
    manager = LaunchGeneralizationModules(toplevel);
    ASSERT_NE(manager, nullptr);
  }
  void TearDown() override {
    delete manager;
    TYRNSetProjectAppHooks(formerLinks);
    current->DestroyNow();
    current = nullptr;
    DebugMode = formerDebug;
    HeadlessAppTest::TearDown();
  }
  // The window of a kind, as a user opens it: the kind is activated in the
  // manager and the active entry double-clicked.
  GUIMGZModSimple* Open(const char* kindName) {
    int count = 0;
    YXTTreeItem** all = manager->GetAvailableRoot()->GetAllChildrenUnderneath(&count);
    for (int i = 0; i < count; ++i)
      if (std::string(all[i]->GetText()) == kindName) all[i]->ActionWhenDoubleClicked();
    std::free(all);
    YXTTreeItem* root = manager->GetActiveRoot();
    auto* active = dynamic_cast<GUIMGZActiveModule*>(root->GetItem(root->GetCount() - 1));
    if (!active) return nullptr;
    active->ActionWhenDoubleClicked();
    module = active->GetModule();
    for (int i = 0; i < module->GetChildCount(); ++i)
      if (auto* panel = dynamic_cast<GUIMGZModSimple*>(module->GetChild(i))) return panel;
    return nullptr;
  }
  // A vector layer of a new map's area, made the project's active object.
  TYRNMapVectorLayer* ActiveLayer() {
    TYRNInstallVectorLayerHooks();
    auto* map = new TYRNMap(current, "Map");
    area = new TYRNMapArea(map, 0, 0, 0, 0, 0, 0, 100, 100, 1000, "Metric", 1);
    auto* input = dynamic_cast<TYRNMapVectorLayer*>(map->FindLayerById(map->NewVectorLayer(area, nullptr, "Lines")));
    if (input) current->SetActiveObject(input);
    EXPECT_EQ(current->GetActiveObject(nullptr), input);
    return input;
  }
  static std::vector<std::string> Tabs(GUIMGZModSimple* panel) {
    std::vector<std::string> tabs;
    YXTTabControl* tc = panel->GetTabControl();
    for (int i = 0; tc && i < tc->GetNumTabs(); ++i) tabs.push_back(tc->GetTabElement(i)->GetText());
    return tabs;
  }
  static void Click(WUXElement* element) {
    ASSERT_NE(element, nullptr);
    if (auto* box = dynamic_cast<WUXCheckBox*>(element)) box->SetPressed(!box->GetPressed(), 0);
    element->SendEvent(new WUXSelectEvent(element));
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
    gpoDispatcher->DispatchLoop(EvAllButLowest);
  }

  static inline TYRNProject* current = nullptr;
  ProgramWidgets widgets;
  const TYRNProjectAppHooks* formerLinks = nullptr;
  int formerDebug = 0;
  GUIModuleMgr* manager = nullptr;
  MGZModule* module = nullptr;
  TYRNMapArea* area = nullptr;
};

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
  EXPECT_STREQ(boyle->GetParameterWidgets()[0]->GetText(), "0.500000");
  EXPECT_STREQ(boyle->GetParameterWidgets()[1]->GetText(), "2");
  for (const char* name : {"PropOkB", "PropCancelB", "PropApplyB", "PropHelpB"})
    EXPECT_NE(boyle->GetWindow()->FindElement(name), nullptr) << name;
}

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
  Click(selection);
  EXPECT_FALSE(codes->GetPressed());
  EXPECT_FALSE(panel->GetBrowseButton()->IsSensitive());
}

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
  int poppedDown = 0;
  panel->AddCallback(
      WUXPopdownEvent::Code, [](XOMEvent* e) { ++*static_cast<int*>(e->GetUserData()); }, EvImmediate, nullptr,
      &poppedDown);
  boyle->SetParameterValue(1, MGZ_PARAM_INTEGER, 3);
  Click(panel->GetWindow()->FindElement("PropOkB"));
  EXPECT_EQ(boyle->GetIntParameter(1, 1), 7) << "OK applies first";
  EXPECT_EQ(poppedDown, 1) << "then the window goes";

  // A choice is taken from the menu's position.
  GUIMGZModSimple* closure = Open("Area Closure");
  ASSERT_NE(closure, nullptr);
  auto* menu = dynamic_cast<WUXOptionMenu*>(closure->GetParameterWidgets().at(1));
  ASSERT_NE(menu, nullptr);
  EXPECT_STREQ(menu->GetText(), "Strait Line");
  menu->SetSelection(1, 0, 0);
  Click(closure->GetWindow()->FindElement("PropApplyB"));
  EXPECT_EQ(dynamic_cast<MGZModSimpleModule*>(module)->GetIntParameter(1, 1), 1);
}

TEST_F(ModulePanelTest, WithANewLayerTheModuleWritesIntoALayerMadeBesideItsInput) {
  TYRNMapVectorLayer* input = ActiveLayer();
  ASSERT_NE(input, nullptr);
  GDBLayer_t* data = input->GetGDBLayer();
  const GDBVertex zigzag[] = {{0, 0, 0}, {1, 0.1, 0}, {2, 0, 0}, {3, 0.1, 0}, {4, 0, 0}};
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
  for (int i = 0; i < area->GetChildCount(); ++i)
    if (auto* layer = dynamic_cast<TYRNMapVectorLayer*>(area->GetChild(i)); layer && layer->GetGDBLayer() == output)
      made = layer;
  ASSERT_NE(made, nullptr) << "the new layer joins the input's area";
  EXPECT_STREQ(made->GetDescription(), "Douglas Peuker");
  GDBShape* thinned = GDBGetShape(output, id);
  ASSERT_NE(thinned, nullptr);
  EXPECT_EQ(thinned->nVertices, 2);
  GDBShapeFree(output, thinned);
  GDBShape* kept = GDBGetShape(data, id);
  EXPECT_EQ(kept->nVertices, 5) << "the input is kept";
  GDBShapeFree(data, kept);
}

TEST_F(ModulePanelTest, BrowseOffersTheLayersStyleTableAndTheAcceptedCodesAreListedAndHandedOver) {
  TYRNMapVectorLayer* input = ActiveLayer();
  ASSERT_NE(input, nullptr);
  auto* table = new RST(1, "Roads", 0);
  const int group = table->CreateGroup("Lines", -1, 0);
  for (const char* key : {"Road", "Track"}) ASSERT_NE(table->CreateDefaultREPStyle(key, group, -1, 0), nullptr);
  input->SetRST(table);
  ASSERT_EQ(input->GetRST(0), table);

  GUIMGZModSimple* panel = Open("Chaiken");
  ASSERT_NE(panel, nullptr);
  Click(panel->GetREPCodeBox());
  Click(panel->GetBrowseButton());
  RSTSelector* selector = panel->GetSelector();
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(selector->GetRST(), table);
  // The user picks the code "Track" in the table's tree.
  RSTGenericItem* track = nullptr;
  int count = 0;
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
  const char* description = table->GetREPCodeDescByKey("Track");
  EXPECT_EQ(std::string(rows[0]), std::string("Track -") + (description ? description : ""));

  Click(panel->GetWindow()->FindElement("PropApplyB"));
  auto* chaiken = dynamic_cast<MGZModSimpleModule*>(module);
  EXPECT_EQ(chaiken->GetUseREPCode(), 1);
  ASSERT_EQ(CountStringList(chaiken->GetREPCodeKeys()), 1);
  EXPECT_STREQ(chaiken->GetREPCodeKeys()[0], "Track");
}

TEST_F(ModulePanelTest, AWindowOutlivingItsProjectNoLongerReachesIt) {
  MGZModFilterDouglas douglas;
  auto* other = new TYRNProject(nullptr, "Other");
  auto* panel = new GUIMGZModFilterDouglas(&douglas, other);
  EXPECT_EQ(panel->GetContext(), other);
  other->DestroyNow();
  EXPECT_EQ(panel->GetContext(), nullptr);
  EXPECT_EQ(panel->GetActiveObject(), nullptr);
  panel->DestroyNow();
}

}  // namespace

}  // namespace guimgzmodules_test
