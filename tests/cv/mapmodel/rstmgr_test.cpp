/*
 * Checks the process-wide manager of shared style tables. Tables are asked for by file id, file
 * name or plain name, and asking again must give the same table with one more reference and, for a
 * table bound to a file, one more use of that file. The later cases follow those counts down
 * through Shutdown, after which Instance() stays null. StyleFileProject supplies the project, the
 * path of its style file and the number of uses that file has.
 */
#include "cv/mapmodel/rstmgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/heap.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artsymbols.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/stylefilelist.h"
#include "styletablefixture.h"
#include "testsupport.h"

namespace rstmgr_test {

// The manager lives once per process and is never made again after it
// goes, so every case runs in a process of its own.
namespace {

using styletabletest::gCurrent;
using styletabletest::kStyleLayer;
using ProjectWithStyleFile = styletabletest::StyleFileProject;

TEST(RSTMgr, FileBoundTablesAreSharedWithAReferenceAndAFileUseEach) {
  IN_FRESH_PROCESS([] {
    ProjectWithStyleFile fixture;
    const int fileId = fixture.Files()->OpenFile(fixture.path.c_str(), "r");
    ASSERT_NE(fileId, -1);
    // The OpenFile above already counts as a use, so the later figures are given relative to this
    // one.
    const int usesBefore = fixture.Uses();

    RSTIndirect* first = RSTMgr::GetIndirectRSTForFile(fileId, kStyleLayer);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetNumREPStyles(), 1) << "the table reads the style list of its file";
    RSTIndirect* second = RSTMgr::GetIndirectRSTForFile(fileId, kStyleLayer);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->GetRefCount(), 2);
    // Both calls for the same id and layer count, the one that made the table and the one that
    // found it: two references and two file uses.
    EXPECT_EQ(fixture.Uses(), usesBefore + 2);

    // By name, for a working copy too, the shared table is answered.
    EXPECT_EQ(RSTMgr::GetIndirectRSTByName(fixture.path.c_str(), kStyleLayer), first);
    EXPECT_EQ(RSTMgr::GetWorkingRSTByName(fixture.path.c_str(), kStyleLayer), first);
    // The two lookups inside the expectations above take references too, which brings 2 to 4. A
    // getter call is never a mere query here.
    EXPECT_EQ(first->GetRefCount(), 4);
    EXPECT_EQ(fixture.Uses(), usesBefore + 4);
    // Asking for a working copy of a table that is already shared must not leave a second table in
    // the working list.
    EXPECT_TRUE(RSTMgr::Instance()->GetWorkingList()->GetCount() == 0);

    // Another layer of the file is another table.
    RSTIndirect* other = RSTMgr::GetIndirectRSTForFile(fileId, kStyleLayer + 1);
    EXPECT_NE(other, first);
  });
}

TEST(RSTMgr, TablesWithoutAFileAreSharedByNameAndKind) {
  IN_FRESH_PROCESS([] {
    ProjectWithStyleFile fixture;
    RSTIndirect* raster = RSTMgr::GetIndirectRST(0, "RasterRst", 1);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(RSTMgr::GetIndirectRST(0, "rasterrst", 1), raster) << "names match without case";
    EXPECT_EQ(raster->GetRefCount(), 2);

    // Vector tables are shared by name as well, whatever true value asks.
    RSTIndirect* vector = RSTMgr::GetIndirectRST(1, "RasterRst", 0);
    ASSERT_NE(vector, nullptr);
    EXPECT_NE(vector, raster);
    EXPECT_EQ(RSTMgr::GetIndirectRST(1, "RasterRst", 0), vector);
    EXPECT_EQ(RSTMgr::GetIndirectRST(2, "RasterRst", 0), vector);
    // One reference from the call that made the table and one from each of the two lookups, with 1
    // and with 2 as the first argument.
    EXPECT_EQ(vector->GetRefCount(), 3);

    // Without a name there is nothing to match by, so each such call makes a table of its own.
    RSTIndirect* unnamed = RSTMgr::GetIndirectRST(1, nullptr, 0);
    EXPECT_NE(RSTMgr::GetIndirectRST(1, nullptr, 0), unnamed);

    // A file the project does not hold matches none of the file-less tables.
    EXPECT_EQ(RSTMgr::Instance()->FindByFileName("/nowhere/none.rst", 0, RSTMgr::kIndirectList), nullptr);
    // A list type that is not one of the manager's lists finds nothing.
    EXPECT_EQ(RSTMgr::Instance()->FindByStyleList(raster->GetREPStyleList(), 16), nullptr);
    // The same style list is found once the list type is valid, so the null above is due to the
    // type 16 alone.
    EXPECT_EQ(RSTMgr::Instance()->FindByStyleList(raster->GetREPStyleList(), RSTMgr::kIndirectList), raster);
  });
}

