// The viewer window's own services behind its menus and pull icons: the
// zoom-scale labels of the zoom-to-ratio items, the measuring icon's unit
// lists, the enhancement icon and the labels of the surround elements.
#pragma once

#include "platform/export/zyqapi.h"

class QBESelect;
class TYRNColor;
class TYRNObject;
class TYRNViewWindow;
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

// The text of a surround element kind 0 to 7; null outside.
ZYQ_API const char* GetSurroundElementLabel(int index);
