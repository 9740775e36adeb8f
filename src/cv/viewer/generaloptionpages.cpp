// The first pages of the options window: what the main window shows and
// what the program does at start-up, and the warnings the user switched off
// from their own windows, to show again.
#include <strings.h>

#include <vector>

#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/app/tkvprefs.h"
#include "cv/attrtables/cursoroptiontab.h"
#include "cv/layout/ddawarnings.h"
#include "cv/mapmodel/project.h"
#include "cv/viewer/appoptionpages.h"
#include "cv/viewer/appoptionspanel.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/wpref.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/yxt/yxttree.h"

namespace {

// Two option pages that show stored settings and write them back only in Apply. The general page
// fills its boxes from TKVAppPreferences; its Apply stores them and brings an open viewer window
// and the display's tool tips into line at once. The warnings page ties each DDAWarnings
// definition to a tree item by index and keeps the choice under the definition's name through
// WPrefFetch and WPrefSet. A change event from the application makes that page load again. Outside
// callers get the pages from the two Make functions at the end.
constexpr const char* kGeneralHelp = "Vezide_Rozezi|App_Option_Panel|General";

// The viewer window of the current project, without making a project.
TYRNViewWindow* ProjectViewerWindow() {
  TKVApp* app = GetTKVApp();
  TYRNProject* project = app ? app->GetProject(0) : nullptr;
  // The cast gives null for a window of another class, so one null test by the caller covers a
  // missing application, project or viewer window.
  return project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
}

// ------------------------------------------------------------ general

class GeneralOptionArea : public AppOptionPage {
 public:
  GeneralOptionArea(WUXParent* parent, const char* name, const char* title);
  const char* GetClassName() const override { return "GeneralOptionArea"; }
  void Apply() override;

 private:
  WUXCheckBox* reload = nullptr;
  WUXCheckBox* tabs = nullptr;
  WUXCheckBox* legend = nullptr;
  WUXCheckBox* messageBar = nullptr;
  WUXCheckBox* toolTips = nullptr;
  WUXCheckBox* overview = nullptr;
  // Keeps its own settings; Apply of this page has to pass the call on to it.
  TYRNCursorOptionTab* cursor = nullptr;
};

GeneralOptionArea::GeneralOptionArea(WUXParent* parent, const char* name, const char* title)
    : AppOptionPage(parent, name, title) {
  SetHelpTopic(kGeneralHelp);
  // Each box starts from the stored preference, so an Apply without any change by the user leaves
  // the settings as they were.
  auto box = [](WUXParent* in, const char* boxName, const char* text, int on) {
    auto* made = new WUXCheckBox(in, boxName, wuxText, text, wuxEnd);
    made->SetPressed(on, 0);
    return made;
  };
  reload = box(this, "ReloadPreviousProjectCB", "@ReloadPreviousProjectOnStartup:Reload previous project on startup",
               TKVAppPreferences::GetReopenPreviousProject());
  auto* show = new WUXArea(this, "ShowA", wuxTitle, "@@Show", wuxEnd);
  auto* first = new WUXArea(show, "FirstColumnAOfShowA", wuxEnd);
  auto* second = new WUXArea(show, "SecondColumnAOfShowA", wuxEnd);
  auto* third = new WUXArea(show, "ThirdColumnAOfShowA", wuxEnd);
  tabs = box(first, "ShowTreeListCB", "@@Tabs", TKVAppPreferences::GetShowTreeList());
  legend = box(first, "ShowLegendTreeListCB", "@LegendInTree:Legend in Maps tab",
               TKVAppPreferences::GetShowTreeListLegend());
  // The number after the orientation is the count of columns: 1 stacks the two boxes, while the 3
  // further down sets the three areas side by side.
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, tabs, wuxElement, legend, wuxEnd);
  messageBar = box(second, "ShowMessageBarCB", "@MessageBar:Message bar", TKVAppPreferences::GetShowMessageBar());
  toolTips = box(second, "ShowTooltipsCB", "@ToolTips:Tool tips", TKVAppPreferences::GetShowToolTip());
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, messageBar, wuxElement, toolTips, wuxEnd);
  overview =
      box(third, "ShowOverviewWindowCB", "@OverviewWindow:Overview window", TKVAppPreferences::GetShowOverviewWindow());
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, first, wuxElement, second, wuxElement, third, wuxEnd);
  cursor = new TYRNCursorOptionTab(this);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, reload, wuxElement, show, wuxElement, cursor, wuxEnd);
}

