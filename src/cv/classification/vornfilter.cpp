// The filter job's steps: adding output channels, running the chosen
// filter of the base library over each channel, and the size rule and the
// kernels of the edge detectors and the Gaussian.
#include "cv/classification/vornfilter.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chancheck.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/raster/spatialfilters.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/renderers/abstractmap.h"
#include "base/xom/events.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/project.h"
#include "cv/styles/gapfill.h"
#include "cv/viewer/legacycounter.h"
#include "gearkit/compat.h"
#include "gearkit/textformat.h"
#include "wux/monitor.h"

namespace {

// Jobs constructed and not yet finished. The constructor raises it, and it drops exactly once per
// job: in Finish, or in the destructor when Finish never ran.
int gJobs = 0;
TYRNSaveFilterOpener gOpener = nullptr;

// Closes what it opened, also when an error unwinds through.
struct OpenFile {
  FILE* fp = nullptr;
  explicit OpenFile(const std::string& name) {
    // An empty name opens nothing and leaves fp null, which is how a job without a mask file
    // passes through the same code as one with it.
    if (!name.empty()) fp = GDBOpen(name.c_str(), "r+");
  }
  ~OpenFile() {
    if (fp) GDBClose(fp);
  }
  // A copy would close the same handle a second time, so copying is ruled out.
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
};

// The progress counter of a channel being added, shown full and ended
// also when an error unwinds through.
struct AddCounter {
  Counter_t* counter;
  AddCounter(void* parent, const char* text) : counter(CreateCounter(parent, text)) {
    // Made current before the channel is added and cleared again in the destructor, so that no
    // pointer to the destroyed counter stays behind.
    SetCurrentCounter(counter);
    CounterSetValue(0);
  }
  ~AddCounter() {
    CounterSetValue(1.0);
    if (counter) counter->SendEvent(new WObjectDestroyEvent(counter));
    SetCurrentCounter(nullptr);
  }
  AddCounter(const AddCounter&) = delete;
  AddCounter& operator=(const AddCounter&) = delete;
};

// The project's object of an open file, null when the project does not
// hold it.
TYRNFile* ManagedFile(const std::string& name) {
  FMFileManager* files = name.empty() ? nullptr : GetProjectFileManager();
  // An empty name or a missing file manager gives -1 here, the same as a file that is not found,
  // and so null to the caller.
  const int id = files ? files->FindFileIdByName(name.c_str()) : -1;
  return id >= 0 ? files->GetTYRNFile(id) : nullptr;
}

// The ports through which a layer shows the channels the job filters, in
// the order of the job's records.
const char* const kSourcePorts[3] = {"RedImage", "GreenImage", "BlueImage"};
// When the layer has this port, it takes the place of RedImage for the job's first record.
const char* const kIndexedPort = "PCTImage";

constexpr int kMaxFilterSize = 1001;
// Largest width accepted for the filters that take an explicit table of weights (codes 6, 7 and
// 99); a greater one raises a fatal error instead of being adjusted.
constexpr int kMaxKernelSize = 127;

}  // namespace

// The job advances by events it sends to itself: Begin sends the first JMiscEvent, each handled
// record sends the next, and StepCB turns each into a call of Step. Nothing is filtered until
// Begin is called.
TYRNVornFilter::TYRNVornFilter(WUXElement* parent, TYRNMapLayer* layer, int code, int w, int h)
    : TYRNObject(nullptr, "TYRNVornFilter"),
      parentElement(parent),
      mapLayer(layer),
      filterCode(code),
      width(w),
      height(h) {
  if (!GetTYRNRegistry()->IsClassRegistered("TYRNVornFilter"))
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNVornFilter", "TYRNObject", nullptr);
  SetSerializable(0);
  ++gJobs;
  AddCallback(JMiscEvent::Code, StepCB, EvLow, this, nullptr);
}

TYRNVornFilter::~TYRNVornFilter() {
  // The callback carries this object as its data, so it has to go before the object does.
  RemoveCallback(JMiscEvent::Code, StepCB, EvAny, this, nullptr);
  if (FMFileManager* files = fileUses.empty() ? nullptr : GetProjectFileManager())
    for (int id : fileUses) files->CloseFile(id, 0);
  // Covers a job destroyed before it reached an outcome; without the test a finished job would be
  // counted down twice.
  if (!finished) --gJobs;
}

