// The tool-bar panel "ToolbarEditW" with its table of the window's tool bars and their visibility, the erase
// settings panel "EraseEditP", and the two commands that open them.
#include "cv/viewer/toolbarpanels.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/events.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rasterediting.h"
#include "cv/viewer/customizepanel.h"
#include "cv/viewer/dockingstations.h"
#include "cv/viewer/mainview.h"
#include "cv/viewer/rastereditpanel.h"
#include "cv/viewer/toolbarconfig.h"
#include "cv/viewer/toolbars.h"
#include "cv/viewer/viewwindow.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/yxt/yxtdraw.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttable.h"

namespace {

// Two modal panels that each exist at most once: a constructor stores its panel in one of these
// pointers, the destructor clears it, and Open reuses the stored panel or builds one. Edits stay
// in the widgets until OK. The tool-bar panel then reads its table back row by row into the bars
// and saves them, while the erase panel passes on a line width kept in step with its text field.
// The command handlers at the end reach the panels through Open, starting from the current
// project's viewer window.
TBCustomizePanel* gToolbarPanel = nullptr;
EraseEditPanel* gErasePanel = nullptr;

const int kSelectCode = 213;
const char kUserToolbarFile[] = "$USERHOME/toolbars.prf";

// Null without a current project, or when its view window is of another kind; the Open methods
// take that as nothing to open on.
TYRNViewWindow* CurrentViewer() {
  TYRNProject* project = TYRNGetCurrentProject();
  return project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
}

// A main view answers with its own configuration. Another window gets one only if the current
// window's configuration belongs to it, so bars of a different window are never edited by mistake.
// A null window gives null.
TBToolbarConfig* ConfigOf(TYRNViewWindow* window) {
  if (auto* main = dynamic_cast<TYRNMainView*>(window)) return main->GetToolbarConfig();
  TBToolbarConfig* current = TBToolbarConfig::OfCurrentWindow();
  return current && window && current->GetWindow() == window ? current : nullptr;
}

// The cast is unchecked, so className must name T or a class derived from it; Verify is the only
// guard. Child order is kept, and a null parent gives an empty list.
template <class T>
std::vector<T*> ChildrenOf(const TYRNObject* parent, const char* className) {
  std::vector<T*> found;
  for (int i = 0; parent && i < parent->GetChildCount(); ++i)
    if (parent->GetChild(i)->Verify(className)) found.push_back(static_cast<T*>(parent->GetChild(i)));
  return found;
}

}  // namespace

// ================================================= the tool-bar panel

TBCustomizePanel::TBCustomizePanel(WUXParent* parent, TYRNViewWindow* viewer, TBToolbarConfig* toolbars)
    : Panel(parent, 0), config(toolbars), window(viewer) {
  mcRegisterTYRNClass("TBCustomizePanel", "Panel", nullptr);
  // Open drops the result of new and reads this pointer instead, so it must be set here.
  gToolbarPanel = this;
  WUXDisplay* display = parent ? parent->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  const int indent = display ? display->GetIndent() : 6;
  pWindow = new WUXWindow(parent, "ToolbarEditW", wuxTitle, "@TBConfig:Toolbar Configuration", wuxModal, 1, wuxEnd);
  // Refilling at each popup discards ticks and names left in the table by an earlier cancelled
  // session.
  pWindow->AddCallback(WUXPopupEvent::Code, PopupCB, EvLow, this, nullptr);
  auto* area = new WUXArea(pWindow, "ToolbarAreaA", wuxFrameStyle, 0, wuxEnd);
  auto* label =
      new WUXLabel(area, "ChooseToolbarA", wuxText, "@VisibleToolbars:Select the toolbars you want visible.", wuxEnd);
  const int rows = static_cast<int>(Toolbars().size());
  table = new YXTTable(area, "ToolbarCustomizationTBL", wuxResizable, 3, YXTResGridStyle, 6, wuxYOff, indent,
                       YXTResRows, rows, YXTResColumns, 2, YXTResOptions, 2051, wuxEnd);
  table->Place(wuxTopAttach, label);
  table->ShowHeadings(1, 0);
  table->SetContainerMode(1);
  // Row -1 is the heading row; the bars start at row 0.
  table->SetCellValues(0, -1, wuxText, NLSLookup("@@Toolbar"), wuxJustify, 1, wuxEnd);
  table->SetCellValues(1, -1, wuxText, NLSLookup("@@Visible"), wuxJustify, 0, wuxEnd);
  // At most six rows are given room: 4 bars show as 4 rows, 9 bars as 6.
  table->ResizeInNumberOfCells(2, rows < 6 ? rows : 6);
  if (WUXPixmap* drawing = table->GetPixmap())
    drawing->AddCallback(WUXButtonPressEvent::Code, PressCB, EvNormal, this, nullptr);
  pWindow->AddActionButton("OkAB", wuxText, "@@OK", wuxHintText,
                           "@SaveToolbarsClosePanel:Save toolbars and close panel.", wuxCallbackCode, kSelectCode,
                           wuxCallbackFunction, OkCB, wuxCallbackTarget, this, wuxEnd);
  pWindow->AddActionButton("CancelAB", wuxText, "@@Cancel", wuxHintText,
                           "@ClosePanelWithoutSaving:Close panel without saving changes.", wuxCallbackCode, kSelectCode,
                           wuxCallbackFunction, CancelCB, wuxCallbackTarget, this, wuxEnd);
  pWindow->AddActionButton("HelpAB", wuxText, "@@Help", wuxEnd);
  Fill();
}

