// The representation editor window: its working copies of the edited
// table, the field row, the folding style area, its sizing, and the merge
// that carries the working copy back into the table on OK and Apply.
#include "cv/styles/repeditorpanel.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/lutkeyindex.h"
#include "base/low/nls.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/rsttable.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstdefault.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/savelayers.h"
#include "cv/mapmodel/shapeevents.h"
#include "cv/styles/creentries.h"
#include "cv/styles/repeditor.h"
#include "cv/styles/rsteditor.h"
#include "cv/styles/rstlinkpanels.h"
#include "cv/styles/stylecommands.h"
#include "cv/styles/stylepanels.h"
#include "cv/styles/thmpanels.h"
#include "gearkit/wpref.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wux/yxt/yxtcustomdialog.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// Preference keys of the remembered window state. ReadPreferences and WritePreferences must use
// the same three, or a saved size or fold state would not come back.
const char kAspectKey[] = "CRE_PREF_WINDOW_ASPECT";
const char kWidthKey[] = "CRE_PREF_WINDOW_WIDTH";
const char kHeightKey[] = "CRE_PREF_WINDOW_HEIGHT";
// Looked up through NLSLookup before it is compared, so it matches the translated text a menu
// shows.
const char kNone[] = "@@None";
// Sole entry of the field menu when the layer has no attribute table. ApplySpecialFields compares
// against this literal and turns it into no class field.
const char kPixelValue[] = "<Pixel Value>";
const char kMore[] = "@More_LL:More >>";
const char kLess[] = "@Less_LL:Less <<";
// Between the field label and its menu, twice the usual gap.
const int kSpacing = 4;
// The lower area's size: room for the generator and the style editor.
const int kStyleAreaWidth = 560, kStyleAreaHeight = 300;

// Shared by every panel of the process, as the user left them last.
int gPrefsRead = 0;
// Nonzero when the style area starts unfolded. The constructor applies it to a new window and
// Close writes the current state back.
int gAspectShown = 0;
// Zero means no remembered size. Show then derives a size of its own.
int gWidth = 0, gHeight = 0;
// Starting values for the static getters. ComputeMinimumSize replaces them at the end of the first
// panel's constructor.
int gMinWidth = 300, gMinHeightHidden = 200, gMinHeightShown = 200;
// Only ever counts up, so each window of the process gets its own widget name.
int gWindowCount = 0;

// Tags carried as callback user data, so ButtonCB can serve all the buttons. They start at 1,
// which keeps every tag distinct from a null pointer.
enum Button { kOk = 1, kCancel, kApply, kHelp, kAdvanced, kMoreButton };
void* Tag(Button b) { return reinterpret_cast<void*>(static_cast<intptr_t>(b)); }

// Loads the preferences once per process. Later calls return at once, so sizes set in memory by a
// closed panel are not overwritten by older stored values.
void ReadPreferences() {
  if (gPrefsRead) return;
  gPrefsRead = 1;
  const char* aspect = WPrefFetch(kAspectKey);
  // Folded when the preference is unset or reads FALSE in any letter case; any other text means
  // unfolded.
  gAspectShown = aspect && strcasecmp(aspect, "FALSE") != 0;
  const char* width = WPrefFetch(kWidthKey);
  const char* height = WPrefFetch(kHeightKey);
  // An unset or non-numeric preference gives 0, which Show treats as no remembered size.
  gWidth = width ? std::atoi(width) : 0;
  gHeight = height ? std::atoi(height) : 0;
}

// Stores what the shared variables hold at this moment, so the destructor calls Close first, which
// puts the window's last size and fold state there.
void WritePreferences() {
  char text[32];
  WPrefSet(kAspectKey, gAspectShown ? "TRUE" : "FALSE");
  std::snprintf(text, sizeof text, "%d", gWidth);
  WPrefSet(kWidthKey, text);
  std::snprintf(text, sizeof text, "%d", gHeight);
  WPrefSet(kHeightKey, text);
}

// The window's frame on each side, from its outer and client sizes.
int FrameOf(const WUXWindow* window) { return std::max(0, (window->GetXSize() - window->GetClientXSize()) / 2); }

// Also false for a null table, since a dynamic_cast of null gives null.
int IsDefaultTable(const RSTAbstract* table) { return dynamic_cast<const RSTDefault*>(table) != nullptr; }

// Both an empty name and the translated none entry count as no field chosen.
int IsNoneText(const std::string& name) { return name.empty() || name == NLSLookup(kNone); }

// Joins the names with a bar, the separator of the token strings the menus take: A, B and C become
// "A|B|C".
std::string Tokens(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : "|") + name;
  return text;
}

// A table's entries by ascending code, the key and the style of each.
struct CodeEntry {
  int code;
  std::string key;
  // Borrowed from the table. It is valid only until the table changes or drops that style, whereas
  // the key above is a copy of its own.
  ARTStyle_t* style;
};

// Takes a snapshot first, because the merge deletes and adds styles and could not do so while
// walking the table's own list.
std::vector<CodeEntry> SortedEntries(RSTAbstract* table) {
  std::vector<CodeEntry> out;
  for (ARTStyle_t* style = table->GetFirstStyle(); style; style = table->GetNextStyle(style)) {
    const char* key = table->GetKeyByREPCode(style->id);
    // A style without a key gets an empty one, so that later comparisons never see a null string.
    out.push_back({style->id, key ? key : "", style});
  }
  // The merge walks two of these lists side by side and relies on ascending codes.
  std::sort(out.begin(), out.end(), [](const CodeEntry& a, const CodeEntry& b) { return a.code < b.code; });
  return out;
}

// Makes the target's groups equal to the source's by walking two lists sorted by id. With ids 1
// and 3 in the target and 1 and 2 in the source, 1 is compared by name, 2 is created because it
// lies below 3, and 3 is deleted once the source list has run out.
void MergeGroups(RSTAbstract* target, RSTAbstract* source, int events) {
  auto sorted = [](RSTAbstract* table) {
    std::vector<std::pair<int, std::string>> groups;
    for (TKVLutGroup_t* g = table->GetFirstGroup(); g; g = table->GetNextGroup(g))
      groups.emplace_back(g->id, g->name ? g->name : "");
    std::sort(groups.begin(), groups.end());
    return groups;
  };
  // Both lists are copies, so deleting and creating groups below does not disturb the walk.
  const auto have = sorted(target), want = sorted(source);
  size_t t = 0, s = 0;
  while (t < have.size() || s < want.size()) {
    // The target has an id the source lacks. The check for an exhausted source comes first, so
    // want[s] is never read past its end.
    if (s == want.size() || (t < have.size() && have[t].first < want[s].first)) {
      target->DeleteGroup(have[t++].first, events);
    } else if (t == have.size() || want[s].first < have[t].first) {
      target->CreateGroup(want[s].second.c_str(), want[s].first, events);
      ++s;
    } else {
      // Ids match, so only the name can differ. A difference in letter case alone leaves the
      // target's name as it is.
      if (strcasecmp(have[t].second.c_str(), want[s].second.c_str()) != 0)
        target->ChangeGroupDesc(have[t].first, want[s].second.c_str());
      ++t;
      ++s;
    }
  }
}

