// Running a module by itself from its control panel: the checks of its
// ports and parameters, opening the named inputs, the run under a progress
// monitor, and writing the outputs to the named files.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbtransfer.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/progress.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilelayer.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/project.h"
#include "model/m_imexport.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/m_staticparam.h"
#include "model/m_staticport.h"
#include "modelgui/mcacheview.h"
#include "modelgui/mcontrolpanel.h"
#include "modelgui/modelapp.h"
#include "modelgui/mparamtabs.h"
#include "modelgui/mporttab.h"
#include "wux/display.h"
#include "wux/monitor.h"
#include "wux/window.h"

namespace {

// Whether a file of the name could be made: its folder exists and takes
// new files, and the name is not a folder itself.
bool CanCreate(const std::string& name) {
  // An existing file must be writable and not a folder; otherwise the folder part decides.
  // "out/a.pix" checks "out", "a.pix" checks ".", and "/a.pix" checks "/", where cutting at the
  // slash would have left nothing. Nothing is created by the test, so the later write can still
  // fail.
  struct stat st {};
  if (stat(name.c_str(), &st) == 0) return !S_ISDIR(st.st_mode) && access(name.c_str(), W_OK) == 0;
  const size_t slash = name.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(folder.c_str(), W_OK | X_OK) == 0;
}

// Whether one of the listed channels of the open file holds edits that
// are not written yet: the run must see them, not what is on disk.
bool HoldsUnsavedEdits(FILE* fp, const std::vector<int>& channels) {
  for (int channel : channels) {
    auto* layer = dynamic_cast<TYRNRasterLayer*>(TYRNExistingLayerOfHandle(fp, 2, channel));
    // Only a tile layer already there can hold edits: none is made here.
    TYRNTileLayer* tiles = layer && layer->HasTileLayer() ? layer->GetTileLayerRef() : nullptr;
    if (tiles && tiles->GetModifiedRect()) return true;
  }
  return false;
}

// Copies the channels, edits included, into a new temporary file of the
// engine's (tagged, so that the last port letting go deletes it); null when
// the copy fails.
FILE* CopyChannels(MModule* module, FILE* fp, const std::vector<int>& channels) {
  // The returned C string is copied and freed at once; from here on only the std::string is used.
  char* made = MNewTemporaryLayerName();
  const std::string name = made ? made : "";
  std::free(made);
  if (name.empty()) return nullptr;
  // The name is reserved by an empty file the driver will not create over.
  if (DKCheck(name.c_str())) IMPTrapCallHere([&] { DKDelete(name.c_str()); });
  GDBTransferInfo* request = GDBCreateTransfer();
  request->pszDstName = name.c_str();
  request->nFlags = 47;
  request->pfnProgress = MModule::GetProgressFunction();
  request->pProgressData = module->GetSelf();
  GDBAddTransferLayer(request, fp, 1, 0, nullptr, 0);
  // Destination channels are numbered from 1 in list order, whatever their source numbers were.
  // OpenInputs relies on this when it renumbers its layers after the copy.
  for (size_t i = 0; i < channels.size(); ++i)
    GDBAddTransferLayer(request, fp, 2, channels[i], nullptr, static_cast<int>(i) + 1);
  // The request owns up to two outcomes: a finished copy, handed to the caller, or a half-made
  // destination, which is closed here. The handle must be taken out of the request before the
  // request is destroyed.
  FILE* copy = GDBTransferLayers(request) ? request->fpDst : nullptr;
  if (!copy && request->fpDst) IMPTrapCallHere([&] { GDBClose(request->fpDst); });
  GDBDestroyTransfer(request);
  if (copy) MMarkTemporaryFile(copy);
  return copy;
}

// Gives null for a port without layers, so callers must test the result before comparing or
// copying it.
const char* FirstLayerFileName(MPort* port) {
  FILE* fp = port->GetLayerCount(kMDefaultLayers) ? port->GetLayerFile(0, kMDefaultLayers) : nullptr;
  return fp ? fp2name(fp) : nullptr;
}

}  // namespace

