// The small dialog with which the attribute-table tools let the user pick
// one vector layer of a data file: the files of the project are listed,
// others are added by browsing, and the chosen file's vector layers are
// listed below it. The answer is one text naming the file, the layer's
// name and its segment.
#pragma once

#include <string>
#include <vector>

#include "base/low/stringlist.h"
#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class FMFileManager;
class WUXButton;
class WUXLabel;
class WUXList;
class WUXParent;
class WUXWindow;

class ZYQ_API FLSSelect : public XOMEvObject {
 public:
  // Builds and fills the window and pops it up without holding the
  // others; the caller shows it with its modal flag (Show), listens to
  // WUXSelectEvent (OK, the result set) and WUXPopdownEvent (Cancel) on
  // the dialog and asks for its deferred deletion on either. Closing the
  // window by its frame destroys the dialog without an event.
  FLSSelect(WUXParent* parent, int modal);
  ~FLSSelect() override;
  FLSSelect(const FLSSelect&) = delete;
  FLSSelect& operator=(const FLSSelect&) = delete;
  const char* GetClassName() const override { return "FLSSelect"; }

  void BuildFLSDialog();
  void FillFileList();
  void FillLayerList();
  void Layout();
  void Show();
  // The file chooser on every readable format; the chosen file is added.
  void Browse();
  // Opens the file for display in the project and selects it in the file
  // list (appended when it is not listed yet); 0 when it did not open.
  int AddFile(const char* path);
  // "%s,LayName:%s,SegNum:%s", or empty without a layer entry, then the
  // select event.
  void Accept();
  void Cancel();

  // Null until OK; valid until the dialog goes.
  const char* GetResult() const { return result; }
  const StringList GetFileNames() const { return fileNames; }
  WUXWindow* GetWindow() const { return window; }
  WUXList* GetFileList() const { return fileList; }
  WUXList* GetLayerList() const { return layerList; }

  // The parts of a result text; false for an empty or malformed one. The
  // path may itself hold commas: the layer and segment parts are found
  // from the end.
  static bool ParseResult(const char* text, std::string* path, std::string* layerName, int* segment);

 private:
  // The chosen file's path, or null.
  const char* ChosenFile() const;
  static void EventCB(XOMEvent* event);
  static void FileChosenCB(const char* path, XOMEvObject* self);

  WUXParent* parent = nullptr;
  StringList fileNames = nullptr;
  StringList layerNames = nullptr;
  char* result = nullptr;
  int modal = 0;
  FMFileManager* files = nullptr;
  WUXWindow* window = nullptr;
  WUXLabel* instruction = nullptr;
  WUXLabel* fileLabel = nullptr;
  WUXButton* browse = nullptr;
  WUXList* fileList = nullptr;
  WUXLabel* layerLabel = nullptr;
  WUXList* layerList = nullptr;
  WUXLabel* space = nullptr;
  // Per layer entry: its segment and the layer's name.
  struct Choice {
    int segment;
    std::string name;
  };
  std::vector<Choice> choices;
};
