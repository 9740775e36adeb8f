/*
 * Drives the C functions that expand variables, look up registry values, search the program's
 * directory trees and create the parameter file, and checks their results through the public
 * calls. The fixture gives each test a temporary registry directory and removes the variables and
 * handlers it set. A second fixture builds on it with four temporary trees, so that the search
 * order can be seen from which copy of a file is found. Answers that are decided once per process
 * are taken in a child process, which hands them back through a file named in an environment
 * variable.
 */
#include "base/low/environment.h"
#include "base/low/impinfo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/prmfile.h"
#include "base/low/stringlist.h"
#include "testsupport.h"

namespace environment_test {

namespace {

// Expansion happens in place, so the buffer must have room for the result as well as the input,
// and size is its whole capacity with the terminating null. When the call returns 0, the marker is
// put before whatever the buffer then holds, so a test can also check that a failed expansion left
// the text alone.
std::string Expand(const std::string& path, size_t size = 4096) {
  std::vector<char> buf(size);
  std::snprintf(buf.data(), buf.size(), "%s", path.c_str());
  if (!IMPPathExpand(buf.data(), buf.size())) return "(did not fit) " + std::string(buf.data());
  return buf.data();
}

// Keeps the registry and the variables a test sets away from the real
// user's settings and from other tests.
class EnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The final 1 lets this replace a value inherited from the shell; with 0 the tests would work
    // on whatever registry that value named.
    setenv("ZYQ_REGISTRY_DIR", reg_.path().c_str(), 1);
    IMPFatal(0);
  }
  // Variables are removed, not put back to the values they had before the test. A name listed
  // twice does no harm, because unsetenv succeeds for a name that is not there. The handlers are
  // process-wide, so one left installed would answer lookups in the tests that follow.
  void TearDown() override {
    for (const std::string& name : set_) unsetenv(name.c_str());
    unsetenv("ZYQ_REGISTRY_DIR");
    IMPSetRegistryZYQHandlers(nullptr, nullptr);
  }
  void Set(const std::string& name, const std::string& value) {
    setenv(name.c_str(), value.c_str(), 1);
    set_.push_back(name);
  }
  // The name is recorded here too, because the code under test may set the variable later, as
  // IMPReadEnvFile does, and TearDown must then remove it.
  void Unset(const std::string& name) {
    unsetenv(name.c_str());
    set_.push_back(name);
  }
  TempDir reg_;
  std::vector<std::string> set_;
};

TEST_F(EnvironmentTest, HStringExpandReplacesKnownVariablesOnly) {
  Set("TTT", "1234");
  Set("ABC", "bla bla bla");
  Set("SELF", "<$SELF>");
  Set("LOOP_A", "$(LOOP_B)");
  Set("LOOP_B", "$(LOOP_A)");
  Unset("NOT_SET_HERE");
  // In "$$TTT." the first dollar sign starts no name and stays as text, while the second begins
  // $TTT, which gives "$1234.". A bare name runs on through letters and underscores, so "$TTTx"
  // asks for TTTx, which is unknown and stays as written.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"$TTT", "1234"},
      {"$(ABC)", "bla bla bla"},
      {"Hello $(ABC)", "Hello bla bla bla"},
      {"Hello $(TTT) period.", "Hello 1234 period."},
      {"Hello $(TTT) $ABC $TTT period.", "Hello 1234 bla bla bla 1234 period."},
      {"This costs $$TTT.", "This costs $1234."},
      {"$NOT_SET_HERE and $(NOT_SET_HERE) stay", "$NOT_SET_HERE and $(NOT_SET_HERE) stay"},
      {"$TTTx $TTT_", "$TTTx $TTT_"},
      {"a $ b $", "a $ b $"},
      // Values are not scanned again, so these end.
      {"$SELF", "<$SELF>"},
      {"$(LOOP_A)", "$(LOOP_B)"},
  };
  for (const Case& c : cases) EXPECT_EQ(TakeText(HStringExpand(c.in)), c.out) << c.in;
  EXPECT_EQ(HStringExpand(nullptr), nullptr);
  EXPECT_EQ(CCLHStringExpandTest(), 1);
  EXPECT_STREQ(std::getenv("TTT"), "1234");  // the self-check puts variables back
}