// Validates the ports before anything is opened and marks which of them take part in the run. The
// first failure brings up the log tab, reports there and returns 0, leaving later ports unchecked.
// HandleRun calls this before its progress monitor exists.
int MMegaTab::CheckPorts() {
  MakeCurrent();
  for (MMCPPort* entry : inputPorts_) {
    MPort* port = entry->GetPort();
    if (!port) continue;
    if (entry->IsValid()) {
      port->SetConnected(1);
      continue;
    }
    port->SetConnected(0);
    if (port->GetStaticPort() && port->GetStaticPort()->IsMandatory()) {
      SelectTab("LogA");
      module_->ReportIMPError(-1, NLSLookup("@MMCP-InvalidInport:Input not selected or invalid.\n"), nullptr);
      return 0;
    }
    // An optional input that isn't valid is emptied rather than refused, so that OpenInputs finds
    // no name in the entry and passes it by.
    entry->SetLayerText("");
    entry->SetFileName("");
  }
  int anyOutput = 0;
  for (MMCPPort* entry : outputPorts_) {
    MPort* port = entry->GetPort();
    if (!port) continue;
    // Only an output with a name is tested for being writable. One that is merely ticked for
    // viewing needs no file and still counts as an output below.
    if (entry->IsNameGiven() && !CanCreate(entry->GetFileName())) {
      SelectTab("LogA");
      module_->ReportIMPError(-1, NLSLookup("@MMCP-InvalidOutport:Output not selected or invalid.\n"), nullptr);
      return 0;
    }
    if (entry->GetViewer() || entry->IsNameGiven()) {
      port->SetConnected(1);
      anyOutput = 1;
    }
  }
  // A module without output ports may run with nothing chosen; one that has them needs at least
  // one name or viewer.
  if (!outputPorts_.empty() && !anyOutput) {
    SelectTab("LogA");
    module_->ReportIMPError(-1,
                            NLSLookup("@MMCP-NoOutputSpecified:\n\n*************** No Output Specified "
                                      "***************\nPlease enter an output filename or toggle a viewer.\n"),
                            nullptr);
    return 0;
  }
  return 1;
}

// Stops at the first input control that refuses its value and brings up the tab of that
// parameter's group, or "InputParams1" when the group has no name. Controls before it have already
// passed their values on. The results of the output controls are ignored, so they can't stop a
// run.
int MMegaTab::AcceptParameters() {
  MakeCurrent();
  for (MBaseMCPParameter* control : inputControls_) {
    if (control->AcceptParameterValue()) continue;
    const char* group = control->GetParameter()->GetDefinition()->GetGroup();
    SelectTab(group && *group ? group : "InputParams1");
    return 0;
  }
  for (MBaseMCPParameter* control : outputControls_) control->AcceptParameterValue();
  return 1;
}

// Opens each named input and hands its chosen layers to the port. A 0 can come after some ports
// are already filled; HandleRun still goes through HandleResults, which clears the input ports.
int MMegaTab::OpenInputs() {
  MakeCurrent();
  for (MMCPPort* entry : inputPorts_) {
    MPort* port = entry->GetPort();
    if (!port || !entry->IsNameGiven()) continue;
    port->SetConnected(1);
    port->ClearLayers(kMDefaultLayers);
    FILE* fp = nullptr;
    // A trapped error and a null handle are treated alike: the user gets a warning with the file's
    // name and the run stops.
    if (!IMPTrapCallHere([&] { fp = GDBOpen(entry->GetFileName(), "r"); }) || !fp) {
      IMPError(-1, IMP_WARNING, NLSLookup("@MMCP-FileMissing:Unable to open file %s.\n"), entry->GetFileName());
      return 0;
    }
    std::vector<int> numbers = entry->GetLayerNumbers();
    bool copyFailed = false;
    // The low 16 bits of the port's type hold its kind. Only raster inputs taken from a map layer
    // are checked for edits; other inputs are read straight from their file.
    if (entry->IsMapLayerPort() && (port->GetType() & 0xffff) == kMPortRaster && HoldsUnsavedEdits(fp, numbers)) {
      FILE* copy = CopyChannels(module_, fp, numbers);
      GDBClose(fp);
      fp = copy;
      // The copy holds just the chosen channels, so the original numbers no longer apply: channels
      // 4 and 7 of the source are 1 and 2 in the copy.
      for (size_t i = 0; i < numbers.size(); ++i) numbers[i] = static_cast<int>(i) + 1;
      copyFailed = !copy;
      if (!fp) return 0;
    }
    int ok = !copyFailed;
    // Layer i of the port is the i-th chosen number, so the user's order of channels is kept. The
    // loop ends at the first layer the port refuses.
    for (size_t i = 0; i < numbers.size() && ok; ++i)
      ok = port->SetLayer(fp, numbers[i], port->GetType(), static_cast<int>(i), kMDefaultLayers);
    // The port holds its own references.
    GDBClose(fp);
    if (!ok) return 0;
  }
  return 1;
}

