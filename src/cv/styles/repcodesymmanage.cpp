// The code manager's window (quick bar, tree, modify area), its fill from
// the selection, the storing of width, size, description and font, new and
// deleted codes, and the variant that gives a code to a layer's shapes.
#include "cv/styles/repcodesymmanage.h"

#include <strings.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/low/nls.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/repfonts.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/rsttable.h"
#include "base/omxrst/tkvlut.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/selection.h"
#include "gearkit/iconmanager.h"
#include "gearkit/repdialogs.h"
#include "gearkit/validate.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttree.h"

namespace {

// The role travels as a callback's user data, so ButtonCB can serve the action buttons, the quick
// bar, the font button and the window's close request alike.
enum Button { kOk, kCancel, kApply, kNew, kDelete, kFont };

// Line widths and text sizes share this upper bound; ValidatedNumber hands it to the field check.
const double kMaxWidth = 2.0;
// The fewest parts a style needs to be edited here. Styles with more parts pass too, but what is
// read and changed is part 0.
const int kStyleParts = 1;

// The target is the "this" given at registration. The cast is unchecked, so these callbacks must
// be registered with a manager as their target.
RepCodeSymMange* ManagerOf(XOMEvent* event) { return static_cast<RepCodeSymMange*>(event->GetTarget()); }

// The number itself is stored in the pointer, so there is nothing to free. kOk is 0, which means
// null data reads as OK and not as "no role".
void* RoleData(Button role) { return reinterpret_cast<void*>(static_cast<intptr_t>(role)); }

// Turns null into an empty string and copies the text, so the result does not depend on the buffer
// it came from.
std::string Text(const char* text) { return text ? text : ""; }

// Gives 1 for equal texts, the reverse of strcasecmp's 0. Letter case is ignored, and null counts
// as empty.
int SameText(const char* a, const char* b) { return strcasecmp(a ? a : "", b ? b : "") == 0; }

// The first part of the code's style, or null.
ARTPart_t* FirstPart(RSTAbstract* rst, const char* key, ARTStyle_t** style) {
  *style = rst && key ? rst->GetStyleByKey(key) : nullptr;
  // The style can be set while the part is null, when it has no parts, so callers test the
  // returned part and not the style.
  return *style && (*style)->partCount >= kStyleParts ? ARTGetPart(*style, 0) : nullptr;
}

// A null part gives 0. FillModifyArea passes one when nothing fits, and relies on 0 being none of
// the three types it accepts.
int PrimitiveType(const ARTPart_t* part) { return part ? ARTGetPrimType(part->primitive) : 0; }

double DoubleParam(const ARTPart_t* part, int id) {
  double value = 0;
  // Zero from the call means the value was found; a part without this parameter reads as 0.
  if (ARTGetPartParam(part, id, &value) != 0) return 0;
  return value;
}

std::string TextParam(const ARTPart_t* part, int id) {
  const char* value = nullptr;
  // The value comes back as a borrowed pointer, so it is returned as a copy.
  if (ARTGetPartParam(part, id, &value) != 0) return "";
  return Text(value);
}

// The field's number, when it passes the check (which warns otherwise).
int ValidatedNumber(WUXTextField* field, double* value) {
  // A null field is refused like a bad number, and *value then stays as the caller set it.
  if (!field || !ValidateRealField(field, 0, kMaxWidth, 1)) return 0;
  *value = std::strtod(Text(field->GetText()).c_str(), nullptr);
  return 1;
}

}  // namespace

// The table is borrowed and may be null. It can also go before the window does: GoneCB then clears
// rst, which is why the methods below test it before use.
RepCodeSymMange::RepCodeSymMange(TYRNObject* owner, RSTAbstract* rst, WUXParent* parent)
    : rst(rst), parent(parent), owner(owner) {
  if (rst) rst->AddCallback(WObjectDestroyEvent::Code, GoneCB, EvImmediate, this, nullptr);
}

RepCodeSymMange::~RepCodeSymMange() {
  // The wildcards drop whatever callbacks this object has on the table, so a later event of a
  // surviving table cannot reach a destroyed manager.
  if (rst) rst->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  rst = nullptr;
  if (WUXWindow* shown = window) {
    // Cleared before the rest is taken down, so code reached meanwhile finds no window to use.
    window = nullptr;
    shown->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (tree) tree->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    // Often ended from one of its own buttons: the window goes once that
    // button's callback has returned.
    shown->RequestDeferredDelete();
  }
}

