// The import, export, split, merge, marshalling and AVHRR functions with
// the configuration steps that reshape their ports, the odd, even and
// power-of-two checks, and the writing of port layers to a named file.
#include "model/m_imexport.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbtransfer.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_georef.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/legacycounter.h"
#include "model/m_event.h"
#include "model/m_fileinfo.h"
#include "model/m_keys.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_pipe.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticmodule.h"
#include "model/m_staticport.h"
#include "model/pfuncman.h"

namespace {

// Checks numbers, reshapes the ports of modules and moves layers between files and ports, through
// functions registered by name. Configuration functions add, retype, flag or remove ports when
// connections or parameters change; the run functions then fill the outputs (area 1) or write the
// layers of the inputs (area 0) to a file. Import, marshalling and AVHRR first empty the output
// area into a pool and rebuild it from there, so that connected ports survive. The two ways to
// write a named file share one writer. The counter hooks are the state shared by all modules.
long long ValueOf(void* text) { return text ? std::atoll(static_cast<const char*>(text)) : 0; }

const char kTemporaryMark[] = "_MPIPE_TEMPORARY_FILE";

// Returns a copy of the area's port list, so callers can add or destroy ports while looping over
// it. The copy does not follow such changes and must be fetched again afterwards. A missing area
// gives an empty list.
std::vector<MPort*> Ports(const MModule* module, int area) {
  std::vector<MPort*> ports;
  MPortArea* a = module->GetPortAreaAt(area);
  for (int i = 0; a && i < a->GetPortCount(); ++i) ports.push_back(a->GetPort(i));
  return ports;
}

bool IsTemplatePort(const MPort* port) { return port->GetStaticPort() && port->GetStaticPort()->IsTemplate(); }

MPort* AddTemplatePort(MModule* module, bool output, int type) { return module->AddTemplatePort(output, type); }

void DestroyPort(MPort* port) {
  // The port leaves its area before it is deleted, so the area keeps no pointer to freed memory.
  if (MPortArea* area = port->GetArea()) area->RemovePort(port);
  delete port;
}

// An unconnected port answers kMPortAny, the same as a pipe whose type is not settled yet.
int PipeType(const MPort* port) { return port->GetPipe() ? port->GetPipe()->GetPortDataType() : kMPortAny; }

void Retype(MPort* port, int type) {
  // Port and pipe are compared separately, because one may already have the type while the other
  // does not.
  if (port->GetType() != type) port->SetType(type, 1);
  if (port->GetPipe() && port->GetPipe()->GetPortDataType() != type) port->GetPipe()->SetPortDataType(type);
}

// The ports a configuration takes out of their area, to be re-used for the
// outputs it makes again; the ones left over go at the end.
class RemovedPorts {
 public:
  explicit RemovedPorts(MModule* module) : module_(module) {
    MPortArea* area = module->GetPortAreaAt(1);
    // Takes index 0 again and again, which works because each removal moves the next port to the
    // front.
    while (area && area->GetPortCount()) {
      MPort* port = area->GetPort(0);
      area->RemovePort(port);
      ports_.push_back(port);
    }
  }
  // A port of the type holding the layers, re-used when one fits; a name
  // given replaces the template's.
  MPort* Add(int type, FILE* fp, const std::vector<int>& numbers, const char* name = nullptr) {
    MPort* port = nullptr;
    // The first port of the type or of type Any wins, in the old port order, so an Any port
    // standing before an exact match is taken first.
    for (auto it = ports_.begin(); it != ports_.end(); ++it)
      if ((*it)->GetType() == type || (*it)->GetType() == kMPortAny) {
        port = *it;
        ports_.erase(it);
        break;
      }
    if (port) {
      // A removed port must still know its former area: that pointer is the way back in, here and
      // in Finish.
      if (MPortArea* area = port->GetArea()) area->AddPort(port);
      port->SetInvalid(0);
      if (port->GetType() != type) port->SetType(type, 1);
    } else {
      port = AddTemplatePort(module_, true, type);
      if (!port) return nullptr;
    }
    if (name) port->SetName(name);
    // Layers of the port's earlier use go first. Then numbers {3, 5} become layers 0 and 1 of the
    // port, while an empty list leaves a port without layers, to be filled when the module runs.
    port->ClearLayers(kMDefaultLayers);
    for (size_t i = 0; i < numbers.size(); ++i)
      port->SetLayer(fp, numbers[i], type, static_cast<int>(i), kMDefaultLayers);
    return port;
  }
  // Answers whether a port had to stay for its pipe alone.
  bool Finish() {
    // Has to be called once the outputs are rebuilt, since no destructor deals with the ports
    // still in the pool. A leftover with a pipe returns to the area marked invalid, which keeps
    // the user's connection; the others are deleted.
    bool kept = false;
    for (MPort* port : ports_) {
      if (port->GetPipe()) {
        if (MPortArea* area = port->GetArea()) area->AddPort(port);
        port->SetInvalid(1);
        kept = true;
      } else {
        delete port;
      }
    }
    ports_.clear();
    return kept;
  }

