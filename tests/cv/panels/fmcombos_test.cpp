#include "cv/panels/fmcombos.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/vocabulary.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "dialoglog.h"
#include "guitestsupport.h"
#include "nativefile.h"
#include "programstart.h"
#include "projectfixture.h"
#include "testsupport.h"
#include "wux/display.h"

namespace fmcombos_test {

namespace {

std::vector<std::string> ListOf(YXTComboBox* box) {
  std::vector<std::string> names;
  for (char** n = box->GetList(); n && *n; ++n) names.emplace_back(*n);
  return names;
}

int CountOf(const std::vector<std::string>& names, const std::string& name) {
  return static_cast<int>(std::count(names.begin(), names.end(), name));
}

class FMCombosTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    DialogLog::texts.clear();
    former = WUXSetDialogShower(DialogLog::Show);
  }
  void TearDown() override {
    WUXSetDialogShower(former);
    ProjectFixture::TearDown();
  }
  std::string Native(const char* name, const std::vector<std::string>& layers = {"Roads"}) {
    const std::string path = dir.file(name);
    NativeFile(path, layers);
    return path;
  }
  WUXDialogShower former = nullptr;
  OwnDispatcher dispatcher;
  ProgramWidgets widgets;
};

}  // namespace

// Files opened one after the other reach every open file combo, and the
// burst of their queued notices is served by one listing.
TEST_F(FMCombosTest, ABurstOfOpensReachesEveryComboInOneRebuild) {
  auto* first = new YXTFMFileComboSelector(window, "First", "zyq");
  auto* second = new YXTFMFileComboSelector(window, "Second", "zyq");
  projectfixture::Deliver();
  const int before = first->GetRebuildCount();
  std::vector<std::string> paths;
  for (const char* name : {"a.zyq", "b.zyq", "c.zyq"}) {
    paths.push_back(Native(name));
    ASSERT_GE(Files()->OpenFile(paths.back().c_str(), "r+"), 0) << name;
  }
  EXPECT_EQ(first->GetRebuildCount(), before) << "the notices are queued";
  projectfixture::Deliver();
  for (YXTFMFileComboSelector* combo : {first, second}) {
    EXPECT_EQ(combo->GetOpenFiles(), paths);
    EXPECT_EQ(ListOf(combo), paths);
  }
  EXPECT_EQ(first->GetRebuildCount(), before + 1);
  // A close is a notice of the same kind.
  Files()->CloseFile(Files()->FindFileIdByName(paths[1].c_str()), 1);
  projectfixture::Deliver();
  EXPECT_EQ(first->GetOpenFiles(), (std::vector<std::string>{paths[0], paths[2]}));
  first->DestroyNow();
  second->DestroyNow();
}

// A style table is listed only by the style-table combo and a ".sym" file
// only by the symbol combo, whatever its format; a folder's name says
// nothing of the files in it.
TEST_F(FMCombosTest, StyleTablesAndSymbolFilesGoOnlyToTheirOwnCombos) {
  mkdir(dir.file("v.sym").c_str(), 0755);
  const std::string plain = Native("plain.zyq"), marks = Native("marks.Sym"), inFolder = Native("v.sym/inner.zyq");
  const std::string styles = dir.file("rivers.rst");
  styletabletest::WriteRiversStyleFile(styles);
  for (const std::string& path : {plain, marks, inFolder, styles})
    ASSERT_GE(Files()->OpenFile(path.c_str(), "r"), 0) << path;
  auto* files = new YXTFMFileComboSelector(window, "Files", "zyq");
  auto* rst = new YXTFMRSTFileComboSelector(window, "Styles", "rst");
  auto* sym = new YXTFMSymbolFileComboSelector(window, "Symbols", "sym");
  EXPECT_EQ(files->GetOpenFiles(), (std::vector<std::string>{plain, inFolder}));
  EXPECT_EQ(rst->GetOpenFiles(), std::vector<std::string>{styles});
  EXPECT_EQ(sym->GetOpenFiles(), std::vector<std::string>{marks});
  EXPECT_STREQ(files->GetClassName(), "YXTFileComboSelector");
  for (YXTFMFileComboSelector* combo :
       {files, static_cast<YXTFMFileComboSelector*>(rst), static_cast<YXTFMFileComboSelector*>(sym)})
    combo->DestroyNow();
}

