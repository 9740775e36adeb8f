// One process function per older program: the run's inputs gathered into
// one native file, the parameter-file keys each program reads, and its
// output channels or table handed back as the module's ports' layers.
#include "model/pf_tolv.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/console.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/prmfile.h"
#include "base/proj/projinfo.h"
#include "model/m_marshall.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/m_staticmodule.h"
#include "model/m_staticport.h"
#include "model/m_tolv.h"
#include "model/pf_frame.h"

namespace {

// Runs older programs for modules, passing them data through a native file and settings through
// parameter-file keys. A process function typically builds a TolvRun, gathers port layers, resets
// the program's keys, puts the new values, runs the program and hands its output to the ports. The
// order matters: gathering fixes the channel numbers that the keys carry, resets must come before
// puts, and output ports are cleared only after a good run. TolvRun's destructor deletes the
// output of a run not marked as succeeded. The reader held here is shared by the spectral
// functions; while it is null, CountSpectra finds no table.
MSpectraLayerReader gSpectraReader = nullptr;

// Deletes a file the run made, now or at program exit.
void DeleteQuietly(const std::string& name) {
  // An empty name or a file already gone needs no work, so this may be called for an output the
  // program never made.
  if (name.empty() || !DKCheck(name.c_str())) return;
  // When the delete fails, the error number is cleared so that it does not pass for a failure of
  // the run, and the file is left for program exit.
  if (!IMPWithoutFatal([&] { return DKDelete(name.c_str()); })) {
    IMPSetErrno(0);
    RegisterFileToDelete(name.c_str());
  }
}

// A temporary name gives back the empty file that reserved it: the native
// driver and the programs make only new files.
void Unreserve(const std::string& name) {
  if (!name.empty() && DKCheck(name.c_str())) IMPWithoutFatal([&] { return DKDelete(name.c_str()); });
}

// Returns a free name, not a file: the C string is copied and freed, and the reserving file is
// removed. The name is empty when none could be had.
std::string NewName() {
  char* name = GetModelTempFileName();
  std::string text = name ? name : "";
  std::free(name);
  Unreserve(text);
  return text;
}

// One run of an older program: the parameter file made ready, the names
// of the program's input and output files, the marshaller that gathers the
// input layers, and "MONITOR" back on however the run ends.
class TolvRun {
 public:
  // Readies the parameter file before the first key is put, then fixes both file names. Nothing is
  // gathered yet, so a function can still return early and leave the clean-up to the destructor.
  TolvRun(MModule* module, const char* program) : module_(module), program_(program) {
    // A parameter file is acquired only when the current name has no file behind it; otherwise the
    // existing one, with its values, is used.
    if (!DKCheck(IMPGetPRMFilename())) IMPAcquirePRMFile(nullptr, 0);
    MPutChar("MONITOR", "OFF");
    // The marshaller's own name is taken for it (the native driver fills
    // that file); the program makes its output under a name still free.
    marshall_.Setup(nullptr);
    input_ = marshall_.GetFileName();
    Unreserve(input_);
    output_ = NewName();
  }
  ~TolvRun() {
    // Two guards keep an error in putting the key from leaving the destructor, so the clean-up
    // below still takes place.
    IMPWithoutFatal([&] {
      IMPTrapCallBody([] { MPutChar("MONITOR", "ON"); });
      return 0;
    });
    // The marshaller goes first because its file may hold links to the output's channels; the
    // output is deleted only after that.
    marshall_.Destroy();
    if (!succeeded_) DeleteQuietly(output_);
  }
  // A copy would destroy the same marshaller file and delete the same output a second time.
  TolvRun(const TolvRun&) = delete;
  TolvRun& operator=(const TolvRun&) = delete;

  const std::string& Input() const { return input_; }
  const std::string& Output() const { return output_; }
  DBMarshall& Marshall() { return marshall_; }

