// The start-up of the style and output-device layer: the hooks it installs in the data access layer for child-list
// upgrades, carrying style lists, grouping shapes by representation code and drawing-exchange schemas.

#include "base/omxrst/omxinit.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/low/imperror.h"
#include "base/omxrst/artcolortable.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/arttext.h"
#include "base/omxrst/artunits.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/geometry.h"
#include "base/omxrst/lscvector.h"
#include "base/omxrst/omxstrings.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rstschema.h"
#include "base/omxrst/tkvlut.h"
#include "base/omxrst/vds.h"
#include "base/render/objects/tyrnfile.h"

namespace {

// Layers of a file opened for update lose their child lists to rings as
// the file is opened, and are written at once.
void ConvertChildList(FILE* fp, int segment) {
  // Nothing is converted or written for a segment that gives no layer.
  GDBLayer_t* layer = GDBGetLayer(fp, segment);
  if (!layer) return;
  // The conversion has to come before GDBSyncLayer: the sync writes the layer as it then stands,
  // so the rings reach the file only in this order.
  LSCConvertChildListToRings(layer);
  GDBSyncLayer(layer);
}

// Answers the code of the schema entry that matches the given attributes. The number passed before
// the names must equal the number of name and value pairs after it, so each size has a call of its
// own: 3 gives layer, entity type and colour, 4 adds the style text, and any other count sends all
// five pairs, for which both keys must be given.
int DrawingREPCode(RSTSchema_t* schema, const char* primitive, int count, const char* layer, const char* entityType,
                   int color, const char* styleKey, const char* styleText, const char* sizeKey, double size) {
  switch (count) {
    case 3:
      return RSTGetSchemaREPCode(schema, 0, 0, primitive, nullptr, 3, "Layer", layer, "EntityType", entityType,
                                 "DXFColor", color);
    case 4:
      return RSTGetSchemaREPCode(schema, 0, 0, primitive, nullptr, 4, "Layer", layer, "EntityType", entityType,
                                 "DXFColor", color, styleKey, styleText);
    default:
      return RSTGetSchemaREPCode(schema, 0, 0, primitive, nullptr, 5, "Layer", layer, "EntityType", entityType,
                                 "DXFColor", color, styleKey, styleText, sizeKey, size);
  }
}

// What a drawing's entity says of its style goes into the style's first
// part: the colour always, then the width of a line, the scale and symbol
// of a point, or the size and font of a text.
void SetDrawingStyle(ARTStyleList_t* list, int code, int kind, int packedColor, double value, const char* symbolFile) {
  // A null list, an unknown code or a style without parts ends here with nothing changed.
  ARTStyle_t* style = list ? ARTGetStyleById(list, code) : nullptr;
  if (!style || ARTGetNumOfParts(style) < 1) return;
  // The bits above the three colour bytes are dropped, so 0x01FF8000 is stored as 0xFF8000.
  const uint32_t rgb = static_cast<uint32_t>(packedColor) & 0xFFFFFFu;
  ARTSetStyleParam(style, 0, ART_PARAM_COLOR, ART_TYPE_PACKED_COLOR, ARTValue_t::Ptr(&rgb));
  // The value is read by kind: a width for 0, a scale for 1 and a size for 3. Kind 2 and the rest
  // get the colour alone, and their value is ignored.
  switch (kind) {
    case 0:
      ARTSetStyleParam(style, 0, ART_PARAM_WIDTH, ART_TYPE_DOUBLE, ARTValue_t::Double(value));
      break;
    case 1: {
      ARTSetStyleParam(style, 0, ART_PARAM_SCALE, ART_TYPE_DOUBLE, ARTValue_t::Double(value));
      // The drawing's point styles take symbol 1 of the symbol file. The cast is there because the
      // struct's pointer is not const.
      ARTSymbolStruct_t symbol{1, const_cast<char*>(symbolFile)};
      ARTSetStyleParam(style, 0, ART_PARAM_SYMBOLID, ART_TYPE_SYMBOL, ARTValue_t::Ptr(&symbol));
      break;
    }
    case 3:
      ARTSetStyleParam(style, 0, ART_PARAM_SIZE, ART_TYPE_DOUBLE, ARTValue_t::Double(value));
      // The tab ends the face name: DescribeStyle copies only what stands before it, so a font
      // stored in this form is reported as Arial.
      ARTSetStyleParam(style, 0, ART_PARAM_FONT, ART_TYPE_FONT, ARTValue_t::Ptr("Arial\tWestern"));
      break;
    default:
      break;
  }
}

void PrepareDrawingList(ARTStyleList_t* list, const char* symbolFile) {
  if (!list) return;
  // The units are set even when there is no symbol file to open.
  ARTSetARTUnit(list, REPUnits_t{1, 1});
  // The open runs under IMPWithoutFatal and its result is dropped, so the caller is not told when
  // the symbol file could not be opened.
  if (symbolFile) IMPWithoutFatal([&] { return ARTOpenSymbolDataSet(list, symbolFile, "r+"); });
}

// ---- interchange-file styles ----

ARTStyleList_t* NewGroundStyleList(int unit) {
  ARTStyleList_t* list = ARTAllocStyleList();
  ARTSetARTUnit(list, REPUnits_t{ART_UNITS_GROUND, unit});
  return list;
}

// Looks for a style of this primitive with exactly the parameters gathered here, and adds one if
// there is none. The answer is a flag, 1 for found or added and 0 for failure, not the style's
// code. The arrays names and values run in parallel and must both hold count entries.
int FindOrInsertStyle(ARTStyleList_t* list, const char* primitive, int color, int count, const char* const* names,
                      const double* values, const char* font) {
  if (!list || !primitive) return 0;
  const uint32_t rgb = static_cast<uint32_t>(color) & 0xFFFFFFu;
  // The colour comes first, then the doubles, then the font if there is one: two values and a font
  // make four arguments. The arguments point at rgb and font, so both must live until the call
  // below has returned.
  std::vector<ARTParamArg_t> args;
  args.push_back(ARTParamArg_t{"Color", ART_TYPE_PACKED_COLOR, ARTValue_t::Ptr(&rgb)});
  for (int i = 0; i < count; ++i)
    args.push_back(ARTParamArg_t{names[i], ART_TYPE_DOUBLE, ARTValue_t::Double(values[i])});
  if (font) args.push_back(ARTParamArg_t{"Font", ART_TYPE_FONT, ARTValue_t::Ptr(font)});
  return ARTFindOrInsertStyle(list, primitive, static_cast<int>(args.size()), args.data()) ? 1 : 0;
}

// Passes the factor on for the sizes named in the table. No length goes with it, so ART_PARAM_END
// must stay the last entry. A parameter that is not listed, such as ART_PARAM_SIZE, is not handed
// over for scaling.
int ConvertStyleSizes(ARTStyleList_t* list, double factor) {
  static const int32_t kSizes[] = {ART_PARAM_WIDTH, ART_PARAM_SCALE, ART_PARAM_DIAMETER, ART_PARAM_STEP,
                                   ART_PARAM_SPACE, ART_PARAM_DASH,  ART_PARAM_END};
  return ARTConvertStyleListWithFactor(list, kSizes, factor);
}

// Sums up a style from its first part alone; further parts are not looked at. When the style or
// its part is missing the answer is 0 and the caller's summary keeps its old contents, otherwise
// it is reset before it is filled.
int DescribeStyle(const ARTStyleList_t* list, int id, GDBStyleSummary* out) {
  const ARTStyle_t* style = list ? ARTGetStyleById(list, id) : nullptr;
  const ARTPart_t* part = style ? ARTGetPart(style, 0) : nullptr;
  if (!part || !out) return 0;
  *out = GDBStyleSummary{};
  out->family = ARTGetStyleType(style, 0);
  // A primitive without a name gives an empty string, and a name too long for the field is cut and
  // still terminated.
  std::snprintf(out->primitive, sizeof out->primitive, "%s", ARTGetPrimNameById(part->primitive) ?: "");
  const OMXColor2_t* color = nullptr;
  // ARTGetPartParam answers 0 for success, here and in the reads below, and for a colour it gives
  // a pointer rather than a value.
  if (ARTGetPartParam(part, ART_PARAM_COLOR, &color) == 0 && color) {
    OMXColor2_t rgb = *color;
    // The conversion writes to the local copy, so describing a style leaves its stored colour as
    // it was.
    if (rgb.space != OMX_RGB) OMXConvertColor(color, &rgb, OMX_RGB);
    // Red goes into the high byte, so 255, 128, 0 becomes 0xFF8000, the same order that
    // ElementPart takes apart.
    out->color = rgb.c.byte[0] << 16 | rgb.c.byte[1] << 8 | rgb.c.byte[2];
  }
  // Only the width records whether it was present. The results of the next reads are dropped, so
  // the summary alone does not tell a missing diameter, scale, size, dash or step from a stored
  // one of equal value.
  out->hasWidth = ARTGetPartParam(part, ART_PARAM_WIDTH, &out->width) == 0;
  ARTGetPartParam(part, ART_PARAM_DIAMETER, &out->diameter);
  ARTGetPartParam(part, ART_PARAM_SCALE, &out->scale);
  ARTGetPartParam(part, ART_PARAM_SIZE, &out->size);
  ARTGetPartParam(part, ART_PARAM_DASH, &out->dash);
  ARTGetPartParam(part, ART_PARAM_STEP, &out->step);
  const ARTSymbolStruct_t* symbol = nullptr;
  if (ARTGetPartParam(part, ART_PARAM_SYMBOLID, &symbol) == 0 && symbol) out->symbol = symbol->id;
  const OMXAnchor2_t* anchor = nullptr;
  if (ARTGetPartParam(part, ART_PARAM_ALIGNMENT, &anchor) == 0 && anchor) out->alignment = anchor->code;
  const char* font = nullptr;
  // Only the face name before the tab is kept: "Arial\tWestern" gives "Arial". Without a tab
  // strcspn answers the full length and the whole string is copied.
  if (ARTGetPartParam(part, ART_PARAM_FONT, &font) == 0 && font)
    std::snprintf(out->font, sizeof out->font, "%.*s", static_cast<int>(std::strcspn(font, "\t")), font);
  return 1;
}

// Adds a style of a single part with at most one double parameter, and answers its new code, or -1
// for a null list, an unknown primitive or a part that could not be built. The list is changed
// only after the part exists.
int AddOnePartStyle(ARTStyleList_t* list, const char* primitive, const char* styleName, int kind, const char* parameter,
                    double value) {
  const int id = primitive ? ARTGetPrimIdByName(primitive) : -1;
  if (!list || id < 0) return -1;
  // The second entry, with its null name, ends the array. Without a parameter the part is given a
  // count of 0 and the array from that end entry on, so the first entry is never read.
  const ARTParamArg_t args[] = {{parameter, ART_TYPE_DOUBLE, ARTValue_t::Double(value)},
                                {nullptr, 0, ARTValue_t::Double(0)}};
  ARTPart_t* part = ARTBuildPart(0, id, parameter ? 1 : 0, parameter ? args : args + 1);
  if (!part) return -1;
  // The new code is one above the number of styles, so a list of four gets code 5. This relies on
  // the codes running from 1 without gaps.
  const int code = list->styleCount + 1;
  ARTAddStyle(list, ARTBuildStyle(styleName, code, kind, 1, &part));
  return code;
}

// ---- element-by-element style tables ----

ARTStyleList_t* NewElementStyleList(const char* name, int measure, const char* group, const unsigned char* colours) {
  // Builds an empty list ready for AddElementStyle: ground units, a lookup table with one group,
  // and a colour table holding just the given colours.
  ARTStyleList_t* list = ARTAllocStyleList();
  ARTSetListType(list, 1);
  ARTSetARTUnit(list, REPUnits_t{ART_UNITS_GROUND, measure});
  // The lookup table must exist before a group can go into it. The same group name is then entered
  // in the table and in the list, both with 0, and AddElementStyle later asks the table for group
  // 0.
  RSTCreateLut(list);
  LUTAddGroup(list->lut, group, 0);
  ARTAddNewGroup(list, 0, group);
  if (!list->colorTable) ARTCreateColorTable(list);
  // Colours already in the table are taken off from the end, so that the given ones start at index
  // 0. A removal that fails ends the loop, which could otherwise run forever.
  while (ARTCountColor(list) > 0 && ARTRemoveColor(list, ARTCountColor(list) - 1)) {
  }
  // The array holds 256 colours of three bytes each, 768 in all, with red, green and blue side by
  // side: colour 2 is read from bytes 6, 7 and 8. A null array leaves the table empty.
  for (int i = 0; colours && i < 256; ++i) {
    const OMXColor2_t c = ARTRgbColor(colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]);
    ARTAddColor(list, &c);
  }
  ARTSetStyleListName(list, name);
  return list;
}

