// Running a model: its dirty, ready modules in passes until a pass runs
// nothing, each with its layers moved between pipes and ports around the
// definition's process, and batch mode over a list of input files.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/imptime.h"
#include "base/low/imptrapcall.h"
#include "base/low/paths.h"
#include "base/low/vocabulary.h"
#include "base/xom/dispatcher.h"
#include "model/m_event.h"
#include "model/m_keys.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_pipe.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticmodule.h"
#include "model/m_staticparam.h"
#include "model/m_staticport.h"

namespace {

// SetExecutionState uses the state's number as the index, so the order here must follow the state
// constants.
const char* const kStateNames[] = {"NotRunnableExecState", "IsRunnableExecState", "IsRunningExecState",
                                   "FinishedRunningExecState"};

// The ports of one area of the module's current inner module.
std::vector<MPort*> AreaPorts(const MModule* module, int index) {
  // A module without this area yields an empty list, so callers loop over the result with no null
  // test.
  std::vector<MPort*> ports;
  MPortArea* area = module->GetPortAreaAt(index);
  for (int i = 0; area && i < area->GetPortCount(); ++i) ports.push_back(area->GetPort(i));
  return ports;
}

// How a port is named in a log line: by its definition's label when it has
// one, by its own name otherwise.
std::string PortPrefix(const MPort* port, const char* labelled, const char* named) {
  // Both formats must hold exactly one %s, for the label or the name.
  char text[512];
  MStaticPort* definition = port->GetStaticPort();
  if (definition && *definition->GetLabel())
    std::snprintf(text, sizeof text, labelled, definition->GetLabel());
  else
    std::snprintf(text, sizeof text, named, port->GetName());
  return text;
}

bool IsViewer(const char* name) {
  for (const char* viewer : {"ViewBW", "ViewRGB", "ImageViewBW", "ImageViewRGB"})
    if (std::strcmp(name, viewer) == 0) return true;
  return false;
}

// The layer-type name a vector port's layers carry, with the topological
// names each one also accepts.
bool LayerTypeMatches(const char* wanted, const char* found) {
  // The extra matches go one way: a port that wants ARCS takes TOPO_ARCS, but one that wants
  // TOPO_ARCS does not take ARCS.
  if (IMPSameName(wanted, found)) return true;
  return (IMPSameName(wanted, "WHOLE_POLYGONS") && IMPSameName(found, "TOPO_AREAS")) ||
         (IMPSameName(wanted, "ARCS") && IMPSameName(found, "TOPO_ARCS")) ||
         (IMPSameName(wanted, "POINTS") && IMPSameName(found, "TOPO_NODES"));
}

// Strips spaces at the end only, and turns a null pointer into an empty string.
std::string Trimmed(const char* text) {
  std::string value = text ? text : "";
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

}  // namespace

// ---- module readiness and state ----

void MModule::SetCheckOutputs(int flag) {
  // These module names force the flag to 0 whatever the caller asks for. The comparison is made in
  // upper case, so the spelling of the name's case does not matter.
  std::string upper = shortName_.substr(0, 127);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* name : {"IMPORT", "EXPORT", "COMMENT", "MERGE", "SPLITTER"})
    if (upper == name) flag = 0;
  checkOutputs_ = flag;
}

// Ports and parameters come from the current module, while checkOutputs_ is this object's own. The
// mode goes straight to each port's IsSatisfied: UpdateExecutionState asks with 0, the run itself
// with 1.
int MModule::IsReady(int mode) const {
  DebugOver(2, "<MModule::IsReady>\n");
  const MModule* p = GetCurrentModule();
  std::vector<MPort*> inputs = AreaPorts(p, 0), outputs = AreaPorts(p, 1);
  for (MPort* port : inputs)
    if (!port->IsSatisfied(mode)) return 0;
  if (checkOutputs_)
    for (MPort* port : outputs)
      if (!port->IsSatisfied(mode)) return 0;
  for (int i = 0; i < p->GetParameterCount(0); ++i) {
    MParameter* parameter = p->GetInputParameter(i);
    if (parameter->GetDefinition() && parameter->GetDefinition()->IsMandatory() && !parameter->IsReady()) return 0;
  }
  // With output checking on, a module that has no ports at all is not ready, and its output
  // parameters are not consulted.
  if (checkOutputs_) return inputs.size() + outputs.size() > 0;
  for (int i = 0; i < p->GetParameterCount(1); ++i) {
    MParameter* parameter = p->GetOutputParameter(i);
    if (parameter->GetDefinition() && parameter->GetDefinition()->IsMandatory() && !parameter->IsReady()) return 0;
  }
  return 1;
}