int TYRNVornFilter::IsRunning() { return gJobs > 0; }

// Returns the opener that was set before, so a caller can put it back later.
TYRNSaveFilterOpener TYRNSetSaveFilterOpener(TYRNSaveFilterOpener opener) {
  TYRNSaveFilterOpener former = gOpener;
  gOpener = opener;
  return former;
}

// The opener receives the job itself and can answer through Begin or Cancelled. With no opener
// there is nobody to supply records, so the job ends at once with outcome 2.
void TYRNVornFilter::Start() {
  if (gOpener)
    gOpener(this);
  else
    Cancelled();
}

// The cast relies on the event's target being the job, which holds because the job names itself as
// target when it sends JMiscEvent.
void TYRNVornFilter::StepCB(XOMEvent* event) { static_cast<TYRNVornFilter*>(event->GetTarget())->Step(); }

void TYRNVornFilter::Begin(const std::vector<ChannelRecord>& records, int show) {
  // From here on Cancelled has no effect; the job ends through Step.
  started = 1;
  channels = records;
  showResults = show;
  step = 0;
  // The project holds every file the job touches while it runs, so that
  // a channel added or written is known to the layers that show it.
  if (FMFileManager* files = GetProjectFileManager())
    for (const ChannelRecord& record : channels)
      for (const std::string* name : {&record.inputFile, &record.outputFile}) {
        const int id = name->empty() ? -1 : files->OpenFile(name->c_str(), "r+");
        // Only successful opens are recorded, so the destructor does not close a use that was
        // never obtained.
        if (id >= 0) fileUses.push_back(id);
      }
  // Sent even for an empty list: the first Step then finds no record and goes straight to the
  // refresh and the outcome.
  SendEvent(new JMiscEvent(this));
}

void TYRNVornFilter::Cancelled() {
  if (!started) Finish(2);
}

// Reports the outcome, 1 after the records have been worked through and 2 when cancelled, then
// destroys the job. Only the first call counts. Callers must not touch the job after it returns.
void TYRNVornFilter::Finish(int value) {
  if (finished) return;
  finished = 1;
  // The flag drops now: the creator may start the next job from the
  // outcome's callback, before this object is gone.
  --gJobs;
  auto* event = new JGenPtrEvent(this);
  event->values[0] = value;
  SendEvent(event);
  Destroy();
}

// Handles one record per event. With two records, the second holding -1, the first event filters
// record 0, the second adds a channel for record 1 and filters it, and the third refreshes the
// outputs and finishes.
void TYRNVornFilter::Step() {
  if (finished) return;
  if (step < static_cast<int>(channels.size())) {
    // -1 asks for a new channel; AddChannel then runs the filter itself, so the record needs no
    // second event.
    if (channels[step].outputChannel == -1)
      AddChannel(step);
    else
      RunFilter(step);
    return;
  }
  RefreshOutputs();
  // Outcome 1 says that the list was worked through; a record whose channel could not be added or
  // whose filter failed does not change it.
  Finish(1);
}

void TYRNVornFilter::RefreshOutputs() {
  auto* indexed = mapLayer ? mapLayer->FindPort(kIndexedPort) : nullptr;
  for (size_t i = 0; i < channels.size(); ++i) {
    const ChannelRecord& record = channels[i];
    // A record whose channel could not be added still holds -1 and is passed over here.
    TYRNFile* file = record.outputChannel > 0 ? ManagedFile(record.outputFile) : nullptr;
    auto* layer = file ? dynamic_cast<TYRNRasterLayer*>(file->GetLayerRef(2, record.outputChannel)) : nullptr;
    if (!layer) continue;
    // The filter wrote past the tiles: what they hold of the channel is
    // stale.
    if (TYRNTileLayer* tiles = layer->HasTileLayer() ? layer->GetTileLayerRef(-1, -1) : nullptr) {
      auto* event = new JTileModifiedEvent(nullptr);
      // The rectangle spans the whole tile layer, since the filter may have changed any part of
      // the channel.
      event->rect = XOMRect(0, 0, static_cast<int>(tiles->GetXSize()), static_cast<int>(tiles->GetYSize()));
      tiles->SendEvent(event);
      tiles->Invalidate(nullptr);
    }
    if (!showResults || !mapLayer) continue;
    // The record's position picks the port: record 0 goes to PCTImage if the layer has it,
    // otherwise to RedImage, records 1 and 2 to GreenImage and BlueImage. Later records are
    // written but not shown.
    TYRNMapLayerPort* port = indexed && i == 0 ? indexed : (i < 3 ? mapLayer->FindPort(kSourcePorts[i]) : nullptr);
    if (port && port->GetObject() != layer) port->SetObject(layer);
  }
  // Sent once after the loop, so the active map hears of the change when the tiles and ports are
  // already up to date.
  if (TKVApp* app = GetTKVApp())
    if (TYRNAbstractMap* map = app->GetActiveMap()) map->SendEvent(new JMapChangedEvent(map));
}

