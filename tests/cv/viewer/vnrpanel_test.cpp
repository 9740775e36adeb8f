/*
 * Drives the named regions panel as a user would, by its command, its tree and its buttons, and
 * checks the tree, the regions held by the map and its areas, and the project's modified flag. The
 * helpers find elements by name and let the program settle after an action, since the next step
 * reads what that action changed. Cancel and OK end the panel, so its pointer is of no use after
 * them and a new one comes from the command. Tests that start the program run in a fresh process;
 * the plain conversions between kinds of corners are tested without one.
 */
#include "cv/viewer/vnrpanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../panels/elementsearch.h"
#include "base/low/nls.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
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
#include "cv/viewer/wuxview.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"

namespace vnrpanel_test {

namespace {

// Null means either that the command is not registered or that invoking it left no current panel;
// callers assert on the result.
VNRPanel* OpenFromCommand() {
  TYRNAction* action = FindAction("ViewNamedRegions");
  if (!action) return nullptr;
  action->Invoke(nullptr, 0, nullptr);
  programstart::Settle();
  return VNRPanel::Current();
}

// Sends the button the event of a selection. A missing button fails the test but returns only from
// this helper, so the caller's next lines still run.
void Press(WUXWindow* panel, const char* name) {
  WUXElement* button = FindBelow(panel, name);
  ASSERT_NE(button, nullptr) << name;
  button->SendEvent(new WUXSelectEvent(button));
  programstart::Settle();
}

// The region becomes a child of the area through its constructor, so nobody here deletes it.
TYRNAreaNR* Region(TYRNMapArea* area, const char* description) {
  auto* region = new TYRNAreaNR(area);
  region->SetDescription(description);
  return region;
}

// The regions of the area by description, in the area's order.
std::vector<std::string> Descriptions(TYRNMapArea* area) {
  // An area has children of other types too, such as layers; the cast passes over them.
  std::vector<std::string> all;
  for (int i = 0; i < area->GetChildCount(); ++i)
    if (auto* r = dynamic_cast<TYRNNamedRegion*>(area->GetChild(i))) all.push_back(r->GetDescription());
  return all;
}

// Null both when no item refers to the object and when the item is of another type, so the tests
// also use it to show that an item has gone.
VNRGenericTI* ItemFor(VNRPanel* panel, TYRNObject* object) {
  return dynamic_cast<VNRGenericTI*>(panel->GetTree()->FindItemWithReference(object));
}

// The item is highlighted and the tree's selection flushed before settling, so that a press after
// this call acts on the chosen object.
void Select(VNRPanel* panel, TYRNObject* object) {
  VNRGenericTI* item = ItemFor(panel, object);
  ASSERT_NE(item, nullptr);
  item->SelectAndHighligth(0);
  panel->GetTree()->FlushSelection(item);
  programstart::Settle();
}

// The project is checked last, after both lookups had their chance to create one.
TEST(VNRPanelInstance, NoneBeforeAProjectAndNoProjectMadeForIt) {
  IN_FRESH_PROCESS([] {
    EXPECT_EQ(VNRPanel::Instance(), nullptr);
    EXPECT_EQ(VNRPanel::Current(), nullptr);
    EXPECT_EQ(TYRNGetCurrentProject(), nullptr);
  });
}

TEST(VNRPanelInTheProgram, RegionsAreNamedCopiedRemovedAndMadeFinalOnApply) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    // Clears the name of the X display before the program starts, so the test does not depend on a
    // desktop.
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(dir, 16, 16, 3), nullptr);
    TYRNProject* project = TYRNGetCurrentProject();
    auto* window = dynamic_cast<TYRNViewWindow*>(project->GetViewWindow());
    ASSERT_NE(window, nullptr);
    TYRNMapArea* area = window->GetArea();
    ASSERT_NE(area, nullptr);
    // The largest number comes first, and the others include a name without a number and one with
    // text after it. The next number must therefore come from the largest, 7, and not from the
    // last region, the count or the gap at 2.
    TYRNAreaNR* seventh = Region(area, "Named Region 7");
    Region(area, "Named Region 1");
    Region(area, "Named Region");
    Region(area, "Named Region 3 b");
    programstart::Settle();
    // Making the regions may have marked the project modified. The flag is cleared so that the
    // later checks see only what the panel does.
    SetModifiedAndNotify(project, 0);