// A second call raises the existing window and ignores the title.
void RepCodeSymMange::Show(const char* title) {
  if (window) {
    window->Popup(0, static_cast<WUXWindow*>(nullptr));
    window->ZOrderPromote(0);
    return;
  }
  BuildWindow(title ? title : "RST Window");
  // The order matters: the tree area is attached below the quick bar and the modify area below the
  // tree area, so each has to exist before the next. The calls are virtual, and SYMRSTSetRepCode
  // leaves two of them empty.
  BuildQuickBar();
  BuildTree();
  BuildModifyArea();
  window->Popup(0, static_cast<WUXWindow*>(nullptr));
  if (tree) tree->Draw();
  // Run once at the start so that the modify area is disabled until a code is selected.
  FillModifyArea();
}

void RepCodeSymMange::BuildWindow(const char* title) {
  char name[300];
  // A long title is cut to fit the element's name; the title shown is passed separately and stays
  // whole.
  std::snprintf(name, sizeof name, "%sW", title);
  window = new WUXWindow(parent, name, wuxTitle, title, wuxEnd);
  const struct {
    const char* name;
    const char* text;
    Button role;
  } kButtons[] = {
      {"RSTSYMOkB", "@@OK", kOk}, {"RSTSYMCancelB", "@@Cancel", kCancel}, {"RSTSYMApplyB", "@@Apply", kApply}};
  for (const auto& b : kButtons)
    window->AddActionButton(b.name, wuxText, b.text, wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                            ButtonCB, wuxCallbackTarget, this, wuxCallbackData, RoleData(b.role), wuxEnd);
  // Closing the window by its frame takes the same path as Cancel, so listeners get the popdown
  // event then too.
  window->AddCallback(WUXCloseRequestEvent::Code, ButtonCB, EvImmediate, this, RoleData(kCancel));
}

void RepCodeSymMange::BuildQuickBar() {
  if (!window) return;
  if (!quickBar) quickBar = new WUXArea(window, "RepSymQuickBarA", wuxEnd);
  const XOMColor background = quickBar->GetBackground();
  WUXButton* made[2] = {MakeIconButton(quickBar, "QBNewRepCodeBBD", "as_ncode.bmp", "@@New", "@@New", background),
                        MakeIconButton(quickBar, "QBDeleteMapBBD", "as_trash.bmp", "@@Delete", "@@Delete", background)};
  if (made[0] && made[1]) made[1]->Place(wuxLeftAttach, made[0], wuxEnd);
  // Index 0 is New and 1 is Delete, in the order of made.
  for (int i = 0; i < 2; ++i)
    if (made[i]) made[i]->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, RoleData(i ? kDelete : kNew));
}

void RepCodeSymMange::BuildTree() {
  if (!window) return;
  // A class that overrides BuildQuickBar with nothing still needs an area here, because the tree
  // area is attached to it. An empty one takes its place.
  if (!quickBar) quickBar = new WUXArea(window, "RepSymQuickBarA", wuxEnd);
  treeArea = new WUXArea(window, "TreeArea", wuxEnd);
  treeArea->Place(wuxTopAttach, quickBar, wuxEnd);
  // The choosers of a code for shapes are narrower: they show no modify
  // area beside the tree.
  const char* kind = GetClassName();
  // The kind is told by the class name string, so a changed GetClassName in one of these classes
  // also changes the tree's width from 240 to 300.
  const int narrow = !strcmp(kind, "SYMRSTDrawingRepCode") || !strcmp(kind, "SYMRSTRepCodeChange") ||
                     !strcmp(kind, "SYMRSTSetRepCode");
  tree = new YXTTree(treeArea, "MainTree", wuxXSize, narrow ? 240 : 300, wuxYSize, 180, wuxEnd);
  tree->AddCallback(YXTSelectEvent::Code, SelectCB, EvNormal, this, nullptr);
  auto* root = new YXTTreeItem(tree, "RST", wuxEnd);
  root->SetEditable(0);
  root->SetState(YXTExpanded, 0);
  // Without a table the tree keeps just its root, and rstItem stays null.
  if (!rst) return;
  const std::string name = NLSLookup(GetNLSSymbolRstName(Text(rst->GetName()).c_str()));
  rstItem = new RSTRSTItem(root, rst, name.c_str(), 0, 0);
  rstItem->LinkToNewImage("VLC20x24.ppm");
  rstItem->SetEditable(0);
  rstItem->SetState(YXTExpanded, 0);
  tree->RemakeTree();
}

