// A module's construction, parameters, file parameters, progress, log and
// configuration changes, its georeferencing from a layer, and its copy and
// model-file form. Its ports and drawn layout live in their own files.
#include "model/m_module.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/imptime.h"
#include "base/low/paths.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "base/xom/parsetree.h"
#include "model/m_event.h"
#include "model/m_keys.h"
#include "model/m_parameter.h"
#include "model/m_portarea.h"
#include "model/m_staticmodule.h"
#include "model/m_staticparam.h"

namespace {

// The position gives the mode number less one: Initialize stores m + 1 and Serialize indexes with
// mode - 1, so mode 2 is BILINEAR in both directions.
const char* const kResampleNames[] = {"NEAREST", "BILINEAR", "CUBIC"};

// The parameters that name a field of the layer a module works on.
std::vector<std::string> FieldParameterNames() {
  // The result is sixteen names, numeric ones first. Callers look each one up and skip those the
  // module does not have, so a name listed here need not exist.
  std::vector<std::string> names;
  for (int i = 1; i <= 6; ++i) names.push_back("NumericFieldName" + std::to_string(i));
  for (int i = 1; i <= 10; ++i) names.push_back("FieldName" + std::to_string(i));
  return names;
}

// UpdateGeoParameters falls back on this when the definition gives Projection an empty value.
const char kDefaultProjection[] = "4|0|METRE           |0|1|10000|-1|Not required|10000|10000";
// The longest list of field names a parameter takes, without its end.
const size_t kMaxFieldList = 1023;

void SendLogEvent(MModule* module) { module->SendEvent(new MModuleLogEvent(module)); }

void AddInteger(PTNSubTree* tree, const char* key, int value) { tree->AddChild(new PTNInteger(key, value)); }

void AddBool(PTNSubTree* tree, const char* key, int value) { tree->AddChild(new PTNBool(key, value)); }

// The row is the look and the column the side, the same two indexes as attach_. Serialize writes
// these keys and AttachKey searches them, so moving a string would send values from existing model
// files to another slot.
const char* const kAttachKeys[2][4] = {
    {"InputAttach", "OutputAttach", "SecInputAttach", "SecOutputAttach"},
    {"CompInputAttach", "CompOutputAttach", "CompSecInputAttach", "CompSecOutputAttach"}};
// The index is the same as in areas_, which lets Serialize and Initialize go from key to area and
// back without a second table.
const char* const kAreaKeys[4] = {"InputPortArea", "OutputPortArea", "SecInputPortArea", "SecOutputPortArea"};

// On a miss look and side stay as they were, so they may be read only after a true result.
bool AttachKey(const char* key, int* look, int* side) {
  for (int l = 0; l < 2; ++l)
    for (int a = 0; a < 4; ++a)
      if (IMPSameName(key, kAttachKeys[l][a])) {
        *look = l;
        *side = a;
        return true;
      }
  return false;
}

// The result indexes areas_ directly; -1 means the key names no area and must be tested for first.
int AreaKey(const char* key) {
  for (int a = 0; a < 4; ++a)
    if (IMPSameName(key, kAreaKeys[a])) return a;
  return -1;
}

}  // namespace

// WatchParameters comes after MakeParameters because it registers on the parameters that exist by
// then. The closing ConfigChange runs the definition's function once on the finished module, with
// the module itself as the thing changed. Without a definition the module keeps its port areas but
// gets no ports or parameters.
MModule::MModule(int moduleId, MStaticModule* definition, MModel* model)
    : model_(model),
      definition_(definition),
      shortName_(definition ? definition->GetShortName() : ""),
      longName_(definition ? definition->GetLongName() : ""),
      moduleId_(moduleId) {
  DebugOver(0, "<MModule::MModule %d>\n", moduleId);
  MakePortAreas();
  if (!definition_) return;
  if (definition_->IsMegaModule())
    MakeInnerModules();
  else
    checkingScripts_ = definition_->IsCheckingScripts();
  MakePorts();
  UpdateLayout();
  MakeParameters(true);
  WatchParameters();
  ConfigChange(this);
}

// Builds the module from its model-file subtree. Because of the hold, the ConfigChange at the end
// does not call the definition's function; it only marks a change as pending until the batch is
// released.
MModule::MModule(MModel* model, const PTNSubTree* subtree, MModule* parent)
    : model_(model),
      definition_(nullptr),
      parent_(parent),
      shortName_("MISSINGFILENAME"),
      longName_("MISSINGLONGFILENAME"),
      moduleId_(-1) {
  // The model ends this batch once all its modules are read.
  HoldConfigChanges();
  // The areas have to exist before Initialize, which fills in areas_ entries and passes over null
  // ones.
  MakePortAreas();
  Initialize(subtree);
  // Initialize leaves definition_ null when the name is absent or unknown. The loop that reads
  // SubModules tests for exactly this and deletes such a module.
  if (!definition_) return;
  checkingScripts_ = definition_->IsCheckingScripts();
  // An inner module stops here, without a layout, callbacks or a configuration change of its own.
  if (parent_) return;
  // Initialize only stores the index, since Serialize writes SubModuleIndex ahead of SubModules.
  // The pointer can be resolved now that inner_ is filled.
  SetCurrentIndex(currentIndex_);
  UpdateLayout();
  WatchParameters();
  ConfigChange(this);
}

