#include "cv/layout/srdlogo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/low/imperror.h"
#include "cv/layout/srdquickstylelist.h"
#include "layouttestfixture.h"
#include "postedmessages.h"
#include "testsupport.h"

namespace srdlogo_test {
namespace {

using layouttest::LayoutApp;

using layouttest::WriteRaster;

// The sheet's area 148 x 210 mm (A5 upright) at 1:1000.
void MakeAreaA5(LayoutApp& app) {
  app.map->SetPaperSize(0, 0, 300, 300);
  app.area->SetPaperExtents(20, 30, 168, 240);
}

SRDLogo* AddLogo(LayoutApp& app, const char* file) {
  auto* logo = new SRDLogo(app.surround, "Logo", nullptr, nullptr, 0, 0, 2, 0, 1, 1, 1, 4, file);
  app.surround->AddSurroundElement(logo);
  return logo;
}

TEST(SRDLogo, TheResolutionFollowsTheSheetAndSizesTheLogo) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    MakeAreaA5(app);
    double w = 0, h = 0;
    app.area->GetPaperSize(&w, &h);
    ASSERT_NEAR(std::fabs(h), 210, 1e-6);
    const std::string file = app.dir.file("crest.zyq");
    WriteRaster(file, 300, 150);
    SRDLogo* logo = AddLogo(app, file.c_str());
    EXPECT_EQ(logo->GetLogoFile(), file);
    EXPECT_EQ(logo->GetImageWidth(), 300);
    EXPECT_EQ(logo->GetImageHeight(), 150);
    // 210 / 25.4 / 7 = 1.18 inch at most: 300 / 300 = 1 inch.
    EXPECT_EQ(logo->GetDefaultDPI(), 300);
    EXPECT_EQ(logo->GetDPI(), 300);
    EXPECT_NEAR(logo->GetLogoWidth(), 25.4, 1e-9);
    EXPECT_NEAR(logo->GetLogoHeight(), 12.7, 1e-9);
    logo->SetLogoWidth(0);
    EXPECT_NEAR(logo->GetLogoWidth(), 25.4, 1e-9) << "a width of 0 is ignored";

    // Generated, the image covers the logo's size at its anchor: the
    // master's top right (the area's, 168 x 240).
    ASSERT_EQ(logo->Generate(1), 1);
    ASSERT_NE(logo->GetGenerationLayer(), nullptr);
    const ANCRect paper = layouttest::ShapesOnPaper(logo);
    EXPECT_NEAR(paper.x1 - paper.x0, 25.4, 1e-6);
    EXPECT_NEAR(paper.y1 - paper.y0, 12.7, 1e-6);
    EXPECT_NEAR(paper.x0, 168, 1e-6);
    EXPECT_NEAR(paper.y1, 240, 1e-6);

    // Scaled on the sheet, the logo's resolution follows.
    logo->GetGenerationArea()->SetScale(logo->GetGenerationArea()->GetScale() * 2);
    Pump();
    EXPECT_NEAR(logo->GetDPI(), 600, 1e-6);

    // A tree of an older release keeps the size and reads the placement.
    PTNSubTree old("InstanceInfo");
    old.AddChild(new PTNDouble("LogoWidth", 99));
    old.AddChild(new PTNDouble("X_Offset", 4));
    ASSERT_EQ(logo->CommonDeserialize(&old), 1);
    EXPECT_NEAR(logo->GetLogoWidth(), 25.4, 1e-9);
    EXPECT_EQ(logo->GetOffsetX(), 4);
    EXPECT_EQ(logo->GetVersion(), 30);
    PTNSubTree current("InstanceInfo");
    current.AddChild(new PTNInteger("Version", 31));
    current.AddChild(new PTNDouble("DPI", 150));
    current.AddChild(new PTNDouble("LogoWidth", 0));
    current.AddChild(new PTNDouble("LogoHeight", 30));
    ASSERT_EQ(logo->CommonDeserialize(&current), 1);
    EXPECT_EQ(logo->GetDPI(), 150);
    EXPECT_NEAR(logo->GetLogoWidth(), 25.4, 1e-9) << "a stored width of 0 is ignored too";
    EXPECT_EQ(logo->GetLogoHeight(), 30);
    EXPECT_EQ(logo->GetVersion(), 31);
  });
}

