// The vector clean-up modules: their parameter tables, the shape selection
// by selection or representation codes, and the run of each kind.
#include "model/mgzmodules.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/topo/topoarea.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbquery.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/vector/analysis/collapse.h"
#include "base/vector/analysis/minarea.h"
#include "base/vector/analysis/simpletopo.h"
#include "base/vector/geometry/edgematch.h"
#include "base/vector/geometry/linefilters.h"
#include "base/vector/geometry/linesmooth.h"
#include "base/vector/geometry/vctjoining.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "model/mgzcatalogue.h"

namespace {

// Factory handed to the class registry, which needs one plain function signature for all modules;
// the tree argument is unnamed because it is not used. T must have a constructor taking just the
// parent.
template <class T>
TYRNObject* CreateModule(TYRNObject* parent, const char* name, PTNSubTree*) {
  auto* module = new T(parent);
  // The constructor has already given the module its kind's display name, so a null name keeps
  // that one and another name replaces it.
  if (name) module->SetName(name, parent);
  return module;
}

// Shared label of the tolerance parameter. Each constructor that uses it adds it first, so the
// matching run reads it at index 0.
const char* const kToleranceValue = "Tolerance Value";

// The map layer's representation style table, or null.
RSTAbstract* StyleTable(TYRNMapVectorLayer* layer) { return layer ? layer->GetRST(0) : nullptr; }

// The area layer a topological input works on: the input itself for a
// whole-polygon layer, else the area layer linked to it.
GDBLayer_t* TopoWorkLayer(GDBLayer_t* input) {
  if (GDBIsTopoLayer(input) == GDB_TOPO_WHOLE) return input;
  // The call reports all three linked layers at once; arcs and nodes are fetched only to satisfy
  // it. The pointers start as null, so an input without a linked area layer gives null, which the
  // callers test before working on the result.
  GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
  GDBGetTopoLayers(input, &arcs, &nodes, &areas);
  return areas;
}

// Runs a line operation that writes plain shapes. Into a topology its
// lines go through a scratch layer in memory and are added as arcs, so
// that the output's nodes and areas follow them rather than keeping the
// input's ids.
template <class Operation>
void WriteLines(GDBLayer_t* input, GDBLayer_t* output, Operation&& operation) {
  // The operation writes directly in three cases: no output, output into the input itself, and an
  // output without topology. A null output is passed on as it is, so the operation has to accept
  // it.
  if (!output || output == input || GDBIsTopoLayer(output) == GDB_TOPO_NONE) {
    operation(output);
    return;
  }
  FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "lines", 512, 512, 0, 1, "");
  GDBLayer_t* scratch = fp ? GDBCreateLayer(fp, "Lines", "", "") : nullptr;
  // The scratch layer takes over the input's structure before the operation writes to it. If the
  // file, the layer or the copy of the structure fails, the output is left untouched.
  if (scratch && GDBCopyLayerStructure(input, scratch)) {
    operation(scratch);
    for (int id = GDBGetFirst(scratch); id != -1; id = GDBGetNext(scratch, id)) {
      int n = 0;
      GDBVertex* v = GDBGetVertices(scratch, id, &n);
      // An arc needs at least two vertices, so shapes with none or one are dropped. Only the
      // vertices are handed over here. The vertex array belongs to this loop and is freed for
      // dropped shapes too.
      if (n > 1) GDBAddTopoArc(output, n, v);
      std::free(v);
    }
  }
  // The scratch layer lives in this file, so closing has to wait until the last arc has been
  // added. It also runs when creating the layer failed.
  if (fp) GDBClose(fp);
}

}  // namespace

// ================================================================ modules

MGZModule::MGZModule(TYRNObject* parent, int moduleKind)
    : TYRNObject(parent, MGZModuleKindName(moduleKind)), kind(moduleKind) {
  // Each constructor registers its own class under its base. Base constructors run first, so a
  // parent class is registered before the classes derived from it. The null factory marks a class
  // that is only a base; the concrete modules pass CreateModule.
  mcRegisterTYRNClass("MGZModule", "TYRNObject", nullptr);
}

