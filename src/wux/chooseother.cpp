// Building the data-source panel, the driver menu and its groups, the
// table chooser of a connection, the field listing and the extents, and
// the data-set name each driver's OK makes from what the user typed.
#include "wux/chooseother.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace {

// The formats of the database drivers, in the menu's order.
const struct {
  // The number GDBGetFormatInfo is asked with; a driver it knows nothing of gets no menu entry.
  int format;
  // The menu text, which the callbacks also compare with to tell the drivers apart, so a changed
  // spelling must be changed there too.
  const char* entry;
} kDatabaseDrivers[] = {{70, "Oracle"}, {160, "ODBC"}, {118, "OGDI"}, {154, "ArcSDE"}};

// These three outlive the panel: OkCB stores them through Remember, and the next panel fills its
// connection fields from them when Oracle is offered. They are heap strings, released with free.
char* gConnection = nullptr;
char* gUser = nullptr;
char* gPassword = nullptr;

// Works because the panel's callbacks are registered with the panel itself as their data.
ChooseOtherPanel* Self(XOMEvent* event) { return static_cast<ChooseOtherPanel*>(event->GetUserData()); }

// An empty value keeps what was remembered before, so pressing OK with a cleared field does not
// forget it; only ForgetRemembered does.
void Remember(char** slot, const std::string& value) {
  if (value.empty()) return;
  std::free(*slot);
  *slot = _HString(value.c_str());
}

// A null element or a null text reads as empty. That lets OkCB ask for the connection fields of a
// panel that was built without any database driver.
std::string TextOf(const WUXElement* element) { return element && element->GetText() ? element->GetText() : ""; }