// Only connected output ports that are not marked invalid count, so a module with no pipes on its
// outputs passes.
int MModule::IsOutputValid() const {
  std::vector<MPort*> outputs = AreaPorts(GetCurrentModule(), 1);
  for (MPort* port : outputs)
    if (!port->IsInvalid() && port->GetPipe() && !port->GetPipe()->HasValidData()) return 0;
  return 1;
}

// Answers 1 only when the flag really changed. A request to clear it is refused while a connected
// output still lacks valid data.
int MModule::SetModuleDirty(int dirty) {
  MModule* p = GetCurrentModule();
  // This comes before the early returns, so even a call that leaves the flag alone blanks the
  // output parameters of a runnable module. During a run the state is kRunning, which is why the
  // call at the end of ExecuteUsingPipes keeps the values the process has just set.
  if (p->execState_ == kRunnable) {
    for (int i = 0; i < p->GetParameterCount(1); ++i) p->GetOutputParameter(i)->SetValue(" ");
    SendEvent(new MValueChangedEvent(this));
  }
  if (!p->IsOutputValid() && !dirty) {
    DebugOver(1, "<MModule::SetModuleDirty(FALSE) attempted, but outputstill invalid!>\n");
    return 0;
  }
  if (dirty == p->dirty_) return 0;
  DebugOver(1, "<MModule[%s]::SetModuleDirty(%d)>\n", shortName_.c_str(), dirty);
  SendEvent(new MValueChangedEvent(this));
  p->dirty_ = dirty;
  // The enclosing module mirrors the flag of its current inner module.
  if (p != this) dirty_ = dirty;
  p->UpdateExecutionState();
  return 1;
}

// Setting the state it already has sends no event.
void MModule::SetExecutionState(int state) {
  if (state == execState_) return;
  DebugOver(1, "<MModule[%s]:SetExecutionState(%s).\n", shortName_.c_str(),
            state >= 0 && state <= 3 ? kStateNames[state] : "Unknown");
  execState_ = state;
  SendEvent(new MExecutionChangeEvent(this));
}

void MModule::UpdateExecutionState() {
  DebugOver(3, "<MModule::UpdateExecutionState>\n");
  MModule* p = GetCurrentModule();
  bool ready = p->IsReady(0);
  // Losing readiness drops a runnable, running or finished module to kNotRunnable. Gaining it
  // lifts an idle or finished one to kRunnable and wipes the marks of the last failure; a module
  // that is running and still ready is left alone.
  if (!ready && p->execState_ >= kRunnable && p->execState_ <= kFinished) {
    p->SetExecutionState(kNotRunnable);
  } else if (ready && (p->execState_ == kNotRunnable || p->execState_ == kFinished)) {
    p->errorReported_ = 0;
    p->failed_ = 0;
    p->SetExecutionState(kRunnable);
  }
  // Sent even when the state stayed the same, so listeners get two events when it did change.
  p->SendEvent(new MExecutionChangeEvent(p));
}

int MModule::UsesMasterPortResamplingConcept() const {
  DebugOver(1, "<MModule[%s]::UsesMasterPortResamplingConcept>\n", shortName_.c_str());
  std::vector<MPort*> inputs = AreaPorts(GetCurrentModule(), 0);
  // A master port needs a second input to follow it, so one input settles the answer.
  if (inputs.size() <= 1) return 0;
  for (MPort* port : inputs) {
    MStaticPort* definition = port->GetStaticPort();
    if (definition && *definition->GetMasterPortName() && definition->GetPortType() == kMInputPortType &&
        port->SupportsMasterResampling())
      return 1;
  }
  return 0;
}

