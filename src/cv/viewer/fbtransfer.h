// The File Utility's transfer layers panel ("Transfer Layers"): layers of
// the context's file copied into an existing file, as new layers or over
// layers of the same kind; and the entry point that opens it on a file of
// the caller's.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class Context_t;
class WUXButton;
class WUXLabel;
class WUXList;
class WUXOptionMenu;
class WUXWindow;

// One layer of the source or the destination file.
struct ZYQ_API FBTLLayer {
  const char* GetClassName() const { return "FBTLLayer"; }
  // The same layer of the same open file.
  bool SameLayer(const FBTLLayer& other) const {
    return file == other.file && layerType == other.layerType && number == other.number;
  }

  FILE* file = nullptr;
  int layerType = 2;  // 2 image channel, else the segment type
  int number = 1;
  int dataType = 0;  // of a channel: 1 to 4
  std::string description;
  std::string tag;  // "[8u]" ... or "[VEC]" ...
  int existing = 0;
  int transfer = 0;
  FBTLLayer* overwrittenBy = nullptr;
  FBTLLayer* overwrites = nullptr;
  int locked = 0;
};

class ZYQ_API FBTransferLayersPanel : public XOMEvObject {
 public:
  FBTransferLayersPanel();
  ~FBTransferLayersPanel() override;
  const char* GetClassName() const override { return "FBTransferLayersPanel"; }

  void SetContext(Context_t* context);
  Context_t* GetContext() const { return context; }
  WUXWindow* GetWindow() const { return window; }
  FILE* GetSourceFile() const { return source; }
  FILE* GetDestinationFile() const { return destination; }
  WUXList* GetSourceTable() const { return sourceTable; }
  WUXList* GetDestinationTable() const { return destTable; }
  WUXOptionMenu* GetViewMenu() const { return viewMenu; }
  WUXButton* GetButton(const char* name) const;
  const std::vector<FBTLLayer*>& GetDestinationList() const { return destList; }
  const std::vector<FBTLLayer*>& GetShownSourceLayers() const { return shown; }

  // The destination chosen in its file selector: 1 when it was opened.
  int ChooseDestination(const char* name);
  void NewSource(FILE* file);
  // The button handlers, callable for the same effect.
  void Add();
  void Overwrite();
  void Remove();
  void SelectAllSource();
  void SelectTransferred();
  // 1 when the layers were transferred.
  int Transfer();
  void UpdateButtonStates();
  void Close();

 private:
  static void PopupCB(XOMEvent* event);
  static void ContextFileCB(XOMEvent* event);
  static void ContextMappingCB(XOMEvent* event);
  static void ContextGoneCB(XOMEvent* event);
  static void ButtonCB(XOMEvent* event);
  static void DestinationPickedCB(const char* path, XOMEvObject* data);
  void BuildWindow();
  void ContextCallbacks(int add);
  void ApplyView();
  void FillSource();
  void FillDestination();
  void ReadDestination();
  void ClearPending();
  void CloseDestination();
  std::vector<FBTLLayer*> HighlightedSource() const;
  std::vector<int> HighlightedDestination() const;
  void TakeOut(FBTLLayer* layer);
  bool InDestinationList(const FBTLLayer* layer) const;

  Context_t* context = nullptr;
  WUXWindow* window = nullptr;
  WUXLabel *sourceLabel = nullptr, *destLabel = nullptr;
  WUXList *sourceTable = nullptr, *destTable = nullptr;
  WUXOptionMenu* viewMenu = nullptr;
  FILE* source = nullptr;
  std::string sourceName;
  FILE* destination = nullptr;
  std::string destinationName;
  std::vector<std::unique_ptr<FBTLLayer>> sourceLayers, destLayers;
  std::vector<FBTLLayer*> shown, destList;
  std::map<std::string, WUXButton*> buttons;
  // The view index (0 to 12) of each menu position.
  std::vector<int> viewMap;
};

// The program's one panel, made on first use, bound to the context and
// raised.
ZYQ_API FBTransferLayersPanel* OpenTransferLayersPanel(Context_t* context);
// The panel while it exists, else null.
ZYQ_API FBTransferLayersPanel* GetTransferLayersPanel();
ZYQ_API void DestroyTransferLayersPanel();
// "FTransferContext": binds the file (null unbinds) and opens the panel.
ZYQ_API void TransferLayersFileUtility(FILE* file);
