/*
 * Checks the maps tree's rows for layers, meta layers and surrounds: how they look, what their
 * menus offer, and what checking, renaming, dropping or deleting does to the model. Most tests
 * share a fixture that builds a project with one map, area and layer and a view on them, and a
 * second fixture adds a meta layer with members and a surround. A test changes the model or acts
 * on a row, calls Deliver, and then reads the other side. Rows are mostly looked up again by their
 * object after a change. Hooks and preferences are shared by the process, so the fixtures save
 * them first and put them back in TearDown. The tests that need the whole program run in a process
 * of their own.
 */
#include "cv/viewer/maplayertreeitems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/low/diskfile.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/rstevents.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvprefs.h"
#include "cv/classification/metalayer.h"
#include "cv/layout/srdgrid.h"
#include "cv/layout/srdlogo.h"
#include "cv/layout/srdquickstylelist.h"
#include "cv/layout/srdsurround.h"
#include "cv/layout/srdtitle.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/rastertools/atcormetalayer.h"
#include "cv/rastertools/atcorpanel.h"
#include "cv/viewer/analysiscommands.h"
#include "cv/viewer/filetreeitems.h"
#include "cv/viewer/metalayertreeitems.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "platform/nw/nwtest.h"
#include "programstart.h"
#include "projectfixture.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/menu.h"
#include "wux/window.h"

namespace maplayertreeitems_test {

namespace {

using projectfixture::PlainLayer;

using projectfixture::Deliver;

// Lists the children in menu order, separators included under the name "SEPARATOR", so one
// comparison covers both the entries and their places. A null parent gives an empty list.
std::vector<std::string> Names(const WUXParent* parent) {
  std::vector<std::string> names;
  for (int i = 0; parent && i < parent->GetChildren().GetCount(); ++i)
    names.push_back(parent->GetChildren()[i]->GetName());
  return names;
}

class MapLayerItemTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    // The base class is registered first, then the class that names it as its parent.
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNBaseLayer", "TYRNUndo", nullptr);
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNMapLayer", "TYRNBaseLayer", nullptr);
    // The setter returns the hooks it replaces, so setting null and then putting the result back
    // reads the current ones without changing them. This has to come before the two install calls,
    // or TearDown would restore the wrong hooks.
    formerHooks = TYRNSetProjectViewHooks(nullptr);
    TYRNSetProjectViewHooks(formerHooks);
    TYRNInstallMapLayerItems();
    TYRNInstallMetaLayerItems();
    // Kept because the placeholder test switches this preference, which would otherwise carry over
    // into later tests.
    legends = TKVAppPreferences::GetShowTreeListLegend();
    map = NewMap("Roads");
    area = map->FindAreaByIndex(map->NewArea(-1, -1));
    layer = new PlainLayer("Streets");
    area->AddLayer(layer, 0, 1);
    // The view is made once the map, area and layer are in place, and Deliver follows so that the
    // tests start with the rows settled.
    view = new TYRNProjectView(owner, window, 200, 300, project);
    Deliver();
  }
  // Undoes the preference and the hooks before the base fixture takes the project down.
  void TearDown() override {
    TKVAppPreferences::SetShowTreeListLegend(legends);
    TYRNSetProjectViewHooks(formerHooks);
    ProjectFixture::TearDown();
  }
  // Searches the tree on each call instead of keeping a pointer, so it gives null once the layer's
  // row is gone. The removal test relies on that.
  TYRNMapLayerTI* Item() const {
    auto* root = dynamic_cast<GenericItem*>(view->GetTree(0)->GetRoot());
    return root ? dynamic_cast<TYRNMapLayerTI*>(root->FindItemFor(layer)) : nullptr;
  }
  // Writes the row's own text colour as "red,green,blue", for example "100,100,100", or "none"
  // when the row has no colour of its own.
  static std::string Colour(const YXTTreeItem* item) {
    const XOMColor* c = item->GetOwnColor(YXTResNormalTextColor);
    return c ? std::to_string(c->red) + "," + std::to_string(c->green) + "," + std::to_string(c->blue) : "none";
  }
  // Takes the last word of the icon text: "tl_10x16_dots.bmp tl_theme_rst.bmp" gives
  // "tl_theme_rst.bmp". Without a space rfind returns npos, and npos + 1 wraps to 0, so the whole
  // text is returned.
  static std::string Icon(const GenericItem* item) {
    const std::string& text = item->GetIconText();
    return text.substr(text.rfind(' ') + 1);
  }

  // Read in SetUp before the items are installed, and handed back in TearDown.
  const TYRNProjectViewHooks* formerHooks = nullptr;
  int legends = 1;
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  PlainLayer* layer = nullptr;
  TYRNProjectView* view = nullptr;
};

TEST_F(MapLayerItemTest, TheItemsColourCheckBoxAndIconTellTheLayersState) {
  // Each case sets four flags of the layer and names the look they must give together. Some flags
  // win over others: the last case is active, shown and writable, yet the row is red because the
  // layer cannot be drawn. Hiding an active layer pales its blue from 0,0,255 to 128,128,255.
  struct Case {
    const char* what;
    int writable, displayable, drawable, active;
    const char* colour;
    int checked;
    const char* icon;
  } cases[] = {
      {"hidden and read-only", 0, 0, 1, 0, "100,100,100", 0, "tl_readonly_off.bmp"},
      {"shown and read-only", 0, 1, 1, 0, "0,0,0", 1, "tl_readonly.bmp"},
      {"active, shown and writable", 1, 1, 1, 1, "0,0,255", 1, "tl_pencilfocus.bmp"},
      {"active and hidden", 1, 0, 1, 1, "128,128,255", 0, "tl_10x16_dots.bmp"},
      {"ports not all bound", 1, 1, 0, 1, "255,0,0", 1, "tl_10x16_dots.bmp"},
  };
  // A second layer is needed so that the active mark can be moved off the tested one in the cases
  // where active is 0.
  auto* other = new PlainLayer("Rails");
  area->AddLayer(other, 0, 1);
  TYRNMapLayerTI* item = Item();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetKind(), 12);
  EXPECT_STREQ(item->GetText(), "Streets");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    layer->SetWritable(c.writable);
    layer->SetDisplayable(c.displayable);
    layer->SetDrawable(c.drawable);
    project->SetActiveObject(c.active ? layer : other);
    // Asked for directly, so the look is compared without waiting for events to be delivered.
    item->RefreshAppearance();
    EXPECT_EQ(Colour(item), c.colour);
    EXPECT_EQ(item->IsChecked(), c.checked);
    EXPECT_EQ(Icon(item), c.icon);
  }
}

