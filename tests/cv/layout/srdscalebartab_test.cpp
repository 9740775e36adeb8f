// The scale bar's property tab opened as the scale bar's Properties does: title, type and style pages, the
// division and subdivision pages with their Advanced windows, and what Apply and Cancel leave in the scale bar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/low/nls.h"
#include "cv/layout/srdactions.h"
#include "cv/layout/srddivision.h"
#include "cv/layout/srdfactories.h"
#include "cv/layout/srdscalebar.h"
#include "cv/layout/srdscalebartab.h"
#include "elementtabdriver.h"
#include "layouttestfixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"

namespace srdscalebartab_test {
namespace {

using layouttest::LayoutApp;

// Yields null if the factory returns nothing or another kind of element, so the tests assert the
// result before using it.
SRDScalebar* MakeBar(LayoutApp& app) { return dynamic_cast<SRDScalebar*>(SRDCreateDefaultElement(app.area, 6)); }

// Looks up the real style code behind a virtual key of the element. The call's return value is not
// looked at, so a caller that needs a code has to check for an empty string.
std::string Key(SRDObject* element, const char* virtualKey) {
  std::string key;
  element->GetREPStyleKey(virtualKey, &key);
  return key;
}

TEST(ScaleBarTab, TitleStyleOfTheAlignmentIsShownAndAChosenCodeGoesToAllThreeTitleStyles) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(1);
    SRDScalebar* bar = MakeBar(app);
    ASSERT_NE(bar, nullptr);
    // Set before the tab is opened, since the tab takes its starting values from the bar.
    // Alignment 2 corresponds to the right-hand title style, whose description is expected below.
    bar->SetTtlAlignment(2);
    bar->SetHasTitle(1);
    SRDScaleBarTab* tab = layouttest::OpenElementTab<SRDScaleBarTab>(bar);
    ASSERT_NE(tab, nullptr);
    EXPECT_STREQ(tab->GetClassName(), "SRDScaleBarTab");
    EXPECT_EQ(tab->GetAlignment()->GetSelection(), 2);
    EXPECT_EQ(tab->GetTitleCodeField()->GetText(), SurroundElementTab::GetRepCodeDescription(bar, "SBRgtTtl"));
    // Off: the title's text and code are out of reach, Browse stays as it was.
    const int browse = tab->GetTitleBrowse()->IsSensitive();
    layouttest::PressBox(tab->GetShowTitle(), 0);
    EXPECT_EQ(tab->GetTitleField()->IsSensitive(), 0);
    EXPECT_EQ(tab->GetTitleCodeField()->IsSensitive(), 0);
    EXPECT_EQ(tab->GetTitleBrowse()->IsSensitive(), browse);
    layouttest::PressBox(tab->GetShowTitle(), 1);
    EXPECT_EQ(tab->GetTitleField()->IsSensitive(), 1);

    // The style picked is copied over each title style of the bar's table.
    const std::string chosen = Key(bar, "SBSubHeading");
    ASSERT_FALSE(chosen.empty());
    const std::string description = SurroundElementTab::GetRepCodeDescription(bar, "SBSubHeading");
    // Without a difference between the two descriptions, the comparison after Apply would pass
    // even if nothing had been copied.
    ASSERT_NE(description, SurroundElementTab::GetRepCodeDescription(bar, "SBRgtTtl"));
    // The pick is held in the tab and reaches the bar's style table with Apply.
    tab->ChooseStyle(tab->GetTitleCodeField(), chosen.c_str(), bar->GetRST());
    layouttest::TypeInto(tab->GetTitleField(), "Kilometres");
    tab->Apply();
    for (const char* key : {"SBLftTtl", "SBCtrTtl", "SBRgtTtl"})
      EXPECT_EQ(SurroundElementTab::GetRepCodeDescription(bar, key), description) << key;
    EXPECT_EQ(bar->GetTitle(), "Kilometres");
    EXPECT_EQ(bar->GetHasTitle(), 1);
    // Apply leaves the shapes up to date, so no regeneration is still owed.
    EXPECT_FALSE(bar->NeedsRegeneration());
    tab->DestroyNow();
  });
}

