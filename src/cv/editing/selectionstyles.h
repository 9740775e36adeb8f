// How the selected vector shapes of a map are drawn: the viewer's style
// and colour pop-ups give them their own ("direct") styles, a chosen
// style or colour, or take those styles away again, and keep the map's
// current drawing styles (the styles new graphics get) in step. Every
// change of a layer's shape styles is announced to that layer, once per
// layer and call.
//
// Part kinds: 1 point symbol, 2 line, 3 area fill, 4 text; the choosers
// also know 5, the area chooser while the active layer is no vector layer.
// Button types of the callers: 0 line, 1 text, 2 area, 3 area pattern,
// 4 point.
#pragma once

#include "platform/export/zyqapi.h"

class RST;
class TYRNColor;
class TYRNMap;
class TYRNMapVectorLayer;
class TYRNObject;
class WUXParent;
class XOMEvObject;
struct ARTStyle_t;

// The layer's own table, where its shapes' styles of their own are
// written; made when the layer has none, with a group to file styles in.
ZYQ_API RST* GetLayerWorkingRST(TYRNMapVectorLayer* layer);

// The part kind a button type stands for: 0 line (2), 1 text (4), 2 area
// (3), 4 point (1); 0 for any other type.
ZYQ_API int SelectionStyleKind(int buttonType);

// The panels these functions open, made by the style editors and the
// colour panels. A missing entry opens nothing.
struct TYRNSelectionStyleHooks {
  // A style chooser of the kind, not yet shown; it owns the style copy
  // it is given (null when the map has no style of the kind).
  TYRNObject* (*createStyleChooser)(int kind, WUXParent* parent, TYRNMap* map, const char* title, ARTStyle_t* style);
  // A colour panel, for fill colours when fill is set; mode 3 keeps the
  // colours grey.
  TYRNObject* (*createColorPanel)(int fill, WUXParent* parent, XOMEvObject* element, TYRNMap* map, int buttonType,
                                  XOMEvObject* button, int mode);
  void (*show)(TYRNObject* panel);
  void (*raise)(TYRNObject* panel);
};
// Answers the table installed before; null installs none.
ZYQ_API const TYRNSelectionStyleHooks* TYRNSetSelectionStyleHooks(const TYRNSelectionStyleHooks* hooks);

// The style chooser of the kind for the active layer, one per kind: the
// open one is raised. Answers the chooser, or null when the active layer
// cannot take styles of the kind.
ZYQ_API TYRNObject* OpenStyleChooser(int kind, WUXParent* parent, TYRNMap* map);
// The colour panel of a button type for a map with an area; null for
// other types.
ZYQ_API TYRNObject* OpenModifyColorPanel(XOMEvObject* element, TYRNMap* map, WUXParent* parent, int buttonType,
                                         XOMEvObject* button);

// The selected shapes of the kind lose their own styles; the map's
// current style of the kind goes back to its default.
ZYQ_API void ResetLineStyles(XOMEvObject* element, TYRNMap* map);
ZYQ_API void ResetAreaStyles(XOMEvObject* element, TYRNMap* map);
ZYQ_API void ResetTextStyles(XOMEvObject* element, TYRNMap* map);
ZYQ_API void ResetPointStyles(XOMEvObject* element, TYRNMap* map);
// Kind 0 takes every kind.
ZYQ_API void ResetSelectionStyles(XOMEvObject* element, TYRNMap* map, int kind);
// The selected shapes of the button type's kind get their style in the
// colour (null: the map's current colour of the kind), which becomes the
// map's current colour.
ZYQ_API void SetSelectionColor(XOMEvObject* element, TYRNMap* map, const TYRNColor* colour, int buttonType);
// The selected shapes of the button type's kind get a copy of the style,
// which becomes the map's current style of the kind.
ZYQ_API void ApplyStyleToSelection(XOMEvObject* element, TYRNMap* map, const ARTStyle_t* style, int buttonType);