    VNRPanel* panel = OpenFromCommand();
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetName(), "NamedRegionsW");
    // The tree: the map, its area (the current item, selected) and the
    // area's regions.
    VNRGenericTI* areaItem = ItemFor(panel, area);
    ASSERT_NE(areaItem, nullptr);
    // The kinds met here are 2 for the map, 3 for an area and 5 for a region of an area.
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
    // The add moved the selection to the new region, and an add on a region makes a copy of it.
    // The area has to be selected again to get a new number.
    Select(panel, area);
    Press(panel, "AddB");
    // The added regions are children of the area already, before any Apply, and stand behind the
    // older ones.
    EXPECT_EQ(Descriptions(area), (std::vector<std::string>{"Named Region 7", "Named Region 1", "Named Region",
                                                            "Named Region 3 b", "Named Region 8", "Named Region 9"}));

    // A copy of a selected region keeps its corners.
    Select(panel, seventh);
    Press(panel, "AddB");
    // A new region is appended, so the copy is the last child.
    auto* copy = dynamic_cast<TYRNNamedRegion*>(area->GetChild(area->GetChildCount() - 1));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetDescription(), "Copy of Named Region 7");
    EXPECT_EQ(copy->GetUpperLeft().x, seventh->GetUpperLeft().x);
    EXPECT_EQ(copy->GetLowerRight().y, seventh->GetLowerRight().y);

    // Added and removed before Apply: gone at once.
    Select(panel, copy);
    Press(panel, "RemoveB");
    // The registry is asked about the pointer, since no member of copy may be called once the
    // region is gone.
    EXPECT_FALSE(GetTYRNRegistry()->Verify(copy, "TYRNNamedRegion"));
    EXPECT_EQ(ItemFor(panel, copy), nullptr);

    // Cancel drops what was added and keeps what was removed.
    Select(panel, seventh);
    // This region was there before the panel opened, so removing it takes only its item from the
    // tree. The region stays in the area until the change is applied, which is why Cancel can keep
    // it, while the uncommitted regions 8 and 9 go.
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
    // The new text stands in the tree only; the description follows when OK applies it. The
    // pointer is still good because Cancel kept the region.
    ItemFor(panel, seventh)->SetText("Harbour", 0);
    Select(panel, seventh);
    Press(panel, "OkB");
    EXPECT_STREQ(seventh->GetDescription(), "Harbour");
    EXPECT_EQ(project->IsModified(), 1);
    EXPECT_EQ(VNRPanel::Current(), nullptr);
  });
}

// The dialog function gets no object of the test passed to it, so the texts are kept in a static
// list that both can reach.
std::vector<std::string>& Warnings() {
  static std::vector<std::string> texts;
  return texts;
}

// Stands in for the dialog: it joins the lines with newlines, notes them and answers 1 at once, so
// no test waits for a user. The array of lines ends with a null, and a null array gives an empty
// text.
int RecordDialog(WUXDisplay*, WUXDialogType, const char*, char** lines, char**, int) {
  std::string text;
  for (int i = 0; lines && lines[i]; ++i) text += (i ? "\n" : "") + std::string(lines[i]);
  Warnings().push_back(text);
  return 1;
}

// The four coordinate fields, upper-left then lower-right.
std::vector<std::string> Fields(VNRPanel* panel) {
  // A question mark stands for a field that is missing or has no text, to tell it from the N/A the
  // panel writes itself.
  std::vector<std::string> texts;
  for (const char* name : {"UpperLeftTF0", "UpperLeftTF1", "LowerRightTF0", "LowerRightTF1"}) {
    WUXElement* field = FindBelow(panel, name);
    texts.push_back(field && field->GetText() ? field->GetText() : "?");
  }
  return texts;
}

// Needs four texts, in the order that Fields returns them, and a panel that has all four fields.
// The texts take effect only with a later press of Add or Apply.
void Type(VNRPanel* panel, const std::vector<std::string>& texts) {
  const char* names[] = {"UpperLeftTF0", "UpperLeftTF1", "LowerRightTF0", "LowerRightTF1"};
  for (int i = 0; i < 4; ++i) FindBelow(panel, names[i])->SetText(texts[i].c_str(), 0);
}

// The user picks an entry of one of the section's menus.
void Choose(VNRPanel* panel, const char* menu, const char* key) {
  WUXElement* element = FindBelow(panel, menu);
  ASSERT_NE(element, nullptr) << menu;
  // The entry is chosen by the text looked up for its key.
  element->SetText(NLSLookup(key), 1);
  programstart::Settle();
}