void TYRNVornFilter::AddChannel(int index) {
  ChannelRecord& record = channels[index];
  // Stays 0 unless the new channel is confirmed, so an error caught by the trap ends in the same
  // skip as a refused add.
  int added = 0;
  IMPTrapCallHere([&] {
    OpenFile input(record.inputFile), output(record.outputFile);
    if (!input.fp || !output.fp) return;
    // The new channel gets the data type of the input channel.
    const int type = GDBChanType(input.fp, record.inputChannel);
    const int before = GDBChanNum(output.fp);
    if (before == 0) {
      // A file made empty for the results takes the input's placement.
      char geosys[24] = "";
      double corner[2] = {0, 0}, size[2] = {0, 0}, rotation[2] = {0, 0};
      // The third argument selects the direction: 0 reads the placement from the input, and 1 in
      // the next call writes the same values to the output.
      GDBGeorefIO2(input.fp, 0, geosys, &corner[0], &size[0], &corner[1], &size[1], &rotation[0], &rotation[1]);
      GDBGeorefIO2(output.fp, 1, geosys, &corner[0], &size[0], &corner[1], &size[1], &rotation[0], &rotation[1]);
    }
    static const char* const kTypes[] = {"@CHN_8AnUnsigned:an unsigned 8 bit", "@CHN_16ASigned:a signed 16 bit",
                                         "@CHN_16AnUnsigned:an unsigned 16 bit", "@CHN_32AReal:a real 32 bit"};
    const std::string text = GKFormat(NLSLookup("@FBAdd->AddCounter:Adding %s channel..."),
                                      type >= 1 && type <= 4 ? NLSLookup(kTypes[type - 1]) : "");
    const AddCounter counter(parentElement, text.c_str());
    // Through the project's object when it holds the file: it learns of
    // the new channel, so the layer can show it afterwards.
    TYRNFile* managed = ManagedFile(record.outputFile);
    const int ok =
        managed ? managed->ChanAdd(type, 1, CounterProgress) : GDBChanAdd(output.fp, type, 1, CounterProgress);
    // Success is believed only if the channel count has grown. With 3 channels before, the new one
    // is number 4.
    if (ok && GDBChanNum(output.fp) > before) added = before + 1;
  });
  if (added <= 0) {
    // Nowhere to write: the channel is skipped rather than written over
    // another one.
    ++step;
    SendEvent(new JMiscEvent(this));
    return;
  }
  // Channels at or after the new one have moved up by one.
  for (ChannelRecord& other : channels)
    if (&other != &record && other.outputFile == record.outputFile && other.outputChannel >= added)
      ++other.outputChannel;
  // Must be set before RunFilter, which reads the output channel from the record.
  record.outputChannel = added;
  RunFilter(index);
}

// Adjusts the sides in place and only warns. Each side is first raised to 3, then an even one goes
// up by one: 4 by 1 becomes 5 by 3, and 2 becomes 3. The second warning prints the adjusted
// values, the first the given ones.
void TYRNVornFilter::CheckFilterSize(int* w, int* h) {
  if (*w < 1 || *w > kMaxFilterSize || *h < 1 || *h > kMaxFilterSize)
    IMPError(0, IMP_WARNING,
             "Filter size must be odd numbers and must be at least 3\nand maximum 1001. It is not set to %d,%d\n", *w,
             *h);
  int cw = *w < 3 ? 3 : *w, ch = *h < 3 ? 3 : *h;
  if (cw % 2 == 0) ++cw;
  if (ch % 2 == 0) ++ch;
  if (cw != *w || ch != *h)
    IMPError(0, IMP_WARNING, "Filter size must be odd numbers and must be at least 3.\nIt is not set to %d,%d\n", cw,
             ch);
  *w = cw;
  *h = ch;
}

