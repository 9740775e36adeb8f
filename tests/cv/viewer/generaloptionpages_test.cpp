// The general interface and warnings pages of the options window: their
// defaults, what Apply changes at once, and warnings shown again.
#include <gtest/gtest.h>

#include <string>

#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/attrtables/cursoroptiontab.h"
#include "cv/layout/ddawarnings.h"
#include "cv/mapmodel/project.h"
#include "cv/panels/graphiclistpanel.h"
#include "cv/viewer/cursormap.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/wpref.h"
#include "optionsdialog.h"
#include "platform/nw/nwtest.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxttree.h"

namespace generaloptionpages_test {

namespace {

using optionsdialog::On;
using optionsdialog::Page;
using optionsdialog::Press;

TEST(GeneralOptionArea, WithoutStoredKeysShowsTheDefaultsAndApplySwitchesTheWindowAtOnce) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    AppOptionsPanel* panel = optionsdialog::Open();
    ASSERT_NE(panel, nullptr);
    AppOptionPage* page = Page(panel, "GeneralOptionA");
    ASSERT_NE(page, nullptr);
    struct Case {
      const char* box;
      const char* key;
      int shown;
    } const cases[] = {
        {"ReloadPreviousProjectCB", "ReopenPreviousProject", 0},
        {"ShowTreeListCB", "ShowTreeList", 1},
        {"ShowLegendTreeListCB", "ShowTreeListLegend", 1},
        {"ShowMessageBarCB", "ShowMessageBar", 1},
        {"ShowTooltipsCB", "ShowToolTip", 1},
        {"ShowOverviewWindowCB", "ShowOverviewWindow", 0},
    };
    for (const Case& c : cases) {
      ASSERT_EQ(WPrefFetch(c.key), nullptr) << c.key;
      auto* box = On<WUXCheckBox>(page, c.box);
      ASSERT_NE(box, nullptr) << c.box;
      EXPECT_EQ(box->GetPressed(), c.shown) << c.box;
    }
    WUXDisplay* display = GetTKVApp()->GetDisplay() ? GetTKVApp()->GetDisplay() : WUXDisplay::GetDefaultDisplay();
    ASSERT_NE(display, nullptr);
    display->SetShowToolTip(1);
    TYRNViewWindow* window = ViewerWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->HasProjectView());
    On<WUXCheckBox>(page, "ShowTooltipsCB")->SetPressed(0, 0);
    On<WUXCheckBox>(page, "ShowTreeListCB")->SetPressed(0, 0);
    Press(panel, "ApplyB");
    // Tool tips and tabs go without a restart; untouched switches are not
    // written.
    EXPECT_EQ(display->CanShowToolTip(), 0);
    EXPECT_FALSE(window->HasProjectView());
    EXPECT_STREQ(WPrefFetch("ShowToolTip"), "False");
    EXPECT_STREQ(WPrefFetch("ShowTreeList"), "False");
    EXPECT_EQ(WPrefFetch("ShowMessageBar"), nullptr);
    EXPECT_EQ(WPrefFetch("ReopenPreviousProject"), nullptr);
    Press(panel, "CancelB");
  });
}

YXTTreeItem* WarningItem(AppOptionPage* page, int index) {
  auto* tree = On<YXTTree>(page, "GeneralDDAWarningA-TreeTL");
  YXTTreeItem* root = tree ? tree->GetRoot() : nullptr;
  return root && index < root->GetCount() ? root->GetItem(index) : nullptr;
}

