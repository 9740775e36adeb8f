// The HDF4 scientific data set driver: the probe, the container of a file's
// usable data sets and raster images, data-set names with their size part,
// dimension roles, the channels of same-named data sets, lines read and
// written through the bound library, the georeferencing vdata, corner
// points, the palette, create and registration.
#include "base/gdbfrmts/hdf/hdf4.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/hdf/hdfbind.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/datum.h"
#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// The library's entries as this driver calls them.
typedef int32_t (*HopenFn)(const char*, int, int16_t);
typedef int (*HcloseFn)(int32_t);
typedef int32_t (*SDstartFn)(const char*, int32_t);
typedef int (*SDendFn)(int32_t);
typedef int (*SDfileinfoFn)(int32_t, int32_t*, int32_t*);
typedef int32_t (*SDselectFn)(int32_t, int32_t);
typedef int (*SDgetinfoFn)(int32_t, char*, int32_t*, int32_t*, int32_t*, int32_t*);
typedef int32_t (*SDgetdimidFn)(int32_t, int);
typedef int (*SDdiminfoFn)(int32_t, char*, int32_t*, int32_t*, int32_t*);
typedef int (*SDdataFn)(int32_t, int32_t*, int32_t*, int32_t*, void*);
typedef int32_t (*SDcreateFn)(int32_t, const char*, int32_t, int32_t, int32_t*);
typedef int32_t (*IdFn)(int32_t);
typedef int32_t (*IdPairFn)(int32_t, int32_t);
typedef int32_t (*AttachFn)(int32_t, int32_t, const char*);
typedef int32_t (*FieldsFn)(int32_t, const char*);
typedef int32_t (*RecordFn)(int32_t, uint8_t*, int32_t, int32_t);
typedef int (*FdefineFn)(int32_t, const char*, int32_t, int32_t);
typedef int (*FindexFn)(int32_t, const char*, int32_t*);
typedef int32_t (*NameFn)(int32_t, char*);
typedef int (*GRfileinfoFn)(int32_t, int32_t*, int32_t*);
typedef int (*GRgetiminfoFn)(int32_t, char*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*);
typedef int (*GRimageFn)(int32_t, int32_t*, int32_t*, int32_t*, void*);
typedef int (*GRgetlutinfoFn)(int32_t, int32_t*, int32_t*, int32_t*, int32_t*);
typedef int (*GRreadlutFn)(int32_t, void*);
typedef int (*GRwritelutFn)(int32_t, int32_t, int32_t, int32_t, int32_t, void*);
typedef int (*DFPnpalsFn)(const char*);
typedef int (*DFPgetpalFn)(const char*, void*);
typedef int (*DFPputpalFn)(const char*, const void*, int, const char*);

// Looks the entry up by name at every call, so nothing is cached here. The callers invoke the
// result straight away and count on the IMP_ERROR raised for a null entry not coming back to them.
template <class F>
F Entry(const char* name) {
  F f = reinterpret_cast<F>(HDF4Entry(name));
  if (!f)
    IMPError(-1, IMP_ERROR,
             NLSLookup("@UnableFindHDF4Support_LIB_:Unable to find HDF4 support shared libraries (%s).\n"), name);
  return f;
}

// kNameSize is the room given to the library calls that write a name without being told a length.
// kMaxRank sizes the dimension arrays, and Describe turns away a higher rank. The two segment
// values are the layer types HDF4SegNext answers to, and kMaxGcps bounds what HDF4GcpIO puts into
// the caller's arrays.
enum { kNameSize = 260, kMaxRank = 32, kPctSegment = 171, kGcpSegment = 214, kMaxGcps = 256 };
const char kMarker[] = ":hdf4:";

// One open handle of this driver, linked through next from gFiles. names, rank, x, y, z and band
// run in parallel, with channel c at index c - 1, so whoever adds a channel must push to each of
// them. ids holds one entry per data set or image and can be shorter, as a three-dimensional data
// set gives several channels on one id.
struct HDF4FileInfo_t {
  HDF4FileInfo_t* next = nullptr;
  FILE* handle = nullptr;
  StringList children = nullptr;
  int32_t kind = 0;     // 0 container, 1 scientific data sets, 2 raster images
  int32_t fileId = -1;  // the SD id (kind 1) or the Hopen id (kind 2)
  int32_t rasterId = -1;
  // Set only by Create. HDF4PctIO refuses to write a palette without it, and HDF4SegNext uses it
  // to offer a palette segment before one exists.
  bool writable = false;
  std::vector<int32_t> ids;
  std::vector<std::string> names;
  // x, y and z are positions in the library's dimension list, not sizes; band is the channel's
  // place along dimension z and stays 0 for two-dimensional data.
  std::vector<int32_t> rank, x, y, z, band;
  std::vector<int32_t> components, sampleBytes;  // of each raster image channel
  // Filled by ReadCorners together with the four corner vectors, so it stays empty when the
  // projection was good enough at open and the corners were not read.
  std::string geosys;
  std::vector<double> cornerX, cornerY, cornerMapX, cornerMapY;
  // Zero entries means no palette. A nonzero interlace means the stored bytes run component by
  // component; zero means three bytes per entry, one entry after another.
  int32_t paletteEntries = 0, paletteInterlace = 0;
  HDF4FileInfo_t() = default;
  // Copying is barred because the destructor destroys children, and two records sharing the list
  // would destroy it twice.
  HDF4FileInfo_t(const HDF4FileInfo_t&) = delete;
  HDF4FileInfo_t& operator=(const HDF4FileInfo_t&) = delete;
  ~HDF4FileInfo_t() { DestroyStringList(children); }
};

HDF4FileInfo_t* gFiles = nullptr;

// A successful Promote leaves the matching record at the head of gFiles, which is why the head is
// what gets returned. HDF4GcpIO depends on the same effect. The null and validity tests come first
// so that a stale handle is not looked up.
HDF4FileInfo_t* Find(const void* handle) {
  return handle && IMPHandleValid(handle) && Promote(handle, &gFiles) ? gFiles : nullptr;
}

// Maps the library's number types to channel types. A result of 0 means the driver cannot show the
// data, and both Usable tests rely on that. Create sends its own choice back through here, so a
// new type has to be added in both places and in the sample sizes of OpenImages.
int ChannelType(int32_t numberType) {
  switch (numberType) {
    case 3:
    case 21:
      return GDB_CHAN_8U;
    case 5:
      return GDB_CHAN_32R;
    case 22:
      return GDB_CHAN_16S;
    case 23:
      return GDB_CHAN_16U;
    default:
      return 0;
  }
}

// One data set of the file as SDgetinfo and the dimension names give it.
struct DataSet {
  std::string name;
  int32_t rank = 0, type = 0;
  // Zeroed because Describe prints the first two sizes whatever the rank is.
  int32_t sizes[kMaxRank] = {};
  // The roles for plain row-by-row data: dimension 0 counts lines and dimension 1 pixels. Describe
  // replaces them only from rank 2 upwards.
  int x = 1, y = 0, z = 2;
  int32_t XSize() const { return sizes[x]; }
  int32_t YSize() const { return sizes[y]; }
  int32_t ZSize() const { return rank > 2 ? sizes[z] : 1; }
  // The rank is tested first, since the sizes mean nothing below rank 2. The product is formed in
  // 64 bits so that large grids do not overflow. For example 100 x 100 passes with exactly 10000,
  // 99 x 101 fails with 9999, and 5 x 100000 fails on its short side.
  bool SizeUsable() const { return rank >= 2 && XSize() >= 10 && YSize() >= 10 && int64_t{XSize()} * YSize() >= 10000; }
  // Stricter than the listings, which ask only for the size: a data set of an unmapped number type
  // is still listed by name but is not accepted by OpenDataSet.
  bool Usable() const { return SizeUsable() && ChannelType(type) != 0; }
};

// Describes data set `index`; false when the library cannot. The data set
// stays selected (its id in *id) only when `keep` is set.
bool Describe(int32_t sd, int32_t index, DataSet* d, bool keep, int32_t* id) {
  const int32_t sds = Entry<SDselectFn>("SDselect")(sd, index);
  if (sds == -1) return false;
  char name[kNameSize] = {};
  int32_t attributes = 0;
  const int ok = Entry<SDgetinfoFn>("SDgetinfo")(sds, name, &d->rank, d->sizes, &d->type, &attributes);
  // Past this point the rank is known to fit the fixed arrays, here and later in LineIO. The data
  // set was already selected, so it must be released on this path too.
  if (ok == -1 || d->rank < 0 || d->rank > kMaxRank) {
    Entry<SDendFn>("SDendaccess")(sds);
    return false;
  }
  d->name = name;
  DebugOver(1, "<Found:%s (%d:%d,%d,%d>\n", name, static_cast<int>(d->rank), static_cast<int>(d->sizes[0]),
            static_cast<int>(d->sizes[1]), static_cast<int>(d->rank > 2 ? d->sizes[2] : 0));
  // The loop stops at the first dimension it cannot describe instead of skipping it, so that entry
  // k of dimNames stays dimension k. The remaining names are null, and HDFDimRoles passes over
  // those.
  std::vector<std::string> dimNames;
  for (int k = 0; k < d->rank; ++k) {
    const int32_t dim = Entry<SDgetdimidFn>("SDgetdimid")(sds, k);
    if (dim == -1) break;
    char dn[kNameSize] = {};
    int32_t size = 0, nt = 0, na = 0;
    if (Entry<SDdiminfoFn>("SDdiminfo")(dim, dn, &size, &nt, &na) == -1) break;
    dimNames.push_back(dn);
  }
  // Sized by the rank, with at least one element. It holds pointers into dimNames, so dimNames
  // must not change after this point.
  std::vector<const char*> names(static_cast<size_t>(std::max<int32_t>(d->rank, 1)), nullptr);
  for (size_t k = 0; k < dimNames.size() && k < names.size(); ++k) names[k] = dimNames[k].c_str();
  if (d->rank >= 2) HDF4DimRoles(d->rank, d->sizes, names.data(), &d->x, &d->y, &d->z);
  if (keep)
    *id = sds;
  else
    Entry<SDendFn>("SDendaccess")(sds);
  return true;
}

