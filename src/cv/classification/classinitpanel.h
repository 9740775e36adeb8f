// The window that fills a class list from another source: the class
// records kept with a channel of an image file, or a class-list text file
// ("code|name|red|green|blue|description|sources" per line). The user
// previews what the source gives, chooses whether classes of the same
// code are overwritten, and accepts; the panel then announces
// WClassInfoListInitEvent from itself.
#pragma once

#include <cstdio>
#include <string>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class TYRNClassInfoList;
class TYRNYXTClassListTable;
class WUXCheckBox;
class WUXElement;
class WUXFileSelector;
class WUXLabel;
class WUXList;
class WUXParent;
class WUXTextBlock;
class WUXWindow;
class YXTTabControl;

class ZYQ_API JMSClassListInitPanel : public XOMEvObject {
 public:
  JMSClassListInitPanel(WUXParent* parent, XOMEvObject* owner);
  ~JMSClassListInitPanel() override;
  JMSClassListInitPanel(const JMSClassListInitPanel&) = delete;
  JMSClassListInitPanel& operator=(const JMSClassListInitPanel&) = delete;
  const char* GetClassName() const override { return "JMSClassListInitPanel"; }

  void SetTargetList(TYRNClassInfoList* list);
  TYRNClassInfoList* GetTargetList() const { return target; }
  // The preview of the accepted source.
  TYRNClassInfoList* GetChosenList() const;
  int GetOverwrite() const;

  void OpenWindow();
  void CloseWindow();
  // What the two file selectors' Accept does with the chosen path.
  void ChannelFileChosen(const char* path);
  void ChannelChosen(int line);
  void TextFileChosen(const char* path);
  // 1 when the target was filled, 0 when there was nothing to take.
  int Accept();
  void SelectTab(int index);

  WUXWindow* GetWindow() const { return window; }
  WUXElement* GetControl(const char* name) const;
  TYRNClassInfoList* GetChannelList() const { return channelList; }
  TYRNClassInfoList* GetTextList() const { return textList; }
  // The text of the last warning shown, for whoever asks.
  const char* GetLastWarning() const { return lastWarning.c_str(); }

 private:
  void Build();
  void Warn(const char* text);
  // The chosen path opened with runtime errors suppressed; null after the
  // warning the user sees.
  FILE* OpenChosen(const char* path, FILE* (*open)(const char*));
  void CloseChannelFile();
  void DropList(TYRNClassInfoList** list, TYRNYXTClassListTable* table);
  void PerformClassListInit(TYRNClassInfoList* chosen);
  static void EventCB(XOMEvent* event);
  static void ControlCB(XOMEvent* event);
  static void ListGoneCB(XOMEvent* event);
  static void WindowGoneCB(XOMEvent* event);

  WUXParent* parent = nullptr;
  XOMEvObject* owner = nullptr;
  TYRNClassInfoList* target = nullptr;
  WUXWindow* window = nullptr;
  YXTTabControl* tabs = nullptr;
  WUXLabel* channelLabel = nullptr;
  WUXList* channelLines = nullptr;
  TYRNYXTClassListTable* channelTable = nullptr;
  WUXLabel* textLabel = nullptr;
  WUXTextBlock* textBlock = nullptr;
  TYRNYXTClassListTable* textTable = nullptr;
  WUXCheckBox* overwriteBox = nullptr;
  WUXFileSelector* channelSelector = nullptr;
  WUXFileSelector* textSelector = nullptr;
  FILE* channelFile = nullptr;
  int ownsChannelFile = 0;
  std::string channelFileName, textFileName, lastWarning;
  TYRNClassInfoList* channelList = nullptr;
  TYRNClassInfoList* textList = nullptr;
  int acceptedTab = 0;
};

// The short text of a channel type ("8u", "16s", "16u", "32r"); unknown for
// any other.
ZYQ_API const char* ClassShortChanType(int type, const char* unknown);
// A layer's line in the lists of a file's layers: its number in four
// characters, its type text in brackets and its description in exactly 50.
ZYQ_API std::string ClassLayerLine(int number, const char* type, const char* description);