TEST(DDAWarningsOptionArea, ShowsASuppressedWarningAtOnceAndResetsOnlyThroughApply) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    DDAWarnings* warnings = DDAWarnings::Instance();
    ASSERT_GE(warnings->GetCount(), 2);
    const std::string first = warnings->GetDefinition(0)->GetName();
    AppOptionsPanel* panel = optionsdialog::Open();
    ASSERT_NE(panel, nullptr);
    AppOptionPage* page = Page(panel, "GeneralDDAWarningA");
    ASSERT_NE(page, nullptr);
    auto* reset = On<WUXButton>(page, "GeneralDDAWarningA-ResetB");
    ASSERT_NE(reset, nullptr);
    ASSERT_EQ(On<YXTTree>(page, "GeneralDDAWarningA-TreeTL")->GetRoot()->GetCount(), warnings->GetCount());
    for (int i = 0; i < warnings->GetCount(); ++i) EXPECT_TRUE(WarningItem(page, i)->IsChecked()) << i;
    EXPECT_FALSE(reset->IsSensitive());

    // The warning's own window switches it off while the list is up.
    WPrefSet(first.c_str(), "FALSE");
    GetTKVApp()->SendEvent(new DDAWarningChangedEvent(GetTKVApp()));
    programstart::Settle();
    EXPECT_FALSE(WarningItem(page, 0)->IsChecked());
    EXPECT_TRUE(WarningItem(page, 1)->IsChecked());
    EXPECT_TRUE(reset->IsSensitive());

    // Reset then Cancel: the warning stays off.
    reset->SendEvent(new WUXSelectEvent(nullptr));
    programstart::Settle();
    EXPECT_TRUE(WarningItem(page, 0)->IsChecked());
    EXPECT_FALSE(reset->IsSensitive());
    Press(panel, "CancelB");
    EXPECT_STREQ(WPrefFetch(first.c_str()), "FALSE");

    // Reset then Apply: every warning is on again.
    panel = optionsdialog::Open();
    page = Page(panel, "GeneralDDAWarningA");
    EXPECT_FALSE(WarningItem(page, 0)->IsChecked());
    On<WUXButton>(page, "GeneralDDAWarningA-ResetB")->SendEvent(new WUXSelectEvent(nullptr));
    Press(panel, "ApplyB");
    for (int i = 0; i < warnings->GetCount(); ++i)
      EXPECT_STREQ(WPrefFetch(warnings->GetDefinition(i)->GetName()), "TRUE") << i;
    Press(panel, "CancelB");
  });
}