// ---- one module run ----

int MModule::ExecuteUsingPipes() {
  // One run goes in a fixed order: input layers from the pipes, output caches, Execute, results to
  // the pipes, ports emptied, then the dirty flag and the final state. The work is done on the
  // current inner module, whichever object is called.
  MModule* p = GetCurrentModule();
  DebugOver(1, "<MModule[%s]::ExecuteUsingPipes()>\n", p->GetShortName());
  if (!p->IsReady(1)) {
    DebugOver(1, "<MModule(%s)::ExecuteUsingPipes() called when not ready>", p->GetShortName());
    p->ReportIMPError(-999, "Module not ready to run\n", nullptr);
    return 0;
  }
  std::vector<MPort*> inputs = AreaPorts(p, 0), outputs = AreaPorts(p, 1);
  int success = 1;
  // A failed fetch does not stop the loop, so the other inputs are still fetched; it does skip the
  // output setup and Execute.
  for (MPort* port : inputs)
    if (port->GetPipe() && !port->FetchLayersFromPipe()) success = 0;
  if (success)
    for (MPort* port : outputs) {
      MPipe* pipe = port->GetPipe();
      if (!pipe) continue;
      // With a cache the port writes straight into the pipe's layers. Without one the pipe is
      // emptied, and that zero layer count is what makes the loop after the run copy the port's
      // layers into it.
      if (pipe->SetupCacheFromPort())
        port->FetchLayersFromPipe();
      else
        pipe->ClearLayers();
    }
  p->SetExecutionState(kRunning);
  // GetRunningModule tests the modules in the model's list and not their inner ones, so the parent
  // has to show the running state as well.
  if (p->parent_) p->parent_->SetExecutionState(kRunning);
  if (success) success = p->Execute();
  for (const std::vector<MPort*>* list : {&inputs, &outputs})
    for (MPort* port : *list) {
      MPipe* pipe = port->GetPipe();
      if (pipe && pipe->GetLayerCount() == 0 && port->GetLayerCount(kMDefaultLayers) > 0 && success)
        pipe->CopyFromPort();
      // Ports hold layers only for the length of a run, so they are emptied after failure too. It
      // must follow CopyFromPort, which needs them.
      port->ClearLayers(kMDefaultLayers);
      if (pipe && port->GetStaticPort() && port->GetStaticPort()->GetPortType() == kMOutputPortType)
        pipe->SetStale(!success);
    }
  // A process may report success and still leave a connected output without valid data; that
  // counts as a failure.
  if (success && !p->IsOutputValid()) {
    DebugOver(1, "<Setting bSuccess to FALSE, since MModule[%s].IsOutputValid() is FALSE>\n", p->GetShortName());
    success = 0;
  }
  // Must precede the final state. SetModuleDirty calls UpdateExecutionState, which leaves a ready
  // running module alone but would turn kFinished back into kRunnable.
  p->SetModuleDirty(!success);
  if (success) {
    p->SetExecutionState(kFinished);
    if (p->parent_) p->parent_->SetExecutionState(kFinished);
  } else {
    DebugOver(1, "<Execute<(%s) returned bSuccess == FALSE!>\n", p->GetShortName());
    // A hard failure blocks the module, a reported data type mismatch leaves it finished, and any
    // other failure leaves it runnable for another try.
    p->SetExecutionState(p->failed_ ? kNotRunnable : p->errorReported_ ? kFinished : kRunnable);
  }
  return success;
}

