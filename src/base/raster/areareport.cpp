// The area report and the area cross tabulation: tallies taken pixel by
// pixel, written out as text when the walk ends.
#include "base/raster/areareport.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/proj/conunits.h"
#include "base/proj/geosys.h"

namespace {

// Tallies pixel counts by class in Evaluate and turns them into text in Terminate, so nothing is
// printed until the counts are complete. The single-layer report keeps one ordered map from value
// to count. The cross tabulation keeps a record for each pair of classes, found again through a
// pixel cache, plus separate row and column totals. The association coefficients and the printed
// percentages are derived from those records and totals together, so the three must grow by the
// same counts. InitializeOperations has to come first, because it checks the number of layers and
// sets the layout of the pair table.
constexpr int kPixelSystem = 5;

std::string Description(const LayerDef& def) {
  char text[1024] = {};
  if (def.GetType() == LAYERDEF_IMAGE)
    GDBChanDescIO(def.GetFILEPtr(), 0, def.GetIndex(), text);
  else
    GDBSegDescIO(def.GetFILEPtr(), 0, def.GetType(), def.GetIndex(), text);
  return text;
}

std::string FileName(const LayerDef& def) {
  const char* name = fp2filename(def.GetFILEPtr());
  return name ? name : "";
}

}  // namespace

// The absolute values keep the area positive when an axis has a negative pixel size. With a
// conversion factor of 0.0001, pixels of 30 by -30 give 0.09. The label may be null when only the
// number is wanted.
double AreaReportBase::PixelArea(std::string* label) const {
  char normal[64] = {};
  const bool pixels = DecodeGeosys(Georef.geosys, normal) == kPixelSystem;
  if (label) *label = pixels ? "Pixel" : Units;
  return CONGetAreaConversionFactor(Georef.geosys, Units.c_str()) * std::fabs(Georef.pixel_x) *
         std::fabs(Georef.pixel_y);
}

void AreaReportBase::WriteLayerLine(const char* title, const LayerDef& def) const {
  DKFPrintf(Report(), "%s: %s %d - %s\n", title, FileName(def).c_str(), def.GetIndex(), Description(def).c_str());
}

// A negative mask index means there is no mask. The flag decides whether that absence gets its own
// line: the area report asks for it, the cross tabulation leaves it out.
void AreaReportBase::WriteMaskLine(bool none) const {
  if (MaskDef.GetIndex() < 0) {
    if (none) DKFPrintf(Report(), "Mask Layer    : None\n\n");
    return;
  }
  const char* kind = GDBLayerTypeToShortName(MaskDef.GetType());
  DKFPrintf(Report(), "Mask Layer    : %s %d [%s]- %s\n\n", FileName(MaskDef).c_str(), MaskDef.GetIndex(),
            kind ? kind : "", Description(MaskDef).c_str());
}

const char* AreaReportBase::ClassEntry(const LayerDef& def, const char* suffix, int value) {
  return GDBFetchMetaDataEntry(def.GetFILEPtr(), def.GetType(), def.GetIndex(), MkName("Class_%d_%s", value, suffix));
}

// Evaluate reads only values[0] and Terminate only the front layer, so exactly one layer is
// expected.
int AreaReport::InitializeOperations() {
  if (Layers.size() != 1)
    IMPError(1, IMP_ERROR, "%s", NLSLookup("@MustSpecOnly1RasterLayers:Must specifiy only 1 raster input layers"));
  return 1;
}

// The count is the weight of this value: one call can stand for several pixels. A value met for
// the first time starts from zero, and the map's ascending order becomes the order of the report
// lines.
float AreaReport::Evaluate(int count, float* values) {
  Tally[values[0]] += count;
  return values[0];
}