 private:
  MModule* module_;
  std::vector<MPort*> ports_;
};

struct Summary {
  // Sizes that stay 0 mean that no layer with a file was found, and ExportPorts gives up on that.
  int pixels = 0, lines = 0, rasters = 0, channelType = 1;
  ProjInfo_t georef{};
  bool haveGeoref = false;
};

Summary Summarize(const std::vector<MPort*>& ports) {
  Summary s;
  int widest = 0;
  for (MPort* port : ports)
    for (int i = 0; i < port->GetLayerCount(kMDefaultLayers); ++i) {
      FILE* fp = port->GetLayerFile(i, kMDefaultLayers);
      if (!fp) continue;
      // Width and height are maximised separately: files of 100 x 50 and 80 x 90 give 100 x 90.
      // The channel type is the highest type code among the raster layers, and the georeferencing
      // comes from the first file that yields one.
      s.pixels = std::max(s.pixels, GDBChanXSize(fp));
      s.lines = std::max(s.lines, GDBChanYSize(fp));
      if ((port->GetLayerType(i, kMDefaultLayers) & 0xffff) == kMPortRaster) {
        ++s.rasters;
        widest = std::max(widest, GDBChanType(fp, port->GetLayerNumber(i, kMDefaultLayers)));
      }
      if (!s.haveGeoref && GDBProjectionIO(fp, 0, &s.georef) >= 0) s.haveGeoref = true;
    }
  if (widest > 0) s.channelType = widest;
  return s;
}

std::string ParameterText(MModule* module, const char* name, const char* otherwise) {
  MParameter* p = module->GetNamedParameter(name);
  // The fallback applies to a missing parameter; one that exists with an empty value returns the
  // empty text.
  return p ? p->GetValue() : otherwise;
}

int ParameterInt(MModule* module, const char* name, int otherwise) {
  MParameter* p = module->GetNamedParameter(name);
  return p ? p->GetIntValue() : otherwise;
}

void WarnNotCreated(const char* name) { MWarnFileNotCreated(name); }

// The legacy layer's counters unless a caller installs others.
void* LegacyCreateCounter(const char* text) { return CreateCounter(nullptr, text); }
void LegacyCounterSetValue(void* counter, double value) { CounterSetValue(static_cast<Counter_t*>(counter), value); }
void LegacyDestroyCounter(void* counter) { EndCounter(static_cast<Counter_t*>(counter)); }

MCounterHooks gCounters = {LegacyCreateCounter, LegacyCounterSetValue, LegacyDestroyCounter};

// The number a channel of the type gets when it is added to the file, or
// -1 when it cannot be added.
int AddChannelForType(FILE* fp, FILE* source, int channel) {
  int type = GDBChanType(source, channel);
  // Counted before the channel is added, or the new one would be included. With channel types 1, 1
  // and 4 and a new channel of type 2, two are not above it, so in a native file it becomes
  // channel 3 and the old third moves to 4. Other formats append it as channel 4.
  int below = 0, n = GDBChanNum(fp);
  for (int i = 1; i <= n; ++i)
    if (GDBChanType(fp, i) <= type) ++below;
  GDBInfo_s* info = GDBGetFormatInfo(fp2type(fp));
  if (!info || !info->ChanAdd) return -1;
  void* counter = gCounters.CreateCounter
                      ? gCounters.CreateCounter(NLSLookup("@AddChanCounter:Adding new image layer..."))
                      : nullptr;
  if (counter && gCounters.CounterSetValue) gCounters.CounterSetValue(counter, 0);
  bool added = IMPTrapCallHere([&] { GDBChanAdd(fp, type, 1, nullptr); });
  if (counter && gCounters.CounterSetValue) gCounters.CounterSetValue(counter, 100);
  if (counter && gCounters.DestroyCounter) gCounters.DestroyCounter(counter);
  if (!added) return -1;
  IMPTrapCallHere([&] { GDBSync(fp); });
  if (fp2type(fp) != GDB_FORMAT_NATIVE || GDBHint(fp)) return n + 1;
  // The native file keeps its channels ordered by type.
  return type >= 1 && type <= 4 ? below + 1 : 0;
}

// Keeps the model that made a native file in a text segment "Model" of it.
// The model goes through a temporary file of a unique name, never a fixed
// one that another run could be writing at the same time.
void SaveModelToFile(MModel* model, FILE* fp) {
  if (!model || !fp) return;
  // The name comes in malloc'ed memory that belongs to this function, so it is copied and freed at
  // once, before anything can raise an error.
  char* made = GetModelTempFileName();
  std::string temporary = made ? made : "";
  std::free(made);
  if (temporary.empty()) return;
  DKTempFile guard(temporary.c_str());
  int segment = IDBSegCreate(fp, "Model", "", 140, 0);
  // An error from here on ends in the trap ExportPorts puts around the call, so the result of the
  // layer transfer stands even when the model could not be stored.
  if (!model->WriteModelFile(temporary.c_str()))
    IMPError(-1, IMP_ERROR, "Unable to read temporary model file.\nPlease check permissions/ownership or disk space.");
  DKCloser in(DKOpen(temporary.c_str(), 4, "r"));
  if (!in.fp)
    IMPError(-1, IMP_ERROR, "Unable to read temporary model file.\nPlease check permissions/ownership or disk space.");
  char description[GDB_DESCRIPTION_SIZE + 1] = {};
  std::snprintf(description, sizeof description, "%s", model->GetFileName());
  GDBSegDescIO(fp, 1, 140, segment, description);
  GDBTextHandle text{};
  GDBTextAccess(fp, &text, "w", segment, nullptr);
  for (const char* line = DKReadLine(in.fp); line; line = DKReadLine(in.fp)) GDBTextWrite(&text, line);
  GDBTextWrite(&text, nullptr);
}

// Compares prefixes without regard to case, so "32r" gives 4 and longer texts that begin the same
// way match too. The codes 1 to 4 are those GDBChanType uses. An empty or unknown text gives the
// fallback.
int ChannelTypeOf(const std::string& text, int otherwise) {
  if (strncasecmp(text.c_str(), "8U", 2) == 0) return 1;
  if (strncasecmp(text.c_str(), "16S", 3) == 0) return 2;
  if (strncasecmp(text.c_str(), "16U", 3) == 0) return 3;
  if (strncasecmp(text.c_str(), "32R", 3) == 0) return 4;
  return otherwise;
}

}  // namespace