// Every data set of a file that the library describes.
std::vector<DataSet> ListDataSets(const char* path) {
  std::vector<DataSet> all;
  // Opens its own read session and ends it before returning, so no ids outlive the call and the
  // caller gets plain descriptions. A file that SDstart refuses yields an empty list, not an
  // error; callers wanting an error run CheckOpenable or their own test first.
  const int32_t sd = Entry<SDstartFn>("SDstart")(path, 1);
  if (sd == -1) return all;
  int32_t count = 0, attributes = 0;
  Entry<SDfileinfoFn>("SDfileinfo")(sd, &count, &attributes);
  for (int32_t i = 0; i < count; ++i) {
    DataSet d;
    if (Describe(sd, i, &d, false, nullptr)) all.push_back(d);
  }
  Entry<SDendFn>("SDend")(sd);
  return all;
}

// One general raster image of the file as GRgetiminfo gives it.
struct Image {
  std::string name;
  int32_t components = 0, type = 0, x = 0, y = 0;
  bool Usable() const { return x >= 10 && y >= 10 && int64_t{x} * y >= 10000 && ChannelType(type) != 0; }
};

// Describes image `index`; it stays selected (its id in *id) only when
// `keep` is set.
bool DescribeImage(int32_t gr, int32_t index, Image* im, bool keep, int32_t* id) {
  const int32_t ri = Entry<IdPairFn>("GRselect")(gr, index);
  if (ri == -1) return false;
  char name[kNameSize] = {};
  int32_t interlace = 0, sizes[2] = {}, attributes = 0;
  if (Entry<GRgetiminfoFn>("GRgetiminfo")(ri, name, &im->components, &im->type, &interlace, sizes, &attributes) == -1) {
    Entry<IdFn>("GRendaccess")(ri);
    return false;
  }
  im->name = name;
  // Raster images give their width first, the reverse of the default order of a scientific data
  // set. ImageLineIO builds its start and edge arrays in the same order.
  im->x = sizes[0];
  im->y = sizes[1];
  DebugOver(1, "<Found:%s (%d:%d,%d>\n", name, 2, static_cast<int>(im->x), static_cast<int>(im->y));
  if (keep)
    *id = ri;
  else
    Entry<IdFn>("GRendaccess")(ri);
  return true;
}

// Every raster image of a file that the library describes.
std::vector<Image> ListImages(const char* path) {
  std::vector<Image> all;
  const int32_t f = Entry<HopenFn>("Hopen")(path, 1, 0);
  if (f == -1) return all;
  // The GR interface sits on top of the Hopen id, so they are closed in reverse: GRend, then
  // Hclose. When GRstart fails only the file is closed.
  const int32_t gr = Entry<IdFn>("GRstart")(f);
  if (gr != -1) {
    int32_t count = 0, attributes = 0;
    Entry<GRfileinfoFn>("GRfileinfo")(gr, &count, &attributes);
    for (int32_t i = 0; i < count; ++i) {
      Image im;
      if (DescribeImage(gr, i, &im, false, nullptr)) all.push_back(im);
    }
    Entry<IdFn>("GRend")(gr);
  }
  Entry<HcloseFn>("Hclose")(f);
  return all;
}

// The names the listings offer: the data sets that pass the size test,
// then every raster image.
std::vector<std::string> ListedNames(const char* path) {
  // Images are added without a size or type test, unlike data sets. Open counts these names to
  // decide between a single data set and a container, so a small image beside one data set is
  // enough to make the file a container.
  std::vector<std::string> names;
  for (const DataSet& d : ListDataSets(path))
    if (d.SizeUsable()) names.push_back(d.name);
  for (const Image& im : ListImages(path)) names.push_back(im.name);
  return names;
}

