// The Advanced Attributes dialog and the style-table link dialog of the
// representation editor window, and the field names their menus list.
#include "cv/styles/rstlinkpanels.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/gdb/vector/gdblayer.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/rsttable.h"
#include "base/xom/containers.h"
#include "cv/app/appevents.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstdefault.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/tyrnmap.h"
#include "gearkit/sfselector.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"
#include "wux/yxt/yxtcombobox.h"

namespace {

// Builds two dialogs for a map layer: one offers menus of the layer's fields for codes, texts and
// angles, the other a list of style tables to link. Each constructor makes its window and fills
// its choices from the layer or the current project. The OK buttons run Ok and then Popdown, and
// Apply sends a PANApplyEvent, whose listener can read the choice through the getters. In the link
// dialog, Append adds to two parallel lists, the entry texts and the tables, and FillCombo must
// run after it before the combo shows the new entries.
const char kRSTFilter[] = "ZYQ Representation Style Table (.rst) *.rst|ZYQ Terravane 8 Thematic Display (.gtd) *.gtd";

enum Button { kOkButton = 1, kCancelButton, kBrowseButton };
void* Tag(Button b) { return reinterpret_cast<void*>(static_cast<intptr_t>(b)); }

int IsSystemField(const char* name) {
  for (const char* system : {"_TKV", "ArcIdList", "RingStart"})
    if (!strcasecmp(name, system)) return 1;
  return 0;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : "|") + name;
  return text;
}

// Allocates with malloc, so the caller has to release the copy with free, not delete. A null text
// gives an empty string, and a failed allocation gives null.
char* CopyText(const char* text) {
  const size_t n = std::strlen(text ? text : "");
  auto* copy = static_cast<char*>(std::malloc(n + 1));
  if (copy) std::memcpy(copy, text ? text : "", n + 1);
  return copy;
}

// The file part of a path written with either separator.
std::string BaseName(const char* path) {
  // Both separators are searched on any platform, so maps\roads.rst and maps/roads.rst both give
  // roads.rst. Without a separator the whole text comes back, and a null path gives an empty
  // string.
  const std::string text = path ? path : "";
  const size_t cut = text.find_last_of("/\\");
  return cut == std::string::npos ? text : text.substr(cut + 1);
}

}  // namespace

std::vector<std::string> CREFieldMenuNames(GDBLayer_t* layer, int withNone, int numericOnly) {
  std::vector<std::string> names;
  if (withNone) names.emplace_back(NLSLookup("@@None"));
  if (!numericOnly) names.emplace_back("<Shape Id>");
  const int count = layer ? GDBGetNumFields(layer) : 0;
  for (int i = 0; i < count; ++i) {
    const char* name = GDBGetFieldName(layer, i);
    const int type = GDBGetFieldType(layer, i);
    const int numeric = type == GDB_FIELD_FLOAT || type == GDB_FIELD_DOUBLE || type == GDB_FIELD_INTEGER;
    // With numericOnly set, string fields fail the test along with the other non-numeric types;
    // without it they pass beside the numeric ones.
    if (!name || IsSystemField(name) || !(numeric || (!numericOnly && type == GDB_FIELD_STRING))) continue;
    names.emplace_back(name);
  }
  return names;
}

// ======================================================== Advanced Attributes

