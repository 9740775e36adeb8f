// The suitability overlay's class-weight maps, its weighted value per tuple of input classes, and the table of
// output values with their areas joined to the output channel.
#include "base/raster/suitability.h"

#include <cmath>
#include <cstdlib>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/aggregate.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnvectorlayer.h"

// Turns each combination of input classes into one weighted value, tallies the pixels per value
// and finally writes the tallies as an area table joined to the output channel. The layer and
// no-data weights set here must follow the inputs and precede InitializeOperations, which finds
// each input's attribute field and loads its class weights. Evaluate then answers combinations
// from a cache or from GetWeightedValue, adding to Counts as it goes. Terminate reads Counts, so
// it belongs after the last Evaluate.
void SuitabilityRasters::SetParameters(const double* layerWeights, const double* noDataWeights) {
  for (size_t i = 0; i < Layers.size(); ++i) {
    LayerWeights.push_back(static_cast<float>(layerWeights[i]));
    NoDataWeights.push_back(static_cast<float>(noDataWeights[i]));
  }
}

int SuitabilityRasters::OutputLayerSubType() {
  for (const LayerDef& def : Layers)
    if (def.GetAttDefs().empty()) return -1;
  return 4;
}

int SuitabilityRasters::GetOutLayerNoData(float& value) {
  const int type = OutputDef.GetFILEPtr() ? GDBChanType(OutputDef.GetFILEPtr(), OutputDef.GetIndex()) : 0;
  // The first three are the largest values of 8-bit unsigned, 16-bit signed and 16-bit unsigned
  // pixels. Other types, or an output without a file, get -2^31, which a float holds exactly.
  value = type == 1 ? 255.0f : type == 2 ? 32767.0f : type == 3 ? 65535.0f : -2147483648.0f;
  return 1;
}

// The order matters: GetLayerAttrMaps indexes the fields that GetWeightsAndAttributes collects,
// and is not run when that fails.
int SuitabilityRasters::InitializeOperations() { return GetWeightsAndAttributes() && GetLayerAttrMaps() ? 1 : 0; }

int SuitabilityRasters::GetWeightsAndAttributes() {
  // Fields found by an earlier call are kept, so a second call does not append them twice.
  if (!AttributeFields.empty()) return 1;
  for (const LayerDef& def : Layers) {
    if (def.GetAttDefs().empty()) return 0;
    AttributeFields.push_back(def.GetAttDefs().front().GetFieldIndex());
  }
  return 1;
}

int SuitabilityRasters::GetLayerAttrMaps() {
  // Both weight lists are indexed by input below, so SetParameters must have covered every input.
  if (LayerWeights.size() < Layers.size() || NoDataWeights.size() < Layers.size()) return 0;
  float sum = 0;
  for (float w : LayerWeights) sum += w;
  // Written as a negated comparison so that a NaN sum is refused along with zero and negative
  // ones.
  if (!(sum > 0)) return 0;
  // Scaling the layer weights to a sum of 1 keeps the result on the scale of the class weights: 2,
  // 1, 1 become 0.5, 0.25, 0.25.
  for (float& w : LayerWeights) w /= sum;
  ClassWeights.clear();
  ClassWeights.reserve(Layers.size());
  for (size_t i = 0; i < Layers.size(); ++i) {
    const LayerDef& def = Layers[i];
    int key = -2;
    GDBLayer_t* table = GDBRasterGetJoinLayer(def.GetFILEPtr(), def.GetIndex(), &key);
    if (!table) {
      // Without a table there are no class weights to read: the raster
      // would weigh as the first record of some other table.
      IMPError(-1, IMP_WARNING, "%s",
               NLSLookup("@SuitabilityNoJoin:A suitability input has no attribute table joined to its channel."));
      return 0;
    }
    std::map<float, float> weights;
    // The first pair of a key stays: the no-data weight before any record.
    if (const char* text = GDBFetchMetaDataEntry(def.GetFILEPtr(), LAYERDEF_IMAGE, def.GetIndex(), "NO_DATA_VALUE"))
      weights.emplace(static_cast<float>(std::atof(text)), NoDataWeights[i]);
    const int field = AttributeFields[i];
    for (int id = GDBGetNext(table, -1); id >= 0; id = GDBGetNext(table, id)) {
      // A negative key or field index means the record number itself serves as class or weight.
      const double k = key >= 0 ? GDBGetValue(table, id, key) : id;
      const double w = field >= 0 ? GDBGetValue(table, id, field) : id;
      // Keys are narrowed to float because pixel values arrive as floats and are looked up by
      // exact equality; a double 0.1 would not match its float form.
      weights.emplace(static_cast<float>(k), static_cast<float>(w));
    }
    ClassWeights.push_back(std::move(weights));
  }
  return 1;
}

