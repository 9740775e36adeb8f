// Services of the style library and of the rendering library's spatial
// queries that memory files, vector copies, undo sets and edit checks
// reach. Those libraries install their functions here from their
// start-up; until they do, a missing hook behaves as "no style list" or
// "no answer".
#pragma once

#include "base/gdb/vector/gdbvertex.h"

struct ARTStyleList_t;
struct GDBLayer_t;
struct ProjInfo_t;
struct RSTSchema_t;

struct GDBStyleHooks {
  // A deep copy of a style list (null for null), and its release.
  ARTStyleList_t* (*CopyStyleList)(const ARTStyleList_t* list);
  void (*DestroyStyleList)(ARTStyleList_t* list);
  // The number of styles of a list with a look-up table; -1 when it has
  // none.
  int (*LookupStyleCount)(const ARTStyleList_t* list);
  // The code of the look-up table entry that the shape's representation
  // key selects: 1 with *code, 0 when the table has no entry for the key.
  int (*LookupRepCode)(const ARTStyleList_t* list, GDBLayer_t* layer, int shapeId, int* code);
  // The style tables of interchange files, which give each object a pen,
  // brush, symbol or font: a new ground list of the unit (2 metres, 3
  // feet); the style of a primitive with the colour (0xRRGGBB), the named
  // double parameters and a font (null for none) found in the list or
  // added to it, 1 when there is one; the units type of a list (1 for
  // null); the size parameters of every style multiplied by the factor;
  // and what the style of an id says (1, or 0 when the list has none).
  ARTStyleList_t* (*NewGroundStyleList)(int unit);
  int (*FindOrInsertStyle)(ARTStyleList_t* list, const char* primitive, int color, int count, const char* const* names,
                           const double* values, const char* font);
  int (*StyleUnitsType)(const ARTStyleList_t* list);
  int (*ConvertStyleSizes)(ARTStyleList_t* list, double factor);
  int (*DescribeStyle)(const ARTStyleList_t* list, int id, struct GDBStyleSummary* summary);
  // A list in the text form of style files, as lines handed to the
  // writer (each with its line end), and read back from lines handed out
  // by the reader (a heap text each, null at the end); null when there is
  // none. Symbol files are opened in symbolMode.
  int (*WriteStyleText)(const ARTStyleList_t* list, void (*write)(const char* text, void* data), void* data);
  ARTStyleList_t* (*ReadStyleText)(char* (*read)(void* data), void* data, const char* symbolMode);
  // A copy of the system's symbol style list (null without one), and a new
  // style of one part of the primitive named, with one double parameter
  // (none for a null name), added under the list's next code: the code,
  // or -1 when the primitive is unknown. Kind 0 line, 1 area, 2 text.
  ARTStyleList_t* (*CopyGlobalSymbolList)();
  int (*AddOnePartStyle)(ARTStyleList_t* list, const char* primitive, const char* styleName, int kind,
                         const char* parameter, double value);
  // Style tables that a driver makes element by element from a file's own
  // symbology: a new vector list of ground units of the measure, named,
  // with one look-up group and one style group (id 0, both named `group`)
  // and the 256 colours (red, green, blue bytes) as its colour table; and
  // a style of the parts under an id, with a look-up entry of group 0 whose
  // description is given and whose key is the id: 1, or 0 when the list
  // already has a style of that id.
  ARTStyleList_t* (*NewElementStyleList)(const char* name, int measure, const char* group,
                                         const unsigned char* colours);
  int (*AddElementStyle)(ARTStyleList_t* list, int id, const char* name, const char* description,
                         const struct GDBStylePart* parts, int count);
  // The curve through B-spline poles, sampled (x and y; a malloc'ed
  // array): 1, or 0 when there is none.
  int (*SplineCurve)(const GDBVertex* poles, int count, GDBVertex** out, int* outCount);
  // The one-part style of the part found in the list or added to it under
  // the list's next code: its code, or -1 when none can be made. And the
  // style at a place of the list's order (from 0): 1 with its code and name
  // (cut to the size), 0 beyond the last.
  int (*FindOrInsertPartStyle)(ARTStyleList_t* list, const struct GDBStylePart* part);
  int (*StyleAt)(const ARTStyleList_t* list, int index, int* code, char* name, int nameSize);
  // Removes the style of the code: 1, or 0 when the list has none.
  int (*DeleteStyle)(ARTStyleList_t* list, int code);
};