TEST(VNRPanelCorners, ConvertFormatAndParse) {
  struct Case {
    int from, to;
    double x, y, wantX, wantY;
  };
  // An inch is 25.4 millimetres, 72 points or 6 picas, so one pica is 25.4 / 6 = 4.2333
  // millimetres. The last row passes through unchanged: without an area there is no projection to
  // apply.
  const Case paper[] = {
      {VNRPanel::kMillimetres, VNRPanel::kInches, 25.4, 50.8, 1, 2},
      {VNRPanel::kInches, VNRPanel::kPoints, 1, 0.5, 72, 36},
      {VNRPanel::kPicas, VNRPanel::kMillimetres, 1, 6, 4.233333333, 25.4},
      {VNRPanel::kPoints, VNRPanel::kPicas, 72, 12, 6, 1},
      {VNRPanel::kGeocoded, VNRPanel::kGeographic, 5, 7, 5, 7},
  };
  for (const Case& c : paper) {
    // The corner is converted in place, so each case starts from its own copy.
    double corner[2] = {c.x, c.y};
    ASSERT_TRUE(VNRPanel::ConvertCorner(corner, c.from, c.to, nullptr)) << c.from << "->" << c.to;
    EXPECT_NEAR(corner[0], c.wantX, 1e-6) << c.from << "->" << c.to;
    EXPECT_NEAR(corner[1], c.wantY, 1e-6) << c.from << "->" << c.to;
  }
  // Steps through the area fail without one.
  for (const auto& pair : {std::pair<int, int>{VNRPanel::kMillimetres, VNRPanel::kRaster},
                           {VNRPanel::kRaster, VNRPanel::kGeocoded},
                           {VNRPanel::kGeocoded, VNRPanel::kInches},
                           {VNRPanel::kNoKind, VNRPanel::kInches}}) {
    double corner[2] = {1, 1};
    EXPECT_FALSE(VNRPanel::ConvertCorner(corner, pair.first, pair.second, nullptr)) << pair.first;
  }
  std::string x, y;
  // Only the start of the second text is checked: 2.005 has no exact binary form, so two decimals
  // may come out as 2.00 or 2.01.
  ASSERT_TRUE(VNRPanel::FormatCorner(VNRPanel::kInches, std::vector<double>{1, 2.005}.data(), nullptr, &x, &y));
  EXPECT_EQ(x, "1.00");
  EXPECT_EQ(y.substr(0, 3), "2.0");
  EXPECT_FALSE(VNRPanel::FormatCorner(VNRPanel::kGeographic, std::vector<double>{1, 2}.data(), nullptr, &x, &y));
  double corner[2] = {0, 0};
  // Blanks before or after a number are accepted. Both values are exact in binary, so they can be
  // compared for equality.
  EXPECT_TRUE(VNRPanel::ParseCorner(VNRPanel::kPoints, " 12.5", "-3 ", nullptr, corner));
  EXPECT_EQ(corner[0], 12.5);
  EXPECT_EQ(corner[1], -3);
  // One bad text is enough to refuse the corner, whichever field holds it; text after the number
  // and an empty field count as bad.
  for (const auto& texts : {std::pair<const char*, const char*>{"N/A", "1"}, {"1", "N/A"}, {"1x", "2"}, {"", "2"}})
    EXPECT_FALSE(VNRPanel::ParseCorner(VNRPanel::kMillimetres, texts.first, texts.second, nullptr, corner))
        << texts.first << "," << texts.second;
}

