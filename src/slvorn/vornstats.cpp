// One summary number per call: an aggregate of a vector layer's field
// over all its shapes, or a statistic of every pixel of an image channel;
// with the layer and field look-ups every vector intrinsic shares.
#include <cstdlib>
#include <vector>

#include "base/gdb/raster/chansize.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/aggregate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "slvorn/vorndb.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornvector.h"

namespace {

// Reads a script number as an int. The fraction of a real is dropped, so 2.9 gives 2, and a null
// node or any other kind gives 0. Callers count from 1, so that 0 fails their range checks.
int StInt(VORNNode* v) {
  if (!v) return 0;
  if (v->kind == VORN_INTEGER) return v->code;
  return v->kind == VORN_NUMBER ? static_cast<int>(v->value.number) : 0;
}

// The aggregate in the field's own type, as a number; 0 for a text or
// list field and for no value.
double StValue(const GDBLayer_t* layer, int field, const GDBField* value) {
  if (!value) return 0;
  switch (layer->pasFieldDefn[field].nType) {
    case GDB_FIELD_FLOAT:
      return value->f;
    case GDB_FIELD_DOUBLE:
      return value->d;
    case GDB_FIELD_INTEGER:
      return value->i;
    default:
      return 0;
  }
}

// Shared body of the field aggregates. A bad layer or field gives null, with the script error
// already raised by the look-up that failed. The layer comes first because a field given by name
// is searched for in it.
VORNNode* FieldAggregate(int argc, VORNNode** argv, AggrFuncType code) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  if (!layer) return nullptr;
  const int field = ResolveFieldSpec(argv, 2, layer);
  if (field < 0) return nullptr;
  int weight = -1;
  if (code == AGGR_WEIGHTED) {
    weight = argc >= 4 ? ResolveFieldSpec(argv, 3, layer) : -1;
    if (weight < 0) return nullptr;
  }
  double result = 0;
  VORNQuietly([&] {
    const int count = GDBGetNumShapes(layer);
    // This return leaves the lambda alone; the count then goes through NewNumberValue like the
    // other results. The field was resolved before, so a count with an unknown field fails too.
    if (code == AGGR_COUNT) {
      result = count;
      return;
    }
    std::vector<int> ids;
    ids.reserve(count > 0 ? static_cast<size_t>(count) : 0);
    // The walk ends at a negative id or once count ids are collected, whichever comes first, so
    // the array handed on is never longer than the number of shapes.
    for (int id = GDBGetFirst(layer); id >= 0 && static_cast<int>(ids.size()) < count; id = GDBGetNext(layer, id))
      ids.push_back(id);
    GDBField* value = GDBGetAggrField(layer, ids.data(), static_cast<int>(ids.size()), field, code, weight);
    result = StValue(layer, field, value);
    if (value) {
      // Freed in two steps, the contents according to the field's type and then the record itself.
      // The result was copied out as a plain double before this.
      GDBFieldFree(layer->pasFieldDefn[field].nType, value);
      std::free(value);
    }
  });
  return NewNumberValue(result);
}

// A handler receives just argc and argv, so the aggregate code is fixed as a template argument and
// each intrinsic gets a function of its own.
template <AggrFuncType Code>
VORNNode* Aggregate(int argc, VORNNode** argv) {
  return FieldAggregate(argc, argv, Code);
}

int NoProgress(double, const char*, void*) { return 1; }

enum ChanStat { kMin, kMax, kMean, kSum, kMode, kStd, kMedian, kCount };

// Unlike the field aggregates, a missing file or a bad channel gives the number 0 along with error
// 608, not null. Channels count from 1: in a file of three, 1 to 3 pass while 0 and 4 do not.
VORNNode* ChannelStatistic(VORNNode** argv, ChanStat which) {
  FILE* fp = EvalFileSpecifier(argv[0], -1);
  const int channel = StInt(argv[1]);
  int channels = 0;
  if (fp) VORNQuietly([&] { channels = GDBChanNum(fp); });
  if (!fp || channel < 1 || channel > channels) {
    ScriptError(608, "Invalid Channel Number");
    return NewNumberValue(0);
  }
  double result = 0;
  VORNQuietly([&] {
    // A layer of its own, so that the file's layers and their edits are
    // not touched; it goes as soon as the counts are made.
    auto* image = new TYRNImageLayer(channel, fp, nullptr, nullptr);
    TYRNTileLayer* tiles = image->GetTileLayerRef(-1, -1);
    auto* histogram = new TYRNHistogram(nullptr, "HistoIntrinsic", tiles ? tiles->GetDataType() : 4, 0);
    if (tiles) {
      histogram->ConfigureBinning(tiles, nullptr);
      histogram->GenerateRawHistogram(image, nullptr, NoProgress, nullptr);
    }
    // The statistics below are read from the histogram alone. The tile layer was obtained from
    // this image, so it must not be used after this line.
    image->DestroyNow();
    switch (which) {
      case kMin:
        result = histogram->GetMinDataValue();
        break;
      case kMax:
        result = histogram->GetMaxDataValue();
        break;
      case kMean:
        result = histogram->GetMean();
        break;
      case kSum:
        result = histogram->GetSum();
        break;
      case kMode:
        result = histogram->GetMode();
        break;
      case kStd:
        result = histogram->GetStandardDeviation();
        break;
      case kMedian:
        result = histogram->GetMedian();
        break;
      case kCount:
        result = static_cast<double>(histogram->GetTotalPixelCount());
        break;
    }
    histogram->DestroyNow();
  });
  return NewNumberValue(result);
}