// The pressed state is brought to 0 or 1 first, so that the comparison with the stored value does
// not depend on which nonzero value the box reports.
void StoreSwitch(int (*get)(), void (*set)(int), const WUXCheckBox* box) {
  StoreIfDifferent(get, set, box->GetPressed() ? 1 : 0);
}

// Works setting by setting, storing first and then updating what is on screen. The reload and
// legend switches are only stored here; tabs, message bar and overview are also passed to the
// viewer window when there is one.
void GeneralOptionArea::Apply() {
  // Without a project only the settings are kept: the next window reads them.
  TYRNViewWindow* window = ProjectViewerWindow();
  StoreSwitch(TKVAppPreferences::GetReopenPreviousProject, TKVAppPreferences::SetReopenPreviousProject, reload);
  TKVAppPreferences::SetShowTreeList(tabs->GetPressed());
  if (window) window->SetToolbarState(tabs->GetPressed());
  StoreSwitch(TKVAppPreferences::GetShowTreeListLegend, TKVAppPreferences::SetShowTreeListLegend, legend);
  StoreSwitch(TKVAppPreferences::GetShowMessageBar, TKVAppPreferences::SetShowMessageBar, messageBar);
  if (window) window->ShowMessageBar(messageBar->GetPressed(), 1);
  StoreSwitch(TKVAppPreferences::GetShowToolTip, TKVAppPreferences::SetShowToolTip, toolTips);
  TKVApp* app = GetTKVApp();
  // Tool tips are switched on the display, not on the viewer window, so they change at once even
  // without a project.
  WUXDisplay* display = app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  if (display) display->SetShowToolTip(toolTips->GetPressed());
  StoreSwitch(TKVAppPreferences::GetShowOverviewWindow, TKVAppPreferences::SetShowOverviewWindow, overview);
  if (window) window->ShowOverview(overview->GetPressed());
  cursor->Apply();
}

// ------------------------------------------------------------ warnings

class DDAWarningsOptionArea;

// One warning of the list; its box tells the page when it changes.
class WarningItem : public YXTTreeItem {
 public:
  WarningItem(YXTTreeItem* parent, const char* text, DDAWarningsOptionArea* page)
      : YXTTreeItem(parent, text, YXTResShowCheckBox, 1, wuxEnd), page(page) {}
  void ActionWhenChecked() override;
  void ActionWhenUnChecked() override;

 private:
  // Each change of the box calls into the page, so the page must outlive the item.
  DDAWarningsOptionArea* page;
};

class DDAWarningsOptionArea : public AppOptionPage {
 public:
  DDAWarningsOptionArea(WUXParent* parent, const char* name, const char* title);
  ~DDAWarningsOptionArea() override;
  const char* GetClassName() const override { return "DDAWarningsOptionArea"; }
  void Apply() override;
  // The reset button is of use only while a warning is off.
  void UpdateReset();

 private:
  static void ChangedCB(XOMEvent* event);
  static void ResetCB(XOMEvent* event);
  static void RealizedCB(XOMEvent* event);
  void Load();

  WUXButton* reset = nullptr;
  YXTTree* tree = nullptr;
  // Deleted by the page's destructor, after the tree has let go of it.
  YXTTreeItem* root = nullptr;
  // Item i stands for definition i of DDAWarnings; Load and Apply rely on this order.
  std::vector<WarningItem*> items;
  // The object ChangedCB is registered on, kept so that the destructor can remove the callback
  // there; null when no application existed.
  XOMEvObject* app = nullptr;
};

void WarningItem::ActionWhenChecked() { page->UpdateReset(); }
void WarningItem::ActionWhenUnChecked() { page->UpdateReset(); }

// A warning counts as shown unless its stored text is FALSE in any letter case. A warning never
// stored, or a null definition, gives 1; "false" gives 0, and any other text, such as "no", gives
// 1.
int WarningShown(const DDAWarningDefinition* definition) {
  const char* stored = definition ? WPrefFetch(definition->GetName()) : nullptr;
  return !(stored && strcasecmp(stored, "FALSE") == 0);
}

