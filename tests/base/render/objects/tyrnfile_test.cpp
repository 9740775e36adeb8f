// File objects: the child layers of native and other files, their names,
// renumbering after channel additions and deletions, georeferencing held
// till commit on native files, segment creation and discard, and the
// seams of the data access layer that reach the file object.
#include "base/render/objects/tyrnfile.h"

#include <gtest/gtest.h>
#include <strings.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/omxrst/omxstrings.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnaffine.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "render_testutil.h"
#include "testsupport.h"

namespace tyrnfile_test {

namespace {

// ---- a raster driver whose channel changes call back like the native one ----
//
// Data sets "CHN:<name>" (format 184): channel types, segments by type, a
// projection record and metadata, all in memory. Its ChanAdd inserts the
// new channels at `gInsertAt` (0: at the end) and its ChanDelete removes
// the listed channels; both then hand the channel map to the file object.

enum { kChanFormat = 184 };

// The state of one open data set. Entry i of types belongs to channel i + 1, segments maps a type
// to its segment numbers, and metadata is keyed by type and number. The two counters let tests see
// how often the driver was really called.
struct ChanSet {
  std::vector<int> types;
  std::map<int, std::set<int>> segments;
  ProjInfo_t projection;
  int projectionWrites = 0;
  int deletedLayers = 0;
  std::map<std::pair<int, int>, std::vector<std::string>> metadata;
};

// Looking up a handle with [] creates an empty set if there is none, so callbacks need no check,
// but a handle that ChanOpen did not fill in has no channels.
std::map<FILE*, ChanSet>& Sets() {
  static std::map<FILE*, ChanSet> sets;
  return sets;
}
// A channel number counted from 1. Values outside 1 to the current channel count append instead,
// and SetUp puts it back to 0 so that one test does not steer the next.
int gInsertAt = 0;

// Returns null for paths without the prefix. Each open starts from the same state, which the tests
// count on: four channels of types 1, 1, 4 and 2, and a corner at 1000, 2000 with pixels of 30 by
// -30. A '+' in the mode is what makes the handle writable.
FILE* ChanOpen(const char* path, const char* mode) {
  if (strncasecmp(path, "CHN:", 4) != 0) return nullptr;
  FILE* fp = static_cast<FILE*>(fpAlloc(path, kChanFormat, nullptr));
  if (std::strchr(mode, '+')) fpSETflag(fp, FPF_WRITE);
  ChanSet& set = Sets()[fp];
  set.types = {1, 1, 4, 2};
  InitProjInfo(&set.projection, 0);
  Geosys2ProjInfo(&set.projection, "UTM 11 S E000", 1000, 2000, 30, -30);
  return fp;
}
int ChanTest(const GDBTestInfo* p) { return p->kind == GDB_PROBE_MISSING && strncasecmp(p->path, "CHN:", 4) == 0; }
// The state goes before the handle is released, because a later open may get the same address and
// must not find old data there.
int ChanClose(FILE* fp) {
  Sets().erase(fp);
  return fpDealloc(fp);
}
// The size is fixed at 40 by 30, while the channel count follows types and so changes with each
// addition or deletion.
int ChanSize(FILE* fp, int* pixels, int* lines, int* channels) {
  *pixels = 40;
  *lines = 30;
  *channels = static_cast<int>(Sets()[fp].types.size());
  return 1;
}
// There is no range check: the channel must lie between 1 and the size of types.
int ChanType(FILE* fp, int channel) { return Sets()[fp].types[static_cast<size_t>(channel - 1)]; }
// Steps through the segments of one type in ascending order. With numbers 2 and 5, a previous of 0
// gives 2, then 2 gives 5, and 5 gives -1 for the end.
int ChanSegNext(FILE* fp, int type, int previous) {
  for (int s : Sets()[fp].segments[type])
    if (s > previous) return s;
  return -1;
}
// Numbers are shared by all types: the new one is one above the highest in the whole data set, so
// the first is 1. Type 999 is the refused case and leaves the segments as they were.
int ChanSegCreate(FILE* fp, const char*, const char*, int type) {
  ChanSet& set = Sets()[fp];
  int highest = 0;
  for (auto& [t, numbers] : set.segments)
    for (int s : numbers) highest = std::max(highest, s);
  if (type == 999) return -1;
  set.segments[type].insert(highest + 1);
  return highest + 1;
}
// Since a number belongs to one type at most, erasing it from each type's set removes the right
// segment. The answer is 1 even if the number was not there, and the counter counts calls, not
// removals.
int ChanDeleteLayer(FILE* fp, int segment) {
  ChanSet& set = Sets()[fp];
  set.deletedLayers++;
  for (auto& [t, numbers] : set.segments) numbers.erase(segment);
  return 1;
}
// Mode 0 copies the stored record out; other modes store the caller's record and count a write.
// Both return the code decoded from the record now stored.
int ChanProjection(FILE* fp, int mode, ProjInfo_t* projection) {
  ChanSet& set = Sets()[fp];
  if (mode == 0) {
    *projection = set.projection;
  } else {
    set.projection = *projection;
    set.projectionWrites++;
  }
  return DecodeGeosys(set.projection.geosys, nullptr);
}
StringList ChanMetaData(FILE* fp, int mode, int type, int number, StringList entries) {
  return FakeMetaDataIO(Sets()[fp].metadata[{type, number}], mode, entries);
}
// Builds a map in the new channel order, where an entry is the old channel number or -1 for a new
// channel. With 3 channels, one to add and gInsertAt 2, the map is 1, -1, 2, 3: the old channel 2
// is now 3 and the old 3 is now 4.
int ChanAddSlot(FILE* fp, int dataType, int count, GDBProgressFunc) {
  ChanSet& set = Sets()[fp];
  const int oldCount = static_cast<int>(set.types.size());
  const int at = gInsertAt >= 1 && gInsertAt <= oldCount ? gInsertAt : oldCount + 1;
  std::vector<int> map;
  for (int c = 1; c < at; ++c) map.push_back(c);
  for (int i = 0; i < count; ++i) map.push_back(-1);
  for (int c = at; c <= oldCount; ++c) map.push_back(c);
  // The types change before the file object is called, so if it asks the driver for sizes or types
  // during the remap it gets the new ones, in step with the map.
  set.types.insert(set.types.begin() + (at - 1), static_cast<size_t>(count), dataType);
  GDBTYRNFillChannelsAddedList(fp, map.data(), static_cast<int>(map.size()), oldCount);
  GDBTYRNRemapAndCommitChannelAdditions(fp, map.data(), static_cast<int>(map.size()), oldCount);
  return 1;
}
// Builds a map of the channels that stay, in their new order. Deleting 2 out of 4 gives 1, 3, 4,
// so the old channel 3 becomes 2 and the old 4 becomes 3. A number listed twice or out of range
// does no harm, as the list is just searched.
int ChanDeleteSlot(FILE* fp, int count, const int* channels, GDBProgressFunc) {
  ChanSet& set = Sets()[fp];
  const int oldCount = static_cast<int>(set.types.size());
  std::vector<int> map;
  std::vector<int> types;
  for (int c = 1; c <= oldCount; ++c) {
    bool gone = false;
    for (int i = 0; i < count; ++i) gone = gone || channels[i] == c;
    if (gone) continue;
    map.push_back(c);
    types.push_back(set.types[static_cast<size_t>(c - 1)]);
  }
  set.types = types;
  GDBTYRNRemapAndCommitChannelDeletions(fp, map.data(), static_cast<int>(map.size()), oldCount);
  return 1;
}

// Called from SetUp before each test. If GDBRegister returns null, nothing is filled in and the
// format table stays as it is.
void RegisterChanDriver() {
  if (GDBInfo_s* r = GDBRegister(kChanFormat)) {
    std::snprintf(r->ShortName, sizeof r->ShortName, "%s", "CHN");
    r->Description = "Channel Test Data Set";
    r->Test = ChanTest;
    r->Open = ChanOpen;
    r->Close = ChanClose;
    r->SizeInfo = ChanSize;
    r->ChanType = ChanType;
    r->SegNext = ChanSegNext;
    r->SegCreate = ChanSegCreate;
    r->DeleteLayer = ChanDeleteLayer;
    r->ProjectionIO = ChanProjection;
    r->MetaDataIO = ChanMetaData;
    r->ChanAdd = ChanAddSlot;
    r->ChanDelete = ChanDeleteSlot;
  }
}

// The names of the file object's children.
std::set<std::string> ChildNames(const TYRNFile* file) {
  // A set drops order and duplicates: a count of 1 for a name says that it is present, not that
  // just one child has it.
  std::set<std::string> names;
  for (int i = 0; i < file->GetChildCount(); ++i) names.insert(file->GetChild(i)->GetNameRef());
  return names;
}

// Tests pass addresses of objects that may already be destroyed, so the pointer is handed to the
// registry for lookup and must not be dereferenced here.
bool Alive(const void* object) { return GetTYRNRegistry()->Verify(object, nullptr) != 0; }

// The native driver starts the runtime on its first use, and the start
// forgets the exit functions registered before it (the registry's among
// them); native files are therefore tested in a child process, which
// reports its failures on its error stream.
template <class F>
void InChild(F body) {
  // The body's failures are recorded in the child alone, so the verdict travels as text: the exit
  // code is 0 either way, and the parent matches "native test passed". Standard output is joined
  // to the error stream so that the failure messages show up in the parent's report. _Exit skips
  // the exit functions, hence the two flushes before it. What the body changes, such as opened_,
  // is not seen by the parent.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        body();
        std::fputs(::testing::Test::HasFailure() ? "native test failed\n" : "native test passed\n", stderr);
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "native test passed");
}

class FileTest : public ::testing::Test {
 protected:
  // IMPFatal returns the previous setting, which TearDown puts back. With it at 0 the tests can go
  // on after an error and look at imp_errno and imp_errstring.
  void SetUp() override {
    IDBRegister();
    RegisterChanDriver();
    TYRNInstallDataAccessHooks();
    fatal_ = IMPFatal(0);
    gInsertAt = 0;
  }
  // One close may just lower the reference count, so each handle is closed until it is invalid or
  // its count reaches zero.
  void TearDown() override {
    for (FILE* fp : opened_)
      while (fpValidate(fp) && fpGetRefCount(fp) > 0) {
        // A close that does not lower the count would repeat forever, so the loop gives up on that
        // handle. The handle is validated again first, as the close may have freed it.
        const int before = fpGetRefCount(fp);
        GDBClose(fp);
        if (fpValidate(fp) && fpGetRefCount(fp) == before) break;
      }
    IMPFatal(fatal_);
  }
  // A failed open is reported as a test failure but still returns null, so callers that go on to
  // use the handle should assert on it.
  FILE* Open(const std::string& path, const char* mode = "r+") {
    FILE* fp = GDBOpen(path.c_str(), mode);
    EXPECT_NE(fp, nullptr) << path << ": " << (imp_errstring ? imp_errstring : "");
    if (fp) opened_.push_back(fp);
    return fp;
  }
  // The entry is set to null rather than left, since the address may be given to a later open and
  // TearDown would then close the wrong handle.
  void Close(FILE* fp) {
    GDBClose(fp);
    for (FILE*& f : opened_)
      if (f == fp) f = nullptr;
  }
  // A native file of 8 x 6 pixels with channels of the types 1, 1, 4 and
  // the segments 1 (georeferencing), 2 (vector), 3 (LUT), 4 (PCT) and 5
  // (vector).
  std::string NativeFile() {
    const std::string path = dir_.file("a.zyq");
    // The counts 2, 0, 0, 1 are the channels of types 1 to 4, which gives the types 1, 1, 4.
    FILE* fp = IDBCreate(path.c_str(), 8, 6, 2, 0, 0, 1, "");
    EXPECT_NE(fp, nullptr) << imp_errstring;
    // The first answer is 2 because segment 1 is already the georeferencing. The numbers are
    // checked here because the tests name layers by them, such as SEG_VEC_2.
    EXPECT_EQ(IDBSegCreate(fp, "VEC", "first", 116, 4), 2);
    EXPECT_EQ(IDBSegCreate(fp, "LUT", "table", 170, 0), 3);
    EXPECT_EQ(IDBSegCreate(fp, "PCT", "colours", 171, 0), 4);
    EXPECT_EQ(IDBSegCreate(fp, "VEC", "second", 116, 4), 5);
    IDBClose(fp);
    return path;
  }

