// The E00 line reader: lines across chunk boundaries, the compressed form's codes, and offsets that bring the reader
// back to a line, in the buffered, mapped and compressed forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdbfrmts/e00/aii.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "testsupport.h"

namespace aiilines_test {

namespace {

// An open file with a reader state of its own.
struct Reader {
  Reader(const std::string& path, const char* mode, int compressed, int64_t chunk = 0) {
    file.handle = DKOpen(path.c_str(), GDB_FORMAT_PLAIN_FILE, mode);
    file.reader.compressed = compressed;
    file.reader.chunkSize = chunk;
    if (file.handle && !compressed) file.reader.mapped = DKMMapInfo(file.handle, nullptr) ? 1 : 0;
  }
  ~Reader() {
    if (file.handle) DKClose(file.handle);
  }
  std::vector<std::string> All() {
    std::vector<std::string> lines;
    for (;;) {
      std::string line = AIIReadLine(&file);
      if (AIIAtEnd(&file) && line.empty()) break;
      lines.push_back(line);
    }
    return lines;
  }
  AIIFileInfo file{nullptr, nullptr};
};

std::string Uncompressed() {
  std::string text = "EXP  0 /tmp/X.E00\nARC  2\n";
  for (int i = 0; i < 12; ++i) text += "line number " + std::to_string(i) + " of a section with some length\r\n";
  return text + "EOS";
}

TEST(AIILineReader, LinesAcrossTinyChunksComeBackWholeAndSeeksReturnToThem) {
  TempDir dir;
  WriteFile(dir.file("a.e00"), Uncompressed());
  for (const char* mode : {"r", "rm"}) {
    SCOPED_TRACE(mode);
    Reader r(dir.file("a.e00"), mode, 0, 16);
    ASSERT_TRUE(r.file.handle);
    const std::vector<std::string> lines = r.All();
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[0], "EXP  0 /tmp/X.E00");
    EXPECT_EQ(lines[1], "ARC  2");
    EXPECT_EQ(lines[7], "line number 5 of a section with some length");
    EXPECT_EQ(lines[14], "EOS");
    if (std::string(mode) == "r") EXPECT_GT(r.file.reader.chunksRead, 10) << "the chunk size set before the fill holds";

    AIIRewind(&r.file);
    EXPECT_STREQ(AIIReadLine(&r.file), "ARC  2");
    const int64_t header = AIITell(&r.file);
    EXPECT_EQ(header, 18);
    for (int i = 0; i < 9; ++i) AIIReadLine(&r.file);
    AIISeek(&r.file, header);
    EXPECT_STREQ(AIIReadLine(&r.file), "line number 0 of a section with some length");
    const int64_t fourth = [&] {
      for (int i = 0; i < 3; ++i) AIIReadLine(&r.file);
      return AIITell(&r.file);
    }();
    EXPECT_STREQ(AIIReadLine(&r.file), "line number 4 of a section with some length");
    AIIRewind(&r.file);
    AIISeek(&r.file, fourth);
    EXPECT_STREQ(AIIReadLine(&r.file), "line number 4 of a section with some length");
  }
}

TEST(AIILineReader, CompressedCodesDecodeToTheirLogicalLines) {
  struct Case {
    const char* physical;
    const char* logical;
  } cases[] = {
      // Number code "1": point after one digit, exponent plus; the digit
      // pairs 12, 34 and 05.
      {"~1-C&~}", "1.234E+05"},
      {"a~  b~}", "ab"},     // a run count of 32 inserts nothing
      {"a~ #b~}", "a   b"},  // 35 - 32 blanks
      {"a~ !b~}", "a b"},
      {"x~~y~-z~}", "x~y-z"},  // "~" and "-" stand for themselves
      {"x~az~}", "x~az"},      // an unknown code is a "~" and an ordinary character
      {"~!-C x~}", "1234 x"},  // no point; ended at a blank
      {"~N-C~}", "123"},       // odd: the last digit goes
      {"~@-C&~}", "1.234E-05"},
      {"~$-C&~ #A~}", "123.405   A"},  // point after three digits; a run of blanks after the number
      {"~1-C&~A~}", "1.234E+05A"},     // after "~" only the end and blanks are codes
      {"~!}%~}", "96"},                // "}" carries the next character plus 92
  };
  TempDir dir;
  std::string text = "EXP  1 /tmp/X.E00~}";
  for (const Case& c : cases) text += c.physical;
  // Physical line breaks fall anywhere, inside codes and numbers too.
  std::string broken;
  for (size_t i = 0; i < text.size(); ++i) {
    broken += text[i];
    if (i % 7 == 6) broken += "\r\n";
  }
  WriteFile(dir.file("c.e00"), broken);
  Reader r(dir.file("c.e00"), "r", 1);
  ASSERT_TRUE(r.file.handle);
  std::vector<std::string> lines;
  IMPFatalScope trappable;
  ASSERT_TRUE(IMPTrapHere([&] { lines = r.All(); })) << (imp_errstring ? imp_errstring : "");
  ASSERT_EQ(lines.size(), std::size(cases) + 1);
  EXPECT_EQ(lines[0], "EXP  1 /tmp/X.E00");
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(lines[i + 1], cases[i].logical) << cases[i].physical;

  // The offset of a compressed line is the reading point after it.
  AIIRewind(&r.file);
  AIIReadLine(&r.file);
  const int64_t second = AIITell(&r.file);
  AIIReadLine(&r.file);
  AIIReadLine(&r.file);
  AIISeek(&r.file, second);
  EXPECT_STREQ(AIIReadLine(&r.file), "ab");
}

TEST(AIILineReader, ACompressedLinePastTwoHundredCharactersIsAReadingError) {
  TempDir dir;
  WriteFile(dir.file("long.e00"), "EXP  1 x~}" + std::string(250, 'a') + "~}");
  Reader r(dir.file("long.e00"), "r", 1);
  IMPFatalScope trappable;
  AIIReadLine(&r.file);
  EXPECT_FALSE(IMPTrapHere([&] { AIIReadLine(&r.file); }));
  EXPECT_EQ(imp_errno, 11);
  EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find("as a compressed E00 file"), std::string::npos);
}

TEST(AIILineReader, BlankTexts) {
  EXPECT_EQ(AIIIsBlank(""), 1);
  EXPECT_EQ(AIIIsBlank(" \t "), 1);
  EXPECT_EQ(AIIIsBlank(nullptr), 1);
  EXPECT_EQ(AIIIsBlank("  x"), 0);
}

}  // namespace

}  // namespace aiilines_test