TEST_F(MapLayerItemTest, TheCheckBoxShowsAndHidesTheLayerARenameDescribesItAndRemovalEndsTheItem) {
  TYRNMapLayerTI* item = Item();
  ASSERT_NE(item, nullptr);
  layer->SetDisplayable(1);
  // The layer has to follow within the call, since its state is read with no Deliver in between.
  item->SetChecked(0, 1);
  EXPECT_FALSE(layer->IsDisplayable());
  item->SetChecked(1, 1);
  EXPECT_TRUE(layer->IsDisplayable());
  // Setting the text stands for what the user typed. The layer's description is read only after
  // ActionWhenNameChanged has passed the text on.
  item->SetText("Main streets", 0);
  item->ActionWhenNameChanged();
  EXPECT_STREQ(layer->GetDescription(), "Main streets");

  // The parent is fetched while the row still exists, because the count is compared after the row
  // has gone.
  YXTTreeItem* parent = item->GetParent();
  const int before = parent->GetCount();
  // The removal is only announced: the layer is not taken out of the area here. The row has to go
  // on the strength of the event and its LayerId.
  auto* removed = new ARELayerRemovedEvent(area);
  removed->LayerId = layer->GetLayerId();
  area->SendEvent(removed);
  Deliver();
  EXPECT_EQ(Item(), nullptr);
  EXPECT_EQ(parent->GetCount(), before - 1);
}

// A family's row as the layer kinds build it: a legend of two entries,
// rebuilt on the layer's changes.
class LegendRow : public TYRNMapLayerTI {
 public:
  LegendRow(TYRNProjectView* view, TYRNMapLayer* layer, YXTTreeItem* parent)
      : TYRNMapLayerTI(view, layer, parent, "tl_vec.bmp") {
    // The row passes itself as the callback's data, which ties vector changes of this layer to
    // this row's legend.
    layer->AddCallback(JVectorChangeEvent::Code, LYRUpdateLegendCB, EvNormal, this, nullptr);
  }
  // Adds both entries as children of this row and then records the legend as built. Each entry
  // gets a check box, since the legend menu works by checking and unchecking the entries.
  int BuildLegend(TYRNMapLayer*) override {
    for (const char* text : {"Roads", "Paths"}) {
      auto* entry = new TYRNMapLayerLegendTI(GetProjectView(), this, "tl_vec.bmp", 0);
      entry->SetText(text, 0);
      entry->Change(YXTResShowCheckBox, 1, wuxEnd);
    }
    legendState = kBuiltLegend;
    return 1;
  }
  // Counts the requests instead of acting on them, so the two entries stay in place and the test
  // can tell a rebuild asked for from one skipped.
  void RebuildLegend() override { ++rebuilt; }
  int rebuilt = 0;
};

TEST_F(MapLayerItemTest, TheRowsMenusOfferTheCommandsThereAreAndTheLegendFollowsTheLayer) {
  // The commands are registered by the test because the menu leaves out an entry whose command
  // does not exist. They are kept in a list so that they can be destroyed at the end.
  std::vector<TYRNAction*> made;
  for (const char* name : {"Cut", "Copy", "Paste", "SaveMapLayer", "SaveAsMapLayer"})
    made.push_back(new TYRNAction(GetActionRegistry(), name, nullptr));
  TYRNMapLayerTI* item = Item();
  ASSERT_NE(item, nullptr);
  // No "RemoveMapLayer" command, no entry for it; a read-only layer is
  // not renamed.
  layer->SetWritable(0);
  item->BuildPopupMenu();
  WUXPopupItem* popup = item->GetPopupMenu();
  ASSERT_NE(popup, nullptr);
  // An entry is named after its command with "PI" added, as in Cut and CutPI. Rename and
  // Properties appear although no command is registered for them here.
  EXPECT_EQ(Names(popup), (std::vector<std::string>{"CutPI", "CopyPI", "PastePI", "SEPARATOR", "SaveMapLayerPI",
                                                    "SaveAsMapLayerPI", "RenamePI", "PropertiesPI"}));
  EXPECT_FALSE(popup->GetChildren().Find("RenamePI")->IsSensitive());
  // Registered last, yet its entry is expected between the save entries and Rename, so the order
  // comes from the menu and not from the registry.
  made.push_back(new TYRNAction(GetActionRegistry(), "RemoveMapLayer", nullptr));
  layer->SetWritable(1);
  item->BuildPopupMenu();
  // The pop-up is fetched again after the rebuild, as the earlier pointer belongs to the former
  // build.
  popup = item->GetPopupMenu();
  EXPECT_EQ(Names(popup),
            (std::vector<std::string>{"CutPI", "CopyPI", "PastePI", "SEPARATOR", "SaveMapLayerPI", "SaveAsMapLayerPI",
                                      "RemoveMapLayerPI", "RenamePI", "PropertiesPI"}));
  EXPECT_TRUE(popup->GetChildren().Find("RenamePI")->IsSensitive());

  // A family's legend: its menu shows or hides every entry, greyed where
  // there is nothing to change.
  auto* areaRow = dynamic_cast<GenericItem*>(view->GetTree(0)->GetRoot())->FindItemFor(area);
  ASSERT_NE(areaRow, nullptr);
  // This is a second row for the same layer, made by hand beside the one the view already has, and
  // it is deleted by hand at the end of the test.
  auto* row = new LegendRow(view, layer, areaRow);
  row->BuildLegend(layer);
  // One entry is checked and the other is not, so both showing all and hiding all have something
  // to change and neither may be greyed.
  row->GetItem(0)->SetChecked(1, 0);
  auto* menu = new WUXPopupItem(view->GetTree(0), "Legend", wuxEnd);
  // Empties the menu and builds the legend part anew, then returns its submenu. The old entries
  // are destroyed at once, so a pointer from an earlier call must not be used after this one, and
  // entries is assigned again each time.
  auto legendEntries = [&] {
    while (menu->GetChildren().GetCount() > 0) menu->GetChildren()[0]->DestroyNow();
    row->BuildLegendMenu(menu);
    return static_cast<WUXParent*>(menu->GetChildren().Find("Popup"));
  };
  WUXParent* entries = legendEntries();
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"VisiblePopup", "NonVisiblePopup"}));
  EXPECT_TRUE(entries->GetChildren().Find("VisiblePopup")->IsSensitive());
  EXPECT_TRUE(entries->GetChildren().Find("NonVisiblePopup")->IsSensitive());
  entries->GetChildren().Find("VisiblePopup")->SendEvent(new WUXSelectEvent);
  Deliver();
  EXPECT_TRUE(row->GetItem(0)->IsChecked() && row->GetItem(1)->IsChecked());
  entries = legendEntries();
  EXPECT_FALSE(entries->GetChildren().Find("VisiblePopup")->IsSensitive()) << "all shown already";
  entries->GetChildren().Find("NonVisiblePopup")->SendEvent(new WUXSelectEvent);
  Deliver();
  EXPECT_FALSE(row->GetItem(0)->IsChecked() || row->GetItem(1)->IsChecked());
  // The layer's style table shows all: the entries follow.
  layer->SendEvent(new RSTVisibilityChangedEvent(layer));
  Deliver();
  EXPECT_TRUE(row->GetItem(0)->IsChecked() && row->GetItem(1)->IsChecked());

  // A new shape rebuilds an open legend; a text change does not; a closed
  // legend is marked to be rebuilt when it opens.
  row->SetState(YXTExpanded, 0);
  // Wraps a shape event in the change event the row listens for. The inner event is a temporary
  // passed by address, and Deliver runs inside the lambda so that the event is handled while the
  // temporary still lives.
  auto send = [&](const XOMEvent& inner) {
    layer->SendEvent(new JVectorChangeEvent(nullptr, 1, nullptr, &inner));
    Deliver();
  };
  send(JVLYRShapeCreatedEvent());
  EXPECT_EQ(row->rebuilt, 1);
  send(JVLYRShapeTextModifiedEvent());
  EXPECT_EQ(row->rebuilt, 1);
  row->SetState(YXTCollapsed, 0);
  send(JVLYRShapeDeletedEvent());
  // The count stays at 1 because the row is closed. The pending work shows in the legend's state
  // instead.
  EXPECT_EQ(row->rebuilt, 1);
  EXPECT_EQ(row->GetLegendState(), TYRNMapLayerTI::kLegendToRebuild);
  menu->DestroyNow();
  delete row;
  for (TYRNAction* action : made) action->DestroyNow();
}