// The cursor area of the general page as a person sees it: the size field
// keeps an odd size in range, the preview draws the chosen shape in the
// automatic colours over its black and white halves, and Apply gives the
// project's cursor and the preferences the choice.
TEST(GeneralOptionArea, TheCursorAreaPreviewsTheChoiceAndApplyGivesItToTheProjectCursor) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    AppOptionsPanel* panel = optionsdialog::Open();
    ASSERT_NE(panel, nullptr);
    AppOptionPage* page = Page(panel, "GeneralOptionA");
    ASSERT_NE(page, nullptr);
    auto* tab = dynamic_cast<TYRNCursorOptionTab*>(FindBelow(page, "CursorOptionA"));
    ASSERT_NE(tab, nullptr);
    // A new home: the project's cursor is the automatic cross of 13.
    EXPECT_EQ(tab->GetShape(), 1);
    EXPECT_EQ(tab->GetCursorSize(), 13);
    EXPECT_EQ(tab->GetAutoColor(), 1);
    EXPECT_STREQ(On<WUXLabel>(page, "ShapeL")->GetText(), "Shape:");
    auto* shapes = On<WUXOptionMenu>(page, "ShapeOM");
    auto* field = On<WUXTextField>(page, "SizeTF");
    auto* colours = On<GraphicListPanel>(page, "ColorGL");
    auto* preview = On<WUXPixmap>(page, "CursorP");
    ASSERT_TRUE(shapes && field && colours && preview);
    EXPECT_STREQ(field->GetText(), "13");
    EXPECT_EQ(preview->GetXSize(), 49);
    EXPECT_EQ(preview->GetYSize(), 49);

    auto type = [&](const char* text) {
      field->SetText(text, 0);
      field->SendEvent(new WUXValueChangedEvent(nullptr));
      programstart::Settle();
    };
    struct Typed {
      const char* text;
      int size;
      const char* shown;
    } const typed[] = {{"10", 11, "11"}, {"0", 1, "1"}, {"60", 49, "49"}, {"25", 25, "25"}};
    for (const Typed& t : typed) {
      type(t.text);
      EXPECT_EQ(tab->GetCursorSize(), t.size) << t.text;
      EXPECT_STREQ(field->GetText(), t.shown) << t.text;
    }

    shapes->SetSelection(2, 0, 0);
    shapes->SendEvent(new WUXValueChangedEvent(nullptr));
    programstart::Settle();
    EXPECT_EQ(tab->GetShape(), 2);
    const NWHWND shown = static_cast<NWHWND>(preview->GetNTVElement());
    ASSERT_NE(shown, nullptr);
    // The middle row of the preview: the cross's arms, its open centre
    // (background), black below the diagonal and white above it.
    auto row = [&] {
      std::string seen;
      for (int x = 0; x < 49; ++x) {
        const uint32_t p = NWTestWindowPixel(shown, x, 24) & 0xFFFFFF;
        seen += p == 0x000000 ? 'k' : p == 0xFFFFFF ? 'w' : p == 0xE1FF63 ? 'y' : p == 0x0000FF ? 'b' : '?';
      }
      return seen;
    };
    // Size 25: an arm from column 12 to 36 and a gap of five at the centre.
    EXPECT_EQ(row(),
              std::string(12, 'k') + std::string(10, 'y') + "kkk" + "ww" + std::string(10, 'b') + std::string(12, 'w'));
    // Size 21: the gap is three.
    type("21");
    EXPECT_EQ(row(),
              std::string(14, 'k') + std::string(9, 'y') + "kk" + "w" + std::string(9, 'b') + std::string(14, 'w'));

    // A swatch gives its colour; the none item ("Automatic") goes back to
    // the automatic colours.
    colours->SetSelection(0, 1);
    programstart::Settle();
    const XOMColor* swatch = colours->GetItemColor();
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(tab->GetAutoColor(), 0);
    const uint32_t fixed = (static_cast<uint32_t>(swatch->red) << 16) | (swatch->green << 8) | swatch->blue;
    EXPECT_EQ(NWTestWindowPixel(shown, 14, 24) & 0xFFFFFF, fixed);
    EXPECT_EQ(NWTestWindowPixel(shown, 34, 24) & 0xFFFFFF, fixed);
    colours->SetSelection(GraphicListPanel::kNone, 1);
    programstart::Settle();
    EXPECT_EQ(tab->GetAutoColor(), 1);
    EXPECT_STREQ(colours->GetNoneText(), "Automatic");

    Press(panel, "ApplyB");
    auto* cursor = dynamic_cast<TYRNCursorMap*>(GetTKVApp()->GetProject(0)->GetCursorMap());
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->GetType(), 2);
    EXPECT_EQ(cursor->GetSize(), 21);
    EXPECT_EQ(cursor->GetAutoColor(), 1);
    EXPECT_STREQ(WPrefFetch("CursorType"), "2");
    EXPECT_STREQ(WPrefFetch("CursorSize"), "21");
    EXPECT_STREQ(WPrefFetch("CursorUseColor"), "0");
    EXPECT_NE(WPrefFetch("CursorRedColor"), nullptr);
    Press(panel, "CancelB");

    // Without a project the area has no controls.
    GetTKVApp()->GetProject(0)->DestroyNow();
    programstart::Settle();
    ASSERT_EQ(GetTKVApp()->GetProject(0), nullptr);
    auto* bare = new WUXWindow(GetTKVApp()->GetDisplay() ? GetTKVApp()->GetDisplay() : WUXDisplay::GetDefaultDisplay(),
                               "CursorTabW", wuxEnd);
    auto* empty = new TYRNCursorOptionTab(bare);
    EXPECT_EQ(FindBelow(empty, "ShapeOM"), nullptr);
    EXPECT_EQ(FindBelow(empty, "CursorP"), nullptr);
    empty->Apply();
    bare->DestroyNow();
    programstart::Settle();
  });
}

}  // namespace

}  // namespace generaloptionpages_test