  // Every layer of the ports as channels of the program's input file, in
  // port order; false (the module failed) when the file is not made.
  bool Gather(const std::vector<MPort*>& ports, DBMarshall* into = nullptr, const std::string* name = nullptr) {
    // Without a marshaller of the caller's own, the layers go to the run's, whose name the
    // constructor has already set up.
    DBMarshall& marshall = into ? *into : marshall_;
    if (name) marshall.Setup(name->c_str());
    char text[256];
    std::snprintf(text, sizeof text, NLSLookup("@MTolvMod-Prep:Preparing %s for execution"), program_);
    marshall.SetProgress(MModule::GetProgressFunction(), text, module_->GetSelf());
    // A null port is skipped, so a caller can pass an optional port as null without upsetting the
    // numbering of the others.
    for (MPort* port : ports)
      for (int i = 0; port && i < port->GetLayerCount(kMDefaultLayers); ++i)
        channels_.push_back(
            marshall.AddChannelLink(port->GetLayerFile(i, kMDefaultLayers), port->GetLayerNumber(i, kMDefaultLayers)));
    return Finish(marshall);
  }
  // Makes the gathered file from all links and copies added so far, so it comes after the last of
  // them. On failure the module is marked failed and the caller just returns 0.
  bool Finish(DBMarshall& marshall) {
    if (!marshall.Create()) {
      module_->SetFailed(1);
      return false;
    }
    marshall.Close();
    return true;
  }
  // The input channels, then the first bitmap of the mask port when it
  // holds one: its position among the copied segments, else 0.
  int GatherCube(MPort* in, MPort* bitmap) {
    for (int i = 0; i < in->GetLayerCount(kMDefaultLayers); ++i)
      marshall_.AddChannelLink(in->GetLayerFile(i, kMDefaultLayers), in->GetLayerNumber(i, kMDefaultLayers));
    if (bitmap->GetLayerCount(kMDefaultLayers) == 0) return 0;
    // The position returned is not yet a segment number; RemapSegment turns it into one once the
    // file is made.
    return marshall_.AddSegmentCopy(bitmap->GetLayerFile(0, kMDefaultLayers),
                                    bitmap->GetLayerNumber(0, kMDefaultLayers), 101);
  }
  // What the spectral programs read of that input and their library.
  void CubeParameters(int n, int bitmapPosition, MParameter* library) {
    MPutChar("FILI", input_.c_str());
    // The inputs were gathered first, so they are channels 1 to n, and output channels linked
    // behind them stay out of this list.
    MPutNumberList("DBIC", InputChannels(n));
    Reals("InputWindow", "DBIW", true);
    if (bitmapPosition) MPutReal("DBIB", {static_cast<float>(marshall_.RemapSegment(bitmapPosition))});
    MPutChar("SPECFILE", library->GetValue());
  }
  // The radiative-transfer level, wavelength interval and valid-pixel
  // choice most of the spectral programs take.
  void SpectralOptions() {
    Real("RTLevel", "RTLEVEL", true);
    Reals("WaveLenInt", "WLENINT");
    Text("ValidOnly", "VALONLY");
  }
  // The channels of the gathered input: 1 to n.
  std::vector<int> InputChannels(int n) const {
    // For n = 3 the list is 1, 2, 3; for n = 0 it is empty.
    std::vector<int> list;
    for (int i = 1; i <= n; ++i) list.push_back(i);
    return list;
  }

  // A module parameter into a parameter-file one when it has a value.
  void Real(const char* parameter, const char* key, bool integer = false) {
    MParameter* p = MRequireParameter(module_, parameter);
    // Without a value the key is left alone: one that was reset stays reset, and one that was not
    // keeps what the parameter file holds.
    if (!p->HasValue()) return;
    int whole = 0;
    float real = 0;
    if (integer)
      p->GetValueAsInt(&whole);
    else
      p->GetValueAsFloat(&real);
    // Numbers go to the parameter file as floats, so an integer is read as an integer and then
    // widened here.
    MPutReal(key, {integer ? static_cast<float>(whole) : real});
  }
  void Reals(const char* parameter, const char* key, bool integers = false) {
    MParameter* p = MRequireParameter(module_, parameter);
    if (!p->HasValue()) return;
    std::vector<float> values;
    if (integers) {
      // A list such as 1, 1, 512, 512 is read as integers and converted value by value, keeping
      // its order.
      for (int v : p->GetValueAsIntList()) values.push_back(static_cast<float>(v));
    } else {
      values = p->GetValueAsFloatList();
    }
    MPutReal(key, values);
  }
  void Text(const char* parameter, const char* key) {
    MParameter* p = MRequireParameter(module_, parameter);
    if (p->HasValue()) MPutChar(key, p->GetValue());
  }

  // Starts the program once the input file and keys are ready. Outside debug mode a console is
  // created and hidden first. Zero means the run failed, and callers then return before touching
  // their output ports.
  int Run() {
    if (GetDebugMode() == 0) {
      CreateConsole();
      ShowConsole(0);
    }
    return TolvProgramRunner(module_, program_);
  }

  // Channels first..first+count-1 of the program's output file as the
  // port's layers; the file goes with its last user.
  void HandOut(MPort* port, int first, int count) {
    FILE* fp = GDBOpen(output_.c_str(), "r+");
    if (!fp) IMPError(-1, IMP_ERROR, "The output file %s of %s cannot be opened.\n", output_.c_str(), program_);
    // Marked while the file is open here, before the ports take it as their layers and this
    // function closes its own use.
    MMarkTemporaryFile(fp);
    for (int i = 0; i < count; ++i) port->SetLayer(fp, first + i, kMPortRaster, i, kMDefaultLayers);
    GDBClose(fp);
    // From here on the ports use the file, so the destructor must not delete it.
    succeeded_ = true;
  }
  // For runs whose results do not go through HandOut: a table, a bitmap segment, or files named by
  // the module's parameters.
  void Succeeded() { succeeded_ = true; }

