// The shared toolkit of the layout elements for their styles: create one
// style of a kind under a new code of a group (optionally recording it in
// an element's table of style keys), copy text and line styles between
// tables across paper and ground units, read and set a text style's
// anchor, and build a rectangle ring. Nothing here keeps state.
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
class SRDObject;
class TYRNMapArea;

// Each creator answers 1 and stores the new style's key in *made, or 0
// (and null) when the table, the second text, the name or made is null,
// the group is -1 or the table refused the style.
ZYQ_API int CreatePointSymbolStyle(RSTAbstract* rst, int group, const char* second, const char* symbolSource,
                                   int symbolId, const char* name, int priority, int red, int green, int blue,
                                   double unused, const char* key, const char** made);
ZYQ_API int CreateDottedLineStyle(RSTAbstract* rst, int group, const char* second, const char* name, int priority,
                                  int red, int green, int blue, double diameter, double offset, double step,
                                  double distance, const char* key, const char** made);
ZYQ_API int CreateSolidLineStyle(RSTAbstract* rst, int group, const char* second, const char* name, int priority,
                                 int red, int green, int blue, double width, double endStyle, const char* key,
                                 const char** made);
ZYQ_API int CreatePolygonFillStyle(RSTAbstract* rst, int group, const char* second, const char* name, int priority,
                                   int red, int green, int blue, const char* key, const char** made);
ZYQ_API int CreateVectorTextStyle(RSTAbstract* rst, int group, const char* second, const char* name, int priority,
                                  int red, int green, int blue, const char* font, double size, double anchorOffset,
                                  double unused1, double unused2, int alignment, const char* key, const char** made);

// The same, recording (the new style's key, key) in the element's table of
// style keys; a null element refuses.
ZYQ_API int RecordPointSymbolStyle(RSTAbstract* rst, int group, const char* second, const char* symbolSource,
                                   int symbolId, const char* name, int priority, int red, int green, int blue,
                                   double unused, SRDObject* element, const char* key);
ZYQ_API int RecordSolidLineStyle(RSTAbstract* rst, int group, const char* second, const char* name, int priority,
                                 int red, int green, int blue, double width, double endStyle, SRDObject* element,
                                 const char* key);
ZYQ_API int RecordPolygonFillStyle(RSTAbstract* rst, int group, const char* second, const char* name, int priority,
                                   int red, int green, int blue, SRDObject* element, const char* key);
ZYQ_API int RecordVectorTextStyle(RSTAbstract* rst, int group, const char* second, const char* name, int priority,
                                  int red, int green, int blue, const char* font, double size, double anchorOffset,
                                  double unused1, double unused2, int alignment, SRDObject* element, const char* key);

// Up to four text styles with the alignments 0, 1, 2 and 3 by position; a
// key that is null or empty is skipped. keys[i] points at a key text and
// receives the created key.
ZYQ_API int CreateCornerTextStyles(RSTAbstract* rst, int group, const char* second, const char* font, double size,
                                   int priority, int red, int green, int blue, double unused1, double unused2,
                                   double anchorOffset, const char* const names[4], const char** keys[4]);
ZYQ_API int RecordCornerTextStyles(RSTAbstract* rst, int group, const char* second, const char* font, double size,
                                   int priority, int red, int green, int blue, double unused1, double unused2,
                                   double anchorOffset, const char* const names[4], const char* const keys[4],
                                   SRDObject* element);

// Copies between tables (they may be the same); the area gives the scale
// when the destination keeps the other kind of units.
ZYQ_API int CopyOverTextREPStyleAndSetAlignment(TYRNMapArea* area, RSTAbstract* destination, const char* destinationKey,
                                                int alignment, RSTAbstract* source, const char* sourceKey);
ZYQ_API int Copy4ExistingTextREPStyles(TYRNMapArea* area, RSTAbstract* destination, const char* key1, const char* key2,
                                       const char* key3, const char* key4, RSTAbstract* source, const char* sourceKey);
ZYQ_API int CopyOverLineREPStyle(TYRNMapArea* area, RSTAbstract* destination, const char* destinationKey,
                                 RSTAbstract* source, const char* sourceKey, const char* description);
ZYQ_API int CopyOverSimpleLineREPStyle(TYRNMapArea* area, RSTAbstract* destination, const char* destinationKey,
                                       RSTAbstract* source, const char* sourceKey);

// The text style's anchor (parameter 18 of its first part).
ZYQ_API int GetTextAlignment(RSTAbstract* rst, const char* key);
ZYQ_API double GetTextAnchorOffset(RSTAbstract* rst, const char* key);
ZYQ_API int SetTextAnchorOffset(RSTAbstract* rst, const char* key, double value);

// A new array of five vertices the caller frees (free); null without a
// corner. With downwards set the ring hangs below the corner.
ZYQ_API GDBVertex* CreateRectangle(const GDBVertex* corner, double width, double height, int downwards);
ZYQ_API double GetHeadingTextAngle(int mode, double angle);

// The box of one text shape of the element's generation layer, in its
// ground units. The map layer cannot lay a text out, so the box is measured
// from the text's style: as high as the style's size above the reference
// point and 0.6 of the size per character wide, placed by the style's
// alignment; a text without a sized style is its point. 0 without the
// shape.
ZYQ_API int SRDTextShapeBox(const SRDObject* element, int shapeId, GDBVertex* low, GDBVertex* high);
// Widens the box (ground units) of the element's drawn shapes by the
// measured box of each of its texts, so that the area fitted to it holds
// them whole: a print draws each layer only inside its area.
ZYQ_API void SRDWidenByTextBoxes(const SRDObject* element, double* low, double* high);
