// The eight style buttons of the vector drawing tool bar: for symbols,
// lines, polygons and text a colour button and a style button each,
// previewing how new graphics will be drawn on the current vector layer.
// The tool bar's manager owns the buttons and makes their images; what
// this needs of it is the record and the image hooks below.
#pragma once

#include "platform/export/zyqapi.h"

class TYRNColor;
class TYRNMap;
class TYRNMapLayer;
class TYRNObject;
class WUXElement;
class WUXImage;
struct ARTStyle_t;
struct OMXColor2_t;

// Kinds in button order; the drawing settings' part types are kind + 1.
enum { kStyleSymbol = 0, kStyleLine = 1, kStylePolygon = 2, kStyleText = 3 };

// The manager's members the buttons are refreshed from.
struct ZYQ_API TYRNStyleButtons {
  TYRNObject* window = nullptr;
  TYRNMap* map = nullptr;
  int enabled = 1;
  WUXElement* colour[4] = {};
  WUXElement* style[4] = {};
};

// What the manager draws the images with; each answers a new image, which
// setImage hands to the button and then destroys. Colours come either from
// the drawing settings or from the layer, one of the two given.
struct TYRNStyleButtonHooks {
  // The icon file with cyan replaced by the button's background and, when
  // a layer colour is given, red by the layer colour.
  WUXImage* (*icon)(WUXElement* button, const char* file, const TYRNColor* layerColour);
  // A swatch of the colour for the kind.
  WUXImage* (*swatch)(WUXElement* button, int kind, const OMXColor2_t* settingsColour, const TYRNColor* layerColour);
  // The style rendered at 24 x 22 pixels, white shown as the background.
  WUXImage* (*preview)(TYRNStyleButtons* buttons, WUXElement* button, ARTStyle_t* style);
  void (*setImage)(WUXElement* button, WUXImage* image);
};
// Answers the table installed before.
ZYQ_API const TYRNStyleButtonHooks* TYRNSetStyleButtonHooks(const TYRNStyleButtonHooks* hooks);

// From the map's current layer: a vector layer updates the buttons, any
// other makes all eight insensitive. Nothing without a map or window.
ZYQ_API void RefreshStyleButtons(TYRNStyleButtons* buttons);
// Nothing while the manager is disabled.
ZYQ_API void UpdateStyleButtons(TYRNStyleButtons* buttons, TYRNMapLayer* layer);
// Gives the map's drawing settings the layer colour where they have none
// (and, for a bitmap layer, where they have one).
ZYQ_API void SyncDrawingColours(TYRNMapLayer* layer);
