/*
 * Checks the layer objects that stand for a file, its channels and its segments, with fake drivers
 * in place of real file formats. Each fake driver fills a different set of slots, which steers a
 * layer towards its description slot, its metadata or its layer record. The drivers read and write
 * one global store, so a test can prepare contents, count driver calls and see exactly what a
 * layer wrote. The fixture resets that store before each test, and afterwards destroys the layers
 * before releasing the handles they use.
 */
#include "base/render/objects/tyrnlayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/impinfo.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "render_testutil.h"

namespace tyrnlayer_test {

using rendertest::EventLog;

namespace {

// What the fake drivers keep, by "type/index".
struct Store {
  // A list of "Name: value" lines, kept in order so that tests can compare the exact result of a
  // write.
  std::map<std::string, std::vector<std::string>> metadata;
  std::map<std::string, std::string> descriptions;
  std::vector<std::string> historyWrites;
  std::map<int, std::string> history;  // record number -> text, for the ReadHistory slot
  // The counters show whether a layer answered from memory or went to the driver, and whether held
  // changes were written too early.
  int metadataReads = 0;
  int metadataWrites = 0;
  int descriptionReads = 0;
};
// Global because driver slots are plain functions without a context argument. The handle is
// ignored by these functions, so layers of different files with the same type and index share one
// entry.
Store gStore;

std::string Key(int type, int index) { return std::to_string(type) + "/" + std::to_string(index); }

// Mode 0 returns a fresh list built from the stored lines. Any other mode replaces the whole
// entry, so a write must bring along the lines it wants to keep, and a null list empties it.
StringList MetaDataIO(FILE*, int mode, int type, int index, StringList list) {
  std::vector<std::string>& entries = gStore.metadata[Key(type, index)];
  if (mode == 0) {
    ++gStore.metadataReads;
    StringList out = DuplicateStringList(nullptr);
    for (const std::string& e : entries) out = AddStringToList(out, e.c_str());
    return out;
  }
  ++gStore.metadataWrites;
  entries.clear();
  for (int i = 0; list && list[i]; ++i) entries.push_back(list[i]);
  return nullptr;
}

// When reading, an empty or absent description leaves the caller's text as it was. The buffer is
// taken to hold 80 characters and the terminator.
void DescIO(int mode, int type, int index, char* text) {
  std::string& d = gStore.descriptions[Key(type, index)];
  if (mode == 0) {
    ++gStore.descriptionReads;
    if (!d.empty()) std::snprintf(text, 81, "%s", d.c_str());
  } else {
    d = text;
  }
}

// Channels are stored under type 2, in the same table as the segments.
int ChanDescIO(FILE*, int mode, int channel, char* text) {
  DescIO(mode, 2, channel, text);
  return 1;
}

int SegDescIO(FILE*, int mode, int type, int segment, char* text) {
  DescIO(mode, type, segment, text);
  return 1;
}

// Just logs the text. It does not feed the records that ReadHistory returns, so tests must place
// those by hand.
int WriteHistory(FILE*, int, int, const char* text) {
  gStore.historyWrites.push_back(text);
  return 1;
}

// The pointer refers to the string inside the map and holds only until that record is changed or
// the store is reset.
const char* ReadHistory(FILE*, int, int, int record) {
  auto it = gStore.history.find(record);
  return it == gStore.history.end() ? nullptr : it->second.c_str();
}

// Five 8-bit channels of 10 x 10 pixels.
int SizeInfo(FILE*, int* pixels, int* lines, int* channels) {
  *pixels = *lines = 10;
  *channels = 5;
  return 1;
}
int ChanType(FILE*, int) { return 1; }

// A look-up table segment 2.
int LutSegNext(FILE*, int type, int previous) { return type == 170 && previous < 2 ? 2 : -1; }

// Vector segment 7, whose layer record is named "roads" and described
// "Roads": one record per handle, handed out on every request and kept for
// the process, as the open-layer list of the data access layer holds it.
int VectorSegNext(FILE*, int type, int previous) { return type == 116 && previous < 7 ? 7 : -1; }
GDBLayer_t* GetVectorLayer(FILE* fp, int segment) {
  static std::map<FILE*, GDBLayer_t*> records;
  if (segment != 7) return nullptr;
  GDBLayer_t*& layer = records[fp];
  if (!layer) {
    layer = GDBLayerAlloc(fp);
    layer->nSegment = segment;
    // The strings set by the allocation are freed before being replaced, and strdup keeps the new
    // ones releasable with free.
    std::free(layer->pszName);
    layer->pszName = strdup("roads");
    std::free(layer->pszDescription);
    layer->pszDescription = strdup("Roads");
  }
  return layer;
}

// Four drivers: descriptions and metadata of five channels; metadata only,
// with a look-up table segment; descriptions and history slots without
// metadata; metadata and one vector layer.
enum { kFullFormat = 187, kMetaOnlyFormat = 188, kNoMetaFormat = 189, kVectorFormat = 190 };

void RegisterFakeDrivers() {
  // Drivers stay registered for the whole process while SetUp runs for each test, so the work is
  // done just the first time.
  static bool done = false;
  if (done) return;
  done = true;
  if (GDBInfo_s* d = GDBRegister(kFullFormat)) {
    d->MetaDataIO = MetaDataIO;
    d->ChanDescIO = ChanDescIO;
    d->SegDescIO = SegDescIO;
    d->SizeInfo = SizeInfo;
    d->ChanType = ChanType;
  }
  // Without description slots, a layer of this format has to keep its description in the metadata.
  if (GDBInfo_s* d = GDBRegister(kMetaOnlyFormat)) {
    d->MetaDataIO = MetaDataIO;
    d->SegNext = LutSegNext;
  }
  // A channel of this format has nowhere to put a description: there is no channel slot and no
  // metadata, just the segment slot.
  if (GDBInfo_s* d = GDBRegister(kNoMetaFormat)) {
    d->SegDescIO = SegDescIO;
    d->WriteHistory = WriteHistory;
    d->ReadHistory = ReadHistory;
  }
  if (GDBInfo_s* d = GDBRegister(kVectorFormat)) {
    d->MetaDataIO = MetaDataIO;
    d->SegNext = VectorSegNext;
    d->GetLayer = GetVectorLayer;
  }
}

class TestLayer : public TYRNLayer {
 public:
  // Adds no behaviour; the class exists so that the using line below makes SetModified callable
  // from the tests.
  TestLayer(FILE* fp, TYRNObject* parent, const char* name, int index, int type)
      : TYRNLayer(fp, parent, name, index, type) {}
  using TYRNLayer::SetModified;
};

// Stands in for the file object in the tree: a layer of a class that is a
// TYRNFile.
class FileStandIn : public TYRNLayer {
 public:
  // Type 1 with index 0 is the file level. Registering the class under TYRNFile makes it pass as a
  // file by class name, although the C++ object is a plain layer.
  FileStandIn(FILE* fp, const char* name) : TYRNLayer(fp, nullptr, name, 0, 1) {
    mcRegisterTYRNClass("FileStandIn", "TYRNFile", nullptr);
  }
  const char* GetClassName() const override { return "FileStandIn"; }
};

// Builds a history record of fixed columns: 7 characters of program, a colon, 55 of text and a
// blank. The time stamp therefore starts at offset 64.
std::string HistoryLine(const char* body, const char* time) {
  char line[128];
  std::snprintf(line, sizeof line, "%-7.7s:%-55.55s %s", "PROGRAM", body, time);
  return line;
}

class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fresh store sets the counters back to zero, so the tests can check absolute numbers of
    // writes.
    RegisterFakeDrivers();
    gStore = Store();
  }
  void TearDown() override {
    // Layers go first because they still refer to the handles released below.
    for (TYRNObject* o : objects) o->DestroyNow();
    // The file objects that the layers' questions made go with their
    // handles.
    for (void* fp : handles) {
      GDBCloseTYRNFile(static_cast<FILE*>(fp));
      fpDealloc(fp);
    }
  }
  // Makes a handle without touching any file; the format number picks the fake driver. The write
  // flag decides whether layers on the handle are editable.
  FILE* Open(const char* name, int format, bool writable) {
    void* fp = fpAlloc(name, format, nullptr);
    if (writable) fpSETflag(fp, FPF_WRITE);
    handles.push_back(fp);
    return static_cast<FILE*>(fp);
  }
  // The layer has no parent, so the fixture records it and destroys it. Layers created under a
  // parent are not put in this list.
  TestLayer* NewLayer(FILE* fp, int index, int type, const char* name = "Layer") {
    TestLayer* l = new TestLayer(fp, nullptr, name, index, type);
    objects.push_back(l);
    return l;
  }
  std::vector<TYRNObject*> objects;
  std::vector<void*> handles;
};

}  // namespace