int AreaReport::Terminate() {
  FILE* out = Report();
  const LayerDef& input = Layers.front();
  std::string label;
  const double pixelArea = PixelArea(&label);
  DKFPrintf(out, "Area Report\n\n");
  DKFPrintf(out, "Layer         : %s %d - %s\n\n", FileName(input).c_str(), input.GetIndex(),
            Description(input).c_str());
  WriteMaskLine(true);
  DKFPrintf(out,
            "Pixel   Legend                                   Area(%%) Cumm Area   Count       Area(%s)\n"
            "-----------------------                           -----    -----      ------        -------",
            label.c_str());
  // Channels of type 4 print the value itself with its fraction. Everything else is cut to an
  // integer, which is also the number used to look up the class description.
  const bool real = input.GetType() == LAYERDEF_IMAGE && GDBChanType(input.GetFILEPtr(), input.GetIndex()) == 4;
  double total = 0;
  // The total needs its own pass, because the first line printed already divides by it.
  for (const auto& entry : Tally) total += entry.second;
  double running = 0;
  for (const auto& [value, count] : Tally) {
    if (real) {
      DKFPrintf(out, "\n%-46g", static_cast<double>(value));
    } else {
      const int m = static_cast<int>(value);
      // The entry lives in a rotating buffer: copy it before the next name.
      const char* desc = ClassEntry(input, "Desc", m);
      // Both forms fill 46 columns (3 + 1 + 40 + 2 with a description), the same width as the
      // real-valued form, so the figures line up. A description over 40 characters pushes its own
      // line to the right.
      if (desc)
        DKFPrintf(out, "\n%-3d %-40s  ", m, std::string(desc).c_str());
      else
        DKFPrintf(out, "\n%-46d", m);
    }
    // Counts of 30 and 10 give a total of 40, shares of 75 and 25, and a running share of 75 and
    // then 100. The test avoids dividing by a zero total.
    const double share = total > 0 ? count / total * 100 : 0;
    running += share;
    DKFPrintf(out, "%9.2f  ", share);
    DKFPrintf(out, "%7.2f ", running);
    DKFPrintf(out, "%11.0lf", static_cast<double>(count));
    DKFPrintf(out, "%15.2lf", count * pixelArea);
  }
  DKFPrintf(out, "\n-----------------------                           -----    -----      ------        -------\n");
  DKFPrintf(out, "Total of %3d values                              100.00         %12.0lf%15.2lf\n",
            static_cast<int>(Tally.size()), total, total * pixelArea);
  return 1;
}

// Layer 0 supplies the rows and layer 1 the columns everywhere below, so the order of the layers
// sets the orientation of the table.
int AreaCrossTAB::InitializeOperations() {
  if (Layers.size() != 2)
    IMPError(1, IMP_ERROR, "%s", NLSLookup("@MustSpecJust2RasterInputLayers:Must specifiy just 2 raster input layers"));
  PairTable.SetLayout(2, true);
  return 1;
}

float AreaCrossTAB::Evaluate(int count, float* values) {
  // Created on the first call, so Width and Height must be set by then. The product is widened to
  // 64 bits before multiplying: 50000 by 50000 is 2.5 billion, beyond a 32-bit int, and a fifth of
  // it is 500 million.
  if (!Pairs) {
    Pairs = std::make_unique<pixelCache>();
    Pairs->Initialize(PIXELKEY_INT_ID, 2, static_cast<int64_t>(Width) * Height / 5);
  }
  // The casts drop fractions, so 3.2 and 3.7 fall into the same class 3.
  const int32_t key[2] = {static_cast<int32_t>(values[0]), static_cast<int32_t>(values[1])};
  // The number stored in the cache is handed to AddCount to select the pair's record. Each new key
  // therefore needs one InsertNext and one Add, in step, or later hits would count towards another
  // pair.
  const double found = Pairs->Find(key);
  if (found != pixelCache::kNotFound) {
    PairTable.AddCount(static_cast<int>(found), count);
  } else {
    const int32_t id = Pairs->InsertNext(key);
    // A failed Add leaves before the row and column totals change.
    if (!PairTable.Add(key, count, &id, 0)) return -1.0f;
  }
  // Both totals take the same count, so the rows and the columns add up to the same number of
  // pixels.
  RowTally[key[0]] += count;
  ColumnTally[key[1]] += count;
  return values[0];
}