// Brings the linked symbol files in line by set difference. With a and b linked in the target and
// b and c in the source, a is unlinked, c is linked and b is left alone.
void MergeSymbolFiles(RSTAbstract* target, RSTAbstract* source) {
  auto names = [](RSTAbstract* table) {
    std::vector<std::string> out;
    for (int i = 0; i < table->GetNumberOfSymbolFiles(); ++i)
      if (const char* name = table->GetSymbolFileName(i)) out.emplace_back(name);
    // set_difference needs sorted input on both sides.
    std::sort(out.begin(), out.end());
    return out;
  };
  const auto have = names(target), want = names(source);
  std::vector<std::string> gone, added;
  std::set_difference(have.begin(), have.end(), want.begin(), want.end(), std::back_inserter(gone));
  std::set_difference(want.begin(), want.end(), have.begin(), have.end(), std::back_inserter(added));
  for (const std::string& name : gone) target->UnlinkSymbolDataSet(name.c_str());
  for (const std::string& name : added) target->LinkSymbolDataSet(name.c_str());
}

// Carries the source's styles into the target in one pass over both lists by code. Matching
// entries are changed in place and keep the target's code, so whatever refers to that code stays
// valid. Target codes 1, 2 and 5 against source codes 2 and 5 lose 1, while 2 and 5 are updated.
void MergeStyles(RSTAbstract* target, RSTAbstract* source, int events) {
  const std::vector<CodeEntry> have = SortedEntries(target), want = SortedEntries(source);
  size_t t = 0, s = 0;
  while (t < have.size() && s < want.size()) {
    // The source has already moved past this code, so the user removed it from the working copy.
    if (have[t].code < want[s].code) {
      target->DeleteStyle(have[t++].code, -1, events);
      continue;
    }
    // A reference into the list, not a position. It keeps naming the entry being updated while the
    // range step below moves t on to the entries it deletes.
    const CodeEntry& old = have[t];
    const CodeEntry& next = want[s];
    // The copy belongs to this function until the target accepts it. Each path below must either
    // hand it over or destroy it.
    ARTStyle_t* copy = source->CreateStyleCopy(next.style);
    // A range key stands for every code up to its upper value: the codes
    // of the target it now covers go.
    const TKVLutEntry_t* entry = source->GetEntryByKey(next.key.c_str());
    // The upper value itself is not included. If the entry at code 10 takes a range key with upper
    // value 50 and the target also has 20, 30 and 50, then 20 and 30 are deleted and 50 stays.
    if (entry && (entry->flags & TKV_LUT_RANGE_KEY))
      while (t + 1 < have.size() && have[t + 1].code < entry->high) target->DeleteStyle(have[++t].code, -1, events);
    int keyChanged = 0;
    if (strcasecmp(old.key.c_str(), next.key.c_str()) != 0) {
      // ModifyKey takes no events argument. The flag set next sends the entry through ModifyStyle
      // as well, which does, even when the style itself is unchanged.
      target->ModifyKey(old.key.c_str(), next.key.c_str());
      keyChanged = 1;
    }
    const char* description = source->GetDescriptionById(next.code);
    // Descriptions are written without a comparison; a missing one becomes empty text, so one
    // cleared in the working copy is cleared in the target too.
    target->ChangeREPCodeDesc(old.code, description ? description : "");
    if (copy) {
      // The copy carries the source's code and has to be addressed to the target's entry before it
      // is handed over.
      copy->id = old.code;
      // Fetched again by code instead of using the snapshot's pointer, since earlier steps of the
      // merge may have changed the target's styles.
      ARTStyle_t* current = target->GetStyleById(old.code);
      const int differs = !current || ARTCompare2Style(current, copy) != 0;
      // Three outcomes: nothing differs and the copy is destroyed, ModifyStyle returns 0 and the
      // copy is the target's, or it returns something else and the copy is destroyed here.
      if (!(differs || keyChanged) || target->ModifyStyle(copy, events) != 0) ARTDestroyStyle(copy);
    }
    ++t;
    ++s;
  }
  // Codes left over in the target lie beyond the end of the source list and were removed there.
  for (; t < have.size(); ++t) target->DeleteStyle(have[t].code, -1, events);
  // Source entries left over are new. A negative result from AddStyle means the target did not
  // take the copy, so it is destroyed here.
  for (; s < want.size(); ++s)
    if (ARTStyle_t* copy = source->CreateStyleCopy(want[s].style))
      if (target->AddStyle(copy, want[s].key.c_str(), events) < 0) ARTDestroyStyle(copy);
}

// Copies how the table was classified, so that the target remembers the settings along with the
// styles. It does nothing unless both tables are RST objects.
void CopyClassification(RSTAbstract* target, RSTAbstract* source) {
  auto* to = dynamic_cast<RST*>(target);
  auto* from = dynamic_cast<RST*>(source);
  if (!to || !from) return;
  to->SetClassificationValue(from->GetClassificationValue());
  if (const char* field = from->GetClassificationSource()) to->SetClassificationSource(field);
  to->SetClassificationMethod(from->GetClassificationMethod());
  to->SetClassificationClassCount(from->GetClassificationClassCount());
  to->SetClassificationOption(from->GetClassificationOption());
}

}  // namespace

// ================================================================ style tab

CREStyleEditorTab::CREStyleEditorTab(WUXParent* parent, const char* name, const char* label, int primitiveType,
                                     RSTAbstract* table, int repCode)
    : WUXArea(parent, name, WUXResList(wuxKeyFromList, wuxText, label ? label : "", wuxEnd)),
      primitiveType(primitiveType) {
  // Values outside 0 to 5 become filter 0. CreateStyleTabs relies on this when it passes 6 for a
  // window without a usable layer kind.
  const int filter = primitiveType >= 0 && primitiveType <= 5 ? primitiveType : 0;
  editor = new RSTEditor(this, "CRERepStyleEditorRSTA", table, repCode, 0, 1, table ? table->GetRSTType() : 0, filter);
  // Here the name means the constructor's argument. SetTable stores it in the member and registers
  // the callbacks, which passing the table to the editor alone would not do.
  SetTable(table);
}

// The table can outlive this tab; without this its next event would be delivered to a destroyed
// object.
CREStyleEditorTab::~CREStyleEditorTab() { Watch(table, 0); }

