// The program runner and parameter-file writers, report files, and the
// TOLV module kind: its library record of parameters and ports and the run
// that hands a module's layers to the program through temporary files.
#include "model/m_tolv.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chancheck.h"
#include "base/low/console.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/netmonitor.h"
#include "base/low/nls.h"
#include "base/low/prmfile.h"
#include "base/low/process.h"
#include "base/low/progress.h"
#include "base/low/redirect.h"
#include "base/low/stringlist.h"
#include "base/low/tasksearch.h"
#include "base/low/vocabulary.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "model/m_keys.h"
#include "model/m_marshall.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/m_staticmodule.h"
#include "model/m_staticparam.h"
#include "model/m_staticport.h"

namespace {

// Moves a module's values and layers into an external program and its results back, with the
// parameter file as the go-between. The MSTolvModule constructor turns a parse tree into MTolvParm
// records, which point to ports, parameters and earlier records without owning them. Execute then
// walks these records several times: it writes plain values, copies layers, numbers the layers,
// builds the temporary files, writes the number lists, runs the program and collects reports and
// output values. The number lists have to wait for the files, because building a file can renumber
// its segments. TolvProgramRunner shares its running flag and process id with the completion
// callback, so runs cannot overlap.
constexpr int kPrmTextSize = 64;

// The one program running at a time: its id while it runs, cleared by its
// completion.
int gRunningPid = 0;
bool gRunning = false;

// A completion with another process id leaves the wait going. The second argument is ignored,
// because the runner takes the outcome from "SYSERROR".
void TaskDone(int pid, int) {
  if (pid == gRunningPid) gRunning = false;
}

// A '*' from IMPGetDefault is taken to mean that the key is not defined. The writers below call
// this first, so a misspelt key is reported by name before anything is written.
void RequireKey(const char* key) {
  if (IMPGetDefault(key, nullptr, nullptr, nullptr, nullptr, nullptr) == '*')
    IMPError(-1, IMP_ERROR, "The parameter file %s has no parameter %s.\n", IMPGetPRMFilename(), key);
}

// Strips spaces and tabs only. For "  DISK " first is 2 and last is 5, so four characters from
// position 2 remain: "DISK". Null and all-blank text both give an empty string, so callers need
// just one test.
std::string Trimmed(const char* text) {
  std::string value = text ? text : "";
  size_t first = value.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  size_t last = value.find_last_not_of(" \t");
  return value.substr(first, last - first + 1);
}

}  // namespace

void MPutChar(const char* key, const char* text) {
  RequireKey(key);
  // Exactly 64 characters still pass; the error starts at 65.
  if (text && std::strlen(text) > kPrmTextSize)
    IMPError(-1, IMP_ERROR, "The value of %s is longer than the %d characters the parameter file holds: %s\n", key,
             kPrmTextSize, text);
  IMPPutChar(key, text ? text : "");
}

// Writes at most 16 values and leaves out the rest without a message. An empty vector becomes a
// null pointer with count 0, which is how MResetReal asks for the default.
void MPutReal(const char* key, const std::vector<float>& values) {
  RequireKey(key);
  IMPPutReal(key, values.empty() ? nullptr : values.data(), static_cast<int>(values.size() > 16 ? 16 : values.size()));
}

void MResetChar(const char* key) { MPutChar(key, ""); }
void MResetReal(const char* key) { MPutReal(key, {}); }

// The numbers 3 to 19 are 17 values, one too many, so they go out as 3, -19. The numbers between
// the ends are not looked at, so the pair stands for the same list only when they rise without
// gaps.
void MPutNumberList(const char* key, const std::vector<int>& numbers) {
  std::vector<float> values;
  if (numbers.size() > 16) {
    values = {static_cast<float>(numbers.front()), -static_cast<float>(numbers.back())};
  } else {
    for (int n : numbers) values.push_back(static_cast<float>(n));
  }
  MPutReal(key, values);
}

