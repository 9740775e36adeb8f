/*
 * Drives the property tabs of the surround elements, the outline drawn for a named region and the
 * legend's tree rows without a user. A tab comes from its element's factory, is popped up, gets
 * text typed into its fields, and writes to the element on Apply; the cases then read the element,
 * its paper rectangle or the printed page. The outline is drawn on a small memory device and
 * compared pixel by pixel. The legend rows change clones of the sections, so the cases check the
 * original and the clone separately. Events are counted after Pump where they are queued.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/low/nls.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/rsttable.h"
#include "cv/app/appevents.h"
#include "cv/layout/jgonamedregion.h"
#include "cv/layout/srdactions.h"
#include "cv/layout/srdfactories.h"
#include "cv/layout/srdframetabs.h"
#include "cv/layout/srdgenttle.h"
#include "cv/layout/srdlegend.h"
#include "cv/layout/srdlegendtree.h"
#include "cv/layout/srdlgditem.h"
#include "cv/layout/srdneatline.h"
#include "cv/layout/srdrepcodeitem.h"
#include "cv/layout/srdsection.h"
#include "cv/layout/srdtitle.h"
#include "cv/layout/srdtitletab.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/viewer/namedregion.h"
#include "layouttestfixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/label.h"

namespace srdelementtabs_test {
namespace {

using layouttest::LayoutApp;

// The kinds used here are 0 neatline, 1 border, 2 grid, 6 scale bar and 7 title. The area needs no
// surround beforehand; one exists after the first element is made.
SRDObject* MakeDefault(LayoutApp& app, int kind) { return SRDCreateDefaultElement(app.area, kind); }

// Goes the way the program does, from element to factory to panel. Null means that there is no
// factory or that the panel is not a frame tab, which is why the title case opens its tab by hand.
// The caller ends the tab with DestroyNow.
SRDFrameTab* OpenTab(SRDObject* element) {
  auto* factory = dynamic_cast<FCTRYSurroundElement*>(element->GetFactory());
  if (!factory) return nullptr;
  auto* tab = dynamic_cast<SRDFrameTab*>(factory->CreatePropertiesPanel(nullptr, 0));
  if (tab) tab->Popup();
  return tab;
}

void Type(WUXElement* field, const char* text) { field->SetText(text, 1); }

TEST(SurroundFactories, EachKindHasItsFactoryAndOnlyRegisteredKindsOpenATab) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    const struct {
      int kind;
      const char* factory;
      const char* tab;  // null: that kind's tab comes later
    } cases[] = {
        {0, "FCTRYNeatlineUI", "SRDNeatlineTab"}, {1, "FCTRYBorderUI", "SRDBorderTab"},
        {2, "FCTRYGridUI", "SRDGridTab"},         {7, "FCTRYTitleUI", "SRDTitleTab"},
        {6, "FCTRYScaleBarUI", "SRDScaleBarTab"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.factory);
      SRDObject* element = MakeDefault(app, c.kind);
      ASSERT_NE(element, nullptr);
      auto* factory = dynamic_cast<FCTRYSurroundElement*>(element->GetFactory());
      ASSERT_NE(factory, nullptr);
      EXPECT_STREQ(factory->GetClassName(), c.factory);
      SurroundElementTab* tab = factory->CreatePropertiesPanel(nullptr, 0);
      if (!c.tab) {
        EXPECT_EQ(tab, nullptr);
        continue;
      }
      ASSERT_NE(tab, nullptr);
      EXPECT_STREQ(tab->GetClassName(), c.tab);
      EXPECT_TRUE(tab->IsA("SurroundElementTab"));
      // Tabs from a factory regenerate their element on Apply. The cancel case builds its tab
      // directly to get one that does not.
      EXPECT_EQ(tab->GetRegenerateOnApply(), 1);
      EXPECT_EQ(tab->GetArea(), app.area);
      tab->DestroyNow();
    }
    // The surround's factory makes no tab, and an element without an
    // application area opens none.
    EXPECT_NE(dynamic_cast<FCTRYSurroundUI*>(SRDSurroundOfArea(app.area)->GetFactory()), nullptr);
    auto* loose = new SRDNeatline(nullptr, "Loose");
    auto* factory = dynamic_cast<FCTRYSurroundElement*>(loose->GetFactory());
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->CreatePropertiesPanel(nullptr, 0), nullptr);
    // It has no parent that would take it down, so the case ends it itself.
    loose->DestroyNow();
  });
}

// The tab shows distances in the chosen unit while the element stores millimetres. Typing 0.5 inch
// on the left must store 0.5 x 25.4 = 12.7, and -0.5 at the bottom must store -12.7, which puts
// that side inside the area.
TEST(NeatlineTab, DistancesLoadConvertBetweenUnitsAndApplyInMillimetresAndRegenerate) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    auto* neatline = dynamic_cast<SRDNeatline*>(MakeDefault(app, 0));
    ASSERT_NE(neatline, nullptr);
    neatline->SetLeftSpacing(3);
    neatline->SetRightSpacing(4);
    SRDFrameTab* tab = OpenTab(neatline);
    ASSERT_NE(tab, nullptr);
    EXPECT_STREQ(tab->GetDistanceField(SRDFrameTab::kLeft)->GetText(), "3.00");
    EXPECT_STREQ(tab->GetDistanceField(SRDFrameTab::kRight)->GetText(), "4.00");
    // The code field is not typed into; Browse waits for the code browser.
    EXPECT_EQ(tab->GetBrowseButton()->IsSensitive(), 0);

    // Inches: 25.4 mm shows as 1.00, and one inch typed is 25.4 mm.
    tab->SetDistance(SRDFrameTab::kTop, 25.4);
    tab->SetUnits(NLSLookup("@@Inches"));
    EXPECT_STREQ(tab->GetDistanceField(SRDFrameTab::kTop)->GetText(), "1.00");
    Type(tab->GetDistanceField(SRDFrameTab::kLeft), "0.5");
    Type(tab->GetDistanceField(SRDFrameTab::kBottom), "-0.5");
    const int movedBefore = neatline->GetMasterMovedReaction();
    tab->Apply();
    EXPECT_DOUBLE_EQ(neatline->GetLeftSpacing(), 12.7);
    EXPECT_DOUBLE_EQ(neatline->GetTopSpacing(), 25.4);
    // A neatline may come inside its area.
    EXPECT_DOUBLE_EQ(neatline->GetBottomSpacing(), -12.7);
    // The right field was not typed into. Taken back from two decimals, 4 mm would be 0.16 inch,
    // or 4.064 mm, outside this tolerance; the unrounded distance has to survive the change of
    // unit.
    EXPECT_NEAR(neatline->GetRightSpacing(), 4.0, 0.01);
    // No Advanced window was confirmed: the reactions stay.
    EXPECT_EQ(neatline->GetMasterMovedReaction(), movedBefore);
    // Regenerated: the ring stands off the area (x 20 to 120, y 30 to
    // 110) by the distances.
    EXPECT_FALSE(neatline->NeedsRegeneration());
    const ANCRect after = neatline->GetAnchor()->GetPaperRect();
    // The ring runs from x 7.3 to 124 and from y 42.7 to 135.4. The bottom edge moves up into the
    // area because its distance is negative.
    EXPECT_NEAR(after.x0, 20 - 12.7, 1e-6);
    EXPECT_NEAR(after.y0, 30 + 12.7, 1e-6);
    EXPECT_NEAR(after.x1, 120 + 4, 0.01);
    EXPECT_NEAR(after.y1, 110 + 25.4, 1e-6);
    // The printed page, read back by Ghostscript, shows the ring there
    // (within its line's half width).
    if (ghostscript::Available()) {
      const std::string eps = app.dir.file("neatline.eps");
      layouttest::PrintStyledShapes(neatline->GetGenerationArea(), neatline->GetGenerationLayer()->GetGDBLayer(),
                                    neatline->GetRST(), eps, [](const std::string&) { return true; });
      // At 254 dots per inch one millimetre is ten pixels, the scale InkBox divides by. The page
      // of 850 x 567 points is about 300 x 200 mm, matching the EPS page, so the ink can be
      // compared with paper coordinates directly.
      const ANCRect ink = layouttest::InkBox(ghostscript::Render(
          eps, app.dir.file("neatline.ppm"), 254, "-dDEVICEWIDTHPOINTS=850 -dDEVICEHEIGHTPOINTS=567 -dFIXEDMEDIA"));
      EXPECT_NEAR(ink.x0, 20 - 12.7, 0.4);
      EXPECT_NEAR(ink.y0, 30 + 12.7, 0.4);
      EXPECT_NEAR(ink.y1, 110 + 25.4, 0.4);
    }
    tab->DestroyNow();
  });
}

TEST(NeatlineTab, TheAdvancedWindowShowsTheExtentAndTurnsATypedExtentIntoDistances) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    auto* neatline = dynamic_cast<SRDNeatline*>(MakeDefault(app, 0));
    ASSERT_NE(neatline, nullptr);
    neatline->SetMasterResizedReaction(0);
    neatline->SetMasterRescaledReaction(2);
    auto* tab = dynamic_cast<SRDNeatlineTab*>(OpenTab(neatline));
    ASSERT_NE(tab, nullptr);
    // Sides are numbered left, right, top, bottom, while the extent fields run x0, y0, x1, y1. So
    // side 3, the bottom with 5 mm, shows up in extent field 1 as 30 - 5 = 25.
    for (int k = 0; k < 4; ++k) tab->SetDistance(static_cast<SRDFrameTab::Side>(k), 2 + k);
    tab->OpenAdvancedWindow();
    ASSERT_NE(tab->GetAdvancedWindow(), nullptr);
    // The area is x 20 to 120, y 30 to 110 on the paper: grown by left 2,
    // right 3, top 4, bottom 5.
    const char* shown[4] = {"18.00", "25.00", "123.00", "114.00"};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(tab->GetExtentField(i)->GetText(), shown[i]) << i;
    // The area's own extent, then 5 mm around it left and right.
    const struct {
      const char* x0;
      const char* y0;
      const char* x1;
      const char* y1;
      const char* left;
      const char* right;
      const char* top;
      const char* bottom;
    } cases[] = {
        {"20", "30", "120", "110", "0.00", "0.00", "0.00", "0.00"},
        {"15", "30", "125", "110", "5.00", "5.00", "0.00", "0.00"},
        {"25", "35", "115", "100", "-5.00", "-5.00", "-10.00", "-5.00"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.x0);
      // The window may have gone when the previous round was read, so it is opened again only if
      // needed.
      if (!tab->GetAdvancedWindow()) tab->OpenAdvancedWindow();
      Type(tab->GetExtentField(0), c.x0);
      Type(tab->GetExtentField(1), c.y0);
      Type(tab->GetExtentField(2), c.x1);
      Type(tab->GetExtentField(3), c.y1);
      // Turns the typed extent into distances from the area. In the last row the top is 100 - 110
      // = -10 and the left is 20 - 25 = -5: an edge inside the area gives a negative distance.
      tab->ReadElementPages();
      EXPECT_STREQ(tab->GetDistanceField(SRDFrameTab::kLeft)->GetText(), c.left);
      EXPECT_STREQ(tab->GetDistanceField(SRDFrameTab::kRight)->GetText(), c.right);
      EXPECT_STREQ(tab->GetDistanceField(SRDFrameTab::kTop)->GetText(), c.top);
      EXPECT_STREQ(tab->GetDistanceField(SRDFrameTab::kBottom)->GetText(), c.bottom);
    }
    // The reactions the element had were selected; choosing Regenerate for
    // resizes and Do nothing for rescales sets exactly those two.
    tab->OpenAdvancedWindow();
    // Manager 1 is for resizes and manager 2 for rescales. The selection is a position, not the
    // stored reaction: position 0 stands for reaction 0 and position 1 for reaction 2, as the
    // values set above and those read after Apply show.
    EXPECT_EQ(tab->GetReactionManager(1)->GetSelection(), 0);
    EXPECT_EQ(tab->GetReactionManager(2)->GetSelection(), 1);
    const int moved = neatline->GetMasterMovedReaction();
    tab->GetReactionManager(2)->SetSelection(0, 1, 0);
    tab->GetReactionManager(1)->SetSelection(1, 1, 0);
    tab->ReadElementPages();
    // Reading the pages only notes the choices; the element's reactions change on Apply.
    EXPECT_EQ(tab->HasPendingReactions(), 1);
    tab->Apply();
    EXPECT_EQ(neatline->GetMasterResizedReaction(), 2);
    EXPECT_EQ(neatline->GetMasterRescaledReaction(), 0);
    EXPECT_EQ(neatline->GetMasterMovedReaction(), moved);
    tab->DestroyNow();
  });
}

// Unlike a neatline, a border may not come inside what it surrounds, so -3 is stored as 0. The
// reference named on the frame depends on whether the surround has a neatline: the same border is
// opened once without one and once with one.
TEST(BorderTab, DistancesStopAtZeroAndTheFrameSaysWhatTheyAreMeasuredFrom) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    auto* border = dynamic_cast<SRDBorder*>(MakeDefault(app, 1));
    ASSERT_NE(border, nullptr);
    SRDFrameTab* tab = OpenTab(border);
    ASSERT_NE(tab, nullptr);
    auto* frame = dynamic_cast<WUXArea*>(tab->GetDistanceField(SRDFrameTab::kLeft)->GetParent());
    ASSERT_NE(frame, nullptr);
    EXPECT_STREQ(frame->GetText(), NLSLookup("@DistanceTOApp:Distance to application area"));
    Type(tab->GetDistanceField(SRDFrameTab::kLeft), "-3");
    Type(tab->GetDistanceField(SRDFrameTab::kTop), "7");
    tab->Apply();
    EXPECT_DOUBLE_EQ(border->GetLeftSpacing(), 0.0);
    EXPECT_DOUBLE_EQ(border->GetTopSpacing(), 7.0);
    tab->DestroyNow();
    ASSERT_NE(MakeDefault(app, 0), nullptr);
    tab = OpenTab(border);
    ASSERT_NE(tab, nullptr);
    frame = dynamic_cast<WUXArea*>(tab->GetDistanceField(SRDFrameTab::kLeft)->GetParent());
    EXPECT_STREQ(frame->GetText(), NLSLookup("@DistanceTO:Distance to neatline"));
    tab->DestroyNow();
  });
}

// The description of the style that the element currently maps the virtual key to. Comparing
// descriptions shows a change of style without knowing its real key.
std::string DescriptionOf(SRDObject* element, const char* virtualKey) {
  return SurroundElementTab::GetRepCodeDescription(element, virtualKey);
}

// A title keeps a title and a subtitle style for each alignment, under keys such as LftTtl, CtrTtl
// and RgtSub. Alignment 2 shows the right-hand pair and alignment 0 is the left; a style chosen
// once has to reach the title key of all three.
TEST(TitleTab, LoadsTheAlignmentsStylesAndAppliesANewStyleToAllThreeAlignments) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    ASSERT_NE(MakeDefault(app, 0), nullptr);
    auto* title = dynamic_cast<SRDTitle*>(MakeDefault(app, 7));
    ASSERT_NE(title, nullptr);
    title->SetAlignment(2);
    auto* factory = dynamic_cast<FCTRYSurroundElement*>(title->GetFactory());
    ASSERT_NE(factory, nullptr);
    auto* tab = dynamic_cast<SRDTitleTab*>(factory->CreatePropertiesPanel(nullptr, 0));
    ASSERT_NE(tab, nullptr);
    tab->Popup();
    EXPECT_STREQ(tab->GetTitleField()->GetText(), title->GetTitle().c_str());
    EXPECT_EQ(tab->GetAlignment()->GetSelection(), 2);
    // Aligned right: the right styles' descriptions.
    EXPECT_EQ(std::string(tab->GetStyleField(0)->GetText()), DescriptionOf(title, "RgtTtl"));
    EXPECT_EQ(std::string(tab->GetStyleField(1)->GetText()), DescriptionOf(title, "RgtSub"));
    EXPECT_FALSE(DescriptionOf(title, "RgtTtl").empty());

    // The subtitle's style chosen for the title, texts and spacing typed.
    std::string subtitleKey;
    ASSERT_TRUE(title->GetREPStyleKey("CtrSub", &subtitleKey));
    const std::string subtitleStyle = DescriptionOf(title, "CtrSub");
    // Field 0 is the title's style and field 1 the subtitle's. After a choice the field shows the
    // key before the description, where a loaded style shows its description alone.
    tab->ChooseStyle(0, subtitleKey.c_str(), title->GetRST());
    EXPECT_EQ(std::string(tab->GetStyleField(0)->GetText()), subtitleKey + " -" + subtitleStyle);
    Type(tab->GetTitleField(), "Town of the north");
    tab->GetAlignment()->SetSelection(0, 1, 0);
    const struct {
      const char* typed;
      double stored;
    } spacings[] = {{"3.5", 3.5}, {"200000", 100000}, {"-2", 0}};
    // The spacing is held between 0 and 100000: 3.5 passes unchanged, 200000 is cut to 100000 and
    // -2 is raised to 0.
    for (const auto& c : spacings) {
      SCOPED_TRACE(c.typed);
      Type(tab->GetSpacingField(), c.typed);
      tab->Apply();
      EXPECT_DOUBLE_EQ(title->GetSpacing(), c.stored);
    }
    EXPECT_EQ(title->GetTitle(), "Town of the north");
    EXPECT_EQ(title->GetAlignment(), 0);
    // The title is aligned left by now, yet the centred and right keys have to follow too, so that
    // a later change of alignment keeps the chosen look.
    for (const char* key : {"LftTtl", "CtrTtl", "RgtTtl"}) EXPECT_EQ(DescriptionOf(title, key), subtitleStyle) << key;
    tab->DestroyNow();
  });
}

// Apply and Cancel both report through events that the program listens to. The first tab has an
// element but does not regenerate it; the second has no element, so its Apply has nothing to write
// and must still report.
TEST(SurroundElementTab, CancelReportsBeforeItEndsAndATabWithoutElementOnlyReports) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    SRDObject* neatline = MakeDefault(app, 0);
    ASSERT_NE(neatline, nullptr);
    // As the surround window makes it: no regeneration on Apply.
    auto* tab =
        new SRDNeatlineTab(app.area, nullptr, "Neatline", 0, neatline, GetTKVApp()->GetQuickStyleManager(), 0, 0);
    tab->Popup();
    ModelEventLog log;
    log.Watch(tab, PANApplyEvent::Code);
    log.Watch(tab, PANTerminateEvent::Code);
    tab->SetDistance(SRDFrameTab::kLeft, 9);
    tab->Apply();
    // The spacing is already stored, but the shapes are left out of date for whoever opened the
    // tab to renew.
    EXPECT_TRUE(neatline->NeedsRegeneration());
    EXPECT_DOUBLE_EQ(dynamic_cast<SRDNeatline*>(neatline)->GetLeftSpacing(), 9.0);
    // Drops the event of the Apply above, so the list compared next holds just what Cancel sends.
    log.codes.clear();
    tab->Cancel();
    EXPECT_EQ(log.codes, (std::vector<int>{PANApplyEvent::Code, PANTerminateEvent::Code}));
    // A null list keeps the kind's list.
    SRDQuickStyleList* list = tab->GetQuickStyleList();
    tab->SetQuickStyleList(nullptr);
    EXPECT_EQ(tab->GetQuickStyleList(), list);
    tab->DestroyNow();

    auto* empty = new SRDBorderTab(app.area, nullptr, "Border", 0, nullptr, nullptr, 1, 1);
    empty->Popup();
    ModelEventLog emptyLog;
    emptyLog.Watch(empty, PANApplyEvent::Code);
    empty->Apply();
    EXPECT_EQ(emptyLog.Count(PANApplyEvent::Code), 1);
    // The area was given to the constructor, but without an element there is none to apply to.
    EXPECT_EQ(empty->GetApplyArea(), nullptr);
    empty->DestroyNow();
  });
}

// A table of no file, destroyed at once.
struct PlainTable : RSTAbstract {
  // The two overrides write nothing and answer 0, which makes the table concrete enough to create
  // and destroy within one case.
  PlainTable() : RSTAbstract(1, "Other", 0) {}
  int Save(const char*, int) override { return 0; }
  int SaveSymbolFileByIndex(int, int) override { return 0; }
};

// The item is modified when its code or its table differs from the ones it was made with. The
// steps build on each other: the code changes and returns, then the table changes under the same
// code, then the code is cleared, and at last the table is destroyed.
TEST(SRDRepCodeRSTItem, CodesCompareWithoutCaseAndAnotherTableIsAChange) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    RSTAbstract* table = app.surround->GetRST();
    ASSERT_NE(table, nullptr);
    RSTAbstract* other = new PlainTable;
    auto* item = new SRDRepCodeRSTItem(nullptr, "NlKey", table);
    item->SetCode("NLKEY");
    EXPECT_EQ(item->IsModified(), 0);
    // Setting the same code in other letter case keeps the original spelling, so the item does not
    // count as changed.
    EXPECT_STREQ(item->GetCode(), "NlKey");
    item->SetCode("Other");
    EXPECT_EQ(item->IsModified(), 1);
    item->SetCode("nlkey");
    EXPECT_EQ(item->IsModified(), 0);
    item->Update("NlKey", other);
    EXPECT_EQ(item->IsModified(), 1);
    EXPECT_EQ(item->IsStyleTableChanged(), 1);
    EXPECT_EQ(item->GetStyleTableId(), other->GetUniqueId());
    item->SetCode(nullptr);
    // With no code there is nothing to put on the element, so even the different table no longer
    // counts as a change.
    EXPECT_EQ(item->IsModified(), 0);
    EXPECT_EQ(item->GetCode(), nullptr);
    EXPECT_EQ(item->GetRepCodeNumber(), -1);
    // A table going away is forgotten.
    ModelEventLog gone;
    gone.Watch(other, WObjectDestroyEvent::Code);
    other->DestroyNow();
    EXPECT_EQ(gone.Count(WObjectDestroyEvent::Code), 1);
    // The item drops its pointer when the table reports its end; otherwise it would go on pointing
    // at a destroyed object.
    EXPECT_EQ(item->GetStyleTable(), nullptr);
    EXPECT_EQ(item->GetStyleTableId(), -1);
    item->DestroyNow();
  });
}

// Ground (or map) coordinates are device pixels as they are.
struct IdentityConverter : ViewConverter {
  IdentityConverter() : ViewConverter(0, 0, 0, nullptr) {}
  int MapToDevice(double x, double y, double* ox, double* oy) override {
    *ox = x, *oy = y;
    return 1;
  }
  int GeorefToDevice(double x, double y, double* ox, double* oy) override { return MapToDevice(x, y, ox, oy); }
};

using Pixels = std::set<std::pair<int, int>>;

// The pixels drawn in pure red and in pure white, as sets, so that two drawings can be compared as
// a whole.
struct Outline {
  Pixels red, white;
};

// Draws on a 64 x 64 memory device, so the coordinates tested have to stay below 64. The identity
// converter makes them pixel positions at once.
Outline DrawOutline(JGONamedRegion* outline) {
  RegisterOMXDevice();
  VDS_t* vds = OMXCreateVDS();
  const int size = 64;
  EXPECT_EQ(OMXOpenDevice(vds, "Memory", size, size, 1), 1);
  vds->scaling = 0;
  IdentityConverter converter;
  outline->Draw(vds, nullptr, &converter);
  Outline out;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Rows lie pixWidth apart, which need not be the 64 pixels asked for. Planes 0, 1 and 2 hold
      // red, green and blue.
      const int64_t at = x + static_cast<int64_t>(y) * vds->pixWidth;
      const int r = vds->planes[0][at], g = vds->planes[1][at], b = vds->planes[2][at];
      // Exact values only: a blended pixel lands in neither set. The white set can equal a ring
      // because the untouched background is not white.
      if (r == 255 && g == 0 && b == 0) out.red.insert({x, y});
      if (r == 255 && g == 255 && b == 255) out.white.insert({x, y});
    }
  OMXDestroyVDS(vds);
  return out;
}

// Both corners belong to the ring, and the set merges the corner pixels that two sides share.
Pixels Ring(int x0, int y0, int x1, int y1) {
  Pixels ring;
  for (int x = x0; x <= x1; ++x) ring.insert({x, y0}), ring.insert({x, y1});
  for (int y = y0; y <= y1; ++y) ring.insert({x0, y}), ring.insert({x1, y});
  return ring;
}

// The corners (10, 40) and (20, 30) span ten units each way, drawn as the ten pixels x 10 to 19
// and y 31 to 40. Storing the corners the other way round must give the same pixels and the same
// box.
TEST(JGONamedRegion, DrawsARedRingWithAWhiteOneInsideFromCornersInEitherOrder) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    auto* region = new TYRNAreaNR(app.area);
    const GDBVertex a{10, 40, 0}, b{20, 30, 0};
    region->StoreExtents(&a, &b);
    auto* outline = new JGONamedRegion(region);
    EXPECT_EQ(outline->GetParent(), app.area);
    EXPECT_STREQ(outline->GetNameRef(), "NamedRegionOutline");
    const Outline drawn = DrawOutline(outline);
    // Red through (10, 31), (10, 40), (19, 40), (19, 31); white through
    // (11, 32), (11, 39), (18, 39), (18, 32).
    EXPECT_EQ(drawn.red, Ring(10, 31, 19, 40));
    EXPECT_EQ(drawn.white, Ring(11, 32, 18, 39));
    double box[4];
    outline->GetBoundingBox(box);
    region->StoreExtents(&b, &a);
    const Outline swapped = DrawOutline(outline);
    EXPECT_EQ(swapped.red, drawn.red);
    EXPECT_EQ(swapped.white, drawn.white);
    double swappedBox[4];
    outline->GetBoundingBox(swappedBox);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(swappedBox[i], box[i]);
    EXPECT_GT(box[2], 0);
    EXPECT_GT(box[3], 0);
    // Ending the region is enough, since the outline goes with it; the next case checks that.
    region->DestroyNow();
  });
}

TEST(JGONamedRegion, FollowsItsRegionsExtentAndEnd) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    auto* region = new TYRNMapNR(app.map);
    const GDBVertex a{50, 60, 0}, b{30, 40, 0};
    region->StoreExtents(&a, &b);
    auto* outline = new JGONamedRegion(region);
    EXPECT_EQ(outline->GetParent(), app.map);
    // A map's region is on the paper already.
    double box[4];
    outline->GetBoundingBox(box);
    // The box is the lower corner and then the size: (30, 40), 50 - 30 = 20 wide and 60 - 40 = 20
    // high.
    EXPECT_DOUBLE_EQ(box[0], 30);
    EXPECT_DOUBLE_EQ(box[1], 40);
    EXPECT_DOUBLE_EQ(box[2], 20);
    EXPECT_DOUBLE_EQ(box[3], 20);
    ModelEventLog log;
    log.Watch(outline, JGOModifiedEvent::Code);
    log.Watch(outline, WObjectDestroyEvent::Code);
    const GDBVertex c{35, 45, 0};
    region->StoreExtents(&c, &b);
    // The outline's event is looked for after the queue has run; one new extent has to give one
    // event, not one per corner.
    Pump();
    EXPECT_EQ(log.Count(JGOModifiedEvent::Code), 1);
    region->DestroyNow();
    Pump();
    EXPECT_EQ(log.Count(WObjectDestroyEvent::Code), 1);

    // Without a parent: attached to nothing, nothing drawn, empty box.
    auto* orphan = new TYRNMapNR(nullptr);
    auto* lone = new JGONamedRegion(orphan);
    EXPECT_EQ(lone->GetRegion(), nullptr);
    EXPECT_TRUE(DrawOutline(lone).red.empty());
    lone->GetBoundingBox(box);
    EXPECT_EQ(box[0] + box[1] + box[2] + box[3], 0);
    // This outline is attached to no region, so none takes it along; both objects are ended by
    // hand.
    lone->DestroyNow();
    orphan->DestroyNow();
  });
}

}  // namespace
}  // namespace srdelementtabs_test

namespace srdelementtabs_test {
namespace {

// The texts of the direct children in order. A row without text becomes "(none)", as a std::string
// cannot be made from null.
std::vector<std::string> Texts(const YXTTreeItem* parent) {
  std::vector<std::string> texts;
  for (int i = 0; i < parent->GetCount(); ++i) {
    const char* text = parent->GetItem(i)->GetText();
    texts.push_back(text ? text : "(none)");
  }
  return texts;
}

// The tree edits a legend without touching it directly: a rename goes to a clone and a deletion is
// a mark on the section. The case checks both the rows shown and the legend's own sections, which
// have to stay in place until the changes are taken over.
TEST(SRDLegendTree, RowsFollowTheSectionsAndDeletionsGoThroughTheLegend) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    auto* legend = new SRDLegend(app.surround, "@@Legend", app.surround->GetRST(), "Legend of the town", 1, 1, 0.5,
                                 SRDMillimeters(), 0, 5, 1, 1, 15.0, 0.0, 1, 0, 2, 0, 1, 1, 2, 4);
    app.surround->AddSurroundElement(legend);
    SRDSection* root = legend->GetRootSection();
    ASSERT_NE(root, nullptr);
    SRDSection* roads = root->AddNewDfltSection("Roads", 1);
    SRDSection* untitled = root->AddNewDfltSection("Gone", 1);
    ASSERT_NE(roads, nullptr);
    ASSERT_NE(untitled, nullptr);
    ASSERT_NE(untitled->GetSectionTitle(), nullptr);
    // A section without its title object still gets a row, shown as "Unused Parameter".
    untitled->GetSectionTitle()->DestroyNow();
    auto* widget = new YXTTree(static_cast<WUXParent*>(nullptr), "LegendTree");
    auto* rootRow = new SRDLegendTree(nullptr, widget, "Legend", root);
    EXPECT_EQ(Texts(rootRow), (std::vector<std::string>{"Roads", "Unused Parameter"}));
    EXPECT_EQ(rootRow->IsLegendItem(), 0);

    // A section added while shown gets its row.
    rootRow->NewSection();
    EXPECT_EQ(Texts(rootRow), (std::vector<std::string>{"Roads", "Unused Parameter", "Default Section"}));
    // A rename goes to the clone's title; the section keeps its own.
    ASSERT_EQ(rootRow->GetCount(), 3);
    auto* roadsRow = static_cast<LegendGenericItem*>(rootRow->GetItem(0));
    roadsRow->RenameDone("Streets");
    EXPECT_EQ(roads->GetSectionTitle()->GetText(), "Roads");
    auto* clone = dynamic_cast<SRDSection*>(roads->GetClone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetSectionTitle()->GetText(), "Streets");

    // Several deleted: each marked deleted in the legend, last first, and
    // their rows gone.
    std::vector<int> order;
    // The callback receives its target through the event's user data, here the order list. Despite
    // its name, this event also comes when an element is deleted, which is what the case listens
    // for.
    struct Seen {
      static void CB(XOMEvent* event) {
        auto* seen = static_cast<std::vector<int>*>(event->GetUserData());
        seen->push_back(
            static_cast<SRDRowItem*>(static_cast<SRDLegendElementCreatedEvent*>(event)->Element)->GetRowIndex());
      }
    };
    for (SRDRowItem* row : root->GetRowChildren())
      row->AddCallback(SRDLegendElementCreatedEvent::Code, Seen::CB, EvImmediate, nullptr, &order);
    LegendGenericItem* picked[2] = {roadsRow, static_cast<LegendGenericItem*>(rootRow->GetItem(1))};
    // Taken before the deletion, to compare with what the callback noted. The rows are passed
    // first to last, and the expected order is the reverse.
    const int first = roads->GetRowIndex(), second = untitled->GetRowIndex();
    LegendGenericItem::DeleteItems(picked, 2);
    EXPECT_EQ(order, (std::vector<int>{second, first}));
    EXPECT_EQ(Texts(rootRow), (std::vector<std::string>{"Default Section"}));
    EXPECT_EQ(roads->GetChangeState(), SRDCloneItem::kDeleted);
    // The two deleted sections are still among the three children; only their state has changed
    // and their tree rows have gone.
    EXPECT_EQ(root->GetRowChildren().size(), 3u);
    // The root's Delete takes only its row: the legend keeps its rows.
    rootRow->Delete();
    EXPECT_EQ(root->GetRowChildren().size(), 3u);
    EXPECT_EQ(roads->GetParent(), root);
    widget->DestroyNow();
  });
}

}  // namespace
}  // namespace srdelementtabs_test