// Starts or stops listening to a table. Null is accepted, so callers can pass the current table
// without a check.
void CREStyleEditorTab::Watch(RSTAbstract* watched, int on) {
  if (!watched) return;
  if (on) {
    watched->AddCallback(RSTModifiedStyleEvent::Code, StyleModifiedCB, EvImmediate, this, nullptr);
    // A working copy the window lets go of must not stay shown here.
    watched->AddCallback(WObjectDestroyEvent::Code, StyleModifiedCB, EvImmediate, this, nullptr);
  } else {
    watched->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  }
}

// Moves the callbacks only when the table really changes, so setting the same table twice does not
// register them twice. The inner editor is handed the table in both cases.
void CREStyleEditorTab::SetTable(RSTAbstract* given) {
  if (given != table) {
    Watch(table, 0);
    table = given;
    Watch(table, 1);
  }
  editor->SetTable(table);
}

// A negative code means no style is shown, as ShowSelectionInStyleEditor uses it.
void CREStyleEditorTab::SetStyle(int repCode) { editor->SetStyle(repCode, 0, table); }

int CREStyleEditorTab::GetStyleId() const { return editor->GetStyleId(); }

void CREStyleEditorTab::ChangeGeometry() {
  WUXArea::ChangeGeometry();
  editor->Move(0, 0);
  // Kept at 1 or more, because the client area can be empty while the window is folded or not yet
  // laid out.
  editor->Resize(std::max(GetClientXSize(), 1), std::max(GetClientYSize(), 1));
}

// Serves both events that Watch registers. On destruction the tab drops its pointer and empties
// the editor; on a changed style it passes the news on as a value change, which the panel uses to
// refresh its table.
void CREStyleEditorTab::StyleModifiedCB(XOMEvent* event) {
  auto* tab = static_cast<CREStyleEditorTab*>(event->GetTarget());
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    tab->Watch(tab->table, 0);
    tab->table = nullptr;
    tab->editor->SetTable(nullptr);
    return;
  }
  // Only the style this tab shows concerns its listeners.
  if (tab->editor->GetStyleId() >= 0) tab->SendEvent(new WUXValueChangedEvent(tab));
}

// ================================================================ panel

CRERepEditorPanel::CRERepEditorPanel(WUXParent* parent, RSTAbstract* table, int, TYRNMapLayer* shown)
    : TYRNObject(nullptr, "CRERepEditorPanel") {
  ReadPreferences();
  char name[64];
  // Taken from the counter and not from the title, since two windows may show the same layer.
  std::snprintf(name, sizeof name, "CRERepEditorPanelW%d", gWindowCount++);
  std::string title;
  // The layer's description wins over the table's name. With neither, the window is created
  // without a title.
  const char* what = shown ? shown->GetDescription() : table ? NLSLookup(table->GetName()) : nullptr;
  if (what) {
    char text[512];
    std::snprintf(text, sizeof text, NLSLookup("@CRERepEditorPanelW:Representation Editor - %s"), what);
    title = text;
  }
  // The user sizes the window; FitGeometry keeps it above the minimum.
  window = title.empty() ? new WUXWindow(parent, name, wuxResizable, 3, wuxEnd)
                         : new WUXWindow(parent, name, wuxTitle, title.c_str(), wuxResizable, 3, wuxEnd);
  const struct {
    const char* name;
    const char* text;
    Button tag;
  } kButtons[] = {{"CRERepEditorPanel-Ok", "@@OK", kOk},
                  {"CRERepEditorPanel-CloseB", "@@Cancel", kCancel},
                  {"CRERepEditorPanel-Apply", "@@Apply", kApply},
                  {"CRERepEditorPanel-Help", "@@Help", kHelp}};
  for (const auto& b : kButtons)
    window->AddActionButton(b.name, wuxText, b.text, wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                            ButtonCB, wuxCallbackTarget, this, wuxCallbackData, Tag(b.tag), wuxEnd);
  std::snprintf(name, sizeof name, "CRERepEditorPanelEditorA-%s", title.c_str());
  // The window lays these out itself as it is resized.
  editor = new CRERepresentationEditor(
      window, name,
      WUXResList(wuxKeyFromList, wuxResizable, 3, wuxXSize, kStyleAreaWidth, wuxYSize, kStyleAreaHeight, wuxEnd));
  fieldArea = new WUXArea(window, "CRERepEditorPanelFieldA", wuxResizable, 3, wuxEnd);
  fieldLabel = new WUXLabel(fieldArea, "FieldA", wuxText, "@@Attribute", wuxEnd);
  fieldMenu = new WUXOptionMenu(fieldArea, "FieldOM", wuxEnd);
  advancedButton =
      new WUXButton(fieldArea, "FieldAdvancedB", wuxText, "@FieldAdvancedB:Advanced Attributes...", wuxEnd);
  moreButton = new WUXButton(fieldArea, "MoreBBD", wuxText, kMore, wuxEnd);
  advancedButton->AddCallback(WUXSelectEvent::Code, ButtonCB, EvLow, this, Tag(kAdvanced));
  moreButton->AddCallback(WUXSelectEvent::Code, ButtonCB, EvLow, this, Tag(kMoreButton));
  fieldMenu->AddCallback(WUXSelectEvent::Code, EditorCB, EvLow, this, fieldMenu);

  // Needs the editor and the field menu, which it fills, so both are created above. The generator
  // and the style tab come later, because they are built on the working copy this call makes.
  SetLayer(shown);
  // Also reached when SetLayer was given a layer but ended up with none.
  if (!layer) {
    SetRST(table);
    // A new copy holds no edits yet. Commit and MergeRST go by this flag, so left set it would
    // make an untouched window write to the table.
    if (working) working->SetModifiedFlag(0);
  }
  styleArea =
      new WUXArea(window, "CRERepEditorPanelStyleA", wuxXSize, kStyleAreaWidth, wuxYSize, kStyleAreaHeight, wuxEnd);
  moreTab = new YXTTabControl(styleArea, "CREMoreTab", wuxXSize, kStyleAreaWidth, wuxYSize, kStyleAreaHeight, wuxEnd);
  CreateStyleTabs();

  editor->AddCallback(WUXSelectEvent::Code, EditorCB, EvUrgent, this, nullptr);
  for (int code : {int(CRELinkRSTRequestedEvent::Code), int(CREUnlinkRSTRequestedEvent::Code),
                   int(CRESaveRSTRequestedEvent::Code)})
    editor->AddCallback(code, EditorCB, EvLow, this, nullptr);
  // The tab itself is the user data by which EditorCB tells its events from the others.
  styleEditor->AddCallback(WUXValueChangedEvent::Code, EditorCB, EvLow, this, styleEditor);

  if (layer) {
    auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer);
    auto* thematic = dynamic_cast<TYRNMapThematicLayer*>(layer);
    auto* workingTable = dynamic_cast<RST*>(working);
    // The field the table was classified by comes first, then the layer's own special field or
    // class field.
    const char* chosen = workingTable ? workingTable->GetClassificationSource() : nullptr;
    if (!chosen && vector) chosen = vector->GetSpecialFieldName(0);
    if (!chosen && thematic) chosen = thematic->GetClassFieldName();
    if (chosen) fieldMenu->SetText(chosen, 0);
    // Read back from the menu, so that the field in use is the one the user sees, even when none
    // was chosen above.
    repCodeField = fieldMenu->GetText() ? fieldMenu->GetText() : "";
    editor->SetField(repCodeField.c_str(), 1);
    if (generator) generator->SetField(repCodeField.c_str());
    if (!vector) advancedButton->SetVisible(0);
  } else {
    fieldLabel->SetVisible(0);
    fieldMenu->SetVisible(0);
    advancedButton->SetVisible(0);
  }
  styleArea->SetVisible(gAspectShown);
  if (gAspectShown) moreButton->SetText(kLess, 0);
  // Must follow the creation of the style area, whose size it reads.
  ComputeMinimumSize();
  // Raises a remembered width that is too small, before Show applies it.
  gWidth = std::max(gWidth, gMinWidth);
}

