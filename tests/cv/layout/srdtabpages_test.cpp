// The Position and Quick Style pages every element tab carries, and its Browse buttons, driven as a person would
// headless: a stand-in code browser and stand-in preview rectangles take the model editor's place.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/low/nls.h"
#include "base/omxrst/rsttable.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/layout/srdactions.h"
#include "cv/layout/srdfactories.h"
#include "cv/layout/srdframetabs.h"
#include "cv/layout/srdneatline.h"
#include "cv/layout/srdquickstyle.h"
#include "cv/layout/srdquickstylelist.h"
#include "cv/layout/srdrepcodeitem.h"
#include "cv/layout/srdtitle.h"
#include "cv/layout/srdtitletab.h"
#include "cv/mapmodel/tyrnmap.h"
#include "layouttestfixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"
#include "wux/yxt/yxttable.h"

namespace srdtabpages_test {
namespace {

using layouttest::LayoutApp;

// Opens an element's properties tab through the element's own factory. A null element, a factory
// of another class or a panel that is not a Tab each end in nullptr instead of a crash, so callers
// assert the result first. The tab has already been popped up when it is returned, and the caller
// ends it with DestroyNow.
template <class Tab>
Tab* OpenTab(SRDObject* element) {
  auto* factory = element ? dynamic_cast<FCTRYSurroundElement*>(element->GetFactory()) : nullptr;
  auto* tab = factory ? dynamic_cast<Tab*>(factory->CreatePropertiesPanel(nullptr, 0)) : nullptr;
  if (tab) tab->Popup();
  return tab;
}

// The preview test relies on SetText with this second argument moving the element's rectangle at
// once, with no further call to the tab.
void Type(WUXElement* field, const char* text) { field->SetText(text, 1); }

// Reads column 0, the style's name. A null text becomes "", because building a std::string from a
// null pointer is undefined.
std::string Cell(YXTTable* table, int row) {
  const char* text = static_cast<const char*>(table->GetCellValue(0, row, wuxText));
  return text ? text : "";
}

// GetCellValue returns a pointer for every attribute. For wuxIsEditable the pointer's value is
// itself the flag and not an address, so it goes through intptr_t and must not be dereferenced.
int Editable(YXTTable* table, int row) {
  return static_cast<int>(reinterpret_cast<intptr_t>(table->GetCellValue(0, row, wuxIsEditable)));
}

void ShowPage(SurroundElementTab* tab, const char* page) { tab->GetTabs()->SelectTab(page); }

// Rectangles that only remember where they are.
struct FakeFrame : SRDPreviewFrame {
  // sized turns 1 at the first Place and freezes width and height from then on.
  int x = 0, y = 0, width = 0, height = 0, anchor = 0, sized = 0;
  void Place(int px, int py, int w, int h) override {
    x = px;
    y = py;
    // Later calls only move the rectangle. The drag in the preview test passes 0, 0 as the size,
    // and the rectangle must stay 50 by 50 for its anchor points to remain right.
    if (!sized) {
      width = w;
      height = h;
      sized = 1;
    }
  }
  void SelectAnchor(int a) override { anchor = a; }
  int GetAnchor() const override { return anchor; }
  // The anchors 0 to 8 form a 3 by 3 grid counted row by row from the top left. For a 50 by 50
  // rectangle at (10, 20), anchor 8 has column 2 and row 2 and lies at (10 + 2 * 25, 20 + 2 * 25)
  // = (60, 70).
  void GetAnchorPoint(int* px, int* py) const override {
    *px = x + (anchor % 3) * (width / 2);
    *py = y + (anchor / 3) * (height / 2);
  }
  void SetDraggable(int) override {}
  void SetHandleColours(const XOMColor&, const XOMColor&) override {}
  void Draw() override {}
};

// A browser that reports the code set in it when its OK is pressed.
struct FakeBrowser : Panel {
  FakeBrowser() : Panel(nullptr, 0) {}
  // Only announces that OK was pressed. The tab then fetches the code through the second hook of
  // kFakeHooks, so code and table must be set before this is called.
  void Apply() override { SendEvent(new PANApplyEvent(this)); }
  // Empty stands for nothing picked.
  std::string code;
  RSTAbstract* table = nullptr;
};

// Written by the opening hook below, since a lambda at namespace scope has no locals through which
// to hand its results to a test.
FakeBrowser* gLastBrowser = nullptr;
TYRNObject* gBrowsedOwner = nullptr;

// In order, the hooks open the browser, read what was picked in it, and make a preview rectangle.
// The first one also records the owner it was given, so a test can check whose codes would be
// browsed.
const SRDElementTabHooks kFakeHooks = {[](WUXParent*, TYRNObject* owner, const char*, const char*, int) -> Panel* {
                                         gBrowsedOwner = owner;
                                         return gLastBrowser = new FakeBrowser;
                                       },
                                       [](Panel* panel, std::string* code, RSTAbstract** table) -> int {
                                         auto* browser = dynamic_cast<FakeBrowser*>(panel);
                                         // A panel of another class, a null panel and an empty
                                         // code all give 0, and the two outputs are then left
                                         // untouched.
                                         if (!browser || browser->code.empty()) return 0;
                                         *code = browser->code;
                                         *table = browser->table;
                                         return 1;
                                       },
                                       [](WUXPixmap*) -> SRDPreviewFrame* { return new FakeFrame; }};

TEST(QuickStylePage, AKindWithoutListShowsTheWorkingStyleAloneAndAListShowsItsStyles) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    SRDObject* neatline = SRDCreateDefaultElement(app.area, 0);
    ASSERT_NE(neatline, nullptr);
    // Constructed directly instead of through the element's factory. Such a tab has a table of one
    // row and no working style, while the tab that OpenTab gets from the factory further down has
    // both.
    auto* bare = new SRDNeatlineTab(app.area, nullptr, "Neatline", 0, neatline, nullptr, 1, 1);
    bare->Popup();
    ASSERT_NE(bare->GetQuickStyleTable(), nullptr);
    EXPECT_EQ(bare->GetQuickStyleTable()->GetPrintRows(), 1);
    EXPECT_EQ(Cell(bare->GetQuickStyleTable(), 0), NLSLookup("@WorkingStyle:Current Working Style"));
    EXPECT_EQ(bare->GetWorkingStyle(), nullptr);
    bare->DestroyNow();