// The process environment is asked first and the env key below the product key second, so
// ZYQ_TEST_BOTH yields "environment" although the registry also has it. A name found in neither
// place, or an empty one, gives null.
TEST_F(EnvironmentTest, GetEnvFallsBackToTheProductKey) {
  // The file has to be in place before the first lookup that needs it. It holds one value of each
  // of two types, expand and sz, and both come back as plain text.
  WriteFile(reg_.file("system.reg"),
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZYQGroup\\ZYQV91\\env]\n"
            "\"ZYQ_TEST_FALLBACK\"=expand:\"from the registry\"\n"
            "\"ZYQ_TEST_BOTH\"=sz:\"registry\"\n");
  Unset("ZYQ_TEST_FALLBACK");
  Set("ZYQ_TEST_BOTH", "environment");
  EXPECT_STREQ(IMPGetEnv("ZYQ_TEST_FALLBACK"), "from the registry");
  EXPECT_STREQ(IMPGetEnv("zyq_test_fallback"), "from the registry");  // registry names ignore case
  EXPECT_STREQ(IMPGetEnv("ZYQ_TEST_BOTH"), "environment");
  EXPECT_EQ(IMPGetEnv("ZYQ_TEST_NOWHERE"), nullptr);
  EXPECT_EQ(IMPGetEnv(""), nullptr);

  // What the product key's setter stores, the fallback finds.
  Unset("ZYQ_TEST_STORED");
  // The path is relative to the product key, so this writes next to the entries of the file above.
  // The versioned getter below takes the bare name and adds the env part itself.
  EXPECT_EQ(IMPSetRegistryZYQ("env/ZYQ_TEST_STORED", "kept"), 1);
  EXPECT_STREQ(IMPGetEnv("ZYQ_TEST_STORED"), "kept");
  EXPECT_STREQ(IMPGetRegistryZYQVer("ZYQ_TEST_STORED", "V91"), "kept");
  EXPECT_STREQ(IMPGetRegistryZYQVer("ZYQ_TEST_FALLBACK", "V91"), "from the registry");
  // The version picks the key: only V91 has entries here, and a miss under V90 does not fall back
  // to V91.
  EXPECT_EQ(IMPGetRegistryZYQVer("ZYQ_TEST_FALLBACK", "V90"), nullptr);

  // Installed handlers replace the product key and see "env/NAME".
  static std::vector<std::string> asked;
  // The list is static because a lambda that captures nothing is needed to convert to a plain
  // function pointer. It outlives the test body, so it is cleared in case the test is repeated in
  // one process.
  asked.clear();
  IMPSetRegistryZYQHandlers(
      [](const char* name) -> const char* {
        asked.push_back(name);
        return "handled";
      },
      nullptr);
  // The registry still holds "from the registry" for this name, so "handled" shows that the
  // installed getter is asked instead of the key.
  EXPECT_STREQ(IMPGetEnv("ZYQ_TEST_FALLBACK"), "handled");
  EXPECT_EQ(asked, std::vector<std::string>{"env/ZYQ_TEST_FALLBACK"});
}

TEST_F(EnvironmentTest, FallbackTracesDoNotRecurse) {
  // Traces at level 2 ask for MSDEBUG while the fallback is running.
  Unset("MSDEBUG");
  // DebugMode is global and output is being captured, so both are put back before the first
  // expectation. A failure then reports to the real output and leaves no tracing on for later
  // tests.
  int former = DebugMode;
  DebugMode = 3;
  testing::internal::CaptureStdout();
  const char* v = IMPGetEnv("ZYQ_TEST_TRACED");
  std::string out = testing::internal::GetCapturedStdout();
  DebugMode = former;
  EXPECT_EQ(v, nullptr);
  EXPECT_NE(out.find("<IMPGetRegistry(HKEY_LOCAL_MACHINE\\SOFTWARE\\ZYQGroup\\ZYQV91\\env/"
                     "ZYQ_TEST_TRACED) "),
            std::string::npos)
      << out;
}