// The hold turns a change reported during teardown into a pending mark instead of a call into the
// definition. Callbacks are removed while the parameters still exist, because RemoveCallback is
// called on each of them.
MModule::~MModule() {
  DebugOver(0, "<MModule::~MModule>\n");
  HoldConfigChanges();
  UnwatchParameters();
  inputParameters_.DestroyContents();
  outputParameters_.DestroyContents();
  inner_.DestroyContents();
  for (MPortArea*& area : areas_) {
    delete area;
    area = nullptr;
  }
}

// Checks this module's own two lists, not those of its inner modules; the outputs are looked at
// only once the inputs pass.
int MModule::Validate() const {
  DebugOver(0, "<MModule::Validate>\n");
  return inputParameters_.Validate() && outputParameters_.Validate();
}

// Makes one inner module for each name the definition lists and selects the first. A name without
// a definition is skipped and leaves no gap: with "A|B|C" and B unknown, inner_ holds A and C, and
// index 1 is C.
void MModule::MakeInnerModules() {
  const char* names = definition_->GetSubModuleNames();
  if (!names) return;
  for (const std::string& name : MSplitFields(names, '|')) {
    MStaticModule* inner = MStaticModule::GetNamedStaticModule(name.c_str());
    if (!inner) {
      DebugOver(0, "<MModule[%s]::MModule - inner module %s not found>\n", shortName_.c_str(), name.c_str());
      continue;
    }
    // Inner modules start with id 0 and no model; SetModel hands the model down later. The parent
    // is set after the constructor, which therefore runs to its end as for a module standing
    // alone.
    auto* module = new MModule(0, inner, nullptr);
    module->parent_ = this;
    inner_.Add(module);
  }
  SetCurrentIndex(0);
}

// An index out of range, including 0 on an empty list, clears current_ but is still stored, and
// Serialize writes it as it stands.
void MModule::SetCurrentIndex(int index) {
  currentIndex_ = index;
  current_ = index >= 0 && index < inner_.GetCount() ? static_cast<MModule*>(inner_[index]) : nullptr;
}

// Creates the parameters in the order of the definition's lists, an order Copy depends on when it
// pairs parameters by position. Loading passes false because the values then come from the file.
void MModule::MakeParameters(bool withDependencies) {
  const XOMArray& inputs = definition_->GetInputParameters();
  for (int i = 0; i < inputs.GetCount(); ++i)
    inputParameters_.Add(new MParameter(this, static_cast<MStaticParameter*>(inputs[i])));
  // This is a second pass so that all input parameters exist before one of them looks for those it
  // depends on. Within it, watching is set up before the first update is taken.
  if (withDependencies)
    for (int i = 0; i < inputParameters_.GetCount(); ++i) {
      auto* parameter = static_cast<MParameter*>(inputParameters_[i]);
      parameter->WatchDependantParams();
      parameter->WatchDependantPorts();
      parameter->UpdateFromDependantParams();
      parameter->UpdateFromDependantPorts();
    }
  const XOMArray& outputs = definition_->GetOutputParameters();
  for (int i = 0; i < outputs.GetCount(); ++i)
    outputParameters_.Add(new MParameter(this, static_cast<MStaticParameter*>(outputs[i])));
}

// Goes down through inner_ recursively, since MakeInnerModules and Copy create inner modules with
// a null model.
void MModule::SetModel(MModel* model) {
  model_ = model;
  for (int i = 0; i < inner_.GetCount(); ++i) static_cast<MModule*>(inner_[i])->SetModel(model);
}

// Searches the current module, inputs before outputs, so an input hides an output of the same
// name. Returns null when neither list has it, which callers must test.
MParameter* MModule::GetNamedParameter(const char* name) const {
  const MModule* module = GetCurrentModule();
  for (const XOMArray* list : {&module->inputParameters_, &module->outputParameters_})
    for (int i = 0; i < list->GetCount(); ++i) {
      auto* parameter = static_cast<MParameter*>((*list)[i]);
      if (IMPSameName(parameter->GetDefinition()->GetName(), name)) return parameter;
    }
  return nullptr;
}

// The same search order as GetNamedParameter, but compared with the name the parameter is exported
// under.
MParameter* MModule::GetNamedExportedParameter(const char* name) const {
  const MModule* module = GetCurrentModule();
  for (const XOMArray* list : {&module->inputParameters_, &module->outputParameters_})
    for (int i = 0; i < list->GetCount(); ++i) {
      auto* parameter = static_cast<MParameter*>((*list)[i]);
      if (IMPSameName(parameter->GetExportedName(), name)) return parameter;
    }
  return nullptr;
}

// An index below zero or past the end gives null instead of reading outside the list;
// GetOutputParameter keeps the same rule.
MParameter* MModule::GetInputParameter(int index) const {
  const XOMArray& list = GetCurrentModule()->inputParameters_;
  return index >= 0 && index < list.GetCount() ? static_cast<MParameter*>(list[index]) : nullptr;
}

