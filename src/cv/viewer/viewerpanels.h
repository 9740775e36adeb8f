// The panels of later pieces that the viewer's commands open: the file
// utilities, options, printing, the layer save panel, the add-layer wizard
// and the raster tools. A command whose panel is missing (a null entry)
// stops without effect.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

class TYRNMap;
class TYRNMapArea;
class TYRNObject;
class TYRNProject;
class TYRNViewWindow;
class WUXParent;

struct TYRNViewerPanelHooks {
  // The map-server monitor of web-server mode, made on first use and
  // kept; shown each time.
  void (*showServerMonitor)();
  // The file utilities on the selected file (null: none selected), by the
  // command's name ("Import", "Link", "ExportToNew", "Reproject",
  // "Subset", "Transfer", "FileUtility").
  void (*fileUtility)(const char* command, TYRNProject* project, FILE* file);
  // Whether fileUtility has a panel for the command (null: for every
  // command); the commands it has none for stay greyed.
  int (*fileUtilityOffers)(const char* command);
  void (*preferences)();
  // A data layer's or a file entry's properties; null asks the project
  // view's current item on the window.
  void (*properties)(TYRNObject* object, TYRNViewWindow* window);
  void (*formBuilder)();
  void (*modeler)(TYRNObject* options);
  void (*printSetup)();
  // ---- layers ----
  // Modified data of the objects (a map, an area or a layer) to save
  // before they go: 1 when something was collected; -1 when the check
  // failed.
  int (*collectModified)(TYRNObject* object);
  // Shows the save panel over what was collected; done(data, 1) runs when
  // it closed without cancel, done(data, 0) when it was cancelled.
  void (*showSavePanel)(void (*done)(void* data, int saved), void* data);
  // The save-as panel for a layer that cannot be saved in place.
  void (*saveLayerAs)(TYRNObject* layer);
  // Writes the layer's changes to its file; 1 on success. Null: the layer
  // commits and every file its sources come from is synced.
  int (*commitLayer)(TYRNObject* layer);
  void (*addLayerWizard)(TYRNMapArea* area, WUXParent* parent);
  void (*addChannelUtility)(TYRNObject* layer);
  // ---- printing and tools ----
  void (*printView)(TYRNViewWindow* window);
  void (*printToFile)(TYRNObject* view, WUXParent* parent);
  void (*visualizationTools)(TYRNObject* view, WUXParent* parent);
  // OpenGL is there to draw the cube viewer.
  int (*openGLAvailable)();
  void (*cubeViewer)(TYRNObject* view, TYRNObject* layer);
  void (*seedPanel)(TYRNMap* map, WUXParent* parent);
  // A zoom window follows the cursor and zoom of the main window from
  // then on.
  void (*followMainView)(TYRNViewWindow* zoomWindow, TYRNViewWindow* mainWindow);
  // ---- map layers ----
  // The new-layer panel of a kind ("NewImageLayer", "NewVectorLayer",
  // "NewBitmapLayer") for the area, with its title and help key.
  void (*newLayerPanel)(const char* name, const char* title, const char* helpKey, TYRNMapArea* area, WUXParent* parent);
  void (*layerManager)();
  // The representation-code selection for the map's selected shapes
  // (selected 1) or for its current vector layer.
  void (*repCodeSelection)(TYRNMap* map, int selected, WUXParent* parent);
  // Links a new classification style table to the layer: the layer that
  // shows it now (a raster layer gives way to a thematic one), or null.
  TYRNObject* (*linkNewRST)(TYRNObject* layer);
  void (*layerRepresentationEditor)(TYRNObject* layer, WUXParent* parent);
  // The editor of a style table, or of the first style table of the open
  // file at that path when the table is null.
  void (*representationEditor)(TYRNObject* table, const char* path, WUXParent* parent);
};
// Answers the table installed before; null empties it.
ZYQ_API const TYRNViewerPanelHooks* TYRNSetViewerPanelHooks(const TYRNViewerPanelHooks* hooks);
// Never null.
const TYRNViewerPanelHooks& TYRNViewerPanels();