// The order matters: the window is detached from the panel first, then the callbacks aimed at this
// object are removed, and only then is the window destroyed. Otherwise events sent while the
// window goes could reach a panel that is half gone.
TBCustomizePanel::~TBCustomizePanel() {
  if (gToolbarPanel == this) gToolbarPanel = nullptr;
  if (WUXWindow* gone = pWindow) {
    ForgetWindow();
    gone->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    // The table lives inside the window, so its drawing area has to be reached before DestroyNow.
    if (WUXPixmap* drawing = table ? table->GetPixmap() : nullptr)
      drawing->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    gone->DestroyNow();
  }
}

TBCustomizePanel* TBCustomizePanel::Current() { return gToolbarPanel; }

// Answers null, with nothing built, when the viewer has no configuration or no toolkit window to
// act as parent.
TBCustomizePanel* TBCustomizePanel::Open(TYRNViewWindow* viewer) {
  if (!gToolbarPanel) {
    TBToolbarConfig* toolbars = ConfigOf(viewer);
    WUXWindow* parent = viewer ? viewer->GetToolkitWindow() : nullptr;
    if (!toolbars || !parent) return nullptr;
    new TBCustomizePanel(parent, viewer, toolbars);
  }
  gToolbarPanel->Popup();
  return gToolbarPanel;
}

// Flattens the bars station by station, and the index in this list is the table row. With stations
// of 2 and 3 bars, the second station's first bar is row 2. Fill, ToggleVisible and Apply each
// build the list anew, so rows match bars only while the configuration's children stay the same
// between filling and applying.
std::vector<TBToolbar*> TBCustomizePanel::Toolbars() const {
  std::vector<TBToolbar*> all;
  for (TBDockingStation* station : ChildrenOf<TBDockingStation>(config, "TBDockingStation"))
    for (TBToolbar* toolbar : ChildrenOf<TBToolbar>(station, "TBToolbar")) all.push_back(toolbar);
  return all;
}

void TBCustomizePanel::Fill() {
  if (!table) return;
  const std::vector<TBToolbar*> toolbars = Toolbars();
  // The number of bars may differ from the one the table was built with.
  table->SetSize(2, static_cast<int>(toolbars.size()));
  for (size_t i = 0; i < toolbars.size(); ++i) {
    const int row = static_cast<int>(i);
    TBToolbar* toolbar = toolbars[i];
    // System tool bars keep their names, so their name cells are not editable.
    table->SetCellValues(0, row, wuxText, NLSLookup(toolbar->GetNameRef()), wuxJustify, 1, wuxIsEditable,
                         toolbar->IsSystemToolbar() ? 0 : 1, wuxEnd);
    // The cell's draw function doubles as its state: CheckMark means visible, null means hidden.
    // ToggleVisible and Apply read it back, so no separate flag is kept.
    table->SetCellValues(1, row, YXTResCellDrawFunction,
                         toolbar->GetVisible() ? reinterpret_cast<void*>(CheckMark) : nullptr, wuxEnd);
  }
  table->Draw(1);
}

