// The class aggregation window: the input classes of a classified channel assigned to broader
// aggregate classes, the effect shown on the input layer by viewing mode, and the result written to
// the output channel with its classes and colour table.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class TYRNClassInfo;
class TYRNClassInfoList;
class TYRNMapLayer;
class TYRNPCTEntry;
class TYRNSession;
class TYRNYXTClassListTable;
class WUXCheckBox;
class WUXElement;
class WUXRadioManager;
class WUXWindow;
class XOMArray;
class XOMEvent;
class YXTFileSel;

class ZYQ_API JMSAggregatePanel : public TYRNObject {
 public:
  enum {
    kNormalMode = 0,
    kInputClasses = 1,
    kCurrentClasses = 2,
    kUnassignedClasses = 3,
    kAggregateClasses = 4,
    kCurrentAggregateClasses = 5
  };

  // The meta layer's panel (the process-wide one without a meta layer),
  // made when there is none, and shown.
  static void Open(TYRNMapLayer* input, TYRNMapLayer* output, TYRNObject* metaLayer);
  static JMSAggregatePanel* GetPanel();

  JMSAggregatePanel(TYRNMapLayer* input, TYRNMapLayer* output, TYRNObject* metaLayer);
  ~JMSAggregatePanel() override;
  JMSAggregatePanel(const JMSAggregatePanel&) = delete;
  JMSAggregatePanel& operator=(const JMSAggregatePanel&) = delete;
  const char* GetClassName() const override { return "JMSAggregatePanel"; }

  // The selected input classes go to the one selected aggregate class.
  void Add();
  void Remove();
  // 1 when a class was made.
  int NewAggregateClass();
  void DeleteAggregateClasses();
  // 1 when the output channel was written.
  int Apply();
  // Entry v is what Apply writes for a pixel of value v.
  void BuildValueMap(uint8_t map[256]) const;
  void UpdateButtons();

  // The viewing modes: what the input layer's colour table becomes.
  void SetViewingMode(int mode);
  void SetHighlight(int on);
  std::vector<TYRNPCTEntry> MakePCTEntries();
  void UpdateViewingMethod();

  // The classes written into the aggregate list's text file, after the
  // overwrite question for an existing one; 1 when written.
  int WriteExport(const char* path);
  // The export window of "JMSAggAggregClassesExportB", made on a press.
  void OpenExport();
  // The colour table window of "JMSAggInputClassesPCTB", made on first use
  // on the session's file, and raised.
  void OpenPCTPanel();
  // The input classes recoloured from a 768-byte table (reds, greens,
  // blues by value).
  void TakePCT(const uint8_t* table, int generated, const int* channels);
  class JMSClassListPCTPanel* GetPCTPanel() const {
    return pctPanel;
  }
  void GetColourChannels(int* red, int* green, int* blue) const {
    *red = colourChannels[0];
    *green = colourChannels[1];
    *blue = colourChannels[2];
  }
  class JMSExportPanel* GetExportPanel() const {
    return exportPanel;
  }

  int GetViewingMode() const { return viewingMode; }
  int GetInputChannel() const { return inputChannel; }
  int GetOutputChannel() const { return outputChannel; }
  TYRNClassInfoList* GetInputList() const { return inputList; }
  TYRNClassInfoList* GetAggregateList() const { return aggregateList; }
  TYRNYXTClassListTable* GetInputTable() const { return inputTable; }
  TYRNYXTClassListTable* GetAggregateTable() const { return aggregateTable; }
  WUXWindow* GetWindow() const { return window; }
  const std::string& GetLastWarning() const { return lastWarning; }

 private:
  void Setup();
  void Build();
  void CloseWindow();
  void Warn(const std::string& text);
  void DropLists();
  void CarryOverUnassigned();
  void SelectedInputs(XOMArray* out) const;
  static void EventCB(XOMEvent* event);
  static void ButtonCB(XOMEvent* event);
  static void SelectionCB(XOMEvent* event);
  static void ClassChangeCB(XOMEvent* event);
  static void MetaLayerGoneCB(XOMEvent* event);
  static void ListGoneCB(XOMEvent* event);
  static void ExportCB(XOMEvent* event);
  static void PCTChosenCB(XOMEvent* event);

  TYRNMapLayer* inputLayer = nullptr;
  TYRNMapLayer* outputLayer = nullptr;
  TYRNObject* metaLayer = nullptr;
  int inputChannel = 0;
  int outputChannel = 0;
  std::string outputPath;
  FILE* updateHandle = nullptr;
  TYRNSession* session = nullptr;
  TYRNClassInfoList* inputList = nullptr;
  TYRNClassInfoList* aggregateList = nullptr;
  int viewingMode = kNormalMode;
  int highlight = 0;
  uint8_t highlightRed = 255, highlightGreen = 0, highlightBlue = 0;
  int setupDone = 0;
  WUXWindow* window = nullptr;
  TYRNYXTClassListTable* inputTable = nullptr;
  TYRNYXTClassListTable* aggregateTable = nullptr;
  WUXRadioManager* viewingRadio = nullptr;
  WUXCheckBox* highlightToggle = nullptr;
  class JMSExportPanel* exportPanel = nullptr;
  class JMSClassListPCTPanel* pctPanel = nullptr;
  int colourChannels[3] = {0, 0, 0};
  std::string lastWarning;
};

// The window that asks for the text file the aggregate classes go to; its
// Accept announces WDataChangeEvent from the panel.
class ZYQ_API JMSExportPanel : public XOMEvObject {
 public:
  JMSExportPanel();
  ~JMSExportPanel() override;
  JMSExportPanel(const JMSExportPanel&) = delete;
  JMSExportPanel& operator=(const JMSExportPanel&) = delete;
  const char* GetClassName() const override { return "JMSExportPanel"; }

  const char* GetFileName() const { return fileName.c_str(); }
  WUXWindow* GetWindow() const { return window; }
  YXTFileSel* GetFileSelector() const { return selector; }

 private:
  static void ControlCB(XOMEvent* event);

  WUXWindow* window = nullptr;
  WUXElement* acceptButton = nullptr;
  YXTFileSel* selector = nullptr;
  std::string fileName;
};

// The rows of each strip Apply reads and writes for an image of the
// height: strips of 5, the last one shorter.
ZYQ_API std::vector<int> JMSAggregationStrips(int height);
