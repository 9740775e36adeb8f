/*
 * Checks the life, lookup and saving of style tables. Tables bound to a file are followed through
 * reference counts, the use count of their file and the events they send, while tables in memory
 * are tried on a layer with four keyed shapes. A composite table is asked for a shape's style and
 * passes the question to its linked tables in a fixed order. Tests that rely on the global table
 * manager or write files run in a fresh process, so counts and registrations start from nothing.
 */
#include "cv/mapmodel/rst.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/tkvlut.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/rstmgr.h"
#include "styletablefixture.h"

namespace rst_test {

namespace {

using styletabletest::kStyleLayer;
using styletabletest::StyleFileProject;

// Counts the events of one code that any watched object sends, and notes
// destruction.
struct Watch {
  // One counter serves all watched objects and codes in the process. Tests in a fresh process find
  // it at 0, while a test that shares its process must reset it before counting.
  static inline int count = 0;
  static void Count(XOMEvent*) { ++count; }
  // The callback is immediate, so the count is already up to date on return from the call that
  // sent the event.
  static void On(XOMEvObject* object, int code) { object->AddCallback(code, Count, EvImmediate, nullptr, nullptr); }
};

// A style needs a group to go into, so group 0 is made on first use and reused afterwards. The
// code identifies the style within the table, and the key is the text that shapes are matched by.
int AddStyle(RSTAbstract* table, int code, const char* key) {
  if (!table->GetGroupById(0)) table->CreateGroup("Group", 0, 0);
  return table->AddStyle(ARTBuildStyle(key, code, 0, 0, nullptr), key, 0);
}

TEST(RSTTables, ASharedFileTableLosesAReferenceAndAFileUsePerReleaseAndGoesWithItsFile) {
  IN_FRESH_PROCESS([] {
    StyleFileProject project;
    const int fileId = project.Files()->OpenFile(project.path.c_str(), "r");
    ASSERT_NE(fileId, -1);
    RSTIndirect* table = RSTMgr::GetIndirectRSTForFile(fileId, kStyleLayer);
    ASSERT_EQ(RSTMgr::GetIndirectRSTForFile(fileId, kStyleLayer), table);
    EXPECT_EQ(table->GetRSTType(), 0);
    // One use comes from opening the file above and one from each of the two requests for the
    // table.
    EXPECT_EQ(project.Uses(), 3);
    Watch::On(table, WObjectDestroyEvent::Code);

    struct Step {
      int refs;
      int uses;
    };
    // Each release takes one reference and one file use: 2 and 3 become 1 and 2, then 0 and 1.
    // Even with no references left the table stays registered, because the use from OpenFile still
    // keeps the file open.
    for (const Step& step : {Step{1, 2}, Step{0, 1}}) {
      table->DestroyNow();
      EXPECT_EQ(table->GetRefCount(), step.refs);
      EXPECT_EQ(project.Uses(), step.uses);
      EXPECT_EQ(Watch::count, 0) << "the table lives while its file is open";
    }
    EXPECT_EQ(RSTMgr::Instance()->FindIndirectRSTForFile(fileId, kStyleLayer), table);

    // This gives up the last use, and it is the closing of the file that destroys the table and
    // removes it from the manager.
    project.Files()->CloseFile(fileId, 0);
    EXPECT_EQ(Watch::count, 1);
    EXPECT_EQ(RSTMgr::Instance()->FindIndirectRSTForFile(fileId, kStyleLayer), nullptr);
  });
}

TEST(RSTTables, ATableWhoseFileClosesUnderItsHoldersGoesOnWithoutAFile) {
  IN_FRESH_PROCESS([] {
    StyleFileProject project;
    const int fileId = project.Files()->OpenFile(project.path.c_str(), "r");
    RSTIndirect* table = RSTMgr::GetIndirectRSTForFile(fileId, kStyleLayer);
    RSTMgr::GetIndirectRSTForFile(fileId, kStyleLayer);
    Watch::On(table, RSTDeletedEvent::Code);

    // The file is closed here with two references to the table still held. The table announces the
    // loss and drops its file id, but keeps its references and its one style, so holders can go on
    // using it.
    project.Files()->CloseFile(fileId, 1);
    EXPECT_EQ(Watch::count, 1);
    EXPECT_EQ(table->OwnsFile(), 0);
    EXPECT_EQ(table->GetFileId(), -1);
    EXPECT_EQ(table->GetRefCount(), 2);
    EXPECT_EQ(table->GetNumREPStyles(), 1);

    // A file opened afterwards may get the same id: it is not this table's.
    const int reopened = project.Files()->OpenFile(project.path.c_str(), "r");
    EXPECT_NE(RSTMgr::Instance()->FindIndirectRSTForFile(reopened, kStyleLayer), table);
    // One call for each of the two references. The table must be gone from the manager's list
    // afterwards, without having closed the file reopened above.
    table->DestroyNow();
    table->DestroyNow();
    EXPECT_EQ(project.Uses(), 1) << "the table's end closes nothing of the new file";
    EXPECT_EQ(RSTMgr::Instance()->GetIndirectList()->GetCount(), 0);
  });
}

// A memory layer whose "Key" field keys shapes 10 to 13.
class ShapeLayer : public ::testing::Test {
 protected:
  // The memory format is registered before a file of that format is created. The fatal checks stop
  // a test early when the file or layer is missing, before either is used.
  void SetUp() override {
    ARTInitSystem();
    MRYRegister();
    fp = GDBCreate(GDB_FORMAT_MEMORY, "shapes", 10, 10, 0, 1, "");
    ASSERT_NE(fp, nullptr);
    layer = GDBCreateLayer(fp, "L", "D", "");
    ASSERT_NE(layer, nullptr);
    GDBAddField(layer, "Key", GDB_FIELD_STRING, nullptr);
    ASSERT_EQ(LUTSetRepCodeField(layer, "Key"), 1);
    const char* keys[] = {"oak", "elm", "ash", "yew"};
    for (int i = 0; i < 4; ++i) {
      // The new shape must get exactly the id asked for, since the tests refer to the shapes by
      // the numbers 10 to 13.
      ASSERT_EQ(GDBCreateShape(layer, 10 + i), 10 + i);
      LUTSetRepCode(layer, 10 + i, keys[i]);
    }
  }
  void TearDown() override { GDBClose(fp); }
  FILE* fp = nullptr;
  GDBLayer_t* layer = nullptr;
};

// A one-point shape of a symbol that shows a text widens the symbol's box
// by the measured text, placed by the text's alignment; the layer's own
// table gives the style.
TEST_F(ShapeLayer, ASymbolsTextWidensItsBoxAsItsAlignmentPlacesIt) {
  GDBAddField(layer, "Label", GDB_FIELD_STRING, nullptr);
  GDBSetTextField(layer, "Label");
  for (int id : {10, 11, 12}) GDBSetText(layer, id, "abcd");
  // Only "oak" gets a text part. The style for "elm" has a part of another kind, so shape 11 has a
  // text and a style and still must not widen its box.
  auto* own = new RSTIndirect(1, "symbols", 0);
  AddStyle(own, 5, "oak");
  ASSERT_EQ(ARTGetPrimType(310), 4) << "vector text";
  own->AddPart(5, ARTBuildPart(1, 310, 0, nullptr), 0);
  AddStyle(own, 6, "elm");
  own->AddPart(6, ARTBuildPart(1, 1010, 0, nullptr), 0);
  GDBSetRepTable(layer, *own);
  // This table is left without styles. It is the one asked below, so any style that is found must
  // come from the layer's own table.
  auto* asked = new RSTIndirect(1, "asked", 0);

  // Static so that the measuring function, a lambda without captures, can read the alignment of
  // the current case.
  static int alignment = 0;
  TextDrawStateHooks measure{};
  measure.measureText = [](ARTStyle_t*, ARTPart_t*, const char* text, double* width, double* height, int* align) {
    *width = 10.0 * static_cast<double>(std::strlen(text));
    *height = 8;
    *align = alignment;
    return 1;
  };
  // Alignment 0 puts the text to the right of the anchor, 100 to 180; 1 centres it, 60 to 140; 2
  // puts it to the left, 20 to 100. The box from 90 to 110 is only ever widened, so case 2 keeps
  // 110 on the right. The top becomes 200 + 16 = 216 and the bottom stays at 190.
  struct Case {
    int shape, alignment;
    bool measured;
    double lowX, highX, highY;
  };
  // Scale 2: the text is 80 wide and 16 high over the anchor (100, 200).
  const Case cases[] = {
      {10, 0, true, 90, 180, 216},  {10, 1, true, 60, 140, 216},
      {10, 2, true, 20, 110, 216},  {10, 7, true, 90, 110, 216},  // an unknown alignment: the height only
      {11, 1, true, 90, 110, 210},                                // a line style draws no text
      {12, 1, true, 90, 110, 210},                                // the key has no style
      {13, 1, true, 90, 110, 210},                                // no text
      {10, 1, false, 90, 110, 210},                               // nothing measures
  };
  const GDBVertex anchor{100, 200, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shape << "/" << c.alignment << "/" << c.measured);
    alignment = c.alignment;
    RSTSetTextDrawStateHooks(c.measured ? &measure : nullptr);
    // The box is grown in place, so each case starts from a new one, and the anchor is copied
    // because the call takes a pointer to it.
    GDBVertex low{90, 190, 0}, high{110, 210, 0}, at = anchor;
    asked->GetTextBBoxFromSymbolRepCode(layer, c.shape, &low, &high, &at, 2.0);
    EXPECT_EQ(low.x, c.lowX);
    EXPECT_EQ(low.y, 190);
    EXPECT_EQ(high.x, c.highX);
    EXPECT_EQ(high.y, c.highY);
  }
  // The hooks point to a local variable of this test and would dangle once it returns.
  RSTSetTextDrawStateHooks(nullptr);
  EXPECT_NE(GDBGetRepTable(layer), nullptr) << "the layer keeps its table";
  own->DestroyNow();
  asked->DestroyNow();
}

TEST_F(ShapeLayer, TheCompositeAsksDirectThenSharedThenDefault) {
  // A direct table finds a style by the shape's id, so code 10 belongs to shape 10. The shared
  // table goes by the key in the layer's field instead.
  auto* direct = new RSTDirect(layer, 1, "direct", 1);
  AddStyle(direct, 10, "d10");
  auto* shared = new RSTIndirect(1, "shared", 0);
  AddStyle(shared, 5, "oak");
  AddStyle(shared, 6, "elm");
  auto* fallback = new RSTDirect(nullptr, 1, "fallback", 8);
  AddStyle(fallback, 12, "any");
  RSTComposite* composite = RSTComposite::Create();
  composite->LinkRST(direct, 1);
  composite->LinkRST(shared, 0);
  composite->LinkRST(fallback, 8);
  ASSERT_EQ(composite->GetLink(8), fallback);

  struct Case {
    int shape;
    RST* table;
    int code;
    const char* key;
  };
  // Shape 12 has the key "ash", for which the shared table has no style, so the code comes from
  // the default table. The key reported is still "ash" and not the "any" that its style was added
  // with. For shape 13 no table has a style, which gives code -1 and no style.
  const Case cases[] = {
      {10, direct, 10, "d10"},  // the direct table first, though the shared one keys "oak"
      {11, shared, 6, "elm"},
      // The shared table answers the field's key even without a style for it.
      {12, fallback, 12, "ash"},
      {13, shared, -1, "yew"},  // nobody draws it: the shared table stands
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    EXPECT_EQ(composite->FindShapeRST(layer, c.shape), c.table);
    EXPECT_EQ(composite->GetShapeREPCode(layer, c.shape, 0), c.code);
    const char* key = composite->GetShapeKey(layer, c.shape, 0);
    EXPECT_STREQ(key ? key : "(none)", c.key ? c.key : "(none)");
    EXPECT_EQ(composite->GetShapeStyle(layer, c.shape, 0, 0) != nullptr, c.code != -1);
  }

  // An emptied direct table is passed over.
  direct->ClearAllStyles(0, 0);
  // With the direct styles cleared, shape 10 falls through to the shared table, which has a style
  // for its key "oak".
  EXPECT_EQ(composite->FindShapeRST(layer, 10), shared);

  // Without a manager the composite takes its direct and default tables
  // with it, never the shared one.
  Watch::On(shared, WObjectDestroyEvent::Code);
  // Tests of this fixture may share a process, so the counter could hold events from an earlier
  // one.
  Watch::count = 0;
  composite->DestroyNow();
  EXPECT_EQ(Watch::count, 0);
  EXPECT_EQ(shared->GetNumREPStyles(), 2);
  shared->DestroyNow();
}

TEST_F(ShapeLayer, ASharedTableKeysByShapeIdWithoutAKeyFieldOnlyWhenItClassifiesByShapeId) {
  // Naming a field that does not exist fails and also clears the key field that SetUp had chosen,
  // which is the state this test needs.
  EXPECT_EQ(LUTSetRepCodeField(layer, "Missing"), 0);
  ASSERT_EQ(layer->nREPCodeField, GDB_FIELD_NONE);
  TYRNOwned<RSTIndirect> table(new RSTIndirect(1, "classes", 0));
  // The key is the text of a shape id, so it can match shape 11 once ids serve as keys.
  AddStyle(table.get(), 3, "11");
  EXPECT_EQ(table->SetClassificationSource("<Shape Id>"), 0) << "only a classification table has a source";
  EXPECT_EQ(table->GetShapeKey(layer, 11, 0), nullptr);

  table->SetClassificationRST();
  // Accepting a field as the source is not enough: the layer has no key field now, so the shape
  // still has no key.
  ASSERT_EQ(table->SetClassificationSource("Key"), 1);
  EXPECT_EQ(table->GetShapeKey(layer, 11, 0), nullptr);
  // The special source name is matched without regard to case.
  ASSERT_EQ(table->SetClassificationSource("<shape id>"), 1);
  EXPECT_STREQ(table->GetShapeKey(layer, 11, 0), "11");
  EXPECT_EQ(table->FindShapeRST(layer, 11), table.get());
  EXPECT_EQ(table->GetShapeREPCode(layer, 12, 0), -1);
  // Of the shapes 10 to 13 just one has an id that the table has a style for, so the other ids are
  // not listed as used.
  HeapList used(table->GetUsedKeys(layer));
  ASSERT_EQ(CountStringList(used.get()), 1);
  EXPECT_STREQ(used.get()[0], "11");
}

TEST(RSTTables, LinkingADirectTableReleasesTheOneLinkedBefore) {
  IN_FRESH_PROCESS([] {
    ARTInitSystem();
    // The manager is created before the composite, because a composite treats its linked tables
    // differently when there is none, as the composite test above shows.
    RSTMgr::Instance();
    TYRNOwned<RSTComposite> composite(RSTComposite::Create());
    auto* old = new RSTDirect(nullptr, 1, "old", 1);
    RSTMgr::Instance()->RegisterRST(old);
    // Stands for a second holder. Linking the next table must release the composite's reference
    // and no more, so the old table survives it with a count of 1.
    old->AddReference();
    composite->LinkRST(old, 1);
    Watch::On(old, WObjectDestroyEvent::Code);

    auto* next = new RSTDirect(nullptr, 1, "new", 1);
    RSTMgr::Instance()->RegisterRST(next);
    composite->LinkRST(next, 1);
    EXPECT_EQ(composite->GetLink(1), next);
    EXPECT_EQ(old->GetRefCount(), 1) << "one reference released, the other holder's kept";
    // Linking null releases the new table as well. Once the old one has lost its last reference,
    // the manager's direct list must be empty.
    composite->LinkRST(nullptr, 1);
    old->DestroyNow();
    EXPECT_EQ(Watch::count, 1);
    EXPECT_EQ(RSTMgr::Instance()->GetDirectList()->GetCount(), 0);
  });
}

TEST(RSTTables, SavingUnderANewNameMovesTheTableToANewFile) {
  IN_FRESH_PROCESS([] {
    StyleFileProject project;
    TYRNOwned<RSTIndirect> table(new RSTIndirect(project.path.c_str(), kStyleLayer));
    const int oldId = table->GetFileId();
    ASSERT_NE(oldId, -1);
    ASSERT_EQ(table->CanBeModified(), 1);
    Watch::On(table.get(), RSTFileIdChangeEvent::Code);

    AddStyle(table.get(), 7, "canal");
    ASSERT_EQ(table->IsModified(), 1);
    // A null name saves to the table's present file. The id stays the same, so no id change event
    // is sent.
    EXPECT_EQ(table->Save(nullptr), 1);
    EXPECT_EQ(Watch::count, 0);
    EXPECT_EQ(table->GetFileId(), oldId);
    EXPECT_EQ(table->IsModified(), 0);

    const std::string copy = project.dir.file("Canals.rst");
    // A new name makes the table switch to the new file and give up the old one, which it
    // announces with a single event.
    EXPECT_EQ(table->Save(copy.c_str()), 1);
    EXPECT_EQ(Watch::count, 1);
    EXPECT_NE(table->GetFileId(), -1);
    EXPECT_STREQ(project.Files()->GetFileName(table->GetFileId()), copy.c_str());
    EXPECT_EQ(project.Uses(), 0) << "the old file is released";

    // Read before the table is destroyed, since the new file need not use the same layer number as
    // the old one.
    const int copyLayer = table->GetLayerNumber();
    table.reset();
    TYRNOwned<RSTIndirect> reread(new RSTIndirect(copy.c_str(), copyLayer));
    // One style was in the file from the start and "canal" was added, which makes two. The table
    // that wrote them is gone, so the count comes from the file.
    EXPECT_EQ(reread->GetNumREPStyles(), 2);
    reread.reset();
    TYRNOwned<RSTIndirect> original(new RSTIndirect(project.path.c_str(), kStyleLayer));
    EXPECT_EQ(original->GetNumREPStyles(), 2) << "the save in place reached the file";
  });
}

// A write that runs out of room half-way: the process may write no file
// longer than the limit while the object lives.
class FileSizeLimit {
 public:
  // Beyond the limit a write raises SIGXFSZ, which by default ends the process. Ignoring the
  // signal turns this into a failed write that Save can report. Just the soft limit is lowered, so
  // the process may raise it again.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &former_);
    formerSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = former_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit is lifted before the former signal handling returns, so no write can meet the low
  // limit with the signal active.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &former_);
    std::signal(SIGXFSZ, formerSignal_);
  }