// Null does not bring back the legacy functions: it installs an empty set. That is why
// AddChannelForType tests each hook before calling it.
void MSetCounterHooks(const MCounterHooks* hooks) { gCounters = hooks ? *hooks : MCounterHooks{}; }

// ---- parameter checks ----

int OddNumberPF(MModule*, void* text) { return ValueOf(text) % 2 != 0; }

// A null text or one without a leading number reads as 0 and so passes as even. The odd check
// compares with 0 and not with 1 because the remainder of a negative number is negative: -3 % 2 is
// -1.
int EvenNumberPF(MModule*, void* text) { return ValueOf(text) % 2 == 0; }

// Decided on the integer itself: a floating-point logarithm would let large
// values near a power of two through.
int Power2NumberPF(MModule*, void* text) {
  long long value = ValueOf(text);
  // A power of two has a single bit set, which the mask clears: 8 & 7 is 0, while 12 & 11 is 8.
  // The test for a positive value keeps out 0, which would pass the mask.
  return value > 0 && (value & (value - 1)) == 0;
}

// ---- split and merge ----

namespace {

// A new cache on the input pipe re-shapes the outputs; the callback goes
// with the module, which is its target.
void SplitInputChanged(XOMEvent* event) { static_cast<MModule*>(event->GetTarget())->ConfigChange(event->GetSource()); }

}  // namespace

// Works in three steps: adds at most one output, brings the outputs to the pipe's type, then flags
// or removes the surplus ones. The second argument is not used, so any caller may trigger it.
int SplitConfigPF(MModule* module, void*) {
  DebugOver(1, "<SplitConfigPF>");
  MPort* input = module->GetNamedPort("Input1");
  MPipe* pipe = input ? input->GetPipe() : nullptr;
  if (pipe) {
    // Removing the callback before adding it leaves one registration however often the module is
    // configured; otherwise each new cache would reconfigure it several times.
    pipe->RemoveCallback(MValueChangedEvent::Code, SplitInputChanged, EvAny, module, nullptr);
    pipe->AddCallback(MValueChangedEvent::Code, SplitInputChanged, EvNormal, module, nullptr);
  }
  // The pipe's count has priority, and the layers on the port itself are the fallback. A result of
  // 0 means the count is not known: outputs may then still grow, and none is removed for exceeding
  // it.
  int n = pipe ? pipe->GetLayerCount() : 0;
  if (n == 0 && input) n = input->GetLayerCount(kMDefaultLayers);
  if (pipe && pipe->GetPortDataType() != kMPortAny) input->SetType(pipe->GetPortDataType(), 1);
  std::vector<MPort*> outputs = Ports(module, 1);
  int m = static_cast<int>(outputs.size());
  // A new output appears when the last one is in use, there are fewer than 8 and layers remain.
  // With 3 layers and one connected output, a second one is added.
  if (m < 8 && (outputs.empty() || outputs.back()->IsConnected()) && (n == 0 || m < n)) {
    DebugOver(1, "<SplitConfigPF() ... adding dynamic port>");
    MStaticPort* definition = module->GetTemplatePort(1);
    AddTemplatePort(module, true,
                    outputs.empty() ? (definition ? definition->GetType() : kMPortAny) : outputs[0]->GetType());
  }
  if (pipe && pipe->GetPortDataType() != kMPortAny)
    for (MPort* port : Ports(module, 1))
      if (port->GetType() != pipe->GetPortDataType()) Retype(port, pipe->GetPortDataType());
  // Removing a port makes the snapshot and the "last" position out of date, so the pass starts
  // over. Each restart has one port fewer, which bounds the loop.
  for (bool restart = true; restart;) {
    restart = false;
    outputs = Ports(module, 1);
    for (int i = 0; i < static_cast<int>(outputs.size()); ++i) {
      MPort* port = outputs[i];
      bool last = i == static_cast<int>(outputs.size()) - 1;
      // The last output is fat when layers are left over for it. With 5 layers and 3 outputs,
      // index 2 is below 4, and SplitPF indeed gives that port the last three layers.
      port->SetFat(n > 0 && i < n - 1 && last);
      // An output beyond the layer count is removed, unless a pipe hangs on it; then it stays and
      // is marked invalid so that the connection is not lost.
      if (n >= 1 && i >= n) {
        if (!port->GetPipe()) {
          DebugOver(1, "<SplitConfigPF() ... removing unneeded port>");
          DestroyPort(port);
          restart = true;
          break;
        }
        port->SetInvalid(1);
      } else {
        port->SetInvalid(0);
      }
      // Of two free outputs at the end, the last one goes. The first two outputs are exempt from
      // this rule.
      if (last && i >= 2 && !port->GetPipe() && !outputs[i - 1]->GetPipe()) {
        DebugOver(1, "<SplitConfigPF() ... removing unneeded port>");
        DestroyPort(port);
        restart = true;
        break;
      }
    }
  }
  return 1;
}

int SplitPF(MModule* module, void*) {
  MPort* input = module->GetNamedPort("Input1");
  int n = input ? input->GetLayerCount(kMDefaultLayers) : 0;
  if (n <= 0) return 0;
  std::vector<MPort*> outputs = Ports(module, 1);
  int m = static_cast<int>(outputs.size());
  // Below 8 layers, outputs beyond the layer count are left alone. From 8 layers on all outputs
  // take part; the configuration stops adding them at 8.
  int k = n >= 8 ? m : std::min(m, n);
  for (int j = 0; j < k; ++j) {
    MPort* port = outputs[j];
    port->ClearLayers(kMDefaultLayers);
    // Each output gets one layer and the last takes the rest: 5 layers on 3 outputs are split into
    // 0, 1 and 2 to 4. The target index restarts at 0 in each port.
    int first = j, last = j < k - 1 ? j : n - 1;
    for (int i = first; i <= last; ++i)
      port->SetLayer(input->GetLayerFile(i, kMDefaultLayers), input->GetLayerNumber(i, kMDefaultLayers),
                     input->GetLayerType(i, kMDefaultLayers), i - first, kMDefaultLayers);
  }
  // Configured again so that the flags and the number of outputs fit the layers the input has now.
  SplitConfigPF(module, module);
  return 1;
}

