/*
 * Follows a project's list of style files through scanning, saving, reading back and the end of
 * the project. A fake source hands out the style tables and remembers them by path and layer, so a
 * case can compare what the list holds with what was made. Each case runs in a fresh process with
 * its environment pointed at temporary folders, because the source, the current project and the
 * fake's maps are shared by the whole process. The source has to be set before a list is loaded,
 * since without one nothing loads.
 */
#include "cv/mapmodel/stylefilelist.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/directory.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/rsttable.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/fmowner.h"
#include "styletablefixture.h"
#include "testsupport.h"

namespace stylefilelist_test {

namespace {

// Its saves report success and write nothing, so the style files stay as the case wrote them.
class FakeTable : public RSTAbstract {
 public:
  explicit FakeTable(const char* name) : RSTAbstract(1, name, 0) {}
  int Save(const char*, int) override { return 1; }
  int SaveSymbolFileByIndex(int, int) override { return 1; }
};

// A stand-in of the style-table manager: one shared table per file and
// layer, made on request and forgotten when destroyed.
struct FakeSource {
  // Bare pointers that the map does not own; Gone() drops an entry when its table is destroyed.
  static inline std::map<std::pair<std::string, int>, RSTAbstract*> tables;
  // Counts creations and does not go down when a table is destroyed, so 2 after scanning two files
  // means one table for each.
  static inline int made = 0;
  static RSTAbstract* Find(const char* path, int layer) {
    auto it = tables.find({path, layer});
    return it == tables.end() ? nullptr : it->second;
  }
  static RSTAbstract* Create(const char* path, int layer) {
    ++made;
    std::string name = path;
    // Keeps what follows the last slash: "home/etc/Roads.rst" becomes "Roads.rst". With no slash,
    // rfind() gives npos, and npos + 1 wraps to 0, which keeps the whole name.
    name = name.substr(name.rfind('/') + 1);
    RSTAbstract* table = new FakeTable(name.c_str());
    // Without this callback the map would keep a pointer to a destroyed table, and Find() would
    // hand it out.
    table->AddCallback(WObjectDestroyEvent::Code, Gone, EvImmediate, nullptr, nullptr);
    return tables[{path, layer}] = table;
  }
  static void Gone(XOMEvent* event) {
    // The event names the table but not its path and layer, so the search goes by pointer.
    // Returning straight after the erase matters, as the iterator is no longer valid.
    for (auto it = tables.begin(); it != tables.end(); ++it)
      if (it->second == event->GetSource()) {
        tables.erase(it);
        return;
      }
  }
  static constexpr TYRNStyleTableSource kSource{Find, Create, nullptr, nullptr};
};

// A style-table file: its one layer holds the table.
void StyleFile(const std::string& path) { styletabletest::WriteRiversStyleFile(path); }

TEST(TYRNCREFileEntryList, ScansStyleTablesDefaultFirstAndWritesItsHeaderBack) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    IMPMkDirectory(dir.file("home").c_str());
    IMPMkDirectory(dir.file("home/etc").c_str());
    IMPMkDirectory(dir.file("user").c_str());
    ScopedEnv home("ZYQHOME", dir.file("home").c_str());
    ScopedEnv user("ZYQUSER", dir.file("user").c_str());
    ARTInitSystem();
    TYRNOwned<TYRNFMOwner> project(new TYRNFMOwner(nullptr, "project"));
    const std::string roads = dir.file("home/etc/Roads.rst");
    const std::string fallback = dir.file("home/etc/_default.rst");
    StyleFile(roads);
    StyleFile(fallback);
    // Lies in the scanned folder but must not be listed: the count of two below depends on it.
    WriteFile(dir.file("home/etc/notes.txt"), "not a style file\n");

    FMFileManager* files = project->GetFileManager();
    // Opened before the scan, so that the use count of 1 afterwards shows the scan gave back any
    // use it took of a file already open.
    const int roadsId = files->OpenFile(roads.c_str(), "r");
    ASSERT_NE(roadsId, -1);

    // Without a style-table manager nothing binds, and nothing is written.
    TYRNCREFileEntryList::SetCurrentProject(project.get());
    EXPECT_EQ(TYRNCREFileEntryList::LoadFromConfig("selectorrsts"), nullptr);
    EXPECT_EQ(TYRNCREFileEntryList::OpenStyleTableOfFile(roads.c_str(), nullptr), nullptr);

