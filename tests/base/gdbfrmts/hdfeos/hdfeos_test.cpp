// HDF-EOS files written through the HDF-EOS library by the test: a file of one image opened as its swath, files
// of several as directories with their child entries, which fields count as images, the raster object names,
// the modes refused, and the formats absent where the library is missing.
#include "base/gdbfrmts/hdfeos/hdfeos.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/hdf/hdfbind.h"
#include "base/gdbfrmts/hdf/heg.h"
#include "base/gdbfrmts/hdf/hes.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace hdfeos_test {

namespace {

// Builds HDF-EOS files with chosen swaths and grids and checks how the directory driver presents
// them. EosWriter defines the structures through the library, then the tests open the file through
// EOSOpen or GDBOpen and compare the type of the handle, the child entries or the listed names.
// One image leads straight to the swath driver, several to a directory without channels. The last
// test runs this program a second time with the library hidden, because a process that has already
// loaded it cannot show the formats missing.
const char kLibrary[] = "/usr/lib/x86_64-linux-gnu/libhdfeos.so.0";

// Swaths and grids defined through the library; the fields hold no data,
// which is all the directory asks about.
class EosWriter {
 public:
  // Loading may fail and leave a null handle, so Ready() has to be asked before Swath or Grid,
  // which call through symbols of this library.
  EosWriter() : lib_(dlopen("libhdfeos.so.0", RTLD_NOW | RTLD_GLOBAL)) {}
  bool Ready() const { return lib_ != nullptr; }
  struct Field {
    const char* name;
    const char* dims;
    int32_t type;
  };
  struct Dim {
    const char* name;
    int32_t size;
  };
  void Swath(const std::string& path, const char* name, const std::vector<Dim>& dims,
             const std::vector<Field>& fields) {
    // An existing file is opened with mode 3 and a new one with mode 4, so repeated calls on one
    // path gather several structures in the same file.
    const int32_t f = At<int32_t (*)(const char*, int32_t)>("SWopen")(path.c_str(), Exists(path) ? 3 : 4);
    const int32_t s = At<int32_t (*)(int32_t, const char*)>("SWcreate")(f, name);
    // Dimensions are defined before the fields, because a field refers to them by name in its
    // dimension list.
    for (const Dim& d : dims) At<int32_t (*)(int32_t, const char*, int32_t)>("SWdefdim")(s, d.name, d.size);
    for (const Field& field : fields)
      At<int32_t (*)(int32_t, const char*, const char*, int32_t, int32_t)>("SWdefdatafield")(s, field.name, field.dims,
                                                                                             field.type, 0);
    // The structure is detached before its file is closed; the tests open the file right after
    // this returns.
    At<int32_t (*)(int32_t)>("SWdetach")(s);
    At<int32_t (*)(int32_t)>("SWclose")(f);
  }
  void Grid(const std::string& path, const char* name, int32_t x, int32_t y) {
    const int32_t f = At<int32_t (*)(const char*, int32_t)>("GDopen")(path.c_str(), Exists(path) ? 3 : 4);
    // The upper left and lower right corners, each as x and y. The tests compare the cell counts
    // and not these positions.
    double ul[2] = {0, 100}, lr[2] = {100, 0};
    const int32_t g =
        At<int32_t (*)(int32_t, const char*, int32_t, int32_t, double*, double*)>("GDcreate")(f, name, x, y, ul, lr);
    // The library defines fields of a projected grid only.
    double parameters[16] = {};
    At<int32_t (*)(int32_t, int32_t, int32_t, int32_t, double*)>("GDdefproj")(g, 0, 0, 0, parameters);
    // YDim and XDim need no definition of their own: GDcreate sets them up from the sizes it is
    // given.
    At<int32_t (*)(int32_t, const char*, const char*, int32_t, int32_t)>("GDdeffield")(g, "Band", "YDim,XDim", 21, 0);
    At<int32_t (*)(int32_t)>("GDdetach")(g);
    At<int32_t (*)(int32_t)>("GDclose")(f);
  }

 private:
  template <class F>
  F At(const char* name) {
    return reinterpret_cast<F>(dlsym(lib_, name));
  }
  static bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
  void* lib_;
};

// One set of dimensions serves the swaths of these tests, whether or not their fields use them.
// The slowest dimension comes first in a field's list, so "Track,XTrack" is an image of 100 pixels
// by 120 lines.
const std::vector<EosWriter::Dim> kDims = {{"Track", 120}, {"XTrack", 100}, {"Short", 2}, {"Long", 5000},
                                           {"Small", 50},  {"Side", 200},   {"Cells", 64}};

// Registers the formats and supplies a writer and a scratch directory; without the library the
// tests derived from it skip.
class HdfEosDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!writer_.Ready()) GTEST_SKIP() << "the HDF-EOS library is not installed";
    HDF4Register();
    EOSRegister();
    ASSERT_NE(nullptr, GDBGetFormatInfo(EOS_FORMAT));
  }
  // Reads the child entries in their stored order, so that a comparison covers the numbering as
  // well as the text.
  std::vector<std::string> Entries(FILE* fp) { return TakeList(EOSMetaDataIO(fp, 0, 1, 1, nullptr)); }
  EosWriter writer_;
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(HdfEosDirectory, OneSwathOfOneImageOpensAsThatSwath) {
  const std::string path = dir_.file("one.hdf");
  writer_.Swath(path, "Only", kDims, {{"Radiance", "Track,XTrack", 21}});
  // Both handles are opened before the loop body first runs, so the file is open twice at once.
  // Each must carry the swath format and not the directory's.
  for (FILE* fp : {EOSOpen(path.c_str(), "r"), GDBOpen(path.c_str(), "r")}) {
    ASSERT_NE(nullptr, fp) << IMPErrString();
    EXPECT_EQ(HES_FORMAT, fp2type(fp));
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    EXPECT_EQ(100, pixels);
    EXPECT_EQ(120, lines);
    EXPECT_EQ(1, channels);
    GDBClose(fp);
  }
}