// The full name of a font's base name, looked up once per process.
const char* FullFontName(const char* base) {
  static std::vector<std::pair<std::string, std::string>> known;
  // A null base name is treated as the empty name. The comparison below respects case, so two
  // spellings of one font take two entries.
  const std::string key = base ? base : "";
  for (const auto& k : known)
    if (k.first == key) return k.second.c_str();
  const char* full = OMXGetFullFontName(key.c_str(), nullptr, 0, 0);
  // A font for which no full name is found is remembered under its own base name, so the failed
  // lookup is not repeated either.
  known.emplace_back(key, full ? full : key);
  return known.back().second.c_str();
}

// Builds the part for one description, or null for a kind not listed. The fields are shared
// between kinds: p.width is passed for lines, symbols and text alike, and p.dash for spaced
// symbols as well as for dashes.
ARTPart_t* ElementPart(const GDBStylePart& p) {
  // The shifts bind tighter than the mask, so 0x336699 is split into 51, 102 and 153.
  const OMXColor2_t c = ARTRgbColor(p.color >> 16 & 0xFF, p.color >> 8 & 0xFF, p.color & 0xFF);
  const ARTSymbolStruct_t symbol{p.symbol, nullptr};
  const OMXAnchor2_t alignment{p.alignment, 0.0};
  switch (p.kind) {
    case GDBStylePart::kSolidLine:
      return REPCreateLineSolidPart(p.priority, &c, p.width, 0, 0, 0);
    case GDBStylePart::kDashedLine:
      return REPCreateDashedLinePart(p.priority, &c, p.width, p.dash, p.space, p.offset, 0);
    case GDBStylePart::kDottedLine:
      return REPCreateDottedLinePart(p.priority, &c, p.width, p.dash, p.offset, 0);
    case GDBStylePart::kPolygonFill:
      return REPCreatePolygonFillPart(p.priority, &c, p.opacity);
    case GDBStylePart::kPointSymbol:
      // Symbol numbers start at 1 here: 0 or less passes null instead of a symbol.
      return REPCreatePointSymbolPart(p.priority, &c, p.width, p.symbol > 0 ? &symbol : nullptr, 0);
    case GDBStylePart::kVectorText:
      // An alignment of 0 is a real code, unlike a symbol of 0; only a negative one means that
      // none is passed.
      return REPCreateVectorTextPart(p.priority, &c, FullFontName(p.font), p.width,
                                     p.alignment >= 0 ? &alignment : nullptr);
    case GDBStylePart::kSpacedSymbols:
      return REPCreateLineSpacedSymbolsPart(p.priority, &c, p.symbol > 0 ? &symbol : nullptr, p.width, p.dash,
                                            ARTOrientation{}, 0, 0, 0);
  }
  return nullptr;
}