// "New Layer" closes the list of a file's layers, once, and a typed name
// stays in the list when the file changes; the list of given names opens
// with it, once, and a file that cannot be written offers none and takes
// no name.
TEST_F(FMCombosTest, NewLayerIsLastOfFileLayersFirstOfGivenNamesAndAbsentForAProtectedFile) {
  const std::string roads = Native("roads.zyq", {"Roads", "Rivers"}), other = Native("other.zyq", {"Lakes"});
  const std::string newLayer = "New Layer";
  auto* layers = new YXTFMLayerComboSelector(window, "Layers", nullptr);
  layers->SetFileName(roads.c_str());
  layers->AddName("Mine", 0);
  layers->AddName(newLayer.c_str(), 0);
  std::vector<std::string> shown = ListOf(layers);
  ASSERT_GE(layers->GetFileLayers().size(), 2u);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), newLayer);
  EXPECT_EQ(CountOf(shown, newLayer), 1);
  EXPECT_EQ(CountOf(shown, "Mine"), 1);
  int vectors = 0;
  for (const std::string& layer : layers->GetFileLayers())
    if (layer.find("Roads") != std::string::npos || layer.find("Rivers") != std::string::npos)
      vectors += CountOf(shown, layer);
  EXPECT_EQ(vectors, 2);
  layers->SetFileName(other.c_str());
  shown = ListOf(layers);
  EXPECT_EQ(CountOf(shown, "Mine"), 1);
  EXPECT_EQ(shown.back(), newLayer);
  layers->DestroyNow();

  const int kinds[] = {116};
  auto* names = new YXTLayerComboSelector(window, "Names", kinds, 1);
  names->SetFileName(roads.c_str());
  names->SetList(0, wuxTokenString, "A|B", wuxEnd);
  EXPECT_EQ(ListOf(names), (std::vector<std::string>{newLayer, "A", "B"}));
  names->SetList(0, wuxTokenString, "New Layer|A", wuxEnd);
  EXPECT_EQ(ListOf(names), (std::vector<std::string>{newLayer, "A"}));
  EXPECT_EQ(names->Validate(nullptr, "A"), 1);
  ASSERT_EQ(chmod(roads.c_str(), 0444), 0);
  names->SetList(0, wuxTokenString, "A|B", wuxEnd);
  EXPECT_EQ(ListOf(names), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(names->IsFileWritable(), 0);
  for (const char* name : {"A", "C", "New Layer"}) EXPECT_EQ(names->Validate(nullptr, name), 0) << name;
  names->DestroyNow();
}

// The input layer chosen as output is refused with the same-layer message,
// not the format message; a layer of a kind not accepted gets the format
// message; a new name passes.
TEST_F(FMCombosTest, TheInputLayerAsOutputGivesTheSameLayerError) {
  const std::string roads = Native("roads.zyq", {"Roads", "Rivers"});
  auto* layers = new YXTFMLayerComboSelector(window, "Layers", nullptr);
  layers->SetFileName(roads.c_str());
  layers->SetLayerKind(4063348);
  ASSERT_GE(layers->GetFileLayers().size(), 2u);
  std::string road;
  for (const std::string& layer : layers->GetFileLayers())
    if (layer.find("Roads") != std::string::npos) road = layer;
  ASSERT_FALSE(road.empty());
  FMLayerInfo* entry = layers->FindLayerEntry(road.c_str());
  ASSERT_NE(entry, nullptr);
  layers->SetInputLayer(entry->GetLayer());
  EXPECT_EQ(layers->ValidateLayer(display.get(), road.c_str()), 0);
  EXPECT_EQ(DialogLog::texts, std::vector<std::string>{"The output layer can't be the\nsame as the input layer."});
  DialogLog::texts.clear();
  layers->SetLayerKind(2);
  EXPECT_EQ(layers->ValidateLayer(display.get(), road.c_str()), 0);
  EXPECT_EQ(DialogLog::texts, std::vector<std::string>{"The format is not supported."});
  DialogLog::texts.clear();
  EXPECT_EQ(layers->ValidateLayer(display.get(), "A new one"), 1);
  EXPECT_TRUE(DialogLog::texts.empty());
  layers->DestroyNow();
}

}  // namespace fmcombos_test