    auto* tab = OpenTab<SRDNeatlineTab>(neatline);
    ASSERT_NE(tab, nullptr);
    SRDQuickStyleList* list = tab->GetQuickStyleList();
    ASSERT_NE(list, nullptr);
    YXTTable* table = tab->GetQuickStyleTable();
    // One row more than there are styles, because row 0 is the working style: 4 styles give 5
    // rows, and the styles start at row 1.
    EXPECT_EQ(table->GetPrintRows(), list->GetQuickStyleCount() + 1);
    EXPECT_EQ(Editable(table, 0), 0);
    for (int row = 1; row < table->GetPrintRows(); ++row) {
      // The text in a row is also the key by which the list finds the style, so a row whose text
      // differs from its style's name would fail here.
      SRDQuickStyle* style = list->GetQuickStyle(Cell(table, row).c_str());
      ASSERT_NE(style, nullptr) << row;
      EXPECT_EQ(Editable(table, row), style->IsDeletable()) << row;
    }
    // The working style copies the edited element and is row 0.
    ASSERT_NE(tab->GetWorkingStyle(), nullptr);
    ASSERT_NE(tab->GetWorkingStyle()->GetElement(), nullptr);
    // It has to be another object. With the same pointer, a change to the working style would
    // already change the neatline before Apply.
    EXPECT_NE(tab->GetWorkingStyle()->GetElement(), neatline);
    EXPECT_NE(std::string(tab->GetBasedOnField()->GetText()).find(NLSLookup("@BasedOn:Based on")), std::string::npos);
    // Help follows the page: the shared pages' topics, else the tab's own.
    EXPECT_EQ(tab->GetPageHelpTopic(), tab->GetHelpTopic());
    // The topic depends on the page in front at the moment of asking, so the loop shows each page
    // before it compares.
    const struct {
      const char* page;
      const char* topic;
    } help[] = {{"QSTSurroundElementTab", "Vezide_Rozezi|SRDQkStyles:Working_with_Quick_Styles"},
                {"QSTSurroundElementPositionTab", "Vezide_Rozezi|SRDPos:Positioning_Surround_Elements"}};
    for (const auto& h : help) {
      ShowPage(tab, h.page);
      EXPECT_EQ(tab->GetPageHelpTopic(), h.topic);
    }
    tab->DestroyNow();
  });
}

