/*
 * Opens the about panel on the headless screen and checks its texts, its logo and the window with
 * the full licence text. Find replaces the program's file lookup, so the logo and the text come
 * from files that the case writes, or leaves out, in the scratch folder. Closing the panel is
 * followed by Drain, because the object itself goes only with the deferred deletions.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "base/gdbfrmts/bmp/bmp.h"
#include "base/low/environment.h"
#include "panelfixture.h"
#include "wux/label.h"
#include "wux/textblock.h"
#include "wux/yxt/yxtaboutpanel.h"

namespace yxtaboutpanel_test {

namespace {

// The etc trees are the scratch folder.
char* Find(const char*, const char* name) {
  // Opening the file merely tests that it can be read; a null result means not found. The name
  // comes back as a malloc copy from strdup, to be released with free.
  FILE* f = std::fopen(name, "rb");
  if (!f) return nullptr;
  std::fclose(f);
  return strdup(name);
}

// A 4 by 2 bitmap: the top row cyan, the bottom row red.
void WriteLogo(const std::string& file) {
  std::string bmp = "BM";
  // The header fields are little-endian, so the bytes are added lowest first.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp += char((v >> (8 * i)) & 255);
  };
  auto u16 = [&](uint16_t v) { bmp += char(v & 255), bmp += char(v >> 8); };
  // The whole file is 78 bytes: 54 of headers, then two rows of 4 pixels at 3 bytes. A row of 12
  // bytes is already a multiple of four and needs no padding.
  u32(54 + 24);
  u32(0);
  u32(54);
  u32(40), u32(4), u32(2), u16(1), u16(24), u32(0), u32(24), u32(2835), u32(2835), u32(0), u32(0);
  // Pixels are stored blue, green, red, so 00 00 ff is red. The explicit length of 3 keeps the
  // zero bytes, which would otherwise end the string.
  for (int y = 0; y < 2; ++y)  // bottom row first
    for (int x = 0; x < 4; ++x) bmp += y == 0 ? std::string("\0\0\xff", 3) : std::string("\xff\xff\0", 3);
  FILE* f = std::fopen(file.c_str(), "wb");
  std::fwrite(bmp.data(), 1, bmp.size(), f);
  std::fclose(f);
}

class AboutPanelTest : public PanelTest {
 protected:
  // The lookup is replaced after the base set-up and restored before the base tear-down, so the
  // two nest.
  void SetUp() override {
    PanelTest::SetUp();
    former_ = IMPOverrideFindFileFunc(Find);
  }
  void TearDown() override {
    IMPOverrideFindFileFunc(former_);
    PanelTest::TearDown();
  }
  // Looks up an element in two steps, area first, and gives null if the area is missing.
  static WUXElement* Part(WUXParent* panel, const char* area, const char* name) {
    auto* a = static_cast<WUXParent*>(panel->FindElement(area));
    return a ? a->FindElement(name) : nullptr;
  }
  IMPFindFileFunc former_ = nullptr;
};

}  // namespace

TEST_F(AboutPanelTest, ShowsTheReleaseTheLogoAndTheOwnersText) {
  OpenDisplay();
  // The bitmap format has to be registered before the panel loads its logo.
  BMPDBRegister();
  WriteLogo("logo.bmp");
  FILE* f = std::fopen("info.txt", "w");
  std::fputs("first line\nsecond line\n", f);
  std::fclose(f);
  int gone = 0;
  auto* panel = new YXTAboutPanel(display_, "About", "Brisel Test", "logo.bmp", "info.txt", wuxEnd);
  // Counts the panel's goodbye through a pointer to the local variable, so the panel has to be
  // gone before the test returns.
  panel->AddCallback(
      XOMGoodbyeEvent::Code, [](XOMEvent* e) { ++*static_cast<int*>(e->GetUserData()); }, EvImmediate, nullptr, &gone);
  Settle();
  EXPECT_TRUE(panel->IsShowing());
  WUXElement* version = Part(panel, "APVersionA", "APVersionL");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(std::string(version->GetText()), std::string("Version ") + IMPGetReleaseText());
  EXPECT_STREQ(IMPGetReleaseText(), "V9.1.0");
  EXPECT_STREQ(Part(panel, "APVersionA", "APNameL")->GetText(), "Brisel Test");
  // Cyan becomes white; the other colours stay.
  EXPECT_EQ(panel->GetLogoPixmap()->GetXSize(), 4);
  EXPECT_EQ(Front(panel->GetLogoPixmap(), 1, 0), 0xffffffu);
  EXPECT_EQ(Front(panel->GetLogoPixmap(), 1, 1), 0xff0000u);

  panel->CreateFullLicensePanel();
  ASSERT_NE(panel->GetTextBlock(), nullptr);
  EXPECT_STREQ(panel->GetTextBlock()->GetText(), "first line\nsecond line\n");
  EXPECT_TRUE(panel->GetTextWindow()->IsShowing());
  panel->DestroyFullLicensePanel();
  EXPECT_EQ(panel->GetTextWindow(), nullptr);

  // A select event with button 1 on the OK button stands for a click and closes the panel.
  auto* select = new WUXSelectEvent;
  select->button = 1;
  panel->FindElement("APOkB")->SendEvent(select);
  Drain();
  EXPECT_EQ(gone, 1);
}

TEST_F(AboutPanelTest, AMissingTextFileIsSaidSo) {
  OpenDisplay();
  auto* panel = new YXTAboutPanel(display_, "About", "Brisel Test", "none.bmp", "none.txt", wuxEnd);
  panel->CreateFullLicensePanel();
  ASSERT_NE(panel->GetTextBlock(), nullptr);
  // The text block is made even without the file, and its text names the file that was not found.
  // The missing logo doesn't keep the panel from being built either.
  EXPECT_NE(std::strstr(panel->GetTextBlock()->GetText(), "none.txt"), nullptr);
  panel->DestroyNow();
  Drain();
}

}  // namespace yxtaboutpanel_test