// Builds three rows, width, description and font, each hung below the field of the row before.
// Where this is overridden with nothing the field pointers stay null, which FillModifyArea and
// Apply check for.
void RepCodeSymMange::BuildModifyArea() {
  if (!window) return;
  modifyArea = new WUXArea(window, "RepSymModifyA", wuxEnd);
  if (treeArea) modifyArea->Place(wuxTopAttach, treeArea, wuxEnd);
  widthLabel = new WUXLabel(modifyArea, "SYMRSTWidthL", wuxText, "@@Width", wuxEnd);
  widthField = new WUXTextField(modifyArea, "SYMRSTWidthTF", wuxWidthInChars, 4, wuxEnd);
  widthField->Place(wuxLeftAttach, widthLabel, wuxEnd);
  auto* descriptionLabel = new WUXLabel(modifyArea, "SYMRSTDescL", wuxText, "@@Description", wuxEnd);
  descriptionLabel->Place(wuxTopAttach, widthField, wuxEnd);
  descriptionField = new WUXTextField(modifyArea, "SYMRSTDescTF", wuxWidthInChars, 21, wuxEnd);
  descriptionField->Place(wuxTopAttach, widthField, wuxLeftAttach, descriptionLabel, wuxEnd);
  fontLabel = new WUXLabel(modifyArea, "SYMRSTFontL", wuxText, "@@Font", wuxEnd);
  fontLabel->Place(wuxTopAttach, descriptionField, wuxEnd);
  fontField = new WUXLabel(modifyArea, "SYMRSTFontTF", wuxWidthInChars, 10, wuxText, "", wuxEnd);
  fontField->Place(wuxTopAttach, descriptionField, wuxLeftAttach, fontLabel, wuxEnd);
  modifyButton = new WUXButton(modifyArea, "SYMRSTModifyFontB", wuxText, "@@Modify", wuxEnd);
  modifyButton->Place(wuxTopAttach, descriptionField, wuxLeftAttach, fontField, wuxEnd);
  modifyButton->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, RoleData(kFont));
}

RSTGenericItem* RepCodeSymMange::SelectedItem(int kind) const {
  if (!tree || tree->GetSelectionCount() != 1) return nullptr;
  // The root is a plain tree item, so the cast gives null for it. With several items selected the
  // count test has already returned null.
  auto* item = dynamic_cast<RSTGenericItem*>(tree->GetSelection()[0]);
  return item && item->GetKind() == kind ? item : nullptr;
}

// Besides filling the fields, this records the selected code in last and lastKey. Apply later
// stores to that code, not to whatever the tree has selected by then.
void RepCodeSymMange::FillModifyArea() {
  last = RSTItemInfo{};
  lastKey.clear();
  RSTGenericItem* item = SelectedItem(RSTItemREPCode);
  if (item && item->GetKey()) {
    GetItemInfo(item, &last);
    lastKey = item->GetKey();
    // The key is pointed at the copy, since the item's own text may go with the item. lastKey and
    // last.key have to be set together, as assigning the string can move its buffer.
    last.key = lastKey.c_str();
  }
  // The record above is made even when there is no modify area.
  if (!modifyArea) return;
  ARTStyle_t* style = nullptr;
  ARTPart_t* part = item ? FirstPart(rst, last.key, &style) : nullptr;
  const int type = PrimitiveType(part);
  if (type != ART_PRIM_LINE && type != ART_PRIM_POLYGON && type != ART_PRIM_TEXT) {
    modifyArea->SetSensitive(0);
    return;
  }
  // Getting here needs a part, and FirstPart gives one only with a table and a key, so rst can be
  // used below without a test.
  modifyArea->SetSensitive(1);
  char number[64] = "";
  // Parameter 0 holds a line's width and 17 a text's size. Polygons have neither, so their field
  // is emptied and disabled.
  if (type == ART_PRIM_LINE || type == ART_PRIM_TEXT)
    std::snprintf(number, sizeof number, "%.3f", DoubleParam(part, type == ART_PRIM_LINE ? 0 : 17));
  widthLabel->SetText(type == ART_PRIM_TEXT ? "@@Size" : "@@Width", 0);
  widthLabel->SetSensitive(type != ART_PRIM_POLYGON);
  widthField->SetSensitive(type != ART_PRIM_POLYGON);
  widthField->SetText(number, 0);
  descriptionField->SetText(Text(rst->GetREPCodeDescByKey(last.key)).c_str(), 0);
  fontLabel->SetSensitive(type == ART_PRIM_TEXT);
  modifyButton->SetSensitive(type == ART_PRIM_TEXT);
  fontField->SetText(type == ART_PRIM_TEXT ? TextParam(part, 16).c_str() : "", 0);
}

