// The product formulas against a numpy transcription, and their coefficient
// reading, tables and edge cases.
#include "base/raster/products.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "testsupport.h"

namespace products_test {

// An entry list owned by the test.
struct Entries {
  HeapList list;
  Entries& Add(const std::string& key, const std::string& value) {
    list.reset(AddAuxEntry(list.release(), key.c_str(), value.c_str()));
    return *this;
  }
  StringList get() const { return list.get(); }
};

// The SMAC entries of the oracle script; the near-infrared block differs
// in its Rayleigh depth.
Entries SMACEntries() {
  static const char* const kLines[] = {
      "GCN_PC_RESUR_SMAC_AerosolOpticalDepth: 0.2",
      "GCN_PC_RESUR_SMAC_WaterVapourContent: 2.5",
      "GCN_PC_RESUR_SMAC_OzoneContent: 0.3",
      "GCN_PC_RESUR_SMAC_Delta: 0.0279",
      "GCN_PC_RESUR_SMAC_%s_h2oTransmission: -0.002 0.8",
      "GCN_PC_RESUR_SMAC_%s_o3Transmission: -0.0003 0.99",
      "GCN_PC_RESUR_SMAC_%s_o2Transmission: -0.0001 0.9",
      "GCN_PC_RESUR_SMAC_%s_co2Transmission: -0.0002 0.95",
      "GCN_PC_RESUR_SMAC_%s_ASA: 0.05 0.3",
      "GCN_PC_RESUR_SMAC_%s_TATsza: 0.9 -0.1 0.05",
      "GCN_PC_RESUR_SMAC_%s_TATva: 0.92 -0.08 0.04",
      "GCN_PC_RESUR_SMAC_VIS_Tau_r: 0.05",
      "GCN_PC_RESUR_SMAC_NIR_Tau_r: 0.02",
      "GCN_PC_RESUR_SMAC_%s_AerosolPhaseFunc: 3.0 -0.05 0.0002",
      "GCN_PC_RESUR_SMAC_%s_AerosolOptDepth: 0.01 0.9",
      "GCN_PC_RESUR_SMAC_%s_AerosolAssymFactor: 0.65",
      "GCN_PC_RESUR_SMAC_%s_AerosolScatAlbedo: 0.95",
  };
  Entries e;
  for (const char* line : kLines) {
    std::string text = line;
    const size_t band = text.find("%s");
    const size_t colon = text.find(':');
    if (band == std::string::npos) {
      e.Add(text.substr(0, colon), text.substr(colon + 2));
      continue;
    }
    for (const char* name : {"VIS", "NIR"}) {
      std::string key = text.substr(0, colon);
      key.replace(band, 2, name);
      e.Add(key, text.substr(colon + 2));
    }
  }
  return e;
}

Entries LAIEntries() {
  Entries e;
  e.Add("GCN_PC_LAI_BGC", "1.1 0.2 0.03 0.004 0.0005 0.00006 99")
      .Add("GCN_PC_LAI_BGM", "0.5 1.5")
      .Add("GCN_PC_LAI_REFLLIMITS", "1 60")
      .Add("GCN_PC_LAI_LAILIMITS", "0.1 5");
  return e;
}

Entries BRDFEntries() {
  Entries e;
  for (int n = 0; n < 3; ++n)
    e.Add("GCN_PC_RESUR_BRDF_B01_LandCoverCoefficients_" + std::to_string(n),
          n == 2 ? "x 0 0.1 0.2 0.05 0.3 0.1 0.02 0.4 2.0" : "x 0 0 0 0 0 0 0 0 0");
  e.Add("GCN_PC_RESUR_BRDF_B02_LandCoverCoefficients_0", "x 0 -0.2 0.1 0.0 0.5 -0.1 0.05 0.1 1.0");
  return e;
}

// Every line of the oracle script, evaluated by the library: the results
// agree to 1e-9.
TEST(ProductFormulasTest, AgreeWithTheNumpyTranscription) {
  const std::string here = __FILE__;
  const std::string script = here.substr(0, here.rfind('/')) + "/products_oracle.py";
  int status = 0;
  const std::string lines = CommandOutput("/usr/bin/python3 -c 'import numpy' 2>/dev/null && echo yes", &status);
  if (lines.find("yes") == std::string::npos) GTEST_SKIP() << "numpy is not installed for /usr/bin/python3";

  LAICoefficients lai{};
  ASSERT_EQ(SetLAICoefficients(LAIEntries().get(), &lai, 0.7), 1);
  APARCoefficients* apar = new APARCoefficients{};
  Entries aparEntries;
  aparEntries.Add("GCN_PC_APAR_PARToa", "520")
      .Add("GCN_PC_APAR_OzoneThickness", "0.3")
      .Add("GCN_PC_APAR_AerosolThickness", "0.25")
      .Add("GCN_PC_APAR_AerosolAlbedo", "0.9");
  ASSERT_EQ(SetAPARCoefficients(aparEntries.get(), apar), 1);
  BRDFCoefficients brdf{};
  SetBRDFCoefficients(BRDFEntries().get(), &brdf);
  SMACCoefficients smac{};
  ASSERT_EQ(SetSMACCoefficients(SMACEntries().get(), smac), 1);

  using F = std::function<double(const std::vector<double>&)>;
  const auto b = [](double v) { return static_cast<uint8_t>(v); };
  const std::map<std::string, F> functions = {
      {"NDVI", [](auto& a) { return ComputeNDVI(a[0], a[1]); }},
      {"LAI", [&](auto& a) { return ComputeLAI(a[0], a[1], b(a[2]), &lai); }},
      {"FPARInst", [&](auto& a) { return ComputeFPARInst(a[0], b(a[1]), a[2]); }},
      {"FPARDaily", [&](auto& a) { return ComputeFPARDaily(a[0], b(a[1]), static_cast<int>(a[2]), a[3]); }},
      {"IAPAR", [&](auto& a) { return ComputeIAPAR(a[0], a[1], 1, a[2], 0, 0, apar); }},
      {"DAPAR", [&](auto& a) { return ComputeDAPAR(a[0], static_cast<int>(a[1]), a[2], a[3], 1, 0.5, 0, 0, apar); }},
      {"BRDF", [&](auto& a) { return ComputeBRDF(a[0], b(a[1]), static_cast<int>(a[2]), a[3], a[4], a[5], &brdf); }},
      {"RESUR",
       [&](auto& a) {
         return Compute_RESUR_BRDF(a[0], a[1], b(a[2]), static_cast<int>(a[3]), a[4], a[5], a[6], &brdf);
       }},
      {"SMACVIS", [&](auto& a) { return ComputeAtCorSurfRefVisible(a[0], a[1], a[2], a[3], smac); }},
      {"SMACNIR", [&](auto& a) { return ComputeAtCorSurfRefNearInfrared(a[0], a[1], a[2], a[3], smac); }},
      {"TOA", [](auto& a) { return ComputeTOAReflectance(a[0], a[1], a[2], a[3]); }},
      {"SunEarth", [](auto& a) { return ComputeInverseSquaredSunEarthDistance(a[0]); }},
      {"Thermal", [](auto& a) { return ComputeThermal2Correction(a[0], a[1], a[2]); }},
      {"ViewZenith", [](auto& a) { return ConvertViewAngleToZenithAngle(a[0]); }},
      {"ErrMag", [](auto& a) { return ComputeErrorMagnitude(a[0], a[1]); }},
      {"ErrDir", [](auto& a) { return ComputeErrorDirection(a[0], a[1]); }},
  };
  std::map<std::string, int> seen;
  for (const std::string& line : TextLines(CommandOutput("/usr/bin/python3 " + ShellWord(script)))) {
    SCOPED_TRACE(line);
    std::istringstream in(line);
    std::string name, word;
    in >> name;
    std::vector<double> args;
    while (in >> word && word != "=") args.push_back(std::stod(word));
    double expected = 0;
    in >> expected;
    ASSERT_TRUE(functions.count(name));
    const double got = functions.at(name)(args);
    EXPECT_NEAR(got, expected, 1e-9 * std::max(1.0, std::fabs(expected)));
    ++seen[name];
  }
  EXPECT_EQ(seen.size(), functions.size());
  delete apar;
}

// The land-cover tables: identity past the last key, a bad entry warns and
// keeps its index, codes take their low eight bits, and keys past 255 are
// not read into the 256-entry table.
TEST(ProductFormulasTest, LandCoverTables) {
  Entries e;
  for (int i = 0; i < 10; ++i) e.Add("GCN_LC_T_" + std::to_string(i), std::to_string(9 - i));
  e.Add("GCN_LC_T_3", "x");
  uint8_t table[256];
  ReadLandCoverLUT("GCN_LC_T_", e.get(), table);
  EXPECT_EQ(table[0], 9);
  EXPECT_EQ(table[9], 0);
  EXPECT_EQ(table[10], 10);
  EXPECT_EQ(table[255], 255);
  Entries bad;
  bad.Add("GCN_LC_U_0", "1 2").Add("GCN_LC_U_1", "258.7");
  Warnings w;
  ReadLandCoverLUT("GCN_LC_U_", bad.get(), table);
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[1], 2);
  ASSERT_EQ(w.seen.size(), 1u);
  EXPECT_NE(w.seen[0].find("Unexpected format of value 0 for \"GCN_LC_U_\" metadata"), std::string::npos);

