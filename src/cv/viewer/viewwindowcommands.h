// The viewer window's own services behind its menus and pull icons: the
// zoom-scale labels of the zoom-to-ratio items, the measuring icon's unit
// lists, the enhancement icon and the labels of the surround elements.
#pragma once

#include "platform/export/zyqapi.h"

class PEDMode;
class QBESelect;
class TYRNColor;
class TYRNObject;
class TYRNMap;
class TYRNViewWindow;
class WUXParent;
class WUXWindow;
class XOMEvObject;
struct ARTStyle_t;

// The seven zoom-to-ratio items of the window's View menu and view pop-up
// named by the scales from the one the area is shown at (with an area), or
// by the actions' own texts as zoom percentages (without).
ZYQ_API void LabelZoomItemsByScale(TYRNViewWindow* window);
ZYQ_API void LabelZoomItemsByPercent(TYRNViewWindow* window);

// The pull icons of a window ("EnhanceBBD", "PEDMeasureBBD") and the
// editing tools' measure units, kept by the editing tools. A null entry
// leaves that step out.
struct TYRNPullIconHooks {
  // The window's icon of that kind, or null.
  void* (*findIcon)(TYRNViewWindow* window, const char* kind);
  // The items of one list of the icon ("LinearUnits", "AreaUnits",
  // "AngleUnits"; null: the icon's own items).
  int (*itemCount)(void* icon, const char* list);
  const char* (*itemName)(void* icon, const char* list, int index);
  int (*isSelected)(void* icon, const char* list, const char* item);
  void (*setSelected)(void* icon, const char* list, const char* item, int on);
  void (*setEnabled)(void* icon, const char* list, const char* item, int on);
  void (*setCurrentItem)(void* icon, const char* item);
  // An item's value (the trim fraction of "TailTrim" and "SetTrim").
  double (*itemValue)(void* icon, const char* item);
  void (*setItemValue)(void* icon, const char* item, double value);
  // The measure units: 0 distance, 1 area, 2 angle.
  const char* (*measureUnit)(int which);
  void (*setMeasureUnit)(int which, const char* name);
};
// Answers the table installed before; null empties it.
ZYQ_API const TYRNPullIconHooks* TYRNSetPullIconHooks(const TYRNPullIconHooks* hooks);

// Paper units make no sense at a map scale: disabling them moves a chosen
// one to metres.
ZYQ_API void ViewerSetPaperUnitsEnabled(TYRNViewWindow* window, int enabled);
// The user chose the item of a unit list.
ZYQ_API void ViewerChooseUnit(TYRNViewWindow* window, const char* list, const char* item);
// Selects, in each list, the item of the present unit.
ZYQ_API void ViewerSyncMeasureIcon(TYRNViewWindow* window);
// The query-by-example panel on the active vector or raster layer's data
// layer, or null when the active layer has none.
ZYQ_API QBESelect* QueryCB();
// A selected element item installs its edit mode in the viewer window.
ZYQ_API void ElementCB(int selected, const char* modeName);
// Starts the window's drawing, erasing or measuring mode of the command
// ("NewPoints", "NewLine", "NewTrace", "NewArc3P", "NewBezierSpline",
// "NewRectangle", "NewSquare", "NewRectangleSquare", "NewEllipse",
// "NewCircle", "NewEllipseCircle", "NewPolygon", "PolygonSeeding",
// "EraseLine", "EraseFill", "ErasePolygon", "MeasureLine",
// "MeasurePolygon", "MeasureRectangleSquare", "MeasureEllipseCircle"):
// the mode gets a new digitizer of the shape and is installed. 0 for
// another name, or without a window or edit machine.
ZYQ_API int ViewerStartDrawingMode(TYRNViewWindow* window, const char* command);
// The item the window's drawing-mode button shows for the mode now
// installed ("NewPoints", "NewLine", "NewTrace", "NewRectangleSquare",
// "NewEllipseCircle", "NewPolygon", "PolygonSeeding"); null for a mode
// the button has no item for.
ZYQ_API const char* ViewerModeButtonItem(PEDMode* mode);
// What the colour and style pop-ups of a drawing-style button (type 0
// line, 1 text, 2 fill, 3 pattern, 4 symbol) answered: -1 resets the
// part, 0 applies the chosen colour or style to the selected shapes and
// the map's current styles, 1 opens the colour panel or the style chooser.
// The button hears of a change of its part; the window then tells its
// listeners that the value changed.
ZYQ_API void ViewerColourPopupAnswered(TYRNViewWindow* window, int buttonType, int answer, const TYRNColor* colour,
                                       XOMEvObject* button);
