// The command functions behind the viewer's map, area, layer and window
// commands and the project tree's pop-ups: each takes its targets as
// arguments, keeps no state and does nothing for a null argument. The
// destructive ones protect unsaved work: they collect what is modified,
// ask, and act only when the user did not cancel.
#pragma once

#include "platform/export/zyqapi.h"

class TYRNMap;
class TYRNMapArea;
class TYRNObject;
class TYRNProject;
class TYRNViewWindow;
class WUXParent;

// A new map "Map %d" (a count of the run from 1); with withArea a first
// area. Shown in the project's viewer window when there is one (answers
// 1), else answers the new area's number or -1.
ZYQ_API int NewMap(TYRNProject* project, int withArea);
// A map of that name, described "Unnamed Map", not shown.
ZYQ_API TYRNMap* NewMapNamed(TYRNProject* project, const char* name, int withArea);
ZYQ_API int NewAreaAtDefaultScale(TYRNMap* map);
ZYQ_API void RemoveMap(TYRNMap* map);
ZYQ_API void RemoveArea(TYRNMapArea* area);
ZYQ_API void OpenAddLayerWizard(TYRNMapArea* area, WUXParent* parent);

ZYQ_API void SaveLayer(TYRNObject* layer);
ZYQ_API void RemoveLayer(TYRNObject* layer);
ZYQ_API void LaunchAddChannel(TYRNObject* layer);

// The new window, or null.
ZYQ_API TYRNViewWindow* OpenNewViewWindow(TYRNProject* project, TYRNMap* map, int state, int clone);
ZYQ_API TYRNViewWindow* OpenZoomWindow(TYRNProject* project, int parameter);

ZYQ_API void PrintWithPrintView(TYRNViewWindow* window, int go);
ZYQ_API void OpenPrintToFile(TYRNObject* view, WUXParent* parent);
ZYQ_API void OpenVisualizationTools(TYRNViewWindow* window, WUXParent* parent);
ZYQ_API void OpenCubeViewer(TYRNObject* layer, TYRNViewWindow* window);
ZYQ_API void OpenPolygonSeedPanel(TYRNMap* map, WUXParent* parent);
