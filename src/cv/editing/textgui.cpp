// The text editing tools panel, its style tree and preview, the angle and
// alignment readout, the text import, and the multi-line Text Edition
// dialog.
#include "cv/editing/textgui.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/diskfile.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/units.h"
#include "base/low/utilities.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/artunits.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnobject.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/color.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedmode.h"
#include "cv/mapmodel/panel.h"
#include "cv/mapmodel/rstpreview.h"
#include "cv/styles/rsttreeitems.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/compat.h"
#include "gearkit/iconmanager.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/textblock.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttree.h"

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr int kTextPrimitive = 4;
const char kHelpTopic[] = "Vezide_Rozezi|Text_Editing_Tools_Panel";

// Travels as callback data cast to a pointer. kOperation is 103, so the tool buttons carry 104 to
// 109 and cannot be mistaken for the action buttons' 100 to 102.
enum Action { kApply = 100, kMore, kClose, kOperation };

struct ToolButton {
  const char* element;
  const char* icon;
  const char* text;
};
// The order is the button numbering: entry 0 is button 1 and sends kOperation + 1. ButtonCB
// depends on it, so moving an entry means changing its cases too.
const ToolButton kTools[TextGui::kButtons] = {
    {"TextBTB", "as_text.bmp", "@@Text"},
    {"TextEditBTB", "as_tgui.bmp", "@TextEdition:Text Edition"},
    {"TextImportBTB", "as_timport.bmp", "@VTToolbar-TextImportBTB:Text Import"},
    {"CurvedTextBTB", "as_curv.bmp", "@VTToolbar-CurvedTextBTB:Curved Text"},
    {"SmoothCurvedTextBTB", "as_smoot.bmp", "@VTToolbar-SmoothCurvedTextBTB:Smooth Curved Text"},
    {"StraigthenTextBTB", "as_strai.bmp", "@VTToolbar-StraightenTextBTB:Straighten Text"},
};

int IsTextPart(const ARTPart_t* part) { return part && ARTGetPrimType(part->primitive) == kTextPrimitive; }

int HasTextPart(const ARTStyle_t* style) {
  for (int i = 0; style && i < style->partCount; ++i)
    if (IsTextPart(style->parts[i])) return 1;
  return 0;
}

// Rounds to three decimals for the readout, so 12.3456 gives "12.346". The stored values keep
// their full precision.
std::string Format3(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// The cast is unchecked: a callback that uses this must be registered with the TextGui itself as
// its target, as Build and ChooseImportFile do.
TextGui* PanelOf(XOMEvent* event) { return static_cast<TextGui*>(event->GetTarget()); }

}  // namespace

// ------------------------------------------------------------------ panel

TextGui::TextGui(WUXParent* p, int limit) : parent(p), importLimit(limit) { Build(); }

TextGui::~TextGui() { Destroy(); }

