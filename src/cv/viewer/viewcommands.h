// The viewer's view, zoom and window-state commands and the zoom-scale
// services they share with the window's zoom menus: the scale table, where
// a window's scale items start for an area, and the pixel-size factor of
// the screen.
#pragma once

#include "platform/export/zyqapi.h"

class TYRNMapArea;
class TYRNFile;
class TYRNObject;
class TYRNProject;
class TYRNViewWindow;
class WUXDisplay;

// The 21 zoom scales from 1:100,000,000 down to 1:25.
ZYQ_API const int* ViewerScaleTable();
ZYQ_API void ViewerFillScaleTable(TYRNViewWindow* window);
// The screen width (of the application's main element) times the factor
// from screen pixels to paper that both the scale labels and the ratio
// zoom use; 0 without a display.
ZYQ_API double ViewerPixelSizeFactor();
// The scale denominator the window shows the area at; 0 when it cannot
// be worked out.
ZYQ_API double ViewerCurrentScale(TYRNViewWindow* window, TYRNMapArea* area);
// The first of the seven zoom-scale items for a scale denominator: the
// coarser end of the table bracket holding it, 0 at or above the coarsest
// scale and 14 (the seven finest) below 1:2,500.
ZYQ_API int ViewerScaleStartIndex(const int* table, double scale);

// Binds ChainedWindow, LockWindow, ToggleTreelist, SelectTreeItem and
// CacheTile; the tool commands call it.
ZYQ_API void RegisterViewStateCommands();

// Where the commands meet the parts built elsewhere: the panels, the
// tablet digitizer, the layout grid, zoom windows' locks, tile views and
// the project tree's pane. A null entry leaves that step out.
struct TYRNViewCommandHooks {
  // ---- panels, popped up on each use ----
  void (*namedRegions)();
  void (*layoutGridSetup)();
  void (*registerTablet)();
  void (*gpsTool)(WUXDisplay* display, const char* port, const char* mode, int baud, int parity, int dataBits,
                  int stopBits);
  void (*wysiwygSetup)();
  // The layer save-as panel of a map layer.
  void (*saveAsMapLayer)(TYRNObject* layer);
  // ---- application shell and window states ----
  int (*tabletIsOpen)();
  void (*openTablet)(int open);
  int (*layoutGridShown)(TYRNViewWindow* window);
  void (*showLayoutGrid)(TYRNViewWindow* window, int show);
  int (*snapToGrid)(TYRNViewWindow* window);
  void (*setSnapToGrid)(TYRNViewWindow* window, int on);
  // Flips a zoom window's lock and answers the new state; -1 when the
  // window is no zoom window.
  int (*toggleLock)(TYRNViewWindow* window);
  // Asks a named region to zoom the window's view to itself; 0 when the
  // object is no named region.
  int (*zoomToNamedRegion)(TYRNObject* region, TYRNViewWindow* window);
  // ---- tile views ----
  // Opens a tile-tool window on the file beside the project's viewer
  // window.
  void (*openTileView)(TYRNProject* project, TYRNFile* file, TYRNViewWindow* viewer);
  // Zooms a tile view one to one; 0 when the window is none.
  int (*tileViewOneToOne)(TYRNViewWindow* window);
  // ---- the current pane of the project tree ----
  // The pane's top-level items are the children of its root.
  void* (*treeRoot)(TYRNViewWindow* window);
  int (*treeChildCount)(void* item);
  void* (*treeChild)(void* item, int index);
  const char* (*treeLabel)(void* item);
  // Selects and highlights the item.
  void (*treeSelect)(TYRNViewWindow* window, void* item);
};
// Answers the table installed before; null empties it.
ZYQ_API const TYRNViewCommandHooks* TYRNSetViewCommandHooks(const TYRNViewCommandHooks* hooks);

// The item of the tree below root at the path of labels, each one after a
// "|" ("|Maps|Map 1"), compared without regard to case; null when none.
ZYQ_API void* FindTreeItemByPath(const TYRNViewCommandHooks& tree, void* root, const char* path);