 private:
  MModule* module_;
  const char* program_;
  std::string input_, output_;
  DBMarshall marshall_;
  std::vector<int> channels_;
  bool succeeded_ = false;
};

// The same pointer settles it at once; otherwise the names are compared, since one file may be
// open under two pointers. A missing name counts as a different file.
bool SameFile(FILE* a, FILE* b) {
  if (a == b) return true;
  const char* first = a ? fp2filename(a) : nullptr;
  const char* second = b ? fp2filename(b) : nullptr;
  return first && second && IMPFilenameCompare(first, second);
}

int CountLayers(MPort* port) { return port->GetLayerCount(kMDefaultLayers); }

// Clears what an earlier run or program left in the keys, because the optional puts skip
// parameters without a value and a stale value would then reach the program.
void ResetAll(const std::vector<const char*>& texts, const std::vector<const char*>& numbers) {
  for (const char* key : texts) MResetChar(key);
  for (const char* key : numbers) MResetReal(key);
}

// The report destination of "Report" into "REPORT" and, after a good run,
// into the log.
struct ReportFile {
  // Open fills the name and the temporary flag, and Append passes both on, so the two calls must
  // use the same object, with the run between them.
  std::string file;
  int temporary = 0;
  void Open(MModule* module) { file = OpenReportParameter(module, &temporary, nullptr, nullptr); }
  void Append(MModule* module) const { AppendReportToLog(module, temporary, file.c_str(), nullptr); }
};

}  // namespace

void MSetSpectraLayerReader(MSpectraLayerReader reader) { gSpectraReader = reader; }

// Starts no program and touches no port; the module simply succeeds.
int LINTRN(MModule*, void*) { return 1; }

// Takes every input layer through the program and hands back as many channels as went in, so
// output layer i answers to input layer i.
int APPLRT(MModule* module, void*) {
  MPort* in = MRequirePort(module, "Input");
  MPort* out = MRequirePort(module, "Output");
  TolvRun run(module, "APPLRT");
  if (!run.Gather({in})) return 0;
  const int n = CountLayers(in);
  ResetAll({"FILI", "FILO", "DATATYPE", "VALONLY"}, {"DBIC", "DBIW", "RTLEVEL", "WLENINT", "DBOC"});
  MPutChar("FILI", run.Input().c_str());
  MPutNumberList("DBIC", run.InputChannels(n));
  MPutChar("FILO", run.Output().c_str());
  run.Reals("InputWindow", "DBIW", true);
  run.Text("DataType", "DATATYPE");
  run.SpectralOptions();
  if (!run.Run()) return 0;
  // Cleared only now, so a failed run leaves the port's earlier layers in place.
  out->ClearLayers(kMDefaultLayers);
  run.HandOut(out, 1, n);
  return 1;
}

// Follows the same path as APPLRT but names no channel list; the output is still taken to have one
// channel for each input layer.
int DRSUB(MModule* module, void*) {
  MPort* in = MRequirePort(module, "Input");
  MPort* out = MRequirePort(module, "Output");
  TolvRun run(module, "DRSUB");
  if (!run.Gather({in})) return 0;
  ResetAll({"FILI", "FILO", "DRTYPE"}, {"DBIW"});
  MPutChar("FILI", run.Input().c_str());
  MPutChar("FILO", run.Output().c_str());
  run.Reals("InputWindow", "DBIW", true);
  run.Text("DarkRef", "DRTYPE");
  if (!run.Run()) return 0;
  out->ClearLayers(kMDefaultLayers);
  run.HandOut(out, 1, CountLayers(in));
  return 1;
}

// Gathers the inputs and, when there is one, the correction channel behind them in the same file.
// The program is told of the two by separate keys, and only the n corrected inputs come back.
int ROLLCOR(MModule* module, void*) {
  MPort* in = MRequirePort(module, "Input");
  MPort* correction = MRequirePort(module, "InputCorrChannel");
  MPort* out = MRequirePort(module, "Output");
  TolvRun run(module, "ROLLCOR");
  const int n = CountLayers(in);
  const bool corrected = CountLayers(correction) > 0;
  // The null stands for an empty correction port, which Gather skips.
  if (!run.Gather({in, corrected ? correction : nullptr})) return 0;
  ResetAll({"FILI", "FILO", "VALONLY"}, {"DBIC", "CORCHN", "DBIW", "FPARTS", "NPARTS", "WLENINT"});
  MPutChar("FILI", run.Input().c_str());
  MPutChar("FILO", run.Output().c_str());
  MPutNumberList("DBIC", run.InputChannels(n));
  // The correction follows the inputs: with 4 input layers it is channel 5, while "DBIC" lists 1
  // to 4.
  if (corrected) MPutReal("CORCHN", {static_cast<float>(n + 1)});
  run.Reals("InputWindow", "DBIW", true);
  run.Real("FracLineParts", "FPARTS");
  run.Real("NumLineParts", "NPARTS");
  run.Reals("WaveLenInt", "WLENINT");
  run.Text("ValidOnly", "VALONLY");
  if (!run.Run()) return 0;
  out->ClearLayers(kMDefaultLayers);
  run.HandOut(out, 1, n);
  return 1;
}