TEST(GDBTestDescription, PlaceholdersAreNoDescriptions) {
  struct Case {
    const char* text;
    int real;
  };
  // Matching ignores case and finds the aborted text behind a program prefix. Leading blanks
  // matter by number: five before "Band" make it a placeholder, four do not.
  const Case cases[] = {
      {"", 0},
      {nullptr, 0},
      {"     Band", 0},
      {"      ", 0},
      {"Empty channel", 0},
      {"EMPTY", 0},
      {"chn:3", 0},
      {"CHN: 4", 0},
      {"Contents Not Specified", 0},
      {"contents not specified", 0},
      {"PROGRAM:*** Operation Aborted Before Completion ***", 0},
      {"program:*** operation aborted", 0},
      {"Band 1 red", 1},
      {"    Band", 1},
      {"PROGRAM:Smoothed with 3x3", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(GDBTestDescription(c.text), c.real) << (c.text ? c.text : "(null)");
}

TEST_F(LayerTest, DescriptionsFallBackToMetadataAndHistory) {
  FILE* fp = Open("/data/scene.pix", kFullFormat, true);
  // A channel whose store holds the placeholder takes its description from
  // history record 1, without the time stamp.
  gStore.descriptions["2/1"] = "Contents Not Specified";
  // The record pads its text to 55 characters. The description must lose that padding along with
  // the stamp, leaving "PROGRAM:Filtered with 5x5 mean".
  gStore.metadata["2/1"] = {"_HISTORY_1: " + HistoryLine("Filtered with 5x5 mean", "14:35 15-Jan-2024")};
  TestLayer* ch1 = NewLayer(fp, 1, 2);
  int real = -1;
  EXPECT_STREQ(ch1->GetDescriptionRef(&real), "PROGRAM:Filtered with 5x5 mean");
  // A readable text came back, but the flag stays 0 because it was borrowed from the history and
  // is not a description of the layer's own.
  EXPECT_EQ(real, 0);

  // A real description is kept: the store is read once.
  gStore.descriptions["2/2"] = "Band 2 green";
  TestLayer* ch2 = NewLayer(fp, 2, 2);
  EXPECT_STREQ(ch2->GetDescriptionRef(&real), "Band 2 green");
  EXPECT_EQ(real, 1);
  const int reads = gStore.descriptionReads;
  EXPECT_STREQ(ch2->GetDescriptionRef(&real), "Band 2 green");
  EXPECT_EQ(gStore.descriptionReads, reads);

  // A history-shaped text in the store gives way to "_LayerDescription".
  gStore.descriptions["2/3"] = "PROGRAM:Copied";
  gStore.metadata["2/3"] = {"_LayerDescription: Near infrared"};
  EXPECT_STREQ(NewLayer(fp, 3, 2)->GetDescriptionRef(&real), "Near infrared");
  EXPECT_EQ(real, 1);

  // The file level without a description shows the file name.
  gStore.descriptions["1/0"] = "Contents Not Specified";
  EXPECT_STREQ(NewLayer(fp, 0, 1, "File")->GetDescriptionRef(&real), "/data/scene.pix");
  EXPECT_EQ(real, 1);
  const std::string longName = "/" + std::string(95, 'd') + "/x.pix";
  ASSERT_EQ(longName.size(), 102u);
  FILE* longFp = Open(longName.c_str(), kFullFormat, false);
  // An empty entry makes DescIO leave the text alone, which must lead to the file name just as the
  // placeholder did.
  gStore.descriptions["1/0"] = "";
  const std::string shown = NewLayer(longFp, 0, 1, "LongFile")->GetDescriptionRef(nullptr);
  // The name has 1 + 95 + 6 = 102 characters, too long for an 80-character description. It is cut
  // from the front to "..." plus the last 77, so the file's own name stays visible.
  EXPECT_EQ(shown, "..." + longName.substr(longName.size() - 77));

  // A georeferencing segment with index 1 gets a fixed text in place of the placeholder.
  gStore.descriptions["150/1"] = "Contents Not Specified";
  EXPECT_STREQ(NewLayer(fp, 1, 150, "Georef")->GetDescriptionRef(nullptr), "Master Georeferencing Segment for File");

  // No store at all: the placeholder, not real.
  TestLayer* lut = NewLayer(Open("/data/other.pix", kMetaOnlyFormat, true), 4, 170, "Lut");
  EXPECT_STREQ(lut->GetDescriptionRef(&real), "Contents Not Specified");
  EXPECT_EQ(real, 0);

  // Vector layers of drivers without descriptions use their layer record.
  FILE* shp = Open("/d/a.shp", kVectorFormat, true);
  TestLayer* vec = NewLayer(shp, 7, 116, "Vec");
  EXPECT_STREQ(vec->GetDescriptionRef(&real), "Roads");
  EXPECT_EQ(real, 1);
  char* full = vec->GetFullDescription(1, 1);
  // With both flags on, the file name and the layer name are added; with both off, just the index,
  // type and description remain. The index is padded to three places. The caller frees the
  // returned text.
  EXPECT_STREQ(full, "/d/a.shp:   7 [VEC] roads:Roads");
  std::free(full);
  full = vec->GetFullDescription(0, 0);
  EXPECT_STREQ(full, "  7 [VEC] Roads");
  std::free(full);
}

TEST_F(LayerTest, SettingDescriptionsAndShortTypes) {
  FILE* fp = Open("/d/a.pix", kFullFormat, true);
  TestLayer* ch = NewLayer(fp, 1, 2, "Ch");
  EventLog log;
  log.Watch(ch);
  EXPECT_EQ(ch->SetDescription("Band 1 red"), 1);
  EXPECT_EQ(gStore.descriptions["2/1"], "Band 1 red");
  // Setting the same text again still returns 1, so the result means that the description is in
  // place, not that something changed.
  EXPECT_EQ(ch->SetDescription("Band 1 red"), 1);
  EXPECT_EQ(log.Count("Ch:725"), 1) << "an equal real description changes nothing";

  // Drivers without description slots keep it in the metadata.
  TestLayer* meta = NewLayer(Open("/d/b.pix", kMetaOnlyFormat, true), 2, 170, "Meta");
  EXPECT_EQ(meta->SetDescription("Stretch"), 1);
  // The description lands under the "_LayerDescription" name, the same entry that a later read
  // falls back to.
  EXPECT_EQ(gStore.metadata["170/2"], std::vector<std::string>{"_LayerDescription: Stretch"});
  EXPECT_NE(meta->GetModified(), 0);
  int real = 0;
  EXPECT_STREQ(meta->GetDescriptionRef(&real), "Stretch");
  EXPECT_EQ(real, 1);

  // A description shaped like a history line ("Aborted: ...") stays what
  // the user reads after the store's next history record took its place,
  // and a plain description later drops the copy.
  TestLayer* run = NewLayer(fp, 3, 2, "Run");
  EXPECT_EQ(run->SetDescription("Aborted: Minimum Distance Classification"), 1);
  EXPECT_EQ(gStore.descriptions["2/3"], "Aborted: Minimum Distance Classification");
  // Changing the store directly plays the part of a later history record overwriting the
  // description. A new layer must do the reading, because run may still hold its earlier text.
  gStore.descriptions["2/3"] = "PROGRAM:Later record";
  EXPECT_STREQ(NewLayer(fp, 3, 2, "Again")->GetDescriptionRef(&real), "Aborted: Minimum Distance Classification");
  EXPECT_EQ(run->SetDescription("Minimum Distance Classification"), 1);
  // The metadata copy has to go with the plain description; left behind, it would be a stale
  // second text for the layer.
  EXPECT_TRUE(gStore.metadata["2/3"].empty());
  EXPECT_STREQ(NewLayer(fp, 3, 2, "Third")->GetDescriptionRef(nullptr), "Minimum Distance Classification");

  // Nothing to store it in.
  TestLayer* none = NewLayer(Open("/d/c.pix", kNoMetaFormat, true), 1, 2, "None");
  // Failure is reported as 0 both for a driver with no place for the text and for a layer without
  // a handle.
  EXPECT_EQ(none->SetDescription("x"), 0);
  TestLayer* closed = NewLayer(nullptr, 1, 2, "Closed");
  EXPECT_EQ(closed->SetDescription("x"), 0);

  // Short types are three characters wide, so 8-bit is shown with a leading blank and lines up
  // with names such as LUT.
  EXPECT_STREQ(ch->GetShortTypeDescription(), " 8U");
  char* full = ch->GetFullDescription(0, 0);
  EXPECT_STREQ(full, "  1 [ 8U] Band 1 red");
  std::free(full);
  EXPECT_STREQ(meta->GetShortTypeDescription(), "LUT");
}

TEST_F(LayerTest, HeldMetadataIsWrittenOnceAtCommit) {
  FILE* fp = Open("/d/a.pix", kFullFormat, true);
  gStore.metadata["2/1"] = {"Old: 1"};
  TestLayer* l = NewLayer(fp, 1, 2, "L");
  EventLog log;
  log.Watch(l);
  l->SetHoldTillCommit(1);
  EXPECT_EQ(log.Count("L:718"), 1);
  // While holding, changes go to a list in memory. Reads see them at once, and each real change
  // sends one 727 event, but the driver gets nothing yet.
  l->SetMetaDataEntry("A", "1");
  l->SetMetaDataEntry("B", "2");
  EXPECT_EQ(gStore.metadataWrites, 0);
  EXPECT_STREQ(l->GetMetaDataEntryRef("A"), "1");
  EXPECT_NE(l->GetModified(), 0);
  EXPECT_EQ(log.Count("L:727"), 2);
  l->SetMetaDataEntry("B", "2");
  EXPECT_EQ(log.Count("L:727"), 2) << "an equal value changes nothing";
  l->FlushReadCache();
  EXPECT_STREQ(l->GetMetaDataEntryRef("A"), "1") << "held changes are no read cache";
  l->Commit();
  EXPECT_EQ(gStore.metadataWrites, 1);
  // One write carries both changes, with the line that was there before kept in front.
  EXPECT_EQ(gStore.metadata["2/1"], (std::vector<std::string>{"Old: 1", "A: 1", "B: 2"}));
  EXPECT_EQ(l->GetModified(), 0);

  // Discarding drops the held list; the next read asks the driver.
  l->SetMetaDataEntry("A", "changed");
  l->SetMetaDataEntry("Gone", nullptr);
  l->DiscardChanges();
  // Taken before the read, so the count can show that exactly one new driver read follows the
  // discard.
  const int reads = gStore.metadataReads;
  EXPECT_STREQ(l->GetMetaDataEntryRef("A"), "1");
  EXPECT_EQ(gStore.metadataReads, reads + 1);
  EXPECT_EQ(l->GetHoldTillCommit(), 1) << "discarding keeps the mode";

  // The extents alone are no reason to write.
  l->SetMetaDataEntry("Extents", "0 0 10 10");
  EXPECT_EQ(l->GetModified(), 0);
  l->Commit();
  EXPECT_EQ(gStore.metadataWrites, 1);

  // A whole list while holding; switching holding off writes it.
  char* list[] = {const_cast<char*>("X: 9"), nullptr};
  l->SetMetaData(list);
  EXPECT_EQ(gStore.metadataWrites, 1);
  EXPECT_STREQ(l->GetMetaDataEntryRef("X"), "9");
  // Leaving the mode counts as a commit of what is held; otherwise the change to X would be lost.
  l->SetHoldTillCommit(0);
  EXPECT_EQ(gStore.metadataWrites, 2);
  EXPECT_EQ(gStore.metadata["2/1"], std::vector<std::string>{"X: 9"});

  // Without holding every change goes through and is read back.
  l->SetMetaDataEntry("Y", "8");
  EXPECT_EQ(gStore.metadataWrites, 3);
  EXPECT_EQ(gStore.metadata["2/1"], (std::vector<std::string>{"X: 9", "Y: 8"}));
}

// Holding takes effect just for editable layers. On a read-only or locked layer the mode can be
// requested, but changes go straight to the driver and the layer does not become modified.
TEST_F(LayerTest, ReadOnlyAndLockedLayersWriteThrough) {
  TestLayer* readOnly = NewLayer(Open("/d/ro.pix", kFullFormat, false), 1, 2, "RO");
  readOnly->SetHoldTillCommit(1);
  EXPECT_EQ(readOnly->IsEditable(), 0);
  readOnly->SetMetaDataEntry("A", "1");
  EXPECT_EQ(gStore.metadataWrites, 1);
  EXPECT_EQ(readOnly->GetModified(), 0);

  TestLayer* locked = NewLayer(Open("/d/rw.pix", kFullFormat, true), 1, 2, "Locked");
  EXPECT_EQ(locked->IsEditable(), 1);
  locked->SetLocked(1);
  EXPECT_EQ(locked->IsLocked(), 1);
  EXPECT_EQ(locked->IsEditable(), 0);
  locked->SetHoldTillCommit(1);
  locked->SetMetaDataEntry("B", "2");
  char* list[] = {const_cast<char*>("C: 3"), nullptr};
  locked->SetMetaData(list);
  // One write came from the read-only layer and two from the locked one, the entry and the whole
  // list. The fake driver accepts them all, as it does not look at the handle's flags.
  EXPECT_EQ(gStore.metadataWrites, 3);
  EXPECT_EQ(locked->GetModified(), 0);
}

// This driver has no history slots, so the records live in the metadata as _HISTORY_1 to
// _HISTORY_8, newest first.
TEST_F(LayerTest, HistoryRecordsRollThroughEightPlaces) {
  FILE* fp = Open("/d/a.pix", kMetaOnlyFormat, true);
  std::vector<std::string>& md = gStore.metadata["2/1"];
  md.push_back("Other: kept");
  for (int n = 1; n <= 8; ++n) md.push_back("_HISTORY_" + std::to_string(n) + ": record " + std::to_string(n));
  TestLayer* l = NewLayer(fp, 1, 2, "L");
  // Record 0 is answered with the newest record, the one numbered 1.
  EXPECT_STREQ(l->GetHistoryRef(0), "record 1");
  EventLog log;
  log.Watch(l);
  ASSERT_EQ(l->SetHistory("ZYQPROG:Filtered"), 1);
  EXPECT_EQ(log.Count("L:726"), 1);
  StringList stored = nullptr;
  for (const std::string& e : gStore.metadata["2/1"]) stored = AddStringToList(stored, e.c_str());
  // Copied into a string because the list it comes from is destroyed before the last comparison.
  const std::string newest = FetchAuxEntry(stored, "_HISTORY_1");
  char expected[80];
  // The program column is expected from IMPInfo.taskName. The columns add up to 7 + 1 + 55 + 1 =
  // 64 characters, and only those are compared because the time stamp behind them varies.
  std::snprintf(expected, sizeof expected, "%-7.7s:%-55.55s ", IMPInfo.taskName, "Filtered");
  EXPECT_EQ(newest.substr(0, 64), expected);
  // Every record moves up one place: _HISTORY_2 now holds "record 1" and _HISTORY_8 holds "record
  // 7", while "record 8" drops out. With the unrelated entry that makes 9 lines.
  for (int n = 2; n <= 8; ++n)
    EXPECT_STREQ(FetchAuxEntry(stored, ("_HISTORY_" + std::to_string(n)).c_str()),
                 ("record " + std::to_string(n - 1)).c_str());
  EXPECT_EQ(CountStringList(stored), 9) << "the oldest is gone";
  EXPECT_STREQ(FetchAuxEntry(stored, "Other"), "kept");
  DestroyStringList(stored);
  EXPECT_EQ(l->GetHistoryRef(1), newest) << "the layer shows the new record";

  // An aborted operation's record is replaced by the next one.
  l->SetHistory(nullptr);
  EXPECT_NE(std::string(l->GetHistoryRef(1)).find("*** Operation Aborted Before Completion ***"), std::string::npos);
  EXPECT_EQ(std::string(l->GetHistoryRef(2)).substr(0, 64), expected);
  l->SetHistory("Resampled");
  EXPECT_NE(std::string(l->GetHistoryRef(1)).find("Resampled"), std::string::npos);
  EXPECT_EQ(std::string(l->GetHistoryRef(2)).substr(0, 64), expected);

  // Drivers with history slots get the record.
  TestLayer* h = NewLayer(Open("/d/h.pix", kNoMetaFormat, true), 3, 2, "H");
  h->SetHistory("Classified");
  ASSERT_EQ(gStore.historyWrites.size(), 1u);
  EXPECT_NE(gStore.historyWrites[0].find("Classified"), std::string::npos);
  // Put in by hand, since the fake WriteHistory keeps its texts apart from the records read back.
  gStore.history[1] = "PROGRAM:Classified";
  EXPECT_STREQ(h->GetHistoryRef(1), "PROGRAM:Classified");
  EXPECT_NE(rendertest::DumpText(h).find("  History_1=PROGRAM:Classified\n"), std::string::npos);
  // Without any store: an empty text.
  EXPECT_STREQ(NewLayer(nullptr, 1, 2, "Closed")->GetHistoryRef(1), "");
}

TEST_F(LayerTest, MarksRenumberingAndTheFileParent) {
  TestLayer* l = NewLayer(Open("/d/a.pix", kFullFormat, true), 3, 2, "Ch3");
  EventLog log;
  log.Watch(l);
  l->MarkForDeletion(1);
  // The second call finds the mark already set, so it sends no further 718.
  l->MarkForDeletion(1);
  EXPECT_EQ(log.Count("Ch3:718"), 1);
  EXPECT_NE(l->IsMarkedForDeletion(), 0);
  l->DiscardChanges();
  EXPECT_NE(l->IsMarkedForDeletion(), 0) << "discarding keeps the mark";

  l->SetModified(1);
  EXPECT_EQ(log.Count("Ch3:718"), 2);
  // The 769 event follows a commit that had something to commit; the second Commit finds the layer
  // unmodified and stays silent.
  l->Commit();
  EXPECT_EQ(log.Count("Ch3:769"), 1);
  l->Commit();
  EXPECT_EQ(log.Count("Ch3:769"), 1);

  int previous = -1;
  // Asking for the current index is no change: the result is 0 and no event goes out.
  EXPECT_EQ(l->ChangeIndex(3, &previous), 0);
  EXPECT_EQ(log.Count("Ch3:773"), 0);
  EXPECT_EQ(l->ChangeIndex(5, &previous), 1);
  EXPECT_EQ(previous, 3);
  EXPECT_EQ(l->GetIndex(), 5);
  // The new name is the one the handle's file object gives channel 5.
  EXPECT_STREQ(l->GetNameRef(), "LAYER_IMAGE_5");
  // The entry shows the new name, so the layer is renamed before the 773 event is sent. Listeners
  // that look at the name see the new one.
  EXPECT_EQ(log.Count("LAYER_IMAGE_5:773"), 1);

  // Starting at 7 shows that the angle is set to 0 even when the answer is no.
  double angle = 7;
  EXPECT_EQ(l->IsRotated(&angle), 0);
  EXPECT_EQ(angle, 0);

  // A layer under a file takes the file's undo and holding.
  FILE* fp = Open("/d/f.pix", kFullFormat, true);
  FileStandIn* file = new FileStandIn(fp, "File");
  objects.push_back(file);
  // Both settings are made before the child exists, because the child picks them up when it is
  // created. The child is left out of the fixture's list, as its parent takes care of it.
  file->EnableUndo(1);
  file->SetHoldTillCommit(1);
  TestLayer* child = new TestLayer(fp, file, "Child", 1, 2);
  EXPECT_EQ(child->IsUndoEnabled(), 1);
  EXPECT_EQ(child->GetHoldTillCommit(), 1);
  EXPECT_EQ(child->GetFilePointer(), fp);
  EXPECT_EQ(child->GetFileType(), kFullFormat);
  EXPECT_STREQ(child->GetFilename(), "/d/f.pix");
  EXPECT_EQ(child->GetTYRNFile(), nullptr) << "a layer of the file class is not yet a file object";
  // Under the handle's file object (which destroys it), the parent is the
  // layer's file.
  TYRNFile* real = fp2TYRNFile(fp);
  TestLayer* under = new TestLayer(fp, real, "Under", 1, 2);
  EXPECT_EQ(under->GetTYRNFile(), real);
  // The parent here is an ordinary layer, not a file, so neither undo nor holding is handed down.
  TestLayer* plain = new TestLayer(fp, l, "Plain", 1, 2);
  EXPECT_EQ(plain->IsUndoEnabled(), 0);
  EXPECT_EQ(plain->GetHoldTillCommit(), 0);
}

}  // namespace tyrnlayer_test