AdvancedFieldSetupPanel::AdvancedFieldSetupPanel(WUXParent* parent, TYRNMapLayer* shown, const char* repCodeField,
                                                 const char* textField, const char* angleField)
    : Panel(parent, 0), layer(shown) {
  pWindow = new WUXWindow(parent, "AdvancedFieldSetupW", wuxTitle, "@AdvancedFieldSetupW:Advanced Attributes", wuxEnd);
  pWindow->AddActionButton("OkB", wuxText, "@@OK", wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                           ButtonCB, wuxCallbackTarget, this, wuxCallbackData, Tag(kOkButton), wuxEnd);
  pWindow->AddActionButton("PropCancelB", wuxText, "@@Cancel", wuxCallbackCode, int(WUXSelectEvent::Code),
                           wuxCallbackFunction, ButtonCB, wuxCallbackTarget, this, wuxCallbackData, Tag(kCancelButton),
                           wuxEnd);
  auto* labels = new WUXArea(pWindow, "AdvancedFieldSetupW-LabelsA", wuxEnd);
  auto* attribute = new WUXLabel(labels, "AdvancedFieldSetupW-AttributeL", wuxText, "@@Attribute", wuxEnd);
  auto* text =
      new WUXLabel(labels, "AdvancedFieldSetupW-TextL", wuxText, "@AdvancedFieldSetupW-TextL:Text Attribute", wuxEnd);
  auto* angle = new WUXLabel(labels, "AdvancedFieldSetupW-AngleL", wuxText,
                             "@AdvancedFieldSetupW-AngleL:Angle Attribute", wuxEnd);
  auto* column = new WUXArea(pWindow, "AdvancedFieldSetupW-MenusA", wuxEnd);
  const char* names[3] = {"DisplayREPCodeOM", "DisplayTextStringOM", "DisplayAngleOM"};
  const std::string blanks(24, ' ');
  GDBLayer_t* data = layer ? layer->GetGDBLayer() : nullptr;
  auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer);
  const char* given[3] = {repCodeField, textField, angleField};
  const int kinds[3] = {0, 2, 4};
  for (int i = 0; i < 3; ++i) {
    menus[i] = new WUXOptionMenu(column, names[i], wuxText, blanks.c_str(), wuxEnd);
    // Only the third menu, for angles, asks for numeric fields, which also takes <Shape Id> out of
    // it.
    menus[i]->SetList(0, wuxTokenString, Joined(CREFieldMenuNames(data, 1, i == 2)).c_str(), wuxEnd);
    // The text is settled in steps: the vector layer's own special field if it has one, otherwise
    // None, and last a non-empty field from the caller, which overrides both. A layer that is not
    // a vector layer starts from None.
    const char* current = vector ? vector->GetSpecialFieldName(kinds[i]) : nullptr;
    menus[i]->SetText(current ? current : NLSLookup("@@None"), 0);
    if (given[i] && *given[i]) menus[i]->SetText(given[i], 0);
  }
  WUXArrangeGrid(WUXOVertical, 1, 1, 1, wuxElement, attribute, wuxElement, text, wuxElement, angle, wuxEnd);
  WUXArrangeGrid(WUXOVertical, 1, 1, 1, wuxElement, menus[0], wuxElement, menus[1], wuxElement, menus[2], wuxEnd);
  // The column starts at the same height as the label area, so a Y offset inside one matches the
  // same offset inside the other. The next two lines rely on that to set each label beside its
  // menu.
  column->Move(labels->GetWinXOff() + attribute->GetXSize() + 8, labels->GetWinYOff());
  text->Move(text->GetWinXOff(), menus[1]->GetWinYOff());
  angle->Move(angle->GetWinXOff(), menus[2]->GetWinYOff());
}

AdvancedFieldSetupPanel::~AdvancedFieldSetupPanel() {
  // The pointer is copied before ForgetWindow makes the panel let go of the window, so that the
  // window can still be destroyed afterwards.
  WUXWindow* window = pWindow;
  ForgetWindow();
  if (window) window->DestroyNow();
}

// Returns the shown text, so a menu left on None gives that translated entry instead of a field
// name, and the caller has to recognise it.
char* AdvancedFieldSetupPanel::GetREPCodeField() const { return CopyText(menus[0]->GetText()); }
char* AdvancedFieldSetupPanel::GetTextField() const { return CopyText(menus[1]->GetText()); }
char* AdvancedFieldSetupPanel::GetAngleField() const { return CopyText(menus[2]->GetText()); }

void AdvancedFieldSetupPanel::Apply() { SendEvent(new PANApplyEvent(this)); }

void AdvancedFieldSetupPanel::ButtonCB(XOMEvent* event) {
  auto* panel = static_cast<AdvancedFieldSetupPanel*>(event->GetTarget());
  if (reinterpret_cast<intptr_t>(event->GetUserData()) == kOkButton) {
    panel->Ok();
    panel->Popdown();
  } else {
    panel->Cancel();
  }
}

// ============================================================== link dialog