int TolvProgramRunner(MModule* module, const char* program) {
  NCSSetupMonitor();
  // The parameters written so far must be in the file the program reads.
  IMPOpen(0);
  // The result is the name of the capture file; it is freed at the end of this function, and null
  // means there is nothing to append.
  char* captured = IMPRedirectStdout();
  char path[IMP_SEARCH_PATH_SIZE] = "";
  char script[IMP_SEARCH_PATH_SIZE] = "";
  std::string arguments;
  bool found = false;
  // A script counts only when the interpreter is found too; otherwise the name is searched for as
  // an executable, with no arguments. For a program ABC the argument text is "run ABC onerror
  // SYSERROR=999,1" inside its own quotes. Those nonzero values are what the status test after the
  // run counts as a failure.
  if (IMPVrnSearch(program, script, sizeof script) && IMPExeSearch("VORN", path, sizeof path)) {
    arguments = std::string("\"run ") + program + " onerror SYSERROR=999,1\"";
    found = true;
  } else {
    found = IMPExeSearch(program, path, sizeof path) != 0;
  }
  int pid = 0;
  bool started = false;
  // There is no early return for a missing program, because the output redirection still has to be
  // undone and the captured text logged and freed below.
  if (!found) {
    char text[512];
    std::snprintf(text, sizeof text, "\nThe underlying %s TOLV program could not be found!", program);
    module->WriteToLog(text, 0);
    module->SetFailed(1);
  } else {
    // The flag goes up before the start because the wait loop tests it; a failed start takes it
    // down again.
    gRunning = true;
    started = IMPRunTask(path, arguments.c_str(), IMP_TASK_STATUS | IMP_TASK_HIDDEN, TaskDone, &pid) != 0;
    if (started) {
      gRunningPid = pid;
    } else {
      gRunning = false;
    }
  }
  // Starts as 1 for a started program and can only drop to 0 afterwards, through a stop by the
  // user or a nonzero "SYSERROR".
  int result = started ? 1 : 0;
  module->SetProgress(0, nullptr);
  // Clears a stop left from an earlier run, since IsAborted is asked below to tell a stop from a
  // failure.
  module->SetAbort(0);
  while (started && gRunning) {
    // The program's end reaches this thread through the dispatcher, which
    // keeps the windows alive on the way.
    if (XOMDispatcher* dispatcher = XOMGetDispatcher()) dispatcher->Dispatch(EvNormal);
    // The dispatch may just have run TaskDone, in which case there is nothing left to poll or
    // kill.
    if (!gRunning) break;
    double fraction = 0;
    char* text = nullptr;
    if (NCSPoll(&fraction, &text)) {
      // SetProgress returning 0 is the request to stop. Testing result as well means the kill is
      // sent once, even if more messages arrive. The loop does not end here: it goes on until
      // TaskDone reports that the child is gone.
      if (!module->SetProgress(fraction, text) && result) {
        // Only our own child, and only while it is still running.
        if (gRunning && pid > 0) IMPKillTask(pid);
        result = 0;
      }
    } else {
      // Pauses 20 milliseconds only when no message was waiting, so queued messages are read
      // without delay and an idle wait does not use up the processor.
      usleep(20000);
    }
  }
  gRunningPid = 0;
  // The child has written its outcome while this process waited, so the parameter file is opened
  // again before "SYSERROR" is read.
  IMPOpen(-1);
  float status[2] = {0, 0};
  int count = IMPGetNumeric("SYSERROR", "R", status, 2);
  // Both values must be there and at least one nonzero: 999, 1 is a failure and 0, 0 is not. A
  // program that never started is left out, since the values would then come from some earlier
  // run.
  if (started && count == 2 && (status[0] != 0 || status[1] != 0)) {
    DebugOver(0, " <SYSERROR:%g,%g> ", status[0], status[1]);
    // After a stop by the user a nonzero status still gives result 0, but the module is not marked
    // as failed.
    if (!module->IsAborted()) module->SetFailed(1);
    result = 0;
  } else if (result) {
    module->SetProgress(1.0, nullptr);
  }
  // Standard output is restored before the capture file is read and deleted, so that this process
  // no longer writes into it.
  IMPRestoreStdout();
  if (captured) {
    module->AppendFileToLog(captured);
    // When the file cannot be deleted now, it is registered for deletion later instead of ending
    // the program.
    if (!IMPWithoutFatal([&] { return DKDelete(captured); })) RegisterFileToDelete(captured);
    std::free(captured);
  }
  return result;
}