// Opens the file for reading and closes it at once, just to raise error 177 early. The listing
// functions return an empty list for a bad file, so without this test it would look like a file
// with no data.
void CheckOpenable(const char* path) {
  const int32_t f = Entry<HopenFn>("Hopen")(path, 1, 0);
  if (f == -1) IMPErrChar(177, IMP_ERROR, "filename", path);
  Entry<HcloseFn>("Hclose")(f);
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The data sets and the file a record holds open.
void ReleaseDataSets(HDF4FileInfo_t* r) {
  // Ids are ended before the interface they came from, and the interface before the file. The kind
  // picks the matching library calls, so it has to be set before the first id is stored. A
  // container has kind 0 and nothing to release. The ids are cleared afterwards, so a second call
  // does nothing.
  if (r->kind == 1) {
    for (int32_t id : r->ids) Entry<SDendFn>("SDendaccess")(id);
    if (r->fileId != -1) Entry<SDendFn>("SDend")(r->fileId);
  } else if (r->kind == 2) {
    for (int32_t id : r->ids) Entry<IdFn>("GRendaccess")(id);
    if (r->rasterId != -1) Entry<IdFn>("GRend")(r->rasterId);
    if (r->fileId != -1) Entry<HcloseFn>("Hclose")(r->fileId);
  }
  r->ids.clear();
  r->fileId = r->rasterId = -1;
}

// Holds a handle made with fpAlloc and its record until it is handed out.
struct Pending : FpRecordUnwind<HDF4FileInfo_t> {
  explicit Pending(const char* name)
      : FpRecordUnwind(&gFiles, name, HDF4_FORMAT, false, ReleaseDataSets), r(record()) {}
  HDF4FileInfo_t* r;
};

// Existing files are opened for reading only; any other access raises error 43. Writing needs a
// handle that comes from Create.
void CheckAccess(const char* access) {
  if (!IMPSameName(access, "r")) IMPErrChar(43, IMP_ERROR, "access", access ? access : "");
}

FILE* OpenContainer(const char* path, const char* access) {
  CheckAccess(access);
  CheckOpenable(path);
  Pending p(path);
  // One counter runs through both loops, so the keys stay unique: two data sets and one image give
  // ChildDataset_0, ChildDataset_1 and ChildDataset_2.
  int n = 0;
  for (const DataSet& d : ListDataSets(path)) {
    if (!d.SizeUsable()) continue;
    // A reference to the record's own list, because SetAuxEntry returns the list to keep and each
    // result must be stored back.
    StringList& c = p.r->children;
    // The reference carries the file name without its folder, so "/data/a.hdf" with data set
    // "temp" becomes "gdb:a.hdf:hdf4:temp". The part after "gdb:" has the form that Open accepts.
    c = SetAuxEntry(c, MkName("ChildDataset_%d_REF", n),
                    MkName("gdb:%s%s%s", BaseName(path).c_str(), kMarker, d.name.c_str()));
    c = SetAuxEntry(
        c, MkName("ChildDataset_%d_Size", n),
        MkName("%d x %d x %d", static_cast<int>(d.XSize()), static_cast<int>(d.YSize()), static_cast<int>(d.ZSize())));
    c = SetAuxEntry(c, MkName("ChildDataset_%d_Name", n), d.name.c_str());
    ++n;
  }
  for (const Image& im : ListImages(path)) {
    StringList& c = p.r->children;
    c = SetAuxEntry(c, MkName("ChildDataset_%d_REF", n),
                    MkName("gdb:%s%s%s", BaseName(path).c_str(), kMarker, im.name.c_str()));
    c = SetAuxEntry(c, MkName("ChildDataset_%d_Size", n),
                    MkName("%d x %d x 1", static_cast<int>(im.x), static_cast<int>(im.y)));
    c = SetAuxEntry(c, MkName("ChildDataset_%d_Name", n), im.name.c_str());
    ++n;
  }
  // With nothing to list there is no container. The handle was not kept, so it goes away with p.
  if (n == 0) return nullptr;
  // A container has no channels, so the 512 x 512 size is nominal. Its kind stays 0, which makes
  // LineIO refuse any transfer.
  if (RawDefine(p.r->handle, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
  return p.Keep();
}

// "name[:(x x y x z)]" or "name:field:(...)": the data set's name and
// the wanted pixel and line sizes (0 when not given).
void SplitDataSetName(const std::string& rest, std::string* name, int* wantX, int* wantY) {
  *wantX = *wantY = 0;
  // "temp:(200 x 100 x 3)" gives the name "temp" and the sizes 200 and 100. "temp:field:(200 x 100
  // x 3)" gives the same result, as text before the second colon that does not open with a bracket
  // is dropped. A data set name that itself holds a colon is cut at it.
  const size_t colon = rest.find(':');
  *name = rest.substr(0, colon);
  if (colon == std::string::npos) return;
  std::string size = rest.substr(colon + 1);
  if (size.empty() || size[0] != '(') {
    const size_t further = size.find(':');
    size = further == std::string::npos ? "" : size.substr(further + 1);
  }
  HDFSizePart(size, wantX, wantY);
}

// Accepts the marker in all lower or all upper case, but not mixed. npos is the largest size_t, so
// the minimum is the first marker found, or npos when there is none; a caller's substr(0, npos)
// then keeps the whole name.
size_t FindMarker(const std::string& name) {
  const size_t lower = name.find(":hdf4:"), upper = name.find(":HDF4:");
  return std::min(lower, upper);
}

// The raw engine must know the size and channel count before its channels can be described. The
// last argument c comes back as the `channel` of HDF4ReadLine and HDF4WriteLine, counted from 1,
// and LineIO turns it into an index.
void DescribeChannels(HDF4FileInfo_t* r, int pixels, int lines, const std::vector<int>& types) {
  FILE* fp = r->handle;
  const int channels = static_cast<int>(types.size());
  if (RawDefine(fp, pixels, lines, channels, 1, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
  for (int c = 1; c <= channels; ++c) FCNSetChanInfo(fp, c, types[c - 1], 1, HDF4ReadLine, HDF4WriteLine, c);
}

// The same-named raster images of the reference size, one channel each;
// their ids stay open with the file and the GR interface.
void OpenImages(HDF4FileInfo_t* r, const char* file, const std::string& wanted, int32_t refX, int32_t refY,
                std::vector<int>* types) {
  // The caller has already set kind to 2, so whatever is opened here can be released by
  // ReleaseDataSets if a later step raises an error.
  r->fileId = Entry<HopenFn>("Hopen")(file, 1, 0);
  if (r->fileId == -1) IMPErrChar(177, IMP_ERROR, "filename", file);
  r->rasterId = Entry<IdFn>("GRstart")(r->fileId);
  if (r->rasterId == -1) IMPErrChar(177, IMP_ERROR, "filename", file);
  int32_t count = 0, attributes = 0;
  Entry<GRfileinfoFn>("GRfileinfo")(r->rasterId, &count, &attributes);
  for (int32_t i = 0; i < count; ++i) {
    Image im;
    int32_t id = -1;
    if (!DescribeImage(r->rasterId, i, &im, true, &id)) continue;
    // DescribeImage was asked to keep the image selected, so one that does not match has to be
    // ended here. The name is compared without regard to case, and the size must equal the
    // reference because the channels share one raster size.
    if (!im.Usable() || strcasecmp(im.name.c_str(), wanted.c_str()) != 0 || im.x != refX || im.y != refY) {
      Entry<IdFn>("GRendaccess")(id);
      continue;
    }
    // From here every parallel vector gets one entry. For images there is one id per channel,
    // which lets ImageLineIO index ids directly instead of going through ChannelId.
    r->ids.push_back(id);
    r->names.push_back(im.name);
    r->rank.push_back(2);
    r->x.push_back(0);
    r->y.push_back(1);
    r->z.push_back(2);
    r->band.push_back(0);
    r->components.push_back(std::max<int32_t>(im.components, 1));
    // Usable has let through just the number types that ChannelType knows, so the final 1 covers
    // types 3 and 21, both 8-bit.
    r->sampleBytes.push_back(im.type == 5 ? 4 : im.type == 22 || im.type == 23 ? 2 : 1);
    types->push_back(ChannelType(im.type));
  }
}

// The file a handle's name refers to: the name up to the data-set marker.
std::string FileOf(FILE* fp) {
  // "a.hdf:hdf4:temp" gives "a.hdf". The library must be given the bare file; a container's name
  // has no marker and comes back whole.
  const std::string name = fp2filename(fp);
  return name.substr(0, FindMarker(name));
}

// A vdata attached for reading; detached when it goes.
struct Vdata {
  int32_t id = -1;
  // Attaching may fail, leaving id at -1. Users test id before calling Has or Read; the destructor
  // makes that test itself.
  Vdata(int32_t file, int32_t ref) : id(Entry<AttachFn>("VSattach")(file, ref, "r")) {}
  Vdata(const Vdata&) = delete;
  Vdata& operator=(const Vdata&) = delete;
  ~Vdata() {
    if (id != -1) Entry<IdFn>("VSdetach")(id);
  }
  bool Has(const char* field) const { return Entry<FieldsFn>("VSfexist")(id, field) != -1; }
  // The field's bytes in the first record, and its number type.
  bool Read(const char* field, std::vector<uint8_t>* bytes, int32_t* type) const {
    const int32_t size = Entry<FieldsFn>("VSsizeof")(id, field);
    if (size <= 0) return false;
    // The buffer is zeroed and never shorter than 48 bytes while the library fills it. It is cut
    // back to the field's real size afterwards, since FloatValue judges by the length whether a
    // value is present.
    bytes->assign(static_cast<size_t>(std::max<int32_t>(size, 48)), 0);
    int32_t index = -1;
    *type = Entry<FindexFn>("VSfindex")(id, field, &index) == -1 ? -1 : Entry<IdPairFn>("VFfieldtype")(id, index);
    // VSsetfields must come before VSread: it decides which field's bytes the record read
    // delivers.
    if (Entry<FieldsFn>("VSsetfields")(id, field) == -1) return false;
    if (Entry<RecordFn>("VSread")(id, bytes->data(), 1, 0) == -1) return false;
    bytes->resize(static_cast<size_t>(size));
    return true;
  }
};

// Reads `field` of the first vdata of the file that has it; false when
// none has it or its record cannot be read.
bool ReadFirstField(int32_t file, const char* field, std::vector<uint8_t>* bytes, int32_t* type) {
  // VSgetid takes -1 for the first vdata and otherwise the previous reference, and returns -1 at
  // the end. The first vdata having the field settles the result: if its record cannot be read,
  // later ones are not tried.
  for (int32_t ref = Entry<IdPairFn>("VSgetid")(file, -1); ref != -1; ref = Entry<IdPairFn>("VSgetid")(file, ref)) {
    Vdata v(file, ref);
    if (v.id == -1 || !v.Has(field)) continue;
    return v.Read(field, bytes, type);
  }
  return false;
}

// Value k of a field of 32-bit (5) or 64-bit (6) floats.
bool FloatValue(const std::vector<uint8_t>& bytes, int32_t type, size_t k, double* value) {
  // The length test keeps a short field from being read past its end: value 2 of 64-bit floats
  // needs 24 bytes. The bytes are copied out because the buffer need not be aligned for the type.
  // On false *value keeps what it held, so callers set a default first.
  if (type == 5 && bytes.size() >= (k + 1) * 4) {
    float f = 0;
    std::memcpy(&f, &bytes[k * 4], 4);
    *value = f;
    return true;
  }
  if (type == 6 && bytes.size() >= (k + 1) * 8) {
    std::memcpy(value, &bytes[k * 8], 8);
    return true;
  }
  return false;
}

// A character field as text, cut at its first zero.
std::string TextValue(const std::vector<uint8_t>& bytes) {
  std::string t(bytes.begin(), bytes.end());
  return t.substr(0, t.find('\0'));
}

// The georeferencing system of the coordinate system fields, "PIXEL"
// when they name none.
std::string ReadCoordSys(int32_t file) {
  std::vector<uint8_t> bytes;
  int32_t type = 0;
  // The code is tried first, then the units. "UTM84_17" has UTM at 0, the text after it is not
  // "80_", and the zone is read from position 6, giving "UTM 17 D0"; "UTM80_5" gives "UTM 5 E8".
  const bool haveCode = ReadFirstField(file, "COORDINATE SYSTEM CODE", &bytes, &type);
  const std::string code = haveCode ? TextValue(bytes) : "";
  size_t utm = code.find("UTM");
  if (utm == std::string::npos) utm = code.find("utm");
  if (haveCode && utm != std::string::npos) {
    const std::string earth = strncasecmp(code.c_str() + utm + 3, "80_", 3) == 0 ? "E8" : "D0";
    // substr throws when its start lies beyond the end, so a code that stops short, such as "UTM",
    // is given zone 0 instead. A zone outside 1 to 60 is not an error; the units below then
    // decide.
    const int zone = utm + 6 <= code.size() ? std::atoi(code.substr(utm + 6, 2).c_str()) : 0;
    if (zone >= 1 && zone <= 60) return MkName("UTM %d %s", zone, earth.c_str());
  }
  // Without a code field the earth model is left blank; with one, anything other than "GRS80"
  // counts as D0. The value is used only together with the units read next.
  const std::string earth = !haveCode ? "" : strcasecmp(code.c_str(), "GRS80") == 0 ? "E8" : "D0";
  if (ReadFirstField(file, "COORDINATE SYSTEM UNITS", &bytes, &type)) {
    const std::string units = TextValue(bytes);
    if (strcasecmp(units.c_str(), "Decimal Degrees") == 0) return "LONG/LAT " + earth;
    if (strcasecmp(units.c_str(), "Meters") == 0) return "METRE " + earth;
  }
  return "PIXEL";
}

// True when the file's first vgroup can be attached. ReadSingleValue takes this as its condition
// for looking at all.
bool HasVgroup(int32_t file) {
  const int32_t ref = Entry<IdPairFn>("Vgetid")(file, -1);
  if (ref == -1) return false;
  const int32_t vg = Entry<AttachFn>("Vattach")(file, ref, "r");
  if (vg == -1) return false;
  char name[kNameSize] = {};
  Entry<NameFn>("Vgetname")(vg, name);
  Entry<IdFn>("Vdetach")(vg);
  return true;
}

// One of the single values other producers store: the field of that name,
// or the vdata of that name (its field of that name, else its first).
bool ReadSingleValue(int32_t file, const char* name, double* value) {
  if (!HasVgroup(file)) return false;
  for (int32_t ref = Entry<IdPairFn>("VSgetid")(file, -1); ref != -1; ref = Entry<IdPairFn>("VSgetid")(file, ref)) {
    Vdata v(file, ref);
    if (v.id == -1) continue;
    std::string field = name;
    // A vdata counts when it has a field of this name, or when its own name merely contains it. In
    // the second case the field to read is still open and is chosen from the list below.
    if (!v.Has(name)) {
      char vname[kNameSize] = {};
      Entry<NameFn>("VSgetname")(v.id, vname);
      if (!std::strstr(vname, name)) continue;
      // Room for the library's most fields (256) of its longest names (128).
      std::vector<char> fields(256 * 129 + 1, '\0');
      Entry<NameFn>("VSgetfields")(v.id, fields.data());
      fields.back() = '\0';
      std::vector<std::string> list;
      // Splits the comma-separated list. For "a,b" the first pass stores "a" and moves past the
      // comma; the second finds no comma, stores "b" and moves onto the terminator, which ends the
      // loop.
      for (const char* at = fields.data(); *at;) {
        const char* comma = std::strchr(at, ',');
        list.emplace_back(at, comma ? comma - at : std::strlen(at));
        at = comma ? comma + 1 : at + list.back().size();
      }
      if (std::find(list.begin(), list.end(), name) == list.end()) field = list.empty() ? "" : list[0];
    }
    std::vector<uint8_t> bytes;
    int32_t type = 0;
    // The first vdata that matches decides. If its value is missing or not a 32-bit or 64-bit
    // float the search ends with false, without trying the next one.
    return !field.empty() && v.Read(field.c_str(), &bytes, &type) && FloatValue(bytes, type, 0, value);
  }
  return false;
}

// The order is shared with WriteProjection: its samples and linesAt arrays list the points in this
// same sequence, and the field names are generated from here. Reordering one without the others
// would store coordinates under the wrong point.
const char* const kPoints[] = {"CENTER", "SOUTHWEST", "NORTHWEST", "NORTHEAST", "SOUTHEAST"};

// The five corner points of the georeferencing vdata, those with all four
// values, and the coordinate system they are given in.
void ReadCorners(HDF4FileInfo_t* r, int32_t file) {
  // Cleared first so that the four vectors stay the same length and describe one reading only.
  r->cornerX.clear(), r->cornerY.clear(), r->cornerMapX.clear(), r->cornerMapY.clear();
  for (const char* point : kPoints) {
    // -9999 marks a value that was not found. A point is kept only when all four were replaced, so
    // that a pixel position is never paired with half a map position.
    double v[4] = {-9999, -9999, -9999, -9999};
    const char* const what[] = {"SAMPLE", "LINE", "EASTING", "NORTHING"};
    for (int k = 0; k < 4; ++k) {
      std::vector<uint8_t> bytes;
      int32_t type = 0;
      double value = 0;
      // Each value has its own field, such as "NORTHWEST EASTING", and the first vdata with that
      // field supplies it.
      if (ReadFirstField(file, MkName("%s %s", point, what[k]), &bytes, &type) && FloatValue(bytes, type, 0, &value))
        v[k] = value;
    }
    if (v[0] == -9999 || v[1] == -9999 || v[2] == -9999 || v[3] == -9999) continue;
    r->cornerX.push_back(v[0]);
    r->cornerY.push_back(v[1]);
    r->cornerMapX.push_back(v[2]);
    r->cornerMapY.push_back(v[3]);
  }
  r->geosys = ReadCoordSys(file);
}

// The vdata interface of a file opened for the georeferencing; ended and
// closed when it goes.
struct VdataFile {
  int32_t id = -1;
  VdataFile(const std::string& file, bool write) {
    // Opens with access 2 for writing and 1 for reading. When that fails id stays -1, and both
    // directions of HDF4ProjectionIO handle it: reading falls back to pixel georeferencing and
    // writing resets the record.
    id = Entry<HopenFn>("Hopen")(file.c_str(), write ? 2 : 1, 0);
    if (id != -1) Entry<IdFn>("Vinitialize")(id);
  }
  VdataFile(const VdataFile&) = delete;
  VdataFile& operator=(const VdataFile&) = delete;
  ~VdataFile() {
    if (id == -1) return;
    // The vdata interface is ended before the file it belongs to is closed. Any Vdata attached
    // through this id must be gone by then, so it has to live in a narrower scope.
    Entry<IdFn>("Vfinish")(id);
    Entry<HcloseFn>("Hclose")(id);
  }
};

// At open: the corner points when the projection is not known, and the
// palette's size.
void ReadGeoreferencing(HDF4FileInfo_t* r) {
  ProjInfo_t scratch;
  InitProjInfo(&scratch, 0);
  // The projection goes into a scratch record just to learn its kind. This call opens and closes
  // the file for itself and traps its own errors, giving 0 on failure, so a bad projection does
  // not stop the open but leads to the corner points.
  const int kind = HDF4ProjectionIO(r->handle, 0, &scratch);
  if (kind == 0 || kind == 5) {
    VdataFile f(FileOf(r->handle), false);
    if (f.id != -1) ReadCorners(r, f.id);
  }
  r->paletteEntries = r->paletteInterlace = 0;
  if (r->kind == 2 && !r->ids.empty()) {
    // The palette is taken from the first image only, whatever the number of channels.
    const int32_t lut = Entry<IdPairFn>("GRgetlutid")(r->ids[0], 0);
    int32_t components = 0, type = 0, interlace = 0, entries = 0;
    if (lut != -1 && Entry<GRgetlutinfoFn>("GRgetlutinfo")(lut, &components, &type, &interlace, &entries) != -1 &&
        entries > 0) {
      // Capped at 256 because the tables handled by ReadPalette and HDF4PctIO have 256 entries of
      // three bytes.
      r->paletteEntries = std::min<int32_t>(entries, 256);
      r->paletteInterlace = interlace;
    }
  } else if (r->kind == 1 && Entry<DFPnpalsFn>("DFPnpals")(FileOf(r->handle).c_str()) > 0) {
    // A palette found through the DFP calls is taken as full, with the interlace left at 0 for
    // triples.
    r->paletteEntries = 256;
  }
}

// Reads the georeferencing of a file into the record.
void ReadProjection(FILE* fp, int32_t file, ProjInfo_t* record) {
  // count collects evidence: one for a named coordinate system, one for a usable transform. Only
  // with both, count 2, is the record built from these fields. With one alone the raw engine's own
  // projection is used instead.
  std::string geosys = file == -1 ? "PIXEL" : ReadCoordSys(file);
  int count = strcasecmp(geosys.c_str(), "PIXEL") != 0 ? 1 : 0;
  double ulX = 0, ulY = 0, width = 1, height = 1;
  std::vector<uint8_t> bytes;
  int32_t type = 0;
  double v[6] = {};
  if (file != -1 && ReadFirstField(file, "IMAGE TO EASTING-NORTHING", &bytes, &type)) {
    bool all = true;
    for (size_t k = 0; k < 6; ++k) all = all && FloatValue(bytes, type, k, &v[k]);
    // The two cross terms must be zero, since the record takes just an origin and a pixel size and
    // has no place for rotation. The remaining values sit where WriteProjection puts them: pixel
    // width, origin x, pixel height, origin y at 0, 2, 4 and 5.
    if (all && std::fabs(v[1]) < 1e-12 && std::fabs(v[3]) < 1e-12) {
      width = v[0], ulX = v[2], height = v[4], ulY = v[5];
      ++count;
    }
  }
  // The single values are a last resort, tried only when neither of the other two was found, and
  // all four are needed. West -180, north 90 and both steps 0.5 give the origin (-180, 90), width
  // 0.5 and height -0.5; the latitude step is negated because lines run southwards.
  if (count == 0 && file != -1) {
    double west = 0, north = 0, lonStep = 0, latStep = 0;
    if (ReadSingleValue(file, "Westernmost Longitude", &west) &&
        ReadSingleValue(file, "Northernmost Latitude", &north) && ReadSingleValue(file, "Longitude Step", &lonStep) &&
        ReadSingleValue(file, "Latitude Step", &latStep)) {
      geosys = "LONG/LAT E005";
      ulX = west, ulY = north, width = lonStep, height = -latStep;
      count = 2;
    }
  }
  if (count == 2)
    Geosys2ProjInfo(record, geosys.c_str(), ulX, ulY, width, height);
  else
    RawProjectionIO(fp, 0, record);
}

// Appends the value in the machine's own byte order, as this record is handed to VSwrite from
// memory. FloatValue reads it back the same way.
void PutFloat(std::vector<uint8_t>* out, float v) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&v);
  out->insert(out->end(), b, b + 4);
}
void PutDouble(std::vector<uint8_t>* out, double v) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&v);
  out->insert(out->end(), b, b + 8);
}
// Writes exactly size bytes, cutting longer text and filling up with zeros: "GEO" in 4 bytes
// becomes G, E, O and a zero. The sizes must equal the field orders defined in WriteProjection, or
// every later field shifts.
void PutText(std::vector<uint8_t>* out, const std::string& text, size_t size) {
  for (size_t k = 0; k < size; ++k) out->push_back(k < text.size() ? static_cast<uint8_t>(text[k]) : 0);
}

void ResetToPixel(ProjInfo_t* record) {
  InitProjInfo(record, 0);
  Geosys2ProjInfo(record, "PIXEL", 0, 0, 1, 1);
}

// Writes the record as a new georeferencing vdata; a record that cannot be
// stored that way is reset to pixel georeferencing.
void WriteProjection(HDF4FileInfo_t* r, int32_t file, ProjInfo_t* record) {
  int pixels = 0, lines = 0, channels = 0;
  RawSizeInfo(r->handle, &pixels, &lines, &channels);
  // Reference -1 with "w" asks for a new vdata. Without a file there is none, which leaves write
  // false and ends in the reset below.
  const int vd = file == -1 ? -1 : Entry<AttachFn>("VSattach")(file, -1, "w");
  char norm[20] = {};
  const int kind = DecodeGeosys(record->geosys, norm);
  int spheroid = 0;
  double major = 0, minor = 0;
  // Only kinds 2 and 3, handled below as UTM and longitude/latitude, can be stored, and only with
  // a known ellipsoid.
  bool write = vd != -1 && (kind == 2 || kind == 3) && GetEllipsoidData(norm, &spheroid, &major, &minor) != 0;
  // An origin of 0, 0 with pixel sizes of plus or minus 1 is just the pixel grid, so it is not
  // stored as a map position. The tolerance is so small that it amounts to an exact test.
  if (write && std::fabs(record->ul_x) < 1e-17 && std::fabs(record->ul_y) < 1e-17 &&
      std::fabs(std::fabs(record->pixel_x) - 1) < 1e-17 && std::fabs(std::fabs(record->pixel_y) - 1) < 1e-17)
    write = false;
  std::vector<uint8_t> packed;
  if (write) {
    const bool grs80 = spheroid == 8;
    std::string type, code, name, units;
    if (kind == 2) {
      type = "MAP", name = "Universal Transverse Mercator", units = "Meters";
      // norm + 3 skips "UTM" to reach the zone, and abs drops its sign. Zone 17 gives "UTM84_17"
      // or "UTM80_17", the layout in which ReadCoordSys looks for the zone at position 6.
      code = MkName("UTM%s_%d", grs80 ? "80" : "84", std::abs(std::atoi(norm + 3)));
    } else {
      type = "GEO", units = "Decimal Degrees";
      code = grs80 ? "GRS80" : "WGS84";
      name = grs80 ? "Geodetic Reference System 1980" : "World Geodetic System 1984";
    }
    // The system in which the corner eastings and northings are stored. GRS80 records keep their
    // own; for the rest the four characters at position 12 of the normalized name are replaced by
    // "D000" and the record is rebuilt from it.
    ProjInfo_t target = *record;
    if (!grs80) {
      std::memcpy(norm + 12, "D000", 4);
      Geosys2ProjInfo(&target, norm, record->ul_x, record->ul_y, record->pixel_x, record->pixel_y);
    }
    ProjInfo_t lonLat;
    InitProjInfo(&lonLat, 0);
    Geosys2ProjInfo(&lonLat, "LONG D0", 0, 0, 1, -1);
    // Centre, then the four corners in the order of kPoints. The far edges use the full pixel and
    // line counts, the outer border and not the last pixel. The centre is an integer division, so
    // 101 pixels give 50.
    const float samples[5] = {static_cast<float>(pixels / 2), 0.0f, 0.0f, static_cast<float>(pixels),
                              static_cast<float>(pixels)};
    const float linesAt[5] = {static_cast<float>(lines / 2), static_cast<float>(lines), 0.0f, 0.0f,
                              static_cast<float>(lines)};
    double lon[5] = {}, lat[5] = {}, east[5] = {}, north[5] = {};
    for (int k = 0; k < 5 && write; ++k) {
      const double mx = samples[k] * record->pixel_x + record->ul_x, my = linesAt[k] * record->pixel_y + record->ul_y;
      // Each point goes in two steps, from the image's system to longitude/latitude and on to the
      // target, because both results are stored. The loop ends at the first failure, and the
      // record is then reset instead of being written in part.
      write = GCTPTransform(record, mx, my, &lonLat, &lon[k], &lat[k]) &&
              GCTPTransform(&lonLat, lon[k], lat[k], &target, &east[k], &north[k]);
    }
    // VSwrite takes the record as one block in the order of the field list, so the sequence here
    // must match the definitions further down: 40 bytes of pixel positions, 80 of longitudes and
    // latitudes, 183 of text, 80 of eastings and northings and 48 for the transform, 431 in all.
    for (int k = 0; k < 5; ++k) PutFloat(&packed, samples[k]), PutFloat(&packed, linesAt[k]);
    for (int k = 0; k < 5; ++k) PutDouble(&packed, lon[k]), PutDouble(&packed, lat[k]);
    PutText(&packed, type, 4);
    PutText(&packed, code, 17);
    PutText(&packed, name, 81);
    PutText(&packed, units, 81);
    for (int k = 0; k < 5; ++k) PutDouble(&packed, east[k]), PutDouble(&packed, north[k]);
    for (double v : {record->pixel_x, 0.0, record->ul_x, 0.0, record->pixel_y, record->ul_y}) PutDouble(&packed, v);
  }
  if (write) {
    // Each entry is a name, a number type and a count: type 5 is a 32-bit float, 6 a 64-bit float
    // and 4 characters. A change to a type or count needs the same change in the packing above.
    std::vector<std::pair<std::string, std::pair<int32_t, int32_t>>> fields;
    const char* const what[] = {"SAMPLE", "LINE"};
    for (const char* p : kPoints)
      for (const char* w : what) fields.push_back({MkName("%s %s", p, w), {5, 1}});
    for (const char* p : kPoints) {
      fields.push_back({MkName("%s WGS84 LONGITUDE", p), {6, 1}});
      fields.push_back({MkName("%s WGS84 LATITUDE", p), {6, 1}});
    }
    fields.push_back({"COORDINATE SYSTEM TYPE", {4, 4}});
    fields.push_back({"COORDINATE SYSTEM CODE", {4, 17}});
    fields.push_back({"COORDINATE SYSTEM NAME", {4, 81}});
    fields.push_back({"COORDINATE SYSTEM UNITS", {4, 81}});
    for (const char* p : kPoints) {
      fields.push_back({MkName("%s EASTING", p), {6, 1}});
      fields.push_back({MkName("%s NORTHING", p), {6, 1}});
    }
    fields.push_back({"IMAGE TO EASTING-NORTHING", {6, 6}});
    std::string list;
    // Defining comes first, then selecting all the fields with one comma-separated list, then the
    // write; the library needs the three in this order.
    for (const auto& f : fields) {
      Entry<FdefineFn>("VSfdefine")(vd, f.first.c_str(), f.second.first, f.second.second);
      list += (list.empty() ? "" : ",") + f.first;
    }
    Entry<FieldsFn>("VSsetfields")(vd, list.c_str());
    Entry<RecordFn>("VSwrite")(vd, packed.data(), 1, 0);
  } else {
    // The caller's record is changed too, so that it shows what the file can give back.
    // HDF4ProjectionIO then returns the kind of the reset record.
    ResetToPixel(record);
  }
  if (vd != -1) Entry<IdFn>("VSdetach")(vd);
}

// The record of a handle of this driver, else error `number`.
HDF4FileInfo_t* Known(FILE* fp, int number, const char* name) {
  // Callers use the result without testing it, so both failures must raise: error 46 for a null or
  // invalid handle, and the caller's own number for a handle that belongs to another driver.
  if (!fp || !IMPHandleValid(fp)) IMPErrChar(46, IMP_ERROR, "fp", "");
  HDF4FileInfo_t* r = Find(fp);
  if (!r) IMPErrChar(number, IMP_ERROR, name, fp2filename(fp));
  return r;
}

// The palette of the file as the library stores it: 3 × entries bytes.
bool ReadPalette(HDF4FileInfo_t* r, std::vector<uint8_t>* stored) {
  // Room for 256 entries is zeroed first, so a shorter palette leaves zeros behind it. The layout
  // is left as stored; HDF4PctIO sorts the bytes by the record's interlace.
  stored->assign(768, 0);
  if (r->kind == 2) {
    if (r->ids.empty()) return false;
    const int32_t lut = Entry<IdPairFn>("GRgetlutid")(r->ids[0], 0);
    return lut != -1 && Entry<GRreadlutFn>("GRreadlut")(lut, stored->data()) != -1;
  }
  return Entry<DFPgetpalFn>("DFPgetpal")(FileOf(r->handle).c_str(), stored->data()) != -1;
}

FILE* OpenDataSet(const std::string& full, const char* access) {
  CheckAccess(access);
  // Open makes sure the marker is present before calling, and the substr below depends on it. The
  // lower-case marker's length serves for the upper-case one too.
  const size_t at = FindMarker(full);
  const std::string file = full.substr(0, at);
  std::string wanted;
  int wantX = 0, wantY = 0;
  SplitDataSetName(full.substr(at + std::strlen(kMarker)), &wanted, &wantX, &wantY);
  const int32_t f = Entry<HopenFn>("Hopen")(file.c_str(), 1, 0);
  if (f == -1) {
    IMPError(19, IMP_WARNING, NLSLookup("@CouldNotOpen_FLN_asHDFfile:Couldn't open '%s'\nas an HDF file.\n"),
             file.c_str());
    IMPErrMsg(19, IMP_ERROR);
  }
  Entry<HcloseFn>("Hclose")(f);

  int32_t refX = 0, refY = 0, kind = 0;
  // First pass: find the reference size, from the first usable data set of that name. With "temp"
  // stored at 200 x 100 and again at 400 x 200, "temp:(400 x 200 x 1)" selects the second, and
  // "temp" alone the first. The second pass further down gathers every data set of that size.
  for (const DataSet& d : ListDataSets(file.c_str()))
    if (d.Usable() && strcasecmp(d.name.c_str(), wanted.c_str()) == 0 &&
        !(wantX > 0 && wantY > 0 && (d.XSize() != wantX || d.YSize() != wantY))) {
      refX = d.XSize(), refY = d.YSize(), kind = 1;
      break;
    }
  // Images are looked at only when no data set matched, so a data set hides an image of the same
  // name. The wanted size plays no part here.
  if (kind == 0)
    for (const Image& im : ListImages(file.c_str()))
      if (im.Usable() && strcasecmp(im.name.c_str(), wanted.c_str()) == 0) {
        refX = im.x, refY = im.y, kind = 2;
        break;
      }
  // The message names what the file does have, built from the same list Open uses, so it can
  // include data sets whose number type is not supported.
  if (kind == 0) {
    std::string fields;
    for (const std::string& n : ListedNames(file.c_str())) fields += (fields.empty() ? "" : ", ") + n;
    IMPError(19, IMP_ERROR,
             NLSLookup("@CouldNotFind_FLD_InTheFolowing_FLD_:Couldn't find field `%s', but the file does have the "
                       "following fields:\n%s\n"),
             wanted.c_str(), fields.c_str());
  }

  Pending p(full.c_str());
  HDF4FileInfo_t* r = p.r;
  // Set before anything is opened, because ReleaseDataSets chooses the closing calls by it if an
  // error ends the open early.
  r->kind = kind;
  std::vector<int> types;
  if (kind == 2) {
    OpenImages(r, file.c_str(), wanted, refX, refY, &types);
  } else {
    r->fileId = Entry<SDstartFn>("SDstart")(file.c_str(), 1);
    if (r->fileId == -1) IMPErrChar(177, IMP_ERROR, "filename", file.c_str());
    int32_t count = 0, attributes = 0;
    Entry<SDfileinfoFn>("SDfileinfo")(r->fileId, &count, &attributes);
    for (int32_t i = 0; i < count; ++i) {
      DataSet d;
      int32_t id = -1;
      if (!Describe(r->fileId, i, &d, true, &id)) continue;
      // Data sets that were kept selected but do not fit are ended here. Ranks above 3 are left
      // out because a channel has only one band index to address with.
      if (!d.Usable() || strcasecmp(d.name.c_str(), wanted.c_str()) != 0 || d.XSize() != refX || d.YSize() != refY ||
          d.rank > 3) {
        Entry<SDendFn>("SDendaccess")(id);
        continue;
      }
      r->ids.push_back(id);
      const int bands = d.rank > 2 ? d.ZSize() : 1;
      // A data set of five bands adds one id but five channels, with bands 0 to 4. Starting each
      // data set at band 0 is what lets ChannelId find its way back to the id.
      for (int b = 0; b < bands; ++b) {
        r->names.push_back(d.name);
        r->rank.push_back(d.rank);
        r->x.push_back(d.x);
        r->y.push_back(d.y);
        r->z.push_back(d.z);
        r->band.push_back(b);
        types.push_back(ChannelType(d.type));
      }
    }
  }
  // The channels are set up first: ReadGeoreferencing goes through HDF4ProjectionIO, which looks
  // the record up by its handle and may fall back on the raw engine's projection.
  DescribeChannels(r, refX, refY, types);
  ReadGeoreferencing(r);
  return p.Keep();
}

FILE* Open(const char* name, const char* access) {
  std::string full = name;
  if (FindMarker(full) == std::string::npos) {
    CheckAccess(access);
    CheckOpenable(name);
    const std::vector<std::string> usable = ListedNames(name);
    // A file with exactly one listed name is opened as that data set, so "a.hdf" holding "temp"
    // becomes "a.hdf:hdf4:temp". No names or several go to OpenContainer, which returns null when
    // there is nothing to list.
    if (usable.size() != 1) return OpenContainer(name, access);
    full = std::string(name) + kMarker + usable[0];
  }
  return OpenDataSet(full, access);
}

// The data set id of a channel: channels of one data set follow each other.
int32_t ChannelId(const HDF4FileInfo_t* r, int channel) {
  // Counts how many data sets begin up to this channel, each beginning at band 0. For three bands
  // followed by a flat data set the bands are 0, 1, 2, 0, so channel 3 gives index 0 and channel 4
  // gives index 1. The channel counts from 1, and -1 means no id.
  int32_t index = -1;
  for (int c = 0; c < channel; ++c)
    if (c == 0 || r->band[c] == 0) ++index;
  return index >= 0 && index < static_cast<int32_t>(r->ids.size()) ? r->ids[index] : -1;
}

void LineFailed(FILE* handle, int line) {
  IMPError(-1, IMP_ERROR, NLSLookup("@HDF4Line_NUM_Of_FLN_Failed:Line %d of %s could not be transferred.\n"), line,
           fp2filename(handle));
}

// A line of a raster image. Images of several components are read whole
// and the first component kept, so the caller's buffer of one sample per
// pixel is never overrun.
int ImageLineIO(HDF4FileInfo_t* r, int c, int line, int pixels, void* buffer, bool write) {
  // Column first, then line, as the raster image calls expect. One full row is moved each time;
  // the null stride further down means no samples are skipped.
  int32_t start[2] = {0, line}, edge[2] = {pixels, 1};
  const int32_t id = r->ids[static_cast<size_t>(c)];
  const int32_t components = r->components[static_cast<size_t>(c)];
  int ok = -1;
  if (write) {
    ok = Entry<GRimageFn>("GRwriteimage")(id, start, nullptr, edge, buffer);
  } else if (components == 1) {
    ok = Entry<GRimageFn>("GRreadimage")(id, start, nullptr, edge, buffer);
  } else {
    const size_t bytes = static_cast<size_t>(r->sampleBytes[static_cast<size_t>(c)]);
    // Sized for complete pixels: 100 pixels of three 8-bit components take 300 bytes. The copy
    // below picks the first component of pixel i at i * components * bytes, so pixel 2 starts at
    // byte 6, and it is skipped when the read failed.
    std::vector<uint8_t> all(static_cast<size_t>(pixels) * components * bytes);
    ok = Entry<GRimageFn>("GRreadimage")(id, start, nullptr, edge, all.data());
    for (int i = 0; ok != -1 && i < pixels; ++i)
      std::memcpy(static_cast<uint8_t*>(buffer) + i * bytes, &all[static_cast<size_t>(i) * components * bytes], bytes);
  }
  if (ok == -1) LineFailed(r->handle, line);
  return 1;
}

int LineIO(FILE* handle, intptr_t channel, int line, int pixels, void* buffer, bool write) {
  HDF4FileInfo_t* r = Find(handle);
  // A container handle is ours but has no lines, so kind 0 is refused just like an unknown handle.
  if (!r || r->kind == 0) IMPErrChar(11, IMP_ERROR, "file", IMPHandleValid(handle) ? fp2filename(handle) : "");
  const int c = static_cast<int>(channel) - 1;
  if (c < 0 || c >= static_cast<int>(r->names.size())) IMPErrInt(21, IMP_ERROR, "channel", c + 1, -1);
  if (r->kind == 2) return ImageLineIO(r, c, line, pixels, buffer, write);
  int32_t start[kMaxRank] = {}, edge[kMaxRank] = {};
  for (int k = 0; k < r->rank[c]; ++k) edge[k] = 1;
  start[r->y[c]] = line;
  edge[r->y[c]] = 1;
  start[r->x[c]] = 0;
  edge[r->x[c]] = pixels;
  if (r->rank[c] > 2) {
    start[r->z[c]] = r->band[c];
    edge[r->z[c]] = 1;
  }
  const int32_t id = ChannelId(r, c + 1);
  const int ok = Entry<SDdataFn>(write ? "SDwritedata" : "SDreaddata")(id, start, nullptr, edge, buffer);
  if (ok == -1) LineFailed(handle, line);
  return 1;
}

FILE* Create(const char* path, int pixels, int lines, int channels, int dataType) {
  if (DKCheck(path)) IMPErrChar(2, IMP_ERROR, "filename", path);
  const int32_t sd = Entry<SDstartFn>("SDstart")(path, 4);
  if (sd == -1)
    IMPError(-1, IMP_ERROR, "%s",
             NLSLookup("@CreationHDFfileFailedReasonUnknown:Creation of HDF file failed.\nreason unknown."));
  // The handle is named with the marker and "Default" so that FileOf can recover the path and the
  // name matches what reopening would use. The SD id goes into the record right after, which makes
  // the record responsible for ending it.
  Pending p(MkName("%s%sDefault", path, kMarker));
  HDF4FileInfo_t* r = p.r;
  r->kind = 1;
  r->fileId = sd;
  r->writable = true;
  fpSETflag(r->handle, FPF_WRITE | FPF_GDB | FPF_SHARE);
  // 8-bit, 16-bit unsigned and 16-bit signed keep their type; any other request is stored as
  // number type 5, 32-bit real. The channel type is then derived from the stored type, so the two
  // cannot differ.
  const int32_t nt = dataType == GDB_CHAN_8U ? 21 : dataType == GDB_CHAN_16U ? 23 : dataType == GDB_CHAN_16S ? 22 : 5;
  const int type = ChannelType(nt);
  std::vector<int> types;
  for (int c = 1; c <= channels; ++c) {
    // Lines come first in the library's order, which is why y is 0 and x is 1 for these channels.
    int32_t sizes[2] = {lines, pixels};
    // One flat data set per channel, all under the same name. OpenDataSet gathers same-named data
    // sets of one size, so reopening "Default" brings every channel back. The "Band" names exist
    // only in this record and are not written to the file.
    const int32_t id = Entry<SDcreateFn>("SDcreate")(sd, "Default", nt, 2, sizes);
    if (id == -1)
      IMPError(-1, IMP_ERROR, "%s",
               NLSLookup("@CreationHDFfileFailedReasonUnknown:Creation of HDF file failed.\nreason unknown."));
    r->ids.push_back(id);
    r->names.push_back(MkName("Band%d", c));
    r->rank.push_back(2);
    r->x.push_back(1);
    r->y.push_back(0);
    r->z.push_back(2);
    r->band.push_back(0);
    types.push_back(type);
  }
  DescribeChannels(r, pixels, lines, types);
  return p.Keep();
}

bool Contains(const std::string& text, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (text.find(w) != std::string::npos) return true;
  return false;
}

}  // namespace