// The order matters. Close records the size while the window still exists, callbacks are removed
// before the objects they concern are destroyed, and the working copies go after the window whose
// widgets still point at them.
CRERepEditorPanel::~CRERepEditorPanel() {
  Close();
  if (linkDialog) {
    // Removed first, so that the dialog's own closing events do not reach DialogCB on a panel
    // being destroyed.
    linkDialog->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    linkDialog->DestroyNow();
  }
  if (advancedDialog) {
    advancedDialog->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    advancedDialog->DestroyNow();
  }
  ListenToTable(linked, 0);
  // After the layer's own destruction LayerCB has already set this to null, so a dead layer is not
  // touched.
  if (layer) layer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  WritePreferences();
  if (styleEditor) styleEditor->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (editor) editor->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // The editor lets go of the tables before they go.
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->DestroyNow();
  }
  DropWorking(working);
  DropWorking(workingDefault);
  DropWorking(kept);
}

int CRERepEditorPanel::GetMinimumWidth() { return gMinWidth; }
int CRERepEditorPanel::GetMinimumHeight(int shown) { return shown ? gMinHeightShown : gMinHeightHidden; }
void CRERepEditorPanel::GetRememberedSize(int* width, int* height) {
  ReadPreferences();
  if (width) *width = gWidth;
  if (height) *height = gHeight;
}
void CRERepEditorPanel::SetRememberedSize(int width, int height) {
  ReadPreferences();
  gWidth = width;
  gHeight = height;
}

int CRERepEditorPanel::IsStyleAreaShown() const { return styleArea && styleArea->IsVisible(); }

// Destroys a copy this panel owns, after unhooking from it. The caller's pointer is left as it is
// and has to be cleared or replaced there.
void CRERepEditorPanel::DropWorking(RSTAbstract* table) {
  if (!table) return;
  table->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  table->DestroyNow();
}

// Watches the table that edits are written back to. It has to be switched off before the panel
// itself destroys that table, or LinkedGoneCB would close the window.
void CRERepEditorPanel::ListenToTable(RSTAbstract* table, int on) {
  if (!table) return;
  if (!on) {
    table->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    return;
  }
  table->AddCallback(WObjectDestroyEvent::Code, LinkedGoneCB, EvImmediate, this, nullptr);
  table->AddCallback(RSTDeletedEvent::Code, LinkedGoneCB, EvImmediate, this, nullptr);
}

// Adopts the layer and fills the window from it: special fields, menu entries, working copies and
// finally the editor.
void CRERepEditorPanel::SetLayer(TYRNMapLayer* given) {
  if (given && !dynamic_cast<TYRNMapVectorLayer*>(given) && !dynamic_cast<TYRNMapThematicLayer*>(given))
    given = LinkNewRST(given, 1);
  layer = given;
  if (!layer) return;
  auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer);
  attributeLayer = layer->GetGDBLayer();
  if (vector) {
    for (int code :
         {int(VLYRShapeModifiedEvent::Code), int(VLYRShapeCreatedEvent::Code), int(VLYRShapeDeletedEvent::Code)})
      layer->AddCallback(code, LayerCB, EvUrgent, this, nullptr);
    // Kinds 0, 2 and 4 are the representation code, text and angle fields, in the same order
    // ApplySpecialFields writes them back.
    const char* names[3] = {vector->GetSpecialFieldName(0), vector->GetSpecialFieldName(2),
                            vector->GetSpecialFieldName(4)};
    repCodeField = names[0] ? names[0] : "";
    textField = names[1] ? names[1] : "";
    angleField = names[2] ? names[2] : "";
  }
  std::vector<std::string> names;
  // A layer without an attribute table offers only the pixel value.
  if (attributeLayer)
    names = CREFieldMenuNames(attributeLayer, vector != nullptr, 0);
  else
    names.emplace_back(kPixelValue);
  fieldMenu->SetList(0, wuxTokenString, Tokens(names).c_str(), wuxEnd);
  layer->AddCallback(WObjectDestroyEvent::Code, LayerCB, EvImmediate, this, nullptr);
  RSTAbstract* table = layer->GetRST(0);
  SetRST(table);
  // Changes already pending in the layer's own table keep the copy's flag as it is; otherwise the
  // copy starts out unmodified.
  if (working && !(table && table->IsModified())) working->SetModifiedFlag(0);
  editor->SetLayer(layer, attributeLayer);
}

