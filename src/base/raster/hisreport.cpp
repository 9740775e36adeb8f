// Histogram reports: the bin table, the 64-column character chart with its
// axes, and the PostScript chart drawn through the page writer.
#include "base/raster/hisreport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/raster/psi.h"

namespace {

// Turns an array of bin counts into text or a drawn page. PrintHisASCII and PrintHisPS both log
// their arguments, then let Bins choose the bins to show. Bins takes the bin width and grey limits
// by reference, so the axis code later works with the corrected values, and it must run before any
// scaling. Both charts share Ticks and niceNum for round tick values, while each has its own pair
// of axis writers. PrintHisData stands apart and lists the bins as they come. No state outlives a
// call.
struct BinRange {
  // start and end are both inclusive, and bins is at least 1 even when empty is set, so callers
  // can divide by it.
  int start, end, bins, labelWidth;
  bool empty;  // no bins can be placed on the count axis
};

BinRange Bins(int n, double first, double& binSize, double& greyMin, double& greyMax, double countMin,
              double countMax) {
  // Grey limits below the first bin are pulled up to it, which keeps the bin indexes below from
  // going negative. The caller's variables change too, so the axes start where the bars do.
  if (greyMin < first) greyMin = first;
  if (greyMax < first) greyMax = first;
  if (binSize < 0) binSize = 1.0;
  BinRange r{0, 0, 1, 0, false};
  // Without a bin width or a count range nothing can be placed: the chart
  // keeps its frame and axes and shows no bins.
  r.empty = binSize == 0 || n < 1 || countMax == countMin;
  if (binSize != 0 && n >= 1) {
    // Values map to bins by truncation, then clip to the data. With first 0, width 1, 256 bins and
    // limits 10 to 300, start is 10, end drops from 300 to 255 and bins is 246.
    r.start = std::max(0, static_cast<int>((greyMin - first) / binSize));
    r.end = static_cast<int>((greyMax - first) / binSize);
    if (r.end >= n) r.end = n - 1;
    if (r.end < 0) r.end = 0;
    // A window wholly past the data collapses to the last bin, so the count below stays at 1 or
    // more.
    if (r.start > r.end) r.start = r.end;
    r.bins = r.end - r.start + 1;
  }
  char a[32], b[32];
  std::snprintf(a, sizeof a, "%d ", static_cast<int>(greyMax));
  std::snprintf(b, sizeof b, "%d ", static_cast<int>(greyMin));
  // The trailing space in the format is counted as the gap between labels: a limit of 255 gives 4.
  // The result is at least 2, so it can serve as a divisor for the tick counts.
  r.labelWidth = static_cast<int>(std::max(std::strlen(a), std::strlen(b))) + (first < 0 ? 1 : 0);
  Debug("Histogram bins %d to %d (%d bins)\n", r.start, r.end, r.bins);
  return r;
}

// Rounds x to 1, 2, 5 or 10 times a power of ten. With nearest set, 125 becomes 100; without it
// the result goes to a step above x, so 255 becomes 500. x must be positive because of the
// logarithm, which the callers ensure by handling min >= max first.
double niceNum(double x, int nearest) {
  const double e = std::floor(std::log10(x));
  const double f = x / std::pow(10.0, e);
  double nice;
  if (nearest)
    nice = f < 1.5 ? 1 : f < 3 ? 2 : f < 7 ? 5 : 10;
  else
    nice = f < 1 ? 1 : f < 2 ? 2 : f < 5 ? 5 : 10;
  return nice * std::pow(10.0, e);
}

// The increment and first tick value of an axis from min to max.
void Ticks(int ticks, double min, double max, double* increment, double* first) {
  // Needs ticks of 2 or more, since the next step divides by ticks - 1. For 0 to 255 with 6 ticks
  // the range becomes 500, 500 / 5 gives an increment of 100, and the first tick is 0.
  const double range = niceNum(max - min, 0);
  *increment = niceNum(range / (ticks - 1), 1);
  // Steps under 1 are raised to 1, so a narrow range gets fewer ticks than asked for rather than
  // fractional ones.
  if (*increment < 1) *increment = 1;
  *first = std::ceil(min / *increment) * *increment;
}

// Digits needed after the point to show the increment: 0.05 gives 2. Increments from Ticks are at
// least 1 and so give 0.
int Decimals(double increment) {
  const int d = -static_cast<int>(std::floor(std::log10(increment)));
  return d > 0 ? d : 0;
}

// Formats in two passes: the first puts the decimals into the pattern, turning "%%7.%df" with 0
// into "%7.0f", and the second applies that to the value.
std::string Format(const char* pattern, int decimals, double value) {
  char format[16], text[64];
  std::snprintf(format, sizeof format, pattern, decimals);
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A zero or negative n writes nothing, and the axis code relies on this when it passes a width
// less 1.
void Repeat(FILE* s, char c, int n) {
  for (int i = 0; i < n; ++i) std::fputc(c, s);
}

// Centres on an 80-column line; longer text starts at the left edge. The format must hold one %s
// and brings the line breaks.
void Centred(FILE* s, const char* text, const char* format) {
  const int length = static_cast<int>(std::strlen(text));
  if (length < 80) Repeat(s, ' ', (80 - length) / 2);
  std::fprintf(s, format, text);
}

// Fills 33 slots, one per text line of the chart: 0 is the bottom axis, 1 to 31 the rows, 32 the
// top frame. A slot of -1 means no label. For counts 0 to 255 with 6 ticks, labels 0, 100 and 200
// land in slots 0, 12 and 24.
void genYLabelsASCII(int ticks, double min, double max, int* positions) {
  for (int i = 0; i < 33; ++i) positions[i] = -1;
  if (min >= max || ticks < 2) {
    positions[0] = static_cast<int>(min);
    return;
  }
  double increment, value;
  Ticks(ticks, min, max, &increment, &value);
  const double perUnit = 32 / (max - min);
  const int step = static_cast<int>(increment * perUnit);
  int position = static_cast<int>((value - min) * perUnit);
  while (value <= max && position < 33 && position >= 0) {
    positions[position] = static_cast<int>(value);
    // With a step of 0 all further ticks would fall in the same slot and overwrite its label.
    if (step <= 0) break;
    position += step;
    value += increment;
  }
}

// Writes the bottom frame line with its tick marks, then the labels under them. label0 is the
// count label of that same line, and a negative one leaves its place blank. The 9-character prefix
// lines up with the one on the chart rows.
void genXLabelsASCII(FILE* s, int ticks, double min, double max, int label0, int columns) {
  if (label0 >= 0)
    std::fprintf(s, "%7d +", label0);
  else
    std::fprintf(s, "        +");
  if (min >= max || ticks < 2) {
    std::fprintf(s, "|");
    Repeat(s, '-', 63);
    std::fprintf(s, "+\n         %.0f\n", min);
    return;
  }
  double increment, first;
  Ticks(ticks, min, max, &increment, &first);
  // The extra 1 gives the last grey level a width of its own, so max + 1 falls on the right edge;
  // the loops therefore run up to max + 1. For 0 to 255 over 64 columns a level takes 0.25 column.
  const double perUnit = columns / (max - min + 1);
  const int spacing = static_cast<int>(increment * perUnit);
  const int decimals = Decimals(increment);
  const int firstColumn = static_cast<int>((first - min) * perUnit);
  Repeat(s, '-', firstColumn - 1);
  std::fprintf(s, "|");
  int further = 0;
  for (double v = first + increment; v <= max + 1; v = first + (++further + 1) * increment) {
    Repeat(s, '-', spacing - 1);
    std::fprintf(s, "|");
  }
  // Fills the line up to 64 characters. The first tick used max(1, firstColumn) of them and each
  // further one used spacing: with firstColumn 0, spacing 12 and 5 further ticks, 61 are taken and
  // 3 dashes remain.
  Repeat(s, '-', 64 - (std::max(1, firstColumn) + spacing * further));
  std::fprintf(s, "+\n         ");
  Repeat(s, ' ', firstColumn - 1);
  int k = 0;
  for (double v = first; v <= max + 1; v = first + ++k * increment) {
    const std::string label = Format("%%.%df", decimals, v);
    std::fputs(label.c_str(), s);
    // Padding counts the label's own length, so the next label starts under its tick as long as
    // the label is no longer than the spacing.
    Repeat(s, ' ', spacing - static_cast<int>(label.size()));
  }
}

// Same tick values and max + 1 scale as the text axis, but positions stay fractional. Label boxes
// allow 11 units per character, the figure PrintHisPS uses when it chooses the number of ticks.
void genXLabelsPS(int ticks, double min, double max, double width, double left, double bottom, double tick,
                  double labelHeight, PSIState* ps) {
  if (min >= max || ticks < 2) {
    PSIEmitLine(left, bottom, left, bottom + tick, ps);
    const std::string label = Format("%%.%df", 0, min);
    PSIEmitTextBox(label.c_str(), left - tick / 2, bottom + tick * 4 / 3, 11.0 * label.size(), labelHeight, ps);
    return;
  }
  double increment, first;
  Ticks(ticks, min, max, &increment, &first);
  const double unit = width / (max - min + 1);
  const int decimals = Decimals(increment);
  int k = 0;
  for (double v = first; v <= max + 1; v = first + ++k * increment) {
    const double x = left + (v - min) * unit;
    PSIEmitLine(x, bottom, x, bottom + tick, ps);
    const std::string label = Format("%%.%df", decimals, v);
    PSIEmitTextBox(label.c_str(), x - tick / 2, bottom + tick * 4 / 3, 11.0 * label.size(), labelHeight, ps);
  }
}

void genYLabelsPS(int ticks, double min, double max, double height, double left, double bottom, double tick,
                  double labelHeight, double labelLeft, PSIState* ps) {
  if (min >= max || ticks < 2) {
    PSIEmitLine(left, bottom, left - tick, bottom, ps);
    const std::string label = Format("%%7.%df", 0, min);
    PSIEmitTextBox(label.c_str(), labelLeft, bottom - labelHeight / 2, left - tick - labelLeft, labelHeight, ps);
    return;
  }
  double increment, first;
  Ticks(ticks, min, max, &increment, &first);
  // Counts scale over max - min without the extra 1 of the grey axis, so countMax meets the top of
  // the frame, where full bars end. y grows down the page, hence the subtraction from bottom.
  const double unit = height / (max - min);
  const int decimals = Decimals(increment);
  int k = 0;
  for (double v = first; v <= max; v = first + ++k * increment) {
    const double y = bottom - (v - min) * unit;
    PSIEmitLine(left, y, left - tick, y, ps);
    const std::string label = Format("%%7.%df", decimals, v);
    PSIEmitTextBox(label.c_str(), labelLeft, y - labelHeight / 2, left - tick - labelLeft, labelHeight, ps);
  }
}

// Called before Bins, so the trace shows the limits as passed in, not as corrected.
void TraceArguments(const char* function, int n, double first, double binSize, double countMin, double countMax,
                    double greyMin, double greyMax, const char* title, int stats) {
  Debug("<Arguments to %s()>\n", function);
  Debug("nHisDataSize=%d dfFirstBinValue=%g dfBinSize=%g\n", n, first, binSize);
  Debug("dfCountMin=%g dfCountMax=%g dfGreyLevelMin=%g dfGreyLevelMax=%g\n", countMin, countMax, greyMin, greyMax);
  Debug("pszTitle=%s bPrintStats=%d\n", title ? title : "", stats);
}

// Lets callers pass null for a title or axis label; the text is measured with strlen further on.
const char* Text(const char* t) { return t ? t : ""; }

}  // namespace

// Writes one line per bin, the bin's starting value and its count, without any clipping to a grey
// or count range.
void PrintHisData(FILE* stream, const int32_t* counts, int n, double first, double binSize) {
  double value = first;
  for (int i = 0; i < n; ++i) {
    std::fprintf(stream, "%f\t%d\n", value, counts[i]);
    value += binSize;
  }
}

void PrintHisASCII(FILE* s, const int32_t* counts, int n, double first, double binSize, int hisCount, double hisMin,
                   double hisMax, double hisMean, double hisStdDev, double hisMedian, double countMin, double countMax,
                   double greyMin, double greyMax, const char* title, const char* xLabel, const char* yLabel,
                   int printStats) {
  TraceArguments("PrintHisASCII", n, first, binSize, countMin, countMax, greyMin, greyMax, title, printStats);
  const BinRange r = Bins(n, first, binSize, greyMin, greyMax, countMin, countMax);
  const int columns = std::min(64, r.bins);
  // Bins are averaged when there are more than 64: 256 bins give 4 per column. The value is
  // rounded and kept at 1 or more, so each column advances.
  const int perColumn = std::max(1, static_cast<int>(static_cast<double>(r.bins) / columns + 0.5));
  const int remainder = r.bins % columns;
  const double rowUnit = (countMax - countMin + 1) / 31;
  std::vector<std::string> rows(31, std::string(64, ' '));  // from the bottom up
  int drawn = 0;
  int next = r.start;
  for (int c = 0; c < columns && !r.empty; ++c) {
    int bins = perColumn;
    if (remainder != 0 && c % (columns / remainder) != 0) ++bins;
    const int firstBin = next;
    next += bins;
    // Columns may run out of data before the planned number is reached. drawn keeps the real
    // number, and the x axis is scaled to that.
    if (firstBin >= n) break;
    ++drawn;
    double sum = 0;
    int used = 0;
    for (int b = firstBin; b < firstBin + bins && b < n; ++b, ++used) sum += counts[b];
    // used is at least 1 here because firstBin lies inside the data, and a last column cut short
    // is averaged over the bins it really has.
    double mean = sum / used;
    if (mean > countMax) mean = countMax;
    // Such a column stays blank but still counts as drawn, so its place on the axis is kept.
    if (mean < countMin) continue;
    const double v = mean - countMin;
    const int height = std::min(31, static_cast<int>(v * 31 / (countMax - countMin)));
    if (height >= 1) {
      for (int row = 0; row < height; ++row) rows[row][c] = '*';
    } else {
      // A column too low for one star shows its height in tenths of a row instead. With counts 0
      // to 309 a row is worth 10, so a mean of 4 prints the digit 4.
      const int tenths = std::min(9, std::max(0, static_cast<int>(10 * v / rowUnit)));
      rows[0][c] = static_cast<char>('0' + tenths);
    }
  }
  int labels[33];
  genYLabelsASCII(6, countMin, countMax, labels);
  std::fprintf(s, "\n\n\n");
  Centred(s, Text(title), "%s\n\n\n");
  std::fprintf(s, "%s\n\n", Text(yLabel));
  if (labels[32] >= 0)
    std::fprintf(s, "%7d +", labels[32]);
  else
    std::fprintf(s, "        +");
  Repeat(s, '-', 64);
  std::fprintf(s, "+\n");
  for (int row = 30; row >= 0; --row) {
    // Rows are stored from the bottom up and printed from the top down; row 0 takes slot 1 because
    // slot 0 belongs to the axis line.
    if (labels[row + 1] >= 0)
      std::fprintf(s, "%7d -%s|\n", labels[row + 1], rows[row].c_str());
    else
      std::fprintf(s, "        |%s|\n", rows[row].c_str());
  }
  // One tick per label width: 64 columns with labels of 4 ask for 16. When nothing was drawn this
  // passes 1, which selects the plain axis and avoids scaling by zero columns.
  genXLabelsASCII(s, std::max(1, drawn / r.labelWidth), greyMin, greyMax, labels[0], drawn);
  std::fprintf(s, "\n\n");
  Centred(s, Text(xLabel), "%s\n");
  if (printStats == 1) {
    std::fprintf(s, "\n\n");
    Centred(s, "Statistics", "%s\n\n");
    // The figures are printed as the caller gave them and are not recomputed for the bins or grey
    // range shown.
    std::fprintf(s, "     Number of Pixels:  %13d", hisCount);
    std::fprintf(s, "    Median Value:        %13.2f\n", hisMedian);
    std::fprintf(s, "     Mean Value:        %13.2f", hisMean);
    std::fprintf(s, "    Standard Deviation:  %13.2f\n", hisStdDev);
    std::fprintf(s, "     Minimum Value:     %13.2f", hisMin);
    std::fprintf(s, "    Maximum Value:       %13.2f\n\n", hisMax);
  }
}

void PrintHisPS(FILE* stream, const int32_t* counts, int n, double first, double binSize, int hisCount, double hisMin,
                double hisMax, double hisMean, double hisStdDev, double hisMedian, double countMin, double countMax,
                double greyMin, double greyMax, double pageWidth, double pageHeight, double windowWidth,
                double windowHeight, int landscape, const char* title, const char* xLabel, const char* yLabel,
                int printStats, int copies) {
  TraceArguments("PrintHisPS", n, first, binSize, countMin, countMax, greyMin, greyMax, title, printStats);
  const BinRange r = Bins(n, first, binSize, greyMin, greyMax, countMin, countMax);
  PSIState ps;
  PSIOpen(stream, "Pictarn", &ps);
  PSISetNumCopies(copies, &ps);
  // Equal margins on opposite sides centre the window on the page.
  const double ulx = (pageWidth - windowWidth) / 2, uly = (pageHeight - windowHeight) / 2;
  PSIOutputWindow(ulx, uly, ulx + windowWidth, uly + windowHeight, &ps);
  PSISetPageOrient(landscape ? 1 : 0, &ps);
  const double W = ps.pageWidth * 72, H = ps.pageHeight * 72;
  PSIUserCoordinates(0, 0, W, H, &ps);
  // The frame takes 70 % of the width and half the height. Two thirds of the spare width goes to
  // the left, where the count labels and the y caption need room.
  const double gw = 0.7 * W, gh = 0.5 * H;
  const double left = (W - gw) * 0.67, top = (H - gh) * 0.33;
  const double right = left + gw, bottom = top + gh;
  const double titleY = top * 0.5;
  PSISetFontType(1, nullptr, &ps);
  PSISetFontSize(20, &ps);
  PSIEmitTextCentered(Text(title), left, right, titleY, &ps);
  const double barWidth = gw / r.bins;
  double x = left;
  for (int b = r.start; b <= r.end && !r.empty; ++b, x += barWidth) {
    // Bars are cut off at the frame's top, and counts at or below countMin draw nothing, though x
    // still moves on by one bar.
    const double height = std::min(gh, (counts[b] - countMin) * gh / (countMax - countMin));
    if (height > 0) PSIEmitFilledRectangle(x, bottom - height, barWidth, height, 0.0, &ps);
  }
  PSISetLineWidth(2.0, &ps);
  // Drawn after the bars so that the outline lies over their edges.
  PSIEmitRectangle(left, top, gw, gh, &ps);
  PSISetLineWidth(1.5, &ps);
  PSISetFontType(8, nullptr, &ps);
  PSISetFontSize(11, &ps);
  const double tick = std::max(2.0, gh * 0.025);
  const double labelLeft = left * 0.25;
  // The factor is 1 / 16.5, which asks for one tick per two label heights of 8.25.
  genYLabelsPS(static_cast<int>(gh * 0.06060606060606061), countMin, countMax, gh, left, bottom, ps.scaleY * tick, 8.25,
               labelLeft, &ps);
  genXLabelsPS(static_cast<int>(gw / (r.labelWidth * 11)), greyMin, greyMax, gw, left, bottom, ps.scaleX * tick, 8.25,
               &ps);
  // Places the caption about as far below the frame as the title stands above it, roughly half of
  // top.
  const double captionY = H - 2 * top + titleY;
  PSISetFontType(0, nullptr, &ps);
  PSISetFontSize(18, &ps);
  PSIEmitTextCentered(Text(xLabel), left, right, captionY, &ps);
  if (landscape) {
    PSIEmitTextXY(Text(yLabel), labelLeft, top, 0, &ps);
  } else {
    // The caption is written along the frame's side by switching the orientation for this one
    // call. Positions along it are measured from the other end, so the frame spans H - gh - top to
    // H - top. The orientation must be set back before the statistics are written.
    PSISetPageOrient(1, &ps);
    PSIEmitTextCentered(Text(yLabel), (H - gh) - top, H - top, labelLeft, &ps);
    PSISetPageOrient(0, &ps);
  }
  if (printStats == 1) {
    // Splits the space under the caption into eighths; the heading and three lines use steps 2 to
    // 5, which leaves room at the page's end.
    const double step = (H - captionY) * 0.125;
    PSIEmitTextCentered("Statistics", left, right, captionY + 2 * step, &ps);
    PSISetFontType(8, nullptr, &ps);
    PSISetFontSize(11, &ps);
    char line[160];
    std::snprintf(line, sizeof line, "Number of Pixels:    %13d    Median Value:          %13.2f", hisCount, hisMedian);
    PSIEmitTextBox(line, left, captionY + 3 * step, gw, step * 0.5, &ps);
    std::snprintf(line, sizeof line, "Mean Value:          %13.2f    Standard Deviation:    %13.2f", hisMean,
                  hisStdDev);
    PSIEmitTextBox(line, left, captionY + 4 * step, gw, step * 0.5, &ps);
    std::snprintf(line, sizeof line, "Minimum Value:       %13.2f    Maximum Value:         %13.2f", hisMin, hisMax);
    PSIEmitTextBox(line, left, captionY + 5 * step, gw, step * 0.5, &ps);
  }
  PSIShowPage(&ps);
}
