// The signature calculation, which accumulates the training extent a row per queued event unless run
// synchronously, and the supervised classification process that classifies each region the renderer asks for.
#include "cv/classification/sigcalc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/cml/cml.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/low/debug.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/raster/sigclassify.h"
#include "base/raster/siggenerate.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnmask.h"
#include "base/render/objects/tyrnprogress.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnresample.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/session.h"
#include "cv/classification/sessionevents.h"
#include "cv/classification/sigobject.h"

namespace {

// The calculation that Open started last. It stays set after that calculation finishes, and Detach
// clears it once the calculation is destroyed or loses its class list.
TYRNSigCalc* gCalc = nullptr;
IMPReportHandler gWarningHandler = nullptr;

void TraceWarning(const char* text) { Debug("Signature warning: %s\n", text ? text : ""); }

TYRNSigCalc* CalcOf(XOMEvent* event) { return static_cast<TYRNSigCalc*>(event->GetUserData()); }

// A record of its own holding the numbers the classifier reads.
SigRecord* CopySignature(const SigRecord* from) {
  // The caller owns the result and frees it with SigFree. Name and Description are not copied, so
  // the copy shares no text with the source.
  SigRecord* to = SigCreate();
  if (!to) return nullptr;
  to->Samples = from->Samples;
  to->Channels = from->Channels;
  std::copy(from->ChannelList, from->ChannelList + SIG_MAX_CHANNELS, to->ChannelList);
  // The arrays are copied at full capacity, not just up to Channels, so entries past the channels
  // in use match the source too.
  for (auto field : {&SigRecord::Mean, &SigRecord::StdDev, &SigRecord::LowerPP, &SigRecord::UpperPP})
    std::copy(from->*field, from->*field + SIG_MAX_CHANNELS, to->*field);
  for (auto field : {&SigRecord::ICovariance, &SigRecord::Covariance})
    std::copy(from->*field, from->*field + SIG_MATRIX_SIZE, to->*field);
  to->Determinant = from->Determinant;
  to->Threshold = from->Threshold;
  to->Bias = from->Bias;
  to->Encoding = from->Encoding;
  return to;
}

}  // namespace

SigRecord* TYRNCopySignature(const SigRecord* from) { return from ? CopySignature(from) : nullptr; }

IMPReportHandler TYRNSetClassWarningHandler(IMPReportHandler handler) {
  IMPReportHandler former = gWarningHandler;
  gWarningHandler = handler;
  return former;
}

// ---- the signature calculation ----

TYRNSigCalc* TYRNSigCalc::GetCurrent() { return gCalc; }

// The former calculation gives up gCalc before it is destroyed. Its destructor clears gCalc only
// while that still points to itself, so a deletion that happens later leaves the new calculation
// in place. A synchronous calculation has already run to its end inside the constructor, before
// gCalc is set.
TYRNSigCalc* TYRNSigCalc::Open(TYRNSession* session, TYRNClassInfo* classInfo, int synchronous) {
  if (TYRNSigCalc* former = gCalc) {
    gCalc = nullptr;
    former->ChangeParent(nullptr);
    former->Destroy();
  }
  auto* calc = new TYRNSigCalc(session, classInfo, synchronous);
  if (calc->stopped) return nullptr;
  gCalc = calc;
  return calc;
}

