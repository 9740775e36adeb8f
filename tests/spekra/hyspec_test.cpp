// Spectra and spectra layers: the field-name rules, schemas from layers
// and profiles, spectra through shapes with their qualities, the checks
// that refuse a spectrum unlike its schema, a layer written as a
// shapefile and read back (and listed by ogrinfo), and a data set's
// spectrum over a region.
#include "spekra/hyspec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/imperror.h"
#include "hytestutil.h"

namespace hyspec_test {

using hytest::Created;
using hytest::DataSetOwner;
using hytest::Failure;
using hytest::SchemaOwner;
using hytest::Sensor;
using hytest::SpecOwner;

// An in-memory layer whose fields have the names given (reals after an
// "m", texts otherwise); the file closes with the object.
struct NamedLayer {
  FILE* fp = nullptr;
  GDBLayer_t* layer = nullptr;
  // Fields are added in the order of the names, so a name's place in the list is its field index,
  // which the tests below rely on.
  explicit NamedLayer(const std::vector<std::string>& names) {
    VectorRegister();
    fp = GDBCreate(60, "", 512, 512, 0, 1, "");
    layer = GDBCreateLayer(fp, "fields", "", "");
    for (const std::string& n : names)
      GDBAddField(layer, n.c_str(), n[0] == 'm' ? GDB_FIELD_DOUBLE : GDB_FIELD_STRING, nullptr);
  }
  ~NamedLayer() { GDBClose(fp); }
};

TEST(HYSpecTest, FieldNamesOfMeasurementsAndQualities) {
  // The underscore takes the place of the decimal point: m450_5 is 450.5 and m_5 is 0.5. At least
  // one digit is needed, on either side of it. A capital M, a sign, a real point or a trailing
  // letter makes the field unknown with wavelength 0, and "Target" has to match in case.
  struct Case {
    const char* name;
    int id;
    float wlen;
  } cases[] = {{"m450", HY_FLD_MEAS, 450.0f},   {"m450_", HY_FLD_MEAS, 450.0f}, {"m450_5", HY_FLD_MEAS, 450.5f},
               {"m_5", HY_FLD_MEAS, 0.5f},      {"M450", HY_FLD_UNKNOWN, 0.0f}, {"m450.5", HY_FLD_UNKNOWN, 0.0f},
               {"m-450", HY_FLD_UNKNOWN, 0.0f}, {"m450_5x", HY_FLD_UNKNOWN, 0}, {"q1000_250", HY_FLD_QUAL, 1000.25f},
               {"Target", HY_FLD_TARGET, 0.0f}, {"target", HY_FLD_UNKNOWN, 0},  {"ROI", HY_FLD_ROI, 0.0f},
               {"m", HY_FLD_UNKNOWN, 0.0f},     {"m_", HY_FLD_UNKNOWN, 0.0f}};
  std::vector<std::string> names;
  for (const Case& c : cases) names.push_back(c.name);
  NamedLayer l(names);
  ASSERT_EQ(GDBGetNumFields(l.layer), static_cast<int>(names.size()));
  for (size_t i = 0; i < names.size(); ++i) {
    HYSTField f{};
    ASSERT_EQ(EvalSTFldHdr(l.layer, static_cast<int>(i), &f), 0);
    EXPECT_EQ(f.eFldID, cases[i].id) << cases[i].name;
    EXPECT_EQ(f.fWavelength, cases[i].wlen) << cases[i].name;
    EXPECT_EQ(f.nFldInd, static_cast<int>(i));
  }
  // The index is refused before the result is used, so a null field does no harm in this call.
  EXPECT_NE(Failure([&] { EvalSTFldHdr(l.layer, 99, nullptr); }).find("nFldInd > nNumFields."), std::string::npos);
  EXPECT_EQ(HYIsASpectraLayer(l.layer), 1);
  NamedLayer noTarget({"Name", "m400_000"});
  EXPECT_EQ(HYIsASpectraLayer(noTarget.layer), 0);
  // A file whose only vector layer lacks "Target" holds no spectra layer.
  EXPECT_EQ(HYReadSpectraLayer(noTarget.fp), nullptr);
}

TEST(HYSpecTest, SchemasFromLayersAndProfiles) {
  NamedLayer l({"Target", "m500_000", "m400_000", "q400_000", "Other"});
  // Measurements are sorted by wavelength while nFldInd keeps the place in the layer, so 400 comes
  // first with index 2. A quality field is paired with its measurement by wavelength; 500 has none
  // and gets -1. "Other" is not counted among the meta fields.
  SchemaOwner s(HYSTSchemaFromLayer(l.layer));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->nNumMetaFlds, 1);
  ASSERT_EQ(s->nNumMeasFlds, 2);
  EXPECT_EQ(s->pMeasFlds[0].fWavelength, 400.0f);
  EXPECT_EQ(s->pMeasFlds[0].nFldInd, 2);
  EXPECT_EQ(s->pMeasFlds[0].nQualFldInd, 3);
  EXPECT_EQ(s->pMeasFlds[1].fWavelength, 500.0f);
  EXPECT_EQ(s->pMeasFlds[1].nQualFldInd, -1);

