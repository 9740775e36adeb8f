/*
 * Gathers channels and segments of small files into one through DBMarshall and CopyLayerToFile,
 * called from C++ and from macros, and checks the result by reading it back. Source builds the
 * inputs with pixel values that tell their channel and column, so one byte shows which layer a
 * read reached. Where a joined file is made, Setup names it first, the links are recorded next and
 * Create builds it. RemapChannel then turns the number of a recorded link into a channel of the
 * new file. Destroy deletes that file, while Close leaves it on disk.
 */
#include "model/m_marshall.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/diskfile.h"
#include "base/low/impexit.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/shellbase/scriptrun.h"
#include "slvorn/vornsession.h"
#include "testsupport.h"

namespace m_marshall_test {

namespace {

// A native file whose channel c holds 30 * c + x everywhere.
FILE* Source(const std::string& path, int channels) {
  FILE* fp = GDBCreate(3, path.c_str(), 7, 3, channels, 1, "BAND");
  // With x up to 6 the channels use separate ranges: 30 to 36, 60 to 66 and 90 to 96. The tests
  // ask for at most three channels; from channel 9 on, 270 would no longer fit in a byte.
  for (int c = 1; c <= channels; ++c)
    for (int y = 0; y < 3; ++y) {
      std::vector<uint8_t> line(7);
      for (int x = 0; x < 7; ++x) line[x] = static_cast<uint8_t>(30 * c + x);
      // The second argument gives the direction: 1 writes the line, 0 reads it as the tests below
      // do. The last argument is a list of channel numbers, here a list of one.
      GDBByteChanIO(fp, 1, 0, y, 7, 1, line.data(), 7, 1, 1, &c);
    }
  // The file is closed and opened again, so the caller gets a read-only handle on finished data.
  // The caller has to close it.
  GDBClose(fp);
  return GDBOpen(path.c_str(), "r");
}

}  // namespace

TEST(Marshall, WithoutLayersTheFileIs512By512WithoutChannels) {
  IDBRegister();
  TempDir dir;
  DBMarshall marshall;
  marshall.Setup(dir.file("empty.zyq").c_str());
  FILE* fp = marshall.Create();
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(GDBChanXSize(fp), 512);
  EXPECT_EQ(GDBChanYSize(fp), 512);
  EXPECT_EQ(GDBChanNum(fp), 0);
  EXPECT_STREQ(GDBFetchMetaDataEntry(fp, 1, 0, "_MPIPE_TEMPORARY_FILE"), "TRUE");
  // Numbers without an entry in the maps give -1. Channel numbers start at 1, so 0 has no entry,
  // and no segment was added.
  EXPECT_EQ(marshall.RemapChannel(0), -1);
  EXPECT_EQ(marshall.RemapSegment(1), -1);
  marshall.Destroy();
  EXPECT_FALSE(DKCheck(dir.file("empty.zyq").c_str()));
}

TEST(Marshall, ChannelsAreLinkedNotCopied) {
  IDBRegister();
  TempDir dir;
  FILE* a = Source(dir.file("a.zyq"), 2);
  FILE* b = Source(dir.file("b.zyq"), 3);
  DBMarshall marshall;
  marshall.Setup(dir.file("m.zyq").c_str());
  // The return value is the number of the link, counted from 1 in the order of the calls and not
  // taken from the source: channel 2 of a becomes 1, channel 1 of b becomes 2. A return of 0 is a
  // refusal, and the null file adds no channel, as the count of 3 after Create shows.
  EXPECT_EQ(marshall.AddChannelLink(a, 2), 1);
  EXPECT_EQ(marshall.AddChannelLink(b, 1), 2);
  EXPECT_EQ(marshall.AddChannelLink(b, 3), 3);
  EXPECT_EQ(marshall.AddChannelLink(nullptr, 1), 0);
  FILE* fp = marshall.Create();
  ASSERT_NE(fp, nullptr);
  ASSERT_EQ(GDBChanNum(fp), 3);
  int third = marshall.RemapChannel(3);
  EXPECT_EQ(third, 3);
  std::vector<uint8_t> line(7);
  // Link 3 leads to channel 3 of b, where column 4 holds 90 + 4 = 94.
  GDBByteChanIO(fp, 0, 0, 1, 7, 1, line.data(), 7, 1, 1, &third);
  EXPECT_EQ(line[4], 30 * 3 + 4);
  int first = marshall.RemapChannel(1);
  // Link 1 leads to channel 2 of a, so column 0 gives 60. Channel 1 of a would give 30.
  GDBByteChanIO(fp, 0, 0, 1, 7, 1, line.data(), 7, 1, 1, &first);
  EXPECT_EQ(line[0], 60);
  // The channel points at its source instead of holding pixels.
  char name[1024] = {};
  int type = 0, window[4] = {}, channel = 0;
  ASSERT_TRUE(IDBGetGDBChanInfo(fp, 1, name, sizeof name, &type, window, &channel));
  // Only the last five characters, the length of "a.zyq", are compared, since the stored name may
  // carry its folder.
  EXPECT_EQ(std::string(name).substr(std::string(name).size() - 5), "a.zyq") << name;
  // This is the number inside the source file, 2, and not the channel's number in the joined file,
  // 1.
  EXPECT_EQ(channel, 2);
  // The sources are still open here and stay on disk: only the joined file goes.
  marshall.Destroy();
  EXPECT_FALSE(DKCheck(dir.file("m.zyq").c_str()));
  EXPECT_TRUE(DKCheck(dir.file("a.zyq").c_str()));
  GDBClose(a);
  GDBClose(b);
}

TEST(Marshall, AChannelLinkedToARawFileIsLinkedToThatFile) {
  IDBRegister();
  TempDir dir;
  // One byte for each of the 7 by 3 pixels, 21 bytes in all and no header.
  WriteFile(dir.file("pixels.raw"), std::string(7 * 3, '\x2a'));
  FILE* linked = GDBCreate(3, dir.file("linked.zyq").c_str(), 7, 3, 1, 1, "FILENOCREATE");
  // The raw file is described by its layout: offset 0, a step of 1 byte from pixel to pixel and 7
  // from line to line, not swapped. IDBGetChanInfo below hands back the same kind of values.
  IDBSetChanFile(linked, 1, dir.file("pixels.raw").c_str(), 1, 0, 1, 7, 0);
  GDBClose(linked);
  linked = GDBOpen(dir.file("linked.zyq").c_str(), "r");
  DBMarshall marshall;
  marshall.Setup(dir.file("m.zyq").c_str());
  marshall.AddChannelLink(linked, 1);
  FILE* fp = marshall.Create();
  ASSERT_NE(fp, nullptr);
  char name[1024] = {};
  int64_t offset = -1, pixel = 0, lineStep = 0;
  int swapped = 0;
  ASSERT_TRUE(IDBGetChanInfo(fp, 1, name, sizeof name, &offset, &pixel, &lineStep, &swapped));
  EXPECT_NE(std::string(name).find("pixels.raw"), std::string::npos) << name;
  std::vector<uint8_t> line(7);
  int one = 1;
  GDBByteChanIO(fp, 0, 0, 2, 7, 1, line.data(), 7, 1, 1, &one);
  EXPECT_EQ(line[6], 0x2a);
  marshall.Destroy();
  GDBClose(linked);
}

TEST(Marshall, TheMapsHoldAtMost1024Layers) {
  IDBRegister();
  TempDir dir;
  FILE* a = Source(dir.file("a.zyq"), 1);
  DBMarshall marshall;
  // The same channel is linked over and over: duplicates are not merged, and each call takes a
  // number of its own.
  for (int i = 1; i <= DBMarshall::kMaxLayers; ++i) ASSERT_EQ(marshall.AddChannelLink(a, 1), i);
  EXPECT_EQ(marshall.AddChannelLink(a, 1), 0);
  // Segments have a map of their own, still empty when the channel map is full. Their numbers run
  // one ahead of the count: the first copy gets 2, not 1.
  for (int i = 1; i <= DBMarshall::kMaxLayers; ++i) ASSERT_EQ(marshall.AddSegmentCopy(a, 1, 150), i + 1);
  EXPECT_EQ(marshall.AddSegmentCopy(a, 1, 150), 0);
  marshall.Reset(nullptr);
  GDBClose(a);
}

TEST(Marshall, CopyLayerToFileCopiesPixelsAndKeepsTheDescriptionOnRequest) {
  IDBRegister();
  TempDir dir;
  FILE* a = Source(dir.file("a.zyq"), 2);
  // Source hands out a read-only handle, and writing the description needs "r+".
  GDBClose(a);
  a = GDBOpen(dir.file("a.zyq").c_str(), "r+");
  char text[GDB_DESCRIPTION_SIZE + 1] = "band two";
  GDBChanDescIO(a, 1, 2, text);
  // Without keep the target retains the description that its channel had after GDBCreate.
  struct Case {
    bool keep;
    const char* description;
  } cases[] = {{true, "band two"}, {false, "Contents Not Specified"}};
  for (const Case& c : cases) {
    FILE* target = GDBCreate(3, dir.file(c.keep ? "kept.zyq" : "left.zyq").c_str(), 7, 3, 1, 1, "BAND");
    EXPECT_EQ(CopyLayerToFile(a, 2, 2, target, 1, c.keep), 1);
    std::vector<uint8_t> line(7);
    int one = 1;
    GDBByteChanIO(target, 0, 0, 2, 7, 1, line.data(), 7, 1, 1, &one);
    EXPECT_EQ(line[5], 30 * 2 + 5) << c.keep;
    char found[GDB_DESCRIPTION_SIZE + 1] = {};
    GDBChanDescIO(target, 0, 1, found);
    // The description can come back padded with blanks, which have to go before it is compared.
    std::string description = found;
    while (!description.empty() && description.back() == ' ') description.pop_back();
    EXPECT_EQ(description, c.description) << c.keep;
    GDBClose(target);
  }
  GDBClose(a);
}

TEST(Marshall, FilesRegisteredForDeletionGoAtExitUnlessTheyCannot) {
  TempDir dir;
  std::string plain = dir.file("leftover.tmp");
  std::string script = dir.file("from-script.tmp");
  // A directory with something in it cannot be deleted as a file: it
  // stands for a file still held elsewhere at exit.
  std::string held = dir.file("held.tmp");
  ASSERT_EQ(mkdir(held.c_str(), 0700), 0);
  WriteFile(held + "/inside", "x");
  WriteFile(plain, "x");
  WriteFile(script, "x");
  // Exit handling changes the state of the whole process, so it runs in one of its own and leaves
  // the other tests alone.
  IN_FRESH_PROCESS([&] {
    RegisterFileToDelete(plain.c_str());
    // Registered between the other two, so whichever end the deletion starts from, a file still
    // follows the one that fails.
    RegisterFileToDelete(held.c_str());
    VORNInitInterpreter();
    MRegisterMarshallIntrinsics();
    const char* error = RunMacro(("CALL RegisterFileToDelete(\"" + script + "\")").c_str(), VORNCurrentSession());
    EXPECT_EQ(error, nullptr) << error;
    // Registering alone deletes nothing; the files go when IMPExit runs.
    EXPECT_TRUE(DKCheck(plain.c_str()));
    // The installed function returns instead of ending the process, so control comes back from
    // IMPExit and the checks below can run.
    IMPInstallExitFunc([](int status) { return status; });
    IMPExit(0);
    struct stat info;
    EXPECT_NE(stat(plain.c_str(), &info), 0);
    EXPECT_NE(stat(script.c_str(), &info), 0);
    EXPECT_EQ(stat(held.c_str(), &info), 0);
  });
}

// A script gathers channels of two files into one through the script
// class; the file it writes is read back here.
TEST(Marshall, AScriptLinksChannelsOfTwoFilesIntoOne) {
  IDBRegister();
  TempDir dir;
  std::string out = dir.file("joined.zyq");
  VORNInitInterpreter();
  MRegisterMarshallIntrinsics();
  const VORNScriptTables* tables = VORNGetScriptTables();
  ASSERT_TRUE(tables && tables->RegisterScriptFile);
  FILE* a = Source(dir.file("a.zyq"), 2);
  FILE* b = Source(dir.file("b.zyq"), 3);
  // A script names an open file by the number it was registered under, so the number is written
  // into the script's text.
  const std::string first = std::to_string(tables->RegisterScriptFile(a));
  // The number of b is not needed: the script finds the file by its name.
  tables->RegisterScriptFile(b);
  // The first file by its number, the second by its name.
  const std::string script = "LOCAL DBMarshall m\nLOCAL DOUBLE first, second, number, remapped\nCALL m.Setup(\"" + out +
                             "\", 0)\nfirst = m.AddChannelLink(" + first + ", 2)\nsecond = m.AddChannelLink(\"" +
                             dir.file("b.zyq") +
                             "\", 3)\nnumber = m.Create()\nremapped = m.RemapChannel(2)\nCALL m.Close()\n"
                             "IF first <> 1 OR second <> 2 OR number < 1 OR remapped <> 2 THEN\n"
                             "CALL ResultsDiffer()\nENDIF\n";
  // The script's variables cannot be seen from here, so the script compares them itself and calls
  // ResultsDiffer on a mismatch. Null from RunMacro means that no error came up.
  const char* error = RunMacro(script.c_str(), VORNCurrentSession());
  EXPECT_EQ(error, nullptr) << error;
  // Unregistered before closing, so that the script tables do not go on listing a closed file.
  tables->UnregisterScriptFile(a);
  tables->UnregisterScriptFile(b);
  GDBClose(a);
  GDBClose(b);
  // Closed, the file stays for whoever it was made for.
  FILE* fp = GDBOpen(out.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  ASSERT_EQ(GDBChanNum(fp), 2);
  std::vector<uint8_t> line(7);
  for (int c : {1, 2}) {
    GDBByteChanIO(fp, 0, 0, 2, 7, 1, line.data(), 7, 1, 1, &c);
    // Channel 1 is channel 2 of a, giving 65 in column 5; channel 2 is channel 3 of b, giving 95.
    EXPECT_EQ(line[5], c == 1 ? 60 + 5 : 90 + 5) << "channel " << c;
  }
  GDBClose(fp);
}

// Bad input to the script class stops the script before anything is
// written; Destroy deletes what Create made.
TEST(Marshall, TheScriptClassRefusesFilesItDoesNotKnowAndMissingChannels) {
  IDBRegister();
  TempDir dir;
  VORNInitInterpreter();
  MRegisterMarshallIntrinsics();
  const VORNScriptTables* tables = VORNGetScriptTables();
  FILE* a = Source(dir.file("a.zyq"), 2);
  const std::string number = std::to_string(tables->RegisterScriptFile(a));
  const std::string out = dir.file("refused.zyq");
  // The first three calls have to fail: a number 7 above the registered one, the name of no file,
  // and channel 9 of a file with two. The last one runs through and removes its own output.
  struct Case {
    std::string call;
    const char* error;  // null: none
  } cases[] = {
      {"CALL m.AddChannelLink(" + std::to_string(std::stoi(number) + 7) + ", 1)",
       "Expecting file specifier as argument 2"},
      {"CALL m.AddChannelLink(\"" + dir.file("nowhere.zyq") + "\", 1)", "Expecting file specifier as argument 2"},
      {"CALL m.AddChannelLink(" + number + ", 9)", "Channel 9 doesn't exist"},
      {"CALL m.AddChannelLink(" + number + ", 1)\nCALL m.Create()\nCALL m.Destroy()", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // After an error a Create would still make the file if the script went on.
    const std::string script =
        "LOCAL DBMarshall m\nCALL m.Setup(\"" + out + "\", 0)\n" + c.call + (c.error ? "\nCALL m.Create()\n" : "\n");
    const char* error = RunMacro(script.c_str(), VORNCurrentSession());
    if (c.error) {
      // A std::string must not be built from a null pointer, so the test has to stop here if no
      // error came.
      ASSERT_NE(error, nullptr);
      EXPECT_NE(std::string(error).find(c.error), std::string::npos) << error;
    } else {
      EXPECT_EQ(error, nullptr) << error;
    }
    // The cases share one output path, so a file left by one would fail the following cases too.
    EXPECT_FALSE(DKCheck(out.c_str()));
  }
  tables->UnregisterScriptFile(a);
  GDBClose(a);
}

}  // namespace m_marshall_test
