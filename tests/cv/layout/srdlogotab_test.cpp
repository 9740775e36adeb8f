// The logo tab opened from the element's factory: the preview's fit, size
// and resolution kept consistent, the file choice and its errors, and what
// Apply writes into the logo.
#include "cv/layout/srdlogotab.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/low/nls.h"
#include "cv/layout/srdfactories.h"
#include "cv/layout/srdlogo.h"
#include "layouttestfixture.h"
#include "postedmessages.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/list.h"

namespace srdlogotab_test {
namespace {

using layouttest::LayoutApp;

using layouttest::WriteRaster;

SRDLogoTab* Open(SRDObject* element) {
  auto* factory = dynamic_cast<FCTRYSurroundElement*>(element->GetFactory());
  if (!factory) return nullptr;
  auto* tab = dynamic_cast<SRDLogoTab*>(factory->CreatePropertiesPanel(nullptr, 0));
  if (tab) tab->Popup();
  return tab;
}

double Number(WUXElement* field) { return std::atof(field->GetText()); }

TEST(SRDLogoTab, PreviewSizeAndResolutionFollowEachOther) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    const std::string wide = app.dir.file("wide.zyq");
    WriteRaster(wide, 400, 200);
    auto* logo = new SRDLogo(app.surround, "Logo", nullptr, nullptr, 0, 0, 2, 0, 1, 1, 1, 4, wide.c_str());
    app.surround->AddSurroundElement(logo);
    SRDLogoTab* tab = Open(logo);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->GetPath(), wide);
    EXPECT_STREQ(tab->GetPixelLabel(0)->GetText(), "400");
    EXPECT_STREQ(tab->GetPixelLabel(1)->GetText(), "200");
    // A 400 x 200 image previews as 200 x 100, 50 pixels from the top.
    EXPECT_EQ(tab->GetPreviewWidth(), 200);
    EXPECT_EQ(tab->GetPreviewHeight(), 100);
    EXPECT_EQ(tab->GetPreviewX(), 0);
    EXPECT_EQ(tab->GetPreviewY(), 50);

    // 400 pixels at 200 dpi: 2 inches, 50.8 mm once the unit changes.
    tab->SetUnits(NLSLookup("@@Inches"));
    tab->GetDPIField()->SetText("200", 1);
    EXPECT_DOUBLE_EQ(Number(tab->GetWidthField()), 2.0);
    EXPECT_DOUBLE_EQ(Number(tab->GetHeightField()), 1.0);
    tab->SetUnits(NLSLookup("@@Millimeters"));
    EXPECT_DOUBLE_EQ(Number(tab->GetWidthField()), 50.8);
    // A width typed sets the resolution, and the height follows.
    tab->GetWidthField()->SetText("101.6", 1);
    EXPECT_NEAR(tab->GetResolution(), 100.0, 1e-6);
    EXPECT_DOUBLE_EQ(Number(tab->GetHeightField()), 50.8);
    // A width of 0 sets the resolution and both sizes to 0.
    tab->GetWidthField()->SetText("0", 1);
    EXPECT_DOUBLE_EQ(tab->GetResolution(), 0.0);
    EXPECT_DOUBLE_EQ(Number(tab->GetWidthField()), 0.0);
    EXPECT_DOUBLE_EQ(Number(tab->GetHeightField()), 0.0);

    tab->GetDPIField()->SetText("100", 1);
    logo->SetLogoUnits("@@Inches");
    tab->Apply();
    // Written in millimetres, with the unit word to match.
    EXPECT_EQ(logo->GetLogoUnits(), "@@Millimeters");
    EXPECT_NEAR(logo->GetLogoWidth(), 101.6, 1e-6);
    EXPECT_NEAR(logo->GetLogoHeight(), 50.8, 1e-6);
    EXPECT_NEAR(logo->GetDPI(), 100.0, 1e-6);
    tab->DestroyNow();
  });
}

TEST(SRDLogoTab, TheFileChoiceKeepsTheLogoWhenTheNewFileIsNoImage) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    const std::string square = app.dir.file("Crest.zyq");
    WriteRaster(square, 50, 80);
    auto* logo = new SRDLogo(app.surround, "Logo", nullptr, nullptr, 0, 0, 2, 0, 1, 1, 1, 4, "");
    app.surround->AddSurroundElement(logo);
    const std::string before = logo->GetLogoFile();
    SRDLogoTab* tab = Open(logo);
    ASSERT_NE(tab, nullptr);
    // The installation has no default logo here: nothing to store yet.
    EXPECT_EQ(tab->GetPath(), "");
    EXPECT_EQ(tab->CanAddQuickStyle(), 0);

    tab->GetFileField()->SetText(square.c_str(), 1);
    EXPECT_EQ(tab->GetPath(), square);
    EXPECT_EQ(tab->CanAddQuickStyle(), 1);
    // Upright: 125 x 200, centred across.
    EXPECT_EQ(tab->GetPreviewWidth(), 125);
    EXPECT_EQ(tab->GetPreviewX(), 37);
    EXPECT_STREQ(tab->GetPixelLabel(0)->GetText(), "50");

    // The same file under another letter case (here a link, as a file
    // system that ignores case would show it) is not read again; another
    // file whose name differs only in case is.
    const std::string alias = app.dir.file("CREST.zyq");
    std::filesystem::create_symlink(square, alias);
    tab->LoadFile(alias.c_str(), 1);
    EXPECT_EQ(tab->GetPath(), square);
    const std::string other = app.dir.file("crest.zyq");
    WriteRaster(other, 10, 10);
    tab->LoadFile(other.c_str(), 1);
    EXPECT_EQ(tab->GetPath(), other);
    EXPECT_STREQ(tab->GetPixelLabel(0)->GetText(), "10");
    tab->LoadFile(square.c_str(), 1);
    EXPECT_STREQ(tab->GetPixelLabel(0)->GetText(), "50");

    // A file that is no image: the old one stays, and the user is told.
    const std::string text = app.dir.file("notes.txt");
    std::ofstream(text) << "not a picture\n";
    GetMessageCentre()->ClearMessages();
    tab->GetFileField()->SetText(text.c_str(), 1);
    EXPECT_EQ(tab->GetPath(), square);
    EXPECT_STREQ(tab->GetFileField()->GetText(), square.c_str());
    const std::vector<std::string> posted = PostedTexts();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_NE(posted[0].find("notes.txt"), std::string::npos) << posted[0];
    tab->Apply();
    EXPECT_EQ(logo->GetLogoFile(), square);
    EXPECT_NE(logo->GetLogoFile(), before);
    tab->DestroyNow();
  });
}

}  // namespace
}  // namespace srdlogotab_test
