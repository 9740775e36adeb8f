#include "cv/panels/layerchooser.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/vocabulary.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewercommands.h"
#include "guitestsupport.h"
#include "nativefile.h"
#include "programstart.h"
#include "projectfixture.h"
#include "shapefilefixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"

namespace layerchooser_test {

namespace {

const int kVector = 116;

// The descriptions of the vector layers a reader of its own finds in the file.
std::vector<std::string> LayersOnDisk(const std::string& path) {
  std::vector<std::string> found;
  FILE* fp = GDBOpen(path.c_str(), "r");
  if (!fp) return found;
  for (int segment = 1; segment < 64; ++segment)
    if (GDBLayer_t* layer = GDBGetLayer(fp, segment))
      found.push_back(layer->pszDescription ? layer->pszDescription : "");
  GDBClose(fp);
  return found;
}

class LayerChooserTest : public projectfixture::ProjectFixture {
 protected:
  LayerChooser* Chooser(int outputMode) {
    return new LayerChooser(window, "Chooser", kVector, outputMode, WUXResList(wuxKeyFromList, wuxEnd));
  }
  // The fixture's deliveries need a dispatcher, also after a case that
  // ended its own.
  OwnDispatcher dispatcher;
  ProgramWidgets widgets;
};

// Style, ground-control and symbol files are never offered, in any letter
// case, while a file inside a folder whose name has such an ending is;
// "(Active Layer)" is not offered without an active layer.
TEST_F(LayerChooserTest, StyleFilesAreNeverListedAndNoActiveLayerWithoutOne) {
  mkdir(dir.file("v.sym").c_str(), 0755);
  const std::vector<std::string> names = {"a.rst", "b.GTD", "c.Sym", "v.sym/plain.zyq", "d.zyq"};
  for (const std::string& n : names) {
    NativeFile(dir.file(n), {"Roads"});
    ASSERT_GE(Files()->OpenFile(dir.file(n).c_str(), "r+"), 0) << n;
  }
  for (int output = 0; output <= 1; ++output) {
    LayerChooser* chooser = Chooser(output);
    EXPECT_EQ(chooser->GetFileList(), (std::vector<std::string>{dir.file("v.sym/plain.zyq"), dir.file("d.zyq")}))
        << "output mode " << output;
    chooser->DestroyNow();
  }
}

// A missing file: in input mode the layer box says so; in output mode it
// is left empty and sensitive, and the output layer creates the file.
TEST_F(LayerChooserTest, AMissingFileIsSaidInInputModeAndCreatedInOutputMode) {
  const std::string path = dir.file("new out.zyq");
  LayerChooser* input = Chooser(0);
  input->SetFileName(path.c_str());
  EXPECT_STREQ(input->GetLayerBox()->GetText(), "File does not exist");
  EXPECT_FALSE(input->GetLayerBox()->IsSensitive());
  EXPECT_EQ(input->GetGDBLayer(), nullptr);
  input->DestroyNow();

  LayerChooser* output = Chooser(1);
  // Display first: the boxes and "Display saved results" wait for Save.
  EXPECT_FALSE(output->GetFileBox()->IsSensitive());
  EXPECT_FALSE(output->GetLoadResultBox()->IsSensitive());
  EXPECT_TRUE(output->GetLoadResultBox()->GetPressed());
  output->GetOutputTypeMenu()->SetSelection(1, 1, 0);
  EXPECT_TRUE(output->GetFileBox()->IsSensitive());
  EXPECT_TRUE(output->GetLoadResultBox()->IsSensitive());
  EXPECT_EQ(output->GetDisplayResults(), 1) << "the box is pressed";
  output->SetFileName(path.c_str());
  EXPECT_TRUE(output->GetLayerBox()->IsSensitive());
  EXPECT_TRUE(output->IsNewFile());
  EXPECT_STREQ(output->GetLayerBox()->GetText(), "New Layer");
  ASSERT_TRUE(output->CreateOutputLayer(0, 0, 0, 1, 0));
  ASSERT_NE(output->GetGDBLayer(), nullptr);
  const LayerDef def = output->GetLayerDef(0);
  EXPECT_EQ(def.GetType(), kVector);
  EXPECT_NE(def.GetFILEPtr(), nullptr);
  output->DestroyNow();
  project->DestroyNow();
  project = styletabletest::gCurrent = new TYRNProject(GetTKVApp(), "<unnamed project>");
  EXPECT_EQ(LayersOnDisk(path), std::vector<std::string>{"New Layer"});
}

TEST_F(LayerChooserTest, TheNextNewLayerTakesTheSmallestFreeNumber) {
  struct Case {
    std::vector<std::string> layers;
    const char* next;
  };
  const Case cases[] = {
      {{"Roads"}, "New Layer"},
      {{"New Layer", "New Layer(3)"}, "New Layer(2)"},
      {{"new layer", "New Layer(2)"}, "New Layer(3)"},
      {{"New Layer(2)"}, "New Layer"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = dir.file("layers" + std::to_string(n++) + ".zyq");
    NativeFile(path, c.layers);
    ASSERT_GE(Files()->OpenFile(path.c_str(), "r+"), 0);
    LayerChooser* chooser = Chooser(1);
    EXPECT_EQ(chooser->NewLayerName(path.c_str()), c.next) << path;
    chooser->DestroyNow();
  }
}

// A file the project has open read-only cannot take an output.
TEST_F(LayerChooserTest, AReadOnlyFileInOutputModeIsRefused) {
  const std::string path = dir.file("read only.zyq");
  NativeFile(path, {"Roads"});
  ASSERT_GE(Files()->OpenFile(path.c_str(), "r"), 0);
  LayerChooser* chooser = Chooser(1);
  chooser->GetOutputTypeMenu()->SetSelection(1, 1, 0);
  chooser->SetFileName(path.c_str());
  EXPECT_STREQ(chooser->GetLayerBox()->GetText(), "Unable to write to specified file");
  EXPECT_FALSE(chooser->GetLayerBox()->IsSensitive());
  EXPECT_EQ(chooser->GetGDBLayer(), nullptr);
  chooser->DestroyNow();
}

// Display: no file or layer name, results displayed, and the temporary
// layer made when it is first asked for.
TEST_F(LayerChooserTest, DisplayMakesTheTemporaryLayerWhenThereIsNone) {
  LayerChooser* chooser = Chooser(1);
  EXPECT_EQ(chooser->GetOutputType(), 0);
  EXPECT_STREQ(chooser->GetFileName(), "");
  EXPECT_STREQ(chooser->GetLayerName(), "");
  EXPECT_EQ(chooser->GetDisplayResults(), 1);
  EXPECT_EQ(chooser->GetGDBLayer(), nullptr);
  const LayerDef vector = chooser->GetLayerDef(0);
  EXPECT_EQ(vector.GetType(), kVector);
  ASSERT_NE(chooser->GetGDBLayer(), nullptr);
  EXPECT_STREQ(chooser->GetGDBLayer()->pszDescription, "Temporary Vector Layer");
  const LayerDef raster = chooser->GetLayerDef(1);
  ASSERT_NE(raster.GetFILEPtr(), nullptr);
  EXPECT_EQ(raster.GetType(), 2);
  int w = 0, h = 0, c = 0;
  GDBSizeInfo(raster.GetFILEPtr(), &w, &h, &c);
  EXPECT_EQ(w, 512);
  EXPECT_EQ(h, 512);
  EXPECT_EQ(chooser->TemporaryLayerName("Temporary Vector Layer"), "Temporary Vector Layer(2)");
  chooser->DestroyNow();
}

// Saving into a file of that name that the project does not have open
// asks first; No keeps the user's file as it was.
TEST_F(LayerChooserTest, AnUnregisteredFileOnDiskIsOnlyReplacedOnYes) {
  const std::string path = dir.file("mine.zyq");
  NativeFile(path, {"Mine"});
  const std::string before = ReadFile(path);
  LayerChooser* chooser = Chooser(1);
  chooser->GetOutputTypeMenu()->SetSelection(1, 1, 0);
  chooser->GetFileBox()->SetText(path.c_str(), 0);
  WUXDisplay::PushResponse(2);
  EXPECT_FALSE(chooser->CreateOutputLayer(0, 0, 0, 1, 0));
  EXPECT_EQ(ReadFile(path), before);
  chooser->DestroyNow();
}

// In the started program with a vector layer active: input choosers offer
// "(Active Layer)" first and choose its layer; output choosers never offer it.
TEST(LayerChooserInTheWorkbench, TheActiveLayerIsOfferedOnlyForInput) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    TYRNProject* project = GetTKVApp()->GetProject(0);
    TYRNMap* map = ViewerCurrentMap();
    ASSERT_NE(map, nullptr);
    std::vector<int> segments;
    const std::string shapes =
        shapefilefixture::WriteShapeFile(dir, "shapes.zyq", {{shapefilefixture::Square(0)}}, &segments);
    TYRNMapVectorLayer* layer = shapefilefixture::ShowLayer(project, map, map->GetCurrentArea(), shapes, segments[0]);
    project->SetActiveObject(layer);
    ASSERT_EQ(project->GetActiveObject("MapActiveLayer"), layer);
    auto* window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "ChooserW", wuxEnd);
    auto* input = new LayerChooser(window, "In", kVector, 0, WUXResList(wuxKeyFromList, wuxEnd));
    const std::vector<std::string> offered = input->GetFileList();
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered[0], "(Active Layer)");
    EXPECT_EQ(input->GetGDBLayer(), layer->GetGDBLayer()) << "the first entry is chosen";
    EXPECT_TRUE(input->IsActiveLayer());
    auto* output = new LayerChooser(window, "Out", kVector, 1, WUXResList(wuxKeyFromList, wuxEnd));
    for (const std::string& name : output->GetFileList()) EXPECT_NE(name, "(Active Layer)");
    window->DestroyNow();
  });
}

}  // namespace

}  // namespace layerchooser_test
