#include "cv/mapmodel/filemanager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <cstring>
#include <memory>
#include <string>

#include "base/low/cipher.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/fmowner.h"
#include "cv/mapmodel/tyrnaction.h"
#include "fmtestsupport.h"
#include "opencount.h"
#include "paneltestsupport.h"

namespace filemanager_test {

namespace {

// Works in the folder for the life of the object.
struct InFolder {
  // Working folder at construction. The destructor returns to it, so a failed ASSERT, which leaves
  // the test early, does not strand later tests in the temporary folder.
  std::string former;
  explicit InFolder(const std::string& folder) : former(IMPGetCWD()) { IMPSetCWD(folder.c_str()); }
  ~InFolder() { IMPSetCWD(former.c_str()); }
};

TEST_F(FileManagerTest, AnEntryWhoseFileIsGoneDoesNotClaimItsInode) {
  // A file deleted from under its entry frees its inode for the next new
  // file; moving it away leaves the entry in the same state, deterministically.
  const std::string path = Native("x.zyq");
  const int id = manager->OpenFile(path.c_str(), "r+");
  ASSERT_NE(id, -1);
  ASSERT_EQ(std::rename(path.c_str(), dir.file("y.zyq").c_str()), 0);
  // y.zyq now has the inode the entry was opened on, so a match by inode alone would give id here.
  // The entry's own path leads nowhere at this point, and the answer has to be -1.
  EXPECT_EQ(manager->FindFileIdByName(dir.file("y.zyq").c_str()), -1);
  ASSERT_EQ(std::rename(dir.file("y.zyq").c_str(), path.c_str()), 0);
  // The miss above did not drop the entry: with its file back in place it answers again.
  EXPECT_EQ(manager->FindFileIdByName(path.c_str()), id);
}

TEST_F(FileManagerTest, OneDataSetUnderOtherSpellingsIsOneCountedEntry) {
  const std::string path = Native("x.zyq");
  IMPMkDirectory(dir.file("d").c_str());
  ASSERT_EQ(symlink(path.c_str(), dir.file("link.zyq").c_str()), 0);
  InFolder here(dir.path());

  const int id = manager->OpenFile("x.zyq", "r+");
  ASSERT_NE(id, -1);
  // None of these names has the text the entry was opened with; they lead to the same file through
  // a dot, a parent folder and a symbolic link.
  for (const char* other : {"./x.zyq", "d/../x.zyq", "link.zyq"}) {
    EXPECT_EQ(manager->FindFileIdByName(other), id) << other;
  }
  // Asking for "r" still gives the entry opened with "r+" and raises its count to 2. The first
  // unforced close then takes one use off and returns 0; the second finds the last use, removes
  // the entry and returns 1.
  EXPECT_EQ(manager->OpenFile("./x.zyq", "r"), id);
  EXPECT_EQ(manager->FindById(id)->GetUseCount(), 2);
  EXPECT_EQ(manager->CloseFile(id, 0), 0);
  EXPECT_NE(manager->FindById(id), nullptr);
  EXPECT_EQ(manager->CloseFile(id, 0), 1);
  EXPECT_EQ(manager->FindById(id), nullptr);

  // A forced close removes the entry whatever its count.
  const int again = manager->OpenFile("d/../x.zyq", "r+");
  manager->OpenFile("link.zyq", "r+");
  // The count is 2 here, yet one call is enough.
  EXPECT_EQ(manager->CloseFile(again, 1), 1);
  EXPECT_EQ(manager->FindById(again), nullptr);
  // An id without an entry closes nothing and returns 0, even when forced.
  EXPECT_EQ(manager->CloseFile(-1, 1), 0);
}

// Needs a file system that tells upper from lower case; on another kind both names would be one
// file with one entry.
TEST_F(FileManagerTest, NamesThatDifferOnlyInCaseAreTwoFiles) {
  const int lower = manager->OpenFile(Native("case.zyq").c_str(), "r+");
  const int upper = manager->OpenFile(Native("CASE.zyq").c_str(), "r+");
  ASSERT_NE(lower, -1);
  ASSERT_NE(upper, -1);
  EXPECT_NE(lower, upper);
  EXPECT_EQ(manager->GetFileName(upper), dir.file("CASE.zyq"));
  EXPECT_EQ(manager->GetChildCount(), 2);
}

TEST_F(FileManagerTest, IdsAreTakenAsAskedWhileFreeAndNeverReused) {
  // Granting 7 moves the counter past it, so the next request without a wish (-1) gets 8.
  EXPECT_EQ(manager->AllocateFileId(7), 7);
  EXPECT_EQ(manager->AllocateFileId(-1), 8);
  // 7 was handed out above, but no entry carries it yet, so it can still be had by asking.
  const int seven = manager->OpenOrCreateEntry(Native("seven.zyq").c_str(), "r", 7, 0);
  EXPECT_EQ(seven, 7);
  // 7 exists now: the counter answers instead.
  EXPECT_EQ(manager->AllocateFileId(7), 9);
  // 3 lies below the counter and belongs to no entry: it is granted, and the counter is not set
  // back, so 10 follows 9.
  EXPECT_EQ(manager->AllocateFileId(3), 3);
  EXPECT_EQ(manager->AllocateFileId(-1), 10);
  manager->CloseFile(seven, 1);
  // Closing entry 7 does not free its number: the same file opened again gets the next one from
  // the counter.
  EXPECT_EQ(manager->OpenFile(dir.file("seven.zyq").c_str(), "r"), 11);
}

TEST_F(FileManagerTest, ModesAndFilesThatDoNotOpen) {
  const std::string native = Native("m.zyq");
  FileEvents events(manager.get());
  struct Case {
    const char* path;
    const char* mode;
  } refused[] = {{native.c_str(), "w"}, {native.c_str(), nullptr}, {"", "r"}, {nullptr, "r"}};
  // Mode "w", a null mode, an empty path and a null path are each turned down with -1 and leave no
  // entry behind.
  for (const Case& c : refused) EXPECT_EQ(manager->OpenFile(c.path, c.mode), -1) << (c.mode ? c.mode : "(null)");
  EXPECT_EQ(manager->GetChildCount(), 0);

  // Nothing recognises it: no id is taken.
  WriteFile(dir.file("plain.txt"), "just some words\n");
  EXPECT_EQ(manager->OpenFile(dir.file("plain.txt").c_str(), "r"), -1);
  // 0 is the first id this manager gives, which shows that none of the refused opens above used
  // one up.
  EXPECT_EQ(manager->AllocateFileId(-1), 0);

  // Recognised but never opened: the id is used up, nobody hears of it.
  WriteFile(dir.file("broken.fmf"), "FMNO");
  EXPECT_EQ(manager->OpenFile(dir.file("broken.fmf").c_str(), "r+"), -1);
  // The check above took 0 and the failed open took 1, so 2 comes next.
  EXPECT_EQ(manager->AllocateFileId(-1), 2);
  EXPECT_EQ(manager->GetChildCount(), 0);

  // Asked for update, opened read-only.
  WriteFile(dir.file("ro.fmf"), "FMRO");
  // The capital R is accepted: mode letters are matched without regard to case.
  const int ro = manager->OpenFile(dir.file("ro.fmf").c_str(), "R+");
  ASSERT_NE(ro, -1);
  // The mode reported is the one obtained, not the one asked for: 1 for this read-only file, 2 for
  // the native file opened for update below.
  EXPECT_EQ(manager->GetOpenMode(ro), 1);
  EXPECT_EQ(manager->GetOpenMode(manager->OpenFile(native.c_str(), "r+")), 2);
  EXPECT_EQ(events.added, 2);
}

TEST_F(FileManagerTest, OpenForDisplayTellsTheUserWhy) {
  struct Case {
    std::string path;
    std::string shown;
  } cases[] = {
      // Without a display the popup's text goes to the standard error,
      // followed by a line end.
      {dir.file("missing.zyq"), "File `" + dir.file("missing.zyq") + "' does not exist.\n\n"},
      {dir.file("project.gpr"), ""},
      {dir.file("folder"), "`" + dir.file("folder") + "' is a directory, not a file: name a file in it.\n\n"},
      {dir.file("empty.dat"), "File `" + dir.file("empty.dat") + "' is empty: it holds nothing to show.\n\n"},
      // No one reads it and no panel defines raw data yet.
      {dir.file("raw.dat"), "Failed to open requested file (" + dir.file("raw.dat") + "),\nunrecognised format.\n\n"},
  };
  // A project file is turned down in silence by OpenForDisplay: -1, and nothing on the standard
  // error.
  WriteFile(dir.file("project.gpr"), "not a data file\n");
  IMPMkDirectory(dir.file("folder").c_str());
  WriteFile(dir.file("empty.dat"), "");
  WriteFile(dir.file("raw.dat"), "raw bytes\n");
  for (const Case& c : cases) {
    // Google Test allows one capture of the standard error at a time, so each case collects its
    // text before the next begins.
    testing::internal::CaptureStderr();
    EXPECT_EQ(manager->OpenForDisplay(c.path.c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.shown) << c.path;
  }

  // Unrecognised in a folder that cannot be written.
  const std::string locked = dir.file("locked");
  IMPMkDirectory(locked.c_str());
  WriteFile(locked + "/raw.dat", "raw bytes\n");
  // Root can write to a folder of mode 0555, so the message would not come up when the tests run
  // as root.
  if (getuid() != 0) {
    // DKChmod knows only its own mode codes: the mode is set directly.
    chmod(locked.c_str(), 0555);
    testing::internal::CaptureStderr();
    EXPECT_EQ(manager->OpenForDisplay((locked + "/raw.dat").c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Can not open file '" + locked + "/raw.dat' \nCan not define as RAW since directory is not writable.\n");
    // Without write permission on the folder, the file inside could not be deleted afterwards.
    chmod(locked.c_str(), 0755);
  }

  // A file its owner may not read; root reads it all the same, so the case
  // runs for other users only.
  if (getuid() != 0) {
    const std::string unreadable = Native("unreadable.zyq");
    chmod(unreadable.c_str(), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(manager->OpenForDisplay(unreadable.c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "File `" + unreadable + "' cannot be read: you have no permission to read it.\n\n");
    chmod(unreadable.c_str(), 0644);
  }

  // Recognised but unreadable, with a key prompter installed.
  WriteFile(dir.file("broken.fmf"), "FMNO");
  IMPEncryptKeyPrompter former =
      IMPSetEncryptKeyPrompter([](const void*, const char*, const char*) -> char* { return nullptr; });
  testing::internal::CaptureStderr();
  EXPECT_EQ(manager->OpenForDisplay(dir.file("broken.fmf").c_str()), -1);
  const std::string shown = testing::internal::GetCapturedStderr();
  // The former prompter goes back before the text is checked. The one installed above answers null
  // to every request, so no key is ever supplied.
  IMPSetEncryptKeyPrompter(former);
  // A search that may start only at 0 tests for a prefix. The rest of the message is left open and
  // printed if the check fails.
  EXPECT_EQ(shown.rfind("'" + dir.file("broken.fmf") + "' of type FMFK (Fake test format) is unreadable", 0), 0u)
      << shown;

  // A readable file opens; the second time it is the same entry.
  const int id = manager->OpenForDisplay(Native("shown.zyq").c_str());
  ASSERT_NE(id, -1);
  EXPECT_EQ(manager->OpenForDisplay(dir.file("shown.zyq").c_str()), id);
  // Each OpenForDisplay counts as a use of its own, so an entry shown twice needs two unforced
  // closes.
  EXPECT_EQ(manager->FindById(id)->GetUseCount(), 2);
}

// The look-up, the test and the open share one look at the file: it is
// opened once to be read and once to be worked on.
TEST_F(FileManagerTest, OpeningForDisplayOpensTheFileTwice) {
  const std::string path = Native("twice.zyq");
  // The watch starts after Native has made the file, which keeps the opens needed for that out of
  // the count.
  opencount::Watch watch(path);
  const int id = manager->OpenForDisplay(path.c_str());
  ASSERT_NE(id, -1);
  EXPECT_NE(manager->GetFileHandle(id), nullptr);
  // OpenForDisplay takes no mode; a file that can be written comes out open for update.
  EXPECT_EQ(manager->GetOpenMode(id), 2);
  EXPECT_EQ(watch.opens(), 2);
}

TEST_F(FileManagerTest, AProjectFileIsHandedToTheOpenProjectAction) {
  // The action is a lambda without captures, which can still reach a static. Clearing it lets the
  // test be repeated in one run.
  static std::string opened;
  opened.clear();
  ScopedAction project("OpenProject", [](TYRNAction*, TYRNObject*, int argc, VORNNode** argv) -> VORNNode* {
    if (argc == 1) opened = argv[0]->value.text ? argv[0]->value.text : "";
    return nullptr;
  });
  WriteFile(dir.file("work.gpr"), "a project\n");
  // -1 says that no file entry came of the call, not that the project was refused: the action did
  // receive the path.
  EXPECT_EQ(manager->OpenForDisplayOrProject(dir.file("work.gpr").c_str()), -1);
  EXPECT_EQ(opened, dir.file("work.gpr"));
}

TEST_F(FileManagerTest, EventsOfAddingAndRemovingEntries) {
  TYRNOwned<TYRNFMOwner> owner(new TYRNFMOwner(nullptr, "Owner"));
  FMFileManager* owned = owner->GetFileManager();
  ASSERT_NE(owned, nullptr);
  FileEvents events(owned);
  const std::string path = Native("e.zyq");
  const int id = owned->OpenFile(path.c_str(), "r+");
  // Reusing an entry raises its count but sends no second added event.
  EXPECT_EQ(owned->OpenFile(path.c_str(), "r+"), id);
  EXPECT_EQ(events.added, 1);
  EXPECT_EQ(events.last, owned->FindById(id));

  FileEvents onFile(owned->GetTYRNFile(id));
  static int misc;
  // The callback is added after the opens, so the count covers the close alone.
  misc = 0;
  owner->AddCallback(
      JMiscEvent::Code, [](XOMEvent*) { ++misc; }, EvImmediate, nullptr, nullptr);
  EXPECT_EQ(owner->IsModified(), 0);
  // Two opens have left the count at 2, so force is needed to remove the entry in one call. The
  // removal is heard both at the manager and at the TYRNFile.
  EXPECT_EQ(owned->CloseFile(id, 1), 1);
  EXPECT_EQ(events.removed, 1);
  EXPECT_EQ(onFile.removed, 1);
  onFile.SourceGone();
  // Opening left the owner unmodified; it is the removal that marks it and sends the one
  // JMiscEvent.
  EXPECT_EQ(owner->IsModified(), 1);
  EXPECT_EQ(misc, 1);

  // Destroying all entries sends neither event.
  owned->OpenFile(path.c_str(), "r+");
  owned->OpenFile(Native("f.zyq").c_str(), "r");
  owned->DestroyChildren();
  EXPECT_EQ(owned->GetChildCount(), 0);
  // One add from the first open and two from the opens just above make 3, while the removals stay
  // at the 1 from the forced close.
  EXPECT_EQ(events.added, 3);
  EXPECT_EQ(events.removed, 1);
}

TEST_F(FileManagerTest, TemporaryFilesGoAtCloseUnlessKeptAndUserFilesNever) {
  for (int keep : {0, 1}) {
    SetDeleteTempFiles(keep ? 0 : 1);
    const int id = manager->CreateTempFile(3, 16, 16, 1, 1, "");
    ASSERT_NE(id, -1) << keep;
    // Copied while the entry exists, because the path is still needed after the close.
    const std::string path = manager->GetFileName(id);
    EXPECT_STRCASEEQ(path.substr(path.size() - 4).c_str(), ".zyq");
    EXPECT_EQ(path.rfind(FMPrivateTempDir(), 0), 0u) << path;
    EXPECT_TRUE(manager->IsHidden(id));
    EXPECT_TRUE(DKCheck(path.c_str()));
    manager->CloseFile(id, 0);
    // With keep 0 the file must be gone after the close, with keep 1 it must still be there.
    EXPECT_EQ(DKCheck(path.c_str()) != 0, keep == 1) << path;
  }
  // The last round switched deletion off; later tests need it on again.
  SetDeleteTempFiles(1);

  // The private folder is the user's alone.
  struct stat status;
  ASSERT_TRUE(DKStat(FMPrivateTempDir(), &status));
  // The mask strips the file type bits from st_mode and leaves the permissions.
  EXPECT_EQ(status.st_mode & 0777, 0700u);

  // A user's file opened hidden, new or reused, stays on disk.
  const std::string mine = Native("mine.zyq");
  const int hidden = manager->OpenHiddenFile(mine.c_str(), "r");
  EXPECT_TRUE(manager->IsHidden(hidden));
  manager->CloseFile(hidden, 1);
  EXPECT_TRUE(DKCheck(mine.c_str()));
  const int shown = manager->OpenFile(mine.c_str(), "r");
  // A hidden open of a file that already has an entry gives that entry back. Closing it must not
  // treat the user's file as a temporary one.
  EXPECT_EQ(manager->OpenHiddenFile(mine.c_str(), "r"), shown);
  manager->CloseFile(shown, 1);
  EXPECT_TRUE(DKCheck(mine.c_str()));
}

TEST_F(FileManagerTest, DisplayNames) {
  struct Case {
    std::string name;
    std::string shown;
  } cases[] = {
      {"abcdefghijklmnopqrst.zyq", "abcdefghijklmnopqrst.zyq"},
      {"abcdefghijklmnopqrstuvwxyz.zyq", "...ijklmnopqrstuvwxyz.zyq"},
  };
  InFolder here(dir.path());
  for (const Case& c : cases) {
    // The two lengths lie on either side of the limit. 24 characters are shown whole; 30 lose the
    // first 8 (a to h) and gain three dots, which makes 3 + 22 = 25. The check stops a new row
    // whose length was not thought about.
    ASSERT_TRUE(c.name.size() == 24 || c.name.size() == 30);
    Native(c.name);
    const int id = manager->OpenFile(c.name.c_str(), "r");
    EXPECT_EQ(TakeText(manager->GetDisplayName(id)), c.shown);
  }
  EXPECT_EQ(manager->GetDisplayName(-1), nullptr);

  // A format whose data-set names are not paths shows its description.
  WriteFile(dir.file("named.fmf"), "FMRO");
  const int named = manager->OpenFile("named.fmf", "r");
  GDBInfo_s* fake = GDBGetFormatInfo(FakeFormat::number);
  // The flag sits in the format's shared description, not in the entry, so it has to go back to 0
  // or later tests of the fake format would see it.
  fake->Caps.NameIsNotPath = 1;
  EXPECT_EQ(TakeText(manager->GetDisplayName(named)), "Fake test format");
  fake->Caps.NameIsNotPath = 0;
}

}  // namespace

namespace {

TEST_F(FileManagerTest, SearchPathFindsAFileOfTheSameNameElsewhere) {
  // Static because the search function below is a lambda without captures.
  static std::string etc;
  etc = dir.file("etc");
  IMPMkDirectory(etc.c_str());
  Native("etc/styles.zyq");
  IMPFindFileFunc former = IMPOverrideFindFileFunc([](const char* key, const char* name) -> char* {
    if (strcmp(key, "etc") != 0) return nullptr;
    // The search answers the one style file for any name; a candidate
    // whose own name differs is not taken.
    return name ? _HString((etc + "/styles.zyq").c_str()) : nullptr;
  });
  // The folder asked for does not exist and the name is in capitals. The search under "etc" still
  // leads to styles.zyq, so the two names are compared without regard to case.
  const int id = manager->OpenStyleFile("/somewhere/else/STYLES.zyq", "r");
  ASSERT_NE(id, -1);
  EXPECT_EQ(manager->GetFileName(id), etc + "/styles.zyq");
  EXPECT_EQ(manager->OpenFromSearchPath("other.zyq", "r", "qkstyles|etc"), -1);
  // The name would fit this time, but the search function answers null for this key.
  EXPECT_EQ(manager->OpenFromSearchPath("styles.zyq", "r", "qkstyles"), -1);
  IMPOverrideFindFileFunc(former);
}

TEST_F(FileManagerTest, ATemporaryStyleTableFileIsMadeOnce) {
  struct Holder : FMTempRSTHolder {
    // Counts refreshes, to show that a call which makes no new file still refreshes the holder.
    int refreshed = 0;
    void RefreshTempRST(int, int) override { ++refreshed; }
  } holder;
  const int id = manager->EnsureTempRSTFile(&holder);
  ASSERT_NE(id, -1);
  EXPECT_EQ(holder.tempRSTFileId, id);
  EXPECT_GT(holder.tempRSTLayer, 0);
  EXPECT_TRUE(manager->IsHidden(id));
  // The holder already carries a file id, so the second call returns that file and adds no entry.
  // RefreshTempRST runs on both calls, hence the 2 below.
  EXPECT_EQ(manager->EnsureTempRSTFile(&holder), id);
  EXPECT_EQ(manager->GetChildCount(), 1);
  EXPECT_EQ(holder.refreshed, 2);
  EXPECT_EQ(manager->EnsureTempRSTFile(nullptr), -1);
}

TEST_F(FileManagerTest, SavedEntriesAreReopenedUnderTheOwnersManager) {
  TYRNOwned<TYRNFMOwner> first(new TYRNFMOwner(nullptr, "First"));
  const std::string path = Native("kept.zyq");
  const int id = first->GetFileManager()->OpenFile(path.c_str(), "r+");
  first->GetFileManager()->SetUserVisible(id, 0);
  // Open at the time of saving, but not to be found again after the tree is recreated.
  first->GetFileManager()->CreateTempFile(3, 8, 8, 1, 1, "");
  std::unique_ptr<PTNSubTree> saved(first->GetFileManager()->SerializeTree());
  ASSERT_NE(saved, nullptr);

  // One missing file is reported and left out.
  auto* gone = new PTNSubTree("FMGDBFile");
  gone->AddChild(new PTNString("Name", dir.file("gone.zyq").c_str()));
  auto* info = new PTNSubTree("InstanceInfo");
  info->AddChild(new PTNInteger("UserVisible", 1));
  gone->AddChild(info);
  saved->AddChild(gone);

  TYRNOwned<TYRNFMOwner> second(new TYRNFMOwner(nullptr, "Second"));
  TYRNObject* made = GetTYRNRegistry()->RecreateSerializedObjects(saved.get(), second.get());
  // The tree is read into the manager the new owner already has; no second manager is made beside
  // it.
  ASSERT_EQ(made, second->GetFileManager());
  // Of the three candidates, kept.zyq alone comes back: the temporary file and the missing one are
  // left out.
  ASSERT_EQ(made->GetChildCount(), 1);
  FMGDBFile* entry = second->GetFileManager()->GetEntryAt(0);
  EXPECT_EQ(entry->GetPath(), path);
  // Visibility and access travel with the saved entry: hidden from the user before, hidden now,
  // and open for update (2) as it was with "r+".
  EXPECT_EQ(entry->IsUserVisible(), 0);
  EXPECT_EQ(entry->GetAccessMode(), 2);
}

// ------------------------------------------------------- file selector

struct Calls {
  // Record is a static function handed over as the callback, so its results go into a static list.
  // SetUp empties it before each test.
  static inline std::vector<std::pair<TYRNObject*, int>> made;
  static void Record(TYRNObject* target, int id) { made.push_back({target, id}); }
};

class FileSelectorTest : public PanelTestBase {
 protected:
  void SetUp() override {
    PanelTestBase::SetUp();
    manager.reset(new FMFileManager(nullptr, "FM"));
    Calls::made.clear();
  }
  // A test that has closed its selector must set lastSelector to null, or the popdown here would
  // go to a selector that no longer exists.
  void TearDown() override {
    // A selector still up goes with its popdown.
    if (PanelWidgets::lastSelector) PanelWidgets::lastSelector->SendEvent(new WUXPopdownEvent);
    // Drained before the manager is reset, so that what the popdown left waiting does not run
    // after the manager has gone.
    Drain();
    manager.reset();
    PanelTestBase::TearDown();
  }
  // The selector that the last call brought up.
  StandInSelector* Selector() { return PanelWidgets::lastSelector; }
  TempDir dir;
  TYRNOwned<FMFileManager> manager;
};

TEST_F(FileSelectorTest, TheSelectorOffersImageFilesUnderItsTitleAndHelp) {
  TYRNOwned<TYRNObject> target(new TYRNObject(nullptr, "Target"));
  // Cleared first, so that a selector found afterwards is known to come from this call.
  PanelWidgets::lastSelector = nullptr;
  EXPECT_EQ(manager->SelectAndOpenFile(target.get(), Calls::Record), 1);
  ASSERT_NE(Selector(), nullptr);
  EXPECT_EQ(Selector()->popups, 1);
  EXPECT_EQ(Selector()->title, "@FMFileManager_SelectFileT:Select Lanthry File");
  EXPECT_EQ(Selector()->mask.rfind("All Files", 0), 0u) << Selector()->mask;
  EXPECT_EQ(Selector()->helpCode, 207);
  EXPECT_EQ(Selector()->help, "Vezide_Rozezi|File_Open_Add");
}

TEST_F(FileSelectorTest, AnAcceptedFileIsOpenedAndReportedOnce) {
  const std::string path = dir.file("chosen.zyq");
  // The file must really exist, since accepting its name leads to an ordinary open whose id is
  // reported.
  FILE* fp = GDBCreate(3, path.c_str(), 8, 8, 1, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  GDBClose(fp);
  TYRNOwned<TYRNObject> target(new TYRNObject(nullptr, "Target"));
  manager->SelectAndOpenFile(target.get(), Calls::Record);
  Selector()->SetText(path.c_str(), 0);
  Selector()->SendEvent(new WUXSelectEvent);
  // A popdown follows the accept. It must not add a second report with -1, which is why exactly
  // one call is expected.
  Selector()->SendEvent(new WUXPopdownEvent);
  PanelWidgets::lastSelector = nullptr;
  Drain();
  ASSERT_EQ(Calls::made.size(), 1u);
  EXPECT_EQ(Calls::made[0].first, target.get());
  const int id = Calls::made[0].second;
  ASSERT_NE(id, -1);
  EXPECT_EQ(manager->FindFileIdByName(path.c_str()), id);
}

TEST_F(FileSelectorTest, ClosingWithoutAFileCallsBackWithMinusOne) {
  TYRNOwned<TYRNObject> target(new TYRNObject(nullptr, "Target"));
  manager->SelectAndOpenFile(target.get(), Calls::Record);
  Selector()->SendEvent(new WUXPopdownEvent);
  PanelWidgets::lastSelector = nullptr;
  Drain();
  EXPECT_EQ(Calls::made, (std::vector<std::pair<TYRNObject*, int>>{{target.get(), -1}}));

  // A null target is called too.
  Calls::made.clear();
  manager->SelectAndOpenFile(nullptr, Calls::Record);
  // The window's close request is another way out of the selector and has to end in the same
  // single call with -1.
  Selector()->SendEvent(new WUXCloseRequestEvent);
  PanelWidgets::lastSelector = nullptr;
  Drain();
  EXPECT_EQ(Calls::made, (std::vector<std::pair<TYRNObject*, int>>{{nullptr, -1}}));
}

TEST_F(FileSelectorTest, OneSelectorAtATimeAndNoCallToAGoneTarget) {
  TYRNOwned<TYRNObject> first(new TYRNObject(nullptr, "First"));
  manager->SelectAndOpenFile(first.get(), Calls::Record);
  StandInSelector* former = Selector();
  // Handed to the callback as user data, since a lambda without captures cannot reach a local
  // variable.
  int formerGone = 0;
  former->AddCallback(
      WObjectDestroyEvent::Code, [](XOMEvent* e) { ++*static_cast<int*>(e->GetUserData()); }, EvImmediate, nullptr,
      &formerGone);
  // Held by a plain pointer because the test destroys it itself while its selector is still up.
  auto* second = new TYRNObject(nullptr, "Second");
  // A new selector may take the former's memory: only one made after this
  // point counts as new.
  PanelWidgets::lastSelector = nullptr;
  manager->SelectAndOpenFile(second, Calls::Record);
  // The former selector is destroyed during the second call, not at some later event.
  EXPECT_EQ(formerGone, 1);
  ASSERT_NE(Selector(), nullptr) << "the second target has a selector of its own";

  second->DestroyNow();
  Selector()->SendEvent(new WUXPopdownEvent);
  PanelWidgets::lastSelector = nullptr;
  Drain();
  // Neither target is called: the first lost its selector to the second, and the second was
  // destroyed before its own selector closed.
  EXPECT_TRUE(Calls::made.empty());
}

}  // namespace

}  // namespace filemanager_test
