// The attribute field calculator: field names rewritten into Field calls,
// the program run once per record in a private interpreter session, the
// values checked against the output field's type and written, and the
// statistics intrinsics over the whole layer.
#include "cv/attrtables/acfieldcompute.h"

#include <strings.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/vector/aggregate.h"
#include "base/gdb/vector/attaggrdef.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"

namespace {

const int kPointerType = 32019;

// What the intrinsics of the running calculation read and write; one
// calculation runs at a time.
struct FieldRun {
  ACFieldCompute* calculator = nullptr;
  GDBLayer_t* layer = nullptr;
  // Points at the number inside the session's ModlShapeId global, so one assignment moves both the
  // script and the intrinsics to another record.
  double* shapeId = nullptr;
  // Points at the session's ModlFieldType number. 0 means that no type is known yet, which is what
  // ProbeExpressionType waits on.
  double* fieldType = nullptr;
  GDBField* output = nullptr;  // null while the type is probed
  bool probing = false;
  // 0-based index of the output column, or -1 while the layer has no column of that name. NoData()
  // without an argument falls back on it.
  int outputField = -1;
  // Set by SkipShape and cleared before each record of the main loop. A skipped record keeps the
  // value it had.
  bool skip = false;
  // True once this calculation has added the column itself. SkipShape is then ignored, because a
  // new column has no earlier value to keep.
  bool created = false;
  // One state per shape id, not per position in the walk. Null during the probe and for a single
  // value, which also switches off the NoData test in FieldCB.
  std::vector<int>* status = nullptr;
};
FieldRun* gRun = nullptr;

const char* LayerName(const GDBLayer_t* layer) { return layer && layer->pszName ? layer->pszName : "NULL"; }

int CurrentShape() { return gRun && gRun->shapeId ? static_cast<int>(*gRun->shapeId) : -1; }
int CurrentType() { return gRun && gRun->fieldType ? static_cast<int>(*gRun->fieldType) : 0; }

// Does nothing when no status table is set or the id lies outside it, so intrinsics may call it
// during the probe and in single value mode too.
void SetStatus(int value) {
  const int id = CurrentShape();
  if (gRun && gRun->status && id >= 0 && id < static_cast<int>(gRun->status->size())) (*gRun->status)[id] = value;
}

bool IsNumber(const VORNNode* v) { return v && (v->kind == VORN_NUMBER || v->kind == VORN_INTEGER); }
// The value must have passed IsNumber first: an integer node keeps its value in code, a real one
// in value.number.
double NumberOf(const VORNNode* v) { return v->kind == VORN_NUMBER ? v->value.number : v->code; }

// The field an argument names: a 1-based number or a name; -1 after the
// warning.
int FieldArgument(VORNNode* value) {
  GDBLayer_t* layer = gRun ? gRun->layer : nullptr;
  // Scripts count fields from 1 and the layer from 0, so Field(3) reads index 2. Field(0) gives -1
  // without a warning, and the callers refuse a negative index.
  if (IsNumber(value)) return static_cast<int>(NumberOf(value)) - 1;
  if (value && IsStringValue(value) && CoerceBufferToString(value)) {
    const int index = layer ? GDBGetFieldIndex(layer, value->value.text) : -1;
    if (index < 0)
      IMPError(-1, IMP_WARNING, ACLookup("@FieldNotFound:Field %s not found in table %s.\n").c_str(), value->value.text,
               LayerName(layer));
    return index;
  }
  IMPError(-1, IMP_WARNING, "%s",
           ACLookup("@FirstArgumentMustBe:First argument to Field() must be int, real or string.\n").c_str());
  return -1;
}

VORNNode* FieldCB(int argc, VORNNode** argv) {
  if (!gRun || argc < 1) return nullptr;
  const int field = FieldArgument(argv[0]);
  if (field < 0) return nullptr;
  // A flag other than 0 lets a NoData value through to the script. RewriteFieldReferences passes 1
  // when the field is being compared with NoData, since that comparison could not be made if the
  // value stopped the record.
  const int flag = argc > 1 && IsNumber(argv[1]) ? static_cast<int>(NumberOf(argv[1])) : 0;
  const int id = CurrentShape();
  GDBField* value = GDBGetFieldValue(gRun->layer, id, field);
  if (!value)
    IMPError(-1, IMP_ERROR, ACLookup("@ShapeDoesNotExist:Shape Id %d does not exist in table %s.\n").c_str(), id,
             LayerName(gRun->layer));
  const int type = GDBGetFieldType(gRun->layer, field);
  VORNNode* result = nullptr;
  switch (type) {
    case GDB_FIELD_FLOAT:
      result = NewNumberValue(value->f);
      break;
    case GDB_FIELD_DOUBLE:
      result = NewNumberValue(value->d);
      break;
    case GDB_FIELD_INTEGER:
      result = NewNumberValue(value->i);
      break;
    case GDB_FIELD_STRING:
      result = NewStringValue(value->s);
      break;
    default:
      IMPError(-1, IMP_WARNING, ACLookup("@UnexpectedFieldType:Unexpected field type at field %d.\n").c_str(), field);
      return NewNumberValue(0);
  }
  // Tests for NoData only when the caller did not ask to see it and a status table exists. The
  // probe therefore still gets a value, and so a type, from a record holding NoData.
  if (flag == 0 && gRun->status && id >= 0 && id < static_cast<int>(gRun->status->size()) &&
      GDBIsNoData(gRun->layer, value, field)) {
    // The state must be set as well as the script error raised: the main loop looks at the state
    // to decide that the column's NoData text is written for this record.
    SetStatus(ACFieldCompute::kNoData);
    const VORNScriptTables* tables = VORNGetScriptTables();
    char text[128];
    std::snprintf(text, sizeof text, "Shape Id %d at field %d has NoData.\n", id, field);
    if (tables && tables->ScriptError) tables->ScriptError(611, text);
  }
  return result;
}

VORNNode* ResultCB(int argc, VORNNode** argv) {
  if (!gRun || argc < 1 || !argv[0]) return nullptr;
  VORNNode* value = argv[0];
  // Without an output record this is the probe: the first value passed to Result settles the type
  // and later ones leave it alone. Only Integer, Double or String can come out of it, never Float.
  if (!gRun->output) {
    if (gRun->probing && CurrentType() == 0 && gRun->fieldType) {
      if (value->kind == VORN_INTEGER)
        *gRun->fieldType = GDB_FIELD_INTEGER;
      else if (value->kind == VORN_NUMBER)
        *gRun->fieldType = GDB_FIELD_DOUBLE;
      else if (IsStringValue(value))
        *gRun->fieldType = GDB_FIELD_STRING;
    }
    return nullptr;
  }
  GDBField* out = gRun->output;
  const int type = CurrentType();
  if (value->kind == VORN_INTEGER) {
    // The member written here must be the one ComputeTrapped reads back. A number meant for a text
    // column goes into d, from which the main loop formats the text.
    if (type == GDB_FIELD_FLOAT)
      out->f = static_cast<float>(value->code);
    else if (type == GDB_FIELD_DOUBLE || type == GDB_FIELD_STRING)
      out->d = value->code;
    else
      out->i = value->code;
  } else if (value->kind == VORN_NUMBER) {
    const double x = value->value.number;
    // An infinite or overflowing number only sets the state. The main loop then leaves the
    // record's old value in place and counts an error.
    if (std::isinf(x)) {
      SetStatus(ACFieldCompute::kInfinite);
    } else if (type == GDB_FIELD_FLOAT) {
      if (std::fabs(x) > FLT_MAX)
        SetStatus(ACFieldCompute::kFloatOverflow);
      else
        out->f = static_cast<float>(x);
    } else if (type == GDB_FIELD_INTEGER) {
      // The range is tested before the conversion, which would be undefined for a larger number.
      // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
      if (x > 2147483647.0 || x < -2147483648.0)
        SetStatus(ACFieldCompute::kIntOverflow);
      else
        out->i = static_cast<int32_t>(std::round(x));
    } else {
      out->d = x;
    }
  } else if (IsStringValue(value) && CoerceBufferToString(value)) {
    // Text goes into s whatever the output type is, and ComputeTrapped converts it for a numeric
    // column. Freeing first keeps a second Result call in the same run from leaking the earlier
    // text.
    std::free(out->s);
    out->s = strdup(value->value.text ? value->value.text : "");
  }
  return nullptr;
}

VORNNode* NoDataCB(int argc, VORNNode** argv) {
  if (!gRun) return nullptr;
  int field = gRun->outputField;
  int type = CurrentType();
  if (argc > 0 && IsNumber(argv[0])) {
    // This number is a 0-based index, unlike the 1-based one of Field. RewriteFieldReferences
    // writes it that way, so the two must change together.
    field = static_cast<int>(NumberOf(argv[0]));
    type = GDBGetFieldType(gRun->layer, field);
  }
  const char* text = field >= 0 ? GDBGetFieldNoDataValue(gRun->layer, field) : nullptr;
  switch (type) {
    case GDB_FIELD_FLOAT:
    case GDB_FIELD_DOUBLE:
    case GDB_FIELD_INTEGER:
      // A field without a NoData text yields 0 here, and an empty string in the text case below.
      return NewNumberValue(text ? std::atof(text) : 0.0);
    case GDB_FIELD_STRING:
      return NewStringValue(text ? text : "");
    default:
      return nullptr;
  }
}

VORNNode* SkipShapeCB(int, VORNNode**) {
  if (gRun && !gRun->created) gRun->skip = true;
  return nullptr;
}

// Walks the whole layer again on each call, as nothing is kept between records. An expression with
// one statistic over 1000 records therefore collects 1000 ids 1000 times.
VORNNode* Statistic(int argc, VORNNode** argv, AggrFuncType kind) {
  if (!gRun || argc < 1) return nullptr;
  const int field = FieldArgument(argv[0]);
  if (field < 0) return nullptr;
  int weight = -1;
  if (kind == AGGR_WEIGHTED) {
    if (argc < 2) return nullptr;
    weight = FieldArgument(argv[1]);
    if (weight < 0) return nullptr;
  }
  std::vector<int> ids;
  for (int id = GDBGetFirst(gRun->layer); id >= 0; id = GDBGetNext(gRun->layer, id)) ids.push_back(id);
  // The count needs only the ids, but it comes after FieldArgument, so an unknown field name still
  // gives no value.
  if (kind == AGGR_COUNT) return NewNumberValue(static_cast<double>(ids.size()));
  AttAggrDef def;
  def.Set(field, kind, weight, nullptr, GDBField{});
  GDBFatField* record = GDBGetAggrField(gRun->layer, ids.data(), static_cast<int>(ids.size()), &def, 1);
  int* types = GDBGetAggrFieldTypes(gRun->layer, &def, 1);
  VORNNode* result = nullptr;
  if (record) {
    const double x = GDBGetValue(record[0]);
    if (types && types[0] == GDB_FIELD_STRING) {
      char text[64];
      std::snprintf(text, sizeof text, "%g", x);
      result = NewStringValue(text);
    } else {
      result = NewNumberValue(x);
    }
    // GDBFatRecordFree is given the contents of the one-field record, and the array itself is
    // freed separately after it.
    GDBFatRecordFree(1, record);
    std::free(record);
  }
  std::free(types);
  return result;
}

// The callbacks get only the script's arguments, with no room for the statistic's kind, so each
// kind needs a function of its own.
#define AC_STATISTIC(name, kind) \
  VORNNode* name##CB(int argc, VORNNode** argv) { return Statistic(argc, argv, kind); }
AC_STATISTIC(FieldValueMin, AGGR_MIN)
AC_STATISTIC(FieldValueMax, AGGR_MAX)
AC_STATISTIC(FieldValueMean, AGGR_MEAN)
AC_STATISTIC(FieldValueSum, AGGR_SUM)
AC_STATISTIC(FieldValueMode, AGGR_MODE)
AC_STATISTIC(FieldValueStd, AGGR_STDDEV)
AC_STATISTIC(FieldValueMedian, AGGR_MEDIAN)
AC_STATISTIC(FieldValueCount, AGGR_COUNT)
AC_STATISTIC(FieldValueFirst, AGGR_FIRST)
AC_STATISTIC(FieldValueLast, AGGR_LAST)
AC_STATISTIC(FieldValueWgtAvg, AGGR_WEIGHTED)
#undef AC_STATISTIC

const std::vector<ACScriptSession::Intrinsic>& FieldIntrinsics() {
  // The statistic names must match kStatistics in RewriteFieldReferences. A name missing there
  // would have the field after it turned into a Field call, passing the record's value instead of
  // the field's name.
  static const std::vector<ACScriptSession::Intrinsic> list = {
      {"Field", FieldCB, "*N"},
      {"Result", ResultCB, "*"},
      {"NoData", NoDataCB, "!*"},
      {"SkipShape", SkipShapeCB, ""},
      {"FieldValueMin", FieldValueMinCB, "*"},
      {"FieldValueMax", FieldValueMaxCB, "*"},
      {"FieldValueMean", FieldValueMeanCB, "*"},
      {"FieldValueSum", FieldValueSumCB, "*"},
      {"FieldValueMode", FieldValueModeCB, "*"},
      {"FieldValueStd", FieldValueStdCB, "*"},
      {"FieldValueMedian", FieldValueMedianCB, "*"},
      {"FieldValueCount", FieldValueCountCB, "*"},
      {"FieldValueFirst", FieldValueFirstCB, "*"},
      {"FieldValueLast", FieldValueLastCB, "*"},
      {"FieldValueWgtAvg", FieldValueWgtAvgCB, "**"},
  };
  return list;
}

// Returns keys that the caller still passes through ACLookup. The default covers type 0, which the
// probe reports when no record gave a result.
const char* TypeName(int type) {
  switch (type) {
    case GDB_FIELD_STRING:
      return "String";
    case GDB_FIELD_INTEGER:
      return "Integer";
    case GDB_FIELD_FLOAT:
      return "Float";
    case GDB_FIELD_DOUBLE:
      return "Double";
    default:
      return "@@Unknown";
  }
}

// Runs waiting events until the dispatcher has none left to handle. Their handlers run in the
// middle of the calculation, so state they can change, such as running, must be read again
// afterwards.
void Pump() {
  if (XOMDispatcher* d = XOMGetDispatcher())
    while (d->Dispatch(EvLow)) {
    }
}

// Restores what a calculation changes, on every way out.
struct FieldRunScope {
  FieldRun run;
  int formerGUI;
  std::vector<int> status;
  explicit FieldRunScope(ACFieldCompute* calculator) : formerGUI(GetIMPReportErrorGUI()) {
    // Turns off error reporting through the GUI while records are computed. The destructor puts
    // the former setting back.
    SetIMPReportErrorGUI(0);
    run.calculator = calculator;
    gRun = &run;
  }
  ~FieldRunScope() {
    gRun = nullptr;
    SetIMPReportErrorGUI(formerGUI);
  }
};

}  // namespace

