// The overlay wizard: the pages each overlay kind walks, the input tree's
// offers, checks and refusals, and a spatial overlay run from its pages
// into a displayed output layer.
#include "cv/attrtables/overlaywizard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/nls.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "cv/attrtables/overlaytree.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/panels/compatselector.h"
#include "cv/panels/layerchooser.h"
#include "dialoglog.h"
#include "guitestsupport.h"
#include "projectfixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/window.h"

namespace overlaywizard_test {
namespace {

// A native file in the coordinate system with one layer per type, each
// holding one square from (x, y) of the side.
std::string WriteFile(const std::string& path, const char* geosys, const std::vector<unsigned>& types, double x = 0,
                      double side = 10) {
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 16, 16, 1, 1, "BAND");
  if (!fp) return "";
  ProjInfo_t projection;
  Geosys2ProjInfo(&projection, geosys, 0, 16, 1, -1);
  GDBProjectionIO(fp, 1, &projection);
  for (unsigned type : types) {
    GDBLayer_t* layer = GDBCreateLayer(fp, "Vector", ("Layer " + std::to_string(type)).c_str(), "");
    GDBSetLayerType(layer, type);
    GDBSetProjectionInfo(layer, &projection);
    GDBAddField(layer, "Name", GDB_FIELD_STRING, nullptr);
    const int id = GDBCreateShape(layer, -1);
    if (type == GDB_LTYPE_POINTS) {
      const GDBVertex point{x, x, 0};
      GDBSetVertices(layer, id, 1, &point);
      continue;
    }
    const GDBVertex square[5] = {{x, 0, 0}, {x + side, 0, 0}, {x + side, side, 0}, {x, side, 0}, {x, 0, 0}};
    GDBSetVertices(layer, id, 5, square);
  }
  GDBClose(fp);
  return path;
}

class OverlayWizardTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    InstallOverlayWizard();
    formerShower = WUXSetDialogShower(DialogLog::Show);
    DialogLog::texts.clear();
  }
  void TearDown() override {
    if (wizard) wizard->DestroyNow();
    WUXSetDialogShower(formerShower);
    ProjectFixture::TearDown();
  }
  OverlayWizard* Open(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) EXPECT_GE(Files()->OpenFile(path.c_str(), "r+"), 0) << path;
    wizard = new OverlayWizard(display.get(), nullptr);
    wizard->ShowCurrentPanel();
    wizard->GetPage(0)->Activate(0);
    return wizard;
  }
  OverlayWizardIntroduction* Intro() const { return static_cast<OverlayWizardIntroduction*>(wizard->GetPage(0)); }
  FileLayerT* Tree(int page) const {
    auto* input = static_cast<OverlayWizardInputLayer*>(wizard->GetPage(page));
    return dynamic_cast<FileLayerT*>(input->GetSelector()->GetTree());
  }
  // The titles of the file items, each followed by its layer items'.
  std::vector<std::string> Items(FileLayerT* tree) const {
    std::vector<std::string> items;
    YXTTreeItem* root = tree ? tree->GetRoot() : nullptr;
    for (int f = 0; root && f < root->GetCount(); ++f) {
      items.push_back(root->GetItem(f)->GetClassName() + std::string(" ") + Base(root->GetItem(f)->GetText()));
      for (int l = 0; l < root->GetItem(f)->GetCount(); ++l) items.push_back(root->GetItem(f)->GetItem(l)->GetText());
    }
    return items;
  }
  static std::string Base(const char* path) {
    const std::string p = path ? path : "";
    return p.substr(p.find_last_of('/') + 1);
  }
  std::string Title() const { return wizard->GetWindow()->GetText(); }
  int EntryCount() const {
    int n = 0;
    while (Files()->GetEntryAt(n)) ++n;
    return n;
  }

  ProgramWidgets widgets;
  WUXDialogShower formerShower = nullptr;
  OverlayWizard* wizard = nullptr;
};