int RepCodeSymMange::Apply() {
  // Nothing pending counts as success, so OK can still close the window.
  if (last.kind != RSTItemREPCode || !rst || !widthField) return 1;
  const char* key = lastKey.c_str();
  ARTStyle_t* style = nullptr;
  ARTPart_t* part = FirstPart(rst, key, &style);
  // This is reached when the code was deleted after it was selected: last still names it, but the
  // table no longer has it.
  if (!rst->GetEntryByKey(key) || !part) return 0;
  const int type = PrimitiveType(part);
  if (type != ART_PRIM_LINE && type != ART_PRIM_POLYGON && type != ART_PRIM_TEXT) return 1;
  int result = 1;
  int changed = 0;
  if (type != ART_PRIM_POLYGON) {
    const int parameter = type == ART_PRIM_LINE ? 0 : 17;
    double value = 0;
    // A refused number makes the result 0 but does not end the call; the description and font
    // below are still stored. That is why result and changed are kept apart.
    if (!ValidatedNumber(widthField, &value)) {
      result = 0;
    } else if (std::fabs(value - DoubleParam(part, parameter)) >= 1e-9) {
      if (type == ART_PRIM_LINE)
        ModifySimpleLineParams(style, 0, nullptr, value, 0, 0);
      else
        ModifyVectorTextParams(style, 0, nullptr, nullptr, value, nullptr, -1);
      changed = 1;
    }
  }
  const std::string description = Text(descriptionField->GetText());
  if (!SameText(description.c_str(), rst->GetREPCodeDescByKey(key))) {
    rst->ChangeREPCodeDesc(key, style, description.c_str());
    changed = 1;
  }
  if (type == ART_PRIM_TEXT) {
    const std::string font = Text(fontField->GetText());
    // The part is fetched again so the comparison reads the style as it stands after the size
    // change above. Parameter 16 is the font's name.
    ARTPart_t* now = ARTGetPart(style, 0);
    if (!font.empty() && now && !SameText(font.c_str(), TextParam(now, 16).c_str())) {
      // Null and -1 mark the values to leave alone, just as the size change above passes null for
      // the font.
      ModifyVectorTextParams(style, 0, nullptr, font.c_str(), -1, nullptr, -1);
      changed = 1;
    }
  }
  // Moving through the tree without edits also comes here, and must neither announce a change nor
  // mark the table as modified.
  if (!changed) return result;
  // Sent once for the whole set of changes. CRERepresentationEditor listens for this event on its
  // tables and refills its rows.
  rst->SendEvent(new RSTModifiedStyleEvent(style->id, key, -1, -1, rst));
  rst->SetModifiedFlag(1);
  return result;
}

void RepCodeSymMange::Ok() {
  if (Apply() && window) window->Popdown();
  SendEvent(new WUXPopdownEvent(this));
}

// Edits already stored, by Apply or by selecting another code, stay in the table.
void RepCodeSymMange::Cancel() {
  if (window) window->Popdown();
  SendEvent(new WUXPopdownEvent(this));
}