  // A spectral library file's layer keeps its measurements to 3000 nm.
  NamedLayer lib({"Target", "m2500_000", "m3000_500", "m2999_9995", "q3000_500"});
  // No driver of the format is part of the library: a bare record at its
  // number stands for one.
  if (!GDBGetFormatInfo(29)) GDBRegister(29);
  // The layer's own record is kept aside and put back right after the schema is built, so the
  // comparison further down and the closing of the file use the real driver.
  GDBInfo_s* own = lib.layer->psInfo;
  lib.layer->psInfo = GDBGetFormatInfo(29);
  ASSERT_NE(lib.layer->psInfo, nullptr);
  SchemaOwner cut(HYSTSchemaFromLayer(lib.layer));
  lib.layer->psInfo = own;
  // What remains is 2500 and 2999.9995, the latter still with its layer index 3. The field at
  // 3000.5 is dropped together with its quality field.
  ASSERT_EQ(cut->nNumMeasFlds, 2);
  EXPECT_EQ(cut->pMeasFlds[0].fWavelength, 2500.0f);
  EXPECT_EQ(cut->pMeasFlds[1].nFldInd, 3);
  EXPECT_EQ(cut->nNumQualFlds, 0);
  SchemaOwner whole(HYSTSchemaFromLayer(lib.layer));
  EXPECT_EQ(whole->nNumMeasFlds, 3) << "other formats keep every measurement";

  Sensor sensor({500.0f, 450.0f, 400.0f});
  // The list picks sensor bands in the order wanted: 2, 1, 0 turns falling wavelengths into rising
  // ones. With qualities asked for, the fields are numbered straight through: five meta fields at
  // 0 to 4, measurements at 5 to 7, qualities at 8 to 10.
  const int bands[] = {2, 1, 0};
  SchemaOwner image(HYSTSchemaFromProfile(&sensor, bands, 3, 1));
  ASSERT_TRUE(image);
  ASSERT_EQ(image->nNumMetaFlds, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(image->pMetaFlds[i].nFldInd, i);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(image->pMeasFlds[i].nFldInd, 5 + i);
    EXPECT_EQ(image->pMeasFlds[i].nQualFldInd, 8 + i);
    EXPECT_EQ(image->pQualFlds[i].nFldInd, 8 + i);
  }
  EXPECT_EQ(image->pMeasFlds[0].fWavelength, 400.0f);
  // A last argument of 0 leaves out the qualities and cuts the meta fields to two, so measurement
  // indexes start lower than above.
  SchemaOwner plain(HYSTSchemaFromProfile(&sensor, bands, 2, 0));
  EXPECT_EQ(plain->nNumMetaFlds, 2);
  EXPECT_EQ(plain->nNumQualFlds, 0);
  EXPECT_EQ(plain->pMeasFlds[1].nQualFldInd, -1);
  // One band without a known response refuses the whole schema, and the message gives that band's
  // number.
  sensor.resp[1].eRespType = HY_RT_UNKNOWN;
  EXPECT_NE(Failure([&] {
              HYSTSchemaFromProfile(&sensor, bands, 3, 0);
            }).find("pSensor->pBandResp[1].eRespType == HY_RT_UNKNOWN"),
            std::string::npos);
}

