// The spectra extraction configuration window: a writable image file and the channel that will
// hold its regions of interest become a colour composite and a region layer under a meta layer.
#pragma once

#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class FMGDBFile;
class TYRNFile;
class TYRNMapArea;
class TYRNMapLayer;
class TYRNSession;
class WUXElement;
class WUXWindow;
class XOMEvent;
class YXTComboBox;
class YXTFileComboSelector;
class YXTLayerComboSelector;

class ZYQ_API ROIEditConfigPanel : public TYRNObject {
 public:
  // A new panel, shown, with the file of the layer when it is a
  // hyperspectral data set outside the native format.
  static ROIEditConfigPanel* Open(TYRNMapLayer* layer);

  explicit ROIEditConfigPanel(TYRNMapLayer* layer);
  ~ROIEditConfigPanel() override;
  ROIEditConfigPanel(const ROIEditConfigPanel&) = delete;
  ROIEditConfigPanel& operator=(const ROIEditConfigPanel&) = delete;
  const char* GetClassName() const override { return "ROIEditConfigPanel"; }

  // A name chosen or typed in the file selector.
  void FileSelectedCB(const char* name);
  void FillLayerList();
  void LayerListCB();
  // 1 when the layers, the session and the meta layer were made (the
  // panel then goes), 0 when nothing was selected.
  int AcceptCB();
  // The three channels the colour composite shows.
  void ChooseDisplayBands(int* red, int* green, int* blue) const;
  TYRNObject* CreateMetaLayer(TYRNMapArea* area, TYRNMapLayer* rgb, TYRNMapLayer* roi, TYRNSession* session);

  WUXWindow* GetWindow() const { return window; }
  WUXElement* GetControl(const char* name) const;
  TYRNFile* GetFile() const { return file; }
  // After Accept.
  TYRNObject* GetMetaLayer() const { return metaLayer; }
  TYRNMapLayer* GetROILayer() const { return roiLayer; }
  TYRNSession* GetSession() const { return session; }

 private:
  void Build();
  void ReleaseFile();
  void Close();
  static void EventCB(XOMEvent* event);
  static void ControlCB(XOMEvent* event);

  WUXWindow* window = nullptr;
  YXTFileComboSelector* fileSelector = nullptr;
  YXTLayerComboSelector* layerList = nullptr;
  WUXElement* typeLabel = nullptr;
  YXTComboBox* typeBox = nullptr;
  TYRNObject* project = nullptr;
  FMGDBFile* entry = nullptr;
  TYRNFile* file = nullptr;
  int hyperspectral = 0;
  // The channel of each line of the layer list, -1 for "New Layer".
  std::vector<int> lineChannels;
  TYRNObject* metaLayer = nullptr;
  TYRNMapLayer* roiLayer = nullptr;
  TYRNSession* session = nullptr;
  int closing = 0;
};
