#include "cv/viewer/projectview.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/classification/metalayer.h"
#include "cv/layout/srdsurround.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/shell/widgetfactories.h"
#include "cv/styles/stylecommands.h"
#include "cv/styles/stylepanels.h"
#include "cv/viewer/maplayertreeitems.h"
#include "cv/viewer/viewwindow.h"
#include "platform/nw/nwtest.h"
#include "projectfixture.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"

namespace projectview_test {

namespace {

using projectfixture::PlainLayer;

const std::string kSample = std::string(ZYQ_TEST_SHARE) + "/sample/sample.zyq";

using projectfixture::Deliver;

// The file items that come later, standing in: a style-table or symbol file
// files itself under "Representation Files"; any other file gets an item
// with a layer item (kind 7) and a plain child (kind 17).
class StandInItem : public GenericItem {
 public:
  StandInItem(YXTTreeItem* parent, TYRNProject* project, const char* label, int kind, TYRNObject* object)
      : GenericItem(parent, project, label, "tl_file.bmp", 0), kind(kind) {
    SetObject(object);
  }
  int GetKind() const override { return kind; }
  int kind;
};

const TYRNProjectViewHooks kStandIns = [] {
  TYRNProjectViewHooks hooks{};
  hooks.makeFileItem = [](TYRNFileListTI* root, FMGDBFile* entry, int kind) -> GenericItem* {
    if (kind == GDB_FORMAT_RST || kind == GDB_FORMAT_NATIVE)
      return new StandInItem(root->GetRepresentationFiles(1), root->GetProject(), entry->GetPath(), 19, entry);
    auto* item = new StandInItem(root, root->GetProject(), entry->GetPath(), 19, entry);
    new StandInItem(item, root->GetProject(), "Layer", 7, nullptr);
    auto* other = new StandInItem(item, root->GetProject(), "Other", 17, nullptr);
    new StandInItem(other, root->GetProject(), "Leaf", 17, nullptr);
    return item;
  };
  return hooks;
}();

std::vector<std::string> Labels(const YXTTreeItem* item) {
  std::vector<std::string> labels;
  for (int i = 0; item && i < item->GetCount(); ++i) labels.push_back(item->GetItem(i)->GetText());
  return labels;
}

std::vector<std::string> Names(const WUXParent* parent) {
  std::vector<std::string> names;
  for (int i = 0; parent && i < parent->GetChildren().GetCount(); ++i)
    names.push_back(parent->GetChildren()[i]->GetName());
  return names;
}

class ProjectViewTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    formerHooks = TYRNSetProjectViewHooks(&kStandIns);
  }
  void TearDown() override {
    TYRNSetProjectViewHooks(formerHooks);
    ProjectFixture::TearDown();
  }
  TYRNProjectView* MakeView() { return new TYRNProjectView(owner, window, 200, 300, project); }
  static YXTTreeItem* Root(TYRNProjectView* view, int tab) { return view->GetTree(tab)->GetRoot(); }
  const TYRNProjectViewHooks* formerHooks = nullptr;
};

TEST_F(ProjectViewTest, TheMapsTreeListsTheMapsAUserMaySeeAndSelectingOneMakesItActive) {
  TYRNMap* roads = NewMap("Roads");
  NewMap("Scratch", 0);
  TYRNProjectView* view = MakeView();
  EXPECT_STREQ(view->GetNameRef(), "Root_of_all_Evil");
  EXPECT_STREQ(view->GetTabControl()->GetName(), "ProjectViewTC");
  EXPECT_STREQ(view->GetTree(0)->GetName(), "MapTree");
  EXPECT_STREQ(view->GetTree(1)->GetName(), "FileTree");
  YXTTreeItem* maps = Root(view, 0);
  ASSERT_NE(maps, nullptr);
  EXPECT_STREQ(maps->GetText(), "Maps");
  EXPECT_EQ(Labels(maps), std::vector<std::string>{"Roads"});
  // A map opened later joins; a hidden one does not.
  TYRNMap* rivers = NewMap("Rivers");
  NewMap("Hidden later", 0);
  project->GetMaps();
  Deliver();
  EXPECT_EQ(Labels(maps), (std::vector<std::string>{"Roads", "Rivers"}));

  auto* item = static_cast<GenericItem*>(maps->GetItem(0));
  EXPECT_EQ(item->GetKind(), 3);
  EXPECT_EQ(item->GetIconText(), "tl_10x16_dots.bmp tl_map.bmp");
  item->ActionWhenSelected(1);
  EXPECT_EQ(project->GetActiveObject(nullptr), roads);
  // The label follows the map's description.
  roads->SetDescription("Main roads");
  EXPECT_STREQ(item->GetText(), "Main roads");

  // A closed map takes its item with it.
  rivers->DestroyNow();
  Deliver();
  EXPECT_EQ(Labels(maps), std::vector<std::string>{"Main roads"});
}

TEST_F(ProjectViewTest, FileItemsFollowTheFileManagerAndTheRepresentationNodeGoesWithItsLastFile) {
  const std::string rivers = dir.file("Rivers.rst"), lakes = dir.file("Lakes.rst");
  styletabletest::WriteRiversStyleFile(rivers);
  styletabletest::WriteRiversStyleFile(lakes);
  TYRNProjectView* view = MakeView();
  YXTTreeItem* files = Root(view, 1);
  ASSERT_NE(files, nullptr);
  EXPECT_STREQ(files->GetText(), "Files");

  // Hidden entries stay out of sight unless debugging; a visible file
  // opened twice has one item.
  const int hidden = Files()->OpenHiddenFile(kSample.c_str(), "r");
  ASSERT_GE(hidden, 0);
  EXPECT_EQ(files->GetCount(), 0);
  Files()->CloseFile(hidden, 1);
  DebugON();
  const int debugged = Files()->OpenHiddenFile(kSample.c_str(), "r");
  DebugOFF();
  EXPECT_EQ(files->GetCount(), 1);
  Files()->CloseFile(debugged, 1);
  EXPECT_EQ(files->GetCount(), 0);
  const int sample = Files()->OpenFile(kSample.c_str(), "r");
  ASSERT_GE(Files()->OpenFile(kSample.c_str(), "r"), 0);
  EXPECT_EQ(files->GetCount(), 1);

  // Both style tables gather under one node that sorts first.
  const int first = Files()->OpenFile(rivers.c_str(), "r");
  const int second = Files()->OpenFile(lakes.c_str(), "r");
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  view->GetTree(1)->RemakeTree();
  ASSERT_EQ(Labels(files), (std::vector<std::string>{"Representation Files", kSample}));
  YXTTreeItem* node = files->GetItem(0);
  EXPECT_EQ(static_cast<GenericItem*>(node)->GetKind(), 52);
  EXPECT_EQ(node->GetCount(), 2);
  Files()->CloseFile(first, 1);
  ASSERT_EQ(Labels(files), (std::vector<std::string>{"Representation Files", kSample}));
  EXPECT_EQ(Labels(node), std::vector<std::string>{lakes});
  Files()->CloseFile(second, 1);
  EXPECT_EQ(Labels(files), std::vector<std::string>{kSample});
  Files()->CloseFile(sample, 1);
  Files()->CloseFile(sample, 1);
}