  Entries many;
  for (int i = 0; i < 300; ++i) many.Add("GCN_LC_V_" + std::to_string(i), "7");
  ReadLandCoverLUT("GCN_LC_V_", many.get(), table);
  EXPECT_EQ(table[255], 7);
}

// A missing or miscounted LAI key stops the reading with 0; an extra
// polynomial coefficient is ignored.
TEST(ProductFormulasTest, LAICoefficientKeys) {
  LAICoefficients c{};
  EXPECT_EQ(SetLAICoefficients(LAIEntries().get(), &c, 0), 1);
  EXPECT_DOUBLE_EQ(c.backgroundRatio, 1.1);
  EXPECT_DOUBLE_EQ(c.classOneBackground, (0.5 + 1.1) / 1.5);
  EXPECT_DOUBLE_EQ(c.upperReflectanceLimit, 0.6);
  Entries e = LAIEntries();
  e.list.reset(SetAuxEntry(e.list.release(), "GCN_PC_LAI_REFLLIMITS", "1 60 70"));
  EXPECT_EQ(SetLAICoefficients(e.get(), &c, 0), 0);
  Entries missing;
  missing.Add("GCN_PC_LAI_BGC", "1 2 3 4 5 6");
  EXPECT_EQ(SetLAICoefficients(missing.get(), &c, 0), 0);
}