// Makes the window and its contents once; with a window already there it just sets active again.
// After Destroy it can run anew, which is how Show brings a closed panel back.
void TextGui::Build() {
  active = 1;
  if (!parent || window) return;
  window = new WUXWindow(parent, "TextEditingW", wuxTitle, "@VTToolbar-TextEdit:Text Editing Tools", wuxResizable, 3,
                         wuxEnd);
  window->AddCallback(WObjectDestroyEvent::Code, WindowCB, EvImmediate, this, nullptr);
  window->AddCallback(WUXPopdownEvent::Code, WindowCB, EvNormal, this, nullptr);
  window->AddCallback(WUXCloseRequestEvent::Code, WindowCB, EvImmediate, this, nullptr);
  auto action = [this](const char* name, const char* label, XOMEventCallback callback, void* data) {
    auto* b = dynamic_cast<WUXButton*>(window->AddActionButton(name, wuxText, label, wuxCallbackCode,
                                                               WUXSelectEvent::Code, wuxCallbackFunction, callback,
                                                               wuxCallbackTarget, this, wuxCallbackData, data, wuxEnd));
    // Action buttons start greyed. EnableButton with button 1 pressed turns them on, and Apply
    // also follows the tree's selection in ShowSelectedStyle.
    if (b) b->SetSensitive(0);
    return b;
  };
  applyButton = action("PropApplyB", "@@Apply", ButtonCB, reinterpret_cast<void*>(kApply));
  moreButton = action("PropMoreB", "@@<<", ButtonCB, reinterpret_cast<void*>(kMore));
  closeButton = action("PropCloseB", "@@Close", ButtonCB, reinterpret_cast<void*>(kClose));
  helpButton = action("PropHelpB", "@@Help", WUXHelpCB, const_cast<char*>(kHelpTopic));

  toolBarArea = new WUXArea(window, "ToolBarArea", wuxTitle, "@@Operations", wuxEnd);
  const XOMColor background = window->GetBackground();
  WUXElement* previous = nullptr;
  for (int i = 0; i < kButtons; ++i) {
    buttons[i] =
        MakeIconButton(toolBarArea, kTools[i].element, kTools[i].icon, kTools[i].text, kTools[i].text, background);
    // A button that could not be made is left out of the row: previous stays on the last one made,
    // and the next button attaches to that.
    if (!buttons[i]) continue;
    if (previous) buttons[i]->Place(wuxLeftAttach, previous, wuxEnd);
    // The first button carries 104, the sixth 109.
    buttons[i]->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this,
                            reinterpret_cast<void*>(static_cast<intptr_t>(kOperation + i + 1)));
    previous = buttons[i];
  }

  infoArea = new WUXArea(window, "TextInformationArea", wuxTitle, "@TextInfoArea:Selection Information", wuxEnd);
  infoArea->Place(wuxTopAttach, toolBarArea, wuxEnd);
  auto* angleLabel = new WUXLabel(infoArea, "TextAngle", wuxText, "@TextAngle:Angle:", wuxEnd);
  angleField = new WUXTextField(infoArea, "AngleTF", wuxWidthInChars, 8, wuxEnd);
  angleField->SetClickInc(1.0);
  StringList units = GetDegreeUnitsList();
  angleUnits = new WUXOptionMenu(infoArea, "AngleUnitsOM", wuxStringList, units, wuxEnd);
  // The list belongs to this method and is released once the menu has been built from it.
  DestroyStringList(units);
  auto* sizeTitle = new WUXLabel(infoArea, "TextSize", wuxText, "@Size_L:Size :", wuxEnd);
  sizeLabel = new WUXLabel(infoArea, "Size", wuxText, "0.000", wuxWidthInChars, 10, wuxEnd);
  sizeUnits = new WUXLabel(infoArea, "SizeUnits", wuxText, "@@Millimeters", wuxWidthInChars, 12, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, angleLabel, wuxElement, angleField, wuxElement, angleUnits,
                 wuxElement, sizeTitle, wuxElement, sizeLabel, wuxElement, sizeUnits, wuxEnd);
  // Typing, the two click arrows and the unit menu all end in AngleCB, which tells them apart by
  // the event's source and code.
  angleField->AddCallback(WUXValueChangedEvent::Code, AngleCB, EvImmediate, this, nullptr);
  angleField->AddCallback(WUXClickUpEvent::Code, AngleCB, EvImmediate, this, nullptr);
  angleField->AddCallback(WUXClickDownEvent::Code, AngleCB, EvImmediate, this, nullptr);
  angleUnits->AddCallback(WUXValueChangedEvent::Code, AngleCB, EvImmediate, this, nullptr);
  angleUnits->AddCallback(WUXSelectEvent::Code, AngleCB, EvImmediate, this, nullptr);

  auto* alignArea = new WUXArea(infoArea, "AlignA", wuxTitle, "@@Alignment", wuxEnd);
  alignArea->Place(wuxTopAttach, sizeTitle, wuxEnd);
  auto* alignTitle = new WUXLabel(alignArea, "Align", wuxText, "@TXTAlignType:Type:   ", wuxEnd);
  // The longest texts they take, so that the areas leave room for them.
  alignmentLabel = new WUXLabel(alignArea, "Alignment", wuxText, "@@Justify", wuxWidthInChars, 10, wuxEnd);
  alignmentLabel->Place(wuxLeftAttach, alignTitle, wuxEnd);
  auto* widthTitle = new WUXLabel(alignArea, "Justify", wuxText, "@WidthL_:Width: ", wuxEnd);
  widthTitle->Place(wuxTopAttach, alignTitle, wuxEnd);
  widthLabel = new WUXLabel(alignArea, "JustifySize", wuxText, "0.000", wuxWidthInChars, 10, wuxEnd);
  widthLabel->Place(wuxTopAttach, alignTitle, wuxLeftAttach, widthTitle, wuxEnd);
  widthUnits = new WUXLabel(alignArea, "JustifyUnits", wuxText, "@@Millimeters", wuxWidthInChars, 12, wuxEnd);
  widthUnits->Place(wuxTopAttach, alignTitle, wuxLeftAttach, widthLabel, wuxEnd);
  messageLabel = new WUXLabel(infoArea, "TextMessageL", wuxText, "", wuxWidthInChars, 40, wuxEnd);
  messageLabel->Place(wuxTopAttach, alignArea, wuxEnd);

  treeArea = new WUXArea(window, "TreeArea", wuxEnd);
  treeArea->Place(wuxTopAttach, infoArea, wuxEnd);
  tree = new YXTTree(treeArea, "MainTree", wuxXSize, 250, wuxYSize, 200, wuxEnd);
  tree->AddCallback(YXTSelectEvent::Code, TreeCB, EvNormal, this, nullptr);

  previewArea = new WUXArea(window, "TextInformationArea", wuxTitle, "@Preview_L:Preview :", wuxEnd);
  previewArea->Place(wuxTopAttach, treeArea, wuxEnd);
  previewPixmap = new WUXPixmap(previewArea, "PreviewP", wuxXSize, 250, wuxYSize, 50, wuxEnd);
  // An expose runs the same callback as a selection, so the preview is redrawn from the selected
  // style instead of from a stored picture.
  previewPixmap->AddCallback(WUXExposeEvent::Code, TreeCB, EvLow, this, nullptr);
  preview = new RSTPreview(previewPixmap, -1, -1);

  // Sizes of the part above the action buttons, which stay in reach of
  // the button that shows the details again.
  fullWidth = window->GetClientXSize();
  fullHeight = window->GetClientYSize();
  collapsedWidth = fullWidth;
  // The height that is left when tree and preview are hidden: with an information area of 120, a
  // tool bar of 40 and a spacing of 5 it is 170. The width does not change.
  collapsedHeight = infoArea->GetYSize() + 2 * WUGetSpacing() + toolBarArea->GetYSize();
  // Must stay last. Without a table the tree gets no root, and RefreshTree then closes the panel,
  // which destroys the window and clears the pointers used above.
  RefreshTree();
}

