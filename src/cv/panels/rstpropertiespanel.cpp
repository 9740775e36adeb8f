// The style-table properties panel (name, units, file facts, Apply of the name) and the units dialog that converts
// the table between paper and ground at a chosen scale.
#include "cv/panels/rstpropertiespanel.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "base/low/diskfile.h"
#include "base/low/nls.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/events.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/panels/propertypages.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/resources.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// Shows one style table on a General page and lets a second window change its units. A popup
// reaches Refresh through Update, which fills the fields from the table and from the file the
// project knows it by; Apply writes back the name only. Modify opens the units panel, whose Apply
// reads the target units and scale from its menus, converts the table when it changes between
// paper and ground, and then stores the units. Both panels hold the table by plain pointer and
// listen for its destruction, so each must drop its callbacks and clear the pointer before it
// goes.
const char kHelpTopic[] = "Vezide_Rozezi|RST_Properties_Panel";
// ParseUnitText takes these texts apart again: a word, a blank, and the unit in brackets. A new
// entry or a translation has to keep that shape, and the constructor relies on each kind's first
// unit coming first.
const char kToUnits[] =
    "@RSTPropOptPapermm:Paper (mm)|@RSTPropOptPaperm:Paper (m)|@RSTPropOptPaperft:Paper (ft)|@RSTPropOptPaperIn:Paper "
    "(In)|@RSTPropOptGroundmm:Ground (mm)|@RSTPropOptGroundm:Ground (m)|@RSTPropOptGroundft:Ground "
    "(ft)|@RSTPropOptGroundIn:Ground (In)";
// ChosenScale reads the number after the colon; the last entry has none and sends it to the text
// field instead.
const char kScales[] = "1:20000|1:50000|1:100000|1:1000000|@@Custom";
const double kDefaultScale = 20000.0;

// The first n characters of both, ignoring case; a shorter text never matches.
bool StartsAlike(const std::string& text, const char* key, size_t n) {
  const char* wanted = NLSLookup(key);
  // The lengths are tested first so that a short text cannot match by ending early. Only n
  // characters count: "mm)" matches "mm" with n of 2, bracket and all.
  return text.size() >= n && std::strlen(wanted) >= n && strncasecmp(text.c_str(), wanted, n) == 0;
}

}  // namespace

// ------------------------------------------------------------ properties

RSTPropertiesPanel::RSTPropertiesPanel(RSTAbstract* rst, WUXParent* parent, const char* title)
    : PropertiesPanel(parent, title, 0, kHelpTopic, 1), styleTable(rst) {
  mcRegisterTYRNClass("RSTPropertiesPanel", "PropertiesPanel", nullptr);
  // The table may be destroyed while the panel is open; this callback is what keeps styleTable
  // from pointing at it afterwards.
  if (rst) rst->AddCallback(WObjectDestroyEvent::Code, TableGoneCB, EvImmediate, this, nullptr);
}

RSTPropertiesPanel::~RSTPropertiesPanel() {
  // Removes the panel's callbacks by target alone, whatever their event or function. After
  // DestroyRespond the pointer is null and this does nothing.
  if (styleTable) styleTable->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  CloseUnitsPanel();
}

void RSTPropertiesPanel::DestroyRespond() {
  if (styleTable) styleTable->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  styleTable = nullptr;
  CloseUnitsPanel();
  // Refresh and Apply test nameField before they touch the page, so clearing it switches both off
  // once the elements are gone.
  nameField = nullptr;
  fileNameLabel = dateLabel = unitsLabel = nullptr;
  PropertiesPanel::DestroyRespond();
}

void RSTPropertiesPanel::TableGoneCB(XOMEvent* event) {
  auto* panel = static_cast<RSTPropertiesPanel*>(event->GetTarget());
  // The pointer cannot be null here: wherever it is cleared, the callback is removed first.
  panel->styleTable->RemoveCallback(-1, nullptr, EvAny, panel, nullptr);
  panel->styleTable = nullptr;
  // The units panel holds the same table, so it is closed along with this one. With styleTable
  // already null, the teardown started by Destroy no longer reaches for the table.
  panel->CloseUnitsPanel();
  panel->Destroy();
}