// Without a parameter or a value the parameter file stays untouched and the result is empty. "OFF"
// has no case of its own here: it is written through as it stands, and AppendReportToLog is where
// it is recognised.
std::string OpenReportParameter(MModule* module, int* temporary, const char* parameter, const char* prmName) {
  MParameter* report = module->GetNamedParameter(parameter ? parameter : "Report");
  if (!report || !report->HasValue()) return "";
  std::string value = Trimmed(report->GetValue());
  if (value.empty()) return "";
  std::string file;
  if (IMPSameName(value.c_str(), "DISK")) {
    file = "IMPRPT.LST";
  } else if (IMPSameName(value.c_str(), "TERM") || IMPSameName(value.c_str(), "LOG")) {
    // The name is allocated for the caller, so it is copied and freed; null turns into an empty
    // name.
    char* name = GetModelTempFileName();
    file = name ? name : "";
    std::free(name);
    // The flag is only raised here, never lowered, so the caller has to set it to 0 first, as
    // Execute does.
    if (temporary) *temporary = 1;
  } else {
    file = value;
  }
  MPutChar(prmName ? prmName : "REPORT", file.c_str());
  return file;
}

// Works from the parameter's value again, not only from the file name, so the value should not
// change between the two report calls. A report sent to a file of the user's choice, such as
// "out.rpt", is logged as well but stays on disk, because its temporary flag is 0.
void AppendReportToLog(MModule* module, int temporary, const char* file, const char* parameter) {
  MParameter* report = module->GetNamedParameter(parameter ? parameter : "Report");
  if (!report || !report->HasValue() || !file || !*file) return;
  std::string value = Trimmed(report->GetValue());
  if (value.empty() || IMPSameName(value.c_str(), "OFF") || IMPSameName(value.c_str(), "DISK")) return;
  // A program that stopped early may have written no report; that is passed over quietly.
  if (!DKCheck(file)) return;
  module->AppendFileToLog(file);
  if (temporary) RegisterFileToDelete(file);
}

// ---- the module kind ----