  TempDir dir_;
  // Handles for TearDown to close; entries that Close has dealt with are null.
  std::vector<FILE*> opened_;
  int fatal_ = 0;
};

// ---- child layers and names ----

TEST_F(FileTest, NativeFileHasALayerPerChannelAndSegment) {
  InChild([&] {
    const std::string path = NativeFile();
    FILE* fp = Open(path);
    ASSERT_NE(fp, nullptr);
    TYRNFile* file = fp2TYRNFile(fp);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(fp2TYRNFile(fp), file) << "one object per handle";
    // The suffix comes from the default mode "r+"; a file opened with "r" has no suffix.
    EXPECT_STREQ(file->GetNameRef(), (path + "_rw").c_str());
    EXPECT_EQ(file->GetType(), 1);
    EXPECT_EQ(file->GetIndex(), 0);

    const std::set<std::string> names = ChildNames(file);
    for (const char* n : {"LAYER_IMAGE_1", "LAYER_IMAGE_2", "LAYER_IMAGE_3", "SEG_GEO_1", "SEG_VEC_2", "SEG_LUT_3",
                          "SEG_PCT_4", "SEG_VEC_5"})
      EXPECT_EQ(names.count(n), 1u) << n;
    EXPECT_EQ(names.count("LAYER_IMAGE_4"), 0u);
    EXPECT_TRUE(file->GetNamedChild("SEG_VEC_2")->IsA("TYRNVectorLayer"));

    // An index of -1 asks for the first layer of the type, so 116 gives segment 2. The pair 116
    // and 3 has no layer although segment 3 exists, because that segment is a LUT: type and number
    // must both match.
    struct Case {
      int type, index;
      const char* name;  // null: no layer
    } cases[] = {
        {2, -1, "LAYER_IMAGE_1"}, {2, 3, "LAYER_IMAGE_3"}, {2, 4, nullptr},        {116, -1, "SEG_VEC_2"},
        {116, 5, "SEG_VEC_5"},    {116, 3, nullptr},       {170, -1, "SEG_LUT_3"}, {150, 1, "SEG_GEO_1"},
    };
    for (const Case& c : cases) {
      TYRNLayer* layer = file->GetLayerRef(c.type, c.index);
      if (!c.name) {
        EXPECT_EQ(layer, nullptr) << c.type << "/" << c.index;
        EXPECT_EQ(file->CheckLayerRef(c.type, c.index), 0);
        continue;
      }
      ASSERT_NE(layer, nullptr) << c.type << "/" << c.index;
      EXPECT_STREQ(layer->GetNameRef(), c.name);
      EXPECT_EQ(layer->GetType(), c.type);
      // CheckLayerRef is given a real number here, so the rows with -1 use the index of the layer
      // that was found.
      EXPECT_EQ(file->CheckLayerRef(c.type, c.index == -1 ? layer->GetIndex() : c.index), 1);
    }
    // Type 1 is the file itself, and the index is ignored: 7 still gives the file, whose own index
    // is 0.
    EXPECT_EQ(file->GetLayerRef(1, 7), file);

    // The next layer is the next one of the same type: after vector segment 2 comes 5, past the
    // LUT and the PCT between them, and after the last of a type comes null.
    EXPECT_STREQ(file->GetNextLayerRef(file->GetLayerRef(2, 2))->GetNameRef(), "LAYER_IMAGE_3");
    EXPECT_EQ(file->GetNextLayerRef(file->GetLayerRef(2, 3)), nullptr);
    EXPECT_STREQ(file->GetNextLayerRef(file->GetLayerRef(116, 2))->GetNameRef(), "SEG_VEC_5");
    EXPECT_EQ(file->GetNextLayerRef(file->GetLayerRef(116, 5)), nullptr);

    // The array is indexed by channel type, so types 1 to 4 need five entries. The return value is
    // the total, here two of type 1 plus one of type 4.
    int counts[5] = {};
    EXPECT_EQ(file->GetChanNum(counts, 5), 3);
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(counts[4], 1);
    int untouched[5] = {};
    EXPECT_EQ(file->GetChanNum(untouched, 4), 3);
    EXPECT_EQ(untouched[1], 0) << "an array shorter than 5 is left alone";
    EXPECT_EQ(file->GetXSize(), 8);
    EXPECT_EQ(file->GetYSize(), 6);
    EXPECT_EQ(file->IsRealFile(), 1);
    ASSERT_NE(file->GetCapabilities(), nullptr);
    // The pointers are compared, not the contents: the file object hands out the capabilities in
    // the format's own record.
    EXPECT_EQ(file->GetCapabilities(), &GDBGetFormatInfo(3)->Caps);
  });
}

TEST_F(FileTest, NamesFollowTheLastTokenAndTheUpdateMode) {
  struct Case {
    const char* path;
    const char* mode;
    const char* name;
  } cases[] = {
      {"CHN:C:/data/a.img|x", "r+", "x_rw"}, {"CHN:C:/data/a.img|x", "r", "x"}, {"CHN:plain", "r", "CHN:plain"}};
  for (const Case& c : cases) {
    // The first two rows open the same path, so each handle is closed at the end of its turn.
    FILE* fp = Open(c.path, c.mode);
    ASSERT_NE(fp, nullptr);
    TYRNFile* file = fp2TYRNFile(fp);
    EXPECT_STREQ(file->GetNameRef(), c.name) << c.path << " " << c.mode;
    // A file without a georeferencing segment still has the layer of
    // segment 1 that the data access layer reports for it.
    EXPECT_NE(file->GetNamedChild("SEG_GEO_1"), nullptr);
    EXPECT_EQ(file->IsRealFile(), 0);
    Close(fp);
  }
}

TEST_F(FileTest, ClosingDestroysTheFileObjectAndDetachesHeldLayers) {
  FILE* fp = Open("CHN:close");
  ASSERT_NE(fp, nullptr);
  TYRNFile* file = fp2TYRNFile(fp);
  TYRNLayer* held = file->GetLayerRef(2, 2);
  // This reference is what keeps the layer alive through the close; other layers of the file have
  // no such holder.
  held->IncReferenceCount();
  Close(fp);
  EXPECT_FALSE(Alive(file));
  // The handle is closed by now and serves just as a key to look up.
  EXPECT_EQ(TYRNFindFileObject(fp), nullptr);
  ASSERT_TRUE(Alive(held)) << "a held layer outlives its file";
  EXPECT_EQ(held->GetFilePointer(), nullptr);
  EXPECT_EQ(held->GetParent(), nullptr);
  // The test gives back its own reference before it destroys the layer, which no longer has a
  // parent to do so.
  held->DecReferenceCount();
  held->DestroyNow();
}

// ---- renumbering after channel changes ----

class RemapTest : public FileTest {
 protected:
  // Watches the layers that exist at the time of the call. Layers made afterwards are not logged,
  // so fetch or create them first.
  void Watch(TYRNFile* file) {
    for (int i = 0; i < file->GetChildCount(); ++i) log_.Watch(file->GetChild(i));
    log_.Watch(file);
  }
  // The events of one kind, in order.
  std::vector<std::string> Of(int code) const {
    std::vector<std::string> out;
    // Log entries read "name:code". The colon is part of the suffix, so looking for 73 does not
    // match an entry that ends in :773.
    const std::string suffix = ":" + std::to_string(code);
    for (const std::string& e : log_.entries)
      if (e.size() > suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0) out.push_back(e);
    return out;
  }
  rendertest::EventLog log_;
};

TEST_F(RemapTest, DeletingAChannelDropsItsLayerAndRenumbersTheRest) {
  FILE* fp = Open("CHN:del");
  TYRNFile* file = fp2TYRNFile(fp);
  TYRNLayer* second = file->GetLayerRef(2, 2);
  TYRNLayer* third = file->GetLayerRef(2, 3);
  TYRNLayer* fourth = file->GetLayerRef(2, 4);
  Watch(file);
  // The driver answers with the map 1, 3, 4, so the layers of channels 3 and 4 move to 2 and 3.
  const int gone[] = {2};
  EXPECT_EQ(GDBChanDelete(fp, 1, gone, nullptr), 1);
  EXPECT_FALSE(Alive(second));
  EXPECT_EQ(third->GetIndex(), 2);
  EXPECT_EQ(fourth->GetIndex(), 3);
  EXPECT_STREQ(third->GetNameRef(), "LAYER_IMAGE_2");
  EXPECT_STREQ(fourth->GetNameRef(), "LAYER_IMAGE_3");
  // The entries carry the new names, so each layer is renamed before it sends its event.
  EXPECT_EQ(Of(JDataLayerRemappedEvent::Code), (std::vector<std::string>{"LAYER_IMAGE_2:773", "LAYER_IMAGE_3:773"}));
  EXPECT_EQ(log_.Count("LAYER_IMAGE_1:773"), 0) << "an unchanged number sends nothing";
  EXPECT_EQ(log_.Count(std::string(file->GetNameRef()) + ":708"), 1) << "the file's value mapping changed";
  // The same object is found under its new number: layers are renumbered in place, and pointers
  // held by callers stay good.
  EXPECT_EQ(file->GetLayerRef(2, 2), third);
  EXPECT_EQ(file->GetLayerRef(2, 4), nullptr);
}

TEST_F(RemapTest, InsertingAChannelRenumbersFromTheEndAndAddsItsLayer) {
  FILE* fp = Open("CHN:ins");
  TYRNFile* file = fp2TYRNFile(fp);
  gInsertAt = 2;
  const int gone[] = {4};
  // Done before Watch, so the events of this deletion are not in the log. It leaves three
  // channels, and the insertion point has no effect on it.
  ASSERT_EQ(GDBChanDelete(fp, 1, gone, nullptr), 1);  // three channels left
  TYRNLayer* second = file->GetLayerRef(2, 2);
  TYRNLayer* third = file->GetLayerRef(2, 3);
  Watch(file);
  // Static because the callback is a plain function pointer: a lambda that captured a local
  // variable would not convert to it.
  static TYRNLayer* added = nullptr;
  file->AddCallback(
      JDataLayerAddedEvent::Code, [](XOMEvent* e) { added = static_cast<JDataLayerAddedEvent*>(e)->GetLayer(); },
      EvImmediate, nullptr, nullptr);
  EXPECT_EQ(GDBChanAdd(fp, 3, 1, nullptr), 1);
  // The map is 1, -1, 2, 3. The old channel 3 moves to 4 first, which frees the name LAYER_IMAGE_3
  // for the old channel 2; in the other order two layers would share a name for a while.
  EXPECT_EQ(Of(JDataLayerRemappedEvent::Code), (std::vector<std::string>{"LAYER_IMAGE_4:773", "LAYER_IMAGE_3:773"}));
  EXPECT_EQ(third->GetIndex(), 4);
  EXPECT_EQ(second->GetIndex(), 3);
  ASSERT_NE(added, nullptr);
  EXPECT_STREQ(added->GetNameRef(), "LAYER_IMAGE_2");
  EXPECT_EQ(added->GetIndex(), 2);
  EXPECT_EQ(file->GetLayerRef(2, 2), added);
  EXPECT_EQ(Of(JDataLayerAddedEvent::Code).size(), 1u);
  int count = 0;
  const int* list = file->GetNewChannelsAddedFromLastChanAdd(&count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(list[0], 2);
}

TEST_F(RemapTest, LayersAfterAChannelWithoutLayerAreStillRenumbered) {
  FILE* fp = Open("CHN:gap");
  TYRNFile* file = fp2TYRNFile(fp);
  // The image layers go and only those of channels 3 and 4 come back.
  file->HardSync(1);
  // GetNamedChild looks without creating, whereas the GetLayerRef calls below bring a layer back.
  // Asking for channel 1 through GetLayerRef would close the gap this test needs.
  EXPECT_EQ(file->GetNamedChild("LAYER_IMAGE_1"), nullptr);
  TYRNLayer* third = file->GetLayerRef(2, 3);
  TYRNLayer* fourth = file->GetLayerRef(2, 4);
  const int gone[] = {2};
  ASSERT_EQ(GDBChanDelete(fp, 1, gone, nullptr), 1);
  // Channel 1 still has no layer when the map 1, 3, 4 is applied, so the renumbering must skip a
  // missing layer and not stop at it.
  EXPECT_EQ(third->GetIndex(), 2);
  EXPECT_EQ(fourth->GetIndex(), 3);
  EXPECT_STREQ(fourth->GetNameRef(), "LAYER_IMAGE_3");
}

TEST_F(RemapTest, NativeChannelChangesRenumberTheLayers) {
  InChild([&] {
    FILE* fp = Open(NativeFile());
    ASSERT_NE(fp, nullptr);
    TYRNFile* file = fp2TYRNFile(fp);
    TYRNLayer* first = file->GetLayerRef(2, 1);
    TYRNLayer* third = file->GetLayerRef(2, 3);
    Watch(file);
    const int gone[] = {2};
    ASSERT_EQ(GDBChanDelete(fp, 1, gone, nullptr), 1) << imp_errstring;
    EXPECT_EQ(file->GetChanNum(), 2);
    EXPECT_EQ(third->GetIndex(), 2);
    EXPECT_STREQ(third->GetNameRef(), "LAYER_IMAGE_2");
    EXPECT_EQ(Of(JDataLayerRemappedEvent::Code), (std::vector<std::string>{"LAYER_IMAGE_2:773"}));
    // Cleared so that the events counted below come from the addition alone.
    log_.Clear();
    ASSERT_EQ(GDBChanAdd(fp, 1, 1, nullptr), 1) << imp_errstring;
    EXPECT_EQ(file->GetChanNum(), 3);
    EXPECT_EQ(file->GetLayerRef(2, 1), first);
    ASSERT_NE(file->GetNamedChild("LAYER_IMAGE_3"), nullptr);
    int count = 0;
    const int* added = file->GetNewChannelsAddedFromLastChanAdd(&count);
    ASSERT_GE(count, 1);
    // The position of the new channel is taken from the list and not assumed, as the native driver
    // chooses where it goes.
    EXPECT_EQ(file->GetLayerRef(2, added[0])->GetIndex(), added[0]);
    EXPECT_EQ(Of(JDataLayerAddedEvent::Code).size(), 1u);
  });
}

TEST_F(RemapTest, FormatsWithoutChannelSlotsRefuse) {
  FILE* fp = Open("CHN:noslot");
  GDBInfo_s* record = GDBGetFormatInfo(kChanFormat);
  // The format record is shared by the tests of this process, so the slot is put back right after
  // the call, before the checks.
  record->ChanAdd = nullptr;
  EXPECT_EQ(GDBChanAdd(fp, 1, 1, nullptr), 0);
  record->ChanAdd = ChanAddSlot;
  EXPECT_EQ(imp_errno, 338);
  EXPECT_NE(std::string(imp_errstring).find("Unable to add channels to files in the `Channel Test Data Set' format"),
            std::string::npos);
  EXPECT_EQ(fp2TYRNFile(fp)->GetChanNum(), 4);
}

// ---- georeferencing ----

ProjInfo_t Placement(const char* geosys, double ulX, double ulY, double pixelX, double pixelY, double rotX = 0,
                     double rotY = 0) {
  ProjInfo_t p;
  InitProjInfo(&p, 0);
  // The corner comes first and then the pixel size, while GDBGeorefIO takes them in pairs per
  // axis: corner x, pixel x, corner y, pixel y.
  Geosys2ProjInfo2(&p, geosys, ulX, ulY, pixelX, pixelY, rotX, rotY);
  return p;
}

TEST_F(FileTest, NativeGeoreferencingWaitsForCommitOrGoesBackOnDiscard) {
  InChild([&] {
    FILE* fp = Open(NativeFile());
    ASSERT_NE(fp, nullptr);
    TYRNFile* file = fp2TYRNFile(fp);
    GDBInfo_s* native = GDBGetFormatInfo(3);
    ProjInfo_t stored;
    // Calling the driver's own function goes round the file object and shows what is stored, while
    // GDBGeorefIO further down answers with the pending change.
    native->ProjectionIO(fp, 0, &stored);
    rendertest::EventLog log;
    log.Watch(file);

    const ProjInfo_t utm = Placement("UTM 11 S E000", 500000, 4000000, 10, -10);
    file->SetGeoref(&utm);
    EXPECT_NE(file->GetModified(), 0);
    EXPECT_GE(log.Count(std::string(file->GetNameRef()) + ":717"), 1);
    ProjInfo_t onDisk;
    native->ProjectionIO(fp, 0, &onDisk);
    EXPECT_EQ(onDisk.ul_x, stored.ul_x) << "nothing written before the commit";
    // The data access layer sees the file object's georeferencing.
    char geosys[20] = {};
    double ulX = 0, pixelX = 0, ulY = 0, pixelY = 0;
    GDBGeorefIO(fp, 0, geosys, &ulX, &pixelX, &ulY, &pixelY);
    EXPECT_EQ(ulX, 500000);
    EXPECT_EQ(pixelY, -10);

    // Discarding must undo both sides: the driver still has the old corner, and the file object
    // must return to it and count as unmodified.
    file->DiscardChanges();
    native->ProjectionIO(fp, 0, &onDisk);
    EXPECT_EQ(onDisk.ul_x, stored.ul_x);
    ProjInfo_t back;
    ASSERT_EQ(file->GetGeorefRef(&back), 1);
    EXPECT_EQ(back.ul_x, stored.ul_x) << "a discarded change is gone from the file object too";
    EXPECT_EQ(file->GetModified(), 0);

    // The same change once more, now committed, so the difference from the first round is the
    // commit alone.
    file->SetGeoref(&utm);
    file->Commit();
    native->ProjectionIO(fp, 0, &onDisk);
    EXPECT_EQ(onDisk.ul_x, 500000);
    EXPECT_EQ(onDisk.pixel_x, 10);
    EXPECT_EQ(DecodeGeosys(onDisk.geosys, nullptr), DecodeGeosys("UTM 11 S E000", nullptr));
    EXPECT_EQ(file->GetModified(), 0);
  });
}

TEST_F(FileTest, OtherFormatsTakeGeoreferencingAtOnce) {
  FILE* fp = Open("CHN:geo");
  TYRNFile* file = fp2TYRNFile(fp);
  ProjInfo_t read;
  ASSERT_EQ(file->GetGeorefRef(&read), 1);
  EXPECT_EQ(read.ul_x, 1000);
  EXPECT_EQ(read.pixel_y, -30);
  EXPECT_EQ(Sets()[fp].projectionWrites, 0) << "reading writes nothing";
  TYRNGeoref* georef = file->GetGeorefRef();
  ASSERT_NE(georef, nullptr);
  EXPECT_STREQ(georef->GetNameRef(), "TYRNGeoref");
  EXPECT_EQ(georef->GetParent(), file);
  EXPECT_EQ(georef->GetXSize(), 40);

  // An array and not a literal, because the argument is written to when the mode is 0.
  char geosys[] = "UTM 11 S E000";
  double ulX = 1500, pixelX = 30, ulY = 2500, pixelY = -30;
  GDBGeorefIO(fp, 1, geosys, &ulX, &pixelX, &ulY, &pixelY);
  EXPECT_GE(Sets()[fp].projectionWrites, 1);
  EXPECT_EQ(Sets()[fp].projection.ul_x, 1500);
  EXPECT_EQ(Sets()[fp].projection.ul_y, 2500);

  // A copy into another georef.
  TYRNGeoref* copy = new TYRNGeoref(nullptr, "Copy");
  // The return value is the file's own georeferencing, while the argument receives a copy of it.
  // The copy was made without a parent, so the test destroys it.
  EXPECT_EQ(file->GetGeorefRef(copy), georef);
  EXPECT_TRUE(copy->IsEqual(georef));
  copy->DestroyNow();
}

TEST_F(FileTest, RotationIsTheAngleOfThePixelAxis) {
  FILE* fp = Open("CHN:rot");
  TYRNFile* file = fp2TYRNFile(fp);
  struct Case {
    double degrees;
    int answer;
  } cases[] = {{0.5, 0}, {30.25, 30}, {0, 0}};
  for (const Case& c : cases) {
    // The divisor is the number of degrees in a radian. For 30.25 degrees and a pixel of 10, the
    // pixel term is about 8.638 and the rotation term about 5.038, whose arc tangent gives the
    // angle back.
    const double r = c.degrees / 57.29577951308232, s = 10;
    const ProjInfo_t p =
        Placement("UTM 11 S E000", 0, 0, s * std::cos(r), -s * std::cos(r), s * std::sin(r), s * std::sin(r));
    file->SetGeoref(&p);
    double angle = -1;
    // The answer is in whole degrees, so a rotation of 0.5 answers 0, just like none at all. The
    // exact angle comes through the pointer.
    EXPECT_EQ(file->IsRotated(&angle), c.answer) << c.degrees;
    EXPECT_NEAR(angle, c.degrees, 1e-9);
  }
}

// ---- segments ----

TEST_F(FileTest, SegmentsAreCreatedWithTheirLayersAndDiscardedAgain) {
  FILE* fp = Open("CHN:seg");
  TYRNFile* file = fp2TYRNFile(fp);
  rendertest::EventLog log;
  log.Watch(file);
  const std::string me = file->GetNameRef();
  // The data set starts without segments, so the driver gives number 1 and the layer is SEG_TEX_1.
  const int segment = GDBSegCreate(fp, "T", "text", 140);
  ASSERT_GT(segment, 0);
  EXPECT_NE(file->GetNamedChild(("SEG_TEX_" + std::to_string(segment)).c_str()), nullptr);
  EXPECT_EQ(log.Count(me + ":772"), 1);
  EXPECT_EQ(log.Count(me + ":708"), 1) << "formats other than the native one announce the new mapping";

  EXPECT_EQ(GDBSegCreate(fp, "X", "refused", 999), -1);
  EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find("Could not create a"), std::string::npos);

  // Marks the segment as new since the last commit. That is what makes the discard below delete it
  // through the driver's DeleteLayer.
  file->SetNewSegmentAdded(segment);
  EXPECT_EQ(file->GetModified(), 1);
  file->DiscardChanges();
  EXPECT_EQ(Sets()[fp].deletedLayers, 1);
  // Asks the driver directly, to see that the segment itself is gone and not just its layer.
  EXPECT_EQ(ChanSegNext(fp, 140, 0), -1);
  EXPECT_EQ(file->GetModified(), 0);

  FILE* readOnly = Open("CHN:seg_ro", "r");
  // The mode "r" has no '+', so ChanOpen did not set the write flag and the creation is refused.
  EXPECT_EQ(fp2TYRNFile(readOnly)->SegCreate("T", "text", 140), -1);
  EXPECT_EQ(imp_errno, 46);
}

TEST_F(FileTest, NativeSegmentChangesReachTheFileObject) {
  InChild([&] {
    FILE* fp = Open(NativeFile());
    ASSERT_NE(fp, nullptr);
    TYRNFile* file = fp2TYRNFile(fp);
    rendertest::EventLog log;
    log.Watch(file);
    const std::string me = file->GetNameRef();
    TYRNObject* lut = file->GetNamedChild("SEG_LUT_3");
    ASSERT_NE(lut, nullptr);
    // A call to the native driver itself, not through the access layer, and the file object must
    // still hear of it.
    IDBSegDelete(fp, 3);
    EXPECT_FALSE(Alive(lut)) << "the deleted segment's layer goes";
    EXPECT_EQ(log.Count(me + ":708"), 1);
    const int segment = GDBSegCreate(fp, "T", "text", 140);
    ASSERT_GT(segment, 0);
    EXPECT_NE(file->GetLayerRef(140, segment), nullptr);
    // The count runs on from the deletion: one event for that and one for the creation. It would
    // be 3 if the file object announced the new segment as well as the driver.
    EXPECT_EQ(log.Count(me + ":708"), 2) << "one mapping event, from the driver";
  });
}

// ---- the data access layer's seams ----

TEST_F(FileTest, HeldChangesReachTheDriverAtSyncAndDescriptionsGoThroughTheLayers) {
  FILE* fp = Open("CHN:sync");
  TYRNFile* file = fp2TYRNFile(fp);
  // Set on the file before the layer is fetched; the layer must take over the setting, or its
  // metadata would reach the driver at once.
  file->SetHoldTillCommit(1);
  TYRNLayer* channel = file->GetLayerRef(2, 1);
  EXPECT_EQ(channel->GetHoldTillCommit(), 1) << "the file passes holding on";
  channel->SetMetaDataEntry("Band", "red");
  // The lookup creates an empty list if there is none, so empty here means that the driver has
  // been given nothing yet.
  EXPECT_TRUE(Sets()[fp].metadata[std::make_pair(2, 1)].empty());
  EXPECT_EQ(file->GetModified(), 1);
  GDBSync(fp);
  EXPECT_EQ(Sets()[fp].metadata[std::make_pair(2, 1)], (std::vector<std::string>{"Band: red"}));
  EXPECT_EQ(file->GetModified(), 0);

  char text[GDB_DESCRIPTION_SIZE] = "Near infrared";
  // Mode 1 writes and mode 0 reads. The text is then read back twice, through the access layer and
  // from the layer object, and both must agree.
  EXPECT_EQ(GDBChanDescIO(fp, 1, 2, text), 1);
  char back[GDB_DESCRIPTION_SIZE] = {};
  GDBChanDescIO(fp, 0, 2, back);
  EXPECT_STREQ(back, "Near infrared");
  EXPECT_STREQ(file->GetLayerRef(2, 2)->GetDescriptionRef(nullptr), "Near infrared");
  char segmentText[GDB_DESCRIPTION_SIZE] = {};
  EXPECT_EQ(GDBSegDescIO(fp, 0, 2, 9, segmentText), 0) << "no layer, no description";
}

TEST(CountAllocTest, CountsByNameOnlyWhileTracing) {
  // DebugMode is global, so it is saved here and put back at the end; otherwise later tests would
  // run with tracing on.
  const int mode = DebugMode;
  DebugMode = 0;
  EXPECT_EQ(CountAlloc("TYRNFile"), 0);
  DebugMode = 1;
  EXPECT_EQ(CountAlloc("CountedThing"), 1);
  EXPECT_EQ(CountAlloc("countedthing"), 2) << "names compare without regard to case";
  EXPECT_EQ(CountAlloc("Other"), 1);
  OMXReleaseCountAllocTable();
  EXPECT_EQ(CountAlloc("CountedThing"), 1) << "a released table starts again";
  // Releases the table a second time so that the counts made here do not carry over into other
  // tests.
  OMXReleaseCountAllocTable();
  DebugMode = mode;
}

}  // namespace

}  // namespace tyrnfile_test