// Builds a table of w * h weights that sums to zero from two cells up, so a flat area gives zero.
// For 3 by 3, type 1 is 0 1 0, 1 -4 1, 0 1 0; any other type has -1 everywhere and 8 in the
// centre.
std::vector<float> TYRNVornFilter::LaplacianKernel(int type, int w, int h) {
  const int n = w * h;
  if (n <= 0) return {};
  // A table of one cell gets centre 1, which is outside it; the checks against n below then keep
  // the write from going past the end.
  const int centre = (n - 1) / 2 == 0 ? 1 : (n - 1) / 2;
  std::vector<float> values(static_cast<size_t>(n), type == 1 ? 0.0f : -1.0f);
  if (type == 1) {
    int ones = 0;
    // In 3 by 3 the centre is index 4, which is even, but in 3 by 5 it is index 7 and odd, so it
    // has to be left out of the ones explicitly.
    for (int i = 0; i < n; ++i)
      if (i % 2 == 1 && i != centre) values[i] = 1.0f, ++ones;
    if (centre < n) values[centre] = static_cast<float>(-ones);
  } else if (centre < n) {
    values[centre] = static_cast<float>(n - 1);
  }
  return values;
}

// One-dimensional weights exp(-d * d / 8), a standard deviation of 2 pixels whatever the width. A
// width of 5 gives about 0.15, 0.22, 0.25, 0.22, 0.15.
std::vector<float> TYRNVornFilter::GaussianKernel(int w) {
  if (w <= 0) return {};
  std::vector<float> weights(static_cast<size_t>(w));
  const int half = w / 2;
  for (int i = 0; i < w; ++i) {
    // Past the middle the distance is counted back from the far end, so both ends weigh the same:
    // an even width of 4 gives distances 2, 1, 0, 2.
    const int d = i <= half ? i - half : half - (w - 1 - i);
    weights[i] = std::exp(-static_cast<float>(d * d) / 8.0f);
  }
  float total = 0;
  for (float v : weights) total += v;
  float others = 0;
  for (int i = 0; i < w; ++i) {
    weights[i] /= total;
    if (i != half) others += weights[i];
  }
  // The middle weight is set to what the others leave of 1, which absorbs the rounding of the
  // divisions.
  weights[half] = 1.0f - others;
  return weights;
}