float SuitabilityRasters::GetWeightedValue(const float* values) const {
  if (ClassWeights.empty()) return 0;
  float sum = 0, lowest = 3.4028235e38f;
  for (size_t i = 0; i < ClassWeights.size(); ++i) {
    const auto found = ClassWeights[i].find(values[i]);
    // A class absent from the table adds nothing, and the other inputs' shares are not raised to
    // make up for it.
    if (found == ClassWeights[i].end()) continue;
    const float w = found->second;
    // Non-negative weights add up, while a single negative one overrides the sum. With shares 0.5,
    // 0.25, 0.25, class weights 8, 4, 2 give 5.5, but 8, -1, -3 give -3.
    if (w >= 0)
      sum += LayerWeights[i] * w;
    else if (w < lowest)
      lowest = w;
  }
  return lowest < 0 ? lowest : sum;
}

float SuitabilityRasters::Evaluate(int count, float* values) {
  if (!CacheReady) {
    // Sized to a fifth of the pixel count; the widening comes before the product because 50000 by
    // 50000 pixels would overflow an int.
    Cache.Initialize(PIXELKEY_FLOAT, static_cast<int>(Layers.size()), static_cast<int64_t>(Width) * Height / 5);
    CacheReady = true;
  }
  const double cached = Cache.Find(values);
  if (cached != pixelCache::kNotFound) {
    // A cached value was also entered in Counts when first computed, so a hit adds to that entry.
    // Combinations with equal values share one count.
    const auto counted = Counts.find(static_cast<float>(cached));
    if (counted != Counts.end()) counted->second += count;
    return static_cast<float>(cached);
  }
  const float value = GetWeightedValue(values);
  Cache.Set(values, &value);
  Counts[value] += count;
  return value;
}

int SuitabilityRasters::Terminate() {
  FILE* fp = OutputDef.GetFILEPtr();
  // Without an output file or inputs there is nowhere to write the table and no projection to
  // copy.
  if (!fp || Layers.empty()) return 0;
  GDBLayer_t* table = GDBCreateLayer(fp, "Attributes", "Raster Attributes", nullptr);
  if (!table) return 0;
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  // The table takes its projection from the file of the first input.
  GDBProjectionIO(Layers.front().GetFILEPtr(), 0, &projection);
  GDBSetProjectionInfo(table, &projection);
  GDBSetLayerType(table, GDB_LTYPE_TABLE);
  const int valueField = GDBAddField(table, "PixelValue", GDB_FIELD_DOUBLE, nullptr);
  const int areaField = GDBAddField(table, "Area", GDB_FIELD_DOUBLE, nullptr);
  GDBSetAreaField(table, "Area");
  GDBSetFieldFormat(table, areaField, "%.8lf");
  // Absolute values, since a signed pixel size would otherwise make areas negative.
  const double pixelArea = std::fabs(PixelWidth) * std::fabs(PixelHeight);
  // The map is ordered, so records run from the lowest value up. A value with 1200 pixels of 30 by
  // 30 gets an area of 1080000.
  for (const auto& [value, pixels] : Counts) {
    const int id = GDBCreateShape(table, -1);
    GDBSetValue(table, id, valueField, value);
    GDBSetValue(table, id, areaField, pixels * pixelArea);
  }
  // Joined on the value field, so a pixel of the output channel finds its record by its own value.
  GDBRasterAddJoin(fp, OutputDef.GetIndex(), table, valueField);
  if (TYRNFile* file = fp2TYRNFile(fp))
    if (TYRNLayer* layer = file->GetLayerRef(LAYERDEF_IMAGE, OutputDef.GetIndex())) layer->Commit();
  GDBSync(fp);
  return 1;
}