TEST(RSTMgr, NewSymbolFileNamesDoNotClashWithTheSharedTablesSymbolFiles) {
  struct Case {
    const char* base;
    std::vector<const char*> symbolFiles;
    const char* expected;
  };
  // The new number is one above the highest in use, and gaps are not filled: plain, (3) and (7)
  // give (8). A plain name counts as number 1, so the next is (2). Names compare without case and
  // with or without the .sym ending, so ROADS(4).sym pushes Roads to 5, while Rivers has no
  // effect. A null base stands for NewSymbol.
  const std::vector<Case> cases = {
      {nullptr, {}, "NewSymbol.sym"},
      {nullptr, {"NewSymbol"}, "NewSymbol(2).sym"},
      {nullptr, {"NewSymbol", "NewSymbol(3)", "NewSymbol(7)"}, "NewSymbol(8).sym"},
      {"Roads", {"ROADS(4).sym", "Rivers"}, "Roads(5).sym"},
      {"Roads", {"Rivers"}, "Roads.sym"},
  };
  for (const Case& c : cases) {
    // Each row needs its own process: the symbol files of an earlier row would otherwise still
    // hang on a shared table and push the number up.
    IN_FRESH_PROCESS([&] {
      ProjectWithStyleFile fixture;
      MRYRegister();
      RSTIndirect* table = RSTMgr::GetIndirectRST(1, "Symbols", 0);
      ASSERT_NE(table, nullptr);
      for (const char* file : c.symbolFiles)
        ASSERT_EQ(ARTCreateSymbolDataSet(table->GetREPStyleList(), file, GDB_FORMAT_MEMORY), 1);
      HeapText name(RSTMgr::GetNewSymbolFileName(c.base));
      EXPECT_STREQ(name.get(), c.expected) << c.symbolFiles.size() << " symbol files";
    });
  }
}

// Records in which pass of the shutdown a table went: the pass a sentinel
// of the same list with many references had reached.
struct Departure {
  // Not owned. It needs more references than the watched table, because its count is read while
  // that table goes.
  RST* sentinel = nullptr;
  int startReferences = 0;
  // Stays 0 if the watched table never goes.
  int pass = 0;
  // The callback keeps the address of this object, so it must stay in place until the table is
  // gone.
  void Watch(RST* table) {
    table->AddCallback(
        WObjectDestroyEvent::Code,
        [](XOMEvent* e) {
          auto* self = static_cast<Departure*>(e->GetUserData());
          // With 10 references at the start and 9 left, one full pass is over and the table goes
          // in pass 10 - 9 + 1 = 2.
          self->pass = self->startReferences - self->sentinel->GetRefCount() + 1;
        },
        EvImmediate, nullptr, this);
  }
};

TEST(RSTMgr, ShutdownReleasesOneReferencePerPassAndIsFinal) {
  IN_FRESH_PROCESS([] {
    ProjectWithStyleFile fixture;
    const int references = 10;
    Departure working, shared;

    working.sentinel = RSTMgr::NewEmptyWorkingRST(1, 0);
    RSTWorking* held = RSTMgr::NewEmptyWorkingRST(1, 0);
    // Two references now, so this table must survive the first pass and go in the second.
    held->AddReference();
    shared.sentinel = RSTMgr::GetIndirectRST(1, "Sentinel", 0);
    RSTIndirect* fileBound = RSTMgr::GetIndirectRSTByName(fixture.path.c_str(), kStyleLayer);
    // This call is not only a check: it takes the second reference that carries the table into the
    // second pass.
    ASSERT_EQ(RSTMgr::GetIndirectRSTByName(fixture.path.c_str(), kStyleLayer), fileBound);
    ASSERT_NE(fileBound->GetFileId(), -1);
    for (Departure* d : {&working, &shared}) {
      // Starts at 1 because a new table already has one reference; nine more make ten.
      for (int i = 1; i < references; ++i) d->sentinel->AddReference();
      d->startReferences = references;
    }
    working.Watch(held);
    shared.Watch(fileBound);

    RSTMgr::Shutdown();
    EXPECT_EQ(working.pass, 2);
    EXPECT_GE(shared.pass, 2);
    // The table goes in the second pass either way. If the sentinel has already lost its reference
    // in that pass, its count is 8 and the formula gives 10 - 8 + 1 = 3, so both figures are
    // accepted.
    EXPECT_LE(shared.pass, 3);
    // The case never opens the file itself, so the only uses were those of the table's two
    // references.
    EXPECT_EQ(fixture.Uses(), 0) << "the file closes with its table";
    EXPECT_EQ(RSTMgr::Instance(), nullptr);
    EXPECT_EQ(RSTMgr::Instance(), nullptr) << "never made again";
  });
}