// Filters one record from its input channel to its output channel, then moves the job on.
// Everything that can raise an error runs inside the trap, so a failure costs this record only.
void TYRNVornFilter::RunFilter(int index) {
  ChannelRecord& record = channels[index];
  int done = 0;
  IMPTrapCallHere([&] {
    OpenFile input(record.inputFile), output(record.outputFile), mask(maskFile);
    if (!input.fp || !output.fp) return;
    int window[4] = {0, 0, 0, 0};
    CheckWin(input.fp, "MASK", window);
    // The segment counts only with an open mask file; otherwise 0 is passed.
    const int segment = mask.fp ? maskSegment : 0;
    // The window's offsets are given for both input and output, so the result lands at the same
    // position as its source.
    const FilterIO_t io{input.fp,  output.fp, mask.fp,   record.inputChannel, record.outputChannel,
                        segment,   window[2], window[3], window[0],           window[1],
                        window[0], window[1]};
    // The background is a single value, so it is passed as both the low and the high end of the
    // range.
    const auto bgLow = static_cast<float>(backgroundValue);
    const int rangeMode = backgroundFlag ? 2 : 0;
    const auto fail = static_cast<float>(failValue);
    IMPProgressFunc progress = WUXMonitorProgress;
    void* data = progressData;
    // Without progress data there is no monitor to report to, so the dummy function takes its
    // place.
    if (!data) progress = IMPDummyProgress;
    int fx = width, fy = height;
    switch (filterCode) {
      case 1: {
        CheckFilterSize(&fx, &fy);
        AverageFilterParms_t p{io, fx, fy, bgLow, bgLow, fail, 1, failFlag, rangeMode};
        done = AverageFilter(&p, progress, data);
        break;
      }
      case 2: {
        CheckFilterSize(&fx, &fy);
        MedianFilterParms_t p{io, fx, fy, bgLow, bgLow, rangeMode, fail, 1, failFlag};
        done = MedianFilter(&p, progress, data);
        break;
      }
      case 3: {
        CheckFilterSize(&fx, &fy);
        ModeFilterParms_t p{io, fx, fy, 0, nullptr, 0, 1};
        done = ModeFilter(&p, progress, data);
        break;
      }
      case 5: {
        // The Gaussian window is square: the job's height is ignored, and one set of weights
        // serves both directions.
        fx = fy = width;
        const std::vector<float> weights = GaussianKernel(fx);
        GaussianFilterParms_t p{io,    fx,    fy,   0, weights.data(), weights.data(),
                                bgLow, bgLow, fail, 1, failFlag,       rangeMode};
        done = GaussianFilter(&p, progress, data);
        break;
      }
      case 13: {
        // The failed pixels are filled from their neighbours and smoothed
        // with the Gaussian; a background, -10000 unless one was given,
        // is left alone.
        fx = fy = width;
        const std::vector<float> weights = GaussianKernel(fx);
        TYRNGapFillRequest fill;
        fill.input = input.fp;
        fill.output = output.fp;
        fill.mask = mask.fp;
        fill.maskSegment = segment;
        fill.inputChannel = record.inputChannel;
        fill.outputChannel = record.outputChannel;
        fill.width = window[2];
        fill.lines = window[3];
        fill.inputX = fill.outputX = window[0];
        fill.inputY = fill.outputY = window[1];
        fill.kernelWidth = fill.kernelHeight = fx;
        fill.weights = fill.secondWeights = weights.data();
        fill.low = fill.high = backgroundFlag ? bgLow : -10000.0f;
        fill.noData = fail;
        fill.keep = 1;
        fill.exclusionMode = 1;
        done = TYRNFillAndSmooth(&fill, progress, data);
        break;
      }
      case 6:
      case 7:
      case 99: {
        if (fx < 1) fx = 3;
        if (fx < 2) fy = fx;
        const int given = fx;
        CheckFilterSize(&fx, &fy);
        // These filters need a width that already fits their table, so one that CheckFilterSize
        // had to change is refused: 4 becomes 5 and fails. A changed height passes this test.
        if (given != fx || fx > kMaxKernelSize)
          IMPError(187, IMP_FATAL, "%s", "Number of MR# values is not equal to filter size");
        std::vector<float> weights;
        if (filterCode == 99)
          weights.assign(kernel.begin(), kernel.end());
        else
          weights = LaplacianKernel(filterCode == 6 ? 1 : 2, fx, fy);
        if (weights.size() < static_cast<size_t>(fx) * fy || fx == 0)
          IMPError(40, IMP_FATAL, "%s", "No Element in the table");
        ProgrammableFilterParms_t p{io, fx, fy, 1, weights.data()};
        done = ProgrammableFilter(&p, progress, data);
        break;
      }
      case 8:
      case 9: {
        // Sobel and Prewitt run with a fixed 3 by 3 window, whatever size the job was given.
        EdgeFilterParms_t p{io, 3, 3, 1, 1.0f};
        done = filterCode == 8 ? SobelFilter(&p, progress, data) : PrewittFilter(&p, progress, data);
        break;
      }
      case 10: {
        SharpFilterParms_t p{io, 3, 3, 1};
        done = SharpFilter(&p, progress, data);
        break;
      }
      case 11: {
        CheckFilterSize(&fx, &fy);
        // Here the fail value is required, not optional as in the average and median filters, so
        // the job's flag is tested before the filter is called.
        if (!failFlag) IMPError(40, IMP_FATAL, "%s", "Fail Value");
        ErodeHoleFilterParms_t p{io, fx, fy, bgLow, bgLow, rangeMode, fail, 1};
        done = ErodeHoleFilter(&p, progress, data);
        break;
      }
      case 12: {
        if (!failFlag) IMPError(40, IMP_FATAL, "%s", "Fail Value");
        NoiseFilterParms_t p{io, 3, 3, 1, fail, bgLow, bgLow, rangeMode};
        done = NoiseFilter(&p, progress, data);
        break;
      }
      default:
        PopupMessage("Filter not defined. Please select a Filter", nullptr);
        break;
    }
    if (done && !record.description.empty()) {
      // Room for 80 characters and the terminator; a longer description is cut off.
      char text[81];
      std::snprintf(text, sizeof text, "%s", record.description.c_str());
      GDBChanDescIO(output.fp, 1, record.outputChannel, text);
    }
  });
  // Outside the trap, so the job also goes on to the next record after an error or an unknown
  // filter code.
  ++step;
  SendEvent(new JMiscEvent(this));
}
