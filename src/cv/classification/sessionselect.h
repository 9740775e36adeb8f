// The window in which a user chooses the classification session of an
// image file to work in: the sessions its channels and "CSESSION" text
// segments hold, a new one, or another file. The chosen session goes to
// the session edit panel.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class TYRNFile;
class TYRNLayer;
class TYRNSession;
class WUXButton;
class WUXFileSelector;
class WUXList;
class WUXParent;
class WUXWindow;
class XOMEvent;

class ZYQ_API TYRNSessionSelectPanel : public TYRNObject {
 public:
  // One listed session: its text and where it is kept, a "CSESSION"
  // segment (channel 0) or a channel's metadata (segment 0).
  struct Entry {
    std::string text;
    int segment;
    int channel;
  };
  // mode: 0 unsupervised, 1 supervised, anything else every session kind.
  TYRNSessionSelectPanel(TYRNFile* file, TYRNLayer* layer, int mode);
  ~TYRNSessionSelectPanel() override;
  const char* GetClassName() const override { return "TYRNSessionSelectPanel"; }

  // A new panel for the file or the layer (exactly one of them), shown
  // once its queued popup is delivered.
  static void Open(TYRNFile* file, TYRNLayer* layer, int mode);

  void FillList();
  void UpdateAcceptButton();
  void OnAccept();
  void OnNew();
  void OnFile();
  void Close();

  const std::vector<Entry>& GetEntries() const { return entries; }
  WUXWindow* GetWindow() const { return window; }
  WUXList* GetList() const { return sessionList; }
  WUXButton* GetAcceptButton() const { return acceptButton; }
  TYRNFile* GetFile() const { return file; }
  int GetMode() const { return mode; }

 private:
  bool AcceptsSessionType(const char* type) const;
  void ShowList();
  void OnGeometry();
  static void ButtonCB(XOMEvent* event);
  static void ListCB(XOMEvent* event);
  static void EventCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);
  static void FileChosenCB(XOMEvent* event);
  static void FileClosedCB(XOMEvent* event);

  WUXParent* parent = nullptr;
  WUXWindow* window = nullptr;
  WUXButton* acceptButton = nullptr;
  WUXList* sessionList = nullptr;
  int minWidth = 0;
  int minHeight = 0;
  TYRNSession* session = nullptr;
  TYRNLayer* layer = nullptr;
  std::vector<Entry> entries;
  TYRNFile* file = nullptr;
  WUXFileSelector* fileSelector = nullptr;
  std::string chosenFile;
  int chooserDone = 0;
  int mode;
  TYRNObject* project = nullptr;
};
