/*
 * Checks the preference store against real files in a scratch installation: which files are loaded
 * and in what order, which one a save writes, and what setting, adding, deleting and applying do
 * to the entries. PrefTest lays out the folders and points the environment and the program's
 * arguments at them. A test writes files, loads the store, changes entries and saves, then
 * compares the entries through Walk, the messages through Shown and the files as text. The store
 * is global, so a test that loads it again frees it first.
 */
#include "gearkit/wpref.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/low/environment.h"
#include "base/low/impinfo.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnmemory.h"
#include "base/xom/color.h"
#include "testsupport.h"

namespace wpref_test {

namespace {

// What the store showed the user while the body ran.
template <class F>
std::string Shown(F&& body) {
  // The messages are taken from standard error, so whatever else is written there while body runs
  // becomes part of the result.
  testing::internal::CaptureStderr();
  body();
  return testing::internal::GetCapturedStderr();
}

// Every value of the key, in look-up order.
std::vector<std::string> Walk(const char* key) {
  std::vector<std::string> values;
  // WPrefFetchNext finds its place from the value given last; one the key does not have would end
  // the walk with null. The copies in values outlive a later WPrefFree.
  for (const char* v = WPrefFetch(key); v; v = WPrefFetchNext(key, v)) values.push_back(v);
  return values;
}

// A scratch installation: the working folder "work", the user's home
// "home", the trees "group", "zyqhome" and "master" with their "etc"
// folders, and "other" for files named on the command line. The working
// folder is current and the store unloaded while a test runs.
class PrefTest : public testing::Test {
 protected:
  void SetUp() override {
    // Parents stand before their etc folders, since mkdir makes one level at a time.
    for (const char* d :
         {"work", "home", "group", "group/etc", "zyqhome", "zyqhome/etc", "master", "master/etc", "other"})
      ASSERT_EQ(mkdir(At(d).c_str(), 0755), 0);
    char* cwd = getcwd(nullptr, 0);
    cwd_ = cwd;
    std::free(cwd);
    ASSERT_EQ(chdir(At("work").c_str()), 0);
    formerHome_ = IMPMunge("$ZYQHOME");
    IMPSetZYQHome(At("zyqhome").c_str());
    // Has to be stored before the first SetArgs, which frees the current list unless it is
    // formerArgs_; otherwise the program's own list would be freed.
    formerArgs_ = IMPInfo.args;
    formerArgc_ = IMPInfo.argc;
    SetArgs({});
    WPrefFree();
  }
  void TearDown() override {
    WPrefFree();
    // Frees the list the test made; the former one was never touched and only needs to be put
    // back.
    DestroyStringList(IMPInfo.args);
    IMPInfo.args = formerArgs_;
    IMPInfo.argc = formerArgc_;
    IMPSetZYQHome(formerHome_.c_str());
    EXPECT_EQ(chdir(cwd_.c_str()), 0);
  }

  std::string At(const std::string& place) const { return dir_.file(place); }
  void Write(const std::string& place, const std::string& text) { WriteFile(At(place), text); }
  // The program's arguments after its name; "$ROOT" stands for the
  // installation's folder.
  void SetArgs(std::vector<std::string> args) {
    if (IMPInfo.args != formerArgs_) DestroyStringList(IMPInfo.args);
    // The program's name comes first, as in argv, and is counted in argc.
    StringList list = AddStringToList(nullptr, "brisel");
    for (std::string& a : args) {
      // For example, $ROOT/other/gone becomes the scratch folder's path followed by /other/gone.
      // The vector is a copy, so the caller's table keeps its marker.
      if (a.compare(0, 5, "$ROOT") == 0) a = dir_.path() + a.substr(5);
      list = AddStringToList(list, a.c_str());
    }
    IMPInfo.args = list;
    IMPInfo.argc = CountStringList(list);
  }

