// AVHRR radiometric calibration from coefficient files written here: the Planck functions, the visible and
// thermal maps with their range choices and corrections, the entries and values refused, and long names.
#include "base/geomodel/avhcalib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "base/geomodel/avhorbit.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace avhcalib_test {

namespace {

using Entries = std::map<std::string, std::string>;

// A NOAA-14 coefficient file of key word "AVH": PWL coefficients for 1995,
// PRT A values giving each PRT the temperature a0, boundaries and wave
// numbers of four ranges, and the radiance of space.
Entries Other(double a0 = 290) {
  // Only the constant term is non-zero, so each PRT reads a0 whatever its count is. Tests can
  // therefore choose the target temperature through a0 alone.
  const std::string a = std::to_string(a0) + ", 0, 0, 0, 0";
  // The four PWL numbers are gain slope per day, gain, intercept slope per day and intercept.
  // Lists are separated by commas in some entries and by blanks in others, and both forms must be
  // read.
  return {{"AVH_NOAA-14_LaunchDate", "1994/12/30"},
          {"AVH_NOAA-14_1995_B01_PWLCoeffs", "0.001, 0.5, 0, 40"},
          {"AVH_NOAA-14_1995_B02_PWLCoeffs", "0, 0.25, 0, 41"},
          {"AVH_ThermalBlocking", "-3"},
          {"AVH_NOAA-14_ThermalAValuesPRT1", a},
          {"AVH_NOAA-14_ThermalAValuesPRT2", a},
          {"AVH_NOAA-14_ThermalAValuesPRT3", a},
          {"AVH_NOAA-14_ThermalAValuesPRT4", a},
          {"AVH_NOAA-14_ThermalTemperatureBdysK", "180 225 275 320 320"},
          {"AVH_NOAA-14_B03_CentralWaveNumbers", "2638 2642 2645 2647"},
          {"AVH_NOAA-14_B04_CentralWaveNumbers", "928.2 928.8 929.3 929.5"},
          {"AVH_NOAA-14_B05_CentralWaveNumbers", "834.4 834.8 835.1 835.3"},
          {"AVH_NOAA-14_RadianceOfSpace", "0.0069, -4.05, -2.29"}};
}

// Repeated calls with the default name overwrite the same file in the directory. A test that wants
// two files side by side has to pass a name.
std::string WriteEntries(const TempDir& dir, const Entries& entries, const char* name = "coeffs.prf") {
  std::string text;
  for (const auto& e : entries) text += e.first + ": " + e.second + "\n";
  WriteFile(dir.file(name), text);
  return dir.file(name);
}

struct Record {
  // The parentheses zero the structure, so fields that a failed setup never reached still have a
  // defined value.
  std::unique_ptr<AVHCalibration> c{new AVHCalibration()};
  // The destructor body runs before the members are destroyed, so the cleanup still sees a live
  // structure, and it also runs when an ASSERT leaves the test early.
  ~Record() { AVHCleanupCalibration(c.get()); }
};

// Runs the setup in a trap: the error number, 0 when it succeeded.
int SetUpFile(AVHCalibration* c, const std::string& file, const char* satellite = "NOAA-14") {
  // The error number is read only after the trap reports a failure, so a number left by an earlier
  // case cannot be taken for this one.
  return IMPTrapHere([&] { AVHSetupForCalibration(c, "AVH", satellite, 1995, 56.5, file.c_str()); }) ? 0 : IMPErrno();
}

}  // namespace

