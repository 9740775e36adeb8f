// Services of the renderers-and-processing layer that the rendering
// objects use: histograms, the raster warper's reduction of full-resolution
// edits into a reduced view, and the filters a saved project names. That
// layer installs its functions here; until it does, a missing hook behaves
// as described beside it.
#pragma once

class TYRNHistogram;
class TYRNLayer;
class TYRNObject;
class PTNSubTree;
class TYRNTileLayer;
class XOMRect;

struct TYRNRasterServiceHooks {
  // A new histogram for samples of the data type, a child of parent.
  // Missing: none can be made.
  TYRNHistogram* (*NewHistogram)(TYRNObject* parent, const char* name, int dataType);
  // The histogram as an object of the tree, and an object of the tree as a
  // histogram (null when it is none). Missing: histograms cannot be kept.
  TYRNObject* (*HistogramObject)(TYRNHistogram* histogram);
  TYRNHistogram* (*AsHistogram)(TYRNObject* object);
  // Nonzero when the histogram was read from the layer's metadata.
  // Missing: 0.
  int (*ReadFromMetaData)(TYRNHistogram* histogram, TYRNLayer* layer, int flag);
  void (*WriteToMetaData)(TYRNHistogram* histogram, TYRNLayer* layer);
  void (*CleanUpMetaData)(TYRNHistogram* histogram, TYRNLayer* layer);
  double (*GetMinDataValue)(const TYRNHistogram* histogram);
  double (*GetMaxDataValue)(const TYRNHistogram* histogram);
  // A new histogram over a rectangle of the tile layer (null: all of it),
  // named "ActualHistogram" when the layer belongs to a raster layer; null
  // when none can be made. Missing: null.
  TYRNHistogram* (*TileHistogram)(TYRNTileLayer* layer, const XOMRect* rect, int clamp,
                                  int (*progress)(double fraction, const char* text, void* data), void* data,
                                  int useTransparency);
  // Resamples a part of a full-resolution tile layer into a reduced one.
  // Missing: reduced views show the file's data without the edits.
  void (*ResampleFullResToOverview)(TYRNTileLayer* full, TYRNTileLayer* overview, XOMRect* rect, int mode);
  // Makes the filter that a project's parse tree describes (the registry's
  // create function of the filter classes). Missing: the filter classes are
  // registered without one, and a project's filters cannot be read.
  TYRNObject* (*CreateFilter)(TYRNObject* parent, const char* name, PTNSubTree* instanceInfo);
};

// Installs (a copy of) the hooks; null removes them all.
void TYRNSetRasterServiceHooks(const TYRNRasterServiceHooks* hooks);
const TYRNRasterServiceHooks& TYRNGetRasterServiceHooks();