void HDFDimRoles(int rank, const int32_t* sizes, const char* const* names, bool eos, int* xOut, int* yOut, int* zOut) {
  // Roles are settled in stages: defaults, then sizes, then names, then inference from what was
  // found, and last a repair of impossible results. Later stages override earlier ones.
  int x = 1, y = 0, z = 2;
  bool xFound = false, yFound = false, zFound = false, bySize = false;
  if (rank > 2) {
    // The smallest of the first three dimensions is taken as the bands, the earliest one on a tie.
    // Sizes {3, 200, 300} give z 0, y 1, x 2, while {300, 200, 3} give x 0, y 1, z 2. If the
    // middle one is smallest the defaults stay and bySize remains false.
    int smallest = 0;
    for (int k = 1; k < 3; ++k)
      if (sizes[k] < sizes[smallest]) smallest = k;
    if (smallest == 0) {
      x = 2, y = 1, z = 0;
      zFound = bySize = true;
    } else if (smallest == 2) {
      x = 0, y = 1, z = 2;
      zFound = bySize = true;
    }
  }
  for (int k = 0; names && k < rank; ++k) {
    if (!names[k]) continue;
    std::string n = names[k];
    for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // HDF-EOS names its dimensions itself: none is skipped there.
    if (!eos && n.rfind("FAKEDIM", 0) == 0) continue;
    // The tests run in this order and stop at the first hit, so a name fitting several roles is
    // counted as x before y and y before z. When two dimensions fit one role the later one takes
    // it.
    if (Contains(n, {"X", "HORIZ", "PIXEL", "SAMPLE", "COLUMN"})) {
      x = k;
      xFound = true;
    } else if (Contains(n, {"Y", "VERT", "SCAN", "LINE"})) {
      y = k;
      yFound = true;
    } else if (Contains(n, {"Z", "DEPTH", "BAND"})) {
      z = k;
      zFound = true;
    }
  }
  if (rank < 3) {
    // With two dimensions, knowing one role fixes the other.
    if (xFound && !yFound) y = x == 0 ? 1 : 0;
    if (yFound && !xFound) x = y == 0 ? 1 : 0;
  } else {
    // The three positions add up to 3, so the missing one is the remainder: x 2 and y 1 leave z 0.
    if (xFound && yFound && !zFound) z = 3 - x - y;
    if (xFound && zFound && !yFound) y = 3 - x - z;
    if (yFound && zFound && !xFound) x = 3 - y - z;
    // Reached with no usable names and the middle dimension smallest. A single dimension of size
    // 256 is then taken as x, and the role it had passes to the old x, so no two roles collide.
    // Sizes {300, 50, 256} start as x 1, y 0, z 2 and end as x 2, y 0, z 1.
    if (!eos && !xFound && !yFound && !zFound && !bySize) {
      int at = -1, count = 0;
      for (int k = 0; k < 3; ++k)
        if (sizes[k] == 256) at = k, ++count;
      if (count == 1 && at != x) {
        if (y == at)
          y = x;
        else if (z == at)
          z = x;
        x = at;
      }
    }
  }
  // Roles outside the first three dimensions, or two roles on one, would
  // address past the caller's arrays.
  if (x < 0 || y < 0 || x >= rank || y >= rank || x == y) x = 1, y = 0;
  // Runs after x and y have been repaired, since it computes z from them.
  if (rank > 2 && (z < 0 || z >= rank || z == x || z == y)) z = 3 - x - y;
  *xOut = x;
  *yOut = y;
  *zOut = z;
}

