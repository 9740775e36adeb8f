// The accuracy assessment's arithmetic: sample pixels, the mode filter, the error matrix, its figures
// and report texts, and the simple and stratified random draws.
#include "cv/classification/accuracyreport.h"

#include <algorithm>
#include <cmath>

#include "base/low/nls.h"
#include "base/low/utilities.h"

namespace {

// A message's text used as a format: its key is looked up first.
const char* Text(const char* key) { return NLSLookup(key); }

// Keeps at most nine bytes of a name for the report columns. A shorter name, even an empty one,
// passes unchanged, and padding is left to the formats.
std::string Cut9(const std::string& text) { return text.substr(0, 9); }

// Divides in double and narrows only the result. A zero divisor, such as the total of a class
// without samples, gives 0 instead of an infinity or a NaN that would be printed in the report.
float Ratio(double a, double b) { return b != 0 ? static_cast<float>(a / b) : 0.0f; }

// Half the width of the 95% interval, in percentage points: 1.96 standard errors of a proportion
// plus a continuity term of half a sample. For 80 percent of 100 samples it is 1.96 * sqrt(80 * 20
// / 100) + 50 / 100 = 7.84 + 0.5 = 8.34.
float Margin(float percent, double total) {
  if (total == 0) return 0;
  // The clamp at 0 keeps sqrt from a negative argument should the percentage exceed 100.
  return static_cast<float>(1.96 * std::sqrt(std::max(0.0, percent * (100.0 - percent) / total)) + 50.0 / total);
}

}  // namespace

// On failure the two outputs are left untouched, so callers must test the result before using
// them. A negative pixel height works too: with the top at 100 and a height of -10, a y of 75
// gives 2.5, hence row 2.
int AccuracyPixelOf(const AccuracyImage& image, double x, double y, int* column, int* row) {
  if (image.pixelWidth == 0 || image.pixelHeight == 0) return 0;
  // Floor, not a cast: a cast would turn -0.5 into column 0 and let a position outside the image
  // in.
  const double c = std::floor((x - image.upperLeftX) / image.pixelWidth);
  const double r = std::floor((y - image.upperLeftY) / image.pixelHeight);
  // The range is tested on the doubles, before any cast, and in negated form, so a NaN or a value
  // too large for an int is refused as well.
  if (!(c >= 0 && c < image.width && r >= 0 && r < image.height)) return 0;
  *column = static_cast<int>(c);
  *row = static_cast<int>(r);
  return 1;
}

// Counts the window's values in one pass while tracking the highest count. The column and row must
// lie inside the image, because the centre is read without a check; the pixel lookup above
// guarantees that for the matrix.
int AccuracyModeValue(const AccuracyImage& image, int column, int row) {
  if (image.width <= 1 || image.height <= 1 || !image.value) return 0;
  int counts[256] = {};
  int mode = -1, best = 0;
  for (int r = std::max(row - 1, 0); r <= std::min(row + 1, image.height - 1); ++r)
    for (int c = std::max(column - 1, 0); c <= std::min(column + 1, image.width - 1); ++c) {
      const int v = image.value(c, r) & 255;
      // Strictly greater, so among tied values the first to reach the count stays the mode.
      if (++counts[v] > best) {
        best = counts[v];
        mode = v;
      }
    }
  const int centre = image.value(column, row) & 255;
  // With four 7s, four 3s and one 5, a centre of 3 stays 3, while a centre of 5 gives way to
  // whichever of 7 and 3 reached four first.
  return counts[centre] == best ? centre : mode;
}

// Sums the whole row, the samples classified as "Unknown" included. The row may run up to the
// class count, which is the "Unknown" row itself.
int64_t AccuracyMatrix::ReferenceTotal(int row) const {
  int64_t total = 0;
  for (int64_t v : cells[static_cast<size_t>(row)]) total += v;
  return total;
}

int64_t AccuracyMatrix::ClassifiedTotal(int column) const {
  int64_t total = 0;
  for (int r = 0; r < classes; ++r) total += cells[static_cast<size_t>(r)][static_cast<size_t>(column)];
  return total;
}

