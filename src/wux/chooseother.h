// The panel behind the file dialogs' "Choose Other ..." button: it names a
// data set that is no plain file (a database table or view, a layer of a
// data server, a URL) and builds the one-line name the data access layer
// opens.
#pragma once

#include <string>

#include "base/low/stringlist.h"
#include "base/xom/events.h"
#include "wux/win/winfiledialog.h"
#include "wux/wuxapi.h"

class WUXButton;
class WUXCheckBox;
class WUXDisplay;
class WUXLabel;
class WUXList;
class WUXOptionMenu;
class WUXParent;
class WUXTextField;
class WUXWindow;

class WUX_API ChooseOtherPanel : public XOMEvObject {
 public:
  // The initial name takes no part in the dialog.
  ChooseOtherPanel(WUXParent* parent, const char* initialName);
  ~ChooseOtherPanel() override;
  ChooseOtherPanel(const ChooseOtherPanel&) = delete;
  ChooseOtherPanel& operator=(const ChooseOtherPanel&) = delete;

  const char* GetClassName() const override { return "ChooseOtherPanel"; }

  // Runs the dialog to its end: 1 after OK with a name, 0 otherwise.
  int Start(const char* fileName, const char* folder);
  WUXWindow* GetWindow() const { return window; }
  void Popdown();
  int GetResult() const { return result; }
  int IsDone() const { return done; }
  // Owned by the panel; null after Cancel or close.
  const char* GetName() const { return name; }
  const char* GetHelpTopic() const { return helpTopic.c_str(); }
  WUXWindow* GetTableChooser() const { return tableChooser; }

  // The connection, user and password of the last OK that had them; in
  // memory only, never written anywhere.
  static const char* RememberedConnection();
  static const char* RememberedUser();
  static const char* RememberedPassword();
  static void ForgetRemembered();

 private:
  // The selected driver entry as the menu shows it ("Other" for "@@Other").
  std::string Driver() const;
  bool HasDatabaseDriver() const { return allFields != nullptr; }
  void EnableConnection(int flag);
  void ResetFieldGroups();
  // Refuses a typed value that would add keys to the name; false after
  // telling the user.
  bool ValuesAreClean(const char* const* values, const char* const* labels, int count, const char* keys);
  // The name of the connection's tables for Choose; empty when there is
  // nothing to open.
  std::string ConnectionName(bool* refused);

  static void OkCB(XOMEvent* event);
  static void CancelCB(XOMEvent* event);
  static void CloseCB(XOMEvent* event);
  static void TableChangedCB(XOMEvent* event);
  static void ChooseCB(XOMEvent* event);
  static void DriverChangedCB(XOMEvent* event);
  static void AllFieldsCB(XOMEvent* event);
  static void FixedExtentsCB(XOMEvent* event);
  static void TableChosenCB(XOMEvent* event);

  WUXWindow* window = nullptr;
  WUXWindow* tableChooser = nullptr;
  WUXLabel* tableLabel = nullptr;
  WUXTextField* tableField = nullptr;
  WUXButton* chooseButton = nullptr;
  WUXOptionMenu* driverMenu = nullptr;
  WUXList* chooserList = nullptr;
  WUXLabel* connectionLabel = nullptr;
  WUXTextField* connectionField = nullptr;
  WUXLabel* userLabel = nullptr;
  WUXTextField* userField = nullptr;
  WUXLabel* passwordLabel = nullptr;
  WUXTextField* passwordField = nullptr;
  WUXCheckBox* allFields = nullptr;
  WUXList* fieldsList = nullptr;
  WUXCheckBox* fixedExtents = nullptr;
  WUXLabel* extentLabels[4] = {};
  WUXTextField* extentFields[4] = {};
  StringList driverNames = nullptr;
  StringList fieldNames = nullptr;
  int result = 0;
  int done = 0;
  char* name = nullptr;
  char* startFolder = nullptr;
  std::string helpTopic;
};

// The panel as the native file dialog's chooser behind "Choose Other ...",
// in place unless another is installed.
WUX_API const WINChooseOther* WUXChooseOtherPanelChooser();