namespace {

// Lets a key carry either one name or a list of names. A node of another class gives an empty
// list, and the calling loop then does nothing.
std::vector<std::string> LeafList(const XOMParseTreeNode* node) {
  std::vector<std::string> names;
  if (MIsLeaf(node, "PTNStringList")) {
    for (StringList item = static_cast<const PTNStringList*>(node)->GetValue(); item && *item; ++item)
      names.push_back(*item);
  } else if (MIsLeaf(node, "PTNString")) {
    names.push_back(MLeafText(node));
  }
  return names;
}

// The order must match MTolvParm::Type, because the position found becomes the type: "SegmList"
// stands at 3, which is kSegmList.
const char* const kTolvTypes[] = {
    "", "SyntheticZYQDSK", "ChanList", "SegmList", "UserSupplied", "ReportFileName", "Defaulted", "Log"};

// The temporary native file that one file parameter names for a run.
struct TolvFile {
  // Not owned; it is also the key by which Execute finds the file that belongs to a record.
  MTolvParm* parameter = nullptr;
  // Both counters hold the last number given out and are raised before use, so the first channel
  // becomes 1 and the first copied segment 2.
  int channels = 0;
  // Segment 1 of a new native file is its georeferencing.
  int segments = 1;
  // Ports stand in the order in which their layers were numbered. The file is filled in the same
  // order, and the numbers match the file's contents only because of that.
  std::vector<MPort*> channelPorts;
  std::vector<MPort*> segmentPorts;
  // Made together with the entry, so clean-up can call Destroy on each file, even one whose setup
  // was not reached.
  std::unique_ptr<DBMarshall> marshall = std::make_unique<DBMarshall>();
  std::string name;
};

bool IsListType(const MStaticParameter* definition) {
  return definition->GetValueType() >= 6 && definition->GetValueType() <= 11;
}

// The module's values of the record's parameters, as one text (list
// tokens run together) or as numbers.
std::string JoinedText(MModule* module, const MTolvParm& record) {
  std::string text;
  for (MStaticParameter* definition : record.parameters) {
    MParameter* parameter = module->GetNamedParameter(definition->GetName());
    if (!parameter) continue;
    if (IsListType(definition)) {
      HeapList tokens(parameter->GetStringListValue());
      for (StringList token = tokens.get(); token && *token; ++token) text += *token;
    } else {
      text += parameter->GetValue();
    }
  }
  return text;
}

// Values close up when an optional parameter is unset: 5, unset, 7 gives {5, 7}, so later values
// move forward. An unset mandatory parameter is not skipped; its text goes through atof, which
// makes 0 of anything that is not a number.
std::vector<float> JoinedNumbers(MModule* module, const MTolvParm& record) {
  std::vector<float> values;
  for (MStaticParameter* definition : record.parameters) {
    MParameter* parameter = module->GetNamedParameter(definition->GetName());
    if (!parameter || (!definition->IsMandatory() && !parameter->HasValue())) continue;
    if (IsListType(definition)) {
      for (double v : parameter->GetDoubleArrayValue()) values.push_back(static_cast<float>(v));
    } else {
      values.push_back(static_cast<float>(std::atof(parameter->GetValue())));
    }
  }
  // The same limit of 16 that MPutReal applies when writing.
  if (values.size() > 16) values.resize(16);
  return values;
}

}  // namespace

// Resolves names to pointers at once, so the owner's ports and parameters must already exist. An
// unknown name is reported through DebugOver and left out, and the record is still made without
// it.
MTolvParm::MTolvParm(MSTolvModule* kind, const PTNSubTree* subtree,
                     const std::vector<std::unique_ptr<MTolvParm>>& earlier)
    : owner(kind) {
  const XOMArray& children = subtree->GetChildren();
  auto hint = "Have you defined your MTolvParameter's after your MStaticModule?  You should!\n";
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* node = static_cast<const XOMParseTreeNode*>(children[i]);
    const char* key = node->GetName();
    if (IMPSameName(key, "Name")) {
      name = MLeafText(node);
    } else if (IMPSameName(key, "DefaultValue")) {
      defaultValue = MLeafText(node);
    } else if (IMPSameName(key, "Type")) {
      type = kNone;
      // Starts at 1 because position 0 belongs to kNone, the value kept when no word matches.
      for (int t = 1; t < 8; ++t)
        if (IMPSameName(MLeafText(node), kTolvTypes[t])) type = t;
      if (type == kNone)
        DebugOver(0, "<Unknown MSTolvModule::MTolvParm type %s for %s>\n", MLeafText(node), owner->GetShortName());
    } else if (IMPSameName(key, "Ports") || IMPSameName(key, "CopySourcePorts")) {
      auto& into = IMPSameName(key, "Ports") ? ports : copySourcePorts;
      for (const std::string& port : LeafList(node)) {
        if (auto* found = static_cast<MStaticPort*>(owner->GetNamedPort(port.c_str()))) {
          into.push_back(found);
        } else {
          DebugOver(0, "<Unknown MSTolvModule:MTolvParm port %s for %s>\n", port.c_str(), owner->GetShortName());
          DebugOver(0, "%s", hint);
        }
      }
    } else if (IMPSameName(key, "Parameters")) {
      for (const std::string& parameter : LeafList(node)) {
        if (MStaticParameter* found = owner->GetNamedParameter(parameter.c_str())) {
          parameters.push_back(found);
        } else {
          DebugOver(0, "<Unknown MSTolvModule:MTolvParm parm %s for %s>\n", parameter.c_str(), owner->GetShortName());
          DebugOver(0, "%s", hint);
        }
      }
    } else if (IMPSameName(key, "FileParameter")) {
      // Only records read before this one can be found, so a file parameter has to precede the
      // lists that use it. The pointer stays good while the list grows, because the vector moves
      // the unique_ptr and not the record. If nothing is found it stays null, and Execute then
      // skips the list.
      for (const auto& record : earlier)
        if (IMPSameName(record->name.c_str(), MLeafText(node))) fileParameter = record.get();
      if (!fileParameter)
        DebugOver(0,
                  "<MSTolvModule::MTolvParm ... can't find FileParameter %s for %s>\nAre the MTolvParameters in the "
                  "right order ... file first?\n",
                  MLeafText(node), owner->GetShortName());
    } else if (IMPSameName(key, "Output") && MIsLeaf(node, "PTNBool")) {
      output = static_cast<const PTNBool*>(node)->GetValue();
    } else {
      DebugOver(0, "<MSTolvModule::MTolvParm - unknown %s keyword %s in %s>\n", node->GetClassName(), key,
                owner->GetShortName());
    }
  }
}