TEST_F(OverlayWizardTest, EachOverlayKindWalksItsOwnPages) {
  Open({});
  EXPECT_EQ(Title(), "Overlay Wizard - Introduction");
  EXPECT_STREQ(Intro()->GetPictureName(), "spatial.bmp");
  // Statistical: the introduction leads to its inputs and back.
  Intro()->SetChoice(1);
  EXPECT_STREQ(Intro()->GetPictureName(), "statistical.bmp");
  wizard->Next();
  EXPECT_EQ(wizard->GetIndex(), 4);
  EXPECT_EQ(Title(), "Overlay Wizard - Statistical - Step 1 of 2 - Input Layers");
  EXPECT_FALSE(wizard->GetNextButton()->IsSensitive());
  EXPECT_FALSE(wizard->GetFinishButton()->IsSensitive());
  wizard->Back();
  EXPECT_EQ(wizard->GetIndex(), 0);
  EXPECT_TRUE(wizard->GetNextButton()->IsSensitive());
  // Suitability: 6, 7 and 8, Finish only on the last.
  Intro()->SetChoice(2);
  const struct {
    int index;
    const char* title;
    bool finish;
  } steps[] = {{6, "Overlay Wizard - Suitability - Step 1 of 3 - Input Layers", false},
               {7, "Overlay Wizard - Suitability - Step 2 of 3 - Suitability Weights", false},
               {8, "Overlay Wizard - Suitability - Step 3 of 3 - Output", true}};
  for (const auto& step : steps) {
    wizard->Next();
    EXPECT_EQ(wizard->GetIndex(), step.index);
    EXPECT_EQ(Title(), step.title);
    EXPECT_EQ(wizard->GetFinishButton()->IsSensitive() != 0, step.finish) << step.index;
  }
  wizard->Next();
  EXPECT_EQ(wizard->GetIndex(), 8) << "nothing after the branch's last page";
  wizard->Back();
  wizard->Back();
  wizard->Back();
  EXPECT_EQ(wizard->GetIndex(), 0);
  // Spatial: the input page waits for two checked layers.
  Intro()->SetChoice(0);
  wizard->Next();
  EXPECT_EQ(wizard->GetIndex(), 1);
  EXPECT_FALSE(wizard->GetNextButton()->IsSensitive());
}

TEST_F(OverlayWizardTest, LayerKindsComeFromTheTypeOrTheShapes) {
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, dir.file("kinds.zyq").c_str(), 16, 16, 1, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* stored = GDBCreateLayer(fp, "Vector", "stored", "");
  GDBSetLayerType(stored, GDB_LTYPE_WHOLE_POLYGONS);
  EXPECT_EQ(OverlayWizard::LayerKindOf(stored), GDB_LTYPE_WHOLE_POLYGONS);
  EXPECT_EQ(OverlayWizard::LayerKindOf(nullptr), 0);
  GDBLayer_t* mixed = GDBCreateLayer(fp, "Vector", "mixed", "");
  const GDBVertex point{1, 1, 0};
  const GDBVertex line[2] = {{0, 0, 0}, {5, 5, 0}};
  GDBLayer_t* points = GDBCreateLayer(fp, "Vector", "points", "");
  GDBSetVertices(points, GDBCreateShape(points, -1), 1, &point);
  EXPECT_EQ(OverlayWizard::LayerKindOf(points), GDB_LTYPE_POINTS);
  GDBSetVertices(mixed, GDBCreateShape(mixed, -1), 1, &point);
  GDBSetVertices(mixed, GDBCreateShape(mixed, -1), 2, line);
  EXPECT_EQ(OverlayWizard::LayerKindOf(mixed), 0);
  GDBClose(fp);
}