  // Has to stay above the environment members: members are initialized in the order of their
  // declaration, and those initializers ask dir_ for paths.
  TempDir dir_;
  ScopedEnv user_{"ZYQUSER", dir_.file("home").c_str()};
  ScopedEnv group_{"ZYQGROUP", dir_.file("group").c_str()};
  ScopedEnv master_{"ZYQMASTER", dir_.file("master").c_str()};
  std::string cwd_, formerHome_;
  StringList formerArgs_ = nullptr;
  int formerArgc_ = 0;
};

TEST_F(PrefTest, FilesLoadInOrderAndTheRightOneIsWritten) {
  // The rows fix the look-up order: working folder, home, group, zyqhome, master, the -preffile
  // file, the -pref entry, then the zyq.prf files in the same order of folders. The command line's
  // own order does not decide: -pref stands before -PREFFILE there but is looked up after it. In
  // the row with doubled options the second -pref is the first one's key and still an option
  // itself, so K gets x.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> args;
    std::vector<std::string> values;  // of the key "K", in look-up order
    const char* written;              // the file a save writes, or null
    const char* shown;                // part of what the user is shown, or ""
  } cases[] = {
      {"working folder's file is the user's, home's a default",
       {{"work/brisel.prf", "K: work\n"}, {"home/brisel.prf", "K: home\n"}},
       {},
       {"work", "home"},
       "work/brisel.prf",
       ""},
      {"no file anywhere: home's is made at the first save", {}, {}, {}, "home/brisel.prf", ""},
      {"every source in its place",
       {{"work/brisel.prf", "K: work\n"},
        {"home/brisel.prf", "K: home\n"},
        {"group/etc/brisel.prf", "K: group\n"},
        {"zyqhome/etc/brisel.prf", "K: zyqhome\n"},
        {"master/etc/brisel.prf", "K: master\n"},
        {"other/extra.prf", "K: preffile\n"},
        {"work/zyq.prf", "K: zyq-work\n"},
        {"home/zyq.prf", "K: zyq-home\n"},
        {"group/etc/zyq.prf", "K: zyq-group\n"},
        {"zyqhome/etc/zyq.prf", "K: zyq-zyqhome\n"},
        {"master/etc/zyq.prf", "K: zyq-master\n"}},
       {"-pref", "K", "pref", "-PREFFILE", "$ROOT/other/extra.prf"},
       {"work", "home", "group", "zyqhome", "master", "preffile", "pref", "zyq-work", "zyq-home", "zyq-group",
        "zyq-zyqhome", "zyq-master"},
       "work/brisel.prf",
       ""},
      {"without a working folder file home's is the user's",
       {{"home/brisel.prf", "K: home\n"}, {"group/etc/brisel.prf", "K: group\n"}},
       {"-pref", "K", "pref"},
       {"home", "group", "pref"},
       "home/brisel.prf",
       ""},
      {"an option's value is an argument too",
       {},
       {"-pref", "-pref", "K", "x", "-preffile", "-preffile", "$ROOT/other/gone.prf"},
       {"x"},
       "home/brisel.prf",
       ""},
      {"-rpreffile: only that file, of any name, and nothing written",
       {{"other/settings", "K: readonly\n"}, {"work/brisel.prf", "K: work\n"}, {"home/zyq.prf", "K: zyq-home\n"}},
       {"-pref", "K", "pref", "-rpreffile", "$ROOT/other/settings"},
       {"readonly"},
       nullptr,
       ""},
      {"-rpreffile of a missing file: a warning and the usual files",
       {{"home/brisel.prf", "K: home\n"}},
       {"-rpreffile", "$ROOT/other/gone"},
       {"home"},
       "home/brisel.prf",
       "Can't find file for -rpreffile "},
      {"a working folder file others may change is not read",
       {{"work/brisel.prf", "K: work\n"}, {"work/zyq.prf", "K: zyq-work\n"}, {"home/brisel.prf", "K: home\n"}},
       {},
       {"home"},
       "home/brisel.prf",
       ""},
  };
  // The index has to follow the table: it picks the row whose files get the wider modes below.
  const Case& untrusted = cases[7];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& f : c.files) Write(f.first, f.second);
    if (&c == &untrusted) {
      // Mode 0664 lets the group write and 0646 all others, so either permission alone is enough
      // to have a file skipped. The skip goes to the trace and is not shown to the user.
      ASSERT_EQ(chmod(At("work/brisel.prf").c_str(), 0664), 0);
      ASSERT_EQ(chmod(At("work/zyq.prf").c_str(), 0646), 0);
    }
    SetArgs(c.args);
    TraceCapture trace(1);
    std::string shown = Shown([] { WPrefLoad("Brisel", 0, nullptr); });
    EXPECT_EQ(trace.text().find("is skipped") != std::string::npos, &c == &untrusted);
    // The files say K and the walk asks for k, so keys have to match without regard to case.
    EXPECT_EQ(Walk("k"), c.values);
    if (*c.shown)
      EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
    else
      EXPECT_EQ(shown, "");