std::vector<int> AccuracyClassIndex(const std::vector<AccuracyClass>& classes) {
  // Each entry starts at the class count, the "Unknown" index, so values without a class need no
  // further test. Class values outside 0 to 255 are skipped, as they would write past the table.
  std::vector<int> index(256, static_cast<int>(classes.size()));
  for (size_t j = 0; j < classes.size(); ++j)
    if (classes[j].value >= 0 && classes[j].value < 256)
      index[static_cast<size_t>(classes[j].value)] = static_cast<int>(j);
  return index;
}

// Each sample ends in one of three ways: skipped (unassigned, or no pixel to read), counted as
// invalid, or entered in one cell. Hence entered equals the sum of the cells, which the figures
// use as their sample number.
AccuracyMatrix AccuracyFillMatrix(const std::vector<AccuracyClass>& classes, const std::vector<AccuracySample>& samples,
                                  const AccuracyImage& image, int modeFilter) {
  AccuracyMatrix m;
  m.classes = static_cast<int>(classes.size());
  m.cells.assign(classes.size() + 1, std::vector<int64_t>(classes.size() + 1, 0));
  const std::vector<int> index = AccuracyClassIndex(classes);
  for (const AccuracySample& s : samples) {
    if (s.classValue == -1) continue;
    // Must come before the index lookup, which holds just 256 entries. It also precedes the pixel
    // test, so an invalid class value is counted even for a sample outside the image.
    if (s.classValue < 0 || s.classValue > 255) {
      ++m.invalid;
      continue;
    }
    int column = 0, row = 0;
    if (!AccuracyPixelOf(image, s.x, s.y, &column, &row) || !image.value) continue;
    // The mask keeps the value within the 256 entries of the index table.
    const int classified = modeFilter ? AccuracyModeValue(image, column, row) : image.value(column, row) & 255;
    ++m.cells[static_cast<size_t>(index[static_cast<size_t>(s.classValue)])]
             [static_cast<size_t>(index[static_cast<size_t>(classified)])];
    ++m.entered;
  }
  return m;
}