TEST(SRDLogo, AMissingFileLeavesTheLogoUnloadedAndWithoutLayer) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    styletabletest::gCurrent->SetName(app.dir.file("sheet.prj").c_str());
    // No file, and no default file in the installation either.
    SRDLogo* logo = AddLogo(app, app.dir.file("gone.zyq").c_str());
    EXPECT_EQ(logo->GetLogoFile(), "");
    EXPECT_EQ(logo->GetImageWidth(), 0);
    EXPECT_EQ(logo->Generate(1), 0);
    EXPECT_EQ(logo->GetGenerationLayer(), nullptr);

    // A stored logo whose file went away is not loaded, and says so.
    PTNSubTree tree("InstanceInfo");
    tree.AddChild(new PTNString("LogoFile", "gone.zyq"));
    EXPECT_EQ(logo->SRDSurroundDeserialize(&tree), 0);
    const std::vector<std::string> posted = PostedTexts();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0],
              "The file needed for the Logo named 'Logo' could not be found.\nThe Logo will not be loaded.\n");

    // The default file stands in for a missing one.
    WriteRaster(app.dir.file("etc/tkv.lgo"), 40, 20);
    logo->SetLogoFile(app.dir.file("also-gone.zyq").c_str());
    EXPECT_EQ(logo->GetLogoFile(), app.dir.file("etc/tkv.lgo"));
    EXPECT_EQ(logo->GetImageWidth(), 40);

    // A file beside the project is stored by its relative name and found
    // by it.
    WriteRaster(app.dir.file("crest.zyq"), 30, 30);
    logo->SetLogoFile(app.dir.file("crest.zyq").c_str());
    PTNSubTree written("InstanceInfo");
    logo->SRDSurroundSerialize(&written);
    EXPECT_STREQ(written.GetChildAsString("LogoFile"), "crest.zyq");
    logo->SetLogoWidth(30);
    ASSERT_EQ(logo->Generate(1), 1);
    std::unique_ptr<PTNSubTree> sheet(app.surround->SerializeTree());
    logo->GetGenerationLayer()->SetGeneratingElement(nullptr);
    logo->ForgetGenerationLayer();
    logo->ForgetGenerationArea();
    app.area->DestroySurround();
    Pump();
    ASSERT_EQ(app.area->RestoreSurround(sheet.get()), 1);
    Pump();
    auto* again = dynamic_cast<SRDSurround*>(app.area->GetSurround());
    auto* back = dynamic_cast<SRDLogo*>(again->GetNamedChild("Logo"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetLogoFile(), app.dir.file("crest.zyq"));
    EXPECT_EQ(back->GetImageWidth(), 30);
    EXPECT_EQ(back->GetLogoWidth(), 30);
    ASSERT_EQ(back->Regenerate(1), 1);
    EXPECT_NEAR(layouttest::ShapesOnPaper(back).x1 - layouttest::ShapesOnPaper(back).x0, 30, 1e-6);
  });
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The quick style keeps a copy of the image in the quick style directory
// and deletes only that copy; a live logo made from it keeps a copy of its
// own beside the project.
TEST(SRDLogo, AQuickStyleKeepsItsOwnCopyOfTheImage) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    styletabletest::gCurrent->SetName(app.dir.file("sheet.prj").c_str());
    const std::string dir = app.dir.file("qkstyles");
    mkdir(dir.c_str(), 0755);
    SetQuickStyleDirectory(dir.c_str());
    const std::string original = app.dir.file("crest.zyq");
    WriteRaster(original, 60, 30);
    SRDLogo* source = AddLogo(app, original.c_str());
    source->SetLogoWidth(40);
    auto* list = new SRDLogoQSTList(nullptr, "@@Logo");
    ASSERT_EQ(list->CreateQuickStyle(source), 1);
    const std::string copy = dir + "/qst_lg.lgo";
    EXPECT_TRUE(Exists(copy));
    list->DestroyNow();

    SRDQuickStyleList* read =
        SRDQuickStyleList::ReadQuickStyleFile((dir + "/logo.qst").c_str(), "SRDLogoQSTList", nullptr);
    ASSERT_NE(read, nullptr);
    SRDQuickStyle* style = read->GetDefaultQuickStyle(1);
    ASSERT_NE(style, nullptr);
    auto* stored = dynamic_cast<SRDLogo*>(style->GetElement());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetLogoFile(), copy);
    EXPECT_EQ(stored->GetLogoWidth(), 40);

    SRDLogo* live = AddLogo(app, nullptr);
    live->SetFromQuickStyle(style);
    EXPECT_EQ(live->GetLogoWidth(), 40);
    EXPECT_EQ(live->GetImageWidth(), 60);
    EXPECT_NE(live->GetLogoFile(), copy);
    EXPECT_EQ(live->GetLogoFile(), app.dir.file("logo.lgo")) << "beside the project";

    ASSERT_EQ(read->Delete(style->GetNameString().c_str()), 1);
    EXPECT_FALSE(Exists(copy));
    EXPECT_TRUE(Exists(original)) << "the user's file stays";
    EXPECT_TRUE(Exists(live->GetLogoFile()));
    ASSERT_EQ(live->Generate(1), 1);
    read->DestroyNow();

    // A stored quick style whose copy is gone is not loaded.
    PTNSubTree tree("InstanceInfo");
    tree.AddChild(new PTNString("LogoFile", "qst_lg.lgo"));
    tree.AddChild(new PTNInteger("Deletable", 1));
    auto* empty = new QSTLogo(nullptr, "Gone");
    EXPECT_EQ(IMPTrap([&] { EXPECT_EQ(empty->Deserialize(&tree), 0); }), 1);
    empty->DestroyNow();
  });
}

}  // namespace
}  // namespace srdlogo_test