// ---------------------------------------------------------- field references

std::string ACSelect::RewriteFieldReferences(const std::string& text) const {
  const std::vector<std::string> names = FieldNames();
  std::vector<std::string> tokens;
  std::vector<std::string> runs;
  SplitAtDelimiters(text, &tokens, &runs);
  auto isField = [&](const std::string& t) { return std::find(names.begin(), names.end(), t) != names.end(); };
  // Text that names no field comes back unchanged, so a NoData in it is not rewritten either.
  // Names must match exactly, including case.
  if (std::none_of(tokens.begin(), tokens.end(), isField)) return text;
  static const char* const kStatistics[] = {"FieldValueMin",   "FieldValueMax",  "FieldValueMean",   "FieldValueSum",
                                            "FieldValueMode",  "FieldValueStd",  "FieldValueMedian", "FieldValueCount",
                                            "FieldValueFirst", "FieldValueLast", "FieldValueWgtAvg"};
  // The delimiter runs enclose the tokens: runs[0] stands before the first token and runs[t + 1]
  // after token t. Writing them back in that order keeps the user's spacing and operators.
  std::string out = runs[0];
  // Index of the last field turned into a Field call, so that a following NoData means that
  // field's NoData. With fields ID, NAME and POP, "POP = NoData" becomes Field("POP", 1) =
  // NoData(2).
  int remembered = -1;
  for (size_t t = 0; t < tokens.size(); ++t) {
    const std::string& token = tokens[t];
    const std::string& after = t + 1 < runs.size() ? runs[t + 1] : std::string();
    if (isField(token)) {
      const bool afterStatistic = t > 0 && std::any_of(std::begin(kStatistics), std::end(kStatistics),
                                                       [&](const char* s) { return tokens[t - 1] == s; });
      // A statistic needs the field's name, not the current record's value, so FieldValueMean(POP)
      // becomes FieldValueMean("POP").
      if (afterStatistic) {
        out += "\"" + token + "\"";
      } else {
        // The delimiter must be exactly an equals or not-equals sign with one space on each side.
        // With other spacing the flag stays 0 and a NoData value stops the record.
        const int flag = (after == " = " || after == " != ") && t + 1 < tokens.size() && tokens[t + 1] == "NoData";
        char call[512];
        std::snprintf(call, sizeof call, "Field(\"%s\", %d)", token.c_str(), flag);
        out += call;
        remembered = static_cast<int>(std::find(names.begin(), names.end(), token) - names.begin());
      }
    } else if (token == "NoData") {
      out += remembered < 0 ? std::string("NoData()") : "NoData(" + std::to_string(remembered) + ")";
    } else {
      out += token;
    }
    out += after;
    // A closing bracket ends the reach of the remembered field. A NoData after it becomes
    // NoData(), which refers to the output column.
    if (after.find(')') != std::string::npos) remembered = -1;
  }
  return out;
}