// Worked case used below: two classes with cells {40, 10} and {5, 45}, nothing unknown. Then n =
// 100, the reference totals are 50 and 50, the classified totals 45 and 55.
AccuracyFigures AccuracyComputeFigures(const AccuracyMatrix& m) {
  AccuracyFigures f;
  const int c = m.classes;
  // Only samples in the matrix count: one outside the image or with an
  // invalid class would otherwise lower every figure.
  const double n = static_cast<double>(m.entered);
  std::vector<double> rowTotal(static_cast<size_t>(c) + 1), columnTotal(static_cast<size_t>(c) + 1), diagonal(c);
  for (int i = 0; i <= c; ++i) {
    rowTotal[static_cast<size_t>(i)] = static_cast<double>(m.ReferenceTotal(i));
    columnTotal[static_cast<size_t>(i)] = static_cast<double>(m.ClassifiedTotal(i));
  }
  double d = 0, s = 0, theta3 = 0;
  // Stops before the "Unknown" index: a sample unknown on both sides is no agreement, yet it
  // remains in n and so lowers the overall accuracy. In the worked case d = 85 and s = 50 * 45 +
  // 50 * 55 = 5000.
  for (int i = 0; i < c; ++i) {
    diagonal[static_cast<size_t>(i)] = static_cast<double>(m.cells[static_cast<size_t>(i)][static_cast<size_t>(i)]);
    d += diagonal[static_cast<size_t>(i)];
    s += rowTotal[static_cast<size_t>(i)] * columnTotal[static_cast<size_t>(i)];
    theta3 +=
        diagonal[static_cast<size_t>(i)] * (rowTotal[static_cast<size_t>(i)] + columnTotal[static_cast<size_t>(i)]);
  }
  f.overall = Ratio(d * 100, n);
  const float overallMargin = Margin(f.overall, n);
  f.overallLow = n != 0 ? f.overall - overallMargin : 0;
  f.overallHigh = n != 0 ? f.overall + overallMargin : 0;
  // Agreement beyond chance, with both parts scaled by n * n: (8500 - 5000) / (10000 - 5000) =
  // 0.7.
  f.kappa = Ratio(n * d - s, n * n - s);
  for (int i = 0; i < c; ++i) {
    const double r = rowTotal[static_cast<size_t>(i)], k = columnTotal[static_cast<size_t>(i)];
    const double di = diagonal[static_cast<size_t>(i)];
    // Producer's accuracy divides by the reference total, user's by the classified total: 40 / 50
    // = 80% and 40 / 45 = 88.9% for the first class.
    const float pa = Ratio(di * 100, r), ua = Ratio(di * 100, k);
    f.producers.push_back(pa);
    f.users.push_back(ua);
    const bool both = r != 0 && k != 0;
    f.producersLow.push_back(both ? pa - Margin(pa, r) : 0);
    f.producersHigh.push_back(both ? pa + Margin(pa, r) : 0);
    f.usersLow.push_back(both ? ua - Margin(ua, k) : 0);
    f.usersHigh.push_back(both ? ua + Margin(ua, k) : 0);
    // Kappa for one class, from the classified side: (100 * 40 - 50 * 45) / (100 * 45 - 50 * 45) =
    // 1750 / 2250 = 0.778 for the first class.
    f.classKappa.push_back(k != 0 ? Ratio(n * di - r * k, n * k - r * k) : 0);
  }
  if (n == 0) return f;
  double theta4 = 0;
  for (int r = 0; r <= c; ++r)
    for (int j = 0; j <= c; ++j) {
      // The indices are crossed on purpose: the large-sample variance of kappa pairs cell (r, j)
      // with the row total of j and the column total of r.
      const double sum = rowTotal[static_cast<size_t>(j)] + columnTotal[static_cast<size_t>(r)];
      theta4 += static_cast<double>(m.cells[static_cast<size_t>(r)][static_cast<size_t>(j)]) * sum * sum;
    }
  // The four terms as proportions; the worked case gives 0.85, 0.5, 0.8525 and 1.0025, and a
  // variance of about 0.00505.
  const double t1 = d / n, t2 = s / (n * n), t3 = theta3 / (n * n), t4 = theta4 / (n * n * n);
  const double q = 1 - t2;
  // When chance agreement is complete, as with all samples in one class on both sides, the
  // divisions below would be by 0; the variance keeps its initial 0.
  if (q == 0) return f;
  f.kappaVariance = static_cast<float>((t1 * (1 - t1) / (q * q) + 2 * (1 - t1) * (2 * t1 * t2 - t3) / (q * q * q) +
                                        (1 - t1) * (1 - t1) * (t4 - 4 * t2 * t2) / (q * q * q * q)) /
                                       n);
  return f;
}

// Lists the pixel's own value, without the mode filter, so a line can differ from a matrix filled
// with the filter on. Samples with an invalid class value are listed too.
std::string AccuracyListingText(const std::vector<AccuracyClass>& classes, const std::vector<AccuracySample>& samples,
                                const AccuracyImage& image) {
  std::string text = Text("@RandomListing:               Random Sample Listing\n\n");
  for (const char* key : {"@RandomListing-TableHeader1:Sample |Georeferenced Position  |Database Position|",
                          "@RandomListing-TableHeader2:Classified     | Reference\n",
                          "@RandomListing-TableHeader3:Number |Easting  Northing       |Pixel   Line     |",
                          "@RandomListing-TableHeader4:Value Name     |Value  Name   \n",
                          "@RandomListing-TableHeaderLine:----------------------------------------",
                          "@RandomListing-TableHeaderLine:----------------------------------------"})
    text += Text(key);
  text += "\n";
  int line = 0;
  for (const AccuracySample& s : samples) {
    int column = 0, row = 0;
    if (s.classValue == -1 || !AccuracyPixelOf(image, s.x, s.y, &column, &row) || !image.value) continue;
    const int classified = image.value(column, row) & 255;
    std::string name = Text("@RandomListing-unknown:unknown");
    for (const AccuracyClass& c : classes)
      if (c.value == classified) {
        name = c.name;
        break;
      }
    // The number advances only for printed samples, so it is not the sample's position in the
    // list.
    text += MkName(Text("@RandomListing-TableLine:%6d |  %10.2f %10.2f | %4d   %4d     | %4d %-8s |%4d %-8s\n"), ++line,
                   s.x, s.y, column, row, classified, Cut9(name).c_str(), s.classValue, Cut9(s.reference).c_str());
  }
  return text + "\n\n";
}

