// The options window driven by a person at the X server: opened from the
// viewer's Tools menu, a switch on its first page clicked off and Apply
// clicked, the setting is stored and in force at once; the cursor preview
// as drawn; the tablet page's connection test reading a pad.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "../../base/low/pty_pair.h"
#include "../panels/elementsearch.h"
#include "../panels/onscreen.h"
#include "base/low/environment.h"
#include "base/low/nls.h"
#include "cv/app/tkvapp.h"
#include "cv/attrtables/digtestpanel.h"
#include "cv/viewer/appoptionspanel.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/wpref.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/pixmap.h"
#include "wux/yxt/yxttree.h"

namespace appoptionspanelonx_test {

namespace {

using screenperson::Person;

// A click in the middle of the options window's element of that name.
void ClickOption(const Person& p, const char* name) {
  // The position is worked out on the program's side and the click is sent afterwards from the
  // person's side. If the window or element is missing, the fallback false fails the assertion;
  // that leaves only this function, so the calling test goes on without the click.
  NWPoint at{};
  ASSERT_TRUE(screenperson::OnProgramOr(
      [&] {
        AppOptionsPanel* panel = AppOptionsPanel::Current();
        WUXElement* element = panel ? FindBelow(panel, name) : nullptr;
        return element && onscreen::Middle(element, &at);
      },
      false))
      << name;
  p.Click(at.x, at.y);
}

// Three outcomes stay apart: the stored text, "<absent>" when the key has no value, and "?" when
// the fallback is returned. The value is copied into a string before it leaves the lambda, so no
// pointer into the preferences is held outside.
std::string Stored(const char* key) {
  return screenperson::OnProgramOr(
      [&] {
        const char* value = WPrefFetch(key);
        return std::string(value ? value : "<absent>");
      },
      std::string("?"));
}

// In the suite of the program's other property windows on the X server.
TEST(PropertyPanelsOnX, ToolTipsClickedOffInTheOptionsWindowAreStoredAndOffAtOnceOnApply) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir* dir = new TempDir();  // the program keeps its files for the process
    ASSERT_NE(programstart::StartOnNewImage(*dir, 8, 8, 3), nullptr);
    ASSERT_TRUE(programstart::UntilViewerShown());
    // Prefers the application's own display and falls back to the default one. The same lookup
    // serves for switching tool tips on and for checking them at the end, so both act on the same
    // choice of display.
    const auto display = [] {
      TKVApp* app = GetTKVApp();
      return app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
    };
    // Tool tips are switched on before the window opens, so the box is expected to start ticked
    // and a single click must clear it.
    if (WUXDisplay* shown = display()) shown->SetShowToolTip(1);
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_TRUE(onscreen::ChooseFromMenu(p, "Tools", "Preferences...")) << "no such entry";
      ASSERT_NE(p.WaitForWindow("Options").xid, 0u);
      // Gives 1 for ticked, 0 for clear and -1 when there is no window or no such check box, so a
      // missing box is not mistaken for a cleared one.
      const auto ticked = [] {
        return screenperson::OnProgramOr(
            [] {
              AppOptionsPanel* panel = AppOptionsPanel::Current();
              auto* box = panel ? dynamic_cast<WUXCheckBox*>(FindBelow(panel, "ShowTooltipsCB")) : nullptr;
              return box ? box->GetPressed() : -1;
            },
            -1);
      };
      // Waiting for the ticked state first proves the starting point; otherwise the later wait for
      // 0 could pass without the click having done anything.
      ASSERT_TRUE(Person::WaitUntil([&] { return ticked() == 1; }, std::chrono::seconds(5)));
      ClickOption(p, "ShowTooltipsCB");
      EXPECT_TRUE(Person::WaitUntil([&] { return ticked() == 0; }, std::chrono::seconds(5)));
      EXPECT_EQ(Stored("ShowToolTip"), "<absent>") << "nothing is stored before Apply";
      ClickOption(p, "ApplyB");
      // The click is handled some time after it is sent, so the stored value is polled for up to
      // five seconds rather than read once.
      EXPECT_TRUE(Person::WaitUntil([] { return Stored("ShowToolTip") == "False"; }, std::chrono::seconds(5)))
          << Stored("ShowToolTip");
      // The fallback -1 keeps a missing display from counting as tool tips being off.
      EXPECT_EQ(screenperson::OnProgramOr([&] { return display() ? display()->CanShowToolTip() : -1; }, -1), 0);
      EXPECT_TRUE(p.Showing("Options")) << "Apply keeps the window up";
      ClickOption(p, "CancelB");
      EXPECT_TRUE(Person::WaitUntil(
          [] { return screenperson::OnProgramOr([] { return AppOptionsPanel::Current() == nullptr; }, false); },
          std::chrono::seconds(5)));
    });
  });
}