TEST_F(ProjectViewTest, TheSavedStateBringsBackTheTabAndTheExpandedItemsByPosition) {
  NewMap("Roads");
  const int sample = Files()->OpenFile(kSample.c_str(), "r");
  ASSERT_GE(sample, 0);
  TYRNProjectView* view = MakeView();
  YXTTreeItem* maps = Root(view, 0);
  YXTTreeItem* files = Root(view, 1);
  ASSERT_EQ(files->GetCount(), 1);
  YXTTreeItem* fileItem = files->GetItem(0);
  maps->SetState(YXTCollapsed, 0);
  files->SetState(YXTExpanded, 0);
  fileItem->SetState(YXTExpanded, 0);
  fileItem->GetItem(0)->SetState(YXTExpanded, 0);
  fileItem->GetItem(1)->SetState(YXTExpanded, 0);
  view->GetTabControl()->SelectTab(1);
  ASSERT_EQ(view->GetCurrentTab(), 1);

  std::unique_ptr<PTNSubTree> state(view->SaveState());
  EXPECT_STREQ(state->GetName(), "ProjectViewState");
  EXPECT_EQ(state->GetChildAsInteger("SelectedTab"), 1);
  EXPECT_EQ(state->GetChildAsInteger("TreeCount"), 2);
  auto* fileNode = dynamic_cast<PTNSubTree*>(dynamic_cast<PTNSubTree*>(state->GetChild("Item_1"))->GetChild("Item_0"));
  ASSERT_NE(fileNode, nullptr);
  // The layer item is left out but keeps its number.
  EXPECT_EQ(fileNode->GetChild("Item_0"), nullptr);
  EXPECT_NE(fileNode->GetChild("Item_1"), nullptr);
  EXPECT_EQ(dynamic_cast<PTNSubTree*>(state->GetChild("Item_0"))->GetChild("ChildCount"), nullptr);

  // Everything otherwise, then back.
  view->GetTabControl()->SelectTab(0);
  maps->SetState(YXTExpanded, 0);
  files->SetState(YXTCollapsed, 0);
  fileItem->SetState(YXTCollapsed, 0);
  fileItem->GetItem(1)->SetState(YXTCollapsed, 0);
  fileItem->GetItem(0)->SetState(YXTCollapsed, 0);
  view->RestoreState(state.get());
  EXPECT_EQ(view->GetCurrentTab(), 1);
  EXPECT_EQ(maps->GetState(), YXTCollapsed);
  EXPECT_EQ(files->GetState(), YXTExpanded);
  EXPECT_EQ(fileItem->GetState(), YXTExpanded);
  EXPECT_EQ(fileItem->GetItem(1)->GetState(), YXTExpanded);
  EXPECT_EQ(fileItem->GetItem(0)->GetState(), YXTCollapsed) << "a layer item was restored";
  Files()->CloseFile(sample, 1);
}

TEST_F(ProjectViewTest, TheMapsTreePopupHoldsTheProjectActionsInOrder) {
  std::vector<TYRNAction*> made;
  for (const char* name : {"Paste", "SaveProject", "SaveProjectAs", "Open", "NewProject", "NewMap"})
    made.push_back(new TYRNAction(GetActionRegistry(), name, nullptr));
  TYRNProjectView* view = MakeView();
  auto* tree = static_cast<TYRNMapTree*>(view->GetTree(0));
  const std::vector<std::string> plain{"PastePI", "SEPARATOR",    "SaveProjectPI", "SaveProjectAsPI", "SEPARATOR",
                                       "OpenPI",  "NewProjectPI", "SEPARATOR",     "NewMapPI"};
  tree->BuildPopupMenu();
  ASSERT_NE(tree->GetPopupMenu(), nullptr);
  EXPECT_STREQ(tree->GetPopupMenu()->GetName(), "TYRNMapTreePopup");
  EXPECT_EQ(Names(tree->GetPopupMenu()), plain);
  EXPECT_FALSE(tree->GetPopupMenu()->GetChildren().Find("SaveProjectPI")->IsSensitive());

  SetModifiedAndNotify(project, 1);
  made.push_back(new TYRNAction(GetActionRegistry(), "OpenLayerManager", nullptr));
  tree->BuildPopupMenu();
  std::vector<std::string> withManager = plain;
  withManager.insert(withManager.end(), {"SEPARATOR", "OpenLayerManagerPI"});
  EXPECT_EQ(Names(tree->GetPopupMenu()), withManager);
  EXPECT_TRUE(tree->GetPopupMenu()->GetChildren().Find("SaveProjectPI")->IsSensitive());
  for (TYRNAction* action : made) action->DestroyNow();
}

