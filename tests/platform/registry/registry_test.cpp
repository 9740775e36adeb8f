/*
 * Tests the registry calls through their results and through the text files they leave on disk. A
 * folder named by an environment variable holds two stores: user.reg, which takes the writes, and
 * system.reg, which the tests fill by hand to stand for installed settings. Reads combine the two,
 * with the user's entry winning. Most tests share a fixture that points the variable at its own
 * folder, so it must be set before the first registry call. The last test leaves the variable out
 * to check the default location under the home folder.
 */
#include "platform/registry/registry.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "testsupport.h"

namespace registry_test {

namespace {

// GoogleTest builds a new fixture object for each test, so stores written by one test are not seen
// by the next. SetUp runs before the test body, which is why the bodies can call the registry at
// once.
class RegistryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("ZYQ_REGISTRY_DIR", dir_.path().c_str(), 1); }
  void TearDown() override { unsetenv("ZYQ_REGISTRY_DIR"); }

  // Folds the result code and the data into one string so that a single EXPECT_EQ checks both. A
  // failure comes back as the code in angle brackets, which a test can compare with a string built
  // the same way.
  std::string Query(int root, const char* key, const char* name, int* type = nullptr) {
    std::string data;
    int t = 0;
    int rc = PLTRegQueryValue(root, key, name, &t, &data);
    if (type) *type = t;
    return rc == PLT_REG_OK ? data : "<" + std::to_string(rc) + ">";
  }
  // The length counts the terminating NUL, so "/a" is passed as 3 bytes. Query hands the text back
  // without it.
  int SetText(int root, const char* key, const char* name, const std::string& text) {
    return PLTRegSetValue(root, key, name, PLT_REG_SZ, text.c_str(), text.size() + 1);
  }

  TempDir dir_;
};

TEST_F(RegistryStoreTest, EveryValueTypeSurvivesTheStoreFile) {
  // Holds the characters that could break a line-based, quoted format: newline, quote, backslash,
  // tab and a control byte. The space after \x01 ends the hex escape, which would otherwise
  // swallow the "e" of "end".
  const std::string odd = "line1\nq\"uo\\te\t\x01 end";
  const unsigned char blob[] = {0x00, 0xff, 0x10, '\n'};
  // Least significant byte first, so these bytes are the number 0x8001002a. The top bit is set,
  // which would show up a sign error.
  const unsigned char dword[] = {0x2a, 0x00, 0x01, 0x80};
  // The explicit NULs end the second string and then the list. The literal adds one more, so
  // sizeof is 16 and the calls pass 15 bytes.
  const char multi[] = "one\0two words\0\0";
  const char* key = "SOFTWARE\\Test";
  ASSERT_EQ(SetText(PLT_HKEY_CURRENT_USER, key, "Text", odd), PLT_REG_OK);
  // The 7 bytes leave out the terminating NUL, unlike SetText; both forms must read back as the
  // bare text. The query is also expected to return $HOME unexpanded.
  ASSERT_EQ(PLTRegSetValue(PLT_HKEY_CURRENT_USER, key, "Expand", PLT_REG_EXPAND_SZ, "$HOME/x", 7), PLT_REG_OK);
  ASSERT_EQ(PLTRegSetValue(PLT_HKEY_CURRENT_USER, key, "Blob", PLT_REG_BINARY, blob, 4), PLT_REG_OK);
  ASSERT_EQ(PLTRegSetValue(PLT_HKEY_CURRENT_USER, key, "Count", PLT_REG_DWORD, dword, 4), PLT_REG_OK);
  ASSERT_EQ(PLTRegSetValue(PLT_HKEY_CURRENT_USER, key, "List", PLT_REG_MULTI_SZ, multi, sizeof multi - 1), PLT_REG_OK);
  ASSERT_EQ(SetText(PLT_HKEY_CURRENT_USER, key, nullptr, "default"), PLT_REG_OK);
  // A dword must be exactly 4 bytes, and an unsupported type number is refused even when the
  // length is right.
  EXPECT_EQ(PLTRegSetValue(PLT_HKEY_CURRENT_USER, key, "Bad", PLT_REG_DWORD, dword, 3), PLT_REG_INVALID);
  EXPECT_EQ(PLTRegSetValue(PLT_HKEY_CURRENT_USER, key, "Bad", 11, dword, 4), PLT_REG_INVALID);

  // Copy the store under another folder so the values come from a fresh
  // parse, not from what this process remembers.
  TempDir other;
  WriteFile(other.file("user.reg"), ReadFile(dir_.file("user.reg")));
  setenv("ZYQ_REGISTRY_DIR", other.path().c_str(), 1);

  int type = 0;
  EXPECT_EQ(Query(PLT_HKEY_CURRENT_USER, key, "Text", &type), odd);
  EXPECT_EQ(type, PLT_REG_SZ);
  EXPECT_EQ(Query(PLT_HKEY_CURRENT_USER, key, "Expand", &type), "$HOME/x");
  EXPECT_EQ(type, PLT_REG_EXPAND_SZ);
  EXPECT_EQ(Query(PLT_HKEY_CURRENT_USER, key, "Blob", &type), std::string(reinterpret_cast<const char*>(blob), 4));
  EXPECT_EQ(type, PLT_REG_BINARY);
  EXPECT_EQ(Query(PLT_HKEY_CURRENT_USER, key, "Count", &type), std::string(reinterpret_cast<const char*>(dword), 4));
  EXPECT_EQ(type, PLT_REG_DWORD);
  EXPECT_EQ(Query(PLT_HKEY_CURRENT_USER, key, "List", &type), std::string(multi, sizeof multi - 1));
  EXPECT_EQ(type, PLT_REG_MULTI_SZ);
  // The value set with a null name is the key's default value, and an empty name finds the same
  // one. The file writes it as @.
  EXPECT_EQ(Query(PLT_HKEY_CURRENT_USER, key, ""), "default");

  // The layout an administrator edits by hand.
  std::string text = ReadFile(other.file("user.reg"));
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // header is the first line.
  EXPECT_EQ(text.rfind("ZYQ registry 1\n", 0), 0u);
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\SOFTWARE\\Test]\n"), std::string::npos);
  // A dword is written as a number, most significant digit first, while binary data keeps its byte
  // order.
  EXPECT_NE(text.find("\"Count\"=dword:8001002a\n"), std::string::npos);
  EXPECT_NE(text.find("\"Blob\"=binary:00,ff,10,0a\n"), std::string::npos);
  EXPECT_NE(text.find("\"List\"=multi:\"one\",\"two words\"\n"), std::string::npos);
  EXPECT_NE(text.find("@=sz:\"default\"\n"), std::string::npos);
}