TEST(VNRPanelCorners, GeographicAndMGRSTextsComeBackToTheSamePoint) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(dir, 16, 16, 1), nullptr);
    auto* window = dynamic_cast<TYRNViewWindow*>(TYRNGetCurrentProject()->GetViewWindow());
    TYRNMapArea* area = window->GetMap()->FindAreaByIndex(window->GetMap()->NewArea(-1, -1));
    ASSERT_NE(area, nullptr);
    ProjInfo_t projection;
    Geosys2ProjInfo(&projection, "UTM 11 D000", 0, 0, 1, 1);
    area->SetProjection(&projection);
    area->SetGroundExtents(500000, 4000000, 500100, 4000100);
    // An easting of 500000 lies on the central meridian of zone 11, 117 degrees west. The point is
    // 12.5 m east of it, so its longitude still ends in W.
    const double point[2] = {500012.5, 4000037.5};
    std::string first, second;
    ASSERT_TRUE(VNRPanel::FormatCorner(VNRPanel::kGeographic, point, area, &first, &second));
    EXPECT_EQ(first.find(' '), std::string::npos) << first;
    EXPECT_EQ(first.back(), 'W') << first;
    EXPECT_EQ(second.back(), 'N') << second;
    double back[2] = {0, 0};
    ASSERT_TRUE(VNRPanel::ParseCorner(VNRPanel::kGeographic, first.c_str(), second.c_str(), area, back));
    // Hundredths of a second are about 0.3 m.
    EXPECT_NEAR(back[0], point[0], 0.5);
    EXPECT_NEAR(back[1], point[1], 0.5);
    ASSERT_TRUE(VNRPanel::FormatCorner(VNRPanel::kMGRS, point, area, &first, &second));
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(second, "");
    // An MGRS reference holds both coordinates in one text, so the empty second text is accepted
    // here. The finest reference of ten digits names a square of one metre, hence the wider
    // tolerance.
    ASSERT_TRUE(VNRPanel::ParseCorner(VNRPanel::kMGRS, first.c_str(), "", area, back));
    EXPECT_NEAR(back[0], point[0], 1.0) << first;
    EXPECT_NEAR(back[1], point[1], 1.0) << first;
  });
}