TEST_F(HdfEosDirectory, SeveralChildrenOpenAsADirectoryListingThem) {
  struct Case {
    const char* name;
    std::vector<std::string> entries;
  };
  const std::string two = dir_.file("two.hdf");
  writer_.Swath(two, "A", kDims, {{"Radiance", "Track,XTrack", 21}});
  // Type 22 here against 21 in swath A: both count as images.
  writer_.Swath(two, "B", kDims, {{"Radiance", "Track,XTrack", 22}});
  // Image fields of two sizes in one swath; a third of the first size
  // again is no further child.
  const std::string sizes = dir_.file("sizes.hdf");
  // "Wide" is 50 lines of 200 pixels, listed as 200 x 50. As the second size in its swath it needs
  // the field name in its reference, A:Wide, while the first size is reached by the swath name
  // alone.
  writer_.Swath(sizes, "A", kDims,
                {{"Radiance", "Track,XTrack", 21}, {"Wide", "Small,Side", 23}, {"Again", "Track,XTrack", 21}});
  // A one-dimensional code book is an image, 2 x 5000 is not; and a grid.
  const std::string kinds = dir_.file("kinds.hdf");
  writer_.Swath(kinds, "Thin", kDims, {{"Strip", "Short,Long", 21}});
  // The one-dimensional field of 64 cells appears as 0 x 64 x 1.
  writer_.Swath(kinds, "Cube", kDims, {{"CodeBook", "Cells", 21}});
  writer_.Grid(kinds, "G", 150, 80);
  const Case cases[] = {
      {"two.hdf",
       {"ChildDataset_0_REF: gdb:two.hdf:hes:A", "ChildDataset_0_Size: 100 x 120 x 1", "ChildDataset_0_Name: A",
        "ChildDataset_1_REF: gdb:two.hdf:hes:B", "ChildDataset_1_Size: 100 x 120 x 1", "ChildDataset_1_Name: B"}},
      {"sizes.hdf",
       {"ChildDataset_0_REF: gdb:sizes.hdf:hes:A", "ChildDataset_0_Size: 100 x 120 x 1", "ChildDataset_0_Name: A",
        "ChildDataset_1_REF: gdb:sizes.hdf:hes:A:Wide", "ChildDataset_1_Size: 200 x 50 x 1",
        "ChildDataset_1_Name: A_Wide"}},
      {"kinds.hdf",
       {"ChildDataset_0_REF: gdb:kinds.hdf:hes:Cube", "ChildDataset_0_Size: 0 x 64 x 1", "ChildDataset_0_Name: Cube",
        "ChildDataset_1_REF: gdb:kinds.hdf:heg:G", "ChildDataset_1_Size: 150 x 80 x 1", "ChildDataset_1_Name: G"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FILE* fp = GDBOpen(dir_.file(c.name).c_str(), "r");
    ASSERT_NE(nullptr, fp) << IMPErrString();
    EXPECT_EQ(EOS_FORMAT, fp2type(fp));
    // A directory has no channels of its own; the images are reached through the references.
    EXPECT_EQ(0, GDBChanNum(fp));
    EXPECT_EQ(c.entries, Entries(fp));
    // Writing keeps nothing.
    StringList list = nullptr;
    list = AddStringToList(list, "Other: value");
    // The write hands back the very list it was given, so the list still belongs to the caller,
    // who frees it. Reading the entries again shows that "Other" was not stored.
    EXPECT_EQ(list, EOSMetaDataIO(fp, 1, 1, 1, list));
    DestroyStringList(list);
    EXPECT_EQ(c.entries, Entries(fp));
    GDBClose(fp);
    // After closing, the handle must no longer be known to the file table.
    EXPECT_FALSE(fpValidate(fp));
  }
}

TEST_F(HdfEosDirectory, RasterObjectNamesCarryTheirSizesUnlessACodeBookIsSeen) {
  const std::string plain = dir_.file("plain.hdf");
  writer_.Swath(plain, "A", kDims, {{"Radiance", "Track,XTrack", 21}, {"Floats", "Track,XTrack", 6}});
  writer_.Grid(plain, "G", 150, 80);
  // Grids come before swaths in this listing, whereas the directory entries above put the swath
  // first. "Floats" has the size of "Radiance" and brings no name of its own.
  EXPECT_EQ((std::vector<std::string>{":heg:G:(150 x 80 x 1)", ":hes:A:(100 x 120 x 1)"}),
            TakeList(EOSListNames(plain.c_str(), 2)));
  EXPECT_EQ(nullptr, EOSListNames(plain.c_str(), 1));
  const std::string book = dir_.file("book.hdf");
  writer_.Swath(book, "A", kDims, {{"Radiance", "Track,XTrack", 21}});
  writer_.Swath(book, "Cube", kDims, {{"CodeBook", "Cells", 21}});
  // One code book in the file drops the size from the ordinary swath too: ":hes:A" stands without
  // "(100 x 120 x 1)".
  EXPECT_EQ((std::vector<std::string>{":hes:A", ":hes:Cube"}), TakeList(EOSListNames(book.c_str(), 2)));
}

TEST_F(HdfEosDirectory, TheProbeAndTheOpenRefuseWhatIsNotTheirs) {
  const std::string path = dir_.file("two.hdf");
  writer_.Swath(path, "A", kDims, {{"Radiance", "Track,XTrack", 21}});
  writer_.Swath(path, "B", kDims, {{"Radiance", "Track,XTrack", 21}});
  const std::string bytes = ReadFile(path);
  // The probe is given the first 2048 bytes of a real file. They stay owned by the string, which
  // therefore has to outlive the probe.
  GDBTestInfo probe{GDB_PROBE_FILE, path.c_str(), const_cast<char*>(bytes.data()), 2048, nullptr, 0};
  EXPECT_EQ(1, EOSTestOpen(&probe));
  WriteFile(dir_.file("text.hdf"), std::string(3000, 'x'));
  const std::string text = ReadFile(dir_.file("text.hdf"));
  GDBTestInfo other{GDB_PROBE_FILE, dir_.file("text.hdf").c_str(), const_cast<char*>(text.data()), 2048, nullptr, 0};
  EXPECT_EQ(0, EOSTestOpen(&other));
  // Two swaths make this file a directory, and the probe has just accepted it, so only the mode
  // can be the reason for refusal.
  EXPECT_EQ(nullptr, EOSOpen(path.c_str(), "r+"));
  EXPECT_EQ(43, IMPErrno());
  EXPECT_EQ(nullptr, EOSOpen(dir_.file("text.hdf").c_str(), "r"));
  EXPECT_EQ(177, IMPErrno());
}

// The library hidden from a fresh copy of this program (a private mount
// namespace lays an empty file over it): no format of the three, and the
// warning naming the library once.
TEST(HdfEosWithoutLibrary, NoneOfTheThreeFormatsIsRegistered) {
  // This branch runs in the second process, started below with the variable set. It returns before
  // the launching code, or the program would start itself without end.
  if (getenv("ZYQ_TEST_HDFEOS_HIDDEN")) {
    IMPFatalScope trappable;
    Warnings w;
    EXPECT_EQ(nullptr, EOSRegister());
    // The second registration must give null again without repeating the warning, hence exactly
    // one message for two calls.
    EXPECT_EQ(nullptr, EOSRegister());
    ASSERT_EQ(1u, w.seen.size());
    EXPECT_NE(std::string::npos, w.seen[0].find("Unable to find HDF EOS support shared libraries (LIBHDF_P.DLL)"))
        << w.seen[0];
    for (int format : {int{EOS_FORMAT}, int{HES_FORMAT}, int{HEG_FORMAT}})
      EXPECT_EQ(nullptr, GDBGetFormatInfo(format)) << format;
    return;
  }
  // The mount needs an existing file to cover, so the full path is tested here, while the writer
  // loads the library by its short name.
  if (access(kLibrary, F_OK) != 0) GTEST_SKIP() << "the library is not installed: the hidden case is the plain one";
  char self[4096] = {};
  // readlink does not terminate its result. The zeroed buffer, filled to one byte less than its
  // size, does that.
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) GTEST_SKIP() << "no /proc/self/exe";
  int status = -1;
  const std::string out =
      CommandOutput("ZYQ_TEST_HDFEOS_HIDDEN=1 unshare -m sh -c " +
                        ShellWord(std::string("mount --bind /dev/null ") + kLibrary + " && exec " + ShellWord(self) +
                                  " --gtest_filter=HdfEosWithoutLibrary.NoneOfTheThreeFormatsIsRegistered") +
                        " 2>&1",
                    &status);
  // Without this line in the output the test program never started, which means that unshare or
  // the mount was not permitted here.
  if (out.find("[ RUN      ]") == std::string::npos) GTEST_SKIP() << "no private mount namespace here: " << out;
  EXPECT_EQ(0, status) << out;
  // A skipped test also exits with 0, so the summary has to confirm that one test really passed.
  EXPECT_NE(std::string::npos, out.find("[  PASSED  ] 1 test")) << out;
}

}  // namespace

}  // namespace hdfeos_test