TEST_F(EnvironmentTest, RegistryPathsAndChildren) {
  // Either slash separates the parts of a path, and the next line reads the value back with
  // backslashes and other letter case.
  EXPECT_EQ(IMPSetRegistry("HKEY_CURRENT_USER/Software/Test/Name", "v1"), 1);
  EXPECT_STREQ(IMPGetRegistry("hkey_current_user\\SOFTWARE\\test\\NAME"), "v1");
  EXPECT_EQ(IMPSetRegistry("HKEY_CURRENT_USER\\Software\\Test\\Sub\\Deep", "x"), 1);
  EXPECT_EQ(IMPSetRegistry("HKEY_CURRENT_USER\\TopValue", "top"), 1);
  EXPECT_STREQ(IMPGetRegistry("HKEY_CURRENT_USER\\TopValue"), "top");
  EXPECT_EQ(IMPGetRegistry("HKEY_CURRENT_USER\\Software\\Test\\Missing"), nullptr);
  EXPECT_EQ(IMPGetRegistry("HKEY_CURRENT_USER\\Software\\NoKey\\Name"), nullptr);

  // The performance-data root is known only by its old spelling.
  EXPECT_EQ(IMPSetRegistry("HKEY_PERFORMANCE_DATA\\Key\\V", "x"), 0);
  EXPECT_EQ(IMPSetRegistry("HKEY_PERFORMANCEE_DATA\\Key\\V", "x"), 1);
  EXPECT_STREQ(IMPGetRegistry("HKEY_PERFORMANCEE_DATA\\Key\\V"), "x");
  EXPECT_EQ(IMPGetRegistry("HKEY_NOWHERE\\Key\\V"), nullptr);
  // The root with its backslash has 18 characters, the key 1004 and the ending 2, which makes
  // 1024. At that length both the setter and the getter refuse the path, by returning 0 and null.
  std::string tooLong = "HKEY_CURRENT_USER\\" + std::string(1004, 'k') + "\\V";
  EXPECT_EQ(tooLong.size(), 1024u);
  EXPECT_EQ(IMPSetRegistry(tooLong.c_str(), "x"), 0);
  EXPECT_EQ(IMPGetRegistry(tooLong.c_str()), nullptr);

  // By now the key holds the subkey Sub and the value Name. With no filter both are listed,
  // subkeys first; "Children" and "String" select one kind each. A key that does not exist gives
  // null, not an empty list.
  const char* key = "HKEY_CURRENT_USER\\Software\\Test";
  EXPECT_EQ(TakeList(IMPGetRegistryChildren(key, nullptr)), (std::vector<std::string>{"Sub", "Name"}));
  EXPECT_EQ(TakeList(IMPGetRegistryChildren(key, "Children")), std::vector<std::string>{"Sub"});
  EXPECT_EQ(TakeList(IMPGetRegistryChildren(key, "String")), std::vector<std::string>{"Name"});
  EXPECT_EQ(IMPGetRegistryChildren("HKEY_CURRENT_USER\\Software\\None", nullptr), nullptr);
}