// Replaces both working copies with ones made from the given table. A default table yields only
// the default copy, another table a normal copy, and null an empty one. A vector layer also gets a
// copy of its default table, so both can be edited in one window.
void CRERepEditorPanel::SetRST(RSTAbstract* table) {
  for (RSTAbstract** copy : {&working, &workingDefault}) {
    if (!*copy) continue;
    editor->RemoveRST(*copy);
    // The editor's tree lets go of the copy's entries before it goes.
    editor->UpdateAll();
    DropWorking(*copy);
    *copy = nullptr;
  }
  auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer);
  if (IsDefaultTable(table)) {
    workingDefault = RSTMgr::NewDefaultRSTFrom(nullptr, "WorkingDefaultRST", static_cast<RSTDefault*>(table), nullptr,
                                               nullptr, nullptr);
  } else if (table) {
    working = RSTMgr::NewWorkingRSTCopy(1, table);
  } else {
    // The first argument is 0 only for a layer that is not a vector layer; without a layer it is
    // 1.
    working = RSTMgr::NewEmptyWorkingRST(layer && !vector ? 0 : 1, 0);
    if (working && layer) {
      char text[512];
      std::snprintf(text, sizeof text, NLSLookup("@DefaultRSTName_LayerMode:RST for %s"),
                    layer->GetDescription() ? layer->GetDescription() : "");
      working->SetName(text);
    } else if (working) {
      // Without a layer an empty table starts with one group.
      working->CreateGroup(NLSLookup("@DefaultGroup:Default Group"), -1, 1);
    }
  }
  if (vector && !workingDefault)
    if (auto* defaults = dynamic_cast<RSTDefault*>(vector->GetRST(8)))
      workingDefault = RSTMgr::NewDefaultRSTFrom(nullptr, "WorkingDefaultRST", defaults, nullptr, nullptr, nullptr);
  // A default table edited on its own takes its working copy back on
  // Apply; it is the table this window edits.
  if (IsDefaultTable(table) && !layer && table != linked) {
    ListenToTable(linked, 0);
    linked = table;
    ListenToTable(linked, 1);
  }
  if (workingDefault) {
    workingDefault->SetName("WorkingDefaultRST");
    // Cleared before the callback is added; from here on CopyCB sets it on a style change, and
    // ApplyDefaultRST does nothing until then.
    workingDefault->SetModifiedFlag(0);
    workingDefault->AddCallback(RSTModifiedStyleEvent::Code, CopyCB, EvUrgent, this, nullptr);
    editor->AddRST(workingDefault, 0);
  }
  if (working) {
    working->AddCallback(RSTRegeneratedEvent::Code, CopyCB, EvUrgent, this, nullptr);
    working->AddCallback(RSTModifiedStyleEvent::Code, CopyCB, EvUrgent, this, nullptr);
    if (layer) working->SetClassificationRST();
    // The original becomes the table Commit writes to. A null table clears it, and Commit then
    // creates one when there are edits to store.
    if (table != linked) {
      ListenToTable(linked, 0);
      linked = table;
      linkedMadeHere = 0;
      ListenToTable(linked, 1);
    }
    editor->AddRST(working, 0);
    if (generator) generator->SetTargetTable(working);
  }
}

// Creates each tab once. A window without a layer has no generator, so every use of it elsewhere
// checks for null.
void CRERepEditorPanel::CreateStyleTabs() {
  if (layer && !generator)
    generator = new CREGeneratingArea(moreTab, "CRERepStyleGeneratorA", layer, attributeLayer, working);
  if (generator) generator->AddCallback(WUXValueChangedEvent::Code, EditorCB, EvImmediate, this, generator);
  // Lies outside 0 to 5, so the style tab falls back to its filter 0.
  int primitive = 6;
  if (layer) {
    const int kind = layer->GetLayerKind(1);
    primitive = kind >= 0 && kind <= 5 ? kind : 6;
  }
  if (!styleEditor)
    styleEditor = new CREStyleEditorTab(moreTab, "CRERepStyleEditorA", "@RSTEditor-Edit:Edit Style", primitive,
                                        working ? working : workingDefault, -1);
}

// Each row names its own table, so selecting a default style points the tab at the default copy
// and not at the normal one.
void CRERepEditorPanel::ShowSelectionInStyleEditor() {
  CREStyleRow* row = editor->GetCurrentEntry();
  if (row && row->rst) {
    styleEditor->SetTable(row->rst);
    styleEditor->SetStyle(row->repCode);
  } else {
    styleEditor->SetStyle(-1);
  }
}

// Adds the frame to the preferred sizes. With a frame of 4 and an editor and style area of 560 by
// 300 each, the minimum is 568 wide, 308 high when folded and 616 when unfolded.
void CRERepEditorPanel::ComputeMinimumSize() {
  const int frame = FrameOf(window);
  gMinWidth = styleArea->GetXSize() + 2 * frame;
  gMinHeightHidden = editor->GetYSize() + 2 * frame;
  gMinHeightShown = styleArea->GetYSize() + 2 * frame + gMinHeightHidden;
}

// Hooks the window's events, pops it up and settles its size before announcing it. The window
// callbacks are added here and removed by Close, so each showing has one set.
void CRERepEditorPanel::Show(int flag) {
  for (int code : {int(WUXGeometryEvent::Code), int(WUXPopdownEvent::Code), int(WUXCloseRequestEvent::Code)})
    window->AddCallback(code, WindowCB, EvLow, this, nullptr);
  window->Popup(flag, static_cast<const WUXArray*>(nullptr));
  if (gWidth > 0 && gHeight > 0) {
    // Tells FitGeometry that this size is wanted, so that it lays out the contents without first
    // testing the minimum.
    resizing = 1;
    window->Resize(gWidth, gHeight);
  } else {
    FitGeometry();
    const int width = window->GetXSize();
    // Width to height of three to two: a width of 600 gives a height of 400. The FitGeometry call
    // that follows raises it if that is below the minimum.
    window->Resize(width, width * 2 / 3);
  }
  FitGeometry();
  // Works off the events the popup and the resizing have queued, so listeners hear of the popup
  // after the window has settled.
  while (WUXProcessEvent()) {
  }
  SendEvent(new WUXPopupEvent(this));
}

// Records the window's state, hides it and tells the listeners. It does not write edits back; that
// is Apply's work.
void CRERepEditorPanel::Close() {
  // Hiding the window can lead back here, and the flag stops that second pass.
  if (closing || !window) return;
  closing = 1;
  gAspectShown = IsStyleAreaShown();
  // A hidden window leaves the remembered size as it was.
  if (window->IsShowing()) {
    gWidth = window->GetXSize();
    gHeight = window->GetYSize();
  }
  // Removed before Popdown, whose event would otherwise call Close through WindowCB.
  window->RemoveCallback(-1, WindowCB, EvAny, this, nullptr);
  if (window->IsShowing()) window->Popdown();
  closing = 0;
  SendEvent(new WUXPopdownEvent(this));
}

// Enforces the minimum size and lays out the three areas from top to bottom. It returns 0 when the
// size has not changed since the last layout, which keeps repeated geometry events cheap, and 1
// after a layout.
int CRERepEditorPanel::FitGeometry() {
  const int shown = IsStyleAreaShown();
  const int minHeight = shown ? gMinHeightShown : gMinHeightHidden;
  for (;;) {
    const int width = window->GetXSize(), height = window->GetYSize();
    // Also ends the loop when the resize below has already caused a nested call that did the
    // layout and cleared the flag.
    if (!resizing && width == lastWidth && height == lastHeight) return 0;
    lastWidth = width;
    lastHeight = height;
    // A size requested by the code itself is taken as it is. Only a size from outside is tested
    // against the minimum.
    if (resizing || (width >= gMinWidth && height >= minHeight)) break;
    resizing = 1;
    window->Resize(std::max(width, gMinWidth), std::max(height, minHeight));
  }
  const int clientWidth = window->GetClientXSize(), clientHeight = window->GetClientYSize();
  // Called first for the row's height, which the editor's height depends on, and again below once
  // the row has its final width and the button on the right can be placed.
  LayoutFieldRow();
  int editorHeight = clientHeight - fieldArea->GetYSize();
  // With 700 client pixels, a row of 30, a style area of 300 and a frame of 4, the editor gets
  // 366. The style area then starts at 396 and ends 4 above the bottom.
  if (shown) editorHeight -= styleArea->GetYSize() + FrameOf(window);
  editor->Move(0, 0);
  editor->Resize(std::max(clientWidth, 1), std::max(editorHeight, 1));
  fieldArea->Move(0, editor->GetYSize());
  fieldArea->Resize(std::max(clientWidth, 1), fieldArea->GetYSize());
  LayoutFieldRow();
  styleArea->Move(0, fieldArea->GetWinYOff() + fieldArea->GetYSize());
  // Cleared only after the layout, so the next size the user chooses is tested against the minimum
  // again.
  resizing = 0;
  editor->UpdateTable(0, -1, -1, -1, -1);
  return 1;
}