// The steps depend on their order: BuildQueue needs the whole image in extent to clip against and
// the input channels to fill the records, and the row buffers and the accumulator need the clipped
// extent and the final queue.
TYRNSigCalc::TYRNSigCalc(TYRNSession* owner, TYRNClassInfo* only, int sync)
    : TYRNObject(nullptr, "TYRNSigCalc"), classInfo(only), session(owner), synchronous(sync) {
  mcRegisterTYRNClass("TYRNSigCalc", "TYRNObject", nullptr);
  file = session ? session->GetFile() : nullptr;
  classList = session ? session->GetClassList() : nullptr;
  // Without a file or a class list no callback is set yet, so stopped is set by hand here. Open
  // reads it to answer null.
  if (!file || !classList) {
    stopped = 1;
    Destroy();
    return;
  }
  classList->AddCallback(WObjectDestroyEvent::Code, ListDestroyCB, EvImmediate, this, this);
  AddCallback(WObjectDestroyEvent::Code, SelfDestroyCB, EvImmediate, this, this);
  extent.Set(0, 0, GDBChanXSize(file), GDBChanYSize(file));
  // This channel holds the class value of each pixel: the training channel in a supervised
  // session, the channel of the last result otherwise.
  keyChannel = session->IsSupervised() ? session->GetTrainingChannel() : session->GetResultChannel();
  int count = 0;
  int* channels = session->GetInputChannels(&count);
  // The session hands over an array allocated with new, so it is copied and deleted here.
  inputChannels.assign(channels, channels + count);
  delete[] channels;
  // Without input channels there is nothing to accumulate.
  if (!inputChannels.empty()) BuildQueue();
  if (signatures.empty()) {
    Destroy();
    return;
  }
  // One image row of the extent: n values per pixel for n input channels in realRow, one class
  // value per pixel in byteRow. An extent 200 pixels wide with 3 channels needs 600 floats and 200
  // bytes.
  realRow.assign(static_cast<size_t>(inputChannels.size()) * std::max(extent.width, 0), 0.0f);
  byteRow.assign(static_cast<size_t>(std::max(extent.width, 0)), 0);
  accumulator = SigGenInitialize(GetQueuedCount(), signatures.data(), static_cast<int>(inputChannels.size()));
  AddCallback(WSigComputeEvent::Code, ComputeCB, EvLow, this, this);
  // A synchronous run loops through all rows inside this call. Otherwise only the first event is
  // sent, and Step sends the next one after each row.
  if (synchronous)
    Step();
  else
    SendEvent(new WSigComputeEvent(this));
}

// Prepares an empty record for one class. Encoding carries the class value, by which Deliver later
// finds the class again. The user's threshold and bias are taken over from the current signature,
// as the new record replaces it. The pending mark tells Deliver that the result is still wanted.
void TYRNSigCalc::Queue(TYRNClassInfo* c) {
  TYRNSigObject* sig = c->GetSigObject();
  SigRecord* record = SigCreate();
  if (!record) return;
  record->Encoding = c->GetValue();
  if (SigRecord* current = sig->GetSignature()) {
    record->Threshold = current->Threshold;
    record->Bias = current->Bias;
  }
  record->Channels = static_cast<int32_t>(inputChannels.size());
  std::copy(inputChannels.begin(), inputChannels.end(), record->ChannelList);
  signatures.push_back(record);
  extent.Grow(c->GetTrainingExtent());
  sig->SetPending(1);
}

// Fills the queue and narrows extent to the training areas of the queued classes. Custom
// signatures are never queued, so a calculation cannot overwrite them. A single class given to the
// constructor is queued even when its signature is valid; from the whole list, valid ones are
// taken only in a synchronous run.
void TYRNSigCalc::BuildQueue() {
  const XOMRect image = extent;
  extent.Set(0, 0, 0, 0);
  if (classInfo) {
    TYRNSigObject* sig = classInfo->GetSigObject();
    if (sig && !sig->IsCustom()) Queue(classInfo);
  } else {
    signatures.reserve(static_cast<size_t>(classList->GetClassCount()));
    for (int i = 0; i < classList->GetClassCount(); ++i) {
      TYRNClassInfo* c = classList->GetClass(i);
      TYRNSigObject* sig = c ? c->GetSigObject() : nullptr;
      if (sig && !sig->IsCustom() && (!sig->IsValid() || synchronous)) Queue(c);
    }
  }
  extent.Normalize();
  // The right and bottom edges are worked out before x and y are moved, since they depend on the
  // old origin. With x = -5, width = 20 and an image 100 wide, right is 15, x becomes 0 and width
  // 15. An extent wholly outside the image ends with width or height 0.
  const int right = std::min(extent.x + extent.width, image.width);
  const int bottom = std::min(extent.y + extent.height, image.height);
  extent.x = std::max(extent.x, 0);
  extent.y = std::max(extent.y, 0);
  extent.width = std::max(right - extent.x, 0);
  extent.height = std::max(bottom - extent.y, 0);
}

// Handles one row per call, or all rows when synchronous. An asynchronous run over 3 rows takes
// four events: three that accumulate and a fourth that finds row at 3 and finishes. The first test
// makes an event that arrives after the end or after Detach harmless to the released state.
void TYRNSigCalc::Step() {
  if (stopped || finished) return;
  const int n = static_cast<int>(inputChannels.size());
  for (;;) {
    if (row >= extent.height) {
      Finish();
      return;
    }
    const int y = extent.y + row;
    GDBByteChanIOLow(file, 0, extent.x, y, extent.width, 1, byteRow.data(), extent.width, 1, 1, &keyChannel);
    GDBRealChanIOLow(file, 0, extent.x, y, extent.width, 1, realRow.data(), extent.width, 1, n, inputChannels.data());
    SigGenAccumulate(GetQueuedCount(), signatures.data(), n, accumulator, realRow.data(), byteRow.data(), extent.width);
    ++row;
    if (!synchronous) {
      SendEvent(new WSigComputeEvent(this));
      return;
    }
  }
}

