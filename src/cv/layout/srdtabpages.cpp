// The pages every surround element tab adds after its own: Position, with the offset fields, the preview of the
// element against its reference and the Advanced window of reactions, and Quick Style, with the table of the
// kind's saved looks; beside them the code browsing of the Browse buttons and the bitmap preview.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/units.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/layout/srdelementtab.h"
#include "cv/layout/srdframetabs.h"
#include "cv/layout/srdobject.h"
#include "cv/layout/srdpositioned.h"
#include "cv/layout/srdquickstyle.h"
#include "cv/layout/srdquickstylelist.h"
#include "cv/layout/srdrepcodeitem.h"
#include "cv/layout/srdsurround.h"
#include "cv/layout/srdtabwidgets.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/tyrnmap.h"
#include "gearkit/unitswidget.h"
#include "wux/button.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxttabcontrol.h"
#include "wux/yxt/yxttable.h"

namespace {

// Null until SRDSetElementTabHooks() is called. Each use here tests the table and the entry it
// needs, so without hooks the Browse buttons are greyed and the position preview has no frames.
const SRDElementTabHooks* gElementTabHooks = nullptr;

// The same constant makes the page and recognises it later: CreateQuickStylePage() passes it as
// the page's text and IsTabPage() compares the page's text with its lookup. A label changed in one
// place alone would stop PageSwitchCB() from acting on the page.
constexpr char kQuickStyleLabel[] = "@QuickStyle:Quick Style";
constexpr char kPositionLabel[] = "@@Position";
constexpr char kWorkingStyle[] = "@WorkingStyle:Current Working Style";
// Width and height asked for the preview pixmap, and the size BuildPositionPreview() falls back on
// while the pixmap reports none.
constexpr int kPositionPreviewSize = 200;
constexpr int kQuickStyleTableWidth = 490;
// Reactions in the order of the buttons of each row.
const int kPositionReactions[3] = {1, 2, 0};
// The role travels as the callback data pointer of its button, so OK arrives as a null pointer;
// null data must not be taken for a missing role here.
enum AdvanceButton : intptr_t { kAdvanceOk = 0, kAdvanceCancel = 1, kAdvanceHelp = 2 };

// The unit in which offsets are kept, compared and handed to the elements, whatever unit the
// fields show. It is passed on as a unit name, so the looked-up text has to be one the unit
// conversion knows.
const char* PositionMm() { return NLSLookup("@@Millimeters"); }

// Pages are told apart by the looked-up label the tab control shows.
int IsTabPage(WUXElement* page, const char* labelKey) {
  const char* text = page ? page->GetText() : nullptr;
  return text && strcasecmp(text, NLSLookup(labelKey)) == 0;
}

}  // namespace

// Stores the pointer without copying the table, so the table has to live as long as it is
// installed. The former pointer is returned so that a caller can put it back; null removes the
// hooks.
const SRDElementTabHooks* SRDSetElementTabHooks(const SRDElementTabHooks* hooks) {
  const SRDElementTabHooks* former = gElementTabHooks;
  gElementTabHooks = hooks;
  return former;
}

const SRDElementTabHooks* SRDGetElementTabHooks() { return gElementTabHooks; }

// ------------------------------------------------------------ AdvanceWindow

AdvanceWindow::AdvanceWindow(WUXParent* parent, const char* titleKey, int modal, const char* topic)
    : Panel(parent, modal), helpTopic(topic ? topic : "") {
  // Registered before the test of the parent, so the class is known even when no window is made.
  mcRegisterTYRNClass("AdvanceWindow", "Panel", nullptr);
  // Without a parent the panel has no window, which is why OpenAdvancedWindow() tests GetWindow()
  // before it fills it.
  if (!parent) return;
  auto* window = new WUXWindow(parent, "AdvanceWindowW", wuxTitle, titleKey ? titleKey : "", wuxEnd);
  pWindow = window;
  const struct {
    const char *name, *text;
    AdvanceButton role;
  } buttons[] = {{"PropOkB", "@@OK", kAdvanceOk},
                 {"PropCancelB", "@@Cancel", kAdvanceCancel},
                 {"PropHelpB", "@@Help", kAdvanceHelp}};
  for (const auto& b : buttons)
    window->AddActionButton(b.name, wuxText, b.text, wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                            ButtonCB, wuxCallbackTarget, this, wuxCallbackData, reinterpret_cast<void*>(b.role),
                            wuxEnd);
}

// The local copy keeps the window reachable after ForgetWindow(). The callbacks come off before
// Destroy(), so that no button or window event reaches a panel that is already being taken apart.
AdvanceWindow::~AdvanceWindow() {
  if (WUXWindow* window = pWindow) {
    ForgetWindow();
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->Destroy();
  }
}

// Changes nothing itself: whoever opened the window listens for the event and reads the widgets
// then, as AdvancedPositionCB() does with ReadReactions().
void AdvanceWindow::Apply() { SendEvent(new PANApplyEvent(this)); }

void AdvanceWindow::ButtonCB(XOMEvent* event) {
  auto* self = static_cast<AdvanceWindow*>(event->GetTarget());
  // The data is the AdvanceButton role set in the constructor; any value other than OK and Cancel
  // opens the help topic.
  switch (reinterpret_cast<intptr_t>(event->GetUserData())) {
    case kAdvanceOk:
      return self->Ok();
    case kAdvanceCancel:
      return self->Cancel();
    default:
      YXTShowHelp(self->helpTopic.c_str());
  }
}

// ------------------------------------------------------------ shared helpers

void SurroundElementTab::CreateContents() {
  // The kind's own pages come first, then the two shared ones, and the tab callback is added after
  // all of them, so building the pages cannot run PageSwitchCB().
  CreateElementPages();
  CreatePositionPage();
  CreateQuickStylePage();
  if (GetTabs()) GetTabs()->AddCallback(YXTTabSelectEvent::Code, PageSwitchCB, EvImmediate, this, nullptr);
  SetHelpCallback(HelpCB, this, nullptr);
  // The pages' helpers hold widgets of the window: they go with it.
  pagesWindow = GetWindow();
  // Immediate, so that ForgetPages() runs while the window is being destroyed and not at some
  // later delivery, when the kept widget pointers would already be stale.
  if (pagesWindow) pagesWindow->AddCallback(WObjectDestroyEvent::Code, PagesGoneCB, EvImmediate, this, nullptr);
}

void SurroundElementTab::PagesGoneCB(XOMEvent* event) {
  static_cast<SurroundElementTab*>(event->GetTarget())->ForgetPages();
}