int MMegaTab::PrepareOutputs() {
  MakeCurrent();
  ModelApp* app = FindModelApp();
  // The whole loop runs under one trap, so an error raised for any output makes the result 0 and
  // the module isn't executed.
  return IMPTrapCallHere([&] {
    for (size_t i = 0; i < outputPorts_.size(); ++i) {
      MMCPPort* entry = outputPorts_[i];
      MPort* port = entry->GetPort();
      if (!port) continue;
      port->ClearLayers(kMDefaultLayers);
      // Inside the host, the file name typed on the ports tab replaces the entry's name if its
      // new-file box is ticked. HandleResults later reads the entry's name back as the one to
      // remember.
      if (app && app->IsHostApplication() && portTab_ && portTab_->IsNewFileTicked(static_cast<int>(i)))
        entry->SetFileName(portTab_->GetNewFileText(static_cast<int>(i)).c_str());
      // The name is copied first, so that SetFileName isn't given a pointer into the entry's own
      // text.
      const std::string name = entry->GetFileName();
      entry->SetFileName(name.c_str());
      if (!name.empty()) port->SetConnected(1);
    }
  });
}

// Runs the module shown in the panel from checks to written outputs. Failed checks return early
// with only the buttons to restore. Once the monitor is up, both success and failure pass through
// the same path below, which clears the ports, removes the monitor and enables the buttons again.
int MModuleControlPanel::HandleRun() {
  MMegaTab* set = shown_;
  if (!set) return 0;
  // The buttons stay off during the run so that a second run can't be started from them while this
  // one is working; each return after this point must turn them on again.
  SetRunButtonsSensitive(0);
  set->ClearMarkedParameters();
  if (!set->CheckPorts() || !set->AcceptParameters()) {
    SetRunButtonsSensitive(1);
    return 0;
  }
  MModule* inner = module_->GetCurrentModule();
  if (dirty_) {
    module_->SetErrorReported(0);
    module_->SetFailed(0);
    module_->UpdateExecutionState();
  }
  WUXMonitor* monitor = nullptr;
  if (WUXDisplay* display = app_ ? app_->GetDisplay() : nullptr) {
    char text[512];
    std::snprintf(text, sizeof text, NLSLookup("@MCP-Running:Running %s ..."), module_->GetShortName());
    monitor = new WUXMonitor(display, "ImportM", wuxText, text, wuxEnd);
    monitor->Popup(0, static_cast<const WUXArray*>(nullptr));
  }
  // The module and its current inner module can be two objects, and either may report progress, so
  // both get the monitor when they differ.
  if (monitor) {
    module_->SetProgressFunction(WUXMonitorProgress, monitor, 10);
    if (inner != module_) inner->SetProgressFunction(WUXMonitorProgress, monitor, 10);
  }
  module_->SetAbort(0);
  // Inputs come first: if one can't be opened, the outputs' layers and names are left alone.
  int success = set->OpenInputs() && set->PrepareOutputs();
  if (success) {
    module_->UpdateExecutionState();
    success = module_->Execute();
  }
  // This is called even after a failure, with 0 passed in, because it also releases the layers the
  // ports hold. It may turn a successful run into a failed one when an output can't be written.
  success = HandleResults(success);
  if (monitor) {
    monitor->Popdown();
    monitor->DestroyNow();
  }
  // The progress data pointed at the monitor just destroyed, so the dummy function must replace it
  // before anything reports progress again.
  module_->SetProgressFunction(IMPDummyProgress, nullptr, 10);
  if (inner != module_) inner->SetProgressFunction(IMPDummyProgress, nullptr, 10);
  SetRunButtonsSensitive(1);
  // A run the user aborted writes neither closing line to the log and isn't marked as failed.
  if (!module_->IsAborted()) {
    if (success) {
      module_->WriteToLog("\n\nExecution Successful.\n", 1);
    } else {
      module_->WriteToLog("\n\nError During Execution.\n", 0);
      module_->SetFailed(1);
      module_->SetAbort(0);
    }
  }
  if (!success) SelectLogTabOnError();
  return success;
}

