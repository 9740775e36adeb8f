// Class label points and refreshed area and perimeter fields from one walk
// over a thematic raster.
#include "base/raster/rasterattributes.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercache.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/raster/rastervectors.h"
#include "base/render/objects/tyrnbitmaplayer.h"
#include "base/render/objects/tyrnvectorlayer.h"

RasterAttributes::RasterAttributes() {
  Method_ = EXECUTE_RLE;
  Method = OVERLAY_UNION;
}

RasterAttributes::~RasterAttributes() = default;

int RasterAttributes::InitializeOperations() {
  if (Layers.size() != 1)
    IMPError(1, IMP_ERROR, "%s",
             NLSLookup("@MustSpecOnly1RasterInputLayers:Must specifiy only 1 raster input layers."));
  Method_ = EXECUTE_RLE;
  if (!AttrCopy && OutputOption != 1) return 1;
  int key = -1;
  GDBLayer_t* table = GDBRasterGetJoinLayer(Layers[0].GetFILEPtr(), Layers[0].GetIndex(), &key);
  if (!table) return 1;
  if (!GeneratePerimeter && GDBGetPerimeterFieldIndex(table) >= 0) GeneratePerimeter = 1;
  for (int id = GDBGetFirst(table); id != -1; id = GDBGetNext(table, id))
    SourceIds.emplace(static_cast<float>(key == -1 ? id : GDBGetValue(table, id, key)), id);
  return 1;
}

float RasterAttributes::Evaluate(int count, float* values) {
  const float value = values[0];
  // Pixels of the input's no-data value form no class.
  if (value == LayerNoData[0]) return value;
  auto [it, fresh] = Stats.emplace(value, ClassStats{count, count, CurrentPixel + count / 2, CurrentLine});
  if (!fresh) {
    ClassStats& s = it->second;
    s.count += count;
    if (count > s.longestRun) s = ClassStats{s.count, count, CurrentPixel + count / 2, CurrentLine};
  }
  return value;
}

void RasterAttributes::GetNameAndDescFields(GDBLayer_t* source, int* name, int* description) {
  *name = *description = -1;
  for (int j = 0; j < GDBGetNumFields(source); ++j) {
    const char* field = GDBGetFieldName(source, j);
    if (strcasecmp(field, "Name") == 0) *name = j;
    if (strcasecmp(field, "Description") == 0) *description = j;
  }
}

namespace {

bool ListHas(StringList list, const char* part) {
  for (int k = 0; list && list[k]; ++k)
    if (std::strstr(list[k], part)) return true;
  return false;
}

}  // namespace