MParameter* MModule::GetOutputParameter(int index) const {
  const XOMArray& list = GetCurrentModule()->outputParameters_;
  return index >= 0 && index < list.GetCount() ? static_cast<MParameter*>(list[index]) : nullptr;
}

// Kind 0 counts inputs and kind 1 outputs of the current module; another kind counts as 0.
int MModule::GetParameterCount(int kind) const {
  const MModule* module = GetCurrentModule();
  return kind == 0 ? module->inputParameters_.GetCount() : kind == 1 ? module->outputParameters_.GetCount() : 0;
}

// Unlike GetParameterCount this gives the module's own lists, not those of the current module, so
// the two can disagree on a mega module. The pointer is to the member itself, and changes made
// through it change the module.
XOMArray* MModule::GetParameterList(int kind) {
  return kind == 0 ? &inputParameters_ : kind == 1 ? &outputParameters_ : nullptr;
}

int MModule::GetParameterGroupCount() const {
  MStaticModule* definition = GetCurrentModule()->definition_;
  return definition ? definition->GetParameterGroupCount() : 0;
}

const char* MModule::GetParameterGroupName(int n) const {
  MStaticModule* definition = GetCurrentModule()->definition_;
  return definition ? definition->GetParameterGroupName(n) : nullptr;
}

const char* MModule::GetConfigChangeArgs() const { return definition_ ? definition_->GetConfigChangeArgs() : ""; }
const char* MModule::GetComment() const { return definition_ ? definition_->GetComment() : ""; }
const char* MModule::GetHelpFile() const { return definition_ ? definition_->GetHelpFile() : ""; }
const char* MModule::GetIconFileName() const { return definition_ ? definition_->GetIconFileName() : ""; }
int MModule::IsMegaModule() const { return definition_ && definition_->IsMegaModule(); }

// ---- files named by parameters ----

XOMArray* MModule::CollectFileParameters(int controlType, XOMArray& into) {
  // The array is refilled on each call and holds pointers to parameters that inputParameters_
  // owns. Callers pass readFiles_, writeFiles_ or appendFiles_, so a list obtained earlier for the
  // same kind changes with the next call.
  into.Empty();
  const XOMArray& inputs = GetCurrentModule()->inputParameters_;
  for (int i = 0; i < inputs.GetCount(); ++i) {
    auto* parameter = static_cast<MParameter*>(inputs[i]);
    if (parameter->GetDefinition()->GetControlType() == controlType) into.Add(parameter);
  }
  return &into;
}

StringList MModule::FileNames(int controlType, XOMArray& into) {
  // Starting from null means that a module without matching parameters returns a null list.
  StringList names = nullptr;
  XOMArray* list = CollectFileParameters(controlType, into);
  for (int i = 0; i < list->GetCount(); ++i)
    names = AddStringToList(names, static_cast<MParameter*>((*list)[i])->GetValue());
  return names;
}

XOMArray* MModule::GetReadFileParameters() { return CollectFileParameters(kMFileSelectorRead, readFiles_); }
XOMArray* MModule::GetWriteFileParameters() { return CollectFileParameters(kMFileSelectorWrite, writeFiles_); }
XOMArray* MModule::GetAppendFileParameters() { return CollectFileParameters(kMFileSelectorAppend, appendFiles_); }
StringList MModule::GetReadFileNames() { return FileNames(kMFileSelectorRead, readFiles_); }
StringList MModule::GetWriteFileNames() { return FileNames(kMFileSelectorWrite, writeFiles_); }
StringList MModule::GetAppendFileNames() { return FileNames(kMFileSelectorAppend, appendFiles_); }
// The Has functions refill the member array as a side effect, which is why they are not const.
int MModule::HasReadFileParameter() { return !GetReadFileParameters()->IsEmpty(); }
int MModule::HasWriteFileParameter() { return !GetWriteFileParameters()->IsEmpty(); }
int MModule::HasAppendFileParameter() { return !GetAppendFileParameters()->IsEmpty(); }

// Gives null for a null path or when no glob can be made from it. GlobPtr holds the glob only for
// the length of this call.
char* MModule::GetFileNamePart(const char* path) {
  if (!path) return nullptr;
  GlobPtr glob(IMPFile2Glob(path, 0));
  return glob ? IMPGetFilename(glob.get(), 0) : nullptr;
}

// Lists the names as the definition gives them, including those whose lookup fails, so the count
// may be higher than the number of modules in inner_.
StringList MModule::GetSubModuleNames() const {
  const char* names = definition_ ? definition_->GetSubModuleNames() : nullptr;
  StringList list = nullptr;
  if (!names) return list;
  for (const std::string& name : MSplitFields(names, '|')) {
    // Looking the definition up makes sure the library is loaded.
    MStaticModule::GetNamedStaticModule(name.c_str());
    list = AddStringToList(list, name.c_str());
  }
  return list;
}

// HeapList holds the list made for counting and lets go of it on return.
int MModule::GetSubModuleCount() const {
  HeapList names(GetSubModuleNames());
  return CountStringList(names.get());
}

// ---- progress ----

void MModule::SetProgressFunction(IMPProgressFunc function, void* client, int scale) {
  // Replacing a null function here lets SetProgress call progress_ without a test.
  progress_ = function ? function : IMPDummyProgress;
  progressClient_ = client;
  progressScale_ = scale;
  // Starting at -1 makes a first report of step 0 count as a change and send an event.
  lastStep_ = -1;
  lastFraction_ = 0;
}