// The matrix must have been filled from this same class list, since its class count indexes the
// names.
std::string AccuracyMatrixText(const std::vector<AccuracyClass>& classes, const AccuracyMatrix& m) {
  const int c = m.classes;
  std::string text = Text("@ErrorMatrix:               Error (Confusion) Matrix\n\n");
  text += Text("@ErrorMatrix-TableHeader1:Classified                  Reference Data\n");
  text += Text("@ErrorMatrix-TableHeader2:Data\n");
  // Six reference classes fit in a block, rounded up: 13 classes make blocks of 6, 6 and 1. At
  // least one block is made, so an empty class list still gets its totals.
  const int blocks = std::max(1, (c + 5) / 6);
  for (int b = 0; b < blocks; ++b) {
    const int first = b * 6, last = std::min(c, first + 6);
    const bool final = b == blocks - 1;
    const int columns = last - first;
    if (b > 0) text += "\n\n";
    text += "          |";
    for (int j = first; j < last; ++j) text += MkName("%-8s ", Cut9(classes[static_cast<size_t>(j)].name).c_str());
    text += final ? Text("@ErrorMatrix-XLabelTotal:|  Totals\n") : "\n";
    for (int k = 0; k < columns + (final ? 1 : 0); ++k) text += "---------";
    text += "-----------\n";
    for (int k = 0; k <= c; ++k) {
      text += k < c ? MkName("%-8s  |", Cut9(classes[static_cast<size_t>(k)].name).c_str())
                    : MkName("%-8s  |", Text("@@Unknown"));
      // The page is the transpose of the storage: reference classes run across and classified ones
      // down, so j picks the stored row.
      for (int j = first; j < last; ++j)
        text += MkName("%8lld ", static_cast<long long>(m.cells[static_cast<size_t>(j)][static_cast<size_t>(k)]));
      if (final) text += MkName("|%8lld", static_cast<long long>(m.ClassifiedTotal(k)));
      text += "\n";
    }
    for (int k = 0; k < columns + 1 + (final ? 1 : 0); ++k) text += "---------";
    text += "--";
    text += Text("@ErrorMatrix-YLabelTotals:\nTotals    |");
    for (int j = first; j < last; ++j) text += MkName("%8lld ", static_cast<long long>(m.ReferenceTotal(j)));
    if (final) {
      int64_t all = 0;
      for (int j = 0; j < c; ++j) all += m.ReferenceTotal(j);
      text += MkName("|%8lld\n\n\n", static_cast<long long>(all));
    }
  }
  if (m.invalid > 0)
    text += MkName(Text("@_NUM_Class-InvalidCount: %-d class values were invalid.\n\n\n"), static_cast<int>(m.invalid));
  return text;
}

std::string AccuracyStatisticsText(const std::vector<AccuracyClass>& classes, const AccuracyMatrix& m) {
  const AccuracyFigures f = AccuracyComputeFigures(m);
  std::string text = Text("@AccuracyStat-Title:               Accuracy Statistics\n");
  text += Text("@AccuracyStat-TitleUnderline:               -------------------\n\n");
  text += MkName(Text("@AccuracyStat-OverallAccuracy:Overall Accuracy       :%7.3f%%    "), f.overall);
  text += MkName(Text("@AccuracyStat-ConfidenceInterval:95%% Confidence Interval (%7.3f%%  %7.3f%%)\n"), f.overallLow,
                 f.overallHigh);
  text += MkName(Text("@AccuracyStat-KappaStat:Overall Kappa Statistic:%7.3f%%  "), f.kappa);
  text += MkName(Text("@AccuracyStat-KappaVariance:  Overall Kappa Variance :%7.3f%% \n\n"), f.kappaVariance);
  for (const char* key : {"@AccuracyStat-TableHeader1:Class    | Producer's  95%% Confidence   |",
                          "@AccuracyStat-TableHeader2:User's  95%% Confidence       |Kappa\n",
                          "@AccuracyStat-TableHeader3:Name     | Accuracy        Interval     |",
                          "@AccuracyStat-TableHeader4:Accuracy    Interval         |Statistic\n",
                          "@AccuracyStat-TableHeader5:------------------------------------------",
                          "@AccuracyStat-TableHeader6:--------------------------------------\n"}) {
    // The headers are texts, not formats, yet written as formats are:
    // their "%%" is one "%" on the page.
    std::string header = Text(key);
    // The search resumes after the "%" that was kept, so that it is not paired with a following
    // one.
    for (size_t at = header.find("%%"); at != std::string::npos; at = header.find("%%", at + 1)) header.erase(at, 1);
    text += header;
  }
  for (size_t i = 0; i < classes.size() && i < f.producers.size(); ++i) {
    text += MkName(Text("@AccuracyStat-TableLine1:%-8s |%7.3f%%  (%7.3f%% %7.3f%%) |"), Cut9(classes[i].name).c_str(),
                   f.producers[i], f.producersLow[i], f.producersHigh[i]);
    text += MkName(Text("@AccuracyStat-TableLine2:%7.3f%%  (%7.3f%% %7.3f%%)| %6.4f\n\n\n"), f.users[i], f.usersLow[i],
                   f.usersHigh[i], f.classKappa[i]);
  }
  if (m.invalid > 0)
    text += MkName(Text("@_NUM_Class-InvalidCount: %-d class values were invalid.\n\n\n"), static_cast<int>(m.invalid));
  return text;
}