// One part of a style built by AddElementStyle; the first part makes the
// style, the others are added to it. Lengths are in the list's unit.
struct GDBStylePart {
  enum Kind { kSolidLine, kDashedLine, kDottedLine, kPolygonFill, kPointSymbol, kVectorText, kSpacedSymbols } kind;
  int priority;
  int color;           // red x 65536 + green x 256 + blue
  double width;        // line width, dot diameter, symbol scale or text size
  double dash, space;  // dashed lines; dotted lines and symbols along lines take their step in `dash`
  double offset;
  double opacity;      // polygon fills
  const char* font;    // vector texts: a font's base name
  int symbol = 0;      // point symbols and symbols along lines: the symbol's number, 0 none
  int alignment = -1;  // vector texts: 0 left, 1 centre, 2 right; -1 none
};

// The first part of a style as a file format that knows pens, brushes,
// symbols and fonts needs it.
struct GDBStyleSummary {
  int family;          // of the first part: 1 point, 2 line, 3 polygon, 4 text, 0 other
  char primitive[64];  // the first part's primitive name
  int color;           // red x 65536 + green x 256 + blue
  int hasWidth;        // 1 when the part has a "Width"
  double width, diameter, scale, size;
  int alignment;      // "Alignment": 0 left, 1 centre, 2 right
  char font[64];      // the font's name
  double dash, step;  // "Dash-Length" of dashed lines, "Step" of dotted lines and symbols along lines
  int symbol;         // the symbol's number, 0 none
};

struct GDBEditCheckHooks {
  // The ids of the layer's shapes that the ring crosses (a malloc'ed array,
  // its length in *count); null when no answer can be given.
  int* (*SpatialOpCrosses)(GDBLayer_t* layer, const GDBVertex* ring, int ringCount, int* count);
  // The shape-grouping self test: 1 passed, 0 failed; the vector geometry
  // layer fills it.
  int (*ShapeGroupTest)();
};

// The representation schema beside drawing-exchange files, which maps
// combinations of drawing keys to representation codes. Without the style
// library the files read with no schema (every code 0) and none is written.
struct GDBSchemaHooks {
  RSTSchema_t* (*ReadSchema)(const char* path);
  int (*WriteSchema)(const RSTSchema_t* schema, const char* path);
  void (*FreeSchema)(RSTSchema_t* schema);
  // Declares a key: type 0 text, 1 integer, 2 double.
  int (*AddSchemaKey)(RSTSchema_t* schema, int type, const char* name);
  // The code of the keys "Layer", "EntityType", "DXFColor", then styleKey
  // (a text) and sizeKey (a double); only the first `count` take part. A
  // new combination gets a new entry of the primitive.
  int (*DrawingREPCode)(RSTSchema_t* schema, const char* primitive, int count, const char* layer,
                        const char* entityType, int color, const char* styleKey, const char* styleText,
                        const char* sizeKey, double size);
  // The schema's own style list (the schema keeps it), and the primitive
  // name of the entry of a code (null for none).
  ARTStyleList_t* (*SchemaStyleList)(const RSTSchema_t* schema);
  const char* (*SchemaPrimitive)(const RSTSchema_t* schema, int code);
  // Sets the first part of the style of a code in a drawing's list to
  // what its entity asks: kind 0 a line (colour, width = value), 1 a point
  // (colour, scale = value, symbol 1 of the symbol file, which may be
  // null), 2 a fill (colour), 3 a text (colour, size = value, the font).
  // The colour is packed 0xRRGGBB.
  void (*SetDrawingStyle)(ARTStyleList_t* list, int code, int kind, int packedColor, double value,
                          const char* symbolFile);
  // A drawing's list takes paper millimetres and opens the symbol file
  // (when one is given) for update, quietly.
  void (*PrepareDrawingList)(ARTStyleList_t* list, const char* symbolFile);
};

// Install (a copy of) the hooks; null removes them all.
void GDBSetStyleHooks(const GDBStyleHooks* hooks);
const GDBStyleHooks& GDBGetStyleHooks();
void GDBSetEditCheckHooks(const GDBEditCheckHooks* hooks);
const GDBEditCheckHooks& GDBGetEditCheckHooks();
void GDBSetSchemaHooks(const GDBSchemaHooks* hooks);
const GDBSchemaHooks& GDBGetSchemaHooks();

// Through the style hooks: null or nothing while the style library is absent.
ARTStyleList_t* GDBCopyStyleList(const ARTStyleList_t* list);
void GDBDestroyStyleList(ARTStyleList_t* list);
// The layer's representation-style table as a new copy the caller
// destroys (null without one), and its replacement (GDBSetRepTable).
ARTStyleList_t* GDBGetRepTableCopy(GDBLayer_t* layer);
void GDBSetRepTableCopy(GDBLayer_t* layer, const ARTStyleList_t* table);

// Gives the layer a new projection: through its owner object when it has
// one, else through the driver. 0, or nonzero when it could not be stored.
int GDBStoreProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection);