// --------------------------------------------------------------- the calculator

ACFieldCompute::ACFieldCompute(TYRNObject* source) : ACSelect("@ACFieldCompute:Compute", source) {}

ACFieldCompute::~ACFieldCompute() = default;

// Keeps the pointer as given and takes the file name from the layer's open file. The name is empty
// when there is no layer or no file behind it.
void ACFieldCompute::SetAttributeLayer(GDBLayer_t* layer) {
  sourceAttributes = layer;
  FILE* fp = layer ? GDBLayer2fp(layer) : nullptr;
  const char* name = fp ? fp2filename(fp) : nullptr;
  sourceFileName = name ? name : "";
}

std::string ACFieldCompute::SourceLayerDescription() const {
  if (!sourceAttributes) return "";
  if (sourceAttributes->pszDescription && *sourceAttributes->pszDescription) return sourceAttributes->pszDescription;
  return sourceAttributes->pszName ? sourceAttributes->pszName : "";
}

// Finds the expression's type by running the program on record after record until Result reports
// one. With the output set to null, ResultCB notes the type and stores nothing. The type is that
// of the first record giving a result, and it stays in ModlFieldType until the caller overwrites
// it.
int ACFieldCompute::ProbeExpressionType(GDBLayer_t* layer) {
  if (!gRun || !gRun->fieldType) return 0;
  *gRun->fieldType = 0;
  GDBField* kept = gRun->output;
  gRun->output = nullptr;
  gRun->probing = true;
  for (int id = GDBGetFirst(layer); id >= 0 && CurrentType() == 0; id = GDBGetNext(layer, id)) {
    if (gRun->shapeId) *gRun->shapeId = id;
    if (probeSession) probeSession->Run();
  }
  gRun->probing = false;
  gRun->output = kept;
  return CurrentType();
}