// Anisotropy: a table that grows linearly with the azimuth node index
// blends to the fraction between the nodes; the zenith past π/2 and a
// class outside 1 to 12 are reported.
TEST(ProductFormulasTest, AnisotropicFactorBlendsTheTable) {
  auto* c = new APARCoefficients{};
  for (auto& s : c->anisotropyTable[2])
    for (auto& v : s)
      for (int z = 0; z < 24; ++z) v[z] = 1 + z;
  double factor = -1;
  const double rad = M_PI / 180;
  EXPECT_EQ(ComputeAnisotropicFactor(3, 0.3, 0.2, 32.25 * rad, &factor, c), 1);
  EXPECT_NEAR(factor, 2.5, 1e-12);  // halfway from node 19.5 to 45
  EXPECT_EQ(ComputeAnisotropicFactor(3, 0.3, -0.2, -(2 * M_PI - 32.25 * rad), &factor, c), 1);
  EXPECT_NEAR(factor, 2.5, 1e-12);
  EXPECT_EQ(ComputeAnisotropicFactor(3, 2.0, 0.2, 0, &factor, c), 0);
  factor = -1;
  EXPECT_EQ(ComputeAnisotropicFactor(13, 0.3, 0.2, 0, &factor, c), 0);
  EXPECT_EQ(factor, -1);
  delete c;
}

