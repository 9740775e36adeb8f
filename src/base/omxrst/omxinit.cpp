#include "base/omxrst/omxinit.h"

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/lscvector.h"
#include "base/omxrst/omxstrings.h"
#include "base/omxrst/rstschema.h"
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
  GDBSetSchemaHooks(&schema);
}