// A spectrum through a shape and back: texts, values, the region, and the
// qualities: 0.0 reads as skip whatever its field says, "BMASK" as bmask.
TEST(HYSpecTest, SpectraThroughShapesKeepTheirQualities) {
  VectorRegister();
  Sensor sensor({400.0f, 450.5f, 1000.0f});
  const int bands[] = {0, 1, 2};
  SchemaOwner schema(HYSTSchemaFromProfile(&sensor, bands, 3, 1));
  GDBLayer_t* layer = HYCreateSpectraLayer(schema.get());
  ASSERT_NE(layer, nullptr);
  FILE* fp = GDBLayer2fp(layer);
  std::vector<std::string> names;
  // The names carry three decimals after the underscore, so 450.5 becomes m450_500, which the
  // field-name rules read back as 450.5.
  for (int i = 0; i < GDBGetNumFields(layer); ++i) names.push_back(GDBGetFieldName(layer, i));
  EXPECT_EQ(names, (std::vector<std::string>{"Target", "Quantity", "Source_File", "ROI_File", "ROI", "m400_000",
                                             "m450_500", "m1000_000", "q400_000", "q450_500", "q1000_000"}));
  SpecOwner spec(HYCreateSpec(schema.get()));
  ASSERT_TRUE(spec);
  EXPECT_EQ(spec->pafWlen[1], 450.5f);
  EXPECT_EQ(spec->peBandQual[2], HY_BQ_UNKNOWN) << "qualities start set";
  // The text has to come from malloc, since the spectrum's target is released with free.
  spec->szTarget = strdup("Kaolinite");
  spec->eRadQuant = HY_RQ_REFL;
  spec->paROI = HYAddROI(nullptr, 0);
  spec->nNumROIs = 1;
  spec->paROI[0].eROIType = HY_ROI_RECTANGLE;
  spec->paROI[0].nXOff = 3;
  spec->paROI[0].nYOff = 4;
  spec->paROI[0].nXSize = 5;
  spec->paROI[0].nYSize = 6;
  const double values[] = {0.25, 0.0, 0.75};
  for (int i = 0; i < 3; ++i) {
    spec->pMeas->ve[i] = values[i];
    spec->peBandQual[i] = HY_BQ_PLOT;
  }
  ASSERT_EQ(HYAddShapeFromSpec(layer, schema.get(), spec.get()), 0);
  const int id = GDBGetFirst(layer);
  ASSERT_GE(id, 0);
  // A quality field in capitals still names its quality.
  GDBSetValueString(layer, id, 10, "  BMASK");

  // The schema for reading is built from the layer itself, so the fields are found again by their
  // names and not by what the writer knew.
  SchemaOwner read(HYSTSchemaFromLayer(layer));
  SpecOwner back(HYCreateSpec(read.get()));
  ASSERT_EQ(HYEvalSpecFromShape(layer, id, read.get(), back.get()), 0);
  EXPECT_STREQ(back->szTarget, "Kaolinite");
  EXPECT_EQ(back->eRadQuant, HY_RQ_REFL);
  ASSERT_EQ(back->nNumROIs, 1);
  EXPECT_EQ(back->paROI[0].eROIType, HY_ROI_RECTANGLE);
  EXPECT_EQ(back->paROI[0].nYSize, 6);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(back->pMeas->ve[i], values[i]);
  EXPECT_EQ(back->peBandQual[0], HY_BQ_PLOT);
  // This band was stored as plot with the value 0.0; the value survives the trip, but its quality
  // does not.
  EXPECT_EQ(back->peBandQual[1], HY_BQ_SKIP);
  EXPECT_EQ(back->peBandQual[2], HY_BQ_BMASK);

  // Refused before any shape is made: a quality outside the table, or a
  // value count unlike the schema's.
  spec->peBandQual[1] = 7;
  EXPECT_NE(Failure([&] { HYAddShapeFromSpec(layer, schema.get(), spec.get()); }).find("is not a band quality"),
            std::string::npos);
  // Makes the spectrum valid again, so that the next refusals come from the number of values and
  // not from the quality.
  spec->peBandQual[1] = HY_BQ_PLOT;
  SchemaOwner two(HYSTSchemaFromProfile(&sensor, bands, 2, 1));
  EXPECT_NE(Failure([&] {
              HYAddShapeFromSpec(layer, two.get(), spec.get());
            }).find("pSpectrum->nNumMeasVals != pSTSchema->nNumMeasFlds"),
            std::string::npos);
  EXPECT_NE(Failure([&] {
              HYEvalSpecFromShape(layer, id, two.get(), spec.get());
            }).find("pSpectrum->nNumMeasVals != pSTSchema->nNumMeasFlds"),
            std::string::npos);
  // The refused calls must leave the layer as it was: a shape made before the checks would raise
  // this count to 2 or more.
  EXPECT_EQ(GDBGetNumShapes(layer), 1);
  GDBClose(fp);
}