// The fire tests in their order, the "yes" flag in any case and the
// second T3-T4 threshold at the T4-T5 boundary.
TEST(ProductFormulasTest, FireMask) {
  Entries e;
  e.Add("GCN_PC_FIREMASK_T3Threshold", "315")
      .Add("GCN_PC_FIREMASK_T3T4Threshold", "8")
      .Add("GCN_PC_FIREMASK_T4Threshold", "290")
      .Add("GCN_PC_FIREMASK_R2Threshold", "0.25")
      .Add("GCN_PC_FIREMASK_T4T5Threshold", "4")
      .Add("GCN_PC_FIREMASK_T3T4Threshold2", "20")
      .Add("GCN_PC_FIREMASK_LandCoverTestApplied", "yEs")
      .Add("GCN_PC_FIREMASK_NeighbourTestApplied", "no");
  FiremaskCoefficients c{};
  ASSERT_EQ(SetFiremaskCoefficients(e.get(), &c), 1);
  EXPECT_EQ(c.landCoverTestApplied, 1);
  EXPECT_EQ(c.neighbourTestApplied, 0);
  struct Case {
    double r2, t3, t4, t5;
    int cls;
    double second, fire;
  } cases[] = {
      {0.1, 320, 300, 297, 1, 20, 1},  // T4 - T5 below its threshold
      {0.1, 315, 300, 290, 1, 20, 0},  // T3 not above its threshold
      {0.1, 320, 300, 296, 1, 21, 0},  // T4 - T5 at its threshold, T3 - T4 below the second
      {0.1, 320, 300, 296, 1, 20, 1},  // ... and with T3 - T4 reaching the second
      {0.1, 320, 289, 280, 1, 20, 0},  // T4 below its threshold
      {0.3, 330, 300, 299, 1, 20, 0},  // R2 too high
      {0.1, 330, 300, 299, 8, 20, 0},  // a land-cover class without fires
      {0.1, 305, 300, 299, 1, 20, 0},  // T3 - T4 below the first threshold
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    FiremaskCoefficients k = c;
    k.t3t4Threshold2 = cases[i].second;
    EXPECT_EQ(ComputeFIREMASK(cases[i].r2, cases[i].t3, cases[i].t4, cases[i].t5, cases[i].cls, &k), cases[i].fire);
  }
  c.landCoverTestApplied = 0;
  EXPECT_EQ(ComputeFIREMASK(0.1, 330, 300, 299, 0, &c), 1);
  e.list.reset(SetAuxEntry(e.list.release(), "GCN_PC_FIREMASK_LandCoverTestApplied", "yes please"));
  ASSERT_EQ(SetFiremaskCoefficients(e.get(), &c), 1);
  EXPECT_EQ(c.landCoverTestApplied, 0);
  e.list.reset(SetAuxEntry(e.list.release(), "GCN_PC_FIREMASK_T4Threshold", nullptr));
  EXPECT_EQ(SetFiremaskCoefficients(e.get(), &c), 0);
}

// CECANT bounds by class, and lists longer than the record's 40 classes
// refused.
TEST(ProductFormulasTest, CECANT) {
  Entries e;
  e.Add("GCN_PC_CECANT_Chan1Max", "0.4")
      .Add("GCN_PC_CECANT_RMin", "0.1 0.2")
      .Add("GCN_PC_CECANT_RMax", "0.5 0.6")
      .Add("GCN_PC_CECANT_ZMax", "0.3 0.4");
  CECANTCoefficients c{};
  ASSERT_EQ(SetCECANTCoefficients(e.get(), c), 1);
  EXPECT_EQ(c[2], 0.2);
  EXPECT_EQ(c[42], 0.6);
  EXPECT_EQ(c[82], 0.4);
  EXPECT_EQ(ComputeCECANT(0.5, 0, 0, 1, 1, 1, c), 1);        // channel 1 too bright
  EXPECT_EQ(ComputeCECANT(0.1, 0.3, 0.2, 1, 1, 1, c), 1);    // R = 0.1 at the lower bound
  EXPECT_EQ(ComputeCECANT(0.1, 0.8, 0.2, 1, 1, 1, c), 1);    // R = 0.6 above 0.5
  EXPECT_EQ(ComputeCECANT(0.1, 0.5, 0.2, 1, 1, 1, c), 1);    // Z = 0.5 above 0.3
  EXPECT_EQ(ComputeCECANT(0.1, 0.5, 0.2, 1, 0.8, 2, c), 0);  // class 2: R = 0.3, Z = 0.375 within
  EXPECT_EQ(ComputeCECANT(0.1, 0.5, 0.2, 1, 1, 41, c), 0);
  std::string many;
  for (int i = 0; i < 41; ++i) many += "0.1 ";
  e.list.reset(SetAuxEntry(e.list.release(), "GCN_PC_CECANT_RMax", many.c_str()));
  EXPECT_EQ(SetCECANTCoefficients(e.get(), c), 0);
}

