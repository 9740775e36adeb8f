// The window that gives the class aggregation a colour for every class code: a 256-entry table made
// from the mean enhanced colours of three channels, or imported from a pseudo-colour segment.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class WUXCheckBox;
class WUXElement;
class WUXLabel;
class WUXList;
class WUXOptionMenu;
class WUXParent;
class WUXTextField;
class WUXWindow;
class XOMEvent;
class YXTFileSel;
class YXTTabControl;

class ZYQ_API JMSClassListPCTPanel : public TYRNObject {
 public:
  enum { kGenerateTab = 0, kImportTab = 1 };

  // A child of the owner, which it follows; the classified channel is the
  // owner's input channel when the owner is the aggregation window.
  JMSClassListPCTPanel(WUXParent* parent, TYRNObject* owner);
  ~JMSClassListPCTPanel() override;
  JMSClassListPCTPanel(const JMSClassListPCTPanel&) = delete;
  JMSClassListPCTPanel& operator=(const JMSClassListPCTPanel&) = delete;
  const char* GetClassName() const override { return "JMSClassListPCTPanel"; }
  void DestroyRespond() override;

  // The owner's handle (never closed here), or null for none.
  void SetChannelFile(FILE* fp);
  void SetClassifiedChannel(int channel) { classifiedChannel = channel; }
  // A new name in the import tab's file selector.
  void PCTFileChangedCB(const char* path);
  // 1 when a table was made and announced (WUXSelectEvent), 0 after a
  // warning, which leaves the window up and the table as it was.
  int AcceptCB();
  // The table from the classified channel and the three colour channels,
  // each stretched by its enhancement code (1 none, 2 linear, 3 equal,
  // 4 root, 5 infrequency).
  void GeneratePCT(int redEnhancement, int greenEnhancement, int blueEnhancement);
  // A line of the channel list chosen: its number goes to the current
  // colour slot, which moves on red, green, blue, red.
  void ChooseChannelLine(int line);
  void ChooseSegmentLine(int line);
  void SetCurrentSlot(int slot);
  void SelectTab(int index);

  // 256 reds, then 256 greens, then 256 blues, by class code.
  const uint8_t* GetTable() const { return table; }
  // 1 when the table was generated, 0 when it was imported.
  int IsGenerated() const { return generated; }
  void GetChannels(int* red, int* green, int* blue) const;
  int GetCurrentSlot() const { return currentSlot; }
  WUXWindow* GetWindow() const { return window; }
  WUXElement* GetControl(const char* name) const;
  const std::string& GetLastWarning() const { return lastWarning; }

 private:
  void Build();
  void Popup();
  void Popdown();
  void Warn(const std::string& text);
  void FillChannelList();
  void FillSegmentList();
  void ClosePCTFile();
  static void EventCB(XOMEvent* event);
  static void ControlCB(XOMEvent* event);
  static void OwnerGoneCB(XOMEvent* event);

  WUXParent* parent = nullptr;
  TYRNObject* owner = nullptr;
  int classifiedChannel = 0;
  FILE* channelFile = nullptr;
  std::string channelFileName;
  FILE* pctFile = nullptr;
  std::string pctFileName;
  int channels[3] = {0, 0, 0};
  int currentSlot = 0;
  uint8_t table[768] = {};
  int generated = 0;
  WUXWindow* window = nullptr;
  YXTTabControl* tabs = nullptr;
  WUXLabel* fileLabel = nullptr;
  WUXList* channelList = nullptr;
  WUXCheckBox* slotButtons[3] = {nullptr, nullptr, nullptr};
  WUXTextField* slotFields[3] = {nullptr, nullptr, nullptr};
  WUXOptionMenu* enhanceMenus[3] = {nullptr, nullptr, nullptr};
  YXTFileSel* pctSelector = nullptr;
  WUXList* segmentList = nullptr;
  WUXTextField* segmentField = nullptr;
  std::string lastWarning;
};