// Looks for the topic of the selected page and falls back on the tab's general topic when there is
// no page, no topic list or no entry. The shared pages are sought without a page name because
// AddHelpTopic() was given null for them.
std::string SurroundElementTab::GetPageHelpTopic() const {
  WUXElement* page = GetTabs() ? GetTabs()->GetSelectedTabElement() : nullptr;
  const char* label = page ? page->GetText() : nullptr;
  // The two shared pages are registered once for every kind.
  const int shared = IsTabPage(page, kQuickStyleLabel) || IsTabPage(page, kPositionLabel);
  const char* topic =
      page && GetHelpTopics() ? GetHelpTopics()->Find(shared ? nullptr : page->GetName(), label) : nullptr;
  return topic ? topic : GetHelpTopic();
}

void SurroundElementTab::HelpCB(XOMEvent* event) {
  auto* tab = static_cast<SurroundElementTab*>(event->GetTarget());
  WUXHelpSetTopic(tab->GetPageHelpTopic().c_str(), nullptr);
}

// Reloads the pages from the shown element, which overwrites values typed but not yet applied. The
// event is not used, and QuickStyleSelected() calls this directly with null.
void SurroundElementTab::Update(XOMEvent*) {
  LoadValues();
  LoadPosition(1);
  FillQuickStyleTable();
}

// Entering Quick Style first saves the fields into the working style, so that choosing another row
// cannot lose them. Entering Position builds the preview, which waits until then because it needs
// a shown element and an area.
void SurroundElementTab::PageSwitchCB(XOMEvent* event) {
  auto* tab = static_cast<SurroundElementTab*>(event->GetTarget());
  WUXElement* page = tab->GetTabs() ? tab->GetTabs()->GetSelectedTabElement() : nullptr;
  if (IsTabPage(page, kQuickStyleLabel))
    tab->StoreWorkingStyle();
  else if (IsTabPage(page, kPositionLabel))
    tab->BuildPositionPreview();
}

// Changes the pointer and nothing else; a caller that switches elements has to reset the pending
// values and reactions and reload the pages itself, as QuickStyleSelected() does.
void SurroundElementTab::SetShown(SRDObject* element) { shown = element; }

// The tab's own area comes before GetApplyArea(). Without an area, without a surround of the
// expected class or without a neatline the answer is 0, and the labels and the preview then refer
// to the application area.
int SurroundElementTab::HasNeatline() const {
  TYRNMapArea* applied = area ? area : GetApplyArea();
  auto* surround = applied ? dynamic_cast<SRDSurround*>(applied->GetSurround()) : nullptr;
  return surround && surround->GetNeatline() ? 1 : 0;
}

const char* SurroundElementTab::GetDistanceLabel() const {
  return NLSLookup(HasNeatline() ? "@DistanceTO:Distance to neatline" : "@DistanceTOApp:Distance to application area");
}

const char* SurroundElementTab::GetBasedOnLabel() const {
  return NLSLookup(HasNeatline() ? "@BasedOnNeatline:based on neatline"
                                 : "@BasedOnApplicationArea:based on application area");
}

std::string SurroundElementTab::GetStyleDescription(const char* key, RSTAbstract* table) {
  if (!key || !table) return "";
  const char* description = table->GetDescriptionByKey(key);
  return description ? description : "";
}

// Clears the pixmap to white, then draws the picture centred; the text is drawn just when no
// picture could be prepared. Without a given background the pixmap's own colour stands behind the
// picture.
void SurroundElementTab::DrawBitmapPreview(WUXPixmap* pixmap, const char* bitmap, const XOMColor* background,
                                           const char* text) {
  if (!pixmap) return;
  WUXDrawContext context(pixmap, wuxEnd);
  const XOMColor white(255, 255, 255), black(0, 0, 0), cyan(0, 255, 255);
  context.Change(wuxDrawColor, &white, wuxEnd);
  context.FillRectangle(0, 0, pixmap->GetXSize(), pixmap->GetYSize());
  const XOMColor behind = background ? *background : pixmap->GetBackground();
  WUXImage* image = bitmap && *bitmap ? WUXPrepareIcon(bitmap, &cyan, &behind, nullptr) : nullptr;
  if (image) {
    // A 64 pixel picture in a 200 pixel pixmap starts at (200 - 64) / 2 = 68. For a picture larger
    // than the pixmap the difference is negative, and the clamp to 0 keeps its top left corner in
    // view.
    const int x = std::max(0, (pixmap->GetXSize() - image->GetXSize()) / 2);
    const int y = std::max(0, (pixmap->GetYSize() - image->GetYSize()) / 2);
    context.DrawImage(image, 0, 0, x, y, image->GetXSize(), image->GetYSize());
    delete image;
  } else if (text && *text) {
    context.Change(wuxDrawColor, &black, wuxEnd);
    const XOMRect whole(0, 0, pixmap->GetXSize(), pixmap->GetYSize());
    context.DrawText(&whole, 0, text);
  }
}

// ------------------------------------------------------------ code browsing

void SurroundElementTab::AttachBrowse(WUXButton* button, WUXElement* field, int mode) {
  if (!button) return;
  const int usable = gElementTabHooks && gElementTabHooks->openRepCodeBrowser && gElementTabHooks->pickedRepCode;
  button->SetSensitive(usable);
  for (BrowseEntry& entry : browseEntries)
    if (!entry.button || entry.button == button) {
      entry = BrowseEntry{button, field, mode};
      // Removed first, so that a button attached twice does not open the browser twice per click.
      // The address of the entry is the callback data, so the entries must not move while the
      // button can still be pressed.
      button->RemoveCallback(WUXSelectEvent::Code, BrowseCB, EvAny, this, nullptr);
      button->AddCallback(WUXSelectEvent::Code, BrowseCB, EvImmediate, this, &entry);
      return;
    }
}

void SurroundElementTab::BrowseCB(XOMEvent* event) {
  auto* tab = static_cast<SurroundElementTab*>(event->GetTarget());
  const auto* entry = static_cast<const BrowseEntry*>(event->GetUserData());
  if (entry) tab->BrowseRepCodes(entry->field, entry->mode);
}