int MergeConfigPF(MModule* module, void*) {
  std::vector<MPort*> inputs = Ports(module, 0);
  if (inputs.empty()) {
    AddTemplatePort(module, false, kMPortAny);
    return 1;
  }
  // The first connected input whose pipe has a definite type sets the type for all inputs and the
  // result. Without one the first input serves, and its type ends up as Any.
  MPort* reference = nullptr;
  for (MPort* port : inputs)
    if (port->IsConnected() && PipeType(port) != kMPortAny) {
      reference = port;
      break;
    }
  if (!reference) reference = inputs[0];
  int type = reference->IsConnected() ? PipeType(reference) : kMPortAny;
  reference->SetType(type, 1);
  if (MPort* result = module->GetNamedPort("Result1"))
    if (result->GetType() != type) Retype(result, type);
  std::vector<MPort*> unconnected;
  for (MPort* port : inputs) {
    if (port->GetType() != type) port->SetType(type, 1);
    if (!port->IsConnected()) unconnected.push_back(port);
  }
  if (unconnected.empty()) {
    AddTemplatePort(module, false, type);
  } else {
    // The first free input stays for the next connection. Further free ones are destroyed if they
    // came from the template; ports fixed in the module's definition stay.
    for (size_t i = 1; i < unconnected.size(); ++i)
      if (IsTemplatePort(unconnected[i])) DestroyPort(unconnected[i]);
  }
  return 1;
}

int MergePF(MModule* module, void*) {
  MPort* result = module->GetNamedPort("Result1");
  if (!result) return 0;
  result->ClearLayers(kMDefaultLayers);
  // The index runs on across the inputs, so inputs with 2 and 3 layers fill the result's layers 0
  // to 1 and 2 to 4.
  int next = 0;
  for (MPort* port : Ports(module, 0))
    for (int i = 0; i < port->GetLayerCount(kMDefaultLayers); ++i)
      result->SetLayer(port->GetLayerFile(i, kMDefaultLayers), port->GetLayerNumber(i, kMDefaultLayers),
                       port->GetLayerType(i, kMDefaultLayers), next++, kMDefaultLayers);
  return 1;
}

// ---- import ----

int ImportConfigPF(MModule* module, void* changed) {
  // Outputs are rebuilt for a change of the module or of a parameter; any other source, or null,
  // leaves them untouched. ImportPF passes the module itself to get through this test.
  auto* object = static_cast<XOMObject*>(changed);
  if (!object ||
      (std::strcmp(object->GetClassName(), "MModule") != 0 && std::strcmp(object->GetClassName(), "MParameter") != 0))
    return 1;
  std::string name = ParameterText(module, "Filename", "");
  std::string selection = ParameterText(module, "LayerSelection", "");
  // The output area is empty from here until the pool is finished, so no return may be placed in
  // between.
  RemovedPorts removed(module);
  if (!name.empty() && !selection.empty()) {
    MFileInfo listing(name.c_str());
    FILE* fp = nullptr;
    // Opened separately from the listing, because Load closes its own handle when it is done while
    // the ports need an open file to refer to.
    IMPTrapCallHere([&] { fp = DKCheck(name.c_str()) ? GDBOpen(name.c_str(), "r") : nullptr; });
    if (fp && listing.Load()) {
      for (const GDBLayerTypeEntry* row = GDBGetTypeTable(); row->type != -1; ++row) {
        if (row->type == 1 || row->type == 213) continue;
        std::vector<int> numbers = MModule::ParseLayerNumberList(row->type, selection.c_str(), "|");
        if (numbers.empty()) continue;
        std::unique_ptr<XOMArray> present(listing.GetLayerInfos(row->type));
        // A kind is taken whole or not at all: if layers 1, 2 and 9 are selected and the file has
        // 1 to 4, no port is made for that kind.
        bool all = true;
        for (int number : numbers) {
          bool found = false;
          for (int i = 0; i < present->GetCount(); ++i)
            if (static_cast<MLayerInfo*>((*present)[i])->GetLayerNumber() == number) found = true;
          all = all && found;
        }
        if (all) removed.Add(row->type, fp, numbers);
      }
    }
    if (fp) IMPTrapCallHere([&] { GDBClose(fp); });
  }
  // The module counts as failed when a connected output found no layers for its type. ImportPF
  // reads this flag right after configuring.
  module->GetCurrentModule()->SetFailed(removed.Finish());
  module->UpdateLayout();
  return 1;
}

