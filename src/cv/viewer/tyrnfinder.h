// A small search object bound to one map: the map area, or the image layer,
// under a paper position.
#pragma once

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class TYRNMap;
class TYRNMapArea;
class TYRNMapLayer;
class TYRNObject;
class XOMArray;

class ZYQ_API TYRNFinder : public XOMEvObject {
 public:
  explicit TYRNFinder(TYRNMap* map);
  ~TYRNFinder() override;
  TYRNFinder(const TYRNFinder&) = delete;
  TYRNFinder& operator=(const TYRNFinder&) = delete;

  const char* GetClassName() const override { return "TYRNFinder"; }

  void SetMap(TYRNMap* map);
  TYRNMap* GetMap() const { return map; }

  // The area of the project's viewer window when it belongs to the map,
  // else the enabled area of highest priority under the point (the later
  // child among equal priorities); null when none.
  TYRNMapArea* FindAreaAt(double x, double y);
  // The same among areas with at least one visible layer.
  TYRNMapArea* FindGeorefAreaAt(double x, double y);
  // classNames: a null-terminated list, or null for the RGB, pseudo-colour
  // and thematic layers.
  TYRNMapLayer* FindLayerAt(double x, double y, const char* const* classNames);
  TYRNMapLayer* FindLayerInArea(TYRNMapArea* area, double x, double y, const char* const* classNames);
  // The visible map layer child of highest priority (of the class when one
  // is named); the last of equal priority wins.
  static TYRNMapLayer* TopLayerOfKind(TYRNObject* object, const char* className);
  // A new array (the caller destroys it, not its contents) of the included
  // areas whose paper rectangle holds the point, last child first.
  XOMArray* AreasAt(double x, double y);
  static int LayerContains(TYRNMapLayer* layer, double x, double y);

 private:
  static void MapGoneCB(XOMEvent* event);
  TYRNMapArea* FindArea(double x, double y, bool needVisibleLayers);

  TYRNMap* map = nullptr;
};