void HDF4DimRoles(int rank, const int32_t* sizes, const char* const* names, int* xOut, int* yOut, int* zOut) {
  HDFDimRoles(rank, sizes, names, false, xOut, yOut, zOut);
}

// "(200 x 100 x 3)" turns into " 200 , 100 , 3 " and splits into three pieces; atoi skips the
// blanks. The argument is taken by value because it is rewritten in place.
bool HDFSizePart(std::string size, int* wantX, int* wantY) {
  *wantX = *wantY = 0;
  for (char& c : size) {
    if (c == '(' || c == ')') c = ' ';
    if (c == 'x' || c == 'X') c = ',';
  }
  std::vector<std::string> pieces;
  size_t from = 0;
  for (;;) {
    const size_t comma = size.find(',', from);
    pieces.push_back(size.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  // Exactly three numbers are required, though the third is only counted. Anything else, a
  // two-number size included, leaves both results at 0, which callers take as no size asked for.
  if (pieces.size() != 3) return false;
  *wantX = std::atoi(pieces[0].c_str());
  *wantY = std::atoi(pieces[1].c_str());
  return true;
}

// A probe of a file is judged by its first four bytes, so a shorter header is refused. Any other
// probe is judged by the marker in its name alone, without touching the file.
int HDF4TestOpen(const GDBTestInfo* probe) {
  if (!probe || !probe->path) return 0;
  if (probe->kind == GDB_PROBE_FILE) {
    const uint8_t* h = reinterpret_cast<const uint8_t*>(probe->header);
    return h && probe->headerLength >= 4 && h[0] == 0x0E && h[1] == 0x03 && h[2] == 0x13 && h[3] == 0x01 ? 1 : 0;
  }
  return FindMarker(probe->path) != std::string::npos ? 1 : 0;
}

// The public entries trap errors raised further down and turn them into null, so an error does not
// leave this driver through them.
FILE* HDF4Open(const char* name, const char* access) {
  FILE* fp = nullptr;
  if (!name || !IMPTrapHere([&] { fp = Open(name, access); })) return nullptr;
  return fp;
}

FILE* HDF4OpenContainer(const char* path, const char* access) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenContainer(path, access); })) return nullptr;
  return fp;
}