// Clears what points into the window without destroying the window. Both ways of losing it come
// here: Destroy, which then destroys the window itself, and WindowCB, when the window is already
// going. The window pointer is left to the caller.
void TextGui::ForgetWindow() {
  if (preview) {
    if (previewPixmap) previewPixmap->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    // The preview draws on the pixmap, so it is detached before it is deleted and before the
    // pixmap pointer is dropped.
    preview->Detach();
    delete preview;
    preview = nullptr;
  }
  if (filePanel) {
    // The file panel is not destroyed here, but its callbacks target this object and must not
    // arrive after it is gone.
    filePanel->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    filePanel = nullptr;
  }
  for (WUXButton*& b : buttons) b = nullptr;
  sizeLabel = sizeUnits = alignmentLabel = widthLabel = widthUnits = messageLabel = nullptr;
  angleField = nullptr;
  angleUnits = nullptr;
  tree = nullptr;
  rstItem = nullptr;
  previewPixmap = nullptr;
  toolBarArea = infoArea = treeArea = previewArea = nullptr;
  applyButton = moreButton = closeButton = helpButton = nullptr;
  treeFilled = 0;
}

// Takes down dialog, window and text and leaves the panel inactive; the table pointer is kept so
// that a later Build can fill the tree again. A second call finds null pointers and does no harm
// to them.
void TextGui::Destroy() {
  // The dialog's window may have been made as a child of the panel's window, so it goes first,
  // while its parent still exists.
  delete edition;
  edition = nullptr;
  WUXWindow* gone = window;
  // Callbacks are removed before DestroyNow; otherwise the destroy event would bring WindowCB into
  // a panel that is already being taken down.
  if (gone) gone->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (tree) tree->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  ForgetWindow();
  window = nullptr;
  if (gone) gone->DestroyNow();
  text.clear();
  hasText = 0;
  textLength = 0;
  active = 0;
}

void TextGui::Show() {
  if (!window) Build();
  // Build can end without a window, either for lack of a parent or because RefreshTree closed the
  // panel again, so the pointer is tested a second time.
  if (!window) return;
  window->Popup(0, static_cast<WUXWindow*>(nullptr));
  if (previewPixmap && previewArea) {
    // The preview takes the width of its area, and falls back to the 250 it was built with when
    // the area reports no width.
    const int width = static_cast<int>(std::lround(static_cast<double>(previewArea->GetXSize())));
    previewPixmap->Resize(width > 0 ? width : 250, 50);
  }
  if (tree) tree->Draw();
}

// Hiding does not merely put the window out of sight: the popdown callback registered in Build
// leads to WindowCB and from there to Close. The next Show therefore builds a new window.
void TextGui::Hide() {
  if (window && window->IsVisible()) window->Popdown();
}

// Closing the tools ends the text mode of the viewer they serve.
void TextGui::Close() {
  if (!window) return;
  // Runs before the mode is changed: if installing the default mode leads back to Close, the
  // window is already null and the second call returns at once.
  Destroy();
  TYRNViewWindow* viewer = ViewerWindow();
  FSMPED* machine = viewer ? viewer->GetEditMachine() : nullptr;
  PEDMode* current = machine ? machine->GetCurrentMode() : nullptr;
  if (current && !std::strcmp(current->GetClassName(), "PEDText")) machine->InstallDefault();
}

void TextGui::ShowDetails(int show) {
  if (!active) return;
  // Set before anything is redrawn, since ShowSelectedStyle draws the preview just while this is
  // on.
  detailsShown = show;
  if (previewArea) previewArea->SetVisible(show);
  if (previewPixmap) previewPixmap->SetVisible(show);
  if (treeArea) treeArea->SetVisible(show);
  if (moreButton) moreButton->SetText(show ? "@@<<" : "@@>>", 0);
  if (window) {
    if (show)
      window->ResizeClientRegion(fullWidth, fullHeight);
    else
      window->ResizeClientRegion(collapsedWidth, collapsedHeight);
  }
  // Selections made while the details were hidden drew no preview, so the current one is drawn
  // now.
  if (show) ShowSelectedStyle();
}

// ------------------------------------------------------------------- tree