TEST(AVHRRCalibration, PlanckFunctionsInvertEachOther) {
  // Zero is handled apart in both directions, since temperature and radiance each stand in a
  // denominator in the formulas.
  EXPECT_EQ(AVHComputeRadianceUsingPlanckEqn(0, 927.8), 0);
  EXPECT_EQ(AVHComputeTempUsingPlanckEqn(0, 927.8), 0);
  for (double t : {200.0, 280.0, 330.0})
    for (double v : {834.4, 927.8, 2640.0})
      EXPECT_NEAR(AVHComputeTempUsingPlanckEqn(AVHComputeRadianceUsingPlanckEqn(t, v), v), t, 1e-3) << t << " " << v;
  // Against Planck's law from today's constants, in mW/(m2 sr cm-1): the
  // built-in constants are older ones, within a few parts in ten thousand.
  const double h = 6.62607015e-34, c = 299792458.0, k = 1.380649e-23;
  for (double t : {220.0, 300.0})
    for (double v : {900.0, 2600.0}) {
      // Wave numbers are in cm-1. Turning v cubed into m-3 gives 1e6, going from per m-1 to per
      // cm-1 gives 100, and W to mW gives 1000, together 1e11. The 100 in the exponent is the same
      // cm-1 to m-1 step.
      const double physical = 2 * h * c * c * 1e11 * v * v * v / (std::exp(h * c * 100 * v / (k * t)) - 1);
      // The ratio makes the tolerance relative, because radiances at 900 and 2600 cm-1 differ by
      // orders of magnitude.
      EXPECT_NEAR(AVHComputeRadianceUsingPlanckEqn(t, v) / physical, 1, 2e-3) << t << " " << v;
    }
}

TEST(AVHRRCalibration, MapsOfACoefficientFile) {
  TempDir dir;
  IMPFatalScope trappable;
  Warnings quiet;
  Record r;
  AVHCalibration* c = r.c.get();
  ASSERT_EQ(SetUpFile(c, WriteEntries(dir, Other())), 0) << IMPErrString();
  EXPECT_EQ(c->bKLM, 0);
  // The file asks for a blocking of -3, and a negative value is held to 0.
  EXPECT_EQ(c->nThermalBlocking, 0);
  // Five boundaries enclose four ranges, even though the last two boundaries are equal.
  EXPECT_EQ(c->nTempRanges, 4);
  // 1994/12/30 is day 364 of its year, so day 56.5 of 1995 lies 57.5 days later and is cut to 57.
  // The 0.001 keeps a rounding error in the difference from losing a whole day.
  const int days = int(AVHComputeModifiedJulianDate(1995, 56.5) - AVHComputeModifiedJulianDate(1994, 364) + 0.001);
  EXPECT_EQ(c->nDaysSinceLaunch, days);
  // The four PRT counts differ on purpose without effect, as the A values are constant. The other
  // arrays hold one count for each thermal channel.
  const double prt[4] = {1, 2, 3, 4}, blackbody[3] = {400, 380, 390}, space[3] = {990, 980, 985};
  // The counts go in before the thermal maps are built, because the blackbody and space counts fix
  // the line from count to radiance.
  AVHSetRadCountsForCalibration(c, prt, blackbody, space);
  ASSERT_TRUE(IMPTrapHere([&] {
    AVHBuildVisibleMaps(c, nullptr, nullptr, nullptr, nullptr);
    AVHBuildThermalMaps(c, 1, nullptr, nullptr, nullptr, nullptr);
  })) << IMPErrString();
  // The gain is 57 x 0.001 + 0.5 = 0.557, so count 500 gives 460 / 0.557, about 825.9. Channel 2
  // has no slope per day and keeps 0.25.
  const double gain = days * 0.001 + 0.5;
  EXPECT_NEAR(AVHComputeVisibleRadianceUsingMaps(c, 1, 500), (500 - 40) / gain, 1e-9);
  EXPECT_NEAR(AVHComputeVisibleRadianceUsingMaps(c, 2, 100), (100 - 41) / 0.25, 1e-9);
  // Counts outside 0..1023 read the end entries.
  for (int ordinal : {1, 2}) {
    EXPECT_EQ(AVHComputeVisibleRadianceUsingMaps(c, ordinal, -5), AVHComputeVisibleRadianceUsingMaps(c, ordinal, 0));
    EXPECT_EQ(AVHComputeVisibleRadianceUsingMaps(c, ordinal, 2000),
              AVHComputeVisibleRadianceUsingMaps(c, ordinal, 1023));
  }
  EXPECT_EQ(AVHComputeThermalValueUsingMaps(c, 2, -5), AVHComputeThermalValueUsingMaps(c, 2, 0));
  // The blackbody count maps to the internal target temperature (290 K).
  EXPECT_NEAR(c->dfTargetTemperature, 290, 1e-9);
  // 380 is the blackbody count of the second thermal channel, so the ordinal must pick the same
  // channel in the counts and in the map.
  EXPECT_NEAR(AVHComputeThermalValueUsingMaps(c, 2, 380), 290, 0.05);
  // Scaled output: value x gain + offset, held to the limits.
  const double gains[3] = {10, 10, 10}, offsets[3] = {0, 0, 0};
  const int32_t minimums[3] = {0, 0, 0}, maximums[3] = {255, 255, 255};
  // Building again replaces the unscaled maps. Count 1023 gives about 1765 x 10 and is held to
  // 255; count 0 gives a negative radiance and is held to 0.
  ASSERT_TRUE(IMPTrapHere([&] { AVHBuildVisibleMaps(c, gains, offsets, minimums, maximums); }));
  EXPECT_EQ(AVHComputeVisibleRadianceUsingMaps(c, 1, 1023), 255);
  EXPECT_EQ(AVHComputeVisibleRadianceUsingMaps(c, 1, 0), 0);
}