int AddElementStyle(ARTStyleList_t* list, int id, const char* name, const char* description, const GDBStylePart* parts,
                    int count) {
  // An id already in the list is refused, so this call never replaces a style.
  if (!list || !parts || count < 1 || ARTGetStyleById(list, id)) return 0;
  std::vector<ARTPart_t*> made;
  // A part that cannot be built is left out and the rest still make the style: three descriptions
  // with one of unknown kind give two parts. Only when none is left does the call fail.
  for (int i = 0; i < count; ++i)
    if (ARTPart_t* part = ElementPart(parts[i])) made.push_back(part);
  if (made.empty()) return 0;
  ARTAddStyle(list, ARTBuildStyle(name, id, 0, static_cast<int>(made.size()), made.data()));
  // The lookup entry is keyed by the id in decimal and carries the id as its code, so style 12 is
  // found under the key "12". A list without a lookup table gets the style alone.
  if (list->lut) {
    char key[32];
    std::snprintf(key, sizeof key, "%d", id);
    TKVLutGroup_t* group = LUTGetGroup(list->lut, 0);
    TKVLutEntry_t* entry = LUTAddEntry(list->lut, description, key, id, group, -1);
    if (entry && group) LUTAddEntryInGroup(list->lut, group, entry);
  }
  return 1;
}

