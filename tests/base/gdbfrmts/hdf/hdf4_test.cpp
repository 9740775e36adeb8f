// HDF4 scientific data sets: files written here through the library's own
// SD functions, opened as containers and data sets, their pixels compared
// with GDAL's reading; dimension roles; created files read by GDAL.
#include "base/gdbfrmts/hdf/hdf4.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/envi/envi.h"
#include "base/gdbfrmts/hdf/hdfbind.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace hdf4_test {

namespace {

// The tests build HDF4 files in a temporary folder with functions looked up in the installed HDF4
// libraries, then open them through GDBOpen or the driver's HDF4 calls. Samples follow fixed
// formulas, so an expected pixel can be worked out by hand; elsewhere GDAL, run in Python, gives
// the reference, and those parts are skipped when it is absent. Data sets come from WriteHdf by
// way of Make, while WriteImages and WriteVdatas add images and tables to a file Make has
// finished. A file has to be closed by its writer before the driver or GDAL opens it, and error
// numbers are read right after the call that failed.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// The library's SD writer, reached as the driver reaches the library.
struct SDWriter {
  typedef int32_t (*Start)(const char*, int32_t);
  typedef int (*End)(int32_t);
  typedef int32_t (*Create)(int32_t, const char*, int32_t, int32_t, int32_t*);
  typedef int32_t (*DimId)(int32_t, int);
  typedef int (*DimName)(int32_t, const char*);
  typedef int (*Write)(int32_t, int32_t*, int32_t*, int32_t*, void*);
  Start start = nullptr;
  End end = nullptr, endAccess = nullptr;
  Create create = nullptr;
  DimId dimId = nullptr;
  DimName dimName = nullptr;
  Write write = nullptr;
  // The base library is loaded first and with global symbols, so that the SD library can resolve
  // against it. If either load fails the pointers stay null. The handles are not closed, which
  // keeps the looked-up functions valid for the rest of the process.
  SDWriter() {
    void* base = dlopen("/usr/lib/libdfalt.so.0", RTLD_NOW | RTLD_GLOBAL);
    void* sd = base ? dlopen("/usr/lib/libmfhdfalt.so.0", RTLD_NOW | RTLD_GLOBAL) : nullptr;
    if (!sd) return;
    start = reinterpret_cast<Start>(dlsym(sd, "SDstart"));
    end = reinterpret_cast<End>(dlsym(sd, "SDend"));
    endAccess = reinterpret_cast<End>(dlsym(sd, "SDendaccess"));
    create = reinterpret_cast<Create>(dlsym(sd, "SDcreate"));
    dimId = reinterpret_cast<DimId>(dlsym(sd, "SDgetdimid"));
    dimName = reinterpret_cast<DimName>(dlsym(sd, "SDsetdimname"));
    write = reinterpret_cast<Write>(dlsym(sd, "SDwritedata"));
  }
  // One missing function is enough to make this false, so WriteHdf can call through the pointers
  // without testing them.
  bool Ready() const { return start && end && endAccess && create && dimId && dimName && write; }
};

struct Set {
  std::string name;
  // Slowest dimension first: {120, 100} is 120 lines of 100 pixels.
  std::vector<int32_t> sizes;
  std::vector<std::string> dims;  // none: the library's own names
  int32_t type = 21;              // 8-bit unsigned
};

// Sample k (in storage order) of a data set holds (k * 7 + seed) % 251.
void WriteHdf(const SDWriter& w, const std::string& path, const std::vector<Set>& sets) {
  // The formula above holds for one-byte types; wider types are filled differently below. The
  // ASSERT macros return from the function, which is why it is void and Make hands back the path.
  const int32_t sd = w.start(path.c_str(), 4);
  ASSERT_NE(sd, -1);
  int seed = 0;
  for (const Set& s : sets) {
    // A copy, because the library's create call takes a pointer to non-const sizes; the same array
    // later serves as the extent of the write.
    std::vector<int32_t> sizes = s.sizes;
    const int32_t id = w.create(sd, s.name.c_str(), s.type, static_cast<int32_t>(sizes.size()), sizes.data());
    ASSERT_NE(id, -1);
    for (size_t k = 0; k < s.dims.size(); ++k) w.dimName(w.dimId(id, static_cast<int>(k)), s.dims[k].c_str());
    int64_t n = 1;
    for (int32_t v : sizes) n *= v;
    // Bytes per sample for the type codes used here: 22 takes two, 24 four, 6 eight, and other
    // codes count as one. A new wider type has to be added here or the buffer will be too short.
    const int bytes = s.type == 22 ? 2 : s.type == 24 ? 4 : s.type == 6 ? 8 : 1;
    std::vector<uint8_t> data(static_cast<size_t>(n * bytes));
    for (int64_t k = 0; k < n; ++k) {
      if (bytes > 2) {
        // For four- and eight-byte samples just the first byte is set and the others stay zero.
        // The test that uses these types checks listing and refusal to open, not pixel values.
        data[k * bytes] = static_cast<uint8_t>(k % 251);
      } else if (bytes == 1) {
        data[k] = static_cast<uint8_t>((k * 7 + seed) % 251);
      } else {
        // Values run from -10000 to 10010, so they fit 16 bits and include negatives. With seed 6,
        // sample 0 is -9994; with seed 9 it is -9991.
        const int16_t v = static_cast<int16_t>((k * 7 + seed) % 20011 - 10000);
        std::memcpy(&data[2 * k], &v, 2);
      }
    }
    std::vector<int32_t> start(sizes.size(), 0);
    // A null stride means adjacent samples, and start zero with the full sizes covers the whole
    // data set in one call.
    ASSERT_NE(w.write(id, start.data(), nullptr, sizes.data(), data.data()), -1);
    // Access to the data set has to end before the file is closed by the end call below.
    w.endAccess(id);
    // The shift makes data sets of equal shape differ, so that channels taken in the wrong order
    // show up in the comparison.
    seed += 3;
  }
  w.end(sd);
}

class Hdf4Driver : public ::testing::Test {
 protected:
  // A skip here keeps the test body from running. The libraries are checked first, then the
  // registration itself, because loading the libraries does not prove that the driver bound its
  // functions. The warning catcher lives just for this function.
  void SetUp() override {
    if (!writer_.Ready()) GTEST_SKIP() << "the HDF4 libraries are not installed";
    Warnings quiet;
    HDF4Register();
    if (!GDBGetFormatInfo(HDF4_FORMAT)) GTEST_SKIP() << "the HDF4 binding failed";
  }
  std::string Make(const std::string& name, const std::vector<Set>& sets) {
    const std::string path = dir_.file(name);
    WriteHdf(writer_, path, sets);
    return path;
  }
  SDWriter writer_;
  TempDir dir_;
  IMPFatalScope trappable_;
};

// Any entry of the HDF4 libraries, for the fixtures written through the
// general raster and vdata interfaces.
template <class F>
F Hdf(const char* name) {
  // Loading a library again returns the same handle, so this can be called for each function
  // needed. The SD library is searched first, then the base one. The answer is null when neither
  // has the name; callers use it unchecked, relying on the fixture's skip.
  void* base = dlopen("/usr/lib/libdfalt.so.0", RTLD_NOW | RTLD_GLOBAL);
  void* sd = dlopen("/usr/lib/libmfhdfalt.so.0", RTLD_NOW | RTLD_GLOBAL);
  void* f = sd ? dlsym(sd, name) : nullptr;
  if (!f && base) f = dlsym(base, name);
  return reinterpret_cast<F>(f);
}
// Shared by the calls that take a single identifier, whether they start an interface, detach an
// object or close the file.
typedef int32_t (*IdFn)(int32_t);
typedef int32_t (*PathFn)(const char*, int, int16_t);

// A general raster image: components, x and y sizes, 8-bit samples
// (k * 5 + seed) % 256 in storage order, and a palette when given.
struct GrImage {
  std::string name;
  // Components of a pixel lie next to each other: 3 components at 150 x 80 make 36000 bytes, the
  // first three belonging to pixel 0.
  int32_t components, x, y;
  std::vector<uint8_t> palette;  // 256 red-green-blue triples
};

void WriteImages(const std::string& path, const std::vector<GrImage>& images) {
  typedef int32_t (*CreateFn)(int32_t, const char*, int32_t, int32_t, int32_t, int32_t*);
  typedef int (*ImageFn)(int32_t, int32_t*, int32_t*, int32_t*, void*);
  typedef int32_t (*LutIdFn)(int32_t, int32_t);
  typedef int (*LutFn)(int32_t, int32_t, int32_t, int32_t, int32_t, void*);
  // The file is opened for writing, not created anew, so data sets already in it remain; the
  // raster image test counts on finding its data set beside the images.
  const int32_t f = Hdf<PathFn>("Hopen")(path.c_str(), 2, 0);
  ASSERT_NE(f, -1);
  const int32_t gr = Hdf<IdFn>("GRstart")(f);
  int seed = 0;
  for (const GrImage& im : images) {
    // Images give x before y, the reverse of the line-first sizes used for data sets.
    int32_t sizes[2] = {im.x, im.y}, start[2] = {0, 0};
    const int32_t ri = Hdf<CreateFn>("GRcreate")(gr, im.name.c_str(), im.components, 21, 0, sizes);
    ASSERT_NE(ri, -1);
    // The conversion of the first factor makes the whole product a size_t calculation.
    std::vector<uint8_t> data(static_cast<size_t>(im.x) * im.y * im.components);
    for (size_t k = 0; k < data.size(); ++k) data[k] = static_cast<uint8_t>((k * 5 + seed) % 256);
    ASSERT_NE(Hdf<ImageFn>("GRwriteimage")(ri, start, nullptr, sizes, data.data()), -1);
    if (!im.palette.empty()) {
      std::vector<uint8_t> lut = im.palette;
      // The palette goes in as 256 entries of three 8-bit components, 768 bytes, so a shorter
      // vector would be read past its end. An image with an empty palette gets none, which the
      // tests use as the case without a palette segment.
      ASSERT_NE(Hdf<LutFn>("GRwritelut")(Hdf<LutIdFn>("GRgetlutid")(ri, 0), 3, 21, 0, 256, lut.data()), -1);
    }
    // Closing runs from the inside out: the image, the raster interface, then the file.
    Hdf<IdFn>("GRendaccess")(ri);
    // The second image therefore starts with 11, 16, 21 instead of 0, 5, 10.
    seed += 11;
  }
  Hdf<IdFn>("GRend")(gr);
  Hdf<IdFn>("Hclose")(f);
}

// One field of a vdata: name, number type (4 text, 5 and 6 floats), order
// and the bytes of its one record.
struct Field {
  std::string name;
  // The order is the number of elements of the type in one record. The byte vector has to be
  // exactly order times the element size, since WriteVdatas joins the vectors without checking.
  int32_t type, order;
  std::vector<uint8_t> bytes;
};
// The value is kept in the machine's own byte order; the library converts it when the record is
// written.
Field F32(const std::string& name, float v) {
  Field f{name, 5, 1, std::vector<uint8_t>(4)};
  std::memcpy(f.bytes.data(), &v, 4);
  return f;
}
Field F64(const std::string& name, double v) {
  Field f{name, 6, 1, std::vector<uint8_t>(8)};
  std::memcpy(f.bytes.data(), &v, 8);
  return f;
}
// Text has a fixed width: "UTM84_17" with order 17 is 8 characters and 9 zero bytes. Longer text
// is cut at the order and then has no closing zero.
Field Text(const std::string& name, const std::string& v, int32_t order) {
  Field f{name, 4, order, std::vector<uint8_t>(static_cast<size_t>(order), 0)};
  std::memcpy(f.bytes.data(), v.data(), std::min<size_t>(v.size(), static_cast<size_t>(order)));
  return f;
}

// Appends vdatas of one record each (named when a name is given) and, when
// asked, a vgroup.
void WriteVdatas(const std::string& path, const std::vector<std::pair<std::string, std::vector<Field>>>& vdatas,
                 bool vgroup) {
  typedef int32_t (*AttachFn)(int32_t, int32_t, const char*);
  typedef int (*DefineFn)(int32_t, const char*, int32_t, int32_t);
  typedef int (*NamesFn)(int32_t, const char*);
  typedef int32_t (*WriteFn)(int32_t, const uint8_t*, int32_t, int32_t);
  const int32_t f = Hdf<PathFn>("Hopen")(path.c_str(), 2, 0);
  ASSERT_NE(f, -1);
  // The vdata interface has to be started before the attach calls and finished before the file is
  // closed.
  Hdf<IdFn>("Vinitialize")(f);
  for (const auto& v : vdatas) {
    // Reference -1 with mode "w" asks for a new vdata instead of an existing one.
    const int32_t vd = Hdf<AttachFn>("VSattach")(f, -1, "w");
    ASSERT_NE(vd, -1);
    if (!v.first.empty()) Hdf<NamesFn>("VSsetname")(vd, v.first.c_str());
    std::string names;
    std::vector<uint8_t> record;
    for (const Field& field : v.second) {
      Hdf<DefineFn>("VSfdefine")(vd, field.name.c_str(), field.type, field.order);
      // The list of names and the record grow in the same loop because the record is laid out in
      // the order of that list. For "other,Latitude Step" it is two floats, 8 bytes, with the
      // second field at offset 4.
      names += (names.empty() ? "" : ",") + field.name;
      record.insert(record.end(), field.bytes.begin(), field.bytes.end());
    }
    // Fields are defined first and then chosen by name; the write below needs both steps done.
    Hdf<NamesFn>("VSsetfields")(vd, names.c_str());
    // The call answers the number of records written, hence the comparison with 1.
    ASSERT_EQ(Hdf<WriteFn>("VSwrite")(vd, record.data(), 1, 0), 1);
    Hdf<IdFn>("VSdetach")(vd);
  }
  if (vgroup) {
    // The group is left empty: none of the vdatas above is put into it.
    const int32_t vg = Hdf<AttachFn>("Vattach")(f, -1, "w");
    Hdf<NamesFn>("Vsetname")(vg, "Geolocation");
    Hdf<IdFn>("Vdetach")(vg);
  }
  Hdf<IdFn>("Vfinish")(f);
  Hdf<IdFn>("Hclose")(f);
}

// The bytes of a field of the first vdata that has it, none when none has.
std::string ReadVdataField(const std::string& path, const char* field) {
  typedef int32_t (*PairFn)(int32_t, int32_t);
  typedef int32_t (*AttachFn)(int32_t, int32_t, const char*);
  typedef int32_t (*FieldsFn)(int32_t, const char*);
  typedef int32_t (*ReadFn)(int32_t, uint8_t*, int32_t, int32_t);
  // A file that cannot be opened gives the same empty answer as a missing field. A field that is
  // found keeps its full width, zero bytes included.
  const int32_t f = Hdf<PathFn>("Hopen")(path.c_str(), 1, 0);
  if (f == -1) return "";
  Hdf<IdFn>("Vinitialize")(f);
  std::string text;
  // Passing -1 asks for the first reference and passing a reference asks for the one after it; -1
  // comes back at the end. A found field makes the text non-empty even when its bytes are zero,
  // which stops the loop.
  for (int32_t ref = Hdf<PairFn>("VSgetid")(f, -1); ref != -1 && text.empty(); ref = Hdf<PairFn>("VSgetid")(f, ref)) {
    const int32_t vd = Hdf<AttachFn>("VSattach")(f, ref, "r");
    if (Hdf<FieldsFn>("VSfexist")(vd, field) != -1) {
      // The spare byte keeps the buffer from being empty and is left off when the text is taken.
      std::vector<uint8_t> buffer(static_cast<size_t>(Hdf<FieldsFn>("VSsizeof")(vd, field)) + 1, 0);
      Hdf<FieldsFn>("VSsetfields")(vd, field);
      Hdf<ReadFn>("VSread")(vd, buffer.data(), 1, 0);
      text.assign(buffer.begin(), buffer.end() - 1);
    }
    Hdf<IdFn>("VSdetach")(vd);
  }
  Hdf<IdFn>("Vfinish")(f);
  Hdf<IdFn>("Hclose")(f);
  return text;
}

// Cuts the padding at the first zero byte; text that fills its field has none and is returned
// whole. A missing field gives an empty string, which the projection test expects when no code is
// stored.
std::string ReadVdataText(const std::string& path, const char* field) {
  const std::string bytes = ReadVdataField(path, field);
  return bytes.substr(0, bytes.find('\0'));
}

// The answer is -1 unless the field is exactly 8 bytes, so a missing field or a 4-byte float is
// not misread as a double.
double ReadVdataDouble(const std::string& path, const char* field) {
  const std::string bytes = ReadVdataField(path, field);
  double v = -1;
  if (bytes.size() == 8) std::memcpy(&v, bytes.data(), 8);
  return v;
}

// The plain path opens as a container of that many metadata entries,
// among them the given ones, and the file lists those names.
void ExpectContainer(const std::string& path, size_t entries,
                     const std::vector<std::pair<const char*, const char*>>& some,
                     const std::vector<std::string>& names) {
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  // The returned list belongs to the caller. The fetched values are compared before it is
  // destroyed.
  StringList list = HDF4MetaDataIO(fp, 0, 1, 1, nullptr);
  // The callers expect three entries for each listed data set or image: 6 for two, 9 for three.
  EXPECT_EQ(ListEntries(list).size(), entries);
  for (const auto& e : some) EXPECT_STREQ(FetchAuxEntry(list, e.first), e.second) << e.first;
  DestroyStringList(list);
  GDBClose(fp);
  // The comparison covers order and spacing as well, so unlisted data sets must be absent from the
  // names.
  EXPECT_EQ(TakeList(HDF4ListNames(path.c_str(), 2)), names);
}

// Starts a Python process and goes by its exit status, so a missing interpreter and a missing
// module both count as no GDAL.
bool HaveGdal() { return std::system("/usr/bin/python3 -c 'from osgeo import gdal' 2>/dev/null") == 0; }

// A plain TEST without the fixture, because the role choice is pure arithmetic on sizes and names
// and runs where the HDF4 libraries are absent.
TEST(Hdf4DimRoles, RolesFromSizesAndNames) {
  struct Case {
    const char* name;
    std::vector<int32_t> sizes;
    std::vector<const char*> names;
    // These are positions in the size list, not sizes. For {5, 400, 300} the expected x is 2 (300
    // pixels), y is 1 (400 lines) and z is 0 (5 bands). With a smallest size of 256 the expected
    // roles are 1, 0, 2, so that dimension is not taken for bands.
    int x, y, z;
  } cases[] = {
      {"plain 2-D", {400, 300}, {nullptr, nullptr}, 1, 0, 2},
      {"lat and lon keep the default", {180, 360}, {"lat", "lon"}, 1, 0, 2},
      {"bands first", {5, 400, 300}, {nullptr, nullptr, nullptr}, 2, 1, 0},
      {"bands last", {400, 300, 5}, {nullptr, nullptr, nullptr}, 0, 1, 2},
      {"names win", {300, 5, 400}, {"Line", "Band", "Sample"}, 2, 0, 1},
      {"fake names skipped", {400, 300}, {"fakeDim0", "fakeDim1"}, 1, 0, 2},
      {"one size of 256", {300, 256, 400}, {nullptr, nullptr, nullptr}, 1, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No role is -1, so an output the function leaves unset is noticed.
    int x = -1, y = -1, z = -1;
    HDF4DimRoles(static_cast<int>(c.sizes.size()), c.sizes.data(), c.names.data(), &x, &y, &z);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    // With two sizes there is no third dimension, and the z given in those rows is not compared.
    if (c.sizes.size() > 2) EXPECT_EQ(z, c.z);
  }
}

TEST_F(Hdf4Driver, ProbeTakesTheSignatureOrADataSetName) {
  const std::string good = Make("good.hdf", {{"a", {100, 100}}});
  // The name of this existing file contains the data set marker, yet it has to be refused for its
  // content. The third probe is the opposite case: no file has that full name, but the part before
  // the marker is an HDF file.
  const std::string fake = dir_.file("x:hdf4:y");
  WriteFile(fake, "not an HDF file at all");
  struct Probe {
    std::string path;
    int accepted;
  } probes[] = {{good, 1}, {fake, 0}, {good + ":hdf4:a", 1}, {dir_.file("none.hdf"), 0}};
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.path);
    GDBTestInfo* probe = GDBTestInfoMarshal(p.path.c_str(), nullptr);
    EXPECT_EQ(HDF4TestOpen(probe), p.accepted);
    GDBTestInfoDestroy(probe);
  }
}