FILE* HDF4Create(const char* path, int pixels, int lines, int channels, int dataType, const char*) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = Create(path, pixels, lines, channels, dataType); })) return nullptr;
  return fp;
}

int HDF4Close(FILE* handle) {
  return IMPTrapHere([&] {
    HDF4FileInfo_t* r = Find(handle);
    if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
    // Unlinked first, so that Find no longer returns a record that is being taken down.
    UnlinkRecord(&gFiles, r);
    // The steps are run one by one so that a failure in the first does not keep the library ids
    // open. The failure is raised again only after the record and the handle are freed, so a close
    // that returns -1 has still released them.
    IMPFirstFailure steps;
    steps.Run([&] {
      if (RawPromote(handle)) RawClose(handle);
    });
    steps.Run([&] { ReleaseDataSets(r); });
    delete r;
    fpDealloc(handle);
    steps.Raise();
  })
             ? 0
             : -1;
}

// Only kind 2 is answered. Each string can be put behind the file's path to open that data set.
// The list is kept outside the trap, so an error part way returns the names gathered up to then.
StringList HDF4ListNames(const char* path, int kind) {
  StringList names = nullptr;
  if (kind != 2 || !path) return nullptr;
  IMPTrapHere([&] {
    CheckOpenable(path);
    for (const DataSet& d : ListDataSets(path)) {
      if (!d.SizeUsable()) continue;
      names = AddStringToList(
          names, d.rank == 2 ? MkName(":hdf4:%s:(%d x %d) ", d.name.c_str(), static_cast<int>(d.XSize()),
                                      static_cast<int>(d.YSize()))
                             : MkName(":hdf4:%s:(%d x %d x %d) ", d.name.c_str(), static_cast<int>(d.XSize()),
                                      static_cast<int>(d.YSize()), static_cast<int>(d.ZSize())));
    }
    for (const Image& im : ListImages(path))
      names = AddStringToList(
          names, MkName(":hdf4:%s:(%d x %d)", im.name.c_str(), static_cast<int>(im.x), static_cast<int>(im.y)));
  });
  return names;
}