// The layer checks come before SetInternalLayers, so they may return at once. From
// SetInternalLayers on, failures must only clear success and fall through, or the ports would keep
// their internal layers.
int MModule::Execute() {
  DebugOver(1, "<MModule[%s]::Execute>\n", shortName_.c_str());
  ClearLog();
  LogExecutionTime();
  char message[512];
  std::snprintf(message, sizeof message, "@MTolvMod-Prep:Preparing %s for execution", shortName_.c_str());
  SetProgress(0, message);
  std::vector<MPort*> inputs = AreaPorts(this, 0), outputs = AreaPorts(this, 1);
  char text[2048];
  for (MPort* port : inputs) {
    MStaticPort* definition = port->GetStaticPort();
    if (!definition) continue;
    int count = port->GetLayerCount(kMDefaultLayers);
    std::string prefix = PortPrefix(port, "The port `%s' has\n", "The `%s' port has\n");
    // The master comparison is for connected input ports that carry layers or are mandatory; Merge
    // is exempt by name.
    if (*definition->GetMasterPortName() && (count > 0 || definition->IsMandatory()) &&
        definition->GetPortType() == kMInputPortType && port->GetPipe() && !IMPSameName(shortName_.c_str(), "Merge")) {
      MPort* master = GetNamedPort(definition->GetMasterPortName());
      if (!master) return 0;
      MStaticPort* masterDefinition = master->GetStaticPort();
      int masterCount = master->GetLayerCount(kMDefaultLayers);
      // Counts have to agree only when both ports declare the same minimum and maximum. If both
      // allow 1 to 4 and the master has 3 layers, a port with 2 fails, unless its definition
      // overrides the rule.
      if (masterDefinition && masterDefinition->GetLayerMin() == definition->GetLayerMin() &&
          masterDefinition->GetLayerMax() == definition->GetLayerMax() && count != masterCount &&
          !definition->IsOverRideMasterMinMax()) {
        failed_ = 1;
        std::snprintf(text, sizeof text,
                      "\nMismatched Data Layers!!!\n\n%s%d data layers,\nbut the master port `%s'\nrequires %d "
                      "layers.\n",
                      prefix.c_str(), count, master->GetName(), masterCount);
        WriteToLog(text, 0);
        return 0;
      }
    }
    // The bounds are inclusive: with a minimum of 1 and a maximum of 3, 0 layers are too few and 4
    // too many.
    if (count < definition->GetLayerMin()) {
      failed_ = 1;
      std::snprintf(text, sizeof text,
                    "\nToo Few Incoming Data Layers!!!\n\n%s%d data layers,\nbut requires %d layers.\n", prefix.c_str(),
                    count, definition->GetLayerMin());
      WriteToLog(text, 0);
      return 0;
    }
    if (count > definition->GetLayerMax()) {
      failed_ = 1;
      std::snprintf(text, sizeof text,
                    "\nToo Many Incoming Data Layers!!!\n\n%s%d data layers, but it\nrequires at most %d layers.\n",
                    prefix.c_str(), count, definition->GetLayerMax());
      WriteToLog(text, 0);
      return 0;
    }
  }
  // A port that asks for lines takes only a layer of arcs or lines.
  for (MPort* port : inputs) {
    MStaticPort* definition = port->GetStaticPort();
    if (!definition || !MIsVectorType(port->GetType()) || port->GetLayerCount(kMDefaultLayers) == 0 ||
        definition->GetSubType() != MStaticPort::ConvertStringToSubType("VectorLine"))
      continue;
    // Only the port's first layer is looked at.
    FILE* fp = port->GetLayerFile(0, kMDefaultLayers);
    GDBLayer_t* layer = fp ? GDBGetLayer(fp, port->GetLayerNumber(0, kMDefaultLayers)) : nullptr;
    unsigned type = layer ? GDBGetLayerType(layer, 1) : 0;
    if (type == GDB_LTYPE_TOPO_ARCS || type == GDB_LTYPE_ARCS) continue;
    failed_ = 1;
    std::string prefix = PortPrefix(port, "The port `%s' is", "The `%s' port is\n");
    std::snprintf(text, sizeof text,
                  "\n %s not compatible with the\nrequired subtype layer. ARC/LINE Vector Layer type is required.\n",
                  prefix.c_str());
    WriteToLog(text, 0);
    return 0;
  }
  auto* info = new MModuleLogEvent(this);
  info->kind = "Info";
  SendEvent(info);
  int success = 1;
  for (MPort* port : inputs)
    if (!port->SetInternalLayers()) {
      success = 0;
      break;
    }
  // The default switches to the internal layers only once all inputs have them, so a partial
  // failure leaves the external ones in use.
  if (success)
    for (MPort* port : inputs) port->SetPLDefault(kMInternalLayers);
  for (MPort* port : outputs) {
    if (!success) break;
    // Outputs that took layers from a pipe's cache already have some and are passed over; the
    // other mandatory ones get theirs from the master port.
    if (!port->GetStaticPort() || !port->GetStaticPort()->IsMandatory() || port->GetLayerCount(kMDefaultLayers) > 0)
      continue;
    if (!port->SetupLayersBasedOnMaster(1, 0, nullptr, 0)) {
      DebugOver(1, "<MModule[%s]:Execute() - MPort[%s]->SetLayersBasedOnMaster() failed.>\n", shortName_.c_str(),
                port->GetName());
      success = 0;
    }
  }
  if (success) {
    // Cleared just before the process starts, so an abort left from earlier does not spoil this
    // run.
    abort_ = 0;
    success = definition_->Execute(this);
  }
  // An abort overrules whatever the process answered.
  if (abort_) {
    WriteToLog("\n ********************** Execution Aborted **************************\n", 0);
    failed_ = 1;
    success = 0;
  }
  // Undoes the switch to internal layers after success and failure alike. The type check below
  // reads the external layers.
  for (MPort* port : inputs) {
    port->SetPLDefault(kMExternalLayers);
    port->ClearLayers(kMInternalLayers);
  }
  for (MPort* port : inputs) {
    int type = port->GetType();
    // A port of the general vector type accepts any layer type, so only the specific vector types
    // are compared.
    if (!port->IsConnected() || !MIsVectorType(type) || type == kMPortVector) continue;
    const char* wanted = MPortLayerTypeKeyword(type);
    for (int i = 0; i < port->GetLayerCount(kMExternalLayers); ++i) {
      FILE* fp = port->GetLayerFile(i, kMExternalLayers);
      int number = port->GetLayerNumber(i, kMExternalLayers);
      const char* found = fp ? GDBFetchMetaDataEntry(fp, type, number, "LAYER_TYPE") : nullptr;
      if (!found) {
        // A layer with no type recorded is given the port's own type in its file, and so passes
        // this check from then on.
        if (fp) GDBSetMetaDataEntry(fp, type, number, "LAYER_TYPE", wanted);
        continue;
      }
      std::string value = found;
      if (LayerTypeMatches(wanted, value.c_str())) continue;
      // The log is started afresh for the mismatch. With failed_ cleared and errorReported_ set,
      // ExecuteUsingPipes ends in kFinished instead of kNotRunnable.
      failed_ = 0;
      ClearLog();
      errorReported_ = 1;
      LogExecutionTime();
      std::snprintf(text, sizeof text, "\nPort `%s' data type %s, does not match \ncurrent type data type %s.\n",
                    port->GetName(), value.c_str(), wanted);
      WriteToLog(text, 0);
      success = 0;
    }
  }
  return success;
}