// Turns the accumulated sums into signatures and hands them out. The warning handler is installed
// just for the post processing and popped right after it, so warnings raised elsewhere keep their
// own handler.
void TYRNSigCalc::Finish() {
  finished = 1;
  InstallIMPWarningHandler(gWarningHandler ? gWarningHandler : TraceWarning);
  SigGenPostProcess(GetQueuedCount(), signatures.data(), static_cast<int>(inputChannels.size()), accumulator);
  PopIMPWarningHandler();
  // The post processing has freed this memory; clearing the pointer keeps Release from freeing it
  // again.
  accumulator = nullptr;
  Deliver();
}

// Classes are looked up by value because the list may have changed while rows were being read. A
// signature that is no longer pending, for example because SetCustom or SetSignature was called
// meanwhile, keeps what it has, and the computed record is discarded.
void TYRNSigCalc::Deliver() {
  for (SigRecord*& record : signatures) {
    if (!record) continue;
    TYRNClassInfo* c = classList->FindClass(record->Encoding);
    TYRNSigObject* sig = c ? c->GetSigObject() : nullptr;
    if (sig && sig->IsPending()) {
      sig->SetPending(0);
      // The signature object owns the record from here on. In the other branch it is freed, and in
      // both the slot is cleared so that Release does not free it a second time.
      sig->SetSignature(record);
    } else {
      if (sig) sig->SendEvent(new WSigInvalidEvent(sig));
      SigFree(record);
    }
    record = nullptr;
  }
}

void TYRNSigCalc::Release() {
  for (SigRecord* record : signatures)
    if (record) SigFree(record);
  signatures.clear();
  // The accumulator of an unfinished calculation (the post processing
  // frees a finished one).
  std::free(accumulator);
  accumulator = nullptr;
}

TYRNSigCalc::~TYRNSigCalc() {
  Detach();
  Release();
  if (gCalc == this) gCalc = nullptr;
}

// A calculation that goes, or whose list goes, lets go of the list at
// once: a deferred deletion must not find the list's callback still set.
void TYRNSigCalc::Detach() {
  if (classList) classList->RemoveCallback(WObjectDestroyEvent::Code, ListDestroyCB, EvAny, this, this);
  classList = nullptr;
  stopped = 1;
  if (gCalc == this) gCalc = nullptr;
}

// Runs as soon as destruction is announced, which may be before the destructor. Detach is then
// called twice; the second call finds classList null and does nothing more.
void TYRNSigCalc::SelfDestroyCB(XOMEvent* event) { CalcOf(event)->Detach(); }

void TYRNSigCalc::ListDestroyCB(XOMEvent* event) {
  TYRNSigCalc* calc = CalcOf(event);
  calc->Detach();
  calc->Destroy();
}

void TYRNSigCalc::ComputeCB(XOMEvent* event) { CalcOf(event)->Step(); }

// ---- the supervised classification process ----

void SupervisedClassProcess::RegisterClass() {
  GetTYRNRegistry()->RegisterClass(nullptr, "SupervisedClassProcess", "TYRNProcess", Create);
}

SupervisedClassProcess::SupervisedClassProcess(TYRNObject* parent, const char* name) : TYRNProcess(parent, name) {
  mcRegisterTYRNClass("SupervisedClassProcess", "TYRNProcess", Create);
}

// The algorithm is set before SetSession, because UpdateOptions copies it into the options from
// there.
SupervisedClassProcess::SupervisedClassProcess(TYRNObject* parent, const char* name, TYRNSession* owner, int code)
    : SupervisedClassProcess(parent, name) {
  algorithm = code;
  SetSession(owner);
}

SupervisedClassProcess::~SupervisedClassProcess() { FreeOptions(); }

void SupervisedClassProcess::FreeOptions() {
  for (SigRecord* record : signatures) SigFree(record);
  signatures.clear();
  delete options;
  options = nullptr;
}

// A restored process has its algorithm but no session. ProcessRegion returns without drawing until
// SetSession supplies one.
TYRNObject* SupervisedClassProcess::Create(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* process = new SupervisedClassProcess(parent, name);
  if (!process->Deserialize(tree)) {
    process->DestroyNow();
    return nullptr;
  }
  return process;
}