TEST(QuickStylePage, AddedStylesRenameUniquelyAndRemoveButBuiltInOnesStay) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    SRDObject* neatline = SRDCreateDefaultElement(app.area, 0);
    ASSERT_NE(neatline, nullptr);
    // A built-in style among them, which no person may change.
    SRDQuickStyleList* kept = GetTKVApp()->GetQuickStyleManager()->GetList(0);
    ASSERT_NE(kept, nullptr);
    // Added before the tab opens and before the styles are counted, so the count in `before`
    // includes it.
    ASSERT_TRUE(kept->AddQuickStyle(new QSTNeatline(kept, "Built in", nullptr, 0)));
    auto* tab = OpenTab<SRDNeatlineTab>(neatline);
    ASSERT_NE(tab, nullptr);
    SRDQuickStyleList* list = tab->GetQuickStyleList();
    // The tab works on the manager's own list and not on a copy, which is why the lookups in
    // `list` below see what the buttons did.
    ASSERT_EQ(list, kept);
    YXTTable* table = tab->GetQuickStyleTable();
    // Counts styles, not rows. With 3 styles there are 4 rows at first, and after two additions 5
    // styles and 6 rows, the last of them row 5, which is before + 2.
    const int before = list->GetQuickStyleCount();

    // Switching to the page stores the working style and picks row 0,
    // from where two styles are added.
    tab->SetDistance(SRDFrameTab::kLeft, 7);
    ShowPage(tab, "QSTSurroundElementTab");
    EXPECT_EQ(tab->GetShownElement(), tab->GetWorkingStyle()->GetElement());
    // The 7 was set on the tab before the page switch and has to arrive in the working style's
    // element, the one shown from now on.
    EXPECT_DOUBLE_EQ(dynamic_cast<SRDNeatline*>(tab->GetShownElement())->GetLeftSpacing(), 7.0);
    // On row 0 a style can be added but not removed. On the row of an added style it is the other
    // way round, as checked below.
    EXPECT_EQ(tab->GetAddQuickStyleButton()->IsSensitive(), 1);
    EXPECT_EQ(tab->GetRemoveQuickStyleButton()->IsSensitive(), 0);
    tab->GetAddQuickStyleButton()->SendEvent(new WUXSelectEvent);
    // Add is greyed while a style's row is chosen, so row 0 is chosen again before the second
    // press.
    tab->ChooseQuickStyleRow(0);
    tab->GetAddQuickStyleButton()->SendEvent(new WUXSelectEvent);
    ASSERT_EQ(list->GetQuickStyleCount(), before + 2);
    ASSERT_EQ(table->GetPrintRows(), before + 3);

    // The last row is one of ours: modifiable, removable, and renamed to
    // the first row's name it takes a name of its own.
    const int mine = before + 2;
    tab->ChooseQuickStyleRow(mine);
    EXPECT_EQ(tab->GetAddQuickStyleButton()->IsSensitive(), 0);
    EXPECT_EQ(tab->GetRemoveQuickStyleButton()->IsSensitive(), 1);
    EXPECT_EQ(Editable(table, mine), 1);
    const std::string taken = Cell(table, 1);
    // An edit in the table takes two steps: the cell already holds the typed text when the tab is
    // told of the new name. The tab then has to correct the cell itself, and that is why the final
    // name is read back from it.
    table->SetCellValues(0, mine, wuxText, taken.c_str(), wuxEnd);
    tab->RenameQuickStyle(taken.c_str());
    // " (2)", or a later number where earlier runs left styles of that
    // name in the user's quick style directory.
    const std::string unique = Cell(table, mine);
    // With start position 0, rfind can match only at the beginning, so this is a prefix test: if
    // "Thin" is taken, "Thin (2)" and "Thin (5)" both pass.
    EXPECT_EQ(unique.rfind(taken + " (", 0), 0u) << unique;
    EXPECT_EQ(unique.back(), ')');
    EXPECT_NE(list->GetQuickStyle(unique.c_str()), nullptr);

    // Remove acts on the chosen row, which is still `mine`.
    tab->GetRemoveQuickStyleButton()->SendEvent(new WUXSelectEvent);
    EXPECT_EQ(list->GetQuickStyleCount(), before + 1);
    EXPECT_EQ(list->GetQuickStyle(unique.c_str()), nullptr);
    EXPECT_EQ(table->GetPrintRows(), before + 2);

    // The built-in style is neither renamed nor removed.
    int fixed = -1;
    // The row is searched by name after the removal, because removing a style may shift the rows.
    // If it is not found, fixed stays -1 and the assertion stops the test before the row is used.
    for (int row = 1; row < table->GetPrintRows(); ++row)
      if (Cell(table, row) == "Built in") fixed = row;
    ASSERT_GT(fixed, 0);
    EXPECT_EQ(Editable(table, fixed), 0);
    tab->ChooseQuickStyleRow(fixed);
    EXPECT_EQ(tab->GetRemoveQuickStyleButton()->IsSensitive(), 0);
    // Called directly, past the greyed button: the methods themselves must refuse a built-in
    // style, not just the button.
    tab->RenameQuickStyle("Renamed");
    tab->RemoveQuickStyle();
    EXPECT_NE(list->GetQuickStyle("Built in"), nullptr);
    EXPECT_EQ(list->GetQuickStyle("Renamed"), nullptr);
    tab->DestroyNow();
  });
}