void TextGui::SetRST(RSTAbstract* table) {
  // The same pointer is no change, even if the table's contents differ; after an edit in place the
  // caller needs RefreshTree.
  if (table == rst) return;
  rst = table;
  // An inactive panel just remembers the table. The tree is filled from it when Show builds the
  // window.
  if (!active) return;
  if (!rst) {
    Close();
    return;
  }
  // Tables whose type is not 0 are not shown, and the panel is hidden for them.
  if (rst->GetRSTType() != 0)
    Hide();
  else
    RefreshTree();
}

// Builds two levels, a root and below it the item for the table, from which the codes hang.
// treeFilled records that there is something for ClearTree to delete.
void TextGui::FillTree() {
  if (!rst || !tree) return;
  auto* root = new YXTTreeItem(tree, "RST", wuxEnd);
  root->SetEditable(0);
  root->SetState(YXTExpanded, 0);
  auto* item = new RSTRSTItem(root, rst, GetNLSSymbolRstName(rst->GetName() ? rst->GetName() : ""), 0, 0);
  item->LinkToNewImage("VLC20x24.ppm");
  item->SetEditable(0);
  item->SetState(YXTExpanded, 0);
  rstItem = item;
  treeFilled = 1;
  tree->RemakeTree();
}

void TextGui::ClearTree() {
  if (!tree || !treeFilled) return;
  // The selection is emptied while its items still exist, so the tree keeps no selected item that
  // the next line deletes.
  tree->FlushSelection(nullptr);
  delete tree->GetRoot();
  // The table item hung below the deleted root, so the pointer to it is dead too.
  rstItem = nullptr;
  treeFilled = 0;
}

void TextGui::RefreshTree() {
  if (!window || !active) return;
  ClearTree();
  FillTree();
  if (tree) tree->Draw();
  // No root means there was no table to fill from, and a panel without a style tree is closed
  // rather than left empty.
  if (!tree || !tree->GetRoot()) Close();
}

// The text codes below the table item, in tree order: the kind 2 items
// whose style has a text part.
int TextGui::FindFirstTextRepCode() {
  if (!rst || !rstItem) return -1;
  int count = 0;
  YXTTreeItem** all = rstItem->GetAllChildrenUnderneath(&count);
  int found = -1;
  for (int i = 0; i < count && found < 0; ++i) {
    auto* item = dynamic_cast<RSTGenericItem*>(all[i]);
    if (item && item->GetREPCode() != -1 && HasTextPart(rst->GetStyleById(item->GetREPCode()))) found = i;
  }
  // The array is the caller's and is released with free; the items in it still belong to the tree.
  std::free(all);
  return found;
}

// Finds the first code item that matches. A wantedKind of 0 or more asks for that kind and skips
// the text test; a negative one accepts any kind but wants a style with a text part. A null name
// matches the first such item, and case is ignored, so "Road" finds "ROAD". Items without a key
// are passed over.
YXTTreeItem* TextGui::TextItemNamed(const char* name, int wantedKind) const {
  if (!rst || !rstItem) return nullptr;
  int count = 0;
  YXTTreeItem** all = rstItem->GetAllChildrenUnderneath(&count);
  YXTTreeItem* found = nullptr;
  for (int i = 0; i < count && !found; ++i) {
    auto* item = dynamic_cast<RSTGenericItem*>(all[i]);
    if (!item || item->GetREPCode() == -1 || !item->GetKey()) continue;
    if (wantedKind >= 0 && item->GetKind() != wantedKind) continue;
    if (wantedKind < 0 && !HasTextPart(rst->GetStyleById(item->GetREPCode()))) continue;
    if (!name || strcasecmp(item->GetKey(), name) == 0) found = item;
  }
  std::free(all);
  return found;
}

// Selecting here also applies: the item is highlighted if it was not yet, and then a press of
// Apply is simulated. ShowRepCodeInfo highlights directly when it must not apply.
void TextGui::Select(YXTTreeItem* item) {
  if (!item || !tree) return;
  if (!item->IsSelected()) tree->SelectAndHighligth(item, 0);
  // The manager applies the code as though Apply had been pressed.
  if (applyButton) applyButton->SendEvent(new WUXSelectEvent(applyButton));
}

int TextGui::SelectRepCode(const char* name) {
  if (!active || !name) return 0;
  YXTTreeItem* item = TextItemNamed(name, -1);
  if (!item) return 0;
  Select(item);
  return 1;
}

void TextGui::SelectFirstTextRepCode() {
  if (!active) return;
  const int index = FindFirstTextRepCode();
  if (index < 0) {
    Hide();
    return;
  }
  int count = 0;
  // The list is fetched again because the search returned just a position. Nothing changes the
  // tree in between, so the position still names the same item.
  YXTTreeItem** all = rstItem->GetAllChildrenUnderneath(&count);
  YXTTreeItem* item = index < count ? all[index] : nullptr;
  std::free(all);
  Select(item);
}

