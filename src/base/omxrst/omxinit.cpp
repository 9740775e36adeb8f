// The start-up of the style and output-device layer: the hooks it installs in the data access layer for child-list
// upgrades, carrying style lists, grouping shapes by representation code and drawing-exchange schemas.

#include "base/omxrst/omxinit.h"

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/low/imperror.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/artunits.h"
#include "base/omxrst/lscvector.h"
#include "base/omxrst/omxstrings.h"
#include "base/omxrst/rstschema.h"
#include "base/omxrst/tkvlut.h"
#include "base/render/objects/tyrnfile.h"

namespace {

// Layers of a file opened for update lose their child lists to rings as
// the file is opened, and are written at once.
void ConvertChildList(FILE* fp, int segment) {
  GDBLayer_t* layer = GDBGetLayer(fp, segment);
  if (!layer) return;
  LSCConvertChildListToRings(layer);
  GDBSyncLayer(layer);
}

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
  ARTStyle_t* style = list ? ARTGetStyleById(list, code) : nullptr;
  if (!style || ARTGetNumOfParts(style) < 1) return;
  const uint32_t rgb = static_cast<uint32_t>(packedColor) & 0xFFFFFFu;
  ARTSetStyleParam(style, 0, ART_PARAM_COLOR, ART_TYPE_PACKED_COLOR, ARTValue_t::Ptr(&rgb));
  switch (kind) {
    case 0:
      ARTSetStyleParam(style, 0, ART_PARAM_WIDTH, ART_TYPE_DOUBLE, ARTValue_t::Double(value));
      break;
    case 1: {
      ARTSetStyleParam(style, 0, ART_PARAM_SCALE, ART_TYPE_DOUBLE, ARTValue_t::Double(value));
      ARTSymbolStruct_t symbol{1, const_cast<char*>(symbolFile)};
      ARTSetStyleParam(style, 0, ART_PARAM_SYMBOLID, ART_TYPE_SYMBOL, ARTValue_t::Ptr(&symbol));
      break;
    }
    case 3:
      ARTSetStyleParam(style, 0, ART_PARAM_SIZE, ART_TYPE_DOUBLE, ARTValue_t::Double(value));
      ARTSetStyleParam(style, 0, ART_PARAM_FONT, ART_TYPE_FONT, ARTValue_t::Ptr("Arial\tWestern"));
      break;
    default:
      break;
  }
}

void PrepareDrawingList(ARTStyleList_t* list, const char* symbolFile) {
  if (!list) return;
  ARTSetARTUnit(list, REPUnits_t{1, 1});
  if (symbolFile) IMPWithoutFatal([&] { return ARTOpenSymbolDataSet(list, symbolFile, "r+"); });
}

}  // namespace

void OMXInitLayer() {
  TYRNSetCountAllocRelease(OMXReleaseCountAllocTable);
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
    if (!entry) return 0;
    *code = entry->repCode;
    return 1;
  };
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