// The case numbers must agree with the kind each constructor passes to its base: kind 11 makes
// MGZModFilterDistTolerance, whose constructor passes 11 again, so GetKind returns what was asked
// for. Kinds 3 and 15 to 18 have no class here and give null, like any number outside the table.
MGZModule* MGZModule::Create(TYRNObject* parent, int kind) {
  switch (kind) {
    case 0:
      return new MGZModCollapse(parent);
    case 1:
      return new MGZModMinimalArea(parent);
    case 2:
      return new MGZModSaalfeld(parent);
    case 4:
      return new MGZModJoinning(parent);
    case 5:
      return new MGZModAreaClosure(parent);
    case 6:
      return new MGZModOverUnderShoot(parent);
    case 7:
      return new MGZModSmoothMcMaster(parent);
    case 8:
      return new MGZModSmoothBoyle(parent);
    case 9:
      return new MGZModSmoothChaiken(parent);
    case 10:
      return new MGZModFilterDouglas(parent);
    case 11:
      return new MGZModFilterDistTolerance(parent);
    case 12:
      return new MGZModFilterAnglTolerance(parent);
    case 13:
      return new MGZModFilterSegmTolerance(parent);
    case 14:
      return new MGZModFilterButtenfield(parent);
    case 19:
      return new MGZModEdgeMatch(parent);
    default:
      return nullptr;
  }
}

MGZModSimpleModule::MGZModSimpleModule(TYRNObject* parent, int moduleKind) : MGZModule(parent, moduleKind) {
  mcRegisterTYRNClass("MGZModSimpleModule", "MGZModule", nullptr);
}

MGZModSimpleModule::~MGZModSimpleModule() = default;

int MGZModSimpleModule::AddParameter(const char* name, int type, ...) {
  // A null name is refused before anything is read or appended, so later indices do not shift.
  if (!name) return 0;
  MGZModParameter p;
  p.name = name;
  p.type = type;
  va_list values;
  va_start(values, type);
  switch (type) {
    case MGZ_PARAM_INTEGER:
      p.intDefault = va_arg(values, int);
      p.intCurrent = va_arg(values, int);
      p.intMin = va_arg(values, int);
      p.intMax = va_arg(values, int);
      break;
    case MGZ_PARAM_REAL:
      p.realDefault = va_arg(values, double);
      p.realCurrent = va_arg(values, double);
      p.realMin = va_arg(values, double);
      p.realMax = va_arg(values, double);
      break;
    case MGZ_PARAM_FLAG:
      p.flagDefault = va_arg(values, int);
      p.flagCurrent = va_arg(values, int);
      break;
    case MGZ_PARAM_CHOICE: {
      p.choiceDefault = va_arg(values, int);
      p.choiceCurrent = va_arg(values, int);
      const char* text = va_arg(values, const char*);
      // The text is copied into the record, so the caller's string need not outlive the call; null
      // becomes an empty list of choices.
      p.choices = text ? text : "";
      break;
    }
    default:
      break;
  }
  va_end(values);
  parameters.push_back(p);
  return type >= MGZ_PARAM_INTEGER && type <= MGZ_PARAM_CHOICE ? 1 : 0;
}

// The pointer goes into the vector, so a later AddParameter may leave it dangling. The same holds
// for the name and choice texts the getters below return from it.
const MGZModParameter* MGZModSimpleModule::Parameter(int i) const {
  return i >= 0 && i < GetParameterCount() ? &parameters[static_cast<size_t>(i)] : nullptr;
}

const char* MGZModSimpleModule::GetParameterName(int i) const {
  const MGZModParameter* p = Parameter(i);
  return p ? p->name.c_str() : nullptr;
}

int MGZModSimpleModule::GetParameterType(int i) const {
  const MGZModParameter* p = Parameter(i);
  return p ? p->type : MGZ_PARAM_NONE;
}