// Centres the controls vertically in a row as high as the tallest of the three measured plus the
// gap. A tallest control of 26 gives a row of 30, and that control sits at 2. The menu and the
// advanced button follow the label, and the folding button keeps to the right edge.
void CRERepEditorPanel::LayoutFieldRow() {
  const int rowHeight = std::max({moreButton->GetYSize(), fieldMenu->GetYSize(), fieldLabel->GetYSize()}) + kSpacing;
  const int width = std::max(fieldArea->GetXSize(), moreButton->GetXSize());
  fieldArea->Resize(width, rowHeight);
  const int middle = rowHeight / 2;
  moreButton->Move(width - moreButton->GetXSize(), middle - moreButton->GetYSize() / 2);
  fieldLabel->Move(kSpacing, middle - fieldLabel->GetYSize() / 2);
  const int menuX = fieldLabel->GetWinXOff() + fieldLabel->GetXSize() + 2 * kSpacing;
  fieldMenu->Move(menuX, middle - fieldMenu->GetYSize() / 2);
  advancedButton->Move(menuX + fieldMenu->GetXSize() + kSpacing, middle - advancedButton->GetYSize() / 2);
}

// Folds or unfolds the style area and changes the window's height by that area's height, so the
// list above keeps its size. With an area of 300, a window 700 high becomes 400 and then 700
// again.
void CRERepEditorPanel::ToggleMore() {
  ShowSelectionInStyleEditor();
  if (IsStyleAreaShown()) {
    moreButton->SetText(kMore, 0);
    // Changed before the resize, because FitGeometry reads the visibility to choose the minimum
    // and the layout.
    styleArea->SetVisible(0);
    resizing = 1;
    window->Resize(lastWidth, lastHeight - styleArea->GetYSize());
  } else {
    moreButton->SetText(kLess, 0);
    styleArea->SetVisible(1);
    lastWidth = window->GetXSize();
    lastHeight = window->GetYSize();
    resizing = 1;
    window->Resize(lastWidth, lastHeight + styleArea->GetYSize());
  }
  FitGeometry();
}

// Hands the chosen field to the working table, the editor and the generator, which must agree on
// it. The layer gets it only in ApplySpecialFields.
void CRERepEditorPanel::FieldSelected() {
  const char* text = fieldMenu->GetText();
  repCodeField = text ? text : "";
  if (auto* table = dynamic_cast<RST*>(working)) table->SetClassificationSource(repCodeField.c_str());
  editor->SetField(repCodeField.c_str(), 1);
  if (generator) generator->SetField(repCodeField.c_str());
}

// Takes the three names from the advanced dialog; null becomes empty. Only the first has a menu in
// this window, the other two simply wait for Apply.
void CRERepEditorPanel::SetSpecialFields(const char* repCode, const char* text, const char* angle) {
  repCodeField = repCode ? repCode : "";
  textField = text ? text : "";
  angleField = angle ? angle : "";
  fieldMenu->SetText(repCodeField.c_str(), 1);
}

void CRERepEditorPanel::Apply() {
  ApplySpecialFields();
  ApplyDefaultRST();
  Commit();
}

// Writes the chosen fields to the layer, whether or not a table was modified. For a thematic layer
// only the class field exists.
void CRERepEditorPanel::ApplySpecialFields() {
  if (auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer)) {
    const std::string* fields[3] = {&repCodeField, &textField, &angleField};
    const int kinds[3] = {0, 2, 4};
    for (int i = 0; i < 3; ++i)
      vector->SetSpecialField(kinds[i], IsNoneText(*fields[i]) ? nullptr : fields[i]->c_str(), 1);
  } else if (auto* thematic = dynamic_cast<TYRNMapThematicLayer*>(layer)) {
    // The pixel value is a menu entry and no real field, so it is passed on as null just like
    // none.
    const int none = IsNoneText(repCodeField) || repCodeField == kPixelValue;
    thematic->SetClassField(none ? nullptr : repCodeField.c_str(), 1);
    thematic->SetDisplayable(1);
    thematic->SetWritable(1);
  }
}

// Merges the default copy into the layer's default table, or into the table the window was opened
// on when there is no layer. Clearing the flag makes a second Apply without new edits do nothing.
void CRERepEditorPanel::ApplyDefaultRST() {
  if (!workingDefault || !workingDefault->IsModified()) return;
  if (layer) {
    MergeRST(layer->GetRST(8), workingDefault, 1);
  } else if (IsDefaultTable(linked)) {
    MergeRST(linked, workingDefault, 1);
  }
  workingDefault->SetModifiedFlag(0);
}

// Needed before a layer takes styles from a table: a vector layer may hold a filled direct table,
// which has to be cleared first. Other layers and an empty direct table need nothing.
void CRERepEditorPanel::PrepareLayerForTable() {
  auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer);
  RST* direct = vector ? vector->GetDirectRST() : nullptr;
  if (!direct || direct->IsEmpty()) return;
  // The question and the clearing are the style commands' own.
  SetLayerRST(vector, dynamic_cast<RST*>(vector->GetRST(0)), 1, 0);
}

// Null detaches the layer's table. A vector layer accepts only an RST, so another kind of table
// also arrives there as null.
void CRERepEditorPanel::SetLayerTable(RSTAbstract* table) {
  if (auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer))
    vector->SetRST(dynamic_cast<RST*>(table));
  else if (auto* thematic = dynamic_cast<TYRNMapThematicLayer*>(layer))
    thematic->SetRST(table);
}

