// The HDF-EOS swath driver: names of a swath and its fields, usable data
// fields as function channels, geolocation tie points through the
// dimension maps (or lattice points), the ECS metadata as text, index maps
// as array segments, and created swaths with their geolocation grid.
#include "base/gdbfrmts/hdf/hes.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/hdf/hdfbind.h"
#include "base/gdbfrmts/hdf/hdfcube.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/utilities.h"
#include "base/proj/datum.h"

namespace {

// These signatures describe library functions that Entry finds by name at run time. The cast there
// checks nothing, so a typedef has to match the library's own prototype exactly. One typedef can
// serve several functions: SWidFn covers SWdetach and SWclose as well as Vinitialize, VSdetach and
// Hclose.
typedef int32_t (*SWopenFn)(const char*, int32_t);
typedef int32_t (*SWidFn)(int32_t);
typedef int32_t (*SWattachFn)(int32_t, const char*);
typedef int32_t (*SWinqswathFn)(const char*, char*, int32_t*);
typedef int32_t (*SWnentriesFn)(int32_t, int32_t, int32_t*);
typedef int32_t (*SWinqdatafieldsFn)(int32_t, char*, int32_t*, int32_t*);
typedef int32_t (*SWfieldinfoFn)(int32_t, const char*, int32_t*, int32_t*, int32_t*, char*);
typedef int32_t (*SWfieldioFn)(int32_t, const char*, int32_t*, int32_t*, int32_t*, void*);
typedef int32_t (*SWmapinfoFn)(int32_t, const char*, const char*, int32_t*, int32_t*);
typedef int32_t (*SWinqidxmapsFn)(int32_t, char*, int32_t*);
typedef int32_t (*SWidxmapinfoFn)(int32_t, const char*, const char*, int32_t*);
typedef int32_t (*SWcreateFn)(int32_t, const char*);
typedef int32_t (*SWdefdimFn)(int32_t, const char*, int32_t);
typedef int32_t (*SWdeffieldFn)(int32_t, const char*, const char*, int32_t, int32_t);
typedef int32_t (*SWdefdimmapFn)(int32_t, const char*, const char*, int32_t, int32_t);
typedef int32_t (*SWchkswidFn)(int32_t, const char*, int32_t*, int32_t*, int32_t*);
typedef int32_t (*SDsetattrFn)(int32_t, const char*, int32_t, int32_t, const void*);
typedef int32_t (*HopenFn)(const char*, int32_t, int16_t);
typedef int32_t (*VSgetidFn)(int32_t, int32_t);
typedef int32_t (*VSattachFn)(int32_t, int32_t, const char*);
typedef int32_t (*VSinquireFn)(int32_t, int32_t*, int32_t*, char*, int32_t*, char*);
typedef int32_t (*VSsetfieldsFn)(int32_t, const char*);
typedef int32_t (*VSreadFn)(int32_t, uint8_t*, int32_t, int32_t);
typedef int32_t (*VFfieldFn)(int32_t, int32_t);

// Looks the function up by name at each call and casts it to the wanted type. Callers invoke the
// result unchecked, so they count on IMPErrChar leaving through the enclosing IMPTrapHere when the
// name is missing.
template <class F>
F Entry(const char* name) {
  F f = reinterpret_cast<F>(HESEntry(name));
  if (!f) IMPErrChar(-1, IMP_ERROR, "HDF-EOS", name);
  return f;
}

// The segment numbers are the layer types that HESSegNext and HESSegDescIO compare against.
// kMaxRank sizes the arrays in FieldInfo, and Describe turns down a field of higher rank.
// kListBuffer is the room given to library calls that return a name list without being told a
// buffer length.
enum { kTextSegment = 140, kGcpSegment = 214, kArraySegment = 181, kMaxRank = 8, kListBuffer = 65536 };

// The name is the library's pair of dimensions joined by a slash, as in "a/b"; ReadIndexMaps
// splits it there to ask for the entries.
struct IndexMap {
  std::string name;
  std::vector<int32_t> entries;
};

// State of one open handle. The vectors fields, descriptions, swathIds, rank, x, y, z and band run
// in parallel, with one element per channel at index channel - 1, so code that adds a channel must
// push to all of them.
struct HESFileInfo_t {
  HESFileInfo_t* next = nullptr;
  FILE* handle = nullptr;
  std::string swath;
  int32_t fileId = -1;
  std::vector<std::string> fields, descriptions;
  int32_t attached = -1;          // the swath attached at the open or create
  std::vector<int32_t> swathIds;  // per channel
  int32_t channels = 0, pixels = 0, lines = 0;
  // A rank of 0 marks a channel decoded from the cube, and its band then counts from 1. For a
  // field channel the rank is 2 or 3, x, y and z are positions in the dimension list, and band is
  // the plane counted from 0.
  std::vector<int32_t> rank, x, y, z, band;
  // Tie points, parallel by index. They are filled together at the end of ReadGeolocation, so they
  // are either all empty or of equal length.
  std::vector<double> pixel, line, latitude, longitude;
  // The text of segment 1 and of segment 2, in that order; HESTextRead picks between them by the
  // handle's segment.
  std::string metadata, other;
  bool hasMetadata = false;
  // Entry k belongs to arrays[k]. This holds because ReadIndexMaps pushes to both vectors and runs
  // before anything else adds to arrays.
  std::vector<IndexMap> maps;
  std::vector<std::string> arrays;  // the array segments' names
  std::unique_ptr<VQCube_t> cube;   // set for a vector-quantised cube
  std::string path;                 // of the file, for the vdata segments
};

// Head of the linked list of open records. Find reads the head after a successful Promote, so a
// mere lookup can change the order of the list.
HESFileInfo_t* gHesFiles = nullptr;

HESFileInfo_t* Find(const void* fp) {
  return fp && IMPHandleValid(fp) && Promote(fp, &gHesFiles) ? gHesFiles : nullptr;
}

// Find for callers that cannot go on without a record: an unknown handle raises the caller's own
// error number and text, and the result is then used without a null test.
HESFileInfo_t* Known(const void* fp, int number, const char* name, const char* value) {
  HESFileInfo_t* r = Find(fp);
  if (!r) IMPErrChar(number, IMP_ERROR, name, value);
  return r;
}

// npos is the largest size_t, so the minimum is the earlier marker found, and npos comes back just
// when both spellings are absent. For "a.hdf:hes:S1" the result is 5. Both markers have five
// characters, which OpenSwath relies on when it skips marker + 5.
size_t FindMarker(const std::string& name) { return std::min(name.find(":hes:"), name.find(":HES:")); }

// An empty list gives no parts, but empty parts inside a list are kept: "a,,b" gives "a", "" and
// "b", and a trailing separator adds an empty last part.
std::vector<std::string> SplitAt(const std::string& list, char separator) {
  std::vector<std::string> parts;
  if (list.empty()) return parts;
  for (size_t from = 0;;) {
    const size_t at = list.find(separator, from);
    parts.push_back(list.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return parts;
}

// The 0 for other number types doubles as the test for an unusable field in OpenSwath, so a type
// added here also becomes acceptable as a channel there. 64-bit floats, signed bytes and 32-bit
// integers are among those that give 0.
int ChannelType(int32_t numberType) {
  return numberType == 21   ? GDB_CHAN_8U
         : numberType == 22 ? GDB_CHAN_16S
         : numberType == 23 ? GDB_CHAN_16U
         : numberType == 5  ? GDB_CHAN_32R
                            : 0;
}

// Detaches the swath before closing its file. Channels usually share one id, which is also the one
// in attached, so the ids are sorted and made unique first; otherwise the same id would be
// detached once per channel. Clearing the ids afterwards makes a second call do nothing.
void ReleaseSwath(HESFileInfo_t* r) {
  std::vector<int32_t> ids = r->swathIds;
  ids.push_back(r->attached);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  for (int32_t id : ids)
    if (id != -1) Entry<SWidFn>("SWdetach")(id);
  r->swathIds.clear();
  r->attached = -1;
  if (r->fileId != -1) Entry<SWidFn>("SWclose")(r->fileId);
  r->fileId = -1;
}

// Holds the record while an open or create is still filling it, with ReleaseSwath as its clean-up.
// OpenSwath and CreateSwath both write through r and end with Keep(), whose result is the handle
// they return.
struct Pending : FpRecordUnwind<HESFileInfo_t> {
  explicit Pending(const char* name) : FpRecordUnwind(&gHesFiles, name, HES_FORMAT, false, ReleaseSwath), r(record()) {}
  HESFileInfo_t* r;
};

// The sizes run from the slowest varying dimension to the fastest, and dims holds the dimension
// names in the same order.
struct FieldInfo {
  int32_t rank = 0, sizes[kMaxRank] = {}, type = 0;
  std::vector<std::string> dims;
};

// Returns false when the library does not know the field or its rank is outside 1 to 8. The number
// of names is not compared with the rank, so a caller that indexes dims has to check its size, as
// ReadGeolocation does.
bool Describe(int32_t swath, const std::string& field, FieldInfo* f) {
  std::vector<char> dims(kListBuffer, '\0');
  if (Entry<SWfieldinfoFn>("SWfieldinfo")(swath, field.c_str(), &f->rank, f->sizes, &f->type, dims.data()) != 0)
    return false;
  f->dims = SplitAt(dims.data(), ',');
  return f->rank >= 1 && f->rank <= kMaxRank;
}

// Works for two-dimensional fields alone, as it multiplies the first two sizes. Type 6 is read
// straight into doubles; anything else is read as 32-bit floats and widened, so the caller must
// have admitted just types 5 and 6. The null start, stride and edge ask for the whole field.
std::vector<double> ReadWhole(int32_t swath, const char* field, const FieldInfo& f) {
  const size_t n = static_cast<size_t>(f.sizes[0]) * static_cast<size_t>(f.sizes[1]);
  std::vector<double> values(n, 0.0);
  if (f.type == 6) {
    Entry<SWfieldioFn>("SWreadfield")(swath, field, nullptr, nullptr, nullptr, values.data());
  } else {
    std::vector<float> floats(n, 0.0f);
    Entry<SWfieldioFn>("SWreadfield")(swath, field, nullptr, nullptr, nullptr, floats.data());
    std::copy(floats.begin(), floats.end(), values.begin());
  }
  return values;
}

// Tie points from the geolocation fields of the swath; any failure leaves
// none.
void ReadGeolocation(HESFileInfo_t* r, int32_t swath, const std::string& field) {
  // Checks the shapes first, then finds where each geolocation cell lies in the raster, then
  // appends the points. Every early return comes before the first push_back, which is what keeps a
  // failure from leaving half a set.
  FieldInfo lon, lat, data, lattice;
  if (!Describe(swath, "Longitude", &lon) || !Describe(swath, "Latitude", &lat) || !Describe(swath, field, &data))
    return;
  if (lon.rank != 2 || (lon.type != 6 && lon.type != 5) || (lat.type != 6 && lat.type != 5)) return;
  if (lat.rank != 2 || lat.sizes[0] != lon.sizes[0] || lat.sizes[1] != lon.sizes[1]) return;
  if ((data.rank != 2 && data.rank != 3) || lon.dims.size() < 2 || data.dims.size() < static_cast<size_t>(data.rank))
    return;
  // Index of the line dimension in the data field: a field of rank 3 is taken to have its bands
  // first, so lines are dimension 1 and pixels dimension 2, against 0 and 1 for rank 2.
  const size_t first = data.rank == 2 ? 0 : 1;
  const int rows = lon.sizes[0], columns = lon.sizes[1];
  // The product is formed in 64 bits, so two large sizes cannot overflow the test that limits the
  // grid to 100 million cells.
  if (rows < 1 || columns < 1 || int64_t{rows} * columns > 100000000) return;
  // A LatticePoint field states the raster position of each cell directly, so the dimension maps
  // are asked for only when it is absent.
  const bool hasLattice = Describe(swath, "LatticePoint", &lattice);
  int32_t lineOffset = 0, lineStep = 0, pixelOffset = 0, pixelStep = 0;
  if (!hasLattice) {
    if (Entry<SWmapinfoFn>("SWmapinfo")(swath, lon.dims[0].c_str(), data.dims[first].c_str(), &lineOffset, &lineStep) !=
            0 ||
        Entry<SWmapinfoFn>("SWmapinfo")(swath, lon.dims[1].c_str(), data.dims[first + 1].c_str(), &pixelOffset,
                                        &pixelStep) != 0)
      return;
    // An offset outside 0 to 10000 does not make the open fail: it is logged and replaced by 0,
    // and the step is kept.
    for (int32_t* offset : {&lineOffset, &pixelOffset})
      if (*offset < 0 || *offset > 10000) {
        Debug("<HESReadGeolocation: dimension map offset %d taken as 0>\n", *offset);
        *offset = 0;
      }
  }
  std::vector<int32_t> planes;
  if (hasLattice) {
    // Type 24 is a 32-bit integer. Just the product of the sizes is compared, and the values are
    // then used as two consecutive planes, pixels first and lines second. A 10 by 5 grid needs 100
    // values: 0 to 49 are pixels and 50 to 99 are lines.
    if (lattice.rank != 3 || lattice.type != 24 ||
        int64_t{lattice.sizes[0]} * lattice.sizes[1] * lattice.sizes[2] != int64_t{rows} * columns * 2)
      return;
    planes.assign(static_cast<size_t>(rows) * columns * 2, 0);
    Entry<SWfieldioFn>("SWreadfield")(swath, "LatticePoint", nullptr, nullptr, nullptr, planes.data());
  }
  const std::vector<double> longitudes = ReadWhole(swath, "Longitude", lon),
                            latitudes = ReadWhole(swath, "Latitude", lat);
  // The WGS 84 axes in metres, kept unless GetEllipsoidData supplies two positive ones for "D000",
  // the same code that HESGcpIO reports as the ground system.
  double a = 6378137.0, b = 6356752.314245;
  int spheroid = 0;
  double major = 0, minor = 0;
  if (GetEllipsoidData("D000", &spheroid, &major, &minor) && major > 0 && minor > 0) a = major, b = minor;
  // Square of the first eccentricity, about 0.0066944 with the default axes.
  const double e2 = 1 - b * b / (a * a);
  // This text in the metadata decides that the latitudes are geocentric, so the metadata must have
  // been read before this function is called.
  const bool geocentric = r->metadata.find("ASTL1") != std::string::npos;
  const size_t n = static_cast<size_t>(rows) * columns;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const size_t k = static_cast<size_t>(row) * columns + column;
      // The 0.5 moves a zero-based index to the centre of its pixel. With a step of 10 and an
      // offset of 2, column 3 lies at 3 * 10 + 2 + 0.5 = 32.5.
      r->pixel.push_back(hasLattice ? planes[k] + 0.5 : column * static_cast<double>(pixelStep) + pixelOffset + 0.5);
      r->line.push_back(hasLattice ? planes[n + k] + 0.5 : row * static_cast<double>(lineStep) + lineOffset + 0.5);
      r->longitude.push_back(longitudes[k]);
      double phi = latitudes[k];
      // Turns a geocentric latitude into a geodetic one through tan(geodetic) = tan(geocentric) /
      // (1 - e2). With the default axes 45 degrees becomes about 45.192, while 0 stays 0.
      if (geocentric) phi = std::atan(std::tan(phi * M_PI / 180) / (1 - e2)) * 180 / M_PI;
      r->latitude.push_back(phi);
    }
}

void ReadIndexMaps(HESFileInfo_t* r, int32_t swath) {
  int32_t length = 0;
  // Kind 2 asks for the index maps; the call returns their count and stores the length of their
  // name list, which sizes the buffer below.
  const int32_t count = Entry<SWnentriesFn>("SWnentries")(swath, 2, &length);
  if (count <= 0) return;
  // The two spare bytes leave room for the terminator, and a negative length is taken as 0.
  std::vector<char> list(static_cast<size_t>(std::max(length, 0)) + 2, '\0');
  std::vector<int32_t> sizes(static_cast<size_t>(count), 0);
  Entry<SWinqidxmapsFn>("SWinqidxmaps")(swath, list.data(), sizes.data());
  const std::vector<std::string> names = SplitAt(list.data(), ',');
  for (size_t k = 0; k < names.size() && k < sizes.size(); ++k) {
    const size_t slash = names[k].find('/');
    // An entry skipped here goes into neither maps nor arrays, so the two stay aligned.
    if (slash == std::string::npos || sizes[k] < 0) continue;
    IndexMap m;
    m.name = names[k];
    m.entries.assign(static_cast<size_t>(sizes[k]), 0);
    Entry<SWidxmapinfoFn>("SWidxmapinfo")(swath, names[k].substr(0, slash).c_str(), names[k].substr(slash + 1).c_str(),
                                          m.entries.data());
    r->maps.push_back(m);
    r->arrays.push_back("MapIndex");
  }
}

// One vdata of the file: its name, field names and records.
struct Vdata {
  std::string name;
  std::vector<std::string> fields;
  int32_t records = 0, size = 0;
  std::vector<uint8_t> bytes;
  // Per field: the library's number type, its count of values and its
  // size in a record as read (in the machine's order, fields packed).
  std::vector<int32_t> types, orders, sizes;
};

// Every vdata of the file in order (none when the file cannot be opened
// through the vdata interface).
std::vector<Vdata> ReadVdatas(const std::string& path) {
  std::vector<Vdata> all;
  // The calls nest: Hopen, Vinitialize, then attach and detach for each vdata, then Vfinish and
  // Hclose. The id from Hopen is separate from the record's fileId, so nothing of it outlives this
  // function.
  const int32_t h = Entry<HopenFn>("Hopen")(path.c_str(), 1, 0);
  if (h == -1) return all;
  Entry<SWidFn>("Vinitialize")(h);
  // Starting from -1 gives the first reference, and passing each one back gives the next until -1
  // marks the end. A vdata that cannot be attached is passed over.
  for (int32_t ref = -1; (ref = Entry<VSgetidFn>("VSgetid")(h, ref)) != -1;) {
    const int32_t vs = Entry<VSattachFn>("VSattach")(h, ref, "r");
    if (vs == -1) continue;
    Vdata v;
    std::vector<char> fields(kListBuffer, '\0');
    char name[256] = {};
    int32_t interlace = 0;
    // The size product is checked in 64 bits against 1 GiB before memory is taken for it. A vdata
    // that fails is left out of the result but still detached below.
    if (Entry<VSinquireFn>("VSinquire")(vs, &v.records, &interlace, fields.data(), &v.size, name) != -1 &&
        v.records >= 0 && v.size >= 0 && int64_t{v.records} * v.size <= (int64_t{1} << 30)) {
      v.name = name;
      v.fields = SplitAt(fields.data(), ',');
      // One entry goes into each of the three vectors per field, and RecordValues counts on that
      // when it indexes them by field.
      for (int32_t k = 0; k < static_cast<int32_t>(v.fields.size()); ++k) {
        v.types.push_back(Entry<VFfieldFn>("VFfieldtype")(vs, k));
        v.orders.push_back(Entry<VFfieldFn>("VFfieldorder")(vs, k));
        v.sizes.push_back(Entry<VFfieldFn>("VFfieldisize")(vs, k));
      }
      v.bytes.assign(static_cast<size_t>(v.records) * static_cast<size_t>(v.size), 0);
      // The fields have to be selected before VSread. Naming all of them in their listed order,
      // with 0 as the last argument to VSread, yields whole records one after another, the layout
      // behind the offset of record times size in RecordValues.
      if (v.records > 0 && Entry<VSsetfieldsFn>("VSsetfields")(vs, fields.data()) != -1)
        Entry<VSreadFn>("VSread")(vs, v.bytes.data(), v.records, 0);
      all.push_back(v);
    }
    Entry<SWidFn>("VSdetach")(vs);
  }
  Entry<SWidFn>("Vfinish")(h);
  Entry<SWidFn>("Hclose")(h);
  return all;
}

// Compares the whole name without regard to case, unlike the substring searches in ScanVdatas,
// which are case-sensitive.
bool Named(const std::string& name, const char* wanted) { return strcasecmp(name.c_str(), wanted) == 0; }

// Value n of a field of the library's number type at `at`; 0 for a type
// it does not name as a number.
double FieldValue(const uint8_t* at, int32_t type, int n) {
  // Copies the bytes instead of casting the pointer, because packed fields need not be aligned for
  // their type. The index n counts values, not bytes: for a 16-bit type, n = 3 reads bytes 6 and
  // 7.
  auto get = [&](auto sample) {
    std::memcpy(&sample, at + static_cast<size_t>(n) * sizeof sample, sizeof sample);
    return static_cast<double>(sample);
  };
  switch (type) {
    case 5:
      return get(float{});
    case 6:
      return get(double{});
    // Character types and 20 are read as signed bytes, so a byte 0xFF gives -1 here but 255 as
    // type 21.
    case 3:
    case 4:
    case 20:
      return get(int8_t{});
    case 21:
      return get(uint8_t{});
    case 22:
      return get(int16_t{});
    case 23:
      return get(uint16_t{});
    case 24:
      return get(int32_t{});
    case 25:
      return get(uint32_t{});
    default:
      return 0;
  }
}

// Every value of every field of record k, in field order, decoded by its
// type; false when the record's fields are not all described.
// Values of 4 bytes are taken as 32-bit integers when `integers` is set.
bool RecordValues(const Vdata& v, int32_t k, std::vector<double>* out, bool integers = false) {
  // On a false return, out may already hold values from the fields before the failing one, so
  // callers must drop it; those in HESArrayIO raise an error.
  if (v.types.size() != v.fields.size() || v.fields.empty()) return false;
  size_t at = static_cast<size_t>(k) * static_cast<size_t>(v.size);
  for (size_t f = 0; f < v.fields.size(); ++f) {
    // Checks that the field lies inside the bytes read before decoding it. The order must be at
    // least 1 because the next line divides by it.
    if (v.sizes[f] < 0 || v.orders[f] < 1 || at + static_cast<size_t>(v.sizes[f]) > v.bytes.size()) return false;
    // Bytes per value: a field of size 12 and order 3 has values of 4 bytes. A size smaller than
    // the order gives 0, and zeros are then stored. With integers set, a 4-byte value is
    // reinterpreted, not converted, so the float 1.0 comes out as 1065353216.
    const int each = v.sizes[f] / v.orders[f];
    for (int n = 0; n < v.orders[f]; ++n)
      out->push_back(integers && each == 4 ? FieldValue(v.bytes.data() + at, 24, n)
                     : each > 0            ? FieldValue(v.bytes.data() + at, v.types[f], n)
                                           : 0);
    at += static_cast<size_t>(v.sizes[f]);
  }
  return true;
}

// The vdatas that are array segments, and the text of the others.
void ScanVdatas(HESFileInfo_t* r, const std::string& path) {
  // The flags keep repeated vdatas from adding repeated segments. A run of Ancillary_Data is
  // listed once because HESArrayIO joins the run into one array, and it is not listed at all once
  // a Spectral Calibration has been seen.
  bool ancillary = false, time = false;
  for (const Vdata& v : ReadVdatas(path)) {
    if (Named(v.name, "Spectral Calibration")) {
      r->arrays.push_back(v.name);
      ancillary = true;
    } else if (Named(v.name, "Ancillary_Data")) {
      if (!ancillary) r->arrays.push_back(v.name);
      ancillary = true;
    } else if (Named(v.name, "Level 1B Swath Metadata")) {
      r->arrays.push_back(v.name);
    } else if (Named(v.name, "Time")) {
      if (!time) r->arrays.push_back(v.name);
      time = true;
    } else if (v.name.find("Field") != std::string::npos) {
      // Takes one 32-bit integer per record from consecutive 4-byte slots and stops where the
      // bytes end. Values 7 and 9 under the name "F" give the lines F[0]=7 and F[1]=9.
      for (int32_t k = 0; k < v.records && (k + 1) * int64_t{4} <= static_cast<int64_t>(v.bytes.size()); ++k) {
        int32_t value = 0;
        std::memcpy(&value, v.bytes.data() + 4 * static_cast<size_t>(k), 4);
        r->other += MkName("%s[%d]=%d\n", v.name.c_str(), k, value);
      }
    } else if (v.name.find("Version") != std::string::npos) {
      // The bytes of a vdata need not end in a zero, so strnlen bounds the text by their count.
      const char* text = reinterpret_cast<const char*>(v.bytes.data());
      r->other += v.name + ":    " + std::string(text, strnlen(text, v.bytes.size())) + "\n";
    }
  }
}

// The size and channel count must be in the record before this is called. The last argument to
// FCNSetChanInfo is the channel number from 1, which is how LineIO counts channels, while types is
// indexed from 0. A null writer makes the channels read-only.
void DefineChannels(HESFileInfo_t* r, const std::vector<int>& types, bool writable) {
  if (RawDefine(r->handle, r->pixels, r->lines, r->channels, 1, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
  for (int c = 1; c <= r->channels; ++c)
    FCNSetChanInfo(r->handle, c, types[static_cast<size_t>(c - 1)], 1, HESReadLine, writable ? HESWriteLine : nullptr,
                   c);
}

// For "a.hdf:hes:S1:Radiance" the path is a.hdf, the swath S1 and the wanted field Radiance.
// Errors are raised, not returned, and HESOpen turns them into a null handle. The later steps
// depend on each other's order: channels first, then metadata, geolocation, index maps and vdatas.
FILE* OpenSwath(const char* name) {
  const std::string full = name;
  const size_t marker = FindMarker(full);
  if (marker == std::string::npos)
    IMPError(177, IMP_ERROR, NLSLookup("@_FLN_NotHDF-EOSswathSpec:`%s' is not an HDF EOS Swath specification.\n"),
             name);
  const std::string path = full.substr(0, marker);
  const std::vector<std::string> parts = SplitAt(full.substr(marker + 5), ':');
  const std::string swathName = parts.empty() ? "" : parts[0];
  std::string field;
  int wantX = 0, wantY = 0;
  // Looks at no more than two parts after the swath name. They may come in either order, since an
  // opening parenthesis marks the size part.
  for (size_t k = 1; k < parts.size() && k < 3; ++k) {
    if (!parts[k].empty() && parts[k][0] == '(')
      HDFSizePart(parts[k], &wantX, &wantY);
    else
      field = parts[k];
  }
  const int32_t file = Entry<SWopenFn>("SWopen")(path.c_str(), 1);
  if (file == -1)
    IMPError(19, IMP_ERROR,
             NLSLookup("@CouldNotOpen_FLN_AsHDF-EOSfile:Couldn't open `%s'\nas an HDF EOS file.  SWopen() failed.\n"),
             name);
  std::vector<char> swaths(kListBuffer, '\0');
  int32_t length = 0;
  Entry<SWinqswathFn>("SWinqswath")(path.c_str(), swaths.data(), &length);
  const int32_t swath = Entry<SWattachFn>("SWattach")(file, swathName.c_str());
  // The file is closed by hand because no record owns it yet. The swath list was read beforehand
  // so that the message can show which names would work.
  if (swath == -1) {
    Entry<SWidFn>("SWclose")(file);
    IMPError(19, IMP_ERROR,
             NLSLookup("@CouldNotFindSwath_EXP_ButFileHaveSwaths_EXP_:Couldn't find swath `%s', but the file does "
                       "have the following swaths:\n%s\n"),
             swathName.c_str(), swaths.data());
  }
  // From here on the record owns the library ids. They are stored straight away so that
  // ReleaseSwath finds them if a later step raises an error.
  Pending pending(name);
  HESFileInfo_t* r = pending.r;
  r->fileId = file;
  r->swath = swathName;
  r->attached = swath;
  Entry<SWnentriesFn>("SWnentries")(swath, 4, &length);
  std::vector<char> list(static_cast<size_t>(std::max(length, 0)) + 2, '\0');
  Entry<SWinqdatafieldsFn>("SWinqdatafields")(swath, list.data(), nullptr, nullptr);
  std::vector<int> types;
  std::string firstField;
  bool radiometric = false;
  for (const std::string& f : SplitAt(list.data(), ',')) {
    // Noted before the filter on the wanted field, so the table is still offered as an array
    // segment when a single field was asked for.
    if (strcasecmp(f.c_str(), "RadiometricCorrTable") == 0) radiometric = true;
    if (!field.empty() && strcasecmp(f.c_str(), field.c_str()) != 0) continue;
    FieldInfo info;
    if (!Describe(swath, f, &info) || !ChannelType(info.type)) continue;
    const bool book = strcasecmp(f.c_str(), "CodeBook") == 0, map = strcasecmp(f.c_str(), "IndexMap") == 0;
    // One-dimensional fields of these two names are not channels but parts of a vector-quantised
    // cube. Their lengths are stored here, and the cube itself is read after the loop.
    if (info.rank == 1 && (book || map)) {
      if (!r->cube) r->cube = std::make_unique<VQCube_t>();
      r->cube->swath = swath;
      (book ? r->cube->codeBookLength : r->cube->indexMapLength) = info.sizes[0];
      continue;
    }
    if (info.rank < 2 || info.rank > 3) continue;
    const char* names[kMaxRank] = {};
    for (size_t k = 0; k < info.dims.size() && k < kMaxRank; ++k) names[k] = info.dims[k].c_str();
    // Starting roles of lines first, pixels second and bands third, which HDFDimRoles may change
    // from the sizes and names. The name pointers belong to info and are valid just for this pass
    // of the loop.
    int x = 1, y = 0, z = 2;
    HDFDimRoles(info.rank, info.sizes, names, true, &x, &y, &z);
    const int xs = info.sizes[x], ys = info.sizes[y];
    // Drops small tables that are not images: 50 by 100 has 5000 cells and is refused, 100 by 100
    // has exactly 10000 and is kept.
    if (xs < 10 || ys < 10 || int64_t{xs} * ys < 10000) continue;
    if (wantX > 0 && wantY > 0 && (xs != wantX || ys != wantY)) continue;
    // The first accepted field fixes the raster size, and fields of another size are skipped from
    // then on. Its name is kept because ReadGeolocation follows the dimension maps to that field's
    // dimensions.
    if (r->pixels == 0) r->pixels = xs, r->lines = ys, firstField = f;
    if (xs != r->pixels || ys != r->lines) continue;
    const int bands = info.rank == 3 ? info.sizes[z] : 1;
    // One channel per plane. Plane 2 of a field "Rad" in swath "S1" is described as "S1; Rad; 3;"
    // while its band stays 2, the start index that LineIO uses.
    for (int b = 0; b < bands; ++b) {
      r->fields.push_back(f);
      r->descriptions.push_back(info.rank == 3 ? MkName("%s; %s; %d;", swathName.c_str(), f.c_str(), b + 1)
                                               : MkName("%s; %s;", swathName.c_str(), f.c_str()));
      r->swathIds.push_back(swath);
      r->rank.push_back(info.rank);
      r->x.push_back(x);
      r->y.push_back(y);
      r->z.push_back(z);
      r->band.push_back(info.rank == 3 ? b : 0);
      types.push_back(ChannelType(info.type));
    }
  }
  if (r->cube) {
    // The cube's bands are the channels: one per band, decoded by line.
    VQReadHeaders(r->cube.get());
    // Without an ordinary field the cube sets the raster size; with one, its bands become channels
    // only when both sizes agree.
    if (r->pixels == 0) r->pixels = r->cube->pixels, r->lines = r->cube->lines;
    if (r->cube->pixels == r->pixels && r->cube->lines == r->lines)
      for (int b = 1; b <= r->cube->bands; ++b) {
        r->fields.push_back("");
        r->descriptions.push_back(MkName("%s; %d;", swathName.c_str(), b));
        r->swathIds.push_back(swath);
        // Rank 0 is what sends a line to the cube decoder in LineIO. These channels are added
        // after the field channels, so HESCubeOf needs to look at just the last rank.
        r->rank.push_back(0);
        r->x.push_back(1);
        r->y.push_back(0);
        r->z.push_back(2);
        r->band.push_back(b);
        types.push_back(r->cube->dataType);
      }
  }
  r->channels = static_cast<int32_t>(types.size());
  if (r->channels == 0) {
    if (!field.empty())
      IMPError(11, IMP_ERROR,
               NLSLookup("@DidNotFind_FLD_OrWasntAcceptedData:Didn't find requested field `%s', or it wasn't\nof an "
                         "accepted data type.\n"),
               field.c_str());
    IMPError(11, IMP_ERROR,
             NLSLookup("@NoDataFieldsAcceptTypeOnSwath_EXP_:No data fields of an acceptable type were found\non swath "
                       "`%s'.\n"),
             swathName.c_str());
  }
  DefineChannels(r, types, false);
  int32_t fileId = 0, sd = 0, group = 0;
  // The attributes are read through the id stored in sd. If the call fails, the open goes on
  // without a metadata text; otherwise the texts are joined in the order of this list.
  if (Entry<SWchkswidFn>("SWchkswid")(swath, "HESDumpMetadata", &fileId, &sd, &group) == 0)
    for (const char* format : {"coremetadata.%d", "CoreMetadata.%d", "productmetadata.%d", "productmetadata.v",
                               "productmetadata.s", "productmetadata.t", "StructMetadata.%d", "ArchiveMetadata.%d"})
      r->metadata += HDFReadAttributes(HESEntry, sd, format, &r->hasMetadata);
  // Has to follow the metadata, which it searches, and the loop that chose firstField.
  ReadGeolocation(r, swath, firstField);
  // Has to run before ScanVdatas and the radiometric table add their names, so that index maps
  // take the first array segments.
  ReadIndexMaps(r, swath);
  r->path = path;
  ScanVdatas(r, path);
  if (radiometric) r->arrays.push_back("RadiometricCorrTable");
  return pending.Keep();
}

// Reverse of ChannelType for the channel types it yields; a type not listed becomes a 32-bit float
// field.
int32_t NumberType(int dataType) {
  return dataType == GDB_CHAN_8U ? 21 : dataType == GDB_CHAN_16U ? 23 : dataType == GDB_CHAN_16S ? 22 : 5;
}

FILE* CreateSwath(const char* path, int pixels, int lines, int channels, int dataType, int columnStep, int columns,
                  int rowStep, int rows, const double* latitudes, const double* longitudes) {
  // Tested before SWopen, because access mode 4 there creates the file.
  if (DKCheck(path)) IMPErrChar(2, IMP_ERROR, "filename", path);
  if (pixels < 1 || lines < 1 || channels < 1 || columns < 1 || rows < 1)
    IMPErrInt(11, IMP_ERROR, "pixels", std::min({pixels, lines, channels, columns, rows}), -1);
  const int32_t file = Entry<SWopenFn>("SWopen")(path, 4);
  if (file == -1)
    IMPError(-1, IMP_ERROR, "%s",
             NLSLookup("@CreationHDF-EOSswathFileFailedInSWopen:Creation of HDF EOS Swath file failed in SWopen(),\n"
                       "reason unknown."));
  // The record's name has the form OpenSwath parses, with the path, the marker and the swath that
  // is created below.
  Pending pending(MkName("%s:hes:DefaultSwath", path));
  HESFileInfo_t* r = pending.r;
  r->fileId = file;
  r->swath = "DefaultSwath";
  // FPF_WRITE is the flag HESWriteMetaData tests before it stores an attribute.
  fpSETflag(r->handle, FPF_WRITE | FPF_GDB | FPF_SHARE);
  r->channels = channels;
  r->pixels = pixels;
  r->lines = lines;
  int32_t swath = Entry<SWcreateFn>("SWcreate")(file, "DefaultSwath");
  // Dimensions must be defined before the fields that name them, and the fields before the detach
  // that ends the definition.
  const auto dim = Entry<SWdefdimFn>("SWdefdim");
  dim(swath, "Position1", columns);
  dim(swath, "Position2", rows);
  dim(swath, "PositionX", pixels);
  dim(swath, "PositionY", lines);
  // Position2 varies slowest, so the caller's arrays hold rows times columns doubles, one row
  // after another.
  Entry<SWdeffieldFn>("SWdefgeofield")(swath, "Latitude", "Position2,Position1", 6, 1);
  Entry<SWdeffieldFn>("SWdefgeofield")(swath, "Longitude", "Position2,Position1", 6, 1);
  for (int c = 1; c <= channels; ++c)
    Entry<SWdeffieldFn>("SWdefdatafield")(swath, MkName("Band%d", c), "PositionY,PositionX", NumberType(dataType), 0);
  // Offset 0 puts the first geolocation column on pixel 0 and later ones columnStep pixels apart;
  // ReadGeolocation uses the same map when the file is opened again.
  Entry<SWdefdimmapFn>("SWdefdimmap")(swath, "Position1", "PositionX", 0, columnStep);
  Entry<SWdefdimmapFn>("SWdefdimmap")(swath, "Position2", "PositionY", 0, rowStep);
  // Detaching completes the definition in the library, and attaching again gives the id through
  // which data can be written. The old id is no longer valid, so the record stores just the new
  // one.
  Entry<SWidFn>("SWdetach")(swath);
  swath = Entry<SWattachFn>("SWattach")(file, "DefaultSwath");
  r->attached = swath;
  Entry<SWfieldioFn>("SWwritefield")(swath, "Longitude", nullptr, nullptr, nullptr, const_cast<double*>(longitudes));
  Entry<SWfieldioFn>("SWwritefield")(swath, "Latitude", nullptr, nullptr, nullptr, const_cast<double*>(latitudes));
  // Four bytes per pixel cover the widest type NumberType can give. One buffer of zeros fills each
  // line of each band, so a line that is not written later reads as 0.
  std::vector<uint8_t> zeros(static_cast<size_t>(pixels) * 4, 0);
  std::vector<int> types;
  for (int c = 1; c <= channels; ++c) {
    r->fields.push_back(MkName("Band%d", c));
    r->descriptions.push_back(MkName("DefaultSwath; Band%d;", c));
    r->swathIds.push_back(swath);
    r->rank.push_back(2);
    r->x.push_back(1);
    r->y.push_back(0);
    r->z.push_back(2);
    r->band.push_back(0);
    types.push_back(dataType);
    for (int line = 0; line < lines; ++line) {
      int32_t start[2] = {line, 0}, edge[2] = {1, pixels};
      Entry<SWfieldioFn>("SWwritefield")(swath, r->fields.back().c_str(), start, nullptr, edge, zeros.data());
    }
  }
  DefineChannels(r, types, true);
  return pending.Keep();
}

// Finds the record and the channel, then does one library call for one line. Channels count from 1
// and lines from 0.
int LineIO(FILE* fp, intptr_t channel, int line, int pixels, void* buffer, bool write) {
  HESFileInfo_t* r = Known(fp, 11, "file", fp2name(fp));
  if (channel < 1 || channel > r->channels) IMPErrInt(21, IMP_ERROR, "channel", static_cast<int>(channel), -1);
  const size_t c = static_cast<size_t>(channel - 1);
  const int32_t id = r->swathIds[c];
  // Cube channels come from OpenSwath alone, which registers no writer, so a write request does
  // nothing here.
  if (r->rank[c] == 0) {
    if (!write) HESReadVQLine(r->cube.get(), r, r->band[c], line, pixels, buffer);
    return 1;
  }
  // Writes use line and pixel as the first and second index without looking at the roles, which
  // matches the layout CreateSwath defines.
  if (write) {
    int32_t start[2] = {line, 0}, edge[2] = {1, pixels};
    Entry<SWfieldioFn>("SWwritefield")(id, r->fields[c].c_str(), start, nullptr, edge, buffer);
    return 1;
  }
  int32_t start[3] = {}, edge[3] = {1, 1, 1};
  start[r->y[c]] = line;
  edge[r->x[c]] = pixels;
  if (r->rank[c] == 3) start[r->z[c]] = r->band[c];
  Entry<SWfieldioFn>("SWreadfield")(id, r->fields[c].c_str(), start, nullptr, edge, buffer);
  return 1;
}

}  // namespace

// Null unless the cube supplied channels: a cube whose size differs from the raster's stays in the
// record but adds none. The record keeps ownership of the cube, so the pointer ends with HESClose.
VQCube_t* HESCubeOf(FILE* fp) {
  HESFileInfo_t* r = Find(fp);
  return r && r->cube && !r->fields.empty() && r->rank.back() == 0 ? r->cube.get() : nullptr;
}

// Decides by the text of the name alone and opens nothing, so a missing file or swath shows up
// first in HESOpen.
int HESTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind == GDB_PROBE_FILE || !probe->path) return 0;
  return FindMarker(probe->path) != std::string::npos ? 1 : 0;
}

// The access argument is ignored: the file is opened for reading and its channels get no writer.
FILE* HESOpen(const char* name, const char*) {
  FILE* fp = nullptr;
  if (!name || !IMPTrapHere([&] { fp = OpenSwath(name); })) return nullptr;
  return fp;
}

// Both arrays must hold rows times columns values and are written to the file during the call, so
// the caller may release them afterwards. The options argument is ignored.
FILE* HESCreate(const char* path, int pixels, int lines, int channels, int dataType, const char*, int columnIncrement,
                int columns, int rowIncrement, int rows, const double* latitudes, const double* longitudes) {
  FILE* fp = nullptr;
  if (!path || !latitudes || !longitudes || !IMPTrapHere([&] {
        fp = CreateSwath(path, pixels, lines, channels, dataType, columnIncrement, columns, rowIncrement, rows,
                         latitudes, longitudes);
      }))
    return nullptr;
  return fp;
}

FILE* HESCreateDefault(const char* path, int pixels, int lines, int channels, int dataType, const char* options) {
  // The corners of a unit square, top row first. For 100 pixels the column step is 99, so the two
  // geolocation columns fall on pixels 0 and 99, the outer columns of the raster.
  const double latitudes[4] = {1, 1, 0, 0}, longitudes[4] = {0, 1, 0, 1};
  return HESCreate(path, pixels, lines, channels, dataType, options, pixels - 1, 2, lines - 1, 2, latitudes,
                   longitudes);
}

int HESClose(FILE* fp) {
  return IMPTrapHere([&] {
    HESFileInfo_t* r = Known(fp, 177, "fp", "");
    // Unlinked first, so that no lookup during the steps below can find a record that is being
    // taken apart.
    UnlinkRecord(&gHesFiles, r);
    IMPFirstFailure steps;
    // A failure in one step is held back so that the next still runs. The record is deleted before
    // Raise passes the failure on, so it is freed either way.
    steps.Run([&] {
      // The raw engine knows the handle only once RawDefine has run, hence the test before closing
      // it there.
      if (RawPromote(fp)) RawClose(fp);
    });
    fpDealloc(fp);
    steps.Run([&] { ReleaseSwath(r); });
    delete r;
    steps.Raise();
  })
             ? 0
             : -1;
}

int HESSizeInfo(FILE* fp, int* pixels, int* lines, int* channels) {
  return IMPTrapHere([&] {
    const HESFileInfo_t* r = Known(fp, 29, "fp", "invalid file pointer");
    if (pixels) *pixels = r->pixels;
    if (lines) *lines = r->lines;
    if (channels) *channels = r->channels;
  })
             ? 0
             : -1;
}

int HESChanNum(FILE* fp) {
  // An unknown handle gives 0 channels, not a negative status as in HESSizeInfo.
  return IMPTrapValue(0, [&] { return Known(fp, 29, "fp", "invalid file pointer")->channels; });
}

int HESChanDescIO(FILE* fp, int mode, int channel, char* text) {
  HESFileInfo_t* r = Find(fp);
  if (r && mode == 0 && text && channel >= 1 && channel <= r->channels) {
    // The description is cut to 80 characters, so the caller's buffer needs 81 bytes. Writes and
    // channels out of range go to the raw engine instead and return 0.
    std::strcpy(text, r->descriptions[static_cast<size_t>(channel - 1)].substr(0, 80).c_str());
    return 1;
  }
  RawChanDescIO(fp, mode, channel, text);
  return 0;
}

int HESSegNext(FILE* fp, int layerType, int previous) {
  const HESFileInfo_t* r = Find(fp);
  if (!r) return -1;
  // All tie points form a single segment numbered 1, which exists only when ReadGeolocation left
  // any.
  if (layerType == kGcpSegment) return previous < 1 && !r->pixel.empty() ? 1 : -1;
  if (layerType == kTextSegment) {
    if (previous < 1 && r->hasMetadata) return 1;
    if (previous == 1 && !r->other.empty()) return 2;
    return -1;
  }
  if (layerType == kArraySegment) {
    // A previous of 0 or less starts at segment 1. With three arrays, 2 leads to 3 and 3 leads to
    // -1, the end.
    const int next = std::max(previous, 0) + 1;
    return next <= static_cast<int>(r->arrays.size()) ? next : -1;
  }
  return -1;
}

int HESSegDescIO(FILE* fp, int mode, int layerType, int segment, char* text) {
  const HESFileInfo_t* r = Find(fp);
  if (!r || mode != 0 || !text) return 0;
  // Stays empty for a segment without a description; the text is then set to an empty string and
  // the call still returns 1.
  std::string d;
  if (layerType == kTextSegment && segment == 1) d = "Data Structure Metadata";
  if (layerType == kTextSegment && segment == 2) d = "Others File Information";
  if (layerType == kGcpSegment && segment == 1) d = "Ground Control Point";
  if (layerType == kArraySegment && segment >= 1 && segment <= static_cast<int>(r->arrays.size())) {
    const std::string& name = r->arrays[static_cast<size_t>(segment - 1)];
    // The segment number is part of the text because index maps share the array name "MapIndex"
    // and would otherwise look alike.
    if (name.find("MapIndex") != std::string::npos)
      d = MkName("%s:Mapping Index:%d", r->swath.c_str(), segment);
    else if (name.find("Spectral Ca") != std::string::npos)
      d = "Spectral Calibration";
    else if (name.find("Level 1B S") != std::string::npos)
      d = "Level 1B Swath Metadata";
    else if (name.find("RadiometricCorrTable") != std::string::npos)
      d = "Radiometric Correction Table";
    else if (name.find("Time") != std::string::npos)
      d = MkName("%s:Time", r->swath.c_str());
    else if (name.find("Ancillary_Data") != std::string::npos)
      d = "Ancillary_Data";
  }
  std::strcpy(text, d.c_str());
  return 1;
}

int HESTextAccess(FILE* fp, GDBTextHandle* handle, const char* access, int segment) {
  return IMPTrapHere([&] {
    Known(fp, 29, "fp", "invalid file pointer");
    HDFReadTextHandle(fp, handle, access, segment);
  })
             ? 1
             : 0;
}

int HESTextRead(GDBTextHandle* handle, char* buffer, int size) {
  return IMPTrapValue(0, [&] {
    // A null handle is passed on as a null file, so it raises the same error as an unknown one and
    // the call returns 0. The position is kept in the handle, so several readers of one file do
    // not disturb each other.
    const HESFileInfo_t* r = Known(handle ? handle->fp : nullptr, 29, "fp", "invalid file pointer");
    return HDFTextLine(handle->segment == 1 ? r->metadata : r->other, &handle->position, buffer, size);
  });
}

int HESGcpIO(FILE* fp, int mode, int, int* count, char* rasterGeosys, char* groundGeosys, char* rasterElevationUnit,
             char* groundElevationUnit, int* ids, double* pixel, double* line, double* rasterElevation, double* groundX,
             double* groundY, double* groundElevation) {
  return IMPTrapHere([&] {
    const HESFileInfo_t* r = Known(fp, 11, "file", fp2name(fp));
    if (mode != 0)
      IMPError(46, IMP_ERROR,
               NLSLookup("@WritingGCPtoHDF-EOSswathFileNotSuppByGDBGcpioFnctOn_FLN_:Writing GCPs to HDF EOS Swath "
                         "files not supported via\nconventional GDB GcpIO() function on file:\n%s.\n"),
               fp2name(fp));
    // Thins the points to at most 256, the room the caller's arrays need. The step is n / 256
    // rounded up: 1000 points give 1255 / 256 = 4 and so 250 points, and 257 give a step of 2 and
    // 129 points.
    const size_t n = r->pixel.size(), step = std::max<size_t>(1, (n + 255) / 256);
    int k = 0;
    for (size_t i = 0; i < n && k < 256; i += step, ++k) {
      if (ids) ids[k] = k + 1;
      if (pixel) pixel[k] = r->pixel[i];
      if (line) line[k] = r->line[i];
      if (rasterElevation) rasterElevation[k] = 0;
      // X carries the longitude and Y the latitude, in keeping with the LONG system named below.
      // No heights are read from the swath, so elevations are 0.
      if (groundX) groundX[k] = r->longitude[i];
      if (groundY) groundY[k] = r->latitude[i];
      if (groundElevation) groundElevation[k] = 0;
    }
    *count = k;
    if (rasterGeosys) std::strcpy(rasterGeosys, "PIXEL");
    if (groundGeosys) std::strcpy(groundGeosys, "LONG        D000");
    if (rasterElevationUnit) std::strcpy(rasterElevationUnit, "METER");
    if (groundElevationUnit) std::strcpy(groundElevationUnit, "METER");
  })
             ? 1
             : 0;
}

int HESArrayIO(FILE* fp, int mode, int segment, int* dimensionCount, int* dimensions, double** values) {
  return IMPTrapHere([&] {
    const HESFileInfo_t* r = Known(fp, 11, "file", fp2name(fp));
    // Mode 1 is refused; mode -1 asks for the dimensions alone.
    if (mode == 1)
      IMPError(46, IMP_ERROR,
               NLSLookup("@WritingGCPtoHDF-EOSswathFileNotSuppByGDBGcpioFnctOn_FLN_:Writing GCPs to HDF EOS Swath "
                         "files not supported via\nconventional GDB GcpIO() function on file:\n%s.\n"),
               fp2name(fp));
    if (segment < 1 || segment > static_cast<int>(r->arrays.size())) IMPErrInt(23, IMP_ERROR, "segment", segment, -1);
    const std::string& name = r->arrays[static_cast<size_t>(segment - 1)];
    std::vector<double> out;
    int rows = 1, columns = 0;
    if (name == "MapIndex") {
      // The segment number indexes maps directly, which works because index maps hold the first
      // places in arrays.
      const IndexMap& m = r->maps[static_cast<size_t>(segment - 1)];
      columns = static_cast<int>(m.entries.size());
      out.assign(m.entries.begin(), m.entries.end());
    } else if (name == "RadiometricCorrTable") {
      FieldInfo f;
      // This segment is a swath field, not a vdata, and is accepted only as a two-dimensional
      // table of 32-bit floats. Channel 0's swath id exists because an open without channels
      // fails.
      if (!Describe(r->swathIds[0], name, &f) || f.rank != 2 || f.type != 5)
        IMPErrInt(23, IMP_ERROR, "segment", segment, -1);
      rows = f.sizes[0];
      columns = f.sizes[1];
      std::vector<float> cells(static_cast<size_t>(rows) * static_cast<size_t>(columns));
      Entry<SWfieldioFn>("SWreadfield")(r->swathIds[0], name.c_str(), nullptr, nullptr, nullptr, cells.data());
      out.assign(cells.begin(), cells.end());
    } else if (Named(name, "Level 1B Swath Metadata")) {
      // One row per record, its fields as the numbers their types hold.
      for (const Vdata& v : ReadVdatas(r->path)) {
        if (!Named(v.name, name.c_str())) continue;
        rows = v.records;
        for (int32_t k = 0; k < v.records; ++k)
          if (!RecordValues(v, k, &out)) IMPErrInt(23, IMP_ERROR, "segment", segment, -1);
        // The width follows from the decoded count: 10 records giving 30 values make 3 columns.
        // Without records it is 0, which also avoids a division by zero.
        columns = rows > 0 ? static_cast<int>(out.size() / static_cast<size_t>(rows)) : 0;
        break;
      }
    } else if (Named(name, "Ancillary_Data")) {
      // One row per vdata of the run of that name: its first record's
      // fields as 32-bit integers.
      bool inRun = false;
      rows = 0;
      for (const Vdata& v : ReadVdatas(r->path)) {
        if (!Named(v.name, name.c_str())) {
          // The run ends at the first vdata of another name, so later ones of the wanted name are
          // not added.
          if (inRun) break;
          continue;
        }
        inRun = true;
        std::vector<double> first;
        if (v.records < 1 || !RecordValues(v, 0, &first, true)) IMPErrInt(23, IMP_ERROR, "segment", segment, -1);
        if (rows == 0) columns = static_cast<int>(first.size());
        // The first vdata sets the width, and a row of another width is refused because the result
        // must be a full rectangle.
        if (static_cast<int>(first.size()) != columns) IMPErrInt(23, IMP_ERROR, "segment", segment, -1);
        out.insert(out.end(), first.begin(), first.end());
        ++rows;
      }
    } else {
      // The vdata of that name: its records' fields as 32-bit values,
      // "Channel Number" counting the records from 1.
      for (const Vdata& v : ReadVdatas(r->path)) {
        if (!Named(v.name, name.c_str())) continue;
        const size_t fields = std::max<size_t>(v.fields.size(), 1);
        rows = v.records;
        columns = static_cast<int>(fields);
        for (int32_t k = 0; k < v.records; ++k)
          for (size_t f = 0; f < fields; ++f) {
            // Fields are taken as 4 bytes each: with a record size of 12, record 2 and field 1
            // start at 2 * 12 + 4 = 28. A value reaching past the bytes read stays 0.
            const size_t at = static_cast<size_t>(k) * static_cast<size_t>(v.size) + 4 * f;
            float value = 0;
            if (at + 4 <= v.bytes.size()) std::memcpy(&value, v.bytes.data() + at, 4);
            const bool channel = f < v.fields.size() && Named(v.fields[f], "Channel Number");
            out.push_back(channel ? k + 1 : value);
          }
        break;
      }
    }
    *dimensionCount = 2;
    dimensions[0] = rows;
    dimensions[1] = columns;
    // The dimensions are set by now, so a caller can ask for them first. The array returned below
    // comes from malloc and is the caller's to free; its size is at least one element even when
    // there are no values.
    if (mode == -1 || !values) return;
    *values = static_cast<double*>(std::malloc(sizeof(double) * std::max<size_t>(out.size(), 1)));
    std::copy(out.begin(), out.end(), *values);
  })
             ? 1
             : 0;
}

// Changes nothing: a known handle gets its list back as passed in, an unknown one gets null.
StringList HESMetaDataIO(FILE* fp, int, int, int, StringList list) { return Find(fp) ? list : nullptr; }

int HESReadLine(FILE* fp, intptr_t channel, int line, int pixels, void* buffer) {
  return LineIO(fp, channel, line, pixels, buffer, false);
}

int HESWriteLine(FILE* fp, intptr_t channel, int line, int pixels, void* buffer) {
  return LineIO(fp, channel, line, pixels, buffer, true);
}

int HESWriteMetaData(FILE* fp, int channel, const char* name, const char* text) {
  return IMPTrapValue(0, [&] {
    const HESFileInfo_t* r = Known(fp, 11, "file", fp2name(fp));
    if (!fpTestFlag(fp, FPF_WRITE)) IMPErrChar(46, IMP_ERROR, "fp", fp2name(fp));
    // The channel counts from 0 here, unlike in LineIO, where the first channel is 1.
    if (channel < 0 || channel >= r->channels) IMPErrInt(21, IMP_ERROR, "channel", channel, -1);
    const int32_t swath = r->swathIds[static_cast<size_t>(channel)];
    int32_t file = 0, sd = 0, group = 0;
    if (Entry<SWchkswidFn>("SWchkswid")(swath, name, &file, &sd, &group) != 0) return 0;
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    // Number type 4 is character data, and the length leaves out the terminating zero.
    return Entry<SDsetattrFn>("SDsetattr")(sd, name, 4, length, text) == -1 ? 0 : 1;
  });
}

GDBInfo_s* HESRegisterDriver() {
  GDBInfo_s* record = nullptr;
  IMPTrapHere([&] {
    // The raw engine supplies the pixel access; it works on the channels set up by DefineChannels,
    // whose lines come from HESReadLine and go to HESWriteLine. Create takes HESCreateDefault,
    // since HESCreate needs geolocation arguments.
    GDBInfo_s* info = GDBRegister(HES_FORMAT);
    if (!info) return;
    info->Test = HESTestOpen;
    info->Open = HESOpen;
    info->Create = HESCreateDefault;
    info->Close = HESClose;
    info->SizeInfo = HESSizeInfo;
    info->ChanNum = HESChanNum;
    info->ChanDescIO = HESChanDescIO;
    info->SegNext = HESSegNext;
    info->SegDescIO = HESSegDescIO;
    info->TextAccess = HESTextAccess;
    info->TextRead = HESTextRead;
    info->GcpIO = HESGcpIO;
    info->ArrayIO = HESArrayIO;
    info->MetaDataIO = HESMetaDataIO;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->IntChanIO = RawIntChanIO;
    info->RealChanIO = RawRealChanIO;
    info->Hint = RawHint;
    std::strcpy(info->ShortName, "HES");
    info->Description = "HDF EOS Swath (.hdf)";
    // Set last, so an error raised while filling the entry makes the function return null.
    record = info;
  });
  return record;
}
