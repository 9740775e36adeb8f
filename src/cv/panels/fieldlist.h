// Small services the panels and editors share: the attribute-field rows of
// a list box, and the pictures of colour and drop-down buttons.
#pragma once

#include "platform/export/zyqapi.h"

class RSTAbstract;
class WUXElement;
class WUXImage;
class XOMColor;
struct ARTPart_t;
struct ARTStyle_t;
struct GDBLayer_t;
typedef char** StringList;

// The layer's fields as list rows, counted-list fields left out: "%-13s %s"
// of name and description, "%-10s %s" when a name holds a blank (such a
// name is written in single quotes); the name stands for an empty
// description. With a list element its items become the rows and the
// first is selected. The rows when keep is set (freed with
// DestroyStringList), else null; null without a layer.
ZYQ_API StringList FillFieldList(WUXElement* list, GDBLayer_t* layer, int notify, int withDescriptions, int withShapeId,
                                 int keep);

// The button picture of a colour kind (0 line, 1 text, 2 polygon, 3
// pattern, 4 symbol) with its red turned into the colour; null for another
// kind or a missing icon.
ZYQ_API WUXImage* GetColourButtonImage(WUXElement* element, int kind, int red, int green, int blue);
ZYQ_API WUXImage* TintColourIcon(WUXElement* element, const char* icon, int red, int green, int blue);
// White pictures with a downward arrow, or three dots, at the right edge.
ZYQ_API WUXImage* DropArrowImage(WUXElement* element, int width, int height);
ZYQ_API WUXImage* EllipsisImage(WUXElement* element, int width, int height);
// A swatch of the colour with an arrow on its right, on the background; a
// component of -1 draws only the swatch's frame.
ZYQ_API WUXImage* ColourSwatchArrowImage(const XOMColor& background, int red, int green, int blue, int width,
                                         int height);
ZYQ_API WUXImage* ControlColourSwatchArrowImage(WUXElement* element, int red, int green, int blue, int width,
                                                int height);
ZYQ_API WUXImage* ColourSwatchImage(WUXElement* element, int red, int green, int blue, int width, int height);

// The parts the colour panels of the editing tools recolour: the style's
// first line part, and its first plain polygon fill (a patterned fill is
// not one); null when the style has none or without a table or style.
ZYQ_API ARTPart_t* FindLinePart(RSTAbstract* table, ARTStyle_t* style);
ZYQ_API ARTPart_t* FindFillPart(RSTAbstract* table, ARTStyle_t* style);