// Writing is ignored and hands the given list back. Reading returns a copy, as the record destroys
// its own list at close; only containers have entries in it.
StringList HDF4MetaDataIO(FILE* handle, int write, int, int, StringList list) {
  if (write) return list;
  HDF4FileInfo_t* r = Find(handle);
  return r ? DuplicateStringList(r->children) : nullptr;
}

int HDF4ChanDescIO(FILE* handle, int mode, int channel, char* text) {
  HDF4FileInfo_t* r = Find(handle);
  if (r && mode == 0 && text && channel >= 1 && channel <= static_cast<int>(r->names.size())) {
    // Cut to 80 characters, so the caller's buffer needs 81 bytes with the terminator.
    const std::string d = ("Field:" + r->names[channel - 1]).substr(0, 80);
    std::memcpy(text, d.c_str(), d.size() + 1);
    return 1;
  }
  // Writing, a channel out of range and handles of other drivers go to the raw engine, but the
  // result is still 0.
  RawChanDescIO(handle, mode, channel, text);
  return 0;
}

int HDF4ReadLine(FILE* handle, intptr_t channel, int line, int pixels, void* buffer) {
  return LineIO(handle, channel, line, pixels, buffer, false);
}

int HDF4WriteLine(FILE* handle, intptr_t channel, int line, int pixels, void* buffer) {
  return LineIO(handle, channel, line, pixels, buffer, true);
}