int SupervisedClassProcess::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  tree->AddChild(new PTNInteger("SupervisedAlgorithm", algorithm));
  return TYRNProcess::Serialize(tree);
}

int SupervisedClassProcess::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  // A tree without this entry is accepted and leaves the algorithm unchanged.
  if (tree->GetChild("SupervisedAlgorithm")) algorithm = tree->GetChildAsInteger("SupervisedAlgorithm");
  return 1;
}

// A null session is ignored and the former one stays in use. Otherwise the options are built anew,
// defaults first, so that nothing set for the former session remains.
void SupervisedClassProcess::SetSession(TYRNSession* owner) {
  if (!owner) return;
  session = owner;
  FreeOptions();
  options = new SigClassifyOptions{};
  InitSigClassifyOptions(options);
  UpdateOptions();
}

// Must run again after the session's channels or signatures, or the algorithm, have changed:
// ProcessRegion works from what was taken here. SetAlgorithm alone does not reach the options.
void SupervisedClassProcess::UpdateOptions() {
  if (!options || !session) return;
  options->inputFile = session->GetFile();
  int count = 0;
  int* list = session->GetInputChannels(&count);
  channels.assign(list, list + count);
  delete[] list;
  options->channelCount = count;
  // The options point into the vectors channels and signatures. Whoever changes either vector must
  // set these pointers again, as the storage may move.
  options->channels = channels.data();
  options->method = algorithm;
  for (SigRecord* record : signatures) SigFree(record);
  signatures.clear();
  if (TYRNClassInfoList* classes = session->GetClassList())
    for (SigRecord* record : classes->GetSignatures())
      if (record)
        if (SigRecord* copy = CopySignature(record)) signatures.push_back(copy);
  options->signatureCount = static_cast<int32_t>(signatures.size());
  options->signatures = signatures.data();
  options->progress = TYRNMonitorProgress;
  options->progressData = GetTYRNProgressMonitor();
}