// Drag and drop in the tree: onto another area's item the layer moves
// there; between two layers of another area it joins them there when its
// projection suits the area, and gets a new area of the map when not.
TEST_F(MapLayerItemTest, ADroppedLayerMovesToTheAreaItLandsInOrToANewAreaWhenItsProjectionDiffers) {
  auto* root = dynamic_cast<GenericItem*>(view->GetTree(0)->GetRoot());
  ASSERT_NE(root, nullptr);
  TYRNMapArea* other = map->FindAreaByIndex(map->NewArea(-1, -1));
  ASSERT_NE(other, nullptr);
  auto* first = new PlainLayer("Rivers");
  auto* second = new PlainLayer("Lakes");
  other->AddLayer(first, 0, 1);
  other->AddLayer(second, 0, 1);
  Deliver();
  // Rows are looked up by object for every step, so the test does not depend on whether a move
  // keeps a row or makes a new one.
  auto itemOf = [&](TYRNObject* object) { return root->FindItemFor(object); };
  ASSERT_NE(Item(), nullptr);
  ASSERT_NE(itemOf(other), nullptr);

  // Onto the other area's item.
  EXPECT_EQ(Item()->ActionWhenDropped(itemOf(other)), 1);
  Deliver();
  EXPECT_EQ(layer->GetArea(), other);
  // The emptied area stays in the map with its row, which is what lets the layer be dropped back
  // onto it in the next step.
  EXPECT_EQ(area->GetLayerCount(), 0);
  ASSERT_NE(Item(), nullptr);
  EXPECT_EQ(Item()->GetParent(), itemOf(other));
  // And back onto its first area's item.
  EXPECT_EQ(Item()->ActionWhenDropped(itemOf(area)), 1);
  Deliver();
  ASSERT_EQ(layer->GetArea(), area);

  // Between two layers of an area that takes any projection: it stands
  // before the next one there.
  other->SetFitToFirstLayer(1);
  EXPECT_EQ(Item()->ActionWhenDroppedInBetween(itemOf(first), itemOf(second)), 1);
  Deliver();
  EXPECT_EQ(layer->GetArea(), other);
  // An area may have children that are not layers, so only the layers are collected before their
  // order is compared.
  std::vector<TYRNObject*> order;
  for (int i = 0; i < other->GetChildCount(); ++i)
    if (other->GetChild(i)->IsA("TYRNMapLayer")) order.push_back(other->GetChild(i));
  // The layer must stand directly before the second argument of the drop, which puts "Streets"
  // between "Rivers" and "Lakes".
  EXPECT_EQ(order, (std::vector<TYRNObject*>{first, layer, second}));

  // An area of another projection: the layer gets an area of its own.
  ASSERT_EQ(Item()->ActionWhenDropped(itemOf(area)), 1);
  Deliver();
  // This is the only thing that differs from the earlier drop between the same two rows, so the
  // new area can be put down to it.
  other->SetFitToFirstLayer(0);
  int areas = 0;
  // Each child that is an area adds 1 and any other adds 0. The count is taken before the drop so
  // that exactly one more area can be required afterwards.
  for (int i = 0; i < map->GetChildCount(); ++i) areas += dynamic_cast<TYRNMapArea*>(map->GetChild(i)) != nullptr;
  EXPECT_EQ(Item()->ActionWhenDroppedInBetween(itemOf(first), itemOf(second)), 1);
  Deliver();
  int now = 0;
  for (int i = 0; i < map->GetChildCount(); ++i) now += dynamic_cast<TYRNMapArea*>(map->GetChild(i)) != nullptr;
  EXPECT_EQ(now, areas + 1);
  EXPECT_NE(layer->GetArea(), other);
  EXPECT_NE(layer->GetArea(), area);
  // "Rivers" and "Lakes" are left where they were, so the refused layer has not slipped in beside
  // them.
  EXPECT_EQ(other->GetLayerCount(), 2);
}