ZYQ_API void ViewerStylePopupAnswered(TYRNViewWindow* window, int buttonType, int answer, const ARTStyle_t* style,
                                      XOMEvObject* button);
// The colour pop-up a drawing-style button opens over the active layer:
// the bitmap, grey or palette pop-up for such raster layers, else the
// colour grid of the button type.
ZYQ_API const char* ViewerColourPopupName(TYRNObject* activeLayer, int buttonType);
// The pop-ups of the drawing-style buttons, made by the editing tools; a
// missing entry opens nothing.
struct TYRNStylePopupHooks {
  // A colour pop-up of the name showing the colour, not yet shown.
  XOMEvObject* (*createColourPopup)(const char* name, WUXParent* parent, const TYRNColor* colour);
  // The style pop-up of a button type, not yet shown.
  XOMEvObject* (*createStylePopup)(int buttonType, WUXParent* parent, TYRNMap* map);
  void (*show)(XOMEvObject* popup);
  // What the user chose when the pop-up reports its selection: -1 reset,
  // 0 the colour or style, 1 the editor.
  int (*answer)(XOMEvObject* popup);
  const TYRNColor* (*chosenColour)(XOMEvObject* popup);
  const ARTStyle_t* (*chosenStyle)(XOMEvObject* popup);
};
// Answers the table installed before; null empties it.
ZYQ_API const TYRNStylePopupHooks* TYRNSetStylePopupHooks(const TYRNStylePopupHooks* hooks);
// Opens the colour or style pop-up of the button (type 0 line, 1 text, 2
// fill, 3 pattern, 4 symbol) over the window; the choice is applied as
// the answered pop-ups above, and the pop-up goes when it closes. Answers
// the pop-up, or null.
ZYQ_API XOMEvObject* ViewerOpenColourPopup(TYRNViewWindow* window, int buttonType, XOMEvObject* button);
ZYQ_API XOMEvObject* ViewerOpenStylePopup(TYRNViewWindow* window, int buttonType, XOMEvObject* button);
// The map's drawing styles take the colour of the active layer: a bitmap
// layer's on every part, another layer's on the parts still uncoloured.
ZYQ_API void ViewerUpdateColourButtons(TYRNViewWindow* window, TYRNObject* layer);
// The enhancement icon shows the enhancement kind of the map.
ZYQ_API void ViewerUpdateEnhanceItem(TYRNViewWindow* window, int kind);
// A long press on the enhancement icon: the trim item follows the tail
// trim.
ZYQ_API void ViewerEnhanceIconLongPress(TYRNViewWindow* window);
// The name of an enhancement kind as the icon's items have it.
ZYQ_API const char* ViewerEnhancementItemName(int kind);

// The Help items of the window: the about panel (over the application's
// display), the link an item carries (a web address or a document, opened
// by the desktop), and the update check asked for now, whenever the last
// one ran.
ZYQ_API WUXWindow* ViewerAbout(TYRNViewWindow* window);
ZYQ_API int ViewerHelpLink(const char* link);
// 1 for an http or https address with a host and no blanks: only a web
// page may be opened from a link the program was given, as the desktop's
// opener would as well start a program or open any local file.
ZYQ_API int ViewerIsWebAddress(const char* address);
ZYQ_API void ViewerCheckForUpdates();
// Whether the program has a way to check for updates at all, and the
// settings and the downloaded list that a check reads.
ZYQ_API int ViewerCanCheckForUpdates();

// The text of a surround element kind 0 to 7; null outside.
ZYQ_API const char* GetSurroundElementLabel(int index);