// The cursor area of the first page as a person sees it: the 49 x 49
// preview shows the automatic cross of 13, blue over the light half and
// light yellow-green over the dark half.
TEST(PropertyPanelsOnX, TheCursorPreviewShowsTheAutomaticColoursOverLightAndDark) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir* dir = new TempDir();  // the program keeps its files for the process
    ASSERT_NE(programstart::StartOnNewImage(*dir, 8, 8, 3), nullptr);
    ASSERT_TRUE(programstart::UntilViewerShown());
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_TRUE(onscreen::ChooseFromMenu(p, "Tools", "Preferences...")) << "no such entry";
      ASSERT_NE(p.WaitForWindow("Options").xid, 0u);
      // The casts give the null results the type WUXElement*; a bare nullptr as fallback would
      // have a type of its own.
      const auto preview = [] {
        return screenperson::OnProgramOr(
            [] {
              AppOptionsPanel* panel = AppOptionsPanel::Current();
              return panel ? FindBelow(panel, "CursorP") : static_cast<WUXElement*>(nullptr);
            },
            static_cast<WUXElement*>(nullptr));
      };
      ASSERT_TRUE(Person::WaitUntil([&] { return preview() != nullptr; }, std::chrono::seconds(5)));
      std::vector<uint32_t> pixels;
      int width = 0;
      // The preview is drawn on its first exposure.
      Person::WaitUntil(
          [&] {
            // Each try overwrites pixels and width, and the wait's own result is ignored. The
            // checks below therefore judge the last picture taken, and a preview that never showed
            // blue still fails there with a clear message.
            pixels = onscreen::PixelsOf(p, preview(), &width);
            return std::count(pixels.begin(), pixels.end(), 0x0000FFu) > 0;
          },
          std::chrono::seconds(5));
      ASSERT_EQ(width, 49);
      ASSERT_EQ(pixels.size(), 49u * 49u);
      const auto count = [&](uint32_t colour) { return std::count(pixels.begin(), pixels.end(), colour); };
      // The picture has 49 x 49 = 2401 pixels, so each half has roughly 1200. The limit of 400
      // leaves ample room for the cross and whatever else is drawn over it.
      EXPECT_GT(count(0x000000u), 400) << "the dark half";
      EXPECT_GT(count(0xFFFFFFu), 400) << "the light half";
      EXPECT_GT(count(0x0000FFu), 3) << "blue over light";
      EXPECT_GT(count(0xE1FF63u), 3) << "light yellow-green over dark";
      // Each arm pixel shows the colour for its own side of the diagonal.
      for (int y = 0; y < 49; ++y)
        for (int x = 0; x < 49; ++x) {
          // Pixels lie row by row, so x = 3, y = 2 is at 2 * 49 + 3 = 101.
          const uint32_t c = pixels[static_cast<size_t>(y * 49 + x)];
          // A blue pixel must not have a black one to its right. The remainder keeps the index in
          // the same row: at x = 48 the neighbour is x = 0, not the start of the next row, and the
          // last pixel does not read past the end.
          if (c == 0x0000FFu) EXPECT_NE(pixels[static_cast<size_t>(y * 49 + (x + 1) % 49)], 0x000000u) << x << "," << y;
        }
      ClickOption(p, "CancelB");
    });
  });
}

// Holds the path of the definition file, not its contents. It is a global because
// FindTabletDefinition is a plain function and cannot capture the test's variables.
std::string gTabletDefinition;
// Answers for "tablet.def" alone and gives null for other names. The path is returned as a fresh
// strdup copy, so the global string is never handed out itself.
char* FindTabletDefinition(const char*, const char* name) {
  return std::strcmp(name, "tablet.def") == 0 ? strdup(gTabletDefinition.c_str()) : nullptr;
}

// Searches depth first, the item itself before its children, and returns the first whose displayed
// text matches exactly. A null item gives null, so an empty tree needs no check by the caller.
YXTTreeItem* FindItem(YXTTreeItem* item, const char* text) {
  if (item && item->GetText() && !std::strcmp(NLSLookup(item->GetText()), text)) return item;
  for (int i = 0; item && i < item->GetCount(); ++i)
    if (YXTTreeItem* found = FindItem(item->GetItem(i), text)) return found;
  return nullptr;
}