int ImportPF(MModule* module, void*) {
  // Configures again before running, since the file may have changed after the parameters were
  // set.
  ImportConfigPF(module, module);
  if (module->GetCurrentModule()->IsFailed()) {
    module->WriteToLog("\n", 0);
    module->WriteToLog(NLSLookup("@ImportPF-LayersNotFound:Invalid layers selected"), 0);
    module->WriteToLog("\n", 0);
    return 0;
  }
  // Without "Local" the outputs go on referring to the layers of the named file, and nothing is
  // copied.
  if (!ParameterInt(module, "Local", 0)) return 1;
  // A local import works on copies: each port gets new temporary layers
  // of its own size, type and georeferencing, filled from the file's.
  for (MPort* port : Ports(module, 1)) {
    const int n = port->GetLayerCount(kMDefaultLayers);
    if (n == 0) continue;
    const int type = port->GetType();
    const bool raster = (type & 0xffff) == kMPortRaster;
    // Summarised for this port alone, so its copies get the size and georeferencing of its own
    // layers and not of the whole import.
    Summary summary = Summarize({port});
    std::vector<std::pair<FILE*, int>> sources;
    std::vector<int> types;
    for (int i = 0; i < n; ++i) {
      FILE* fp = port->GetLayerFile(i, kMDefaultLayers);
      // The extra reference keeps the source open when ClearLayers drops the port's hold on it.
      // Files, numbers and types must all be noted before that call, as the port forgets them.
      fpReference(fp);
      sources.emplace_back(fp, port->GetLayerNumber(i, kMDefaultLayers));
      types.push_back(port->GetLayerType(i, kMDefaultLayers));
    }
    port->ClearLayers(kMDefaultLayers);
    const ProjInfo_t* georef = summary.haveGeoref ? &summary.georef : nullptr;
    int made = raster ? port->SetupRasterLayers(n, summary.pixels, summary.lines, summary.channelType, georef)
                      : port->SetupSegmentLayers(n, type, summary.pixels, summary.lines, MPortDataTypeName(type), "",
                                                 georef, nullptr);
    int copied = 0;
    // Sources and new layers are matched by index, so the transfer starts only when the port has
    // exactly as many layers as before. The new layers are all written through the file of the
    // first one.
    if (made && port->GetLayerCount(kMDefaultLayers) == n) {
      GDBTransferInfo* request = GDBCreateTransfer();
      request->fpDst = port->GetLayerFile(0, kMDefaultLayers);
      request->nFlags = 59;
      request->pfnProgress = MModule::GetProgressFunction();
      request->pProgressData = module->GetSelf();
      for (int i = 0; i < n; ++i)
        GDBAddTransferLayer(request, sources[i].first, raster ? kMPortRaster : types[i] & 0xffff, sources[i].second,
                            nullptr, port->GetLayerNumber(i, kMDefaultLayers));
      copied = GDBTransferLayers(request);
      GDBDestroyTransfer(request);
    }
    // Released before the result is looked at, so a failed copy gives its references back too. The
    // failure ends the import there, with earlier ports already holding their copies.
    for (auto& source : sources) MReleaseLayerFile(source.first);
    if (!copied) return 0;
  }
  return 1;
}

// ---- export ----

// ---- marshalling and AVHRR ports ----

namespace {

bool IsModuleOrParameter(void* changed) {
  auto* object = static_cast<XOMObject*>(changed);
  return object && (std::strcmp(object->GetClassName(), "MModule") == 0 ||
                    std::strcmp(object->GetClassName(), "MParameter") == 0);
}

// One free input template port stays for the next connection (a new one
// when several were free and `replaceAll`); a connected port of type Any
// takes its pipe's type.
// With `vectors`, only the template ports of a vector kind count, a free
// one is a plain vector port and a connected one takes its pipe's kind.
void KeepOneFreeInput(MModule* module, bool replaceAll, bool vectors = false) {
  const int freeType = vectors ? kMPortVector : kMPortAny;
  std::vector<MPort*> free;
  for (MPort* port : Ports(module, 0)) {
    // Ports fixed in the module's definition are neither counted as free nor retyped.
    if (!IsTemplatePort(port) || (vectors && !MIsVectorType(port->GetType()))) continue;
    if (!port->IsConnected()) {
      port->SetType(freeType, 1);
      free.push_back(port);
    } else if (vectors || port->GetType() == kMPortAny) {
      port->SetType(PipeType(port), 1);
    }
  }
  if (free.empty()) {
    AddTemplatePort(module, false, freeType);
  } else if (free.size() > 1) {
    // With three free ports, the plain mode keeps the first and destroys two; `replaceAll`
    // destroys all three and adds a new one. A single free port stays in both modes.
    for (size_t i = replaceAll ? 0 : 1; i < free.size(); ++i) DestroyPort(free[i]);
    if (replaceAll) AddTemplatePort(module, false, freeType);
  }
}

// Answers true when the row's type is not among the skipped ones, that is, when the caller should
// handle the row.
bool Listed(const GDBLayerTypeEntry* row, std::initializer_list<int> skipped) {
  for (int type : skipped)
    if (row->type == type) return false;
  return true;
}

}  // namespace

int MarshallConfigPF(MModule* module, void* changed) {
  // The inputs are adjusted on every call, but the outputs are rebuilt only for a change of the
  // module itself. This has to come first, as the outputs follow the input types.
  KeepOneFreeInput(module, false);
  auto* object = static_cast<XOMObject*>(changed);
  if (!object || std::strcmp(object->GetClassName(), "MModule") != 0) return 1;
  RemovedPorts removed(module);
  std::vector<int> seen;
  int added = 0;
  for (MPort* port : Ports(module, 0)) {
    int type = port->GetType();
    // One output is made per distinct input type: types 2, 116 and 2 give "Output1" and "Output2".
    // A type missing from the table makes no port and uses up no number.
    if (std::find(seen.begin(), seen.end(), type) != seen.end()) continue;
    seen.push_back(type);
    for (const GDBLayerTypeEntry* row = GDBGetTypeTable(); row->type != -1; ++row) {
      if (row->type != type || !Listed(row, {1, 213})) continue;
      std::string name = "Output" + std::to_string(++added);
      removed.Add(type, nullptr, {}, name.c_str());
    }
  }
  removed.Finish();
  module->UpdateLayout();
  return 1;
}

