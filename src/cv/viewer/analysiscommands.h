// The viewer's classification, attribute, analysis, spatial-query and
// overview commands. The spatial-query object and the spreadsheet come with
// later pieces behind TYRNAnalysisHooks; the panels and wizards the
// commands open are found by name in a table that the pieces building them
// fill. While a command's slot is empty the command is greyed, and run all
// the same it tells the message centre that its panel is not available.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class TYRNViewWindow;
class WUXParent;
class WUXWindow;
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
  // Fills the attribute layer from the channel's raster values: 1 on success.
  int (*rasterAttributes)(TYRNObject* channel, GDBLayer_t* output, int perimeter);
  // The spreadsheet windows: found for a map layer, or opened for a data
  // layer, a channel's join layer or a map layer; null when none.
  WUXWindow* (*findSpreadsheet)(TYRNObject* mapLayer);
  WUXWindow* (*openSpreadsheet)(TYRNObject* layer);
  void (*popupSpreadsheet)(WUXWindow* window);
  // The area neighbourhood panel of a layer.
  void (*analysisPanel)(const char* command, TYRNObject* object, TYRNViewWindow* window);
};
// Answers the table installed before; null empties it.
ZYQ_API const TYRNAnalysisHooks* TYRNSetAnalysisHooks(const TYRNAnalysisHooks* hooks);

// What a command hands the panel it opens.
struct TYRNPanelRequest {
  const char* command;     // the command's name ("Buffer", "Dissolve Attributes", ...)
  const char* title;       // the command's label, which titles the panel
  TYRNObject* object;      // the layer, file object or file entry worked on; may be null
  TYRNViewWindow* window;  // the viewer window; may be null
  WUXParent* element;      // where the panel stands: the viewer window's element
  // "CheckQuestionDialog" only: the question, the check box's text, and
  // the box as the user left it.
  const char* question;
  const char* checkLabel;
  int checked;
};
// Opens the panel; 1 when it came up (the question: 1 for yes).
typedef int (*TYRNPanelOpener)(TYRNPanelRequest* request);
// The slots: "AttributeAggregationPanel" (Aggregate and Dissolve
// Attributes), "BufferWizard", "YXTGDBRecView" (Record Viewer),
// "LayerOverlayWizard", "BandCalculationPanel", "ImportAsciiTPWizard",
// "CheckQuestionDialog" (the raster attribute question of SpreadSheet) and
// "TYRNPyramidPanel" (BuildPyramids, shown once the format can build
// overviews). Answers the opener the slot held; null empties it. A name
// that is no slot fills nothing.
ZYQ_API TYRNPanelOpener TYRNSetCommandPanel(const char* slot, TYRNPanelOpener opener);
ZYQ_API TYRNPanelOpener TYRNGetCommandPanel(const char* slot);

// The classification meta layers, their sessions and the classification
// tools' panels, which later pieces fill; a null entry leaves its step out.
struct TYRNClassificationHooks {
  // The kind of a classification meta layer (6: the layers the region-of-
  // interest tools take), or -1 for any other object.
  int (*metaLayerKind)(TYRNObject* object);
  // The meta layer's classification session, or null.
  TYRNObject* (*session)(TYRNObject* metaLayer);
  // The session selection, supervised or not, for a data layer or a file
  // entry.
  void (*selectSession)(TYRNObject* layerOrFile, int supervised);
  // The panel of "ClassLabelling", "ClassAggregation", "ClassEditing" or
  // "ClassAccuracy" for a meta layer or, chosen without one, a file entry.
  void (*classPanel)(const char* command, TYRNObject* metaLayer, TYRNObject* file);
  // Removes the meta layer's map layers and destroys it.
  void (*deleteMetaLayer)(TYRNObject* metaLayer);
  int (*displayFlag)(TYRNObject* metaLayer);
  void (*setDisplayFlag)(TYRNObject* metaLayer, int flag);
  // A new classify panel, a child of the meta layer named "ClassifyPanel".
  void (*createClassifyPanel)(TYRNObject* session, TYRNObject* metaLayer);
  // The region-of-interest editing configuration, for a meta layer or none.
  void (*roiEditConfig)(TYRNObject* metaLayer);
  // The meta layer's map layer of that name, or null.
  TYRNObject* (*mapLayer)(TYRNObject* metaLayer, const char* name);
  // The meta layer's channel names become a copy of the list (its change
  // is announced).
  void (*setChannelNames)(TYRNObject* metaLayer, char** names);
  // A new classification meta layer of the area under the name, which
  // follows the session's events.
  TYRNObject* (*createMetaLayer)(TYRNObject* area, const char* name, int supervised, TYRNObject* session);
};
// Answers the table installed before; null empties it.
ZYQ_API const TYRNClassificationHooks* TYRNSetClassificationHooks(const TYRNClassificationHooks* hooks);
// The table in use (all entries null when none is installed).
ZYQ_API const TYRNClassificationHooks* TYRNGetClassificationHooks();

// The kind of a classification meta layer, or -1 for any other object.
ZYQ_API int TYRNClassMetaLayerKind(TYRNObject* object);
// A classification meta layer's map layer of that name, or null.
ZYQ_API TYRNObject* TYRNClassMetaMapLayer(TYRNObject* metaLayer, const char* name);

// The spatial-query kind of a command's name, or -1.
ZYQ_API int SpatialQueryKind(const char* name);

// Binds the commands; part of RegisterToolCommands.
ZYQ_API void RegisterAnalysisCommands();