int RasterAttributes::Terminate() {
  if (OutputOption == 1) return UpdateSystemFields();
  const LayerDef& input = Layers[0];
  FILE* fp = input.GetFILEPtr();
  ProjInfo_t georef{};
  GDBProjectionIO(fp, 0, &georef);
  const double pixelArea = std::fabs(georef.pixel_x * georef.pixel_y);
  GDBLayer_t* out = GDBGetLayer(OutputDef.GetFILEPtr(), OutputDef.GetIndex());
  if (!out) return 0;
  GDBClearLayer(out);
  GDBSetProjectionInfo(out, &georef);
  GDBSetLayerType(out, GDB_LTYPE_POINTS);
  const bool real = GDBChanType(fp, input.GetIndex()) == 4;
  const int valueField = GDBAddField(out, "PixelValue", real ? GDB_FIELD_FLOAT : GDB_FIELD_INTEGER, nullptr);
  if (valueField < 0) return 0;
  int areaField = -1, perimeterField = -1, nameField = -1, descField = -1;
  StringList metadata = GDBMetaDataIO(fp, 0, input.GetType(), input.GetIndex(), nullptr);
  if (!ValueFieldOnly) {
    if ((areaField = GDBAddField(out, "Area", GDB_FIELD_DOUBLE, nullptr, "%.8lf")) < 0) return 0;
    if (GeneratePerimeter && (perimeterField = GDBAddField(out, "Perimeter", GDB_FIELD_DOUBLE, nullptr, "%.8lf")) < 0)
      return 0;
    if (ListHas(metadata, "_Name") && (nameField = GDBAddField(out, "Name", GDB_FIELD_STRING, nullptr)) < 0) return 0;
    if (ListHas(metadata, "_Desc") && (descField = GDBAddField(out, "Description", GDB_FIELD_STRING, nullptr)) < 0)
      return 0;
  }
  std::vector<std::pair<int, int>> copied;
  int key = -1;
  GDBLayer_t* source = AttrCopy ? GDBRasterGetJoinLayer(fp, input.GetIndex(), &key) : nullptr;
  if (source) {
    const int sourceValue = GDBGetFieldIndex(source, "PixelValue");
    const int sourceArea = GDBGetAreaFieldIndex(source), sourcePerimeter = GDBGetPerimeterFieldIndex(source);
    if (sourceArea >= 0 && areaField < 0 &&
        (areaField = GDBAddField(out, "Area", GDB_FIELD_DOUBLE, nullptr, "%.8lf")) < 0)
      return 0;
    if (sourcePerimeter >= 0 && perimeterField < 0 &&
        (perimeterField = GDBAddField(out, "Perimeter", GDB_FIELD_DOUBLE, nullptr, "%.8lf")) < 0)
      return 0;
    int sourceName = -1, sourceDesc = -1;
    GetNameAndDescFields(source, &sourceName, &sourceDesc);
    for (int j = 0; j < GDBGetNumFields(source); ++j) {
      if (j == sourceValue || j == sourceArea || j == sourcePerimeter) continue;
      if ((j == sourceName && nameField >= 0) || (j == sourceDesc && descField >= 0)) continue;
      const int field = GDBAddField(out, GDBGetFieldName(source, j), GDBGetFieldType(source, j), nullptr);
      if (field < 0) return 0;
      if (const char* format = GDBGetFieldFormat(source, j)) GDBSetFieldFormat(out, field, format);
      const GDBDefn* from = GDBGetFieldDefn(source, j);
      GDBDefn* to = GDBGetFieldDefn(out, field);
      if (from && to && from->pszDescription) {
        free(to->pszDescription);
        to->pszDescription = strdup(from->pszDescription);
      }
      copied.emplace_back(j, field);
    }
  }
  for (const auto& [value, stats] : Stats) {
    const int id = GDBCreateShape(out, -1);
    const GDBVertex point{georef.ul_x + (stats.labelPixel + 0.5) * georef.pixel_x,
                          georef.ul_y + (stats.labelLine + 0.5) * georef.pixel_y, 0.0};
    GDBSetVertices(out, id, 1, &point);
    GDBSetValue(out, id, valueField, value);
    if (areaField >= 0) GDBSetValue(out, id, areaField, stats.count * pixelArea);
    if (perimeterField >= 0) GDBSetValue(out, id, perimeterField, Perimeter ? Perimeter->GetPerimeter(value) : 0.0);
    const int m = static_cast<int>(value);
    if (nameField >= 0)
      if (const char* text = FetchAuxEntry(metadata, MkName("Class_%d_Name", m)))
        GDBSetValueString(out, id, nameField, text);
    if (descField >= 0)
      if (const char* text = FetchAuxEntry(metadata, MkName("Class_%d_Desc", m)))
        GDBSetValueString(out, id, descField, text);
    auto found = SourceIds.find(value);
    if (!source || found == SourceIds.end()) continue;
    const GDBField* record = GDBGetRecordRef(source, found->second);
    if (!record) continue;
    for (auto [from, to] : copied) GDBSetFieldValue(out, id, to, record[from]);
  }
  DestroyStringList(metadata);
  GDBSyncLayer(out);
  if (!ValueFieldOnly) {
    GDBSetAreaField(out, "Area");
    if (GeneratePerimeter) GDBSetPerimeterField(out, "Perimeter");
  }
  return 1;
}

int RasterAttributes::UpdateSystemFields() {
  const LayerDef& input = Layers[0];
  ProjInfo_t georef{};
  GDBProjectionIO(input.GetFILEPtr(), 0, &georef);
  const double pixelArea = std::fabs(georef.pixel_x * georef.pixel_y);
  int key = -1;
  GDBLayer_t* table = GDBRasterGetJoinLayer(input.GetFILEPtr(), input.GetIndex(), &key);
  if (!table) return 0;
  const int area = GDBGetAreaFieldIndex(table), perimeter = GDBGetPerimeterFieldIndex(table);
  if (area < 0 && perimeter < 0) return 0;
  auto factor = [&](int field) {
    const GDBDefn* defn = GDBGetFieldDefn(table, field);
    return defn && defn->dfConversionFactor != 0 ? defn->dfConversionFactor : 1.0;
  };
  for (int id = GDBGetFirst(table); id != -1; id = GDBGetNext(table, id)) {
    const float value = static_cast<float>(key == -1 ? id : GDBGetValue(table, id, key));
    auto found = Stats.find(value);
    if (found == Stats.end()) continue;
    if (area >= 0) GDBSetValue(table, id, area, found->second.count * pixelArea * factor(area));
    if (perimeter >= 0 && GeneratePerimeter && Perimeter)
      GDBSetValue(table, id, perimeter, Perimeter->GetPerimeter(value) * factor(perimeter));
  }
  GDBSyncLayer(table);
  return 1;
}

namespace {

void UpdateRasterAttributes(FILE* fp, int channel, FILE*, int, int perimeter) {
  RasterAttributes op;
  op.SetLayer(fp, LAYERDEF_IMAGE, channel, 0);
  op.SetOutputOption(1);
  op.SetGeneratePerimeter(perimeter);
  op.Run();
}

}  // namespace

void RSTInitLayer() {
  const GDBRasterAttrHooks attributes = {TYRNVectorLayerJournalRepTable, UpdateRasterAttributes};
  GDBSetRasterAttrHooks(&attributes);
  // Bitmap layers trace their set regions into polygons through the
  // region tracing; without it a bitmap stands for its whole raster.
  TYRNSetRasterToVector(RasterPolygonToVectorPolygon);
}