// The element keeps millimetres whatever unit the page shows. Field 0 is the X offset and field 1
// the Y offset.
TEST(PositionPage, InchesTypedAreMillimetresInTheElementAndSwitchingUnitsConverts) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    auto* title = dynamic_cast<SRDTitle*>(SRDCreateDefaultElement(app.area, 7));
    ASSERT_NE(title, nullptr);
    title->SetOffset(3, -4);
    auto* tab = OpenTab<SRDTitleTab>(title);
    ASSERT_NE(tab, nullptr);
    EXPECT_DOUBLE_EQ(tab->GetOffsetX(), 3.0);
    EXPECT_DOUBLE_EQ(tab->GetOffsetY(), -4.0);
    // Before the page was shown Apply leaves the offsets alone.
    Type(tab->GetOffsetField(0), "9");
    tab->Apply();
    EXPECT_DOUBLE_EQ(title->GetOffsetX(), 3.0);

    ShowPage(tab, "QSTSurroundElementPositionTab");
    EXPECT_EQ(tab->HasPositionPreview(), 1);
    // The unit is named by its translated text, the same text the label then shows. It is switched
    // before typing, because a switch converts what the fields already hold.
    tab->SetPositionUnits(NLSLookup("@@Inches"));
    EXPECT_STREQ(tab->GetPositionUnitsLabel()->GetText(), NLSLookup("@@Inches"));
    Type(tab->GetOffsetField(0), "1");
    Type(tab->GetOffsetField(1), "0.5");
    tab->Apply();
    // One inch is 25.4 mm and half an inch 12.7 mm. The tolerance allows for floating-point error
    // in the conversion.
    EXPECT_NEAR(title->GetOffsetX(), 25.4, 1e-9);
    EXPECT_NEAR(title->GetOffsetY(), 12.7, 1e-9);
    tab->SetPositionUnits(NLSLookup("@@Millimeters"));
    // The fields show two decimals, so 25.4 reads "25.40".
    EXPECT_STREQ(tab->GetOffsetField(0)->GetText(), "25.40");
    EXPECT_STREQ(tab->GetOffsetField(1)->GetText(), "12.70");
    tab->DestroyNow();
  });
}

