// Symbol files: sharing between style lists, the symbol index, editing
// through reopening, read-only files, the line-width table, the upgrade of
// older files and the symbol style list. Every test writes its own native
// symbol files.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/diskfile.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artsymbols.h"
#include "symbolfile.h"
#include "testsupport.h"

namespace artsymbols_test {

namespace {

// Follows symbol files from opening through lookup, editing and upgrade to closing. A style list
// links to files by an index from 0, and lists that open the same path share one record, which
// carries the open count, the layer and the symbol index. Calls without an index work on link 0.
// ListOwner registers the data set drivers and primitives before allocating its list, and
// destroying the list releases its links. Where a TempDir is used it is declared before the lists,
// so the lists end first.
struct ListOwner {
  ARTStyleList_t* list;
  ListOwner() : list((IDBRegister(), ARTInitSystem(), ARTAllocStyleList())) {}
  ~ListOwner() { ARTDestroyStyleList(list); }
};

// The next call takes the id last returned instead of hidden state, so walks do not disturb each
// other. The end mark -1 cannot clash with a symbol, because negative groups are not indexed.
std::vector<int> Symbols(const ARTStyleList_t* list, int index = 0) {
  std::vector<int> ids;
  for (int id = ARTGetFirstSymbolUsingIndex(list, index); id != -1; id = ARTGetNextSymbolUsingIndex(list, id, index))
    ids.push_back(id);
  return ids;
}

int ShapeCount(const ARTStyleList_t* list, int id) {
  // Starting at -1 keeps a count that was never written apart from a real 0.
  int count = -1;
  ARTGetSymbol(list, id, &count);
  return count;
}

// The layout without "GroupDesc", "RingStart" and "Angle". Opened with "r+" such a file is
// upgraded, opened with "r" it is left as it is.
const std::vector<const char*> kOldFields = {"REPCode", "GroupId", "TextString"};

// Makes the native driver refuse update access to one file while it lives.
class RefuseUpdate {
 public:
  // Swaps the Open function in the native driver's own record. Open is a plain function pointer,
  // so the replacement can capture nothing and finds the path and the former function in static
  // members. Only one object may live at a time: a second would save the replacement as the former
  // function, which would then call itself.
  explicit RefuseUpdate(const std::string& path) {
    IDBRegister();
    gPath = path;
    info_ = GDBGetFormatInfo(GDB_FORMAT_NATIVE);
    gOpen = info_->Open;
    info_->Open = [](const char* p, const char* mode) -> FILE* {
      // Only modes with '+' on this one path are refused; reading it and opening other files go
      // through to the former function.
      if (gPath == p && std::strchr(mode, '+')) return nullptr;
      return gOpen(p, mode);
    };
  }
  ~RefuseUpdate() { info_->Open = gOpen; }

