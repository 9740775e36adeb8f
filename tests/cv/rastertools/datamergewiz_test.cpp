// The merge wizard's pages in the program without a screen: the setup
// page's answers to a new and an existing output name, to a change of
// format and to a non-integral size, and the input list that takes a file
// once.
#include "cv/rastertools/datamergewiz.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/project.h"
#include "mergeinputs.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/element.h"
#include "wux/list.h"
#include "wux/yxt/yxttree.h"

namespace datamergewiz_test {

namespace {

using namespace mergeinputs;

std::string Text(TYRNMergeSetupPanel* page, const char* field) {
  WUXElement* e = page->GetField(field);
  return e && e->GetText() ? e->GetText() : "";
}

TEST(DataMergeWizardPages, SetupAnswersAndTheInputListTakesAFileOnce) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(*dir, 16, 16, 1), nullptr);
    double demX = 0, demY = 0;
    ASSERT_TRUE(DemCorner(&demX, &demY));
    {
      FILE* image = MakeNative(dir->file("image.zyq"), 40, 40, 3, 0, "UTM 11 E000", 400000, 5000000, 30, -30);
      GDBClose(image);
      FILE* dem = MakeNative(dir->file("dem.zyq"), 20, 20, 0, 1, "LONG/LAT E000", demX, demY, 0.0002, -0.0002);
      GDBClose(dem);
    }
    TYRNProject* project = TYRNGetCurrentProject();
    ASSERT_NE(project, nullptr);
    FMFileManager* files = project->GetFileManager();
    const int imageId = files->OpenFile(dir->file("image.zyq").c_str(), "r");
    ASSERT_GT(files->OpenFile(dir->file("dem.zyq").c_str(), "r"), 0);
    TYRNDataMergeWiz* wizard = OpenDataMergeWizard(project, nullptr);
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(OpenDataMergeWizard(project, nullptr), wizard) << "one wizard a project";

    // A file already listed is not listed again.
    TYRNMergeInputPanel* input = wizard->GetInputPanel();
    const int listed = input->GetRoot()->GetCount();
    EXPECT_GE(listed, 2);
    EXPECT_EQ(input->AddFile(files->FindById(imageId)), 0);
    EXPECT_EQ(input->GetRoot()->GetCount(), listed);

    TYRNMergeSetupPanel* setup = wizard->GetSetupPanel();
    // A new name opens the georeferencing; a change of format gives the
    // name the format's short code.
    setup->GetField("OutFileCB")->SetText(dir->file("out.zyq").c_str(), 1);
    EXPECT_EQ(setup->GetGeorefArea()->IsSensitive(), 1);
    EXPECT_EQ(Text(setup, "PixelCountL"), "1");
    int other = -1;
    for (int f = 0; f < GDB_MAX_FORMATS && other < 0; ++f) {
      const GDBInfo_s* info = f == GDB_FORMAT_NATIVE ? nullptr : GDBGetFormatInfo(f);
      if (info && info->Create && !info->Caps.NoCreateList && std::string(info->ShortName) == "PIX") other = f;
    }
    if (other < 0)
      for (int f = 0; f < GDB_MAX_FORMATS && other < 0; ++f) {
        const GDBInfo_s* info = f == GDB_FORMAT_NATIVE ? nullptr : GDBGetFormatInfo(f);
        if (info && info->Create && !info->Caps.NoCreateList && info->ShortName[0]) other = f;
      }
    ASSERT_GE(other, 0);
    setup->SetFormat(other);
    std::string code = GDBGetFormatInfo(other)->ShortName;
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(setup->GetOutputName(), dir->file("out." + code));
    setup->SetFormat(GDB_FORMAT_NATIVE);
    EXPECT_EQ(setup->GetOutputName(), dir->file("out.zyq"));

    // An existing output fills the size and pixel size and keeps its own
    // georeferencing.
    setup->GetField("OutFileCB")->SetText(dir->file("image.zyq").c_str(), 1);
    EXPECT_EQ(Text(setup, "PixelCountL"), "40");
    EXPECT_EQ(Text(setup, "SizeYL"), "40");
    EXPECT_EQ(Text(setup, "XPxSizeTF"), "30.000000");
    EXPECT_EQ(setup->GetGeorefArea()->IsSensitive(), 0);

    // Extents 0 to 100 at 0.3, "Change Resolution": 333 pixels of
    // 0.3003003.
    setup->GetField("OutFileCB")->SetText(dir->file("new.zyq").c_str(), 1);
    TYRNMergeSetupPanel::SetSizeAnswer(0);
    setup->ClearSizeQuestion();
    setup->GetField("ULXTF")->SetText("0", 0);
    setup->GetField("LRXTF")->SetText("100", 0);
    setup->GetField("ULYTF")->SetText("100", 0);
    setup->GetField("LRYTF")->SetText("0", 0);
    setup->GetField("YPxSizeTF")->SetText("0.5", 0);
    setup->GetField("XPxSizeTF")->SetText("0.3", 1);
    EXPECT_EQ(Text(setup, "PixelCountL"), "333");
    EXPECT_EQ(Text(setup, "SizeYL"), "200");
    EXPECT_EQ(Text(setup, "XPxSizeTF"), "0.3003003");
    TYRNMergeSetupPanel::SetSizeAnswer(-1);
    wizard->Destroy();
  });
}

}  // namespace

}  // namespace datamergewiz_test