// Classifies the input under one region into a buffer, copies that into the tiles and masks what
// lies past the image. The tests at the top return before the start event, so a skipped region
// sends neither start nor end.
void SupervisedClassProcess::ProcessRegion(TYRNTileRegion* region) {
  if (WasQuitRequested() || !options || !session || !region) return;
  TYRNClassInfoList* classes = session->GetClassList();
  if (!classes || classes->GetClassCount() == 0) return;
  TYRNTileLayer* output = region->GetTileLayerRef();
  FILE* input = session->GetFile();
  if (!output || !input) return;
  SetProcessing(1);
  // A run that an error cuts short still ends: a preview waiting to start
  // waits for this end.
  struct RunEnd {
    SupervisedClassProcess* process;
    bool sent = false;
    void Send() {
      if (sent) return;
      sent = true;
      process->SendEvent(new JClassProcessEndEvent(process));
    }
    ~RunEnd() {
      Send();
      process->SetProcessing(0);
    }
  } runEnd{this};
  SendEvent(new JClassProcessStartEvent(this));

  const int width = static_cast<int>(region->GetXSize());
  const int height = static_cast<int>(region->GetYSize());
  const int x0 = region->GetStartCol() * output->GetTileXSize();
  const int y0 = region->GetStartRow() * output->GetTileYSize();
  // Two opposite corners of the region go from output pixels through georeferenced coordinates to
  // pixels of the session file, so the two rasters may differ in resolution and origin. Where a
  // georeference is missing, its conversion is left out.
  double xs[2] = {static_cast<double>(x0), static_cast<double>(x0 + width)};
  double ys[2] = {static_cast<double>(y0), static_cast<double>(y0 + height)};
  if (TYRNGeoref* georef = output->GetGeorefRef()) georef->RasterToGeoref(xs, ys, 2);
  if (TYRNFile* fileObject = fp2TYRNFile(input))
    if (TYRNGeoref* georef = fileObject->GetGeorefRef()) georef->GeorefToRaster(xs, ys, 2);
  auto round = [](double v) { return static_cast<int>(v + 0.5); };
  int ix0 = round(xs[0]), iy0 = round(ys[0]), ix1 = round(xs[1]), iy1 = round(ys[1]);

  // A window of an edge tile reaches past the image: the part inside is
  // read and scaled into the matching part of the output.
  const int fileWidth = GDBChanXSize(input), fileHeight = GDBChanYSize(input);
  // Output pixels per input pixel. A region 256 wide over 512 input columns gives 0.5. An input
  // range of no width would divide by zero, so the scale is 1 there; the clipped window is then
  // empty and nothing is classified.
  const double sx = ix1 != ix0 ? static_cast<double>(width) / (ix1 - ix0) : 1.0;
  const double sy = iy1 != iy0 ? static_cast<double>(height) / (iy1 - iy0) : 1.0;
  const int cx0 = std::max(ix0, 0), cy0 = std::max(iy0, 0);
  const int cx1 = std::min(ix1, fileWidth), cy1 = std::min(iy1, fileHeight);
  // The clipped input edges, expressed in output pixels within the region. With input columns 900
  // to 1412, a file 1000 wide and a scale of 0.5, cx1 is 1000 and ox1 is 50, so output columns 50
  // to 255 get no classified pixels.
  const int ox0 = std::clamp(static_cast<int>(std::lround((cx0 - ix0) * sx)), 0, width);
  const int oy0 = std::clamp(static_cast<int>(std::lround((cy0 - iy0) * sy)), 0, height);
  const int ox1 = std::clamp(static_cast<int>(std::lround((cx1 - ix0) * sx)), 0, width);
  const int oy1 = std::clamp(static_cast<int>(std::lround((cy1 - iy0) * sy)), 0, height);

  // Starts at 0, which stays wherever the classifier does not write.
  std::vector<uint8_t> buffer(static_cast<size_t>(width) * std::max(height, 0), 0);
  if (cx1 > cx0 && cy1 > cy0 && ox1 > ox0 && oy1 > oy0 && options->signatureCount > 0) {
    CMLRegister();
    FILE* local = GDBCreate(GDB_FORMAT_COMPRESSED_MEMORY, "LocalArray", width, height, 1, GDB_CHAN_8U, nullptr);
    if (local) {
      // Makes the buffer the storage of channel 1, one byte per pixel and width bytes per line, so
      // the classifier writes to a file while the result lands in memory. The buffer must outlive
      // the file.
      CMLSetChanInfo(local, 1, GDB_CHAN_8U, buffer.data(), 1, width, 0);
      ChannelWindow inWindow{cx0, cy0, cx1 - cx0, cy1 - cy0};
      ChannelWindow outWindow{ox0, oy0, ox1 - ox0, oy1 - oy0};
      options->inputFile = input;
      options->inputWindow = &inWindow;
      options->outputFile = local;
      options->outputWindow = &outWindow;
      SigClassify(options);
      // The windows are local variables and the file is about to be closed, so the options, which
      // live on to the next region, must not keep pointing to them.
      options->inputWindow = nullptr;
      options->outputWindow = nullptr;
      options->outputFile = nullptr;
      GDBClose(local);
    }
  }
  runEnd.Send();
  TYRNResampleTileLayerFromBuffer(output, x0, y0, width, height, buffer.data(), GDB_CHAN_8U, 1, 0, 0, width, height,
                                  width, 0);
  // The classified pixels hold data; those past the image hold none, so
  // the renderer shows nothing there rather than the NULL class.
  const int wx0 = x0 + ox0, wx1 = x0 + ox1, wy0 = y0 + oy0, wy1 = y0 + oy1;
  const XOMArray* tiles = region->GetTilesRef();
  for (int i = 0; i < tiles->GetCount(); ++i) {
    auto* tile = static_cast<TYRNTile*>((*tiles)[i]);
    if (!tile) continue;
    TYRNMask* mask = tile->GetMaskRef();
    // Every pixel is first marked as holding data, then the ranges outside the rectangle are
    // cleared row by row.
    mask->SetAll();
    const int tx = tile->GetXOff(), ty = tile->GetYOff(), tw = tile->GetXSize(), th = tile->GetYSize();
    for (int y = 0; y < th; ++y) {
      const long rowStart = static_cast<long>(y) * tw;
      if (ty + y < wy0 || ty + y >= wy1) {
        mask->ClearRange(rowStart, tw);
        continue;
      }
      // The rectangle's columns within this tile. For a tile at 512, 256 wide, and a rectangle
      // from 512 to 562, left is 0 and right is 50, so the last 206 pixels of the row are cleared.
      // An empty rectangle gives left equal to right and clears the whole row.
      const int left = std::clamp(wx0 - tx, 0, tw), right = std::clamp(wx1 - tx, 0, tw);
      if (left > 0) mask->ClearRange(rowStart, left);
      if (right < tw) mask->ClearRange(rowStart + right, tw - right);
    }
    tile->SetValid(1);
  }
}
