// Damaged ZYQDSK files at open: every field the layout can check, changed
// in a copy of a valid file, refuses the file naming the field, opens it
// read-only with a warning, or (a history record) is read as it stands
// with a warning; and no refusal goes without its reason.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_georef.h"
#include "base/low/imperror.h"
#include "base/low/utilities.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"
#include "zyqdsk_reader.h"
#include "zyqdsk_testutil.h"

namespace zyqdsk_checks_test {

namespace {

constexpr int kWidth = 4, kHeight = 3, kChannels = 4;

// Overwrites bytes of a copy in memory.
std::string Patched(std::string bytes, size_t at, const std::string& with) {
  bytes.replace(at, with.size(), with);
  return bytes;
}

// A number right-justified in its field, as the writers put it.
std::string Right(const std::string& text, size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// Every channel's samples, read as reals; NaN where a read failed.
std::vector<float> Pixels(FILE* fp) {
  std::vector<float> all;
  for (int c = 1; c <= kChannels; ++c) {
    std::vector<float> samples(kWidth * kHeight, std::nanf(""));
    IDBRealChanIO(fp, 0, 0, 0, kWidth, kHeight, samples.data(), kWidth, kHeight, 1, &c);
    all.insert(all.end(), samples.begin(), samples.end());
  }
  return all;
}

// A small file of every use a damage can hit: two 8U channels, a 16S and
// a 32R one in BAND layout (the type counts decide where each lies), UTM
// georeferencing in segment 1, a binary segment, and history records on a
// channel and a segment. `projection` gives segment 1 its PROJECTION form.
std::string MakeFile(const TempDir& dir, const std::string& name, bool projection = false) {
  const std::string path = dir.file(name);
  FILE* fp = IDBCreate(path.c_str(), kWidth, kHeight, 2, 1, 0, 1, "BAND");
  EXPECT_NE(fp, nullptr) << imp_errstring;
  if (!fp) return path;
  if (projection) {
    ProjInfo_t tm;
    Geosys2ProjInfo(&tm, "TM E012", 500000, 4000000, 30, -30);
    EXPECT_EQ(IDBProjectionIO(fp, 1, 1, &tm), 38);
  } else {
    char geosys[17] = "UTM 11 D000";
    double x0 = 500000, x1 = 30, y0 = 4000000, y2 = -30, x2 = 0, y1 = 0;
    EXPECT_EQ(IDBGeorefIO2(fp, 1, geosys, &x0, &x1, &y0, &y2, &x2, &y1), 2);
  }
  EXPECT_EQ(IDBSegCreate(fp, "NOTES", "notes", 180, 4), 2);
  IDBSegWriteHis(fp, 2, "noted");
  IDBChanWriteHis(fp, 1, "made");
  for (int c = 1; c <= kChannels; ++c) {
    std::vector<float> samples;
    for (int i = 0; i < kWidth * kHeight; ++i) samples.push_back(static_cast<float>(c == 3 ? -10 * c - i : 10 * c + i));
    IDBRealChanIO(fp, 1, 0, 0, kWidth, kHeight, samples.data(), kWidth, kHeight, 1, &c);
  }
  IDBClose(fp);
  return path;
}

std::vector<std::string> gWarnings;

// Opens the file with its warnings caught.
FILE* OpenCaught(const std::string& path, const char* mode) {
  gWarnings.clear();
  InstallIMPWarningHandler([](const char* text) { gWarnings.push_back(text); });
  FILE* fp = IDBOpen(path.c_str(), mode);
  PopIMPWarningHandler();
  return fp;
}

enum Outcome {
  kRefused,   // error kIDBDamaged naming the field
  kReadOnly,  // opened read-only, with the warning naming the field
  kTolerated  // opened as asked, with the warning naming the field
};

struct Case {
  const char* what;
  const std::string* base;
  size_t at;
  std::string bytes;
  Outcome outcome;
  const char* text;  // in the error or the warning
};

// One case: the copy is refused through the driver and through the data
// access layer, or it opens with exactly one warning and reads every pixel
// as the valid file does.
void Expect(const TempDir& dir, const Case& c, int n, const std::vector<float>& pixels) {
  SCOPED_TRACE(c.what);
  const std::string path = dir.file("case" + std::to_string(n) + ".zyq");
  WriteFile(path, Patched(*c.base, c.at, c.bytes));
  FILE* fp = OpenCaught(path, "r+");
  if (c.outcome == kRefused) {
    EXPECT_EQ(fp, nullptr);
    if (fp) {
      IDBClose(fp);
      return;
    }
    const std::string text = imp_errstring ? imp_errstring : "";
    EXPECT_EQ(imp_errno, kIDBDamaged) << text;
    EXPECT_NE(text.find("is damaged:\n"), std::string::npos) << text;
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
    EXPECT_TRUE(gWarnings.empty()) << gWarnings[0];
    zyqtest::ExpectRefusedAsDamaged(path, "r", c.text);
    return;
  }
  ASSERT_NE(fp, nullptr) << imp_errstring;
  ASSERT_EQ(gWarnings.size(), 1u);
  EXPECT_NE(gWarnings[0].find("is damaged:\n"), std::string::npos) << gWarnings[0];
  EXPECT_NE(gWarnings[0].find(c.text), std::string::npos) << gWarnings[0];
  EXPECT_EQ(IDBGetInfo(fp)->access, c.outcome == kReadOnly ? 0 : 1);
  EXPECT_EQ(Pixels(fp), pixels);
  IDBClose(fp);
}

TEST(ZyqdskChecks, EveryDamagedFieldIsRefusedOrWarnedOfNamingIt) {
  TempDir dir;
  const std::string path = MakeFile(dir, "valid.zyq");
  const std::string band = zyqtest::Slurp(path);
  const std::string projection = zyqtest::Slurp(MakeFile(dir, "projection.zyq", true));
  // The same channels as files of their own, linked raw.
  std::string linked;
  {
    zyqtest::NoGeoref noGeoref;
    FILE* fp = IDBCreate(dir.file("linked.zyq").c_str(), kWidth, kHeight, 1, 0, 0, 1, "file");
    ASSERT_NE(fp, nullptr) << imp_errstring;
    // Nor does the driver write a step that it would refuse.
    IDBSetChanFile(fp, 2, dir.file("linked.002").c_str(), 4, 0, 0, 16, 0);
    EXPECT_EQ(imp_errno, 11);
    IDBClose(fp);
    linked = zyqtest::Slurp(dir.file("linked.zyq"));
  }
  // The valid file opens for update without a word.
  FILE* fp = OpenCaught(path, "r+");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  EXPECT_TRUE(gWarnings.empty()) << gWarnings[0];
  EXPECT_EQ(IDBGetInfo(fp)->access, 1);
  const std::vector<float> pixels = Pixels(fp);
  EXPECT_EQ(pixels[2 * kWidth * kHeight + 5], -35);
  IDBClose(fp);

  const zyqtest::File f(path);
  const auto image = [&](int channel, size_t at) { return f.Block(f.h.headerStart + 2 * (channel - 1)) + at; };
  const auto entry = [&](int segment, size_t at) { return f.Block(f.h.tableStart) + 32 * (segment - 1) + at; };
  const size_t georef = f.Block(f.entry(1).start + 2);
  const size_t notes = f.Block(f.entry(2).start);
  const zyqtest::File l(dir.file("linked.zyq"));
  const size_t linked2 = l.Block(l.h.headerStart + 2);
  const std::string dataBlocks = std::to_string(f.h.dataBlocks + 1);

  const Case cases[] = {
      // Block 1.
      {"layout of no kind", &band, 360, "BAXD    ", kRefused, "its layout (\"BAXD\") is none of"},
      {"negative channel count", &band, 376, "      -3", kRefused, "its channel count (-3)"},
      {"negative width", &band, 384, "      -5", kRefused, "its width (-5)"},
      {"negative height", &band, 392, "      -1", kRefused, "its height (-1)"},
      {"file size inside the data area", &band, 16, Right("3", 16), kRefused, "its file size (3 blocks) ends before"},
      {"data area larger than the channels", &band, 320, Right(dataBlocks, 16), kRefused, "its image data size"},
      {"table start beyond any block", &band, 440, std::string(16, '9'), kRefused, "its segment pointer table start"},
      {"pixel size in metres below 0", &band, 408, "    -1.000000000", kRefused, "its pixel size in x"},
      {"pixel size that is no number", &band, 424, "   thirty metres", kRefused, "its pixel size in y"},
      {"pixel size in feet", &band, 400, "FEET    ", kRefused, "its pixel size unit (\"FEET\")"},
      // The type counts against the channels' types.
      {"counts out of range", &band, 464, "  -1", kRefused, "its count of 8U channels (-1)"},
      {"counts more than the channels", &band, 464, "   2   1   0   2", kRefused, "its type counts"},
      {"counts that move a 16S channel", &band, 464, "   1   2   0   1", kRefused,
       "its channel 2 type (\"8U\") contradicts its type counts, which make the channel 16S"},
      {"blank counts, which make every channel 8U", &band, 464, std::string(16, ' '), kRefused,
       "its channel 3 type (\"16S\") contradicts"},
      {"a header with another type", &band, image(4, 160), "16S     ", kRefused, "its channel 4 type (\"16S\")"},
      {"a header with no type", &band, image(1, 160), "8X      ", kRefused, "its channel 1 type (\"8X\") is none of"},
      // The pixel and line steps of channels linked to files of their own.
      {"pixel step of 0 bytes", &linked, linked2 + 184, "       0", kRefused, "its channel 2 pixel step (\"0\")"},
      {"pixel step that is no number", &linked, linked2 + 184, "    four", kRefused, "its channel 2 pixel step"},
      {"line step below 0", &linked, linked2 + 192, "      -8", kRefused, "its channel 2 line step (\"-8\")"},
      {"offset below 0", &linked, linked2 + 168, Right("-1", 16), kRefused, "its channel 2 position"},
      // Segment pointer states.
      {"georeferencing segment of state X", &band, entry(1, 0), "X", kReadOnly, "its segment 1 state (\"X\")"},
      {"unused entry of state #", &band, entry(7, 0), "#", kReadOnly, "its segment 7 state (\"#\")"},
      {"entry of state a", &band, entry(2, 0), "a", kReadOnly, "its segment 2 state (\"a\")"},
      // The georeferencing segment.
      {"georeferencing of no form", &band, georef, "POLYNOMIXL", kReadOnly,
       "its georeferencing segment 1 form name (\"POLYNOMIXL\")"},
      {"input side not in pixels", &band, georef + 16, "PIXXL", kReadOnly, "segment 1 input unit (\"PIXXL\")"},
      {"system text not ASCII", &band, georef + 32, "UTM\xff", kReadOnly, "segment 1 coordinate system (\"UTM?"},
      {"four x coefficients", &band, georef + 48, "       4", kReadOnly, "segment 1 number of x coefficients"},
      {"three y coefficients blank", &band, georef + 56, "        ", kReadOnly, "segment 1 number of y coefficients"},
      {"x pixel size that is no number", &band, georef + 238, "thirty", kReadOnly, "segment 1 coefficient X1"},
      {"y pixel size blank", &band, georef + 1694, std::string(26, ' '), kReadOnly, "segment 1 coefficient Y2"},
      {"origin that is not finite", &band, georef + 212, Right("1.0D+999", 26), kReadOnly, "segment 1 coefficient X0"},
      {"georeferencing segment too short", &band, entry(1, 23), Right("5", 9), kReadOnly,
       "its georeferencing segment 1 has 5 blocks"},
      {"projection code no integer holds", &projection, georef + 1458, Right("1.0D+12", 26), kReadOnly,
       "segment 1 GCTP projection code"},
      {"projection parameter that is no number", &projection, georef + 80 + 26 * 4, "nan", kReadOnly,
       "segment 1 projection parameter 5"},
      {"projection map unit not ASCII", &projection, georef + 64, "\x01\x02", kReadOnly, "segment 1 map unit"},
      // History records: text a reader can take as it stands.
      {"channel record in Latin-1", &band, image(1, 384 + 20), "\xe9t\xe9", kTolerated,
       "the history record 1 of its channel 1 holds bytes that are not ASCII text"},
      {"channel record with a bell", &band, image(4, 384 + 7 * 80), "\a", kTolerated,
       "the history record 8 of its channel 4"},
      {"segment record in UTF-8", &band, notes + 384 + 2 * 80, "\xc3\xa9", kTolerated,
       "the history record 3 of its segment 2"},
  };
  int n = 0;
  for (const Case& c : cases) Expect(dir, c, n++, pixels);

  // A record read as it stands gives its bytes back, of a channel and of a
  // segment.
  const struct {
    size_t at;
    int layerType, index;
  } records[] = {{image(1, 384), 2, 1}, {notes + 384, 180, 2}};
  for (const auto& r : records) {
    const std::string latin = dir.file("latin" + std::to_string(r.index) + ".zyq");
    const std::string damaged = Patched(band, r.at + 8, "caf\xe9");
    WriteFile(latin, damaged);
    fp = OpenCaught(latin, "r");
    ASSERT_NE(fp, nullptr) << imp_errstring;
    EXPECT_EQ(gWarnings.size(), 1u);
    EXPECT_EQ(std::string(IDBReadHistory(fp, r.layerType, r.index, 1)), damaged.substr(r.at, 80));
    IDBClose(fp);
  }
  // The PROJECTION form of a valid file opens without a word as well.
  fp = OpenCaught(dir.file("projection.zyq"), "r+");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  EXPECT_TRUE(gWarnings.empty()) << gWarnings[0];
  IDBClose(fp);
}

// Whatever one field of block 1, an image header, a segment pointer or
// the georeferencing holds, the file is refused with the reason, opened
// with a warning that says what is damaged, or opened as it is.
TEST(ZyqdskChecks, EveryRefusalSaysWhy) {
  TempDir dir;
  const std::string path = MakeFile(dir, "valid.zyq");
  const std::string bytes = zyqtest::Slurp(path);
  const zyqtest::File f(path);
  struct Field {
    size_t at, width;
  };
  std::vector<Field> fields;
  // Block 1 after its magic, whose damage makes the file none of this
  // format's.
  for (size_t at : {8, 16, 32, 48, 112, 144, 208, 272, 288, 304, 320, 336, 408, 424, 440})
    fields.push_back({at, at == 48 || at == 144 || at == 208 ? 64u : at == 112 ? 32u : at == 8 ? 8u : 16u});
  for (size_t at : {352, 360, 368, 376, 384, 392, 400, 456}) fields.push_back({at, 8});
  for (size_t at : {464, 468, 472, 476}) fields.push_back({at, 4});
  const std::pair<size_t, size_t> image[] = {{0, 64},  {64, 64}, {128, 16}, {144, 16}, {160, 8}, {168, 16},
                                             {184, 8}, {192, 8}, {200, 1},  {201, 1},  {250, 8}, {258, 8},
                                             {266, 8}, {274, 8}, {282, 8},  {290, 94}, {384, 80}};
  for (int c = 1; c <= kChannels; ++c)
    for (const auto& i : image) fields.push_back({f.Block(f.h.headerStart + 2 * (c - 1)) + i.first, i.second});
  const std::pair<size_t, size_t> entry[] = {{0, 1}, {1, 3}, {4, 8}, {12, 11}, {23, 9}};
  for (int s : {1, 2, 3})
    for (const auto& e : entry) fields.push_back({f.Block(f.h.tableStart) + 32 * (s - 1) + e.first, e.second});
  const size_t georef = f.Block(f.entry(1).start + 2);
  for (size_t at : {0, 16, 32}) fields.push_back({georef + at, 16});
  for (size_t at : {48, 56}) fields.push_back({georef + at, 8});
  for (size_t at : {212, 238, 264, 1642, 1668, 1694}) fields.push_back({georef + at, 26});

  const std::string copy = dir.file("sweep.zyq");
  for (const Field& field : fields) {
    std::vector<std::string> values;
    for (char fill : {' ', 'X', '9', '\xff'}) values.emplace_back(field.width, fill);
    if (field.width > 1) values.push_back(Right("-1", field.width));
    for (const std::string& v : values) {
      SCOPED_TRACE(MkName("offset %zu: \"%s\"", field.at, v.c_str()));
      WriteFile(copy, Patched(bytes, field.at, v));
      FILE* fp = OpenCaught(copy, "r+");
      for (const std::string& w : gWarnings) EXPECT_NE(w.find(" is damaged:\n"), std::string::npos) << w;
      if (fp) {
        IDBClose(fp);
        continue;
      }
      const std::string text = imp_errstring ? imp_errstring : "";
      EXPECT_EQ(imp_errno, kIDBDamaged) << text;
      EXPECT_NE(text.find("The ZYQDSK file " + copy + " is damaged:\nit"), std::string::npos) << text;
      EXPECT_EQ(text.find("filename ="), std::string::npos) << text;
    }
  }
}

}  // namespace

}  // namespace zyqdsk_checks_test