TEST(ScaleBarTab, BarHeightsKeepTheirMinimumAndTheMiddleStaysWithinTheBar) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(1);
    SRDScalebar* bar = MakeBar(app);
    ASSERT_NE(bar, nullptr);
    // The triple bar is the one with a middle row, so the type is set before the tab reads the
    // bar. The line controls stay hidden for it.
    bar->SetScalebarType(3);
    SRDScaleBarTab* tab = layouttest::OpenElementTab<SRDScaleBarTab>(bar);
    ASSERT_NE(tab, nullptr);
    tab->GetTabs()->SelectTab("QSLayoutScaleBarTab");
    // The numbers typed below are meant in millimetres, so the test stops here if the page shows
    // another unit.
    ASSERT_STREQ(tab->GetHeightUnits()->GetText(), NLSLookup("@@Millimeters"));
    EXPECT_EQ(tab->GetMiddleRow()->IsVisible(), 1);
    EXPECT_EQ(tab->GetLineArea()->IsVisible(), 0);
    layouttest::TypeInto(tab->GetBarHeightField(), "0.01");
    EXPECT_STREQ(tab->GetBarHeightField()->GetText(), "0.10");
    // The bar height goes in first because it is the limit for the middle height: 6 is cut back to
    // 4.
    layouttest::TypeInto(tab->GetBarHeightField(), "4");
    layouttest::TypeInto(tab->GetMiddleHeightField(), "6");
    EXPECT_STREQ(tab->GetMiddleHeightField()->GetText(), "4.000");
    tab->Apply();
    EXPECT_DOUBLE_EQ(bar->GetHeight(), 4);
    EXPECT_DOUBLE_EQ(bar->GetMiddleHeight(), 4);
    // A single bar shows its top row of regions only.
    layouttest::ChooseIn(tab->GetBarType(), 1);
    // Leaving the page and selecting it again comes before the checks on which rows and cells it
    // shows for the new type.
    tab->GetTabs()->SelectTab("QSScaleBarTypeTab");
    tab->GetTabs()->SelectTab("QSLayoutScaleBarTab");
    EXPECT_EQ(tab->GetShownRegionRows(), 1);
    EXPECT_EQ(tab->GetMiddleRow()->IsVisible(), 0);
    EXPECT_EQ(tab->GetRegionCell(0, 0)->IsVisible(), 1);
    EXPECT_EQ(tab->GetRegionCell(1, 2)->IsVisible(), 0);
    // The bottom right region is hidden, yet the code picked for it while
    // the triple bar showed it is written.
    const std::string chosen = Key(bar, "SBTopLftB");
    const std::string description = SurroundElementTab::GetRepCodeDescription(bar, "SBTopLftB");
    ASSERT_NE(description, SurroundElementTab::GetRepCodeDescription(bar, "SBBtmRgtB"));
    // Row 1, column 2 stands for SBBtmRgtB. A cell's visibility has no influence on whether its
    // code is written by Apply.
    tab->ChooseRegionStyle(1, 2, chosen.c_str(), bar->GetRST());
    tab->Apply();
    EXPECT_EQ(bar->GetScalebarType(), 1);
    EXPECT_EQ(SurroundElementTab::GetRepCodeDescription(bar, "SBBtmRgtB"), description);
    tab->DestroyNow();
  });
}

