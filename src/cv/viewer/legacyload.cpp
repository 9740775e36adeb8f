// Running load requests: image channels read into planes in the read mode
// their types ask for, scaled, resampled and masked by a no-data value,
// then georeferenced and described, the planes of an HDF container each
// from its own child data set; lookup tables; vector segments copied into
// memory data sets or read into vector objects.
#include "cv/viewer/legacyload.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/raster/reducedread.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/vectorcopy.h"
#include "base/gdbfrmts/cml/cml.h"
#include "base/gdbfrmts/hdf/hdf4.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/legacycounter.h"
#include "cv/viewer/legacyplanes.h"
#include "cv/viewer/legacyvecdata.h"
#include "cv/viewer/legacyvectors.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/textformat.h"
#include "gearkit/wpref.h"
#include "gearkit/wuevents.h"
#include "gearkit/wuutil.h"

namespace {

// Numbers the in-memory data sets of LoadVectorSegment, "MVec-0", "MVec-1" and so on, so that two
// of them do not share a name. It is raised before the set is created, so a failed creation uses
// up its number too.
int gMemoryVectorSets = 0;

// The most planes one load of an HDF container visits.
constexpr int kMostHDFPlanes = 1024;

// A name that opens one data set of an HDF file rather than the container
// of all of them; the driver takes the marker in either case.
bool NamesHDFChild(const char* name) { return name && (std::strstr(name, ":hdf4:") || std::strstr(name, ":HDF4:")); }

void CloseContainer(FILE* file) {
  // The close is trapped and its error number dropped, so trouble with the container is not taken
  // for a failure of the child opened next.
  IMPTrapCallHere([&] { GDBClose(file); });
  IMPSetErrno(0);
}

// One plane to fill: index is its place in context->planes, channel the file channel it is read
// from. The range is filled in only when needsScaling is set and stays 0 to 0 otherwise, so
// ScaledByte must not be used without that flag.
struct Plane {
  int index;
  int channel;
  bool needsScaling;
  double minimum, maximum;
};

void Progress(const LoadPanel_t* request, double value) {
  if (!request->counter) return;
  // The counter is made current before each value, because CounterSetValue acts on whichever
  // counter is current. A value of 1 or more closes it, which is why the raster loads finish with
  // 100.1.
  SetCurrentCounter(request->counter);
  CounterSetValue(value);
}

// Both scaling entries of a channel's metadata, when it has them.
bool MetadataScaling(FILE* file, int channel, double* minimum, double* maximum) {
  StringList list = GDBMetaDataIO(file, 0, 2, channel, nullptr);
  char* low = list ? FetchAuxEntry(list, "SCALING_MIN") : nullptr;
  char* high = list ? FetchAuxEntry(list, "SCALING_MAX") : nullptr;
  // One entry without the other counts as none: the outputs are then left untouched and the caller
  // finds a range its own way.
  const bool both = low && high;
  if (both) {
    *minimum = ScanDouble(low, static_cast<int>(std::strlen(low)));
    *maximum = ScanDouble(high, static_cast<int>(std::strlen(high)));
  }
  std::free(low);
  std::free(high);
  DestroyStringList(list);
  return both;
}

// The range of about the square root of the context's height many lines.
void SampleScaling(FILE* file, const XOMRect& source, int contextHeight, Plane* plane) {
  const double step = std::max(1.0, source.height / std::sqrt(static_cast<double>(std::max(1, contextHeight))));
  std::vector<float> line(static_cast<size_t>(source.width));
  bool first = true;
  for (double y = source.y; y < source.y + source.height; y += std::trunc(step)) {
    GDBRealChanIOLow(file, 0, source.x, static_cast<int>(y), source.width, 1, line.data(), source.width, 1, 1,
                     &plane->channel);
    for (float v : line) {
      if (first || v < plane->minimum) plane->minimum = v;
      if (first || v > plane->maximum) plane->maximum = v;
      first = false;
    }
  }
  // A flat sample would make ScaledByte divide by zero. Widened by one each way, a constant 7 gets
  // the range 6 to 8 and is stored as 128.
  if (plane->minimum == plane->maximum) {
    plane->minimum -= 1;
    plane->maximum += 1;
  }
}

uint8_t ScaledByte(double v, const Plane& p) {
  // With a range of 0 to 100, 50 becomes 128, and 100 becomes 256, which the clamp brings to 255.
  // The clamp also catches values outside the range, which occur because SampleScaling may skip
  // lines. The fraction is cut off, not rounded.
  const double s = (v - p.minimum) * 256 / (p.maximum - p.minimum);
  return static_cast<uint8_t>(std::clamp(s, 0.0, 255.0));
}

// The failures of one load's transfers from an HDF4 data set, whose
// transfers leave their error number set exactly when they fail (they are
// trapped quietly): a failed chunk is not copied into its plane, which
// would otherwise receive zeros or the previous chunk's values as if they
// had been read, and the first failure is shown once the load is done.
class FailedReads {
 public:
  explicit FailedReads(FILE* file) : watched_(fp2type(file) == HDF4_FORMAT) {}
  template <class F>
  bool Read(F&& transfer) {
    // For other formats the error number is neither cleared nor looked at, and the transfer counts
    // as done.
    if (!watched_) {
      transfer();
      return true;
    }
    // An error number left by earlier work would otherwise be taken for a failure of this
    // transfer.
    IMPSetErrno(0);
    transfer();
    if (IMPErrno() == 0) return true;
    // Only the first message is kept. The question mark stands in when there is no text, because
    // Show takes an empty string to mean that nothing failed.
    if (text_.empty()) text_ = IMPErrString() && *IMPErrString() ? IMPErrString() : "?";
    IMPSetErrno(0);
    return false;
  }
  void Show() const {
    if (!text_.empty()) PopupWarningF("%s", text_.c_str());
  }

