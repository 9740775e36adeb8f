// The class labelling window: the classes of a classified channel named, coloured, described, added
// and deleted in a class-list table, and saved with the result channel. One panel exists at a time.
#pragma once

#include <cstdio>
#include <string>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class TYRNClassInfoList;
class TYRNMapLayer;
class TYRNSession;
class TYRNYXTClassListTable;
class WUXArea;
class WUXLabel;
class WUXWindow;
class XOMEvent;

class ZYQ_API TYRNClassLabelPanel : public TYRNObject {
 public:
  // Raises the meta layer's panel; else, with layers, makes one; without
  // them opens the channel setup in labelling mode on the meta layer's
  // file, which comes back here.
  static void Open(TYRNMapLayer* classified, TYRNMapLayer* result, TYRNObject* metaLayer);
  static TYRNClassLabelPanel* GetPanel();

  TYRNClassLabelPanel(TYRNMapLayer* classified, TYRNMapLayer* result, TYRNObject* metaLayer);
  ~TYRNClassLabelPanel() override;
  TYRNClassLabelPanel(const TYRNClassLabelPanel&) = delete;
  TYRNClassLabelPanel& operator=(const TYRNClassLabelPanel&) = delete;
  const char* GetClassName() const override { return "TYRNClassLabelPanel"; }

  void Reload();
  // 1 when the classes were written.
  int SaveClasses();
  void NewClass();
  void DeleteSelected();
  void Close();

  WUXWindow* GetWindow() const { return window; }
  TYRNYXTClassListTable* GetTable() const { return table; }
  TYRNClassInfoList* GetClassList() const { return classList; }
  TYRNSession* GetSession() const { return session; }
  int GetClassifiedChannel() const { return classifiedChannel; }
  int GetResultChannel() const { return resultChannel; }
  const std::string& GetFileName() const { return fileName; }
  const std::string& GetLastWarning() const { return lastWarning; }

 private:
  void SetupSession();
  void Build();
  void WatchSession(TYRNSession* fresh);
  void DropClassList();
  static void EventCB(XOMEvent* event);
  static void ButtonCB(XOMEvent* event);
  static void SessionGoneCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);

  TYRNObject* metaLayer = nullptr;
  TYRNMapLayer* classifiedLayer = nullptr;
  TYRNMapLayer* resultLayer = nullptr;
  int classifiedChannel = 0;
  int resultChannel = 0;
  TYRNSession* session = nullptr;
  FILE* fileHandle = nullptr;
  std::string fileName;
  TYRNClassInfoList* classList = nullptr;
  WUXWindow* window = nullptr;
  WUXLabel* fileLabel = nullptr;
  WUXLabel* channelLabel = nullptr;
  TYRNYXTClassListTable* table = nullptr;
  WUXArea* buttons = nullptr;
  std::string lastWarning;
};