void RepCodeSymMange::NewRepCode() {
  RSTGenericItem* group = SelectedItem(RSTItemGroup);
  if (!group || !rst) return;
  const char* name = rst->GetGroupNameById(group->GetGroupId());
  ARTPart_t* part = nullptr;
  if (name && !strncasecmp(name, "Lines", 5))
    part = REPCreateLineSolidPart(100, nullptr, 0.0, 0, 0, 0.0);
  else if (name && !strncasecmp(name, "Texts", 5))
    part = REPCreateVectorTextPart(100, nullptr, "ZYQ Roman", 1.0, nullptr);
  else if (name && !strncasecmp(name, "Polygons", 8))
    part = REPCreatePolygonFillPart(100, nullptr, 100.0);
  if (!part) return;
  const int groupId = group->GetGroupId();
  ARTStyle_t* style = rst->CreateStyle(rst->GetNewREPCodeIdInGroup(groupId), "New RepCode", groupId);
  // Until ARTAddPart the part belongs to this method and has to be freed here. Afterwards it goes
  // with the style, so a refused AddStyle destroys the style alone.
  if (!style) {
    ARTDestroyPart(part);
    return;
  }
  ARTAddPart(style, part);
  if (rst->AddStyle(style, nullptr, 1) < 0) ARTDestroyStyle(style);
}

void RepCodeSymMange::DeleteRepCode() {
  RSTGenericItem* item = SelectedItem(RSTItemREPCode);
  if (!item || !rst) return;
  const int code = item->GetREPCode();
  // The table tells of the deleted code itself, and its tree item goes on
  // hearing it.
  if (rst->GetStyleById(code)) rst->DeleteStyle(code, -1, 1);
}

// Changes the font label alone; the style gets the font at the next Apply.
void RepCodeSymMange::ChooseFont() {
  if (!fontField || !window) return;
  StringList fonts = REPGetListOfFonts();
  if (!fonts || !fonts[0]) return;
  REPFontDialog dialog(window, "Font", fonts, 0);
  const int chosen = dialog.Run(fontField->GetText(), nullptr);
  if (!dialog.changed || chosen < 0) return;
  // Entries are the font's name and, after a tab, its script.
  std::string name = fonts[chosen];
  // "ZYQ Roman", a tab and a script become "ZYQ Roman". Without a tab, find gives npos and substr
  // keeps the whole entry.
  name = name.substr(0, name.find('\t'));
  fontField->SetText(name.c_str(), 0);
}

void RepCodeSymMange::MarkLayerModified() {
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(owner);
  // An owner that is not a vector layer, or has no data, is passed over. The flag is or-ed in to
  // keep the others.
  if (GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr) gdb->nFlags |= GDB_LAYER_MODIFIED;
}

void RepCodeSymMange::ButtonCB(XOMEvent* event) {
  RepCodeSymMange* self = ManagerOf(event);
  // Undoes the cast of RoleData.
  switch (static_cast<Button>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kOk:
      self->Ok();
      break;
    case kCancel:
      self->Cancel();
      break;
    case kApply:
      self->Apply();
      break;
    case kNew:
      self->NewRepCode();
      break;
    case kDelete:
      self->DeleteRepCode();
      break;
    case kFont:
      self->ChooseFont();
      break;
  }
}

void RepCodeSymMange::SelectCB(XOMEvent* event) {
  RepCodeSymMange* self = ManagerOf(event);
  // The edits typed for the code selected before are kept first.
  self->Apply();
  self->FillModifyArea();
}

void RepCodeSymMange::GoneCB(XOMEvent* event) {
  RepCodeSymMange* self = ManagerOf(event);
  // After this the remaining methods find no table and return early.
  if (event->GetSource() == self->rst) self->rst = nullptr;
}

// ---------------------------------------------------- giving a code to shapes

SYMRSTSetRepCode::SYMRSTSetRepCode(TYRNObject* owner, RSTAbstract* rst, WUXParent* parent)
    : RepCodeSymMange(owner, rst, parent) {}

// Replaces the storing of edits with giving the selected code away. It returns 1 in every case, so
// OK always closes the window.
int SYMRSTSetRepCode::Apply() {
  RSTGenericItem* item = SelectedItem(RSTItemREPCode);
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(owner);
  if (!item || !item->GetKey() || !layer) return 1;
  // Copied because the item's text may not outlast the changes made below.
  const std::string key = item->GetKey();
  Selection* selection = layer->GetSelection();
  if (selection && selection->GetCount() > 0) {
    // The ids are copied: giving a code may change the selection.
    std::vector<int> ids(selection->GetShapeIds(), selection->GetShapeIds() + selection->GetCount());
    for (int id : ids) {
      layer->SetShapeRepCode(id, key.c_str());
      MarkLayerModified();
    }
  } else {
    // With no shapes selected, the code is set as the layer's drawing code and no shape changes,
    // so the layer is not marked as modified.
    layer->SetDrawingRepCode(key.c_str());
  }
  return 1;
}