TEST(RSTMgr, ATableMadeForAnIdWithoutAFileIsNotTheTableOfAFileOpenedLaterWithThatId) {
  IN_FRESH_PROCESS([] {
    ProjectWithStyleFile fixture;
    // No file has id 0 yet: the table has nothing to read.
    RSTIndirect* fileless = RSTMgr::GetIndirectRSTForFile(0, kStyleLayer);
    ASSERT_NE(fileless, nullptr);
    EXPECT_EQ(fileless->GetNumREPStyles(), 0);
    const int fileId = fixture.Files()->OpenFile(fixture.path.c_str(), "r");
    // The case depends on this: the first file opened must get the very id the file-less table was
    // made for, or the two could not be confused.
    ASSERT_EQ(fileId, 0);

    RSTIndirect* filed = RSTMgr::GetIndirectRSTForFile(fileId, kStyleLayer);
    ASSERT_NE(filed, nullptr);
    EXPECT_NE(filed, fileless);
    EXPECT_EQ(filed->GetNumREPStyles(), 1) << "the table reads the file that now has the id";
    // The lookup by name must also pass over the file-less table.
    EXPECT_EQ(RSTMgr::GetIndirectRSTByName(fixture.path.c_str(), kStyleLayer), filed);
  });
}

TEST(RSTMgr, ShutdownEndsWhileAnotherHolderKeepsTheTablesFileOpen) {
  IN_FRESH_PROCESS([] {
    ProjectWithStyleFile fixture;
    const int fileId = fixture.Files()->OpenFile(fixture.path.c_str(), "r");
    ASSERT_NE(fileId, -1);
    const int usesBefore = fixture.Uses();
    RSTIndirect* table = RSTMgr::GetIndirectRSTForFile(fileId, kStyleLayer);
    ASSERT_NE(table, nullptr);
    // Counts destroy events, so a table destroyed twice would show as 2.
    int gone = 0;
    table->AddCallback(
        WObjectDestroyEvent::Code, [](XOMEvent* e) { ++*static_cast<int*>(e->GetUserData()); }, EvImmediate, nullptr,
        &gone);

    RSTMgr::Shutdown();
    EXPECT_EQ(gone, 1);
    // The file is still in use after its table has gone, so Shutdown cannot wait for the use count
    // to reach zero; it gives back only what the table took.
    EXPECT_EQ(fixture.Uses(), usesBefore) << "the other holder's use stays";
  });
}

TEST(RSTMgr, TheStyleFileListBindsItsEntriesToTheSharedTables) {
  IN_FRESH_PROCESS([] {
    ProjectWithStyleFile fixture;
    TYRNCREFileEntryList::SetCurrentProject(gCurrent);
    // Starts as neither 0 nor 1, so that an answer written by the calls below can be told from the
    // initial value.
    int owns = -1;
    EXPECT_EQ(TYRNCREFileEntryList::OpenStyleTableOfFile(fixture.path.c_str(), &owns), nullptr)
        << "no manager yet, so nothing binds";

    // This first call makes the manager, and from here on the same request binds.
    RSTMgr* manager = RSTMgr::Instance();
    RSTAbstract* table = TYRNCREFileEntryList::OpenStyleTableOfFile(fixture.path.c_str(), &owns);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(owns, 1);
    EXPECT_TRUE(manager->GetIndirectList()->IsMember(table));
    EXPECT_EQ(TYRNCREFileEntryList::OpenStyleTableOfFile(fixture.path.c_str(), &owns), table);
    EXPECT_EQ(owns, 0) << "found, not made";

    RSTMgr::Shutdown();
    EXPECT_EQ(TYRNCREFileEntryList::OpenStyleTableOfFile(fixture.path.c_str(), &owns), nullptr)
        << "the list forgets the manager when it goes";
    // The list's project is static state, so it is cleared before the fixture goes.
    TYRNCREFileEntryList::SetCurrentProject(nullptr);
  });
}

}  // namespace

}  // namespace rstmgr_test