DDAWarningsOptionArea::DDAWarningsOptionArea(WUXParent* parent, const char* name, const char* title)
    : AppOptionPage(parent, name, title) {
  SetHelpTopic(kGeneralHelp);
  auto* label = new WUXLabel(this, "GeneralDDAWarningA-ShowL", wuxText,
                             "@GeneralDDAWarningA-ShowL:Show the following warnings:", wuxEnd);
  reset = new WUXButton(this, "GeneralDDAWarningA-ResetB", wuxText, "@GeneralDDAWarningA-ResetB:Reset All Warnings",
                        wuxEnd);
  const XOMColor white(255, 255, 255), black(0, 0, 0);
  tree = new YXTTree(this, "GeneralDDAWarningA-TreeTL", wuxXSize, 360, wuxYSize, 240, wuxBackground, &white,
                     wuxForeground, &black, wuxEnd);
  root = new YXTTreeItem(tree, "GeneralDDAWarningA-TreeRootTI", YXTResDisplayable, 0, wuxEnd);
  tree->SetRoot(root);
  DDAWarnings* warnings = DDAWarnings::Instance();
  // A null definition still gets an item, with empty text, because skipping it would shift all
  // later items against their definitions.
  for (int i = 0; warnings && i < warnings->GetCount(); ++i) {
    const DDAWarningDefinition* definition = warnings->GetDefinition(i);
    auto* item =
        new WarningItem(root, definition && definition->GetDescription() ? definition->GetDescription() : "", this);
    item->SetEditable(0);
    items.push_back(item);
  }
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, label, wuxElement, reset, wuxElement, tree, wuxEnd);
  // Needs both the finished item list and the reset button, which it greys or enables at its end.
  Load();
  reset->AddCallback(WUXSelectEvent::Code, ResetCB, EvImmediate, this, nullptr);
  AddCallback(WUXRealizeEvent::Code, RealizedCB, EvImmediate, this, nullptr);
  if (TKVApp* application = GetTKVApp()) {
    app = application;
    // This callback sits on the application, which can outlive the page, so the destructor has to
    // take it off.
    app->AddCallback(DDAWarningChangedEvent::Code, ChangedCB, EvImmediate, this, nullptr);
  }
}

// The callback goes first, so that no change event reaches a half-destroyed page. Clearing the
// list only drops pointers. The tree is then given a null root before the root is deleted, so that
// it does not keep a pointer to a deleted item.
DDAWarningsOptionArea::~DDAWarningsOptionArea() {
  if (app) app->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  items.clear();
  if (tree) tree->SetRoot(nullptr);
  delete root;
}

// Sets the boxes from the stored values, so ticks not yet applied are lost when a change event
// arrives. If the number of definitions no longer equals the number of items, nothing is touched,
// since the indexes could not be matched.
void DDAWarningsOptionArea::Load() {
  DDAWarnings* warnings = DDAWarnings::Instance();
  if (!warnings || static_cast<int>(items.size()) != warnings->GetCount()) return;
  for (int i = 0; i < warnings->GetCount(); ++i) items[i]->SetChecked(WarningShown(warnings->GetDefinition(i)), 0);
  UpdateReset();
}

// Goes by the boxes as they stand, not by the stored values: one unticked box enables the button,
// and an empty list leaves it greyed.
void DDAWarningsOptionArea::UpdateReset() {
  int allShown = 1;
  for (const WarningItem* item : items)
    if (!item->IsChecked()) allShown = 0;
  reset->SetSensitive(!allShown);
}

void DDAWarningsOptionArea::ChangedCB(XOMEvent* event) {
  static_cast<DDAWarningsOptionArea*>(event->GetTarget())->Load();
}

// Only ticks the boxes. The stored values stay as they are until Apply, so warnings switched off
// remain off if the page is left without it.
void DDAWarningsOptionArea::ResetCB(XOMEvent* event) {
  auto* page = static_cast<DDAWarningsOptionArea*>(event->GetTarget());
  for (WarningItem* item : page->items) item->SetChecked(1, 0);
  page->UpdateReset();
}

void DDAWarningsOptionArea::RealizedCB(XOMEvent* event) {
  static_cast<DDAWarningsOptionArea*>(event->GetTarget())->UpdateReset();
}

// Writes every warning that has a definition, changed or not; an explicit TRUE is what replaces an
// earlier FALSE. The loop stops at the shorter of the two lists, so neither is read past its end.
void DDAWarningsOptionArea::Apply() {
  DDAWarnings* warnings = DDAWarnings::Instance();
  if (!warnings) return;
  for (int i = 0; i < static_cast<int>(items.size()) && i < warnings->GetCount(); ++i)
    if (const DDAWarningDefinition* definition = warnings->GetDefinition(i))
      WPrefSet(definition->GetName(), items[i]->IsChecked() ? "TRUE" : "FALSE");
}

}  // namespace

// The caller sees only the base type, since the class itself is local to the unnamed namespace
// above.
AppOptionPage* MakeGeneralOptionArea(WUXParent* parent, const char* name, const char* title) {
  return new GeneralOptionArea(parent, name, title);
}

AppOptionPage* MakeDDAWarningsOptionArea(WUXParent* parent, const char* name, const char* title) {
  return new DDAWarningsOptionArea(parent, name, title);
}