    const TYRNStyleTableSource* former = TYRNSetStyleTableSource(&FakeSource::kSource);
    TYRNCREFileEntryList* list = TYRNLoadStyleFileList(project.get());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetEntryCount(), 2);
    // In plain byte order 'R' comes before '_', so Roads.rst would lead; the default table has to
    // be put first on purpose.
    EXPECT_EQ(list->GetEntry(0)->GetFileName(), fallback);
    EXPECT_EQ(list->GetEntry(1)->GetFileName(), roads);
    EXPECT_EQ(list->GetEntry(1)->GetDescription(), std::string("Roads.rst"));
    EXPECT_TRUE(list->GetEntry(0)->IsChecked());
    EXPECT_TRUE(list->GetEntry(0)->OwnsStyleTable());
    EXPECT_EQ(FakeSource::made, 2);

    // The file already open stays open once; the other is closed again.
    EXPECT_EQ(files->FindFileIdByName(roads.c_str()), roadsId);
    EXPECT_EQ(files->FindById(roadsId)->GetUseCount(), 1);
    EXPECT_EQ(files->FindFileIdByName(fallback.c_str()), -1);

    // A scanned list writes the default header, verbatim.
    ASSERT_EQ(list->SaveSelectorList(), 1);
    const std::string saved = dir.file("user/selectorrsts.prf");
    const std::vector<std::string> lines = TextLines(ReadFile(saved));
    const std::vector<std::string> header = {
        "#",
        "# This is the format for a File List file. Note that this file ",
        "# follows the XOMParseTree and TYRNObject serialization syntax and scheme.",
        "# If you want more information then read the documentation on those classes.",
        "#",
        "# The TYRNCREFileEntryList SubTree is composed of a TYRNCREFileEntry SubTree. ",
        "#",
    };
    ASSERT_GT(lines.size(), header.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7), header);
    EXPECT_EQ(lines[7].rfind("(TYRNCREFileEntryList", 0), 0u) << lines[7];
    list->DestroyNow();

    // A list read from a file keeps that file's comment lines.
    std::string text = ReadFile(saved);
    // The default header is cut off up to the tree's opening bracket and two other lines take its
    // place. If they are there after the next save, they can only have come from this file.
    text = "# my own list\n# kept as it is\n" + text.substr(text.find("(TYRNCREFileEntryList"));
    WriteFile(saved, text);
    TYRNCREFileEntryList* read = TYRNCREFileEntryList::LoadFromConfig("selectorrsts");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetEntryCount(), 2);
    EXPECT_EQ(read->GetEntry(0)->GetFileName(), fallback);
    // Reading the list binds its entry to the table the source holds for that path and layer 1.
    EXPECT_EQ(read->GetEntry(0)->GetStyleTable(), FakeSource::Find(fallback.c_str(), 1));
    ASSERT_EQ(read->SaveSelectorList(), 1);
    const std::vector<std::string> again = TextLines(ReadFile(saved));
    ASSERT_GE(again.size(), 3u);
    EXPECT_EQ(again[0], "# my own list");
    EXPECT_EQ(again[1], "# kept as it is");
    EXPECT_EQ(again[2].rfind("(TYRNCREFileEntryList", 0), 0u) << again[2];

    // The project going saves the list and takes it away.
    project.reset();
    EXPECT_EQ(TYRNCREFileEntryList::GetCurrentProject(), nullptr);
    TYRNSetStyleTableSource(former);
  });
}

// A list saved by an earlier run is read before any list was made in this
// one: its classes must be known by then.
TEST(TYRNCREFileEntryList, AListSavedByAnEarlierRunIsReadInANewOne) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    IMPMkDirectory(dir.file("user").c_str());
    ScopedEnv user("ZYQUSER", dir.file("user").c_str());
    // A list with a name and no entries, so a successful read gives an object whose count is 0, as
    // opposed to the null of a failed one.
    WriteFile(dir.file("user/selectorrsts.prf"),
              "# saved\n(TYRNCREFileEntryList SubTree\n  (Name String \"Styles\")\n)\n");
    const TYRNStyleTableSource* former = TYRNSetStyleTableSource(&FakeSource::kSource);
    // The first use of the list class in this process, with no project set and no list made before
    // it.
    TYRNCREFileEntryList* read = TYRNCREFileEntryList::LoadFromConfig("selectorrsts");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetEntryCount(), 0);
    read->DestroyNow();
    TYRNSetStyleTableSource(former);
  });
}

}  // namespace

}  // namespace stylefilelist_test