// The buttons in a row are numbered differently from the reactions they stand for: button 0 is
// reaction 1, button 1 is reaction 2 and button 2 is reaction 0. Both directions are checked,
// loading from the element and writing back on Apply.
TEST(PositionPage, TheAdvancedWindowSetsExactlyTheChosenReactionsOnApply) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    auto* title = dynamic_cast<SRDTitle*>(SRDCreateDefaultElement(app.area, 7));
    ASSERT_NE(title, nullptr);
    title->SetMasterMovedReaction(1);
    title->SetMasterResizedReaction(1);
    title->SetMasterRescaledReaction(2);
    auto* tab = OpenTab<SRDTitleTab>(title);
    ASSERT_NE(tab, nullptr);
    ShowPage(tab, "QSTSurroundElementPositionTab");
    tab->GetPositionAdvancedButton()->SendEvent(new WUXSelectEvent);
    Panel* advanced = tab->GetPositionAdvancedWindow();
    ASSERT_NE(advanced, nullptr);
    EXPECT_STREQ(advanced->GetClassName(), "AdvanceWindow");
    // Loaded from the element: first, first, second buttons.
    EXPECT_EQ(tab->GetReactionRow(0)->GetSelection(), 0);
    EXPECT_EQ(tab->GetReactionRow(1)->GetSelection(), 0);
    EXPECT_EQ(tab->GetReactionRow(2)->GetSelection(), 1);
    // Until confirmed, Apply keeps the element's reactions.
    tab->GetReactionRow(1)->SetSelection(1, 1, 0);
    tab->GetReactionRow(2)->SetSelection(2, 1, 0);
    tab->Apply();
    EXPECT_EQ(title->GetMasterResizedReaction(), 1);
    // Ok closes the window as well as confirming it. The tab has to keep the choices itself, since
    // the Apply that writes them comes when the window is gone.
    advanced->Ok();
    EXPECT_EQ(tab->GetPositionAdvancedWindow(), nullptr);
    tab->Apply();
    EXPECT_EQ(title->GetMasterMovedReaction(), 1);
    EXPECT_EQ(title->GetMasterResizedReaction(), 2);
    EXPECT_EQ(title->GetMasterRescaledReaction(), 0);
    tab->DestroyNow();
  });
}