// The client must be an MModule or null. With null the answer is 1, which means carry on, since
// SetProgress treats 0 as a request to stop.
int MModule::ProgressForwarder(double fraction, const char* message, void* client) {
  return client ? static_cast<MModule*>(client)->SetProgress(fraction, message) : 1;
}

int MModuleProgressCallback(double fraction, const char* message, void* client) {
  return MModule::GetProgressFunction()(fraction, message, client);
}

IMPProgressFunc MModule::GetProgressFunction() { return ProgressForwarder; }

// Reports progress to the outside function and returns 0 once the run is to stop. A null message
// is replaced by the module's short name.
int MModule::SetProgress(double fraction, const char* message) {
  if (!message) message = shortName_.c_str();
  // The 0.001 makes up for rounding in the product: with scale 100 and fraction 0.29 the product
  // falls just below 29, and the cast alone would give 28.
  int step = static_cast<int>(progressScale_ * fraction + 0.001);
  // An event goes out only when the whole step changes, so at scale 100 a move from 0.290 to 0.291
  // sends none. A lower step also counts, which lets progress start again from the beginning, but
  // a negative one does not.
  if (step > lastStep_ || (step < lastStep_ && step >= 0)) {
    lastStep_ = step;
    lastFraction_ = fraction;
    SendEvent(new MExecutionChangeEvent(this));
  }
  int result = progress_(fraction, message, progressClient_);
  // The stop is remembered in abort_, so while it is set later calls return 0 even if the progress
  // function answers with something else.
  if (!result) abort_ = 1;
  return abort_ ? 0 : result;
}

// ---- log ----

void MModule::AppendToLog(const std::string& text) {
  log_ += text;
  SendLogEvent(this);
}

void MModule::WriteToLog(const char* text, int noError) {
  DebugOver(2, "<MModule[%s]::WriteToLog(%s)>\n", shortName_.c_str(), text ? text : "");
  if (!text) return;
  // Zero in noError means the text reports an error. Null text has already returned, so it leaves
  // the flag alone.
  if (!noError) errorReported_ = 1;
  AppendToLog(text);
}

void MModule::ReportIMPError(int number, const char* text, void* context) {
  (void)context;
  // The flag is set before the text is tested, so an error without a message still counts as one.
  errorReported_ = 1;
  if (!text) return;
  char line[256];
  // snprintf keeps the line within 255 characters, cutting off the end of a longer message.
  std::snprintf(line, sizeof line, "%s Module | %d IMP Error | %s\n", shortName_.c_str(), number, text);
  AppendToLog(line);
}

// Marks an error even when there is no path or the file cannot be opened. In the second case the
// appended text is empty, but the log event is still sent.
void MModule::AppendFileToLog(const char* path) {
  errorReported_ = 1;
  if (!path) return;
  std::string text;
  // The existence check comes first, and both calls run inside IMPWithoutFatal so that a missing
  // log file ends as a null handle here.
  FILE* file = IMPWithoutFatal([&] { return DKCheck(path) ? DKOpen(path, 4, "r") : nullptr; });
  if (file) {
    // Each line is put after a newline, so the file starts on a fresh line of the log: lines "a"
    // and "b" are added as "\na\nb".
    DKCloser closer(file);
    while (const char* line = DKReadLine(file)) text += std::string("\n") + line;
  }
  AppendToLog(text);
}

// The text goes to the file and not to the log, yet counts as a reported error even if the path is
// null or the file will not open.
void MModule::WriteTextToFile(const char* text, const char* path) {
  if (!text) return;
  errorReported_ = 1;
  if (!path) return;
  FILE* file = IMPWithoutFatal([&] { return DKOpen(path, 4, "w"); });
  if (!file) return;
  DKCloser closer(file);
  std::fputs(text, file);
  std::fputc('\n', file);
}

// Clearing the text also clears the error flag, so the next run starts without an old error.
void MModule::ClearLog() {
  log_.clear();
  errorReported_ = 0;
  SendLogEvent(this);
}

void MModule::LogExecutionTime() {
  char date[64] = "", time[64] = "";
  IMPTime(date, 7);
  IMPTime(time, 5);
  AppendToLog(std::string("\n\n") + "Time of execution" + " : " + date + "  " + time + "\n");
}

// ---- configuration changes ----

void MModule::ReleaseConfigChanges() {
  // The guard keeps an extra release from taking the count below zero. When the last hold ends,
  // all changes made meanwhile become one call: two holds, three changes and two releases run the
  // function once, with the module as the thing changed because the single sources were not kept.
  if (configBatch_ > 0) --configBatch_;
  if (configBatch_ == 0 && configPending_) ConfigChange(this);
}

void MModule::ConfigChange(void* changed) {
  if (configBatch_ > 0) {
    configPending_ = 1;
    return;
  }
  configPending_ = 0;
  if (!definition_) return;
  // Changes the function itself makes wait in this batch instead of
  // calling it again from inside.
  HoldConfigChanges();
  definition_->ConfigChange(this, changed);
  // The count is lowered directly because ReleaseConfigChanges would find the function's own
  // changes pending and call it again, possibly without end. Those changes are dropped by clearing
  // the mark afterwards.
  --configBatch_;
  configPending_ = 0;
}