// Brings the panel in line with a text. With a name, the angle is shown and the code highlighted
// without applying it. Without one, and unless exactly one item is selected already, the first
// text code is selected and applied.
void TextGui::ShowRepCodeInfo(const char* name, double degrees, int enable) {
  if (!active) return;
  if (name && rstItem) {
    SetAngle(degrees);
    if (YXTTreeItem* item = TextItemNamed(name, RSTItemREPCode))
      if (!item->IsSelected()) tree->SelectAndHighligth(item, 0);
  } else if (!name && tree && tree->GetRoot() && tree->GetSelectionCount() != 1) {
    SelectFirstTextRepCode();
  }
  // Selecting the first code can hide the panel, and closing it clears both pointers, so they are
  // tested after that call and not at the top.
  if (!treeArea || !applyButton) {
    Hide();
    return;
  }
  treeArea->SetSensitive(enable ? 1 : 0);
  applyButton->SetSensitive(enable ? 1 : 0);
}

int TextGui::GetSelectedCount() const { return tree ? tree->GetSelectionCount() : 0; }

// Succeeds for exactly one selected code item; with none, several or another sort of item it
// returns 0 and leaves out untouched. A missing key becomes an empty name.
int TextGui::GetSelectedRepCode(TextGuiRepCode* out) const {
  if (!tree || tree->GetSelectionCount() != 1 || !out) return 0;
  auto* item = dynamic_cast<RSTGenericItem*>(tree->GetSelection()[0]);
  if (!item) return 0;
  out->kind = item->GetKind();
  out->id = item->GetREPCode();
  out->name = item->GetKey() ? item->GetKey() : "";
  return 1;
}

// ------------------------------------------------------------ the readout

double TextGui::UnitFactor() const {
  const char* unit = angleUnits ? angleUnits->GetText() : nullptr;
  const double factor = unit && *unit ? GetDegreeConversionFactor(unit) : 1.0;
  return factor > 0 ? factor : 1.0;
}

void TextGui::SetAngle(double degrees) {
  if (!active) return;
  // Whole turns are dropped and the sign is kept: 450 is stored as 90 degrees and -90 as -90, both
  // in radians. The stored angle is therefore always less than one turn either way.
  angle = (degrees - 360.0 * std::trunc(degrees / 360.0)) * kDegreesToRadians;
  // The field shows a negative angle from the other side, -90 as 270. With a unit factor of 0.5
  // that appears as "135.000".
  const double shown = degrees >= 0 ? degrees : degrees + 360.0;
  if (angleField) angleField->SetText(Format3(UnitFactor() * shown).c_str(), 0);
}

void TextGui::AngleUp(double step) { SetAngle(angle * kRadiansToDegrees + step); }
void TextGui::AngleDown(double step) { SetAngle(angle * kRadiansToDegrees - step); }
void TextGui::EnableAngle() {
  if (angleField) angleField->SetSensitive(1);
}
void TextGui::DisableAngle() {
  if (angleField) angleField->SetSensitive(0);
}

// Types 0 to 2 have no width, so it is set to 0; type 3 keeps the one given. Any other type
// changes neither value.
void TextGui::SetJustification(int type, double width) {
  if (type >= 0 && type <= 2) {
    justificationType = type;
    justificationWidth = 0;
  } else if (type == 3) {
    justificationType = 3;
    justificationWidth = width;
  }
}

void TextGui::UpdateValues() {
  if (!active) return;
  unitFactor = UnitFactor();
  if (sizeLabel) sizeLabel->SetText(Format3(size).c_str(), 0);
  double degrees = angle * kRadiansToDegrees;
  // SetAngle keeps the angle within one turn, so adding 360 once is enough: -0.5 shows as 359.5.
  if (degrees < 0) degrees += 360.0;
  if (angleField) angleField->SetText(Format3(unitFactor * degrees).c_str(), 0);
  if (widthLabel) widthLabel->SetText(Format3(justificationWidth).c_str(), 0);
  UpdateUnits();
  // Indexed by the justification type; the range test below keeps a type outside 0 to 3 from
  // reading past the array.
  static const char* const kAlignments[4] = {"@@Left", "@@Middle", "@@Right", "@@Justify"};
  if (alignmentLabel && justificationType >= 0 && justificationType <= 3)
    alignmentLabel->SetText(NLSLookup(kAlignments[justificationType]), 0);
}

// Size and width are given in the table's own unit, so both labels follow it. For a unit not
// listed here they keep their former text.
void TextGui::UpdateUnits() {
  if (!rst) return;
  const char* name = nullptr;
  switch (rst->GetRstUnit().value) {
    case ART_UNIT_MM:
      name = "@@Millimeters";
      break;
    case ART_UNIT_METER:
      name = "@Meters:Meters";
      break;
    case ART_UNIT_FOOT:
      name = "@Feet:Feet";
      break;
    case ART_UNIT_INCH:
      name = "@@Inches";
      break;
    default:
      return;
  }
  if (sizeUnits) sizeUnits->SetText(NLSLookup(name), 0);
  if (widthUnits) widthUnits->SetText(NLSLookup(name), 0);
}