// Opens the browser for one field. Without a table on the shown element, the first user-visible
// table of the area's map is offered; if there is none either, the hook is still called, with a
// null owner.
void SurroundElementTab::BrowseRepCodes(WUXElement* field, int mode) {
  TYRNMapArea* applied = GetApplyArea();
  if (!applied || !field || !gElementTabHooks || !gElementTabHooks->openRepCodeBrowser) return;
  // The codes offered are those of the table the element draws with.
  TYRNObject* owner = shown && shown->GetRST() ? static_cast<TYRNObject*>(shown->GetRST()) : nullptr;
  if (!owner)
    if (auto* map = dynamic_cast<TYRNMap*>(applied->GetParent()))
      for (int i = 0; !owner && i < map->GetRSTCount(); ++i)
        if (RSTAbstract* rst = map->GetRST(i); rst && rst->IsUserVisible()) owner = rst;
  // One browser at a time. This also clears browsedField, so the new field has to be stored after
  // it.
  CloseBrowser();
  WUXWindow* over = field->GetWindow() ? field->GetWindow() : GetWindow();
  browser = gElementTabHooks->openRepCodeBrowser(over, owner, "@BrowseRepCode:Browse RepCodes",
                                                 "Vezide_Rozezi|Browse_RepCodes", mode);
  if (!browser) return;
  browsedField = field;
  // Apply takes the picked code and leaves the browser open; the other two events both end in
  // CloseBrowser(), whichever comes first.
  for (int code : {int(PANApplyEvent::Code), int(PANTerminateEvent::Code), int(WUXPopdownEvent::Code)})
    browser->AddCallback(code, BrowserCB, EvImmediate, this, nullptr);
  browser->Popup();
}

void SurroundElementTab::BrowserCB(XOMEvent* event) {
  auto* tab = static_cast<SurroundElementTab*>(event->GetTarget());
  if (event->GetCode() == PANApplyEvent::Code)
    tab->RepCodeChosen(tab->browsedField);
  else
    tab->CloseBrowser();
}

void SurroundElementTab::CloseBrowser(int now) {
  // The members are cleared and the callback removed before the panel is destroyed, so events sent
  // during its destruction do not come back into this method. A second call finds null and
  // returns.
  Panel* gone = browser;
  browser = nullptr;
  browsedField = nullptr;
  if (!gone) return;
  gone->RemoveCallback(-1, BrowserCB, EvAny, this, nullptr);
  // From its own events it goes once they are delivered; from the tab's
  // end at once, while the window it sits on is still there.
  if (now)
    gone->DestroyNow();
  else
    gone->Destroy();
}

// Asks the hook what is picked and does nothing when it reports no pick. With a table the field
// shows code and description, for example "12.3 -Steel"; without one its text stays and just the
// preview is set.
void SurroundElementTab::RepCodeChosen(WUXElement* field) {
  std::string code;
  RSTAbstract* table = nullptr;
  if (!field || !browser || !gElementTabHooks || !gElementTabHooks->pickedRepCode ||
      !gElementTabHooks->pickedRepCode(browser, &code, &table))
    return;
  if (table) {
    const char* description = table->GetREPCodeDescByKey(code.c_str());
    field->SetText((code + " -" + (description ? description : "")).c_str(), 0);
  }
  SetStylePreview(field, code.c_str(), table);
}

// ------------------------------------------------------------ Quick Style page

void SurroundElementTab::MakeWorkingStyle() {
  // Made once. It needs both the quick style list and the target element, and an early call
  // without them does nothing, so it can be repeated later.
  if (workingStyle || !quickStyles || !target) return;
  workingStyle = quickStyles->NewQuickStyle(this, "CurrentWorkingStyle", target);
}

void SurroundElementTab::CreateQuickStylePage() {
  // The table pointer marks the page as built, so a second call adds no second page.
  if (!GetTabs() || qsTable) return;
  auto* page = new WUXArea(GetTabs(), "QSTSurroundElementTab", wuxText, kQuickStyleLabel, wuxEnd);
  AddHelpTopic(nullptr, kQuickStyleLabel, "Vezide_Rozezi|SRDQkStyles:Working_with_Quick_Styles");
  auto* inner = new WUXArea(page, "QuickStyleA", wuxEnd);
  qsBasedOn = new WUXLabel(inner, "QSTSurroundElementBaseOn", wuxText, "@@Unknown", wuxEnd);
  auto* caption = new WUXLabel(inner, "QSTSurroundElementLabel", wuxText,
                               "@QSTSurroundElementLabel:Available Quick Styles :", wuxEnd);
  // Their pictures show cyan as the page's background; without the
  // pictures the texts stand in.
  const XOMColor cyan(0, 255, 255);
  const XOMColor behind = inner->GetBackground();
  auto button = [&](const char* name, const char* bitmap, const char* text) {
    WUXImage* picture = WUXPrepareIcon(bitmap, &cyan, &behind, nullptr);
    auto* made = picture ? new WUXButton(inner, name, wuxImage, picture, wuxHintText, text, wuxEnd)
                         : new WUXButton(inner, name, wuxText, text, wuxHintText, text, wuxEnd);
    // The picture belongs to this function and goes once the button has been made; deleting null
    // in the text case does nothing.
    delete picture;
    return made;
  };
  qsAdd = button("QSTSurroundElementPlusB", "as_plus.bmp", "@AddQS:Add QS");
  qsRemove = button("QSTSurroundElementMinusB", "as_minus.bmp", "@RemoveQS:Remove QS");
  qsTable = new YXTTable(inner, "QuickStyleTable", wuxXSize, kQuickStyleTableWidth, wuxYSize, 220, YXTResRows, 1,
                         YXTResColumns, 1, wuxEnd);
  qsTable->ShowHeadings(0, 0);
  qsTable->SetContainerMode(1);
  const XOMColor black(0, 0, 0);
  qsTable->SetDefaultCellValues(wuxForeground, &black, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, qsBasedOn, wuxElement, caption, wuxElement, qsAdd, wuxElement,
                 qsRemove, wuxElement, qsTable, wuxEnd);
  // QuickStyleCB() serves four callbacks and tells them apart by the data: the button itself, the
  // table for an edited cell, and null for a moved focus.
  qsAdd->AddCallback(WUXSelectEvent::Code, QuickStyleCB, EvImmediate, this, qsAdd);
  qsRemove->AddCallback(WUXSelectEvent::Code, QuickStyleCB, EvImmediate, this, qsRemove);
  qsTable->AddCallback(YXTFocusRectChangeEvent::Code, QuickStyleCB, EvImmediate, this, nullptr);
  qsTable->AddCallback(YXTCellChangeEvent::Code, QuickStyleCB, EvImmediate, this, qsTable);
  // The working style is made before the first fill, and Remove starts greyed because row 0, the
  // working style, cannot be removed.
  MakeWorkingStyle();
  FillQuickStyleTable();
  SRDTabSensitive(qsRemove, 0);
}