// Answers the id of a style equal to this one part, adding it if needed. The result -1 covers a
// null argument, a kind that ElementPart does not build and a failed insertion.
int FindOrInsertPartStyle(ARTStyleList_t* list, const GDBStylePart* p) {
  ARTPart_t* part = list && p ? ElementPart(*p) : nullptr;
  const ARTStyle_t* style = part ? ARTFindOrInsertPartStyle(list, part) : nullptr;
  return style ? style->id : -1;
}

// Finds a style by its place in the list, counted from 0. An index that is negative or past the
// end answers 0 and leaves code and name untouched.
int StyleAt(const ARTStyleList_t* list, int index, int* code, char* name, int nameSize) {
  int at = 0;
  // The walk passes no position to ARTGetNextStyle, so the place is kept behind these calls. Do
  // not call this from inside another walk over the same list, which would lose its place.
  for (ARTStyle_t* s = list ? ARTGetFirstStyle(list) : nullptr; s; s = ARTGetNextStyle(list), ++at)
    if (at == index) {
      if (code) *code = s->id;
      if (name && nameSize > 0) std::snprintf(name, static_cast<size_t>(nameSize), "%s", s->name ? s->name : "");
      return 1;
    }
  return 0;
}

}  // namespace

void OMXInitLayer() {
  TYRNSetCountAllocRelease(OMXReleaseCountAllocTable);
  // Each of the three hook tables is fetched, changed and set back as a whole. Starting from the
  // current table keeps the hooks that are not assigned here; starting from an empty one would
  // wipe them.
  GDBVectorUpgradeHooks hooks = GDBGetVectorUpgradeHooks();
  hooks.HasChildList = GDBLayerHasChildList;
  hooks.ConvertChildList = ConvertChildList;
  GDBSetVectorUpgradeHooks(&hooks);
  // Memory files and vector copies carry style lists through the data
  // access layer.
  GDBStyleHooks styles = GDBGetStyleHooks();
  styles.CopyStyleList = [](const ARTStyleList_t* list) { return ARTCopyStyleList(list); };
  styles.DestroyStyleList = ARTDestroyStyleList;
  // Shapes group by the code their representation key selects.
  styles.LookupStyleCount = [](const ARTStyleList_t* list) { return list && list->lut ? list->styleCount : -1; };
  styles.LookupRepCode = [](const ARTStyleList_t* list, GDBLayer_t* layer, int shapeId, int* code) {
    const TKVLutEntry_t* entry =
        list && list->lut ? LUTGetEntryByKey(list->lut, LUTGetRepCode2(layer, shapeId)) : nullptr;
    // When no entry has the shape's key, the caller's code is left unset and only the 0 tells of
    // it.
    if (!entry) return 0;
    *code = entry->repCode;
    return 1;
  };
  styles.NewGroundStyleList = NewGroundStyleList;
  styles.FindOrInsertStyle = FindOrInsertStyle;
  styles.StyleUnitsType = [](const ARTStyleList_t* list) { return ARTUNTGetUnitsType(list); };
  styles.ConvertStyleSizes = ConvertStyleSizes;
  styles.DescribeStyle = DescribeStyle;
  styles.WriteStyleText = [](const ARTStyleList_t* list, void (*write)(const char*, void*), void* data) {
    return LSCWriteART(list, write, data, nullptr);
  };
  styles.ReadStyleText = [](char* (*read)(void*), void* data, const char* symbolMode) {
    return LSCReadART(read, data, nullptr, symbolMode);
  };
  styles.CopyGlobalSymbolList = [] {
    // The caller gets a copy, not the global list itself, or null when there is no global list.
    const ARTStyleList_t* global = ARTGetGlobalSymbolART();
    return global ? ARTCopyStyleList(global) : nullptr;
  };
  styles.AddOnePartStyle = AddOnePartStyle;
  styles.NewElementStyleList = NewElementStyleList;
  styles.AddElementStyle = AddElementStyle;
  styles.FindOrInsertPartStyle = FindOrInsertPartStyle;
  styles.StyleAt = StyleAt;
  // ARTDeleteStyleById answers 0 for success, so the result is turned round to the 1 for success
  // that the hooks use.
  styles.DeleteStyle = [](ARTStyleList_t* list, int code) { return ARTDeleteStyleById(list, code) == 0 ? 1 : 0; };
  styles.SplineCurve = [](const GDBVertex* poles, int count, GDBVertex** out, int* outCount) {
    return LSCSplineCurve(poles, count, out, outCount) > 0 ? 1 : 0;
  };
  // The assignments above change only a local table; nothing is in force until this call.
  GDBSetStyleHooks(&styles);
  // Drawing-exchange files keep their representation schema beside them.
  GDBSchemaHooks schema = GDBGetSchemaHooks();
  schema.ReadSchema = RSTReadSchema;
  schema.WriteSchema = RSTWriteSchema;
  schema.FreeSchema = RSTFreeSchema;
  schema.AddSchemaKey = [](RSTSchema_t* s, int type, const char* name) { return RSTAddSchemaFields(s, 1, type, name); };
  schema.DrawingREPCode = DrawingREPCode;
  schema.SchemaStyleList = RSTGetSchemaStyleList;
  schema.SchemaPrimitive = RSTGetSchemaEntryType;
  schema.SetDrawingStyle = SetDrawingStyle;
  schema.PrepareDrawingList = PrepareDrawingList;
  GDBSetSchemaHooks(&schema);
}