TEST_F(ProjectViewTest, NewRepresentationFilesAreMadeWithTheirLayoutAndNothingIsLeftOnFailure) {
  // A symbol file: 512 by 512, no channels, one layer "Symbol".
  const std::string symbols = dir.file("Marks.txt");
  ASSERT_EQ(CreateRepresentationFile(symbols.c_str(), 3), 1) << IMPErrString();
  const std::string made = dir.file("Marks.sym");
  FILE* fp = GDBOpen(made.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* layer = nullptr;
  for (int segment = 1; segment < 16 && !layer; ++segment) layer = GDBGetLayer(fp, segment);
  ASSERT_NE(layer, nullptr);
  EXPECT_STREQ(layer->pszName, "Symbol");
  EXPECT_STREQ(layer->pszDescription, "Marks");
  std::vector<std::string> fields;
  for (int i = 0; i < layer->nFields; ++i) fields.push_back(layer->pasFieldDefn[i].pszName);
  EXPECT_EQ(fields, (std::vector<std::string>{"Angle", "REPCode", "TextString", "RingStart", "GroupId", "GroupDesc"}));
  GDBClose(fp);

  // A style table goes to the same name with "rst".
  ASSERT_EQ(CreateRepresentationFile(dir.file("Legend.gtd").c_str(), 62), 1);
  EXPECT_EQ(access(dir.file("Legend.rst").c_str(), F_OK), 0);

  // Nothing for no path or a folder that does not exist.
  EXPECT_EQ(CreateRepresentationFile(nullptr, 3), 0);
  EXPECT_EQ(CreateRepresentationFile((dir.path() + "/missing/Marks.sym").c_str(), 3), 0);
}

TEST_F(ProjectViewTest, AViewWhoseWindowWentFirstLetsGoOfItsTrees) {
  NewMap("Roads");
  TYRNProjectView* view = MakeView();
  window->DestroyNow();
  window = nullptr;
  EXPECT_EQ(view->GetTree(0), nullptr);
  EXPECT_EQ(view->GetTabControl(), nullptr);
  // A map opened now reaches no item that went with the window.
  NewMap("Rivers");
  project->GetMaps();
  Deliver();
  view->SetProject(nullptr);
}

// A vector layer's item of the later layer items, standing in.
class VectorLayerItem : public StandInItem {
 public:
  using StandInItem::StandInItem;
  const char* GetClassName() const override { return "TYRNMapVectorLayerTI"; }
};

TEST_F(ProjectViewTest, MapItemsHoldTheirAreasAndVisibleStyleTablesAndGoWithTheirMap) {
  TYRNMap* map = NewMap("Roads");
  TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
  ASSERT_NE(area, nullptr);
  const int vectorId = map->NewRST(1, 0, 1);
  map->NewRST(1, 0, 0);
  const int rasterId = map->NewRST(0, 0, 1);
  TYRNProjectView* view = MakeView();
  YXTTreeItem* mapItem = Root(view, 0)->GetItem(0);
  ASSERT_NE(mapItem, nullptr);
  view->GetTree(0)->RemakeTree();
  ASSERT_EQ(mapItem->GetCount(), 3) << "the hidden style table has an item";
  EXPECT_EQ(static_cast<GenericItem*>(mapItem->GetItem(0))->GetKind(), 2);
  auto* vectorItem = static_cast<RstItem*>(mapItem->GetItem(1));
  auto* rasterItem = static_cast<RstItem*>(mapItem->GetItem(2));
  EXPECT_EQ(vectorItem->GetRSTIndex(), vectorId);
  EXPECT_EQ(rasterItem->GetRSTIndex(), rasterId);
  // A hidden table added later gets no item either.
  map->NewRST(1, 0, 0);
  EXPECT_EQ(mapItem->GetCount(), 3);

  // The table of the active vector layer is marked, and unmarked after.
  vectorItem->UpdateLook(-1, -1, -1, vectorId);
  EXPECT_EQ(vectorItem->GetIconText(), "tl_10x16_dots.bmp tl_rstlink.bmp");
  vectorItem->UpdateLook(-1, -1, -1, rasterId);
  EXPECT_EQ(vectorItem->GetIconText(), "tl_10x16_dots.bmp tl_rst.bmp");

  // A vector layer's item dropped on a raster table does nothing.
  VectorLayerItem dropped(nullptr, project, "Layer", 12, nullptr);
  EXPECT_EQ(rasterItem->IsValidParent(&dropped), 0);
  EXPECT_EQ(rasterItem->ActionWhenDropped(&dropped), 1);
  EXPECT_EQ(dropped.IsSelected(), 0);

  // Renaming is one undo step; undo brings the old name back to the label.
  TYRNUndoManager* undo = TYRNUndoManager::Get();
  StringList before = undo->GetUndoList();
  const int steps = before ? CountStringList(before) : 0;
  DestroyStringList(before);
  auto* item = static_cast<MapItem*>(mapItem);
  item->SetText("Main roads", 0);
  item->ActionWhenNameChanged();
  EXPECT_STREQ(map->GetDescription(), "Main roads");
  StringList after = undo->GetUndoList();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(CountStringList(after), steps + 1);
  EXPECT_STREQ(after[0], "Undo Map Name");
  DestroyStringList(after);
  ASSERT_EQ(undo->Undo(), 1);
  EXPECT_STREQ(map->GetDescription(), "Roads");
  EXPECT_STREQ(item->GetText(), "Roads");

  // Closing the map takes the item and all below it (ASan sees the rest).
  map->DestroyNow();
  Deliver();
  EXPECT_EQ(Root(view, 0)->GetCount(), 0);
}

// Every question is answered No.
const TYRNStyleCommandHooks kAnswerNo = [] {
  TYRNStyleCommandHooks hooks{};
  hooks.ask = [](const char*, const char*, const char*, const char*) { return 2; };
  return hooks;
}();

int gEditedIndex = -1;

TEST_F(ProjectViewTest, SymbolFileItemsFollowTheirTableAndCarryTheirOperations) {
  const TYRNStyleCommandHooks* formerStyle = TYRNSetStyleCommandHooks(&kAnswerNo);
  // The shipped commands act on style tables.
  PTNSubTree info("InstanceInfo");
  const char* tables[] = {"RST", nullptr};
  info.AddChild(new PTNStringList("Classes", const_cast<char**>(tables)));
  std::vector<TYRNAction*> made;
  for (const char* name : {"EditSymbolDatasetByIndex", "UnlinkSymbolDatasetByIndex"})
    made.push_back(new TYRNAction(GetActionRegistry(), name, &info));
  made[0]->SetHandlers(
      [](TYRNAction*, TYRNObject*, int argc, VORNNode** argv) -> VORNNode* {
        gEditedIndex = argc == 1 && argv[0]->kind == VORN_NUMBER ? static_cast<int>(argv[0]->value.number) : -2;
        return nullptr;
      },
      nullptr);
  TYRNMap* map = NewMap("Roads");
  RSTAbstract* rst = map->FindRSTById(map->NewRST(1, 0, 1));
  NewSymbol(rst);
  TYRNProjectView* view = MakeView();
  YXTTreeItem* mapItem = Root(view, 0)->GetItem(0);
  ASSERT_NE(mapItem, nullptr);
  ASSERT_EQ(mapItem->GetCount(), 1);
  auto* rstItem = static_cast<RstItem*>(mapItem->GetItem(0));
  ASSERT_EQ(rstItem->GetCount(), 1);
  auto* first = dynamic_cast<SymbolFileItem*>(rstItem->GetItem(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetKind(), 6);
  EXPECT_STREQ(first->GetClassName(), "GenericItem");
  EXPECT_EQ(first->GetIconText(), "tl_10x16_dots.bmp tl_sym.bmp");
  // Not on disk yet: the name without its directory.
  const std::string file = rst->GetSymbolFileName(0);
  EXPECT_EQ(std::string(first->GetText()), file.substr(file.find_last_of('/') + 1));
  EXPECT_EQ(first->IsCopyable(), 0);

  // A second set linked: the children are made again.
  NewSymbol(rst);
  Deliver();
  ASSERT_EQ(rstItem->GetCount(), 2);
  auto* second = static_cast<SymbolFileItem*>(rstItem->GetItem(1));
  EXPECT_EQ(second->GetIndex(), 1);

  second->BuildPopupMenu();
  ASSERT_NE(second->GetPopupMenu(), nullptr);
  EXPECT_STREQ(second->GetPopupMenu()->GetName(), "SymItemPopup");
  const std::vector<std::string> entries{"EditSymbolDatasetByIndexPI",
                                         "UnlinkSymbolDatasetByIndexPI",
                                         "SEPARATOR",
                                         "Popup2",
                                         "Popup3",
                                         "SEPARATOR",
                                         "Popup5"};
  EXPECT_EQ(Names(second->GetPopupMenu()), entries);
  EXPECT_FALSE(second->GetPopupMenu()->GetChildren().Find("Popup2")->IsSensitive()) << "nothing to save";

  second->ActionWhenDoubleClicked();
  EXPECT_EQ(gEditedIndex, 1);

  // Delete: No to saving the new symbols, and the set is unlinked.
  second->ActionWhenDeleteKey();
  EXPECT_EQ(rst->GetNumberOfSymbolFiles(), 1);
  Deliver();
  EXPECT_EQ(rstItem->GetCount(), 1);

  // The table going takes its items (ASan sees the rest).
  map->RemoveRST(rst);
  Deliver();
  EXPECT_EQ(mapItem->GetCount(), 0);
  for (TYRNAction* action : made) action->DestroyNow();
  TYRNSetStyleCommandHooks(formerStyle);
}

// ------------------------------------------------------------ areas

// The items of an area's layers, surround and meta layers, which come
// later, standing in: each labelled with its object's name, of its area's
// map.
class AreaChildItem : public StandInItem {
 public:
  using StandInItem::StandInItem;
  TYRNMap* GetMap() const override {
    auto* area = dynamic_cast<GenericItem*>(GetParent());
    return area ? area->GetMap() : nullptr;
  }
};

const TYRNProjectViewHooks kAreaStandIns = [] {
  TYRNProjectViewHooks hooks = kStandIns;
  hooks.makeLayerItem = [](AreaItem* area, TYRNMapLayer* layer) -> GenericItem* {
    return new AreaChildItem(area, area->GetProject(), layer->GetNameRef(), 7, layer);
  };
  hooks.makeSurroundItem = [](AreaItem* area, TYRNObject* surround) -> GenericItem* {
    return new AreaChildItem(area, area->GetProject(), "Surround", 18, surround);
  };
  hooks.makeMetaLayerItem = [](AreaItem* area, TYRNObject* meta) -> GenericItem* {
    return new AreaChildItem(area, area->GetProject(), meta->GetNameRef(), 30, meta);
  };
  return hooks;
}();

std::vector<std::string> SortedLabels(const YXTTreeItem* item) {
  std::vector<std::string> labels = Labels(item);
  std::sort(labels.begin(), labels.end());
  return labels;
}

TEST_F(ProjectViewTest, AnAreaItemShowsTheLayersSurroundAndMetaLayersTheUserMaySee) {
  TYRNSetProjectViewHooks(&kAreaStandIns);
  const TYRNMapAreaHooks formerAreaHooks = GetMapAreaHooks();
  SRDInstallSurroundHooks();
  GetTYRNRegistry()->RegisterClass(nullptr, "TYRNBaseLayer", "TYRNUndo", nullptr);
  GetTYRNRegistry()->RegisterClass(nullptr, "TYRNMapLayer", "TYRNBaseLayer", nullptr);
  TYRNMap* map = NewMap("Roads");
  TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
  ASSERT_NE(area, nullptr);
  area->AddLayer(new PlainLayer("Streets"), 0, 1);
  TYRNProjectView* view = MakeView();
  YXTTreeItem* areaItem = Root(view, 0)->GetItem(0)->GetItem(0);
  ASSERT_NE(areaItem, nullptr);
  EXPECT_EQ(Labels(areaItem), std::vector<std::string>{"Streets"});

  // Layers added later; a hidden one once the user may see it, and a
  // layer hidden later loses its row.
  auto* rails = new PlainLayer("Rails");
  auto* scratch = new PlainLayer("Scratch");
  scratch->SetUserVisible(0);
  area->AddLayer(rails, 0, 1);
  area->AddLayer(scratch, 0, 1);
  Deliver();
  EXPECT_EQ(SortedLabels(areaItem), (std::vector<std::string>{"Rails", "Streets"}));
  scratch->SetUserVisible(1);
  rails->SetUserVisible(0);
  Deliver();
  EXPECT_EQ(SortedLabels(areaItem), (std::vector<std::string>{"Scratch", "Streets"}));

  // A meta layer and the surround join the area's rows.
  new TYRNMetaLayer(area, "Classes");
  ASSERT_NE(area->CreateNewSurround(nullptr, 0), nullptr);
  Deliver();
  EXPECT_EQ(SortedLabels(areaItem), (std::vector<std::string>{"Classes", "Scratch", "Streets", "Surround"}));

  // A tree made now shows the same rows; the label follows the area.
  view->SetProject(nullptr);
  view->SetProject(project);
  areaItem = Root(view, 0)->GetItem(0)->GetItem(0);
  EXPECT_EQ(SortedLabels(areaItem), (std::vector<std::string>{"Classes", "Scratch", "Streets", "Surround"}));
  area->SetDescription("North");
  EXPECT_STREQ(areaItem->GetText(), "North");

  // The area takes its map's layer and surround rows dropped on it, not
  // the meta layer's, nor a layer row of another map.
  auto* target = static_cast<AreaItem*>(areaItem);
  auto row = [&](const char* label) { return areaItem->FindImmediateChildByText(label); };
  EXPECT_EQ(target->IsValidParent(row("Scratch")), 1);
  EXPECT_EQ(target->IsValidParent(row("Surround")), 1);
  EXPECT_EQ(target->IsValidParent(row("Classes")), 0);
  scratch->SetMetaLayerName("Classes", "Result Channel");
  EXPECT_EQ(target->IsValidParent(row("Scratch")), 0) << "a member of a meta layer";
  TYRNMap* rivers = NewMap("Rivers");
  TYRNMapArea* riverArea = rivers->FindAreaByIndex(rivers->NewArea(-1, -1));
  riverArea->AddLayer(new PlainLayer("Banks"), 0, 1);
  Deliver();
  GenericItem* banks = static_cast<GenericItem*>(Root(view, 0))->FindItemFor(riverArea->FindLayerByName("Banks"));
  ASSERT_NE(banks, nullptr);
  EXPECT_EQ(target->IsValidParent(banks), 0);

  // A layer that goes takes its row, and the area's row is selected.
  TYRNMapLayer* streets = area->FindLayerByName("Streets");
  ASSERT_NE(streets, nullptr);
  area->RemoveLayer(streets->GetLayerId());
  streets->DestroyNow();
  Deliver();
  EXPECT_EQ(SortedLabels(areaItem), (std::vector<std::string>{"Classes", "Scratch", "Surround"}));
  EXPECT_EQ(areaItem->IsSelected(), 1);
  map->DestroyNow();
  Deliver();
  TYRNSetMapAreaHooks(&formerAreaHooks);
}

// Every question is recorded and answered as the case says.
std::vector<std::string> gAsked;
int gAnswer = 3;
const TYRNStyleCommandHooks kRecordQuestions = [] {
  TYRNStyleCommandHooks hooks{};
  hooks.ask = [](const char*, const char*, const char* text, const char*) {
    gAsked.push_back(text);
    return gAnswer;
  };
  return hooks;
}();

TEST_F(ProjectViewTest, TheAreaAndStyleTableItemsCarryTheirPopupsAndTheDeleteKey) {
  std::vector<TYRNAction*> made;
  for (const char* name : {"AddLayer", "NewVectorLayer", "Cut", "Copy", "Paste", "OpenSurroundWizard",
                           "CreateDefaultNeatline", "CreateDefaultScalebar", "OpenIndexationWizard", "ZoomOverviewArea",
                           "CreateSymbolDataset", "LinkSymbolDataset"})
    made.push_back(new TYRNAction(GetActionRegistry(), name, nullptr));
  TYRNMap* map = NewMap("Roads");
  TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
  ASSERT_NE(area, nullptr);
  area->SetDescription("North");
  const int rstId = map->NewRST(1, 0, 1);
  TYRNProjectView* view = MakeView();
  YXTTreeItem* mapItem = Root(view, 0)->GetItem(0);
  ASSERT_EQ(Labels(mapItem).size(), 2u);
  auto* areaItem = static_cast<AreaItem*>(mapItem->GetItem(0));
  auto* rstItem = static_cast<RstItem*>(mapItem->GetItem(1));

  // The area's pop-up: only the actions that exist, the surround elements
  // in their sub-menu; no vector layer, no indexation.
  areaItem->BuildPopupMenu();
  WUXPopupItem* popup = areaItem->GetPopupMenu();
  ASSERT_NE(popup, nullptr);
  EXPECT_STREQ(popup->GetName(), "MapItemPopup");
  EXPECT_EQ(Names(popup), (std::vector<std::string>{
                              "AddLayerPI", "NewVectorLayerPI", "SEPARATOR", "CutPI", "CopyPI", "PastePI", "SEPARATOR",
                              "Popup7", "Popup6", "SEPARATOR", "OpenSurroundWizardPI", "CreateSurroundElement",
                              "OpenIndexationWizardPI", "SEPARATOR", "ZoomOverviewAreaPI", "SEPARATOR", "Popup8a"}));
  EXPECT_FALSE(popup->GetChildren().Find("OpenIndexationWizardPI")->IsSensitive());
  auto* create = static_cast<WUXParent*>(popup->GetChildren().Find("CreateSurroundElement"));
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(Names(create), (std::vector<std::string>{"CreateDefaultNeatlinePI", "CreateDefaultScalebarPI"}));

  // The style table's pop-up; "Set As Map's Default" makes it so.
  const TYRNStyleCommandHooks* formerStyle = TYRNSetStyleCommandHooks(&kRecordQuestions);
  rstItem->BuildPopupMenu();
  popup = rstItem->GetPopupMenu();
  ASSERT_NE(popup, nullptr);
  EXPECT_STREQ(popup->GetName(), "RSTItemPopup");
  EXPECT_EQ(Names(popup), (std::vector<std::string>{"Popup1", "Popup1a", "SEPARATOR", "Popup2", "Popup3", "SEPARATOR",
                                                    "Popup4", "SEPARATOR", "Popup5", "Popup6", "SEPARATOR", "Popup7"}));
  auto* symbols = static_cast<WUXParent*>(popup->GetChildren().Find("Popup4"));
  EXPECT_EQ(Names(symbols), (std::vector<std::string>{"CreateSymbolDatasetPI", "LinkSymbolDatasetPI"}));
  const int otherId = map->NewRST(1, 0, 1);
  map->SetDefaultRST(otherId, 1);
  ASSERT_EQ(map->GetDefaultRSTId(), otherId);
  popup->GetChildren().Find("Popup1a")->SendEvent(new WUXSelectEvent(popup->GetChildren().Find("Popup1a")));
  EXPECT_EQ(map->GetDefaultRSTId(), rstId);

  // Delete on a table never saved asks first; Cancel keeps it and its row.
  gAsked.clear();
  gAnswer = 3;
  rstItem->ActionWhenDeleteKey();
  Deliver();
  ASSERT_EQ(gAsked.size(), 1u);
  EXPECT_NE(gAsked[0].find("Do you want to save the new representation"), std::string::npos) << gAsked[0];
  EXPECT_EQ(Labels(mapItem).size(), 3u);
  // No: the table goes, and its row.
  gAnswer = 2;
  rstItem->ActionWhenDeleteKey();
  Deliver();
  EXPECT_EQ(map->FindRSTById(rstId), nullptr);
  EXPECT_EQ(Labels(mapItem).size(), 2u);

  // Delete on an area with nothing unsaved removes it and its row.
  areaItem->ActionWhenDeleteKey();
  Deliver();
  EXPECT_EQ(map->FindAreaByIndex(0), nullptr);
  ASSERT_EQ(Labels(mapItem).size(), 1u);
  EXPECT_EQ(static_cast<GenericItem*>(mapItem->GetItem(0))->GetKind(), 5);
  TYRNSetStyleCommandHooks(formerStyle);
  for (TYRNAction* action : made) action->DestroyNow();
}

// ------------------------------------------------------------ reordering

// The maps tree shown on the screen, for drags with the mouse.
class ShownTreeTest : public ProjectViewTest {
 protected:
  void SetUp() override {
    // The windows of the screen, as the program has them.
    WINInstallNativeLayer();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    ProjectViewTest::SetUp();
  }
  TYRNProjectView* ShowView() {
    // A window of its own size, placed on the screen.
    window->DestroyNow();
    window = new WUXWindow(display.get(), "W", wuxXOff, 0, wuxYOff, 0, wuxXSize, 220, wuxYSize, 320, wuxEnd);
    TYRNProjectView* view = MakeView();
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    Settle();
    tree = view->GetTree(0);
    tree->RemakeTree();
    tree->Draw();
    return view;
  }
  void Settle() {
    NWTestPumpUntilIdle(1000);
    Deliver();
  }
  void Mouse(int code, const YXTTreeItem* item, int dy) {
    tree->MouseEventCB(code, 0, item->GetXPos() + 4, item->GetYPos() + item->GetYSize() / 2 + dy, 0, nullptr);
  }
  // Selects from, presses on it, moves onto to (dy from its middle) and
  // lets go there; the tree is drawn again as the user would see it.
  void Drag(const YXTTreeItem* from, const YXTTreeItem* to, int dy) {
    Mouse(WUXButtonPressEvent::Code, from, 0);
    Mouse(WUXButtonReleaseEvent::Code, from, 0);
    Mouse(WUXButtonPressEvent::Code, from, 0);
    Mouse(WUXButtonMotionEvent::Code, from, to->GetYPos() > from->GetYPos() ? 4 : -4);
    Mouse(WUXButtonMotionEvent::Code, to, dy);
    Mouse(WUXButtonReleaseEvent::Code, to, dy);
    Deliver();
    tree->RemakeTree();
    tree->Draw();
  }
  // The upper edge of a row: a drop between it and the row above.
  static int Above(const YXTTreeItem* row) { return -(row->GetYSize() / 2 - 2); }
  static std::vector<std::string> DrawOrder(const TYRNMap* map) {
    std::vector<std::string> order;
    for (int i = 0; i < map->GetChildCount(); ++i)
      if (auto* area = dynamic_cast<TYRNMapArea*>(map->GetChild(i))) order.push_back(area->GetDescription());
    return order;
  }
  YXTTree* tree = nullptr;
};

TEST_F(ShownTreeTest, DraggingAreaAndMapRowsChangesTheAreasDrawOrderAndTheMapsOrder) {
  TYRNMap* roads = NewMap("Roads");
  for (const char* name : {"A", "B", "C"}) roads->FindAreaByIndex(roads->NewArea(-1, -1))->SetDescription(name);
  roads->NewRST(1, 0, 1);
  TYRNMap* rivers = NewMap("Rivers");
  ASSERT_EQ(DrawOrder(roads), (std::vector<std::string>{"A", "B", "C"}));
  TYRNProjectView* view = ShowView();
  YXTTreeItem* maps = Root(view, 0);
  YXTTreeItem* mapRow = maps->GetItem(0);
  mapRow->SetState(YXTExpanded, 1);
  tree->RemakeTree();
  tree->Draw();
  // The area drawn last, on top of the others, is listed first, as layers
  // are; the style table after the areas.
  const std::string table = mapRow->GetItem(3)->GetText();
  EXPECT_EQ(Labels(mapRow), (std::vector<std::string>{"C", "B", "A", table}));
  auto row = [&](const char* label) { return mapRow->FindImmediateChildByText(label); };

  struct Case {
    const char* dragged;
    const char* onto;  // null: onto the map's row
    bool between;
    std::vector<std::string> rows, drawn;
  };
  const Case cases[] = {
      // Between C and B: drawn just below C.
      {"A", "B", true, {"C", "A", "B"}, {"B", "A", "C"}},
      // On the map's row: the last area row, drawn first.
      {"C", nullptr, false, {"A", "B", "C"}, {"C", "B", "A"}},
      // Above the first row: drawn above every area.
      {"C", "A", true, {"C", "A", "B"}, {"B", "A", "C"}},
      // Between the last area and the table: drawn first again.
      {"A", table.c_str(), true, {"C", "B", "A"}, {"A", "B", "C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dragged) + " onto " + (c.onto ? c.onto : "the map"));
    const YXTTreeItem* target = c.onto ? row(c.onto) : mapRow;
    ASSERT_NE(target, nullptr);
    Drag(row(c.dragged), target, c.between ? Above(target) : 0);
    std::vector<std::string> rows = c.rows;
    rows.push_back(table);
    EXPECT_EQ(Labels(mapRow), rows);
    EXPECT_EQ(DrawOrder(roads), c.drawn);
  }
  // A tree built afresh lists them alike.
  view->SetProject(project);
  mapRow = Root(view, 0)->GetItem(0);
  EXPECT_EQ(Labels(mapRow), (std::vector<std::string>{"C", "B", "A", table}));

  // A map row dragged above another moves the map before it.
  maps = Root(view, 0);
  tree->RemakeTree();
  tree->Draw();
  ASSERT_EQ(Labels(maps), (std::vector<std::string>{"Roads", "Rivers"}));
  Drag(maps->GetItem(1), maps->GetItem(0), Above(maps->GetItem(0)));
  EXPECT_EQ(Labels(maps), (std::vector<std::string>{"Rivers", "Roads"}));
  EXPECT_LT(project->GetChildren().GetIndex(rivers), project->GetChildren().GetIndex(roads));
  EXPECT_EQ(project->IsModified(), 1);
  view->SetProject(project);
  EXPECT_EQ(Labels(Root(view, 0)), (std::vector<std::string>{"Rivers", "Roads"}));
  maps = Root(view, 0);
  // An area row is not a map's to take from another map.
  EXPECT_EQ(maps->GetItem(0)->IsValidParent(maps->GetItem(1)->GetItem(0)), 0);
}

// A vector layer's row: the layer rows' own drag and drop, under the
// class name and kind the style tables take.
class VectorLayerRow : public TYRNMapLayerTI {
 public:
  using TYRNMapLayerTI::TYRNMapLayerTI;
  const char* GetClassName() const override { return "TYRNMapVectorLayerTI"; }
  int GetKind() const override { return 11; }
};

TEST_F(ShownTreeTest, ALayerRowDraggedOntoAStyleTableLinksTheLayerAndStaysUnderItsArea) {
  TYRNProjectViewHooks rows = kStandIns;
  rows.makeLayerItem = [](AreaItem* area, TYRNMapLayer* layer) -> GenericItem* {
    return new VectorLayerRow(area->GetProjectView(), layer, area, "tl_vec.bmp");
  };
  TYRNSetProjectViewHooks(&rows);
  TYRNMap* roads = NewMap("Roads");
  TYRNMapArea* area = roads->FindAreaByIndex(roads->NewArea(-1, -1));
  area->SetDescription("North");
  auto* layer = new TYRNMapVectorLayer(-1, -1, nullptr, 0);
  layer->SetDescription("Streets");
  area->AddLayer(layer, 0, 1);
  auto* rst = dynamic_cast<RST*>(roads->FindRSTById(roads->NewRST(1, 0, 1)));
  auto* other = dynamic_cast<RST*>(roads->FindRSTById(roads->NewRST(1, 0, 1)));
  ASSERT_TRUE(rst && other);
  auto* root = static_cast<GenericItem*>(Root(ShowView(), 0));
  GenericItem* areaRow = root->FindItemFor(area);
  GenericItem* layerRow = root->FindItemFor(layer);
  auto* rstRow = static_cast<RstItem*>(root->FindItemFor(rst));
  ASSERT_TRUE(areaRow && layerRow && rstRow);
  layerRow->ExpandParents();
  tree->RemakeTree();
  tree->Draw();
  Drag(layerRow, rstRow, 0);
  EXPECT_EQ(layer->GetIndirectRST(), rst);
  EXPECT_EQ(Labels(areaRow), std::vector<std::string>{"Streets"});
  EXPECT_EQ(rstRow->GetCount(), 0) << "no layer row under the table";

  // A row the table can link (kind 11 on a vector table) is linked when
  // dragged onto it; a raster layer's is not the vector table's.
  auto* otherRow = static_cast<RstItem*>(root->FindItemFor(other));
  StandInItem linked(nullptr, project, "Streets", 11, layer);
  StandInItem raster(nullptr, project, "Image", 9, layer);
  EXPECT_EQ(otherRow->IsValidLink(&linked), 1);
  EXPECT_EQ(otherRow->IsValidLink(&raster), 0);
  linked.ActionWhenLinked(otherRow);
  EXPECT_EQ(layer->GetIndirectRST(), other);
}

TEST_F(ShownTreeTest, AnAreaTheUserAddsGetsItsRowWithTheLabelOpenForTyping) {
  TYRNMap* roads = NewMap("Roads");
  YXTTreeItem* mapRow = Root(ShowView(), 0)->GetItem(0);
  const int number = roads->NewArea(-1, -1);
  roads->FindAreaByIndex(number)->SetDescription("North");
  auto* added = new MAPAreaAddedInteractivelyEvent(nullptr);
  added->AreaId = number;
  roads->SendEvent(added);
  Deliver();
  ASSERT_EQ(Labels(mapRow), std::vector<std::string>{"North"});
  YXTTreeItem* row = mapRow->GetItem(0);
  EXPECT_NE(row->GetEditor(), nullptr) << "the label is open for typing";
  EXPECT_EQ(tree->GetMode(), YXTModeEdit);
  // A number no area has makes no row.
  auto* unknown = new MAPAreaAddedInteractivelyEvent(nullptr);
  unknown->AreaId = 99;
  roads->SendEvent(unknown);
  Deliver();
  EXPECT_EQ(mapRow->GetCount(), 1);
}

// A vector layer taking a table its map does not hold: the map takes it
// and the table's row comes under the map's.
TEST_F(ProjectViewTest, ALayersStyleTableTheMapLacksJoinsTheMapWithItsRow) {
  TYRNMap* roads = NewMap("Roads");
  TYRNMapArea* area = roads->FindAreaByIndex(roads->NewArea(-1, -1));
  auto* layer = new TYRNMapVectorLayer(-1, -1, nullptr, 0);
  area->AddLayer(layer, 0, 1);
  auto* rst = dynamic_cast<RST*>(roads->FindRSTById(roads->NewRST(1, 0, 1)));
  ASSERT_NE(rst, nullptr);
  rst->SetName("Outside");
  roads->DetachRST(rst);
  TYRNProjectView* view = MakeView();
  YXTTreeItem* mapRow = Root(view, 0)->GetItem(0);
  ASSERT_EQ(mapRow->GetCount(), 1) << "the area only";
  layer->SetRST(rst);
  Deliver();
  EXPECT_EQ(roads->GetRSTCount(), 1);
  EXPECT_EQ(Labels(mapRow), (std::vector<std::string>{area->GetDescription(), "Outside"}));
  // Taken again, it is not added twice.
  layer->SetRST(nullptr);
  layer->SetRST(rst);
  Deliver();
  EXPECT_EQ(roads->GetRSTCount(), 1);
  EXPECT_EQ(mapRow->GetCount(), 2);
}

// ------------------------------------------------------------ panels

class StandInPanel;
std::vector<StandInPanel*> gPanels;

// The panels of later pieces, standing in: each records how it was made,
// and is listed in gPanels while it lives.
class StandInPanel : public TYRNObject {
 public:
  StandInPanel(const char* panelClass, TYRNObject* object, const char* title, int index)
      : TYRNObject(nullptr, panelClass),
        panelClass(panelClass),
        object(object),
        title(title ? title : ""),
        index(index) {}
  ~StandInPanel() override { gPanels.erase(std::find(gPanels.begin(), gPanels.end(), this)); }
  const char* GetClassName() const override { return panelClass.c_str(); }
  std::string panelClass;
  TYRNObject* object;
  std::string title;
  int index;
  int raised = 0;
};

const TYRNStylePanelHooks kStandInPanels = [] {
  TYRNStylePanelHooks hooks{};
  hooks.createPanel = [](const char* panelClass, WUXParent*, TYRNObject* object, const char* title, int index,
                         const char*) -> TYRNObject* {
    gPanels.push_back(new StandInPanel(panelClass, object, title, index));
    return gPanels.back();
  };
  hooks.raise = [](TYRNObject* panel) { ++static_cast<StandInPanel*>(panel)->raised; };
  return hooks;
}();

TEST_F(ProjectViewTest, DoubleClicksAndPropertiesEntriesOpenEachPanelOnceAndItsRaisedAfter) {
  const TYRNStylePanelHooks* former = TYRNSetStylePanelHooks(&kStandInPanels);
  gPanels.clear();
  TYRNMap* roads = NewMap("Roads");
  TYRNMapArea* area = roads->FindAreaByIndex(roads->NewArea(-1, -1));
  RSTAbstract* rst = roads->FindRSTById(roads->NewRST(1, 0, 1));
  ASSERT_NE(rst, nullptr);
  TYRNProjectView* view = MakeView();
  auto* root = static_cast<GenericItem*>(Root(view, 0));
  auto* mapRow = static_cast<MapItem*>(root->FindItemFor(roads));
  auto* areaRow = static_cast<AreaItem*>(root->FindItemFor(area));
  auto* rstRow = static_cast<RstItem*>(root->FindItemFor(rst));
  ASSERT_TRUE(mapRow && areaRow && rstRow);
  auto choose = [](GenericItem* item, const char* entry) {
    item->BuildPopupMenu();
    WUXElement* chosen = item->GetPopupMenu() ? item->GetPopupMenu()->GetChildren().Find(entry) : nullptr;
    ASSERT_NE(chosen, nullptr) << entry;
    chosen->SendEvent(new WUXSelectEvent(chosen));
  };

  struct Case {
    std::function<void()> open;
    const char* panelClass;
    TYRNObject* object;
    const char* title;
  };
  const std::vector<Case> cases = {
      {[&] { mapRow->ActionWhenDoubleClicked(); }, "MapPropertiesPanel", roads, "Map Properties"},
      {[&] { areaRow->ActionWhenDoubleClicked(); }, "AreaPropertiesPanel", area, "Area Properties"},
      {[&] { choose(areaRow, "Popup8a"); }, "AreaPropertiesPanel", area, "Area Properties"},
      {[&] { rstRow->ActionWhenDoubleClicked(); }, "CRERepEditorPanel", rst, ""},
      {[&] { choose(rstRow, "Popup1"); }, "CRERepEditorPanel", rst, ""},
      {[&] { choose(rstRow, "Popup7"); }, "RSTPropertiesPanel", rst, "RST Properties"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panelClass);
    const size_t made = gPanels.size();
    const StandInPanel* open = nullptr;
    for (StandInPanel* panel : gPanels)
      if (panel->panelClass == c.panelClass && panel->object == c.object) open = panel;
    const int raisedBefore = open ? open->raised : 0;
    c.open();
    if (open) {
      EXPECT_EQ(gPanels.size(), made) << "the open one is raised instead";
      EXPECT_EQ(open->raised, raisedBefore + 1);
      continue;
    }
    ASSERT_EQ(gPanels.size(), made + 1);
    EXPECT_EQ(gPanels.back()->object, c.object);
    EXPECT_EQ(gPanels.back()->title, c.title);
  }
  // A pop-down ends a panel; the next request makes a new one.
  StandInPanel* first = gPanels[0];
  first->SendEvent(new WUXPopdownEvent(first));
  Deliver();
  ASSERT_EQ(gPanels.size(), 3u);
  mapRow->ActionWhenDoubleClicked();
  EXPECT_EQ(gPanels.size(), 4u);
  // A table removed from its map takes its properties panel with it.
  roads->RemoveRST(rst);
  Deliver();
  EXPECT_EQ(std::count_if(gPanels.begin(), gPanels.end(),
                          [](const StandInPanel* panel) { return panel->panelClass == "RSTPropertiesPanel"; }),
            0);

  // The style-attribute chooser needs the map's current vector layer with a
  // table of its own.
  EXPECT_EQ(OpenRepCodeSelection(roads, nullptr), nullptr);
  auto* layer = new TYRNMapVectorLayer(-1, -1, nullptr, 0);
  area->AddLayer(layer, 0, 1);
  EXPECT_EQ(OpenRepCodeSelection(roads, nullptr), nullptr) << "no table";
  layer->SetRST(dynamic_cast<RST*>(roads->FindRSTById(roads->NewRST(1, 0, 1))));
  TYRNObject* chooser = OpenRepCodeSelection(roads, nullptr);
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(gPanels.back()->title, "Set Style Attribute");
  EXPECT_EQ(gPanels.back()->object, roads);
  EXPECT_EQ(OpenRepCodeSelection(roads, nullptr), chooser);

  // One symbol editor per symbol file; none for a file the table lacks.
  RSTAbstract* symbols = roads->FindRSTById(roads->NewRST(1, 0, 1));
  NewSymbol(symbols);
  ASSERT_NE(symbols->GetSymbolFileName(0), nullptr);
  EXPECT_EQ(OpenSymbolEditor(nullptr, symbols, -1), nullptr);
  TYRNObject* editor = OpenSymbolEditor(nullptr, symbols, 0);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(gPanels.back()->panelClass, "SYMEdit");
  EXPECT_EQ(gPanels.back()->index, 0);
  EXPECT_EQ(OpenSymbolEditor(nullptr, symbols, 0), editor);
  EXPECT_EQ(static_cast<StandInPanel*>(editor)->raised, 1);
  while (!gPanels.empty()) gPanels.back()->DestroyNow();
  TYRNSetStylePanelHooks(former);
}

// A view first made outside a viewer window: its map items take their
// look from the window's active map once the project has the window.
TEST_F(ProjectViewTest, ItemsMadeBeforeTheViewerWindowFollowItOnceItComes) {
  TYRNMap* roads = NewMap("Roads");
  auto* viewer = new TYRNViewWindow(nullptr, "Viewer");
  TYRNProjectView* view = MakeView();
  YXTTreeItem* item = Root(view, 0)->GetItem(0);
  ASSERT_NE(item, nullptr);
  auto colour = [](const YXTTreeItem* row) {
    const XOMColor* c = row->GetOwnColor(YXTResNormalTextColor);
    return c ? std::to_string(c->GetRed()) + " " + std::to_string(c->GetGreen()) + " " + std::to_string(c->GetBlue())
             : std::string("none");
  };
  project->SetActiveObject(roads);
  Deliver();
  EXPECT_EQ(colour(item), "none") << "no window yet, nothing to follow";
  view->ChangeParent(viewer);
  project->SetViewWindow(viewer);
  Deliver();
  EXPECT_EQ(colour(item), "0 0 255") << "the active map of the window that came";
  roads->SetDescription("Main roads");
  viewer->SendEvent(new JActiveObjectChangedEvent(viewer));
  Deliver();
  EXPECT_STREQ(item->GetText(), "Main roads");
  // The window going first leaves the items nothing to reach.
  project->SetViewWindow(nullptr);
  view->ChangeParent(owner);
  viewer->DestroyNow();
  Deliver();
}

}  // namespace

}  // namespace projectview_test