TEST(PositionPage, ThePreviewPlacesTheElementByItsOffsetsAndADragGivesWholeMillimetres) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    auto* title = dynamic_cast<SRDTitle*>(SRDCreateDefaultElement(app.area, 7));
    ASSERT_NE(title, nullptr);
    title->SetOffset(10, 5);
    const SRDElementTabHooks* former = SRDSetElementTabHooks(&kFakeHooks);
    auto* tab = OpenTab<SRDTitleTab>(title);
    ASSERT_NE(tab, nullptr);
    // Through the Quick Style page first: the working style's element,
    // never generated, is the one previewed.
    ShowPage(tab, "QSTSurroundElementTab");
    ASSERT_FALSE(tab->GetShownElement()->IsGenerated());
    ShowPage(tab, "QSTSurroundElementPositionTab");
    // The static_cast holds because the hook set above makes nothing but FakeFrame objects.
    auto* element = static_cast<FakeFrame*>(tab->GetElementFrame());
    auto* reference = static_cast<FakeFrame*>(tab->GetReferenceFrame());
    ASSERT_NE(element, nullptr);
    ASSERT_NE(reference, nullptr);
    // FakeFrame keeps the size of its first Place, so this checks the size given when the preview
    // was built: 50 pixels square for an element not yet generated.
    EXPECT_EQ(element->width, 50);
    EXPECT_EQ(element->height, 50);
    // The whole sheet fits the pixmap at the preview's scale, and the
    // area's 100 mm wide rectangle is the reference.
    const double scale = tab->GetPreviewScale();
    TYRNPaperRect paper{};
    app.map->GetPaperRect(&paper);
    const int side = tab->GetPositionPixmap()->GetXSize();
    EXPECT_LE(paper.width / scale, side + 0.5);
    EXPECT_LE(paper.height / scale, tab->GetPositionPixmap()->GetYSize() + 0.5);
    EXPECT_NEAR(reference->width, 100 / scale, 1);
    EXPECT_EQ(reference->anchor, title->GetMasterAnchor());
    EXPECT_EQ(element->anchor, title->GetMyAnchor());
    int rx = 0, ry = 0, ex = 0, ey = 0;
    reference->GetAnchorPoint(&rx, &ry);
    element->GetAnchorPoint(&ex, &ey);
    EXPECT_NEAR(ex - rx, 10 / scale, 1);
    // The operands are swapped compared with X: a positive Y offset puts the element higher, while
    // pixel rows count downwards.
    EXPECT_NEAR(ry - ey, 5 / scale, 1);

    // A typed change moves the rectangle by whole pixels, carrying the
    // rest: 0.4 and 0.8 of a pixel's worth move nothing, 1.2 one pixel.
    const int startX = element->x;
    char typed[32];
    for (int k = 1; k <= 3; ++k) {
      // Each offset is typed in full, not as a step. At a scale of 2 the texts are 10.8, 11.6 and
      // 12.4, each 0.4 of a pixel beyond the last. If the tab dropped the remainder after each
      // change, no step would ever reach a pixel and the third check would fail.
      std::snprintf(typed, sizeof typed, "%.6f", 10 + k * 0.4 * scale);
      Type(tab->GetOffsetField(0), typed);
      EXPECT_EQ(element->x, startX + (k == 3 ? 1 : 0)) << k;
    }

    // Dragged 7 pixels right and 3 up, then released: whole millimetres.
    element->Place(element->x + 7, element->y - 3, 0, 0);
    // The release on the pixmap makes the tab read the rectangles back into the offsets; moving
    // the rectangle alone does not reach the tab.
    tab->GetPositionPixmap()->SendEvent(new WUXButtonReleaseEvent);
    element->GetAnchorPoint(&ex, &ey);
    // The cast cuts towards zero and does not round: 12.9 mm becomes 12, and -3.7 mm becomes -3.
    EXPECT_DOUBLE_EQ(tab->GetOffsetX(), static_cast<int>((ex - rx) * scale));
    EXPECT_DOUBLE_EQ(tab->GetOffsetY(), static_cast<int>((ry - ey) * scale));
    // Guards the two checks above against passing merely because the drag left the X offset as it
    // was.
    EXPECT_NE(tab->GetOffsetX(), 10.0);
    // A new reference point on the element is written on Apply.
    element->SelectAnchor(8);
    reference->SelectAnchor(0);
    // Read after the anchors change and before Apply, so the checks compare the title with exactly
    // what the tab held when it was applied.
    const double x = tab->GetOffsetX(), y = tab->GetOffsetY();
    tab->Apply();
    EXPECT_EQ(title->GetMyAnchor(), 8);
    EXPECT_EQ(title->GetMasterAnchor(), 0);
    EXPECT_DOUBLE_EQ(title->GetOffsetX(), x);
    EXPECT_DOUBLE_EQ(title->GetOffsetY(), y);
    // The window closed first takes the preview and the Advanced window
    // along; the tab then ends cleanly.
    tab->GetPositionAdvancedButton()->SendEvent(new WUXSelectEvent);
    ASSERT_NE(tab->GetPositionAdvancedWindow(), nullptr);
    // The tab object outlives its window. It must answer nullptr for everything the window took
    // with it, and it still needs its own DestroyNow.
    tab->GetWindow()->DestroyNow();
    EXPECT_EQ(tab->GetPositionAdvancedWindow(), nullptr);
    EXPECT_EQ(tab->GetElementFrame(), nullptr);
    EXPECT_EQ(tab->GetPositionPixmap(), nullptr);
    tab->DestroyNow();
    SRDSetElementTabHooks(former);
  });
}