MSTolvModule::MSTolvModule(const PTNSubTree* subtree) {
  const XOMArray& children = subtree->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* node = static_cast<const XOMParseTreeNode*>(children[i]);
    const char* key = node->GetName();
    if (IMPSameName(key, "MStaticModule") && MIsLeaf(node, "PTNSubTree")) {
      // Fills in the common part, ports and parameters included, which the MTolvParm constructor
      // looks up; hence this key has to come first in the tree.
      Initialize(static_cast<const PTNSubTree*>(node));
    } else if (IMPSameName(key, "MTolvParameter") && MIsLeaf(node, "PTNSubTree")) {
      // The record is built before it is added, so the list it searches holds its predecessors but
      // not itself.
      auto record = std::make_unique<MTolvParm>(this, static_cast<const PTNSubTree*>(node), parms_);
      parms_.push_back(std::move(record));
    } else if (IMPSameName(key, "TolvName") && MIsLeaf(node, "PTNString")) {
      // When this key is absent, GetProgramName falls back to the module's short name.
      program_ = MLeafText(node);
    }
  }
}

MSTolvModule::~MSTolvModule() = default;

PTNSubTree* MSTolvModule::Serialize() const {
  DebugOver(1, "<MSTolvModule::Serialize - note - incomplete>\n");
  auto* tree = new PTNSubTree("MSTolvModule");
  tree->AddChild(MStaticModule::Serialize());
  return tree;
}