    // Setting succeeds in the -rpreffile row too; there it is the save that writes nothing.
    EXPECT_EQ(WPrefSet("Written", "yes"), 1);
    WPrefSave();
    // Both places are looked at in every row, so a save into the wrong file is noticed as well as
    // a missing one.
    for (const char* place : {"work/brisel.prf", "home/brisel.prf"}) {
      std::vector<std::string> lines = TextLines(ReadFile(At(place)));
      bool written = std::find(lines.begin(), lines.end(), "Written: yes") != lines.end();
      EXPECT_EQ(written, c.written && std::strcmp(c.written, place) == 0) << place;
      if (written) {
        EXPECT_EQ(lines.front(), "AuxilaryTarget: brisel");
      }
    }

    // The rows share one folder tree, so the store and the files go before the next row. The
    // second loop also removes a home file that only the save made and that c.files does not list.
    WPrefFree();
    for (const auto& f : c.files) unlink(At(f.first).c_str());
    for (const char* place : {"work/brisel.prf", "home/brisel.prf"}) unlink(At(place).c_str());
  }
}

TEST_F(PrefTest, MissingReadOnlyFileWarnsWithItsName) {
  SetArgs({"-rpreffile", "f"});
  std::string shown = Shown([] { WPrefLoad("brisel", 0, nullptr); });
  // The message gives the name as it was typed, f, and not a full path.
  EXPECT_NE(shown.find("Can't find file for -rpreffile f\ncommandline option.\n"), std::string::npos) << shown;
}

TEST_F(PrefTest, AnEmptyArgumentListIsNoProgramName) {
  DestroyStringList(IMPInfo.args);
  // A list with nothing but its end mark. It comes from the heap because TearDown hands it to
  // DestroyStringList.
  IMPInfo.args = static_cast<StringList>(std::calloc(1, sizeof(char*)));
  IMPInfo.argc = 0;
  Write("home/brisel.prf", "K: home\n");
  WPrefLoad("brisel", 0, nullptr);
  EXPECT_EQ(Walk("K"), std::vector<std::string>{"home"});
}

TEST_F(PrefTest, OneFileUnderTwoNamesIsReadOnce) {
  Write("work/brisel.prf", "K: work\n");
  Write("work/zyq.prf", "K: zyq\n");
  // The home and the home tree's etc folder are the working folder again.
  ASSERT_EQ(rmdir(At("home").c_str()), 0);
  // The folder had to go first, as a link cannot take a name in use. Now work/brisel.prf is also
  // reached through home, through zyqhome/etc and by both -preffile options, so telling files
  // apart by path alone would list its value several times.
  ASSERT_EQ(symlink(At("work").c_str(), At("home").c_str()), 0);
  ASSERT_EQ(rmdir(At("zyqhome/etc").c_str()), 0);
  ASSERT_EQ(symlink(At("work").c_str(), At("zyqhome/etc").c_str()), 0);
  SetArgs({"-preffile", "$ROOT/home/brisel.prf", "-preffile", "./brisel.prf"});
  WPrefLoad("brisel", 0, nullptr);
  EXPECT_EQ(Walk("K"), (std::vector<std::string>{"work", "zyq"}));
}

TEST_F(PrefTest, SetFetchAddAndDelete) {
  Write("home/brisel.prf", "Multi: u1\nMulti: u2\nOwn: x\n");
  Write("group/etc/brisel.prf", "Multi: d1\nMulti: d2\nShade: Blue\n");
  WPrefLoad("brisel", 0, nullptr);
  std::string home = ReadFile(At("home/brisel.prf"));

  // The user's values come before those of the group tree, each pair in the order of its file.
  EXPECT_EQ(Walk("MULTI"), (std::vector<std::string>{"u1", "u2", "d1", "d2"}));
  EXPECT_EQ(WPrefFetch(nullptr), nullptr);
  EXPECT_EQ(WPrefFetch("Missing"), nullptr);
  EXPECT_EQ(WPrefFetchNext("Multi", "not from the store"), nullptr);

  // Nothing changes: the value the defaults give, in other case; no key.
  EXPECT_EQ(WPrefSet("shade", "BLUE"), 0);
  EXPECT_EQ(WPrefSet(nullptr, "x"), 0);
  EXPECT_EQ(WPrefSet("Missing", nullptr), 0);
  // A pattern that fits no key is answered with 3, not with 0.
  EXPECT_EQ(WPrefDeleteKeys("NoSuch*", 0), 3);
  WPrefSave();
  // The file has no AuxilaryTarget line, which a rewrite would have added, so the same text shows
  // that the save did not write.
  EXPECT_EQ(ReadFile(At("home/brisel.prf")), home);

  // A null value removes the user's entries and the defaults show through.
  EXPECT_EQ(WPrefSet("Multi", nullptr), 1);
  EXPECT_EQ(Walk("Multi"), (std::vector<std::string>{"d1", "d2"}));
  WPrefAdd("Multi", "u3");
  EXPECT_EQ(WPrefSet("Own", "y"), 1);
  EXPECT_EQ(Walk("Multi"), (std::vector<std::string>{"u3", "d1", "d2"}));
  WPrefSave();
  // Own keeps its place with the new value and the added Multi goes to the end; the group's values
  // are not copied into the user's file.
  EXPECT_EQ(TextLines(ReadFile(At("home/brisel.prf"))),
            (std::vector<std::string>{"AuxilaryTarget: brisel", "Own: y", "Multi: u3"}));

  // Both patterns ignore case, so m* and U? find Multi: u3. The group's d1 does not fit U? and
  // shows through again.
  EXPECT_EQ(WPrefDeleteMatching("m*", "U?", 0), 1);
  EXPECT_EQ(WPrefFetch("Multi"), std::string("d1"));
  WPrefSave();
  EXPECT_EQ(TextLines(ReadFile(At("home/brisel.prf"))), (std::vector<std::string>{"AuxilaryTarget: brisel", "Own: y"}));
}