// The spatial page offers line and polygon layers only, a file with none
// is refused with a warning, layers in another coordinate system than the
// checked one are red and cannot be checked, and checking a file item
// checks all its layers.
TEST_F(OverlayWizardTest, TheSpatialInputTreeOffersAndRefusesLayers) {
  const std::string a = WriteFile(dir.file("a.zyq"), "UTM 11 N D000", {GDB_LTYPE_WHOLE_POLYGONS, GDB_LTYPE_POINTS});
  const std::string b = WriteFile(dir.file("b.zyq"), "UTM 11 N D000", {GDB_LTYPE_ARCS, GDB_LTYPE_TOPO_AREAS});
  const std::string points = WriteFile(dir.file("points.zyq"), "UTM 11 N D000", {GDB_LTYPE_POINTS});
  const std::string other = WriteFile(dir.file("other.zyq"), "UTM 12 N D000", {GDB_LTYPE_WHOLE_POLYGONS});
  Open({a, b, points, other});
  wizard->Next();
  FileLayerT* tree = Tree(1);
  ASSERT_NE(tree, nullptr);
  const std::vector<std::string> items = Items(tree);
  ASSERT_EQ(items.size(), 7u) << ::testing::PrintToString(items);
  EXPECT_EQ(items[0], "FileTI a.zyq");
  EXPECT_EQ(items[2], "FileTI b.zyq");
  EXPECT_EQ(items[5], "FileTI other.zyq");
  EXPECT_EQ(DialogLog::texts, std::vector<std::string>{}) << "the project's files are added without warnings";
  // Browsing to the points file warns and adds nothing.
  auto* page = static_cast<OverlayWizardInputLayer*>(wizard->GetPage(1));
  page->GetSelector()->AddFile(points.c_str());
  ASSERT_EQ(DialogLog::texts.size(), 1u);
  EXPECT_NE(DialogLog::texts[0].find("doesn't contain valid layer to be used in spatial overlay."), std::string::npos);
  EXPECT_EQ(Items(tree).size(), 7u);

  YXTTreeItem* root = tree->GetRoot();
  YXTTreeItem* fileA = root->GetItem(0);
  YXTTreeItem* fileB = root->GetItem(1);
  YXTTreeItem* fileOther = root->GetItem(2);
  fileA->GetItem(0)->SetChecked(1, 1);
  EXPECT_EQ(tree->CheckedLayerCount(), 1);
  EXPECT_FALSE(wizard->GetNextButton()->IsSensitive()) << "one layer is no overlay";
  // The other coordinate system is greyed.
  EXPECT_FALSE(fileOther->GetItem(0)->IsSensitive(1u));
  EXPECT_TRUE(fileB->GetItem(0)->IsSensitive(1u));
  fileOther->GetItem(0)->SetChecked(1, 1);
  EXPECT_FALSE(fileOther->GetItem(0)->IsChecked());
  // A file item checked with none of its layers checks them all.
  fileB->SetChecked(1, 1);
  EXPECT_TRUE(fileB->GetItem(0)->IsChecked());
  EXPECT_TRUE(fileB->GetItem(1)->IsChecked());
  EXPECT_EQ(tree->CheckedLayerCount(), 3);
  EXPECT_TRUE(wizard->GetNextButton()->IsSensitive());
  // One of its layers unchecked leaves the file item checked.
  fileB->GetItem(1)->SetChecked(0, 1);
  EXPECT_TRUE(fileB->IsChecked());
  fileB->SetChecked(0, 1);
  EXPECT_FALSE(fileB->GetItem(0)->IsChecked());
  EXPECT_EQ(tree->CheckedLayerCount(), 1);
  EXPECT_FALSE(wizard->GetNextButton()->IsSensitive());
  // With nothing checked every layer can be taken again.
  fileA->GetItem(0)->SetChecked(0, 1);
  EXPECT_TRUE(fileOther->GetItem(0)->IsSensitive(1u));
  EXPECT_FALSE(tree->HasReference());
}