// Unlike HStringExpand, path expansion leaves a bare $TEMP alone and takes general variables only
// in the $(NAME) form. A few tree names such as $zyqgroup work bare, and $USERHOME stands for the
// value of ZYQUSER.
TEST_F(EnvironmentTest, PathExpansionNamesAndCycles) {
  Set("TEMP", "/tmp/t");
  Set("ZYQ_LOWER_TEST", "low");
  Set("ZYQ_OUTER", "$(ZYQ_INNER)/o");
  Set("ZYQ_INNER", "/in");
  Set("ZYQ_SELF", "$(ZYQ_SELF)/x");
  Set("ZYQ_CYCLE_A", "a$(ZYQ_CYCLE_B)");
  Set("ZYQ_CYCLE_B", "b$(ZYQ_CYCLE_A)");
  Set("ZYQGROUP", "/grp");
  Set("ZYQUSER", "/usr/me");
  Unset("ZYQMASTER");
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"$TEMP/x", "$TEMP/x"},
      {"$(TEMP)/x", "/tmp/t/x"},
      {"$(zyq_lower_test)", "low"},  // upper-case retry
      {"$(ZYQ_OUTER)", "/in/o"},     // values are expanded too
      {"$zyqgroup/etc and $USERHOME", "/grp/etc and /usr/me"},
      {"$ZYQMASTER/etc", "$ZYQMASTER/etc"},
      {"$(ZYQ_NOT_SET)/x", "$(ZYQ_NOT_SET)/x"},
      {"$(ZYQ_UNCLOSED", "$(ZYQ_UNCLOSED"},
      {"$(ZYQ_SELF)", "$(ZYQ_SELF)/x"},
      {"$(ZYQ_CYCLE_A)", "ab$(ZYQ_CYCLE_A)"},
  };
  // A value is expanded in turn unless its name is already being expanded. $(ZYQ_CYCLE_A) gives
  // "a" and then $(ZYQ_CYCLE_B), which gives "b" and A again; that last reference stays as text,
  // so the result is "ab$(ZYQ_CYCLE_A)".
  for (const Case& c : cases) EXPECT_EQ(Expand(c.in), c.out) << c.in;
  // The buffer holds the path and must hold its expansion.
  Set("ZYQ_LONG", "/a/rather/long/value");
  // The reference takes 11 characters and a null, exactly 12, but its value has 20 characters. The
  // call fails and the buffer keeps the reference.
  EXPECT_EQ(Expand("$(ZYQ_LONG)", 12), "(did not fit) $(ZYQ_LONG)");
  // Here 17 characters and a null fill all 18 bytes, and the shorter result fits, so a completely
  // full buffer is accepted.
  EXPECT_EQ(Expand("$(ZYQ_LOWER_TEST)", 18), "low");
}

TEST_F(EnvironmentTest, PathBuilderWritesHostPathsInRotatingSlots) {
  // Without the C++ escapes the value has a doubled backslash in the middle and one at the end.
  // The result shows every separator as a single forward slash, and the file name follows the last
  // one directly.
  Set("ZYQ_DIR_TEST", "C:\\data\\\\maps\\");
  const char* first = IMPMunge("$(ZYQ_DIR_TEST)%s.%s", "scene", "zyq");
  EXPECT_STREQ(first, "C:/data/maps/scene.zyq");
  // The returned pointer belongs to a slot that later calls reuse. Seven more calls must leave the
  // first result intact, so at least eight results can be held at once; a caller that needs one
  // longer must copy it.
  for (int i = 0; i < 7; ++i) IMPMunge("%d", i);
  EXPECT_STREQ(first, "C:/data/maps/scene.zyq");
  EXPECT_STREQ(IMPMunge("a\\b//c/"), "a/b/c/");
  EXPECT_STREQ(IMPMunge("D:name.txt"), "D:/name.txt");
}

