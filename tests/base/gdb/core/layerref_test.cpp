// Layer references: parsing and building the reference text, access to
// the referenced file, reference maps and moves.
#include "base/gdb/core/layerref.h"

#include <gtest/gtest.h>

#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "testsupport.h"

namespace layerref_test {

namespace {

// Lets a Ref own what GDBParseREF returns. unique_ptr skips its deleter for null, so a refused
// text needs no special handling, and a Ref local to a test body is destroyed before TearDown
// closes the base file it may point to.
struct RefFree {
  void operator()(GDBLRef* ref) const { GDBDestroyLRef(ref); }
};
using Ref = std::unique_ptr<GDBLRef, RefFree>;

class LayerRefTest : public ::testing::Test {
 protected:
  // GoogleTest skips the test body after a fatal failure here but still calls TearDown, which is
  // why TearDown checks fp_ before closing it.
  void SetUp() override {
    IDBRegister();
    base_ = dir_.file("base.zyq");
    fp_ = GDBCreate(3, base_.c_str(), 8, 8, 3, 1, "BAND");
    ASSERT_NE(fp_, nullptr) << imp_errstring;
  }
  void TearDown() override {
    if (fp_) GDBClose(fp_);
  }

  TempDir dir_;
  std::string base_;
  FILE* fp_ = nullptr;
};

// With a null base just absolute paths can be resolved. The rows fix the reading rules: prefix and
// layer names match in either letter case, a plain number such as 116 serves as a type, and a text
// without a layer part gives type 1, number 0.
TEST(LayerRef, ParsesAndBuildsTextsWithoutBase) {
  struct Case {
    const char* text;
    const char* path;
    int type;
    int number;
  } cases[] = {
      {"gdb:/usr/data/ttt.zyq/{LUT:1}", "/usr/data/ttt.zyq", 170, 1},
      {"gdb:/usr/data/ttt.zyq", "/usr/data/ttt.zyq", 1, 0},
      {"GDB:/usr/data/a.zyq/{GCP:1}", "/usr/data/a.zyq", 213, 1},
      {"gdb:/d/a.zyq/{BLUT:2}", "/d/a.zyq", 172, 2},
      {"gdb:/d/a.zyq/{TEXT:4}", "/d/a.zyq", 140, 4},
      {"gdb:/d/a.zyq/{116:7}", "/d/a.zyq", 116, 7},
      {"gdb:/d/a.zyq/{img:3}", "/d/a.zyq", 2, 3},
  };
  for (const Case& c : cases) {
    Ref ref(GDBParseREF(nullptr, c.text));
    ASSERT_NE(ref, nullptr) << c.text;
    EXPECT_EQ(ref->kind, 1) << c.text;
    EXPECT_STREQ(ref->path, c.path) << c.text;
    EXPECT_EQ(ref->type, c.type) << c.text;
    EXPECT_EQ(ref->number, c.number) << c.text;
    // Parsing opens nothing, so the paths in the table need not exist.
    EXPECT_EQ(ref->accessed, 0) << c.text;
    EXPECT_EQ(ref->file, nullptr) << c.text;
  }
  EXPECT_EQ(TakeText(GDBBuildREF(1, nullptr, "/usr/data/ttt.zyq", 170, 1)), "gdb:/usr/data/ttt.zyq/{LUT:1}");
  EXPECT_EQ(TakeText(GDBBuildREF(1, nullptr, "/test/newfile.ttt", 1, 0)), "gdb:/test/newfile.ttt");
  // Types 213 and 214 share the name GCP. Parsing gives 213 for it, so a reference built from 214
  // does not come back with the same type.
  EXPECT_EQ(TakeText(GDBBuildREF(1, nullptr, "/d/a.zyq", 214, 1)), "gdb:/d/a.zyq/{GCP:1}");
  // Kind 0 leaves out the "gdb:" prefix; the layer part is written the same way.
  EXPECT_EQ(TakeText(GDBBuildREF(0, nullptr, "/d/a.zyq", 2, 4)), "/d/a.zyq/{IMG:4}");
}

TEST(LayerRef, DamagedSpecsAreTracedAndRelativePathsNeedABase) {
  TraceCapture trace(1);
  Ref vector(GDBParseREF(nullptr, "gdb:/d/a.zyq/{VECTOR:1}"));
  ASSERT_NE(vector, nullptr);
  // An unknown layer name does not refuse the reference: the type becomes 0, the number is kept
  // and the problem appears in the trace alone.
  EXPECT_EQ(vector->type, 0);
  EXPECT_EQ(vector->number, 1);
  EXPECT_NE(trace.text().find("<Corrupt Layer Spec in REF gdb:/d/a.zyq/{VECTOR:1}>"), std::string::npos);

  EXPECT_EQ(TakeText(GDBBuildREF(1, nullptr, "/d/a.zyq", 999, 2)), "gdb:/d/a.zyq/{???:2}");
  EXPECT_NE(trace.text().find("<Invalid Layer Type 999 in GDBBuildREF()>"), std::string::npos);

  // The first text has a relative path and the other two name the base file itself, so without a
  // base none can be resolved and the result is null.
  for (const char* text : {"gdb:sub/a.zyq/{LUT:1}", "gdb:{VEC:2}", "gdb:"}) {
    // Cleared on each pass so that the search below finds the warning for this text, not one left
    // by the text before.
    trace.clear();
    EXPECT_EQ(GDBParseREF(nullptr, text), nullptr) << text;
    EXPECT_NE(trace.text().find("Warning: GDBParseREF() aborted: Received a relative layer"), std::string::npos)
        << text;
  }
}

TEST_F(LayerRefTest, ReferencesIntoTheBaseFile) {
  Ref image(GDBParseREF(fp_, "gdb:/{IMG:5}"));
  ASSERT_NE(image, nullptr);
  EXPECT_STREQ(image->path, fp2filename(fp_));
  EXPECT_EQ(image->type, 2);
  EXPECT_EQ(image->number, 5);
  // A reference into the base takes over the base's own handle at parse time; one to another file
  // keeps null until it is accessed, as the end of this test shows.
  EXPECT_EQ(image->file, fp_);
  // A path equal to the base is dropped from the text, which keeps such references valid when the
  // file is renamed.
  EXPECT_EQ(TakeText(GDBBuildREF(1, base_.c_str(), base_.c_str(), 2, 5)), "gdb:/{IMG:5}");

  Ref whole(GDBParseREF(fp_, "gdb:"));
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->type, 1);
  EXPECT_EQ(whole->number, 0);
  EXPECT_EQ(whole->file, fp_);
  EXPECT_EQ(TakeText(GDBBuildREF(1, base_.c_str(), whole->path, 1, 0)), "gdb:");

