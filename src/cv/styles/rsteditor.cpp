// The detailed style editor: the part menu, the part tools, the priority,
// the primitive menu and the parameter table of one style's parts.
#include "cv/styles/rsteditor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/nls.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/rsttable.h"
#include "base/xom/omxcolor.h"
#include "cv/mapmodel/rst.h"
#include "cv/styles/repeditor.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttable.h"

namespace {

// Goes up by one for each editor built and is not brought down when one goes, so the tool bar
// names made from it don't repeat while other editors are still open.
int gEditors = 0;

// These values index buttons[] and the name and label arrays in the constructor, and travel as
// callback user data to ButtonCB, so their order must match those arrays.
enum { kCut, kCopy, kPaste, kAdd, kRemove };

const double kDegrees = 57.29577951308232;

// The match is on the exact parameter name. Matching values are held in radians but shown and
// typed in degrees. A null name counts as no angle.
bool IsAngle(const char* name) { return name && (!std::strcmp(name, "Angle") || !std::strcmp(name, "Angle-Offset")); }

// The family of a primitive id: 1 point, 2 line, 3 polygon, 4 text, 5 raster.
int FamilyOf(int id) {
  // An id without a case gives 0, which FillListPrimitive treats as no family at all.
  switch (id) {
    case 1200:
      return 1;
    case 25:
    case 30:
    case 40:
    case 50:
    case 1010:
      return 2;
    case 110:
    case 1100:
      return 3;
    case 310:
      return 4;
    case 1600:
    case 1630:
      return 5;
    default:
      return 0;
  }
}

const OMXColor2_t* ColourOf(const ARTPart_t* part) {
  // ARTGetPartParam returns 0 on success. A missing part or a failed read gives null, which
  // NewPartOf passes on as the colour.
  const void* value = nullptr;
  return part && ARTGetPartParam(part, ART_PARAM_COLOR, &value) == 0 ? static_cast<const OMXColor2_t*>(value) : nullptr;
}

// A new part of the primitive with the old part's priority and colour.
ARTPart_t* NewPartOf(int id, int priority, const OMXColor2_t* colour) {
  // Everything but priority and colour starts from these fixed defaults, so changing the primitive
  // drops the old part's other parameters. An id without a case gives null, and PrimitiveChosen
  // then leaves the style alone.
  const ARTOrientation fixed{};
  const ARTArrowEndStyle node{};
  switch (id) {
    case 25:
      return REPCreateDashedLinePart(priority, colour, 0.0, 0.0, 0.0, 0.0, 0.0);
    case 30:
      return REPCreateLineSpacedSymbolsPart(priority, colour, nullptr, 0.0, 0.0, fixed, 0.0, 0.0, 0.0);
    case 40:
      return REPCreateDottedLinePart(priority, colour, 0.0, 0.0, 0.0, 0.0);
    case 50:
      return REPCreateLineArrowheadPart(priority, colour, nullptr, 1.0, fixed, node, 0.0, 0.0);
    case 110:
      return REPCreatePatternedFillPart(priority, colour, nullptr, 1.0, 0.0, 0.0, 0.0, 0.0);
    case 310:
      return REPCreateVectorTextPart(priority, colour, "ZYQ Roman", 1.0, nullptr);
    case 1010:
      return REPCreateLineSolidPart(priority, colour, 0.0, 0, 0, 0.0);
    case 1100:
      return REPCreatePolygonFillPart(priority, colour, 100.0);
    case 1200:
      return REPCreatePointSymbolPart(priority, colour, 0.0, nullptr, 0.0);
    case 1600:
      return REPCreateRasterFillPart(priority, colour, 100.0);
    case 1630:
      return REPCreateRasterPatternPart(priority, colour, nullptr, 1.0, 0.0, 0.0, 0.0, 0.0);
    default:
      return nullptr;
  }
}

void Warn(const char* title, const char* message) {
  // An installed hook replaces the dialog and gets the raw message keys, not the looked-up text.
  // With neither a hook nor a display the warning is dropped.
  if (const CREEditorHooks& hooks = CREGetEditorHooks(); hooks.warn) {
    hooks.warn(title, message);
    return;
  }
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (!display) return;
  // The modality is a setting of the display, so it is put back to 0 once the dialog call returns.
  display->SetWarningModality(1);
  display->PopupDialog(static_cast<WUXDialogType>(3), NLSLookup(title), NLSLookup(message), NLSLookup("@@OK"), 1);
  display->SetWarningModality(0);
}

}  // namespace