// Writes to the local machine root also land in user.reg. Several writes in a row would expose
// temporary files left behind by replacing the store.
TEST_F(RegistryStoreTest, UserStoreIsPrivateAndLeavesNoTemporaryFiles) {
  for (int i = 0; i < 5; ++i)
    ASSERT_EQ(SetText(PLT_HKEY_LOCAL_MACHINE, "SOFTWARE\\A", "N", std::to_string(i)), PLT_REG_OK);
  struct stat st;
  ASSERT_EQ(stat(dir_.file("user.reg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::vector<std::string> names;
  DIR* d = opendir(dir_.path().c_str());
  ASSERT_NE(d, nullptr);
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  closedir(d);
  // readdir promises no order, so the names are sorted before the comparison. The lock file is
  // expected to remain beside the store.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"user.reg", "user.reg.lock"}));
  EXPECT_EQ(Query(PLT_HKEY_LOCAL_MACHINE, "SOFTWARE\\A", "N"), "4");
}

TEST_F(RegistryStoreTest, NamesIgnoreCaseButKeepTheirSpelling) {
  ASSERT_EQ(SetText(PLT_HKEY_LOCAL_MACHINE, "Software\\ZYQGroup\\Env", "ZyqHome", "/a"), PLT_REG_OK);
  ASSERT_EQ(SetText(PLT_HKEY_LOCAL_MACHINE, "SOFTWARE\\zyqgroup\\ENV", "ZYQHOME", "/b"), PLT_REG_OK);
  EXPECT_EQ(Query(PLT_HKEY_LOCAL_MACHINE, "software\\ZYQGROUP\\env", "zyqhome"), "/b");
  // Empty parts of a key path are ignored.
  EXPECT_EQ(Query(PLT_HKEY_LOCAL_MACHINE, "\\software\\\\ZYQGROUP\\env\\", "zyqhome"), "/b");

  std::vector<std::string> keys;
  ASSERT_EQ(PLTRegEnumKeys(PLT_HKEY_LOCAL_MACHINE, "SOFTWARE", &keys), PLT_REG_OK);
  // The two differently spelled writes made one key, listed with the spelling of the first.
  EXPECT_EQ(keys, std::vector<std::string>{"ZYQGroup"});
  std::vector<PLTRegValue> values;
  ASSERT_EQ(PLTRegEnumValues(PLT_HKEY_LOCAL_MACHINE, "SOFTWARE\\ZYQGroup\\Env", &values), PLT_REG_OK);
  ASSERT_EQ(values.size(), 1u);
  // The second write replaced the data with "/b" but left the value's name as first written.
  EXPECT_EQ(values[0].name, "ZyqHome");
  // The root is not another key's value, and other roots are separate.
  EXPECT_EQ(Query(PLT_HKEY_CURRENT_USER, "Software\\ZYQGroup\\Env", "ZyqHome"),
            "<" + std::to_string(PLT_REG_NOT_FOUND) + ">");
  EXPECT_EQ(PLTRegOpenKey(PLT_HKEY_LOCAL_MACHINE, "Software\\Nothing"), PLT_REG_NOT_FOUND);
  EXPECT_EQ(PLTRegOpenKey(PLT_HKEY_LOCAL_MACHINE, "Software\\zyqgroup"), PLT_REG_OK);
  EXPECT_EQ(PLTRegCreateKey(PLT_HKEY_LOCAL_MACHINE, "Bad\nName"), PLT_REG_INVALID);
}

TEST_F(RegistryStoreTest, SystemStoreIsReadOnlyAndShadowedByTheUser) {
  // Exercises what the reader must tolerate in a hand-edited file: a comment before the header, a
  // root name in lower case, a dword with fewer than eight digits and a line ending in CRLF.
  const std::string system =
      "# installed\n"
      "ZYQ registry 1\n"
      "[hkey_local_machine\\SOFTWARE\\Vendor]\n"
      "\"Home\"=sz:\"/opt/zyq\"\n"
      "\"Level\"=dword:7\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Sub]\r\n";
  WriteFile(dir_.file("system.reg"), system);

  EXPECT_EQ(Query(PLT_HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", "Home"), "/opt/zyq");
  // dword:7 becomes the bytes 07 00 00 00. The explicit length is needed because the string would
  // otherwise stop at the first NUL.
  EXPECT_EQ(Query(PLT_HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", "Level"), std::string("\7\0\0\0", 4));
  ASSERT_EQ(SetText(PLT_HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", "HOME", "/mine"), PLT_REG_OK);
  ASSERT_EQ(PLTRegCreateKey(PLT_HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Mine"), PLT_REG_OK);
  EXPECT_EQ(Query(PLT_HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", "Home"), "/mine");
  EXPECT_EQ(ReadFile(dir_.file("system.reg")), system);

  std::vector<std::string> keys;
  ASSERT_EQ(PLTRegEnumKeys(PLT_HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", &keys), PLT_REG_OK);
  EXPECT_EQ(keys, (std::vector<std::string>{"Mine", "Sub"}));
  std::vector<PLTRegValue> values;
  ASSERT_EQ(PLTRegEnumValues(PLT_HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", &values), PLT_REG_OK);
  // HOME from the user and Home from the system count as one value, so there are two entries, not
  // three. The listing shows the user's spelling.
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].name, "HOME");
  EXPECT_EQ(values[1].name, "Level");

  // Deleting removes the user's copy only; what is installed stays.
  EXPECT_EQ(PLTRegDeleteValue(PLT_HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", "home"), PLT_REG_OK);
  EXPECT_EQ(Query(PLT_HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", "Home"), "/opt/zyq");
  // With the user's copy gone, only the installed value is left, and that cannot be deleted. A
  // name found in neither store gives "not found" instead.
  EXPECT_EQ(PLTRegDeleteValue(PLT_HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", "Home"), PLT_REG_ACCESS_DENIED);
  EXPECT_EQ(PLTRegDeleteKey(PLT_HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Sub"), PLT_REG_ACCESS_DENIED);
  EXPECT_EQ(PLTRegDeleteValue(PLT_HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", "None"), PLT_REG_NOT_FOUND);
}

TEST_F(RegistryStoreTest, DeletingAKeyTakesItsSubtreeOnly) {
  ASSERT_EQ(SetText(PLT_HKEY_CURRENT_USER, "A\\B\\C", "v", "1"), PLT_REG_OK);
  // A\B2 begins with the same text as A\B but is its sibling. Matching the prefix without the
  // separator would delete it too.
  ASSERT_EQ(SetText(PLT_HKEY_CURRENT_USER, "A\\B2", "v", "2"), PLT_REG_OK);
  ASSERT_EQ(SetText(PLT_HKEY_CURRENT_USER, "A\\B", "v", "3"), PLT_REG_OK);
  EXPECT_EQ(PLTRegDeleteKey(PLT_HKEY_CURRENT_USER, "a\\b"), PLT_REG_OK);
  EXPECT_EQ(PLTRegOpenKey(PLT_HKEY_CURRENT_USER, "A\\B\\C"), PLT_REG_NOT_FOUND);
  EXPECT_EQ(PLTRegOpenKey(PLT_HKEY_CURRENT_USER, "A\\B"), PLT_REG_NOT_FOUND);
  EXPECT_EQ(Query(PLT_HKEY_CURRENT_USER, "A\\B2", "v"), "2");
  EXPECT_EQ(PLTRegDeleteKey(PLT_HKEY_CURRENT_USER, "A\\B"), PLT_REG_NOT_FOUND);
}

TEST_F(RegistryStoreTest, DamagedUserStoreIsNeverOverwritten) {
  // The value lacks its closing quote, so the file cannot be parsed. Rewriting it from a partial
  // parse would lose what the user had, hence the write must fail and leave the bytes as they
  // were.
  const std::string damaged = "ZYQ registry 1\n[HKEY_CURRENT_USER\\X]\n\"v\"=sz:\"unterminated\n";
  WriteFile(dir_.file("user.reg"), damaged);
  WriteFile(dir_.file("system.reg"), "[HKEY_CURRENT_USER\\X]\n\"w\"=sz:\"sys\"\n");
  EXPECT_EQ(SetText(PLT_HKEY_CURRENT_USER, "X", "v", "new"), PLT_REG_BAD_STORE);
  EXPECT_EQ(ReadFile(dir_.file("user.reg")), damaged);
  // A damaged user store blocks writes but not reads of the system store, which is accepted here
  // without a header line.
  EXPECT_EQ(Query(PLT_HKEY_CURRENT_USER, "X", "w"), "sys");
  // A store written by a later format is not guessed at either.
  WriteFile(dir_.file("user.reg"), "ZYQ registry 2\n");
  EXPECT_EQ(SetText(PLT_HKEY_CURRENT_USER, "X", "v", "new"), PLT_REG_BAD_STORE);
}

// A new user's first write, with no test folder named: the store goes in the
// user's configuration folder of a new empty home, made private on the way,
// and is read back from there.
TEST(RegistryDefaultStore, TheFirstWriteMakesTheConfigurationFolder) {
  // Declared first and so destroyed last, after the environment guards that follow it.
  TempDir home;
  ScopedEnv noDir("ZYQ_REGISTRY_DIR", nullptr);
  ScopedEnv noXdg("XDG_CONFIG_HOME", nullptr);
  ScopedEnv user("HOME", home.path().c_str());
  const std::string folder = home.file(".config/zyq");
  // The path is known before anything exists on disk; the write below creates the missing folders.
  EXPECT_EQ(PLTRegUserStorePath(), folder + "/user.reg");
  ASSERT_EQ(PLTRegSetValue(PLT_HKEY_CURRENT_USER, "SOFTWARE\\A", "N", PLT_REG_SZ, "first", 6), PLT_REG_OK);
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions: the folder and the file must be
  // open to their owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((folder + "/user.reg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string data;
  // A caller that does not need the type may pass null for it.
  ASSERT_EQ(PLTRegQueryValue(PLT_HKEY_CURRENT_USER, "SOFTWARE\\A", "N", nullptr, &data), PLT_REG_OK);
  EXPECT_EQ(data, "first");
}

}  // namespace

}  // namespace registry_test