CRELinkRSTPanel::CRELinkRSTPanel(WUXParent* parent, TYRNMapLayer* shown) : Panel(parent, 0), layer(shown) {
  pWindow = new WUXWindow(parent, "CRELinkRSTPanelW", wuxTitle, "@CRELinkRSTPanelW:RST Link", wuxEnd);
  pWindow->AddActionButton("OkB", wuxText, "@@OK", wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                           ButtonCB, wuxCallbackTarget, this, wuxCallbackData, Tag(kOkButton), wuxEnd);
  pWindow->AddActionButton("PropCancelB", wuxText, "@@Cancel", wuxCallbackCode, int(WUXSelectEvent::Code),
                           wuxCallbackFunction, ButtonCB, wuxCallbackTarget, this, wuxCallbackData, Tag(kCancelButton),
                           wuxEnd);
  auto* first = new WUXLabel(pWindow, "CRELinkRSTPanelL", wuxText,
                             "@CRELinkRSTPanelL:Select a file to link to the layer,", wuxEnd);
  auto* name = new WUXLabel(pWindow, "CRELinkRSTPanelLayerL", wuxText,
                            layer && layer->GetDescription() ? layer->GetDescription() : "", wuxEnd);
  auto* file = new WUXLabel(pWindow, "CRELinkRSTPanelFileL", wuxText, "@FileL:File:", wuxEnd);
  combo = new YXTComboBox(pWindow, "CRELinkRSTPanelFileCB", wuxXSize, 200, wuxEnd);
  browse = new WUXButton(pWindow, "StyleBuilderCopyStylesBrowseB", wuxText, "@Browse...:Browse...", wuxEnd);
  browse->AddCallback(WUXSelectEvent::Code, ButtonCB, EvLow, this, Tag(kBrowseButton));
  first->Move(0, 0);
  name->Move(first->GetXSize() + 4, 0);
  const int row = first->GetYSize() + 8;
  file->Move(0, row);
  // Label, combo and button are centred on one line. With the row at 28 and a label 16 high,
  // middle is 36, so a combo 24 high starts at 24 and a button 30 high at 21.
  const int middle = row + file->GetYSize() / 2;
  combo->Move(file->GetXSize() + 4, middle - combo->GetYSize() / 2);
  browse->Move(combo->GetWinXOff() + combo->GetXSize() + 4, middle - browse->GetYSize() / 2);

  // The project's tables: those of its files (the manager's shared
  // tables) and those of its maps, once each.
  std::vector<RSTAbstract*> known;
  auto add = [&](RSTAbstract* table) {
    if (!table || dynamic_cast<RSTDefault*>(table) || !table->IsUserVisible()) return;
    if (std::find(known.begin(), known.end(), table) == known.end()) known.push_back(table);
  };
  if (RSTMgr* manager = RSTMgr::Instance())
    if (XOMArray* shared = manager->GetIndirectList())
      for (int i = 0; i < shared->GetCount(); ++i)
        add(dynamic_cast<RSTAbstract*>(static_cast<XOMObject*>((*shared)[i])));
  if (TYRNProject* project = TYRNGetCurrentProject()) {
    const XOMArray& maps = project->GetMaps();
    for (int m = 0; m < maps.GetCount(); ++m)
      if (auto* map = dynamic_cast<TYRNMap*>(static_cast<XOMObject*>(maps[m])))
        for (int n = 0; n < map->GetRSTSlotCount(); ++n) add(map->GetRST(n));
  }
  for (RSTAbstract* table : known) Append(table, nullptr);
  FillCombo();
}

CRELinkRSTPanel::~CRELinkRSTPanel() {
  WUXWindow* window = pWindow;
  ForgetWindow();
  if (window) window->DestroyNow();
}