void RSTPropertiesPanel::BuildPages() {
  // Without tabs or a table no page is made and nameField stays null, which Refresh and Apply take
  // as nothing to do.
  if (!GetTabs() || !styleTable) return;
  auto* page = new WUXArea(GetTabs(), "GeneralA", wuxText, "@@General", wuxEnd);
  AddHelpTopic("RSTPropertiesPanel", "@@General", kHelpTopic);
  auto* generic = new WUXArea(page, "GenericA", wuxTitle, "@@Generic", wuxFrame, 1, wuxEnd);
  auto* descLabel = new WUXLabel(generic, "DescriptionL", wuxText, "@@Description", wuxEnd);
  nameField = new WUXTextField(generic, "DescriptionTF", wuxWidthInChars, 30, wuxRightStretch, 1, wuxEnd);
  nameField->Place(wuxLeftAttach, descLabel);
  auto* unitsTitle = new WUXLabel(generic, "UnitsL", wuxText, "@UnitsL:Units:", wuxEnd);
  unitsTitle->Place(wuxTopAttach, descLabel);
  unitsLabel = new WUXLabel(generic, "UnitsL", wuxText, "", wuxWidthInChars, 10, wuxEnd);
  unitsLabel->Place(wuxTopAttach, nameField, wuxLeftAttach, unitsTitle);
  auto* modify = new WUXButton(generic, "ModifyB", wuxText, "@Modify_SuspensionPoints:Modify ...", wuxCallbackCode,
                               WUXSelectEvent::Code, wuxCallbackFunction, ModifyCB, wuxCallbackTarget, this, wuxEnd);
  modify->Place(wuxTopAttach, nameField, wuxLeftAttach, unitsLabel);
  const PANFileInfoLabels info = PANBuildFileInfoArea(page, "RSTPropGeneralFileInfoA", generic, "MAPPropGeneralCreateL",
                                                      "@DateLastMod:Date last modified");
  fileNameLabel = info.name;
  dateLabel = info.date;
}

void RSTPropertiesPanel::Update(XOMEvent* event) {
  // Shown again at each popup only: the user may be typing a name.
  if (!event) Refresh(1);
}

void RSTPropertiesPanel::Refresh(int withName) {
  // nameField stands for all the page's elements: BuildPages makes them together and
  // DestroyRespond clears them together, so the labels below need no test of their own.
  if (!styleTable || !nameField) return;
  // With 0 passed, the name and the units text stay as they are and only the file facts are
  // renewed.
  if (withName) {
    nameField->SetText(styleTable->GetName() ? styleTable->GetName() : "", 0);
    const REPUnits_t units = styleTable->GetRstUnit();
    // Any value but 2, 3 or 4 reads as millimetres, and any type but 2 as paper: type 2 with value
    // 3 shows "Ground (ft)", type 1 with value 1 "Paper (mm)".
    const char* unit = units.value == 2 ? " (m)" : units.value == 3 ? " (ft)" : units.value == 4 ? " (in)" : " (mm)";
    unitsLabel->SetText((std::string(NLSLookup(units.type == 2 ? "@@Ground" : "@@Paper")) + unit).c_str(), 0);
  }
  auto* rst = dynamic_cast<RST*>(styleTable);
  // A table that is not an RST has no file id and is treated like one with id -1: both rows read
  // "N/A".
  const int fileId = rst ? rst->GetFileId() : -1;
  if (fileId == -1) {
    fileNameLabel->SetText("@NA:N/A", 0);
    dateLabel->SetText("@NA:N/A", 0);
    return;
  }
  FMFileManager* files = GetProjectFileManager();
  FMGDBFile* entry = files ? files->FindById(fileId) : nullptr;
  struct stat status {};
  // A file the manager does not know, or whose status cannot be read, leaves both labels with
  // their earlier text.
  if (!entry || !entry->GetPath() || !DKStat(entry->GetPath(), &status)) return;
  char* shown = entry->GetDisplayName();
  fileNameLabel->SetText(shown ? shown : entry->GetPath(), 0);
  // The display name is handed over to the caller, which frees it once the label has been set;
  // when it is null the path is shown instead.
  std::free(shown);
  dateLabel->SetText(PANFileTimeText(status.st_mtime).c_str(), 0);
}