// The tree's own menu: Browse... and Clear All, which unchecks every item
// and stops Next; the file and layer menus end with Properties..., which
// opens the file's and the layer's properties panels as a double click
// does.
TEST_F(OverlayWizardTest, TheTreeMenuClearsEveryCheckAndItemMenusOpenProperties) {
  const std::string a = WriteFile(dir.file("a.zyq"), "UTM 11 N D000", {GDB_LTYPE_WHOLE_POLYGONS});
  const std::string b = WriteFile(dir.file("b.zyq"), "UTM 11 N D000", {GDB_LTYPE_ARCS, GDB_LTYPE_TOPO_AREAS});
  Open({a, b});
  wizard->Next();
  FileLayerT* tree = Tree(1);
  ASSERT_NE(tree, nullptr);
  auto entries = [](WUXElement* menu) {
    std::vector<std::string> names;
    auto* parent = dynamic_cast<WUXParent*>(menu);
    for (int i = 0; parent && i < parent->GetChildren().GetCount(); ++i) {
      WUXElement* child = parent->GetChildren()[i];
      names.push_back(child->GetName() + std::string(child->GetText() && *child->GetText() ? " " : "") +
                      (child->GetText() ? child->GetText() : ""));
    }
    return names;
  };
  auto choose = [](WUXElement* menu, const char* entry) {
    WUXElement* chosen = menu ? dynamic_cast<WUXParent*>(menu)->GetChildren().Find(entry) : nullptr;
    ASSERT_NE(chosen, nullptr) << entry;
    chosen->SendEvent(new WUXSelectEvent(chosen));
    projectfixture::Deliver();
  };
  // A menu is made in the tree's window under its name.
  auto popup = [&](const char* name) { return tree->GetWindow()->GetChildren().Find(name); };
  tree->BuildPopupMenu();
  ASSERT_NE(popup("FileLayerTPM"), nullptr);
  const std::vector<std::string> menu = entries(popup("FileLayerTPM"));
  ASSERT_EQ(menu.size(), 3u) << ::testing::PrintToString(menu);
  EXPECT_EQ(menu[0], "AddFileToProject Browse...");
  EXPECT_EQ(menu[2], "UncheckFileinTreeList Clear All");

  YXTTreeItem* fileA = tree->GetRoot()->GetItem(0);
  YXTTreeItem* fileB = tree->GetRoot()->GetItem(1);
  fileA->SetChecked(1, 1);
  fileB->SetChecked(1, 1);
  ASSERT_EQ(tree->CheckedLayerCount(), 3);
  ASSERT_TRUE(wizard->GetNextButton()->IsSensitive());
  choose(popup("FileLayerTPM"), "UncheckFileinTreeList");
  EXPECT_EQ(tree->CheckedLayerCount(), 0);
  EXPECT_FALSE(fileA->IsChecked());
  EXPECT_FALSE(fileB->IsChecked());
  EXPECT_FALSE(wizard->GetNextButton()->IsSensitive());
  EXPECT_FALSE(tree->HasReference());
  EXPECT_TRUE(fileB->GetItem(0)->IsSensitive(1u)) << "every layer can be taken again";

  auto* fileItem = dynamic_cast<FileTI*>(fileA);
  auto* layerItem = dynamic_cast<LayerTI*>(fileB->GetItem(1));
  ASSERT_TRUE(fileItem && layerItem);
  TYRNObject* file = fileItem->GetEntry()->GetTYRNFile();
  TYRNObject* layer = layerItem->FindLayer()->GetLayer();
  ASSERT_TRUE(file && layer);
  fileItem->BuildPopupMenu();
  ASSERT_NE(popup("FileTIPM"), nullptr);
  EXPECT_EQ(entries(popup("FileTIPM")).back(), "Properties Properties...");
  choose(popup("FileTIPM"), "Properties");
  EXPECT_NE(file->GetNamedChild("Properties"), nullptr) << "the file's panel";
  layerItem->ActionWhenDoubleClicked();
  projectfixture::Deliver();
  EXPECT_NE(layer->GetNamedChild("Properties"), nullptr) << "the layer's panel";
  layerItem->BuildPopupMenu();
  ASSERT_NE(popup("LayerTIPM"), nullptr);
  EXPECT_EQ(entries(popup("LayerTIPM")).back(), "Properties Properties...");
}

// Two overlapping polygon layers checked, through the attribute page to a
// displayed whole-polygon output: the overlay runs and the wizard may
// close.
TEST_F(OverlayWizardTest, ASpatialOverlayRunsIntoTheDisplayedOutput) {
  const std::string a = WriteFile(dir.file("a.zyq"), "UTM 11 N D000", {GDB_LTYPE_WHOLE_POLYGONS}, 0);
  const std::string b = WriteFile(dir.file("b.zyq"), "UTM 11 N D000", {GDB_LTYPE_WHOLE_POLYGONS}, 5);
  Open({a, b});
  wizard->Next();
  FileLayerT* tree = Tree(1);
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->GetRoot()->GetCount(), 2);
  tree->GetRoot()->GetItem(0)->GetItem(0)->SetChecked(1, 1);
  tree->GetRoot()->GetItem(1)->GetItem(0)->SetChecked(1, 1);
  ASSERT_TRUE(wizard->GetNextButton()->IsSensitive());
  wizard->Next();
  EXPECT_EQ(wizard->GetIndex(), 2);
  ASSERT_EQ(wizard->GetInputList().size(), 2u);
  wizard->Next();
  ASSERT_EQ(wizard->GetIndex(), 3);
  EXPECT_TRUE(wizard->GetFinishButton()->IsSensitive());
  auto* output = static_cast<OverlayWizardOutput*>(wizard->GetPage(3));
  ASSERT_EQ(output->GetChooser()->GetOutputType(), 0) << "the output is displayed by default";
  const int before = EntryCount();
  ASSERT_EQ(wizard->CanFinish(), 1) << ::testing::PrintToString(DialogLog::texts);
  EXPECT_GT(EntryCount(), before) << "the displayed output is a file of its own";
  EXPECT_TRUE(wizard->GetInputList().empty());
  // Union (the default) of squares 0-10 and 5-15: the part of each alone
  // and their common part.
  const LayerDef result = output->GetChooser()->GetLayerDef(0);
  GDBLayer_t* layer = result.GetGDBLayer();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(GDBGetNumShapes(layer), 3);
}

}  // namespace
}  // namespace overlaywizard_test