// Changes the cell alone; the bar itself is untouched until Apply, which is what lets Cancel drop
// the tick.
void TBCustomizePanel::ToggleVisible(int row) {
  if (!table || row < 0 || row >= static_cast<int>(Toolbars().size())) return;
  const bool ticked = table->GetCellValue(1, row, YXTResCellDrawFunction) != nullptr;
  table->SetCellValues(1, row, YXTResCellDrawFunction, ticked ? nullptr : reinterpret_cast<void*>(CheckMark), wuxEnd);
  table->Draw(1);
}

// Copies names and ticks from the table to the bars, writes the user's file if anything changed,
// and lays the window out again only if visibility did. When the write fails, a warning is shown
// and the changes stay in effect in memory.
void TBCustomizePanel::Apply() {
  int changed = 0, shown = 0;
  const std::vector<TBToolbar*> toolbars = Toolbars();
  for (size_t i = 0; i < toolbars.size() && table; ++i) {
    const int row = static_cast<int>(i);
    TBToolbar* toolbar = toolbars[i];
    const auto* typed = static_cast<const char*>(table->GetCellValue(0, row, wuxText));
    // The typed text is compared with the looked-up name, as Fill put it in the cell; against the
    // raw reference, an untouched name in "@Key:Text" form would count as a rename. Case is
    // ignored, so a change of case alone is no rename.
    if (typed && strcasecmp(typed, NLSLookup(toolbar->GetNameRef())) != 0 && toolbar->SetName(typed)) changed = 1;
    const int visible = table->GetCellValue(1, row, YXTResCellDrawFunction) != nullptr;
    // SetVisible's answer counts as a change, so an unaltered tick causes neither a write nor a
    // new layout.
    if (toolbar->SetVisible(visible)) changed = shown = 1;
  }
  if (changed) {
    HeapText path(_HString(IMPMunge(kUserToolbarFile)));
    if (!path || !WriteObjectToFile(config, path.get()))
      IMPError(-1, IMP_WARNING, NLSLookup("@CantWriteToolbarFile:Failed to write toolbar configuration file\n\t%s\n"),
               path ? path.get() : "");
  }
  if (shown) config->ApplyLayout();
  // Sent even when nothing changed.
  SendEvent(new PANApplyEvent(this));
}

// The terminate event goes last, so nothing here touches the panel after its listeners have run.
void TBCustomizePanel::Ok() {
  Apply();
  Popdown();
  SendEvent(new PANTerminateEvent(this));
}

void TBCustomizePanel::PopupCB(XOMEvent* event) {
  if (auto* self = static_cast<TBCustomizePanel*>(event->GetTarget())) self->Fill();
}

void TBCustomizePanel::PressCB(XOMEvent* event) {
  auto* self = static_cast<TBCustomizePanel*>(event->GetTarget());
  auto* press = dynamic_cast<WUXButtonEvent*>(event);
  int column = -1, row = -1;
  // Presses of other buttons, or outside the cells, are ignored.
  if (!self || !press || press->button != 1 || !self->table->ScreenToCell(event, &column, &row)) return;
  // Only the "Visible" column toggles, and row -1, the heading, is left out.
  if (column == 1 && row >= 0) self->ToggleVisible(row);
}

void TBCustomizePanel::OkCB(XOMEvent* event) {
  if (auto* self = static_cast<TBCustomizePanel*>(event->GetTarget())) self->Ok();
}

void TBCustomizePanel::CancelCB(XOMEvent* event) {
  if (auto* self = static_cast<TBCustomizePanel*>(event->GetTarget())) self->Cancel();
}

// ================================================= the erase settings