 private:
  GDBInfo_s* info_;
  static inline std::string gPath;
  static inline FILE* (*gOpen)(const char*, const char*) = nullptr;
};

TEST(ArtSymbols, ListsShareOneRecordUntilTheLastCloses) {
  TempDir dir;
  const std::string path = dir.file("shared.zyq");
  WriteSymbolFile(path, kOldFields, {{1, "one"}});
  ListOwner a, b;
  ASSERT_EQ(ARTOpenSymbolDataSet(a.list, path.c_str(), "r"), 1);
  ASSERT_EQ(ARTOpenSymbolDataSet(b.list, path.c_str(), "r"), 1);
  ARTSymbolDataSet_t* record = ARTGetSymbolDataSet(a.list, 0);
  ASSERT_NE(record, nullptr);
  // Both links lead to the same record, so what one list changes in the file's index the other
  // sees too.
  EXPECT_EQ(ARTGetSymbolDataSet(b.list, 0), record);
  EXPECT_EQ(record->openCount, 2);
  EXPECT_EQ(record->userCount, 2);
  // Opening it again in the same list adds nothing.
  EXPECT_EQ(ARTOpenSymbolDataSet(a.list, path.c_str(), "r"), 1);
  EXPECT_EQ(ARTGetNumberOfSymbolFiles(a.list), 1);
  EXPECT_EQ(record->openCount, 2);

  EXPECT_EQ(ARTGetSymbolFileIndex(a.list, path.c_str()), 0);
  EXPECT_STREQ(ARTGetSymbolFileName(a.list, 0), path.c_str());
  // On this system names differing in case are other files.
  std::string upper = dir.file("SHARED.ZYQ");
  EXPECT_EQ(ARTSymbolFileAlreadyInUse(upper.c_str()), 0);
  EXPECT_EQ(ARTGetSymbolFileIndex(a.list, upper.c_str()), -1);

  // Takes away only the link of a. The record lives on through b, with openCount down from 2 to 1.
  EXPECT_EQ(ARTCloseSymbolDataSet(a.list), 1);
  EXPECT_EQ(ARTGetNumberOfSymbolFiles(a.list), 0);
  EXPECT_EQ(ARTSymbolFileAlreadyInUse(path.c_str()), 1);
  EXPECT_EQ(ARTGetSymbolDataSet(b.list, 0)->openCount, 1);
  EXPECT_EQ(ARTGetFirstSymbol(b.list), 1);
  // This was the last link, so the record goes and the path is no longer in use. The next close
  // finds nothing and answers 0.
  EXPECT_EQ(ARTCloseSymbolDataSetUsingName(b.list, path.c_str()), 1);
  EXPECT_EQ(ARTSymbolFileAlreadyInUse(path.c_str()), 0);
  EXPECT_EQ(ARTCloseSymbolDataSet(b.list), 0);
}

TEST(ArtSymbols, FileWithoutGroupIdIsRefused) {
  TempDir dir;
  const std::string path = dir.file("nogroup.zyq");
  // The group id tells which symbol a shape belongs to, so without that field there is nothing to
  // index.
  WriteSymbolFile(path, {"REPCode", "TextString"}, {{0, "a"}});
  ListOwner o;
  EXPECT_EQ(ARTOpenSymbolDataSet(o.list, path.c_str(), "r+"), 0);
  EXPECT_EQ(ARTGetNumberOfSymbolFiles(o.list), 0);
  EXPECT_EQ(ARTSymbolFileAlreadyInUse(path.c_str()), 0);
  EXPECT_EQ(ARTOpenSymbolDataSet(o.list, dir.file("missing.zyq").c_str(), "r"), 0);
  // The data set was closed again: it can be opened for update at once.
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  GDBClose(fp);
}

TEST(ArtSymbols, IndexIsInAscendingIdWhateverTheFileOrder) {
  TempDir dir;
  const std::string path = dir.file("order.zyq");
  // Each pair is the group id and text of one shape. Group 7 comes twice, apart and once without
  // text, and INT_MAX checks that ordering works up to the largest id.
  WriteSymbolFile(path, kOldFields, {{7, "seven"}, {3, "three"}, {7, nullptr}, {INT_MAX, "big"}, {-5, "neg"}});
  ListOwner o;
  ASSERT_EQ(ARTOpenSymbolDataSet(o.list, path.c_str(), "r"), 1);
  // A negative group is no symbol.
  EXPECT_EQ(Symbols(o.list), (std::vector<int>{3, 7, INT_MAX}));
  EXPECT_EQ(ShapeCount(o.list, 3), 1);
  EXPECT_EQ(ShapeCount(o.list, 7), 2);
  // For an id that is no symbol the count is set to 0, not left at the -1 that ShapeCount starts
  // with.
  EXPECT_EQ(ShapeCount(o.list, -5), 0);
  // The walk continues only from an id that exists: 4 is no symbol, so the answer is -1 although 7
  // would follow.
  EXPECT_EQ(ARTGetNextSymbol(o.list, 4), -1);
  EXPECT_EQ(ARTSymbolExist(o.list, 7), 1);
  EXPECT_EQ(ARTSymbolExist(o.list, 4), 0);
  // Symbol 7 exists in link 0, but link 1 has no file yet.
  EXPECT_EQ(ARTSymbolExistUsingIndex(o.list, 7, 1), 0);
  // An old file names its symbols in "TextString".
  EXPECT_STREQ(ARTGetSymbolName(o.list, 7), "seven");
  // A read-only file gets the editor only when link 0 already holds
  // symbols.
  EXPECT_EQ(ARTEditorIsAvailable(o.list), 0);
  const std::string second = dir.file("second.zyq");
  WriteSymbolFile(second, kOldFields, {{1, "one"}});
  ASSERT_EQ(ARTOpenSymbolDataSet(o.list, second.c_str(), "r"), 1);
  EXPECT_EQ(ARTEditorIsAvailableUsingName(o.list, second.c_str()), 1);
  EXPECT_EQ(Symbols(o.list, 1), std::vector<int>{1});

  ARTSymbolIndex_t* copy = ARTCopyLinkedListOfSymbolIndex(ARTGetSymbolDataSet(o.list, 0)->index);
  ASSERT_NE(copy, nullptr);
  // The list begins with a head entry of id -2 that stands for no symbol. The symbols follow it: 3
  // first, then 7 with its two shapes.
  EXPECT_EQ(copy->id, -2);
  ASSERT_NE(copy->next, nullptr);
  EXPECT_EQ(copy->next->next->count, 2);
  // Frees the entries behind the head and resets the head to id -1 with no successor. The head
  // itself is left to the caller, hence the std::free below.
  ARTFreeLinkedListOfSymbolIndex(copy);
  EXPECT_EQ(copy->id, -1);
  EXPECT_EQ(copy->next, nullptr);
  std::free(copy);
}

TEST(ArtSymbols, FileRefusingUpdateOpensReadOnly) {
  TempDir dir;
  const std::string path = dir.file("ro.zyq");
  WriteSymbolFile(path, kOldFields, {{2, "two"}});
  const std::string before = ReadFile(path);
  // Installed after the file is written and before the list is declared, so it is still in force
  // when the list closes its files.
  RefuseUpdate refuse(path);
  ListOwner o;
  // Update was asked for and refused, yet the call succeeds by falling back to reading.
  ASSERT_EQ(ARTOpenSymbolDataSet(o.list, path.c_str(), "r+"), 1);
  EXPECT_EQ(ARTSymbolFileCanBeModified(o.list), 0);
  EXPECT_EQ(ARTEditorIsAvailable(o.list), 0);
  // Shape 0 exists in the file, so the refusal comes from the read-only access and not from a
  // missing shape.
  const int32_t shape = 0;
  EXPECT_EQ(ARTSetSymbol(o.list, 9, "nine", &shape, 1), 0);
  // Failure is reported differently by the edit calls: setting a symbol and writing widths give 0,
  // deleting and renumbering give -1.
  EXPECT_EQ(ARTDeleteSymbol(o.list, 2), -1);
  EXPECT_EQ(ARTModifySymbolId(o.list, 2, 4), -1);
  const double widths[] = {0.5, -1};
  EXPECT_EQ(ARTWriteLineWidthSegment(o.list, 0, widths), 0);
  // The old layout is read as it is, never rewritten.
  EXPECT_EQ(ARTUpgradeSymbolLayer(o.list), -1);
  EXPECT_EQ(Symbols(o.list), std::vector<int>{2});
  // "ro.syb" is the first name a backup would take; it is absent because no upgrade was begun.
  EXPECT_FALSE(DKCheck(dir.file("ro.syb").c_str()));
  // Closing comes before the comparison so that anything written at close would show up as well.
  ARTCloseSymbolDataSet(o.list);
  EXPECT_TRUE(ReadFile(path) == before);
}

TEST(ArtSymbols, CreateEditAndReopen) {
  TempDir dir;
  const std::string path = dir.file("edit.zyq");
  {
    ListOwner o;
    ASSERT_EQ(ARTCreateSymbolDataSet(o.list, path.c_str(), GDB_FORMAT_NATIVE), 1);
    ListOwner other;
    // A file that another list has open cannot be created anew, since that would pull the data set
    // from under its shared record.
    EXPECT_EQ(ARTCreateSymbolDataSet(other.list, path.c_str(), GDB_FORMAT_NATIVE), 0);
    EXPECT_EQ(ARTSymbolFileCanBeModified(o.list), 1);
    EXPECT_EQ(ARTEditorIsAvailable(o.list), 1);
    GDBLayer_t* layer = ARTGetSymbolDataSet(o.list, 0)->layer;
    ASSERT_EQ(layer->nFields, 7);
    for (const char* f : {"REPCode", "GroupId", "TextString", "LineWidth", "Angle", "GroupDesc", "RingStart"})
      EXPECT_GE(GDBGetFieldIndex(layer, f), 0) << f;
    EXPECT_EQ(GDBGetFieldType(layer, GDBGetFieldIndex(layer, "RingStart")), GDB_FIELD_COUNTED_INT);
    // The new file has a layer but no shapes, so its index is empty and the walk ends at once.
    EXPECT_EQ(ARTGetFirstSymbol(o.list), -1);

    std::vector<int32_t> ids;
    for (int i = 0; i < 4; ++i) {
      ids.push_back(GDBCreateShape(layer, -1));
      GDBVertex v = {double(i), 0, 0};
      GDBSetVertices(layer, ids.back(), 1, &v);
    }
    // Shapes 0 and 1 of the array become symbol 10, shapes 2 and 3 symbol 20. The shapes have to
    // exist in the layer first.
    ASSERT_EQ(ARTSetSymbol(o.list, 10, "Arrow", ids.data(), 2), 1);
    ASSERT_EQ(ARTSetSymbol(o.list, 20, "Star", ids.data() + 2, 2), 1);
    EXPECT_STREQ(ARTGetSymbolName(o.list, 10), "Arrow");
    // A shape moved into another symbol leaves its former one.
    ASSERT_EQ(ARTSetSymbol(o.list, 30, "Dot", &ids[3], 1), 1);
    EXPECT_EQ(ShapeCount(o.list, 20), 1);
    const int32_t missing = 999;
    // One shape number that is not in the layer makes the call fail.
    EXPECT_EQ(ARTSetSymbol(o.list, 40, "None", &missing, 1), 0);

    // A new id moves the symbol into its place and into the shapes.
    EXPECT_EQ(ARTModifySymbolId(o.list, 30, 5), 0);
    EXPECT_EQ(ARTModifySymbolId(o.list, 5, 10), -1);
    EXPECT_EQ(ARTModifySymbolId(o.list, 99, 1), -1);
    EXPECT_EQ(Symbols(o.list), (std::vector<int>{5, 10, 20}));
    EXPECT_EQ(ARTDeleteSymbol(o.list, 20), 0);
    EXPECT_EQ(ARTDeleteSymbol(o.list, 20), -1);
  }
  // The list above ended with its block, so everything read here comes from the file and shows
  // that the edits were stored, not just kept in the index.
  ListOwner again;
  ASSERT_EQ(ARTOpenSymbolDataSet(again.list, path.c_str(), "r"), 1);
  EXPECT_EQ(Symbols(again.list), (std::vector<int>{5, 10}));
  EXPECT_STREQ(ARTGetSymbolName(again.list, 10), "Arrow");
  EXPECT_STREQ(ARTGetSymbolName(again.list, 5), "Dot");
  EXPECT_EQ(ShapeCount(again.list, 10), 2);
  // Deleting a symbol deletes its shapes too: of the four created, the one left in 20 is gone,
  // leaving two in 10 and one in 5.
  EXPECT_EQ(GDBGetNumShapes(ARTGetSymbolDataSet(again.list, 0)->layer), 3);
}

TEST(ArtSymbols, LineWidthTable) {
  TempDir dir;
  const std::string path = dir.file("widths.zyq");
  ListOwner o;
  ASSERT_EQ(ARTCreateSymbolDataSet(o.list, path.c_str(), GDB_FORMAT_NATIVE), 1);
  // A non-null start value shows that the reader itself sets the pointer to null when there is no
  // table. The pointer is never followed.
  double* none = reinterpret_cast<double*>(1);
  EXPECT_EQ(ARTReadLineWidthSegment(o.list, &none), 0);
  EXPECT_EQ(none, nullptr);
  // A negative value ends the array, both when writing and in what the reader returns.
  const double widths[] = {0.1, 0.25, 1.5, -1};
  const int segment = ARTWriteLineWidthSegment(o.list, 0, widths);
  ASSERT_GT(segment, 0);
  double* read = nullptr;
  EXPECT_EQ(ARTReadLineWidthSegment(o.list, &read), segment);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(std::vector<double>(read, read + 4), (std::vector<double>{0.1, 0.25, 1.5, -1}));
  // The array returned by the reader belongs to the caller and is released with std::free.
  std::free(read);

  // A table written by hand: garbage, numbers out of range, and lines
  // longer than any buffer, which count as whole lines.
  FILE* fp = ARTGetSymbolDataSet(o.list, 0)->layer->fp;
  GDBTextHandle handle = {};
  // Opens the segment just written, by its number, so the text below replaces the table the reader
  // will find.
  ASSERT_EQ(GDBTextAccess(fp, &handle, "w", segment, nullptr), segment);
  // Read through a buffer of 256 characters, the first piece would take the 255 letters and leave
  // "0.5" looking like a line of its own. The next string does the same for 1024 with "0.7".
  // Neither number may turn up in the result.
  const std::string longJunk = std::string(255, 'x') + "0.5";
  const std::string longerJunk = std::string(1023, 'y') + "0.7";
  // The reverse case: the number comes first and the line is long only through blanks, so 0.75
  // must still be accepted.
  const std::string longWidth = "0.75" + std::string(2000, ' ');
  for (const std::string& line : {std::string("LineWidth"), std::string("garbage"), longJunk, std::string("-3"),
                                  std::string("2"), longerJunk, longWidth, std::string("1.99"), std::string("End")})
    GDBTextWrite(&handle, line.c_str());
  // The null line ends the writing and has to come before the table is read back.
  GDBTextWrite(&handle, nullptr);
  read = nullptr;
  EXPECT_EQ(ARTReadLineWidthSegment(o.list, &read), segment);
  ASSERT_NE(read, nullptr);
  // The upper limit itself is out of range: 2 is dropped and 1.99 kept, as -3 is dropped at the
  // lower end. The two survivors keep their order and are followed by the end mark.
  EXPECT_EQ(std::vector<double>(read, read + 3), (std::vector<double>{0.75, 1.99, -1}));
  std::free(read);
}

TEST(ArtSymbols, UpgradeKeepsABackupAndEverySymbol) {
  TempDir dir;
  const std::string path = dir.file("old.zyq");
  WriteSymbolFile(path, kOldFields, {{4, "four"}, {4, nullptr}, {1, "one"}});
  const std::string original = ReadFile(path);
  // With "old.syb" and "old.sy1" taken, the backup must move on to "old.sy2" and leave both files
  // untouched.
  WriteFile(dir.file("old.syb"), "taken");
  WriteFile(dir.file("old.sy1"), "taken");

  {
    // Read-only use leaves an old file as it is.
    ListOwner reader;
    ASSERT_EQ(ARTOpenSymbolDataSet(reader.list, path.c_str(), "r"), 1);
    EXPECT_EQ(ARTGetFirstSymbol(reader.list), 1);
  }
  EXPECT_TRUE(ReadFile(path) == original);
  EXPECT_FALSE(DKCheck(dir.file("old.sy2").c_str()));

  ListOwner o;
  // Opening for update runs the upgrade. The backup has to equal the bytes from before it, so it
  // is made before the file is changed.
  ASSERT_EQ(ARTOpenSymbolDataSet(o.list, path.c_str(), "r+"), 1);
  EXPECT_TRUE(ReadFile(dir.file("old.sy2")) == original);
  EXPECT_EQ(ReadFile(dir.file("old.syb")), "taken");
  EXPECT_EQ(ReadFile(dir.file("old.sy1")), "taken");
  ASSERT_EQ(ARTGetNumberOfSymbolFiles(o.list), 1);
  GDBLayer_t* layer = ARTGetSymbolDataSet(o.list, 0)->layer;
  for (const char* f : {"GroupDesc", "RingStart", "Angle", "TextString"}) EXPECT_GE(GDBGetFieldIndex(layer, f), 0) << f;
  EXPECT_EQ(Symbols(o.list), (std::vector<int>{1, 4}));
  EXPECT_EQ(ShapeCount(o.list, 4), 2);
  // The names moved into "GroupDesc".
  EXPECT_STREQ(ARTGetSymbolName(o.list, 4), "four");
  // Answers 0 because the layer already has the new layout; a read-only old file gives -1 instead.
  EXPECT_EQ(ARTUpgradeSymbolLayer(o.list), 0);
  ARTCloseSymbolDataSet(o.list);

  ListOwner again;
  ASSERT_EQ(ARTOpenSymbolDataSet(again.list, path.c_str(), "r"), 1);
  EXPECT_EQ(Symbols(again.list), (std::vector<int>{1, 4}));
  EXPECT_STREQ(ARTGetSymbolName(again.list, 1), "one");
  // Neither the repeated upgrade call nor the reopening made another backup.
  EXPECT_FALSE(DKCheck(dir.file("old.sy3").c_str()));
}

TEST(ArtSymbols, CopiedListSharesTheFileAndItsAccess) {
  TempDir dir;
  const std::string path = dir.file("copy.zyq");
  WriteSymbolFile(path, {"REPCode", "GroupId", "TextString", "GroupDesc", "RingStart", "Angle"}, {{3, "x"}});
  ListOwner o;
  ASSERT_EQ(ARTOpenSymbolDataSet(o.list, path.c_str(), "r"), 1);
  // The copied list gets its own link to the same record, so openCount rises to 2 and the
  // read-only access carries over.
  ARTStyleList_t* copy = ARTCopyStyleList(o.list);
  ASSERT_EQ(ARTGetNumberOfSymbolFiles(copy), 1);
  EXPECT_EQ(ARTGetSymbolDataSet(copy, 0), ARTGetSymbolDataSet(o.list, 0));
  EXPECT_EQ(ARTSymbolFileCanBeModified(copy), 0);
  EXPECT_EQ(ARTGetSymbolDataSet(o.list, 0)->openCount, 2);
  // Gives back only the reference of the copy; the file stays open for the source list.
  ARTDestroyStyleList(copy);
  EXPECT_EQ(ARTGetSymbolDataSet(o.list, 0)->openCount, 1);
}

TEST(ArtSymbols, LinkMovesToAnotherDataSetWithItsReferences) {
  TempDir dir;
  const std::string oldPath = dir.file("before.zyq"), newPath = dir.file("after.zyq");
  const std::vector<const char*> fields = {"REPCode", "GroupId", "TextString", "GroupDesc", "RingStart", "Angle"};
  WriteSymbolFile(oldPath, fields, {{5, "five"}});
  WriteSymbolFile(newPath, fields, {{8, "eight"}, {9, "nine"}});
  ListOwner o;
  ASSERT_EQ(ARTOpenSymbolDataSet(o.list, oldPath.c_str(), "r+"), 1);
  // A symbol parameter names its file next to the id, so styles have to be changed along with the
  // link when the file changes.
  ARTSymbolStruct_t symbol = {5, const_cast<char*>(oldPath.c_str())};
  const ARTParamArg_t args[] = {{"SymbolId", ART_TYPE_SYMBOL, ARTValue_t::Ptr(&symbol)}};
  ARTPart_t* part = ARTBuildPart(1, ARTGetPrimIdByName("Point - Symbol"), 1, args);
  ASSERT_NE(part, nullptr);
  ASSERT_EQ(ARTAddStyle(o.list, ARTBuildStyle("point", 1, 0, 1, &part)), 0);

  // The test does not close fp itself: its layer is handed to link 0 below and belongs to the list
  // from then on.
  FILE* fp = GDBOpen(newPath.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* layer = GDBGetLayer(fp, GDBSegNext(fp, GDB_SEG_VECTOR, 0));
  ASSERT_NE(layer, nullptr);
  ARTModifySymbolInfo(o.list, 0, newPath.c_str(), layer);
  EXPECT_STREQ(ARTGetSymbolFileName(o.list, 0), newPath.c_str());
  EXPECT_EQ(ARTSymbolFileAlreadyInUse(oldPath.c_str()), 0);
  EXPECT_EQ(Symbols(o.list), (std::vector<int>{8, 9}));
  const ARTSymbolStruct_t* moved = nullptr;
  ASSERT_EQ(ARTGetStyleParam(ARTGetStyleById(o.list, 1), 0, ART_PARAM_SYMBOLID, &moved), 0);
  ASSERT_NE(moved, nullptr);
  // Only the file name is replaced. The id stays 5, even though the new file holds just 8 and 9.
  EXPECT_EQ(moved->id, 5);
  EXPECT_STREQ(moved->fileName, newPath.c_str());
  // The old file was closed: it opens for update again.
  FILE* old = GDBOpen(oldPath.c_str(), "r+");
  ASSERT_NE(old, nullptr);
  GDBClose(old);
}

TEST(ArtSymbols, GlobalSymbolStyleList) {
  ARTStyleList_t* list = ARTGetGlobalSymbolART();
  ASSERT_NE(list, nullptr);
  // The list is built once and the same pointer is returned afterwards, so callers share it and
  // must not destroy it.
  EXPECT_EQ(ARTGetGlobalSymbolART(), list);
  EXPECT_STREQ(ARTGetStyleListName(list), "SymbolRST");
  EXPECT_EQ(list->styleCount, 6);
  double width = 0;
  ASSERT_EQ(ARTGetStyleParam(ARTGetStyleById(list, 4), 0, ART_PARAM_WIDTH, &width), 0);
  EXPECT_DOUBLE_EQ(width, 0.06);
  EXPECT_EQ(ARTGetStyleById(list, 4)->parts[0]->priority, 1);
  EXPECT_EQ(ARTGetStyleById(list, 1)->parts[0]->priority, 180);
  EXPECT_STREQ(ARTGetPrimNameById(ARTGetStyleById(list, 5)->parts[0]->primitive), "Private-Symbol-Line");
  ASSERT_NE(ARTGetGroupById(list, 2), nullptr);
  EXPECT_STREQ(ARTGetGroupById(list, 2)->name, "Texts");

  // A known name comes back with a lookup key in front, "@ThinLine:" before "Thin-Line", the same
  // form that NLSLookup takes; an unknown one is returned as it is.
  EXPECT_STREQ(GetNLSSymbolRstName("Thin-Line"), "@ThinLine:Thin-Line");
  EXPECT_STREQ(GetNLSSymbolRstName("Other"), "Other");
  // The internal name carries no key, so it can be compared with stored names in whatever language
  // is in use.
  EXPECT_STREQ(GetInternalSymbolRstName("Thick-Line"), "Thick-Line");
  EXPECT_STREQ(GetInternalSymbolRstName("Something"), "Something");
}

}  // namespace

}  // namespace artsymbols_test