RSTEditor::RSTEditor(WUXParent* parent, const char* name, RSTAbstract* rst, int code, int partIndex, int editorMode,
                     int type, int familyFilter)
    : WUXArea(parent, name, WUXResList(wuxEnd)), part(partIndex), mode(editorMode), tableType(type) {
  auto* all = new WUXArea(this, "AllA", wuxEnd);
  auto* top = new WUXArea(all, "TopA", wuxEnd);
  new WUXLabel(top, "PartL", wuxText, NLSLookup("@CREPartNo:Part:"), wuxEnd);
  partMenu = new WUXOptionMenu(top, "PartGraphicalListST", wuxEnd);
  partMenu->AddCallback(WUXValueChangedEvent::Code, ControlCB, EvImmediate, this, partMenu);
  char text[64];
  std::snprintf(text, sizeof text, "CREStyleEditorToolBarTB%d", gEditors++);
  toolBar = new YXTButconBar(top, text, wuxButtonStyle, 5, wuxHintText, "@TestBCB1:First ButconBar", wuxEnd);
  const char* const names[] = {"CREStyleEditorToolBar-CutBCD", "CREStyleEditorToolBar-CopyBCD",
                               "CREStyleEditorToolBar-PasteBCD", "CREStyleEditorToolBar-AddBCD",
                               "CREStyleEditorToolBar-RemoveBCD"};
  const char* const labels[] = {"@@Cut", "@@Copy", "@@Paste", "@@Add", "@@Remove"};
  for (int i = 0; i < 5; ++i) {
    buttons[i] = new YXTButconDefn(top, names[i], wuxText, NLSLookup(labels[i]), wuxEnd);
    buttons[i]->AddCallback(YXTButconSelectEvent::Code, ButtonCB, EvImmediate, this,
                            reinterpret_cast<void*>(intptr_t{i}));
    toolBar->AddButcon(buttons[i], 0);
  }
  auto* definition = new WUXArea(all, "PartArea", wuxText, NLSLookup("@@Definition"), wuxEnd);
  new WUXLabel(definition, "ProrityL", wuxText, NLSLookup("@PriorityL:Priority:"), wuxEnd);
  priorityField = new WUXTextField(definition, "PriorityTF", wuxEnd);
  priorityField->AddCallback(WUXValueChangedEvent::Code, ControlCB, EvImmediate, this, priorityField);
  new WUXLabel(definition, "PrimitivL", wuxText, NLSLookup("@Primitiv_Colon:Primitive:"), wuxEnd);
  primitiveMenu = new WUXOptionMenu(definition, "GraphicalListST", wuxEnd);
  primitiveMenu->AddCallback(WUXValueChangedEvent::Code, ControlCB, EvImmediate, this, primitiveMenu);
  parameters = new YXTTable(definition, "ListParameterLST", YXTResRows, 1, YXTResColumns, 1, wuxEnd);
  parameters->SetContainerMode(1);
  parameters->ShowHeadings(1, 1);
  parameters->AddCallback(YXTCellChangeEvent::Code, ControlCB, EvImmediate, this, parameters);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, top, wuxElement, definition, wuxEnd);
  SetTable(rst);
  // A code of -1 asks for the table's first style. An empty table leaves it at -1.
  if (table && code == -1) {
    ARTStyle_t* first = table->GetFirstStyle();
    code = first ? first->id : -1;
  }
  // A code the table doesn't know becomes -1 too, which makes GetStyle return null and Refresh
  // grey out the part controls.
  repCode = table && table->GetStyleById(code) ? code : -1;
  filter = familyFilter;
  // Filter 6 is settled here, once, from the style's first part: in mode 1 a first part with
  // primitive 1100 gives filter 3. In another mode, or for a style without parts, it becomes 0,
  // which offers each vector family. SetStyle does not work it out again.
  if (filter == 6)
    filter = mode == 1 && GetStyle() && GetStyle()->partCount ? FamilyOf(GetStyle()->parts[0]->primitive) : 0;
  FillListPart();
  FillListPrimitive();
  Refresh();
}