int MarshallPF(MModule* module, void*) {
  std::vector<MPort*> inputs = Ports(module, 0);
  // All inputs are gathered in one temporary native file, large enough for the largest layer. That
  // file is then listed, and its keys decide which outputs are made.
  Summary summary = Summarize(inputs);
  char* made = MNewTemporaryLayerName();
  std::string name = made ? made : "";
  std::free(made);
  if (name.empty()) return 0;
  IMPTrapCallHere([&] {
    if (DKCheck(name.c_str())) DKDelete(name.c_str());
  });
  FILE* fp = nullptr;
  if (!IMPTrapCallHere([&] {
        fp = GDBCreate(GDB_FORMAT_NATIVE, name.c_str(), summary.pixels, summary.lines, summary.rasters,
                       summary.channelType, "BAND");
      }) ||
      !fp) {
    WarnNotCreated(name.c_str());
    return 0;
  }
  if (summary.haveGeoref) IMPTrapCallHere([&] { GDBProjectionIO(fp, 1, &summary.georef); });
  GDBTransferInfo* request = GDBCreateTransfer();
  request->pszWorkingText = "Exporting";
  request->pszDoneText = "Exported";
  request->nDstFormat = GDB_FORMAT_NATIVE;
  request->fpDst = fp;
  request->nFlags = 59;
  int channel = 0, entries = 0;
  for (MPort* port : inputs)
    for (int i = 0; i < port->GetLayerCount(kMDefaultLayers); ++i) {
      FILE* source = port->GetLayerFile(i, kMDefaultLayers);
      if (!source) continue;
      // The vector kind in the high bits is stripped, so 131188 is transferred as 116.
      int type = port->GetLayerType(i, kMDefaultLayers) & 0xffff;
      // Raster layers go to channels 1, 2 and so on. The count reaches the number of channels
      // created above, since Summarize skips layers without a file in the same way. Segments pass
      // 0 as their destination.
      GDBAddTransferLayer(request, source, type, port->GetLayerNumber(i, kMDefaultLayers), nullptr,
                          type == kMPortRaster ? ++channel : 0);
      ++entries;
    }
  if (entries) GDBTransferLayers(request);
  GDBDestroyTransfer(request);
  // Synchronised before the listing below opens the same file by name, so that it finds the layers
  // just written.
  IMPTrapCallHere([&] { GDBSync(fp); });
  // Builds the same form of text an import selection has, the file name and then one key per
  // layer, so that ParseLayerNumberList can sort the layers by type.
  std::string selection = name;
  MFileInfo listing(name.c_str());
  if (listing.Load()) {
    std::unique_ptr<XOMArray> all(listing.GetLayerInfos(1));
    for (int i = 0; i < all->GetCount(); ++i)
      selection += std::string("|") + static_cast<MLayerInfo*>((*all)[i])->GetKey();
  }
  RemovedPorts removed(module);
  for (const GDBLayerTypeEntry* row = GDBGetTypeTable(); row->type != -1; ++row) {
    // Type 150 is left out here, so the file's georeferencing segment gets no output of its own.
    if (!Listed(row, {1, 150, 213})) continue;
    std::vector<int> numbers = MModule::ParseLayerNumberList(row->type, selection.c_str(), "|");
    if (!numbers.empty()) removed.Add(row->type, fp, numbers);
  }
  removed.Finish();
  module->UpdateLayout();
  // The ports hold the file now; the last of them to let go deletes it.
  MMarkTemporaryFile(fp);
  MReleaseLayerFile(fp);
  return 1;
}

int AvhrrConfigPF(MModule* module, void* changed) {
  if (!IsModuleOrParameter(changed)) return 1;
  std::string kind = ParameterText(module, "AvhrrType", "");
  struct Named {
    int type;
    const char* name;
  };
  // Each kind lists its ports from the front, and `count` says how many of the three places are
  // used; the rest are empty and must not be read. "CEOS" gives "OutputAvhrr" of type 140 and
  // "OutputOrbit" of type 160.
  static const Named kAvhrr = {140, "OutputAvhrr"}, kOrbit = {160, "OutputOrbit"}, kGcp = {214, "OutputGCP"};
  static const struct {
    const char* kind;
    Named ports[3];
    int count;
  } kKinds[] = {{"LAC/HRPT", {kAvhrr, kOrbit, kGcp}, 3},
                {"CEOS", {kAvhrr, kOrbit, {}}, 2},
                {"GAC", {kAvhrr, kGcp, {}}, 2},
                {"AES10", {kAvhrr, {}, {}}, 1},
                {"AESTerrascan", {kAvhrr, {}, {}}, 1}};
  RemovedPorts removed(module);
  // The kind is matched without regard to case. An unknown or empty one makes no outputs, and old
  // ports then remain only if they have a pipe, marked invalid.
  for (const auto& k : kKinds)
    if (strcasecmp(kind.c_str(), k.kind) == 0)
      for (int i = 0; i < k.count; ++i) removed.Add(k.ports[i].type, nullptr, {}, k.ports[i].name);
  removed.Finish();
  module->UpdateLayout();
  return 1;
}

int ExportConfigPF(MModule* module, void*) {
  KeepOneFreeInput(module, true);
  // The format's choices depend on what the inputs now carry.
  if (MParameter* format = module->GetNamedParameter("OutputFormat")) {
    // The value is set to itself and the event sent by hand, because the listeners must look at
    // the inputs again although the text has not changed.
    std::string value = format->GetValue();
    format->SetValue(value.c_str());
    format->SendEvent(new MValueChangedEvent(format));
  }
  module->SetModuleDirty(1);
  module->UpdateLayout();
  return 1;
}