TEST(HYSpecTest, ALayerWrittenAsAShapefileReadsBack) {
  VectorRegister();
  TempDir dir;
  Sensor sensor({400.0f, 500.0f});
  const int bands[] = {0, 1};
  SchemaOwner schema(HYSTSchemaFromProfile(&sensor, bands, 2, 0));
  GDBLayer_t* layer = HYCreateSpectraLayer(schema.get());
  ASSERT_NE(layer, nullptr);
  SpecOwner spec(HYCreateSpec(schema.get()));
  const char* targets[] = {"Alunite", "Calcite", "Dolomite"};
  for (int k = 0; k < 3; ++k) {
    // The spectrum is used again for each target, so the earlier text is released before its
    // pointer is replaced.
    std::free(spec->szTarget);
    spec->szTarget = strdup(targets[k]);
    spec->eRadQuant = HY_RQ_REFL;
    spec->pMeas->ve[0] = 0.1 * (k + 1);
    spec->pMeas->ve[1] = 0.5 + k;
    ASSERT_EQ(HYAddShapeFromSpec(layer, schema.get(), spec.get()), 0);
  }
  const std::string path = dir.file("lib.shp");
  ASSERT_EQ(HYWriteSpectraLayer(path.c_str(), layer, 65), 0);
  // The layer is closed before the file is opened, so what is read below comes from the written
  // file and not from memory.
  GDBClose(GDBLayer2fp(layer));

  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* lib = HYReadSpectraLayer(fp);
  ASSERT_NE(lib, nullptr);
  SchemaOwner read(HYSTSchemaFromLayer(lib));
  ASSERT_EQ(read->nNumMeasFlds, 2);
  SpecOwner back(HYCreateSpec(read.get()));
  int k = 0;
  // k steps along with the shapes, so the loop also checks that they keep the order in which they
  // were added.
  for (int id = GDBGetFirst(lib); id != -1; id = GDBGetNext(lib, id), ++k) {
    ASSERT_EQ(HYEvalSpecFromShape(lib, id, read.get(), back.get()), 0);
    EXPECT_STREQ(back->szTarget, targets[k]);
    EXPECT_EQ(back->eRadQuant, HY_RQ_REFL);
    EXPECT_DOUBLE_EQ(back->pMeas->ve[0], 0.1 * (k + 1));
    EXPECT_DOUBLE_EQ(back->pMeas->ve[1], 0.5 + k);
  }
  EXPECT_EQ(k, 3);
  GDBClose(fp);

  int status = -1;
  const std::string listed = CommandOutput("ogrinfo -ro -al -so " + ShellWord(path) + " 2>&1", &status);
  // Comes after the checks that need no outside tool, so those have run even where the listing is
  // skipped.
  if (status != 0) GTEST_SKIP() << "ogrinfo is not installed";
  for (const char* field : {"Target: String", "Quantity: String", "m400_000: Real", "m500_000: Real"})
    EXPECT_NE(listed.find(field), std::string::npos) << field << "\n" << listed;
  EXPECT_NE(listed.find("Feature Count: 3"), std::string::npos) << listed;
}

// A format that holds fewer fields than the layer: the copy keeps what
// it can, warns with the number dropped and still succeeds.
int (*gAddField)(GDBLayer_t*, const char*, int, const GDBField*) = nullptr;
// Returns 0, which the writer takes as a refused field, for names starting with q and passes other
// names on. It stands in for a plain function pointer and cannot capture anything, so the real
// function is kept in a global.
int RefuseQualities(GDBLayer_t* layer, const char* name, int type, const GDBField* value) {
  return name[0] == 'q' ? 0 : gAddField(layer, name, type, value);
}
std::string gWarned;

TEST(HYSpecTest, AFormatHoldingFewerFieldsWarns) {
  VectorRegister();
  Sensor sensor({400.0f, 500.0f});
  const int bands[] = {0, 1};
  SchemaOwner schema(HYSTSchemaFromProfile(&sensor, bands, 2, 1));
  GDBLayer_t* layer = HYCreateSpectraLayer(schema.get());
  ASSERT_NE(layer, nullptr);
  SpecOwner spec(HYCreateSpec(schema.get()));
  spec->pMeas->ve[0] = 1.0;
  ASSERT_EQ(HYAddShapeFromSpec(layer, schema.get(), spec.get()), 0);
  // The in-memory driver, made to refuse the two quality fields.
  GDBInfo_s* driver = layer->psInfo;
  ASSERT_NE(driver, nullptr);
  // Saved before it is replaced, or RefuseQualities would end up calling itself without end.
  gAddField = driver->AddField;
  driver->AddField = RefuseQualities;
  gWarned.clear();
  InstallIMPWarningHandler([](const char* text) { gWarned += text; });
  // The copy is made in the same format as the layer, number 60, and so meets the changed driver.
  // Handler and driver are restored before the result is checked, so a failing check cannot leave
  // them changed for later tests.
  const int status = HYWriteSpectraLayer("copy", layer, 60);
  PopIMPWarningHandler();
  driver->AddField = gAddField;
  EXPECT_EQ(status, 0);
  EXPECT_NE(gWarned.find("The last 2 fields were dropped when spectra were\noutput to copy"), std::string::npos)
      << gWarned;
  GDBClose(GDBLayer2fp(layer));
}