int MModuleControlPanel::HandleResults(int success) {
  MMegaTab* set = shown_;
  set->MakeCurrent();
  // The inputs are no longer needed once the run is over, so their layers go before the outputs
  // are written.
  for (MMCPPort* entry : set->GetInputPorts())
    if (MPort* port = entry->GetPort()) port->ClearLayers(kMDefaultLayers);
  const std::vector<MMCPPort*>& outputs = set->GetOutputPorts();
  MPortMCPTab* tab = set->GetPortTab();
  // Inside the host with the project's trees, outputs without a new file
  // stay in their own files for the host to show. Without the trees the
  // names the user typed hold.
  const bool host = app_ && app_->IsHostApplication() && runMode_ && tab && tab->HasProject();
  // The names as they stood before the host changes them, one for each output and in the same
  // order. The grouping below and UpdateCommonViewer index this list by output number, so an entry
  // must be added even for outputs that are skipped.
  std::vector<std::string> remembered;
  for (size_t i = 0; i < outputs.size(); ++i) {
    MMCPPort* entry = outputs[i];
    remembered.push_back(entry->GetFileName());
    MPort* port = entry->GetPort();
    if (!port || port->GetLayerCount(kMDefaultLayers) == 0) continue;
    // Outside the host the viewer is opened here, while the port still holds its layers; they are
    // cleared at the end of this method.
    if (entry->GetViewer() && app_ && !app_->IsHostApplication()) app_->ViewPortCache(port, -1);
    if (!host) continue;
    const int n = static_cast<int>(i);
    const char* own = FirstLayerFileName(port);
    const std::string chosen = tab->GetNewFileText(n);
    entry->SetFileName(!tab->IsNewFileTicked(n) ? (own ? own : "") : chosen.empty() ? "Untitled" : chosen.c_str());
    const int type = port->GetType() & 0xffff;
    if (type == 2 || type == 101 || type == 116) entry->SetViewer(tab->IsViewerTicked(n));
  }
  // Outputs that name one file go into it together, once.
  std::vector<bool> handled(outputs.size(), false);
  // Takes each output not yet handled and gathers the later ones with the same name, ignoring
  // case. For "out.pix", "x.pix" and "OUT.pix", the first pass writes outputs 0 and 2 in one call
  // and the second writes output 1. One call for each file keeps a later output from being written
  // as a separate job to the same file.
  for (size_t i = 0; success && i < outputs.size(); ++i) {
    if (handled[i]) continue;
    const std::string name = outputs[i]->GetFileName();
    std::vector<MPort*> ports;
    for (size_t k = i; k < outputs.size(); ++k) {
      if (strcasecmp(remembered[k].c_str(), name.c_str()) != 0) continue;
      handled[k] = true;
      MPort* port = outputs[k]->GetPort();
      if (!port || port->GetLayerCount(kMDefaultLayers) == 0 || name.empty()) continue;
      const char* own = FirstLayerFileName(port);
      // An output whose layers already live in the named file needs no writing. This test does
      // respect case, unlike the grouping.
      if (own && std::strcmp(own, name.c_str()) == 0) continue;
      ports.push_back(port);
    }
    if (ports.empty()) continue;
    if (!MPortsWriteToFile(module_, ports, name.c_str())) {
      if (module_->IsErrorReported() || module_->IsFailed()) SelectLogTabOnError();
      success = 0;
      break;
    }
  }
  // The map is updated only after the files are written, and before the ports are cleared, because
  // ShowResult still reads layer counts and numbers from them.
  if (success && host && !module_->IsErrorReported() && !module_->IsFailed()) UpdateCommonViewer(remembered);
  for (size_t i = 0; i < outputs.size(); ++i) {
    MPort* port = outputs[i]->GetPort();
    const int n = static_cast<int>(i);
    // What the host shows from the port's own file stays held.
    if (port && !(host && !tab->IsNewFileTicked(n) && tab->IsViewerTicked(n))) port->ClearLayers(kMDefaultLayers);
  }
  if (module_->IsErrorReported() || module_->IsFailed()) SelectLogTabOnError();
  return success;
}