// Starting every known column at zero gives each row the same columns in the same order as the
// heading, with 0 where the pair never occurred. Each call scans all the pair records.
std::map<int32_t, int64_t> AreaCrossTAB::GetColumnMap(int32_t row) const {
  std::map<int32_t, int64_t> columns;
  for (const auto& entry : ColumnTally) columns[entry.first] = 0;
  for (const ConditionRecord& record : PairTable.records)
    if (record.intValues[0] == row) columns[record.intValues[1]] += record.count;
  return columns;
}

void AreaCrossTAB::GetCoefficents(double* chiSquare, double* contingency, double* tschuprow, double* cramer) const {
  *chiSquare = *contingency = *tschuprow = *cramer = 0;
  double n = 0;
  for (const auto& entry : ColumnTally) n += static_cast<double>(entry.second);
  // With nothing tallied the four results stay 0 and no division by n takes place.
  if (n <= 0) return;
  std::map<std::pair<int32_t, int32_t>, double> observed;
  for (const ConditionRecord& record : PairTable.records)
    observed[{record.intValues[0], record.intValues[1]}] += record.count;
  double chi = 0;
  // Runs over every row and column combination, not just the recorded pairs: a combination that
  // never occurred has an observed count of 0 and still adds its expected count to chi-square.
  for (const auto& [r, nr] : RowTally)
    for (const auto& [c, nc] : ColumnTally) {
      // The expected count if the layers were independent. Two classes each, with 10 pixels in
      // each diagonal cell, give n = 20 and e = 10 * (10 / 20) = 5. Each of the four cells adds 5,
      // so chi is 20, the contingency coefficient is 0.7071, and T and V are both 1.
      const double e = static_cast<double>(nc) * (static_cast<double>(nr) / n);
      auto found = observed.find({r, c});
      const double o = found == observed.end() ? 0 : found->second;
      if (e != 0) chi += (o - e) * ((o - e) / e);
    }
  *chiSquare = chi;
  *contingency = std::sqrt(chi / (chi + n));
  const double rows = static_cast<double>(RowTally.size()), cols = static_cast<double>(ColumnTally.size());
  // With a single row or column the divisors would be zero, so T and V keep their 0.
  if (rows > 1 && cols > 1) {
    *tschuprow = std::sqrt((chi / n) / std::sqrt((rows - 1) * (cols - 1)));
    *cramer = std::sqrt((chi / n) / std::min(rows - 1, cols - 1));
  }
}