// Returns the runner's 1 or 0, or 0 without any run when a temporary file cannot be made.
int MSTolvModule::Execute(MModule* module) {
  DebugOver(1, "<MSTolvModule[%s]::Execute>\n", module->GetShortName());
  if (GetDebugMode() == 0) {
    CreateConsole();
    ShowConsole(0);
  }
  // The file has to exist before the first MPutChar, which already looks up its key.
  if (!DKCheck(IMPGetPRMFilename())) IMPAcquirePRMFile(nullptr, 0);
  MPutChar("MONITOR", "OFF");
  char preparing[256];
  std::snprintf(preparing, sizeof preparing, NLSLookup("@MTolvMod-Prep:Preparing %s for execution"), GetShortName());
  module->SetProgress(0, preparing);
  for (const auto& record : parms_) {
    if (record->type == MTolvParm::kUserSupplied) {
      // The kind of the key decides the form of the value: 'C' takes the joined text, anything
      // else the numbers.
      if (IMPGetDefault(record->name.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr) == 'C') {
        MPutChar(record->name.c_str(), JoinedText(module, *record).c_str());
      } else {
        // Resetting first means that a module without values leaves the program its default and
        // not the numbers of the previous run.
        MResetReal(record->name.c_str());
        std::vector<float> values = JoinedNumbers(module, *record);
        if (!values.empty()) MPutReal(record->name.c_str(), values);
      }
    } else if (record->type == MTolvParm::kDefaulted) {
      if (IMPGetDefault(record->name.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr) == 'N') {
        std::vector<float> values;
        // A default of "1 0 3" becomes the numbers 1, 0 and 3. Empty words are dropped, since atof
        // would turn them into extra zeros.
        for (const std::string& word : MSplitFields(record->defaultValue, ' '))
          if (!word.empty()) values.push_back(static_cast<float>(std::atof(word.c_str())));
        MPutReal(record->name.c_str(), values);
      } else {
        MPutChar(record->name.c_str(), record->defaultValue.c_str());
      }
    } else if ((record->type == MTolvParm::kLog || record->type == MTolvParm::kReportFileName) &&
               !record->parameters.empty()) {
      // Has to be lowered here, because a record starts with 1 and OpenReportParameter never sets
      // it to 0.
      record->temporaryReport = 0;
      record->resolvedReport =
          OpenReportParameter(module, &record->temporaryReport, record->parameters[0]->GetName(), record->name.c_str());
    }
  }
  // Copy sources: their layers, port after port, fill the record's ports'
  // layers in order until those run out.
  for (const auto& record : parms_) {
    if (record->copySourcePorts.empty()) continue;
    // Flattened into single layers so that port borders need not match: target ports with 2 and 1
    // layers give three slots, and a source port with 4 layers fills those three and leaves its
    // last layer uncopied.
    std::vector<std::pair<MPort*, int>> targets;
    for (MStaticPort* definition : record->ports)
      if (MPort* port = module->GetNamedPort(definition->GetName()))
        for (int i = 0; i < port->GetLayerCount(kMDefaultLayers); ++i) targets.emplace_back(port, i);
    size_t next = 0;
    for (MStaticPort* definition : record->copySourcePorts) {
      MPort* source = module->GetNamedPort(definition->GetName());
      // The slot index carries on from one source port to the next. The result of the copy is not
      // looked at, so a layer that fails its check still uses up its slot.
      for (int i = 0; source && i < source->GetLayerCount(kMDefaultLayers) && next < targets.size(); ++i, ++next)
        PMCopyLayer(source, i, targets[next].first->GetLayerFile(targets[next].second, kMDefaultLayers),
                    targets[next].first->GetLayerNumber(targets[next].second, kMDefaultLayers));
    }
  }
  // The temporary files, one per file parameter, with the numbers their
  // channel and segment lists take in them.
  std::vector<std::unique_ptr<TolvFile>> files;
  // Finds the file of a parameter or adds it, so records naming the same file parameter share one
  // file. The entries are held by unique_ptr, which keeps returned references good when the vector
  // grows.
  auto fileOf = [&](MTolvParm* parameter) -> TolvFile& {
    for (auto& file : files)
      if (file->parameter == parameter) return *file;
    files.push_back(std::make_unique<TolvFile>());
    files.back()->parameter = parameter;
    return *files.back();
  };
  for (const auto& record : parms_) {
    bool channels = record->type == MTolvParm::kChanList;
    if (!channels && record->type != MTolvParm::kSegmList) continue;
    // Records outlive a run, so the numbers of the previous one have to go first.
    record->layerNumbers.clear();
    if (!record->fileParameter) continue;
    TolvFile& file = fileOf(record->fileParameter);
    // An output segment list has nothing to hand over: its ports are emptied and its key goes back
    // to the default. fileOf was called before this point, so the program still gets a file to
    // write to. Output channels do not take this path, since channels are linked into the file and
    // need their numbers.
    if (!channels && record->output) {
      for (MStaticPort* definition : record->ports)
        if (MPort* port = module->GetNamedPort(definition->GetName())) port->ClearLayers(kMDefaultLayers);
      MResetReal(record->name.c_str());
      continue;
    }
    // A reference, so records sharing a file continue each other's numbers: two channel lists with
    // 3 and 2 layers get 1, 2, 3 and 4, 5.
    int& counter = channels ? file.channels : file.segments;
    for (MStaticPort* definition : record->ports) {
      MPort* port = module->GetNamedPort(definition->GetName());
      if (!port) continue;
      (channels ? file.channelPorts : file.segmentPorts).push_back(port);
      for (int i = 0; i < port->GetLayerCount(kMDefaultLayers); ++i) record->layerNumbers.push_back(++counter);
    }
    // Without layers the key would otherwise keep the list of an earlier run.
    if (record->layerNumbers.empty()) MResetReal(record->name.c_str());
  }
  for (size_t i = 0; i < files.size(); ++i) {
    TolvFile& file = *files[i];
    char* name = GetModelTempFileName();
    file.name = name ? name : "";
    std::free(name);
    // Clears away a file that already has this name before Create makes the new one; a failed
    // deletion is not fatal here.
    if (!file.name.empty() && DKCheck(file.name.c_str())) IMPWithoutFatal([&] { return DKDelete(file.name.c_str()); });
    MPutChar(file.parameter->name.c_str(), file.name.c_str());
    // Each file gets an equal share of the progress bar: with four files the second starts at 0.25
    // and covers 0.25.
    void* range = IMPCreateCumulativeProgress(static_cast<double>(i) / files.size(), 1.0 / files.size(),
                                              MModule::GetProgressFunction(), module->GetSelf());
    file.marshall->Setup(file.name.c_str());
    file.marshall->SetProgress(IMPCumulativeProgress, preparing, range);
    for (MPort* port : file.channelPorts)
      for (int l = 0; l < port->GetLayerCount(kMDefaultLayers); ++l)
        file.marshall->AddChannelLink(port->GetLayerFile(l, kMDefaultLayers), port->GetLayerNumber(l, kMDefaultLayers));
    for (MPort* port : file.segmentPorts)
      for (int l = 0; l < port->GetLayerCount(kMDefaultLayers); ++l)
        file.marshall->AddSegmentCopy(port->GetLayerFile(l, kMDefaultLayers), port->GetLayerNumber(l, kMDefaultLayers),
                                      port->GetType());
    FILE* made = file.marshall->Create();
    // The progress link is cut before range is freed, since the marshall would otherwise keep a
    // pointer to freed memory.
    file.marshall->SetProgress(nullptr, nullptr, nullptr);
    std::free(range);
    // One failed file ends the whole run, so the files made before it are destroyed too.
    if (!made) {
      for (auto& other : files) other->marshall->Destroy();
      return 0;
    }
    file.marshall->Close();
  }
  // This pass must follow Create, because RemapSegment gives the numbers that segments have in the
  // finished file. Records without numbers were dealt with in the numbering pass.
  for (const auto& record : parms_) {
    if (record->layerNumbers.empty()) continue;
    std::vector<int> numbers = record->layerNumbers;
    if (record->type == MTolvParm::kSegmList) {
      TolvFile& file = fileOf(record->fileParameter);
      // The segment positions in the order they were added, as numbered in
      // the temporary file.
      for (int& n : numbers) n = file.marshall->RemapSegment(n);
    }
    MPutNumberList(record->name.c_str(), numbers);
  }
  module->SetProgress(0, nullptr);
  int result = TolvProgramRunner(module, GetProgramName());
  MPutChar("MONITOR", "ON");
  // Reports are collected after a failed run as well, and before the output values are read back.
  for (const auto& record : parms_) {
    if (record->type != MTolvParm::kLog && record->type != MTolvParm::kReportFileName) continue;
    if (!record->parameters.empty())
      AppendReportToLog(module, record->temporaryReport, record->resolvedReport.c_str(),
                        record->parameters[0]->GetName());
    record->resolvedReport.clear();
  }
  for (auto& file : files)
    if (FILE* fp = file->marshall->GetFP()) GDBSync(fp);
  if (result) {
    for (const auto& record : parms_) {
      if (record->type != MTolvParm::kUserSupplied || !record->output || record->parameters.empty()) continue;
      // In a direct run the state is kRunning while values are set and kRunnable afterwards,
      // whatever it was before.
      bool standAlone = module->IsDirectRun();
      if (standAlone) module->SetExecutionState(MModule::kRunning);
      IMPOpen(-1);
      if (IMPGetDefault(record->name.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr) == 'C') {
        // Holds the 64 characters of a parameter-file text plus the closing null. Trailing blanks
        // are cut so that they do not become part of the module's value.
        char text[65] = "";
        IMPGetChar(record->name.c_str(), text, 64);
        std::string value = text;
        while (!value.empty() && value.back() == ' ') value.pop_back();
        if (MParameter* parameter = module->GetNamedParameter(record->parameters[0]->GetName()))
          parameter->SetValue(value.c_str());
      } else {
        float values[16];
        // Value i goes to parameter i, and the shorter side sets the count: 2 values for 3
        // parameters leave the third as it was. A text value, by contrast, goes to the first
        // parameter alone.
        int n = IMPGetNumeric(record->name.c_str(), "R", values, 16);
        for (int i = 0; i < n && i < static_cast<int>(record->parameters.size()); ++i)
          if (MParameter* parameter = module->GetNamedParameter(record->parameters[i]->GetName()))
            parameter->SetValueReal(values[i]);
      }
      if (standAlone) module->SetExecutionState(MModule::kRunnable);
    }
  }
  for (auto& file : files) file->marshall->Destroy();
  return result;
}