namespace {

// Writes the layers of the ports into the named file: a new one (an
// existing one is replaced unless appending is asked for) of the format
// and options "format|options" name.
int ExportPorts(MModule* module, const std::vector<MPort*>& inputs, std::string name, int saveToText, int overwrite,
                const std::string& outputFormat, const std::string& dataType, int geoWrite) {
  Summary summary = Summarize(inputs);
  // Without any layer that has a file there is nothing to size the result by, so an existing
  // target is not touched.
  if (summary.pixels == 0 && summary.lines == 0) return 0;
  if (name.empty()) return 0;

  // The number before the bar selects the format and the text after it holds the options. An empty
  // text means the native format, and a missing bar means no options.
  std::vector<std::string> parts = MSplitFields(outputFormat, '|');
  int format = outputFormat.empty() ? GDB_FORMAT_NATIVE : std::atoi(parts[0].c_str());
  std::string options = parts.size() > 1 ? parts[1] : "";
  bool native = format == GDB_FORMAT_NATIVE;
  GDBInfo_s* info = GDBGetFormatInfo(format);
  std::string code = info ? info->ShortName : "";
  // Changes the local `name`, so the checks, the creation and the messages below all refer to the
  // file with its final extension.
  auto withExtension = [&](const std::string& extension) {
    char* renamed = IMPSetExtension(name.c_str(), extension.c_str());
    if (renamed) name = renamed;
    std::free(renamed);
  };
  if (strncasecmp(code.c_str(), "ZYQ", 3) != 0) {
    // The model can be stored in a ZYQ file only, so the request is dropped for other formats.
    // Their extension is the short name in lower case: "TIF" gives "tif".
    saveToText = 0;
    std::string lower = code;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    withExtension(lower);
  } else {
    if (options.empty()) options = "BAND";
    // A name that already ends in "zyq", in upper or lower case, is kept as it is.
    GlobPtr glob(IMPFile2Glob(name.c_str(), IMP_PATH_HOST));
    if (!glob || !glob->extension || strcasecmp(glob->extension, "zyq") != 0) withExtension("zyq");
  }

  FILE* fp = nullptr;
  bool appending = false;
  if (DKCheck(name.c_str())) {
    if (overwrite) {
      int count = 0;
      IMPTrapCallHere([&] {
        FILE* probe = GDBOpen(name.c_str(), "r");
        // The count includes the probe's own reference, so 1 means that nobody else has the file
        // open. If the probe cannot be opened the count stays 0 and deletion is still tried.
        count = fpGetRefCount(probe);
        GDBClose(probe);
      });
      if (count <= 1) IMPTrapCallHere([&] { GDBDelete(format, name.c_str()); });
      // The second check catches a deletion that did not succeed. In both cases the module is
      // marked failed and the file is left in place.
      if (count > 1 || DKCheck(name.c_str())) {
        char text[1024];
        std::snprintf(text, sizeof text,
                      NLSLookup("@modeller-FileNotOverwritten:Unable to overwrite %s \nas it is currently in use."),
                      name.c_str());
        module->WriteToLog(text, 0);
        module->GetCurrentModule()->SetFailed(1);
        return 0;
      }
    } else {
      if (!IMPTrapCallHere([&] { fp = GDBOpen(name.c_str(), "r+"); }) || !fp) return 0;
      appending = true;
    }
  }
  // Only native files are created here. For a new file of another format `fp` stays null, and the
  // transfer request gets the name to write to.
  if (!fp && native) {
    // The "DataType" text decides the type of all channels; when it is empty or unknown, the
    // highest type among the inputs is used.
    int type = ChannelTypeOf(dataType, summary.channelType);
    if (!IMPTrapCallHere([&] {
          fp = GDBCreate(GDB_FORMAT_NATIVE, name.c_str(), summary.pixels, summary.lines, summary.rasters, type,
                         options.c_str());
        }) ||
        !fp) {
      // A creation that failed half way may leave a file behind, so it is deleted before the
      // warning.
      IMPTrapCallHere([&] {
        if (DKCheck(name.c_str())) DKDelete(name.c_str());
      });
      WarnNotCreated(name.c_str());
      return 0;
    }
    if (summary.haveGeoref) IMPTrapCallHere([&] { GDBProjectionIO(fp, 1, &summary.georef); });
  }
  bool created = fp && !appending;

  GDBTransferInfo* request = GDBCreateTransfer();
  request->pszWorkingText = "Exporting";
  request->pszDoneText = "Exported";
  request->nDstFormat = format;
  request->pszOptions = options.c_str();
  request->fpDst = fp;
  request->pszDstName = fp ? nullptr : name.c_str();
  request->nFlags |= 84;
  request->pfnProgress = MModule::GetProgressFunction();
  request->pProgressData = module->GetSelf();
  // A new native file gets one file-level entry, from the first input with raster layers. It is
  // not counted in `entries`, so by itself it does not start a transfer.
  if (created)
    for (MPort* port : inputs)
      if ((port->GetType() & 0xffff) == kMPortRaster && port->GetLayerCount(kMDefaultLayers) > 0) {
        GDBAddTransferLayer(request, port->GetLayerFile(0, kMDefaultLayers), 1, 0, nullptr, 0);
        break;
      }
  int entries = 0, nextChannel = 0, geoWritten = 0;
  for (MPort* port : inputs)
    for (int i = 0; i < port->GetLayerCount(kMDefaultLayers); ++i) {
      FILE* source = port->GetLayerFile(i, kMDefaultLayers);
      int number = port->GetLayerNumber(i, kMDefaultLayers);
      int type = port->GetLayerType(i, kMDefaultLayers);
      if (!source) continue;
      if ((type & 0xffff) == kMPortRaster) {
        int destination;
        if (appending) {
          // The channel must exist before the transfer can write to it. If it cannot be added, the
          // layer is skipped with a warning and the others are still exported.
          destination = AddChannelForType(fp, source, number);
          if (destination < 0) {
            char text[1024];
            std::snprintf(text, sizeof text, NLSLookup("@Modeler-AddChan:Unable to add new image layer to file,\n%s."),
                          name.c_str());
            IMPTrapCallHere([&] { IMPError(-1, IMP_WARNING, "%s", text); });
            continue;
          }
        } else {
          destination = ++nextChannel;
        }
        GDBTransferLayerInfo* entry = GDBAddTransferLayer(request, source, 2, number, nullptr, destination);
        // A linked channel stays a link: the new channel points where the
        // source's does, and only its descriptive data is copied.
        char link[1024] = {};
        int linkType = 0, window[4] = {}, linkChannel = 0;
        if (native && fp &&
            (strcasecmp(options.c_str(), "FILE") == 0 || strcasecmp(options.c_str(), "FILENOCREATE") == 0) &&
            fp2type(source) == GDB_FORMAT_NATIVE &&
            IDBGetGDBChanInfo(source, number, link, sizeof link, &linkType, window, &linkChannel)) {
          // Changes the flags of this entry alone; the request's flags still apply to the other
          // layers.
          entry->nFlags = request->nFlags & ~2;
          IMPTrapCallHere([&] { IDBSetGDBChanFile(fp, destination, link, linkType, window, linkChannel); });
        }
        ++entries;
      } else if (type == kMPortGEO) {
        // Georeferencing layers are written directly to an open native file, outside the transfer.
        // For other targets they are passed over.
        if (!native || !fp) continue;
        ProjInfo_t georef{};
        // A pixel georeferencing reads as projection code 0 too: only an
        // error or a missing segment counts as nothing read.
        bool read = fp2type(source) == GDB_FORMAT_NATIVE
                        ? GDBSegExist(source, 150, number) &&
                              IMPTrapCallHere([&] { IDBProjectionIO(source, 0, number, &georef); })
                        : GDBProjectionIO(source, 0, &georef) >= 0;
        if (!read) continue;
        // With `geoWrite` the first georeferencing goes into segment 1 of the target. Later ones,
        // and all of them without the flag, get a new "OutGeo" segment each.
        if (geoWrite && !geoWritten) {
          IMPTrapCallHere([&] { IDBProjectionIO(fp, 1, 1, &georef); });
          geoWritten = 1;
        } else {
          IMPTrapCallHere([&] { IDBProjectionIO(fp, 1, IDBSegCreate(fp, "OutGeo", "", 150, 8), &georef); });
        }
      } else {
        GDBAddTransferLayer(request, source, type & 0xffff, number, nullptr, 0);
        ++entries;
      }
    }
  // With nothing to transfer the result is still 1, as when the inputs held only georeferencing
  // layers, which are written by now.
  int transferred = entries ? GDBTransferLayers(request) : 1;
  GDBDestroyTransfer(request);
  // The model is stored after a successful transfer, while the file is still open. A failure in it
  // is trapped and does not change the returned result.
  if (transferred && saveToText && native && fp) IMPTrapCallHere([&] { SaveModelToFile(module->GetModel(), fp); });
  // The file-level entries come from the first input's file, usually one of
  // the engine's temporary caches: its mark must not make the result one.
  if (fp) {
    IMPTrapCallHere([&] {
      if (GDBFetchMetaDataEntry(fp, 1, 0, kTemporaryMark)) GDBSetMetaDataEntry(fp, 1, 0, kTemporaryMark, nullptr);
    });
    IMPTrapCallHere([&] { GDBClose(fp); });
  }
  return transferred;
}

}  // namespace