// Uses two gathered files, one for the pan channel and one for inputs and references. The run's
// destructor looks after the second; the first is destroyed here on both ways out that follow its
// set-up.
int PANSHARP(MModule* module, void*) {
  MPort* in = MRequirePort(module, "Input");
  MPort* reference = MRequirePort(module, "InputRef");
  MPort* pan = MRequirePort(module, "InputPan");
  MPort* out = MRequirePort(module, "Output");
  TolvRun run(module, "PANSHARP");
  // The pan channel alone in a file of its own.
  DBMarshall panFile;
  panFile.Setup(nullptr);
  const std::string panName = panFile.GetFileName();
  Unreserve(panName);
  if (CountLayers(pan) > 0)
    panFile.AddChannelLink(pan->GetLayerFile(0, kMDefaultLayers), pan->GetLayerNumber(0, kMDefaultLayers));
  if (!run.Finish(panFile)) {
    panFile.Destroy();
    return 0;
  }
  // The inputs, then the references; a reference that is one of the
  // inputs is passed as that input's channel.
  DBMarshall& marshall = run.Marshall();
  const int n = CountLayers(in);
  // Both lists hold channel numbers of the gathered file, taken from the marshaller as the links
  // are added.
  std::vector<int> inputs, references;
  for (int i = 0; i < n; ++i)
    inputs.push_back(
        marshall.AddChannelLink(in->GetLayerFile(i, kMDefaultLayers), in->GetLayerNumber(i, kMDefaultLayers)));
  for (int r = 0; r < CountLayers(reference); ++r) {
    FILE* fp = reference->GetLayerFile(r, kMDefaultLayers);
    int number = reference->GetLayerNumber(r, kMDefaultLayers);
    int channel = 0;
    // Stops at the first match. With inputs A:1, A:2 and A:3 and references A:2 and B:1, the
    // references become channels 2 and 4: the first reuses an input, the second is a new link.
    for (int i = 0; i < n && !channel; ++i)
      if (SameFile(in->GetLayerFile(i, kMDefaultLayers), fp) && in->GetLayerNumber(i, kMDefaultLayers) == number)
        channel = inputs[i];
    references.push_back(channel ? channel : marshall.AddChannelLink(fp, number));
  }
  bool made = run.Finish(marshall);
  int result = 0;
  if (made) {
    ResetAll({"FILI_PAN", "FILI", "FILO"}, {"DBIC_PAN", "DBIC_REF", "DBIC", "NODATVAL", "DBOC"});
    MPutChar("FILI_PAN", panName.c_str());
    // The pan file holds a single channel, so its number is fixed.
    MPutReal("DBIC_PAN", {1});
    MPutChar("FILI", run.Input().c_str());
    MPutNumberList("DBIC_REF", references);
    MPutNumberList("DBIC", inputs);
    MPutChar("FILO", run.Output().c_str());
    run.Real("NoDataValue", "NODATVAL");
    if (run.Run()) {
      out->ClearLayers(kMDefaultLayers);
      run.HandOut(out, 1, n);
      result = 1;
    }
  }
  // Destroyed only after the run, as the program reads the pan file while it works.
  panFile.Destroy();
  return result;
}

// Gathers nothing: the program reads and writes files named by the module's parameters, so only
// keys are passed and no port is filled.
int SMSPEC(MModule* module, void*) {
  TolvRun run(module, "SMSPEC");
  ResetAll({"FILE", "SPECFILI", "SPECFILO", "FILOTYPE", "VALONLY", "SPFILT"}, {"FWIDTH", "WLEN1", "WLEN2"});
  run.Text("InputFile", "FILE");
  run.Text("SpecInputFile", "SPECFILI");
  run.Text("SpecOutputFile", "SPECFILO");
  run.Text("FileFormat", "FILOTYPE");
  run.Text("ValidOnly", "VALONLY");
  run.Text("SpectrumFilter", "SPFILT");
  run.Real("FilterWidth", "FWIDTH", true);
  run.Reals("WavelengthList1", "WLEN1");
  run.Reals("WavelengthList2", "WLEN2");
  if (!run.Run()) return 0;
  run.Succeeded();
  return 1;
}