// The target is the module that WatchParameters registered. The event's source is passed on as the
// changed object, so the definition's function can tell it from a change of the whole module.
void MModule::ParameterChangedCB(XOMEvent* event) {
  static_cast<MModule*>(event->GetTarget())->ConfigChange(event->GetSource());
}

// Pipe events are watched on the module itself and value changes on each parameter; both end up in
// ConfigChange.
void MModule::WatchParameters() {
  for (XOMArray* list : {&inputParameters_, &outputParameters_})
    for (int i = 0; i < list->GetCount(); ++i)
      static_cast<MParameter*>((*list)[i])
          ->AddCallback(MValueChangedEvent::Code, ParameterChangedCB, EvImmediate, this, nullptr);
  for (int code : {int(MPipeAttachedEvent::Code), int(MPipeDetachedEvent::Code), int(MPipeChangedEvent::Code)})
    AddCallback(code, ParameterChangedCB, EvImmediate, this, nullptr);
}

// Undoes WatchParameters; the single call with -1 stands in for the three pipe event codes
// registered there.
void MModule::UnwatchParameters() {
  for (XOMArray* list : {&inputParameters_, &outputParameters_})
    for (int i = 0; i < list->GetCount(); ++i)
      static_cast<MParameter*>((*list)[i])
          ->RemoveCallback(MValueChangedEvent::Code, ParameterChangedCB, EvAny, this, nullptr);
  RemoveCallback(-1, ParameterChangedCB, EvAny, this, nullptr);
}

// Puts the projection and field parameters back to their definitions' defaults, undoing what
// FillParametersFromLayer took from a layer. Parameters the module does not have are passed over.
void MModule::UpdateGeoParameters() {
  if (MParameter* projection = GetNamedParameter("Projection")) {
    const char* value = projection->GetDefinition()->GetValue();
    projection->SetValue("");
    projection->SetValue(*value ? value : kDefaultProjection);
  }
  for (const std::string& name : FieldParameterNames()) {
    MParameter* parameter = GetNamedParameter(name.c_str());
    if (!parameter) continue;
    parameter->SetValue("");
    parameter->SetValue(parameter->GetDefinition()->GetValue());
    // Drops the field names that came from a layer before the parameter restores its own list.
    parameter->SetValueList("");
    parameter->ResetValueList();
  }
}

// A null file forgets the master layer by setting both numbers to -1, but leaves the parameter
// values as they are.
void MModule::SetMasterLayer(FILE* fp, int layerType, int layer) {
  masterLayer_ = fp ? layer : -1;
  masterLayerType_ = fp ? layerType : -1;
  if (fp) FillParametersFromLayer(fp, layerType, layer);
}

// Kinds outside the test change nothing. Kind 150 sets the projection alone, kind 2 also takes
// field names from the layer joined to the raster, and the vector kinds take them from the layer
// itself.
void MModule::FillParametersFromLayer(FILE* fp, int kind, int layer) {
  bool vector = kind == 116 || kind == 65652 || kind == 131188 || kind == 262260 || kind == 524404;
  if (kind != 2 && kind != 150 && !vector) return;
  if (MParameter* projection = GetNamedParameter("Projection")) {
    ProjInfo_t georef;
    // Gives the structure defined contents before GDBProjectionIO fills in what the file has.
    InitProjInfo(&georef, 0);
    GDBProjectionIO(fp, 0, &georef);
    projection->SetValue(FormatGeoEditValue(&georef, GDBChanXSize(fp), GDBChanYSize(fp)).c_str());
  }
  const GDBLayer_t* attributes = nullptr;
  if (kind == 2)
    attributes = GDBRasterGetJoinLayer(fp, layer, nullptr);
  else if (vector)
    attributes = GDBGetLayer(fp, layer);
  if (attributes) FillFieldParameters(attributes);
}

// Offers the layer's fields as choices in each field parameter. The list begins with "(z-coord)"
// and is joined by bars, so fields ID and AREA give "(z-coord)|ID|AREA". Counted integer fields
// are left out.
void MModule::FillFieldParameters(const GDBLayer_t* attributes) {
  for (const std::string& name : FieldParameterNames()) {
    MParameter* parameter = GetNamedParameter(name.c_str());
    if (!parameter) continue;
    bool numericOnly = name == "NumericFieldName1";
    std::string list = "(z-coord)";
    for (int i = 0; i < GDBGetNumFields(attributes); ++i) {
      int type = GDBGetFieldType(attributes, i);
      if (type == GDB_FIELD_COUNTED_INT || (numericOnly && type == GDB_FIELD_STRING)) continue;
      // The bar belongs to the entry and counts towards the limit: at 1020 characters "|AB" still
      // fits and makes 1023, while "|ABC" ends the list, including shorter names that follow.
      std::string entry = std::string("|") + GDBGetFieldName(attributes, i);
      // A list that would grow too long ends with the last whole name.
      if (list.size() + entry.size() > kMaxFieldList) break;
      list += entry;
    }
    // A field chosen for an earlier layer may not exist in this one, so the value is emptied
    // before the new choices are set.
    parameter->SetValue("");
    parameter->SetValueList(list.c_str());
  }
}

