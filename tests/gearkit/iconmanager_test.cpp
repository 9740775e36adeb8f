/*
 * Checks where an icon's pixels come from: a small library written for the test, or a loose image
 * file in the same folder. A replaced file finder sends lookups to a scratch folder, and
 * CloseIconFiles makes the manager forget a library it has opened, so each case has to call it
 * before changing the files. The library icon and the loose file differ in width, which shows
 * which of the two was used.
 */
#include "gearkit/iconmanager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdbfrmts/bmp/bmp.h"
#include "base/low/debug.h"
#include "base/low/environment.h"
#include "rowbitmap.h"
#include "testsupport.h"
#include "wux/image.h"

namespace iconmanager_test {

namespace {

// Global because the finder is a plain function pointer and can carry no state; gTrace is global
// for the same reason.
std::string gFolder;
std::string gTrace;

char* Find(const char*, const char* name) {
  const std::string path = gFolder + "/" + name;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
    // A heap copy, since the local string ends with this call.
    return strdup(path.c_str());
  }
  return nullptr;
}

class IconFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    gFolder = dir_.path();
    // Done before the finder is replaced, so that no library from an earlier test stays open.
    CloseIconFiles();
    former_ = IMPOverrideFindFileFunc(Find);
    BMPDBRegister();
  }
  void TearDown() override {
    CloseIconFiles();
    IMPOverrideFindFileFunc(former_);
  }
  // A library of one 2 x 1 icon "Tool.GIF": red (200, 10), green (0, 20),
  // blue (0, 30), under the given file names and entry count.
  void WriteLibrary(const char* index, const char* data, const char* count = "1") {
    std::string icl = "ICONLIBRARY ";
    icl += count;
    // The header is 20 characters: the mark, then the entry count padded with blanks.
    icl.resize(20, ' ');
    std::string entry = "Tool.GIF";
    // The name fills 80 bytes, padded with zeros, and 20 characters of numbers follow, of which 2
    // and 1 are the width and height.
    entry.resize(80, '\0');
    entry += "2    1    0         ";
    WriteFile(dir_.file(index), icl + entry);
    // The planes follow one another: two reds, two greens, two blues. The length is given because
    // the third byte is zero and would otherwise end the string.
    WriteFile(dir_.file(data), std::string("\xC8\x0A\x00\x14\x00\x1E", 6));
  }
  // Packs a pixel as 0xRRGGBB, so (10, 20, 30) reads as 0x0A141E.
  static uint32_t Pixel(const WUXImage* image, int at) {
    return uint32_t(image->GetRedData()[at]) << 16 | uint32_t(image->GetGreenData()[at]) << 8 |
           image->GetBlueData()[at];
  }

  TempDir dir_;
  IMPFindFileFunc former_ = nullptr;
};

TEST_F(IconFiles, TheLibraryIsFoundUnderEitherNameAndWinsOverALooseFile) {
  struct Case {
    const char* index;
    const char* data;
  } cases[] = {{"icons.icl", "icons.dat"}, {"ICONS.ICL", "ICONS.DAT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    CloseIconFiles();
    // Both spellings are removed, so that only the pair under test can be found.
    for (const char* name : {"icons.icl", "icons.dat", "ICONS.ICL", "ICONS.DAT"}) std::remove(dir_.file(name).c_str());
    WriteLibrary(c.index, c.data);
    WriteFile(dir_.file("tool.gif"), RowBitmap({{1, 1, 1}}));
    WUXImage* icon = PrepareIcon("tool.gif");  // another case than the entry's
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetXSize(), 2);
    EXPECT_EQ(Pixel(icon, 0), 0xC80000u);
    EXPECT_EQ(Pixel(icon, 1), 0x0A141Eu);
    delete icon;
  }
}

TEST_F(IconFiles, WithoutLibraryIconsALooseFileIsUsed) {
  WriteFile(dir_.file("Tool.GIF"), RowBitmap({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
  // The casts give both entries one type, which the braced list needs. "0" stands for a library
  // without entries, null for no library at all.
  for (const char* count : {static_cast<const char*>("0"), static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(count ? count : "no library");
    CloseIconFiles();
    std::remove(dir_.file("icons.icl").c_str());
    std::remove(dir_.file("icons.dat").c_str());
    if (count) WriteLibrary("icons.icl", "icons.dat", count);
    DebugON();
    gTrace.clear();
    DebugHandler old = InstallDebugHandler([](const char* text) { gTrace += text; });
    WUXImage* icon = PrepareIcon("Tool.GIF");
    // Handler and debug state are restored before the first ASSERT, which could leave the test
    // early.
    InstallDebugHandler(old);
    DebugRESTORE();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetXSize(), 3);
    EXPECT_EQ(Pixel(icon, 2), 0x070809u);
    delete icon;
    EXPECT_NE(gTrace.find("<PrepareIcon `Tool.GIF'>\n"), std::string::npos) << gTrace;
    EXPECT_NE(gTrace.find("   Found icon in `" + dir_.file("Tool.GIF")), std::string::npos) << gTrace;
    // An empty library still counts as found, so the message may appear only in the null case.
    EXPECT_EQ(gTrace.find("Could not find icons.icl") != std::string::npos, count == nullptr) << gTrace;
  }
  EXPECT_EQ(PrepareIcon("absent.gif"), nullptr);
}

TEST_F(IconFiles, ARecolouredIconHasTheNewColourWhereTheOldOneWas) {
  WriteLibrary("icons.icl", "icons.dat");
  // Green and blue match the second pixel but red does not, so nothing may change: all three
  // channels must agree.
  const XOMColor from(0, 20, 30), to(255, 255, 0);
  WUXImage* icon = PrepareIconRecolored("TOOL.gif", &from, &to);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(Pixel(icon, 0), 0xC80000u);
  EXPECT_EQ(Pixel(icon, 1), 0x0A141Eu);
  delete icon;
  const XOMColor old(10, 20, 30);
  icon = PrepareIconRecolored("tool.gif", &old, &to);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(Pixel(icon, 0), 0xC80000u);
  EXPECT_EQ(Pixel(icon, 1), 0xFFFF00u);
  delete icon;
}

}  // namespace

}  // namespace iconmanager_test
