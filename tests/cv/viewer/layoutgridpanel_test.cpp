#include "cv/viewer/layoutgridpanel.h"

#include <gtest/gtest.h>

#include <string>

#include "../panels/elementsearch.h"
#include "cv/editing/layoutgrid.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"

namespace layoutgridpanel_test {

namespace {

LayoutGridPanel* OpenFromCommand() {
  TYRNAction* action = FindAction("LayoutGridSetup");
  if (!action) return nullptr;
  action->Invoke(nullptr, 0, nullptr);
  programstart::Settle();
  return LayoutGridPanel::Exists() ? LayoutGridPanel::Instance() : nullptr;
}

template <class T>
T* Element(WUXWindow* panel, const char* name) {
  auto* element = dynamic_cast<T*>(FindBelow(panel, name));
  EXPECT_NE(element, nullptr) << name;
  return element;
}

// Typed and committed, as Return commits a field.
void Type(WUXWindow* panel, const char* name, const char* text) {
  if (auto* field = Element<WUXTextField>(panel, name)) field->SetText(text, 1);
  programstart::Settle();
}

std::string Text(WUXWindow* panel, const char* name) {
  WUXElement* element = FindBelow(panel, name);
  return element && element->GetText() ? element->GetText() : "";
}

void Press(WUXWindow* panel, const char* name) {
  WUXElement* button = FindBelow(panel, name);
  ASSERT_NE(button, nullptr) << name;
  button->SendEvent(new WUXSelectEvent(button));
  programstart::Settle();
}

TEST(LayoutGridPanelInTheProgram, EntriesAreCheckedAndOkWritesTheGrid) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(dir, 16, 16, 3), nullptr);
    LayoutGridPanel* panel = OpenFromCommand();
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetName(), "LayoutGridP");
    JGOLayoutGrid* grid = GetLayoutGrid(panel->GetMap());
    ASSERT_NE(grid, nullptr);
    // The grid's settings are what the panel shows.
    EXPECT_EQ(Text(panel, "GridHorizontalTF"), "1.00");
    EXPECT_EQ(Text(panel, "IndexHorizontalTF"), "10");

    // Inches: the lengths stay, the numbers change; a spacing of 0 is
    // refused for the last valid one, in inches.
    auto* units = Element<WUXOptionMenu>(panel, "HorizontalUnitsOM");
    ASSERT_NE(units, nullptr);
    Type(panel, "GridHorizontalTF", "25.4");
    units->SetSelection(1, 1, 0);
    programstart::Settle();
    EXPECT_EQ(Text(panel, "GridHorizontalTF"), "1.00");
    EXPECT_EQ(Text(panel, "VerticalUnitsL"), Text(panel, "HorizontalUnitsOM"));
    Type(panel, "GridHorizontalTF", "0");
    EXPECT_EQ(Text(panel, "GridHorizontalTF"), "1.00");

    // Subdivisions are whole numbers; with keep equal both follow.
    Type(panel, "IndexHorizontalTF", "2.7");
    EXPECT_EQ(Text(panel, "IndexHorizontalTF"), "2");
    Type(panel, "IndexHorizontalTF", "0");
    EXPECT_EQ(Text(panel, "IndexHorizontalTF"), "2");
    auto* keep = Element<WUXCheckBox>(panel, "IndexKeepEqualCB");
    ASSERT_NE(keep, nullptr);
    keep->SetPressed(1, 1);
    programstart::Settle();
    Type(panel, "IndexVerticalTF", "4");
    EXPECT_EQ(Text(panel, "IndexHorizontalTF"), "4");

    // Keep equal on the spacings: Apply takes the horizontal one for both,
    // whatever the vertical field shows.
    // (The box came pressed: the grid's two spacings were equal.)
    auto* keepSpacing = Element<WUXCheckBox>(panel, "GridKeepEqualCB");
    ASSERT_NE(keepSpacing, nullptr);
    EXPECT_TRUE(keepSpacing->GetPressed());
    keepSpacing->SetPressed(0, 0);
    Type(panel, "GridVerticalTF", "3");
    EXPECT_EQ(Text(panel, "GridHorizontalTF"), "1.00");
    keepSpacing->SetPressed(1, 0);
    auto* show = Element<WUXCheckBox>(panel, "ShowGridCB");
    ASSERT_NE(show, nullptr);
    show->SetPressed(1, 1);
    Element<WUXRadioManager>(panel, "GridStyleRM")->SetSelection(1, 1, 0);
    Press(panel, "OkB");
    EXPECT_FALSE(LayoutGridPanel::Exists());
    EXPECT_NEAR(grid->GetSpacingX(), 25.4, 1e-6);
    EXPECT_NEAR(grid->GetSpacingY(), 25.4, 1e-6);
    EXPECT_EQ(grid->GetSubdivisionsX(), 4);
    EXPECT_EQ(grid->GetSubdivisionsY(), 4);
    EXPECT_EQ(grid->GetStyle(), 2);
    EXPECT_EQ(grid->GetDisplayable(), 1);

    // Each opening builds a new panel, loaded from the grid.
    panel = OpenFromCommand();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Text(panel, "IndexVerticalTF"), "4");
    EXPECT_TRUE(Element<WUXCheckBox>(panel, "ShowGridCB")->GetPressed());
    Press(panel, "CancelB");
    EXPECT_FALSE(LayoutGridPanel::Exists());
  });
}

}  // namespace

}  // namespace layoutgridpanel_test