MStaticModule* MReadTolvModule(const PTNSubTree* subtree) { return new MSTolvModule(subtree); }

int PMCopyLayer(MPort* source, int index, FILE* destination, int destinationLayer) {
  FILE* fp = source->GetLayerFile(index, kMDefaultLayers);
  int layer = source->GetLayerNumber(index, kMDefaultLayers);
  DebugOver(1, "<PMCopyLayer %s(%s,%d) to (%s,%d)>\n", source->GetName(), fp ? fp2filename(fp) : "", layer,
            destination ? fp2filename(destination) : "", destinationLayer);
  char name[32];
  std::snprintf(name, sizeof name, "Layer[%d]", index);
  int type = source->GetType();
  // An error raised by the checks ends only this call and comes back as false, so a wrong layer
  // does not stop the program.
  bool checked = IMPTrapCallHere([&] {
    if (type == kMPortRaster) {
      CheckChan(fp, name, &layer, 1);
      return;
    }
    // A table port may hold the other half of its pair.
    int other = type == kMPortLUT        ? kMPortLUTBreak
                : type == kMPortLUTBreak ? kMPortLUT
                : type == kMPortPCT      ? kMPortPCTBreak
                : type == kMPortPCTBreak ? kMPortPCT
                                         : 0;
    int expected = type;
    // Asks for the next segment of the other type after layer - 1. For layer 7 the search starts
    // behind 6, and only the answer 7 means that this very layer has the other type.
    if (other && GDBSegNext(fp, other, layer - 1) == layer) expected = other;
    // The port keeps the new type after this function, and the copy below relies on that when it
    // asks GetType again instead of using the older local value.
    if (expected != type) source->SetType(expected, 1);
    GDBSegCheck(fp, &layer, 1, expected, name);
  });
  if (!checked) {
    // The failure is reported by -1 alone, so the error number is cleared for later callers.
    IMPSetErrno(0);
    return -1;
  }
  return CopyLayerToFile(fp, source->GetType(), layer, destination, destinationLayer, true);
}