TEST(AVHRRCalibration, TheBlackbodyRangeFollowsTheTargetTemperature) {
  TempDir dir;
  IMPFatalScope trappable;
  Warnings quiet;
  struct Case {
    double target;
    int range;  // from 0
  };
  // With boundaries 180, 225, 275 and 320, 290 falls in the third range, index 2. A temperature
  // equal to a boundary belongs to the range below it, as 225 shows, and 330, above them all,
  // takes the last range.
  for (const Case& k : {Case{290, 2}, Case{330, 3}, Case{225, 0}, Case{200, 0}, Case{250, 1}}) {
    Record r;
    ASSERT_EQ(SetUpFile(r.c.get(), WriteEntries(dir, Other(k.target))), 0);
    AVHComputeThermalCalibrationParameters(r.c.get());
    for (int o = 0; o < 3; ++o)
      EXPECT_DOUBLE_EQ(r.c->adfBlackbodyRadiance[o],
                       AVHComputeRadianceUsingPlanckEqn(k.target, r.c->adfWaveNumbers[o][k.range]))
          << k.target << " " << o;
  }
  // A range to use overrides the temperature; it is held to 0..4.
  for (auto [given, kept] : {std::pair<const char*, int>{"7", 4}, {"-1", 0}, {"2", 2}}) {
    Entries e = Other();
    // The value is held to its limits during setup already, so no parameters need to be computed
    // before the check.
    e["AVH_CentralWaveNumber_RangeToUse"] = given;
    Record r;
    ASSERT_EQ(SetUpFile(r.c.get(), WriteEntries(dir, e)), 0);
    EXPECT_EQ(r.c->nRangeToUse, kept) << given;
  }
}

TEST(AVHRRCalibration, EntriesThatCannotBeUsedAreRefused) {
  TempDir dir;
  IMPFatalScope trappable;
  Warnings quiet;
  struct Case {
    const char* key;
    const char* value;  // null: the entry is removed
    const char* message;
  };
  // Five boundaries call for four wave numbers per band, each PRT takes five A values, and the
  // radiance of space takes three. A list of the wrong length is refused and not filled up.
  const Case cases[] = {
      {"AVH_NOAA-14_B04_CentralWaveNumbers", "928.2 928.8 929.3", "central wave number"},
      {"AVH_NOAA-14_ThermalTemperatureBdysK", "180", "central wave number"},
      {"AVH_NOAA-14_ThermalTemperatureBdysK", "1 2 3 4 5 6", "central wave number"},
      {"AVH_NOAA-14_ThermalAValuesPRT2", "1 2 3 4", "thermal A Values"},
      {"AVH_NOAA-14_RadianceOfSpace", "1 2", "radiance of space"},
      {"AVH_NOAA-14_LaunchDate", nullptr, "Unable to extract NOAA-14 launch date"},
      {"AVH_NOAA-14_LaunchDate", "", "Unable to extract NOAA-14 launch date"},
      {"AVH_NOAA-14_B03_RadCorrCoeffs", "1 2 3", "non-linear radiance"},                 // B04 and B05 missing
      {"AVH_NOAA-14_NonlinearTempCorrColTempsC", "10 15 20", "non-linear temperature"},  // no row count
  };
  for (const Case& k : cases) {
    // Each case starts from a fresh copy of the good entries, so exactly one entry is at fault.
    Entries e = Other();
    if (k.value)
      e[k.key] = k.value;
    else
      e.erase(k.key);
    Record r;
    // The error number is the same for all these cases, so only the message tells which entry was
    // refused.
    EXPECT_EQ(SetUpFile(r.c.get(), WriteEntries(dir, e)), 11) << k.key;
    EXPECT_NE(std::string(IMPErrString()).find(k.message), std::string::npos) << k.key << ": " << IMPErrString();
  }
  Record r;
  EXPECT_EQ(SetUpFile(r.c.get(), dir.file("missing.prf")), 11);
  EXPECT_NE(std::string(IMPErrString()).find("Invalid calibration coefficient file"), std::string::npos);
  // A visible gain of zero.
  Entries zero = Other();
  // The setup accepts these numbers. The gain, 0 x days + 0, is a divisor and is refused only when
  // the maps are built.
  zero["AVH_NOAA-14_1995_B02_PWLCoeffs"] = "0 0 0 0";
  ASSERT_EQ(SetUpFile(r.c.get(), WriteEntries(dir, zero)), 0);
  EXPECT_FALSE(IMPTrapHere([&] { AVHBuildVisibleMaps(r.c.get(), nullptr, nullptr, nullptr, nullptr); }));
  EXPECT_NE(std::string(IMPErrString()).find("Invalid PWL coefficients for visible channel 2"), std::string::npos);
}

