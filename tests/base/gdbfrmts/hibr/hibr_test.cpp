// HIBR and HIDISK files built byte by byte: the probe's name and header
// rules, bands decoded through the code book, wavelengths and the code book
// layer, both byte orders of HIDISK and where its channels lie.
#include "base/gdbfrmts/hibr/hibr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "testsupport.h"

namespace hibr_test {

namespace {

// Assembles HIBR and HIDISK images in memory, writes them to a scratch directory and checks what
// probes, opens and reads make of them. Be and Le encode integers in either byte order; Hibr and
// HidiskHeader build on them, and the fixture's Write turns the bytes into a file. Sample values
// follow simple formulas, so a number read back tells which vector, band or pixel it came from.
// Refusals are tested by changing or cutting images that are otherwise well formed.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// Gives the lowest bytes of v, most significant first, and drops anything above them: Be(1502, 2)
// is 05 DE in hexadecimal.
std::string Be(uint32_t v, int bytes) {
  std::string s;
  for (int i = bytes - 1; i >= 0; --i) s += static_cast<char>(v >> (8 * i));
  return s;
}
// The same bytes in reverse order: Le(1502, 2) is DE 05.
std::string Le(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
  return s;
}

// Code vector k holds 100 k + band for each band (from 1).
std::string Hibr(int bits, int bands, int pixels, int lines, const std::vector<uint8_t>& indexes) {
  // The fixed part is six 2-byte fields, 12 bytes together. Lines stand before pixels here,
  // although the parameters take pixels first.
  std::string s = Be(2, 2) + Be(static_cast<uint32_t>(bits), 2) + Be(static_cast<uint32_t>(lines), 2) +
                  Be(static_cast<uint32_t>(pixels), 2) + Be(static_cast<uint32_t>(bands), 2) + Be(9, 2);
  std::string unit = "W/m2/sr/um";
  // The unit occupies 64 bytes whatever its length, filled up with nulls; the wavelengths follow
  // directly.
  unit.resize(64, '\0');
  s += unit;
  for (int b = 1; b <= bands; ++b) {
    // Multiples of a quarter are exact in binary, so band 3 reads back as 0.750000. The bit
    // pattern is copied to an integer to be written most significant byte first.
    const float w = 0.25f * static_cast<float>(b);
    uint32_t bitsOf;
    std::memcpy(&bitsOf, &w, 4);
    s += Be(bitsOf, 4);
  }
  // The book has a vector for every index the bit count allows, 16 for 4 bits, with its bands side
  // by side.
  for (int k = 0; k < (1 << bits); ++k)
    for (int b = 1; b <= bands; ++b) s += Be(static_cast<uint32_t>(100 * k + b), 2);
  // Each index takes a full byte, even when the bit count is 4.
  for (uint8_t i : indexes) s += static_cast<char>(i);
  return s;
}

// Registers both formats and keeps the files of a test in its own directory.
class Hyperspectral : public ::testing::Test {
 protected:
  void SetUp() override {
    HIBRRegister();
    HIRegister();
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    WriteFile(path, bytes);
    return path;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(Hyperspectral, HibrBandsComeThroughTheCodeBookAndTheMapIsOneChannelMore) {
  const std::string bytes = Hibr(4, 3, 2, 2, {0, 15, 15, 1});
  const std::string path = Write("scene_vq.hibr", bytes);
  // No "VQ" or "vq" in the path: not this format, whatever the bytes.
  const std::string plain = Write("scene.hibr", bytes);
  GDBTestInfo probe{GDB_PROBE_FILE, plain.c_str(), const_cast<char*>(bytes.data()), 2, nullptr, 0};
  EXPECT_EQ(HIBRTestOpen(&probe), 0);
  // The same bytes under a path containing "vq" are accepted, so the name decided the first
  // refusal.
  probe.path = path.c_str();
  EXPECT_EQ(HIBRTestOpen(&probe), 1);
  const std::string version3 = "\x00\x03" + bytes.substr(2);
  probe.header = const_cast<char*>(version3.data());
  EXPECT_EQ(HIBRTestOpen(&probe), 0);

  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(fp2type(fp), HIBR_FORMAT);
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  // Three bands and the index map, which is the last channel.
  EXPECT_EQ(channels, 4);
  int32_t v[4] = {};
  const int two = 2, four = 4;
  HIBRIntChanIO(fp, 0, 1, 0, 1, 1, v, 1, 1, 1, &two);
  EXPECT_EQ(v[0], 1502);  // vector 15, band 2
  // Channel 4 returns the indexes themselves, not values from the code book.
  HIBRIntChanIO(fp, 0, 0, 0, 2, 2, v, 2, 2, 1, &four);
  EXPECT_EQ(std::vector<int32_t>(v, v + 4), (std::vector<int32_t>{0, 15, 15, 1}));
  HIBRIntChanIO(fp, 0, 0, 1, 2, 1, v, 2, 1, 1, &two);
  EXPECT_EQ(std::vector<int32_t>(v, v + 2), (std::vector<int32_t>{1502, 102}));

  StringList file = HIBRMetaDataIO(fp, 0, GDB_LAYERTYPE_FILE, 0, nullptr);
  EXPECT_STREQ(FetchAuxEntry(file, "THE UNIT FOR INTENSITIES"), "W/m2/sr/um");
  DestroyStringList(file);
  StringList band = HIBRMetaDataIO(fp, 0, GDB_LAYERTYPE_IMAGE, 3, nullptr);
  EXPECT_STREQ(FetchAuxEntry(band, "WAVE_LENGTH"), "0.750000");
  DestroyStringList(band);
  // The map is not a spectral band, so it has no wavelength entry.
  StringList map = HIBRMetaDataIO(fp, 0, GDB_LAYERTYPE_IMAGE, 4, nullptr);
  EXPECT_EQ(FetchAuxEntry(map, "WAVE_LENGTH"), nullptr);
  DestroyStringList(map);
  // Filling the text first shows whether the call writes to it. The map gets a name built from the
  // file name without its extension; band 1 leaves the text alone.
  char text[128] = "untouched";
  EXPECT_EQ(HIBRChanDescIO(fp, 0, 4, text), 1);
  EXPECT_STREQ(text, "scene_vq-map index");
  std::strcpy(text, "untouched");
  HIBRChanDescIO(fp, 0, 1, text);
  EXPECT_STREQ(text, "untouched");
  GDBClose(fp);
}

TEST_F(Hyperspectral, HibrCodeBookIsALayerOfOneRecordPerCodeVector) {
  std::vector<uint8_t> map(6);
  // The capital "VQ" in the extension is enough for the name rule.
  const std::string path = Write("cube.VQ", Hibr(8, 2, 3, 2, map));
  FILE* fp = HIBROpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(HIBRSegNext(fp, 116, 0), 1);
  EXPECT_EQ(HIBRSegNext(fp, 116, 1), -1);
  EXPECT_EQ(HIBRSegNext(fp, 171, 0), -1);
  GDBLayer_t* layer = HIBRGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  EXPECT_STREQ(layer->pszName, "cube-codebook");
  EXPECT_EQ(layer->nFields, 2);
  EXPECT_STREQ(layer->pasFieldDefn[1].pszName, "B2");
  // 8 bits give 256 vectors, hence 256 records with ids from 0 to 255. After 255 the iteration
  // ends with -1, and asking for 256 gives null.
  EXPECT_EQ(layer->nShapes, 256);
  EXPECT_EQ(HIBRGetNextShapeId(layer, 254), 255);
  EXPECT_EQ(HIBRGetNextShapeId(layer, 255), -1);
  EXPECT_EQ(HIBRGetShape(layer, 256), nullptr);
  GDBShape* shape = HIBRGetShape(layer, 200);
  ASSERT_NE(shape, nullptr);
  // The records carry attributes without geometry: one integer field per band, 100 * 200 + 1 and +
  // 2 for vector 200.
  EXPECT_EQ(shape->nVertices, 0);
  EXPECT_EQ(shape->pasRecord[0].i, 20001);
  EXPECT_EQ(shape->pasRecord[1].i, 20002);
  // The shape is freed while its layer and file are still open, because the call needs the layer.
  GDBShapeFree(layer, shape);
  EXPECT_EQ(HIBRGetLayer(fp, 2), nullptr);
  EXPECT_EQ(HIBRClose(fp), 0);

  // A file shorter than its header says, and code books past 16 bits.
  const std::string whole = Hibr(4, 3, 2, 2, {0, 15, 15, 1});
  // The whole file is 188 bytes: 12 + 64 + 12 for the header parts, 96 for the book and 4 for the
  // map. Steps of 5 cut inside each of these, the last at 185 bytes.
  for (size_t n = 0; n < whole.size(); n += 5) {
    const std::string cut = Write("cut.vq", whole.substr(0, n));
    EXPECT_EQ(HIBROpen(cut.c_str(), "r"), nullptr) << n;
  }
  std::string wide = whole;
  // Byte 3 is the low byte of the bit count, raised from 4 to 40.
  wide[3] = 40;
  EXPECT_EQ(HIBROpen(Write("wide.vq", wide).c_str(), "r"), nullptr);
  EXPECT_EQ(HIBROpen(dir_.file("none.vq").c_str(), "r"), nullptr);
  EXPECT_EQ(imp_errno, 176);
}

// A HIDISK header: integers in the order the byte-order field names.
std::string HidiskHeader(bool big, int fileType, int version, int lines, int channels, int pixels, int record,
                         int firstBlock, int type) {
  // Fields not set below stay blank, as in a header of text.
  std::string h(512, ' ');
  h.replace(12, 8, "02 JAN27");
  auto put = [&](int at, int32_t v) {
    // Binary fields are 4 bytes wide in the chosen order; negative values pass through as two's
    // complement.
    h.replace(static_cast<size_t>(at), 4, big ? Be(static_cast<uint32_t>(v), 4) : Le(static_cast<uint32_t>(v), 4));
  };
  put(180, fileType);
  put(184, version);
  // The order itself is stored as text, so it can be read before the order of the integers is
  // known.
  h.replace(188, 4, big ? "   1" : "   0");
  put(224, lines);
  put(228, channels);
  put(232, pixels);
  put(236, record);
  put(248, firstBlock);
  put(252, type);
  return h;
}

TEST_F(Hyperspectral, HidiskChannelsLieInTheirLineRecordsInEitherByteOrder) {
  for (bool big : {true, false}) {
    SCOPED_TRACE(big ? "most significant first" : "least significant first");
    // Record length 3 blocks, 2 channels of 200 16-bit pixels, data from
    // block 2: channel 2 of line 0 is bytes 912 to 1311.
    std::string file = HidiskHeader(big, 1, 111, 2, 2, 200, 3, 2, 16);
    // Two line records of 3 * 512 = 1536 bytes follow the header. Blocks count from 1, so block 2
    // starts at byte 512.
    file.resize(512 + 2 * 1536, '\0');
    for (int i = 0; i < 200; ++i) {
      const std::string v = big ? Be(static_cast<uint32_t>(1000 + i), 2) : Le(static_cast<uint32_t>(1000 + i), 2);
      file.replace(912 + 2 * static_cast<size_t>(i), 2, v);
      file.replace(512 + 1536 + 2 * static_cast<size_t>(i), 2, big ? Be(7, 2) : Le(7, 2));
    }
    const std::string path = Write("scene.hid", file);
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    EXPECT_EQ(fp2type(fp), HIDISK_FORMAT);
    EXPECT_EQ(GDBChanType(fp, 2), GDB_CHAN_16U);
    std::vector<int32_t> row(200);
    const int two = 2, one = 1;
    GDBIntChanIO(fp, 0, 0, 0, 200, 1, row.data(), 200, 1, 1, &two);
    EXPECT_EQ(row[0], 1000);
    EXPECT_EQ(row[199], 1199);
    GDBIntChanIO(fp, 0, 0, 1, 200, 1, row.data(), 200, 1, 1, &one);
    EXPECT_EQ(row[5], 7);
    GDBClose(fp);
  }
  // Each header spoils a single field, and the message has to name it, since the error number is
  // the same for the four.
  struct Refusal {
    std::string header;
    int number;
    const char* name;
  } refusals[] = {{HidiskHeader(true, 1, 110, 2, 2, 200, 3, 2, 16), 108, "Version"},
                  {HidiskHeader(false, 2, 120, 2, 2, 200, 3, 2, 16), 108, "FileType"},
                  {HidiskHeader(true, 1, 120, 2, 2, 200, 3, 2, -32), 108, "signed 4-byte integers"},
                  {HidiskHeader(true, 1, 120, 2, 2, 200, 3, 2, 12), 108, "DataType"}};
  for (const Refusal& r : refusals) {
    // 4000 bytes after the header exceed the 3072 of two records, so a short file cannot be the
    // cause of the refusal.
    const std::string path = Write("bad.hid", r.header + std::string(4000, '\0'));
    EXPECT_EQ(HIDISKOpen(path.c_str(), "r"), nullptr);
    EXPECT_EQ(imp_errno, r.number);
    EXPECT_NE(ErrText().find(r.name), std::string::npos) << ErrText();
  }
  const std::string good = Write("good.hid", HidiskHeader(true, 1, 120, 2, 2, 200, 3, 2, 8) + std::string(4000, '\0'));
  EXPECT_EQ(HIDISKOpen(good.c_str(), "r+"), nullptr);
  EXPECT_EQ(imp_errno, 11);
  // The capital "R" is accepted as a read mode.
  FILE* fp = HIDISKOpen(good.c_str(), "R");
  ASSERT_NE(fp, nullptr);
  HIDISKClose(fp);
  std::string noOrder = HidiskHeader(true, 1, 120, 2, 2, 200, 3, 2, 8);
  noOrder.replace(188, 4, "   2");
  // Cleared first, because the point is that an unknown byte order gives null without setting an
  // error number.
  imp_errno = 0;
  EXPECT_EQ(HIDISKOpen(Write("order.hid", noOrder + std::string(4000, '\0')).c_str(), "r"), nullptr);
  EXPECT_EQ(imp_errno, 0);
  std::string undated = HidiskHeader(true, 1, 120, 2, 2, 200, 3, 2, 8);
  // Byte 14 is the blank between day and month in the date field that starts at 12.
  undated[14] = 'x';
  GDBTestInfo probe{GDB_PROBE_FILE, "x", const_cast<char*>(undated.data()), 512, nullptr, 0};
  EXPECT_EQ(HIDISKTestOpen(&probe), 0);
  probe.header = const_cast<char*>(noOrder.data());
  // The probe accepts a header whose byte order the open refuses, so a positive probe does not
  // promise that the file opens.
  EXPECT_EQ(HIDISKTestOpen(&probe), 1);
}

}  // namespace

}  // namespace hibr_test