TEST_F(MapLayerItemTest, ThePlaceholderLegendFollowsThePreferenceOnEveryItem) {
  TYRNMapLayerTI* item = Item();
  ASSERT_NE(item, nullptr);
  layer->SetDisplayable(1);
  TKVAppPreferences::SetShowTreeListLegend(0);
  // The legend rows are cleared first, so the count of 0 shows that no placeholder was added while
  // the preference was off.
  item->RemoveLegendItems();
  item->AddPlaceholderLegend();
  EXPECT_EQ(item->GetCount(), 0);
  EXPECT_EQ(item->GetLegendState(), TYRNMapLayerTI::kNoLegend);

  // The same call on the same row now adds one child, so the preference is read at each call and
  // not just when the row is made.
  TKVAppPreferences::SetShowTreeListLegend(1);
  item->AddPlaceholderLegend();
  ASSERT_EQ(item->GetCount(), 1);
  EXPECT_STREQ(item->GetItem(0)->GetText(), "No Legend to Display");
  EXPECT_EQ(static_cast<GenericItem*>(item->GetItem(0))->GetKind(), 14);
  EXPECT_EQ(item->GetLegendState(), TYRNMapLayerTI::kPlaceholderLegend);
}

// The pop-up's save entries of the started program's RGB layer, whose
// green gun is then bound to a second file.
TEST(MapLayerItemInTheWorkbench, GunsFromTwoFilesCannotBeSavedAsOneLayer) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    unsetenv("DISPLAY");
    TYRNMapRGBLayer* rgb = programstart::StartOnNewImage(dir, 8, 8, 3);
    ASSERT_NE(rgb, nullptr);
    // Checked up front because without this command the menu would have no such entry, and the
    // results below would say nothing about the guns.
    ASSERT_NE(FindAction("SaveAsMapLayer"), nullptr);
    auto* window = static_cast<WUXParent*>(ViewerWindow()->GetToolkitWindow());
    TYRNMapLayerTI* item = nullptr;
    if (TYRNProjectView* view = TYRNGetProjectView(ViewerWindow()))
      if (auto* root = dynamic_cast<GenericItem*>(view->GetTree(0)->GetRoot()))
        item = dynamic_cast<TYRNMapLayerTI*>(root->FindItemFor(rgb));
    ASSERT_NE(item, nullptr) << "the layer has no item in the maps tree";
    // Builds the save entries into a throwaway menu and reports 1 for offered, 0 for greyed and -1
    // for no entry at all, so a missing entry cannot pass for a greyed one.
    auto saveAsOffered = [&] {
      auto* menu = new WUXPopupItem(window, "SavePopup", wuxEnd);
      item->BuildSaveMenuItems(menu);
      WUXElement* entry = menu->FindElement("SaveAsMapLayerPI");
      const int offered = entry ? entry->IsSensitive() : -1;
      menu->DestroyNow();
      return offered;
    };
    EXPECT_EQ(saveAsOffered(), 1);
    EXPECT_EQ(TYRNGunsFromOneFile(rgb), 1);

    const std::string other = dir.file("other.zyq");
    // Made with the same 8 by 8 size as the started image, so that the files differ in identity
    // and not in size. It is closed before the file manager opens it.
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, other.c_str(), 8, 8, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBClose(fp);
    TYRNProject* project = ViewerProject();
    const int id = project->GetFileManager()->OpenFile(other.c_str(), "r");
    ASSERT_GE(id, 0);
    TYRNLayer* channel = TYRNLayerOfHandle(project->GetFileManager()->GetFileHandle(id), GDB_LAYERTYPE_IMAGE, 1);
    ASSERT_NE(channel, nullptr);
    TYRNMapLayerPort* green = rgb->FindPort("GreenImage");
    ASSERT_NE(green, nullptr);
    // Only the green gun is moved to the second file. Red and blue stay with the first, so the
    // three guns no longer share one file.
    ASSERT_EQ(green->SetObject(channel), 1);
    EXPECT_EQ(green->GetFileId(), id);
    EXPECT_EQ(TYRNGunsFromOneFile(rgb), 0);
    // The expected value is 0 and not -1: the entry stays in the menu but cannot be chosen.
    EXPECT_EQ(saveAsOffered(), 0) << "guns of two files offered as one layer to save";
  });
}

// The file a view shows is listed once in the project like any other:
// deleting it from the files tree is refused while a map layer draws from
// it, and the file stays on the disk.
TEST(MapLayerItemInTheWorkbench, AFileAMapLayerDrawsFromIsNotDeletedUnderIt) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    unsetenv("DISPLAY");
    TYRNMapRGBLayer* rgb = programstart::StartOnNewImage(dir, 8, 8, 3);
    ASSERT_NE(rgb, nullptr);
    const int id = rgb->GetFileId();
    FMGDBFile* entry = ViewerProject()->GetFileManager()->FindById(id);
    ASSERT_NE(entry, nullptr);
    const std::string path = entry->GetPath();
    TYRNFileNodeTI* node = nullptr;
    // A std::function is used because the lambda calls itself to walk down the tree. The loop's
    // test also ends the walk on a null item, so a tree without a root leaves node null.
    std::function<void(YXTTreeItem*)> find = [&](YXTTreeItem* item) {
      if (auto* file = dynamic_cast<TYRNFileNodeTI*>(item))
        if (file->GetEntry() == entry) node = file;
      for (int i = 0; item && i < item->GetCount(); ++i) find(item->GetItem(i));
    };
    // Tree 1 holds the files, while the map rows used elsewhere are in tree 0.
    find(TYRNGetProjectView(ViewerWindow())->GetTree(1)->GetRoot());
    ASSERT_NE(node, nullptr) << "the file has no row in the files tree";
    // Every box is answered with its first button: "Yes" to the question.
    static std::vector<std::string> shown;
    // Each box adds one string made of all its lines run together, so the size of the list is the
    // number of boxes shown. The result 1 stands for the first button.
    auto former = WUXSetDialogShower([](WUXDisplay*, WUXDialogType, const char*, char** lines, char**, int) {
      shown.emplace_back();
      for (int i = 0; lines && lines[i]; ++i) shown.back() += lines[i];
      return 1;
    });
    EXPECT_EQ(node->DeleteFile(), 0);
    // Put back before the assertions, since a failing ASSERT leaves the lambda at once and would
    // skip it.
    WUXSetDialogShower(former);
    // Exactly one box is allowed, and its text must give the reason for the refusal.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("still shown by map layers"), std::string::npos) << shown[0];
    EXPECT_TRUE(DKCheck(path.c_str())) << "the shown file was deleted";
    // The refusal must leave both sides alone: the file on the disk and the project's entry, which
    // has to be the same object under the same id.
    EXPECT_EQ(ViewerProject()->GetFileManager()->FindById(id), entry);
  });
}