std::string Upper(std::string text) {
  // The cast to unsigned char matters: toupper is undefined for the negative values a plain char
  // can have.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool Same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The " u=", " p=" and " d=" parts of the values that are not empty.
std::string KeyParts(const std::string& user, const std::string& password, const std::string& connection) {
  // User SCOTT, no password and connection DB give " u=SCOTT d=DB". Each part brings its own
  // leading blank, so the result can be put straight behind a table name.
  std::string parts;
  if (!user.empty()) parts += " u=" + user;
  if (!password.empty()) parts += " p=" + password;
  if (!connection.empty()) parts += " d=" + connection;
  return parts;
}

// A value that would start a key of its own once placed behind a blank.
bool InjectsKeys(const std::string& value, const char* keys) {
  // With the keys "updc", "A p=x" is caught at index 2, since p stands before = and behind a
  // blank, while "top=1" passes because o precedes the p. A key at the very start counts too, as
  // the value will follow a blank in the built name. Writing i + 1 < size keeps an empty value
  // from wrapping below zero.
  for (size_t i = 0; i + 1 < value.size(); ++i) {
    if (value[i + 1] != '=' || !std::strchr(keys, std::tolower(static_cast<unsigned char>(value[i])))) continue;
    if (i == 0 || value[i - 1] == ' ' || value[i - 1] == '\t') return true;
  }
  return false;
}

// Words of the text separated by blanks.
std::vector<std::string> Words(const std::string& text, char separator) {
  // The separator appended to the text flushes the last word without a second push after the loop.
  // Empty words are dropped, so "a::b:c" split at the colon gives a, b and c.
  std::vector<std::string> words;
  std::string word;
  for (char c : text + separator) {
    if (c == separator) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

// A list's entries without the first.
void AddAllButFirst(StringList* to, StringList from) {
  // Takes over the list and destroys it, so callers may pass a fresh result directly. Testing
  // from[0] first keeps the loop, which starts at 1, from reading past the end of an empty list.
  for (int i = 1; from && from[0] && from[i]; ++i) *to = AddStringToList(*to, from[i]);
  DestroyStringList(from);
}

// A null list cannot be passed on as wuxStringList here; an empty token string is set in its place
// to empty the widget.
void SetEntries(WUXList* list, StringList entries) {
  if (entries)
    list->SetList(0, wuxStringList, entries, wuxEnd);
  else
    list->SetList(0, wuxTokenString, "", wuxEnd);
}

}  // namespace

// Null until an OK has stored a value that is not empty. The pointer is good only until the next
// Remember of that value or ForgetRemembered, as both free the string.
const char* ChooseOtherPanel::RememberedConnection() { return gConnection; }
const char* ChooseOtherPanel::RememberedUser() { return gUser; }
const char* ChooseOtherPanel::RememberedPassword() { return gPassword; }

void ChooseOtherPanel::ForgetRemembered() {
  // The slots must be nulled as well as freed, because Remember frees whatever a slot still holds.
  for (char** slot : {&gConnection, &gUser, &gPassword}) {
    std::free(*slot);
    *slot = nullptr;
  }
}

// Builds the widgets from top to bottom, each area attached below the one before. How much is
// built depends on the drivers: the table field and the driver menu are always there, the rest
// needs at least one database driver.
ChooseOtherPanel::ChooseOtherPanel(WUXParent* parent, const char*) {
  for (const auto& driver : kDatabaseDrivers)
    if (GDBGetFormatInfo(driver.format)) driverNames = AddStringToList(driverNames, driver.entry);
  // Must be asked before the Other entry is added below, since from then on the list is never
  // null.
  const bool database = driverNames != nullptr;
  const bool oracle = database && IsInStringList(driverNames, "Oracle");
  driverNames = AddStringToList(driverNames, "@@Other");
  // Set before the Help button is made, because that button gets a pointer to these characters as
  // its callback data.
  helpTopic = WUXIsHtmlHelpEnabled() ? "COMMONUTILS_FILESELECTION_CHOOSEOTHER"
                                     : "ZORVE|data file|File Selection Panel|Choose Other";

  WUXDisplay* display = parent ? parent->GetDisplay() : nullptr;
  const int d = display ? display->GetIndent() : 3;
  window = new WUXWindow(parent, "ChooseOtherWindow", wuxTitle, "@ChooseOther:Choose Other", wuxEnd);
  window->AddCallback(WUXCloseRequestEvent::Code, CloseCB, EvImmediate, this, this);
  window->AddActionButton("OkB", wuxText, "@@OK", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, OkCB,
                          wuxCallbackTarget, this, wuxCallbackData, this, wuxEnd);
  window->AddActionButton("CancelB", wuxText, "@@Cancel", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          CancelCB, wuxCallbackTarget, this, wuxCallbackData, this, wuxEnd);
  window->AddActionButton("GHelpB", wuxText, "@@Help", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          WUXHelpCB, wuxCallbackData, helpTopic.c_str(), wuxEnd);

  auto* tableArea = new WUXArea(window, "ChooseOtherArea_TableViewA", wuxFrame, 1, wuxRightStretch, 1, wuxEnd);
  tableLabel = new WUXLabel(tableArea, "COLayerLabel", wuxText, "@TableView:Table/View:", wuxEnd);
  tableField =
      new WUXTextField(tableArea, "COTF", wuxMaxChars, 50, wuxXOff, d, wuxText, "", wuxLeftAttach, tableLabel, wuxEnd);
  tableField->AddCallback(WUXValueChangedEvent::Code, TableChangedCB, EvImmediate, this, this);
  if (database) {
    chooseButton = new WUXButton(tableArea, "COChooseB", wuxText, "@@Choose", wuxResizable, 0, wuxLeftAttach,
                                 tableField, wuxXSize, 80, wuxYSize, 25, wuxEnd);
    chooseButton->AddCallback(WUXSelectEvent::Code, ChooseCB, EvImmediate, this, this);
  }

  auto* driverArea = new WUXArea(window, "ChooseOtherArea_DriveA", wuxFrame, 1, wuxTopAttach, tableArea, wuxYOff, d,
                                 wuxRightStretch, 1, wuxEnd);
  auto* driverLabel = new WUXLabel(driverArea, "CODriver", wuxText, "@Driver_Colon:Driver:", wuxEnd);
  driverMenu = new WUXOptionMenu(driverArea, "CODatabase", wuxStringList, driverNames, wuxLeftAttach, driverLabel,
                                 wuxResizable, 1, wuxRightStretch, 1, wuxEnd);
  driverMenu->Place(wuxLeftAlign, tableField, wuxEnd);
  // Selected without notification and before the callback is attached, so DriverChangedCB does not
  // run for the first entry; the connection fields are set up by hand further down. Oracle leads
  // the table of drivers, so when it is available it is the entry selected here.
  driverMenu->SetSelection(0, 0, 0);
  driverMenu->AddCallback(WUXValueChangedEvent::Code, DriverChangedCB, EvImmediate, this, this);
  // Without a database driver there are no connection fields, field list or extents. This is why
  // other methods test allFields, fixedExtents or the single elements before using them.
  if (!database) return;

  auto* connectArea =
      new WUXArea(window, "ChooseOtherArea_ConnectA", wuxTopAttach, driverArea, wuxYOff, d, wuxFrame, 1, wuxEnd);
  connectionLabel = new WUXLabel(connectArea, "COConnection", wuxText, "@Connection_Colon:Connection:", wuxEnd);
  connectionField = new WUXTextField(connectArea, "COConnectionTF", wuxText, "", wuxEnd);
  userLabel = new WUXLabel(connectArea, "COUser", wuxText, "@UserName:User Name:", wuxEnd);
  userField = new WUXTextField(connectArea, "COUserTF", wuxText, "", wuxEnd);
  passwordLabel = new WUXLabel(connectArea, "COPassword", wuxText, "@Password:Password:", wuxEnd);
  passwordField = new WUXTextField(connectArea, "COPasswordTF", wuxText, "", wuxFieldType, 3, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, connectionLabel, wuxElement, connectionField, wuxElement,
                 userLabel, wuxElement, userField, wuxElement, passwordLabel, wuxElement, passwordField, wuxEnd);
  // Two thirds of the window's width in whole numbers, dividing first: a width of 500 gives 166 *
  // 2 = 332.
  const int fieldWidth = window->GetXSize() / 3 * 2;
  const int fieldHeight = connectionField->GetYSize();
  for (WUXTextField* f : {connectionField, userField, passwordField}) f->Resize(fieldWidth, fieldHeight);
  // Only when Oracle is the first entry do the fields start enabled and filled with the remembered
  // values.
  if (oracle) {
    EnableConnection(1);
    if (gConnection) connectionField->SetText(gConnection, 0);
    if (gUser) userField->SetText(gUser, 0);
    if (gPassword) passwordField->SetText(gPassword, 0);
  } else {
    EnableConnection(0);
  }

  auto* fieldArea = new WUXArea(window, "ChooseOtherArea_FieldA", wuxTopAttach, connectArea, wuxYOff, d, wuxEnd);
  allFields = new WUXCheckBox(fieldArea, "AllFields", wuxText, "@AllFields:All Fields", wuxEnd);
  // The box starts pressed but insensitive, for there is no table to list fields of yet.
  // ResetFieldGroups enables it once a table is named.
  allFields->SetSensitive(0);
  allFields->SetPressed(1, 0);
  allFields->AddCallback(WUXSelectEvent::Code, AllFieldsCB, EvImmediate, this, this);
  fieldsList = new WUXList(fieldArea, "COPFieldsList", wuxHintText, "@FieldsList:Fields List", wuxListStyle, 1,
                           wuxHasScrollBar, 3, wuxHeightInChars, 5, wuxTopAttach, allFields, wuxLeftAlign, allFields,
                           wuxXSize, fieldWidth, wuxYSize, 5 * fieldHeight, wuxEnd);
  fieldsList->SetSensitive(0);

  auto* extentArea = new WUXArea(window, "ChooseOtherArea_ExtentA", wuxTopAttach, fieldArea, wuxYOff, d, wuxEnd);
  fixedExtents = new WUXCheckBox(extentArea, "COFixedExtents", wuxText, "@FixedExtents:Fixed Extents", wuxEnd);
  fixedExtents->SetSensitive(0);
  fixedExtents->AddCallback(WUXSelectEvent::Code, FixedExtentsCB, EvImmediate, this, this);
  // The order is upper left x and y, then lower right x and y. OkCB and FixedExtentsCB index
  // extentFields by the same order, so all of them must change together.
  const char* const labelNames[4] = {"COULXL", "COULYL", "COLRXL", "COLRYL"};
  const char* const labelTexts[4] = {
      "@UpperLeftX:UpperLeftX:", "@UpperLeftY:UpperLeftY:", "@LowRightX:LowRightX:", "@LowRightY:LowRightY:"};
  const char* const fieldNamesOf[4] = {"COULXTF", "COULYTF", "COLRXTF", "COLRYTF"};
  WUXResList grid;
  for (int i = 0; i < 4; ++i) {
    extentLabels[i] = new WUXLabel(extentArea, labelNames[i], wuxText, labelTexts[i], wuxEnd);
    extentFields[i] = new WUXTextField(extentArea, fieldNamesOf[i], wuxText, "", wuxXSize, fieldWidth / 2, wuxYSize,
                                       fieldHeight / 2, wuxIsEditable, 0, wuxEnd);
    extentFields[i]->SetSensitive(0);
    extentLabels[i]->SetSensitive(0);
    grid.AddPtr(wuxElement, extentLabels[i]);
    grid.AddPtr(wuxElement, extentFields[i]);
  }
  grid.AddPtr(wuxTopAttach, fixedExtents);
  grid.AddPtr(wuxLeftAlign, fixedExtents);
  WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, grid);
}

// The widgets are not deleted one by one: the window is asked for a deferred delete and the
// pointer dropped. The strings and lists belong to the panel and go at once.
ChooseOtherPanel::~ChooseOtherPanel() {
  Debug("<ChooseOtherPanel::Destructor>\n");
  DestroyStringList(fieldNames);
  fieldNames = nullptr;
  if (window) window->RequestDeferredDelete();
  window = nullptr;
  std::free(name);
  name = nullptr;
  std::free(startFolder);
  DestroyStringList(driverNames);
}

void ChooseOtherPanel::Popdown() {
  if (window) window->Popdown();
}

// The menu's index is used on driverNames, so both must hold the same entries in the same order;
// TableChosenCB extends them together for that reason. The name comes back translated, or empty
// when nothing valid is selected.
std::string ChooseOtherPanel::Driver() const {
  const int index = driverMenu->GetSelection();
  if (index < 0 || index >= CountStringList(driverNames)) return "";
  return NLSLookup(driverNames[index]);
}

// The null test covers a panel built without database drivers, where none of these elements exist.
void ChooseOtherPanel::EnableConnection(int flag) {
  for (WUXElement* e : std::initializer_list<WUXElement*>{connectionLabel, connectionField, userLabel, userField,
                                                          passwordLabel, passwordField})
    if (e) e->SetSensitive(flag);
}

// Brings the field list and the extents back to their state for a newly named table. The boxes are
// set with notify 0, so AllFieldsCB and FixedExtentsCB do not run, and the list and the extent
// fields have to be emptied and disabled here.
void ChooseOtherPanel::ResetFieldGroups() {
  if (!allFields) return;
  allFields->SetSensitive(1);
  fixedExtents->SetSensitive(1);
  allFields->SetPressed(1, 0);
  fixedExtents->SetPressed(0, 0);
  fieldsList->SetList(0, wuxTokenString, "", wuxEnd);
  fieldsList->SetSensitive(0);
  for (int i = 0; i < 4; ++i) {
    extentFields[i]->SetSensitive(0);
    extentLabels[i]->SetSensitive(0);
    extentFields[i]->SetText("", 0);
  }
}

// values[i] and labels[i] describe the same field, so the arrays must run in step. The first value
// holding one of the keys is reported and ends the check. False is returned even when there is no
// display to show the dialog on, and the caller must then build no name.
bool ChooseOtherPanel::ValuesAreClean(const char* const* values, const char* const* labels, int count,
                                      const char* keys) {
  for (int i = 0; i < count; ++i) {
    if (!InjectsKeys(values[i], keys)) continue;
    // The value itself may be a password: only the field is named.
    std::string message = NLSLookup("@ChooseOther-KeyInValue:A value may not hold u=, p=, d= or c= after a blank: ");
    message += NLSLookup(labels[i]);
    if (WUXDisplay* display = window->GetDisplay()) display->PopupDialog(4, "@@Error", message.c_str(), "@@OK", 0);
    return false;
  }
  return true;
}

// Shows the panel and handles events here until a callback sets done, then returns result: 1 after
// an accepted OK, otherwise 0. Both flags are cleared before the window appears, so that a second
// start does not end at once on the values of the first.
int ChooseOtherPanel::Start(const char* fileName, const char* folder) {
  std::free(name);
  // The caller's name is kept as a copy. OkCB replaces it, cancelling or closing drops it, and an
  // OK without a table leaves it as it is with result 0.
  name = fileName ? _HString(fileName) : nullptr;
  result = 0;
  done = 0;
  std::string start = folder ? folder : "";
  // The folder always ends in a slash: "/data" becomes "/data/", and a null or empty folder
  // becomes "/". The test for empty comes first because back() needs a character.
  if (start.empty() || start.back() != '/') start += '/';
  std::free(startFolder);
  startFolder = _HString(start.c_str());
  window->Popup(1, static_cast<const WUXArray*>(nullptr));
  // The pause is taken only when no event was waiting, so the loop neither spins while idle nor
  // slows down a busy queue.
  while (!done)
    if (!WUXProcessEvent()) USleep(5000);
  if (!TextOf(tableField).empty()) window->Popdown();
  Debug("<ChooseOtherPanel::Start -> While>\n");
  return result;
}

// Turns the fields into one data-set name, stores it in name and ends Start with 1. When a value
// is refused it returns with done still 0, so the panel stays open and the user can correct the
// field.
void ChooseOtherPanel::OkCB(XOMEvent* event) {
  ChooseOtherPanel* p = Self(event);
  const std::string driver = p->Driver();
  std::string table = TextOf(p->tableField);
  // An empty table closes the panel with result 0. ODBC is let through, since its name can consist
  // of the connection parts alone.
  if (table.empty() && !Same(driver, "ODBC")) {
    p->result = 0;
    p->done = 1;
    p->window->Popdown();
    return;
  }
  std::string user = TextOf(p->userField), password = TextOf(p->passwordField), connection = TextOf(p->connectionField);
  const bool keyed = Same(driver, "Oracle") || Same(driver, "ODBC") || Same(driver, "ArcSDE");
  // True only when the field list exists and All Fields is off; this decides whether a c= part
  // follows the name.
  const bool columns = p->allFields && !p->allFields->GetPressed();
  const std::string tableLabel = TextOf(p->tableLabel);
  // These pointers lead into the strings above. They are used up by the checks below, before the
  // Oracle branch assigns new text to those strings.
  const char* values[] = {table.c_str(), user.c_str(), password.c_str(), connection.c_str()};
  const char* labels[] = {tableLabel.c_str(),
                          "@UserName:User Name:", "@Password:Password:", "@Connection_Colon:Connection:"};
  // A name of another driver is taken as typed; only the column part
  // follows it.
  if (keyed && !p->ValuesAreClean(values, labels, 4, "updc")) return;
  // For the other drivers the typed text may hold u=, p= or d= of its own; only a c= would clash
  // with the column part added later.
  if (!keyed && columns && !p->ValuesAreClean(values, labels, 1, "c")) return;

  std::string built;
  if (Same(driver, "Oracle")) {
    // Oracle values are put in upper case and written back, so the fields show what is really
    // used: table emp and user scott give "ORA: EMP u=SCOTT". The table is set with notify 0, so
    // that TableChangedCB does not reset the chosen columns before they are read below.
    table = Upper(table);
    user = Upper(user);
    password = Upper(password);
    connection = Upper(connection);
    p->tableField->SetText(table.c_str(), 0);
    p->userField->SetText(user.c_str(), 0);
    p->passwordField->SetText(password.c_str(), 0);
    p->connectionField->SetText(connection.c_str(), 0);
    built = "ORA: " + table + KeyParts(user, password, connection);
  } else if (Same(driver, "ODBC")) {
    // The blank comes with the table or with the first key part, so there is just one after the
    // colon: "ODBC: emp u=a" with a table, "ODBC: u=a" without.
    built = "ODBC:";
    if (!table.empty()) built += " " + table;
    built += KeyParts(user, password, connection);
  } else if (Same(driver, "ArcSDE")) {
    built = "SDE: " + table + KeyParts(user, password, connection);
  } else if (Same(driver, "Other")) {
    built = table;
  } else {
    built = driver + ":" + table;
  }
  // Reached only after the check of the values, so a refused one is never remembered. For Oracle
  // the upper-case forms are kept.
  if (keyed) {
    Remember(&gUser, user);
    Remember(&gPassword, password);
    Remember(&gConnection, connection);
  }

  if (columns) {
    // GetSelection hands out an array ended by -1, which is freed here. Each index is checked
    // against fieldNames, the list the widget was filled from. With ID, NAME and AGE listed and
    // entries 0 and 2 selected, the text grows to "ID,AGE,", loses its last comma and gives "
    // c=ID,AGE".
    int* selected = nullptr;
    p->fieldsList->GetSelection(&selected);
    std::string columns;
    for (int i = 0; selected && selected[i] != -1; ++i)
      if (selected[i] >= 0 && selected[i] < CountStringList(p->fieldNames))
        columns += std::string(p->fieldNames[selected[i]]) + ",";
    std::free(selected);
    // With All Fields on there is no c= part at all, so a list with nothing selected needs a text
    // of its own to be told apart from that.
    if (columns.empty()) {
      built += " c=2000Empty";
    } else {
      columns.pop_back();
      built += " c=" + columns;
    }
  }

  if (p->fixedExtents && p->fixedExtents->GetPressed()) {
    double v[4];
    bool all = true;
    for (int i = 0; i < 4; ++i) {
      // atof yields 0 for an empty field or one that does not begin with a number. If one of the
      // four is 0, neither the area's extents nor its fixed flag are touched.
      v[i] = std::atof(TextOf(p->extentFields[i]).c_str());
      all = all && v[i] != 0;
    }
    if (all) {
      const GDBVertex upperLeft{v[0], v[1], 0}, lowerRight{v[2], v[3], 0};
      GDBSetCurrentAreaExtents(&upperLeft, &lowerRight);
      GDBSetCurrentAreaHasFixedExtents(1);
    }
  } else {
    // Also reached when the panel has no such box, so an OK without fixed extents clears a flag
    // set earlier.
    GDBSetCurrentAreaHasFixedExtents(0);
  }

  p->result = 1;
  p->done = 1;
  std::free(p->name);
  p->name = _HString(built.c_str());
  // The name can carry a password behind p=, so it must go through the mask before it is logged.
  DebugOver(1, "<ChooseOtherPanel: %s>\n", GDBMaskPassword(p->name).c_str());
  p->window->Popdown();
}

// Drops the name and ends Start with 0, then sends the window a close request, the event CloseCB
// is registered for. CloseCB sets the same values again, which does no harm: name is null by then
// and free accepts null.
void ChooseOtherPanel::CancelCB(XOMEvent* event) {
  ChooseOtherPanel* p = Self(event);
  std::free(p->name);
  p->name = nullptr;
  p->result = 0;
  p->done = 1;
  Debug("Did Cancel\n");
  p->window->SendEvent(new WUXCloseRequestEvent);
}

void ChooseOtherPanel::CloseCB(XOMEvent* event) {
  ChooseOtherPanel* p = Self(event);
  std::free(p->name);
  p->name = nullptr;
  p->result = 0;
  p->done = 1;
}

// Emptying the field changes nothing; each change that leaves some text discards the listed fields
// and extents, because they belonged to the former table.
void ChooseOtherPanel::TableChangedCB(XOMEvent* event) {
  ChooseOtherPanel* p = Self(event);
  if (p->allFields && !TextOf(p->tableField).empty()) p->ResetFieldGroups();
}

void ChooseOtherPanel::DriverChangedCB(XOMEvent* event) {
  ChooseOtherPanel* p = Self(event);
  const std::string driver = p->Driver();
  // The connection fields are switched off first, and the branches that need them switch them on
  // again. The guard skips a panel that never had them.
  if (p->allFields) p->EnableConnection(0);
  if (Same(driver, "ORACLE") || Same(driver, "ODBC")) {
    // Driver names are compared without regard to case, so the spelling used here need not match
    // the menu entry's capitals.
    p->tableLabel->SetText("@TableView:Table/View:", 0);
    p->EnableConnection(1);
  } else if (Same(driver, "ArcSDE")) {
    p->tableLabel->SetText("@LayerL:Layer:", 0);
    p->EnableConnection(1);
  } else if (Same(driver, "OGDI")) {
    p->tableLabel->SetText("@LayerL:Layer:", 0);
    p->tableField->SetText("@gltp_Colon:gltp:", 0);
  } else if (Same(driver, "OTHERS")) {
    p->tableField->SetText(p->startFolder ? p->startFolder : "", 0);
  } else {
    p->tableLabel->SetText("@URL:URL:", 0);
  }
}

// Makes the name ChooseCB opens to list tables, so no table is part of it for Oracle and ArcSDE:
// user A and connection B with ArcSDE give "SDE: u=A d=B". For the remaining drivers it is the
// table field as typed. The refused flag separates a rejected value from a name that is simply
// empty.
std::string ChooseOtherPanel::ConnectionName(bool* refused) {
  *refused = false;
  const std::string driver = Driver();
  const std::string user = TextOf(userField), password = TextOf(passwordField), connection = TextOf(connectionField);
  const bool keyed = Same(driver, "Oracle") || Same(driver, "ArcSDE");
  if (keyed) {
    const char* values[] = {user.c_str(), password.c_str(), connection.c_str()};
    const char* labels[] = {"@UserName:User Name:", "@Password:Password:", "@Connection_Colon:Connection:"};
    if (!ValuesAreClean(values, labels, 3, "updc")) {
      *refused = true;
      return "";
    }
  }
  if (Same(driver, "Oracle")) return "ORA: " + KeyParts(user, password, connection);
  if (Same(driver, "ArcSDE")) return "SDE:" + KeyParts(user, password, connection);
  return TextOf(tableField);
}

// Opens the connection, fills a second window with the names found in it and returns while that
// window is up; TableChosenCB carries on from its OK button. If the name is empty or the open
// fails, no window is made.
void ChooseOtherPanel::ChooseCB(XOMEvent* event) {
  ChooseOtherPanel* p = Self(event);
  bool refused = false;
  const std::string open = p->ConnectionName(&refused);
  if (open.empty()) return;
  std::string replacement;
  // A name with a double colon is rewritten with single ones when it has exactly three words:
  // "a::b:c" becomes "a:b:c". The field gets it only after the open succeeded, and the open itself
  // still uses the original text.
  if (open.find("::") != std::string::npos) {
    const std::vector<std::string> parts = Words(open, ':');
    if (parts.size() == 3) replacement = parts[0] + ":" + parts[1] + ":" + parts[2];
  }
  FILE* fp = IMPWithoutFatal([&] { return GDBOpen(open.c_str(), "r"); });
  if (!fp) {
    // The message may repeat the name with its password, so it is masked before it is reported. A
    // std::string cannot be made from null, hence the empty text when there is no message.
    const std::string why = GDBMaskPassword(IMPErrString() ? IMPErrString() : "");
    IMPReportError(IMPErrno(), IMP_ERROR, why.c_str(), 0);
    return;
  }

  WUXDisplay* display = p->window->GetDisplay();
  const int d = display ? display->GetIndent() : 3;
  p->tableChooser = new WUXWindow(p->window, "NextWindow", wuxTitle, "@ChooseYourTable:Choose your table or layer",
                                  wuxPopdownWindow, 1, wuxXSize, 380, wuxYSize, 500, wuxMargin, d, wuxEnd);
  p->tableChooser->AddActionButton("OkNB", wuxText, "@@Ok", wuxPopdownWindow, 1, wuxCallbackCode, WUXSelectEvent::Code,
                                   wuxCallbackFunction, TableChosenCB, wuxCallbackTarget, p, wuxCallbackData, p,
                                   wuxEnd);
  p->tableChooser->AddActionButton("CancelNB", wuxText, "@@Cancel", wuxPopdownWindow, 1, wuxEnd);
  p->tableChooser->AddActionButton("HelpNB", wuxText, "@@Help", wuxCallbackCode, WUXSelectEvent::Code,
                                   wuxCallbackFunction, WUXHelpCB, wuxCallbackData, "Choose a layer from this list",
                                   wuxEnd);
  p->chooserList = new WUXList(p->tableChooser, "TableGroupList", wuxHasScrollBar, 3, wuxHeightInChars, 9, wuxResizable,
                               3, wuxXOff, 11, wuxYOff, 11, wuxEnd);
  p->chooserList->Resize(347, 445);
  if (!replacement.empty()) p->tableField->SetText(replacement.c_str(), 0);

  StringList names = nullptr;
  // The open file serves to find its format, whose ListNames then works from the name. A format
  // without ListNames leaves the list empty.
  const GDBInfo_s* info = GDBGetFormatInfo(fp2type(fp));
  if (info && info->ListNames) {
    // Both variants of the listing go into one list, the one asked for with 1 ahead of the one
    // asked for with 0.
    AddAllButFirst(&names, info->ListNames(open.c_str(), 1));
    AddAllButFirst(&names, info->ListNames(open.c_str(), 0));
  }
  GDBClose(fp);
  SetEntries(p->chooserList, names);
  // The first entry is selected in advance, so OK works without a click. With no names the
  // selected text is empty and TableChosenCB does nothing.
  if (names) p->chooserList->SetSelection(0, 0, 0);
  DestroyStringList(names);
  p->tableChooser->Popup(1, static_cast<const WUXArray*>(nullptr));
}

// The third word of the chosen entry is taken as the name. From "1 x EMP SHAPE" Oracle gets "EMP
// SHAPE", with the fourth word kept when there is one; other drivers append only the third word to
// what the table field already holds, so "a:b:" and roads give "a:b:roads".
void ChooseOtherPanel::TableChosenCB(XOMEvent* event) {
  ChooseOtherPanel* p = Self(event);
  const std::vector<std::string> words = Words(TextOf(p->chooserList), ' ');
  if (words.size() < 3) return;
  const std::string driver = p->Driver();
  std::string table;
  if (Same(driver, "Oracle"))
    table = words[2] + (words.size() > 3 ? " " + words[3] : "");
  else
    table = TextOf(p->tableField) + words[2];
  p->tableField->SetText(table.c_str(), 0);
  // Called directly because the text above was set with notify 0, which leaves TableChangedCB out.
  p->ResetFieldGroups();
  if (Same(driver, "Oracle") || Same(driver, "ArcSDE")) return;
  // For drivers other than Oracle and ArcSDE the composed name also becomes an entry of the driver
  // menu. One that is already there, whatever its case, is not added twice.
  for (int i = 0; p->driverNames && p->driverNames[i]; ++i)
    if (Same(table, NLSLookup(p->driverNames[i]))) return;
  // The list and the menu have to grow together, as Driver looks up the menu's index in
  // driverNames.
  p->driverNames = AddStringToList(p->driverNames, table.c_str());
  p->driverMenu->SetList(0, wuxStringList, p->driverNames, wuxEnd);
  // The new entry is the last one, hence count minus 1. It is selected with notify 0, so
  // DriverChangedCB does not replace the label or the table just set.
  p->driverMenu->SetSelection(CountStringList(p->driverNames) - 1, 0, 0);
}

void ChooseOtherPanel::AllFieldsCB(XOMEvent* event) {
  ChooseOtherPanel* p = Self(event);
  const std::string driver = p->Driver();
  const std::string table = TextOf(p->tableField), user = TextOf(p->userField), password = TextOf(p->passwordField),
                    connection = TextOf(p->connectionField);
  // The name for the listing is put together differently from OkCB's. Oracle's keys are in upper
  // case and stay even when empty, as in "ORA: EMP U=SCOTT P= D=DB", and ArcSDE gets connection,
  // user and password in that order without keys.
  std::string listing;
  if (Same(driver, "Oracle"))
    listing = "ORA: " + table + " U=" + user + " P=" + password + " D=" + connection;
  else if (Same(driver, "ArcSDE"))
    listing = "SDE: " + table + " " + connection + " " + user + " " + password;
  else
    listing = table;
  if (p->allFields->GetPressed()) {
    p->fieldsList->SetList(0, wuxTokenString, "", wuxEnd);
    p->fieldsList->SetSensitive(0);
    return;
  }
  // The names stay in the panel after the list shows them, because OkCB turns the selected indexes
  // back into names through this member. The former listing is freed before it is replaced.
  DestroyStringList(p->fieldNames);
  p->fieldNames = GDBListFieldNames(listing.c_str());
  SetEntries(p->fieldsList, p->fieldNames);
  if (p->fieldNames && p->fieldNames[0]) p->fieldsList->SetSelection(0, 0, 0);
  p->fieldsList->SetSensitive(1);
}

void ChooseOtherPanel::FixedExtentsCB(XOMEvent* event) {
  ChooseOtherPanel* p = Self(event);
  const int on = p->fixedExtents->GetPressed();
  if (on) {
    GDBVertex minimum{}, maximum{};
    GDBGetCurrentAreaExtents(&minimum, &maximum);
    // The area is kept as minimum and maximum, the fields as upper left and lower right, so the y
    // values cross over: minimum (10, 20) and maximum (30, 40) give 10, 40, 30, 20.
    const double v[4] = {minimum.x, maximum.y, maximum.x, minimum.y};
    // If one of the corners is 0 the fields keep their text, and the user fills them in by hand.
    if (v[0] != 0 && v[1] != 0 && v[2] != 0 && v[3] != 0)
      for (int i = 0; i < 4; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%f", v[i]);
        p->extentFields[i]->SetText(text, 0);
      }
  }
  // Runs for both states of the box. Switching it off locks the fields but leaves their text, so
  // it is still there when the box is pressed again.
  for (int i = 0; i < 4; ++i) {
    p->extentFields[i]->SetEditable(on);
    p->extentFields[i]->SetSensitive(on);
    p->extentLabels[i]->SetSensitive(on);
  }
}

namespace {

// Runs one panel from creation to deletion and copies its name out. The buffer is written only on
// success, when 1 is returned; after a cancel or with a name that does not fit, it stays untouched
// and the result is 0.
int StartChooseOther(WUXDisplay* display, const char* initialName, char* fileBuffer, const char* folder, char* answer,
                     size_t size) {
  auto* panel = new ChooseOtherPanel(display, initialName);
  int result = panel->Start(fileBuffer, folder);
  const char* chosen = panel->GetName();
  // The size includes the closing null, so a buffer of 8 takes names of up to 7 characters.
  if (result && chosen && std::strlen(chosen) < size) {
    std::memcpy(answer, chosen, std::strlen(chosen) + 1);
  } else if (result) {
    // A name the dialog cannot take whole is not handed on cut.
    IMPReportError(-1, IMP_WARNING, NLSLookup("@ChooseOther-TooLong:The data set name is too long."), 0);
    result = 0;
  }
  // chosen points into the panel, so the panel may go only after the copy.
  delete panel;
  return result;
}

}  // namespace

const WINChooseOther* WUXChooseOtherPanelChooser() {
  // Static, so the pointer handed out stays valid after the call, and each caller gets the same
  // record.
  static const WINChooseOther chooser = {StartChooseOther};
  return &chooser;
}