TEST_F(EnvironmentTest, VersionedHomeVariableWins) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The home is decided once per process, so each case runs in a process
  // of its own, which leaves its answer in a file.
  // The child runs this test from its start: it takes the parent's file.
  TempDir out;
  const char* given = std::getenv("ZYQ_TEST_HOME_OUT");
  const std::string file = given ? given : out.file("home");
  // Exporting the name is what lets the child see it: the child inherits the environment, finds
  // the variable set and writes where the parent will read.
  Set("ZYQ_TEST_HOME_OUT", file);
  // A null argument means the variable is unset in the child. The statement runs only in the
  // child, so its changes to the environment never reach this process, and the file is the only
  // way back for the answer.
  auto run = [&](const char* plain, const char* versioned) {
    EXPECT_EXIT(
        {
          if (plain)
            setenv("ZYQHOME", plain, 1);
          else
            unsetenv("ZYQHOME");
          if (versioned)
            setenv("ZYQHOME_V91", versioned, 1);
          else
            unsetenv("ZYQHOME_V91");
          for (const char* other : {"tkvhome", "TKVHOME", "zyqhome"}) unsetenv(other);
          WriteFile(file, IMPMunge("$ZYQHOME/etc"));
          std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    return ReadFile(file);
  };
  EXPECT_EQ(run("/plain", "/versioned"), "/versioned/etc");
  EXPECT_EQ(run("/plain", nullptr), "/plain/etc");
  // With no variable to name it, the home comes from the installation. Its location differs
  // between machines, so only the end of the path is checked.
  std::string installed = run(nullptr, nullptr);
  EXPECT_NE(installed.find("/share/etc"), std::string::npos) << installed;
}

TEST_F(EnvironmentTest, OlderReleaseHomes) {
  // The release name is matched without regard to its dot or letter case, so "V6.2" and "v62" both
  // read ZYQHOME_V62. A release whose variable is unset, or one that is not known, gives null
  // instead of the current home.
  Set("ZYQHOME_V62", "/old/v62");
  Unset("ZYQHOME_V61");
  EXPECT_STREQ(IMPGetZYQHomeDir("V6.2"), "/old/v62");
  EXPECT_STREQ(IMPGetZYQHomeDir("v62"), "/old/v62");
  EXPECT_EQ(IMPGetZYQHomeDir("V61"), nullptr);
  EXPECT_EQ(IMPGetZYQHomeDir("V99"), nullptr);
  EXPECT_STREQ(IMPGetMajorRev(), "V91");
}

// Adds user, group, home and master trees, each with an etc and an atcor folder, and points the
// program at them.
class TreeSearchTest : public EnvironmentTest {
 protected:
  void SetUp() override {
    EnvironmentTest::SetUp();
    // Kept as a string of its own, because the text IMPMunge returns lies in a slot that later
    // calls overwrite. It is read after the base SetUp, so the temporary registry is already in
    // use.
    savedHome_ = IMPMunge("$ZYQHOME");
    // The tree folder itself is made again for the second subfolder; that mkdir fails because the
    // folder exists, and its result is ignored.
    for (const char* t : {"user", "group", "home", "master"})
      for (const char* sub : {"etc", "atcor"})
        mkdir((trees_.path() + "/" + t).c_str(), 0700), mkdir(Tree(t, sub).c_str(), 0700);
    Set("ZYQUSER", trees_.path() + "/user");
    Set("ZYQGROUP", trees_.path() + "/group");
    Set("ZYQMASTER", trees_.path() + "/master");
    // The home needs its setter: it is decided once per process, so changing the variable at this
    // point could come too late.
    IMPSetZYQHome((trees_.path() + "/home").c_str());
  }
  void TearDown() override {
    // The home outlives the fixture, and the trees are about to be deleted, so later tests would
    // otherwise look in a folder that is gone.
    IMPSetZYQHome(savedHome_.c_str());
    EnvironmentTest::TearDown();
  }
  std::string Tree(const char* tree, const char* sub) { return trees_.path() + "/" + tree + "/" + sub; }
  TempDir trees_;
  std::string savedHome_;
};

TEST_F(TreeSearchTest, EtcFilesAreFoundUserGroupHomeMaster) {
  // The vector lists the copies in the order the search should prefer them. The user copy lies
  // directly in the user tree, while the other three lie in the etc folders.
  std::vector<std::string> copies = {trees_.path() + "/user/x.cfg", Tree("group", "etc") + "/x.cfg",
                                     Tree("home", "etc") + "/x.cfg", Tree("master", "etc") + "/x.cfg"};
  for (const std::string& c : copies) WriteFile(c, "x");
  // Each round expects the best copy still on disk and then deletes it, which uncovers the next
  // one. After the last round nothing is left and the search gives null.
  for (const std::string& c : copies) {
    EXPECT_EQ(TakeText(IMPFindFile("etc", "x.cfg")), c);
    unlink(c.c_str());
  }
  EXPECT_EQ(IMPFindFile("etc", "x.cfg"), nullptr);
  EXPECT_EQ(IMPFindFile("nothing", "x.cfg"), nullptr);
}

TEST_F(TreeSearchTest, AtcorFilesAreFoundHomeMasterGroup) {
  // This kind of file has an order of its own: home comes first and group last, where etc files
  // put group ahead of home.
  std::vector<std::string> copies = {Tree("home", "atcor") + "/a.dat", Tree("master", "atcor") + "/a.dat",
                                     Tree("group", "atcor") + "/a.dat"};
  for (const std::string& c : copies) WriteFile(c, "x");
  for (const std::string& c : copies) {
    EXPECT_EQ(TakeText(IMPFindFile("atcor", "a.dat")), c);
    unlink(c.c_str());
  }
  EXPECT_EQ(IMPFindFile("atcor", "a.dat"), nullptr);
}

TEST_F(TreeSearchTest, ProceduresAndHelpUseTheirOwnSearches) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Those searches decide their directories once per process: ask in a
  // process of its own, which writes its answers to the parent's file.
  const char* given = std::getenv("ZYQ_TEST_SEARCH_OUT");
  const std::string file = given ? given : trees_.file("answers");
  Set("ZYQ_TEST_SEARCH_OUT", file);
  mkdir(Tree("group", "pro").c_str(), 0700);
  mkdir(Tree("group", "hlp").c_str(), 0700);
  // The files carry an extension, and the help file an upper-case name, while the child asks for
  // just "job" and "topic". The search has to supply the rest.
  WriteFile(Tree("group", "pro") + "/job.VRN", "x");
  WriteFile(Tree("group", "hlp") + "/TOPIC.HLP", "x");
  EXPECT_EXIT(
      {
        WriteFile(file, TakeText(IMPFindFile("pro", "job")) + "\n" + TakeText(IMPFindFile("hlp", "topic")) + "\n" +
                            TakeText(IMPFindFile("pro", "nojob")));
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  // The child ran SetUp again and built its own trees, so only the ends of the paths are compared.
  // The third answer, for the missing "nojob", reads "(null)".
  std::string answers = ReadFile(file);
  EXPECT_NE(answers.find("/group/pro/job.VRN\n"), std::string::npos) << answers;
  EXPECT_NE(answers.find("/group/hlp/TOPIC.HLP\n(null)"), std::string::npos) << answers;
}

// Global because the warning handler is a plain function and has no other place to put what it
// receives.
std::vector<std::string> gWarnings;
void CollectWarning(const char* text) { gWarnings.push_back(text); }

TEST_F(TreeSearchTest, ConfigFilesAndOverride) {
  // Without the flag the user's preference path comes back even when missing.
  EXPECT_EQ(TakeText(IMPFindConfig("viewer", 0)), trees_.path() + "/user/viewer.prf");

  // With the flag set, only an existing file is returned. The .cfg in master serves until a .prf
  // appears in home; the two differ in both tree and extension, so this does not tell which of
  // them decides.
  WriteFile(Tree("master", "etc") + "/viewer.cfg", "c");
  EXPECT_EQ(TakeText(IMPFindConfig("viewer", 1)), Tree("master", "etc") + "/viewer.cfg");
  WriteFile(Tree("home", "etc") + "/viewer.prf", "p");
  EXPECT_EQ(TakeText(IMPFindConfig("viewer", 1)), Tree("home", "etc") + "/viewer.prf");

  // An installed search does not change where configuration is found.
  IMPFindFileFunc former = IMPOverrideFindFileFunc(
      [](const char*, const char* name) { return strdup((std::string("found:") + name).c_str()); });
  EXPECT_EQ(TakeText(IMPFindFile("etc", "q")), "found:q");
  EXPECT_EQ(TakeText(IMPFindConfig("viewer", 1)), Tree("home", "etc") + "/viewer.prf");
  // The replaced search is process-wide, so the former one goes back before other tests look for
  // files.
  IMPOverrideFindFileFunc(former);

  gWarnings.clear();
  InstallIMPWarningHandler(CollectWarning);
  int gui = SetIMPReportErrorGUI(1);
  EXPECT_EQ(IMPFindConfig("absent", 1), nullptr);
  SetIMPReportErrorGUI(gui);
  PopIMPWarningHandler();
  // The handler and the report setting are restored before this point, since a failed ASSERT
  // leaves the function at once. It also guards the access to element 0 below.
  ASSERT_EQ(gWarnings.size(), 1u);
  EXPECT_NE(gWarnings[0].find("Unable to find configuration file : absent"), std::string::npos) << gWarnings[0];
}

TEST_F(EnvironmentTest, DefaultUserTreeIsTheConfigurationFolder) {
  TempDir config;
  Unset("ZYQUSER");
  // With ZYQUSER unset, the user tree is the zyq folder below this directory.
  Set("XDG_CONFIG_HOME", config.path());
  const std::string tree = config.path() + "/zyq";
  EXPECT_EQ(std::string(IMPGetUserHome()), tree);
  struct stat st;
  EXPECT_NE(stat(tree.c_str(), &st), 0);  // looking it up makes nothing
  EXPECT_EQ(TakeText(IMPFindConfig("prefs", 0)), tree + "/prefs.prf");
  EXPECT_EQ(stat(tree.c_str(), &st), 0);  // asking where to write makes it
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(EnvironmentTest, EnvironmentFileSetsEntries) {
  TempDir dir;
  // One blank after the colon is dropped and further ones stay, so "ZYQ_ENV_C:  kept blank" gives
  // " kept blank". A line with no colon or no name is passed over, and the call still returns 1.
  WriteFile(dir.file("env.txt"),
            "ZYQ_ENV_A: one value\nZYQ_ENV_B:two\nno colon here\n: empty name\r\n"
            "ZYQ_ENV_C:  kept blank\n");
  Unset("ZYQ_ENV_A");
  Unset("ZYQ_ENV_B");
  Unset("ZYQ_ENV_C");
  EXPECT_EQ(IMPReadEnvFile(dir.file("missing.txt").c_str()), 0);
  EXPECT_EQ(IMPReadEnvFile(dir.file("env.txt").c_str()), 1);
  EXPECT_STREQ(std::getenv("ZYQ_ENV_A"), "one value");
  EXPECT_STREQ(std::getenv("ZYQ_ENV_B"), "two");
  EXPECT_STREQ(std::getenv("ZYQ_ENV_C"), " kept blank");
}

TEST_F(EnvironmentTest, CreateWritesAnEmptyParameterFileOnce) {
  TempDir dir;
  char former[4096];
  ASSERT_NE(getcwd(former, sizeof former), nullptr);
  // The parameter file is created in the current directory, so the test moves into its own folder
  // and must move back before that folder is removed.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  // Copied into a string so that the name can be given back unchanged once the calls below are
  // done.
  std::string formerName = IMPGetPRMFilename();
  int first = IMPCreate();
  IMPOpen(0);
  // The file now exists, so this call must return 0 and leave it as it is, with error number 2 to
  // show for it.
  int second = IMPCreate();
  IMPOpen(0);
  IMPInfo.prmOpen = 0;  // closing keeps the flag; later tests expect no open file
  std::string bytes = ReadFile(dir.file("PRM.PRM"));
  IMPSetPRMFilename(formerName.c_str());
  ASSERT_EQ(chdir(former), 0);

  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(imp_errno, 2);
  // An empty file is one block of 1024 bytes: 16 zero bytes followed by 1008 blanks.
  ASSERT_EQ(bytes.size(), 1024u);
  EXPECT_EQ(bytes.substr(0, 16), std::string(16, '\0'));
  EXPECT_EQ(bytes.substr(16), std::string(1008, ' '));
}

}  // namespace

}  // namespace environment_test