EraseEditPanel::EraseEditPanel(WUXParent* parent)
    : WUXWindow(
          parent, "EraseEditP",
          WUXResList(wuxKeyFromList, wuxTitle, "@EraseSettings:Erase Settings", wuxModal, 1, wuxResizable, 0, wuxEnd)) {
  gErasePanel = this;
  TYRNEraseEditing* settings = GetEraseEditing();
  // Without erase settings the panel starts from a width of 1 and, below, a ticked fill box.
  lineWidth = settings ? settings->GetLineWidth() : 1;
  fillBox = new WUXCheckBox(this, "FillPolygonCB", wuxText, "@FillPolygon:Fill Polygon", wuxResizable, 0, wuxEnd);
  fillBox->SetPressed(settings ? settings->GetFillPolygon() : 1, 0);
  auto* area = new WUXArea(this, "LineWidthA", wuxMargin, 0, wuxResizable, 1, wuxEnd);
  auto* label = new WUXLabel(area, "LineWidthL", wuxText, "@LineWidth:Line Width:", wuxResizable, 1, wuxEnd);
  char text[32];
  std::snprintf(text, sizeof text, "%d", lineWidth);
  widthField =
      new WUXTextField(area, "LineWidthTF", wuxResizable, 1, wuxFieldType, 1, wuxMin, 1.0, wuxText, text, wuxEnd);
  auto* pixels = new WUXLabel(area, "PixelsL", wuxText, "@@pixel(s)", wuxResizable, 0, wuxEnd);
  WUXArrangeGrid(1, 3, 0, 0, wuxElement, label, wuxElement, widthField, wuxElement, pixels, wuxEnd);
  WUXArrangeGrid(2, 2, 0, 0, wuxElement, fillBox, wuxElement, area, wuxEnd);
  // Immediate delivery keeps lineWidth current, since Ok reads that member and not the field.
  widthField->AddCallback(WUXValueChangedEvent::Code, WidthCB, EvImmediate, this, nullptr);
  AddActionButton("OkB", wuxText, "@@OK", wuxCallbackCode, kSelectCode, wuxCallbackFunction, OkCB, wuxCallbackTarget,
                  this, wuxEnd);
  AddActionButton("CancelB", wuxText, "@@Cancel", wuxCallbackCode, kSelectCode, wuxCallbackFunction, CancelCB,
                  wuxCallbackTarget, this, wuxEnd);
  AddActionButton("HelpB", wuxText, "@@Help", wuxEnd);
  AddCallback(WUXPopdownEvent::Code, PopdownCB, EvImmediate, this, nullptr);
}

EraseEditPanel::~EraseEditPanel() {
  if (gErasePanel == this) gErasePanel = nullptr;
  // The window pops down as it goes, after this part of it went.
  RemoveCallback(WUXPopdownEvent::Code, PopdownCB, EvAny, this, nullptr);
  // Takes this panel's callback off the project, which may outlive it.
  Watch(nullptr);
}

EraseEditPanel* EraseEditPanel::Current() { return gErasePanel; }

EraseEditPanel* EraseEditPanel::Open() {
  TYRNProject* project = TYRNGetCurrentProject();
  if (!gErasePanel) {
    TYRNViewWindow* viewer = CurrentViewer();
    WUXWindow* parent = viewer ? viewer->GetToolkitWindow() : nullptr;
    if (!project || !parent) return nullptr;
    new EraseEditPanel(parent);
  }
  // Popping down ends the watch, so each opening must renew it, perhaps on a different project.
  gErasePanel->Watch(project);
  // The typed null selects the overload of Popup that takes an array.
  gErasePanel->Popup(0, static_cast<const WUXArray*>(nullptr));
  return gErasePanel;
}

// Watches one project at a time. The old callback is removed before the new one is added, so
// watching the same project twice still leaves a single callback; null just stops watching.
void EraseEditPanel::Watch(TYRNObject* project) {
  if (watched) watched->RemoveCallback(WObjectDestroyEvent::Code, ProjectGoneCB, EvAny, this, nullptr);
  watched = project;
  if (watched) watched->AddCallback(WObjectDestroyEvent::Code, ProjectGoneCB, EvImmediate, this, nullptr);
}