int AreaCrossTAB::Terminate() {
  FILE* out = Report();
  const LayerDef& rowLayer = Layers[0];
  const LayerDef& columnLayer = Layers[1];
  std::string label;
  const double pixelArea = PixelArea(&label);
  // Cast the same way as the class keys in Evaluate, so the equality tests below compare like with
  // like.
  const int32_t rowNoData = static_cast<int32_t>(LayerNoData[0]);
  const int32_t columnNoData = static_cast<int32_t>(LayerNoData[1]);
  DKFPrintf(out, "AREA CROSS TABULATION \n\n");
  WriteLayerLine("Row           ", rowLayer);
  WriteLayerLine("Column        ", columnLayer);
  WriteMaskLine(false);
  double chi = 0, contingency = 0, tschuprow = 0, cramer = 0;
  GetCoefficents(&chi, &contingency, &tschuprow, &cramer);
  DKFPrintf(out, "\nContingency Coefficient           %.4lf\n", contingency);
  DKFPrintf(out, "Tschuprow's T                     %.4lf\n", tschuprow);
  DKFPrintf(out, "Cramer's V                        %.4lf\n\n", cramer);
  DKFPrintf(out, "Count\n");
  DKFPrintf(out, "Area (%s)\n", label.c_str());
  DKFPrintf(out, "Total %%\n");
  DKFPrintf(out, "Row %%\n");
  DKFPrintf(out, "Col %%\n\n");
  DKFPrintf(out, "Pixel      ");
  for (const auto& entry : ColumnTally) DKFPrintf(out, "  %-11ld", static_cast<long>(entry.first));
  DKFPrintf(out, "\n           ");
  // The no-data label takes precedence over a stored class name. Names are cut to 11 characters,
  // which with two leading spaces matches the 13-column figures below.
  for (const auto& entry : ColumnTally) {
    if (entry.first == columnNoData) {
      DKFPrintf(out, "  %-11s", "No Data");
    } else if (const char* name = ClassEntry(columnLayer, "Name", entry.first)) {
      DKFPrintf(out, "  %-11.11s", std::string(name).c_str());
    } else {
      DKFPrintf(out, "  %-11s", "");
    }
  }
  DKFPrintf(out, "  %-8s   ", "Total");
  DKFPrintf(out, "\n--------- ");
  // Runs one step past the columns to underline the Total column as well.
  for (size_t k = 0; k <= ColumnTally.size(); ++k) DKFPrintf(out, "  -----------");
  double n = 0;
  for (const auto& entry : ColumnTally) n += static_cast<double>(entry.second);
  // Each row class prints five lines in the order of the legend above: count, area, total %, row %
  // and column %. Only the first three end with a row total.
  for (const auto& [row, nr] : RowTally) {
    const std::map<int32_t, int64_t> columns = GetColumnMap(row);
    DKFPrintf(out, "\n\n%-10d", row);
    for (const auto& entry : columns) DKFPrintf(out, "%13d", static_cast<int>(entry.second));
    DKFPrintf(out, "%13.0f", static_cast<double>(nr));
    std::string name = " ";
    if (row == rowNoData)
      name = "No Data";
    else if (const char* entry = ClassEntry(rowLayer, "Name", row))
      name = entry;
    DKFPrintf(out, "\n%-10s", name.c_str());
    for (const auto& entry : columns) DKFPrintf(out, "%13.2f", entry.second * pixelArea);
    DKFPrintf(out, "%13.2f", nr * pixelArea);
    DKFPrintf(out, "\n%-10s", " ");
    for (const auto& entry : columns) DKFPrintf(out, "%13.2f", entry.second * 100.0 / n);
    DKFPrintf(out, "%13.2f", nr * 100.0 / n);
    DKFPrintf(out, "\n%-10s", " ");
    for (const auto& entry : columns) DKFPrintf(out, "%13.2f", entry.second * 100.0 / static_cast<double>(nr));
    DKFPrintf(out, "\n%-10s", " ");
    // The lookup with at() finds its key because GetColumnMap seeds its map from ColumnTally.
    for (const auto& entry : columns)
      DKFPrintf(out, "%13.2f", entry.second * 100.0 / static_cast<double>(ColumnTally.at(entry.first)));
  }
  DKFPrintf(out, "\n--------- ");
  for (size_t k = 0; k < ColumnTally.size(); ++k) DKFPrintf(out, "  -----------");
  DKFPrintf(out, "  -----------\n");
  // The closing lines give each column's count, area and share of all pixels. The grand total ends
  // the first two.
  DKFPrintf(out, "%-10s", "Total");
  for (const auto& entry : ColumnTally) DKFPrintf(out, "%13.0f", static_cast<double>(entry.second));
  DKFPrintf(out, "%13.0f", n);
  DKFPrintf(out, "\n%-10s", " ");
  for (const auto& entry : ColumnTally) DKFPrintf(out, "%13.2f", entry.second * pixelArea);
  DKFPrintf(out, "%13.2f", n * pixelArea);
  DKFPrintf(out, "\n%-10s", " ");
  for (const auto& entry : ColumnTally) DKFPrintf(out, "%13.2f", entry.second * 100.0 / n);
  return 1;
}