void RSTPropertiesPanel::Apply() {
  if (!styleTable || !nameField) return;
  const char* name = nameField->GetText();
  // An empty field does not clear the name; the table keeps the one it has.
  if (name && *name) styleTable->SetName(name);
  PropertiesPanel::Apply();
}

void RSTPropertiesPanel::ModifyCB(XOMEvent* event) {
  static_cast<RSTPropertiesPanel*>(event->GetTarget())->OpenUnitsPanel();
}

void RSTPropertiesPanel::OpenUnitsPanel() {
  if (!styleTable) return;
  // One units panel at a time: a second press of Modify brings the open one up again.
  if (unitsPanel) {
    unitsPanel->Popup();
    return;
  }
  unitsPanel = new RSTUnitsPanel(GetWindow(), "Modify", styleTable);
  // Closing by popdown and ending by termination share one handler, so unitsPanel is cleared
  // whichever comes first.
  unitsPanel->AddCallback(WUXPopdownEvent::Code, UnitsPanelGoneCB, EvImmediate, this, nullptr);
  unitsPanel->AddCallback(PANTerminateEvent::Code, UnitsPanelGoneCB, EvImmediate, this, nullptr);
  unitsPanel->Popup();
}

void RSTPropertiesPanel::UnitsPanelGoneCB(XOMEvent* event) {
  auto* panel = static_cast<RSTPropertiesPanel*>(event->GetTarget());
  // Ignores an event from a panel that is no longer the current one, such as one CloseUnitsPanel
  // has already let go.
  if (panel->unitsPanel != event->GetSource()) return;
  panel->CloseUnitsPanel();
}

void RSTPropertiesPanel::CloseUnitsPanel() {
  RSTUnitsPanel* units = unitsPanel;
  // Cleared before the panel is torn down, so that anything this sets off finds no units panel and
  // cannot close it twice.
  unitsPanel = nullptr;
  if (!units) return;
  units->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // Often from one of its own buttons: it goes once that has returned.
  units->Destroy();
}

// ------------------------------------------------------------ units dialog