void SurroundElementTab::QuickStyleCB(XOMEvent* event) {
  auto* tab = static_cast<SurroundElementTab*>(event->GetTarget());
  void* which = event->GetUserData();
  if (which && which == tab->qsAdd)
    tab->AddQuickStyle();
  else if (which && which == tab->qsRemove)
    tab->RemoveQuickStyle();
  else if (which && which == tab->qsTable) {
    // The rectangle's x and y give the column and row of the edited cell. An event of another type
    // leaves the text null, which RenameQuickStyle() ignores.
    auto* change = dynamic_cast<XOMRectEvent*>(event);
    const char* text =
        change && tab->qsTable
            ? static_cast<const char*>(tab->qsTable->GetCellValue(change->rect.x, change->rect.y, wuxText))
            : nullptr;
    tab->RenameQuickStyle(text);
  } else if (tab->qsTable) {
    // Stays -1 when the table reports no focus row, and ChooseQuickStyleRow() turns that away.
    int row = -1;
    tab->qsTable->GetFocusCell(nullptr, &row);
    tab->ChooseQuickStyleRow(row);
  }
}

// Row 0 stands for the working style and the saved styles follow from row 1, so row r shows
// names[r - 1]. The line naming the style the shown element is based on is renewed on each call,
// even when the rows are left alone.
void SurroundElementTab::FillQuickStyleTable() {
  if (!qsTable) return;
  const int width = qsTable->GetXSize() > 0 ? qsTable->GetXSize() : kQuickStyleTableWidth;
  if (!quickStyles) {
    qsRowsFilled = 1;
    qsTable->SetSize(1, 1);
    qsTable->SetWidth(0, 160);
    qsTable->SetCellValues(0, 0, wuxText, NLSLookup(kWorkingStyle), wuxIsEditable, 0, wuxEnd);
  } else {
    char** names = quickStyles->GetQuickStyleNames(GetApplyArea() ? GetApplyArea() : area);
    const int n = quickStyles->GetQuickStyleCount();
    // Refilled only when the count changed since the last fill: a typed
    // name stays until it is taken.
    if (qsRowsFilled != n + 1) {
      // Counts the working style too: three saved styles give 4 rows. Adding and removing set this
      // to -1, which no count can match, to force a refill.
      qsRowsFilled = n + 1;
      qsTable->SetSize(1, n + 1);
      qsTable->SetWidth(0, width - 40);
      qsTable->SetCellValues(0, 0, wuxText, NLSLookup(kWorkingStyle), wuxIsEditable, 0, wuxEnd);
      int row = 1;
      for (char** name = names; name && *name; ++name, ++row) {
        SRDQuickStyle* style = quickStyles->GetQuickStyle(*name);
        // A style that may not be deleted may not be renamed in its cell either.
        qsTable->SetCellValues(0, row, wuxText, *name, wuxIsEditable, style && style->IsDeletable() ? 1 : 0, wuxEnd);
      }
      // When the list gives fewer names than the count, the rows left over are blanked and locked,
      // so no old text stays in them.
      for (; row <= n; ++row) qsTable->SetCellValues(0, row, wuxText, "", wuxIsEditable, 0, wuxEnd);
    }
    // The list is freed whether or not the rows were refilled, since it was fetched before that
    // test.
    DestroyStringList(names);
  }
  qsTable->Draw(1);
  if (qsBasedOn) {
    const std::string original = shown ? shown->GetOriginalQuickStyle() : std::string();
    char text[512];
    std::snprintf(text, sizeof text, "%s :%-15s", NLSLookup("@BasedOn:Based on"), NLSLookup(original.c_str()));
    qsBasedOn->SetText(text, 0);
  }
}

// Makes the row both highlighted and focused, then shows its style. The highlight is what counts
// afterwards: QuickStyleSelected(), AddQuickStyle() and RemoveQuickStyle() all read the row from
// it and not from the focus.
void SurroundElementTab::ChooseQuickStyleRow(int row) {
  if (!qsTable || row < 0) return;
  if (row >= qsTable->GetPrintRows()) return;
  qsTable->RemoveHighlight(-32768, -32768, 0, 0, 0);
  qsTable->HighlightCell(-1, row, 1, 0);
  int current = -1;
  qsTable->GetFocusCell(nullptr, &current);
  if (current != row) {
    // Moving the focus tells this tab again, through the same callback.
    qsTable->RemoveCallback(YXTFocusRectChangeEvent::Code, QuickStyleCB, EvAny, this, nullptr);
    qsTable->SetFocusRect(0, row);
    qsTable->AddCallback(YXTFocusRectChangeEvent::Code, QuickStyleCB, EvImmediate, this, nullptr);
  }
  QuickStyleSelected();
}

// Shows the element of the highlighted row and sets the two buttons: Add can be enabled on row 0,
// Remove on a saved style that is deletable.
void SurroundElementTab::QuickStyleSelected() {
  if (!quickStyles || !qsTable) return;
  int count = 0;
  int* rows = qsTable->GetHighlightedRows(&count);
  // The row is read before the array is freed, and -1 stands for no highlight. The array is the
  // caller's to free.
  const int row = count > 0 ? rows[0] : -1;
  std::free(rows);
  if (row < 0) return;
  SRDQuickStyle* chosen = nullptr;
  if (row > 0) {
    SRDTabSensitive(qsAdd, 0);
    const char* text = static_cast<const char*>(qsTable->GetCellValue(0, row, wuxText));
    // Remembered because, once the user edits the cell, the table holds the new text and
    // RenameQuickStyle() can no longer find the style by it.
    selectedName = text ? text : "";
    chosen = quickStyles->GetQuickStyle(selectedName.c_str());
    SRDTabSensitive(qsRemove, chosen && chosen->IsDeletable() && CanRemoveQuickStyle());
  } else {
    SRDTabSensitive(qsAdd, CanAddQuickStyle());
    SRDTabSensitive(qsRemove, 0);
    chosen = workingStyle;
  }
  SRDObject* element = chosen ? chosen->GetElement() : nullptr;
  // Choosing the row already shown changes nothing, so values typed on the pages survive. On a
  // real switch the pending values and reactions of the former element are dropped before the
  // pages load the new one; otherwise they would be applied to the wrong element.
  if (element && element != shown) {
    SetShown(element);
    ResetPendingValues();
    ResetReactions();
    SendEvent(new PANUpdateEvent(this));
    Update(nullptr);
  }
}

// Writes the pages into the working style's element, then makes row 0 the chosen one. The order
// matters: choosing row 0 may switch the shown element and reload the pages, which would overwrite
// the fields before they were stored.
void SurroundElementTab::StoreWorkingStyle() {
  SRDObject* element = workingStyle ? workingStyle->GetElement() : nullptr;
  if (element) {
    // Set around both calls so that ApplyPosition() knows to carry the shown element's reactions
    // over to the working style.
    storingWorkingStyle = 1;
    ApplyToElement(element);
    ApplyPosition(element);
    storingWorkingStyle = 0;
  }
  if (!qsTable) return;
  ChooseQuickStyleRow(0);
  SRDTabSensitive(qsAdd, CanAddQuickStyle());
  SRDTabSensitive(qsRemove, 0);
}