// Gives the texts of the direct children from top to bottom, without going deeper. A null item
// gives an empty list.
std::vector<std::string> RowLabels(const YXTTreeItem* item) {
  std::vector<std::string> labels;
  for (int i = 0; item && i < item->GetCount(); ++i) labels.push_back(item->GetItem(i)->GetText());
  return labels;
}

// An area holding a classification meta layer of three members and a
// surround of two elements, as the maps tree shows it.
class MetaLayerRowsTest : public MapLayerItemTest {
 protected:
  void SetUp() override {
    MapLayerItemTest::SetUp();
    // Stored by value, so TearDown can hand back a full set of the former hooks. It has to be read
    // before the surround hooks are installed in the next line.
    formerAreaHooks = GetMapAreaHooks();
    SRDInstallSurroundHooks();
    for (const char* name : {"Training Channel", "RGB Slot", "Bitmap Mask"}) {
      auto* member = new PlainLayer(name);
      // The members name their meta layer before it exists. They are added in this order after
      // "Streets", and the draw order tests count on that.
      member->SetMetaLayerName("Classes", name);
      area->AddLayer(member, 0, 1);
      members.push_back(member);
    }
    Deliver();
    meta = new TYRNClassMetaLayer(area, "Classes", 1, 1);
    // The slot names are handed over as writable character arrays in a list that ends with a null
    // pointer.
    char training[] = "Training Channel", rgb[] = "RGB Slot", mask[] = "Bitmap Mask";
    char* slots[] = {training, rgb, mask, nullptr};
    meta->SetChannelNames(slots);
    surround = dynamic_cast<SRDSurround*>(area->CreateNewSurround(nullptr, 0));
    ASSERT_NE(surround, nullptr);
    // As generated: only those get rows.
    for (SRDObject* element : {static_cast<SRDObject*>(new SRDGrid(surround, "Grid")),
                               static_cast<SRDObject*>(new SRDLogo(surround, "Logo"))})
      element->SetGeneratedFlag(1);
    Deliver();
    auto* root = dynamic_cast<GenericItem*>(view->GetTree(0)->GetRoot());
    ASSERT_NE(root, nullptr);
    areaRow = root->FindItemFor(area);
    // A failed ASSERT in SetUp keeps the test body from running, so the tests may use areaRow,
    // meta and surround without checking them again.
    ASSERT_NE(areaRow, nullptr);
  }
  void TearDown() override {
    // The hooks are restored before the base fixture's TearDown, the reverse of the order in
    // SetUp.
    TYRNSetMapAreaHooks(&formerAreaHooks);
    MapLayerItemTest::TearDown();
  }
  // Searches only below this area's row. A layer of another area is not found here and has to be
  // looked up from the root.
  GenericItem* RowOf(TYRNObject* object) const { return areaRow->FindItemFor(object); }

  TYRNMapAreaHooks formerAreaHooks{};
  std::vector<PlainLayer*> members;
  TYRNClassMetaLayer* meta = nullptr;
  SRDSurround* surround = nullptr;
  GenericItem* areaRow = nullptr;
};

TEST_F(MetaLayerRowsTest, AMetaLayerIsOneRowWithItsMembersAndTheSurroundARowWithItsElements) {
  std::vector<std::string> rows = RowLabels(areaRow);
  std::sort(rows.begin(), rows.end());
  // Three rows are expected for "Streets", the meta layer and the surround. The three members must
  // not be counted here, as they belong one level down.
  ASSERT_EQ(rows.size(), 3u) << ::testing::PrintToString(RowLabels(areaRow));
  GenericItem* metaRow = RowOf(meta);
  ASSERT_NE(metaRow, nullptr);
  EXPECT_EQ(metaRow->GetParent(), areaRow);
  EXPECT_EQ(metaRow->GetKind(), 18);
  EXPECT_STREQ(metaRow->GetClassName(), "TYRNClassMetaLayerTI");
  EXPECT_STREQ(metaRow->GetText(), "Classes");
  EXPECT_EQ(metaRow->GetIconText(), "tl_10x16_dots.bmp tl_theme_rst.bmp");
  EXPECT_TRUE(metaRow->IsChecked());
  // The members under it, the one drawn last on top as among the area's
  // rows, none left beside it.
  EXPECT_EQ(RowLabels(metaRow), (std::vector<std::string>{"Bitmap Mask", "RGB Slot", "Training Channel"}));
  for (PlainLayer* member : members) EXPECT_EQ(RowOf(member)->GetParent(), metaRow) << member->GetNameRef();
  EXPECT_EQ(RowOf(layer)->GetParent(), areaRow);

  GenericItem* surroundRow = RowOf(surround);
  ASSERT_NE(surroundRow, nullptr);
  EXPECT_EQ(surroundRow->GetKind(), 43);
  EXPECT_EQ(Icon(surroundRow), "surround18x15.bmp");
  EXPECT_EQ(RowLabels(surroundRow), (std::vector<std::string>{"Grid", "Logo"}));
  std::vector<int> kinds;
  for (int i = 0; i < surroundRow->GetCount(); ++i)
    kinds.push_back(static_cast<GenericItem*>(surroundRow->GetItem(i))->GetKind());
  // The grid's row is of kind 46 and the logo's of kind 48, so the rows also stand in ascending
  // kind order.
  EXPECT_EQ(kinds, (std::vector<int>{46, 48}));

  // Unchecking the meta layer's row hides its members; the row turns grey.
  metaRow->SetChecked(0, 1);
  Deliver();
  for (PlainLayer* member : members) EXPECT_EQ(member->IsDisplayable(), 0) << member->GetNameRef();
  EXPECT_EQ(Colour(metaRow), "100,100,100");
  EXPECT_EQ(Icon(metaRow), "tl_theme_off.bmp");
  // "Streets" is in the same area but not in the meta layer, so it has to stay shown.
  EXPECT_EQ(layer->IsDisplayable(), 1);
}

// The area's children by name, in draw order.
std::vector<std::string> DrawOrder(const TYRNMapArea* area) {
  std::vector<std::string> names;
  // Children that are not base layers are left out. The meta layer passes this test and is listed
  // under its own name, while the surround does not appear.
  for (int i = 0; i < area->GetChildCount(); ++i)
    if (dynamic_cast<TYRNBaseLayer*>(area->GetChild(i))) names.emplace_back(area->GetChild(i)->GetNameRef());
  return names;
}