namespace {

// The number of spectra in the library the parameter names; -1 (the
// module failed, the reason in its log) when it has none to give.
int CountSpectra(MModule* module, MParameter* library) {
  FILE* spectra = GDBOpen(library->GetValue(), "r");
  if (!spectra) {
    module->ReportIMPError(159, library->GetValue(), nullptr);
    module->SetFailed(1);
    return -1;
  }
  // With no reader registered the layer is null, which is reported like a library without a table.
  GDBLayer_t* layer = gSpectraReader ? gSpectraReader(spectra) : nullptr;
  if (!layer) {
    char text[1024];
    std::snprintf(text, sizeof text, "%s: No spectra table layer found in this file.\n", library->GetValue());
    module->ReportIMPError(100, text, nullptr);
    module->SetFailed(1);
    GDBClose(spectra);
    return -1;
  }
  int m = 0;
  // Counts by walking the record ids until -1, since ids need not run without gaps.
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ++m;
  GDBClose(spectra);
  return m;
}

// The program's output file made here, the size and georeferencing of the
// first input: one 16-bit class channel or none, then `reals` real ones.
FILE* CreateOutput(MModule* module, const TolvRun& run, FILE* first, int classChannel, int reals) {
  FILE* out = GDBCreate(3, run.Output().c_str(), GDBChanXSize(first), GDBChanYSize(first), classChannel ? 1 : reals,
                        classChannel ? GDB_CHAN_16U : GDB_CHAN_32R, "PIXEL NOZERO");
  // A file is created with one pixel type, so the real channels are added in a second step when a
  // class channel comes first.
  if (out && classChannel && reals) GDBChanAdd(out, GDB_CHAN_32R, reals, nullptr);
  if (!out) {
    module->ReportIMPError(339, run.Output().c_str(), nullptr);
    module->SetFailed(1);
    return nullptr;
  }
  // The caller receives the file open and has to close it.
  MCopyGeoref(first, out);
  return out;
}

// The interval list and its samples count as one parameter-file list.
void Interval(MModule* module, const char* interval, const char* samples, const char* key) {
  MParameter* list = MRequireParameter(module, interval);
  MParameter* count = MRequireParameter(module, samples);
  std::vector<float> values = list->GetValueAsFloatList();
  int n = 0;
  count->GetValueAsInt(&n);
  // The samples are the third value; a shorter interval list leaves them
  // out, as many values being written as the list holds.
  if (values.size() >= 3) values[2] = static_cast<float>(n);
  MPutReal(key, values);
}

// Each row names the interval parameter, the samples parameter and the key they are joined in.
// GENRLUT and GENTP5 use the third column to reset and the whole row to fill, so a new row reaches
// both.
const char* const kIntervals[][3] = {{"VWVINT", "VWVCSamples", "VWVCINS"},  {"SMRINT", "SMRSamples", "SMRINS"},
                                     {"WLENINT", "WLENSamples", "WLENINS"}, {"REFLINT", "REFLSamples", "REFLINS"},
                                     {"RAZINT", "RAZSamples", "RAZINS"},    {"VZAINT", "VZASamples", "VZAINS"},
                                     {"SZAINT", "SZASamples", "SZAINS"},    {"ELEVINT", "ELEVSamples", "ELEVINS"},
                                     {"SALTINT", "SALTSamples", "SALTINS"}};

// The lookup-table layer of the port: its file's name and layer number.
void TableInput(MPort* in, const char* fileKey, const char* layerKey) {
  FILE* table = in->GetLayerFile(0, kMDefaultLayers);
  const char* name = table ? fp2filename(table) : nullptr;
  MPutChar(fileKey, name ? name : "");
  if (table) MPutReal(layerKey, {static_cast<float>(in->GetLayerNumber(0, kMDefaultLayers))});
}

// Segment 2 of the program's table file as the port's layer, after the
// file was opened for update; false (the module failed) when it was not.
bool HandOutTable(MModule* module, MPort* out, const std::string& name) {
  // The open is guarded so that a missing table gives null and a failed module here, not an error
  // raised past the caller.
  FILE* fp = IMPWithoutFatal([&] { return GDBOpen(name.c_str(), "r+"); });
  if (!fp) {
    module->SetFailed(1);
    return false;
  }
  MMarkTemporaryFile(fp);
  // The port is cleared only once the table is open, so a failure keeps its earlier layer. The
  // caller marks the run as succeeded after this returns true.
  out->ClearLayers(kMDefaultLayers);
  out->SetLayer(fp, 2, 180, 0, kMDefaultLayers);
  GDBClose(fp);
  return true;
}

}  // namespace