void SurroundElementTab::AddQuickStyle() {
  if (!quickStyles || !shown || !qsTable) return;
  int count = 0;
  int* rows = qsTable->GetHighlightedRows(&count);
  const int row = count > 0 ? rows[0] : -1;
  std::free(rows);
  // A new style is made from the working style's row and no other, in step with the Add button's
  // state.
  if (row != 0) return;
  quickStyles->CreateQuickStyle(shown);
  qsRowsFilled = -1;
  FillQuickStyleTable();
}

void SurroundElementTab::RemoveQuickStyle() {
  if (!quickStyles || !qsTable) return;
  int count = 0;
  int* rows = qsTable->GetHighlightedRows(&count);
  const int row = count > 0 ? rows[0] : -1;
  std::free(rows);
  if (row <= 0) return;
  char** names = quickStyles->GetQuickStyleNames(GetApplyArea() ? GetApplyArea() : area);
  int n = 0;
  while (names && names[n]) ++n;
  // Highlighted row 3 means names[2]. The name is copied because the list is freed on the next
  // line.
  const std::string name = row - 1 < n ? names[row - 1] : "";
  DestroyStringList(names);
  SRDQuickStyle* style = name.empty() ? nullptr : quickStyles->GetQuickStyle(name.c_str());
  if (!style || !style->IsDeletable()) return;
  // The pages leave the style before it goes.
  StoreWorkingStyle();
  quickStyles->Delete(name.c_str());
  selectedName.clear();
  qsRowsFilled = -1;
  FillQuickStyleTable();
}

// Takes the text typed into a cell as the new name of the style last chosen. Empty text, or no
// chosen style, changes nothing.
void SurroundElementTab::RenameQuickStyle(const char* text) {
  if (!quickStyles || selectedName.empty() || !text || !*text) return;
  SRDQuickStyle* style = quickStyles->GetQuickStyle(selectedName.c_str());
  if (!style) return;
  style->SetName(text);
  // The style may settle on another name than the one typed, so the name is read back. If it
  // differs by more than letter case the cell is corrected, and the name it ended up with is the
  // one remembered.
  const std::string result = style->GetNameString();
  if (strcasecmp(result.c_str(), text) != 0 && qsTable) {
    int row = -1;
    qsTable->GetFocusCell(nullptr, &row);
    if (row > 0) qsTable->SetCellValues(0, row, wuxText, result.c_str(), wuxEnd);
    qsTable->Draw(1);
  }
  // Saved at once, so a rename does not wait for the tab to be applied.
  quickStyles->SaveQuickStyleList(nullptr);
  selectedName = result;
}

// ------------------------------------------------------------ Position page

void SurroundElementTab::CreatePositionPage() {
  // The X field marks the page as built, so a second call does nothing.
  if (!GetTabs() || posX) return;
  auto* page = new WUXArea(GetTabs(), "QSTSurroundElementPositionTab", wuxText, kPositionLabel, wuxEnd);
  AddHelpTopic(nullptr, kPositionLabel, "Vezide_Rozezi|SRDPos:Positioning_Surround_Elements");
  auto* inner = new WUXArea(page, "PositionA", wuxEnd);
  auto* offsets = new WUXArea(inner, "OffsetA", wuxTitle, "@@Offset", wuxFrame, 1, wuxEnd);
  auto* xLabel = new WUXLabel(offsets, "OffsetXLabel", wuxText, "@@X", wuxEnd);
  posX = new WUXTextField(offsets, "PosXTF", wuxWidthInChars, 8, wuxFieldType, 1, wuxClickInc, 1.0, wuxText, "1.000",
                          wuxEnd);
  StringList paperUnits = GetPaperUnitsList();
  positionUnitsMenu = new WUXOptionMenu(offsets, "UnitsOM", wuxStringList, paperUnits, wuxEnd);
  DestroyStringList(paperUnits);
  auto* yLabel = new WUXLabel(offsets, "OffsetYLabel", wuxText, "@@Y", wuxEnd);
  posY = new WUXTextField(offsets, "PosYTF", wuxWidthInChars, 8, wuxFieldType, 1, wuxClickInc, 1.0, wuxText, "1.000",
                          wuxEnd);
  const char* unitText = positionUnitsMenu->GetText();
  positionUnitsLabel =
      new WUXLabel(offsets, "OptionUnitsL", wuxText, unitText && *unitText ? unitText : PositionMm(), wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, xLabel, wuxElement, posX, wuxElement, positionUnitsMenu,
                 wuxElement, yLabel, wuxElement, posY, wuxElement, positionUnitsLabel, wuxEnd);
  advanceButton = new WUXButton(inner, "AdvanceB", wuxText, "@@Advanced...", wuxEnd);
  previewPixmap = new WUXPixmap(inner, "PreviewPixmapPosition", wuxXSize, kPositionPreviewSize, wuxYSize,
                                kPositionPreviewSize, wuxEnd);
  auto* note = new WUXLabel(inner, "PositionNoteL", wuxText,
                            "@GraphicalRepresentation:This graphical representation does not match\n"
                            "the real size of the corresponding surround element\n"
                            "It is only a preview of its position.",
                            wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, offsets, wuxElement, advanceButton, wuxElement, previewPixmap,
                 wuxElement, note, wuxEnd);
  // Both fields go through one converter, so a change of unit converts X and Y together, and
  // GetOffsetX() and GetOffsetY() can ask for millimetres in any shown unit.
  positionUnits = new UpdateUnitsWidget(0);
  positionUnits->AddField(posX, 0, 0, 0);
  positionUnits->AddField(posY, 0, 0, 0);
  positionUnits->SetValue(PositionMm(), posX, 1.0);
  positionUnits->SetValue(PositionMm(), posY, 1.0);
  positionUnits->SetUnits(positionUnitsLabel->GetText());
  // The values the fields start with, in millimetres. OffsetChanged() measures the first edit
  // against them.
  keptOffset[0] = keptOffset[1] = 1.0;
  // The callbacks come after the starting values, so setting those is not taken for an edit.
  posX->AddCallback(WUXValueChangedEvent::Code, PositionCB, EvImmediate, this, posX);
  posY->AddCallback(WUXValueChangedEvent::Code, PositionCB, EvImmediate, this, posY);
  positionUnitsMenu->AddCallback(WUXValueChangedEvent::Code, PositionCB, EvImmediate, this, positionUnitsMenu);
  advanceButton->AddCallback(WUXSelectEvent::Code, PositionCB, EvImmediate, this, advanceButton);
  previewPixmap->AddCallback(WUXButtonReleaseEvent::Code, PositionCB, EvImmediate, this, previewPixmap);
}

