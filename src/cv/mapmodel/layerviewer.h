// The road from an open file to a layer the user sees: the factory builds
// the layer, which joins the project's current map (or a new map named
// after the file) in its current area (or a new one); then every viewer
// window of the project that shows that map moves to the area and the main
// window zooms onto the new layer.
#pragma once

#include <cstdio>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class TYRNMap;
class TYRNMapArea;
class TYRNMapLayer;
class TYRNProject;

// What the viewer asks of the viewer windows, built later. A null entry
// leaves that step out.
struct TYRNLayerViewerHooks {
  // The window's view zooms onto the centre of the layer; 0 when the view
  // has no zoomer.
  int (*zoomToLayerCentre)(TYRNObject* window, TYRNMapLayer* layer);
};
// Answers the table installed before (null when none).
ZYQ_API const TYRNLayerViewerHooks* TYRNSetLayerViewerHooks(const TYRNLayerViewerHooks* seams);

class ZYQ_API TYRNLayerViewer : public TYRNObject {
 public:
  // What one add request made for itself.
  enum RequestFlags { kMapCreated = 1, kAreaCreated = 2 };

  explicit TYRNLayerViewer(TYRNObject* parent);
  ~TYRNLayerViewer() override;
  const char* GetClassName() const override { return "TYRNLayerViewer"; }

  // The process's viewer, moved under parent (a project) when it hangs
  // elsewhere and created there when there is none.
  static TYRNLayerViewer* GetInstance(TYRNObject* parent);

  // Each builds one layer through the factory and adds it with
  // AddLayerToMap; map and area may be null. The added layer, or null.
  TYRNMapLayer* AddLayerOfKind(FILE* file, int kind, int number, TYRNMap* map, TYRNMapArea* area);
  TYRNMapLayer* AddPCTLayer(FILE* file, int number, TYRNMap* map, TYRNMapArea* area);
  TYRNMapLayer* AddVectorLayer(FILE* file, int segment, int writable, TYRNMap* map, TYRNMapArea* area);
  TYRNMapLayer* AddRGBLayer(FILE* file, int red, int green, int blue, TYRNMap* map, TYRNMapArea* area);
  // The file of the red pair names a new map.
  TYRNMapLayer* AddRGBLayerFromChannels(FILE* redFile, int red, FILE* greenFile, int green, FILE* blueFile, int blue,
                                        TYRNMap* map, TYRNMapArea* area);
  TYRNMapLayer* AddBitmapLayer(FILE* file, int segment, TYRNMap* map, TYRNMapArea* area);
  TYRNMapLayer* AddGreyLayer(FILE* file, int channel, TYRNMap* map, TYRNMapArea* area);

  // The viewer's own map and area for one file layer: a channel in
  // pseudo colours or in grey levels, three channels as red, green and
  // blue.
  TYRNMapLayer* ShowLayerWindow(FILE* file, int channel) { return AddPCTLayer(file, channel, nullptr, nullptr); }
  TYRNMapLayer* ShowGreyLevelLayer(FILE* file, int channel) { return AddGreyLayer(file, channel, nullptr, nullptr); }
  TYRNMapLayer* ShowChannelWindow(FILE* file, int red, int green, int blue) {
    return AddRGBLayer(file, red, green, blue, nullptr, nullptr);
  }

  // A refused layer is destroyed and null answered.
  TYRNMapLayer* AddLayerToMap(FILE* file, TYRNMapLayer* layer, TYRNMap* map, TYRNMapArea* area);
  // flags gains kMapCreated / kAreaCreated; it may be null.
  TYRNMap* GetOrCreateMapForFile(FILE* file, int* flags);
  TYRNMapArea* GetOrCreateAreaForMap(TYRNMap* map, int* flags);
  // 1 when added, 0 when refused or without an area.
  int AddLayerToArea(TYRNMap* map, TYRNMapArea* area, TYRNMapLayer* layer);
};

// A new map of the project named after the file's entry in the project's
// file manager ("Unnamed Map" without one); null when it cannot be made.
TYRNMap* NewMapForFile(TYRNProject* project, FILE* file);