// Works out the raster that covers a vector layer at the pixel sizes the user gave. On 1 the size
// and georeferencing are filled in; on 0 the reason is in the log, the error flag is set, and
// pixels and lines are untouched.
int MModule::GeorefFromLayerExtents(GDBLayer_t* layer, ProjInfo_t* georef, int* pixels, int* lines) {
  InitProjInfo(georef, 0);
  if (layer) GDBGetProjectionInfo(layer, georef);
  // Units that begin with PIXEL, in upper or lower case, need neither extents nor pixel sizes and
  // get a fixed 512 by 512 raster.
  if (strncasecmp(georef->grid_units, "PIXEL", 5) == 0) {
    *pixels = *lines = 512;
    return 1;
  }
  GDBVertex low{}, high{};
  if (!layer || !GDBGetExtents(layer, &low, &high)) {
    WriteToLog("The vector layer has no extents to make a raster of.\n", 0);
    return 0;
  }
  MParameter* xParameter = GetNamedParameter("XPixSize");
  MParameter* yParameter = GetNamedParameter("YPixSize");
  // A module without the parameter gets 0, which the test below turns down with the same message
  // as a size typed wrong.
  double xSize = xParameter ? xParameter->GetDoubleValue() : 0;
  double ySize = yParameter ? yParameter->GetDoubleValue() : 0;
  // Written as !(size > 0) so that NaN fails too, since its comparisons are false; isfinite then
  // removes infinity.
  if (!(xSize > 0) || !(ySize > 0) || !std::isfinite(xSize) || !std::isfinite(ySize)) {
    WriteToLog("The pixel sizes XPixSize and YPixSize must be positive numbers.\n", 0);
    return 0;
  }
  // Sizes in metres on a geographic layer become degrees: a degree of
  // latitude is 111 km, one of longitude shrinks with the cosine.
  const double kDegreesPerMetre = 9.00900900900901e-6;
  // The cosine is taken at the middle latitude of the extents. At 60 degrees north, 1000 metres
  // become about 0.00901 degrees in y and half that, 0.0045, in x.
  if (DecodeGeosys(georef->geosys, nullptr) == 3) {
    const double kPi = 3.14159265358979323846;
    ySize *= kDegreesPerMetre;
    xSize = xSize * std::fabs(std::cos((low.y + high.y) / 2 * kPi / 180)) * kDegreesPerMetre;
  }
  // The extra one gives the far edge a pixel: 1000 units at 30 give floor(33.3) + 1 = 34 columns,
  // and a single point gives 1. The counts stay doubles until the limits are checked, because
  // casting a value beyond int is undefined; the negated test also turns down NaN.
  double columns = std::floor((high.x - low.x) / xSize) + 1;
  double rows = std::floor((high.y - low.y) / ySize) + 1;
  // A raster the native file cannot hold, or one of more than a tera-pixel,
  // comes from a pixel size typed wrong, not from a wish for it.
  if (!(columns >= 1 && rows >= 1 && columns <= 2147483647.0 && rows <= 2147483647.0 &&
        columns * rows <= 1099511627776.0)) {
    WriteToLog("The pixel sizes give a raster too large to make.\n", 0);
    return 0;
  }
  *pixels = static_cast<int>(columns);
  *lines = static_cast<int>(rows);
  // The origin is the upper left corner, lowest x and highest y, and the y size is negative
  // because lines run downwards from there.
  georef->ul_x = low.x;
  georef->ul_y = high.y;
  georef->pixel_x = xSize;
  georef->pixel_y = -ySize;
  return 1;
}

// ---- copying and the model file ----

void MModule::Copy(MModule* target, const MModule* source) {
  // Copies settings, inner modules and input parameters. The target keeps its own id, position and
  // attachments, and output parameters are not copied.
  DebugOver(0, "<MModule::Copy %d>\n", source->moduleId_);
  target->resampleMode_ = source->resampleMode_;
  target->compact_ = source->compact_;
  target->iconVisible_ = source->iconVisible_;
  target->iconRegistered_ = source->iconRegistered_;
  target->portPages_ = source->portPages_;
  // Cleared before the inner modules are destroyed, so that it does not point at a deleted one.
  target->current_ = nullptr;
  target->HoldConfigChanges();
  if (source->IsMegaModule()) {
    target->inner_.DestroyContents();
    // The inner modules are made anew from the source's definitions, which keeps their order and
    // number the same, and each is filled by a recursive Copy. They have no model until SetModel
    // is called on the target.
    for (int i = 0; i < source->inner_.GetCount(); ++i) {
      auto* from = static_cast<MModule*>(source->inner_[i]);
      auto* copy = new MModule(0, from->definition_, nullptr);
      copy->parent_ = target;
      Copy(copy, from);
      target->inner_.Add(copy);
    }
    // The target begins at its first inner module, whichever one the source had selected.
    target->SetCurrentIndex(0);
  }
  // Parameters are paired by position, and the smaller count keeps the loop inside both lists if
  // their lengths differ.
  int count = std::min(target->inputParameters_.GetCount(), source->inputParameters_.GetCount());
  for (int i = 0; i < count; ++i)
    MParameter::Copy(static_cast<MParameter*>(target->inputParameters_[i]),
                     static_cast<MParameter*>(source->inputParameters_[i]));
  if (target->parent_) {
    // Inner modules change with their mega module, which asks for the
    // change itself.
    target->configPending_ = 0;
    target->ReleaseConfigChanges();
    return;
  }
  target->WatchParameters();
  // Still inside the hold, this only marks the change; the release on the next line then makes one
  // call covering everything copied, provided no outer hold is open.
  target->ConfigChange(target);
  target->ReleaseConfigChanges();
}