TEST(AVHRRCalibration, KlmPathAndItsEffectiveTemperatures) {
  TempDir dir;
  IMPFatalScope trappable;
  Warnings quiet;
  // The KLM path takes one wave number for each thermal channel and no temperature ranges, and its
  // visible channels have two sets of coefficients split at a cutoff count.
  Entries e = {{"AVH_NOAA-16_KLMCalibration", "True"},
               {"AVH_NOAA-16_LaunchDate", "2000/09/21"},
               {"AVH_NOAA-16_1995_B01_Range1_Cutoff", "500"},
               {"AVH_NOAA-16_1995_B01_Range1_PWLCoeffs", "0 0.5 0 40"},
               {"AVH_NOAA-16_1995_B01_Range2_PWLCoeffs", "0 1.5 0 100"},
               {"AVH_NOAA-16_1995_B02_Range1_PWLCoeffs", "0 0.5 0 40"},
               {"AVH_NOAA-16_1995_B02_Range2_PWLCoeffs", "0 1.5 0 100"},
               {"AVH_NOAA-16_CentralWaveNumbers", "2700 917 838"},
               {"AVH_NOAA-16_BandThermal1_EffectiveTempCoeffs", "1.5, 0.99"},
               {"AVH_NOAA-16_BandThermal2_EffectiveTempCoeffs", "0.5, 0.998"},
               {"AVH_NOAA-16_BandThermal3_EffectiveTempCoeffs", "0.4, 0.999"}};
  Record r;
  AVHCalibration* c = r.c.get();
  ASSERT_EQ(SetUpFile(c, WriteEntries(dir, e), "NOAA-16"), 0) << IMPErrString();
  EXPECT_EQ(c->bKLM, 1);
  // With a null second argument, channel 3 counts as thermal, so only visible channels 1 and 2 are
  // calibrated.
  AVHSetupForKLMCalibration(c, nullptr);
  EXPECT_EQ(c->bChannel3A, 0);
  EXPECT_EQ(c->nLastVisibleToCalibrate, 2);
  ASSERT_TRUE(IMPTrapHere([&] { AVHBuildVisibleMaps(c, nullptr, nullptr, nullptr, nullptr); })) << IMPErrString();
  // The cutoff count itself still uses the first range: 500 gives 460 / 0.5 = 920, while 501 gives
  // 401 / 1.5, about 267.3.
  EXPECT_DOUBLE_EQ(AVHComputeVisibleRadianceUsingMaps(c, 1, 500), (500 - 40) / 0.5);
  EXPECT_DOUBLE_EQ(AVHComputeVisibleRadianceUsingMaps(c, 1, 501), (501 - 100) / 1.5);
  const double r4 = AVHComputeRadianceUsingPlanckEqn(280, 917);
  // Ordinal 2 selects wave number 917, which turns the radiance back into 280 K. The band's two
  // coefficients then give 0.5 + 0.998 x 280 = 279.94.
  EXPECT_NEAR(AVHComputeTempFromRadiance(c, 2, r4), 0.5 + 0.998 * 280, 1e-6);
  // "TRUE" is looked for in the first four characters only, in any case.
  for (auto [value, klm] : {std::pair<const char*, int>{"tRuE!", 1}, {"yes", 0}, {"TRU", 0}}) {
    e["AVH_NOAA-16_KLMCalibration"] = value;
    Record k;
    // The error number is only printed, because the entries lack the PRT and space values of the
    // other path. Just the flag is judged.
    const int error = SetUpFile(k.c.get(), WriteEntries(dir, e), "NOAA-16");
    EXPECT_EQ(k.c->bKLM, klm) << value << " " << error;
  }
}

