/*
 * Checks how message texts are looked up in a locale's catalogue file, and how text with two-byte
 * characters is stepped through and converted. A lookup takes "@Key:default" or "@@Default", reads
 * the catalogue on first need and falls back to the default when the key is missing or its text is
 * unusable. Catalogue tests therefore write their files before the first lookup, and the fixture
 * clears the database around each test because the loaded texts, the modes and the task name are
 * process-wide. The two-byte tests depend on NLSInit being called after LC_ALL changes.
 */
#include "base/low/nls.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/low/environment.h"
#include "base/low/impinfo.h"
#include "base/low/stringlist.h"
#include "testsupport.h"

namespace nls_test {

namespace {

// Every tree points into a folder of the test's own; the locale is
// "testlang" and the task is "mytask".
class CatalogueTest : public ::testing::Test {
 protected:
  // The database is cleared once the home folder and task name are in place, so nothing loaded by
  // an earlier test is found. The trace starts last, which keeps messages from the setup itself
  // out of the counts.
  void SetUp() override {
    for (const char* t : {"home", "home/etc", "user", "group", "master", "work"})
      mkdir((trees_.path() + "/" + t).c_str(), 0700);
    savedHome_ = IMPMunge("$ZYQHOME");
    IMPSetZYQHome((trees_.path() + "/home").c_str());
    ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    ASSERT_EQ(chdir((trees_.path() + "/work").c_str()), 0);
    // Copies 16 bytes, the size of savedTask_, so that array must not grow beyond taskName.
    std::memcpy(savedTask_, IMPInfo.taskName, sizeof savedTask_);
    std::strcpy(IMPInfo.taskName, "mytask");
    NLSClearDatabase();
    NLSSetTestMode(0);
    NLSSetLogMode(0);
    trace_.emplace(1);
  }
  // Undoes the setup before the members are destroyed. The working directory in particular moves
  // out of trees_ while that folder still exists.
  void TearDown() override {
    trace_.reset();
    NLSSetTestMode(0);
    NLSSetLogMode(0);
    NLSClearDatabase();
    std::memcpy(IMPInfo.taskName, savedTask_, sizeof savedTask_);
    IMPSetZYQHome(savedHome_.c_str());
    ASSERT_EQ(chdir(cwd_), 0);
  }
  void Catalogue(const std::string& name, const std::string& lines) {
    WriteFile(trees_.path() + "/home/etc/" + name, lines);
  }
  // Counts the messages that contain the part, so a message holding it twice still counts once.
  int CountTraces(const std::string& part) const {
    int n = 0;
    for (const std::string& t : trace_->calls())
      if (t.find(part) != std::string::npos) ++n;
    return n;
  }

