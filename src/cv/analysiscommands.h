// The viewer's classification, attribute, analysis, spatial-query and
// overview commands. The panels, wizards and the spatial-query object come
// with later pieces behind TYRNAnalysisHooks; a missing panel leaves its
// command bound and without effect.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class TYRNViewWindow;
struct GDBLayer_t;

// The spatial query of one viewer window, a child of the window named
// "SpatialQuery": its kind (0 fully within, 1 partially within, 2 within
// distance, 3 fully within distance, 4 intersect, 5 contains), the distance
// and the second distance setting the distance kinds need.
class ZYQ_API TYRNSpatialQuery : public TYRNObject {
 public:
  TYRNSpatialQuery(TYRNObject* window, int kind) : TYRNObject(window, "SpatialQuery"), kind(kind) {}
  const char* GetClassName() const override { return "TYRNSpatialQuery"; }
  int GetKind() const { return kind; }
  void SetKind(int value) { kind = value; }
  virtual double GetDistance() const = 0;
  virtual int GetDistanceSetting() const = 0;
  // Pops up the query's parameter panel on the window's element.
  virtual void PopupPanel() = 0;
  // Runs the query on the window's map's selection.
  virtual void Run() = 0;

 private:
  int kind;
};

struct TYRNAnalysisHooks {
  // A new query of the kind for the window (its parent), or null.
  TYRNSpatialQuery* (*newSpatialQuery)(TYRNViewWindow* window, int kind);
  // The overview building panel for an image layer or a file object; shown
  // by the command once it knows the format can build overviews.
  void (*pyramidPanel)(TYRNObject* layerOrFile);
  // The question with a check box: 1 for yes, with *checked set.
  int (*checkQuestion)(const char* question, const char* checkLabel, int* checked);
  // Fills the attribute layer from the channel's raster values: 1 on success.
  int (*rasterAttributes)(TYRNObject* channel, GDBLayer_t* output, int perimeter);
  // The spreadsheet windows: found for a map layer, or opened for a data
  // layer, a channel's join layer or a map layer; null when none.
  TYRNObject* (*findSpreadsheet)(TYRNObject* mapLayer);
  TYRNObject* (*openSpreadsheet)(TYRNObject* layer);
  void (*popupSpreadsheet)(TYRNObject* window);
  // Analysis panels, named by their command.
  void (*analysisPanel)(const char* command, TYRNObject* object, TYRNViewWindow* window);
};
// Answers the table installed before; null empties it.
ZYQ_API const TYRNAnalysisHooks* TYRNSetAnalysisHooks(const TYRNAnalysisHooks* hooks);

// The spatial-query kind of a command's name, or -1.
ZYQ_API int SpatialQueryKind(const char* name);

// Binds the commands; part of RegisterToolCommands.
ZYQ_API void RegisterAnalysisCommands();
