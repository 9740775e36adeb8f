// The combined layer dialog: creates a combined vector layer in a native
// file, or edits the member layers of one, and shows the columns that all
// members have in common. The members are kept as layer references in the
// combined segment's metadata, one "Combined<n>_Layer_REF" entry each,
// numbered from 1; the combined-layer driver presents their shapes.
#pragma once

#include <cstdio>
#include <string>

#include "base/low/stringlist.h"
#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class FLSSelect;
class TYRNMapLayer;
class WUXArea;
class WUXButton;
class WUXElement;
class WUXLabel;
class WUXList;
class WUXParent;
class WUXWindow;

class ZYQ_API DCLSelect : public XOMEvObject {
 public:
  // Segment -1 makes a new combined layer on OK; an existing one is loaded.
  // The map layer (or null) is the dialog's: it goes with the dialog.
  DCLSelect(WUXParent* parent, FILE* file, int segment, TYRNMapLayer* mapLayer);
  ~DCLSelect() override;
  DCLSelect(const DCLSelect&) = delete;
  DCLSelect& operator=(const DCLSelect&) = delete;
  const char* GetClassName() const override { return "DCLSelect"; }

  void BuildDCLDialog();
  void Layout();
  // Remove and OK are sensitive exactly with two members or more.
  void UpdateButtons();
  // The file and layer selector, whose answer becomes a member.
  void Browse();
  // Appends the member that a selector's answer names; 0 for an empty or
  // malformed answer.
  int AddMember(const char* answer);
  void RemoveSelectedMember();
  void FindCommonColumns();
  // Writes the members (a new combined layer first) and ends the dialog.
  void Accept();

  const StringList GetMembers() const { return members; }
  const StringList GetColumns() const { return columns; }
  int GetSegment() const { return segment; }
  WUXWindow* GetWindow() const { return window; }
  FLSSelect* GetChooser() const { return chooser; }

 private:
  void LoadMembers();
  void LoadColumns();
  void ShowMembers(int select);
  void ShowColumns();
  static void EventCB(XOMEvent* event);
  static void ChooserCB(XOMEvent* event);

  WUXParent* parent = nullptr;
  FILE* file = nullptr;
  std::string path;
  int segment = -1;
  TYRNMapLayer* mapLayer = nullptr;
  StringList members = nullptr;
  StringList columns = nullptr;
  int minWidth = 400, minHeight = 300;
  FLSSelect* chooser = nullptr;
  WUXWindow* window = nullptr;
  WUXArea* left = nullptr;
  WUXLabel* includeLabel = nullptr;
  WUXButton* addButton = nullptr;
  WUXButton* removeButton = nullptr;
  WUXLabel* commonLabels[3] = {};
  WUXList* memberList = nullptr;
  WUXList* columnList = nullptr;
  WUXElement* okButton = nullptr;
};