 private:
  rlimit former_{};
  void (*formerSignal_)(int) = nullptr;
};

TEST(RSTTables, ASaveUnderANameThatFailsOnTheWayKeepsTheFileOfThatName) {
  IN_FRESH_PROCESS([] {
    StyleFileProject project;
    const std::string other = project.dir.file("Other.rst");
    styletabletest::WriteRiversStyleFile(other);
    // The first target is the table's own file and the second a different file that already
    // exists. Neither may be damaged by a save that breaks off.
    for (const std::string& target : {project.path, other}) {
      SCOPED_TRACE(target);
      // Read anew in each pass, because the save that succeeds at the end of a pass changes its
      // target.
      const std::string before = ReadFile(target);
      TYRNOwned<RSTIndirect> table(new RSTIndirect(project.path.c_str(), kStyleLayer));
      const int oldId = table->GetFileId();
      AddStyle(table.get(), 7, "canal");
      {
        // The inner block confines the limit to this one save, so the later save runs without it.
        FileSizeLimit limit(32);
        EXPECT_EQ(table->Save(target.c_str()), 0);
      }
      EXPECT_EQ(ReadFile(target), before);
      EXPECT_EQ(table->GetFileId(), oldId) << "the table keeps its file";
      EXPECT_EQ(table->IsModified(), 1);
      // The full listing of the directory is compared, so a temporary file left by the failed save
      // would show up under any name.
      EXPECT_EQ(CommandOutput("ls " + ShellWord(project.dir.path())), "Other.rst\nRivers.rst\n")
          << "no file is left beside";
      EXPECT_EQ(table->Save(target.c_str()), 1) << "with room the same save succeeds";
      EXPECT_NE(ReadFile(target).find("canal"), std::string::npos);
    }
  });
}

TEST(RSTTables, AReadOnlyFileRefusesTheSaveAndKeepsTheChangesMarked) {
  IN_FRESH_PROCESS([] {
    StyleFileProject project;
    // Opened for reading only, unlike the tables made from a path above, which could be saved in
    // place.
    const int fileId = project.Files()->OpenFile(project.path.c_str(), "r");
    ASSERT_NE(fileId, -1);
    TYRNOwned<RSTIndirect> table(new RSTIndirect(fileId, kStyleLayer));
    ASSERT_EQ(table->GetFileId(), fileId);
    AddStyle(table.get(), 7, "canal");
    EXPECT_EQ(table->IsWritable(), 0);
    EXPECT_EQ(table->Save(nullptr), 0);
    // The change stays marked after the refusal, so a caller can still tell that there is
    // something unsaved.
    EXPECT_EQ(table->IsModified(), 1);
  });
}

}  // namespace

}  // namespace rst_test