TEST(VNRPanelInTheProgram, TheAdvancedSectionShowsConvertsAndTakesTypedCorners) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(dir, 16, 16, 1), nullptr);
    Warnings().clear();
    WUXSetDialogShower(RecordDialog);
    auto* window = dynamic_cast<TYRNViewWindow*>(TYRNGetCurrentProject()->GetViewWindow());
    TYRNMapArea* area = window->GetArea();
    TYRNMap* map = window->GetMap();
    ASSERT_NE(area, nullptr);
    TYRNPaperRect paper{0, 0, 0, 0};
    map->GetPaperRect(&paper);
    // The paper has to reach past the corners at 50.8 used below for the region on the map.
    ASSERT_GT(paper.x + paper.width, 60.0);
    ASSERT_GT(paper.y + paper.height, 60.0);
    auto* onMap = new TYRNMapNR(map);
    onMap->SetDescription("Sheet");
    // The corners lie at one and two inches, which makes the later change of units easy to check.
    // The upper y is the larger one, as paper heights grow upwards.
    const GDBVertex ul{25.4, 50.8, 0}, lr{50.8, 25.4, 0};
    onMap->SetExtents(&ul, &lr);
    TYRNMapArea* longLatArea = map->FindAreaByIndex(map->NewArea(-1, -1));
    ASSERT_NE(longLatArea, nullptr);
    ProjInfo_t longLat;
    Geosys2ProjInfo(&longLat, "LONG/LAT D000", 0, 0, 1, 1);
    longLatArea->SetProjection(&longLat);
    longLatArea->SetGroundExtents(5, 45, 6, 46);
    auto* onLongLat = new TYRNAreaNR(longLatArea);
    onLongLat->SetDescription("Alps");
    programstart::Settle();

    VNRPanel* panel = OpenFromCommand();
    ASSERT_NE(panel, nullptr);
    WUXElement* section = FindBelow(panel, "AdvancedA");
    ASSERT_NE(section, nullptr);
    EXPECT_FALSE(section->IsVisible());
    // Kept to show that closing the section later brings back exactly this height.
    const int closedHeight = panel->GetYSize();
    Press(panel, "AdvancedB");
    EXPECT_TRUE(section->IsVisible());
    EXPECT_STREQ(FindBelow(panel, "AdvancedB")->GetText(), "Advanced <<");
    EXPECT_GT(panel->GetYSize(), closedHeight + section->GetYSize());

    // The current area: the displayed window, in the area's kinds.
    EXPECT_STREQ(FindBelow(panel, "CoordinatesOfL1")->GetText(), "Displayed Window");
    EXPECT_TRUE(FindBelow(panel, "BoundsOM1")->IsVisible());
    EXPECT_FALSE(FindBelow(panel, "BoundsOM0")->IsVisible());
    EXPECT_EQ(panel->GetCurrentKind(), VNRPanel::kRaster);
    EXPECT_STREQ(FindBelow(panel, "UpperLeftL1")->GetText(), "Pixels");
    EXPECT_STREQ(FindBelow(panel, "UpperLeftL2")->GetText(), "Lines");
    EXPECT_NE(Fields(panel)[0], "N/A");

    // Typed corners on the area: a region there, or a warning and none.
    Select(panel, area);
    Choose(panel, "BoundsOM1", "@@Geocoded");
    EXPECT_STREQ(FindBelow(panel, "UpperLeftL1")->GetText(), "E");
    // The displayed window's corners follow the view.
    const std::vector<std::string> whole = Fields(panel);
    // Zooming the view changes the window it displays, so the fields must change without any
    // action in the panel.
    window->GetView()->ZoomByFactor(2.0);
    programstart::Settle();
    EXPECT_NE(Fields(panel), whole);
    EXPECT_NE(Fields(panel)[0], "N/A");
    const int before = area->GetChildCount();
    Type(panel, {"2", "4", "10", "14"});
    Press(panel, "AddB");
    // The typed corners are taken in place of the displayed window. The name starts at 1 because
    // this area has no regions yet; those on the map and on the other area do not count.
    ASSERT_EQ(area->GetChildCount(), before + 1);
    auto* typed = dynamic_cast<TYRNNamedRegion*>(area->GetChild(area->GetChildCount() - 1));
    ASSERT_NE(typed, nullptr);
    EXPECT_STREQ(typed->GetDescription(), "Named Region 1");
    EXPECT_NEAR(typed->GetUpperLeft().x, 2, 1e-9);
    EXPECT_NEAR(typed->GetLowerRight().x, 10, 1e-9);
    // The new region is selected after the add, and another add there would copy it, so the area
    // is chosen again.
    Select(panel, area);
    Type(panel, {"2", "four", "10", "14"});
    Press(panel, "AddB");
    EXPECT_EQ(area->GetChildCount(), before + 1);
    // The list holds this one warning alone, so the add with good corners gave none.
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Invalid advanced coordinates!"});

    // Raster and back: the same numbers.
    Select(panel, typed);
    // The texts are compared, not the numbers, so both conversions together may not alter a digit
    // shown.
    const std::vector<std::string> geocoded = Fields(panel);
    Choose(panel, "BoundsOM1", "@@Raster");
    EXPECT_NE(Fields(panel)[0], "N/A");
    Choose(panel, "BoundsOM1", "@@Geocoded");
    EXPECT_EQ(Fields(panel), geocoded);

    // An area in LONG/LAT offers raster and geographic only.
    Select(panel, onLongLat);
    auto* kinds = dynamic_cast<WUXOptionMenu*>(FindBelow(panel, "BoundsOM1"));
    ASSERT_NE(kinds, nullptr);
    // The name is handed over as a C string that the caller frees. Index 1 is the second entry,
    // and null at index 2 shows that there are just two.
    char* second = kinds->GetOptionItemName(1);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second, "Geographic");
    std::free(second);
    EXPECT_EQ(kinds->GetOptionItemName(2), nullptr);

    // A map region: paper, and a change of units converts what is shown.
    Select(panel, onMap);
    EXPECT_STREQ(FindBelow(panel, "CoordinatesOfL1")->GetText(), "Sheet");
    EXPECT_EQ(panel->GetCurrentKind(), VNRPanel::kMillimetres);
    EXPECT_FALSE(FindBelow(panel, "BoundsOM0")->IsSensitive());
    EXPECT_EQ(Fields(panel), (std::vector<std::string>{"25.40", "50.80", "50.80", "25.40"}));
    Choose(panel, "PaperCoordTypeOM", "@@Inches");
    EXPECT_EQ(Fields(panel), (std::vector<std::string>{"1.00", "2.00", "2.00", "1.00"}));
    EXPECT_STREQ(FindBelow(panel, "LowerRightL1")->GetText(), "Inches");
    // Typed corners move the region on Apply, read in the units shown.
    Type(panel, {"0.5", "2", "2", "0.5"});
    // Read as inches and stored in millimetres: 0.5 * 25.4 = 12.7. Apply leaves the panel open, so
    // the test can go on with it.
    Press(panel, "ApplyB");
    EXPECT_NEAR(onMap->GetUpperLeft().x, 12.7, 1e-9);
    EXPECT_NEAR(onMap->GetLowerRight().y, 12.7, 1e-9);

    Press(panel, "AdvancedB");
    EXPECT_FALSE(section->IsVisible());
    EXPECT_EQ(panel->GetYSize(), closedHeight);
    Press(panel, "CancelB");
  });
}

}  // namespace

}  // namespace vnrpanel_test
