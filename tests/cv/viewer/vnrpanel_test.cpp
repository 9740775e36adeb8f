#include "cv/viewer/vnrpanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../panels/elementsearch.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/fmowner.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/namedregion.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/vnrtreeitems.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/events.h"

namespace vnrpanel_test {

namespace {

VNRPanel* OpenFromCommand() {
  TYRNAction* action = FindAction("ViewNamedRegions");
  if (!action) return nullptr;
  action->Invoke(nullptr, 0, nullptr);
  programstart::Settle();
  return VNRPanel::Current();
}

void Press(WUXWindow* panel, const char* name) {
  WUXElement* button = FindBelow(panel, name);
  ASSERT_NE(button, nullptr) << name;
  button->SendEvent(new WUXSelectEvent(button));
  programstart::Settle();
}

TYRNAreaNR* Region(TYRNMapArea* area, const char* description) {
  auto* region = new TYRNAreaNR(area);
  region->SetDescription(description);
  return region;
}

// The regions of the area by description, in the area's order.
std::vector<std::string> Descriptions(TYRNMapArea* area) {
  std::vector<std::string> all;
  for (int i = 0; i < area->GetChildCount(); ++i)
    if (auto* r = dynamic_cast<TYRNNamedRegion*>(area->GetChild(i))) all.push_back(r->GetDescription());
  return all;
}

VNRGenericTI* ItemFor(VNRPanel* panel, TYRNObject* object) {
  return dynamic_cast<VNRGenericTI*>(panel->GetTree()->FindItemWithReference(object));
}

void Select(VNRPanel* panel, TYRNObject* object) {
  VNRGenericTI* item = ItemFor(panel, object);
  ASSERT_NE(item, nullptr);
  item->SelectAndHighligth(0);
  panel->GetTree()->FlushSelection(item);
  programstart::Settle();
}

TEST(VNRPanelInTheProgram, RegionsAreNamedCopiedRemovedAndMadeFinalOnApply) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(dir, 16, 16, 3), nullptr);
    TYRNProject* project = TYRNGetCurrentProject();
    auto* window = dynamic_cast<TYRNViewWindow*>(project->GetViewWindow());
    ASSERT_NE(window, nullptr);
    TYRNMapArea* area = window->GetArea();
    ASSERT_NE(area, nullptr);
    TYRNAreaNR* seventh = Region(area, "Named Region 7");
    Region(area, "Named Region 1");
    Region(area, "Named Region");
    Region(area, "Named Region 3 b");
    programstart::Settle();
    SetModifiedAndNotify(project, 0);

    VNRPanel* panel = OpenFromCommand();
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetName(), "NamedRegionsW");
    // The tree: the map, its area (the current item, selected) and the
    // area's regions.
    VNRGenericTI* areaItem = ItemFor(panel, area);
    ASSERT_NE(areaItem, nullptr);
    EXPECT_EQ(areaItem->GetKind(), 3);
    EXPECT_EQ(panel->GetSelectedItem(), areaItem);
    ASSERT_NE(dynamic_cast<VNRGenericTI*>(areaItem->GetParent()), nullptr);
    EXPECT_EQ(static_cast<VNRGenericTI*>(areaItem->GetParent())->GetKind(), 2);
    EXPECT_EQ(areaItem->GetCount(), 4);
    ASSERT_NE(ItemFor(panel, seventh), nullptr);
    EXPECT_EQ(ItemFor(panel, seventh)->GetKind(), 5);

    // Two adds on the area: the next numbers after the largest.
    Press(panel, "AddB");
    // The new region's item is selected for naming.
    auto* made = dynamic_cast<VNRNamedRegionTI*>(panel->GetSelectedItem());
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetText(), "Named Region 8");
    Select(panel, area);
    Press(panel, "AddB");
    EXPECT_EQ(Descriptions(area), (std::vector<std::string>{"Named Region 7", "Named Region 1", "Named Region",
                                                            "Named Region 3 b", "Named Region 8", "Named Region 9"}));

    // A copy of a selected region keeps its corners.
    Select(panel, seventh);
    Press(panel, "AddB");
    auto* copy = dynamic_cast<TYRNNamedRegion*>(area->GetChild(area->GetChildCount() - 1));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetDescription(), "Copy of Named Region 7");
    EXPECT_EQ(copy->GetUpperLeft().x, seventh->GetUpperLeft().x);
    EXPECT_EQ(copy->GetLowerRight().y, seventh->GetLowerRight().y);

    // Added and removed before Apply: gone at once.
    Select(panel, copy);
    Press(panel, "RemoveB");
    EXPECT_FALSE(GetTYRNRegistry()->Verify(copy, "TYRNNamedRegion"));
    EXPECT_EQ(ItemFor(panel, copy), nullptr);

    // Cancel drops what was added and keeps what was removed.
    Select(panel, seventh);
    Press(panel, "RemoveB");
    EXPECT_EQ(ItemFor(panel, seventh), nullptr);
    Press(panel, "CancelB");
    EXPECT_EQ(VNRPanel::Current(), nullptr);
    EXPECT_EQ(Descriptions(area),
              (std::vector<std::string>{"Named Region 7", "Named Region 1", "Named Region", "Named Region 3 b"}));
    EXPECT_EQ(project->IsModified(), 0);

    // A new panel: Apply with nothing changed leaves the project alone; a
    // rename made in the tree becomes the description on Apply.
    panel = OpenFromCommand();
    ASSERT_NE(panel, nullptr);
    Press(panel, "ApplyB");
    EXPECT_EQ(project->IsModified(), 0);
    ItemFor(panel, seventh)->SetText("Harbour", 0);
    Select(panel, seventh);
    Press(panel, "OkB");
    EXPECT_STREQ(seventh->GetDescription(), "Harbour");
    EXPECT_EQ(project->IsModified(), 1);
    EXPECT_EQ(VNRPanel::Current(), nullptr);
  });
}

}  // namespace

}  // namespace vnrpanel_test