TEST(AVHRRCalibration, TemperatureCorrectionExtrapolatesBeyondTheLastColumns) {
  TempDir dir;
  IMPFatalScope trappable;
  Warnings quiet;
  // 296.15 K is 23 degrees Celsius, beyond the last column of 20, which forces the extrapolation.
  Entries e = Other(296.15);
  e["AVH_NOAA-14_NonlinearTempCorrColTempsC"] = "10 15 20";
  e["AVH_NOAA-14_NumNonlinearTempCorrRows"] = "2";
  for (int b = 3; b <= 5; ++b) {
    // The first number of a row is its temperature and the rest are the corrections for the three
    // columns. Both rows carry the same corrections, so interpolation between 100 and 400 has no
    // influence and only the columns are tested.
    e["AVH_NOAA-14_B0" + std::to_string(b) + "_TempCorr1"] = "100 1 2 3";
    e["AVH_NOAA-14_B0" + std::to_string(b) + "_TempCorr2"] = "400 1 2 3";
  }
  Record with, without;
  ASSERT_EQ(SetUpFile(with.c.get(), WriteEntries(dir, e)), 0) << IMPErrString();
  // The second file needs its own name, or it would overwrite the one with the corrections.
  ASSERT_EQ(SetUpFile(without.c.get(), WriteEntries(dir, Other(296.15), "plain.prf")), 0);
  EXPECT_EQ(with.c->bTempCorrection, 1);
  EXPECT_EQ(without.c->bTempCorrection, 0);
  // This step sets the target temperature, from which the correction picks its columns, so it must
  // come before any conversion of a radiance.
  for (Record* r : {&with, &without}) AVHComputeThermalCalibrationParameters(r->c.get());
  EXPECT_NEAR(with.c->dfTargetTemperature, 296.15, 1e-9);
  // The exact wave number does not matter here: both records turn the radiance into the same
  // uncorrected temperature, which drops out of the difference.
  const double radiance = AVHComputeRadianceUsingPlanckEqn(280, 928.8);
  // Columns 15 and 20 with u = (296.15 - 288.15) / 5 = 1.6: 2 + 1.6 x 1.
  EXPECT_NEAR(
      AVHComputeTempFromRadiance(with.c.get(), 2, radiance) - AVHComputeTempFromRadiance(without.c.get(), 2, radiance),
      3.6, 1e-9);
}

TEST(AVHRRCalibration, NamesLongerThanTheirFieldsAreCut) {
  TempDir dir;
  IMPFatalScope trappable;
  Warnings quiet;
  const std::string key(120, 'K');
  Record r;
  EXPECT_NE(SetUpFile(r.c.get(), dir.file("none.prf")), 0);
  // The result is not looked at, since only the names are under test: they must be stored and cut
  // whether or not the rest of the setup succeeds.
  IMPTrapHere([&] { AVHSetupForThermalCalibration(r.c.get(), key.c_str(), std::string(100, 'S').c_str(), 290, "x"); });
  // 79 characters remain, with the terminating zero behind them, so strlen stays within the field.
  EXPECT_EQ(std::strlen(r.c->szKeyWord), 79u);
  EXPECT_EQ(std::strlen(r.c->szSatellite), 79u);
}

}  // namespace avhcalib_test