TEST_F(Hdf4Driver, PlainPathsOpenContainersOrTheOneDataSet) {
  // The 9 x 2000 set is expected to be left out of the container, as is the 99 x 101 one further
  // down, while sets with a side of exactly 100 are kept.
  const std::string two = Make("two.hdf", {{"first", {512, 512}}, {"second", {200, 300}}, {"thin", {9, 2000}}});
  FILE* fp = GDBOpen(two.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  // Starting channels at -1 shows that the 0 expected of a container was really stored by the
  // call.
  int pixels = 0, lines = 0, channels = -1;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 512);
  EXPECT_EQ(lines, 512);
  // A container reports the size of its first data set but no channels of its own. In the entries
  // below, sizes {200, 300} turn into 300 x 200, pixels before lines.
  EXPECT_EQ(channels, 0);
  GDBClose(fp);
  ExpectContainer(two, 6,
                  {{"ChildDataset_0_REF", "gdb:two.hdf:hdf4:first"},
                   {"ChildDataset_1_Size", "300 x 200 x 1"},
                   {"ChildDataset_1_Name", "second"}},
                  {":hdf4:first:(512 x 512) ", ":hdf4:second:(300 x 200) "});

  // With one usable data set left, the plain path opens that set directly, with a channel, instead
  // of a container.
  const std::string one = Make("one.hdf", {{"only", {120, 100}}, {"thin", {9, 2000}}});
  fp = GDBOpen(one.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 100);
  EXPECT_EQ(lines, 120);
  EXPECT_EQ(channels, 1);
  char text[100] = {};
  EXPECT_EQ(HDF4ChanDescIO(fp, 0, 1, text), 1);
  EXPECT_STREQ(text, "Field:only");
  GDBClose(fp);

  // Neither set is large enough, so there is nothing to open and the driver answers null.
  const std::string none = Make("none.hdf", {{"thin", {9, 2000}}, {"small", {99, 101}}});
  EXPECT_EQ(HDF4Open(none.c_str(), "r"), nullptr);
  EXPECT_EQ(HDF4Open((one + ":hdf4:absent").c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 19);
  EXPECT_NE(ErrText().find("Couldn't find field `absent', but the file does have the following fields:\nonly"),
            std::string::npos)
      << ErrText();
  // Update mode is refused with its own number, 43, even though the same file opens for reading.
  EXPECT_EQ(HDF4Open(one.c_str(), "r+"), nullptr);
  EXPECT_EQ(IMPErrno(), 43);
}

TEST_F(Hdf4Driver, ThreeDimensionalAndSameNamedDataSetsReadAsGdalReadsThem) {
  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  // The two "pair" sets of equal shape are expected as two channels of one file. The third, 50 x
  // 300, shares the name but not the shape and must not become a channel.
  const std::string path = Make("cube.hdf", {{"first", {5, 400, 300}},
                                             {"last", {400, 300, 5}},
                                             {"pair", {100, 120}, {}, 22},
                                             {"pair", {100, 120}, {}, 22},
                                             {"pair", {50, 300}, {}, 22}});
  struct Case {
    const char* name;
    // GDAL counts the sets in file order from 0, so the equal pairs are 2 and 3.
    int index;  // of the data set for GDAL
    int pixels, lines, channels;
  } cases[] = {{"first", 0, 300, 400, 5}, {"last", 1, 400, 300, 5}, {"pair", 2, 120, 100, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FILE* fp = GDBOpen((path + ":hdf4:" + c.name).c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    EXPECT_EQ(pixels, c.pixels);
    EXPECT_EQ(lines, c.lines);
    ASSERT_EQ(channels, c.channels);
    std::string got;
    for (int b = 1; b <= channels; ++b) {
      std::vector<int32_t> v(static_cast<size_t>(pixels) * lines);
      // 32-bit samples hold both the 8-bit and the signed 16-bit data sets without loss. One
      // channel is read at a time, in the order in which the script prints its bands.
      GDBIntChanIO(fp, 0, 0, 0, pixels, lines, v.data(), pixels, lines, 1, &b);
      for (int32_t s : v) got += std::to_string(s) + " ";
      got += "\n";
    }
    GDBClose(fp);
    // The two "pair" data sets are two of GDAL's sub-data sets.
    std::string script = "for i in (" + std::to_string(c.index) + (c.channels == 2 ? ", 3" : "") +
                         ",):\n"
                         "  d = gdal.Open('HDF4_SDS:UNKNOWN:\"" +
                         path +
                         "\":%d' % i)\n"
                         "  for b in range(1, d.RasterCount + 1):\n"
                         "    a = d.GetRasterBand(b).ReadAsArray()\n"
                         "    a = a.T if " +
                         std::string(std::string(c.name) == "last" ? "True" : "False") +
                         " else a\n"
                         "    sys.stdout.write(' '.join(str(int(v)) for v in a.flatten()) + ' \\n')\n";
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both texts, which hold 600000
    // numbers for the first case.
    EXPECT_TRUE(GdalPython(dir_, script) == got) << "the pixels differ from GDAL's";
  }
}

TEST_F(Hdf4Driver, FilesThatGdalWritesReadAsGdalReadsThem) {
  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  const std::string path = dir_.file("gdal.hdf"), raw = path + ".raw";
  // The copy is not kept in a variable, so Python releases it at once and the file is complete
  // before the script opens it again to dump the pixels.
  const std::string out =
      GdalPython(dir_,
                 "import numpy as np\n"
                 "d = gdal.GetDriverByName('MEM').Create('', 128, 96, 1)\n"
                 "y, x = np.mgrid[0:96, 0:128]\n"
                 "d.GetRasterBand(1).WriteArray((x * 3 + y * 5 + 70) % 256)\n"
                 "gdal.GetDriverByName('HDF4Image').CreateCopy('" +
                     path +
                     "', d, options=['RANK=2'])\n"
                     "n = gdal.Open('" +
                     path + "')\nopen('" + raw + "', 'wb').write(n.GetRasterBand(1).ReadRaster())\n");
  // The script prints nothing when it works, so any text stops the test before the driver is
  // tried.
  ASSERT_EQ(out, "");
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 128);
  EXPECT_EQ(lines, 96);
  ASSERT_EQ(channels, 1);
  std::string got;
  for (int b = 1; b <= 1; ++b) {
    std::vector<uint8_t> v(128 * 96);
    GDBByteChanIO(fp, 0, 0, 0, 128, 96, v.data(), 128, 96, 1, &b);
    got.append(v.begin(), v.end());
  }
  EXPECT_TRUE(got == ReadFile(raw)) << "the pixels differ from GDAL's";
  GDBClose(fp);
}

TEST_F(Hdf4Driver, CreatedFilesHoldOneDefaultDataSetPerChannel) {
  const std::string path = dir_.file("made.hdf");
  FILE* fp = GDBCreate(HDF4_FORMAT, path.c_str(), 120, 100, 3, 1, "");
  ASSERT_NE(fp, nullptr) << ErrText();
  std::vector<uint8_t> line(120);
  for (int b = 1; b <= 3; ++b)
    for (int j = 0; j < 100; ++j) {
      // The sum reaches 119 + 198 + 150 = 467 and wraps to 8 bits, here 211. The channel term
      // makes swapped channels visible.
      for (int i = 0; i < 120; ++i) line[i] = static_cast<uint8_t>(i + j * 2 + b * 50);
      GDBByteChanIO(fp, 1, 0, j, 120, 1, line.data(), 120, 1, 1, &b);
    }
  char text[100] = {};
  HDF4ChanDescIO(fp, 0, 3, text);
  // While the created file is open its channels are called Band1 onwards; the stored data sets are
  // found under the name Default, as the reopening below shows.
  EXPECT_STREQ(text, "Field:Band3");
  GDBClose(fp);
  fp = GDBOpen((path + ":hdf4:Default").c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  uint8_t v = 0;
  const int three = 3;
  GDBByteChanIO(fp, 0, 7, 4, 1, 1, &v, 1, 1, 1, &three);
  EXPECT_EQ(v, 7 + 8 + 150);
  GDBClose(fp);
  // Creating over an existing file is refused with 2. The GDAL part below still finds the 120 x
  // 100 data, so the refusal has to leave the file as it was.
  EXPECT_EQ(HDF4Create(path.c_str(), 30, 20, 1, 1, ""), nullptr);
  EXPECT_EQ(IMPErrno(), 2);
  // The checks above have already run at this point; without GDAL just the rest is left out.
  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  const std::string out = GdalPython(dir_, "d = gdal.Open('" + path +
                                               "')\n"
                                               "s = d.GetSubDatasets()\n"
                                               "print(len(s), ' '.join(x[1].split()[1] for x in s))\n"
                                               "b = gdal.Open(s[2][0])\n"
                                               "print(b.RasterXSize, b.RasterYSize, int(b.ReadAsArray()[4][7]))\n");
  // The second word of each GDAL description is the data set's name. The array is indexed line
  // first, so [4][7] is the sample checked above.
  EXPECT_EQ(out, "3 Default Default Default\n120 100 " + std::to_string(7 + 8 + 150) + "\n");
}

TEST_F(Hdf4Driver, EnviHeadersOfScientificDataOpenThroughTheDriver) {
  // The fixture registers the HDF4 format alone, and opening the header needs the ENVI one too.
  NVIRegister();
  // The header names no data file, so this one carries the header's name without its extension.
  // Its data set has 20 lines, fewer than the sets dropped from plain paths above, and still has
  // to open.
  Make("scene", {{"scene", {20, 600}}});
  const std::string header = dir_.file("scene.hdr");
  WriteFile(header,
            "ENVI\nsamples = 600\nlines = 20\nbands = 1\nheader offset = 0\nfile type = HDF Scientific Data\n"
            "data type = 1\ninterleave = bsq\nbyte order = 0\n");
  FILE* fp = GDBOpen(header.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 600);
  EXPECT_EQ(lines, 20);
  uint8_t v = 0;
  const int one = 1;
  GDBByteChanIO(fp, 0, 5, 1, 1, 1, &v, 1, 1, 1, &one);
  EXPECT_EQ(v, (605 * 7) % 251);
  GDBClose(fp);
}

TEST_F(Hdf4Driver, RasterImagesOpenWithTheirPaletteAsGdalReadsThem) {
  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  std::vector<uint8_t> palette(768);
  // Three different ramps, so that swapped colours are noticed: red rises, green falls and blue
  // wraps. Entry 100 is 100, 155, 44.
  for (int e = 0; e < 256; ++e) {
    palette[e * 3] = static_cast<uint8_t>(e);
    palette[e * 3 + 1] = static_cast<uint8_t>(255 - e);
    palette[e * 3 + 2] = static_cast<uint8_t>(e * 3);
  }
  const std::string path = Make("gr.hdf", {{"sds", {100, 100}}});
  WriteImages(path, {{"pic", 1, 200, 120, palette}, {"rgb", 3, 150, 80, {}}});
  // The data set comes first and the images follow in the order written. Unlike data sets, images
  // are listed without a trailing space.
  ExpectContainer(path, 9,
                  {{"ChildDataset_1_REF", "gdb:gr.hdf:hdf4:pic"},
                   {"ChildDataset_1_Size", "200 x 120 x 1"},
                   {"ChildDataset_2_Name", "rgb"}},
                  {":hdf4:sds:(100 x 100) ", ":hdf4:pic:(200 x 120)", ":hdf4:rgb:(150 x 80)"});
  FILE* fp = nullptr;

  struct Case {
    const char* name;
    // GDAL numbers the raster images by themselves, so "pic" is 0 here although it is the second
    // entry of the container.
    int index, pixels, lines;
    bool palette;
  } cases[] = {{"pic", 0, 200, 120, true}, {"rgb", 1, 150, 80, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fp = GDBOpen((path + ":hdf4:" + c.name).c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    EXPECT_EQ(pixels, c.pixels);
    EXPECT_EQ(lines, c.lines);
    // The three-component image also opens with one channel, which is compared with GDAL's first
    // band.
    ASSERT_EQ(channels, 1);
    std::vector<uint8_t> v(static_cast<size_t>(pixels) * lines);
    const int one = 1;
    GDBByteChanIO(fp, 0, 0, 0, pixels, lines, v.data(), pixels, lines, 1, &one);
    std::string got(v.begin(), v.end());
    uint8_t table[768] = {};
    // Looks for a segment of type 171 after number 0: the answer is 1 with a palette and -1
    // without.
    EXPECT_EQ(HDF4SegNext(fp, 171, 0), c.palette ? 1 : -1);
    std::string colours;
    if (c.palette) {
      EXPECT_EQ(GDBPctIO(fp, 0, 1, table), 1) << ErrText();
      // The driver's table holds 256 reds, then 256 greens, then 256 blues, whereas the file was
      // given triples. Entry 100 is thus read from 100, 356 and 612 and written as "100,155,44 ".
      for (int e = 0; e < 256; ++e)
        colours += std::to_string(table[e]) + "," + std::to_string(table[256 + e]) + "," +
                   std::to_string(table[512 + e]) + " ";
    }
    GDBClose(fp);
    const std::string raw = dir_.file(std::string(c.name) + ".raw");
    const std::string out =
        GdalPython(dir_, "d = gdal.Open('HDF4_GR:UNKNOWN:\"" + path + "\":" + std::to_string(c.index) +
                             "')\n"
                             "b = d.GetRasterBand(1)\n"
                             "open('" +
                             raw +
                             "', 'wb').write(b.ReadRaster())\n"
                             "t = b.GetColorTable()\n"
                             "if t: print(' '.join('%d,%d,%d' % t.GetColorEntry(e)[:3] for e in "
                             "range(256)) + ' ', end='')\n");
    // The script prints the palette and puts the pixels in a file. Without a colour table it
    // prints nothing, matching the empty string for "rgb".
    EXPECT_EQ(out, colours);
    EXPECT_TRUE(got == ReadFile(raw)) << "the pixels differ from GDAL's";
  }
}

TEST_F(Hdf4Driver, DataSetsOfUnsupportedTypesAreListedButNeverOpened) {
  const std::string path = Make("types.hdf", {{"ints", {100, 100}, {}, 24}, {"reals", {100, 100}, {}, 6}});
  EXPECT_EQ(TakeList(HDF4ListNames(path.c_str(), 2)),
            (std::vector<std::string>{":hdf4:ints:(100 x 100) ", ":hdf4:reals:(100 x 100) "}));
  for (const char* name : {"ints", "reals"}) {
    SCOPED_TRACE(name);
    // The suffix names a data set that the listing above contains, so the null comes from its type
    // and not from an unknown name.
    EXPECT_EQ(HDF4Open((path + ":hdf4:" + name).c_str(), "r"), nullptr);
    EXPECT_EQ(IMPErrno(), 19);
  }
}

TEST_F(Hdf4Driver, ProjectionsWrittenReadBack) {
  struct Case {
    const char* name;
    const char* geosys;
    // Width and height are signed pixel sizes, and the origin alone does not decide whether
    // anything is stored: at 0, 0 a 30 x 30 pixel is kept, while 1 x -1 counts as no
    // georeferencing.
    double ulX, ulY, width, height;
    const char* code;  // "" when nothing is stored
    // Not always the text written: D122 is expected back as E008, and the parts are padded to 16
    // characters.
    const char* readGeosys;
  } cases[] = {
      {"UTM zone 17 on WGS 84", "UTM 17 D000", 500000, 4000000, 30, -30, "UTM84_17", "UTM    17   D000"},
      {"UTM zone 9 on NAD 83 (GRS 1980)", "UTM 9 D122", 400000, 6000000, 25, -25, "UTM80_9", "UTM     9   E008"},
      {"longitude and latitude", "LONG/LAT D000", -80, 45, 0.01, -0.01, "WGS84", "LONG/LAT    D000"},
      {"origin 0 with 30-unit pixels", "UTM 17 D000", 0, 0, 30, 30, "UTM84_17", "UTM    17   D000"},
      {"pixel identity", "UTM 17 D000", 0, 0, 1, -1, "", "PIXEL"},
      {"neither UTM nor longitude", "METRE D000", 1000, 2000, 10, -10, "", "PIXEL"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.file("proj" + std::to_string(n++) + ".hdf");
    FILE* fp = GDBCreate(HDF4_FORMAT, path.c_str(), 120, 100, 1, 1, "");
    ASSERT_NE(fp, nullptr) << ErrText();
    ProjInfo_t p;
    InitProjInfo(&p, 0);
    Geosys2ProjInfo(&p, c.geosys, c.ulX, c.ulY, c.width, c.height);
    // Writing may change the structure passed in. When the system cannot be stored, it comes back
    // as PIXEL with a pixel size of 1 by 1, also where -1 or other sizes were given.
    const int kind = HDF4ProjectionIO(fp, 1, &p);
    if (*c.code == '\0') {
      EXPECT_EQ(kind, 5);
      EXPECT_STREQ(p.geosys, "PIXEL           ");
      EXPECT_EQ(p.pixel_x, 1);
      EXPECT_EQ(p.pixel_y, 1);
    }
    GDBClose(fp);
    // Any side file is removed, so that the values read back have to come from the HDF file
    // itself. Its absence is no error, and the result is ignored.
    std::remove((path + ".aux").c_str());
    EXPECT_EQ(ReadVdataText(path, "COORDINATE SYSTEM CODE"), c.code);
    if (*c.code == '\0') continue;
    // The centre (60, 50) in the system written.
    EXPECT_NEAR(ReadVdataDouble(path, "CENTER EASTING"), c.ulX + 60 * c.width, 1e-3);
    EXPECT_NEAR(ReadVdataDouble(path, "CENTER NORTHING"), c.ulY + 50 * c.height, 1e-3);
    fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    ProjInfo_t back;
    InitProjInfo(&back, 0);
    EXPECT_EQ(HDF4ProjectionIO(fp, 0, &back), DecodeGeosys(c.readGeosys, nullptr));
    EXPECT_STREQ(back.geosys, c.readGeosys);
    EXPECT_NEAR(back.ul_x, c.ulX, 1e-9);
    EXPECT_NEAR(back.ul_y, c.ulY, 1e-9);
    EXPECT_NEAR(back.pixel_x, c.width, 1e-12);
    EXPECT_NEAR(back.pixel_y, c.height, 1e-12);
    // The stored centre must not be offered as a control point segment.
    EXPECT_EQ(HDF4SegNext(fp, 214, 0), -1);
    GDBClose(fp);
  }
  // The georeferencing vdata leaves the file readable by others.
  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  // proj0 is the first case, UTM zone 17. The script handles both ways GDAL may present it, as a
  // list of sub-data sets or directly as one raster.
  const std::string out = GdalPython(dir_, "d = gdal.Open('" + dir_.file("proj0.hdf") +
                                               "')\n"
                                               "s = d.GetSubDatasets()\n"
                                               "d = gdal.Open(s[0][0]) if s else d\n"
                                               "print(d.RasterXSize, d.RasterYSize, d.RasterCount)\n");
  EXPECT_EQ(out, "120 100 1\n");
}

TEST_F(Hdf4Driver, StepsOfOtherProducersReadAsLongitudeAndLatitude) {
  const std::string path = Make("steps.hdf", {{"sst", {180, 360}}});
  // Two values as fields of their own name, one as the first field of a
  // vdata of its name, one as a named field of such a vdata.
  WriteVdatas(path,
              {{"", {F64("Westernmost Longitude", -180), F32("Northernmost Latitude", 90)}},
               {"Longitude Step", {F64("VALUE", 1)}},
               {"Latitude Step", {F32("other", 7), F32("Latitude Step", 0.5f)}}},
              true);
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  ProjInfo_t p;
  InitProjInfo(&p, 0);
  EXPECT_EQ(HDF4ProjectionIO(fp, 0, &p), 3);
  EXPECT_STREQ(p.geosys, "LONG/LAT    E005");
  EXPECT_EQ(p.ul_x, -180);
  EXPECT_EQ(p.ul_y, 90);
  EXPECT_EQ(p.pixel_x, 1);
  EXPECT_EQ(p.pixel_y, -0.5);
  GDBClose(fp);
}

TEST_F(Hdf4Driver, CornerPointsAreControlPointsThatCannotBeWritten) {
  const std::string path = Make("corners.hdf", {{"scene", {100, 120}}});
  std::vector<Field> fields;
  const char* const points[] = {"CENTER", "SOUTHWEST", "NORTHWEST", "NORTHEAST", "SOUTHEAST"};
  for (int k = 0; k < 5; ++k) {
    const std::string p = points[k];
    fields.push_back(F32(p + " SAMPLE", 10.0f * k));
    fields.push_back(F32(p + " LINE", 20.0f * k));
    fields.push_back(F64(p + " EASTING", 500000 + 100.0 * k));
    // The north-east point lacks its northing and is dropped.
    if (k != 3) fields.push_back(F64(p + " NORTHING", 4000000 - 100.0 * k));
  }
  fields.push_back(Text("COORDINATE SYSTEM CODE", "UTM84_17", 17));
  WriteVdatas(path, {{"", fields}}, false);
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  // One segment of type 214 holds the points, and searching on from it finds no other.
  EXPECT_EQ(HDF4SegNext(fp, 214, 0), 1);
  EXPECT_EQ(HDF4SegNext(fp, 214, 1), -1);
  int count = 0, ids[256] = {};
  double x[256], y[256], z[256], gx[256], gy[256], gz[256];
  char rg[20] = {}, gg[20] = {}, ru[20] = {}, gu[20] = {};
  ASSERT_EQ(HDF4GcpIO(fp, 0, 1, &count, rg, gg, ru, gu, ids, x, y, z, gx, gy, gz), 1) << ErrText();
  ASSERT_EQ(count, 4);
  // Positions in the list of points that remain once number 3 is dropped. The identifiers are
  // renumbered without a gap, so SOUTHEAST, k = 4, has identifier 4 and sample 40.
  const int kept[] = {0, 1, 2, 4};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ids[i], i + 1);
    EXPECT_EQ(x[i], 10.0 * kept[i]);
    EXPECT_EQ(y[i], 20.0 * kept[i]);
    EXPECT_EQ(gx[i], 500000 + 100.0 * kept[i]);
    EXPECT_EQ(gy[i], 4000000 - 100.0 * kept[i]);
    EXPECT_EQ(z[i], 0);
    EXPECT_EQ(gz[i], 0);
  }
  EXPECT_STREQ(rg, "PIXEL");
  // Derived from the code UTM84_17 stored with the points.
  EXPECT_STREQ(gg, "UTM 17 D0");
  EXPECT_STREQ(ru, "METER");
  EXPECT_STREQ(gu, "METER");
  // Writing answers 0 and sets 46, with the message checked below.
  EXPECT_EQ(HDF4GcpIO(fp, 1, 1, &count, rg, gg, ru, gu, ids, x, y, z, gx, gy, gz), 0);
  EXPECT_EQ(IMPErrno(), 46);
  EXPECT_NE(ErrText().find("Writing GCPs to HDF files not supported"), std::string::npos) << ErrText();
  GDBClose(fp);
}

TEST_F(Hdf4Driver, PalettesOfCreatedFilesAreWrittenOnlyWhenNotEmpty) {
  uint8_t table[768] = {};
  struct Case {
    const char* name;
    int entry;  // the one non-zero red entry, -1 for none
  } cases[] = {{"all zeros", -1}, {"one entry", 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.file(std::string(c.name) + ".hdf");
    FILE* fp = GDBCreate(HDF4_FORMAT, path.c_str(), 120, 100, 1, 1, "");
    ASSERT_NE(fp, nullptr) << ErrText();
    // A newly created file offers a palette segment before anything is written to it; after
    // reopening, the answer depends on what was stored.
    EXPECT_EQ(HDF4SegNext(fp, 171, 0), 1);
    std::memset(table, 0, sizeof table);
    // Red is at the entry itself and blue 512 further on, 17 and 529 here; green at 273 stays
    // zero.
    if (c.entry >= 0) table[c.entry] = 200, table[512 + c.entry] = 9;
    // An all-zero palette is accepted without an error too, though the reopened file then has no
    // palette segment.
    EXPECT_EQ(HDF4PctIO(fp, 1, 1, table), 1) << ErrText();
    struct Refused {
      int write, segment, number;
    } refused[] = {{2, 1, 43}, {1, 2, 23}};
    // A write flag of 2 and a segment number of 2 are each refused with their own error. They come
    // after the good write, so the readings below also show that they did not disturb it.
    for (const Refused& r : refused) {
      EXPECT_EQ(HDF4PctIO(fp, r.write, r.segment, table), 0);
      EXPECT_EQ(IMPErrno(), r.number);
    }
    GDBClose(fp);
    fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    EXPECT_EQ(HDF4SegNext(fp, 171, 0), c.entry >= 0 ? 1 : -1);
    // The file is now open for reading, and writing a palette fails with 46 whether or not it has
    // one.
    EXPECT_EQ(HDF4PctIO(fp, 1, 1, table), 0);
    EXPECT_EQ(IMPErrno(), 46);
    if (c.entry >= 0) {
      // Filled with ones, so that the zeros expected below must come from the read.
      std::memset(table, 1, sizeof table);
      ASSERT_EQ(HDF4PctIO(fp, 0, 1, table), 1) << ErrText();
      EXPECT_EQ(table[c.entry], 200);
      EXPECT_EQ(table[256 + c.entry], 0);
      EXPECT_EQ(table[512 + c.entry], 9);
      EXPECT_EQ(table[0], 0);
      // A second read gives the same palette.
      std::memset(table, 1, sizeof table);
      ASSERT_EQ(HDF4PctIO(fp, 0, 1, table), 1) << ErrText();
      EXPECT_EQ(table[c.entry], 200);
    }
    GDBClose(fp);
  }
}

}  // namespace

}  // namespace hdf4_test