// Takes the readout and the preview from the first text part of the one selected style. It serves
// both a new selection and an expose of the preview, so it must be fit to run repeatedly on the
// same selection.
void TextGui::ShowSelectedStyle() {
  if (!tree) return;
  TextGuiRepCode code;
  const int selected = tree->GetSelectionCount();
  const int single = selected == 1 && GetSelectedRepCode(&code);
  ARTStyle_t* style = single && rst && code.id != -1 ? rst->GetStyleById(code.id) : nullptr;
  // Several selected items enable Apply without a look at their styles. A single one must lead to
  // a style, so a heading with no code greys it.
  const int on = selected > 0 && (!single || style);
  if (applyButton) applyButton->SetSensitive(on);
  if (previewPixmap) previewPixmap->SetSensitive(on);
  // With none or several selected there is no one style to read, and the readout keeps its last
  // values.
  if (!style) return;
  for (int i = 0; i < style->partCount; ++i) {
    const ARTPart_t* part = style->parts[i];
    if (!IsTextPart(part)) {
      // Parts ahead of the first text part reset the readout. A style of lines alone thus ends
      // with zeros, while a line followed by a text ends with the text's size and alignment,
      // because the loop stops there.
      size = 0;
      angle = 0;
      justificationWidth = 0;
      justificationType = 0;
      continue;
    }
    double partSize = 0;
    // A result of 0 means the parameter was found; otherwise the size keeps the value it had.
    if (ARTGetPartParam(part, ART_PARAM_SIZE, &partSize) == 0) size = partSize;
    const ARTAnchor_t* anchor = nullptr;
    if (ARTGetPartParam(part, ART_PARAM_ALIGNMENT, &anchor) == 0 && anchor)
      SetJustification(anchor->alignment, anchor->value);
    else
      SetJustification(0, 0);
    // The preview shows the text left-aligned at its size, whatever box
    // the style wraps it into.
    if (preview && detailsShown) {
      // Alignment and size are set on a copy, which is destroyed after drawing, so the table's own
      // style is not changed by being previewed.
      if (ARTStyle_t* copy = ARTCreateStyleCopy(style)) {
        const ARTAnchor_t plain{0, 0.0};
        ARTSetPartParam(copy, i, ART_PARAM_ALIGNMENT, ART_TYPE_ANCHOR, ARTValue_t::Ptr(&plain));
        ARTSetPartParam(copy, i, ART_PARAM_SIZE, ART_TYPE_DOUBLE, ARTValue_t::Double(size));
        preview->DrawPart(rst, 1.0, code.id, i, ARTGetPart(copy, i), 0.0, nullptr, 0, 4);
        ARTDestroyStyle(copy);
      }
    }
    break;
  }
  UpdateValues();
}

// ---------------------------------------------------------------- buttons

void TextGui::EnableButton(int button, int pressed) {
  WUXButton* b = GetButton(button);
  if (!b) return;
  b->SetSensitive(1);
  b->SetPressed(pressed);
  if (button == 1)
    for (WUXButton* a : {applyButton, moreButton, closeButton, helpButton})
      if (a) a->SetSensitive(pressed == 1);
}

void TextGui::SetButtonSensitive(int button, int sensitive) {
  WUXButton* b = GetButton(button);
  if (!b) return;
  b->SetSensitive(sensitive);
  b->SetPressed(0);
  // Button 1 is released here, so the action buttons go off with it, even when sensitive is 1 and
  // the tool itself stays usable.
  if (button == 1)
    for (WUXButton* a : {applyButton, moreButton, closeButton, helpButton})
      if (a) a->SetSensitive(0);
}

void TextGui::DisableButtons(int sensitive) {
  for (int b = 1; b <= kButtons; ++b) SetButtonSensitive(b, sensitive);
}

// Any pointer may be null when that value is not wanted. The text is not copied: it points into
// the panel's own string and is good until the text is next changed.
void TextGui::GetSettings(double* a, double* s, double* w, int* type, const char** t, int* source) const {
  if (a) *a = angle;
  if (s) *s = size;
  if (w) *w = justificationWidth;
  if (type) *type = justificationType;
  if (t) *t = GetText();
  if (source) *source = textSource;
}

// Null and empty differ: null means there is no text and GetText gives null back, while "" is a
// text of length 0.
void TextGui::SetText(const char* given) {
  hasText = given != nullptr;
  text = given ? given : "";
  textLength = given ? static_cast<int>(text.size()) : 0;
}

// Messages go to the panel's message line, where they stay until the next
// one: a dialog would stop the typing they comment on.
void TextGui::ShowMessage(const char* message) {
  lastMessage = message ? message : "";
  if (messageLabel) messageLabel->SetText(lastMessage.c_str(), 0);
}

namespace {
template <class Event>
void SendFrom(TextGui* panel) {
  // A new event is made for each call and handed to SendEvent; it is not deleted here.
  panel->SendEvent(new Event(panel));
}
}  // namespace

void TextGui::SendApply() { SendFrom<TXTApplyChangesEvent>(this); }
void TextGui::SendCurved() { SendFrom<TXTCurvedATextEvent>(this); }
void TextGui::SendSmooth() { SendFrom<TXTSmoothATextEvent>(this); }
void TextGui::SendStraighten() { SendFrom<TXTStraightenATextEvent>(this); }
void TextGui::SendSetMode() { SendFrom<TXTSetModeEvent>(this); }