// Makes the output file before the run and links its channels behind the inputs in the gathered
// file, so the program writes its results through those links. Afterwards HandOut opens the output
// by name and splits it between the class and angle ports.
int SAM(MModule* module, void*) {
  constexpr int kMaxSpectra = 1023;
  MPort* in = MRequirePort(module, "Input");
  MPort* bitmap = MRequirePort(module, "InputBitmap");
  MPort* angles = MRequirePort(module, "Output");
  MPort* classes = MRequirePort(module, "OutputClass");
  MParameter* library = MRequireParameter(module, "SpectralLibrary");
  TolvRun run(module, "SAM");
  // Angle channels are made only for a connected port; otherwise the spectra are counted but only
  // the class channel is produced.
  const bool wanted = angles->IsConnected() != 0;
  const int m = CountSpectra(module, library);
  if (m < 0) return 0;
  // The limit concerns angle channels alone: at 1023 spectra the file has 1024 channels with the
  // class channel. Without a connected angle port any count passes.
  if (wanted && m > kMaxSpectra) {
    char text[512];
    std::snprintf(text, sizeof text,
                  NLSLookup("@SAMPF-TooManySpectra:%d spectral records found in the spectral library.\nThe maximum "
                            "number of spectra that can be handled is %d."),
                  m, kMaxSpectra);
    module->WriteToLog(text, 0);
    module->SetFailed(1);
    return 0;
  }
  FILE* first = in->GetLayerFile(0, kMDefaultLayers);
  if (!first) IMPError(-1, IMP_ERROR, "Cannot get port %s.\n", in->GetName());
  const int angleCount = wanted ? m : 0;
  FILE* out = CreateOutput(module, run, first, 1, angleCount);
  if (!out) return 0;
  for (int k = 0; k < angleCount; ++k) {
    char text[128];
    std::snprintf(text, sizeof text, "SAM angular angle class from record: %d", k);
    // Records count from 0 and channel 1 holds the classes, so record 0 is described on channel 2.
    GDBWriteHistory(out, 2, k + 2, text);
  }
  GDBWriteHistory(out, 2, 1, "Spectral Angle Mapper Classification");
  DBMarshall& marshall = run.Marshall();
  const int n = CountLayers(in);
  // The inputs must be gathered before the output links, because CubeParameters takes them to be
  // channels 1 to n.
  const int bitmapPosition = run.GatherCube(in, bitmap);
  // The number returned is the class channel's place in the gathered file, not its number 1 in the
  // output. With 5 inputs it lies behind them, and that is the number the program needs.
  const int classChannel = marshall.AddChannelLink(out, 1);
  std::vector<int> angleChannels;
  for (int k = 0; k < angleCount; ++k) angleChannels.push_back(marshall.AddChannelLink(out, k + 2));
  GDBClose(out);
  if (!run.Finish(marshall)) return 0;
  ResetAll({"FILI", "SPECFILE", "VALONLY"},
           {"DBIC", "DBIW", "DBIB", "DBOC", "DBCLASS", "ANGSCALE", "RTLEVEL", "WLENINT"});
  // Reset before the report is opened, as opening it puts the new destination into this key.
  MResetChar("REPORT");
  ReportFile report;
  report.Open(module);
  run.CubeParameters(n, bitmapPosition, library);
  if (!angleChannels.empty()) MPutNumberList("DBOC", angleChannels);
  MPutReal("DBCLASS", {static_cast<float>(classChannel)});
  // Kept as the parameter file has it when the module gives none.
  run.Real("SAMThres", "SAMTHRES");
  run.Real("AngleScale", "ANGSCALE");
  run.SpectralOptions();
  if (!run.Run()) return 0;
  report.Append(module);
  classes->ClearLayers(kMDefaultLayers);
  run.HandOut(classes, 1, 1);
  // Both calls share one output file, each taking its own range of channels.
  if (angleCount) {
    angles->ClearLayers(kMDefaultLayers);
    run.HandOut(angles, 2, angleCount);
  }
  return 1;
}

// Works as SAM does, with real channels throughout: the error image in channel 1 and one fraction
// for each spectrum behind it. For 3 spectra the file has 4 channels, and fractions 0 to 2 are
// channels 2 to 4.
int SPUNMIX(MModule* module, void*) {
  MPort* in = MRequirePort(module, "Input");
  MPort* bitmap = MRequirePort(module, "InputBitmap");
  MPort* fractions = MRequirePort(module, "Output");
  MPort* error = MRequirePort(module, "RMSError");
  MParameter* library = MRequireParameter(module, "SpectralLibrary");
  TolvRun run(module, "SPUNMIX");
  const int m = CountSpectra(module, library);
  if (m < 0) return 0;
  FILE* first = in->GetLayerFile(0, kMDefaultLayers);
  if (!first) IMPError(-1, IMP_ERROR, "Cannot get port %s.\n", in->GetName());
  FILE* out = CreateOutput(module, run, first, 0, m + 1);
  if (!out) return 0;
  GDBWriteHistory(out, 2, 1, "RMS error image");
  for (int k = 0; k < m; ++k) {
    char text[128];
    std::snprintf(text, sizeof text, "Fraction image for endmember %d", k);
    GDBWriteHistory(out, 2, k + 2, text);
  }
  MMarkTemporaryFile(out);
  DBMarshall& marshall = run.Marshall();
  const int n = CountLayers(in);
  const int bitmapPosition = run.GatherCube(in, bitmap);
  const int errorChannel = marshall.AddChannelLink(out, 1);
  std::vector<int> fractionChannels;
  // The program gets these gathered-file numbers in "DBOC", while the port later gets the output
  // file's own channels 2 to m + 1.
  for (int k = 0; k < m; ++k) fractionChannels.push_back(marshall.AddChannelLink(out, k + 2));
  GDBClose(out);
  if (!run.Finish(marshall)) return 0;
  ResetAll({"FILI", "SPECFILE", "NONNEG", "SUM2ONE", "VALONLY"},
           {"DBIC", "DBIW", "DBIB", "DBOC", "RMSCHAN", "RTLEVEL", "WLENINT"});
  MResetChar("REPORT");
  ReportFile report;
  report.Open(module);
  run.CubeParameters(n, bitmapPosition, library);
  if (!fractionChannels.empty()) MPutNumberList("DBOC", fractionChannels);
  MPutReal("RMSCHAN", {static_cast<float>(errorChannel)});
  run.Text("Nonneg", "NONNEG");
  run.Text("SumOne", "SUM2ONE");
  run.SpectralOptions();
  if (!run.Run()) return 0;
  report.Append(module);
  error->ClearLayers(kMDefaultLayers);
  run.HandOut(error, 1, 1);
  fractions->ClearLayers(kMDefaultLayers);
  // An empty library gives only the error image; the fraction port is cleared and stays empty.
  if (m > 0) run.HandOut(fractions, 2, m);
  return 1;
}