RSTEditor::~RSTEditor() {
  // The callbacks name this editor as their target, and the table can outlive it, so they must be
  // gone before the editor is.
  if (table) table->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  for (WUXElement* control : {static_cast<WUXElement*>(partMenu), static_cast<WUXElement*>(priorityField),
                              static_cast<WUXElement*>(primitiveMenu), static_cast<WUXElement*>(parameters)})
    if (control) control->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  for (YXTButconDefn* b : buttons)
    if (b) b->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

// ---- the style view ----

void RSTEditor::SetTable(RSTAbstract* rst) {
  // Returning for the same table keeps the destroy callback from being added twice. The style
  // code, the part and the lists are left as they are, so the caller has to refresh them.
  if (rst == table) return;
  if (table) table->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  table = rst;
  if (table) {
    table->AddCallback(WObjectDestroyEvent::Code, TableDestroyedCB, EvImmediate, this, nullptr);
    // In mode 1 the type given to the constructor stays in force. In the other modes the type
    // follows the table.
    if (mode != 1) tableType = table->GetRSTType();
  }
}

void RSTEditor::TableDestroyedCB(XOMEvent* event) {
  if (auto* editor = dynamic_cast<RSTEditor*>(event->GetTarget())) {
    // With the pointer and the code both cleared, GetStyle and CurrentPart return null, so later
    // control events end early instead of reaching the destroyed table.
    editor->table = nullptr;
    editor->repCode = -1;
  }
}

void RSTEditor::SetStyle(int code, int partIndex, RSTAbstract* rst) {
  // A null table means keep the current one.
  if (rst && rst != table) SetTable(rst);
  if (code == repCode && partIndex == part) return;
  repCode = code;
  part = partIndex;
  // Both lists must be filled before Refresh, which selects entries in them by position.
  FillListPart();
  FillListPrimitive();
  Refresh();
}

void RSTEditor::SetPart(int partIndex) {
  // The index is not clamped here. One outside the style makes CurrentPart null, and Refresh then
  // disables the part controls. Unlike PartChosen, this sends no event.
  part = partIndex;
  Refresh();
}

// Looked up afresh on each call, since Modify hands the table a new copy of the style and a
// pointer kept across a change may be stale.
ARTStyle_t* RSTEditor::GetStyle() const { return table && repCode >= 0 ? table->GetStyleById(repCode) : nullptr; }

ARTPart_t* RSTEditor::CurrentPart() const {
  ARTStyle_t* style = GetStyle();
  // The part index can lie past the end, for example after a switch to a style with fewer parts,
  // so it is checked here and callers test for null.
  return style && part >= 0 && part < style->partCount ? style->parts[part] : nullptr;
}

// ---- lists ----

void RSTEditor::FillListPart() {
  ARTStyle_t* style = GetStyle();
  std::string tokens;
  // The menu counts from 1 while part counts from 0: three parts give "1 2 3", and part 0 is entry
  // "1".
  for (int i = 0; style && i < style->partCount; ++i) tokens += (i ? " " : "") + std::to_string(i + 1);
  // While filling is set, ControlCB ignores events, so a list set by code is not taken for a
  // user's choice.
  filling = 1;
  partMenu->SetList(0, wuxTokenString, tokens.c_str(), wuxEnd);
  filling = 0;
}

void RSTEditor::FillListPrimitive() {
  primitives.clear();
  ARTStyle_t* style = GetStyle();
  const bool vector = !table || table->IsVectorRST();
  int family = 0;
  for (int i = 0; style && i < style->partCount; ++i) {
    const int f = FamilyOf(style->parts[i]->primitive);
    // The first known family stands for the style, except that a polygon part overrides a line.
    // Parts 1010 then 1100 give 2 and then 3, while 1200 then 1100 stays at 1.
    if (!family || (f == 3 && family == 2)) family = f;
  }
  // A conflict means the style holds a family the filter would hide. Points and text tolerate each
  // other, and a polygon filter accepts lines. Filter 2 on a style whose part is 1100 (family 3)
  // is a conflict.
  const bool conflict = (filter == 1 || filter == 4) ? (family == 2 || family == 3)
                        : filter == 2                ? (family == 1 || family == 3 || family == 4)
                        : filter == 3                ? (family == 4 || family == 1)
                                                     : false;
  // In a conflict, or with no current part, the filter is dropped and the whole vector list is
  // offered, so that a vector part's own primitive can still be found and selected in the menu.
  const bool everyVector = !style || !CurrentPart() || conflict;
  if (everyVector || vector) {
    for (ARTPrimitiveDeclr_t* p = ARTGetFirstVectorPrimitive(); p; p = ARTGetNextVectorPrimitive(p)) {
      // Only the low 16 bits are compared and stored, as these are what FamilyOf and the parts'
      // primitive ids are matched against.
      const int id = p->id & 0xFFFF, f = FamilyOf(id);
      // Filter 3 lets lines through as well as polygons, so 1010 is listed and 1200 is not. Text
      // is added under the other filters too, unless the table type is 8 or the filter is 5.
      if (everyVector || filter == 0 || filter == f || (filter == 3 && f == 2) ||
          (tableType != 8 && filter != 5 && f == 4))
        primitives.push_back(id);
    }
  } else {
    for (ARTPrimitiveDeclr_t* p = ARTGetFirstRasterPrimitive(); p; p = ARTGetNextRasterPrimitive(p))
      primitives.push_back(p->id & 0xFFFF);
  }
  std::vector<std::string> names;
  for (int id : primitives) {
    const char* name = ARTGetPrimNameById(id);
    names.push_back(GetNLSPrimitiveName(name ? name : ""));
  }
  // The list points into the strings of names, so names must not change or go away before SetList
  // returns. The closing null marks its end. Menu positions match those in primitives, which is
  // how ControlCB turns a selection back into an id.
  std::vector<char*> list;
  for (std::string& n : names) list.push_back(&n[0]);
  list.push_back(nullptr);
  filling = 1;
  primitiveMenu->SetList(0, wuxStringList, list.data(), wuxEnd);
  filling = 0;
}

void RSTEditor::FillListParameters() {
  // Rows follow the order in which the primitive declares its parameters, and rowParameters keeps
  // each row's id so that ParameterEntered can find it again. Index -1 addresses the headings.
  rowParameters.clear();
  ARTPart_t* current = CurrentPart();
  ARTPrimitiveDeclr_t* primitive = current ? ARTGetPrimitiveById(current->primitive) : nullptr;
  const int count = primitive ? primitive->paramCount : 0;
  // The table keeps at least one row, even when there is no part or the primitive has no
  // parameters.
  parameters->SetSize(1, std::max(1, count));
  parameters->SetCellValues(-1, -1, wuxText, NLSLookup("@@Parameters"), wuxEnd);
  parameters->SetCellValues(0, -1, wuxText, NLSLookup("@@Values"), wuxEnd);
  for (int r = 0; r < count; ++r) {
    const int id = primitive->params[r];
    rowParameters.push_back(id);
    ARTParamDeclr_t* declaration = ARTGetParamDeclrByIndex(id);
    const char* name = declaration ? declaration->name : "";
    // The text starts out empty, so a parameter that can't be read, or whose type has no case
    // below, shows a blank cell.
    char value[96] = "";
    const int type = ARTGetParamType(id);
    switch (type) {
      case ART_TYPE_INT:
      case ART_TYPE_INT9:
      case ART_TYPE_BOOL:
      case ART_TYPE_END_STYLE:
      case ART_TYPE_JOIN_STYLE:
      case ART_TYPE_ORIENTATION:
      case ART_TYPE_NODE: {
        int32_t v = 0;
        if (ARTGetPartParam(current, id, &v) == 0) std::snprintf(value, sizeof value, "%d", v);
        break;
      }
      case ART_TYPE_DOUBLE: {
        double v = 0;
        if (ARTGetPartParam(current, id, &v) == 0)
          std::snprintf(value, sizeof value, "%.6g", IsAngle(name) ? v * kDegrees : v);
        break;
      }
      case ART_TYPE_DOUBLE13: {
        double v = 0;
        if (ARTGetPartParam(current, id, &v) == 0) std::snprintf(value, sizeof value, "%.6f", v);
        break;
      }
      case ART_TYPE_COLOR: {
        const void* v = nullptr;
        if (ARTGetPartParam(current, id, &v) == 0 && v) {
          OMXColor2_t rgb{};
          // The colour is converted into a local copy, so it can be shown as three RGB bytes
          // without touching the stored value.
          OMXConvertColor(static_cast<const OMXColor2_t*>(v), &rgb, OMX_RGB);
          std::snprintf(value, sizeof value, "%d %d %d", rgb.c.byte[0], rgb.c.byte[1], rgb.c.byte[2]);
        }
        break;
      }
      case ART_TYPE_TEXT:
      case ART_TYPE_FONT: {
        const void* v = nullptr;
        if (ARTGetPartParam(current, id, &v) == 0 && v) {
          std::string text = static_cast<const char*>(v);
          // Only the part before the first tab is shown, cut to 49 bytes, which fits the buffer.
          // Without a tab, find returns npos and the whole text goes on to the cut.
          text = text.substr(0, text.find('\t')).substr(0, 49);
          std::snprintf(value, sizeof value, "%s", text.c_str());
        }
        break;
      }
      case ART_TYPE_SYMBOL: {
        const void* v = nullptr;
        if (ARTGetPartParam(current, id, &v) == 0 && v)
          std::snprintf(value, sizeof value, "%d", static_cast<const ARTSymbolStruct_t*>(v)->id);
        break;
      }
      default:
        break;
    }
    parameters->SetCellValues(-1, r, wuxText, GetNLSAttributeName(name), wuxEnd);
    parameters->SetCellValues(0, r, wuxText, value, wuxIsEditable,
                              type == ART_TYPE_INT || type == ART_TYPE_INT9 || type == ART_TYPE_DOUBLE ||
                                      type == ART_TYPE_DOUBLE13 || type == ART_TYPE_SYMBOL
                                  ? 1
                                  : 0,
                              wuxEnd);
  }
  parameters->Draw(0);
}

int RSTEditor::RowOf(const char* parameterName) const {
  // Searches the rows last filled by FillListParameters, so the answer is -1 once Refresh has
  // cleared them for want of a part.
  for (size_t r = 0; r < rowParameters.size(); ++r) {
    ARTParamDeclr_t* declaration = ARTGetParamDeclrByIndex(rowParameters[r]);
    if (declaration && parameterName && !std::strcmp(declaration->name, parameterName)) return static_cast<int>(r);
  }
  return -1;
}

std::string RSTEditor::GetValueText(const char* parameterName) const {
  const int row = RowOf(parameterName);
  // Returns the text as displayed: angles in degrees, long text cut. An unknown parameter gives an
  // empty string.
  const char* text = row >= 0 ? static_cast<const char*>(parameters->GetCellValue(0, row, wuxText)) : nullptr;
  return text ? text : "";
}

void RSTEditor::Refresh() {
  ARTPart_t* current = CurrentPart();
  // The clipboard calls belong to RST, so a table of another class, or none, leaves Paste
  // disabled. The 9 is the same kind that CutPart, CopyPart and PastePart pass.
  auto* clip = dynamic_cast<RST*>(table);
  const int paste = clip && clip->CanPaste(9);
  // The flag is a plain switch, not a count. FillListPart and FillListPrimitive clear it when they
  // finish, so calling either inside this stretch would let the later updates through to
  // ControlCB.
  filling = 1;
  if (!current) {
    for (WUXElement* control : {static_cast<WUXElement*>(partMenu), static_cast<WUXElement*>(priorityField),
                                static_cast<WUXElement*>(primitiveMenu), static_cast<WUXElement*>(parameters)})
      control->SetSensitive(0);
    priorityField->SetText("", 0);
    parameters->SetSize(1, 1);
    parameters->ClearCell(0, 0, 1, 1);
    rowParameters.clear();
    buttons[kCut]->SetSensitive(0);
    buttons[kCopy]->SetSensitive(0);
    buttons[kRemove]->SetSensitive(0);
  } else {
    for (WUXElement* control : {static_cast<WUXElement*>(partMenu), static_cast<WUXElement*>(priorityField),
                                static_cast<WUXElement*>(primitiveMenu), static_cast<WUXElement*>(parameters)})
      control->SetSensitive(1);
    parameters->SetVisible(1);
    for (int b : {kCut, kCopy, kRemove}) buttons[b]->SetSensitive(1);
    // The menu is matched by position in primitives. If the part's primitive isn't listed, the
    // menu's selection is not touched.
    for (size_t i = 0; i < primitives.size(); ++i)
      if (primitives[i] == current->primitive) primitiveMenu->SetSelection(static_cast<int>(i), 0, 0);
    priorityField->SetText(std::to_string(current->priority).c_str(), 0);
    partMenu->SetSelection(part, 0, 0);
    FillListParameters();
  }
  // Add stays enabled without a current part, so an empty style can get its first one. AddPart
  // itself turns down a missing table or style.
  buttons[kAdd]->SetSensitive(1);
  buttons[kPaste]->SetSensitive(paste);
  filling = 0;
}

// ---- changes ----

template <class Change>
bool RSTEditor::Modify(Change change) {
  // The change is made on a copy, so a refused edit leaves the table's style untouched.
  // ModifyStyle returns 0 on success and the table then keeps the copy; otherwise it is destroyed
  // here. After success, style and part pointers fetched earlier must not be used again.
  ARTStyle_t* style = GetStyle();
  ARTStyle_t* copy = style ? ARTCreateStyleCopy(style) : nullptr;
  if (!copy) return false;
  if (!change(copy) || table->ModifyStyle(copy, 0) != 0) {
    ARTDestroyStyle(copy);
    return false;
  }
  return true;
}

void RSTEditor::Announce() {
  if (!table) return;
  // The flag is set before the event goes out, so listeners already find the table marked as
  // modified.
  table->SetModifiedFlag(1);
  table->SendEvent(new RSTModifiedStyleEvent(repCode, table->GetKeyByREPCode(repCode), part, -1, table));
}

void RSTEditor::PriorityEntered(const char* text) {
  ARTPart_t* current = CurrentPart();
  if (!current || !text) return;
  const long value = std::strtol(text, nullptr, 10);
  // This has to come before the duplicate check, which would otherwise find the part's own
  // priority and warn about it.
  if (value == current->priority) return;
  // The accepted range is 0 to 9999999. A value outside it puts the old number back without a
  // warning.
  if (value < 0 || value > 9999999) {
    priorityField->SetText(std::to_string(current->priority).c_str(), 0);
    return;
  }
  ARTStyle_t* style = GetStyle();
  // Priorities typed here must be unique within the style. GetStyle can't be null at this point,
  // because CurrentPart found a part in it.
  for (int i = 0; i < style->partCount; ++i)
    if (style->parts[i]->priority == value) {
      Warn("@WarningLPriority:Warning | Priority",
           "@RstEdit-WAR11:This priority level is already used in another part");
      priorityField->SetText(std::to_string(current->priority).c_str(), 0);
      return;
    }
  if (Modify([&](ARTStyle_t* copy) { return ARTSetPartPriority(copy, part, static_cast<int>(value)) != nullptr; }))
    Announce();
  Refresh();
}

void RSTEditor::ParameterEntered(int row, const char* text) {
  ARTPart_t* current = CurrentPart();
  if (!current || row < 0 || row >= static_cast<int>(rowParameters.size()) || !text) return;
  const int id = rowParameters[row];
  ARTParamDeclr_t* declaration = ARTGetParamDeclrByIndex(id);
  const int type = ARTGetParamType(id);
  auto refuse = [&] {
    Warn("@WarningLInvalidVal:Warning | InvalidValue", "@InvalidValue:Invalid Value");
    // Refilling from the stored part wipes the rejected text out of the cell.
    FillListParameters();
  };
  ARTValue_t value{};
  if (type == ART_TYPE_INT || type == ART_TYPE_INT9) {
    if (!*text) return;
    const long v = std::strtol(text, nullptr, 10);
    // The limits are inclusive, and a parameter without a declaration is not range-checked.
    if (declaration && (v < declaration->limits.i.low || v > declaration->limits.i.high)) return refuse();
    value = ARTValue_t::Int(static_cast<int32_t>(v));
  } else if (type == ART_TYPE_DOUBLE || type == ART_TYPE_DOUBLE13) {
    double v = std::atof(text);
    // Degrees become radians before the limit check, so an angle's limits are compared in radians:
    // 45 becomes 45 * 2 * pi / 360, about 0.785.
    if (IsAngle(declaration ? declaration->name : nullptr)) v = v * 2 * M_PI / 360.0;
    if (declaration && (v < declaration->limits.d.low || v > declaration->limits.d.high)) return refuse();
    value = ARTValue_t::Double(v);
  } else if (type == ART_TYPE_SYMBOL) {
    const void* old = nullptr;
    ARTGetPartParam(current, id, &old);
    static ARTSymbolStruct_t symbol;
    symbol.id = static_cast<int32_t>(std::strtol(text, nullptr, 10));
    // The cell shows just the symbol's id, so the file name is carried over from the old value.
    // Without an old value it is null.
    symbol.fileName = old ? static_cast<const ARTSymbolStruct_t*>(old)->fileName : nullptr;
    value = ARTValue_t::Ptr(&symbol);
  } else {
    return;
  }
  if (Modify([&](ARTStyle_t* copy) { return ARTSetPartParam(copy, part, id, type, value) != nullptr; })) Announce();
  // The table is refilled whether or not the edit went in, so the cell shows what is really
  // stored, in its normal format.
  FillListParameters();
}

void RSTEditor::PrimitiveChosen(int primitiveId) {
  ARTPart_t* current = CurrentPart();
  // Choosing the primitive the part already has must do nothing, or its parameters would be reset
  // to the defaults.
  if (!current || primitiveId == current->primitive) return;
  // The colour is read from the current part, so the new part has to be built before Modify
  // replaces the style.
  ARTPart_t* fresh = NewPartOf(primitiveId, current->priority, ColourOf(current));
  if (!fresh) return;
  bool taken = false;
  if (Modify([&](ARTStyle_t* copy) {
        // The style takes the part only when it put it in.
        taken = ARTModifyPart(copy, fresh, part) != 0;
        return taken;
      }))
    Announce();
  // If the copy took the part but the table refused the copy, Modify has already destroyed both,
  // and taken stops a second destroy. If no copy could be made, taken is still false and the part
  // is freed here.
  if (!taken) ARTDestroyPart(fresh);
  FillListParameters();
}

void RSTEditor::PartChosen(int index) {
  ARTStyle_t* style = GetStyle();
  if (!style) return;
  // Clamps to the existing parts: index 5 of three parts becomes 2. For a style without parts the
  // outer max turns -1 into 0, and CurrentPart is then null.
  part = std::max(0, std::min(index, style->partCount - 1));
  Refresh();
  Announce();
}

void RSTEditor::AddPart() {
  if (!table || repCode < 0) return;
  // The starting part depends on the table and filter: a raster fill for a raster table, a point
  // symbol under filter 1, a solid line otherwise. It is handed to the table and not destroyed
  // here.
  ARTPart_t* fresh = !table->IsVectorRST() ? REPCreateRasterFillPart(0, nullptr, 100.0)
                     : filter == 1         ? REPCreatePointSymbolPart(0, nullptr, 0.0, nullptr, 0.0)
                                           : REPCreateLineSolidPart(0, nullptr, 0.0, 0, 0, 0.0);
  if (!fresh) return;
  table->AddPart(repCode, fresh, 1);
  PartsChanged(1);
}

// After a part came or went: a new part (added) is the last, a gone one's
// place goes to the part before it when it was the last.
void RSTEditor::PartsChanged(int added) {
  ARTStyle_t* style = GetStyle();
  const int count = style ? style->partCount : 0;
  // With three parts, removing the last (index 2) leaves a count of 2 and selects 1. Removing
  // index 1 keeps 1, now the part that followed. Removing the only part gives 0, with no current
  // part.
  if (added || part >= count) part = std::max(0, count - 1);
  FillListPart();
  if (added) FillListPrimitive();
  Refresh();
  Announce();
}

void RSTEditor::RemovePart() {
  ARTStyle_t* style = GetStyle();
  ARTPart_t* current = CurrentPart();
  if (!style || !current) return;
  // This works on the table's own style, not on a copy as Modify does, so style and current are
  // not used after the call. PartsChanged looks the style up again.
  table->RemovePart(style, current, 1);
  PartsChanged(0);
}

void RSTEditor::CutPart() {
  auto* rst = dynamic_cast<RST*>(table);
  // The cast also gives null when there is no table, so this one test covers both cases.
  if (!rst || !CurrentPart()) return;
  rst->CutToClipboard(9, part, repCode, nullptr);
  PartsChanged(0);
}

void RSTEditor::CopyPart() {
  auto* rst = dynamic_cast<RST*>(table);
  if (!rst || !CurrentPart()) return;
  rst->CopyToClipboard(9, part, repCode, nullptr);
  // The style hasn't changed, so nothing is announced. The refresh is needed because the Paste
  // button depends on what the clipboard holds.
  Refresh();
}

void RSTEditor::PastePart() {
  auto* rst = dynamic_cast<RST*>(table);
  // A failed paste changes nothing and sends no event. After a successful one, PartsChanged
  // selects the last part.
  if (!rst || repCode < 0 || !rst->PasteFromClipboard(9, -1, repCode)) return;
  PartsChanged(1);
}

// ---- the controls ----

void RSTEditor::ButtonCB(XOMEvent* event) {
  auto* editor = dynamic_cast<RSTEditor*>(event->GetTarget());
  if (!editor) return;
  switch (static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kCut:
      editor->CutPart();
      break;
    case kCopy:
      editor->CopyPart();
      break;
    case kPaste:
      editor->PastePart();
      break;
    case kAdd:
      editor->AddPart();
      break;
    case kRemove:
      editor->RemovePart();
      break;
    default:
      break;
  }
}

void RSTEditor::ControlCB(XOMEvent* event) {
  auto* editor = dynamic_cast<RSTEditor*>(event->GetTarget());
  // Drops the events that the editor's own updates of the controls set off.
  if (!editor || editor->filling) return;
  void* control = event->GetUserData();
  if (control == editor->partMenu) {
    editor->PartChosen(editor->partMenu->GetSelection());
  } else if (control == editor->primitiveMenu) {
    const int index = editor->primitiveMenu->GetSelection();
    // The selection may be negative or past the list, so it is checked before it is used as an
    // index.
    if (index >= 0 && index < static_cast<int>(editor->primitives.size()))
      editor->PrimitiveChosen(editor->primitives[index]);
  } else if (control == editor->priorityField) {
    editor->PriorityEntered(editor->priorityField->GetText());
  } else if (control == editor->parameters) {
    auto* change = dynamic_cast<XOMRectEvent*>(event);
    // Column 0 holds the values. A change elsewhere, such as in the headings at -1, is not an
    // entry. The y of the rectangle is the row.
    if (!change || change->rect.x != 0) return;
    const char* text = static_cast<const char*>(editor->parameters->GetCellValue(0, change->rect.y, wuxText));
    // The text is copied first because ParameterEntered refills the table, which could invalidate
    // the pointer into the cell.
    const std::string typed = text ? text : "";
    editor->ParameterEntered(change->rect.y, typed.c_str());
  }
}
