// The texts of the automatic DEM extraction's report (its summary and the
// RMS error tables against control and check points) and the merge of an
// extracted elevation into a cell of a geocoded DEM.
#pragma once

#include <string>
#include <vector>

// The summary after the last level, from "DEM Extraction summary" on.
struct AutoDemSummaryInfo {
  int interval = 1;
  double minimum = 0, maximum = 0;
  int background = 0, failed = 0;
  std::string editing;
  long valid = 0, failures = 0;  // cells not background; failures among them
};
std::string AutoDemSummaryText(const AutoDemSummaryInfo& info);

// One row of an RMS table: where the point fell (DEM pixel and line, or
// its own ground x and y) and the two elevations.
struct AutoDemPoint {
  std::string id;
  double a = 0, b = 0;
  double gcp = 0, dem = 0;
};
// One table: the control point table (check false) or the check point
// table, on the epipolar DEM (geocoded false) or the geocoded DEM, with its
// count, RMS, signed average and largest error; an empty one says so.
std::string AutoDemRmsText(const std::vector<AutoDemPoint>& points, bool check, bool geocoded);

// How entries go into a geocoded cell that already holds a value.
enum AutoDemMergeMode { AUTODEM_REPLACE, AUTODEM_HIGHEST_SCORE, AUTODEM_AVERAGE };
AutoDemMergeMode AutoDemMergeModeOf(const char* text, bool scoresOnBothSides);
// Applies one entry (z, score) to a cell and its score (null without one).
void AutoDemMergeCell(AutoDemMergeMode mode, float* cell, float* cellScore, float z, float score, float failed,
                      float background);