void TextGui::SetBusy(int cursor) {
  if (TKVApp* app = GetTKVApp()) app->SetCursor(cursor, 0);
}

// ------------------------------------------------------------------ texts

void TextGui::OpenTextBlockEditor() {
  if (!active) return;
  // The dialog is made at the first use and kept for later ones, until the panel or its window
  // goes.
  if (!edition) edition = new TextGuiEdition(window ? static_cast<WUXParent*>(window) : parent, this);
  // Tells a listener that reads GetSettings where the text came from: 2 for the dialog, 3 for an
  // import.
  textSource = 2;
  edition->Open(GetText());
}

void TextGui::TextBlockEdit(const char* typed) {
  // The step is opened before the text is sent, so that whatever the listeners change in answer
  // falls into it and is undone together.
  if (TYRNUndoManager* undo = TYRNUndoManager::Get()) undo->StartNewUndoStep(NLSLookup("@TextGui::TextBlockEdit()"));
  SetText(typed);
  SendApply();
}

void TextGui::ChooseImportFile() {
  if (!active || !window) return;
  auto* panel = new SelectFilePanel(window, "@SelectTxtFile:Select Text File", nullptr, "*.txt", nullptr, nullptr,
                                    PANFileMustExist, 0, 0);
  // Without a selector there is nothing to choose from, so the panel is dropped before it is
  // remembered or given callbacks.
  if (!panel->GetSelector()) {
    panel->DestroyNow();
    return;
  }
  filePanel = panel;
  panel->AddCallback(PANTerminateEvent::Code, FileChosenCB, EvLow, this, nullptr);
  // The popdown is watched as well as the choice, since it also comes when the panel is left
  // without a file.
  panel->AddCallback(WUXPopdownEvent::Code, FilePanelGoneCB, EvLow, this, nullptr);
  panel->Popup();
}

void TextGui::FileChosenCB(XOMEvent* event) {
  auto* chooser = static_cast<SelectFilePanel*>(event->GetSource());
  // The name is copied first, so the import does not rest on a buffer of the file panel while
  // listeners run.
  if (chooser && chooser->GetChosenFile()) PanelOf(event)->ImportFile(std::string(chooser->GetChosenFile()).c_str());
}

void TextGui::FilePanelGoneCB(XOMEvent* event) {
  TextGui* panel = PanelOf(event);
  if (auto* chooser = dynamic_cast<SelectFilePanel*>(panel->filePanel)) {
    // Callbacks go before the panel is destroyed, so that its end does not call back into this
    // object.
    chooser->RemoveCallback(-1, nullptr, EvAny, panel, nullptr);
    chooser->Destroy();
  }
  panel->filePanel = nullptr;
}

// Reads the whole file, drops carriage returns, checks the limit and sends the result as if Apply
// had been pressed. Both ways out after the first SetBusy call it again with 7, which a new early
// return must do too.
void TextGui::ImportFile(const char* name) {
  if (!active) return;
  textSource = 3;
  SetBusy(1);
  FILE* file = name ? DKOpen(name, 0, "r") : nullptr;
  if (!file) {
    SetBusy(7);
    return;
  }
  const int64_t bytes = DKSize(name);
  // A size of 0 or a negative one leaves an empty buffer, and the read is then skipped.
  std::string read(bytes > 0 ? static_cast<size_t>(bytes) : 0, '\0');
  const int64_t got = read.empty() ? 0 : DKRead(file, read.data(), 0, static_cast<int64_t>(read.size()));
  DKClose(file);
  // Cut to what was really read, so that a short or failed read leaves no zero bytes at the end.
  read.resize(got > 0 ? static_cast<size_t>(got) : 0);
  std::string kept;
  kept.reserve(read.size());
  // "a\r\nb" becomes "a\nb", and its 3 bytes, not the file's 4, are what is counted below.
  for (char c : read)
    if (c != '\r') kept += c;
  // Taken now because SetText overwrites textLength.
  const int before = textLength;
  SetText(kept.c_str());
  SetBusy(7);
  // Added in 64 bits, so that a very large file cannot overflow the sum before it is compared.
  const int64_t total = static_cast<int64_t>(kept.size()) + before;
  // A total equal to the limit still passes. Above it the text is cleared and nothing is sent, so
  // the listeners never see the rejected import.
  if (importLimit < total) {
    SetText(nullptr);
    ShowMessage(NLSLookup(
        MkName("@MAX_TEXT_SIZE: Cannot import a file greater than %ld bytes!", static_cast<long>(importLimit))));
    return;
  }
  // The total is at most importLimit here, which is an int, so the cast loses nothing.
  textLength = static_cast<int>(total);
  SendApply();
}

// -------------------------------------------------------------- callbacks

void TextGui::ButtonCB(XOMEvent* event) {
  TextGui* panel = PanelOf(event);
  const auto what = static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()));
  switch (what) {
    case kApply:
      panel->SendApply();
      return;
    case kMore:
      panel->ShowDetails(!panel->detailsShown);
      return;
    case kClose:
      // Hide is enough: the popdown it causes ends in Close.
      panel->Hide();
      return;
    case kOperation + 1:
      panel->SendSetMode();
      return;
    case kOperation + 2:
      panel->OpenTextBlockEditor();
      return;
    case kOperation + 3:
      panel->ChooseImportFile();
      return;
    case kOperation + 4:
      panel->SendCurved();
      return;
    case kOperation + 5:
      panel->SendSmooth();
      return;
    case kOperation + 6:
      panel->SendStraighten();
      return;
    default:
      return;
  }
}