int ExportPF(MModule* module, void*) {
  // A missing "OverWrite" counts as 1, so an existing file is replaced by default; appending needs
  // an explicit 0.
  return ExportPorts(module, Ports(module, 0), ParameterText(module, "Filename", ""),
                     ParameterInt(module, "SaveToText", 0), ParameterInt(module, "OverWrite", 1),
                     ParameterText(module, "OutputFormat", ""), ParameterText(module, "DataType", ""),
                     ParameterInt(module, "GeoWrite", 0));
}

void MKeepOneFreeVectorInput(MModule* module) {
  if (!module) return;
  // Keeps the first free vector input and destroys further ones, without putting a new port in
  // their place.
  KeepOneFreeInput(module, false, true);
  module->UpdateLayout();
}

int MPortsWriteToFile(MModule* module, const std::vector<MPort*>& ports, const char* name) {
  if (!module || !name || !*name) return 0;
  // Writes a native file with default options, replaces an existing one, and stores no model. The
  // channel type follows the layers, since the data type is left empty.
  return ExportPorts(module, ports, name, 0, 1, "", "", 0);
}

void RegisterImExportProcessFunctions() {
  // The functions are registered under these texts, so a new function in this list needs its own
  // entry, and changing a text changes the name it is known by.
  RegisterProcessFunction("ImportPF", "", ImportPF);
  RegisterProcessFunction("ImportConfigPF", "", ImportConfigPF);
  RegisterProcessFunction("MarshallPF", "", MarshallPF);
  RegisterProcessFunction("MarshallConfigPF", "", MarshallConfigPF);
  RegisterProcessFunction("AvhrrConfigPF", "", AvhrrConfigPF);
  RegisterProcessFunction("OddNumberPF", "", OddNumberPF);
  RegisterProcessFunction("EvenNumberPF", "", EvenNumberPF);
  RegisterProcessFunction("Power2NumberPF", "", Power2NumberPF);
  RegisterProcessFunction("ExportPF", "", ExportPF);
  RegisterProcessFunction("ExportConfigPF", "", ExportConfigPF);
  RegisterProcessFunction("MergePF", "", MergePF);
  RegisterProcessFunction("MergeConfigPF", "", MergeConfigPF);
  RegisterProcessFunction("SplitPF", "", SplitPF);
  RegisterProcessFunction("SplitConfigPF", "", SplitConfigPF);
}