// The mean and deviation of a rectangle of a data set, its quantity at
// the level, the bands' qualities and the source file.
TEST(HYSpecTest, SpectrumOfADataSetOverARegion) {
  TempDir dir;
  DataSetOwner ds = Created(dir.file("spec.pix"), 4, 3, 2);
  // The arrays hold one entry for each of the two bands. HYDummyBandResp then supplies responses,
  // and HYSTSchemaFromProfile refuses a band whose response is unknown.
  ds->Sensor.pBandResp = static_cast<HYBandResp*>(std::calloc(2, sizeof(HYBandResp)));
  ASSERT_EQ(HYDummyBandResp(ds.get()), 0);
  ds->Sensor.peBandQual = static_cast<int32_t*>(std::calloc(2, sizeof(int32_t)));
  ds->Sensor.peBandQual[0] = HY_BQ_PLOT;
  ds->Sensor.peBandQual[1] = HY_BQ_MASK;
  // Ones and zeros leave the numbers as stored, so the means below can be worked out from the
  // written samples, while the transform still sets the quantity at level 1.
  ASSERT_EQ(HYAddRadTrans(ds.get(), hytest::Trans(HY_RQ_APPRAD, {1, 1}, {0, 0})), 0);
  {
    hytest::Window w(HY_PIXEL_INTLV, 0, 0, 4, 3, {0, 1});
    // Band 0 holds the column number and band 1 ten times the line number, so a mix-up of lines,
    // columns or bands changes the means.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        w.papafStart[y][x * 2] = static_cast<float>(x);
        w.papafStart[y][x * 2 + 1] = static_cast<float>(10 * y);
      }
    ASSERT_EQ(HYWriteWinEx(ds.get(), &w), 0);
  }
  // Reverses the bands: spectrum entry 0 comes from band 1 and entry 1 from band 0, and the
  // qualities checked below follow the same map.
  int map[] = {1, 0};
  HYSampDesc desc{1, 1, 2, map};
  SchemaOwner schema(HYSTSchemaFromProfile(&ds->Sensor, map, 2, 1));
  SpecOwner spec(HYCreateSpec(schema.get()));
  EXPECT_NE(Failure([&] { HYEvalSpecFromDataSet(ds.get(), 1, &desc, spec.get()); }).find("pSpectrum->paROI == NULL"),
            std::string::npos);
  spec->paROI = HYAddROI(nullptr, 0);
  spec->nNumROIs = 1;
  spec->paROI[0] = {HY_ROI_RECTANGLE, 1, 1, 2, 2, nullptr, 0};
  ASSERT_EQ(HYEvalSpecFromDataSet(ds.get(), 1, &desc, spec.get()), 0);
  EXPECT_EQ(spec->nNumPixels, 4);
  // The rectangle holds 10, 10, 20, 20 in this band: mean 15 and deviation 5. The squares are
  // divided by the number of pixels, 4; dividing by 3 would give about 5.77.
  EXPECT_DOUBLE_EQ(spec->pMeas->ve[0], 15.0);  // band 1: lines 1 and 2
  EXPECT_DOUBLE_EQ(spec->pSD->ve[0], 5.0);
  EXPECT_DOUBLE_EQ(spec->pMeas->ve[1], 1.5);  // band 0: columns 1 and 2
  EXPECT_EQ(spec->eRadQuant, HY_RQ_APPRAD);
  EXPECT_EQ(spec->peBandQual[0], HY_BQ_MASK);
  EXPECT_EQ(spec->peBandQual[1], HY_BQ_PLOT);
  EXPECT_STREQ(spec->szSourceFile, ds->szFileName);
  // The data set has a single transform, so level 1 is the highest that can be asked for.
  EXPECT_NE(Failure([&] {
              HYEvalSpecFromDataSet(ds.get(), 2, &desc, spec.get());
            }).find("nRadTransLev > pDataSet->nNumRadTrans."),
            std::string::npos);
}

}  // namespace hyspec_test