TEST(ScaleBarTab, DivisionFieldsKeepTheirLimitsAndAutoDivisionGreysButStillWrites) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(1);
    SRDScalebar* bar = MakeBar(app);
    ASSERT_NE(bar, nullptr);
    // The division fields are greyed while automatic division is on, so the test starts with it
    // off.
    bar->SetSmart(0);
    SRDScaleBarTab* tab = layouttest::OpenElementTab<SRDScaleBarTab>(bar);
    ASSERT_NE(tab, nullptr);
    layouttest::TypeInto(tab->GetDivisionCount(), "0");
    EXPECT_STREQ(tab->GetDivisionCount()->GetText(), "1");
    layouttest::TypeInto(tab->GetDivisionSize(), "0.05");
    EXPECT_STREQ(tab->GetDivisionSize()->GetText(), "0.1");
    layouttest::TypeInto(tab->GetDivisionSize(), "1000");
    layouttest::TypeInto(tab->GetDivisionCount(), "4");
    layouttest::TypeInto(tab->GetSubdivisionCount(), "0");
    EXPECT_STREQ(tab->GetSubdivisionCount()->GetText(), "1");
    layouttest::TypeInto(tab->GetSubdivisionCount(), "4");
    // One division of 1000 cut in four, shown with three decimals. The number of divisions plays
    // no part.
    EXPECT_NE(std::string(tab->GetSubdivisionSizeLabel()->GetText()).find("250.000"), std::string::npos);

    layouttest::PressBox(tab->GetAutoDivision(), 1);
    EXPECT_EQ(tab->GetSubdivisionPage()->IsSensitive(), 0);
    EXPECT_EQ(tab->GetDivisionCountArea()->IsSensitive(), 0);
    // Written as typed; the bar's own division rule takes over when it is
    // next generated.
    tab->ApplyToElement(bar);
    EXPECT_EQ(bar->GetSmart(), 1);
    ASSERT_NE(bar->GetMainDivision(), nullptr);
    EXPECT_EQ(bar->GetMainDivision()->GetCount(), 4);
    EXPECT_DOUBLE_EQ(bar->GetMainDivision()->GetDivisionSize(), 1000);
    ASSERT_NE(bar->GetSubDivision(), nullptr);
    EXPECT_EQ(bar->GetSubDivision()->GetCount(), 4);

    // Metres to kilometres: the size follows, and so do both unit menus of
    // the Advanced window.
    const char* metres = NLSLookup("@@Meter");
    const char* kilometres = NLSLookup("@@Km");
    // Back to metres with the size typed anew, so the conversion starts from a known 1000 and must
    // end at 1.00 kilometres.
    tab->GetDivisionUnits()->SetText(metres, 1);
    layouttest::TypeInto(tab->GetDivisionSize(), "1000");
    tab->GetDivisionUnits()->SetText(kilometres, 1);
    EXPECT_STREQ(tab->GetDivisionSize()->GetText(), "1.00");
    tab->OpenDivisionWindow();
    // The unit menus belong to the Advanced window and are asked for only after it has been
    // opened.
    ASSERT_NE(tab->GetUnitsMenu(0), nullptr);
    EXPECT_STREQ(tab->GetUnitsMenu(0)->GetText(), kilometres);
    EXPECT_STREQ(tab->GetUnitsMenu(1)->GetText(), kilometres);
    // Zero is at a tick of the bar.
    const struct {
      const char* typed;
      const char* shown;
    } zeros[] = {{"9", "4"}, {"-2", "0"}, {"3", "3"}};
    for (const auto& z : zeros) {
      layouttest::TypeInto(tab->GetZeroTick(), z.typed);
      EXPECT_STREQ(tab->GetZeroTick()->GetText(), z.shown) << z.typed;
    }
    // Carries the window's values over into the tab. They reach the bar with the Apply below.
    tab->ReadDivisionWindow();
    // Turned off before Apply so that the bar's automatic choice does not replace the values when
    // it is generated.
    layouttest::PressBox(tab->GetAutoDivision(), 0);
    tab->Apply();
    EXPECT_EQ(bar->GetMainDivision()->GetZeroPlacement(), 3);
    EXPECT_EQ(bar->GetMainDivision()->GetUnitsBegin(), kilometres);
    tab->DestroyNow();
  });
}