void SurroundElementTab::PositionCB(XOMEvent* event) {
  auto* tab = static_cast<SurroundElementTab*>(event->GetTarget());
  void* which = event->GetUserData();
  if (!which) return;
  if (which == tab->posX || which == tab->posY) {
    // Values written by the tab itself also raise the change event; loadingPosition lets just the
    // user's edits through.
    if (!tab->loadingPosition) tab->OffsetChanged(which == tab->posY);
  } else if (which == tab->positionUnitsMenu) {
    const char* text = tab->positionUnitsMenu->GetText();
    tab->SetPositionUnits(text && *text ? text : PositionMm());
  } else if (which == tab->advanceButton) {
    tab->OpenAdvancedWindow();
  } else if (which == tab->previewPixmap) {
    // The release of the button ends a drag, so the offsets are read once the frame has come to
    // rest.
    tab->OffsetsFromPreview();
  }
}

// In millimetres, whatever unit is shown; 0 before the Position page exists.
double SurroundElementTab::GetOffsetX() const {
  return positionUnits && posX ? positionUnits->GetValueAsDouble(PositionMm(), posX) : 0.0;
}

double SurroundElementTab::GetOffsetY() const {
  return positionUnits && posY ? positionUnits->GetValueAsDouble(PositionMm(), posY) : 0.0;
}

void SurroundElementTab::SetPositionUnits(const char* units) {
  if (!positionUnits || !units) return;
  // The menu is written just when it differs, so a choice made in the menu itself is not set a
  // second time.
  if (positionUnitsMenu && (!positionUnitsMenu->GetText() || strcasecmp(positionUnitsMenu->GetText(), units) != 0))
    positionUnitsMenu->SetText(units, 0);
  // A counter and not a flag, so that nested loads keep the fields' callbacks quiet until the
  // outermost one ends.
  ++loadingPosition;
  positionUnits->SetUnits(units);
  --loadingPosition;
  if (positionUnitsLabel) positionUnitsLabel->SetText(units, 0);
  // The converted fields become the new base for OffsetChanged(), so rounding during the
  // conversion does not count as a move at the next edit.
  LoadPosition(0);
}

// Takes millimetres and shows them in the unit of the label: 25.4 becomes 1 when inches are shown.
// The base for later edits is kept in millimetres, unconverted.
void SurroundElementTab::SetOffsets(double x, double y) {
  if (!positionUnits) return;
  const std::string units =
      positionUnitsLabel && positionUnitsLabel->GetText() ? positionUnitsLabel->GetText() : PositionMm();
  double shownX = x, shownY = y;
  if (!ConvertUnitsFromTo(PositionMm(), x, units.c_str(), &shownX)) shownX = x;
  if (!ConvertUnitsFromTo(PositionMm(), y, units.c_str(), &shownY)) shownY = y;
  ++loadingPosition;
  positionUnits->SetValue(units.c_str(), posX, shownX);
  positionUnits->SetValue(units.c_str(), posY, shownY);
  --loadingPosition;
  keptOffset[0] = x;
  keptOffset[1] = y;
}

// Moves the element's frame by the difference an edit made; y is both the axis and the index into
// the two-value arrays. With no frame the new offset is still kept, and PlaceElementFrame() uses
// it once the preview is built.
void SurroundElementTab::OffsetChanged(int y) {
  const double now = y ? GetOffsetY() : GetOffsetX();
  // The part of a pixel that cannot be drawn is carried to the next edit. At 0.67 pixels per
  // millimetre, a first step of 1 mm gives 0.67, so no move and 0.67 carried; the second gives
  // 1.34, so one pixel and 0.34 carried. Without this, small steps would never move the frame.
  const double pixels = (now - keptOffset[y]) * pixelsPerMm + carried[y];
  const int whole = static_cast<int>(pixels);
  carried[y] = pixels - whole;
  keptOffset[y] = now;
  if (!elementFrame || whole == 0) return;
  int ax = 0, ay = 0;
  elementFrame->GetAnchorPoint(&ax, &ay);
  // A larger Y offset means further up on paper, while pixel rows count downwards, hence the
  // minus.
  PlaceElementAnchorAt(y ? ax : ax + whole, y ? ay - whole : ay);
  DrawPositionPreview();
}

// With fromElement the fields, anchors and frames follow the shown element; without it the fields
// stay and just become the new base. An element that has no position of its own leaves everything
// as it is.
void SurroundElementTab::LoadPosition(int fromElement) {
  if (!positionUnits) return;
  auto* placed = dynamic_cast<SRDPositionable*>(shown);
  if (fromElement && placed) {
    SetOffsets(placed->GetOffsetX(), placed->GetOffsetY());
    carried[0] = carried[1] = 0;
    if (referenceFrame && elementFrame) {
      // Both anchors have to be set before the frame is placed, since the placing starts from the
      // reference's anchor point and depends on the element's own anchor.
      referenceFrame->SelectAnchor(placed->GetMasterAnchor());
      elementFrame->SelectAnchor(placed->GetMyAnchor());
      PlaceElementFrame();
      DrawPositionPreview();
    }
  } else if (!fromElement) {
    keptOffset[0] = GetOffsetX();
    keptOffset[1] = GetOffsetY();
  }
}