// Isolated pixels take the value of their neighbours inside the image,
// visited in order.
TEST(ProductFormulasTest, ClearSinglePixels) {
  std::vector<uint8_t> mask = {5, 0, 0, 0,  //
                               0, 0, 0, 0,  //
                               0, 0, 3, 4,  //
                               0, 0, 0, 0};
  ClearSinglePixels(mask.data(), 4, 4, 0);
  EXPECT_EQ(mask, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 4, 0, 0, 0, 0}));
  std::vector<uint8_t> single = {0, 0, 0, 0, 9, 0, 0, 0, 0};
  ClearSinglePixels(single.data(), 3, 3, 0);
  EXPECT_EQ(single, std::vector<uint8_t>(9, 0));
}

// BRDF edges: another band gives 0; the standard geometry returns the
// reflectance, clipped to 1; the band-1 list ends at its first gap.
TEST(ProductFormulasTest, BRDFEdges) {
  BRDFCoefficients c{};
  c.classes[0][7][1] = 42;
  Entries e = BRDFEntries();
  e.Add("GCN_PC_RESUR_BRDF_B01_LandCoverCoefficients_5", "x 1 1 1 1 1 1 1 1 1")
      .Add("GCN_PC_RESUR_BRDF_B01_Hotspot_Forest", "0.3 0.4");
  SetBRDFCoefficients(e.get(), &c);
  EXPECT_EQ(c.classes[0][2][8], 2.0);
  EXPECT_EQ(c.classes[0][5][0], 0);
  EXPECT_EQ(c.classes[0][7][1], 42);
  EXPECT_EQ(c.hotspot[0][0][1], 0.4);
  EXPECT_EQ(ComputeBRDF(0.5, 2, 3, 0.5, 0.3, 1, &c), 0);
  EXPECT_EQ(ComputeBRDF(0.5, 40, 1, 0.5, 0.3, 1, &c), 0);
  EXPECT_DOUBLE_EQ(Compute_RESUR_BRDF(0.3, 0.5, 2, 1, M_PI / 4, 0, 0, &c), 0.3);
  EXPECT_EQ(Compute_RESUR_BRDF(1.5, 0.5, 2, 1, M_PI / 4, 0, 0, &c), 1);
  Entries bad;
  bad.Add("GCN_PC_RESUR_BRDF_B01_LandCoverCoefficients_0", "x 1 2 3");
  EXPECT_EQ(IMPTrap([&] { SetBRDFCoefficients(bad.get(), &c); }), 0);
  EXPECT_NE(std::string(IMPErrString()).find("Unexpected format of BRDF Coefficient metadata."), std::string::npos);
}

