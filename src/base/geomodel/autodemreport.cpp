// The report texts of the automatic DEM extraction and the merge rule of
// its geocoded DEM.
#include "base/geomodel/autodemreport.h"

#include <strings.h>

#include <cmath>
#include <cstdio>

#include "base/low/utilities.h"

// Turns the figures of a DEM extraction into report text and decides how a new elevation enters an
// occupied cell. The two text functions only format what they are given, apart from the success
// ratio and the error statistics, which they derive themselves. For merging, AutoDemMergeModeOf
// picks the mode once from an option text, and AutoDemMergeCell then applies it cell by cell.
std::string AutoDemSummaryText(const AutoDemSummaryInfo& s) {
  std::string out = "DEM Extraction summary\n";
  out += MkName(" CellSpacing: Every %d Pixel\n", s.interval);
  out += MkName(" DEMElevationMin: %f\n", s.minimum);
  out += MkName(" DEMElevationMax: %f\n", s.maximum);
  out += MkName(" DEMBackGroundValue: %d\n", s.background);
  out += MkName(" DEMFailureValue: %d\n", s.failed);
  out += " DEMEditing: " + s.editing + "\n";
  // Failures are counted within valid, so 50 failures among 1000 cells give 0.95. Without cells
  // the result is 0 and the division is skipped.
  const double success = s.valid > 0 ? 1.0 - static_cast<double>(s.failures) / s.valid : 0.0;
  out += MkName(" DEMCorrelationSuccessPercent: %f\n", success);
  return out;
}

std::string AutoDemRmsText(const std::vector<AutoDemPoint>& points, bool check, bool geocoded) {
  if (points.empty()) return "No points inside DEM Window\n\n";
  std::string out;
  // Both heading sets sit above the same row format, so their columns have to keep matching the
  // widths used in the loop below.
  if (geocoded) {
    out += check ? "     Check        GCP       GCP        GCP      Calc     Diff\n"
                 : "      GCP         GCP       GCP        GCP      Calc     Diff\n";
    out += "      IDs          X         Y         Elev     Elev     Elev\n";
    out += "----------------  -------   -------    -------  -------  -------\n";
  } else {
    out += check ? "     Check         DEM      DEM     GCP      Calc     Diff\n"
                 : "      GCP          DEM      DEM     GCP      Calc     Diff\n";
    out += check ? "      Pts         Pixel    Line     Elev     Elev     Elev\n"
                 : "      IDs         Pixel    Line     Elev     Elev     Elev\n";
    out += "----------------  -------  -------  -------  -------  -------\n";
  }
  double sum = 0, squares = 0, worst = 0;
  for (const AutoDemPoint& p : points) {
    // The sign is kept, so a positive difference means the DEM lies above the point.
    const double diff = p.dem - p.gcp;
    char line[160];
    // The width of 16 pads short ids but does not cut long ones, which push the other columns to
    // the right.
    std::snprintf(line, sizeof line, "%16s  %7.1f  %7.1f  %7.1f  %7.1f  %7.1f\n", p.id.c_str(), p.a, p.b, p.gcp, p.dem,
                  diff);
    out += line;
    sum += diff;
    squares += diff * diff;
    worst = std::fmax(worst, std::fabs(diff));
  }
  const double n = static_cast<double>(points.size());
  out += check ? MkName("\n\nNo. of Check Pts : %d\n", static_cast<int>(points.size()))
               : MkName("\n\nNo. of GCPs      : %d\n", static_cast<int>(points.size()));
  // Differences of 3 and -1 give an RMS of 2.2 and an average of 1.0, since opposite signs cancel
  // only in the average. The early return for an empty list keeps n above 0.
  const double rms = std::sqrt(squares / n), average = sum / n;
  if (geocoded) {
    out += MkName("RMS Error     : %7.1f\n", rms);
    out += MkName("Average Error : %7.1f\n", average);
    out += MkName("Maximum Error : %7.1f\n\n\n", worst);
  } else {
    out += MkName("RMS Error        : %7.1f\n", rms);
    out += MkName("Average Error    : %7.1f\n", average);
    out += MkName("Maximum Error    : %7.1f\n\n\n", worst);
  }
  return out;
}

AutoDemMergeMode AutoDemMergeModeOf(const char* text, bool scoresOnBothSides) {
  // Without scores on both sides a request for the highest score ends as AUTODEM_REPLACE, as does
  // a null or unknown text.
  if (text && strncasecmp(text, "HIGH", 4) == 0 && scoresOnBothSides) return AUTODEM_HIGHEST_SCORE;
  if (text && strncasecmp(text, "AVER", 4) == 0) return AUTODEM_AVERAGE;
  return AUTODEM_REPLACE;
}

void AutoDemMergeCell(AutoDemMergeMode mode, float* cell, float* cellScore, float z, float score, float failed,
                      float background) {
  switch (mode) {
    case AUTODEM_HIGHEST_SCORE:
      // On equal scores the value already in the cell stays, and without a score array this mode
      // changes nothing.
      if (cellScore && score > *cellScore) {
        *cell = z;
        *cellScore = score;
      }
      break;
    case AUTODEM_AVERAGE:
      // Each merge halves the weight of what came before: 10, then 20, then 40 gives 27.5, so the
      // order of entries matters.
      if (*cell != background && *cell != failed) *cell = static_cast<float>((static_cast<double>(*cell) + z) / 2);
      break;
    default:
      *cell = z;
  }
}