RSTUnitsPanel::RSTUnitsPanel(WUXParent* parent, const char* name, RSTAbstract* rst)
    : Panel(parent, 0), styleTable(rst) {
  // The dialog watches the table itself as well, so it works without relying on the properties
  // panel to tell it.
  if (rst) rst->AddCallback(WObjectDestroyEvent::Code, TableGoneCB, EvImmediate, this, nullptr);
  pWindow = new WUXWindow(parent, name ? name : "Modify", wuxTitle, "@@Modify", wuxEnd);
  pWindow->AddActionButton("PropOkB", wuxText, "@@OK", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, OkCB,
                           wuxCallbackTarget, this, wuxEnd);
  pWindow->AddActionButton("PropCancelB", wuxText, "@@Cancel", wuxCallbackCode, WUXSelectEvent::Code,
                           wuxCallbackFunction, CancelCB, wuxCallbackTarget, this, wuxEnd);
  pWindow->AddActionButton("PropHelpB", wuxText, "@@Help", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                           HelpCB, wuxCallbackTarget, this, wuxEnd);
  auto* area = new WUXArea(pWindow, "ModifyA", wuxTitle, "@RSTModifyUnitTitle:Modify Units", wuxFrame, 1, wuxEnd);
  static const char* const kLines[][2] = {
      {"ModifyUnits1", "@ModifyUnits1:You are about to modify the units used for your"},
      {"ModifyUnits2", "@ModifyUnits2:Representation Style Table. This process could take"},
      {"ModifyUnits3", "@ModifiyUnits3:a few minutes and may affect your map's"},
      {"ModifyUnits4", "@ModifyUnits4:representation if you do not select the proper scale."}};
  // Each line hangs below the one before; the first has nothing above it. After the loop the
  // pointer holds the last line, under which the rows are placed.
  WUXElement* above = nullptr;
  for (const auto& line : kLines) {
    auto* label = new WUXLabel(area, line[0], wuxText, line[1], wuxEnd);
    if (above) label->Place(wuxTopAttach, above);
    above = label;
  }
  auto* rows = new WUXArea(area, "ModifyRowsA", wuxEnd);
  rows->Place(wuxTopAttach, above);
  auto* fromTitle = new WUXLabel(rows, "ModifyUnits5", wuxText, "@@From", wuxEnd);
  fromLabel = new WUXLabel(rows, "FromTB", wuxText, "", wuxRightStretch, 1, wuxEnd);
  auto* toTitle = new WUXLabel(rows, "ModifyUnits6", wuxText, "@@To", wuxEnd);
  toMenu = new WUXOptionMenu(rows, "RSTPropOptMenuOP", wuxTokenString, kToUnits, wuxEnd);
  PANArrangeColumns(2, {fromTitle, fromLabel, toTitle, toMenu});
  scaleMenu = new WUXOptionMenu(area, "OptMenu2OP", wuxTokenString, kScales, wuxEnd);
  scaleMenu->Place(wuxTopAttach, rows);
  auto* scaleLabel = new WUXLabel(area, "ScaleLabelLL", wuxText, "@ScaleLabelL:Scale 1:", wuxEnd);
  scaleLabel->Place(wuxTopAttach, scaleMenu);
  scaleField = new WUXTextField(area, "ScaleTF", wuxText, "", wuxRightStretch, 1, wuxEnd);
  scaleField->Place(wuxTopAttach, scaleMenu, wuxLeftAttach, scaleLabel);
  // Typing is locked until ScaleChosenCB sees the "Custom" entry picked.
  scaleField->SetSensitive(0);
  scaleMenu->AddCallback(WUXValueChangedEvent::Code, ScaleChosenCB, EvImmediate, this, nullptr);
  // The window is shown before the table is looked at, so a dialog without a table still appears,
  // with an empty "From" text.
  Popup();
  if (!styleTable) return;
  const REPUnits_t units = styleTable->GetRstUnit();
  const char* unit = units.value == 2 ? "@@m" : units.value == 3 ? "@@ft" : units.value == 4 ? "@@in" : "@@mm";
  const std::string from =
      std::string(NLSLookup(units.type == 2 ? "@@Ground" : "@@Paper")) + " (" + NLSLookup(unit) + ")";
  fromLabel->SetText(from.c_str(), 0);
  // The other kind, in its first unit, is offered first.
  const char* other = NLSLookup(units.type == 2 ? "@@Paper" : "@@Ground");
  // For a paper table the first entry starting with "Ground" is number 4, "Ground (mm)"; for a
  // ground table it is number 0, "Paper (mm)". The comparison uses looked-up words, as the menu
  // shows them.
  for (int i = 0; i < toMenu->GetNumChildren(); ++i) {
    const char* entry = toMenu->GetChildren()[i]->GetText();
    if (entry && strncasecmp(entry, other, std::strlen(other)) == 0) {
      toMenu->SetSelection(i, 0, 0);
      break;
    }
  }
}

RSTUnitsPanel::~RSTUnitsPanel() {
  ForgetTable();
  // Taken before ForgetWindow, because the window still has to be destroyed after the panel has
  // let go of it.
  WUXWindow* window = pWindow;
  ForgetWindow();
  if (window) window->DestroyNow();
}

void RSTUnitsPanel::DestroyRespond() {
  ForgetTable();
  WUXWindow* window = pWindow;
  ForgetWindow();
  fromLabel = nullptr;
  // Apply and ChosenScale test these menus, so a late call finds null rather than an element that
  // is gone.
  toMenu = scaleMenu = nullptr;
  scaleField = nullptr;
  if (window) window->Destroy();
  Panel::DestroyRespond();
}

// May be called any number of times: the table going, DestroyRespond and the destructor all come
// here, and after the first call there is nothing left to remove.
void RSTUnitsPanel::ForgetTable() {
  if (styleTable) styleTable->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  styleTable = nullptr;
}

void RSTUnitsPanel::TableGoneCB(XOMEvent* event) { static_cast<RSTUnitsPanel*>(event->GetTarget())->ForgetTable(); }

