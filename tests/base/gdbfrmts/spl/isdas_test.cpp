// ISDAS spectra files written here as text: the layout description made beside them, the column kinds from the
// first rows, and the table of spectra with its wavelength, quality and header-key fields.
#include "base/gdbfrmts/spl/isdas.h"

#include <gtest/gtest.h>

#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/gav/gav.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "driverfixture.h"
#include "testsupport.h"

namespace isdas_test {
namespace {

// Opening a spectra file makes a .gav description and reads through it, so the GAV driver is
// registered along with the spectral one.
void RegisterBoth() {
  GAVRegister();
  SPCRegister();
}
class ISDASDriver : public DriverFileTest<RegisterBoth> {};

// Number_of_header_lines counts its own line and the Values line: the first block has 5 header
// lines and 3 rows, so the second starts at row 8. The negative wavelength and the two qualities
// of 400.25 are there for the field checks below.
const char kTwoSpectra[] =
    "Number_of_header_lines == 5\n"
    "SpectraName == Alunite\n"
    "Instrument == ASD\n"
    "Columns == Wavelength Mean BandQuality\n"
    "Values\n"
    "400.5 0.25 Plot\n"
    "-400.75 9.0 Bad\n"
    "400.25 0.5 Bad\n"
    "Number_of_header_lines == 4\n"
    "SpectraName == Kaolinite\n"
    "Columns == Wavelength Mean BandQuality\n"
    "Values\n"
    "400.25 0.125 Plot\n"
    "401.0 0.75 Plot\n";

// A missing field is reported with EXPECT, because ASSERT cannot be used in a function that
// returns a value. Field 0 then stands in, so that the index never becomes -1.
const GDBField& Value(GDBLayer_t* layer, int id, const char* field) {
  const int index = GDBGetFieldIndex(layer, field);
  EXPECT_GE(index, 0) << field;
  return GDBGetShapeRef(layer, id)->pasRecord[index < 0 ? 0 : index];
}

TEST_F(ISDASDriver, BlocksBecomeSpectraWithAFieldPerWavelengthQualityAndHeaderKey) {
  const std::string path = Write("minerals.txt", kTwoSpectra);
  EXPECT_EQ(GDBTestOpen(path.c_str()), ISDAS_FORMAT);
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  // The description is a by-product of the open and can already be read while the handle is in
  // use.
  const std::string description = ReadFile(dir_.file("minerals.gav"));
  // METADATA is one less than the header count, 4 for 5 lines and 3 for 4, and the second OFFSET
  // of 8 is the 5 header lines plus 3 rows of the first block.
  for (const char* line :
       {"GAV\nNAME: Alunite\nCATEGORY: VARIABLE\nOFFSET(ROWS): 0\nMETADATA(ROWS): 4\n", "NAME: Kaolinite\n",
        "OFFSET(ROWS): 8\nMETADATA(ROWS): 3\n",
        "ROWS: 3\nDATA: TYPE(DOUBLE) ATTRIBUTE(Wavelength) POSITION(1) PRECISION(2)\n",
        "DATA: TYPE(DOUBLE) ATTRIBUTE(Mean) POSITION(2) PRECISION(3)\nDATA: TYPE(STRING) ATTRIBUTE(BandQuality) "
        "POSITION(3)\n\n"})
    EXPECT_NE(description.find(line), std::string::npos) << line << "\nin\n" << description;
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(GDBGetNumShapes(layer), 2);
  // The wavelengths in numeric order, a quality field only where one is not "Plot".
  ASSERT_GE(layer->nFields, 5);
  // The decimal point becomes an underscore and a trailing zero goes: 400.5 gives m400_5, 401.0
  // gives m401. The row at -400.75 still counts in ROWS: 3 but gets no field between m400_5 and
  // m401.
  EXPECT_STREQ(layer->pasFieldDefn[0].pszName, "Target");
  EXPECT_STREQ(layer->pasFieldDefn[1].pszName, "m400_25");
  EXPECT_STREQ(layer->pasFieldDefn[2].pszName, "q400_25");
  EXPECT_STREQ(layer->pasFieldDefn[3].pszName, "m400_5");
  EXPECT_STREQ(layer->pasFieldDefn[4].pszName, "m401");
  EXPECT_STREQ(Value(layer, 1, "Target").s, "Alunite");
  EXPECT_DOUBLE_EQ(Value(layer, 1, "m400_5").d, 0.25);
  EXPECT_DOUBLE_EQ(Value(layer, 1, "m400_25").d, 0.5);
  EXPECT_STREQ(Value(layer, 1, "q400_25").s, "Bad");
  EXPECT_DOUBLE_EQ(Value(layer, 1, "m401").d, -2.0);  // Alunite has no 401
  EXPECT_STREQ(Value(layer, 2, "Target").s, "Kaolinite");
  EXPECT_DOUBLE_EQ(Value(layer, 2, "m400_25").d, 0.125);
  // The quality field exists because Alunite is "Bad" at 400.25; once it exists, a "Plot" is
  // stored in it too.
  EXPECT_STREQ(Value(layer, 2, "q400_25").s, "Plot");
  // -2.0 marks a wavelength the spectrum does not have; Kaolinite has no row for 400.5.
  EXPECT_DOUBLE_EQ(Value(layer, 2, "m400_5").d, -2.0);
  // A header key only one spectrum has.
  EXPECT_STREQ(Value(layer, 1, "Instrument").s, "ASD");
  // A text field has no such marker: a missing header key reads as an empty string.
  EXPECT_STREQ(Value(layer, 2, "Instrument").s, "");
  // The spectrum's name is already in Target, so its key does not become a field again.
  EXPECT_EQ(GDBGetFieldIndex(layer, "SpectraName"), -1);
  GDBClose(fp);
}

TEST_F(ISDASDriver, ColumnKindsComeFromTheFirstTenRowsAndTheDescriptionIsKept) {
  std::string text = "Number_of_header_lines == 4\nSpectraName == Mixed\nColumns == Wavelength Mean Code\nValues\n";
  // Two rows are odd on purpose. The "1" at k = 1 makes Mean INTEGER although its other rows hold
  // 0.5, and the "x" at k = 11 is in the twelfth row, past the ten examined, so Code stays
  // INTEGER.
  for (int k = 0; k < 12; ++k)
    text += std::to_string(500 + k) + ".5 " + (k == 1 ? "1" : "0.5") + " " + (k == 11 ? "x" : "7") + "\n";
  const std::string path = Write("mixed.txt", text);
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  GDBClose(fp);
  const std::string description = ReadFile(dir_.file("mixed.gav"));
  for (const char* line : {"ROWS: 12\n", "ATTRIBUTE(Wavelength) POSITION(1) PRECISION(2)",
                           "TYPE(INTEGER) ATTRIBUTE(Mean)", "TYPE(INTEGER) ATTRIBUTE(Code)"})
    EXPECT_NE(description.find(line), std::string::npos) << line << "\nin\n" << description;
  // A later open reads through the description as it stands.
  Write("mixed.txt", text + "600.5 1 7\n");
  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  // The file now has 13 rows, so a description made afresh would differ from the old one, which
  // says ROWS: 12.
  EXPECT_EQ(ReadFile(dir_.file("mixed.gav")), description);
  GDBClose(fp);
  // Only reading is offered.
  EXPECT_EQ(GDBOpen(path.c_str(), "r+"), nullptr);
}

}  // namespace
}  // namespace isdas_test