// ---- the model's run ----

void MModel::SendExecution(int beep) { SendEvent(new MModelExecutionEvent(this, beep)); }

MModule* MModel::GetRunningModule() const {
  for (int i = 0; i < modules_.GetCount(); ++i) {
    auto* module = static_cast<MModule*>(modules_[i]);
    if (module->GetExecutionState() == MModule::kRunning) return module;
  }
  return nullptr;
}

void MModel::Execute() {
  DebugOver(1, "<MModel::Execute() - %s>\n", fileName_.c_str());
  running_ = 1;
  SendExecution(50);
  std::set<MModule*> failed;
  int pass = 0;
  // Repeats until a pass has no success, because one module's output can make another ready. If B
  // needs A's data but is listed first, pass 1 runs A, pass 2 runs B and pass 3 runs nothing and
  // ends the loop.
  for (bool ranSomething = true; ranSomething;) {
    ranSomething = false;
    DebugOver(2, "<MModel::Execute() pass %d>\n", ++pass);
    for (int i = 0; i < modules_.GetCount(); ++i) {
      auto* m = static_cast<MModule*>(modules_[i]);
      MModule* s = m->GetCurrentModule();
      // A success clears the dirty flag and so is not repeated. A failure stays dirty, and only
      // the failed set keeps it from being tried again in each pass. The set holds the listed
      // module, while readiness and dirt are asked of its current inner one.
      if (failed.count(m) || !s->IsReady(1) || !s->IsDirty()) continue;
      m->SetProgressFunction(progress_, progressClient_, 10);
      if (s != m) s->SetProgressFunction(progress_, progressClient_, 10);
      s->SetAbort(0);
      char text[1024];
      if (m->ExecuteUsingPipes()) {
        if (s != m)
          std::snprintf(text, sizeof text, "\n\nModule %s executed successfully from Mega Module %s.\n",
                        s->GetShortName(), m->GetShortName());
        else
          std::snprintf(text, sizeof text, "\n\nModule %s executed successfully.\n", m->GetShortName());
        s->WriteToLog(text, 1);
        running_ = 1;
        SendExecution(0);
        ranSomething = true;
      } else {
        running_ = 1;
        SendExecution(50);
        SendExecution(50);
        // An aborted module has already had its abort message logged by Execute.
        if (!s->IsAborted()) {
          std::snprintf(text, sizeof text, "\n\nModule %s had an error during execution.\n", m->GetShortName());
          s->WriteToLog(text, 0);
        }
        failed.insert(m);
      }
    }
  }
  for (int i = 0; i < modules_.GetCount(); ++i) {
    auto* m = static_cast<MModule*>(modules_[i]);
    MModule* s = m->GetCurrentModule();
    // Outside batch mode, viewers that did not fail are made dirty again, so the next Execute
    // shows their data anew.
    if (IsViewer(m->GetShortName()) && !failed.count(m) && std::strcmp(HasBatchInfo(), "None") == 0) {
      m->SetErrorReported(0);
      m->SetFailed(0);
      m->SetModuleDirty(1);
      // SetModuleDirty returns early when the flag is already set, so the state is brought up to
      // date here in any case.
      m->UpdateExecutionState();
    }
    // Checked only after the passes, when the other modules have had their chance to supply data.
    if (!s->IsReady(1)) {
      char text[512];
      std::snprintf(text, sizeof text,
                    "\n\nModule %s was improperly initialized.\nPlease insure that all mandatory (red) ports and "
                    "parameters are set.\n",
                    m->GetShortName());
      s->WriteToLog(text, 0);
      s->SetFailed(1);
    }
  }
  DebugOver(1, "<MModel::Execute() Done>\n");
  running_ = 0;
  SendExecution(50);
}

