/*
 * Checks the helpers for file names, paths, shared data sets, descriptive text and enciphered
 * fonts, mostly against real files in temporary folders. A typical test creates the files a helper
 * has to find or avoid, calls it, and compares the returned name or the written content. Strings
 * the caller must free pass through Take, and InFolder changes the working directory for calls
 * that depend on it. Some state belongs to the whole process, such as the working directory, the
 * debug handler and the environment, so it is changed only for a limited stretch and then put
 * back.
 */
#include "base/omxrst/lscfiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/omxrst/lscdatasets.h"
#include "base/omxrst/lscfonts.h"
#include "base/omxrst/lsctext.h"
#include "base/omxrst/omxstrings.h"
#include "testsupport.h"

namespace lscfiles_test {

namespace {

// Copies the text before freeing it, so the result can be compared without a leak. A null pointer
// becomes the text <null>, which lets a missing result be compared like any other.
std::string Take(char* text) {
  std::string s = text ? text : "<null>";
  std::free(text);
  return s;
}

// An empty file is enough where only the existence of a name matters.
void Touch(const std::string& path) { WriteFile(path, ""); }

// Runs in a folder of its own and goes back when done.
struct InFolder {
  // Declare an InFolder after the TempDir it enters: locals are destroyed in reverse order, so the
  // process leaves the folder before the TempDir object goes.
  char former[4096];
  explicit InFolder(const std::string& dir) {
    EXPECT_NE(getcwd(former, sizeof former), nullptr);
    EXPECT_EQ(chdir(dir.c_str()), 0);
  }
  ~InFolder() { EXPECT_EQ(chdir(former), 0); }
};

TEST(LSCFiles, NumberedNewNames) {
  TempDir dir;
  Touch(dir.file("a.zyq"));
  Touch(dir.file("a(2).zyq"));
  // The name a(1).zyq is free, yet a(3).zyq is expected: the gap below the taken number 2 is not
  // filled.
  EXPECT_EQ(Take(LSCCreateNewFilename(dir.file("a.zyq").c_str())), dir.file("a(3).zyq"));
  // A name nobody uses yet comes back unchanged.
  EXPECT_EQ(Take(LSCCreateNewFilename(dir.file("b.zyq").c_str())), dir.file("b.zyq"));
  Touch(dir.file("a.tif"));
  // Only names with the new extension count here, so the existing a.zyq is no obstacle and the
  // taken a.tif leads to a(0).tif.
  EXPECT_EQ(Take(LSCCreateNewFilenameWithExtension(dir.file("a.zyq").c_str(), "tif")), dir.file("a(0).tif"));
  EXPECT_EQ(Take(LSCCreateUniqueBaseName("base", 4)), "base(4)");
  // The check tells two refusals apart: 0 for a name already taken, -1 for a folder that does not
  // exist. In the second case no new name can be made either, and the result is null.
  EXPECT_EQ(LSCValidANewFilename(dir.file("a.zyq").c_str()), 0);
  EXPECT_EQ(LSCValidANewFilename(dir.file("none/x").c_str()), -1);
  EXPECT_EQ(LSCCreateNewFilename(dir.file("none/x").c_str()), nullptr);
}

TEST(LSCFiles, BackupNamesRunThroughTheExtension) {
  TempDir dir;
  Touch(dir.file("map.pix"));
  Touch(dir.file("map.pi0"));
  // The counter replaces the extension from its right end and takes over more letters as it grows:
  // pi0 to pi9, then p10 to p99, then 100 to 999. Each loop below uses up one of these ranges, so
  // the next call has to move to the following one, and after 999 there is no name left.
  EXPECT_EQ(Take(LSCCreateNewBackupFilename(dir.file("map.pix").c_str())), dir.file("map.pi1"));
  for (int i = 1; i <= 9; ++i) Touch(dir.file("map.pi" + std::to_string(i)));
  EXPECT_EQ(Take(LSCCreateNewBackupFilename(dir.file("map.pix").c_str())), dir.file("map.p10"));
  for (int i = 10; i <= 99; ++i) Touch(dir.file("map.p" + std::to_string(i)));
  EXPECT_EQ(Take(LSCCreateNewBackupFilename(dir.file("map.pix").c_str())), dir.file("map.100"));
  for (int i = 100; i <= 999; ++i) Touch(dir.file("map." + std::to_string(i)));
  EXPECT_EQ(LSCCreateNewBackupFilename(dir.file("map.pix").c_str()), nullptr);

  Touch(dir.file("map.zyq"));
  EXPECT_EQ(Take(LSCCreateNewBackupFilename(dir.file("map.zyq").c_str())), dir.file("map.zy0"));
  // There is no new.zyq to protect, so its own name is returned instead of a numbered one.
  EXPECT_EQ(Take(LSCCreateNewBackupFilename(dir.file("new.zyq").c_str())), dir.file("new.zyq"));
}

TEST(LSCFiles, RelativeAndCommonPaths) {
  // The base is a file, so its last part is dropped before the relative name is joined to the
  // folder. An absolute name ignores the base.
  EXPECT_EQ(Take(LSCRelativeFilename("/data/proj.prj", "img/a.zyq")), "/data/img/a.zyq");
  EXPECT_EQ(Take(LSCRelativeFilename("/data/proj.prj", "/other/a.zyq")), "/other/a.zyq");
  EXPECT_EQ(Take(LSCRelativeFilename3("/data/proj.prj", "img", "a.zyq")), "/data/img/a.zyq");
  // Without a folder the name is returned as it is, not placed beside the base file.
  EXPECT_EQ(Take(LSCRelativeFilename3("/data/proj.prj", nullptr, "a.zyq")), "a.zyq");
  // This is the reverse of joining: the folder of the base is cut from the front, and a path that
  // does not lie under it stays whole.
  EXPECT_EQ(Take(LSCExtractCommonPath("/data/proj.prj", "/data/img/a.zyq")), "img/a.zyq");
  EXPECT_EQ(Take(LSCExtractCommonPath("/data/proj.prj", "/other/a.zyq")), "/other/a.zyq");
  EXPECT_EQ(Take(LSCExtractCommonPath("/proj.prj", "/data/a.zyq")), "/data/a.zyq") << "a base without a folder";
  EXPECT_EQ(Take(LSCExtractCommonPath("data/proj.prj", "data/a.zyq")), "data/a.zyq") << "relative names";
  // A file path is accepted, but only its folder is kept, with the closing slash.
  LSCSetPWD("/work/maps/view.map");
  EXPECT_STREQ(LSCGetPWD(), "/work/maps/");
}

TEST(LSCFiles, TemporaryNamesAndDirectories) {
  TempDir dir;
  const std::string prefix = dir.path() + "/";
  const std::string name = Take(LSCTempFileName(prefix.c_str()));
  // Twelve characters follow the prefix: the letter T, seven more, and a four-character counter
  // such as .001.
  ASSERT_EQ(name.size(), prefix.size() + 12) << name;
  EXPECT_EQ(name.compare(0, prefix.size() + 1, prefix + "T"), 0);
  EXPECT_EQ(name.substr(name.size() - 4), ".001");
  Touch(name);
  const std::string next = Take(LSCTempFileName(prefix.c_str()));
  // The last four characters are the counter, so they are left out when checking that both names
  // share the same stem.
  if (next.compare(0, name.size() - 4, name, 0, name.size() - 4) == 0) {
    EXPECT_EQ(next.substr(name.size() - 4), ".002") << "the same time digits: the next counter";
  }
  // Occupies every counter from .001 to .999 for this stem.
  for (int i = 1; i <= 999; ++i) {
    char tail[16];
    std::snprintf(tail, sizeof tail, ".%03d", i);
    Touch(name.substr(0, name.size() - 4) + tail);
  }
  // The clock may move on to new digits between calls; with the same
  // digits every name is taken and there is none to give.
  const std::string last = Take(LSCTempFileName(prefix.c_str()));
  // A null result reads <null> and does not begin with the stem, so this branch is entered only if
  // a name with the used-up digits came back, and then the expectation fails.
  if (last.compare(0, name.size() - 4, name, 0, name.size() - 4) == 0) {
    EXPECT_EQ(last, "<null>");
  }

  EXPECT_NE(LSCIsDirectory(dir.path().c_str()), 0);
  EXPECT_EQ(LSCIsDirectory(name.c_str()), 0);
  EXPECT_EQ(LSCIsDirectoryWritable(prefix.c_str()), 1);
  EXPECT_EQ(LSC_IS_DIR_OK(nullptr), 0);
  // TMP is set without a closing slash, and the returned folder must have one so that names can be
  // appended directly.
  ScopedEnv tmp("TMP", dir.path().c_str());
  EXPECT_EQ(std::string(LSCGetTempDir()), prefix);
  // The argument is a file name; the temporary file goes into that file's folder.
  const std::string rel = Take(LSCTempFileNameRel((prefix + "x.map").c_str()));
  EXPECT_EQ(rel.compare(0, prefix.size(), prefix), 0) << rel;
}

TEST(LSCFiles, DataFilesAndParameterFile) {
  TempDir etc, home, work;
  Touch(etc.file("plotters.txt"));
  ScopedEnv etcVar("ZYQETC", etc.path().c_str());
  ScopedEnv homeVar("ZYQHOME", home.path().c_str());
  EXPECT_EQ(std::string(LSCFindDataFile("plotters.txt")), etc.file("plotters.txt"));
  EXPECT_EQ(LSCFindDataFile("missing.txt"), nullptr);
  InFolder in(work.path());
  // The result is 2 while neither the home folder nor the working folder has a PRM.PRM. Once the
  // home folder has one, the result is 1 and the file has been copied into the working folder,
  // which is why the test must run in a folder of its own.
  EXPECT_EQ(LSCCheckParamFile(), 2);
  WriteFile(home.file("PRM.PRM"), "parameters");
  EXPECT_EQ(LSCCheckParamFile(), 1);
  EXPECT_EQ(ReadFile(work.file("PRM.PRM")), "parameters");
}

TEST(LSCDataSets, SharedHandlesByModeAndCount) {
  IDBRegister();
  TempDir dir;
  const std::string path = dir.file("shared.zyq");
  FILE* made = LSCGDBCreateFile(3, path.c_str(), 4, 4, 1, 1, "PIXEL");
  ASSERT_NE(made, nullptr) << (imp_errstring ? imp_errstring : "");
  EXPECT_EQ(LSCGDBCreateFile(3, path.c_str(), 4, 4, 1, 1, "PIXEL"), made) << "shared, not made again";
  // Closing returns how many requestors remain. Two creations of the same path gave one handle, so
  // the count goes to 1, then 0, and a further close of the now unknown handle gives -1. The
  // pointer is only compared by then, never read from.
  EXPECT_EQ(LSCGDBClose(made), 1);
  EXPECT_EQ(LSCGDBClose(made), 0);
  EXPECT_EQ(LSCGDBClose(made), -1);

  FILE* fp = LSCGDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(LSCGDBOpen(path.c_str(), "r"), fp);
  EXPECT_EQ(LSCGDBGetNumRequestors(fp), 2);
  std::string trace;
  // A static pointer can be used inside a lambda without capturing it, and a lambda without
  // captures converts to a plain function pointer. The handler is removed again before trace goes
  // out of scope.
  static std::string* sink;
  sink = &trace;
  const int mode = DebugMode;
  DebugMode = 1;
  DebugHandler former = InstallDebugHandler([](const char* t) { *sink += t; });
  EXPECT_EQ(LSCGDBOpen(path.c_str(), "w"), nullptr);
  InstallDebugHandler(former);
  DebugMode = mode;
  EXPECT_NE(trace.find("Incompatible access mode \"r\" and \"w\""), std::string::npos) << trace;
  // The refused open added no requestor, so the two readers still count down to 1 and 0.
  EXPECT_EQ(LSCGDBClose(fp), 1);
  EXPECT_EQ(LSCGDBClose(fp), 0);

  FILE* update = LSCGDBOpen(path.c_str(), "r+");
  ASSERT_NE(update, nullptr);
  EXPECT_EQ(LSCGDBOpen(path.c_str(), "r"), update) << "r shares an r+ handle";
  EXPECT_EQ(LSCGDBOpen(dir.file("none.zyq").c_str(), "r"), nullptr);
  // Two requestors hold this one handle, and closing everything drops both at once. Afterwards the
  // pointer serves only as a key to look up, with a count of 0.
  EXPECT_EQ(LSCGDBCloseAll(), 1);
  EXPECT_EQ(LSCGDBGetNumRequestors(update), 0);
}

TEST(LSCText, DescriptionsNumbersAndColours) {
  EXPECT_STREQ(LSCBuildLayerDesc("Roads", 3, "Main roads", 0), "Roads                 [03] Main roads");
  // The 26 letters shrink to the first six, three dots and the last twelve, 21 characters in all.
  // The second builder below leaves a long name whole.
  EXPECT_STREQ(LSCBuildLayerDesc("abcdefghijklmnopqrstuvwxyz", -1, "d", 1), "abcdef...opqrstuvwxyz >--< d");
  EXPECT_STREQ(LSCBuildLayerDesc2("A very long layer name indeed", 12, "d", 0), "A very long layer name indeed [12] d");
  EXPECT_EQ(LSCBuildLayerDesc2(nullptr, 1, "d", 0), nullptr);
  EXPECT_STREQ(LSCBuildImageDesc("img", "8U", "Band", 0), "img                   [8U] Band");
  // Only the tag itself is cut, so the blank after the colon stays in front of Red, while trailing
  // blanks go in both cases.
  EXPECT_EQ(Take(LSCStripIDBDesc("Channel: Red   ")), " Red") << "an eight-character tag with its colon";
  EXPECT_EQ(Take(LSCStripIDBDesc("Short  ")), "Short");

  struct Case {
    int n;
    const char* text;
  } numbers[] = {{999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {0, ""}, {-5, ""}};
  // Zero and negative numbers give an empty text, so a caller cannot expect to see 0 printed.
  for (const Case& c : numbers) EXPECT_STREQ(ConvertIntegerToThousandNotation(c.n), c.text) << c.n;

  EXPECT_EQ(GetExtendedChar(0), 0xC1);
  EXPECT_EQ(GetExtendedChar(8), 0xC7);
  EXPECT_EQ(GetExtendedChar(42), 0xB0);
  EXPECT_EQ(GetExtendedChar(43), 0);

  // Hue 0 is blue on this scale, 120 red and 240 green; lightness and saturation run to 100. In
  // the last case full lightness without saturation is white, whatever the hue.
  struct Hls {
    double h, l, s;
    int r, g, b;
  } colours[] = {
      {120, 50, 100, 255, 0, 0}, {0, 50, 100, 0, 0, 255}, {240, 50, 100, 0, 255, 0}, {33, 100, 0, 255, 255, 255}};
  for (const Hls& c : colours) {
    int r, g, b;
    LSCHLStoRGB256(c.h, c.l, c.s, &r, &g, &b);
    EXPECT_EQ(r, c.r) << c.h;
    EXPECT_EQ(g, c.g) << c.h;
    EXPECT_EQ(b, c.b) << c.h;
  }
  const double x = LSCRandUpTo(10);
  EXPECT_TRUE(x >= 0 && x < 10);
}

// ---- enciphered files and fonts ----

const char kFont[] = "%!PS-AdobeFont-1.0: NimbusTest 1.0\n/FontName /NimbusTest-Regular def\n";

TEST(LSCFonts, EncipheredFileRoundTripsWithItsName) {
  TempDir dir;
  std::string bytes;
  // Every byte value occurs, including zero and line ends, so treating the content as text would
  // break the round trip.
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  bytes += bytes;
  WriteFile(dir.file("data.bin"), bytes);
  // With no output name given, the result goes beside the input with the extension changed to enc.
  ASSERT_EQ(LSCEncryptFile(dir.file("data.bin").c_str(), nullptr), 1);
  const std::string enciphered = ReadFile(dir.file("data.enc"));
  EXPECT_EQ(enciphered.find(bytes.substr(0, 16)), std::string::npos) << "no plain run survives";

  FILE* in = std::fopen(dir.file("data.enc").c_str(), "rb");
  // The header keeps the input path exactly as it was passed, folder included.
  EXPECT_EQ(Take(LSCGetHeaderFP(in)), dir.file("data.bin"));
  std::fclose(in);
  ASSERT_EQ(LSCDecryptFile(dir.file("data.enc").c_str(), dir.file("back.bin").c_str()), 1);
  EXPECT_EQ(ReadFile(dir.file("back.bin")), bytes);

  {
    InFolder work(dir.path());
    // The plain file is removed first, so finding it again proves that the deciphering wrote it.
    std::remove(dir.file("data.bin").c_str());
    ASSERT_EQ(LSCDecryptFile("data.enc", nullptr), 1) << "into the stored file name";
    EXPECT_EQ(ReadFile(dir.file("data.bin")), bytes);
  }
  // The output already exists and must not be overwritten. Such errors leave the call through
  // IMPTrap, which returns false, and the message is then in imp_errstring.
  EXPECT_FALSE(IMPTrap([&] { LSCEncryptFile(dir.file("data.bin").c_str(), dir.file("data.enc").c_str()); }));
  EXPECT_NE(std::string(imp_errstring).find("Output file already exist"), std::string::npos);
  EXPECT_FALSE(IMPTrap([&] { LSCEncryptFile(dir.file("gone.bin").c_str(), nullptr); }));
  EXPECT_NE(std::string(imp_errstring).find("Cannot open input file"), std::string::npos);
}

TEST(LSCFonts, BadHeadersAndStoredPathsWriteNothingOutside) {
  TempDir dir;
  WriteFile(dir.file("plain.txt"), "not enciphered at all");
  FILE* in = std::fopen(dir.file("plain.txt").c_str(), "rb");
  EXPECT_EQ(LSCGetHeaderFP(in), nullptr);
  std::fclose(in);
  {
    InFolder work(dir.path());
    // A bad header is an ordinary return of 0 with a message, so no trap is needed here.
    EXPECT_EQ(LSCDecryptFile("plain.txt", nullptr), 0);
    EXPECT_NE(std::string(imp_errstring).find("Bad encryption or header not present"), std::string::npos);
  }

  // A stored name that climbs out of the folder, or is absolute, lands in
  // the folder under its file name.
  mkdir(dir.file("inner").c_str(), 0755);
  for (const char* stored : {"../escaped.txt", "/tmp/absolute-escape.txt"}) {
    WriteFile(dir.file("font.txt"), "content");
    FILE* src = std::fopen(dir.file("font.txt").c_str(), "rb");
    FILE* out = std::fopen(dir.file("inner/x.enc").c_str(), "wb");
    // This call stores whatever name it is given, which lets the test put a path into the header
    // that differs from the real source.
    LSCEncryptFP(src, out, stored);
    std::fclose(src);
    std::fclose(out);
    InFolder work(dir.file("inner"));
    EXPECT_EQ(LSCDecryptFile("x.enc", nullptr), 1) << stored;
  }
  EXPECT_EQ(ReadFile(dir.file("inner/escaped.txt")), "content");
  EXPECT_EQ(ReadFile(dir.file("inner/absolute-escape.txt")), "content");
  // From inside inner, the stored ../escaped.txt would have landed here if the folder part had
  // been followed.
  EXPECT_FALSE(std::ifstream(dir.file("escaped.txt")).good());

  // A file cut inside its header has no header; one cut in the content
  // deciphers what is there.
  const std::string whole = ReadFile(dir.file("inner/x.enc"));
  WriteFile(dir.file("cut.enc"), whole.substr(0, 9));
  in = std::fopen(dir.file("cut.enc").c_str(), "rb");
  EXPECT_EQ(LSCGetHeaderFP(in), nullptr);
  std::fclose(in);
}

TEST(LSCFonts, Type1NamesInstallationAndFontList) {
  TempDir dir;
  WriteFile(dir.file("text.pfa"), kFont);
  // A segment header of six bytes precedes the text: a marker, a type and a four-byte length. The
  // explicit size 6 is needed because the zero bytes would otherwise end the string early.
  std::string segmented =
      std::string("\x80\x01\x10\x00\x00\x00", 6) + "%!FontType1-1.0: Seg\n/FontName/Segmented def\n";
  WriteFile(dir.file("seg.pfb"), segmented);
  // This is PostScript with a FontName but without a font's opening line, so no name may be
  // reported.
  WriteFile(dir.file("notes.txt"), "%!PS-Adobe-3.0\n/FontName /Fake def\n");
  struct Case {
    const char* file;
    const char* name;
  } cases[] = {{"text.pfa", "NimbusTest-Regular"}, {"seg.pfb", "Segmented"}, {"notes.txt", nullptr}};
  for (const Case& c : cases) {
    FILE* fp = std::fopen(dir.file(c.file).c_str(), "rb");
    const char* got = LSCReadType1FontName(fp);
    std::fclose(fp);
    if (c.name)
      EXPECT_STREQ(got, c.name) << c.file;
    else
      EXPECT_EQ(got, nullptr) << c.file;
  }

  // Enciphered fonts found in the "psfonts/" folder beside the path.
  mkdir(dir.file("cd").c_str(), 0755);
  mkdir(dir.file("cd/psfonts").c_str(), 0755);
  mkdir(dir.file("fonts").c_str(), 0755);
  for (const char* name : {"text.pfa", "seg.pfb"}) {
    FILE* src = std::fopen(dir.file(name).c_str(), "rb");
    FILE* out = std::fopen(dir.file(std::string("cd/psfonts/") + name + ".enc").c_str(), "wb");
    LSCEncryptFP(src, out, name);
    std::fclose(src);
    std::fclose(out);
  }
  // A null pointer ends the list. The entry missing.enc has no file behind it and is passed over,
  // so two fonts are installed.
  const char* list[] = {"text.pfa.enc", "seg.pfb.enc", "missing.enc", nullptr};
  const std::string target = dir.file("fonts") + "/";
  // No setup.txt exists; only the folder part of this path is used, to find psfonts beside it.
  EXPECT_EQ(LSCInstallPSFonts(dir.file("cd/setup.txt").c_str(), list, target.c_str()), 2);
  EXPECT_EQ(ReadFile(dir.file("fonts/text.pfa")), kFont);

  const std::string aux = dir.file("fontlist.aux");
  // Each font found becomes an entry of its PostScript name, a colon and its path, and the
  // segmented font is listed like the plain one.
  LSCGenFontList(aux.c_str(), target.c_str());
  const std::string written = ReadFile(aux);
  EXPECT_NE(written.find("NimbusTest-Regular: " + target + "text.pfa"), std::string::npos) << written;
  EXPECT_NE(written.find("Segmented: " + target + "seg.pfb"), std::string::npos) << written;
  LSCGenFontList(dir.file("none.aux").c_str(), dir.file("nowhere/").c_str());
  EXPECT_FALSE(std::ifstream(dir.file("none.aux")).good()) << "no fonts, no list";
}

}  // namespace

}  // namespace lscfiles_test