// A non-zero second argument asks for the current value, 0 for the default. A real parameter also
// gives -1 here, so it must be read with GetRealParameter.
int MGZModSimpleModule::GetIntParameter(int i, int current) const {
  const MGZModParameter* p = Parameter(i);
  if (!p) return -1;
  switch (p->type) {
    case MGZ_PARAM_INTEGER:
      return current ? p->intCurrent : p->intDefault;
    case MGZ_PARAM_FLAG:
      return current ? p->flagCurrent : p->flagDefault;
    case MGZ_PARAM_CHOICE:
      return current ? p->choiceCurrent : p->choiceDefault;
    default:
      return -1;
  }
}

// Works for real parameters alone: an integer, flag or choice index gives -1.0 just as a bad index
// does.
double MGZModSimpleModule::GetRealParameter(int i, int current) const {
  const MGZModParameter* p = Parameter(i);
  if (!p || p->type != MGZ_PARAM_REAL) return -1.0;
  return current ? p->realCurrent : p->realDefault;
}

const char* MGZModSimpleModule::GetParameterChoices(int i) const {
  const MGZModParameter* p = Parameter(i);
  return p && p->type == MGZ_PARAM_CHOICE ? p->choices.c_str() : nullptr;
}

// Changes the current value and leaves the default alone. The caller names the type it expects,
// and a mismatch changes nothing. The value is stored as given; the minimum and maximum are not
// consulted here.
int MGZModSimpleModule::SetParameterValue(int i, int type, double value) {
  if (i < 0 || i >= GetParameterCount()) return 0;
  MGZModParameter& p = parameters[static_cast<size_t>(i)];
  if (p.type != type) return 0;
  switch (type) {
    case MGZ_PARAM_INTEGER:
      // The cast cuts off the fraction, so 2.9 becomes 2 and -2.9 becomes -2. A value outside the
      // 32-bit range is undefined, so the caller has to keep within it.
      p.intCurrent = static_cast<int32_t>(value);
      return 1;
    case MGZ_PARAM_REAL:
      p.realCurrent = value;
      return 1;
    case MGZ_PARAM_FLAG:
      p.flagCurrent = value != 0 ? 1 : 0;
      return 1;
    case MGZ_PARAM_CHOICE:
      p.choiceCurrent = static_cast<int>(value);
      return 1;
    default:
      return 0;
  }
}

// The data layer is looked up once, here. If the map layer later gets other data, SetInput must be
// called again for the runs to see it. Null clears both pointers.
void MGZModSimpleModule::SetInput(TYRNMapVectorLayer* layer) {
  inputLayer = layer;
  inputData = layer ? layer->GetGDBLayer() : nullptr;
}

void MGZModSimpleModule::SetREPCodeKeys(const StringList keys) {
  // The copy is made before the old list is replaced, so the module's own list from GetREPCodeKeys
  // may be passed back in. Null clears the keys.
  repCodeKeys.reset(keys ? DuplicateStringList(keys) : nullptr);
}

std::vector<int32_t> MGZModSimpleModule::ShapeSelection() const {
  std::vector<int32_t> ids;
  if (!inputData) return ids;
  // Representation codes take precedence: when they are switched on, the layer's selection is not
  // looked at, even if both switches are set.
  if (useREPCode) {
    RSTAbstract* table = StyleTable(inputLayer);
    const int field = inputData->nREPCodeField;
    const char* fieldName = field >= 0 ? GDBGetFieldName(inputData, field) : nullptr;
    // The count is tested before the loop because the loop dereferences the list at once, which a
    // null list would not survive.
    if (!table || !fieldName || CountStringList(repCodeKeys.get()) < 1) return ids;
    for (char** key = repCodeKeys.get(); *key; ++key) {
      const int code = table->GetREPCodeByKey(*key);
      // A key the style table does not know is passed over, and the remaining keys still count.
      if (code == -1) continue;
      char query[512];
      // Builds one comparison per key: with a field named CODE and code 12 the query reads "CODE =
      // 12" and a line end.
      std::snprintf(query, sizeof query, "%s = %i\n", fieldName, code);
      int count = 0;
      int* found = GDBQuery(inputData, &count, nullptr, 0, query);
      // The matches of each key are appended in the order of the keys, with no sorting or removal
      // of repeats. The array found is freed in every round, and freeing null is harmless.
      if (found) ids.insert(ids.end(), found, found + count);
      std::free(found);
    }
    return ids;
  }
  if (useSelection) {
    const int* selected = GDBGetLayerSelectionRef(inputData);
    const int count = GDBGetLayerSelectionCount(inputData);
    // The ids are copied out of the layer's own array, so the run's list stays fixed if the
    // selection changes while shapes are being written.
    if (selected && count > 0) ids.assign(selected, selected + count);
  }
  return ids;
}