TEST_F(PrefTest, ApplyRegistersColoursAndSetsTheMemoryLimit) {
  // The memory limit is a byte count beyond 32 bits.
  Write("home/brisel.prf", "NamedColor: Ochre 204 119 34\nNamedColor: Umber 204 119\nTYRNCacheSize: 3000000000\n");
  Write("group/etc/brisel.prf", "NamedColour: Sienna 160 82 45\n");
  // The limit belongs to the whole process, so it is kept here and put back as soon as the new one
  // has been compared.
  int64_t formerLimit = TYRNMemoryManager::GetTotalMemLimit();
  std::string shown;
  {
    TraceCapture trace(3);
    shown = Shown([] { WPrefInit("brisel", nullptr); });
    // Entries are traced with their origin, LocalPref for the home file and GlobalPref for the
    // group's, even one that cannot be used, like Umber.
    EXPECT_NE(trace.text().find("LocalPref - NamedColor: Umber 204 119\n"), std::string::npos);
    EXPECT_NE(trace.text().find("GlobalPref - NamedColour: Sienna 160 82 45\n"), std::string::npos);
  }
  // The value is above 2147483647, the largest signed 32-bit number, so passing it through an int
  // on the way would lose it.
  EXPECT_EQ(TYRNMemoryManager::GetTotalMemLimit(), INT64_C(3000000000));
  TYRNMemoryManager::SetTotalMemLimit(formerLimit, 1);

  struct Case {
    const char* name;
    int red, green, blue;
  } colours[] = {{"Ochre", 204, 119, 34}, {"Sienna", 160, 82, 45}};
  for (const Case& c : colours) {
    XOMColor colour;
    ASSERT_EQ(colour.SetByName(c.name), 1) << c.name;
    EXPECT_EQ(colour.GetRed(), c.red);
    EXPECT_EQ(colour.GetGreen(), c.green);
    EXPECT_EQ(colour.GetBlue(), c.blue);
  }
  XOMColor umber;
  // Umber has two of the three numbers, so no colour gets that name and the entry is shown to the
  // user, while the other entries still take effect.
  EXPECT_EQ(umber.SetByName("Umber"), 0);
  EXPECT_NE(shown.find("Unable to parse Color Entry:\nNamedColor: Umber 204 119\n"), std::string::npos) << shown;
}

TEST_F(PrefTest, AFailedSaveIsReportedAndTheOldFileKept) {
  struct Case {
    const char* what;
    bool readOnlyFile;  // else the home folder cannot be made: a file holds its name
  } cases[] = {{"a read-only file", true}, {"a folder that cannot be made", false}};
  // The read-only row has to come first: it needs the home folder, which the other row replaces by
  // a file. Its unlink at the end leaves the folder empty, as rmdir requires.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = At("home/brisel.prf");
    if (c.readOnlyFile) {
      Write("home/brisel.prf", "AuxilaryTarget: brisel\nKeep: me\n");
      // The folder itself stays writable, so it is the file's own mode that has to stop the save.
      ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    } else {
      ASSERT_EQ(rmdir(At("home").c_str()), 0);
      Write("home", "");
    }
    WPrefLoad("brisel", 0, nullptr);
    WPrefSet("Keep", "not me");
    std::string shown = Shown([] { WPrefSave(); });
    EXPECT_NE(shown.find("Unable to save local preference file\n" + path + ", check if it is writable."),
              std::string::npos)
        << shown;
    if (c.readOnlyFile) {
      EXPECT_EQ(ReadFile(path), "AuxilaryTarget: brisel\nKeep: me\n");
    }
    // Reported once: the entries stay in memory, unmodified.
    EXPECT_EQ(Shown([] { WPrefSave(); }), "");
    EXPECT_EQ(WPrefFetch("Keep"), std::string("not me"));
    WPrefFree();
    unlink(path.c_str());
  }
}