TEST(ScaleBarTab, SubdividedRangeStaysWithinTheDivisions) {
  struct Case {
    const char* field;  // "how" or "first"
    const char* typed;
    // The state before typing gives the first division and then the span, while the expected texts
    // on the next line come in the opposite order.
    int firstBefore, howBefore;
    const char *how, *first;
  } cases[] = {
      {"how", "3", 4, 1, "3", "3"}, {"first", "6", 1, 2, "1", "5"}, {"how", "5", 1, 1, "5", "1"},
      {"how", "0", 1, 1, "1", "1"}, {"first", "0", 1, 1, "1", "1"},
  };
  // Five divisions limit the range. Typing a span of 3 at first division 4 would reach 6, so the
  // first moves back to 3. Typing 6 as the first is held to 5, where only one division is left, so
  // the span of 2 shrinks to 1. A zero in either field becomes 1.
  IN_FRESH_PROCESS([&cases] {
    LayoutApp app(1);
    SRDScalebar* bar = MakeBar(app);
    ASSERT_NE(bar, nullptr);
    bar->SetSmart(0);
    SRDScaleBarTab* tab = layouttest::OpenElementTab<SRDScaleBarTab>(bar);
    ASSERT_NE(tab, nullptr);
    layouttest::TypeInto(tab->GetDivisionCount(), "5");
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.field) + " " + c.typed);
      tab->OpenSubdivisionWindow();
      ASSERT_NE(tab->GetHowMany(), nullptr);
      // Both fields are written before each case, so what the case before left in them does not
      // matter.
      tab->GetFirst()->SetText(std::to_string(c.firstBefore).c_str(), 0);
      tab->GetHowMany()->SetText(std::to_string(c.howBefore).c_str(), 0);
      layouttest::TypeInto(std::string(c.field) == "how" ? tab->GetHowMany() : tab->GetFirst(), c.typed);
      EXPECT_STREQ(tab->GetHowMany()->GetText(), c.how);
      EXPECT_STREQ(tab->GetFirst()->GetText(), c.first);
    }
    // Divisions 2 to 4 lie within the five, so the range passes unchanged through the window and
    // Apply into the bar.
    tab->GetFirst()->SetText("2", 0);
    tab->GetHowMany()->SetText("3", 0);
    tab->ReadSubdivisionWindow();
    tab->Apply();
    ASSERT_NE(bar->GetSubDivision(), nullptr);
    EXPECT_EQ(bar->GetSubDivision()->GetSubdivStart(), 2);
    EXPECT_EQ(bar->GetSubDivision()->GetSubdivCount(), 3);
    tab->DestroyNow();
  });
}

TEST(ScaleBarTab, ApplyWithNothingPendingKeepsUnitLabelsZeroTickAndSubdividedRangeAndCancelWritesNothing) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(1);
    SRDScalebar* bar = MakeBar(app);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->GetMainDivision(), nullptr);
    ASSERT_NE(bar->GetSubDivision(), nullptr);
    bar->SetSmart(0);
    bar->SetMainUnitsBegin(0, "Leagues");
    bar->SetMainZeroPlacement(2);
    bar->SetSubdivStart(2);
    // Read back from the bar instead of repeating the arguments, so the later comparison holds for
    // whatever values the setters settled on.
    const std::string begin = bar->GetMainDivision()->GetUnitsBegin();
    const int zero = bar->GetMainDivision()->GetZeroPlacement();
    const int start = bar->GetSubDivision()->GetSubdivStart(), count = bar->GetSubDivision()->GetSubdivCount();
    SRDScaleBarTab* tab = layouttest::OpenElementTab<SRDScaleBarTab>(bar);
    ASSERT_NE(tab, nullptr);
    // A confirmed window, then a quick style picked: its reset forgets it.
    tab->OpenDivisionWindow();
    layouttest::TypeInto(tab->GetZeroTick(), "1");
    tab->ReadDivisionWindow();
    // Drops the zero tick of 1 that the window had just handed over. The stored placement
    // therefore has to survive the Apply below.
    tab->ResetPendingValues();
    layouttest::TypeInto(tab->GetDivisionCount(), "3");
    // Cancel leaves the typed 3 in the tab without writing it. The same tab is then applied, which
    // shows that the value was still pending and that Apply is what writes it.
    tab->Cancel();
    EXPECT_NE(bar->GetMainDivision()->GetCount(), 3);
    tab->Apply();
    EXPECT_EQ(bar->GetMainDivision()->GetCount(), 3);
    EXPECT_EQ(bar->GetMainDivision()->GetUnitsBegin(), begin);
    EXPECT_EQ(bar->GetMainDivision()->GetZeroPlacement(), zero);
    // The range starting at division 2 still fits into the three divisions just written, and no
    // subdivision window was opened that could have changed it.
    EXPECT_EQ(bar->GetSubDivision()->GetSubdivStart(), start);
    EXPECT_EQ(bar->GetSubDivision()->GetSubdivCount(), count);
    tab->DestroyNow();
  });
}

}  // namespace
}  // namespace srdscalebartab_test