  // The slash before the layer part is optional: both spellings must give equal references, for
  // which GDBLRefCompare returns 1.
  Ref slash(GDBParseREF(fp_, "gdb:/{VEC:25}"));
  Ref bare(GDBParseREF(fp_, "gdb:{VEC:25}"));
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->type, 116);
  EXPECT_EQ(bare->number, 25);
  EXPECT_EQ(GDBLRefCompare(slash.get(), bare.get()), 1);

  // A file beside the base is written relative to it and read back whole.
  const std::string other = dir_.file("sub/lut.zyq");
  EXPECT_EQ(TakeText(GDBBuildREF(1, base_.c_str(), other.c_str(), 170, 1)), "gdb:sub/lut.zyq/{LUT:1}");
  Ref relative(GDBParseREF(fp_, "gdb:sub/lut.zyq/{LUT:1}"));
  ASSERT_NE(relative, nullptr);
  EXPECT_EQ(std::string(relative->path), other);
  EXPECT_EQ(relative->file, nullptr);
}

TEST_F(LayerRefTest, AccessAndDeaccessBalanceTheOpenCount) {
  const int before = fpGetRefCount(fp_);
  Ref own(GDBParseREF(fp_, "gdb:/{IMG:1}"));
  GDBAccessLRef(own.get());
  // The second access must change nothing: accessed is a flag, not a count, so the open count
  // rises by one in total and a single deaccess brings it back.
  GDBAccessLRef(own.get());
  EXPECT_EQ(own->accessed, 1);
  EXPECT_EQ(fpGetRefCount(fp_), before + 1);
  GDBDeaccessLRef(own.get());
  EXPECT_EQ(own->accessed, 0);
  EXPECT_EQ(fpGetRefCount(fp_), before);

  // Another file is opened read-only, closed on the last deaccess and
  // opened anew by its path on the next access.
  const std::string path = dir_.file("other.zyq");
  FILE* made = GDBCreate(3, path.c_str(), 4, 4, 1, 1, "BAND");
  ASSERT_NE(made, nullptr);
  // Closed first, so that the access below has to open the file itself by its path.
  GDBClose(made);
  Ref other(GDBParseREF(fp_, "gdb:other.zyq/{IMG:1}"));
  GDBAccessLRef(other.get());
  ASSERT_EQ(other->accessed, 1);
  ASSERT_NE(other->file, nullptr);
  EXPECT_FALSE(fpTestFlag(other->file, FPF_WRITE));
  EXPECT_TRUE(fpTestFlag(other->file, FPF_SHARE));
  GDBDeaccessLRef(other.get());
  EXPECT_EQ(other->file, nullptr);
  GDBAccessLRef(other.get());
  ASSERT_EQ(other->accessed, 1);
  EXPECT_TRUE(fpValidate(other->file));

  // A missing file leaves the reference unaccessed.
  Ref missing(GDBParseREF(fp_, "gdb:none.zyq/{IMG:1}"));
  GDBAccessLRef(missing.get());
  EXPECT_EQ(missing->accessed, 0);
}