void RSTUnitsPanel::ScaleChosenCB(XOMEvent* event) {
  auto* panel = static_cast<RSTUnitsPanel*>(event->GetTarget());
  const char* chosen = panel->scaleMenu->GetText();
  // The menu's text is compared with the looked-up word, so the test also holds in a translated
  // menu.
  panel->scaleField->SetSensitive(chosen && strcasecmp(chosen, NLSLookup("@@Custom")) == 0);
}

void RSTUnitsPanel::HelpCB(XOMEvent*) { WUXHelpSetTopic("Vezide_Rozezi|Changing_RST_Units", nullptr); }

void RSTUnitsPanel::OkCB(XOMEvent* event) { static_cast<RSTUnitsPanel*>(event->GetTarget())->Ok(); }

void RSTUnitsPanel::CancelCB(XOMEvent* event) {
  auto* panel = static_cast<RSTUnitsPanel*>(event->GetTarget());
  // The properties panel listens for this popdown and answers by destroying the dialog, so nothing
  // of the panel is used after the call.
  panel->Popdown();
}

// Splits a menu text into kind (1 paper, 2 ground) and unit (1 mm, 2 m, 3 ft, 4 in). "Ground (ft)"
// is cut at the blank: "Ground" gives kind 2, and "ft)" gives unit 3. Any first word other than
// the one for paper counts as ground, so a null text gives kind 2 and unit 1.
void RSTUnitsPanel::ParseUnitText(const char* text, int* kind, int* unit) {
  const std::string all(text ? text : "");
  const size_t cut = all.find_first_of(" (");
  const std::string first = all.substr(0, cut);
  *kind = strcasecmp(first.c_str(), NLSLookup("@@Paper")) == 0 ? 1 : 2;
  std::string rest = cut == std::string::npos ? "" : all.substr(cut);
  // Strips the blank and bracket before the unit. If nothing else is left the text becomes empty,
  // matches no unit, and ends as millimetres.
  rest.erase(0, rest.find_first_not_of(" ("));
  // Has to be tested before metres: "mm)" also begins with "m" and would otherwise be taken for
  // unit 2.
  if (StartsAlike(rest, "@@mm", 2))
    *unit = 1;
  else if (StartsAlike(rest, "@@m", 1))
    *unit = 2;
  else if (StartsAlike(rest, "@@ft", 2))
    *unit = 3;
  else if (StartsAlike(rest, "@@In", 2))
    *unit = 4;
  else
    *unit = 1;
}

double RSTUnitsPanel::ChosenScale() const {
  const char* chosen = scaleMenu ? scaleMenu->GetText() : nullptr;
  if (!chosen) return kDefaultScale;
  if (strcasecmp(chosen, NLSLookup("@@Custom")) == 0) {
    // The field holds only the number after "1:", as its label says. Text that is no number reads
    // as 0 and, like a negative number, falls back to 20000.
    const double typed = std::atof(scaleField && scaleField->GetText() ? scaleField->GetText() : "");
    return typed > 0 ? typed : kDefaultScale;
  }
  const char* colon = std::strchr(chosen, ':');
  // "1:50000" gives 50000; an entry without a colon gives 0 and so the default.
  const double scale = colon ? std::atof(colon + 1) : 0;
  return scale > 0 ? scale : kDefaultScale;
}

void RSTUnitsPanel::Apply() {
  // With the table gone or the menu torn down there is nothing to convert, and the call ends
  // quietly.
  if (!styleTable || !toMenu) return;
  int kind = 1, unit = 1;
  ParseUnitText(toMenu->GetText(), &kind, &unit);
  // The conversion turns paper into ground or ground into paper: a table
  // that stays of its kind keeps its sizes.
  if (styleTable->GetRstUnit().type != kind) styleTable->PaperGroundConv(ChosenScale());
  // Stored last, because the test above needs the kind the table had before. From "Paper (mm)" to
  // "Ground (m)" at 1:50000 the table is converted with 50000 and then set to kind 2, unit 2; from
  // "Paper (mm)" to "Paper (ft)" only the units are set.
  styleTable->SetRstUnit(REPUnits_t{kind, unit});
}