// Adds the entry text and the table together, so an index into entries is also the index into
// candidates; GetSelectedRST depends on this.
void CRELinkRSTPanel::Append(RSTAbstract* table, const char* fileName) {
  const int vectorLayer = dynamic_cast<TYRNMapVectorLayer*>(layer) != nullptr;
  // A vector layer gets just vector tables, and any other layer, or none, just the rest. The
  // comparison needs IsVectorRST to return exactly 0 or 1, as vectorLayer does.
  if (table->IsVectorRST() != vectorLayer) return;
  std::string file = fileName ? BaseName(fileName) : "";
  if (!fileName) {
    auto* own = dynamic_cast<RST*>(table);
    FMFileManager* files = GetProjectFileManager();
    const int id = own ? own->GetFileId() : -1;
    // The file is named when the manager knows the id and does not hide it. Tables without such a
    // file are listed as In Memory.
    const char* name =
        id != -1 && files && files->FindById(id) && !files->IsHidden(id) ? files->GetFileName(id) : nullptr;
    file = name ? BaseName(name) : NLSLookup("@InMemory:In Memory");
  }
  const std::string plain = std::string(NLSLookup(table->GetName())) + " - " + file;
  // Repeats are numbered from 2: with "Roads - a.rst" listed, the next equal text becomes "Roads -
  // a.rst(2)"; then seen is 2 and the third becomes "Roads - a.rst(3)". The search for the text
  // plus an opening bracket is what counts the numbered ones.
  int seen = 0;
  for (const std::string& entry : entries)
    if (entry == plain || entry.rfind(plain + "(", 0) == 0) ++seen;
  entries.push_back(seen ? plain + "(" + std::to_string(seen + 1) + ")" : plain);
  candidates.push_back(table);
}

void CRELinkRSTPanel::FillCombo() {
  std::vector<char*> list;
  // The combo takes a null-terminated array of char pointers, which here point into the strings of
  // entries, so entries must not change before SetList returns.
  for (std::string& entry : entries) list.push_back(&entry[0]);
  list.push_back(nullptr);
  combo->SetList(0, wuxStringList, list.data(), wuxEnd);
  // The first entry is chosen when the combo reports no selection, so OK has a table to give
  // unless the list is empty.
  if (!entries.empty() && combo->GetSelection() < 0) combo->SetSelection(0, 0, 0);
}

void CRELinkRSTPanel::AddTablesOfFile(const char* path) {
  FMFileManager* files = GetProjectFileManager();
  if (!files || !path || !*path) return;
  // A negative id means the file is not open yet. It is then opened here, and openedHere makes the
  // same call close it again, while a file that was open before stays open.
  int id = files->FindFileIdByName(path);
  const int openedHere = id < 0;
  if (openedHere) id = files->OpenFile(path, "r+");
  if (id < 0) return;
  std::unique_ptr<XOMArray> segments(files->GetLayers(id, GDB_SEG_VECTOR));
  for (int i = 0; segments && i < segments->GetCount(); ++i) {
    const int number = static_cast<FMLayerInfo*>((*segments)[i])->GetLayerNumber();
    if (!files->GetRepTable(id, number)) continue;
    RSTAbstract* table = RSTMgr::GetIndirectRSTForFile(id, number);
    if (table && table->IsUserVisible()) Append(table, path);
  }
  if (openedHere) files->CloseFile(id, 0);
  FillCombo();
}

RSTAbstract* CRELinkRSTPanel::GetSelectedRST() const {
  // No combo, no selection or an index past the list all give null.
  const int index = combo ? combo->GetSelection() : -1;
  return index >= 0 && index < static_cast<int>(candidates.size()) ? candidates[index] : nullptr;
}

void CRELinkRSTPanel::Apply() { SendEvent(new PANApplyEvent(this)); }

void CRELinkRSTPanel::ButtonCB(XOMEvent* event) {
  auto* panel = static_cast<CRELinkRSTPanel*>(event->GetTarget());
  switch (static_cast<Button>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kOkButton:
      panel->Ok();
      panel->Popdown();
      break;
    case kCancelButton:
      panel->Cancel();
      break;
    case kBrowseButton:
      // The lambda captures nothing, so the panel reaches it as the owner argument. The chosen
      // path leads to AddTablesOfFile, which extends the list; browsing itself does not apply or
      // close the dialog.
      SFSelector::Open(
          2, kRSTFilter,
          [](const char* path, XOMEvObject* owner) { static_cast<CRELinkRSTPanel*>(owner)->AddTablesOfFile(path); },
          panel, nullptr, 0, 0, nullptr);
      break;
  }
}
