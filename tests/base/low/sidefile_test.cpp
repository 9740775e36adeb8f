#include "base/low/sidefile.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/low/stringlist.h"
#include "testsupport.h"

namespace sidefile_test {

namespace {

using V = std::vector<std::string>;

StringList Make(std::initializer_list<const char*> texts) {
  StringList list = nullptr;
  for (const char* t : texts) list = AddStringToList(list, t);
  return list;
}

V FilesIn(const std::string& dir) {
  V names;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SideFileTest, ReadsOnlyWhenTheTargetLineNamesTheDataFile) {
  TempDir dir;
  std::string data = dir.file("a.zyq");
  struct Case {
    const char* firstLine;
    bool read;
  } cases[] = {
      {"AuxilaryTarget: a.zyq", true},      {"auxilarytarget: A.ZYQ", true}, {"AuxilaryTarget: b.zyq", false},
      {"AuxilaryTarget: a.zyq.old", false}, {"AuxilaryTarget: a", false},    {"Target: a.zyq", false},
  };
  for (const Case& c : cases) {
    WriteFile(dir.file("a.aux"), std::string(c.firstLine) + "\nScale: 2\r\nName: x\n");
    StringList list = ReadAuxFile(data.c_str());
    if (c.read)
      EXPECT_EQ(TakeList(list), (V{"Scale: 2", "Name: x"})) << c.firstLine;
    else
      EXPECT_EQ(list, nullptr) << c.firstLine;
  }

  WriteFile(dir.file("a.aux"), "AuxilaryTarget: a.zyq\n");
  StringList only = ReadAuxFile(data.c_str());
  ASSERT_NE(only, nullptr);
  EXPECT_EQ(CountStringList(only), 0);
  DestroyStringList(only);

  WriteFile(dir.file("a.aux"), "");
  EXPECT_EQ(ReadAuxFile(data.c_str()), nullptr);
  EXPECT_EQ(ReadAuxFile(dir.file("missing.zyq").c_str()), nullptr);
  EXPECT_EQ(ReadAuxFile(nullptr), nullptr);

  // A data file without extension is named by its base name alone.
  WriteFile(dir.file("plain.aux"), "AuxilaryTarget: plain\nK: v\n");
  EXPECT_EQ(TakeList(ReadAuxFile(dir.file("plain").c_str())), V{"K: v"});
}

TEST(SideFileTest, SideAndPreferenceFilesNamedDirectlyAreReadWhole) {
  TempDir dir;
  WriteFile(dir.file("a.aux"), "AuxilaryTarget: a.zyq\nK: 1\n");
  EXPECT_EQ(TakeList(ReadAuxFile(dir.file("a.aux").c_str())), (V{"AuxilaryTarget: a.zyq", "K: 1"}));
  WriteFile(dir.file("user.prf"), "Colour: red\nSize: 3\n");
  EXPECT_EQ(TakeList(ReadAuxFile(dir.file("user.prf").c_str())), (V{"Colour: red", "Size: 3"}));
  // Windows-style separators name the same side file.
  std::string back = dir.path() + "\\a.zyq";
  EXPECT_EQ(TakeList(ReadAuxFile(back.c_str())), V{"K: 1"});
}

TEST(SideFileTest, WriteRoundTripsAndWritesTheTargetLineOnce) {
  TempDir dir;
  StringList list = Make({"Scale: 2", "auxilarytarget: other", "Name: x"});
  WriteAuxFile(dir.file("a.zyq").c_str(), list);
  EXPECT_EQ(ReadFile(dir.file("a.aux")), "AuxilaryTarget: a.zyq\nScale: 2\nName: x\n");
  DestroyStringList(list);

  // Read through the side file itself (target line included) and back.
  StringList whole = ReadAuxFile(dir.file("a.aux").c_str());
  WriteAuxFile(dir.file("a.aux").c_str(), whole);
  DestroyStringList(whole);
  EXPECT_EQ(ReadFile(dir.file("a.aux")), "AuxilaryTarget: a\nScale: 2\nName: x\n");

  WriteAuxFile(dir.file("user.prf").c_str(), nullptr);
  EXPECT_EQ(ReadFile(dir.file("user.prf")), "AuxilaryTarget: user\n");
  WriteAuxFile(dir.file("noext").c_str(), nullptr);
  EXPECT_EQ(ReadFile(dir.file("noext.aux")), "AuxilaryTarget: noext\n");
  // No temporary file is left behind.
  EXPECT_EQ(FilesIn(dir.path()), (V{"a.aux", "noext.aux", "user.prf"}));
}

// Writes a long list while files may grow to 64 bytes only, and exits 0
// when the old side file and nothing else is left.
void WriteUnderSizeLimit(const TempDir& dir, const std::string& old) {
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = {64, 64};
  setrlimit(RLIMIT_FSIZE, &limit);
  StringList list = nullptr;
  for (int i = 0; i < 500; ++i) list = AddAuxEntry(list, "History", "a long enough line of text");
  WriteAuxFile(dir.file("a.zyq").c_str(), list);
  DestroyStringList(list);
  // _exit: the child's leak check would count what the parent holds.
  if (ReadFile(dir.file("a.aux")) != old) _exit(1);
  _exit(FilesIn(dir.path()) == V{"a.aux"} ? 0 : 2);
}

TEST(SideFileTest, FailedWriteKeepsTheOldFile) {
  TempDir dir;
  const std::string old = "AuxilaryTarget: a.zyq\nOld: 1\n";
  WriteFile(dir.file("a.aux"), old);
  // A file size limit makes the new file's writes fail part of the way
  // through, as a full disk would.
  EXPECT_EXIT(WriteUnderSizeLimit(dir, old), ::testing::ExitedWithCode(0), "");

  // A target that cannot be replaced (a folder) is left as it is, and the
  // finished temporary file goes.
  mkdir(dir.file("b.aux").c_str(), 0755);
  StringList list = Make({"New: 2"});
  WriteAuxFile(dir.file("b.zyq").c_str(), list);
  DestroyStringList(list);
  struct stat st;
  ASSERT_EQ(stat(dir.file("b.aux").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(FilesIn(dir.path()), (V{"a.aux", "b.aux"}));
}

TEST(SideFileTest, SetReplacesOnlyTheExactKey) {
  StringList list = Make({"KeyTwo: a", "MyKey: b", "KEY: c", "Key: d", "Keyless"});
  list = SetAuxEntry(list, "Key", "new");
  EXPECT_EQ(ListEntries(list), (V{"KeyTwo: a", "MyKey: b", "Key: new", "Key: d", "Keyless"}));
  list = SetAuxEntry(list, "Other", "x");
  EXPECT_EQ(ListEntries(list).back(), "Other: x");
  // A null value deletes every entry whose key matches as a pattern.
  list = SetAuxEntry(list, "key", nullptr);
  EXPECT_EQ(ListEntries(list), (V{"KeyTwo: a", "MyKey: b", "Other: x"}));
  list = SetAuxEntry(list, "Key*", nullptr);
  EXPECT_EQ(ListEntries(list), (V{"MyKey: b", "Other: x"}));
  DestroyStringList(list);

  StringList fresh = SetAuxEntry(nullptr, "Scale", "1");
  EXPECT_EQ(TakeList(fresh), V{"Scale: 1"});
  EXPECT_EQ(SetAuxEntry(nullptr, "Scale", nullptr), nullptr);
}

TEST(SideFileTest, AddBuildAndFetch) {
  char* built = BuildAuxEntry("K", "v w");
  EXPECT_STREQ(built, "K: v w");
  std::free(built);

  StringList list = AddAuxEntry(nullptr, "History", "one");
  list = AddAuxEntry(list, "AB", "1");
  list = AddAuxEntry(list, "history", "two");
  list = AddStringToList(list, "History:");
  list = AddStringToList(list, "History:x");
  EXPECT_EQ(CountStringList(list), 5);

  EXPECT_EQ(FetchAuxEntry(list, "A"), nullptr);
  EXPECT_STREQ(FetchAuxEntry(list, "ab"), "1");
  EXPECT_EQ(FetchAuxEntry(nullptr, "AB"), nullptr);

  // Repeated keys, walked in order; the value skips colon and one
  // character, an entry ending at its colon has an empty value.
  V walked;
  for (char* v = FetchAuxEntry(list, "HISTORY"); v; v = FetchNextAuxEntry(list, "History", v)) walked.push_back(v);
  EXPECT_EQ(walked, (V{"one", "two", "", ""}));
  const char* stray = "not in the list";
  EXPECT_EQ(FetchNextAuxEntry(list, "History", stray), nullptr);
  EXPECT_EQ(FetchNextAuxEntry(nullptr, "History", stray), nullptr);
  DestroyStringList(list);
}

TEST(SideFileTest, ParseEntries) {
  EXPECT_EQ(FetchAuxFieldNameLength("Key: v"), 3);
  EXPECT_EQ(FetchAuxFieldNameLength("no colon"), 0);
  EXPECT_EQ(FetchAuxFieldNameLength(nullptr), 0);

  struct Case {
    std::string entry;
    int ok;
    const char* key;
    const char* value;
  } cases[] = {
      {"Key: value: more", 1, "Key", "value: more"},
      {"Key:value", 1, "Key", "value"},
      {"Key:  two", 1, "Key", " two"},
      {"Key:", 1, "Key", ""},
      {": empty key", 0, nullptr, nullptr},
      {"no colon", 0, nullptr, nullptr},
      {std::string(254, 'k') + ": v", 1, nullptr, "v"},
      {std::string(255, 'k') + ": v", 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    char* key = nullptr;
    const char* value = nullptr;
    EXPECT_EQ(ParseAuxEntry(c.entry.c_str(), &key, &value), c.ok) << c.entry;
    if (!c.ok) continue;
    if (c.key) {
      EXPECT_STREQ(key, c.key);
    }
    EXPECT_STREQ(value, c.value);
  }
}

TEST(SideFileTest, DeleteByPatternsDropsCorruptedEntries) {
  StringList list = Make({"CH1: a", "ch2: b", "Chroma: c", "XCH: d", "broken", "Name: CHx"});
  StringList same;
  std::vector<std::string> trace;
  {
    TraceCapture capture(1);
    same = DeleteAuxEntries(list, "CH*", nullptr, 0);
    trace = capture.calls();
  }
  EXPECT_EQ(same, list);
  EXPECT_EQ(ListEntries(list), (V{"XCH: d", "Name: CHx"}));
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_EQ(trace[0], "DeleteAuxEntries(): Skipping corrupted entry! (\"broken\")\n");

  list = AddAuxEntry(list, "Name", "chy");
  // Value patterns, with and without regard to case.
  list = DeleteAuxEntries(list, nullptr, "CH?", 1);
  EXPECT_EQ(ListEntries(list), (V{"XCH: d", "Name: chy"}));
  list = DeleteAuxEntries(list, "name", "CH?", 0);
  EXPECT_EQ(ListEntries(list), (V{"XCH: d"}));
  list = DeleteAuxEntries(list, nullptr, nullptr, 0);
  EXPECT_EQ(CountStringList(list), 0);
  DestroyStringList(list);
  EXPECT_EQ(DeleteAuxEntries(nullptr, "*", nullptr, 0), nullptr);
}

}  // namespace

}  // namespace sidefile_test