void HDF4RegisterDriver() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(HDF4_FORMAT);
    if (!info) return;
    // The raw engine serves sizes and pixel transfers for this format. It gets its data through
    // the line functions that DescribeChannels attached, which is why no separate pixel code is
    // registered.
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->IntChanIO = RawIntChanIO;
    info->RealChanIO = RawRealChanIO;
    info->Hint = RawHint;
    info->GetChanInfo = RawGetChanInfo;
    info->ProjectionIO = HDF4ProjectionIO;
    info->GcpIO = HDF4GcpIO;
    info->PctIO = HDF4PctIO;
    info->SegNext = HDF4SegNext;
    info->Test = HDF4TestOpen;
    info->Open = HDF4Open;
    info->Create = HDF4Create;
    info->Close = HDF4Close;
    info->MetaDataIO = HDF4MetaDataIO;
    info->ChanDescIO = HDF4ChanDescIO;
    info->ListNames = HDF4ListNames;
    std::strcpy(info->ShortName, "HD4");
    info->Description = "NCSA HDF Version 4";
  });
}

int HDF4ProjectionIO(FILE* handle, int direction, ProjInfo_t* projection) {
  int kind = 0;
  IMPTrapHere([&] {
    HDF4FileInfo_t* r = Known(handle, 177, "fp");
    {
      // The inner block closes the file again before the kind is decoded. An access that fails is
      // not an error here: f.id is then -1 and both branches accept that.
      VdataFile f(FileOf(handle), direction != 0);
      if (direction == 0)
        ReadProjection(handle, f.id, projection);
      else
        WriteProjection(r, f.id, projection);
    }
    // Decoded after the transfer, since writing may have reset the record to pixel georeferencing.
    // A trapped error leaves 0.
    kind = DecodeGeosys(projection->geosys, nullptr);
  });
  return kind;
}

int HDF4GcpIO(FILE* handle, int mode, int, int* count, char* rasterGeosys, char* groundGeosys,
              char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel, double* line,
              double* rasterElevation, double* groundX, double* groundY, double* groundElevation) {
  return IMPTrapHere([&] {
    if (!handle || !IMPHandleValid(handle) || !Find(handle))
      IMPErrChar(11, IMP_ERROR, "file", handle && IMPHandleValid(handle) ? fp2filename(handle) : "");
    // Find in the test above has just moved this handle's record to the head, so nothing that
    // promotes another record may come between the two.
    HDF4FileInfo_t* r = gFiles;
    if (mode != 0)
      IMPError(46, IMP_ERROR,
               NLSLookup("@WritingGCPtoHDFfilesNotSupportedViaGDB-GcpIOFunctionOn_FLN_:Writing GCPs to HDF files not "
                         "supported via\nconventional GDB GcpIO() function on file:\n%s.\n"),
               fp2filename(handle));
    const size_t n = r->cornerX.size();
    // Rounds up so that the points, thinned evenly, fit into kMaxGcps: 5 points give step 1, while
    // 600 would give step 3 and 200 points. The minimum of 1 keeps the step valid when there are
    // none.
    const size_t step = std::max<size_t>((n + kMaxGcps - 1) / kMaxGcps, 1);
    int out = 0;
    for (size_t k = 0; k < n && out < kMaxGcps; k += step, ++out) {
      if (ids) ids[out] = out + 1;
      if (pixel) pixel[out] = r->cornerX[k];
      if (line) line[out] = r->cornerY[k];
      if (rasterElevation) rasterElevation[out] = 0;
      if (groundX) groundX[out] = r->cornerMapX[k];
      if (groundY) groundY[out] = r->cornerMapY[k];
      if (groundElevation) groundElevation[out] = 0;
    }
    if (count) *count = out;
    if (rasterGeosys) std::strcpy(rasterGeosys, "PIXEL");
    // Writes at most 16 characters and the terminator, so the caller's buffer needs 17 bytes.
    if (groundGeosys) std::snprintf(groundGeosys, 17, "%s", r->geosys.c_str());
    if (rasterElevationUnit) std::strcpy(rasterElevationUnit, "METER");
    if (groundElevationUnit) std::strcpy(groundElevationUnit, "METER");
  })
             ? 1
             : 0;
}

int HDF4PctIO(FILE* handle, int write, int segment, uint8_t* table768) {
  return IMPTrapHere([&] {
    HDF4FileInfo_t* r = Known(handle, 177, "fp");
    if (write != 0 && write != 1) IMPErrInt(43, IMP_ERROR, "func", write, -1);
    if (write && !r->writable) IMPErrChar(46, IMP_ERROR, "fp", fp2filename(handle));
    if (segment != 1) IMPErrInt(23, IMP_ERROR, "segnum", segment, -1);
    const int32_t entries = r->paletteEntries;
    const bool planes = r->paletteInterlace != 0;
    if (!write) {
      std::vector<uint8_t> stored;
      // A palette that cannot be read is reported, the table left as it was.
      if (!ReadPalette(r, &stored))
        IMPError(-1, IMP_ERROR, NLSLookup("@HDF4PaletteOf_FLN_Unreadable:The palette of %s could not be read.\n"),
                 fp2filename(handle));
      // Cleared only after the palette was read, so entries beyond a short palette come out as
      // zero.
      std::memset(table768, 0, 768);
      // The caller's table is three blocks of 256, one per component. Entry 5 of component 1 goes
      // to position 261; it comes from byte 16 when stored as triples, or from byte entries + 5
      // when stored in blocks.
      for (int32_t e = 0; e < entries; ++e)
        for (int c = 0; c < 3; ++c)
          table768[c * 256 + e] =
              planes ? stored[static_cast<size_t>(c * entries + e)] : stored[static_cast<size_t>(e * 3 + c)];
      return;
    }
    // A file without a palette gets one of 256 triples at the first table holding a nonzero byte.
    // An all-zero table on such a file writes nothing and still counts as success.
    if (r->paletteEntries == 0 && std::any_of(table768, table768 + 768, [](uint8_t b) { return b != 0; })) {
      r->paletteEntries = 256;
      r->paletteInterlace = 0;
    }
    const int32_t n = r->paletteEntries;
    if (n == 0) return;
    // Reverses the arrangement done when reading, using the same interlace, so a table written and
    // read back comes out unchanged.
    std::vector<uint8_t> stored(768, 0);
    for (int32_t e = 0; e < n; ++e)
      for (int c = 0; c < 3; ++c)
        (r->paletteInterlace ? stored[static_cast<size_t>(c * n + e)] : stored[static_cast<size_t>(e * 3 + c)]) =
            table768[c * 256 + e];
    int ok = -1;
    if (r->kind == 2) {
      const int32_t lut = r->ids.empty() ? -1 : Entry<IdPairFn>("GRgetlutid")(r->ids[0], 0);
      if (lut != -1) ok = Entry<GRwritelutFn>("GRwritelut")(lut, 3, 20, 0, 256, stored.data());
    } else {
      ok = Entry<DFPputpalFn>("DFPputpal")(FileOf(handle).c_str(), stored.data(), 0, "a");
    }
    if (ok == -1)
      IMPError(-1, IMP_ERROR, NLSLookup("@HDF4PaletteOf_FLN_Failed:The palette of %s could not be written.\n"),
               fp2filename(handle));
  })
             ? 1
             : 0;
}

int HDF4SegNext(FILE* handle, int layerType, int previous) {
  HDF4FileInfo_t* r = Find(handle);
  // There is at most one segment of each kind, numbered 1, so a search continuing after a segment
  // ends here.
  if (!r || previous > 0) return -1;
  if (layerType == kGcpSegment && !r->cornerX.empty()) return 1;
  // A created file offers its palette segment before anything is in it, so that a caller can find
  // where to write one.
  if (layerType == kPctSegment && (r->writable || r->paletteEntries > 0)) return 1;
  return -1;
}