// Runs once, as soon as there is a shown element, a pixmap and an area. It scales the whole paper
// into the pixmap and sets one frame for the reference and one for the element.
void SurroundElementTab::BuildPositionPreview() {
  if (previewBuilt || !shown || !previewPixmap) return;
  TYRNMapArea* applied = GetApplyArea() ? GetApplyArea() : area;
  if (!applied) return;
  // Set before the early returns below: ApplyPosition() writes nothing until this is set, and the
  // offsets can be applied even when no frames could be made.
  previewBuilt = 1;
  auto* map = dynamic_cast<TYRNMap*>(applied->GetParent());
  TYRNPaperRect paper{0, 0, 1.0, 1.0};
  if (map) map->GetPaperRect(&paper);
  // The sizes are divisors in the scale below, so zero or negative ones are replaced.
  if (paper.width <= 0) paper.width = 1.0;
  if (paper.height <= 0) paper.height = 1.0;
  const int pw = previewPixmap->GetXSize() > 0 ? previewPixmap->GetXSize() : kPositionPreviewSize;
  const int ph = previewPixmap->GetYSize() > 0 ? previewPixmap->GetYSize() : kPositionPreviewSize;
  // The tighter side sets one scale for both directions. Paper of 210 by 297 mm in 200 by 200
  // pixels: 200 / 297 = 0.67 is less than 200 / 210 = 0.95, so the height decides and a pixel is
  // 297 / 200 = 1.485 mm.
  mmPerPixel = double(ph) / paper.height >= double(pw) / paper.width ? paper.width / pw : paper.height / ph;
  pixelsPerMm = 1.0 / mmPerPixel;
  // Centres the paper. In the same example the width takes 141 pixels, which leaves (200 - 141) /
  // 2 = 29.5, rounded to 30, on the left; the height fills the pixmap and its margin is 0.
  const int marginX = static_cast<int>(std::lround((pw - std::lround(paper.width * pixelsPerMm)) / 2.0));
  const int marginY = static_cast<int>(std::lround((ph - std::lround(paper.height * pixelsPerMm)) / 2.0));
  // Paper Y grows upwards and pixel Y downwards, so toY measures from the top edge: y = 297 lands
  // on the margin and y = 0 at the bottom.
  const double top = paper.y + paper.height;
  auto toX = [&](double x) { return marginX + static_cast<int>(std::lround((x - paper.x) * pixelsPerMm)); };
  auto toY = [&](double y) { return marginY + static_cast<int>(std::lround((top - y) * pixelsPerMm)); };

  if (!previewContext) previewContext = new WUXDrawContext(previewPixmap, wuxEnd);
  if (!gElementTabHooks || !gElementTabHooks->newPreviewFrame) {
    DrawPositionPreview();
    return;
  }
  ANCRect reference = HasNeatline() && target ? target->GetMasterPaperExtents() : applied->GetPaperRect();
  referenceFrame = gElementTabHooks->newPreviewFrame(previewPixmap);
  elementFrame = gElementTabHooks->newPreviewFrame(previewPixmap);
  if (!referenceFrame || !elementFrame) {
    // The other methods take the frames as a pair, so one without the other is given up; deleting
    // the null one does nothing.
    delete referenceFrame;
    delete elementFrame;
    referenceFrame = elementFrame = nullptr;
    DrawPositionPreview();
    return;
  }
  referenceFrame->SetDraggable(0);
  // The frame is placed by its top left corner, which is the smaller X and the larger Y of the
  // paper rectangle; the corners may come in either order.
  referenceFrame->Place(toX(std::min(reference.x0, reference.x1)), toY(std::max(reference.y0, reference.y1)),
                        static_cast<int>(std::lround(std::fabs(reference.x1 - reference.x0) * pixelsPerMm)),
                        static_cast<int>(std::lround(std::fabs(reference.y1 - reference.y0) * pixelsPerMm)));
  auto* placed = dynamic_cast<SRDPositionable*>(shown);
  referenceFrame->SelectAnchor(placed ? placed->GetMasterAnchor() : 0);
  // An element that is not generated has no measured extent and gets 50 by 50 pixels. A measured
  // one is drawn to scale but at least 20 pixels a side: 20 mm at 0.67 pixels per millimetre would
  // be 13 and becomes 20.
  int width = 50, height = 50;
  double low[2] = {0, 0}, high[2] = {0, 0};
  if (shown->IsGenerated() && shown->CalcGenLyrRepresentationBBoxPaper(low, high)) {
    width = std::max(20, static_cast<int>(std::lround((high[0] - low[0]) * pixelsPerMm)));
    height = std::max(20, static_cast<int>(std::lround((high[1] - low[1]) * pixelsPerMm)));
  }
  XOMColor blue, grey;
  blue.SetByName("Blue");
  grey.SetByName("LightGrey");
  elementFrame->SetHandleColours(blue, grey);
  elementSize[0] = width;
  elementSize[1] = height;
  // Size and anchor are given first and the position last, since PlaceElementAnchorAt() works out
  // the corner from elementSize and the frame's anchor.
  elementFrame->Place(0, 0, width, height);
  elementFrame->SelectAnchor(placed ? placed->GetMyAnchor() : 0);
  PlaceElementFrame();
  DrawPositionPreview();
}

// Puts the element's anchor point at the kept offset from the reference's anchor point. Offsets of
// 10 and 20 mm at 0.673 pixels per millimetre give 7 pixels to the right and 13 up.
void SurroundElementTab::PlaceElementFrame() {
  if (!referenceFrame || !elementFrame) return;
  int rx = 0, ry = 0;
  referenceFrame->GetAnchorPoint(&rx, &ry);
  PlaceElementAnchorAt(rx + static_cast<int>(std::lround(keptOffset[0] * pixelsPerMm)),
                       ry - static_cast<int>(std::lround(keptOffset[1] * pixelsPerMm)));
}

void SurroundElementTab::PlaceElementAnchorAt(int x, int y) {
  if (!elementFrame) return;
  // The chosen point lies a half or a whole side from the top left corner.
  const int anchor = std::clamp(elementFrame->GetAnchor(), 0, 8);
  elementFrame->Place(x - (anchor % 3) * (elementSize[0] / 2), y - (anchor / 3) * (elementSize[1] / 2), elementSize[0],
                      elementSize[1]);
}

// Redraws everything, starting from white. Two red lines show the offsets: a vertical one from the
// reference's anchor point for Y, then a horizontal one to the element's anchor point for X. The
// frames are drawn last and so lie over the lines.
void SurroundElementTab::DrawPositionPreview() {
  if (!previewContext || !previewPixmap) return;
  const XOMColor white(255, 255, 255);
  previewContext->Change(wuxDrawColor, &white, wuxEnd);
  previewContext->FillRectangle(0, 0, previewPixmap->GetXSize(), previewPixmap->GetYSize());
  if (!referenceFrame || !elementFrame) return;
  int rx = 0, ry = 0, ex = 0, ey = 0;
  referenceFrame->GetAnchorPoint(&rx, &ry);
  elementFrame->GetAnchorPoint(&ex, &ey);
  XOMColor red;
  red.SetByName("Red");
  previewContext->Change(wuxDrawColor, &red, wuxLineWidth, 3, wuxEnd);
  previewContext->DrawLine(rx, ry, rx, ey);
  previewContext->DrawLine(rx, ey, ex, ey);
  // The context is kept between draws, so the line width is set back.
  previewContext->Change(wuxLineWidth, 1, wuxEnd);
  referenceFrame->Draw();
  elementFrame->Draw();
}