// Dropped between rows of its area, the meta layer takes its members
// along in the draw order: right before the layer of the row above it,
// the members in their order just before it; with no row above, before
// the nearest layer row above its place, or on top. A row of another
// parent is refused and nothing moves.
TEST_F(MetaLayerRowsTest, AMetaLayerDroppedBetweenRowsMovesWithItsMembers) {
  GenericItem* metaRow = RowOf(meta);
  GenericItem* streets = RowOf(layer);
  ASSERT_NE(metaRow, nullptr);
  ASSERT_NE(streets, nullptr);
  const std::vector<std::string> start = DrawOrder(area);
  // The last name is drawn last and so stands on top, which makes this list run opposite to the
  // rows in the tree.
  ASSERT_EQ(start, (std::vector<std::string>{"Streets", "Training Channel", "RGB Slot", "Bitmap Mask", "Classes"}));
  EXPECT_EQ(metaRow->ActionWhenDroppedInBetween(RowOf(members[0]), nullptr), 0) << "a member's row is no sibling";
  EXPECT_EQ(DrawOrder(area), start);

  // Below the streets' row, as the tree places it before telling it.
  areaRow->Remove(metaRow);
  areaRow->Add(metaRow, areaRow->GetIndex(streets) + 1);
  ASSERT_EQ(metaRow->ActionWhenDroppedInBetween(streets, nullptr), 1);
  // A row further down is drawn earlier, so the whole group now comes before "Streets", with the
  // members still in their own order and the meta layer after them.
  EXPECT_EQ(DrawOrder(area),
            (std::vector<std::string>{"Training Channel", "RGB Slot", "Bitmap Mask", "Classes", "Streets"}));
  auto* metaItem = dynamic_cast<TYRNMetaLayerTI*>(metaRow);
  ASSERT_NE(metaItem, nullptr);
  // With 1 the search goes up from the row and finds "Streets". With 0 it goes down, where no
  // layer row is left.
  EXPECT_EQ(metaItem->FindNeighbourLayerItem(1), streets);
  EXPECT_EQ(metaItem->FindNeighbourLayerItem(0), nullptr);

  // Back on top: nothing above it, no layer row before it.
  areaRow->Remove(metaRow);
  areaRow->Add(metaRow, 0);
  // There is no row above this time, so the group goes to the end of the draw order and the
  // starting list is reached again.
  ASSERT_EQ(metaRow->ActionWhenDroppedInBetween(nullptr, streets), 1);
  EXPECT_EQ(DrawOrder(area), start);
}

// The rows follow the slot list up to its first slot without a layer.
TEST_F(MetaLayerRowsTest, SlotRowsStopAtTheFirstSlotWhoseLayerIsGone) {
  // "Vector Layer" has no layer in the area, so the rows end after "Training Channel". "RGB Slot"
  // comes later in the list and gets no row, although a layer of that name exists.
  char training[] = "Training Channel", vectors[] = "Vector Layer", rgb[] = "RGB Slot";
  char* slots[] = {training, vectors, rgb, nullptr};
  meta->SetChannelNames(slots);
  Deliver();
  GenericItem* metaRow = RowOf(meta);
  ASSERT_NE(metaRow, nullptr);
  EXPECT_EQ(RowLabels(metaRow), (std::vector<std::string>{"Training Channel"}));
}

// A correction's meta layer: its rows follow its slots, and Edit Haze Mask
// puts the mask's layer on top and reorders the slots, "RGB Slot" first,
// the mask last, names outside the correction's dropped.
TEST_F(MetaLayerRowsTest, EditHazeMaskPutsTheMaskLastOfTheCorrectionsSlots) {
  // The correction's hooks stay installed: in a process of its own.
  IN_FRESH_PROCESS([&] {
    TYRNInstallAtcorPanels();
    std::vector<PlainLayer*> slotLayers;
    // Only two of the correction's slots get a layer here. The area already has one named "RGB
    // Slot" from SetUp, and "Extra" has none, so three rows are expected for four names.
    for (const char* name : {"Visual Channel", "Haze Mask"}) {
      auto* member = new PlainLayer(name);
      member->SetMetaLayerName("ATCOR MetaLayer", name);
      area->AddLayer(member, 0, 1);
      slotLayers.push_back(member);
    }
    auto* atcor = new TYRNAtcorMetaLayer(area, "ATCOR MetaLayer", 4);
    char visual[] = "Visual Channel", rgb[] = "RGB Slot", haze[] = "Haze Mask", extra[] = "Extra";
    char* slots[] = {visual, rgb, haze, extra, nullptr};
    atcor->SetChannelNames(slots);
    Deliver();
    GenericItem* row = RowOf(atcor);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->GetClassName(), "TYRNAtcorMetaLayerTI");
    EXPECT_EQ(RowLabels(row), (std::vector<std::string>{"Haze Mask", "Visual Channel", "RGB Slot"}));
    row->BuildPopupMenu();
    WUXPopupItem* popup = row->GetPopupMenu();
    ASSERT_NE(popup, nullptr);
    WUXElement* edit = popup->GetChildren().Find("EditHazePI");
    ASSERT_NE(edit, nullptr);
    // The entry has to be sensitive before the event is sent, so that the test chooses only what a
    // user could choose.
    ASSERT_EQ(edit->IsSensitive(), 1);
    edit->SendEvent(new WUXSelectEvent(edit));
    Deliver();
    std::vector<std::string> names;
    // The name list ends with a null pointer and may itself be null, so both are tested on each
    // step.
    for (char** n = atcor->GetChannelNames(); n && *n; ++n) names.emplace_back(*n);
    // From visual, RGB, haze and extra the list becomes RGB, visual and haze: RGB moves to the
    // front, the mask to the end, and "Extra" drops out.
    EXPECT_EQ(names, (std::vector<std::string>{"RGB Slot", "Visual Channel", "Haze Mask"}));
    EXPECT_EQ(DrawOrder(area).back(), "Haze Mask");
    // Index 1 is the haze mask's layer, which also becomes the active object so that it is the one
    // being edited.
    EXPECT_EQ(project->GetActiveObject(nullptr), slotLayers[1]);
    ASSERT_NE(RowOf(atcor), nullptr);
    EXPECT_EQ(RowLabels(RowOf(atcor)).size(), 3u) << ::testing::PrintToString(RowLabels(RowOf(atcor)));
  });
}