// The albedo table equals the sum of the model over the view hemisphere,
// and the look-up takes the NDVI step and zenith degree it names.
TEST(ProductFormulasTest, PARAlbedoTable) {
  BRDFCoefficients c{};
  SetBRDFCoefficients(BRDFEntries().get(), &c);
  auto* t = new PARAlbedoTable{};
  Entries e;
  e.Add("GCN_LC_PAR_ALBEDO_LUT_0", "4");
  ASSERT_EQ(SetPARAlbedoCoefficients(e.get(), t, &c), 1);
  EXPECT_EQ(t->classTable[0], 4);
  const double rad = M_PI / 180;
  for (int s : {0, 37, 90}) {
    double sum = 0;
    for (int a = 0; a < 360; ++a)
      for (int v = 0; v < 90; ++v)
        sum +=
            ComputeBRDF(0.35, 2, 1, s * rad, v * rad, a * rad, &c) * std::cos(v * rad) * std::sin(v * rad) * rad * rad;
    EXPECT_NEAR(t->table[(2 * 21 + 7) * 91 + s], sum, 1e-9 * std::fabs(sum)) << s;
  }
  t->table[(2 * 21 + 20) * 91 + 90] = 6;
  EXPECT_DOUBLE_EQ(ComputePARAlbedo(M_PI, 2, 1.0, M_PI / 2, 2, t), 3);
  EXPECT_EQ(ComputePARAlbedo(0.5, 1, 0.5, 0.3, 10, t), 0);
  EXPECT_EQ(ComputePARAlbedo(0.5, 1, 1.01, 0.3, 2, t), 0);
  delete t;
}

// A miscounted SMAC entry ends the reading and leaves later values alone.
TEST(ProductFormulasTest, SMACKeys) {
  Entries e = SMACEntries();
  e.list.reset(SetAuxEntry(e.list.release(), "GCN_PC_RESUR_SMAC_VIS_TATsza", "0.9 -0.1"));
  SMACCoefficients c{};
  c[4 + 13] = 77;
  EXPECT_EQ(SetSMACCoefficients(e.get(), c), 0);
  EXPECT_EQ(c[4 + 8], 0.05);
  EXPECT_EQ(c[4 + 13], 77);
}

// Periods 1, 11, 21: a date in, before, after and at the last boundary;
// the period days; more than 40 periods refused.
TEST(ProductFormulasTest, CompositePeriods) {
  Entries e;
  e.Add("GCN_PC_COMPOSITE_PERIODS_NUMBER", "2")
      .Add("GCN_PC_COMPOSITE_PERIODS_BOUNDARIES", "1 11 21")
      .Add("GCN_PC_COMPOSITE_PERIODS_DOY", "6 16");
  CompositePeriodInfo info{};
  ASSERT_EQ(SetCompositePeriodInfo(info, e.get()), 1);
  Warnings w;
  EXPECT_EQ(GetCompositePeriod(10.9, info), 1);
  EXPECT_EQ(GetCompositePeriod(11, info), 2);
  EXPECT_TRUE(w.seen.empty());
  EXPECT_EQ(GetCompositePeriod(0.5, info), 1);
  ASSERT_EQ(w.seen.size(), 1u);
  EXPECT_NE(w.seen[0].find("before standard compositing periods, using period 1."), std::string::npos);
  EXPECT_EQ(GetCompositePeriod(25, info), 2);
  EXPECT_NE(w.seen.back().find("using period 2."), std::string::npos);
  int period = 0;
  EXPECT_EQ(IMPTrap([&] { period = GetCompositePeriod(21, info); }), 0);
  EXPECT_NE(std::string(IMPErrString()).find("Unable to determine composite period."), std::string::npos);
  EXPECT_EQ(TranslateDOY(15, info), 16);
  EXPECT_EQ(TranslateDOY(25, info), 25);
  EXPECT_NE(w.seen.back().find("using actual scene date."), std::string::npos);

  struct Bad {
    const char* number;
    const char* boundaries;
  } bad[] = {{"2", "1 11"}, {"41", "1 11 21"}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.number);
    Entries x;
    x.Add("GCN_PC_COMPOSITE_PERIODS_NUMBER", b.number)
        .Add("GCN_PC_COMPOSITE_PERIODS_BOUNDARIES", b.boundaries)
        .Add("GCN_PC_COMPOSITE_PERIODS_DOY", "6 16");
    CompositePeriodInfo i2{};
    EXPECT_EQ(IMPTrap([&] { SetCompositePeriodInfo(i2, x.get()); }), 0);
    EXPECT_NE(std::string(IMPErrString()).find("Unexpected value in Composite Period Metadata."), std::string::npos);
    EXPECT_EQ(i2[0], b.number[0] == '4' ? 0 : 2);
  }
  Entries none;
  EXPECT_EQ(SetCompositePeriodInfo(info, none.get()), 0);
}

}  // namespace products_test