TEST(BrowseButtons, ThePickedCodeGoesIntoTheFieldAndApplyWritesIt) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    auto* neatline = dynamic_cast<SRDNeatline*>(SRDCreateDefaultElement(app.area, 0));
    ASSERT_NE(neatline, nullptr);
    // Without the browser in the program the buttons stay greyed.
    auto* plain = OpenTab<SRDNeatlineTab>(neatline);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetBrowseButton()->IsSensitive(), 0);
    plain->DestroyNow();

    const SRDElementTabHooks* former = SRDSetElementTabHooks(&kFakeHooks);
    auto* tab = OpenTab<SRDNeatlineTab>(neatline);
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->GetBrowseButton()->IsSensitive(), 1);
    // Cleared so that a non-null pointer after the press proves this press opened the browser.
    gLastBrowser = nullptr;
    tab->GetBrowseButton()->SendEvent(new WUXSelectEvent);
    ASSERT_NE(gLastBrowser, nullptr);
    EXPECT_EQ(gBrowsedOwner, neatline->GetRST());
    EXPECT_EQ(tab->GetRepCodeBrowser(), gLastBrowser);
    // Nothing picked: OK changes nothing.
    const std::string before = tab->GetCodeField()->GetText();
    // The code is still empty, so the reading hook returns 0 and the field must keep its text.
    gLastBrowser->Apply();
    EXPECT_EQ(std::string(tab->GetCodeField()->GetText()), before);

    // The title's subtitle code picked: the field shows it, Apply uses it.
    auto* title = SRDCreateDefaultElement(app.area, 7);
    ASSERT_NE(title, nullptr);
    RSTAbstract* rst = title->GetRST();
    std::string other;
    ASSERT_TRUE(title->GetREPStyleKey("CtrSub", &other));
    const std::string wanted = SurroundElementTab::GetRepCodeDescription(title, "CtrSub");
    // If the two descriptions were equal, the last check would pass even if Apply wrote nothing.
    ASSERT_NE(wanted, SurroundElementTab::GetRepCodeDescription(neatline, "Neatline"));
    gLastBrowser->code = other;
    // The code comes from the title's table, so that table is handed over along with it.
    gLastBrowser->table = rst;
    gLastBrowser->Apply();
    EXPECT_EQ(std::string(tab->GetCodeField()->GetText()), other + " -" + wanted);
    // Tells the tab that the browser is ending, and the tab must forget its pointer. The picked
    // code has to survive this, because Apply follows only afterwards.
    gLastBrowser->SendEvent(new PANTerminateEvent(gLastBrowser));
    EXPECT_EQ(tab->GetRepCodeBrowser(), nullptr);
    tab->Apply();
    EXPECT_EQ(SurroundElementTab::GetRepCodeDescription(neatline, "Neatline"), wanted);
    tab->DestroyNow();
    SRDSetElementTabHooks(former);
  });
}

}  // namespace
}  // namespace srdtabpages_test