// ---- the kinds ----

MGZModCollapse::MGZModCollapse(TYRNObject* parent) : MGZModSimpleModule(parent, 0) {
  mcRegisterTYRNClass("MGZModCollapse", "MGZModSimpleModule", CreateModule<MGZModCollapse>);
  supportsNewLayer = 1;
}

int MGZModCollapse::Run() {
  if (!Ready()) return 0;
  // Areas that do not collapse are kept beside the centre lines, so a new
  // layer holds the whole result.
  int* made = GDBCollapseTopoLayer(inputData, nullptr, 0, outputData, nullptr, 0, 0, 0, 1);
  // The returned array serves only as the sign of success: null makes the run report 0, otherwise
  // it is freed unread.
  if (!made) return 0;
  std::free(made);
  return 1;
}

MGZModMinimalArea::MGZModMinimalArea(TYRNObject* parent) : MGZModSimpleModule(parent, 1) {
  mcRegisterTYRNClass("MGZModMinimalArea", "MGZModSimpleModule", CreateModule<MGZModMinimalArea>);
  supportsNewLayer = 1;
  // The current value starts at 0.5, not at the default of 10000000, and the run reads the current
  // one.
  AddParameter("Minimal Area Value", MGZ_PARAM_REAL, 10000000.0, 0.5, 0.0, 1000000000.0);
}

int MGZModMinimalArea::Run() {
  if (!Ready()) return 0;
  const double minimum = GetRealParameter(0, 1);
  // Topological input goes through its area layer. Plain input further down needs the style list
  // of the map layer instead, and is not processed without one. In both cases outputData is
  // replaced by the layer the call returns, so GetOutput then gives the result.
  if (GDBIsTopoLayer(inputData) != GDB_TOPO_NONE) {
    if (GDBLayer_t* areas = TopoWorkLayer(inputData))
      outputData = GDBMinAreaLayerTopo(areas, 0, 0, outputData, 0, 1, minimum);
    return 1;
  }
  RSTAbstract* table = StyleTable(inputLayer);
  if (table && table->GetREPStyleList())
    outputData = GDBMinAreaLayer(inputData, 0, 0, outputData, 0, 1, minimum, table->GetREPStyleList());
  return 1;
}

MGZModSaalfeld::MGZModSaalfeld(TYRNObject* parent) : MGZModSimpleModule(parent, 2) {
  mcRegisterTYRNClass("MGZModSaalfeld", "MGZModSimpleModule", CreateModule<MGZModSaalfeld>);
  supportsNewLayer = 1;
  AddParameter("Line Simplification Tolerance", MGZ_PARAM_REAL, 100.0, 0.5, 0.0, 10000000.0);
}

int MGZModSaalfeld::Run() {
  if (!Ready()) return 0;
  // The simplification works on topology, so plain input gets a message only and outputData stays
  // as it was.
  if (GDBIsTopoLayer(inputData) == GDB_TOPO_NONE) {
    std::printf("The Input Layer must be Topological.\n");
    return 1;
  }
  if (GDBLayer_t* areas = TopoWorkLayer(inputData))
    outputData = GDBSimpleLayerTopo(areas, 0, 0, outputData, 0, 1, GetRealParameter(0, 1));
  return 1;
}

MGZModJoinning::MGZModJoinning(TYRNObject* parent) : MGZModSimpleModule(parent, 4) {
  mcRegisterTYRNClass("MGZModJoinning", "MGZModSimpleModule", CreateModule<MGZModJoinning>);
  supportsNewLayer = 1;
  supportsREPCode = 1;
  AddParameter(kToleranceValue, MGZ_PARAM_REAL, 0.0, 0.0, 0.0, 1000.0);
  AddParameter("Same RepCode", MGZ_PARAM_FLAG, 0, 0);
}