void SurroundElementTab::OffsetsFromPreview() {
  if (!referenceFrame || !elementFrame) return;
  int rx = 0, ry = 0, ex = 0, ey = 0;
  referenceFrame->GetAnchorPoint(&rx, &ry);
  elementFrame->GetAnchorPoint(&ex, &ey);
  // A dragged frame gives whole millimetres, cut towards zero: 10 pixels at 1.485 mm each are
  // 14.85 and become 14. The frame itself stays where it was dropped.
  const double x = std::trunc((ex - rx) * mmPerPixel);
  const double y = std::trunc((ry - ey) * mmPerPixel);
  SetOffsets(x, y);
  // The fractions left from typed steps no longer belong to the new offsets.
  carried[0] = carried[1] = 0;
  DrawPositionPreview();
}

// Writes the page's reactions, offsets and anchors to the element. Until the preview has been
// built nothing is written, so an element whose Position page was never opened keeps its own
// values.
void SurroundElementTab::ApplyPosition(SRDObject* element) {
  if (!previewBuilt || !element) return;
  // Choices confirmed in the Advanced window win. Otherwise the shown element's reactions are
  // copied when the working style is being stored, and in other cases the element keeps the ones
  // it has.
  if (!takeShownReactions) {
    element->SetMasterMovedReaction(chosenReactions[0]);
    element->SetMasterResizedReaction(chosenReactions[1]);
    element->SetMasterRescaledReaction(chosenReactions[2]);
  } else if (storingWorkingStyle && shown && shown != element) {
    element->SetMasterMovedReaction(shown->GetMasterMovedReaction());
    element->SetMasterResizedReaction(shown->GetMasterResizedReaction());
    element->SetMasterRescaledReaction(shown->GetMasterRescaledReaction());
  }
  auto* placed = dynamic_cast<SRDPositionable*>(element);
  if (!placed) return;
  placed->SetOffsetX(GetOffsetX());
  placed->SetOffsetY(GetOffsetY());
  // Without frames there are no anchors to read, and the element keeps its own.
  if (referenceFrame && elementFrame) {
    placed->SetMasterAnchor(referenceFrame->GetAnchor(), nullptr, nullptr);
    placed->SetMyAnchor(elementFrame->GetAnchor(), nullptr, nullptr);
  }
}

// Drops the choices of the Advanced window: until ReadReactions() runs again, the shown element's
// reactions count.
void SurroundElementTab::ResetReactions() { takeShownReactions = 1; }

// A window still open is closed first, so reactionRows refer to one window. Row 0 is for the
// reference being moved, 1 for resized and 2 for rescaled, the order LoadReactions(),
// ReadReactions() and ApplyPosition() rely on.
void SurroundElementTab::OpenAdvancedWindow() {
  CloseAdvancedPosition();
  if (!GetWindow()) return;
  auto* panel =
      new AdvanceWindow(GetWindow(), "@@Position-Advanced", 0, "Vezide_Rozezi|To_set_advanced_position_options");
  advancedPosition = panel;
  WUXWindow* window = panel->GetWindow();
  if (!window) return;
  static const char* const kAreas[3] = {"AreaLabelA", "AreaLabelB", "AreaLabelC"};
  static const char* const kHeadings[3] = {
      "@AutoMoveSrd:When %s\nmoves, automatically:", "@AutoRsz:When %s\nis resized, automatically:",
      "@AutoRsc:When %s\nis rescaled, automatically:"};
  WUXResList stack;
  for (int k = 0; k < 3; ++k) {
    auto* frame = new WUXArea(window, kAreas[k], wuxFrame, 1, wuxEnd);
    char heading[512];
    // The looked-up heading is itself the format, so each translation has to keep exactly one %s
    // for the name of the reference.
    std::snprintf(heading, sizeof heading, NLSLookup(kHeadings[k]), GetBasedOnLabel());
    auto* label = new WUXLabel(frame, "AdvancedHeadingL", wuxText, heading, wuxEnd);
    // The order of the buttons has to match kPositionReactions: Reposition stands for reaction 1,
    // Regenerate for 2 and Do nothing for 0.
    reactionRows[k] = SRDTabRadio(frame, "SurroundBorderRM",
                                  {{"SurroundBorderRepos", "@@Reposition"},
                                   {"SurroundBorderRegen", "@@Regenerate"},
                                   {"SurroundBorderNothing", "@DoNothing:Do nothing"}});
    WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, label, wuxElement, reactionRows[k], wuxEnd);
    stack.AddPtr(wuxElement, frame);
  }
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, stack);
  // The rows are set before the window is shown and before its callbacks are added.
  LoadReactions();
  for (int code : {int(PANApplyEvent::Code), int(PANTerminateEvent::Code), int(WUXPopdownEvent::Code)})
    panel->AddCallback(code, AdvancedPositionCB, EvImmediate, this, nullptr);
  panel->Popup();
}

void SurroundElementTab::AdvancedPositionCB(XOMEvent* event) {
  auto* tab = static_cast<SurroundElementTab*>(event->GetTarget());
  // Apply reads the buttons and leaves the window open; the other events close it without taking
  // the choices.
  if (event->GetCode() == PANApplyEvent::Code)
    tab->ReadReactions();
  else
    tab->CloseAdvancedPosition();
}

void SurroundElementTab::CloseAdvancedPosition(int now) {
  Panel* gone = advancedPosition;
  advancedPosition = nullptr;
  // The rows are widgets of the window, so their pointers are dropped with it. As in
  // CloseBrowser(), the callback is removed before the panel is destroyed.
  for (auto*& row : reactionRows) row = nullptr;
  if (!gone) return;
  gone->RemoveCallback(-1, AdvancedPositionCB, EvAny, this, nullptr);
  if (now)
    gone->DestroyNow();
  else
    gone->Destroy();
}

// Sets the buttons from the choices made earlier in this window, or from the shown element while
// no choice has been confirmed since the last reset.
void SurroundElementTab::LoadReactions() {
  int values[3] = {chosenReactions[0], chosenReactions[1], chosenReactions[2]};
  if (takeShownReactions && shown) {
    values[0] = shown->GetMasterMovedReaction();
    values[1] = shown->GetMasterResizedReaction();
    values[2] = shown->GetMasterRescaledReaction();
  }
  for (int k = 0; k < 3; ++k) SRDFrameTab::SelectReaction(reactionRows[k], values[k], kPositionReactions, 3);
}

void SurroundElementTab::ReadReactions() {
  for (int k = 0; k < 3; ++k) chosenReactions[k] = SRDFrameTab::ReadReaction(reactionRows[k], kPositionReactions, 3);
  // From here on ApplyPosition() writes the chosen reactions instead of leaving the element's own.
  // They reach an element when the tab is applied or the working style is stored, not at once.
  takeShownReactions = 0;
}