// ---------------------------------------------------------------- draws

int64_t RandomSampleSimpleIndex(double u, int width, int height) {
  const int64_t pixels = static_cast<int64_t>(width) * height;
  if (pixels <= 0) return 0;
  return std::min<int64_t>(static_cast<int64_t>(u * static_cast<double>(pixels)), pixels - 1);
}

int64_t RandomSampleInstance(double u, int64_t count) {
  if (count <= 1) return 1;
  return std::min<int64_t>(1 + static_cast<int64_t>(u * static_cast<double>(count)), count);
}

// Takes one number from u for each missing sample, in value order before the sort, so the same
// seed and counts give the same quotas.
std::vector<RandomStratum> RandomSampleStrata(const int64_t counts[256], int n, int withNull,
                                              const std::function<double()>& u) {
  std::vector<RandomStratum> strata;
  int64_t pixels = 0;
  // Fractions are of all pixels, 0 and 255 included even when those get no stratum; the quotas
  // then fall short of n and the loop below fills them up.
  for (int v = 0; v < 256; ++v) pixels += counts[v];
  for (int v = withNull ? 1 : 0; v <= (withNull ? 254 : 255); ++v) {
    if (counts[v] == 0) continue;
    RandomStratum s;
    s.value = v;
    s.count = counts[v];
    s.fraction = pixels > 0 ? static_cast<double>(counts[v]) / static_cast<double>(pixels) : 0;
    s.quota = static_cast<int>(s.fraction * n + 0.5);
    strata.push_back(s);
  }
  int total = 0;
  for (const RandomStratum& s : strata) total += s.quota;
  // Rounding can also overshoot: three equal strata with n = 5 get 2 each, 6 in all, and nothing
  // is taken back here. The empty test keeps size() - 1 from wrapping round.
  while (!strata.empty() && total < n) {
    const size_t at = std::min(strata.size() - 1, static_cast<size_t>(u() * static_cast<double>(strata.size())));
    ++strata[at].quota;
    ++total;
  }
  // Stable, so strata of equal fraction stay in ascending value order.
  std::stable_sort(strata.begin(), strata.end(),
                   [](const RandomStratum& a, const RandomStratum& b) { return a.fraction > b.fraction; });
  return strata;
}

int RandomSampleStratifiedAllowed(int n, int strata) { return n >= strata ? 1 : 0; }

// Serves the strata in order, so a shortage falls on the last, smallest ones: quotas 2, 2, 2 with
// n = 5 give 2, 2, 1. The result runs parallel to the strata, with 0 for those left without
// samples.
std::vector<int> RandomSampleRecords(const std::vector<RandomStratum>& strata, int n) {
  std::vector<int> records;
  int left = n;
  for (const RandomStratum& s : strata) {
    const int made = std::max(0, std::min(s.quota, left));
    records.push_back(made);
    left -= made;
  }
  return records;
}