TEST_F(MetaLayerRowsTest, ALayerDroppedOnTheMetaLayersRowOrAmongItsMembersJoinsIt) {
  GenericItem* metaRow = RowOf(meta);
  GenericItem* streets = RowOf(layer);
  ASSERT_NE(metaRow, nullptr);
  ASSERT_NE(streets, nullptr);
  // What the tree does with a row dropped on another: it asks the target,
  // then tells the dropped row.
  ASSERT_EQ(metaRow->IsValidParent(streets), 1);
  EXPECT_EQ(streets->ActionWhenDropped(metaRow), 1);
  Deliver();
  EXPECT_EQ(layer->GetMetaLayer(), meta);
  ASSERT_NE(RowOf(layer), nullptr);
  EXPECT_EQ(RowOf(layer)->GetParent(), RowOf(meta));
  // The area's row had three children before the drop. "Streets" has moved down one level, leaving
  // the meta layer and the surround.
  EXPECT_EQ(RowLabels(areaRow).size(), 2u) << ::testing::PrintToString(RowLabels(areaRow));
  // The group stays together in the draw order: the layer stands with
  // the other members, just before the meta layer.
  int metaAt = -1, layerAt = -1;
  for (int i = 0; i < area->GetChildCount(); ++i) {
    if (area->GetChild(i) == meta) metaAt = i;
    if (area->GetChild(i) == layer) layerAt = i;
  }
  EXPECT_EQ(layerAt + 1, metaAt);
  // Put between two members' rows, a layer joins too.
  auto* rails = new PlainLayer("Rails");
  area->AddLayer(rails, 0, 1);
  Deliver();
  GenericItem* railsRow = RowOf(rails);
  ASSERT_NE(railsRow, nullptr);
  // As the tree places a row dropped between two others, then tells it.
  GenericItem* previous = RowOf(members[1]);
  GenericItem* next = RowOf(members[0]);
  railsRow->GetParent()->Remove(railsRow);
  // Inserting at the index of the lower neighbour pushes that row down and leaves the new one
  // directly between the two.
  metaRow->Add(railsRow, metaRow->GetIndex(next));
  EXPECT_EQ(railsRow->ActionWhenDroppedInBetween(previous, next), 1);
  Deliver();
  EXPECT_EQ(rails->GetMetaLayer(), meta);
  EXPECT_EQ(RowOf(rails)->GetParent(), RowOf(meta));
  // A layer of another area is refused by the row.
  TYRNMapArea* other = map->FindAreaByIndex(map->NewArea(-1, -1));
  auto* stranger = new PlainLayer("Rivers");
  other->AddLayer(stranger, 0, 1);
  Deliver();
  auto* root = dynamic_cast<GenericItem*>(view->GetTree(0)->GetRoot());
  EXPECT_EQ(RowOf(meta)->IsValidParent(root->FindItemFor(stranger)), 0);
}

// What a generated element announces.
void AnnounceGenerated(SRDSurround* surround, SRDObject* element) {
  // The flag goes up before the event is sent, because an element that is not marked as generated
  // gets no row.
  element->SetGeneratedFlag(1);
  auto* created = new SRDElementCreatedEvent(surround);
  created->Element = element;
  surround->SendEvent(created);
}

TEST_F(MetaLayerRowsTest, TheSurroundRowFollowsItsGeneratedElementsAndOffersTheirMenus) {
  GenericItem* surroundRow = RowOf(surround);
  ASSERT_NE(surroundRow, nullptr);
  // An element not generated yet has no row; one announced as generated
  // gets its row in kind order, by name within a kind, and its check box
  // follows the layer it is drawn in.
  auto* adrift = new SRDGrid(surround, "Adrift");
  auto* title = new SRDTitle(surround, "Title");
  auto* early = new SRDGrid(surround, "Early grid");
  // The title's layer lies in another area than the surround, so its check box has to follow the
  // generation layer and not the surround's own area.
  TYRNMapArea* drawn = map->FindAreaByIndex(map->NewArea(-1, -1));
  auto* titleLayer = new PlainLayer("Title shapes");
  drawn->AddLayer(titleLayer, 0, 1);
  title->SetGenerationLayer(titleLayer);
  Deliver();
  EXPECT_EQ(RowLabels(surroundRow), (std::vector<std::string>{"Grid", "Logo"}));
  AnnounceGenerated(surround, title);
  AnnounceGenerated(surround, early);
  Deliver();
  // The two grids come first in name order, then the logo, then the title, whichever was announced
  // first.
  EXPECT_EQ(RowLabels(surroundRow), (std::vector<std::string>{"Early grid", "Grid", "Logo", "Title"}));
  EXPECT_EQ(RowOf(adrift), nullptr);
  GenericItem* titleRow = RowOf(title);
  ASSERT_NE(titleRow, nullptr);
  EXPECT_EQ(titleRow->GetKind(), 51);
  EXPECT_TRUE(titleRow->IsChecked());
  titleLayer->SetDisplayable(0);
  Deliver();
  EXPECT_FALSE(titleRow->IsChecked()) << "hidden from elsewhere, still checked";
  // Checking goes the other way from the step before: there the layer changed the row, here the
  // row has to show the layer.
  titleRow->SetChecked(1, 1);
  Deliver();
  EXPECT_EQ(titleLayer->IsDisplayable(), 1);
  // A deleted element takes its row along.
  surround->GetNamedChild("Logo")->DestroyNow();
  Deliver();
  EXPECT_EQ(RowLabels(surroundRow), (std::vector<std::string>{"Early grid", "Grid", "Title"}));

  // The menus, with the commands there are.
  std::vector<TYRNAction*> made;
  // Most of these commands feed the surround's own menu, and the last two feed the menu of an
  // element's row. They are registered before either menu is built.
  for (const char* name : {"OpenSurroundWizard", "CreateDefaultNeatline", "CreateDefaultGrid",
                           "CreateDefaultNorthArrow", "ShowAllSurround", "HideAllSurround", "DeleteSurround",
                           "DeleteSurroundElement", "OpenSurroundElementProperties"})
    made.push_back(new TYRNAction(GetActionRegistry(), name, nullptr));
  surroundRow->BuildPopupMenu();
  WUXPopupItem* popup = surroundRow->GetPopupMenu();
  ASSERT_NE(popup, nullptr);
  EXPECT_STREQ(popup->GetName(), "TISurroundPopup");
  // Showing and hiding all are not in the top level: they sit in the TISurroundPopupItems submenu,
  // which is compared separately below.
  EXPECT_EQ(Names(popup), (std::vector<std::string>{"OpenSurroundWizardPI", "CreateSurroundElement", "SEPARATOR",
                                                    "TISurroundPopupItems", "SEPARATOR", "DeleteSurroundPI"}));
  auto* create = static_cast<WUXParent*>(popup->GetChildren().Find("CreateSurroundElement"));
  ASSERT_NE(create, nullptr);
  // A north arrow only where the installation has one.
  SRDQuickStyleManager* styles = GetTKVApp()->GetQuickStyleManager();
  std::vector<std::string> kinds = {"CreateDefaultNeatlinePI", "CreateDefaultGridPI"};
  if (styles && styles->HasNorthArrows()) kinds.push_back("CreateDefaultNorthArrowPI");
  EXPECT_EQ(Names(create), kinds);
  auto* items = static_cast<WUXParent*>(popup->GetChildren().Find("TISurroundPopupItems"));
  EXPECT_EQ(Names(items), (std::vector<std::string>{"ShowAllSurroundPI", "HideAllSurroundPI"}));

  titleRow->BuildPopupMenu();
  popup = titleRow->GetPopupMenu();
  ASSERT_NE(popup, nullptr);
  EXPECT_STREQ(popup->GetName(), "SRDObjectPopupMenu");
  EXPECT_EQ(Names(popup), (std::vector<std::string>{"Popup0", "SEPARATOR", "DeleteSurroundElementPI", "SEPARATOR",
                                                    "OpenSurroundElementPropertiesPI"}));
  // Renamed in place, the element takes the new name.
  titleRow->SetText("Heading", 0);
  titleRow->ActionWhenNameChanged();
  EXPECT_STREQ(title->GetNameRef(), "Heading");
  for (TYRNAction* action : made) action->DestroyNow();
}

