// AVHRR radiometric calibration: reading a satellite's coefficients, the visible degradation for the image date,
// the thermal gains from the PRT, blackbody and space counts, the count-to-value maps and the Planck functions.
#include "base/geomodel/avhcalib.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdbfrmts/avhrr/avhrecords.h"
#include "base/geomodel/avhorbit.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"

namespace {

// Both Planck functions share this pair, radiance being kC1 v³ / (exp(kC2 v / t) - 1). Changing a
// constant in only one direction would stop them from being inverses.
const double kC1 = 1.1910659e-5, kC2 = 1.438833;

// Callers index the parsed values right after a failed count check, so they rely on control not
// coming back from here. The text goes through "%s", so a percent sign in it is not taken as a
// format.
void Fail(const char* text) { IMPError(11, IMP_ERROR, "%s", NLSLookup(text)); }

// Copies a name to its 80-character field; a longer one is cut.
void CopyName(char* field, const char* name) { std::snprintf(field, AVH_CAL_NAME, "%s", name ? name : ""); }

// Keeps the coefficient file's lines for the duration of a setup. Entries are found by keys built
// from the key word, the satellite and often a band, and an empty entry counts as absent.
struct Coefficients {
  HeapList lines;
  const AVHCalibration* c;

  // The format attribute says 2 and 3 because the hidden this pointer is argument 1 of a member
  // function.
  std::string Key(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  // The entry's text, or null when it is absent or empty.
  const char* Text(const std::string& key) const {
    const char* value = FetchAuxEntry(lines.get(), key.c_str());
    return value && *value ? value : nullptr;
  }
  bool Has(const std::string& key) const { return Text(key) != nullptr; }
  // The numbers of the entry, split at commas, blanks and tabs.
  std::vector<double> Numbers(const std::string& key) const {
    std::vector<double> out;
    const char* text = Text(key);
    if (!text) return out;
    std::string s(text);
    size_t at = 0;
    while (at < s.size()) {
      // Adjacent separators yield empty words, which are skipped, so "1.5, 2" gives two numbers. A
      // word that is not a number becomes 0 through atof, so callers can check the count but not
      // the content.
      const size_t end = s.find_first_of(", \t", at);
      const std::string word = s.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (!word.empty()) out.push_back(std::atof(word.c_str()));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return out;
  }
};

std::string Coefficients::Key(const char* format, ...) const {
  char key[512];
  va_list ap;
  va_start(ap, format);
  // A key longer than the buffer is cut, not overrun.
  std::vsnprintf(key, sizeof key, format, ap);
  va_end(ap);
  return key;
}

HeapList ReadCoefficients(const char* file) {
  HeapList lines(ReadAuxFile(file));
  // A list that is null and one without a first line are reported alike.
  if (!lines || !lines.get()[0]) {
    IMPError(11, IMP_ERROR, NLSLookup("@InvalidCalibrationCoeff_FLN_:Invalid calibration coefficient file, %s.\n"),
             file ? file : "");
  }
  return lines;
}

const char* K(const AVHCalibration* c) { return c->szKeyWord; }
const char* S(const AVHCalibration* c) { return c->szSatellite; }

// The range (0 to 3) of a value against boundaries 1 to 3.
int RangeOf(const double* boundaries, double value) {
  // The outer boundaries are not tested, so values beyond them fall into the first or last range.
  // A value on a boundary belongs to the range below: with 225, 275 and 320 as boundaries 1 to 3,
  // 275 gives 1.
  if (value <= boundaries[1]) return 0;
  if (value <= boundaries[2]) return 1;
  if (value <= boundaries[3]) return 2;
  return 3;
}

void ReadPrtCoefficients(const Coefficients& f, AVHCalibration* c) {
  const char* k = K(c);
  const char* s = S(c);
  const std::string blocking = f.Key("%s_ThermalBlocking", k);
  // A negative blocking value is raised to 0.
  if (f.Has(blocking)) c->nThermalBlocking = std::max(0, std::atoi(f.Text(blocking)));
  for (int p = 0; p < 4; ++p) {
    const std::string key = f.Key("%s_%s_ThermalAValuesPRT%d", k, s, p + 1);
    // An absent entry is no error; the five coefficients keep the zeros written by Reset.
    if (!f.Has(key)) continue;
    const std::vector<double> v = f.Numbers(key);
    if (v.size() < 5) Fail("@ErrorReadingThermalValue:Error reading thermal A Values from coefficient file.\n");
    for (int i = 0; i < 5; ++i) c->adfPRTCoeffs[p][i] = v[size_t(i)];
  }
}

void ReadRadianceOfSpace(const Coefficients& f, AVHCalibration* c) {
  const std::string key = f.Key("%s_%s_RadianceOfSpace", K(c), S(c));
  // Without this entry the radiance of space stays 0 for the three thermal channels.
  if (!f.Has(key)) return;
  const std::vector<double> v = f.Numbers(key);
  if (v.size() < 3)
    Fail("@InvalidRadianceSpaceValuesInCoeffFile:Invalid radiance of space values in coefficient file.\n");
  for (int i = 0; i < 3; ++i) c->adfRadianceOfSpace[i] = v[size_t(i)];
}

void ReadRadianceCorrection(const Coefficients& f, AVHCalibration* c) {
  // The band 3 entry decides for the whole set: once it exists, bands 4 and 5 must have theirs
  // too.
  if (!f.Has(f.Key("%s_%s_B03_RadCorrCoeffs", K(c), S(c)))) return;
  for (int b = 3; b <= 5; ++b) {
    const std::vector<double> v = f.Numbers(f.Key("%s_%s_B%02d_RadCorrCoeffs", K(c), S(c), b));
    if (v.size() < 3)
      Fail(
          "@ErrorReadingNonLinearRadiancecFromCoeffFile:Error reading non-linear radiance correction data from "
          "coefficient file.\n");
    for (int i = 0; i < 3; ++i) c->adfRadianceCorrection[b - 3][i] = v[size_t(i)];
  }
  // Set only after the three bands are read, because this flag switches the correction on in
  // AVHBuildThermalMaps and the temperature correction off in AVHComputeTempFromRadiance.
  c->bRadianceCorrection = 1;
}

// The steps build on each other: the boundaries fix the number of ranges, the ranges fix how many
// wave numbers are needed, and both go into the radiance boundaries.
void ReadThermalOther(const Coefficients& f, AVHCalibration* c) {
  const char* k = K(c);
  const char* s = S(c);
  ReadPrtCoefficients(f, c);
  const char* waveError =
      "@ErrorReadingCentralWaveNumberFromCoeffFile:Error reading central wave number values from coefficient file.\n";
  const std::string boundariesKey = f.Key("%s_%s_ThermalTemperatureBdysK", k, s);
  if (f.Has(boundariesKey)) {
    const std::vector<double> v = f.Numbers(boundariesKey);
    if (v.size() < 2 || v.size() > 5) Fail(waveError);
    // Two to five boundaries enclose one to four ranges, so the count of ranges is one less.
    c->nTempRanges = int(v.size()) - 1;
    for (size_t i = 0; i < v.size(); ++i) c->adfTempBoundaries[i] = v[i];
  }
  for (int b = 3; b <= 5; ++b) {
    const std::string key = f.Key("%s_%s_B%02d_CentralWaveNumbers", k, s, b);
    if (!f.Has(key)) continue;
    const std::vector<double> v = f.Numbers(key);
    if (int(v.size()) < c->nTempRanges) Fail(waveError);
    for (int i = 0; i < c->nTempRanges; ++i) c->adfWaveNumbers[b - 3][i] = v[size_t(i)];
  }
  const std::string range = f.Key("%s_CentralWaveNumber_RangeToUse", k);
  // 0 leaves the range to be chosen by temperature or radiance, while 1 to 4 forces that range.
  // The limits keep the later index nRangeToUse - 1 between 0 and 3.
  if (f.Has(range)) c->nRangeToUse = std::min(4, std::max(0, std::atoi(f.Text(range))));
  // Boundary b closes range b - 1 and is converted with that range's wave number; boundary 0 has
  // no range below it and uses the first. The results let RangeOf pick a range from a radiance as
  // it does from a temperature.
  for (int o = 0; o < 3; ++o)
    for (int b = 0; b < 5; ++b)
      c->adfRadianceBoundaries[o][b] =
          AVHComputeRadianceUsingPlanckEqn(c->adfTempBoundaries[b], c->adfWaveNumbers[o][std::max(b - 1, 0)]);
  ReadRadianceOfSpace(f, c);
  // As with the radiance correction, band 3 decides whether the response data are expected for the
  // three bands.
  if (f.Has(f.Key("%s_%s_B03_StartingWaveNumber", k, s))) {
    const char* responseError =
        "@ErrorReadingNormalizedResponseDataFromCoeffFile:Error reading normalized response data from coefficient "
        "file.\n";
    for (int b = 3; b <= 5; ++b) {
      const std::string start = f.Key("%s_%s_B%02d_StartingWaveNumber", k, s, b);
      const std::string step = f.Key("%s_%s_B%02d_WaveNumberIncrement", k, s, b);
      const std::string count = f.Key("%s_%s_B%02d_NumberOfIncrements", k, s, b);
      if (!f.Has(start) || !f.Has(step) || !f.Has(count)) Fail(responseError);
      const int n = std::atoi(f.Text(count));
      // The count comes from the file: a negative one is refused, and no
      // more are kept than the file's lines give.
      if (n <= 0 || n > 100000) Fail(responseError);
      const int o = b - 3;
      c->adfStartWaveNumber[o] = std::atof(f.Text(start));
      c->adfWaveNumberIncrement[o] = std::atof(f.Text(step));
      c->anIncrements[o] = n;
      std::free(c->padfResponse[o]);
      // The zero fill matters when n is not a multiple of 5: for n = 23 four lines are read, and
      // the last three entries keep a weight of 0.
      c->padfResponse[o] = static_cast<double*>(std::calloc(size_t(n), sizeof(double)));
      for (int line = 1; line <= n / 5; ++line) {
        const std::vector<double> v = f.Numbers(f.Key("%s_%s_B%02d_SpectralResponse%d", k, s, b, line));
        if (v.size() < 5) Fail(responseError);
        for (int i = 0; i < 5; ++i) c->padfResponse[o][5 * (line - 1) + i] = v[size_t(i)];
      }
    }
    c->bSpectralResponse = 1;
  }
  ReadRadianceCorrection(f, c);
  const std::string columnsKey = f.Key("%s_%s_NonlinearTempCorrColTempsC", k, s);
  if (f.Has(columnsKey)) {
    const char* tempError =
        "@ErrorReadingNonLinearTemperatureFromCoeffFile:Error reading non-linear temperature correction data from "
        "coefficient.\n";
    const std::vector<double> columns = f.Numbers(columnsKey);
    // At least two columns are needed because TemperatureCorrection interpolates between a column
    // and its right neighbour. The upper limit is the size of the arrays.
    if (columns.size() < 2 || columns.size() > AVH_CAL_MAX_COLUMNS) Fail(tempError);
    const std::string rowsKey = f.Key("%s_%s_NumNonlinearTempCorrRows", k, s);
    if (!f.Has(rowsKey)) Fail(tempError);
    const int rows = std::atoi(f.Text(rowsKey));
    if (rows < 2 || rows > AVH_CAL_MAX_ROWS) Fail(tempError);
    c->nTempCorrColumns = int(columns.size());
    c->nTempCorrRows = rows;
    for (size_t i = 0; i < columns.size(); ++i) c->adfColumnTempsC[i] = columns[i];
    for (int b = 3; b <= 5; ++b)
      for (int row = 1; row <= rows; ++row) {
        const std::vector<double> v = f.Numbers(f.Key("%s_%s_B%02d_TempCorr%d", k, s, b, row));
        // One number more than the columns, since each line starts with its row key, the scene
        // temperature.
        if (int(v.size()) < c->nTempCorrColumns + 1) Fail(tempError);
        c->adfRowKeys[b - 3][row - 1] = v[0];
        for (int col = 0; col < c->nTempCorrColumns; ++col) c->adfCorrections[b - 3][row - 1][col] = v[size_t(col) + 1];
      }
    // Raised last, once the table is complete for the three bands.
    c->bTempCorrection = 1;
  }
}

void ReadThermalKlm(const Coefficients& f, AVHCalibration* c) {
  ReadPrtCoefficients(f, c);
  // Unlike most entries of the other path, the wave numbers are required here, and a missing entry
  // fails the count check.
  const std::vector<double> waves = f.Numbers(f.Key("%s_%s_CentralWaveNumbers", K(c), S(c)));
  if (waves.size() < 3)
    Fail(
        "@ErrorReadingKLMCentralWaveNumberFromCoeffFile:Error reading KLM central wave number values from "
        "coefficient file.\n");
  // This calibration has a single wave number per channel, kept in range 0, where the KLM branches
  // look it up.
  for (int o = 0; o < 3; ++o) c->adfWaveNumbers[o][0] = waves[size_t(o)];
  ReadRadianceOfSpace(f, c);
  for (int n = 1; n <= 3; ++n) {
    const std::vector<double> v = f.Numbers(f.Key("%s_%s_BandThermal%d_EffectiveTempCoeffs", K(c), S(c), n));
    if (v.size() < 2)
      Fail("@ErrorReadingEffectiveTempFromCoeffFile:Error reading effective temp coeffs from coefficient file.\n");
    // The first number is the offset and the second the factor that AVHComputeTempFromRadiance
    // applies to the Planck temperature.
    c->adfEffectiveTemp[n - 1][0] = v[0];
    c->adfEffectiveTemp[n - 1][1] = v[1];
  }
  ReadRadianceCorrection(f, c);
}

void ReadThermal(const Coefficients& f, AVHCalibration* c) {
  const char* klm = f.Text(f.Key("%s_%s_KLMCalibration", K(c), S(c)));
  // Only ever raises the flag; it relies on Reset having cleared it or on the setup having read
  // the same entry already.
  if (klm && strncasecmp(klm, "TRUE", 4) == 0) c->bKLM = 1;
  if (c->bKLM)
    ReadThermalKlm(f, c);
  else
    ReadThermalOther(f, c);
}

// The record may come uninitialised: it is zeroed, not cleaned up.
void Reset(AVHCalibration* c, const char* keyWord, const char* satellite) {
  // Response arrays still held by the record would lose their pointers here, so a record that was
  // set up before has to pass through AVHCleanupCalibration first.
  std::memset(c, 0, sizeof *c);
  CopyName(c->szKeyWord, keyWord);
  CopyName(c->szSatellite, satellite);
}

// The caller's output scaling of one ordinal, when all four arrays are
// given.
struct Scaling {
  bool on = false;
  double gain = 1, offset = 0;
  int minimum = 0, maximum = 0;
  Scaling(const double* gains, const double* offsets, const int32_t* minimums, const int32_t* maximums, int o) {
    // One missing array switches the whole scaling off, and values then pass unchanged.
    if (!gains || !offsets || !minimums || !maximums) return;
    on = true;
    gain = gains[o];
    // An offset within rounding noise of zero is taken as exactly 0.
    offset = std::fabs(offsets[o]) < 1e-9 ? 0 : offsets[o];
    minimum = minimums[o];
    maximum = maximums[o];
  }
  double operator()(double value) const {
    if (!on) return value;
    value = value * gain + offset;
    // Equal limits mean no clamping. With gain 10, offset 0 and limits 0 to 100, a value of 12.34
    // becomes 123.4 and is cut to 100.
    if (minimum != maximum) value = std::min<double>(maximum, std::max<double>(minimum, value));
    return value;
  }
};

double Lookup(const double (*maps)[AVH_CAL_COUNTS], int ordinal, int count) {
  if (ordinal < 1 || ordinal > 3) return 0;
  // Counts outside the table take its first or last entry, while an unknown ordinal has already
  // returned 0.
  return maps[ordinal - 1][std::min(AVH_CAL_COUNTS - 1, std::max(0, count))];
}

// The non-linear temperature correction of ordinal o at scene temperature
// t, bilinear in the internal target temperature and t.
double TemperatureCorrection(const AVHCalibration* c, int o, double t) {
  const int columns = c->nTempCorrColumns, rows = c->nTempCorrRows;
  // Counts the columns at or below the target temperature, which requires the column temperatures
  // to ascend. They are in Celsius and the target in kelvin, hence the 273.15.
  int below = 0;
  for (int i = 0; i < columns; ++i)
    if (c->adfColumnTempsC[i] + 273.15 <= c->dfTargetTemperature) ++below;
  // Picks the left column of a pair, staying within the table at either end. With columns at 10,
  // 15 and 20 °C and a target of 290.15 K, two lie below, so k is 1 and u is 2 / 5 = 0.4.
  const int k = below == 0 ? 0 : below == columns ? columns - 2 : below - 1;
  const double u =
      (c->dfTargetTemperature - (c->adfColumnTempsC[k] + 273.15)) / (c->adfColumnTempsC[k + 1] - c->adfColumnTempsC[k]);
  const double* keys = c->adfRowKeys[o];
  // The row keys must ascend too. Outside them the first or last row is used as it stands, whereas
  // the columns extrapolate, since u may fall below 0 or exceed 1.
  int under = 0;
  for (int r = 0; r < rows; ++r)
    if (keys[r] <= t) ++under;
  double value[2];
  for (int j = 0; j < 2; ++j) {
    const int col = k + j;
    if (under == 0) {
      value[j] = c->adfCorrections[o][0][col];
    } else if (under == rows) {
      value[j] = c->adfCorrections[o][rows - 1][col];
    } else {
      const int lower = under - 1, upper = under;
      const double span = keys[upper] - keys[lower];
      // Halfway between keys 280 and 290 the weight is 0.5; equal keys take the lower row and
      // avoid a division by zero.
      const double w = std::fabs(span) < 1e-9 ? 0 : (t - keys[lower]) / span;
      value[j] = w * c->adfCorrections[o][upper][col] + (1 - w) * c->adfCorrections[o][lower][col];
    }
  }
  // Blends the two column values by the target temperature's place between them.
  return (1 - u) * value[0] + u * value[1];
}

}  // namespace

double AVHComputeRadianceUsingPlanckEqn(double t, double v) {
  // A temperature of 0 would divide by zero in the exponent; 0 is returned as the radiance.
  if (std::fabs(t) < 1e-9) return 0;
  const double d = std::exp(kC2 * v / t) - 1;
  return std::fabs(d) < 1e-9 ? 0 : kC1 * v * v * v / d;
}

// Solves the radiance formula for the temperature, so feeding it the result of
// AVHComputeRadianceUsingPlanckEqn at the same v returns the original t.
double AVHComputeTempUsingPlanckEqn(double r, double v) {
  if (std::fabs(r) < 1e-9) return 0;
  const double x = kC1 * v * v * v / r + 1;
  // The logarithm needs a positive argument, which a strongly negative radiance would not give.
  return x < 1e-9 ? 0 : kC2 * v / std::log(x);
}

void AVHSetupForCalibration(AVHCalibration* c, const char* keyWord, const char* satellite, int year, double day,
                            const char* coefficientFile) {
  // Has to come first, since it clears the whole record and the keys below are built from the
  // names it stores.
  Reset(c, keyWord, satellite);
  c->nImageYear = year;
  c->dfImageDay = day;
  // The default split takes channels 1 and 2 as visible and 3 to 5 as thermal;
  // AVHSetupForKLMCalibration may later move channel 3.
  c->nFirstVisibleChannel = 1, c->nFirstVisibleToCalibrate = 1, c->nLastVisibleToCalibrate = 2;
  c->nFirstThermalChannel = 3, c->nFirstThermalToCalibrate = 3, c->nLastThermalToCalibrate = 5;
  Coefficients f{ReadCoefficients(coefficientFile), c};
  const char* k = K(c);
  const char* s = S(c);
  const char* klm = f.Text(f.Key("%s_%s_KLMCalibration", k, s));
  // Read before ReadThermal does so again, because the choice of visible coefficients below
  // already depends on it.
  c->bKLM = klm && strncasecmp(klm, "TRUE", 4) == 0;
  const char* launch = f.Text(f.Key("%s_%s_LaunchDate", k, s));
  // Ten characters are needed, since the year is cut from position 0, the month from 5 and the day
  // from 8, as in 1994-12-30.
  if (!launch || std::strlen(launch) < 10)
    IMPError(11, IMP_ERROR,
             NLSLookup("@UnableToExtract_EXP_LaunchDateFromCalibrationCoefffFile:Unable to extract %s launch date "
                       "from calibration coefficient file.\n"),
             s);
  const std::string date(launch);
  c->nLaunchYear = std::atoi(date.substr(0, 4).c_str());
  c->dfLaunchDay = AVHConvertDateToDayOfYear(c->nLaunchYear, std::atoi(date.substr(5, 2).c_str()),
                                             std::atoi(date.substr(8, 2).c_str()));
  if (!c->bKLM) {
    for (int b = 1; b <= 2; ++b) {
      const std::vector<double> v = f.Numbers(f.Key("%s_%s_%d_B%02d_PWLCoeffs", k, s, year, b));
      // Coefficients are stored per image year. A year without an entry leaves zeros, which
      // AVHBuildVisibleMaps then reports as a zero gain.
      if (v.size() >= 4)
        for (int i = 0; i < 4; ++i) c->adfRange1Coeffs[b - 1][i] = v[size_t(i)];
    }
  } else {
    // Band 3 is included because channel 3 can become a visible one under KLM.
    for (int b = 1; b <= 3; ++b) {
      const std::string cutoff = f.Key("%s_%s_%d_B%02d_Range1_Cutoff", k, s, year, b);
      if (f.Has(cutoff)) c->anCutoff[b - 1] = std::atoi(f.Text(cutoff));
      const std::vector<double> r1 = f.Numbers(f.Key("%s_%s_%d_B%02d_Range1_PWLCoeffs", k, s, year, b));
      const std::vector<double> r2 = f.Numbers(f.Key("%s_%s_%d_B%02d_Range2_PWLCoeffs", k, s, year, b));
      for (int i = 0; i < 4 && r1.size() >= 4; ++i) c->adfRange1Coeffs[b - 1][i] = r1[size_t(i)];
      for (int i = 0; i < 4 && r2.size() >= 4; ++i) c->adfRange2Coeffs[b - 1][i] = r2[size_t(i)];
    }
  }
  // The cast truncates, so the 0.001 keeps a difference such as 99.9999999 from counting as 99
  // days.
  c->nDaysSinceLaunch = int(AVHComputeModifiedJulianDate(year, day) -
                            AVHComputeModifiedJulianDate(c->nLaunchYear, c->dfLaunchDay) + 0.001);
  ReadThermal(f, c);
}

// Call this after AVHSetupForCalibration, which resets the record and sets the bKLM tested below.
// A null file leaves channel 3A off.
void AVHSetupForKLMCalibration(AVHCalibration* c, FILE* fp) {
  c->bChannel3A = 0;
  if (fp) {
    HeapList meta(GDBMetaDataIO(fp, 0, 1, 0, nullptr));
    const char* satellite = FetchAuxEntry(meta.get(), "AVHRR_SatelliteDesc");
    const char* select = FetchAuxEntry(meta.get(), "AVHRR_Channel3Select");
    // Seven characters are compared, so text after the satellite number does not matter.
    const bool klm =
        satellite && (strncasecmp(satellite, "NOAA-15", 7) == 0 || strncasecmp(satellite, "NOAA-16", 7) == 0 ||
                      strncasecmp(satellite, "NOAA-17", 7) == 0);
    if (klm && select && strncasecmp(select, "3A", 2) == 0) c->bChannel3A = 1;
  }
  Debug("IsChannel3ASelect: %d\n", c->bChannel3A);
  // Channel 3 moves from the thermal to the visible range, so AVHBuildVisibleMaps handles it and
  // the thermal loops start at channel 4.
  if (c->bKLM && c->bChannel3A) {
    c->nLastVisibleToCalibrate = 3;
    c->nFirstThermalToCalibrate = 4;
  }
}

void AVHSetupForThermalCalibration(AVHCalibration* c, const char* keyWord, const char* satellite,
                                   double targetTemperature, const char* coefficientFile) {
  Reset(c, keyWord, satellite);
  // The temperature is given by the caller instead of being derived from PRT counts. The channel
  // limits stay 0, so this setup serves AVHComputeTempFromRadiance and not the map builders.
  c->dfTargetTemperature = targetTemperature;
  Coefficients f{ReadCoefficients(coefficientFile), c};
  ReadThermal(f, c);
}

void AVHSetRadCountsForCalibration(AVHCalibration* c, const double* prt, const double* blackbody, const double* space) {
  // A null array stands for counts of 0. The counts have to be set after the setup, whose reset
  // would clear them, and before the thermal maps are built.
  for (int i = 0; i < 4; ++i) c->adfPRTCounts[i] = prt ? prt[i] : 0;
  for (int i = 0; i < 3; ++i) {
    c->adfBlackbodyCounts[i] = blackbody ? blackbody[i] : 0;
    c->adfSpaceCounts[i] = space ? space[i] : 0;
  }
}

void AVHComputeThermalCalibrationParameters(AVHCalibration* c) {
  double sum = 0;
  for (int p = 0; p < 4; ++p) {
    const double n = c->adfPRTCounts[p];
    const double* a = c->adfPRTCoeffs[p];
    // Turns one PRT count into a temperature by a polynomial of degree 4; the mean of the four
    // becomes the target temperature.
    sum += a[0] + a[1] * n + a[2] * n * n + a[3] * n * n * n + a[4] * n * n * n * n;
  }
  c->dfTargetTemperature = sum / 4;
  const double t = c->dfTargetTemperature;
  for (int o = 0; o < 3; ++o) {
    if (c->bKLM) {
      if (std::fabs(c->adfEffectiveTemp[o][1]) < 1e-9)
        Fail("@EffectiveTempBCoeffisZero:Effective temp B coeff is zero.\n");
      c->adfBlackbodyRadiance[o] = AVHComputeRadianceUsingPlanckEqn(t, c->adfWaveNumbers[o][0]);
    } else if (c->bSpectralResponse) {
      double weighted = 0, weights = 0;
      for (int j = 0; j < c->anIncrements[o]; ++j) {
        const double r = c->padfResponse[o][j];
        // The blackbody radiance is the mean of Planck radiances over the band, weighted by the
        // response at each wave number; sample j lies j increments above the start.
        weighted +=
            r * AVHComputeRadianceUsingPlanckEqn(t, c->adfStartWaveNumber[o] + j * c->adfWaveNumberIncrement[o]);
        weights += r;
      }
      c->adfBlackbodyRadiance[o] = weights != 0 ? weighted / weights : 0;
    } else {
      // Without response data one wave number stands for the band, taken from the forced range or
      // the one that holds the target temperature.
      const int range = c->nRangeToUse > 0 ? c->nRangeToUse - 1 : RangeOf(c->adfTempBoundaries, t);
      c->adfBlackbodyRadiance[o] = AVHComputeRadianceUsingPlanckEqn(t, c->adfWaveNumbers[o][range]);
    }
  }
  for (int channel = c->nFirstThermalToCalibrate; channel <= c->nLastThermalToCalibrate; ++channel) {
    const int o = channel - 3;
    if (o < 0 || o > 2) continue;
    const double delta = c->adfBlackbodyCounts[o] - c->adfSpaceCounts[o];
    // Equal blackbody and space counts give no line to fit. The gain of 0 tells
    // AVHBuildThermalMaps to fill the channel with zeros.
    if (std::fabs(delta) < 1e-9) {
      DebugOver(0, "Unable to compute gain coefficient for thermal channel %d\n", o + 1);
      c->adfThermalGain[o] = 0;
    } else {
      // Fits a line through two known points. With radiance 100 at blackbody count 400 and 0 at
      // space count 1000, the gain is -1/6 and the intercept about 166.7, so count 400 gives 100
      // again.
      c->adfThermalGain[o] = (c->adfBlackbodyRadiance[o] - c->adfRadianceOfSpace[o]) / delta;
    }
    c->adfThermalIntercept[o] = c->adfRadianceOfSpace[o] - c->adfThermalGain[o] * c->adfSpaceCounts[o];
  }
}

void AVHBuildVisibleMaps(AVHCalibration* c, const double* gains, const double* offsets, const int32_t* minimums,
                         const int32_t* maximums) {
  const double days = c->nDaysSinceLaunch;
  for (int channel = c->nFirstVisibleToCalibrate; channel <= c->nLastVisibleToCalibrate; ++channel) {
    const int o = channel - 1;
    if (o < 0 || o > 2) continue;
    const double* r1 = c->adfRange1Coeffs[o];
    const double* r2 = c->adfRange2Coeffs[o];
    // Gain and offset drift linearly with age: a slope of 0.0001 and a base of 1.5 give a gain of
    // 1.6 after 1000 days.
    c->adfGain1[o] = days * r1[0] + r1[1];
    c->adfOffset1[o] = days * r1[2] + r1[3];
    c->adfGain2[o] = days * r2[0] + r2[1];
    c->adfOffset2[o] = days * r2[2] + r2[3];
    if (std::fabs(c->adfGain1[o]) < 1e-9)
      IMPError(11, IMP_ERROR,
               NLSLookup("@InvalidPWLCoeffForVisible_CHAN_:Invalid PWL coefficients for visible channel %d.\n"),
               channel);
    // The second range is used only under KLM, so its gain is not tested otherwise.
    if (c->bKLM && std::fabs(c->adfGain2[o]) < 1e-9)
      IMPError(11, IMP_ERROR, "Invalid PWL coefficients for visible channel %d.\n", channel);
    const Scaling scale(gains, offsets, minimums, maximums, o);
    for (int count = 0; count < AVH_CAL_COUNTS; ++count) {
      // The cutoff count itself still belongs to the first range.
      const bool upper = c->bKLM && count > c->anCutoff[o];
      const double value =
          upper ? (count - c->adfOffset2[o]) / c->adfGain2[o] : (count - c->adfOffset1[o]) / c->adfGain1[o];
      c->adfVisibleMaps[o][count] = scale(value);
    }
  }
}

void AVHBuildThermalMaps(AVHCalibration* c, int temperature, const double* gains, const double* offsets,
                         const int32_t* minimums, const int32_t* maximums) {
  // Runs first because the loop needs its gains and intercepts, which in turn need the counts from
  // AVHSetRadCountsForCalibration.
  AVHComputeThermalCalibrationParameters(c);
  for (int channel = c->nFirstThermalToCalibrate; channel <= c->nLastThermalToCalibrate; ++channel) {
    const int o = channel - 3;
    if (o < 0 || o > 2) continue;
    const Scaling scale(gains, offsets, minimums, maximums, o);
    for (int count = 0; count < AVH_CAL_COUNTS; ++count) {
      // The zero is stored without scaling, so the caller's offset and limits do not apply to it.
      if (std::fabs(c->adfThermalGain[o]) < 1e-9) {
        c->adfThermalMaps[o][count] = 0;
        continue;
      }
      double r = c->adfThermalGain[o] * count + c->adfThermalIntercept[o];
      if (c->bRadianceCorrection) {
        const double* k = c->adfRadianceCorrection[o];
        // Under KLM the polynomial is added to the radiance; otherwise it replaces it. With r =
        // 100 and k = {0.01, 0.0001, 2} the polynomial is 4, so KLM gives 104.
        r = (c->bKLM ? r : 0) + k[0] * r + k[1] * r * r + k[2];
      }
      // The radiance is already corrected at this point, so the temperature follows from the
      // corrected value. Ordinals start at 1 there, hence o + 1.
      const double value = temperature ? AVHComputeTempFromRadiance(c, o + 1, r) : r;
      c->adfThermalMaps[o][count] = scale(value);
    }
  }
}

double AVHComputeVisibleRadianceUsingMaps(const AVHCalibration* c, int ordinal, int count) {
  // Valid once AVHBuildVisibleMaps has run for the channel; for visible channels the ordinal
  // equals the channel number.
  return Lookup(c->adfVisibleMaps, ordinal, count);
}

double AVHComputeThermalValueUsingMaps(const AVHCalibration* c, int ordinal, int count) {
  // Ordinal 1 means channel 3 here, and the values are temperatures or radiances depending on how
  // AVHBuildThermalMaps was called.
  return Lookup(c->adfThermalMaps, ordinal, count);
}

double AVHComputeTempFromRadiance(const AVHCalibration* c, int ordinal, double radiance) {
  if (ordinal < 1 || ordinal > 3) return 0;
  const int o = ordinal - 1;
  if (c->bKLM) {
    const double t = AVHComputeTempUsingPlanckEqn(radiance, c->adfWaveNumbers[o][0]);
    // The Planck temperature is adjusted linearly by the effective temperature coefficients.
    return c->adfEffectiveTemp[o][0] + c->adfEffectiveTemp[o][1] * t;
  }
  // The range is chosen among radiance boundaries, since the temperature is not known yet.
  const int range = c->nRangeToUse > 0 ? c->nRangeToUse - 1 : RangeOf(c->adfRadianceBoundaries[o], radiance);
  double t = AVHComputeTempUsingPlanckEqn(radiance, c->adfWaveNumbers[o][range]);
  // The two non-linear corrections exclude each other: with radiance coefficients loaded, the
  // temperature table is left aside so that the effect is not corrected twice.
  if (!c->bRadianceCorrection && c->bTempCorrection) t += TemperatureCorrection(c, o, t);
  return t;
}

void AVHCleanupCalibration(AVHCalibration* c) {
  for (double*& r : c->padfResponse) {
    std::free(r);
    // Clearing the pointer makes a second cleanup harmless, as free accepts null.
    r = nullptr;
  }
}
