// The panel that asks where the filtered channels of a map layer go: per
// shown image a file and an existing channel or a new one's description.
#pragma once

#include <string>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class TYRNMapLayer;
class TYRNMapLayerPort;
class WUXCheckBox;
class WUXElement;
class WUXWindow;
class XOMEvent;
class YXTComboBoxEx;
class YXTFMFileComboSelector;

class ZYQ_API TYRNSaveFilterPanel : public TYRNObject {
 public:
  // Where one source's result goes: an existing channel (layerNumber), or
  // -1 and the description of the channel to create.
  struct Destination {
    std::string fileName;
    std::string description;
    int layerNumber = -1;
  };

  TYRNSaveFilterPanel(WUXElement* parent, TYRNMapLayer* layer);
  ~TYRNSaveFilterPanel() override;
  const char* GetClassName() const override { return "TYRNSaveFilterPanel"; }
  TYRNSaveFilterPanel(const TYRNSaveFilterPanel&) = delete;
  TYRNSaveFilterPanel& operator=(const TYRNSaveFilterPanel&) = delete;

  void Show(int modal);
  void Close();
  // 1 when the destinations were recorded and PANTerminateEvent sent.
  int Save();
  // A file was named in the source's selector.
  void FileChosen(int source);
  int GetLoadFilteredLayer() const;

  int GetSourceCount() const { return sourceCount; }
  TYRNMapLayerPort* GetSource(int index) const;
  const Destination& GetDestination(int index) const { return destinations[index]; }
  WUXWindow* GetWindow() const { return window; }
  YXTFMFileComboSelector* GetFileSelector(int index) const { return fileSelectors[index]; }
  YXTComboBoxEx* GetChannelCombo(int index) const { return channelCombos[index]; }

 private:
  void BuildWindow(WUXElement* parent);
  void Fill();
  // Lists the image channels of the file in the combo and selects the
  // source's own channel, else the first.
  void ListChannels(int source, int combo, const char* fileName, int notify);
  // An empty native file of the first source's size, made and listed in
  // the project; 1 when it was.
  int CreateDestination(const std::string& name);
  static void LayerGoneCB(XOMEvent* event);
  static void ButtonCB(XOMEvent* event);
  static void CloseRequestCB(XOMEvent* event);
  static void PopdownCB(XOMEvent* event);
  static void FileChosenCB(XOMEvent* event);

  TYRNMapLayer* mapLayer = nullptr;
  WUXWindow* window = nullptr;
  WUXCheckBox* loadLayer = nullptr;
  TYRNMapLayerPort* sources[3] = {nullptr, nullptr, nullptr};
  int sourceCount = 0;
  YXTFMFileComboSelector* fileSelectors[3] = {nullptr, nullptr, nullptr};
  YXTComboBoxEx* channelCombos[3] = {nullptr, nullptr, nullptr};
  Destination destinations[3];
  int closing = 0;
};

// Fills the filter job's seam with this panel.
ZYQ_API void TYRNInstallSaveFilterPanel();