void MModule::Initialize(const PTNSubTree* subtree) {
  DebugOver(0, "<MModule::Initialize>\n");
  // These placeholders are what the warning shows when the subtree has no name node.
  shortName_ = "MISSINGMODULENAMESTRING";
  longName_ = "MISSINGMODULELONGNAMESTRING";
  const XOMArray& children = subtree->GetChildren();
  // The name decides the definition that the other keys fill in, so it is
  // taken first wherever the file puts it.
  const XOMParseTreeNode* nameNode = subtree->GetChild("Name", "PTNString");
  if (!nameNode) {
    IMPError(-1, IMP_WARNING, "Module `%s' or `%s' cannot be found\n", shortName_.c_str(), longName_.c_str());
    shortName_.clear();
    longName_.clear();
    return;
  }
  // "SHORT|Long" sets both names; a name that does not split into exactly two parts leaves the
  // long name at its placeholder.
  std::vector<std::string> parts = MSplitFields(static_cast<const PTNString*>(nameNode)->GetValue(), '|');
  shortName_ = parts[0];
  if (parts.size() == 2) longName_ = parts[1];
  definition_ = MStaticModule::GetNamedStaticModule(shortName_.c_str());
  // The stored text may be a long name, so that lookup is tried second. Serialize writes the
  // definition's short name, so a model found this way is saved with the short one.
  bool byLongName = false;
  if (!definition_) {
    definition_ = MStaticModule::GetLongNamedStaticModule(shortName_.c_str());
    byLongName = definition_ != nullptr;
  }
  if (!definition_) {
    IMPError(-1, IMP_WARNING, "Module `%s' or `%s' cannot be found\n", shortName_.c_str(), longName_.c_str());
    shortName_.clear();
    longName_.clear();
    return;
  }
  // The text matched a long name, so it must not stay behind as the short name.
  if (byLongName) {
    shortName_.clear();
    longName_.clear();
  }
  // Ports and parameters are made before the keys are read, because the area and parameter entries
  // fill in objects that already exist.
  MakePorts();
  MakeParameters(false);
  int look = 0, side = 0;
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* node = static_cast<const XOMParseTreeNode*>(children[i]);
    const char* key = node->GetName();
    DebugOver(0, "<MModule::Initialize:GetName %s>\n", key);
    if (node == nameNode) continue;
    // Each key is accepted only with its expected node type. A known key of another type falls
    // through to the unknown token branch and leaves its field unchanged.
    bool isText = MIsLeaf(node, "PTNString"), isBool = MIsLeaf(node, "PTNBool");
    bool isInt = MIsLeaf(node, "PTNInteger"), isTree = MIsLeaf(node, "PTNSubTree");
    int number = isInt    ? static_cast<const PTNInteger*>(node)->GetValue()
                 : isBool ? static_cast<const PTNBool*>(node)->GetValue()
                          : 0;
    const auto* tree = isTree ? static_cast<const PTNSubTree*>(node) : nullptr;
    if (isBool && IMPSameName(key, "IsCompactLook")) {
      compact_ = number;
    } else if (isText && IMPSameName(key, "ResampleMode")) {
      // A mode that matches none of the three names leaves resampleMode_ as it was.
      const char* mode = static_cast<const PTNString*>(node)->GetValue();
      for (int m = 0; m < 3; ++m)
        if (IMPSameName(mode, kResampleNames[m])) resampleMode_ = m + 1;
    } else if (isBool && IMPSameName(key, "IsIconVisible")) {
      iconVisible_ = number;
    } else if (isInt && IMPSameName(key, "SubModuleIndex")) {
      // Stored only; the SubModules entry may not have been read yet, so the constructor turns it
      // into a pointer afterwards.
      currentIndex_ = number;
    } else if (isInt && IMPSameName(key, "XLocation")) {
      position_.x = number;
    } else if (isInt && IMPSameName(key, "YLocation")) {
      position_.y = number;
    } else if (isInt && IMPSameName(key, "ModuleId")) {
      moduleId_ = number;
    } else if (isText && AttachKey(key, &look, &side)) {
      attach_[look][side] = ConvertStringToAttachment(static_cast<const PTNString*>(node)->GetValue());
    } else if (isTree && AreaKey(key) >= 0) {
      // Serialize wraps the area's own tree in one under the area key, so the contents are the
      // first child here.
      const XOMArray& inner = tree->GetChildren();
      auto* first = inner.GetCount() ? static_cast<const XOMParseTreeNode*>(inner[0]) : nullptr;
      if (first && MIsLeaf(first, "PTNSubTree") && areas_[AreaKey(key)])
        areas_[AreaKey(key)]->Initialize(static_cast<const PTNSubTree*>(first));
    } else if (isInt && (IMPSameName(key, "CenterAreaXOff") || IMPSameName(key, "CenterAreaYOff") ||
                         IMPSameName(key, "CenterAreaXSize") || IMPSameName(key, "CenterAreaYSize"))) {
      // A comment's body follows from its text when it is laid out.
    } else if (isTree && IMPSameName(key, "SubModules")) {
      const XOMArray& inner = tree->GetChildren();
      for (int k = 0; k < inner.GetCount(); ++k) {
        auto* child = static_cast<const XOMParseTreeNode*>(inner[k]);
        if (!MIsLeaf(child, "PTNSubTree")) continue;
        // The constructor reads the child by calling Initialize in turn, and this module as parent
        // makes it stop early. A child without a definition is deleted, so the ones after it move
        // up one index.
        auto* module = new MModule(model_, static_cast<const PTNSubTree*>(child), this);
        if (module->definition_)
          inner_.Add(module);
        else
          delete module;
      }
    } else if (isTree && (IMPSameName(key, "InputParameters") || IMPSameName(key, "OutputParameters"))) {
      const XOMArray& list = tree->GetChildren();
      for (int k = 0; k < list.GetCount(); ++k) {
        auto* child = static_cast<const XOMParseTreeNode*>(list[k]);
        if (!MIsLeaf(child, "PTNSubTree")) continue;
        const auto* entry = static_cast<const PTNSubTree*>(child);
        const XOMArray& fields = entry->GetChildren();
        auto* first = fields.GetCount() ? static_cast<const XOMParseTreeNode*>(fields[0]) : nullptr;
        // The name must be the first field of the entry, since it finds the parameter that the
        // whole entry then fills. Inputs and outputs share one lookup, so an entry is matched by
        // name and not by the key it stands under.
        const char* name = first && MIsLeaf(first, "PTNString") && IMPSameName(first->GetName(), "Name")
                               ? static_cast<const PTNString*>(first)->GetValue()
                               : nullptr;
        MParameter* parameter = name ? GetNamedParameter(name) : nullptr;
        if (parameter)
          parameter->Initialize(entry);
        else
          IMPError(-1, IMP_WARNING, "UPDATE YOUR MODULE %s TO THE CURRENT VERSION.\nUnknown parameter %s\n",
                   shortName_.c_str(), name ? name : "");
      }
    } else {
      // An unknown key is noted and passed over, so the rest of the module still loads.
      DebugOver(0, "<MModule::Initialize - Unknown token in model>\n");
    }
  }
}

