// What the lookup-table panels hold of the gun they show: the LUT object
// ("RedLUT", "GreenLUT" or "BlueLUT"), its RGB map layer, the image of the
// same colour with its raster layer, and the table they listen to, with
// the panel's handlers for a changed table, a rebound LUT object, and the
// map layer or image going away.
#pragma once

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class TYRNLUT;
class TYRNMapRGBLayer;
class TYRNObject;
class TYRNRasterLayer;

struct JLUTGunHandlers {
  XOMEventCallback tableChanged;
  XOMEventCallback portChanged;
  XOMEventCallback gone;
};

class ZYQ_API JLUTGun {
 public:
  // The handlers get the panel as their user data.
  JLUTGun(TYRNObject* lutObject, void* panel, const JLUTGunHandlers& handlers);
  ~JLUTGun();
  JLUTGun(const JLUTGun&) = delete;
  JLUTGun& operator=(const JLUTGun&) = delete;

  // The table a LUT object holds: its own, or its lookup-table layer's.
  static TYRNLUT* SourceTable(TYRNObject* lutObject);
  // Listens to the table (null: to none).
  void Watch(TYRNLUT* table);
  // The LUT object's table now, listened to.
  TYRNLUT* Rewatch();
  // The map layer is being destroyed: it is no longer listened to.
  void MapLayerGone() { mapLayer = nullptr; }

  TYRNObject* lutObject = nullptr;
  TYRNMapRGBLayer* mapLayer = nullptr;
  TYRNObject* image = nullptr;
  TYRNRasterLayer* raster = nullptr;
  TYRNLUT* watched = nullptr;
  // 0 red, 1 green, 2 blue.
  int gun = 0;

 private:
  void* panel;
  JLUTGunHandlers handlers;
};