// Writes the working copy back, by one of three routes: removing a table the editor made and the
// user emptied, switching the layer to a newly chosen table, or merging into the linked one. The
// first two return early.
void CRERepEditorPanel::Commit() {
  // Remembered before a table may be created below, since a new table is announced as a whole and
  // not style by style.
  const int hadLinked = linked != nullptr;
  if (layer && working && working->IsEmpty() && linkedMadeHere && dynamic_cast<RSTIndirect*>(linked)) {
    // A table this editor made for the layer and the user emptied again
    // leaves the layer as it was before.
    SetLayerTable(nullptr);
    // Stops listening first, otherwise destroying the table would close the window through
    // LinkedGoneCB.
    ListenToTable(linked, 0);
    linked->DestroyNow();
    linked = nullptr;
    linkedMadeHere = 0;
    return;
  }
  // No table is linked and none was chosen, but there are edits, so the layer gets a table of its
  // own to receive them. Without edits none is created.
  if (layer && !linked && !pending && working && working->IsModified()) {
    LinkNewRST(layer, 0);
    linked = layer->GetRST(0);
    linkedMadeHere = linked != nullptr;
    ListenToTable(linked, 1);
  }
  if (layer && pending) {
    PrepareLayerForTable();
    // Edits made since the choice go into the chosen table; if there were none, the merge returns
    // at once.
    MergeRST(pending, working, 1);
    if (saveRequested && linked) {
      // The former table still lacks the edits the user agreed to save. They are in the kept copy
      // and are merged in before saving.
      MergeRST(linked, kept, 1);
      if (!saveFileName.empty())
        linked->Save(saveFileName.c_str(), 0);
      else
        SaveRST(window, linked);
    }
    DropWorking(kept);
    kept = nullptr;
    saveFileName.clear();
    saveRequested = 0;
    SetLayerTable(pending);
    ListenToTable(linked, 0);
    // The replaced table of a thematic layer is destroyed here, after the layer has been given the
    // new one.
    if (dynamic_cast<TYRNMapThematicLayer*>(layer) && linked && linked != pending) linked->DestroyNow();
    linked = pending;
    linkedMadeHere = 0;
    ListenToTable(linked, 1);
    pending->SetUserVisible(1);
    pending = nullptr;
    regenerated = 0;
    if (working) working->SetModifiedFlag(0);
    return;
  }
  // A regenerated table is emptied and filled again, so that old entries are not matched against
  // unrelated new ones.
  if (regenerated && linked) linked->ClearREPStyleList();
  if (working && working->IsModified()) {
    if (layer) {
      PrepareLayerForTable();
      if (linked) linked->SetClassificationRST();
    }
    // Single events are sent only when an existing table is edited. A new or regenerated one is
    // merged silently and announced once by the event below.
    MergeRST(linked, working, hadLinked && !regenerated);
    working->SetModifiedFlag(0);
  }
  if ((!hadLinked || regenerated) && linked) linked->SendEvent(new RSTRegeneratedEvent(linked));
  regenerated = 0;
}

// Brings the target in line with the source, part by part. It does nothing for a null table or an
// unmodified source, so callers need not check. The events argument reaches only the groups and
// styles; the other parts have no such choice.
void CRERepEditorPanel::MergeRST(RSTAbstract* target, RSTAbstract* source, int events) {
  if (!target || !source || !source->IsModified()) return;
  target->SetName(source->GetName());
  CopyClassification(target, source);
  MergeGroups(target, source, events);
  MergeSymbolFiles(target, source);
  MergeStyles(target, source, events);
}

// Puts a new working copy in place of the current one and leaves the layer alone until Commit. A
// fresh table means unlinking: nothing is linked or pending afterwards. Otherwise the table
// becomes pending, and choosing the table already linked cancels an earlier choice.
void CRERepEditorPanel::SwitchRST(RSTAbstract* table, int fresh) {
  if (!table || table == working) return;
  if (fresh) {
    pending = nullptr;
    ListenToTable(linked, 0);
    linked = nullptr;
    linkedMadeHere = 0;
  } else {
    pending = table == linked ? nullptr : table;
  }
  RSTAbstract* former = working;
  working = RSTMgr::NewWorkingRSTCopy(1, table);
  if (working) {
    working->AddCallback(RSTModifiedStyleEvent::Code, CopyCB, EvUrgent, this, nullptr);
    working->AddCallback(RSTRegeneratedEvent::Code, CopyCB, EvUrgent, this, nullptr);
    workingFresh = fresh;
    // Choosing a table is no edit. Commit acts on the pending pointer, and this flag tells it
    // whether styles have to be merged too.
    working->SetModifiedFlag(0);
    editor->AddRST(working, 1);
  }
  if (former) {
    // The editor's tree is built on the new copy before the former goes.
    editor->RemoveRST(former);
    editor->UpdateAll();
    // The tab must let go of the former copy before it is destroyed, and gets the new one at the
    // end.
    styleEditor->SetTable(nullptr);
    former->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    // The former copy holds the edits the user wants saved. It is put aside for Commit instead of
    // being destroyed, and replaces any copy put aside earlier.
    if (saveRequested) {
      DropWorking(kept);
      kept = former;
    } else {
      former->DestroyNow();
    }
  }
  if (!working) return;
  if (generator) generator->SetTargetTable(working);
  styleEditor->SetTable(working);
}

// Replaces the table by an empty one. A linked table without a file is detached from the layer and
// destroyed at once, not on Apply; one that belongs to a file is only let go.
void CRERepEditorPanel::Unlink() {
  auto* file = dynamic_cast<RST*>(linked);
  if (layer && linked && (!file || file->GetFileId() == -1)) {
    SetLayerTable(nullptr);
    ListenToTable(linked, 0);
    linked->DestroyNow();
    linked = nullptr;
    linkedMadeHere = 0;
  }
  const int vector = !layer || dynamic_cast<TYRNMapVectorLayer*>(layer) != nullptr;
  RSTIndirect* fresh = RSTMgr::GetIndirectRST(vector, nullptr, 0);
  SwitchRST(fresh, 1);
  // The working copy holds what the user sees; the shared empty table is
  // not the layer's until a commit links one.
  if (fresh) fresh->DestroyNow();
}

// Applies first, because the edits are still in the working copy and it is the linked table that
// is saved. A table that cannot be modified is saved under another name.
void CRERepEditorPanel::Save() {
  Apply();
  RSTAbstract* table = linked ? linked : working;
  if (!table) return;
  if (table->CanBeModified())
    SaveRST(window, table);
  else
    SaveRSTAs(window, table);
}

void CRERepEditorPanel::LinkChosen(RSTAbstract* chosen) {
  if (!chosen) return;
  // Asks only when there is a linked table and edits that would be lost to it.
  if (linked && working && working->IsModified()) {
    char text[1024];
    std::snprintf(text, sizeof text,
                  NLSLookup("@UnlinkRSTNotSavedMessage:The RST < %s > is modified.\nDo you want to save it before "
                            "unlinking it \nfrom your layer?"),
                  NLSLookup(linked->GetName()));
    WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
    // Answer 1 is Yes. Without a display nobody can be asked, and the edits are kept for saving.
    const int answer = display ? SVLAskQuestion(new YXTCustomDialog(display, "UnlinkRSTNotSaved", "@@Warning", 1, 2,
                                                                    text, "@@Yes|@@No", 0, nullptr))
                               : 1;
    // Nothing is saved yet. The flag makes SwitchRST put the edited copy aside, and Commit merges
    // and saves it on OK or Apply.
    if (answer == 1) saveRequested = 1;
  }
  SwitchRST(chosen, 0);
}