// Reopens each result through the project's file manager, so that the map uses the project's
// handle and not the port's. Each file is opened and shown under its own trap, so one bad result
// doesn't keep the next from being shown.
void MModuleControlPanel::UpdateCommonViewer(const std::vector<std::string>& remembered) {
  FMFileManager* files = GetProjectFileManager();
  TYRNProject* project = TYRNGetCurrentProject();
  MPortMCPTab* tab = shown_->GetPortTab();
  if (!files || !project || !tab) return;
  // Results go into the map shown; without one a new map gets this name.
  const char* mapName = project->GetCurrentMap() ? nullptr : NLSLookup("@ModelerResult:Modeler Result");
  const std::vector<MMCPPort*>& outputs = shown_->GetOutputPorts();
  for (size_t i = 0; i < outputs.size(); ++i) {
    MMCPPort* entry = outputs[i];
    const std::string name = entry->GetFileName();
    if (!name.empty() && DKCheck(name.c_str())) {
      // The engine's own files are known by their mark, never by their name.
      int temporary = 0;
      IMPTrapCallHere([&] {
        FILE* fp = GDBOpen(name.c_str(), "r");
        const char* mark = fp ? GDBFetchMetaDataEntry(fp, 1, 0, "_MPIPE_TEMPORARY_FILE") : nullptr;
        // The mark is compared before the file is closed, and only the resulting flag is carried
        // out of the trap.
        temporary = mark && strcasecmp(mark, "TRUE") == 0;
        if (fp) GDBClose(fp);
      });
      int id = -1;
      // If the open raises an error, id stays -1, the handle is null and the output isn't shown.
      IMPTrapCallHere(
          [&] { id = temporary ? files->OpenHiddenFile(name.c_str(), "r+") : files->OpenFile(name.c_str(), "r+"); });
      FILE* fp = id >= 0 ? files->GetFileHandle(id) : nullptr;
      if (fp && !temporary) IMPTrapCallHere([&] { GDBSync(fp); });
      if (fp && entry->GetViewer() && entry->GetPort())
        IMPTrapCallHere([&] { ShowResult(project, fp, entry->GetPort(), mapName); });
    }
    // After showing, a new-file output gets back the name it had before the run, and other outputs
    // are emptied, so the name of an engine file isn't left in the entry.
    entry->SetFileName(tab->IsNewFileTicked(static_cast<int>(i)) && i < remembered.size() ? remembered[i].c_str() : "");
  }
}

// Puts the output's layers into the project's map, or a report window for
// the kinds that are no picture.
void MModuleControlPanel::ShowResult(TYRNProject* project, FILE* fp, MPort* port, const char* mapName) {
  const int type = port->GetType() & 0xffff;
  const int count = port->GetLayerCount(kMDefaultLayers);
  const int first = count ? port->GetLayerNumber(0, kMDefaultLayers) : 0;
  switch (type) {
    case kMPortRaster:
      // When the port holds as many channels as the file, 0 is passed instead of a channel number;
      // otherwise the port's first channel is passed. A port with 3 layers on a file of 3 channels
      // gives 0, and on a file of 5 gives the first layer's number.
      project->AddFileToMap(fp, type, GDBChanNum(fp) == count ? 0 : first, 1, mapName, nullptr);
      return;
    case 101:
      // With several layers the file is walked, and each segment of this type is added, not just
      // those the port lists. With one layer or none, the call at the end of the method adds it.
      if (count > 1) {
        for (int s = GDBSegNext(fp, 101, 0); s > 0; s = GDBSegNext(fp, 101, s))
          project->AddFileToMap(fp, type, s, 1, mapName, nullptr);
        return;
      }
      break;
    case kMPortVector:
      for (int k = 0; k < count; ++k)
        project->AddFileToMap(fp, type, port->GetLayerNumber(k, kMDefaultLayers), 1, mapName, nullptr);
      return;
    case 121:
    case 140:
    case 150:
    case 180: {
      // The first segment of the type is looked up in the reopened file, and a file without one
      // opens no panel.
      const int segment = GDBSegNext(fp, type, 0);
      if (segment > 0) MShowDetailPanel(fp, segment, "Result", type, 500, 500, module_->GetModel());
      return;
    }
    default:
      break;
  }
  project->AddFileToMap(fp, type, first, 1, mapName, nullptr);
}