int ACFieldCompute::Compute(std::string*, int) {
  errorReport.clear();
  int result = 0;
  // The result starts at 0 and is set only when ComputeTrapped returns, so a calculation cut short
  // by a trapped error reports 0.
  IMPTrapCallHere([&] { result = ComputeTrapped(); });
  return result;
}

// Checks the column name and expression, sets up the session, probes the type, adds the column if
// needed, then runs the program for each record and writes its value. Returns 0 when it gives up
// before parsing. After that it returns 1 even if parsing failed or the user declined, so 1 does
// not mean that values were written.
int ACFieldCompute::ComputeTrapped() {
  FieldRunScope scope(this);
  FieldRun& run = scope.run;
  GDBLayer_t* layer = sourceAttributes;
  if (!layer) return 0;
  const bool single = view && view->SingleValuePressed();
  if (!single) {
    if (outputName.empty() || outputName.find(' ') != std::string::npos) {
      IMPError(-1, IMP_WARNING, ACLookup("@InvalidColumnName:'%s' is not a valid column name.\n").c_str(),
               outputName.c_str());
      return 0;
    }
    if (GDBGetFieldIndex(layer, outputName.c_str()) >= 0) {
      std::string question = ACLookup("@Column_EXP_AlreadyExists:Column '%s' already exists.Do you want to overwrite");
      char text[1024];
      std::snprintf(text, sizeof text, question.c_str(), outputName.c_str());
      // Only the answer 1 goes on. Without a view nobody is asked and the existing column is
      // overwritten.
      if (view && view->Ask(ACLookup("@@Warning"), text, "@@Yes|@@No") != 1) return 0;
      Pump();
    }
  }
  std::string expression = view ? view->ExpressionText() : ExpressionText();
  const size_t first = expression.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return 0;
  // The test above guarantees a non-blank character, so the backward search finds one too. For two
  // spaces, "a + 1" and a trailing space, first is 2, the last index is 6 and 5 characters remain.
  expression = expression.substr(first, expression.find_last_not_of(" \t\r\n") - first + 1);

  const std::string program =
      single ? BuildSingleValueProgram(expression) : WrapResult(RewriteFieldReferences(expression));
  ACScriptSession session("ColumnCompute", FieldIntrinsics());
  if (!session.Ready()) return 0;
  probeSession = &session;
  // Clears probeSession on each return below. Being declared after the session it is destroyed
  // first, so the member never points at a dead session.
  struct ProbeReset {
    ACScriptSession** slot;
    ~ProbeReset() { *slot = nullptr; }
  } probeReset{&probeSession};
  // Result writes into this record through run.output, and the script has its address as
  // ModlField. It is emptied before and after each run of the main loop.
  GDBField record{};
  session.AddGlobal("ModlLayer", NewPointerValue(kPointerType, 1, layer));
  session.AddGlobal("ModlShapeId", NewNumberValue(-1));
  session.AddGlobal("ModlField", NewPointerValue(kPointerType, 1, &record));
  run.layer = layer;
  run.shapeId = session.Number("ModlShapeId");
  ACSingleValueOutput printed(single ? this : nullptr);

  VORNNode* procedure = ParseProgram("ColumnCompute", program);
  if (!procedure) return 1;
  session.Adopt(procedure);
  run.outputField = GDBGetFieldIndex(layer, outputName.c_str());
  session.AddGlobal("ModlFieldType", NewNumberValue(0));
  run.fieldType = session.Number("ModlFieldType");
  run.output = &record;

  int outputType = 0;
  bool toText = false;
  bool fromText = false;
  std::string noDataText;
  if (!single) {
    const int probed = ProbeExpressionType(layer);
    // An existing column keeps its own type. The type menu counts only for a column that has to be
    // added.
    outputType = run.outputField >= 0 ? GDBGetFieldType(layer, run.outputField) : outputMenuType;
    // Replaces the type the probe left behind, because ResultCB picks the member to fill and the
    // range to check from it.
    if (run.fieldType) *run.fieldType = outputType;
    if (run.outputField < 0) {
      if (outputType == 0) {
        IMPError(-1, IMP_WARNING,
                 ACLookup("@InvalidExpressionType:Expression '%s' does not have a valid data type.\n").c_str(),
                 expression.c_str());
        return 1;
      }
      run.outputField = GDBAddField(layer, outputName.c_str(), outputType, nullptr);
      if (run.outputField < 0) {
        IMPError(-1, IMP_WARNING, ACLookup("@CannotCreateColumn:Cannot create column '%s'.\n").c_str(),
                 outputName.c_str());
        return 1;
      }
      run.created = true;
      if (outputType == GDB_FIELD_FLOAT || outputType == GDB_FIELD_DOUBLE)
        GDBSetFieldFormat(layer, run.outputField, "%12.6lf");
    }
    if (probed != outputType) {
      char text[1024];
      std::snprintf(text, sizeof text,
                    ACLookup("@ACOutputTypeWarning:Warning: Expression evaluates to %s but output field is %s.  Do "
                             "you want to proceed?")
                        .c_str(),
                    ACLookup(TypeName(probed)).c_str(), ACLookup(TypeName(outputType)).c_str());
      if (view && view->Ask(ACLookup("@OutputType:Output Type"), text, "@@Yes|@@No") != 1) {
        // Removes only a column added a moment ago, so that declining leaves the table with the
        // columns it had.
        if (run.created) GDBDeleteField(layer, outputName.c_str());
        return 1;
      }
    }
    toText = probed == GDB_FIELD_STRING && outputType != GDB_FIELD_STRING;
    fromText = outputType == GDB_FIELD_STRING && probed != GDB_FIELD_STRING;
    if (const char* nd = GDBGetFieldNoDataValue(layer, run.outputField)) noDataText = nd;
    if (!outputDescription.empty()) GDBSetFieldDesc(layer, run.outputField, outputDescription.c_str());
    scope.status.assign(static_cast<size_t>(std::max(GDBGetNumShapes(layer), 0)), 0);
    // Set only after the probe, so that NoData met while probing neither raises a script error nor
    // marks a record.
    run.status = &scope.status;
  }

  int errors = 0;
  running = 1;
  if (view) view->SetStopSensitive(true);
  // The records are written without an event each: the layer's listeners
  // hear of the new values once, after the loop. The former mode comes
  // back on every way out.
  struct BatchScope {
    GDBLayer_t* layer;
    int former;
    explicit BatchScope(GDBLayer_t* l) : layer(l), former(TYRNVectorLayerGetBatchMode(l)) {
      TYRNVectorLayerSetBatchMode(layer, 1);
    }
    ~BatchScope() { TYRNVectorLayerSetBatchMode(layer, former); }
  };
  // A single value writes nothing to the layer, so it leaves the batch mode alone.
  std::unique_ptr<BatchScope> batch(single ? nullptr : new BatchScope(layer));
  for (int id = GDBGetFirst(layer); id >= 0;) {
    if (!running) break;
    // The next id is fetched before the program and the event handlers run, so the step forward
    // does not depend on the current record afterwards.
    const int next = GDBGetNext(layer, id);
    if (run.shapeId) *run.shapeId = id;
    // Shape ids can exceed the number of shapes, so the table grows on demand. With 100 entries,
    // id 100 makes it 130, the larger of 101 and 130. run.status points at the vector itself and
    // stays valid when its storage moves.
    if (run.status && id >= static_cast<int>(scope.status.size()))
      scope.status.resize(std::max<size_t>(static_cast<size_t>(id) + 1, static_cast<size_t>(scope.status.size() * 1.3)),
                          0);
    record = GDBField{};
    run.skip = false;
    session.Run();
    if (!single && session.ErrorState() == 613 && run.status) scope.status[id] = kArithmetic;
    if (!single && !run.skip) {
      int& state = scope.status[id];
      GDBField value{};
      bool write = false;
      // Both states write the column's NoData text converted to its type, but only kArithmetic is
      // counted as an error further down. The session's error state is cleared so that it does not
      // carry over to the next record.
      if (state == kNoData || state == kArithmetic) {
        GDBSetFieldValueString(&value, outputType, noDataText.c_str());
        write = true;
        session.ClearErrorState();
      } else if (state == kWritten) {
        if (toText) {
          // The expression gave text, the field takes a number.
          const double x = record.s ? std::atof(record.s) : 0.0;
          // Text is cut to a whole number, not rounded: "3.9" gives 3 here, while the number 3.9
          // passed to Result gives 4. Text that does not start with a number gives 0.
          if (outputType == GDB_FIELD_INTEGER)
            value.i = record.s ? std::atoi(record.s) : 0;
          else if (outputType == GDB_FIELD_FLOAT)
            value.f = static_cast<float>(x);
          else
            value.d = x;
        } else if (fromText) {
          // A number for a text field: Result kept it as a double.
          char text[64];
          // This format keeps six significant digits, so 1234567 is stored as 1.23457e+06.
          std::snprintf(text, sizeof text, "%g", record.d);
          value.s = strdup(text);
        } else {
          value = record;
          // The copy of the record shares its text pointer. Duplicating the text gives value its
          // own block, as value.s and record.s are each freed below.
          if (outputType == GDB_FIELD_STRING) value.s = strdup(record.s ? record.s : "");
        }
        if (outputType == GDB_FIELD_STRING && !fromText) {
          const char* message = nullptr;
          // Text the layer refuses changes the state, so the record is not written and counts as
          // an error.
          if (!GDBValidateNewValue(layer, run.outputField, value.s ? value.s : "", &message, outputType))
            state = kBadText;
        }
        write = state == kWritten;
      }
      if (write) GDBSetFieldValue(layer, id, run.outputField, value);
      if (outputType == GDB_FIELD_STRING) std::free(value.s);
      if (state != kWritten && state != kNoData) ++errors;
    }
    // Frees the text only in the cases where the expression or the column is text. Numbers
    // formatted for a text column never went through record.s.
    if (toText || (outputType == GDB_FIELD_STRING && !fromText)) std::free(record.s);
    record = GDBField{};
    // Handling events between records is what lets a stop request reach running. The loop tests it
    // before the next record, and the values already written stay.
    Pump();
    if (single) break;
    id = next;
  }
  running = 0;
  // Brings the former batch mode back before the field event below is sent.
  batch.reset();
  if (view) view->SetStopSensitive(false);
  // The records were written without a word to the layer's listeners:
  // one field event now tells the tables showing it (a new column, new
  // values).
  if (!single && run.outputField >= 0) {
    auto* mapVector = dynamic_cast<TYRNMapVectorLayer*>(mapLayer);
    TYRNVectorLayer* data = mapVector ? mapVector->GetDataLayer() : nullptr;
    // Lives on the stack and is passed by address inside the change event, so it must outlast the
    // SendEvent call.
    const JVLYRShapeFieldModifiedEvent fieldEvent(layer, -1, run.outputField);
    if (data)
      data->SendEvent(new JVectorChangeEvent(layer, -1, nullptr, &fieldEvent));
    else if (mapVector)
      mapVector->SendEvent(new JVLYRShapeFieldModifiedEvent(layer, -1, run.outputField));
    // A field made by this calculation is written out with the layer.
    if (run.created && data) data->Commit();
  }

  if (errors > 0) {
    char head[256];
    std::snprintf(head, sizeof head,
                  ACLookup("@ComputeErrors:There were %d records with computation errors.  Shapes:\n").c_str(), errors);
    errorReport = head;
    int listed = 0;
    // Looks at shape ids 0 to 49 only, so the list can be shorter than the count in the heading. A
    // line break follows each 30 listed ids.
    for (int id = 0; id < 50 && id < static_cast<int>(scope.status.size()); ++id) {
      if (scope.status[id] == kWritten) continue;
      if (listed > 0 && listed % 30 == 0) errorReport += "\n        ";
      errorReport += " " + std::to_string(id);
      ++listed;
    }
    // Clears the earlier messages before the report is posted, so the order of these two calls
    // matters.
    if (TYRNMessageCentre* centre = GetMessageCentre()) centre->ClearMessages();
    PostMessageText(errorReport.c_str());
    if (TYRNAction* action = FindAction("OpenMessageCentre")) FreeValueNode(action->Invoke(nullptr, 0, nullptr));
  }
  return 1;
}