int MGZModJoinning::Run() {
  if (!Ready()) return 0;
  // Without an output layer the joining writes back into the input.
  GDBLayer_t* out = outputData ? outputData : inputData;
  const std::vector<int32_t> ids = ShapeSelection();
  // An empty id list is passed as null with a count of 0, which stands for all shapes. The other
  // runs that take ids do the same.
  VCTJoining(inputData, out, GetRealParameter(0, 1), 0.0, ids.empty() ? nullptr : ids.data(),
             static_cast<int>(ids.size()), GetIntParameter(1, 1), nullptr, nullptr);
  return 1;
}

MGZModAreaClosure::MGZModAreaClosure(TYRNObject* parent) : MGZModSimpleModule(parent, 5) {
  mcRegisterTYRNClass("MGZModAreaClosure", "MGZModSimpleModule", CreateModule<MGZModAreaClosure>);
  supportsSelection = supportsNewLayer = supportsREPCode = 1;
  AddParameter(kToleranceValue, MGZ_PARAM_REAL, 0.0, 0.0, 0.0, 1000.0);
  // The index of the chosen entry goes to the closure call unchanged, 0 for the first text and 1
  // for the second, so the order of the texts is part of the behaviour.
  AddParameter("Closure Type", MGZ_PARAM_CHOICE, 0, 0, "Strait Line|Extend Lines");
}

int MGZModAreaClosure::Run() {
  if (!Ready()) return 0;
  GDBLayer_t* out = outputData ? outputData : inputData;
  const std::vector<int32_t> ids = ShapeSelection();
  VCTPolyClosure(inputData, out, ids.empty() ? nullptr : ids.data(), static_cast<int>(ids.size()),
                 GetRealParameter(0, 1), 0.0, GetIntParameter(1, 1), nullptr, nullptr);
  return 1;
}

MGZModOverUnderShoot::MGZModOverUnderShoot(TYRNObject* parent) : MGZModSimpleModule(parent, 6) {
  mcRegisterTYRNClass("MGZModOverUnderShoot", "MGZModSimpleModule", CreateModule<MGZModOverUnderShoot>);
  supportsSelection = supportsNewLayer = supportsREPCode = 1;
  AddParameter(kToleranceValue, MGZ_PARAM_REAL, 0.0, 0.0, 0.0, 1000.0);
}

int MGZModOverUnderShoot::Run() { return Ready() ? 1 : 0; }

MGZModSmoothMcMaster::MGZModSmoothMcMaster(TYRNObject* parent) : MGZModSimpleModule(parent, 7) {
  mcRegisterTYRNClass("MGZModSmoothMcMaster", "MGZModSimpleModule", CreateModule<MGZModSmoothMcMaster>);
  supportsSelection = supportsNewLayer = supportsREPCode = 1;
  AddParameter("Slide Value", MGZ_PARAM_REAL, 0.5, 0.5, 0.0, 1.0);
  AddParameter("Slide Average", MGZ_PARAM_FLAG, 0, 0);
}

int MGZModSmoothMcMaster::Run() {
  if (!Ready()) return 0;
  const std::vector<int32_t> ids = ShapeSelection();
  // WriteLines decides which layer the operation receives, the output or a scratch layer, so the
  // body must write to its argument and not to outputData. Capturing by reference works because
  // the operation is called before WriteLines returns.
  WriteLines(inputData, outputData, [&](GDBLayer_t* out) {
    VCTSmoothMcMaster(inputData, out, GetRealParameter(0, 1), GetIntParameter(1, 1), ids.empty() ? nullptr : ids.data(),
                      static_cast<int>(ids.size()), nullptr, nullptr);
  });
  return 1;
}