void MModel::RunBatchMode() {
  DebugOver(2, "<MModel::RunBatchMode>\n");
  std::vector<std::string> fields = MSplitFields(batchInfo_.c_str(), '|');
  // Missing trailing fields read as empty. In order they are: output path, added text, its place,
  // time stamp switch, then module name, id and parameter for the input and again for the output,
  // and last the file list, one name to a line.
  fields.resize(11);
  // The name field only tells whether a module was chosen, with empty or -1 meaning none; the
  // lookup itself goes by id.
  auto moduleOf = [&](int nameField, int idField) -> MModule* {
    if (fields[nameField].empty() || fields[nameField] == "-1" || fields[idField].empty()) return nullptr;
    return GetModuleViaId(std::atoi(fields[idField].c_str()));
  };
  MModule* inputModule = moduleOf(4, 5);
  MModule* outputModule = moduleOf(7, 8);
  MParameter* inputParameter = inputModule ? inputModule->GetNamedParameter(fields[6].c_str()) : nullptr;
  MParameter* outputParameter = outputModule ? outputModule->GetNamedParameter(fields[9].c_str()) : nullptr;
  // Empty entries at the end are dropped, so a closing newline does not add a run.
  std::vector<std::string> files = MSplitFields(fields[10].c_str(), '\n');
  while (!files.empty() && files.back().empty()) files.pop_back();
  int n = static_cast<int>(files.size());
  if (n == 0) return;
  // Takes up where a stopped batch left off, or starts over when the list has become too short for
  // the saved position.
  int start = batchPosition_ < n ? batchPosition_ : 0;
  batchStop_ = 0;
  std::string added = fields[1];
  for (int index = start; index < n; ++index) {
    // Layers of the previous file must not pass for data of this one.
    for (int i = 0; i < pipes_.GetCount(); ++i) static_cast<MPipe*>(pipes_[i])->ClearLayers();
    GlobPtr glob(IMPFile2Glob(files[index].c_str(), IMP_PATH_HOST));
    std::string base = glob && glob->name ? glob->name : "";
    std::string extension = glob && glob->extension ? glob->extension : "";
    if (fields[3] == "1") {
      std::vector<std::string> date = MSplitFields(Trimmed(IMPTime(nullptr, 3)).c_str(), '-');
      std::vector<std::string> clock = MSplitFields(Trimmed(IMPTime(nullptr, 0)).c_str(), ':');
      // The padding keeps the indexing below valid when the time text has fewer pieces than
      // expected.
      date.resize(2);
      clock.resize(3);
      // Hours and minutes are added before the scaling, as older batch
      // runs named their files.
      int stamp = (std::atoi(clock[0].c_str()) + std::atoi(clock[1].c_str())) * 60 + std::atoi(clock[2].c_str());
      char number[16];
      // Five digits with leading zeros: 10:20:30 gives (10 + 20) * 60 + 30 = 1830, written 01830.
      std::snprintf(number, sizeof number, "%05d", stamp);
      // The stamp replaces the added text from the batch information and is made anew for each
      // file.
      added = date[0] + date[1] + number;
    }
    // For base scene and added text _v2, the switch set to 1 gives _v2scene and otherwise
    // scene_v2.
    std::string name = fields[2] == "1" ? added + base : base + added;
    name += "." + extension;
    std::string output = name;
    if (!fields[0].empty()) {
      GlobPtr target(IMPFile2Glob(fields[0].c_str(), IMP_PATH_HOST));
      if (target) {
        // Only the file name of the output path is replaced. If no path can be built, the bare
        // name set above is used.
        IMPSetFilename(target.get(), name.c_str());
        char* path = IMPGlob2File(target.get(), IMP_PATH_HOST);
        if (path) output = path;
        std::free(path);
      }
    }
    if (inputParameter) {
      inputParameter->SetValue(files[index].c_str());
      // Execute skips modules that are not dirty, so a new parameter value alone would not cause a
      // run.
      inputModule->SetModuleDirty(1);
    }
    if (outputParameter) {
      outputParameter->SetValue(output.c_str());
      outputModule->SetModuleDirty(1);
    }
    // An error that unwinds out of a run ends that file's run, not the batch.
    if (!IMPTrapCallHere([&] { Execute(); })) running_ = 0;
    // Pending events are handled between files and before batchStop_ is read, so a stop raised by
    // one of them takes effect before the next file starts.
    if (XOMDispatcher* dispatcher = XOMGetDispatcher())
      while (dispatcher->Dispatch(EvLow)) {
      }
    if (batchStop_) {
      // Returning here leaves batchPosition_ on the file just run, so a batch stopped at index 2
      // starts again with index 2.
      batchStop_ = 0;
      return;
    }
    // After the last file this wraps to 0: with 5 files, (4 + 1) % 5 = 0, and the next batch
    // starts from the beginning.
    batchPosition_ = (index + 1) % n;
  }
}
