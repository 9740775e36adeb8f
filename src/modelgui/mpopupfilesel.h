// A file-name entry: an editable combo box whose pop-up lists the files
// used last, a separator and "Browse...", which opens a file selector. The
// recent list is shared by every entry and kept among the preferences.
#pragma once

#include "base/low/stringlist.h"
#include "base/xom/events.h"

class MComboBox;
class WUXElement;
class WUXFileSelector;
class WUXParent;

class MPopupMenuFileSelector : public XOMEvObject {
 public:
  MPopupMenuFileSelector(WUXParent* parent, int width, int checkExistence);
  ~MPopupMenuFileSelector() override;
  const char* GetClassName() const override { return "MPopupMenuFileSelector"; }

  const char* GetText() const;
  void Place(WUXElement* rightOf, WUXElement* below, WUXElement* alignTop);
  void Resize(int width);
  MComboBox* GetComboBox() const { return combo_; }
  WUXFileSelector* GetFileSelector() const { return selector_; }

  static void AddRecentFilename(const char* name);
  static StringList GetRecentFiles();
  static int GetShownCount();
  // Forgets the list (the preferences stay).
  static void ClearRecentFiles();

 private:
  void FillPopupMenu();
  void LaunchFileSelector();
  // 1 when the name may be taken; warns otherwise.
  int Check(const char* name) const;
  void Chosen(const char* name);
  static void ComboBoxTFCB(XOMEvent* event);
  static void ComboBoxButtonPressCB(XOMEvent* event);
  static void ComboBoxButtonReleaseCB(XOMEvent* event);
  static void ComboBoxPMCB(XOMEvent* event);
  static void FileSelectorAcceptCB(XOMEvent* event);

  WUXParent* parent_;
  MComboBox* combo_ = nullptr;
  WUXFileSelector* selector_ = nullptr;
  int checkExistence_;
};

// Reads "RecentPopupMenuFile-1" on, at most 20 entries.
void LoadRecentPopupMenuFiles();
