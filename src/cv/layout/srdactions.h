// The map-surround commands of the viewer's menus and pop-up menus:
// creating each kind of default element on an area, opening the surround
// editor and an element's property panel, showing, hiding and toggling
// the elements, deleting one element or the whole surround, and opening
// the street-index window of an area.
#pragma once

#include "platform/export/zyqapi.h"

class SRDObject;
class SRDSurround;
class TYRNFactoryBuilder;
class TYRNMapArea;

// Where the commands meet the windows that come with the layout editor; a
// null entry leaves that window out. Each runs only with a project.
struct SRDSurroundWindowHooks {
  // The surround editor for the area.
  void (*openSurroundWizard)(TYRNMapArea* area);
  // The element's property panel.
  void (*openElementProperties)(TYRNFactoryBuilder* element);
  // The street-index window for the area.
  void (*openIndexationWizard)(TYRNMapArea* area);
};
// Answers the table installed before; null leaves none.
ZYQ_API const SRDSurroundWindowHooks* SRDSetSurroundWindowHooks(const SRDSurroundWindowHooks* hooks);

// The area's surround, made with its style table when the area has none;
// null for a null area or when none can be made.
ZYQ_API SRDSurround* SRDSurroundOfArea(TYRNMapArea* area);
// Makes the default element of the kind (0 neatline, 1 border, 2 grid,
// 3 legend, 4 logo, 5 north arrow, 6 scale bar, 7 title) on the area from
// the application's default quick style for it, and generates it.
ZYQ_API SRDObject* SRDCreateDefaultElement(TYRNMapArea* area, int kind);

// Binds the surround commands into the actions already loaded; a name the
// action file lacks stays unbound.
ZYQ_API void RegisterSurroundCommands();
