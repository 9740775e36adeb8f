// Metadata of a data set's layers through the file object's layer objects:
// changes held till commit, one change event per change, layers the file
// object does not have, layer objects working on another handle, and
// copying metadata between data sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../gdb/vector/vectorfakes.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/low/imperror.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"

namespace layermetadata_test {

namespace {

using vecfakes::gCount;
using vecfakes::gData;

// The handlers are plain functions without captures, so what they collect has to live at file
// level. SetUp empties both before each test.
std::vector<std::string> gWarnings;
int gChanges = 0;
void CountChange(XOMEvent*) { ++gChanges; }

// A copy of the vector test driver under the wavelet format's number,
// opening "WAV:" data sets.
const int kWavelet = 134;
// Answers null for any path without the "WAV:" prefix. The handle is writable only when the mode
// holds a '+', as in "r+".
FILE* WavOpen(const char* path, const char* mode) {
  if (strncasecmp(path, "WAV:", 4) != 0) return nullptr;
  FILE* fp = static_cast<FILE*>(fpAlloc(path, kWavelet, nullptr));
  if (std::strchr(mode, '+')) fpSETflag(fp, FPF_WRITE);
  return fp;
}
int WavTest(const GDBTestInfo* p) { return p->kind == GDB_PROBE_MISSING && strncasecmp(p->path, "WAV:", 4) == 0; }
// The stored metadata is keyed by the handle, so it goes before the handle is given up; otherwise
// a later handle at the same address would find the old entries.
int WavClose(FILE* fp) {
  gData().erase(fp);
  return fpDealloc(fp);
}

// Runs the vector test driver with the data access hooks in place and a second format beside it,
// and collects warnings and change events for the tests to count.
class LayerMetaDataTest : public vecfakes::VectorTest {
 protected:
  void SetUp() override {
    VectorTest::SetUp();
    TYRNInstallDataAccessHooks();
    if (GDBInfo_s* r = GDBRegister(kWavelet)) {
      std::snprintf(r->ShortName, sizeof r->ShortName, "%s", "WAV");
      r->Test = WavTest;
      r->Open = WavOpen;
      r->Close = WavClose;
      // Both formats share this metadata function and its store, so a difference between "VEC:"
      // and "WAV:" results comes from the format and not from how entries are kept.
      r->MetaDataIO = vecfakes::VecMetaData;
    }
    gWarnings.clear();
    gChanges = 0;
    InstallIMPWarningHandler([](const char* text) { gWarnings.push_back(text); });
  }
  void TearDown() override {
    // Popped before the base class takes its part down, so warnings from that are not collected
    // here.
    PopIMPWarningHandler();
    VectorTest::TearDown();
    TYRNInstallDataAccessHooks();
  }
  // The driver's own entries for one layer, reached without the layer object. Tests use the
  // reference both to seed entries and to see what was really written.
  static std::vector<std::string>& Stored(FILE* fp, int type, int number) {
    return gData()[fp].metadata[{type, number}];
  }
};

TEST_F(LayerMetaDataTest, ChangesGoThroughTheLayerObjectAndWaitForCommit) {
  FILE* fp = Open("VEC:held");
  TYRNLayer* object = fp2TYRNFile(fp)->GetLayerRef(116, 1);
  ASSERT_NE(object, nullptr);
  object->AddCallback(JMetaDataChangedEvent::Code, CountChange, EvImmediate, nullptr, nullptr);
  object->SetHoldTillCommit(1);
  // Counted from here, so writes made while the data set was opened do not matter.
  int writes = gCount.metaWrites;

  EXPECT_EQ(GDBSetMetaDataEntry(fp, 116, 1, "Colour", "red"), 0);
  EXPECT_EQ(GDBSetMetaDataEntry(fp, 116, 1, "Colour", "blue"), 0);
  // Each of the two sets raised its own event at once, although neither has reached the driver
  // yet.
  EXPECT_EQ(gChanges, 2);
  EXPECT_EQ(gCount.metaWrites, writes);
  // Reads before the commit already see the held value, both by single key, whatever its case, and
  // as a whole list. The list belongs to the caller, who destroys it.
  EXPECT_STREQ(GDBFetchMetaDataEntry(fp, 116, 1, "colour"), "blue");
  StringList list = GDBMetaDataIO(fp, 0, 116, 1, nullptr);
  EXPECT_STREQ(FetchAuxEntry(list, "Colour"), "blue");
  DestroyStringList(list);

  object->Commit();
  // Two held changes to one key become a single write that carries only the last value, blue.
  EXPECT_EQ(gCount.metaWrites, writes + 1);
  EXPECT_EQ(Stored(fp, 116, 1), (std::vector<std::string>{"Colour: blue"}));
  object->RemoveCallback(JMetaDataChangedEvent::Code, CountChange, EvAny, nullptr, nullptr);
}

TEST_F(LayerMetaDataTest, ALayerTheFileObjectLacksIsAWarning) {
  FILE* fp = Open("VEC:missing");
  EXPECT_EQ(GDBFetchMetaDataEntry(fp, 116, 9, "Key"), nullptr);
  EXPECT_EQ(GDBSetMetaDataEntry(fp, 116, 9, "Key", "v"), 0);
  char* entries[] = {const_cast<char*>("A: 1"), nullptr};
  // A write hands back the very list it was given even though nothing is stored. With the fetch
  // and the set above, that makes three calls and three warnings.
  EXPECT_EQ(GDBMetaDataIO(fp, 1, 116, 9, entries), entries);
  ASSERT_EQ(gWarnings.size(), 3u);
  EXPECT_NE(gWarnings[0].find("Layer 9 of type 116/"), std::string::npos) << gWarnings[0];
  EXPECT_TRUE(Stored(fp, 116, 9).empty());
}

TEST_F(LayerMetaDataTest, ALayerObjectOfAnotherHandleIsPassedBy) {
  FILE* fp = Open("VEC:plain");
  FILE* view = Open("VEC:view");
  TYRNLayer* object = fp2TYRNFile(fp)->GetLayerRef(116, 1);
  ASSERT_NE(object, nullptr);
  // From here the layer object works on view while the calls below still name fp. Entries must
  // then go to fp directly, but the object still tells its listeners about the change.
  object->ResetFilePointerAfterJoin(view);
  object->AddCallback(JMetaDataChangedEvent::Code, CountChange, EvImmediate, nullptr, nullptr);
  Stored(fp, 116, 1) = {"Key: same"};
  int writes = gCount.metaWrites;

  // Setting the value that is already stored counts as no change: there is no write and no event.
  EXPECT_EQ(GDBSetMetaDataEntry(fp, 116, 1, "Key", "same"), 0);
  EXPECT_EQ(gCount.metaWrites, writes);
  EXPECT_EQ(gChanges, 0);
  EXPECT_EQ(GDBSetMetaDataEntry(fp, 116, 1, "Key", "other"), 0);
  EXPECT_EQ(gCount.metaWrites, writes + 1);
  EXPECT_EQ(gChanges, 1);
  EXPECT_EQ(Stored(fp, 116, 1), (std::vector<std::string>{"Key: other"}));
  EXPECT_STREQ(GDBFetchMetaDataEntry(fp, 116, 1, "Key"), "other");
  EXPECT_TRUE(Stored(view, 116, 1).empty());
  // A value longer than a formatting buffer comes back whole.
  const std::string longValue(3000, 'x');
  EXPECT_EQ(GDBSetMetaDataEntry(fp, 116, 1, "Long", longValue.c_str()), 0);
  EXPECT_EQ(GDBFetchMetaDataEntry(fp, 116, 1, "Long"), longValue);
  object->RemoveCallback(JMetaDataChangedEvent::Code, CountChange, EvAny, nullptr, nullptr);
  // The object gets its own handle back before TearDown, so it is not left pointing at the other
  // data set.
  object->ResetFilePointerAfterJoin(fp);
}

TEST_F(LayerMetaDataTest, ReadOnlyFilesKeepTheirEntriesAndSaySo) {
  // A reference into the registered format entry, so the change holds for the whole process until
  // it is put back at the end. The checks in between are EXPECTs because a failed ASSERT would
  // return without restoring it.
  int& allowed = GDBGetFormatInfo(vecfakes::kVec)->Caps.MetadataWhenReadOnly;
  int before = allowed;
  allowed = 0;
  FILE* fp = Open("VEC:readonly", "r");
  EXPECT_EQ(GDBSetMetaDataEntry(fp, 116, 1, "Key", "v"), 46);
  char* entries[] = {const_cast<char*>("A: 1"), nullptr};
  // A refused write answers null, where a successful one gives back a list. The error number 46 is
  // the same one the set above returns directly.
  EXPECT_EQ(GDBMetaDataIO(fp, 1, 116, 1, entries), nullptr);
  EXPECT_EQ(imp_errno, 46);
  EXPECT_TRUE(Stored(fp, 116, 1).empty());
  allowed = before;
}

TEST_F(LayerMetaDataTest, TransferKeepsSystemEntriesApartAndDropsDerivedOnes) {
  const std::vector<std::string> source = {"_Sys: s",      "Extents: 1 2 3 4",   "Histogram_1: 0 1",
                                           "LAYER_CRC: 5", "DEFAULT_LUT_REF: 3", "Name: n"};
  // With flags 0 everything but "_Sys" is carried over. Flags 2 and 4 each leave out Extents, and
  // 8 leaves out DEFAULT_LUT_REF. The "WAV:" destination loses Histogram_1 and LAYER_CRC even with
  // flags 0.
  struct Case {
    const char* destination;
    int flags;
    std::vector<std::string> expected;
  } cases[] = {
      {"VEC:t0",
       0,
       {"Extents: 1 2 3 4", "Histogram_1: 0 1", "LAYER_CRC: 5", "DEFAULT_LUT_REF: 3", "Name: n", "_Own: d"}},
      {"VEC:t2", 2, {"Histogram_1: 0 1", "LAYER_CRC: 5", "DEFAULT_LUT_REF: 3", "Name: n", "_Own: d"}},
      {"VEC:t4", 4, {"Histogram_1: 0 1", "LAYER_CRC: 5", "DEFAULT_LUT_REF: 3", "Name: n", "_Own: d"}},
      {"VEC:t8", 8, {"Extents: 1 2 3 4", "Histogram_1: 0 1", "LAYER_CRC: 5", "Name: n", "_Own: d"}},
      {"WAV:t0", 0, {"Extents: 1 2 3 4", "DEFAULT_LUT_REF: 3", "Name: n", "_Own: d"}},
  };
  FILE* from = Open("VEC:source");
  Stored(from, 1, 0) = source;
  for (const Case& c : cases) {
    FILE* to = Open(c.destination);
    ASSERT_NE(to, nullptr) << c.destination;
    // "Old" is gone after the transfer while "_Own" stays and ends up last: ordinary entries are
    // replaced, and entries with a leading underscore stay with their own data set.
    Stored(to, 1, 0) = {"_Own: d", "Old: o"};
    EXPECT_EQ(GDBTransferMetaData(1, from, 0, to, 0, c.flags), 1);
    EXPECT_EQ(Stored(to, 1, 0), c.expected) << c.destination;
  }
  EXPECT_EQ(Stored(from, 1, 0), source);
}

}  // namespace

}  // namespace layermetadata_test