MGZModSmoothBoyle::MGZModSmoothBoyle(TYRNObject* parent) : MGZModSimpleModule(parent, 8) {
  mcRegisterTYRNClass("MGZModSmoothBoyle", "MGZModSimpleModule", CreateModule<MGZModSmoothBoyle>);
  supportsSelection = supportsNewLayer = supportsREPCode = 1;
  AddParameter("Boyle Factor", MGZ_PARAM_REAL, 0.5, 0.5, 0.0, 1.0);
  // This parameter is an integer and the factor before it a real, so the run reads index 0 with
  // GetRealParameter and index 1 with GetIntParameter; the wrong getter would give -1.
  AddParameter("Look Ahead", MGZ_PARAM_INTEGER, 2, 2, 0, 100);
}

int MGZModSmoothBoyle::Run() {
  if (!Ready()) return 0;
  const std::vector<int32_t> ids = ShapeSelection();
  WriteLines(inputData, outputData, [&](GDBLayer_t* out) {
    VCTSmoothBoyle(inputData, out, GetRealParameter(0, 1), GetIntParameter(1, 1), ids.empty() ? nullptr : ids.data(),
                   static_cast<int>(ids.size()), nullptr, nullptr);
  });
  return 1;
}

MGZModSmoothChaiken::MGZModSmoothChaiken(TYRNObject* parent) : MGZModSimpleModule(parent, 9) {
  mcRegisterTYRNClass("MGZModSmoothChaiken", "MGZModSimpleModule", CreateModule<MGZModSmoothChaiken>);
  supportsSelection = supportsNewLayer = supportsREPCode = 1;
  AddParameter(kToleranceValue, MGZ_PARAM_REAL, 0.5, 0.5, 0.0, 1.0);
  // Both Chaiken parameters are real, told apart only by their index: tolerance 0, split value 1.
  AddParameter("Split Value", MGZ_PARAM_REAL, 0.5, 0.5, 0.0, 1.0);
}

int MGZModSmoothChaiken::Run() {
  if (!Ready()) return 0;
  const std::vector<int32_t> ids = ShapeSelection();
  WriteLines(inputData, outputData, [&](GDBLayer_t* out) {
    VCTSmoothChaiken(inputData, out, GetRealParameter(0, 1), GetRealParameter(1, 1), ids.empty() ? nullptr : ids.data(),
                     static_cast<int>(ids.size()), nullptr, nullptr);
  });
  return 1;
}

// ---- the filters ----

MGZModFilter::MGZModFilter(TYRNObject* parent, int moduleKind) : MGZModSimpleModule(parent, moduleKind) {
  mcRegisterTYRNClass("MGZModFilter", "MGZModSimpleModule", nullptr);
  // Set once for all the filters: the derived classes add only their kind and registration, and
  // share the single tolerance at index 0.
  supportsSelection = supportsNewLayer = supportsREPCode = 1;
  AddParameter(kToleranceValue, MGZ_PARAM_REAL, 0.0, 0.0, 0.0, 1000.0);
}

// Finds the filter function by comparing the object's class with the table. A new filter therefore
// needs a row here besides its class definition; without one the loop matches nothing, no lines
// are written and the run still returns 1.
int MGZModFilter::Run() {
  if (!Ready()) return 0;
  // All functions in the table must share this signature, so a filter with more than one tolerance
  // does not fit in.
  typedef void (*Filter)(GDBLayer_t*, GDBLayer_t*, double, const int32_t*, int, IMPProgressFunc, void*);
  const struct {
    const char* className;
    Filter filter;
  } filters[] = {{"MGZModFilterDouglas", VCTDouglas},
                 {"MGZModFilterDistTolerance", VCTDistanceTolerance},
                 {"MGZModFilterAnglTolerance", VCTAngularTolerance},
                 {"MGZModFilterSegmTolerance", VCTSegmentTolerance},
                 {"MGZModFilterButtenfield", VCTButtenfield}};
  const std::vector<int32_t> ids = ShapeSelection();
  for (const auto& f : filters)
    if (IsA(f.className))
      WriteLines(inputData, outputData, [&](GDBLayer_t* out) {
        f.filter(inputData, out, GetRealParameter(0, 1), ids.empty() ? nullptr : ids.data(),
                 static_cast<int>(ids.size()), nullptr, nullptr);
      });
  return 1;
}

