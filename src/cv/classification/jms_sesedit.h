// The session configuration panel: which channels of the session's file
// are the display channels, the inputs of the signatures, the training
// channel of a supervised session and the result channel. Accepting
// writes the configuration into the session, builds the classification
// meta layer with its three map layers and opens the next editor. One
// panel exists at a time.
#pragma once

#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

typedef char** StringList;
class TYRNFile;
class TYRNMap;
class TYRNMapArea;
class TYRNMapLayer;
class TYRNSession;
class WUXElement;
class WUXWindow;
class YXTTable;

class ZYQ_API TYRNSessionEditPanel : public TYRNObject {
 public:
  // The marking columns of the channel table; the training column exists
  // for a supervised session only, and the later ones move left without it.
  enum { kRedColumn = 0, kGreenColumn = 1, kBlueColumn = 2, kInputColumn = 3 };

  struct ChannelRow {
    int red = 0, green = 0, blue = 0;
    int input = 0, training = 0, result = 0;
    std::string description;
  };

  static void Open(TYRNSession* session, int supervised);
  static TYRNSessionEditPanel* GetPanel();

  TYRNSessionEditPanel(TYRNSession* session, int supervised);
  ~TYRNSessionEditPanel() override;
  const char* GetClassName() const override { return "TYRNSessionEditPanel"; }

  void ResetFromSession();
  void BuildRows();
  void LayoutTable();
  void Refresh();
  void UpdateButtons();
  int IsValid() const;
  // A press on the cell (row -1 for the column headings).
  void ClickCell(int column, int row);
  void Accept();
  void Reset();

  int GetTrainingColumn() const { return supervised ? 4 : -1; }
  int GetResultColumn() const { return supervised ? 5 : 4; }
  int GetDescriptionColumn() const { return supervised ? 6 : 5; }
  const std::vector<ChannelRow>& GetRows() const { return rows; }
  int IsChanged() const { return changed; }
  int IsSupervised() const { return supervised; }
  TYRNSession* GetSession() const { return session; }
  WUXWindow* GetWindow() const { return window; }
  YXTTable* GetTable() const { return table; }
  TYRNObject* GetMetaLayer() const { return metaLayer; }
  TYRNMapLayer* GetTrainingMapLayer() const { return trainingMapLayer; }
  TYRNMapLayer* GetResultMapLayer() const { return resultMapLayer; }

 private:
  void Build();
  void ApplyToSession();
  void BuildMap();
  void BuildMetaLayers(TYRNMap* map, TYRNMapArea* area);
  void FinishMetaLayer(TYRNMap* map, TYRNMapArea* area);
  void OpenFollowUpPanel();
  void WatchMetaLayer(TYRNObject* meta);
  void CloseAndDestroy();
  static void PanelEventCB(XOMEvent* event);
  static void ButtonCB(XOMEvent* event);
  static void DescriptionCB(XOMEvent* event);
  static void SessionGoneCB(XOMEvent* event);
  static void FetchCB(XOMEvent* event);
  static void CellClickCB(XOMEvent* event);
  static void FileModifiedCB(XOMEvent* event);
  static void MapAreaAddedCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);

  WUXWindow* window = nullptr;
  YXTTable* table = nullptr;
  WUXElement* descriptionField = nullptr;
  WUXElement* acceptButton = nullptr;
  WUXElement* resetButton = nullptr;
  int minimumWidth = 0;
  int minimumHeight = 0;
  TYRNSession* session = nullptr;
  TYRNFile* fileObject = nullptr;
  TYRNMapLayer* trainingMapLayer = nullptr;
  TYRNMapLayer* resultMapLayer = nullptr;
  TYRNObject* metaLayer = nullptr;
  std::vector<ChannelRow> rows;
  int supervised = 1;
  int changed = 0;
  TYRNMap* waitingMap = nullptr;
};

// A new list of the text and then the old list's strings; the old list is
// freed.
ZYQ_API StringList PrependName(StringList list, const char* text);

// Fills the viewer's classification commands' session choice: a chosen
// channel, or a file's channel that holds a session (else its first),
// becomes the current session and its configuration panel opens. Entries
// already filled are kept.
ZYQ_API void TYRNInstallSessionEditHooks();

// What opens the classification panel for an unsupervised session and a
// meta layer; registered by the classification panel's code.
typedef void (*TYRNClassifyPanelOpener)(TYRNSession* session, TYRNObject* metaLayer);
ZYQ_API void TYRNSetClassifyPanelOpener(TYRNClassifyPanelOpener opener);