  // Must stay the first member: the initialisers below call trees_.path(), and members are built
  // in the order of their declaration.
  TempDir trees_;
  ScopedEnv registry_{"ZYQ_REGISTRY_DIR", (trees_.path() + "/work").c_str()};
  ScopedEnv user_{"ZYQUSER", (trees_.path() + "/user").c_str()};
  ScopedEnv group_{"ZYQGROUP", (trees_.path() + "/group").c_str()};
  ScopedEnv master_{"ZYQMASTER", (trees_.path() + "/master").c_str()};
  ScopedEnv locale_{"ZYQLOCALE", "testlang"};
  std::string savedHome_;
  char cwd_[4096];
  char savedTask_[16];
  std::optional<TraceCapture> trace_;
};

// A blank before the colon, or no colon at all, means the text is no key and comes back whole,
// with its "@". An empty key is accepted and gives its default.
TEST_F(CatalogueTest, WithoutACatalogueKeysGiveTheirDefaults) {
  struct Case {
    const char* text;
    const char* result;
  } cases[] = {{"@Hello:Hello world", "Hello world"},
               {"@@Open File", "Open File"},
               {"@:x", "x"},
               {"@Not a key: really", "@Not a key: really"},
               {"@NoColon", "@NoColon"},
               {"plain text", "plain text"},
               {"", ""}};
  for (const Case& c : cases) EXPECT_STREQ(NLSLookup(c.text), c.result) << c.text;
  const char* plain = "@Not a key";
  // Compares pointers, not contents: a text that is no key is returned itself, without a copy.
  EXPECT_EQ(NLSLookup(plain), plain);
  EXPECT_STREQ(NLSLookup(nullptr), "");
  // A bare tag carries no default, so a miss is reported as null.
  EXPECT_EQ(NLSTagLookup("HELLO"), nullptr);
  // A missing catalogue is looked for once.
  EXPECT_EQ(CountTraces("<NLSLoadFile(testlang.nls) not found.>"), 1);
}

TEST_F(CatalogueTest, CatalogueLinesIncludesAndTaskBlocks) {
  // The traces checked below quote line numbers of this text, counted from 1 with comments and
  // blank lines included: the line without a colon is 8, BLANK TAG is 9 and EMPTY is 10. New lines
  // belong after those. The inner @endif closes just the inner block, so STILLHIDDEN remains under
  // "@ifapp OTHER" even though the nested block names the running task.
  Catalogue("testlang.nls",
            "# comment\n"
            "! another comment\n"
            "\n"
            "HELLO:Bonjour\n"
            "open_file:Ouvrir le fichier\n"
            "TWO:first/+/second\n"
            "ESC:a\\nb\n"
            "bad line without colon\n"
            "BLANK TAG:x\n"
            "EMPTY:\n"
            "@include extra.nls\n"
            "@include missing.nls\n"
            "@ifapp OTHER\n"
            "HIDDEN:no\n"
            "@ifapp mytask\n"
            "NESTED:no\n"
            "@endif\n"
            "STILLHIDDEN:no\n"
            "@endif\n"
            "@IFAPP other MyTask\n"
            "SHOWN:yes\n"
            "@endif\n"
            "AFTER:yes\n");
  // The included file includes the first one again: it is read once.
  Catalogue("extra.nls", "salut:Salut\n@Include testlang.nls\n");

  // Keys match without regard to case, and "@@Open File" searches for open_file, its blank turned
  // into an underscore. Both "/+/" and a backslash followed by n in the catalogue become a
  // newline. A rejected or hidden entry behaves like a missing one and gives the default "d".
  struct Case {
    const char* text;
    const char* result;
  } cases[] = {{"@Hello:Hello world", "Bonjour"},
               {"@HELLO:x", "Bonjour"},
               {"@@Open File", "Ouvrir le fichier"},
               {"@TWO:x", "first\nsecond"},
               {"@Esc:x", "a\nb"},
               {"@BLANK:d", "d"},
               {"@EMPTY:d", "d"},
               {"@HIDDEN:d", "d"},
               {"@NESTED:d", "d"},
               {"@STILLHIDDEN:d", "d"},
               {"@SHOWN:d", "yes"},
               {"@AFTER:d", "yes"},
               {"@Salut:d", "Salut"}};
  for (const Case& c : cases) EXPECT_STREQ(NLSLookup(c.text), c.result) << c.text;
  EXPECT_STREQ(NLSTagLookup("open_FILE"), "Ouvrir le fichier");
  EXPECT_EQ(NLSTagLookup("NOTHERE"), nullptr);

  EXPECT_EQ(CountTraces("NLSLoadFile(" + trees_.path() + "/home/etc/testlang.nls):8:bad line without colon"), 1);
  EXPECT_EQ(CountTraces(":9:BLANK TAG:x"), 1);
  EXPECT_EQ(CountTraces(":10:EMPTY:"), 1);
  EXPECT_EQ(CountTraces("<NLSLoadFile(missing.nls) not found.>"), 1);
  EXPECT_EQ(CountTraces("already being read"), 1);
  // Reading the first file again through extra.nls would define each of its tags twice, so a count
  // of 0 confirms that the circular include was skipped.
  EXPECT_EQ(CountTraces("Duplicate definition"), 0);
}

// Callers use the texts as printf formats: a catalogue text whose
// conversions differ in number or kind from its key's default text would
// read arguments that were never passed, so the default is used instead.
TEST_F(CatalogueTest, CatalogueTextsTakeTheArgumentsOfTheirDefaults) {
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += "%s";
  Catalogue("testlang.nls", "ZYQDSKHeaderDamaged_FLN_:" + forty +
                                "\n"
                                "SAME:Fichier %s, ligne %d, %5.2f%%\n"
                                "WIDER:Fichier %-20s ligne %08d\n"
                                "MORE:%s %s\n"
                                "FEWER:rien\n"
                                "KIND:%d\n"
                                "LONGER:%d\n"
                                "STAR:%*d\n"
                                "WRITES:%s%n\n"
                                "PLACED:%2$s %1$d\n"
                                "WORDS:Ouvrir %s\n"
                                "OPEN_FILE:Ouvrir le fichier\n"
                                "VALUE:$(ZYQNLSFORMATVAR)\n");
  // The catalogue text for VALUE has no conversions as written but would gain three once expanded.
  // The last case expects the reference to stay unexpanded.
  ScopedEnv value("ZYQNLSFORMATVAR", "%s%s%s");
  // Flags, width and precision may differ, as "%5.2f" against "%.1f" shows, and "%%" takes no
  // argument. A different count, type or length modifier, a "*" width or "%n" rejects the text. So
  // does numbered placement, even where "%2$s %1$d" would fetch the same arguments as "%d %s".
  struct Case {
    const char* text;
    const char* result;
  } cases[] = {
      {"@ZYQDSKHeaderDamaged_FLN_:The ZYQDSK file %s is damaged:\na header field holds %s.\n",
       "The ZYQDSK file %s is damaged:\na header field holds %s.\n"},
      {"@SAME:File %s, line %d, %.1f%%", "Fichier %s, ligne %d, %5.2f%%"},
      {"@WIDER:File %s line %d", "Fichier %-20s ligne %08d"},
      {"@MORE:%s", "%s"},
      {"@FEWER:%d files", "%d files"},
      {"@KIND:%s", "%s"},
      {"@LONGER:%ld", "%ld"},
      {"@STAR:%d", "%d"},
      {"@WRITES:%s", "%s"},
      {"@PLACED:%d %s", "%d %s"},
      {"@@Words", "Words"},
      {"@@Open File", "Ouvrir le fichier"},
      {"@VALUE:none", "$(ZYQNLSFORMATVAR)"},
  };
  for (const Case& c : cases) EXPECT_STREQ(NLSLookup(c.text), c.result) << c.text;
  // One trace for each rejected text: the forty "%s", MORE, FEWER, KIND, LONGER, STAR, WRITES,
  // PLACED and WORDS. A new rejected case raises this number.
  EXPECT_EQ(CountTraces("takes other arguments than its default"), 9);
}

// Which of the two definitions wins is left open on purpose; callers can rely on getting one of
// them and on a single trace.
TEST_F(CatalogueTest, DuplicateTagsAreKeptAndTraced) {
  Catalogue("testlang.nls", "DUP:one\nA:a\nDUP:two\n");
  std::string found = NLSLookup("@DUP:none");
  EXPECT_TRUE(found == "one" || found == "two") << found;
  EXPECT_EQ(CountTraces("Duplicate definition for tag:DUP"), 1);
}

TEST_F(CatalogueTest, ReferencesAreExpandedOnceAndKept) {
  Catalogue("testlang.nls", "PATHY:$(ZYQNLSTESTVAR)/x\n");
  ScopedEnv first("ZYQNLSTESTVAR", "/first");
  EXPECT_STREQ(NLSLookup("@PATHY:d"), "/first/x");
  // NEWKEY is in no catalogue. Its expanded default is stored under the key, which is why the bare
  // tag lookup further down finds it.
  EXPECT_STREQ(NLSLookup("@NEWKEY:$(ZYQNLSTESTVAR)"), "/first");
  // Changes the variable after both texts were expanded; the lookups below must still give the
  // first value.
  ScopedEnv second("ZYQNLSTESTVAR", "/second");
  EXPECT_STREQ(NLSLookup("@PATHY:d"), "/first/x");
  EXPECT_STREQ(NLSTagLookup("newkey"), "/first");
  // Not expanded: stays as written.
  EXPECT_STREQ(NLSLookup("@UNSET:$(ZYQNLSNOSUCHVAR)"), "$(ZYQNLSNOSUCHVAR)");
}

TEST_F(CatalogueTest, TestModeShowsReversedTexts) {
  NLSSetTestMode(1);
  const char* first = NLSLookup("@K:Abc");
  // The text is shown reversed and then as it is: "cbA" followed by "Abc".
  EXPECT_STREQ(first, "cbAAbc");
  // Reversing "50%" would put a "%" in front of "05" and create a conversion that no argument was
  // passed for, so the reversed half carries "_" in its place.
  EXPECT_STREQ(NLSLookup("@K:50%"), "_0550%");
  EXPECT_STREQ(NLSLookup("not a key"), "not a key");
  // Callers hold on to returned pointers, so the first text must outlast the "50%" lookup and
  // these 510 more. A single shared result buffer would fail here.
  for (int i = 0; i < 510; ++i) NLSLookup("@K:x");
  EXPECT_STREQ(first, "cbAAbc");
  // Mode 2 gives the default without the reversed half.
  NLSSetTestMode(2);
  EXPECT_STREQ(NLSLookup("@K:Abc"), "Abc");
}

TEST_F(CatalogueTest, LogModeWritesEveryLookup) {
  // The log stays open for the life of the process: it is written by a
  // child of its own.
  EXPECT_EXIT(
      {
        NLSSetLogMode(1);
        NLSLookup("@K:a\\nb");
        NLSLookup("@@Open File");
        NLSLookup("@L:two\nlines");
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "");
  // The key is written as it was spelled, with blanks as underscores, and both an escaped and a
  // real newline become "/+/", so each lookup takes one line. The child leaves through _Exit,
  // which flushes no stdio buffers, so the entries must already have been written out by then.
  EXPECT_EQ(ReadFile(trees_.path() + "/work/nlslog.txt"), "K:a/+/b\nOpen_File:Open File\nL:two/+/lines\n");
}

// The rewritten testlang.nls stays invisible while the locale is the same, and "TESTLANG" counts
// as the same because case is ignored. Going to otherlang and back drops the loaded texts, and
// "changed" then appears.
TEST_F(CatalogueTest, SetLocaleReloadsOnlyForAnotherLocale) {
  Catalogue("testlang.nls", "WORD:first\n");
  Catalogue("otherlang.nls", "WORD:other\n");
  EXPECT_STREQ(NLSLookup("@WORD:d"), "first");
  Catalogue("testlang.nls", "WORD:changed\n");
  NLSSetLocale("TESTLANG");
  EXPECT_STREQ(NLSLookup("@WORD:d"), "first");
  NLSSetLocale("otherlang");
  EXPECT_STREQ(std::getenv("ZYQLOCALE"), "otherlang");
  EXPECT_STREQ(NLSLookup("@WORD:d"), "other");
  NLSSetLocale("testlang");
  EXPECT_STREQ(NLSLookup("@WORD:d"), "changed");
}

// The resolved list is separate from its source: the source keeps its keys, and both lists have to
// be destroyed.
TEST_F(CatalogueTest, StringListsAreResolvedIntoACopy) {
  Catalogue("testlang.nls", "HELLO:Bonjour\n");
  StringList list = AddStringToList(nullptr, "@Hello:Hello");
  list = AddStringToList(list, "plain");
  list = AddStringToList(list, "@@Not Here");
  StringList resolved = NLSLookupStringList(list);
  ASSERT_EQ(CountStringList(resolved), 3);
  EXPECT_STREQ(resolved[0], "Bonjour");
  EXPECT_STREQ(resolved[1], "plain");
  EXPECT_STREQ(resolved[2], "Not Here");
  EXPECT_STREQ(list[0], "@Hello:Hello");
  DestroyStringList(resolved);
  DestroyStringList(list);
}

// codeset_ is set while the fixture is built, before SetUp runs, so NLSInit picks up the Shift_JIS
// codeset. TearDown initialises once more under "C" so that later tests do not inherit two-byte
// handling.
class DoubleByteTest : public ::testing::Test {
 protected:
  void SetUp() override { NLSInit(); }
  void TearDown() override {
    ScopedEnv plain("LC_ALL", "C");
    NLSInit();
  }
  ScopedEnv codeset_{"LC_ALL", "ja_JP.Shift_JIS"};
};

// In Shift_JIS the lead bytes run from 0x81 to 0x9F and from 0xE0 to 0xFC; 0xA0 lies in the gap
// between them.
TEST_F(DoubleByteTest, LeadBytesComeFromTheCodeset) {
  EXPECT_EQ(NLSMaxCharWidth(), 2);
  EXPECT_TRUE(NLSIsLeadByte(0x81));
  EXPECT_TRUE(NLSIsLeadByte(0x9F));
  EXPECT_FALSE(NLSIsLeadByte(0xA0));
  EXPECT_TRUE(NLSIsLeadByte(0xFC));
  EXPECT_FALSE(NLSIsLeadByte('A'));

  // The literal is split because a hex escape takes in following hex digits: "\xA0A" would be read
  // as one escape. The characters start at bytes 0, 2, 3 and 5, and the terminator is byte 6.
  const char text[] =
      "\x82\xA0"
      "A"
      "\x81\x81"
      "b";
  EXPECT_EQ(NLSStringLength(text), 4);
  EXPECT_EQ(NLSNextChar(text), text + 2);
  EXPECT_EQ(NLSNextChar(text + 2), text + 3);
  // A lead byte at the end does not step over the terminator.
  EXPECT_EQ(NLSStringLength("a\x81"), 2);

  // Byte 4 is 0x81, a lead byte value, yet it is the second half of the pair at 3, so stepping
  // back from 5 must give 3. Looking at the preceding byte alone cannot tell. Position 1 lies
  // inside the first pair and gives its start, and position 0 stays where it is.
  struct Case {
    int position;
    int previous;
  } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 2}, {5, 3}, {6, 5}};
  for (const Case& c : cases) EXPECT_EQ(NLSPrevChar(text, text + c.position), text + c.previous) << c.position;

