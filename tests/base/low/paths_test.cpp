/*
 * Checks the splitting of file names into an IMPGlob and back, and the operations built on that:
 * relative paths, shortening, file comparison, names on a disc and blank-padded names. Input may
 * mix "/" and "\", while rebuilt paths use "/" except in a network root. A style number passed to
 * the parser and the writer decides whether a device such as "C:" is recognised and written. Some
 * state outlasts a call, namely the installed data source test and the naming learned for a disc,
 * so tests reset the first and use fresh folders for the second.
 */
#include "base/low/paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/directory.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace paths_test {

namespace {

// Holds its own copies of a glob's fields, so the expected values can be written as literals and
// compared after the glob is gone.
struct Parsed {
  std::string device;
  int relative;
  std::vector<std::string> components;
  std::string name;
  std::string extension;
  bool operator==(const Parsed& o) const {
    return device == o.device && relative == o.relative && components == o.components && name == o.name &&
           extension == o.extension;
  }
};

// gtest finds this operator by argument lookup in the namespace of Parsed; without it a failure
// would print raw bytes.
std::ostream& operator<<(std::ostream& os, const Parsed& p) {
  os << "{device '" << p.device << "' relative " << p.relative << " [";
  for (const std::string& c : p.components) os << "'" << c << "' ";
  return os << "] name '" << p.name << "' ext '" << p.extension << "'}";
}

// The strings are copied before IMPDestroyGlob. Just the first count entries of components are
// read.
Parsed Parse(const char* path, int style) {
  IMPGlob* g = IMPFile2Glob(path, style);
  Parsed p{g->device, g->relative, {}, g->name, g->extension};
  for (int i = 0; i < g->count; ++i) p.components.push_back(g->components[i]);
  IMPDestroyGlob(g);
  return p;
}

TEST(PathGlobTest, ParsesBothSeparatorsDevicesAndNetworkNames) {
  setenv("ZYQ_PATHS_DIR", "/exp/dir", 1);
  // Style 2 knows no devices, so "C:" becomes the first component and the path counts as relative,
  // while styles 3 and 4 split it off. Repeated separators collapse into one. A dot in a directory
  // name starts no extension, and a colon after the first separator marks no device.
  // "ORA:scott/tiger" has a device but "PG:dbname", without a separator, is a plain file name.
  struct Case {
    const char* path;
    int style;
    Parsed want;
  } cases[] = {
      {"/proj/etc/app.prj", 3, {"", 0, {"proj", "etc"}, "app", "prj"}},
      {"C:\\top\\demo\\scene.zyq", 3, {"C", 0, {"top", "demo"}, "scene", "zyq"}},
      {"C:\\top\\demo\\scene.zyq", 2, {"", 1, {"C:", "top", "demo"}, "scene", "zyq"}},
      {"D:ABC.DAT", 4, {"D", 0, {}, "ABC", "DAT"}},
      {"\\\\server\\share\\dir\\f.txt", 3, {"\\\\server\\share", 0, {"dir"}, "f", "txt"}},
      {"data//sub\\\\x", 3, {"", 1, {"data", "sub"}, "x", ""}},
      {"a/b.dir/file", 3, {"", 1, {"a", "b.dir"}, "file", ""}},
      {"/data/a:b/f.c", 3, {"", 0, {"data", "a:b"}, "f", "c"}},
      {"ORA:scott/tiger", 3, {"ORA", 0, {"scott"}, "tiger", ""}},
      {"PG:dbname", 3, {"", 1, {}, "PG:dbname", ""}},
      {"$(ZYQ_PATHS_DIR)/f.x", 3, {"", 0, {"exp", "dir"}, "f", "x"}},
      // A "." that ends the last part is no extension: "..", "." and
      // "name." keep their meaning.
      {"x/..", 3, {"", 1, {"x"}, "..", ""}},
      {"x/.", 3, {"", 1, {"x"}, ".", ""}},
      {"x/name.", 3, {"", 1, {"x"}, "name.", ""}},
      {"x/.profile", 3, {"", 1, {"x"}, "", "profile"}},
      {"dir/", 3, {"", 1, {"dir"}, "", ""}},
      {"", 3, {"", 1, {}, "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.path, c.style), c.want) << c.path;
  unsetenv("ZYQ_PATHS_DIR");
}

TEST(PathGlobTest, RebuildsInHostForm) {
  // Writing style 2 leaves the device out, 3 and 6 keep it. A device makes the path absolute, so
  // "C:foo" gains a slash. A trailing separator survives as "a/b/c/", which keeps a directory
  // distinct from a file named c.
  struct Case {
    const char* path;
    int parse, write;
    const char* want;
  } cases[] = {
      {"C:\\top\\demo\\scene.zyq", 4, 3, "C:/top/demo/scene.zyq"},
      {"C:foo", 4, 3, "C:/foo"},
      {"a\\\\b//c\\", 4, 3, "a/b/c/"},
      {"\\dir\\x.y", 4, 3, "/dir/x.y"},
      {"C:\\a\\b.c", 4, 2, "/a/b.c"},
      {"C:\\a\\b.c", 4, 6, "C:/a/b.c"},
      {"\\\\srv\\sh\\d\\f.txt", 4, 3, "\\\\srv\\sh/d/f.txt"},
      {"x/..", 4, 3, "x/.."},
      {"ORA:scott/tiger", 4, 3, "ORA:/scott/tiger"},
      {"PG:dbname", 4, 3, "PG:dbname"},
  };
  for (const Case& c : cases) EXPECT_EQ(TakeText(IMPGlobber(c.path, c.parse, c.write)), c.want) << c.path;
}

TEST(PathGlobTest, DeepAndLongPathsAreCut) {
  std::string deep;
  for (int i = 0; i < 30; ++i) deep += "/d" + std::to_string(i);
  deep += "/f.txt";
  IMPGlob* g = IMPFile2Glob(deep.c_str(), 3);
  // Of the 30 directories d0 to d29 the first 24 are kept, so the last one is d23.
  EXPECT_EQ(g->count, 24);
  EXPECT_STREQ(g->components[23], "d23");
  IMPDestroyGlob(g);

  // 20 parts of 31 characters and "/file.txt" make 629 characters. The rebuilt path must stay
  // below 512, and it gives up directories to do so: the first one and the file name are still
  // whole.
  std::string longPath;
  for (int i = 0; i < 20; ++i) longPath += "/" + std::string(30, static_cast<char>('a' + i));
  longPath += "/file.txt";
  std::string built = TakeText(IMPGlobber(longPath.c_str(), 4, 3));
  EXPECT_LT(built.size(), 512u);
  EXPECT_EQ(built.substr(built.size() - 9), "/file.txt");
  EXPECT_EQ(built.substr(0, 32), "/" + std::string(30, 'a') + "/");
}

TEST(PathGlobTest, FileNameParts) {
  IMPGlob* g = IMPFile2Glob("C:\\maps\\sub/scene.zyq", 3);
  EXPECT_EQ(TakeText(IMPGetPath(g, 3)), "C:/maps/sub/");
  EXPECT_EQ(TakeText(IMPGetPath(g, 2)), "/maps/sub/");
  EXPECT_STREQ(IMPGetFilenameRef(g), "scene.zyq");
  EXPECT_EQ(TakeText(IMPGetFilename(g, 3)), "scene.zyq");
  // Only the last part of the new name is used; the device and directories of the glob stay. The
  // extension is replaced as well, so "noext" leaves none behind from "new.tif".
  IMPSetFilename(g, "\\other\\place\\new.tif");
  EXPECT_EQ(TakeText(IMPGlob2File(g, 3)), "C:/maps/sub/new.tif");
  IMPSetFilename(g, "noext");
  EXPECT_EQ(TakeText(IMPGlob2File(g, 3)), "C:/maps/sub/noext");
  IMPDestroyGlob(g);

  EXPECT_STREQ(IMPExtractFilenameRef("a\\b\\c.d", 3), "c.d");
  EXPECT_STREQ(IMPExtractFilenameRef("a/b/", 3), "");
  // The path passes through the parser on the way, so its separators are changed to "/" even
  // though just the extension was asked for.
  EXPECT_EQ(TakeText(IMPSetExtension("dir\\scene.zyq", "gpr")), "dir/scene.gpr");
  EXPECT_EQ(TakeText(IMPSetExtension("/p/scene", "gpr")), "/p/scene.gpr");
  EXPECT_EQ(IMPSetExtension(nullptr, "gpr"), nullptr);
  EXPECT_EQ(IMPSetExtension("x", nullptr), nullptr);
  const char* name = "as.is";
  // A name with nothing to search for comes back as the same pointer.
  EXPECT_EQ(IMPSearchFile(name), name);
}

TEST(PathGlobTest, AbbreviateKeepsTheFileName) {
  IMPGlob* g = IMPFile2Glob("/very/long/directory/path/file.txt", 3);
  const std::string full = "/very/long/directory/path/file.txt";  // 34 characters
  // The file name takes 8 characters and the dots 3, and the directory gets the rest: 33 leaves 22
  // characters, 16 leaves exactly 5. At 15 only 4 would remain, so the name stands alone. The
  // limit is not strict, as 5 still returns all 8 characters of the name.
  struct Case {
    int max;
    std::string want;
  } cases[] = {
      {34, full},       {100, full}, {33, "/very/long/directory/p...file.txt"}, {16, "/very...file.txt"},
      {15, "file.txt"},  // fewer than 5 characters of the directory would remain
      {5, "file.txt"},
  };
  for (const Case& c : cases) {
    std::string got = TakeText(IMPAbbreviatePath(g, 3, c.max));
    EXPECT_EQ(got, c.want) << c.max;
  }
  IMPDestroyGlob(g);
}

class RelativePathTest : public ::testing::Test {
 protected:
  // The installed test is process-wide and would change how later tests treat names such as
  // "PG:x".
  void TearDown() override { IMPSetDataSourceTest(nullptr); }
  std::string Cwd() { return std::string(IMPGetCWD()); }
};

TEST_F(RelativePathTest, MakeRelativeOnlyBelowTheBase) {
  // The last part of the base is a file name, so only its directory counts. A path below that
  // directory loses the prefix; one outside it comes back in full. Device letters match without
  // regard to case, directory names do not. A relative path with a relative base is completed from
  // the working directory.
  struct Case {
    const char* base;
    const char* path;
    std::string want;
  } cases[] = {
      {"/proj/etc/app.prj", "/proj/etc/app.vrn", "app.vrn"},
      {"/proj/etc/app.prj", "/proj/etc/data/app.vrn", "data/app.vrn"},
      {"\\proj\\etc\\app.prj", "/proj/etc/data\\app.vrn", "data/app.vrn"},
      {"../app.prj", "app.vrn", Cwd() + "/app.vrn"},
      {"C:\\top\\app.prj", "D:\\top\\demo\\scene.zyq", "D:/top/demo/scene.zyq"},
      {"C:\\top\\app.prj", "C:\\top\\demo\\scene.zyq", "demo/scene.zyq"},
      {"c:\\top\\app.prj", "C:\\top\\demo\\scene.zyq", "demo/scene.zyq"},
      {"/test.dat", "/top/demo/scene.zyq", "top/demo/scene.zyq"},
      {"/test.dat", "/scene.zyq", "scene.zyq"},
      // Host directory names tell case apart; nothing climbs out with "..".
      {"/Proj/app.prj", "/proj/x.vrn", "/proj/x.vrn"},
      {"/proj/etc/app.prj", "/proj/other/x.vrn", "/proj/other/x.vrn"},
      {nullptr, "/a/b", "/a/b"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TakeText(IMPMakeRelativePath(c.base, c.path)), c.want) << (c.base ? c.base : "(none)") << " + " << c.path;
  EXPECT_EQ(IMPMakeRelativePath("/a", nullptr), nullptr);
  EXPECT_EQ(CCLRelativeTest(), 1);
}

TEST_F(RelativePathTest, MergeJoinsToTheBaseDirectory) {
  // An absolute path or one with a device ignores the base. The ".." parts are joined as they
  // stand and not resolved, and a relative base gives a relative result. Without a base the
  // working directory takes its place.
  struct Case {
    const char* base;
    const char* path;
    std::string want;
  } cases[] = {
      {"/usr/projects/myproj.prj", "data/abc.dat", "/usr/projects/data/abc.dat"},
      {"/usr/projects/myproj.prj", "data\\abc.dat", "/usr/projects/data/abc.dat"},
      {"../vodid/myproj.prj", "abc.dat", "../vodid/abc.dat"},
      {"/usr/projects/myproj.prj", "../up/abc.dat", "/usr/projects/../up/abc.dat"},
      {"/usr/projects/myproj.prj", "\\abs\\\\abc.dat", "/abs/abc.dat"},
      {"/usr/projects/myproj.prj", "D:ABC.DAT", "D:/ABC.DAT"},
      {nullptr, "D:ABC.DAT", "D:/ABC.DAT"},
      {nullptr, "sub/abc.dat", Cwd() + "/sub/abc.dat"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TakeText(IMPMergeRelativePath(c.base, c.path)), c.want)
        << (c.base ? c.base : "(none)") << " + " << c.path;
}

TEST_F(RelativePathTest, DataSourceNamesPassThroughOnceTheTestIsInstalled) {
  const char* source = "PG:dbname=maps";
  // With no test installed the name is an ordinary relative file name and gets joined to the
  // working directory.
  EXPECT_EQ(TakeText(IMPMergeRelativePath(nullptr, source)), Cwd() + "/PG:dbname=maps");
  // The lambda captures nothing, so it can be passed as a plain function pointer. It answers 7 to
  // show that a value other than 1 also means yes.
  IMPSetDataSourceTest([](const char* name) { return std::strncmp(name, "PG:", 3) == 0 ? 7 : 0; });
  EXPECT_EQ(TakeText(IMPMergeRelativePath("/p/a.prj", source)), source);
  EXPECT_EQ(TakeText(IMPMakeRelativePath("/p/a.prj", source)), source);
  // Names of the hierarchical formats stay file names.
  EXPECT_EQ(TakeText(IMPMergeRelativePath("/p/a.prj", "PG:x:hes:y")), "/p/PG:x:hes:y");
  EXPECT_EQ(TakeText(IMPMergeRelativePath("/p/a.prj", "PG:x:HD4:y")), "/p/PG:x:HD4:y");
}

TEST(PathCompareTest, SameFileByIdentityNotByContent) {
  TempDir dir;
  WriteFile(dir.file("a.dat"), "same bytes");
  WriteFile(dir.file("copy.dat"), "same bytes");
  // A hard link and a symbolic link are two other names for one file, and both must compare equal.
  // copy.dat has equal bytes but is a file of its own.
  ASSERT_EQ(link(dir.file("a.dat").c_str(), dir.file("hard.dat").c_str()), 0);
  ASSERT_EQ(symlink(dir.file("a.dat").c_str(), dir.file("soft.dat").c_str()), 0);
  mkdir(dir.file("sub").c_str(), 0700);
  WriteFile(dir.file("sub/f.txt"), "f");

  std::string a = dir.file("a.dat");
  // Files that do not exist have no identity, so their names are compared instead: the device
  // letter ignores case, the rest does not. Directories never compare equal here, not even "sub"
  // with "sub/".
  struct Case {
    std::string x, y;
    int want;
  } cases[] = {
      {"/no/such/file", "/no/such/file", 1},
      {"c:\\x\\y", "C:\\x\\y", 1},
      {"c:\\x\\y", "C:\\x\\Y", 0},
      {a, dir.file("hard.dat"), 1},
      {a, dir.file("soft.dat"), 1},
      {a, dir.path() + "/./a.dat", 1},
      {dir.path() + "/sub\\f.txt", dir.file("sub/f.txt"), 1},
      // Another file with the same contents is another file.
      {a, dir.file("copy.dat"), 0},
      {a, dir.file("missing.dat"), 0},
      {dir.file("sub"), dir.path() + "/sub/", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(IMPFilenameCompare(c.x.c_str(), c.y.c_str()), c.want) << c.x << " vs " << c.y;
  EXPECT_EQ(IMPFilenameCompare(nullptr, "x"), 0);
}

class CDPathTest : public ::testing::Test {
 protected:
  // CDPathExpand changes its buffer in place. The buffer is therefore made large enough for the
  // path even when a smaller length is announced, so a refused path can still be read back. The
  // result joins both answers, as in "1:/tmp/data/file.txt".
  std::string Expand(const std::string& path, int length = 512) {
    std::vector<char> buf(std::max<size_t>(length, path.size() + 1));
    std::memcpy(buf.data(), path.c_str(), path.size() + 1);
    int rc = CDPathExpand(buf.data(), length);
    return std::to_string(rc) + ":" + buf.data();
  }
  // Naming is remembered by the part before %CD%, so a new folder for each test makes it learn
  // from the start.
  TempDir cd_;
};

TEST_F(CDPathTest, LowerCaseWithoutVersionIsLearnedAndReused) {
  mkdir(cd_.file("data").c_str(), 0700);
  WriteFile(cd_.file("data/file.txt"), "x");
  const std::string root = cd_.path();
  EXPECT_EQ(Expand(root + "/%CD%/DATA/FILE.TXT"), "1:" + root + "/data/file.txt");
  // Same prefix: expanded at once, whether the file exists or not.
  EXPECT_EQ(Expand(root + "/%cd%/Data/Other.Txt"), "1:" + root + "/data/other.txt");
  // The trailing separator is dropped from an expanded directory.
  EXPECT_EQ(Expand(root + "/%CD%/data/"), "1:" + root + "/data");
  // A path without the exact placeholder counts as success and is left unchanged.
  EXPECT_EQ(Expand("/no/placeholder/%CDX%/f"), "1:/no/placeholder/%CDX%/f");
  // Announcing 10 bytes is too few for the result: the call returns 0 and leaves the path as it
  // was.
  EXPECT_EQ(Expand(root + "/%CD%/data/file.txt", 10), "0:" + root + "/%CD%/data/file.txt");
}

TEST_F(CDPathTest, UpperCaseWithVersionAndBareNames) {
  mkdir(cd_.file("DATA").c_str(), 0700);
  WriteFile(cd_.file("DATA/FILE.TXT;1"), "x");
  WriteFile(cd_.file("DATA/README.;1"), "x");
  const std::string root = cd_.path();
  EXPECT_EQ(Expand(root + "/%CD%/data/file.txt"), "1:" + root + "/DATA/FILE.TXT;1");
  // In the versioned form a name without an extension still gets its dot, so "readme" becomes
  // "README.;1".
  EXPECT_EQ(Expand(root + "/%CD%/data/readme"), "1:" + root + "/DATA/README.;1");
}

TEST_F(CDPathTest, UnknownNamesAreLearnedFromTheDisc) {
  mkdir(cd_.file("DATA").c_str(), 0700);
  WriteFile(cd_.file("DATA/FILE.TXT;1"), "x");
  const std::string root = cd_.path();
  // No candidate exists, so a file on the disc teaches the naming.
  EXPECT_EQ(Expand(root + "/%CD%/data/none.txt"), "1:" + root + "/DATA/NONE.TXT;1");

  TempDir empty;
  // With nothing on the disc to learn from, the expansion fails and the placeholder stays in the
  // path.
  EXPECT_EQ(Expand(empty.path() + "/%CD%/x.txt"), "0:" + empty.path() + "/%CD%/x.txt");
  EXPECT_EQ(InitCDPathExpand(empty.path().c_str()), 0);
}

TEST(LegacyFileNameTest, NormalisesBlankPaddedNames) {
  auto run = [](const char* in, const char* ext) {
    // The name is a field of 65 characters padded with blanks, with no terminator, so the result
    // is taken by length and its trailing blanks are stripped here.
    char buf[65];
    std::memset(buf, ' ', sizeof buf);
    std::memcpy(buf, in, std::strlen(in));
    FileName(buf, ext);
    std::string out(buf, 65);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  };
  // Names become lower case, and the extension is added only if the last part has none. Dots
  // inside "[DIR.SUB]" or "a.b/" belong to directories and do not count.
  EXPECT_EQ(run("DATA/Image", ".pix"), "data/image.pix");
  EXPECT_EQ(run("DATA/Image.Zyq", ".pix"), "data/image.zyq");
  EXPECT_EQ(run("[DIR.SUB]NAME", ".pix"), "[dir.sub]name.pix");
  EXPECT_EQ(run("a.b/NAME", ".pix"), "a.b/name.pix");
  EXPECT_EQ(run("Name", ".pix"), "name.pix");

  IMPFatal(0);
  // 63 characters and ".pix" need 67, more than the field holds. The call must raise an error
  // instead of cutting the name.
  std::string name(63, 'n');
  char buf[65];
  std::memset(buf, ' ', sizeof buf);
  std::memcpy(buf, name.c_str(), name.size());
  EXPECT_EQ(IMPTrap([&] { FileName(buf, ".pix"); }), 0);
  EXPECT_EQ(imp_errno, 76);
}

}  // namespace

}  // namespace paths_test