// Defines a filter's constructor. The class name is also turned into the registered text, which
// must equal the name in the table of MGZModFilter::Run.
#define MGZ_DEFINE_FILTER(Class, moduleKind)                            \
  Class::Class(TYRNObject* parent) : MGZModFilter(parent, moduleKind) { \
    mcRegisterTYRNClass(#Class, "MGZModFilter", CreateModule<Class>);   \
  }

// The numbers repeat the cases of MGZModule::Create and have to be changed together with them.
MGZ_DEFINE_FILTER(MGZModFilterDouglas, 10)
MGZ_DEFINE_FILTER(MGZModFilterDistTolerance, 11)
MGZ_DEFINE_FILTER(MGZModFilterAnglTolerance, 12)
MGZ_DEFINE_FILTER(MGZModFilterSegmTolerance, 13)
MGZ_DEFINE_FILTER(MGZModFilterButtenfield, 14)

// ================================================================ edge matching

MGZModEdgeMatch::MGZModEdgeMatch(TYRNObject* parent) : MGZModule(parent, 19) {
  // Derives directly from MGZModule, so it has no parameter table, input layer or shape selection;
  // its settings are its own members.
  mcRegisterTYRNClass("MGZModEdgeMatch", "MGZModule", CreateModule<MGZModEdgeMatch>);
}

MGZModEdgeMatch::~MGZModEdgeMatch() = default;

// Only the pointers are copied, so the layers themselves must still exist when Run is called.
void MGZModEdgeMatch::SetFixedLayers(TYRNMapVectorLayer* const* layers, int count) {
  fixedLayers.clear();
  if (layers && count >= 1) fixedLayers.assign(layers, layers + count);
}

void MGZModEdgeMatch::SetVariableLayers(TYRNMapVectorLayer* const* layers, int count) {
  variableLayers.clear();
  if (layers && count >= 1) variableLayers.assign(layers, layers + count);
}

void MGZModEdgeMatch::SetSeam(double x1, double y1, double x2, double y2) {
  seamStart = {x1, y1, 0.0};
  seamEnd = {x2, y2, 0.0};
}

void MGZModEdgeMatch::SetAttributeNames(const StringList names) {
  attributeNames.reset(names ? DuplicateStringList(names) : nullptr);
}

// The seam coordinates are compared exactly. From (0, 0) to (100, 0) is accepted, since x differs
// and y is equal; (0, 0) to (100, 50) is slanted and refused, and (5, 5) to (5, 5) is a point and
// refused. Both ends start at (-1, -1), so a module is not valid until SetSeam has been called.
int MGZModEdgeMatch::IsValid() {
  if (fixedLayers.empty() || variableLayers.empty()) return 0;
  // Written as a negated comparison so that a tolerance that is not a number is refused along with
  // zero and negative ones.
  if (!(edgeTolerance > 0) || !(matchTolerance > 0)) return 0;
  // The seam runs along one axis and is not a point.
  if (seamStart.x != seamEnd.x) return seamStart.y == seamEnd.y;
  return seamStart.y != seamEnd.y;
}

int MGZModEdgeMatch::Run() {
  if (!IsValid()) return 0;
  // A null map layer becomes a null entry and is not left out, so positions and counts match the
  // layer lists. The vectors hold borrowed pointers for the length of the call.
  std::vector<GDBLayer_t*> fixed, variable;
  for (TYRNMapVectorLayer* layer : fixedLayers) fixed.push_back(layer ? layer->GetGDBLayer() : nullptr);
  for (TYRNMapVectorLayer* layer : variableLayers) variable.push_back(layer ? layer->GetGDBLayer() : nullptr);
  // The line matching takes no attribute names: the fields of merged lines
  // come from the reference lines.
  return MGZEdgeMatching(fixed.data(), static_cast<int>(fixed.size()), variable.data(),
                         static_cast<int>(variable.size()), &seamStart, &seamEnd, edgeTolerance, matchTolerance, zero,
                         useREPCode, 0, edgeType, 1, 1);
}
