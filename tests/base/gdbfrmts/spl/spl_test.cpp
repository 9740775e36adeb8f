// Spectral libraries written here record by record in big-endian order: the catalogue and its wavelength
// records, long spectra over continuation records, texts over text records, refused files, and libraries the
// driver writes read back both through the driver and as bytes.
#include "base/gdbfrmts/spl/spl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "driverfixture.h"
#include "testsupport.h"

namespace spl_test {
namespace {

// The file is counted in records of this many bytes: record n starts at n * 1536, and record 0 is
// the header.
constexpr size_t kRec = 1536;

// A library under construction: whole records of big-endian words.
struct Library {
  // The all-zero header is there from the start, so the first Add gives record 1.
  std::string bytes = std::string(kRec, '\0');
  // Appends a zeroed record and returns its number. Fields a test does not set therefore read as
  // 0.
  size_t Add() {
    bytes.append(kRec, '\0');
    return bytes.size() / kRec - 1;
  }
  // Stores the most significant byte first whatever the machine's own order: 300 becomes the bytes
  // 0, 0, 1, 44.
  void Word(size_t record, size_t offset, uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes[record * kRec + offset + k] = static_cast<char>(v >> (24 - 8 * k));
  }
  // The bits of the float are copied unchanged into a word, so that they get the same byte order
  // as integers.
  void Real(size_t record, size_t offset, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Word(record, offset, v);
  }
  // Replaces exactly as many bytes as the text has, so nothing after it shifts. No ending zero is
  // written; the zeroed record supplies it.
  void Text(size_t record, size_t offset, const std::string& s) { bytes.replace(record * kRec + offset, s.size(), s); }
  // A data record and its continuations: the title, channel values and the wavelength and text records named.
  size_t Spectrum(const std::string& title, const std::vector<float>& values, uint32_t wavelengths, uint32_t text = 0) {
    // A data record holds 256 channels from byte 512 on, (1536 - 512) / 4, and a continuation
    // holds 383 after its first word, (1536 - 4) / 4. 500 channels thus take one continuation for
    // the last 244, and 700 take two.
    const size_t r = Add();
    Text(r, 4, title);
    Word(r, 80, static_cast<uint32_t>(values.size()));
    // A record that gives its own number here is a wavelength record; a spectrum gives the number
    // of the record holding its wavelengths.
    Word(r, 100, wavelengths);
    Word(r, 108, static_cast<uint32_t>(r));
    // 0 means that the spectrum has no text.
    Word(r, 112, text);
    for (size_t k = 0; k < values.size() && k < 256; ++k) Real(r, 512 + 4 * k, values[k]);
    for (size_t done = 256; done < values.size(); done += 383) {
      const size_t c = Add();
      // The first word tells the kinds of record apart: it stays 0 in a data record and is 1 in a
      // continuation of channels.
      Word(c, 0, 1);
      for (size_t k = 0; k < 383 && done + k < values.size(); ++k) Real(c, 4 + 4 * k, values[done + k]);
    }
    return r;
  }
};

// Reads big-endian on its own, so bytes the driver wrote are checked without the driver. All four
// bytes must lie inside the string.
uint32_t WordAt(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v = v << 8 | static_cast<uint8_t>(bytes[at + k]);
  return v;
}
float RealAt(const std::string& bytes, size_t at) {
  const uint32_t v = WordAt(bytes, at);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

class SPLDriver : public DriverFileTest<SPCBRegister> {};

// The name must be complete, including the value in brackets that the measurement fields carry, as
// in "AngleOfIncident(0)". A missing one is reported and field 0 is used instead of index -1.
const GDBField& Value(GDBLayer_t* layer, int id, const char* field) {
  const int index = GDBGetFieldIndex(layer, field);
  EXPECT_GE(index, 0) << field;
  return GDBGetShapeRef(layer, id)->pasRecord[index < 0 ? 0 : index];
}

TEST_F(SPLDriver, AWavelengthRecordAloneGivesNoSpectraAndNamesItsFieldsInNanometres) {
  Library lib;
  // Being record 1 and naming record 1, this is a wavelength record and not a spectrum, so the
  // layer below has fields but no shapes.
  const size_t r = lib.Spectrum("Wavelengths", {0.4f, 2.5f}, 1);
  lib.Word(r, 72, 77);      // RightAscension(sec)
  lib.Text(r, 44, "usgs");  // UserName
  FILE* fp = GDBOpen(Write("one.spl", lib.bytes).c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_EQ(fp2type(fp), SPL_FORMAT);
  EXPECT_EQ(GDBSegNext(fp, GDB_SEG_VECTOR, 0), 1);
  EXPECT_EQ(GDBSegNext(fp, GDB_SEG_VECTOR, 1), -1);
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  EXPECT_STREQ(layer->pszName, "Spectral Library: one");
  EXPECT_EQ(GDBGetNumShapes(layer), 0);
  EXPECT_EQ(GDBGetNext(layer, -1), -1);
  // Target, two wavelengths, the 25 measurements and the text.
  ASSERT_EQ(layer->nFields, 29);
  EXPECT_STREQ(layer->pasFieldDefn[0].pszName, "Target");
  EXPECT_STREQ(layer->pasFieldDefn[0].pszDescription, "Wavelengths");
  // The record holds micrometres and the name gives nanometres with three decimals, the point
  // turned into an underscore: 0.4 becomes m400_000.
  EXPECT_STREQ(layer->pasFieldDefn[1].pszName, "m400_000");
  EXPECT_STREQ(layer->pasFieldDefn[2].pszName, "m2500_000");
  EXPECT_EQ(layer->pasFieldDefn[1].nType, GDB_FIELD_FLOAT);
  // With one wavelength record the measurement names carry its values.
  EXPECT_STREQ(layer->pasFieldDefn[3].pszName, "UserName(usgs)");
  EXPECT_GE(GDBGetFieldIndex(layer, "RightAscension(sec)(77)"), 0);
  EXPECT_GE(GDBGetFieldIndex(layer, "NumberOfChannels(2)"), 0);
  EXPECT_STREQ(layer->pasFieldDefn[28].pszName, "Text");
  GDBClose(fp);
}

TEST_F(SPLDriver, SpectraReadTheirChannelsByWavelengthOverContinuationsAndTheirTexts) {
  Library lib;
  std::vector<float> wavelengths(500), first(500), second;
  // Each value tells its channel: channel k lies at 350 + 5k nanometres and holds 0.001k. Channel
  // 256 is m1630_000 with 0.256, so a slip of one at the record border would show.
  for (int k = 0; k < 500; ++k) wavelengths[k] = 0.35f + 0.005f * k, first[k] = 0.001f * k;
  const size_t w = lib.Spectrum("Wavelengths in micrometres", wavelengths, 1);
  // The spectra below name their wavelength record as a plain 1, which holds only if this one
  // comes first.
  ASSERT_EQ(w, 1u);
  ASSERT_EQ(lib.bytes.size(), 3 * kRec) << "500 channels take one continuation record";
  const std::string text(2000, 'x');
  // The leading blanks are meant to disappear: Target is expected to read "Alunite".
  const size_t a = lib.Spectrum("  Alunite", first, 1, 0);
  lib.Word(a, 476, static_cast<uint32_t>(-30));  // AngleOfIncident
  lib.Real(a, 508, 293.5f);                      // Temperature(Kelvin)
  lib.Word(a, 52, 0);                            // ProcessingDataTime: empty
  lib.Word(a, 56, 1234);                         // StartDataTime
  // The text over two records: 1476 characters, then 524.
  const size_t t = lib.Add();
  lib.Word(t, 0, 1);
  // The whole length stands in the first text record only. Its characters start at byte 60, which
  // leaves room for 1536 - 60 = 1476.
  lib.Word(t, 56, 2000);
  lib.Text(t, 60, text.substr(0, 1476));
  const size_t t2 = lib.Add();
  // 3 marks the continuation of a text, whose characters start right after this word.
  lib.Word(t2, 0, 3);
  lib.Text(t2, 4, text.substr(1476));
  // The text records come after the spectrum, so their number can only be filled in now.
  lib.Word(a, 112, static_cast<uint32_t>(t));
  // A second spectrum of fewer channels: the rest stay no-data.
  for (int k = 0; k < 3; ++k) second.push_back(10.0f + k);
  lib.Spectrum("Kaolinite", second, 1);
  FILE* fp = GDBOpen(Write("lib.SPL", lib.bytes).c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  // Only spectra count as shapes; the wavelength record, the continuation records and the text
  // records do not.
  ASSERT_EQ(GDBGetNumShapes(layer), 2);
  EXPECT_EQ(GDBGetNext(layer, -1), 1);
  EXPECT_EQ(GDBGetNext(layer, 1), 2);
  EXPECT_EQ(GDBGetNext(layer, 2), -1);
  EXPECT_STREQ(Value(layer, 1, "Target").s, "Alunite");
  EXPECT_FLOAT_EQ(Value(layer, 1, "m350_000").f, 0.0f);
  EXPECT_FLOAT_EQ(Value(layer, 1, "m1625_000").f, 0.255f);  // channel 255, the last of the data record
  EXPECT_FLOAT_EQ(Value(layer, 1, "m1630_000").f, 0.256f);  // the first of the continuation
  EXPECT_FLOAT_EQ(Value(layer, 1, "m2845_000").f, 0.499f);
  // The bracketed 0 in the name is the value in the wavelength record, while the -30 is the
  // spectrum's own.
  EXPECT_EQ(Value(layer, 1, "AngleOfIncident(0)").i, -30);
  EXPECT_FLOAT_EQ(Value(layer, 1, "Temperature(Kelvin)(0.000000)").f, 293.5f);
  EXPECT_STREQ(Value(layer, 1, "ProcessingDataTime(0)").s, "");
  EXPECT_STREQ(Value(layer, 1, "StartDataTime(0)").s, "1234");
  EXPECT_EQ(Value(layer, 1, "Text").s, text);
  EXPECT_STREQ(Value(layer, 2, "Target").s, "Kaolinite");
  EXPECT_FLOAT_EQ(Value(layer, 2, "m360_000").f, 12.0f);
  // The second spectrum ends at channel 2, 360 nanometres, so channel 3 holds the no-data value.
  EXPECT_FLOAT_EQ(Value(layer, 2, "m365_000").f, -1.23e34f);
  EXPECT_STREQ(Value(layer, 2, "Text").s, "");
  GDBClose(fp);
}

TEST_F(SPLDriver, FilesThatAreNotLibrariesOrLackWavelengthsAreRefused) {
  Library good;
  good.Spectrum("Wavelengths", {0.5f}, 1);
  Library header = good;
  // One byte that is not zero in record 0 is enough to have the file refused.
  header.bytes[10] = 1;
  struct Case {
    const char* what;
    const char* name;
    std::string bytes;
    int probed;
  } const cases[] = {
      {"a library", "a.spl", good.bytes, 1},
      {"another extension", "a.dat", good.bytes, 0},
      {"a header record that is not zero", "b.spl", header.bytes, 0},
      {"a part of a record", "c.spl", good.bytes + "x", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GDBTestOpen(Write(c.name, c.bytes).c_str()) == SPL_FORMAT, c.probed == 1);
  }
  // Spectra naming no wavelength record that exists.
  Library none;
  // The file has only records 0 and 1, so record 9 cannot be found and the open fails.
  none.Spectrum("Loose", {1.0f}, 9);
  FILE* fp = GDBOpen(Write("none.spl", none.bytes).c_str(), "r");
  EXPECT_EQ(fp, nullptr);
  EXPECT_EQ(IMPErrno(), 176);
  EXPECT_NE(std::string(IMPErrString()).find("Failed to find wavelength record"), std::string::npos);
}

TEST_F(SPLDriver, HostileCountsAndCutFilesReadNoFurtherThanTheFile) {
  // A channel count far beyond the largest, and a file cut inside the continuation records.
  Library lib;
  std::vector<float> values(700, 0.7f);
  lib.Spectrum("Wavelengths", values, 1);
  lib.Word(1, 80, 0x7FFFFFFF);
  // Keeps the header, the data record and the first 100 bytes of the continuation. Those bytes
  // include channel 256, yet it is expected as 0 below: a record cut short is not used.
  const std::string cut = lib.bytes.substr(0, 2 * kRec + 100);
  const std::string path = Write("cut.bin", cut);
  FILE* in = DKOpen(path.c_str(), GDB_FORMAT_PLAIN_FILE, "rbu");
  ASSERT_NE(in, nullptr);
  // The buffer needs the full maximum, since the count is cut down to that and not to what the
  // file holds. Filling it with -1 shows that channels missing from the file are set to 0 and not
  // just left alone.
  std::vector<float> out(SPL_MAX_CHANNELS, -1.0f);
  int channels = 0, wavelength = 0, resolution = 0;
  float normalization = 0;
  EXPECT_EQ(SpecRead(in, 1, out.data(), &channels, &wavelength, &resolution, &normalization, 1), 1);
  EXPECT_EQ(channels, SPL_MAX_CHANNELS);
  EXPECT_FLOAT_EQ(out[255], 0.7f);
  EXPECT_FLOAT_EQ(out[256], 0.0f);  // the continuation is not in the file
  EXPECT_EQ(wavelength, 1);
  // Record 5 lies past the end, which gives 0. Outputs that are not wanted may be null.
  EXPECT_EQ(SpecRead(in, 5, out.data(), &channels, nullptr, nullptr, nullptr, 1), 0);
  DKClose(in);
}

TEST_F(SPLDriver, AWrittenLibraryHoldsItsWavelengthRecordSpectraAndTextsAndReadsBack) {
  const std::string path = dir_.file("written.spl");
  FILE* fp = GDBCreate(SPL_FORMAT, path.c_str(), 512, 512, 0, 1, "");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  GDBLayer_t* layer = GDBCreateLayer(fp, "", "", "");
  ASSERT_NE(layer, nullptr) << IMPErrString();
  const int target = GDBAddField(layer, "Target", GDB_FIELD_STRING, nullptr, nullptr);
  std::vector<int> bands;
  // The wavelengths reach the driver only through these names, m400_000 to m1895_000. 300 channels
  // are more than the 256 of a data record, so a continuation is needed.
  for (int k = 0; k < 300; ++k)
    bands.push_back(
        GDBAddField(layer, ("m" + std::to_string(400 + 5 * k) + "_000").c_str(), GDB_FIELD_DOUBLE, nullptr, nullptr));
  const int angle = GDBAddField(layer, "AngleOfEmission", GDB_FIELD_INTEGER, nullptr, nullptr);
  const int text = GDBAddField(layer, "Text", GDB_FIELD_STRING, nullptr, nullptr);
  ASSERT_GE(text, 0);
  const std::string note(2000, 'n');
  for (int s = 0; s < 2; ++s) {
    const int id = GDBCreateShape(layer, -1);
    ASSERT_EQ(id, s + 1);
    // The change is made on a copy and handed back with GDBSetShape; the copy stays with the test,
    // which frees it afterwards. Its strings are heap memory, so the old one is freed before
    // strdup replaces it.
    GDBShape* shape = GDBShapeCopy(layer, GDBGetShapeRef(layer, id));
    std::free(shape->pasRecord[target].s);
    shape->pasRecord[target].s = strdup(s ? "Kaolinite" : "Alunite");
    for (int k = 0; k < 300; ++k) shape->pasRecord[bands[k]].d = s + 0.001 * k;
    shape->pasRecord[angle].i = 45 + s;
    std::free(shape->pasRecord[text].s);
    shape->pasRecord[text].s = strdup(s ? "" : note.c_str());
    GDBSetShape(layer, id, shape);
    GDBShapeFree(layer, shape);
  }
  // The bytes are looked at only after the close, when the library is complete on disk.
  GDBClose(fp);

  // As bytes: a zero header, the wavelength record in micrometres with its continuation, then the spectra.
  const std::string bytes = ReadFile(path);
  ASSERT_EQ(bytes.size() % kRec, 0u);
  EXPECT_EQ(bytes.substr(0, kRec), std::string(kRec, '\0'));
  EXPECT_EQ(WordAt(bytes, kRec + 80), 300u);
  EXPECT_FLOAT_EQ(RealAt(bytes, kRec + 512), 0.4f);
  EXPECT_EQ(bytes.substr(kRec + 4, 26), "Wavelengths in micrometres");
  EXPECT_EQ(WordAt(bytes, 2 * kRec), 1u);  // a continuation record
  // Channel 299 is number 299 - 256 = 43 in the continuation, after the record's first word.
  EXPECT_FLOAT_EQ(RealAt(bytes, 2 * kRec + 4 + 4 * 43), 0.4f + 0.005f * 299);
  // Records 0 to 2 are the header, the wavelengths and their continuation, so the first spectrum
  // is record 3. It names record 1 for its wavelengths and itself at byte 108.
  EXPECT_EQ(WordAt(bytes, 3 * kRec + 100), 1u);
  EXPECT_EQ(WordAt(bytes, 3 * kRec + 108), 3u);
  // The driver fills the 40 characters of a title with blanks, unlike the zeros left by the
  // library built above.
  EXPECT_EQ(bytes.substr(3 * kRec + 4, 40), "Alunite" + std::string(33, ' '));
  const uint32_t textRecord = WordAt(bytes, 3 * kRec + 112);
  // A text number of 3 or less would point back at the records already checked, and 0 would mean
  // no text.
  ASSERT_GT(textRecord, 3u);
  EXPECT_EQ(WordAt(bytes, textRecord * kRec), 1u);
  EXPECT_EQ(WordAt(bytes, textRecord * kRec + 56), 2000u);
  // 2000 characters exceed the 1476 of the first text record, so the other 524 go to the next one.
  EXPECT_EQ(WordAt(bytes, (textRecord + 1) * kRec), 3u);

  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  layer = GDBGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(GDBGetNumShapes(layer), 2);
  EXPECT_STREQ(Value(layer, 1, "Target").s, "Alunite");
  EXPECT_STREQ(Value(layer, 2, "Target").s, "Kaolinite");
  EXPECT_NEAR(Value(layer, 1, "m400_000").f, 0.0, 1e-6);
  // The last channel, 400 + 5 * 299 = 1895, holds 1 + 0.299 in the second spectrum. It was set as
  // a double but comes back as a float, hence the tolerance.
  EXPECT_NEAR(Value(layer, 2, "m1895_000").f, 1.299, 1e-5);
  EXPECT_EQ(Value(layer, 1, "AngleOfEmission(0)").i, 45);
  EXPECT_EQ(Value(layer, 2, "AngleOfEmission(0)").i, 46);
  EXPECT_EQ(Value(layer, 1, "Text").s, note);
  EXPECT_STREQ(Value(layer, 2, "Text").s, "");
  GDBClose(fp);
  // An existing file is not created over.
  EXPECT_EQ(GDBCreate(SPL_FORMAT, path.c_str(), 512, 512, 0, 1, ""), nullptr);
}

}  // namespace
}  // namespace spl_test