void TextGui::AngleCB(XOMEvent* event) {
  TextGui* panel = PanelOf(event);
  if (!panel->active) return;
  const int code = event->GetCode();
  if (event->GetSource() == panel->angleUnits) {
    // A new unit does not turn the text. The stored angle stays and is written again with the new
    // factor.
    panel->UpdateValues();
    return;
  }
  // The step is one degree on the stored angle, whatever unit is shown, and the field is then
  // rewritten from the result.
  if (code == WUXClickUpEvent::Code || code == WUXClickDownEvent::Code) {
    if (code == WUXClickUpEvent::Code)
      panel->AngleUp(1.0);
    else
      panel->AngleDown(1.0);
    panel->UpdateValues();
    return;
  }
  const char* typed = panel->angleField ? panel->angleField->GetText() : nullptr;
  // The typed value is in the chosen unit, so it is divided back to degrees: 45 at a factor of 0.5
  // means 90. SetAngle then writes the field in its standard form.
  if (typed) panel->SetAngle(std::atof(typed) / panel->UnitFactor());
}

void TextGui::TreeCB(XOMEvent* event) { PanelOf(event)->ShowSelectedStyle(); }

void TextGui::WindowCB(XOMEvent* event) {
  TextGui* panel = PanelOf(event);
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    // The window went first: only the pointers are left to clear.
    panel->ForgetWindow();
    panel->window = nullptr;
    delete panel->edition;
    panel->edition = nullptr;
    return;
  }
  // Both a popdown and a request to close end here. After the first one the window is null, and a
  // further event does nothing in Close.
  panel->Close();
}

// ------------------------------------------------------------ the dialog

TextGuiEdition::TextGuiEdition(WUXParent* parent, TextGui* owner) : panel(owner) {
  window = new WUXWindow(parent, "Text Edition", wuxTitle, "@TextEdition:Text Edition", wuxResizable, 3, wuxEnd);
  window->AddCallback(WUXGeometryEvent::Code, EventCB, EvImmediate, this, nullptr);
  window->AddCallback(WUXPopdownEvent::Code, EventCB, EvNormal, this, nullptr);
  area = new WUXArea(window, "AreaTB", wuxResizable, 3, wuxEnd);
  block = new WUXTextBlock(area, "TextBlockTB", wuxXSize, 300, wuxYSize, 150, wuxEnd);
  window->AddActionButton("PropApplyB", wuxText, "@@OK", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          EventCB, wuxCallbackTarget, this, wuxCallbackData, reinterpret_cast<void*>(1), wuxEnd);
  window->AddActionButton("PropMoreB", wuxText, "@@Cancel", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          EventCB, wuxCallbackTarget, this, wuxCallbackData, reinterpret_cast<void*>(2), wuxEnd);
  blockWidth = block->GetXSize();
  blockHeight = block->GetYSize();
}

TextGuiEdition::~TextGuiEdition() {
  if (window) {
    // Without this, events sent while the window is destroyed would reach an object whose
    // destructor is running.
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->DestroyNow();
  }
}

// The block is filled anew each time, so what was typed before a Cancel does not come back. Null
// opens it empty.
void TextGuiEdition::Open(const char* given) {
  text = given ? given : "";
  if (block) block->SetText(text.c_str(), 0);
  if (window) window->Popup(0, static_cast<WUXWindow*>(nullptr));
}

void TextGuiEdition::Close() {
  if (window && window->IsVisible()) window->Popdown();
}

void TextGuiEdition::FitTextBlock() {
  if (!window || !area || !block) return;
  const int w = window->GetClientXSize(), h = window->GetClientYSize();
  // A window without a size yet is ignored, so the block is not shrunk to nothing.
  if (w <= 0 || h <= 0) return;
  area->Resize(w, h);
  block->Resize(w, h);
}

void TextGuiEdition::EventCB(XOMEvent* event) {
  auto* dialog = static_cast<TextGuiEdition*>(event->GetTarget());
  // Geometry and popdown events are dealt with here; what is left are the two action buttons, told
  // apart by their callback data, 1 for OK and 2 for Cancel.
  switch (event->GetCode()) {
    case WUXGeometryEvent::Code:
      dialog->FitTextBlock();
      return;
    case WUXPopdownEvent::Code:
      return;
    default:
      break;
  }
  const auto button = reinterpret_cast<intptr_t>(event->GetUserData());
  if (button == 1 && dialog->panel && dialog->block) {
    const char* typed = dialog->block->GetText();
    // Passed as a copy, so the text does not depend on the block's buffer while it is applied.
    dialog->panel->TextBlockEdit(std::string(typed ? typed : "").c_str());
  }
  dialog->Close();
}