void CRERepEditorPanel::OpenLinkDialog() {
  // One dialog at a time. DialogCB clears the pointer when the dialog ends, which allows it to be
  // opened again.
  if (linkDialog) return;
  auto* dialog = new CRELinkRSTPanel(window, layer);
  linkDialog = dialog;
  dialog->AddCallback(PANApplyEvent::Code, DialogCB, EvUrgent, this, dialog);
  dialog->AddCallback(PANTerminateEvent::Code, DialogCB, EvNormal, this, dialog);
  dialog->AddCallback(WUXPopdownEvent::Code, DialogCB, EvLow, this, dialog);
  dialog->Popup();
}

void CRERepEditorPanel::OpenAdvancedDialog() {
  if (advancedDialog) return;
  // Starts from the fields as set in this window, which may not have been applied to the layer
  // yet.
  auto* dialog = new AdvancedFieldSetupPanel(window, layer, GetREPCodeField(), GetTextField(), GetAngleField());
  advancedDialog = dialog;
  dialog->AddCallback(PANApplyEvent::Code, DialogCB, EvUrgent, this, dialog);
  dialog->AddCallback(PANTerminateEvent::Code, DialogCB, EvNormal, this, dialog);
  dialog->AddCallback(WUXPopdownEvent::Code, DialogCB, EvLow, this, dialog);
  dialog->Popup();
}

// ---- callbacks ----

void CRERepEditorPanel::WindowCB(XOMEvent* event) {
  auto* panel = static_cast<CRERepEditorPanel*>(event->GetTarget());
  if (event->GetCode() == WUXGeometryEvent::Code)
    panel->FitGeometry();
  else
    panel->Close();
}

void CRERepEditorPanel::ButtonCB(XOMEvent* event) {
  auto* panel = static_cast<CRERepEditorPanel*>(event->GetTarget());
  switch (static_cast<Button>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kOk:
      panel->Apply();
      panel->Close();
      break;
    // The working copies are not merged, so edits not yet applied are dropped with the panel.
    case kCancel:
      panel->Close();
      break;
    case kApply:
      panel->Apply();
      break;
    case kHelp:
      YXTShowHelp("Vezide_Rozezi|Representation_Editor");
      break;
    case kAdvanced:
      panel->OpenAdvancedDialog();
      break;
    case kMoreButton:
      panel->ToggleMore();
      break;
  }
}

// Tells the senders apart by the user data given at registration. The field menu, the style tab
// and the generator pass themselves, while the editor's own events carry null and are sorted by
// their code.
void CRERepEditorPanel::EditorCB(XOMEvent* event) {
  auto* panel = static_cast<CRERepEditorPanel*>(event->GetTarget());
  const int code = event->GetCode();
  if (event->GetUserData() == panel->fieldMenu) {
    panel->FieldSelected();
  } else if (event->GetUserData() == panel->styleEditor) {
    // Without the null check a window with no generator would take the editor's events, whose user
    // data is also null, for the generator's.
    panel->editor->UpdateTable(1, -1, -1, -1, -1);
  } else if (panel->generator && event->GetUserData() == panel->generator) {
    // Generating can replace rows, so the list is rebuilt before the selection is read from it.
    panel->editor->UpdateAll();
    panel->ShowSelectionInStyleEditor();
  } else if (code == WUXSelectEvent::Code) {
    panel->ShowSelectionInStyleEditor();
  } else if (code == CRELinkRSTRequestedEvent::Code) {
    panel->OpenLinkDialog();
  } else if (code == CREUnlinkRSTRequestedEvent::Code) {
    panel->Unlink();
  } else if (code == CRESaveRSTRequestedEvent::Code) {
    panel->Save();
  }
}

// Listens to the working copies. A style change marks the copy it came from as modified, and a
// regeneration is remembered, so that Commit refills the linked table instead of matching entry by
// entry.
void CRERepEditorPanel::CopyCB(XOMEvent* event) {
  auto* panel = static_cast<CRERepEditorPanel*>(event->GetTarget());
  auto* table = dynamic_cast<RSTAbstract*>(event->GetSource());
  if (event->GetCode() == RSTRegeneratedEvent::Code) {
    panel->regenerated = 1;
    return;
  }
  if (table) table->SetModifiedFlag(1);
}

// The linked table is going away by other hands. The pointer is cleared before closing, so that
// neither Close nor the destructor touches the table again.
void CRERepEditorPanel::LinkedGoneCB(XOMEvent* event) {
  auto* panel = static_cast<CRERepEditorPanel*>(event->GetTarget());
  if (panel->linked) panel->linked->RemoveCallback(-1, nullptr, EvAny, panel, nullptr);
  panel->linked = nullptr;
  panel->Close();
}

void CRERepEditorPanel::LayerCB(XOMEvent* event) {
  auto* panel = static_cast<CRERepEditorPanel*>(event->GetTarget());
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    panel->layer->RemoveCallback(-1, nullptr, EvAny, panel, nullptr);
    // Cleared before the panel is destroyed, because the destructor would otherwise call into the
    // dying layer. The panel no longer exists after the next line, hence the return.
    panel->layer = nullptr;
    panel->DestroyNow();
    return;
  }
  // Shapes were added, changed or removed, so the rows and the generator's statistics no longer
  // match the layer.
  panel->editor->UpdateAll();
  if (panel->generator) panel->generator->InvalidateStatistics();
}

// Serves both dialogs and tells them apart by the user data. Apply takes over the choice and
// leaves the dialog open; the end of the dialog releases it.
void CRERepEditorPanel::DialogCB(XOMEvent* event) {
  auto* panel = static_cast<CRERepEditorPanel*>(event->GetTarget());
  auto* dialog = static_cast<TYRNObject*>(event->GetUserData());
  const int isLink = dialog == panel->linkDialog;
  if (event->GetCode() == PANApplyEvent::Code) {
    if (isLink) {
      panel->LinkChosen(static_cast<CRELinkRSTPanel*>(dialog)->GetSelectedRST());
    } else {
      auto* advanced = static_cast<AdvancedFieldSetupPanel*>(dialog);
      char* texts[3] = {advanced->GetREPCodeField(), advanced->GetTextField(), advanced->GetAngleField()};
      panel->SetSpecialFields(texts[0], texts[1], texts[2]);
      // The getters hand over allocated strings. SetSpecialFields has copied them by now, so they
      // are freed here.
      for (char* text : texts) std::free(text);
    }
    return;
  }
  // A dialog may send both a terminate and a popdown event. Unhooking at the first one keeps the
  // second from releasing it again.
  dialog->RemoveCallback(-1, nullptr, EvAny, panel, nullptr);
  if (isLink) {
    panel->linkDialog = nullptr;
    dialog->DestroyNow();
  } else {
    panel->advancedDialog = nullptr;
    dialog->Destroy();
  }
}