// The result is a bitmap segment, not a channel. A blank segment is copied into the gathered file,
// the program fills that copy, and the copy is then brought back to the output file that the port
// receives.
int FTLOC(MModule* module, void*) {
  MPort* in = MRequirePort(module, "Input");
  MPort* bitmap = MRequirePort(module, "InputBitmap");
  MPort* located = MRequirePort(module, "OutputBitmap");
  TolvRun run(module, "FTLOC");
  FILE* first = in->GetLayerFile(0, kMDefaultLayers);
  if (!first) IMPError(-1, IMP_ERROR, "Cannot get port %s.\n", in->GetName());
  // Created with no channels: only its size, georeferencing and bitmap segment matter.
  FILE* out = GDBCreate(3, run.Output().c_str(), GDBChanXSize(first), GDBChanYSize(first), 0, GDB_CHAN_8U, "nozero");
  if (!out) {
    module->ReportIMPError(339, run.Output().c_str(), nullptr);
    module->SetFailed(1);
    return 0;
  }
  MMarkTemporaryFile(out);
  const int segment = GDBSegCreate(out, "Bitmap", "Flat Targets Locations", 101);
  MCopyGeoref(first, out);
  DBMarshall& marshall = run.Marshall();
  const int bitmapPosition = run.GatherCube(in, bitmap);
  // Segments are copied, not linked, so what the program writes does not reach this file by
  // itself.
  const int targetPosition = marshall.AddSegmentCopy(out, segment, 101);
  if (!run.Finish(marshall)) {
    // The output stays open through the run for the copy back, so each return from here on has to
    // close it.
    GDBClose(out);
    return 0;
  }
  ResetAll({"FILI", "VALONLY"}, {"DBIB", "DBOB", "DBIW", "ORDER", "NUMLOCS", "RTLEVEL", "WLENINT"});
  MResetChar("REPORT");
  ReportFile report;
  report.Open(module);
  MPutChar("FILI", run.Input().c_str());
  if (bitmapPosition) MPutReal("DBIB", {static_cast<float>(marshall.RemapSegment(bitmapPosition))});
  // The segment's number is known only after Finish has made the file. It is kept because the copy
  // back needs it as well as the key.
  const int target = marshall.RemapSegment(targetPosition);
  MPutReal("DBOB", {static_cast<float>(target)});
  run.Reals("InputWindow", "DBIW", true);
  run.Real("Order", "ORDER", true);
  run.Real("NumLocations", "NUMLOCS", true);
  run.SpectralOptions();
  if (!run.Run()) {
    GDBClose(out);
    return 0;
  }
  report.Append(module);
  DebugOver(1, "Report appended, copying segment.\n");
  // Must come before the run object goes out of scope, whose destructor destroys the marshaller
  // and its file.
  CopyLayerToFile(marshall.GetFP(), 101, target, out, segment, true);
  DebugOver(1, "Segment copied.\n");
  located->ClearLayers(kMDefaultLayers);
  // The port takes the segment while the file is still open; the close below ends only this
  // function's use.
  located->SetLayer(out, segment, 101, 0, kMDefaultLayers);
  GDBClose(out);
  run.Succeeded();
  return 1;
}

// Passes a table from the input port by file name and layer number, and takes a new table file
// back. Nothing is gathered, since the program opens the table file itself.
int RESRLUT(MModule* module, void*) {
  MPort* in = MRequirePort(module, "Input");
  MPort* out = MRequirePort(module, "Output");
  TolvRun run(module, "RESRLUT");
  ResetAll({"RLUTFILI", "RLUTFILO", "METAFILI"}, {"DBSRL", "DBOS"});
  TableInput(in, "RLUTFILI", "DBSRL");
  MPutChar("RLUTFILO", run.Output().c_str());
  MPutChar("METAFILI", MRequireParameter(module, "Metadata")->GetValue());
  if (!run.Run()) return 0;
  // When the table cannot be opened the run is not marked as succeeded, so the destructor removes
  // whatever file was left.
  if (!HandOutTable(module, out, run.Output())) return 0;
  run.Succeeded();
  return 1;
}

