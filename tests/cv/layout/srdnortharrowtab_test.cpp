// The north arrow tab opened from the element's factory: angles kept
// within a turn, a missing arrow's page left alone, the heading's Advanced
// window with its pending values, and the browse buttons' sensitivity.
#include "cv/layout/srdnortharrowtab.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/low/nls.h"
#include "cv/layout/srdfactories.h"
#include "cv/layout/srdnortharrow.h"
#include "layouttestfixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"

namespace srdnortharrowtab_test {
namespace {

using layouttest::LayoutApp;
using Arrow = SRDNorthArrowTab::Arrow;

// An element with a true and a grid arrow only.
SRDNorthArrow* AddArrows(LayoutApp& app) {
  auto* element = new SRDNorthArrow(app.surround, "North Arrow");
  element->SetTrueNorthArrow(new SRDTrueNorthArrow(element, "True North", 10.0, 1, 1));
  element->SetGridNorthArrow(new SRDGridNorthArrow(element, "Grid North", -3.0, 1, 0));
  app.surround->AddSurroundElement(element);
  return element;
}

SRDNorthArrowTab* Open(SRDObject* element) {
  auto* factory = dynamic_cast<FCTRYSurroundElement*>(element->GetFactory());
  if (!factory) return nullptr;
  auto* tab = dynamic_cast<SRDNorthArrowTab*>(factory->CreatePropertiesPanel(nullptr, 0));
  if (tab) tab->Popup();
  return tab;
}

double Number(WUXElement* field) { return std::atof(field->GetText()); }

// A check box clicked: its new state and the event a click sends.
void Click(WUXCheckBox* box, int on) {
  box->SetPressed(on, 0);
  box->SendEvent(new WUXSelectEvent);
}

TEST(SRDNorthArrowTab, AnglesStayWithinATurnAndAMissingArrowLeavesItsPage) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDNorthArrow* element = AddArrows(app);
    SRDNorthArrowTab* tab = Open(element);
    ASSERT_NE(tab, nullptr);
    EXPECT_DOUBLE_EQ(Number(tab->GetAngleField(Arrow::kTrue)), 10.0);
    // The element's own pages come first, then Position and Quick Style.
    std::vector<std::string> pages;
    const WUXArray& children = tab->GetTabs()->GetChildren();
    for (int i = 0; i < children.GetCount(); ++i)
      if (children[i]->GetName() && std::string(children[i]->GetName()).find("Tab") != std::string::npos)
        pages.push_back(children[i]->GetName());
    ASSERT_GE(pages.size(), 3u);
    EXPECT_EQ(pages[pages.size() - 2], "QSTSurroundElementPositionTab");
    EXPECT_EQ(pages.back(), "QSTSurroundElementTab");
    EXPECT_DOUBLE_EQ(Number(tab->GetAngleField(Arrow::kGrid)), -3.0);
    // No magnetic arrow: its page keeps what it was built with.
    EXPECT_EQ(tab->GetIncludeBox(Arrow::kMagnetic)->GetPressed(), 0);
    EXPECT_STREQ(tab->GetHeadingField(Arrow::kMagnetic)->GetText(), "");
    const struct {
      const char* typed;
      double shown;
    } cases[] = {{"400", 360.0}, {"-720", -360.0}, {"359", 359.0}, {"-360", -360.0}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.typed);
      tab->GetAngleField(Arrow::kTrue)->SetText(c.typed, 1);
      EXPECT_DOUBLE_EQ(Number(tab->GetAngleField(Arrow::kTrue)), c.shown);
    }
    // Leaving the arrow out greys its settings.
    Click(tab->GetIncludeBox(Arrow::kGrid), 0);
    EXPECT_EQ(tab->GetFramedArea(Arrow::kGrid)->IsSensitive(), 0);
    // No style table of the map is shown to the user: nothing to browse.
    EXPECT_EQ(tab->GetBrowseButton(Arrow::kTrue, 0)->IsSensitive(), 0);
    EXPECT_EQ(tab->GetBrowseButton(Arrow::kTrue, 1)->IsSensitive(), 0);
    tab->GetHeadingField(Arrow::kTrue)->SetText("N", 1);
    tab->Apply();
    EXPECT_DOUBLE_EQ(element->GetTrueNorthArrow()->GetAngle(), -360.0);
    EXPECT_EQ(element->GetTrueNorthArrow()->GetHeadingText(), "N");
    EXPECT_EQ(element->GetGridNorthArrow()->GetDisplay(), 0);
    EXPECT_EQ(element->GetMagneticNorthArrow(), nullptr);
    tab->DestroyNow();
  });
}

TEST(SRDNorthArrowTab, TheAdvancedWindowWritesTheSelectedArrowsHeadingOnly) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDNorthArrow* element = AddArrows(app);
    SRDBaseArrow* trueArrow = element->GetTrueNorthArrow();
    SRDBaseArrow* gridArrow = element->GetGridNorthArrow();
    trueArrow->SetHeadingAngleKind(2);
    trueArrow->SetHeadingDistance(1.5);
    gridArrow->SetHeadingDistance(7.0);
    gridArrow->SetHeadingAlignment(2);
    SRDNorthArrowTab* tab = Open(element);
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->SelectedArrow(), Arrow::kTrue);
    tab->OpenAdvancedWindow();
    ASSERT_NE(tab->GetAdvancedWindow(), nullptr);
    // Kind 2 is neither perpendicular nor parallel: "Custom".
    EXPECT_EQ(tab->GetAngleKind()->GetSelection(), 0);
    EXPECT_EQ(tab->GetCustomAngleField()->IsSensitive(), 1);
    EXPECT_DOUBLE_EQ(Number(tab->GetDistanceField()), 1.5);
    tab->GetDistanceField()->SetText("4", 1);
    tab->GetCustomAngleField()->SetText("30", 1);
    tab->GetAlignment()->SetSelection(0, 1, 0);
    tab->GetAngleKind()->SetSelection(1, 1, 0);
    EXPECT_EQ(tab->GetCustomAngleField()->IsSensitive(), 0);
    tab->ReadElementPages();
    // Nothing is written before Apply.
    EXPECT_DOUBLE_EQ(trueArrow->GetHeadingDistance(), 1.5);
    tab->Apply();
    EXPECT_DOUBLE_EQ(trueArrow->GetHeadingDistance(), 4.0);
    EXPECT_DOUBLE_EQ(trueArrow->GetHeadingCustomAngle(), 30.0);
    EXPECT_EQ(trueArrow->GetHeadingAngleKind(), 0);
    EXPECT_EQ(trueArrow->GetHeadingAlignment(), 0);
    // The grid arrow's heading stays as it was.
    EXPECT_DOUBLE_EQ(gridArrow->GetHeadingDistance(), 7.0);
    EXPECT_EQ(gridArrow->GetHeadingAlignment(), 2);
    tab->DestroyNow();
  });
}

}  // namespace
}  // namespace srdnortharrowtab_test
