// The commands of the viewer's raster menus and Raster tool bar: the
// enhancement of RGB layers and its trim settings, contrast and brightness
// steps, and the commands that open the raster tool panels. The panels
// come with later pieces behind TYRNRasterToolHooks; a missing panel
// leaves its command bound and without effect.
#pragma once

#include "platform/export/zyqapi.h"

class TYRNMapRGBLayer;
class TYRNObject;
class TYRNProject;
class TYRNViewWindow;

struct TYRNRasterToolHooks {
  // The panels that take the layer (or the object) the command found.
  void (*filterPanel)(TYRNObject* layer);
  void (*profile)(TYRNObject* layer);
  void (*demEdit)(TYRNObject* object);
  // Null layer: the plot opens without one.
  void (*spectralPlot)(TYRNObject* layer);
  // The channels (the display channels first), the lookup tables of the
  // guns and the bitmaps of the red channel's file.
  void (*scatterPlot)(TYRNObject* const* channels, int channelCount, TYRNObject* const* luts, int lutCount,
                      TYRNObject* const* bitmaps, int bitmapCount, TYRNObject* layer);
  void (*dataMerge)(TYRNObject* object, TYRNViewWindow* window);
  void (*atcor)(TYRNObject* object);
  // The panels that answer a text; a new heap text or null.
  char* (*numericValues)(TYRNObject* layer);
  // lutMode 0: the normal multi-histogram panel; 1: look-up-table mode.
  char* (*histograms)(TYRNObject* layer, int lutMode);
  void (*histogramStats)(TYRNObject* layer);
  void (*lutEditor)(TYRNObject* layer);
  void (*imageMapper)(TYRNObject* layer);
  void (*editPCT)(TYRNObject* layer);
  // With all four of its options on.
  void (*cursorPanel)();
  // Whether the object is an atmospheric-correction meta layer, and its
  // removal: the correction object destroys itself, the layer's map layers
  // go and the meta layer is destroyed.
  int (*isAtcorMetaLayer)(TYRNObject* object);
  // The enhancement of a tile view's window: nonzero when the window is a
  // tile view and took the type and the trim settings.
  int (*tileViewEnhancement)(TYRNViewWindow* window, int type, double trim, int tailTrim, int excludeMinimum,
                             int excludeMaximum);
  void (*removeAtcorMetaLayer)(TYRNObject* metaLayer);
};
// Answers the table installed before; null empties it.
ZYQ_API const TYRNRasterToolHooks* TYRNSetRasterToolHooks(const TYRNRasterToolHooks* hooks);
// Whether the panel or plot behind the raster tool command is there:
// "NumericValues", "CursorPanel", "FilterPanel", "Profile", "Histograms",
// "HistogramsLUT", "Spectralplot", "Scatterplot"; 1 for any other command.
ZYQ_API int TYRNRasterToolAvailable(const char* command);

// The enhancement type a command's name stands for; 1 for any other name.
ZYQ_API int EnhancementTypeForCommand(const char* name);

// Binds the raster commands; part of RegisterToolCommands.
ZYQ_API void RegisterRasterToolCommands();

// The RGB layer under the cursor of the viewer window's view, or null.
TYRNMapRGBLayer* RGBLayerUnderCursor();