// A new user's first start: the folder the home file goes in does not exist
// yet, nor do the folders above it; the first save makes them, private to
// the user, and the next start reads the file.
TEST_F(PrefTest, TheFirstSaveMakesTheUsersFolder) {
  struct Case {
    const char* what;
    const char* zyqUser;  // under the scratch folder, or null for none
    const char* xdg;      // XDG_CONFIG_HOME under the scratch folder, or null
    const char* file;     // where the save writes
  } cases[] = {
      {"the default: the configuration folder in a new empty home", nullptr, nullptr, "fresh/.config/zyq/brisel.prf"},
      {"the configuration folder the desktop names", nullptr, "xdg/config", "xdg/config/zyq/brisel.prf"},
      {"a user tree that is not there yet", "mine/tree", nullptr, "mine/tree/brisel.prf"},
  };
  // Of the folders in the table only fresh exists beforehand; the save has to make the rest, such
  // as xdg and xdg/config.
  ASSERT_EQ(mkdir(At("fresh").c_str(), 0755), 0);
  ScopedEnv home("HOME", At("fresh").c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Replaces the ZYQUSER set by the fixture for this row. The string from At lives until the
    // declaration is complete, long enough for the constructor to read it.
    ScopedEnv user("ZYQUSER", c.zyqUser ? At(c.zyqUser).c_str() : nullptr);
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg ? At(c.xdg).c_str() : nullptr);
    WPrefLoad("Brisel", 0, nullptr);
    WPrefSet("K", "saved");
    EXPECT_EQ(Shown([] { WPrefSave(); }), "");
    const std::string file = At(c.file);
    EXPECT_EQ(ReadFile(file), "AuxilaryTarget: brisel\nK: saved\n");
    struct stat st {};
    // The folder is the path up to its last slash, and the mask below leaves the permission bits
    // without the file type.
    ASSERT_EQ(stat(file.substr(0, file.rfind('/')).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    WPrefFree();
    // The store was emptied just before, so saved can only come from the file.
    WPrefLoad("Brisel", 0, nullptr);
    EXPECT_EQ(Walk("K"), std::vector<std::string>{"saved"});
    WPrefFree();
  }
}

// The callbacks in the test below capture nothing, so they reach its vector through this pointer.
std::vector<std::string>* gBarsGot = nullptr;

TEST_F(PrefTest, ToolBarEntriesStayUntilTheBarsGiveTheirOwn) {
  Write("home/brisel.prf", "Main*ButconDefn*1: Open\nButconGroup1: Mine\nOther: x\n");
  WPrefInit("brisel", nullptr);
  // A save without a change leaves the file alone, so one entry is changed to have the file
  // written.
  WPrefSet("Other", "y");
  WPrefSave();
  EXPECT_EQ(TextLines(ReadFile(At("home/brisel.prf"))),
            (std::vector<std::string>{"AuxilaryTarget: brisel", "Main*ButconDefn*1: Open", "ButconGroup1: Mine",
                                      "Other: y"}));

  std::vector<std::string> got;
  gBarsGot = &got;
  // The first callback receives the entries when the preferences are applied; the second adds the
  // bars' own entries to the list that is saved.
  static const WPrefButconConfig bars = {
      [](const StringList list) { *gBarsGot = ListEntries(list); },
      [](StringList list) { return AddStringToList(list, "Main*ButconDefn*1: Save"); }};
  const WPrefButconConfig* former = WPrefSetButconConfig(&bars);
  WPrefApply();
  EXPECT_EQ(got.size(), 3u);
  WPrefSave();
  WPrefSetButconConfig(former);
  // With the bars registered, both old tool bar entries are gone and the bars' own one stands at
  // the end, while Other is kept.
  EXPECT_EQ(TextLines(ReadFile(At("home/brisel.prf"))),
            (std::vector<std::string>{"AuxilaryTarget: brisel", "Other: y", "Main*ButconDefn*1: Save"}));
}

}  // namespace

}  // namespace wpref_test