// The digitizer page chosen in the tree with a click, "Test connection..."
// clicked: the test window shows what a pad on a pseudo-terminal reports,
// and OK takes it away.
TEST(PropertyPanelsOnX, TheTabletPagesConnectionTestShowsThePucksReport) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    PtyPair line;
    ASSERT_TRUE(line.ok());
    TempDir* dir = new TempDir();  // the program keeps its files for the process
    // The path is set and the file written before the finder is installed, so a lookup can never
    // meet an empty path or a missing file.
    gTabletDefinition = dir->file("tablet.def");
    WriteFile(gTabletDefinition,
              "TABLET(1)\nNAME(Pty Pad)\nFORMAT(XXXXX,YYYYY,N)\nBAUD(4800)\nPARITY(0)\nDATA(8)\nSTOP(1)\n");
    ASSERT_NE(programstart::StartOnNewImage(*dir, 8, 8, 3), nullptr);
    ASSERT_TRUE(programstart::UntilViewerShown());
    IMPOverrideFindFileFunc(FindTabletDefinition);
    // These are set before the options window is opened. The tablet name must equal the NAME in
    // the definition written above, and the device is the pseudo-terminal's path, so that what
    // line sends arrives as the pad's report.
    WPrefSet("DIG-API", "1");
    WPrefSet("DIG-Device", line.path());
    WPrefSet("DIG-Tablet", "Pty Pad");
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_TRUE(onscreen::ChooseFromMenu(p, "Tools", "Preferences...")) << "no such entry";
      ASSERT_NE(p.WaitForWindow("Options").xid, 0u);
      NWPoint at{};
      ASSERT_TRUE(Person::WaitUntil(
          [&] {
            return screenperson::OnProgramOr(
                [&] {
                  AppOptionsPanel* panel = AppOptionsPanel::Current();
                  YXTTree* tree = panel ? panel->GetTree() : nullptr;
                  YXTTreeItem* row = tree ? FindItem(tree->GetRoot(), "Digitizing tablet") : nullptr;
                  // A row outside the visible part of the tree has no place to click, so the tree
                  // is drawn and scrolled to it first. If it is still not drawn, this try returns
                  // false and the outer wait tries again.
                  if (row && !row->IsDrawn()) {
                    tree->Draw();
                    tree->VScrollUntilDrawn(row);
                  }
                  if (!row || !row->IsDrawn()) return false;
                  // Eight pixels into the text and halfway down the row, so the click falls on the
                  // label. The point is relative to the tree's surface and is turned into screen
                  // coordinates before it is kept.
                  NWPoint point{row->GetTextRect().x + 8, row->GetYPos() + row->GetYSize() / 2};
                  if (!NWClientToScreen(onscreen::Hwnd(tree->GetPixmap()), &point)) return false;
                  at = point;
                  return true;
                },
                false);
          },
          std::chrono::seconds(10)));
      p.Click(at.x, at.y);
      ASSERT_TRUE(Person::WaitUntil(
          [] {
            return screenperson::OnProgramOr(
                [] {
                  // Finding the button is not enough: it must also be visible, which shows that
                  // the click in the tree has brought its page up.
                  AppOptionsPanel* panel = AppOptionsPanel::Current();
                  WUXElement* button = panel ? FindBelow(panel, "TestConnectionB") : nullptr;
                  NWPoint middle{};
                  return button && onscreen::Middle(button, &middle) && NWIsWindowVisible(onscreen::Hwnd(button));
                },
                false);
          },
          std::chrono::seconds(10)));
      ClickOption(p, "TestConnectionB");
      ASSERT_NE(p.WaitForWindow("Digitizing Tablet Connection Testing").xid, 0u);
      const auto text = [](const char* name) {
        return screenperson::OnProgramOr(
            [&] {
              DIGTestConnectionPanel* test = DIGTestConnectionPanel::Current();
              WUXElement* field = test ? FindBelow(test, name) : nullptr;
              return std::string(field && field->GetText() ? field->GetText() : "<none>");
            },
            std::string("?"));
      };
      // The report follows FORMAT(XXXXX,YYYYY,N): five digits, five digits and one button digit.
      // The fields show numbers without leading zeros, so 00123 becomes "123" and 00456 becomes
      // "456".
      line.Send("00123,00456,2");
      EXPECT_TRUE(Person::WaitUntil([&] { return text("XTF") == "123"; }, std::chrono::seconds(10))) << text("XTF");
      // Only the first field is waited for; the other two come from the same report and are read
      // straight away.
      EXPECT_EQ(text("YTF"), "456");
      EXPECT_EQ(text("ButtonTF"), "2");
      // ClickOption looks only below the options window, so the test window's own OkB has to be
      // located separately.
      NWPoint ok{};
      ASSERT_TRUE(screenperson::OnProgramOr(
          [&] {
            DIGTestConnectionPanel* test = DIGTestConnectionPanel::Current();
            WUXElement* button = test ? FindBelow(test, "OkB") : nullptr;
            return button && onscreen::Middle(button, &ok);
          },
          false));
      p.Click(ok.x, ok.y);
      EXPECT_TRUE(Person::WaitUntil(
          [] { return screenperson::OnProgramOr([] { return DIGTestConnectionPanel::Current() == nullptr; }, false); },
          std::chrono::seconds(10)));
      // The options window is still up behind the closed test window and is dismissed last,
      // without applying anything.
      ClickOption(p, "CancelB");
    });
  });
}

}  // namespace

}  // namespace appoptionspanelonx_test