// A width of 0 or less is refused with a warning, and the panel stays up with the focus back in
// the field. Nothing is stored in that case, not even the fill choice.
void EraseEditPanel::Ok() {
  if (lineWidth > 0) {
    if (TYRNEraseEditing* settings = GetEraseEditing()) {
      settings->SetFillPolygon(fillBox->GetPressed());
      settings->SetLineWidth(lineWidth);
    }
    Popdown();
    return;
  }
  IMPError(-1, IMP_WARNING, "%s", NLSLookup("@LineWidthMustBeGreaterThanZero:The line width must be greater than 0!"));
  widthField->SetFocus();
}

void EraseEditPanel::Cancel() { Popdown(); }

// Answers 0 and leaves width alone when there is no text. Otherwise "3.7" gives 3 and "abc" gives
// 0, as does "2e9": magnitudes from 1e9 up become 0 because converting a double beyond int's range
// is undefined. Ok then refuses the 0.
int WholePixelWidth(WUXTextField* field, int* width) {
  const char* text = field ? field->GetText() : nullptr;
  if (!text) return 0;
  const double typed = std::strtod(text, nullptr);
  // Widths are whole pixels; a fraction is dropped where the user sees it.
  const double whole = std::trunc(typed);
  *width = std::fabs(whole) < 1e9 ? static_cast<int>(whole) : 0;
  // Only a fraction causes a rewrite: "3.7" becomes "3" in the field, while "abc" and "2e9" stay
  // as typed. The rewritten text is whole, so another pass over it would not rewrite it again.
  if (typed != whole) {
    char shown[32];
    std::snprintf(shown, sizeof shown, "%d", *width);
    field->SetText(shown, 0);
  }
  return 1;
}

void EraseEditPanel::WidthCB(XOMEvent* event) {
  auto* self = static_cast<EraseEditPanel*>(event->GetTarget());
  if (self) WholePixelWidth(self->widthField, &self->lineWidth);
}

void EraseEditPanel::OkCB(XOMEvent* event) {
  if (auto* self = static_cast<EraseEditPanel*>(event->GetTarget())) self->Ok();
}

void EraseEditPanel::CancelCB(XOMEvent* event) {
  if (auto* self = static_cast<EraseEditPanel*>(event->GetTarget())) self->Cancel();
}

// A closed panel is kept for reuse but no longer follows the project, so the project's end
// destroys it only while it is open.
void EraseEditPanel::PopdownCB(XOMEvent* event) {
  if (auto* self = static_cast<EraseEditPanel*>(event->GetTarget())) self->Watch(nullptr);
}

void EraseEditPanel::ProjectGoneCB(XOMEvent* event) {
  // The panel may be going already, with the window it lives in.
  if (!gErasePanel || event->GetTarget() != gErasePanel) return;
  EraseEditPanel* self = gErasePanel;
  // Cleared before the destruction, so that the destructor's Watch(nullptr) does not call back
  // into a project that is itself being destroyed.
  self->watched = nullptr;
  self->DestroyNow();
}

// ================================================= the commands

namespace {

// Developers, at a higher debug level, get the full customize panel.
VORNNode* CustomizationPanelCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  if (GetDebugMode() == 0)
    TBCustomizePanel::Open(CurrentViewer());
  else
    CustomizePanel::Open(CurrentViewer());
  return nullptr;
}

// With no viewer window to open on, Open answers null and the command quietly does nothing.
VORNNode* EraseEditingCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  EraseEditPanel::Open();
  return nullptr;
}

VORNNode* RasterEditingCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  RasterEditPanel::Open();
  return nullptr;
}

}  // namespace

void RegisterToolbarPanelCommands() {
  GetTYRNRegistry()->RegisterClass(nullptr, "TBCustomizePanel", "Panel", nullptr);
  BindActionHandler("CustomizationPanel", CustomizationPanelCB, nullptr);
  BindActionHandler("EraseEditing", EraseEditingCB, nullptr);
  BindActionHandler("RasterEditing", RasterEditingCB, nullptr);
  // A pixel value the user agreed to correct is corrected in the panel,
  // which the painting waits for.
  static const TYRNRasterEditingHooks kPanel{nullptr, RasterEditPanel::RunUntilClosed};
  // The hooks are handed over by address, so the table is static and outlives this call.
  TYRNSetRasterEditingHooks(&kPanel);
}