TEST_F(MetaLayerRowsTest, TheClassMetaLayersMenuOffersTheToolsOfItsSessionsStep) {
  std::vector<TYRNAction*> made;
  for (const char* name : {"ClassDeletion", "EditPCT", "ROIEdit", "Spectralplot", "ImageMapper"})
    made.push_back(new TYRNAction(GetActionRegistry(), name, nullptr));
  // Static, so that the hook can use it without a capture. It is cleared first because its
  // contents would outlast a single run of the test.
  static std::vector<std::string> panels;
  panels.clear();
  // Only the panel hook is set and the rest stay zero. The struct is local to this test, so the
  // former hooks have to be put back before the test ends.
  TYRNClassificationHooks hooks{};
  hooks.classPanel = [](const char* command, TYRNObject*, TYRNObject*) { panels.push_back(command); };
  const TYRNClassificationHooks* former = TYRNSetClassificationHooks(&hooks);
  GenericItem* metaRow = RowOf(meta);
  ASSERT_NE(metaRow, nullptr);
  // Modes 0 and 3 share this list. What changes between those cases is which entries are greyed,
  // not which are there.
  const std::vector<std::string> classification = {"ClassDeletionPI", "RenamePI",    "SEPARATOR",
                                                   "ConfigPI",        "EditPCTPI",   "TrainingPI",
                                                   "ClassPI",         "UtilitiesPI", "PostClassPI"};
  // Training is open whenever the session is supervised, in mode 0 and in mode 3. The utilities
  // also need mode 0. Mode 6 swaps the whole menu for the region tools, where ROIEditPI is
  // expected twice.
  struct Case {
    int mode, supervised;
    std::vector<std::string> entries;
    bool training, utilities;
  } cases[] = {
      {0, 1, classification, true, true},
      {0, 0, classification, false, false},
      {3, 1, classification, true, false},
      {6,
       1,
       {"ClassDeletionPI", "RenamePI", "SEPARATOR", "ROIEditPI", "ROIEditCfgPI", "ROIEditPI", "ROIScPlot",
        "SpectralplotPI", "ImageMapperPI"},
       false,
       false},
  };
  for (const Case& c : cases) {
    meta->SetMetaLayerType(c.mode);
    meta->SetSupervised(c.supervised);
    metaRow->BuildPopupMenu();
    WUXPopupItem* popup = metaRow->GetPopupMenu();
    ASSERT_NE(popup, nullptr);
    EXPECT_STREQ(popup->GetName(), "MetalayerPopupMenu");
    EXPECT_EQ(Names(popup), c.entries) << "mode " << c.mode;
    // The mode 6 menu has none of the entries looked up below, so going on would use null
    // pointers.
    if (c.mode == 6) continue;
    EXPECT_EQ(popup->GetChildren().Find("TrainingPI")->IsSensitive() != 0, c.training) << "mode " << c.mode;
    WUXElement* utilities = popup->GetChildren().Find("UtilitiesPI");
    EXPECT_EQ(utilities->IsSensitive() != 0, c.utilities) << "mode " << c.mode;
    auto* tools = static_cast<WUXParent*>(utilities);
    EXPECT_EQ(Names(tools), (std::vector<std::string>{"SigSepPI", "PreviewMI"}));
    auto* preview = static_cast<WUXParent*>(tools->GetChildren().Find("PreviewMI"));
    // No session, no classes to preview.
    EXPECT_FALSE(preview->IsSensitive());
    EXPECT_EQ(Names(preview), (std::vector<std::string>{"MaxLikeMI", "MaxLikeNullMI", "ParallelMI", "ParallelMLCMI",
                                                        "MinDistMI", "TraininSiteMI"}));
  }
  // The analyses after a run open their panels on the meta layer.
  meta->SetMetaLayerType(2);
  metaRow->BuildPopupMenu();
  auto* post = static_cast<WUXParent*>(metaRow->GetPopupMenu()->GetChildren().Find("PostClassPI"));
  auto* analyses = post;
  EXPECT_EQ(Names(analyses),
            (std::vector<std::string>{"ClassAccuracyPI", "ClassAggregPI", "ClassEditPI", "ClassLabellingPI"}));
  // Two of the four analyses are chosen in turn. Each must call the hook with its entry's name
  // without "PI", in the order in which they were sent.
  for (const char* name : {"ClassAccuracyPI", "ClassLabellingPI"})
    analyses->GetChildren().Find(name)->SendEvent(new WUXSelectEvent);
  Deliver();
  EXPECT_EQ(panels, (std::vector<std::string>{"ClassAccuracy", "ClassLabelling"}));
  // The former hooks go back before the local struct they replace goes out of scope, and only then
  // are the commands destroyed.
  TYRNSetClassificationHooks(former);
  for (TYRNAction* action : made) action->DestroyNow();
}

}  // namespace

}  // namespace maplayertreeitems_test
