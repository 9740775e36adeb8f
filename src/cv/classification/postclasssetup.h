// The "Channel Setup" window that precedes class aggregation and class labelling: the classified
// channel (and the result channel) of a file become PCT map layers grouped by a new class meta layer.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class TYRNFile;
class TYRNLayer;
class TYRNMapArea;
class TYRNMapLayer;
class WUXElement;
class WUXLabel;
class WUXList;
class WUXTextField;
class WUXWindow;
class XOMEvent;

class ZYQ_API PostClassificationSetupPanel : public TYRNObject {
 public:
  // What runs on Accept with the classified-image layer, the result layer
  // and the new meta layer.
  typedef void (*Callback)(TYRNMapLayer* classified, TYRNMapLayer* result, TYRNObject* metaLayer);
  enum { kAggregation = 0, kLabelling = 1 };

  // A new panel (mode 0 aggregation, any other labelling) on the file,
  // replacing the meta layer when one is given; it is shown at once.
  static PostClassificationSetupPanel* Open(Callback callback, int mode, TYRNFile* file, TYRNObject* metaLayer);

  PostClassificationSetupPanel(Callback callback, int mode, TYRNFile* file, TYRNObject* metaLayer);
  ~PostClassificationSetupPanel() override;
  PostClassificationSetupPanel(const PostClassificationSetupPanel&) = delete;
  PostClassificationSetupPanel& operator=(const PostClassificationSetupPanel&) = delete;
  const char* GetClassName() const override { return "PostClassificationSetupPanel"; }
  void DestroyRespond() override;

  void FillChannelLists();
  // A line of the input or output list chosen: its channel number goes
  // into the list's text field.
  void ChooseLine(int output, int line);
  // 1 when the layers were made and handed on (the panel then goes), 0
  // after a warning.
  int AcceptCB();
  TYRNMapArea* GetMapAndArea();
  TYRNObject* CreateMetaLayer(TYRNMapLayer* classified, TYRNMapLayer* result, TYRNMapArea* area);
  void CloseSelectedFile();

  int GetMode() const { return mode; }
  int GetChannelCount() const { return channelCount; }
  const char* GetHelpTopic() const;
  WUXWindow* GetWindow() const { return window; }
  WUXElement* GetControl(const char* name) const;
  const std::string& GetLastWarning() const { return lastWarning; }

 private:
  void Build();
  void Popup();
  void Warn(const char* text);
  void WatchMetaLayer(TYRNObject* meta);
  void Close();
  static void EventCB(XOMEvent* event);
  static void ControlCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);

  Callback callback = nullptr;
  TYRNFile* file = nullptr;
  std::string fileName;
  FILE* updateHandle = nullptr;
  int mode = kAggregation;
  TYRNObject* metaLayer = nullptr;
  TYRNObject* project = nullptr;
  int channelCount = 0;
  int inputChannel = 0;
  int outputChannel = 0;
  int closing = 0;
  WUXWindow* window = nullptr;
  WUXLabel* fileNameLabel = nullptr;
  WUXList* inputList = nullptr;
  WUXList* outputList = nullptr;
  WUXTextField* inputField = nullptr;
  WUXTextField* outputField = nullptr;
  int minimumWidth = 0;
  int minimumHeight = 0;
  std::string lastWarning;
};

// The current area of the project's first map (a new area when it has
// none); with no map, a new "Classification Map" with one area, shown in
// the viewer.
ZYQ_API TYRNMapArea* PostClassMapAndArea(TYRNObject* project);
// The window's element of that path, or the same path inside one of the
// areas (each given with its trailing "|"); null when none holds it.
WUXElement* PostClassFindControl(WUXWindow* window, const char* name, std::initializer_list<const char*> areas);
// The raster a PCT map layer shows (its "PCTImage" source), or null.
ZYQ_API TYRNLayer* PostClassSourceImage(TYRNMapLayer* layer);
// The file of a class meta layer's classified image, or null.
ZYQ_API TYRNFile* PostClassMetaLayerFile(TYRNObject* metaLayer);

// Opens the data set for update with runtime errors suppressed; null (and
// the runtime's error number cleared) when it cannot be.
ZYQ_API FILE* OpenFileForUpdate(const char* path);

// Fills the viewer's class tool commands ("ClassLabelling",
// "ClassAggregation", "ClassAccuracy") of the classification hooks with
// the post-classification panels, and its "ROIEditConfig" with the
// spectra extraction configuration, keeping entries already filled.
ZYQ_API void TYRNInstallPostClassificationHooks();
