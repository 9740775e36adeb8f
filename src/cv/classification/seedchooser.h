// The window in which a user picks the seeding input layers one by one
// from the image channels and bitmap segments of the output layer's file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/low/stringlist.h"
#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class PolygonSeedPanel;
class WUXButton;
class WUXLabel;
class WUXList;
class WUXWindow;
class XOMEvent;

class ZYQ_API SeedChooseLayerPanel : public TYRNObject {
 public:
  SeedChooseLayerPanel(PolygonSeedPanel* owner, WUXWindow* parentWindow, FILE* file);
  ~SeedChooseLayerPanel() override;
  const char* GetClassName() const override { return "SeedChooseLayerPanel"; }

  void FillList();
  // A heap copy of the line (the caller frees it with std::free), or null.
  char* GetLine(int position) const;
  void Popup();
  void Popdown();
  void SetFile(FILE* fp) { file = fp; }

  // The list positions the user accepted last.
  const std::vector<int>& GetAccepted() const { return accepted; }
  int GetAcceptedCount() const { return static_cast<int>(accepted.size()); }
  WUXWindow* GetWindow() const { return window; }
  WUXList* GetList() const { return list; }
  const char* GetSummary() const;

 private:
  static void AcceptCB(XOMEvent* event);
  static void CancelCB(XOMEvent* event);
  static void ClearCB(XOMEvent* event);
  static void SelectAllCB(XOMEvent* event);
  static void SelectionCB(XOMEvent* event);

  PolygonSeedPanel* owner;
  std::vector<int> accepted;
  int channelCount = 0;
  WUXWindow* parentWindow;
  WUXWindow* window = nullptr;
  WUXList* list = nullptr;
  WUXButton* clearButton = nullptr;
  WUXButton* selectAllButton = nullptr;
  WUXLabel* summaryCaption = nullptr;
  WUXLabel* summary = nullptr;
  FILE* file;
  StringList lines = nullptr;
};

// The summary of list lines as the chooser and the seed panel show it:
// one whole line alone, else " <line up to its first ']'>]," per line.
std::string SeedLayerSummary(const std::vector<std::string>& lines);