// Builds a table from intervals alone, without an input port. All interval keys are reset first
// and then filled from the same rows.
int GENRLUT(MModule* module, void*) {
  MPort* out = MRequirePort(module, "Output");
  TolvRun run(module, "GENRLUT");
  ResetAll({"RLUTFILO"}, {"DBOS"});
  for (const auto& interval : kIntervals) MResetReal(interval[2]);
  MPutChar("RLUTFILO", run.Output().c_str());
  for (const auto& interval : kIntervals) Interval(module, interval[0], interval[1], interval[2]);
  if (!run.Run()) return 0;
  if (!HandOutTable(module, out, run.Output())) return 0;
  run.Succeeded();
  return 1;
}

// Passes model choices and intervals only; no port is read or filled, so success rests on the
// program's result alone.
int GENTP5(MModule* module, void*) {
  TolvRun run(module, "GENTP5");
  ResetAll({"ATMOD", "MSALG", "AERMOD", "PREX"}, {"NSTR"});
  for (const auto& interval : kIntervals) MResetReal(interval[2]);
  MPutChar("ATMOD", MRequireParameter(module, "AtmosphericModel")->GetValue());
  MPutChar("MSALG", MRequireParameter(module, "MultScatAlg")->GetValue());
  int streams = 0;
  MRequireParameter(module, "NumStreams")->GetValueAsInt(&streams);
  MPutReal("NSTR", {static_cast<float>(streams)});
  MPutChar("AERMOD", MRequireParameter(module, "AerosolModel")->GetValue());
  MPutChar("PREX", MRequireParameter(module, "Profile")->GetValue());
  // A row that is skipped leaves its key as the loop above reset it, so no mixing ratio of an
  // earlier run reaches the program.
  for (const auto& interval : kIntervals) {
    // The mixing ratio only with both its interval and its samples.
    if (std::strcmp(interval[2], "SMRINS") == 0 &&
        (!MRequireParameter(module, interval[0])->HasValue() || !MRequireParameter(module, interval[1])->HasValue()))
      continue;
    Interval(module, interval[0], interval[1], interval[2]);
  }
  if (!run.Run()) return 0;
  run.Succeeded();
  return 1;
}

// Reads spectra out of a table into the library file the module names. That file belongs to the
// user, not to the run, so it is not the run's temporary output and no port receives it.
int RLUTSP(MModule* module, void*) {
  MPort* in = MRequirePort(module, "Input");
  TolvRun run(module, "RLUTSP");
  // For these lists the parameter and the key share one name, so a single array serves both the
  // reset and the put. The values go over unchanged, without a samples count joined in.
  const char* const lists[] = {"VWVINT", "SMRINT", "REFLINT", "RAZINT", "VZAINT", "SZAINT", "ELEVINT", "SALTINT"};
  ResetAll({"RLUTFILI", "SPECFILO", "FILOTYPE", "RSTYPE"}, {"DBSRL"});
  for (const char* key : lists) MResetReal(key);
  TableInput(in, "RLUTFILI", "DBSRL");
  MPutChar("SPECFILO", MRequireParameter(module, "SpectralLibrary")->GetValue());
  MPutChar("FILOTYPE", MRequireParameter(module, "FileFormat")->GetValue());
  MPutChar("RSTYPE", MRequireParameter(module, "RSType")->GetValue());
  for (const char* key : lists) MPutReal(key, MRequireParameter(module, key)->GetValueAsFloatList());
  if (!run.Run()) return 0;
  run.Succeeded();
  return 1;
}

// Hands over a table and an input file by name. Apart from the table, each key is put only when
// its parameter has a value, and otherwise stays reset.
int ATRLUT(MModule* module, void*) {
  MPort* in = MRequirePort(module, "Input");
  TolvRun run(module, "ATRLUT");
  ResetAll({"RLUTFILI", "FILE", "ATRAN"}, {"DBSRL", "RTLEVEL", "NOMVWVC", "NOMSMR", "NOMELEV", "ADJDIM"});
  TableInput(in, "RLUTFILI", "DBSRL");
  run.Text("InputFile", "FILE");
  run.Text("AtmTransform", "ATRAN");
  run.Real("RTLevel", "RTLEVEL", true);
  run.Real("NominalVWVC", "NOMVWVC");
  run.Real("NominalSMR", "NOMSMR");
  run.Real("NominalElev", "NOMELEV");
  run.Real("AdjDim", "ADJDIM", true);
  if (!run.Run()) return 0;
  run.Succeeded();
  return 1;
}