TEST_F(LayerRefTest, MapsRewriteMatchingReferences) {
  GDBLRefMap* map = GDBAddLayerToLRefMap(nullptr, 1, 116, base_.c_str(), 25, "/test/newfile.ttt", 26);
  // Same source layer as the entry above, so its target is replaced, not added to: the count stays
  // 1 and layer 25 now leads to 27.
  map = GDBAddLayerToLRefMap(map, 1, 116, base_.c_str(), 25, "/test/newfile.ttt", 27);
  ASSERT_EQ(map->count, 1);
  EXPECT_EQ(TakeText(GDBApplyLRefMapToREF(fp_, "gdb:{VEC:25}", map)), "gdb:/test/newfile.ttt/{VEC:27}");
  // A text that matches no entry comes back as written; it is not respelled as "gdb:/{VEC:24}".
  EXPECT_EQ(TakeText(GDBApplyLRefMapToREF(fp_, "gdb:{VEC:24}", map)), "gdb:{VEC:24}");
  // Without a base the text cannot be tied to a file, so it matches no entry although the layer
  // number does.
  EXPECT_EQ(TakeText(GDBApplyLRefMapToREF(nullptr, "gdb:{VEC:25}", map)), "gdb:{VEC:25}");
  GDBDestroyLRefMap(map);
}

TEST_F(LayerRefTest, FileMapsRewriteEveryLayerOnce) {
  // Renumbering 3 to 2 and 2 to 1: a reference to 3 must end at 2.
  GDBLRefMap* map = GDBAddLayerToLRefMap(nullptr, 1, 2, base_.c_str(), 3, base_.c_str(), 2);
  map = GDBAddLayerToLRefMap(map, 1, 2, base_.c_str(), 2, base_.c_str(), 1);
  ASSERT_EQ(GDBSetMetaDataEntry(fp_, 2, 1, "DEFAULT_LUT_REF", "gdb:/{IMG:3}"), 0);
  // The key is an ordinary one: values are recognised by their "gdb:" prefix, not by a key ending
  // in _REF. The Note entry below lacks the prefix and must stay as it is.
  ASSERT_EQ(GDBSetMetaDataEntry(fp_, 2, 2, "Source", "gdb:/{IMG:2}"), 0);
  ASSERT_EQ(GDBSetMetaDataEntry(fp_, 1, 0, "Note", "{IMG:3}"), 0);
  // Applying the entries one after the other over the whole file would take 3 to 2 and then on to
  // 1; each value may be mapped a single time.
  GDBApplyLRefMapToFile(fp_, map);
  GDBDestroyLRefMap(map);
  EXPECT_STREQ(GDBFetchMetaDataEntry(fp_, 2, 1, "DEFAULT_LUT_REF"), "gdb:/{IMG:2}");
  EXPECT_STREQ(GDBFetchMetaDataEntry(fp_, 2, 2, "Source"), "gdb:/{IMG:1}");
  EXPECT_STREQ(GDBFetchMetaDataEntry(fp_, 1, 0, "Note"), "{IMG:3}");
}

TEST_F(LayerRefTest, MovedReferencesNameTheSameLayer) {
  TempDir elsewhere;
  const std::string copy = elsewhere.file("base.zyq");
  // It has the same file name as the base but lies in another folder, so a comparison by name
  // alone would confuse the two.
  FILE* moved = GDBCreate(3, copy.c_str(), 8, 8, 1, 1, "BAND");
  ASSERT_NE(moved, nullptr);
  for (const char* text : {"gdb:sub/lut.zyq/{LUT:1}", "gdb:/{IMG:2}"}) {
    Ref before(GDBParseREF(fp_, text));
    // The text is read relative to fp_ and written relative to moved. Parsing the result against
    // moved must lead back to the layer that the old text named from fp_.
    const std::string now = TakeText(GDBMoveREF(fp_, text, moved));
    Ref after(GDBParseREF(moved, now.c_str()));
    EXPECT_EQ(GDBLRefCompare(before.get(), after.get()), 1) << text << " -> " << now;
  }
  // With no new base there is nothing to be relative to, so the full path is written out.
  EXPECT_EQ(TakeText(GDBMoveREF(fp_, "gdb:/{IMG:2}", nullptr)), "gdb:" + std::string(fp2filename(fp_)) + "/{IMG:2}");
  EXPECT_EQ(TakeText(GDBMoveREF(nullptr, "gdb:{IMG:2}", moved)), "gdb:{IMG:2}");

  StringList list = nullptr;
  list = AddStringToList(list, "DEFAULT_LUT_REF: gdb:/{LUT:1}");
  list = AddStringToList(list, "Title: gdb-like but not a reference");
  // The entries are rewritten in place, in the same list. The result is 1 when a reference was
  // changed and 0 below, where both files are the same.
  EXPECT_EQ(GDBMetaDataMoveREF(list, fp_, moved), 1);
  EXPECT_EQ(ListEntries(list)[0], "DEFAULT_LUT_REF: gdb:" + std::string(fp2filename(fp_)) + "/{LUT:1}");
  EXPECT_EQ(ListEntries(list)[1], "Title: gdb-like but not a reference");
  EXPECT_EQ(GDBMetaDataMoveREF(list, moved, moved), 0);
  DestroyStringList(list);
  GDBClose(moved);
}

}  // namespace

}  // namespace layerref_test