 private:
  bool watched_;
  std::string text_;
};

// Runs the chunks of destination lines with the source lines each reads:
// read(first destination row, rows, source line, source lines).
template <class Read>
void ForEachChunk(const XOMRect& src, const XOMRect& dst, int linesPerChunk, double progressBase, double progressScale,
                  const LoadPanel_t* request, Read read) {
  const double ratio = static_cast<double>(src.height) / dst.height;
  double m = src.y + 0.5 * ratio / linesPerChunk;
  for (int row = 0; row < dst.height;) {
    const int s = std::min(linesPerChunk, dst.height - row);
    // A single row reads a single line, whatever the ratio. A larger chunk reads the whole span it
    // covers, 64 lines for 32 rows at a ratio of 2, and at least one line when the image is
    // enlarged.
    const int lines = s == 1 ? 1 : std::max(1, static_cast<int>(s * ratio));
    read(row, s, static_cast<int>(m), lines);
    Progress(request, progressBase + progressScale * row);
    row += s;
    m = std::min(m + s * ratio, src.y + src.height - 0.5);
  }
}

void StorePlaneValue(ImageData_t* plane, int64_t at, double v) {
  switch (plane->dataType) {
    case 1:
      // Adding a half before cutting rounds halves up, so 12.5 is stored as 13; results outside a
      // byte are clamped to 0 or 255.
      plane->pixels[at] = static_cast<uint8_t>(std::clamp(std::trunc(v + 0.5), 0.0, 255.0));
      break;
    case 2:
    case 3: {
      const auto rounded = static_cast<int32_t>(std::lround(v));
      // One store serves signed and unsigned planes, as only the bit pattern is written: -1 goes
      // in as 0xFFFF, which a signed plane reads back as -1.
      reinterpret_cast<uint16_t*>(plane->pixels)[at] = static_cast<uint16_t>(rounded);
      break;
    }
    default:
      reinterpret_cast<float*>(plane->pixels)[at] = static_cast<float>(v);
  }
}

// The plane's transform: the file's georeferencing carried from the source
// window onto the destination window.
void GeoreferencePlanes(const LoadPanel_t* r, const XOMRect& src, const XOMRect& dst,
                        const std::vector<Plane>& planes) {
  Georef_t file;
  CreateGeorefFromFile(r->file, 0, &file);
  const double sx = static_cast<double>(src.width) / dst.width, sy = static_cast<double>(src.height) / dst.height;
  const double* t = file.transform;
  // The source position that falls on column 0, row 0 of the plane. With a source window at x 100,
  // 200 wide, and a destination at x 10, 100 wide, sx is 2 and ox is 80, so plane column 10 maps
  // to 80 + 10 * 2 = 100, the window's left edge.
  const double ox = src.x - dst.x * sx, oy = src.y - dst.y * sy;
  // The origin is moved by all the terms, rotation included, before the steps are scaled. B and E
  // are steps per line and take the vertical ratio; A and D are steps per column and take the
  // horizontal one.
  GeorefSetTransform(&file, t[Georef_t::X0] + t[Georef_t::A] * ox + t[Georef_t::B] * oy, t[Georef_t::A] * sx,
                     t[Georef_t::Y0] + t[Georef_t::D] * ox + t[Georef_t::E] * oy, t[Georef_t::E] * sy,
                     t[Georef_t::B] * sy, t[Georef_t::D] * sx, 0);
  for (const Plane& p : planes) GeorefCopy(&file, r->context->planes[static_cast<size_t>(p.index)]->georef);
}

bool SameRect(const XOMRect& a, const XOMRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

void Describe(LoadPanel_t* r, const XOMRect& src, const XOMRect& dst, const std::vector<Plane>& planes) {
  Context_t* context = r->context;
  const char* name = fp2filename(r->file);
  // All descriptions are replaced before the first event goes out in the next loop, so a handler
  // called for one plane already finds the new descriptions of the others.
  for (const Plane& p : planes) {
    ImageData_t* plane = context->planes[static_cast<size_t>(p.index)];
    char text[GDB_DESCRIPTION_SIZE + 1] = {};
    GDBChanDescIO(r->file, 0, p.channel, text);
    std::free(plane->description);
    plane->description = strdup(text);
  }
  for (const Plane& p : planes) {
    ImageData_t* plane = context->planes[static_cast<size_t>(p.index)];
    std::free(plane->source.fileName);
    plane->source.fileName = strdup(name ? name : "");
    plane->source.kind = 2;
    plane->source.channel = p.channel;
    plane->source.source = src;
    plane->source.destination = dst;
    plane->SendEvent(new WDataChangeEvent(plane));
    plane->SendEvent(new WMiscChangeEvent(plane));
  }
  // The context takes over the source of the first plane loaded. It is compared field by field
  // first, so loading the same window of the same channel again sends no view change. A context
  // without a file name counts as changed, which also keeps strcmp from a null pointer.
  const SourceDesc_t& first = context->planes[static_cast<size_t>(planes[0].index)]->source;
  SourceDesc_t& own = context->source;
  const bool changed = !own.fileName || std::strcmp(own.fileName, first.fileName) != 0 || own.kind != first.kind ||
                       own.channel != first.channel || !SameRect(own.source, first.source) ||
                       !SameRect(own.destination, first.destination);
  if (changed) {
    std::free(own.fileName);
    own.fileName = strdup(first.fileName);
    own.kind = first.kind;
    own.channel = first.channel;
    own.source = first.source;
    own.destination = first.destination;
    context->SendEvent(new WViewChangeEvent(context));
  }
  for (const Plane& p : planes) {
    ImageData_t* plane = context->planes[static_cast<size_t>(p.index)];
    double low = 0, high = 0;
    // A range from the metadata is marked fixed, so the histogram below, in this load and in later
    // ones, does not replace it.
    if (MetadataScaling(r->file, p.channel, &low, &high)) {
      plane->rangeMin = static_cast<float>(low);
      plane->rangeMax = static_cast<float>(high);
      plane->rangeFixed = 1;
      plane->SendEvent(new WLUTChangeEvent(plane));
    }
    // Byte planes get no computed range. For the others the table event is sent only when the
    // histogram's range differs from the one already held.
    if (plane->dataType != 1 && !plane->rangeFixed) {
      int32_t bins[256];
      float min = 0, max = 0;
      ComputePlaneHistogram(plane, nullptr, 0, bins, &min, &max, nullptr);
      if (min != plane->rangeMin || max != plane->rangeMax) {
        plane->rangeMin = min;
        plane->rangeMax = max;
        plane->SendEvent(new WLUTChangeEvent(plane));
      }
    }
  }
}

// Marks the window as loading for the lifetime of the object, so each way out of a load, an early
// return or an exception included, clears the mark. The window is remembered at the start and may
// be null for a context without one.
struct LoadingFlag {
  explicit LoadingFlag(Context_t* c) : window(c->imageWindow) {
    if (window) window->loading = 1;
  }
  ~LoadingFlag() {
    if (window) window->loading = 0;
  }
  ImageWindow_t* window;
};

}  // namespace

LoadPanel_t* CreateLoadPanel(Context_t* context, int kind, int) {
  auto* request = new LoadPanel_t;
  request->kind = kind;
  request->context = context;
  request->file = context ? context->file : nullptr;
  if (kind == LOAD_BITMAP_SEGMENTS)
    request->entryCount = context && context->graphicData ? context->graphicData->planeCount : 0;
  else if (kind == LOAD_VECTOR_SEGMENT || kind == LOAD_PCT_SEGMENT || kind == 16 || kind == 17)
    request->entryCount = 1;
  else
    request->entryCount = context ? context->planeCount : 0;
  // There are at least eight entries, whatever the count, because LoadPCTSegment and
  // LoadVectorSegment read entries[0] without asking for the size. An entry of 0 means that
  // nothing is wanted in that place; another value is the channel or segment to read.
  request->entries.assign(static_cast<size_t>(std::max(request->entryCount, 8)), 0);
  switch (kind) {
    case LOAD_IMAGE_CHANNELS:
      request->load = LoadImageChannels;
      break;
    case LOAD_BITMAP_SEGMENTS:
      request->load = LoadBitmapSegments;
      break;
    case LOAD_VECTOR_SEGMENT:
      request->load = LoadVectorSegment;
      break;
    case LOAD_PCT_SEGMENT:
      request->load = LoadPCTSegment;
      break;
    case LOAD_LUT_SEGMENTS:
      request->load = LoadLUTSegments;
      break;
    default:
      break;
  }
  // The slot is found by the distance from the first kind, so the kinds between these two must
  // stay consecutive. A later request of the same kind takes the slot over; kinds outside the
  // range get none.
  if (context && kind >= LOAD_IMAGE_CHANNELS && kind <= LOAD_PCT_SEGMENT)
    context->loadPanels[kind - LOAD_IMAGE_CHANNELS] = request;
  request->AddCallback(WObjectDestroyEvent::Code, DestroyLoadPanel, EvLow, request, nullptr);
  return request;
}

void DestroyLoadPanel(XOMEvent* event) {
  auto* request = static_cast<LoadPanel_t*>(event->GetTarget());
  Context_t* context = request->context;
  // The slot is cleared only while it still points to this request, since a newer one of the same
  // kind may have taken it.
  if (context && request->kind >= LOAD_IMAGE_CHANNELS && request->kind <= LOAD_PCT_SEGMENT &&
      context->loadPanels[request->kind - LOAD_IMAGE_CHANNELS] == request)
    context->loadPanels[request->kind - LOAD_IMAGE_CHANNELS] = nullptr;
  request->RequestDeferredDelete();
}

// Chooses the way a channel load goes. A whole HDF4 container is taken apart by
// LoadHDFChildChannels, which comes back to ReadChannelsIntoPlanes once per child; a file opened
// by a child's name, or of another format, goes there directly. An invalid handle does too, and
// that method returns at once on it.
void LoadImageChannels(LoadPanel_t* request) {
  if (IMPHandleValid(request->file) && fp2type(request->file) == HDF4_FORMAT &&
      !NamesHDFChild(fp2filename(request->file)))
    LoadHDFChildChannels(request);
  else
    ReadChannelsIntoPlanes(request);
}

// Builds the name that opens the nth child, counting from 1, out of the container's metadata list.
// The caller frees the result. It is null for an invalid handle, for n below 1, and when the list
// is too short or the entry has no usable name. For n = 2 the entry wanted is 3 * 2 - 1 = 5, the
// sixth in the list.
char* HDFChildDataSetName(FILE* file, int n) {
  if (!IMPHandleValid(file) || n < 1) return nullptr;
  StringList meta = nullptr;
  IMPTrapCallHere([&] { meta = GDBMetaDataIO(file, 0, GDB_LAYERTYPE_FILE, 0, nullptr); });
  IMPSetErrno(0);
  // Three entries per child: its reference, its size and its name.
  const int64_t wanted = 3 * int64_t{n} - 1;
  int64_t count = 0;
  while (meta && meta[count]) ++count;
  char* result = nullptr;
  if (wanted < count) {
    const char* colon = std::strrchr(meta[wanted], ':');
    // The name follows the colon and the blank after it.
    if (colon && colon[1] && colon[2]) {
      const char* container = fp2filename(file);
      result = strdup(GKFormat("%s:hdf4:%s", container ? container : "", colon + 2).c_str());
    }
  }
  DestroyStringList(meta);
  return result;
}

void LoadHDFChildChannels(LoadPanel_t* r) {
  Context_t* context = r->context;
  if (!context || !IMPHandleValid(r->file)) return;
  // The request's file becomes each child in turn: the container is
  // found again by its name, and every plane asked for at the start is
  // visited.
  const std::string container = fp2filename(r->file) ? fp2filename(r->file) : "";
  // A copy, because the loop rewrites r->entries for each child; read from the request itself, the
  // planes after the first would look unwanted.
  const std::vector<int> entries = r->entries;
  const int count = std::min({context->planeCount, static_cast<int>(entries.size()), kMostHDFPlanes});
  for (int i = 0; i < count; i++) {
    if (!entries[static_cast<size_t>(i)]) continue;
    HeapText name;
    FILE* child = nullptr;
    {
      // Covers only the two opens, so an unreadable container or child ends in the warning below
      // and the loop goes on with the next plane. The container is closed again before its child
      // is opened.
      IMPFatalScope quiet(0);
      if (FILE* whole = GDBOpen(container.c_str(), "r")) {
        name.reset(HDFChildDataSetName(whole, entries[static_cast<size_t>(i)]));
        CloseContainer(whole);
      }
      if (name) child = GDBOpen(name.get(), "r");
    }
    if (!child) {
      PopupWarningF("%s %s", NLSLookup("@HDFLoadChannel-CantOpen:Unable to open HDF file channel: "),
                    name ? name.get() : (container + ":hdf4:").c_str());
      IMPSetErrno(0);
      continue;
    }
    // From here on the child is the file of both the context and the request, which is why the
    // container had to be kept by name.
    context->AttachFile(child, 1);
    r->file = child;
    // The chosen image is channel 1 of its own data set, so the request is cut down to this plane
    // and that channel before the common read runs.
    std::fill(r->entries.begin(), r->entries.end(), 0);
    r->entries[static_cast<size_t>(i)] = 1;
    // Fatal errors stay off for the read as well: a child whose data is
    // damaged is reported, and the other planes still load.
    IMPFatalScope quiet(0);
    ReadChannelsIntoPlanes(r);
  }
}

// Collects the wanted planes, settles the windows, finds the scaling ranges, then reads along one
// of two paths: all channels together, or plane by plane in a mode that fits each plane.
// Georeferencing and descriptions follow the pixels, so the events sent there find the new data in
// place. With no wanted plane, or a window smaller than one pixel, it returns before any plane is
// touched.
void ReadChannelsIntoPlanes(LoadPanel_t* r) {
  Context_t* context = r->context;
  if (!context || !IMPHandleValid(r->file)) return;
  std::vector<Plane> planes;
  bool notAllByte = false;
  const int count = std::min<int>(context->planeCount, static_cast<int>(r->entries.size()));
  for (int i = 0; i < count; i++) {
    if (!r->entries[static_cast<size_t>(i)] || !context->planes[static_cast<size_t>(i)]) continue;
    const int channel = r->entries[static_cast<size_t>(i)];
    const int type = GDBChanType(r->file, channel);
    const int planeType = context->planes[static_cast<size_t>(i)]->dataType;
    // Only a wider channel going into a byte plane is scaled; a byte channel read into a real
    // plane keeps its values. Either case rules out the interleaved path through notAllByte.
    planes.push_back({i, channel, type != 1 && planeType == 1, 0, 0});
    notAllByte = notAllByte || type != 1 || planeType != 1;
  }
  if (planes.empty()) return;
  XOMRect src = r->sourceWindow ? *r->sourceWindow : XOMRect(0, 0, GDBChanXSize(r->file), GDBChanYSize(r->file));
  // One window serves every child of an HDF container, whatever its size.
  if (r->sourceWindow && fp2type(r->file) == HDF4_FORMAT) {
    src.width = std::min(src.width, GDBChanXSize(r->file));
    src.height = std::min(src.height, GDBChanYSize(r->file));
  }
  const XOMRect dst = r->destinationWindow ? *r->destinationWindow : XOMRect(0, 0, context->width, context->height);
  if (src.width < 1 || src.height < 1 || dst.width < 1 || dst.height < 1) {
    Debug(" <VDOW or DBOW size less than 1> ");
    return;
  }
  for (Plane& p : planes) {
    if (!p.needsScaling) continue;
    if (MetadataScaling(r->file, p.channel, &p.minimum, &p.maximum)) {
      Debug(" <Metadata Set Scaling> ");
    } else {
      Debug(" <Compute Scaling> ");
      SampleScaling(r->file, src, context->height, &p);
    }
  }
  const int n = static_cast<int>(planes.size());
  // Asks for one destination line of four-byte values per plane. The size is then read back, and
  // the chunk lengths below follow from what is reported, not from what was asked.
  WUSetScratchBufferSize(4 * dst.width * n);
  const int scratch = WUGetScratchBufferSize();
  LoadingFlag loading(context);
  FailedReads failed(r->file);
  Progress(r, 0);
  const double ratio = static_cast<double>(src.height) / dst.height;
  const int64_t width = context->width;
  // Index of a destination pixel within the plane. Widening dst.y first makes the whole sum
  // 64-bit: a plane of 50000 by 50000 has 2.5 billion pixels, more than a 32-bit int can count.
  auto at = [&](int column, int row) { return (int64_t{dst.y} + row) * width + dst.x + column; };

  // One read can fill all planes only if every channel and every plane is 8-bit and no averaging
  // is asked for; the file must also give a hint of 0.
  if (GDBHint(r->file) == 0 && !notAllByte && !r->averaged) {
    Debug(" <Interleaved Read> ");
    // When lines are resampled, a chunk is one row, so that ForEachChunk picks the source line of
    // each row. Otherwise up to 16 rows share a read: a scratch size of exactly 4 * width * n
    // gives 4.
    const int chunk = ratio != 1 ? 1 : std::max(1, std::min(16, scratch / (dst.width * n)));
    std::vector<int> channels;
    for (const Plane& p : planes) channels.push_back(p.channel);
    std::vector<uint8_t> buffer(static_cast<size_t>(dst.width) * chunk * n);
    ForEachChunk(src, dst, chunk, 0, 1.0 / context->height, r, [&](int row, int s, int line, int lines) {
      if (!failed.Read([&] {
            GDBByteChanIOLow(r->file, 0, src.x, line, src.width, lines, buffer.data(), dst.width, s, n,
                             channels.data());
          }))
        return;
      for (int j = 0; j < s; j++)
        for (int i = 0; i < dst.width; i++)
          for (int k = 0; k < n; k++) {
            // The values of one pixel lie side by side. With 3 channels and a width of 100, row 1,
            // column 2, channel index 1 is at (100 + 2) * 3 + 1 = 307.
            const uint8_t v = buffer[(static_cast<size_t>(j) * dst.width + i) * n + k];
            // A no-data value is not written, so the pixel keeps what the plane held before the
            // load. This lets several files be laid over one another in the same planes.
            if (v != r->noData) context->planes[static_cast<size_t>(planes[k].index)]->pixels[at(i, row + j)] = v;
          }
    });
  } else {
    int done = 0;
    const double perPlane = 1.0 / n;
    // Runs one read mode over the planes its test accepts. The tests of the five calls below
    // exclude one another, so no plane is read twice. The count of finished planes carries over
    // between calls and sets where progress starts: with 4 planes, the third begins at 0.5.
    auto pass = [&](auto matches, const char* trace, int chunkLimit, bool anyRatio, auto readChunk) {
      for (const Plane& p : planes) {
        ImageData_t* plane = context->planes[static_cast<size_t>(p.index)];
        if (!matches(p, plane)) continue;
        Debug("%s", trace);
        // Real and integer buffers take four bytes per pixel, hence the divisor. The averaged pass
        // keeps chunks of several rows at any ratio; the others drop to single rows as soon as
        // lines are resampled.
        const int chunk = (!anyRatio && ratio != 1) ? 1 : std::max(1, std::min(chunkLimit, scratch / (4 * dst.width)));
        ForEachChunk(src, dst, chunk, done * perPlane, 1.0 / (double(context->height) * n), r,
                     [&](int row, int s, int line, int lines) { readChunk(p, plane, row, s, line, lines); });
        done++;
      }
    };
    std::vector<uint8_t> bytes;
    std::vector<float> reals;
    std::vector<int32_t> ints;
    auto size = [&](int s) { return static_cast<size_t>(dst.width) * s; };
    const bool averaged = r->averaged != 0;
    pass([&](const Plane& p, ImageData_t* q) { return !averaged && q->dataType == 1 && !p.needsScaling; },
         " <Bandwise Byte Read> ", 32, false,
         [&](const Plane& p, ImageData_t* q, int row, int s, int line, int lines) {
           bytes.resize(size(s));
           // The transfer takes a pointer to a modifiable channel list, and p is const, so a
           // one-element copy is passed.
           int channel = p.channel;
           if (!failed.Read([&] {
                 GDBByteChanIOLow(r->file, 0, src.x, line, src.width, lines, bytes.data(), dst.width, s, 1, &channel);
               }))
             return;
           for (int j = 0; j < s; j++)
             for (int i = 0; i < dst.width; i++) {
               const uint8_t v = bytes[size(j) + i];
               if (v != r->noData) q->pixels[at(i, row + j)] = v;
             }
         });
    pass([&](const Plane& p, ImageData_t*) { return !averaged && p.needsScaling; }, " <Scaled Read> ", 32, false,
         [&](const Plane& p, ImageData_t* q, int row, int s, int line, int lines) {
           reals.resize(size(s));
           int channel = p.channel;
           if (!failed.Read([&] {
                 GDBRealChanIOLow(r->file, 0, src.x, line, src.width, lines, reals.data(), dst.width, s, 1, &channel);
               }))
             return;
           for (int j = 0; j < s; j++)
             for (int i = 0; i < dst.width; i++) q->pixels[at(i, row + j)] = ScaledByte(reals[size(j) + i], p);
         });
    pass([&](const Plane&, ImageData_t* q) { return !averaged && q->dataType == 4; }, " <Direct Real Read> ", 32, false,
         [&](const Plane& p, ImageData_t* q, int row, int s, int line, int lines) {
           reals.resize(size(s));
           int channel = p.channel;
           if (!failed.Read([&] {
                 GDBRealChanIOLow(r->file, 0, src.x, line, src.width, lines, reals.data(), dst.width, s, 1, &channel);
               }))
             return;
           for (int j = 0; j < s; j++)
             for (int i = 0; i < dst.width; i++) {
               const float v = reals[size(j) + i];
               if (v != r->noData) reinterpret_cast<float*>(q->pixels)[at(i, row + j)] = v;
             }
         });
    pass([&](const Plane&, ImageData_t* q) { return !averaged && (q->dataType == 2 || q->dataType == 3); },
         " <Direct Integer Read> ", 32, false,
         [&](const Plane& p, ImageData_t* q, int row, int s, int line, int lines) {
           ints.resize(size(s));
           int channel = p.channel;
           if (!failed.Read([&] {
                 GDBIntChanIOLow(r->file, 0, src.x, line, src.width, lines, ints.data(), dst.width, s, 1, &channel);
               }))
             return;
           for (int j = 0; j < s; j++)
             for (int i = 0; i < dst.width; i++) {
               const int32_t v = ints[size(j) + i];
               if (v == r->noData) continue;
               reinterpret_cast<uint16_t*>(q->pixels)[at(i, row + j)] =
                   v >= 32768 ? uint16_t{32767} : static_cast<uint16_t>(v & 0xFFFF);
             }
         });
    pass([&](const Plane&, ImageData_t*) { return averaged; }, " <Averaged Real Read> ", 32, true,
         [&](const Plane& p, ImageData_t* q, int row, int s, int line, int lines) {
           reals.resize(size(s));
           if (!failed.Read(
                   [&] { GDBAvgRead(r->file, src.x, line, src.width, lines, reals.data(), dst.width, s, p.channel); }))
             return;
           for (int j = 0; j < s; j++)
             for (int i = 0; i < dst.width; i++) {
               double v = reals[size(j) + i];
               // The same scale as in ScaledByte, but the result goes through StorePlaneValue,
               // which rounds: 127.6 is stored as 128 here and as 127 by the scaled read.
               if (p.needsScaling) v = (v - p.minimum) * 256 / (p.maximum - p.minimum);
               StorePlaneValue(q, at(i, row + j), v);
             }
         });
  }
  GeoreferencePlanes(r, src, dst, planes);
  Describe(r, src, dst, planes);
  // The counter is closed before a failed read is reported, so the warning does not come up while
  // progress is still showing.
  Progress(r, 100.1);
  failed.Show();
}

void LoadBitmapSegments(LoadPanel_t* r) {
  Context_t* context = r->context;
  GraphicData_t* graphic = context ? context->graphicData : nullptr;
  if (!graphic || !IMPHandleValid(r->file)) return;
  // Plane numbers count from 1, so the bit in the mask is the number less one.
  std::vector<std::pair<int, int>> planes;  // (plane number, segment)
  const int count = std::min<int>(graphic->planeCount, static_cast<int>(r->entries.size()));
  for (int i = 0; i < count; i++)
    if (r->entries[static_cast<size_t>(i)]) planes.emplace_back(i + 1, r->entries[static_cast<size_t>(i)]);
  if (planes.empty()) return;
  const XOMRect src = r->sourceWindow ? *r->sourceWindow : XOMRect(0, 0, GDBChanXSize(r->file), GDBChanYSize(r->file));
  const XOMRect dst = r->destinationWindow ? *r->destinationWindow : XOMRect(0, 0, context->width, context->height);
  if (src.width < 1 || src.height < 1 || dst.width < 1 || dst.height < 1 || context->width < 1) return;
  // Bit-planes need one bit per pixel, so a scratch byte holds eight. A scratch size of 1000 and a
  // context 1000 wide give chunks of 8 rows; 64 is the most.
  const int chunk = std::max(1, std::min(64, 8 * WUGetScratchBufferSize() / context->width));
  const double ratio = static_cast<double>(src.height) / dst.height;
  LoadingFlag loading(context);
  Progress(r, 0);
  std::vector<uint8_t> packed;
  const int n = static_cast<int>(planes.size());
  for (int k = 0; k < n; k++) {
    const int bit = planes[static_cast<size_t>(k)].first - 1;
    for (int row = 0; row < dst.height; row += chunk) {
      const int s = std::min(chunk, dst.height - row);
      // Sized for the pixels of this chunk and rounded up to whole bytes: 3 rows of 10 pixels are
      // 30 bits, in 4 bytes. Refilling with zeros keeps bits of the previous chunk out of this
      // one.
      packed.assign((static_cast<size_t>(dst.width) * s + 7) / 8, 0);
      GDBBitmapIO(r->file, 0, planes[static_cast<size_t>(k)].second, src.x, static_cast<int>(row * ratio + src.y),
                  src.width, std::max(1, static_cast<int>(s * ratio)), packed.data(), dst.width, s);
      for (int j = 0; j < s; j++)
        for (int i = 0; i < dst.width; i++) {
          // Rows follow one another without padding, so a row may begin inside a byte. With a
          // width of 10, row 1, column 3 is bit 13: byte 1, mask 0x80 >> 5 = 0x04.
          const int64_t b = int64_t{j} * dst.width + i;
          const bool on = packed[static_cast<size_t>(b / 8)] & (0x80 >> (b % 8));
          const int64_t at = (int64_t{dst.y} + row + j) * context->width + dst.x + i;
          // Only the bit of this plane is set or cleared; the other planes share the same mask
          // word and keep theirs. When both masks exist, the 16-bit one is used.
          if (graphic->mask16) {
            const auto m = static_cast<uint16_t>(1u << bit);
            graphic->mask16[at] = on ? graphic->mask16[at] | m : graphic->mask16[at] & ~m;
          } else if (graphic->mask8) {
            const auto m = static_cast<uint8_t>(1u << bit);
            graphic->mask8[at] = on ? graphic->mask8[at] | m : graphic->mask8[at] & ~m;
          }
        }
      // The row counts as a fraction of one plane: row 50 of 100 in the second of two planes gives
      // (0.5 + 1) / 2 = 0.75. The value stays below 1, so the counter is not closed before the
      // last plane is done.
      Progress(r, (static_cast<double>(row) / dst.height + k) / n);
    }
  }
  // Two corners carry the file's georeferencing onto the destination.
  Georef_t file;
  CreateGeorefFromFile(r->file, 0, &file);
  double x0, y0, x1, y1;
  DataToGeoref(&file, src.x, src.y, &x0, &y0);
  DataToGeoref(&file, src.x + src.width, src.y + src.height, &x1, &y1);
  // Steps are the distance between the corners over the destination size. If the source runs from
  // 1000 to 2000 and the destination starts at column 5 and is 50 wide, a is 20 and the origin
  // 1000 - 5 * 20 = 900, which puts column 5 back on 1000. Two corners give no rotation terms.
  const double a = (x1 - x0) / dst.width, e = (y1 - y0) / dst.height;
  GeorefSetIfChanged(&file, x0 - dst.x * a, a, y0 - dst.y * e, e, 0);
  const char* name = fp2filename(r->file);
  for (const auto& [plane, segment] : planes) {
    const size_t i = static_cast<size_t>(plane - 1);
    if (i < graphic->georefs.size()) GeorefCopy(&file, graphic->georefs[i]);
    SourceDesc_t& source = graphic->sources[i];
    std::free(source.fileName);
    source.fileName = strdup(name ? name : "");
    source.kind = 2;
    source.channel = segment;
    source.source = src;
    source.destination = dst;
    graphic->SendEvent(new WDataChangeEvent(graphic));
    graphic->SendEvent(new WMiscChangeEvent(graphic));
  }
  Progress(r, 100.1);
}

void LoadPCTSegment(LoadPanel_t* r) {
  ImageWindow_t* window = r->context ? r->context->imageWindow : nullptr;
  // A colour table needs a window to show it in.
  if (!r->entries[0] || !window) return;
  GDBPctIO(r->file, 0, r->entries[0], window->pct);
  window->SendEvent(new WPCTChangeEvent(window));
}

void LoadLUTSegments(LoadPanel_t* r) {
  Context_t* context = r->context;
  if (!context) return;
  const int count = std::min<int>(context->planeCount, static_cast<int>(r->entries.size()));
  for (int i = 0; i < count; i++) {
    ImageData_t* plane = context->planes[static_cast<size_t>(i)];
    // A plane without an entry keeps its table and gets no event.
    if (!r->entries[static_cast<size_t>(i)] || !plane) continue;
    GDBLutIO(r->file, 0, r->entries[static_cast<size_t>(i)], plane->lut);
    plane->SendEvent(new WLUTChangeEvent(plane));
  }
}

void LoadVectorSegment(LoadPanel_t* r) {
  const int segment = r->entries[0];
  Context_t* context = r->context;
  if (!segment || !context) return;
  MRYRegister();
  CMLRegister();
  // The direct way reads the segment into a vector object without a memory data set. The object is
  // listed in the window, its attach count raised, and ImageWindowManage registered with the
  // window as target; without a window none of this is done.
  if (r->flags & LOAD_FLAG_DIRECT_VECTORS) {
    VectorData_t* data = ReadVectorSegment(r->file, segment, context, r);
    if (data && context->imageWindow) {
      context->imageWindow->vectorSets.push_back(data);
      data->attachCount++;
      data->AddCallback(-1, ImageWindowManage, EvNormal, context->imageWindow, nullptr);
    }
    return;
  }
  Progress(r, 0);
  const std::string name = "MVec-" + std::to_string(gMemoryVectorSets++);
  const char* option = WPrefFetch("CompactVectors");
  // An environment variable of the same name takes precedence over the preference, even when it is
  // empty, which then selects the plain memory format.
  if (const char* environment = IMPGetEnv("CompactVectors")) option = environment;
  FILE* memory = nullptr;
  // Null, empty and "OFF" in any letter case give the plain memory layer. "ON" gives the
  // compressed one with empty options; other text is handed to it as its options.
  if (option && *option && strcasecmp(option, "OFF") != 0) {
    Debug("<Create CML Memory Layer with `%s' options>", option);
    memory = GDBCreate(GDB_FORMAT_COMPRESSED_MEMORY, name.c_str(), 512, 512, 0, 1,
                       strcasecmp(option, "ON") == 0 ? "" : option);
  } else {
    Debug("<Create MRY Memory Layer>");
    memory = GDBCreate(GDB_FORMAT_MEMORY, name.c_str(), 512, 512, 0, 1, "");
  }
  if (!memory) return;
  const int copied = GDBVectorCopy(r->file, segment, memory, -1, nullptr, nullptr, nullptr);
  Progress(r, 1.0);
  // The copy's result is also the segment number of the new layer in the memory set, so only a
  // positive one is looked up. Each step that fails leaves data null and leads to the one clean-up
  // below.
  GDBLayer_t* layer = copied > 0 ? GDBGetLayer(memory, copied) : nullptr;
  GDBVecData* data = layer ? CreateGDBVecData(layer) : nullptr;
  if (!data) {
    // Nothing holds the copy: it goes with its data set.
    Debug("LoadVectorSegment: segment %d could not be copied\n", segment);
    GDBClose(memory);
    return;
  }
  if (context->imageWindow) data->AddWindow(context->imageWindow);
  // Tied to the context last, once the window, if there is one, has been added. From here the
  // memory set must stay open, since data was made from its layer.
  context->TieVecData(data, ContextManager);
}