template <ChanStat Which>
VORNNode* Channel(int, VORNNode** argv) {
  return ChannelStatistic(argv, Which);
}

}  // namespace

// Fetches a layer by its number, counted from 1. No file, a pending error, a number below 1 and a
// missing layer all end in error 608 and null.
GDBLayer_t* GetScriptVectorLayer(VORNNode* file, VORNNode* number) {
  FILE* fp = EvalFileSpecifier(file, -1);
  const int segment = StInt(number);
  GDBLayer_t* layer = nullptr;
  if (fp && !VORNGetErrorState() && segment > 0) {
    VORNQuietly([&] {
      layer = GDBGetLayer(fp, segment);
      const int kind = layer ? GDBIsTopoLayer(layer) : 0;
      // The range test relies on the areas kind lying between arcs and nodes. The layer goes into
      // the argument for its own kind with the other two null, and one that is already linked is
      // left as it is.
      if (kind >= GDB_TOPO_ARCS && kind <= GDB_TOPO_NODES && !GDBIsTopoLayerLinked(layer))
        GDBLinkTopoLayers(kind == GDB_TOPO_ARCS ? layer : nullptr, kind == GDB_TOPO_NODES ? layer : nullptr,
                          kind == GDB_TOPO_AREAS ? layer : nullptr);
    });
  }
  if (!layer) ScriptError(608, "Non existant layer `%d'.\n", segment);
  return layer;
}

// Turns the argument at this position into a zero-based field index: the number 3 gives index 2,
// and a text is looked up as a field name. Failures give -1.
int ResolveFieldSpec(VORNNode** argv, int position, GDBLayer_t* layer) {
  VORNNode* named = argv[position];
  int index = -1;
  if (named && (named->kind == VORN_INTEGER || named->kind == VORN_NUMBER)) {
    index = StInt(named) - 1;
  } else if (named && IsStringValue(named) && CoerceBufferToString(named)) {
    index = layer ? GDBGetFieldIndex(layer, named->value.text) : -1;
    if (index < 0) {
      ScriptError(605, NLSLookup("@FieldNotFound:Field %s not found in table %s.\n"), named->value.text,
                  layer && layer->pszName ? layer->pszName : "NULL");
      return -1;
    }
  } else {
    ScriptError(608, "%s", NLSLookup("@FirstArgumentMustBe:First argument to Field() must be int, real or string.\n"));
    return -1;
  }
  // An error already pending suppresses this second message, and the last line still turns it into
  // -1. The message adds 1 back, so the script sees the number it passed.
  if (!VORNGetErrorState() && (!layer || index < 0 || index >= layer->nFields)) {
    ScriptError(605, "Requested field `%d' does not exist.\n", index + 1);
    return -1;
  }
  return VORNGetErrorState() ? -1 : index;
}

void RegisterStatsIntrinsics() {
  static const struct {
    const char* name;
    VORNIntrinsicHandler handler;
  } kAggregates[] = {
      {"VECGetFieldValueFirst", Aggregate<AGGR_FIRST>}, {"VECGetFieldValueLast", Aggregate<AGGR_LAST>},
      {"VECGetFieldValueSum", Aggregate<AGGR_SUM>},     {"VECGetFieldValueMean", Aggregate<AGGR_MEAN>},
      {"VECGetFieldValueMin", Aggregate<AGGR_MIN>},     {"VECGetFieldValueMax", Aggregate<AGGR_MAX>},
      {"VECGetFieldValueMode", Aggregate<AGGR_MODE>},   {"VECGetFieldValueMedian", Aggregate<AGGR_MEDIAN>},
      {"VECGetFieldValueStd", Aggregate<AGGR_STDDEV>},  {"VECGetFieldValueCount", Aggregate<AGGR_COUNT>}};
  for (const auto& a : kAggregates) AddIntrinsic(a.name, a.handler, "FN*");
  AddIntrinsic("VECGetFieldValueWgtAvg", Aggregate<AGGR_WEIGHTED>, "FN**");
  AddIntrinsic("DBChanMin", Channel<kMin>, "FN");
  AddIntrinsic("DBChanMax", Channel<kMax>, "FN");
  AddIntrinsic("DBChanMean", Channel<kMean>, "FN");
  AddIntrinsic("DBChanSum", Channel<kSum>, "FN");
  AddIntrinsic("DBChanMode", Channel<kMode>, "FN");
  AddIntrinsic("DBChanStd", Channel<kStd>, "FN");
  AddIntrinsic("DBChanMedian", Channel<kMedian>, "FN");
  AddIntrinsic("DBChanCount", Channel<kCount>, "FN");
}