// Writes the keys that Initialize reads back. Without a definition the name falls back on
// shortName_, which is empty if loading failed.
PTNSubTree* MModule::Serialize() const {
  auto* tree = new PTNSubTree("MModule");
  tree->AddChild(new PTNString("Name", definition_ ? definition_->GetShortName() : shortName_.c_str()));
  AddInteger(tree, "SubModuleIndex", currentIndex_);
  AddBool(tree, "IsCompactLook", compact_);
  AddInteger(tree, "ModuleId", moduleId_);
  AddBool(tree, "IsIconVisible", iconVisible_);
  AddInteger(tree, "XLocation", position_.x);
  AddInteger(tree, "YLocation", position_.y);
  for (int look = 0; look < 2; ++look)
    for (int a = 0; a < 4; ++a)
      tree->AddChild(new PTNString(kAttachKeys[look][a], ConvertAttachmentToString(attach_[look][a])));
  // A mode other than 2 or 3 is written as NEAREST, so an unset mode comes back from the file as
  // 1.
  tree->AddChild(new PTNString("ResampleMode", resampleMode_ == 2 || resampleMode_ == 3
                                                   ? kResampleNames[resampleMode_ - 1]
                                                   : kResampleNames[0]));
  // Inner modules are written in list order, which SubModuleIndex refers to.
  if (!inner_.IsEmpty()) {
    auto* sub = new PTNSubTree("SubModules");
    for (int i = 0; i < inner_.GetCount(); ++i) sub->AddChild(static_cast<MModule*>(inner_[i])->Serialize());
    tree->AddChild(sub);
  }
  for (int a = 0; a < 4; ++a) {
    // Areas that are missing or have no ports are left out, and Initialize then leaves the area as
    // the constructor made it.
    if (!areas_[a] || areas_[a]->GetPortCount() == 0) continue;
    auto* sub = new PTNSubTree(kAreaKeys[a]);
    sub->AddChild(areas_[a]->Serialize());
    tree->AddChild(sub);
  }
  const char* keys[] = {"InputParameters", "OutputParameters"};
  const XOMArray* lists[] = {&inputParameters_, &outputParameters_};
  for (int l = 0; l < 2; ++l) {
    // An empty list gets no key at all, which reads back the same as an empty one.
    if (lists[l]->IsEmpty()) continue;
    auto* sub = new PTNSubTree(keys[l]);
    for (int i = 0; i < lists[l]->GetCount(); ++i) sub->AddChild(static_cast<MParameter*>((*lists[l])[i])->Serialize());
    tree->AddChild(sub);
  }
  return tree;
}