  ScopedEnv utf8("LC_ALL", "en_US.UTF-8");
  // The changed variable has no effect until this call. UTF-8 is then handled byte by byte, so the
  // same text counts 6.
  NLSInit();
  EXPECT_EQ(NLSMaxCharWidth(), 1);
  EXPECT_FALSE(NLSIsLeadByte(0x81));
  EXPECT_EQ(NLSStringLength(text), 6);
}

TEST(CompoundTextTest, RoundTripsThroughBytePairs) {
  // One-byte characters are stored as a pair led by "*", and a zero pair ends the text.
  const char pairs[] = {'*', 'A', '\x82', '\xA0', '\x82', '\xA2', '*', 'b', 0, 0};
  // The count 4 is in pairs, not bytes, and the caller frees the result. Between "$@(" and ")@$" a
  // pair is written as three base 50 digits, each added to "@": 13, 18 and 40 give "M", "R" and
  // "h".
  char* compound = NLSDoubleToCompound(pairs, 4);
  // 0x82A0 = 33440 = 13 * 2500 + 18 * 50 + 40.
  EXPECT_STREQ(compound, "A$@(MRhMRj)@$b");
  EXPECT_TRUE(NLSHasDouble(compound));
  EXPECT_FALSE(NLSHasDouble("plain"));

  char back[32];
  // The 16 is again in pairs and matches the 32 bytes of back.
  EXPECT_EQ(NLSToDoubleByte(compound, back, 16), 1);
  EXPECT_EQ(std::memcmp(back, pairs, sizeof pairs), 0);
  std::free(compound);

  // Raw pairs are copied; the capacity counts the closing zero pair.
  EXPECT_EQ(NLSToDoubleByte("x$@[\x90\x91]@$yz", back, 3), 1);
  // Three pairs hold "*x", the raw pair and the closing zero pair. The "yz" no longer fits and is
  // dropped, and the call still returns 1.
  EXPECT_EQ(std::memcmp(back, "*x\x90\x91\0\0", 6), 0);

  // The zero pair ends the conversion although the count allows 8 pairs; the result is an
  // allocated empty string, not null.
  char* empty = NLSDoubleToCompound("\0\0", 8);
  EXPECT_STREQ(empty, "");
  std::free(empty);
  EXPECT_TRUE(NLSDoubleCharIsNULL("\0\0"));
  EXPECT_FALSE(NLSDoubleCharIsNULL("*a"));
}

}  // namespace

}  // namespace nls_test
