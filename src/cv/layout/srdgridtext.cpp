// The texts a grid writes: values at the lines (split into principal
// digits, grouped, with units and hemisphere letters), degrees, minutes and
// seconds, row and column names, and their placing in the generation layer.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/nls.h"
#include "base/low/units.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artunits.h"
#include "base/omxrst/lsctext.h"
#include "base/omxrst/rsttable.h"
#include "base/omxrst/tkvlut.h"
#include "base/omxrst/vds.h"
#include "cv/layout/srdgrid.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"

namespace {

// Turns the positions of grid lines into heading and label texts and places them as shapes in a
// vector layer. MakeHeadings walks the lines or cells, gets each value split and formatted, and
// appends records through AddHeadingParts. PlaceHeadings takes the list group by group, writes
// shapes for the sides that are switched on, and has LayOutLabelParts set several parts side by
// side. Both ends rely on one rule: the first record of a group holds the number of its records,
// one to three, and the parts run trailing, principal, leading.
constexpr double kTiny = 1e-9;
constexpr double kHalfPi = 1.57079632679489661923;

// The key is looked up before the comparison, so a unit has to be held under its looked-up name
// and not under the raw key. Case does not matter.
int Same(const std::string& unit, const char* key) { return !strcasecmp(unit.c_str(), NLSLookup(key)); }

// Formats 0 to 2 and 6 to 8 split a value into parts, and the leading digits are shown for 0 to 2
// alone. Formats 4 and 5 group the digits by thousands instead.
int IsSplitFormat(int format) { return (format >= 0 && format <= 2) || (format >= 6 && format <= 8); }

// A text longer than the buffer is cut off at 127 characters and does not run past the end.
std::string Printf(const char* format, double value) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// The integer digits grouped by three from the right.
std::string Grouped(double whole, char separator) {
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.0f", whole);
  std::string plain = digits, out;
  // The sign is set aside first, as it would otherwise count as a digit and -123456 would read
  // -,123,456.
  const size_t start = plain[0] == '-' ? 1 : 0;
  out = plain.substr(0, start);
  const std::string body = plain.substr(start);
  for (size_t i = 0; i < body.size(); ++i) {
    // A separator goes in where the digits still to come are a multiple of three. For 1234567 that
    // is at i = 1 with six left and at i = 4 with three left, giving 1,234,567. The test i > 0
    // keeps 123456 from starting with one.
    if (i > 0 && (body.size() - i) % 3 == 0) out += separator;
    out += body[i];
  }
  return out;
}

// The record is taken by value, so callers can pass the same base for every part of a group and
// keep its kind and position unchanged.
void AddRecord(SRDHeadingList* list, SRDHeadingRecord record, const std::string& text, int has, double angle, int parts,
               int split, int special) {
  record.text = text;
  record.hasText = has;
  record.angle = angle;
  record.parts = parts;
  record.split = split;
  record.special = special;
  list->push_back(record);
}

}  // namespace

// ---------------------------------------------------------------- texts

std::string SRDGrid::HemisphereLetter(double value, int axis) const {
  // Axis 1 runs east and west, any other axis north and south. Zero counts as E or N.
  if (axis == 1) return value < 0 ? "W" : "E";
  return value < 0 ? "S" : "N";
}

// A null or empty unit gives an empty suffix, and a unit that is not in the table is written out
// under its own name.
std::string SRDGrid::UnitSuffix(const char* unit) {
  if (!unit || !*unit) return "";
  struct Suffix {
    const char* key;
    const char* suffix;
  };
  static const Suffix kSuffixes[] = {
      {"@@Millimeters", "mm"},
      {"@@Inches", "in"},
      {"@@Radian", "rads"},
      {"@@Mils", "mils"},
      {"@@Meter", "m"},
      {"@@Km", "km"},
      {"@@Mile", "mile"},
      {"@USMile:US Mile", "mile"},
      {"@USFeet:US feet", "ft"},
      {"@@Feet", "ft"},
      {"@@Yards", "yd"},
      {"@NautMile:Nautical mile", "n mile"},
      {"@UKNautMile:UK Nautical mile", "n mile"},
  };
  const std::string name = unit;
  // The degree sign is put in as a single byte. MeasureText counts bytes, so the sign takes the
  // width of one character there.
  if (Same(name, "@@Degrees")) return std::string(1, static_cast<char>(GetExtendedChar(42)));
  if (Same(name, "@@Minutes") || Same(name, "@@Seconds")) return "\"";
  for (const Suffix& s : kSuffixes)
    if (Same(name, s.key)) return NLSLookup(s.suffix);
  return name;
}

// Counts on like the columns of a spreadsheet: a Z becomes A and carries to the left, so A gives
// B, AZ gives BA and ZZ gives AAA. The carry looks for Z alone, so the text is expected in
// capitals. An empty text counts as A and gives B.
std::string SRDGrid::NextLetters(const std::string& text) {
  std::string letters = text.empty() ? "A" : text;
  int i = static_cast<int>(letters.size()) - 1;
  for (; i >= 0; --i) {
    if (letters[i] != 'Z') {
      ++letters[i];
      break;
    }
    letters[i] = 'A';
  }
  // The index runs below zero only when every letter was a Z, and then the name grows by one
  // letter.
  if (i < 0) letters.insert(letters.begin(), 'A');
  if (letters.size() > 100) letters.resize(100);
  return letters;
}

SRDGrid::Split SRDGrid::SplitPrincipalDigits(double spacing, double value) const {
  Split split;
  spacing = std::fabs(spacing);
  // A spacing below 10 or not a multiple of 10 has no zeros to split off. The result then keeps
  // its initial state, and callers must look at ok before using the other members. Writing the
  // test as a negation also turns away a spacing that is not a number.
  if (!(spacing >= 10) || std::fabs(spacing / 10 - std::round(spacing / 10)) > kTiny) return split;
  int zeros = 0;
  double rest = spacing;
  // Strips the zeros at the end of the spacing: 25000 goes to 2500, 250 and 25, which leaves rest
  // = 25 and zeros = 3.
  while (rest >= 10 && std::fabs(rest / 10 - std::round(rest / 10)) < kTiny && zeros < 15) {
    rest = std::round(rest / 10);
    ++zeros;
  }
  if (zeros == 0) return split;
  const int digits = static_cast<int>(std::floor(std::log10(rest))) + 1;
  split.ok = 1;
  split.zeros = zeros;
  split.trailingUnit = std::pow(10.0, zeros);
  // The leading unit lies one digit above the spacing's own digits. With a spacing of 1000, zeros
  // is 3 and digits is 1, so the trailing unit is 1000 and the leading unit 100000. The value
  // 4512000 then splits into leading 45, principal 12 and trailing 000.
  split.leadingUnit = std::pow(10.0, zeros + digits + 1);
  const double L = split.leadingUnit;
  // Negative values are cut towards zero like positive ones, so -4512000 has the leading value
  // -4500000 and not -4600000.
  split.leadingValue = value >= 0 ? std::floor(value / L) * L : -(std::floor(-value / L) * L);
  const double lead = split.leadingValue / L;
  split.leadingText = Printf("%.0f", projected && lead < 0 ? -lead : lead);
  // The trailing digits are taken once, from the value passed in. They hold for the following
  // lines too, because the spacing is a multiple of the trailing unit.
  const double remainder = std::fmod(std::fabs(value), split.trailingUnit);
  if (remainder < 0.5)
    split.trailingText = std::string(zeros, '0');
  else {
    std::string r = Printf("%.0f", remainder);
    // Zeros in front keep the full number of places: with three zeros a remainder of 50 reads 050.
    if (static_cast<int>(r.size()) < zeros) r.insert(0, zeros - r.size(), '0');
    split.trailingText = r;
  }
  split.nextBoundary = split.leadingValue + L;
  return split;
}

// The value is in metres and is converted to the heading unit. The coordinate serves only for the
// hemisphere letter, because in a split heading the value is just the principal digits and no
// longer tells the side. Returns 0 with an empty text when there is no heading unit or the
// conversion fails.
int SRDGrid::FormatValueText(double value, const std::string& leading, std::string* trailing, double coordinate,
                             int axis, int showUnits, int split, int forLabel, std::string* out) const {
  out->clear();
  if (headingUnit.empty()) return 0;
  // The hemisphere letter carries the sign where there is one; without a
  // projection the value keeps its own.
  const double magnitude = projected ? std::fabs(value) : value;
  double v = 0;
  if (!ConvertUnitsFromTo(NLSLookup("@@Meter"), magnitude, headingUnit.c_str(), &v)) return 0;
  // The small addition keeps a quotient such as 11.9999999999 from being cut down to 11 when it
  // stands for 12.
  if (split) v = std::floor(v + kTiny);
  const int format = forLabel ? geoPapFormatLabel : geoPapFormat;
  const int grouped = format == 4 || format == 5;
  const char separator = format == 5 ? ' ' : ',';
  const std::string letter = projected ? HemisphereLetter(coordinate, axis) : "";
  const std::string suffix = showUnits ? UnitSuffix(headingUnit.c_str()) : "";
  const double whole = v >= 0 ? std::floor(v) : std::ceil(v);
  double fraction = std::fabs(v - whole);
  int thousandths = static_cast<int>(std::lround(fraction * 1000));
  double wholeShown = whole;
  // A fraction that rounds up to a full thousand has to carry into the whole part. 1999.9996 gives
  // 1000 thousandths, so it reads 2,000 and not 1,999 with a four-digit tail.
  if (thousandths >= 1000) {
    thousandths = 0;
    wholeShown += v >= 0 ? 1 : -1;
  }
  const int hasFraction = thousandths != 0;
  // Principal digits are padded to two places, so 5 reads 05 behind the leading digits. A leading
  // text that starts with 0 is not shown by AddHeadingParts, and then the 5 stays as it is.
  if (split) {
    *out = v < 10 && (leading.empty() || leading[0] != '0') ? "0" + Printf("%.0f", v) : Printf("%.0f", v);
    // The parts are read as one number ending in the trailing digits, so the unit and the letter
    // are added there and not to the principal part.
    if (showUnits && trailing) *trailing = *trailing + suffix + letter;
    return 1;
  }
  std::string number;
  if (grouped) {
    number = Grouped(wholeShown, separator);
    if (hasFraction) {
      char tail[16];
      std::snprintf(tail, sizeof tail, ".%03d", thousandths);
      number += tail;
    }
  } else {
    number = Printf(hasFraction ? "%.3f" : "%.0f", v);
  }
  *out = showUnits ? number + suffix + letter : number;
  return 1;
}

// Seconds are rounded, and a rounding that reaches 60 carries into the
// minutes and on into the degrees: a sheet never reads 60".
int SRDGrid::FormatLatLongText(double longitude, double latitude, int axis, int forLabel, std::string* out) const {
  out->clear();
  double value = axis == 1 ? longitude : latitude;
  // Longitudes counted from 0 to 360 are brought to the range with a sign, so 200 becomes -160 and
  // reads 160 W.
  if (value > 180) value -= 360;
  double converted = 0;
  if (headingUnit.empty() || !ConvertUnitsFromTo(NLSLookup("@@Degrees"), value, headingUnit.c_str(), &converted))
    return 0;
  const std::string letter = HemisphereLetter(converted, axis);
  const double a = std::fabs(converted);
  const int degreesUnit = Same(headingUnit, "@@Degrees");
  const int minutesUnit = Same(headingUnit, "@@Minutes");
  const int format = forLabel ? latLongFormatLabel : latLongFormat;
  auto two = [](long long n) {
    char b[32];
    std::snprintf(b, sizeof b, n > 9 ? "%lld" : "0%lld", n);
    return std::string(b);
  };
  // Rounds to the nearest whole number, with an exact half going down: 30.5 gives 30.
  auto rounded = [](double x) {
    double t = std::floor(x);
    if (x - t > 0.5) t += 1;
    return static_cast<long long>(t);
  };
  auto part = [&](long long minutes, long long seconds) {
    switch (format) {
      case 0:
        return two(minutes) + "'" + two(seconds) + "\"";
      case 1:
        return two(minutes) + "'";
      case 2:
        return two(minutes);
      default:
        return std::string();
    }
  };
  if (degreesUnit) {
    // The degrees are cut off, not rounded, and the rest is handed down to minutes and seconds.
    // For 10.9999 this gives 10, 59 and 59.64 seconds, which round to 60. The two carries below
    // turn that into 11 degrees, 0 minutes and 0 seconds.
    long long d = static_cast<long long>(a);
    long long minutes = static_cast<long long>((a - d) * 60);
    long long seconds = rounded(((a - d) * 60 - minutes) * 60);
    if (seconds >= 60) {
      seconds -= 60;
      ++minutes;
    }
    if (minutes >= 60) {
      minutes -= 60;
      ++d;
    }
    *out = std::to_string(d) + UnitSuffix(headingUnit.c_str()) + part(minutes, seconds) + letter;
    return 1;
  }
  if (minutesUnit) {
    // With minutes as the unit there are no degrees to carry into, so the count may pass 60: 10.5
    // degrees is 630 minutes.
    long long minutes = static_cast<long long>(a);
    long long seconds = rounded((a - minutes) * 60);
    if (seconds >= 60) {
      seconds -= 60;
      ++minutes;
    }
    *out = part(minutes, seconds) + letter;
    return 1;
  }
  // Other units are written as a decimal number, with three places only when the value is not
  // whole.
  const int hasFraction = std::fabs(a - std::round(a)) > kTiny;
  *out = Printf(hasFraction ? "%.3f" : "%.0f", a) + UnitSuffix(headingUnit.c_str()) + letter;
  return 1;
}

// -------------------------------------------------------------- records

GDBVertex SRDGrid::OffsetHeading(const GDBVertex& position, int kind) const {
  double distance = headingDistance;
  // For grid type 3 outside the geographic mode, the graticule thickness is added so that the
  // headings clear it.
  if (gridType == 3 && unitsMode != 2) distance += graticuleThickness;
  TYRNMapArea* area = GetGenerationArea();
  GDBVertex p = position;
  // Shapes stand in ground coordinates in every units mode, so the paper
  // distance is laid off on the paper.
  if (area) area->GeorefToPaper(position.x, position.y, &p.x, &p.y);
  // The kinds are 0 top, 1 bottom, 2 left and 3 right, each moving away from the frame. Any other
  // kind, such as the cross labels 4 and 5, stays where it is.
  switch (kind) {
    case 0:
      p.y += distance;
      break;
    case 1:
      p.y -= distance;
      break;
    case 2:
      p.x -= distance;
      break;
    case 3:
      p.x += distance;
      break;
    default:
      break;
  }
  if (area) area->PaperToGeoref(p.x, p.y, &p.x, &p.y);
  return p;
}

void SRDGrid::AddHeadingParts(SRDHeadingList* list, const GDBVertex& position, const std::string& trailing,
                              const std::string& leading, const std::string& principal, int hasPrincipal, int g,
                              int split, int special, int kind) const {
  // Headings of several parts on the sides are turned to run along the edge, a quarter turn one
  // way on the left and the other way on the right. The angle is fixed before g is lowered below,
  // so the records of one group share it.
  const double angle = g >= 2 ? (kind == 2 ? kHalfPi : kind == 3 ? -kHalfPi : 0.0) : 0.0;
  SRDHeadingRecord base;
  base.kind = kind;
  base.position = position;
  auto add = [&](const std::string& text, int has, int parts, int isSpecial) {
    AddRecord(list, base, text, has, angle, parts, split, isSpecial);
  };
  const int leadingZero = !leading.empty() && leading[0] == '0';
  const int format = geoPapFormat;
  // Three parts shrink to two when the leading digits are left out, because of their format or
  // because they start with 0. The trailing record then opens the group with the count that is
  // really added. With 45, 12 and 000 in format 0 the counts are 3, 2 and 1; in format 6 they are
  // 2 and 1.
  if (g == 3) {
    if (leadingZero || (format >= 6 && format <= 8)) g = 2;
    add(trailing, 1, g, 0);
    --g;
  }
  const int withLeading = format >= 0 && format <= 2 && g >= 2 && !leadingZero;
  // A group counts the records it holds; the principal digits open it
  // when there is no trailing part.
  add(principal, hasPrincipal, withLeading ? 2 : 1, split ? special : 0);
  if (withLeading) add(leading, 1, 1, 0);
}

void SRDGrid::AddLabelParts(SRDHeadingList* list, const SRDHeadingRecord& label, const std::string& trailing,
                            const std::string& leading, const std::string& principal, int hasPrincipal, int g,
                            int split) const {
  // Kind 5 is the cross label that is turned by a quarter; kind 4 stays level.
  const double angle = label.kind == 5 ? -kHalfPi : 0.0;
  auto add = [&](const std::string& text, int has, int parts, int isSpecial) {
    AddRecord(list, label, text, has, angle, parts, split, isSpecial);
  };
  const int format = geoPapFormatLabel;
  const int leadingZero = !leading.empty() && leading[0] == '0';
  if (!split) {
    add(principal, hasPrincipal, 1, 0);
    return;
  }
  // Split labels show their trailing digits at every cross, unlike headings, where g decides. The
  // count is thus 3 with leading digits and 2 without, and it must match the records added below,
  // as PlaceHeadings steps through the list by it.
  const int withLeading = format >= 0 && format <= 2 && !leadingZero;
  const int count = 2 + withLeading;
  (void)g;
  add(trailing, 1, count, 0);
  add(principal, hasPrincipal, 1, 1);
  if (withLeading) add(leading, 1, 1, 0);
}

// ------------------------------------------------------------- headings

SRDHeadingList SRDGrid::MakeHeadings(TYRNMapArea*, const SRDGridRect& rect, const GDBVertex& first, double r,
                                     double c) {
  SRDHeadingList list;
  // A spacing of zero or less would keep the loops from moving on, and the negated tests catch a
  // value that is not a number as well. Geographic grids leave here with an empty list.
  if (unitsMode == 2 || !(r > 0) || !(c > 0)) return list;
  // The sum is made in 64 bits so that large counts do not overflow. It only sizes the reserve,
  // which is capped at 20000; the list can still grow beyond it.
  const long long room = (static_cast<long long>(columns) + rows) * 6 + 25;
  list.reserve(static_cast<size_t>(std::min(room, 20000LL)));
  // A position on the far edge, or within 1e-9 of it, does not count as below, so a line that
  // falls on the north or east frame gets no heading.
  auto below = [](double v, double edge) { return v < edge && std::fabs(v - edge) >= kTiny; };
  if (headingStyle == 0) {
    for (int axis = 1; axis <= 2; ++axis) {
      const double spacing = axis == 1 ? c : r;
      const double start = axis == 1 ? first.x : first.y;
      const double end = axis == 1 ? rect.east : rect.north;
      Split split;
      if (IsSplitFormat(geoPapFormat)) split = SplitPrincipalDigits(spacing, start);
      // The first line shows all three parts, giving the reader the full value to which the
      // shorter headings after it refer.
      int parts = split.ok ? 3 : 1;
      std::string leading = split.leadingText;
      double leadingValue = split.leadingValue, boundary = split.nextBoundary;
      int made = 0;
      for (double v = start; below(v, end) && made <= 1000; v += spacing, ++made) {
        // A fresh copy for each line, because FormatValueText appends the unit and the letter to
        // it; reusing one string would pile them up.
        std::string trailing = split.trailingText, text;
        // In a split heading the value becomes a count of trailing units above the leading value:
        // 4512000 less 4500000, divided by 1000, gives 12.
        const double value = split.ok ? (v - leadingValue) / split.trailingUnit : v;
        const int has = FormatValueText(value, leading, &trailing, v, axis, showHeadingUnits, split.ok, 0, &text);
        int kinds[2];
        GDBVertex at[2];
        if (axis == 1) {
          // A reversed axis swaps the kinds of the two ends, so the heading at the north edge
          // counts as a bottom one and is moved off and switched on or off as such.
          kinds[0] = yReversed ? 1 : 0, kinds[1] = yReversed ? 0 : 1;
          at[0] = GDBVertex{v, rect.north, 0}, at[1] = GDBVertex{v, rect.south, 0};
        } else {
          kinds[0] = xReversed ? 2 : 3, kinds[1] = xReversed ? 3 : 2;
          at[0] = GDBVertex{rect.east, v, 0}, at[1] = GDBVertex{rect.west, v, 0};
        }
        for (int k = 0; k < 2; ++k)
          AddHeadingParts(&list, OffsetHeading(at[k], kinds[k]), trailing, leading, text, has, parts, split.ok,
                          split.ok, kinds[k]);
        if (!split.ok) continue;
        const double next = v + spacing;
        // The next line reaches a new leading value, so it shows its leading digits again. From
        // 498000 in steps of 1000 the texts run 4 98 000, then 99, then 5 00, then 01. The
        // tolerance keeps a sum just short of the boundary from missing the change.
        if (next >= boundary - kTiny) {
          parts = 2;
          leadingValue = boundary;
          const double lead = leadingValue / split.leadingUnit;
          leading = Printf("%.0f", projected && lead < 0 ? -lead : lead);
          boundary += split.leadingUnit;
        } else {
          parts = 1;
        }
        // When no further line follows the next one, that one is the last and gets all its parts
        // again, whatever was chosen above.
        if (!below(next + spacing, end)) parts = 3;
      }
    }
    return list;
  }
  if (headingStyle != 1) return list;
  // Cell headings name the rows and columns between the lines.
  auto names = [&](int format, size_t count) {
    std::vector<std::string> out;
    std::string letters = startingLetter.empty() ? "A" : startingLetter;
    long long number = startingNum;
    for (size_t i = 0; i < count; ++i) {
      if (format == 1) {
        out.push_back(letters);
        letters = NextLetters(letters);
      } else {
        out.push_back(std::to_string(number++));
      }
    }
    return out;
  };
  auto cells = [&](double start, double spacing, double low, double high) {
    std::vector<double> centres;
    int steps = 0;
    // Starts one spacing before the first line, to catch the partial cell between the frame and
    // that line. The limits on cells and steps end the loop even with a tiny spacing.
    for (double t = start - spacing; below(t, high) && centres.size() <= 1001 && steps < 2002; t += spacing, ++steps) {
      if (t + spacing <= low + kTiny) continue;
      double centre = t + spacing / 2;
      // A cell cut by the low edge is named in the middle of its visible part. With low 0, spacing
      // 30 and a first line at 20, the first cell starts at -10 and its name stands at 10. At the
      // high edge the name moves only when its centre would fall outside: with high 90 the cell
      // from 80 goes from 95 to 85.
      if (t < low) centre = low + (spacing + t - low) / 2;
      if (centre > high) centre = t + (high - t) / 2;
      centres.push_back(centre);
    }
    return centres;
  };
  const std::vector<double> across = cells(first.x, c, rect.west, rect.east);
  std::vector<std::string> columnNames = names(thematicColumnFormat, across.size());
  if (reverseColumns) std::reverse(columnNames.begin(), columnNames.end());
  for (size_t i = 0; i < across.size(); ++i) {
    AddHeadingParts(&list, OffsetHeading(GDBVertex{across[i], rect.north, 0}, 0), "", "", columnNames[i], 1, 1, 0, 0,
                    0);
    AddHeadingParts(&list, OffsetHeading(GDBVertex{across[i], rect.south, 0}, 1), "", "", columnNames[i], 1, 1, 0, 0,
                    1);
  }
  const std::vector<double> up = cells(first.y, r, rect.south, rect.north);
  std::vector<std::string> rowNames = names(thematicRowFormat, up.size());
  // The cells run from south to north while names are read from the top, so the plain order needs
  // the reversal and reverseRows leaves it out.
  if (!reverseRows) std::reverse(rowNames.begin(), rowNames.end());
  for (size_t i = 0; i < up.size(); ++i) {
    AddHeadingParts(&list, OffsetHeading(GDBVertex{rect.east, up[i], 0}, 3), "", "", rowNames[i], 1, 1, 0, 0, 3);
    AddHeadingParts(&list, OffsetHeading(GDBVertex{rect.west, up[i], 0}, 2), "", "", rowNames[i], 1, 1, 0, 0, 2);
  }
  return list;
}

// ------------------------------------------------------------ placement

// The map layer cannot lay a text out, so the grid measures its texts from
// their styles: as high as the style's size, an average advance of 0.6 of
// the size per character wide, placed by the style's alignment and turned
// by the shape's angle about its point. Corners run lower left, lower
// right, upper right, upper left of the unturned text.
int SRDGrid::MeasureText(TYRNMapVectorLayer* layer, int shapeId, GDBVertex corners[4]) const {
  GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
  TYRNMapArea* area = GetGenerationArea();
  RSTAbstract* table = GetRST();
  if (!gdb || !area || shapeId < 0) return 0;
  int count = 0;
  const GDBVertex* at = GDBGetVerticesRef(gdb, shapeId, &count);
  if (!at || count < 1) return 0;
  // The corners start out at the shape's point. If no style or no positive size is found, the
  // method still returns 1 with this empty box, so callers get a width and height of zero and not
  // a failure.
  for (int i = 0; i < 4; ++i) corners[i] = GDBVertex{at->x, at->y, 0};
  const char* key = LUTGetRepCode2(gdb, shapeId);
  ARTStyle_t* style = table && key && *key ? table->GetStyleByKey(key) : nullptr;
  double size = 0;
  if (!style || ARTGetStyleParam(style, 0, ART_PARAM_SIZE, &size) != 0 || size <= 0) return 1;
  // Unless the table's sizes are in ground units already, they are paper sizes and have to be
  // converted, as the corners are in ground coordinates.
  if (table->GetRstUnit().type != ART_UNITS_GROUND) size = area->PaperToGround(size);
  const char* text = GDBGetText(gdb, shapeId);
  const double width = 0.6 * size * static_cast<double>(text ? std::strlen(text) : 0);
  const OMXAnchor2_t* anchor = nullptr;
  const int alignment = ARTGetStyleParam(style, 0, ART_PARAM_ALIGNMENT, &anchor) == 0 && anchor ? anchor->code : 0;
  // Alignment 1 centres the text on its point, 2 ends it there, and anything else starts it there.
  // Five characters of size 10 are 30 wide, so the left edge lies at -15, -30 or 0.
  const double start = alignment == 1 ? -width / 2 : alignment == 2 ? -width : 0.0;
  double angle = 0;
  if (!layer->GetShapeAngle(shapeId, &angle)) angle = 0;
  const double local[4][2] = {{start, 0}, {start + width, 0}, {start + width, size}, {start, size}};
  const double cs = std::cos(angle), sn = std::sin(angle);
  for (int i = 0; i < 4; ++i)
    corners[i] = GDBVertex{at->x + local[i][0] * cs - local[i][1] * sn, at->y + local[i][0] * sn + local[i][1] * cs, 0};
  return 1;
}

void SRDGrid::UpdateSpecialHeadingStyle() {
  RSTAbstract* table = GetRST();
  std::string centre, special;
  if (!table || !GetREPStyleKey("Grid_CentreHeding", &centre) || !GetREPStyleKey("Grid_SpecialHeding", &special))
    return;
  ARTStyle_t* from = table->GetStyleByKey(centre.c_str());
  ARTStyle_t* own = table->GetStyleByKey(special.c_str());
  double size = 0;
  if (!from || !own || ARTGetStyleParam(from, 0, ART_PARAM_SIZE, &size) != 0) return;
  // The special style follows the centre heading style: a copy takes over the special style's id
  // and group and is made a quarter larger, so size 8 becomes 10. Changes made to the special
  // style itself are replaced at the next call.
  ARTStyle_t* copy = table->CreateStyleCopy(from);
  if (!copy) return;
  copy->id = own->id;
  copy->group = own->group;
  ARTSetStyleParam(copy, 0, ART_PARAM_SIZE, ART_TYPE_DOUBLE, ARTValue_t::Double(size * 1.25));
  // The copy is destroyed here only when the table refuses it; after success it must not be
  // touched again.
  if (table->ModifyStyle(copy, 0) != 0) ARTDestroyStyle(copy);
}

void SRDGrid::UpdateSpecialLabelStyle() {
  RSTAbstract* table = GetRST();
  std::string cross, special;
  if (!table || !GetREPStyleKey("Grid_CrossHeding", &cross) || !GetREPStyleKey("Grid_SpecialLabel", &special)) return;
  ARTStyle_t* from = table->GetStyleByKey(cross.c_str());
  ARTStyle_t* own = table->GetStyleByKey(special.c_str());
  double size = 0;
  if (!from || !own || ARTGetStyleParam(from, 0, ART_PARAM_SIZE, &size) != 0) return;
  const OMXAnchor2_t* anchor = nullptr;
  OMXAnchor2_t kept{};
  // The special label style keeps its own alignment while the rest comes from the cross label
  // style. It is read before the copy is made and set again afterwards, since the copy brings the
  // other style's alignment with it.
  const int hasAnchor = ARTGetStyleParam(own, 0, ART_PARAM_ALIGNMENT, &anchor) == 0 && anchor;
  if (hasAnchor) kept = *anchor;
  ARTStyle_t* copy = table->CreateStyleCopy(from);
  if (!copy) return;
  copy->id = own->id;
  copy->group = own->group;
  ARTSetStyleParam(copy, 0, ART_PARAM_SIZE, ART_TYPE_DOUBLE, ARTValue_t::Double(size * 1.25));
  if (hasAnchor) ARTSetStyleParam(copy, 0, ART_PARAM_ALIGNMENT, ART_TYPE_ANCHOR, ARTValue_t::Ptr(&kept));
  if (table->ModifyStyle(copy, 0) != 0) ARTDestroyStyle(copy);
}

// The parts of one heading stand side by side along its direction in the
// order leading, principal, trailing on one base line: centred on the
// point at the top and bottom and on turned side headings, ending at it on
// the left side, starting there on the right side and for cross labels.
void SRDGrid::LayOutLabelParts(TYRNMapVectorLayer* layer, int kind, const int* ids, const double*, const double*,
                               int count, double angle, int, int) const {
  GDBLayer_t* gdb = layer->GetGDBLayer();
  if (!gdb || count < 1) return;
  TYRNMapArea* area = GetGenerationArea();
  // Records come trailing, principal, leading; the reading order is the
  // reverse.
  std::vector<int> order(ids, ids + count);
  std::reverse(order.begin(), order.end());
  const double ux = std::cos(angle), uy = std::sin(angle);
  const int turned = std::fabs(angle) >= kTiny;
  struct Part {
    int id;
    GDBVertex at;
    double low, high, up;
  };
  std::vector<Part> parts;
  double total = 0, tallest = 0;
  for (int id : order) {
    int n = 0;
    const GDBVertex* v = GDBGetVerticesRef(gdb, id, &n);
    if (!v || n < 1) continue;
    GDBVertex c[4];
    if (!MeasureText(layer, id, c)) continue;
    Part p{id, *v, 1e300, -1e300, 0};
    for (const GDBVertex& corner : c) {
      // Each corner is measured along the reading direction and across it, relative to the part's
      // own point. MeasureText turns the corners by the angle stored in the shape, so that angle
      // has to be set before this method is called.
      const double along = (corner.x - v->x) * ux + (corner.y - v->y) * uy;
      const double across = -(corner.x - v->x) * uy + (corner.y - v->y) * ux;
      p.low = std::min(p.low, along);
      p.high = std::max(p.high, along);
      p.up = std::max(p.up, across);
    }
    total += p.high - p.low;
    tallest = std::max(tallest, p.up);
    parts.push_back(p);
  }
  if (parts.empty()) return;
  // The parts of a group were written at one position, so the point of the first one serves for
  // all.
  const GDBVertex anchor = parts.front().at;
  double start = 0;
  // With parts 12, 12 and 18 wide the total is 42. At the top the left edges then stand at -21, -9
  // and 3, and on the left side, unturned, at -42, -30 and -18.
  if (kind == 0 || kind == 1 || (turned && (kind == 2 || kind == 3)))
    start = -total / 2;
  else if (kind == 2)
    start = -total;
  double drop = 0;
  // Level headings at the bottom hang below their point by three quarters of the tallest part, and
  // those at the sides by three eighths, which brings them to about mid height. Top headings keep
  // their base line on the point.
  if (!turned) {
    if (kind == 1) drop = 0.75 * tallest;
    if (kind == 2 || kind == 3) drop = 0.375 * tallest;
  }
  if (area && area->IsYReversed()) drop = -drop;
  for (const Part& p : parts) {
    // Taking off p.low cancels the alignment of the part's style. A centred part 30 wide has low
    // -15, so its point goes to start + 15 and its left edge to start.
    const double along = start - p.low;
    GDBVertex moved{anchor.x + along * ux, anchor.y + along * uy - drop, 0};
    layer->SetShapeVertices(p.id, 1, &moved);
    layer->SetShapeAngle(p.id, angle);
    start += p.high - p.low;
  }
}

int SRDGrid::PlaceHeadings(TYRNMapArea* area, TYRNMapVectorLayer* layer, const SRDHeadingList& list, int crossLabels) {
  if (!area || !layer || list.empty()) return 0;
  GDBLayer_t* gdb = layer->GetGDBLayer();
  // Both special styles are refreshed before any shape is written, because MeasureText takes its
  // sizes from them further down.
  UpdateSpecialHeadingStyle();
  UpdateSpecialLabelStyle();
  double widest = 0, tallest = 0;
  const int format = crossLabels ? geoPapFormatLabel : geoPapFormat;
  size_t i = 0;
  while (i < list.size()) {
    const SRDHeadingRecord& head = list[i];
    // The first record tells how many belong together. The clamp keeps the loop moving by at least
    // one record and within the three slots of the arrays below.
    const size_t g = static_cast<size_t>(std::clamp(head.parts, 1, 3));
    const size_t end = std::min(list.size(), i + g);
    const int flags[4] = {topHeading, bottomHeading, leftHeading, rightHeading};
    // The flags stand in the order of the kinds 0 to 3. Cross labels, kinds 4 and 5, have no flag
    // and are not skipped. A switched-off side drops its whole group, so the next round again
    // begins at the first record of a group.
    const int skip = head.kind < 0 || head.kind > 5 || (head.kind <= 3 && !flags[head.kind]);
    if (skip) {
      i = end;
      continue;
    }
    int ids[3] = {-1, -1, -1};
    double w[3] = {0, 0, 0}, h[3] = {0, 0, 0};
    int made = 0;
    for (size_t j = i; j < end; ++j) {
      const SRDHeadingRecord& record = list[j];
      const char* virtualKey = nullptr;
      if (record.special)
        virtualKey = crossLabels ? "Grid_SpecialLabel" : "Grid_SpecialHeding";
      else if (record.kind <= 1)
        virtualKey = "Grid_CentreHeding";
      else if (record.kind == 2)
        virtualKey = "Grid_RightHeding";
      else if (record.kind == 3)
        virtualKey = "Grid_LeftHeding";
      else
        virtualKey = "Grid_CrossHeding";
      std::string key;
      const char* realKey = GetREPStyleKey(virtualKey, &key) ? key.c_str() : nullptr;
      GDBVertex at = record.position;
      // In the geographic mode the positions of cross labels come in as longitude and latitude and
      // are turned into ground coordinates before the shape is written.
      if (unitsMode == 2 && crossLabels) area->VerticesFromLatLong(&at.x, 1);
      // Geographic headings stand where their lines leave the frame.
      if (unitsMode == 2 && !crossLabels) at = OffsetHeading(at, record.kind);
      const int id = WriteShape(layer, 1, &at, realKey);
      // A shape that could not be written leaves no gap: made counts the successes alone, so ids,
      // w and h stay filled from the front.
      if (id < 0) continue;
      layer->SetShapeText(id, record.hasText ? record.text.c_str() : "", 1);
      if (record.kind == 5 && !record.split) layer->SetShapeAngle(id, -kHalfPi);
      if (std::fabs(record.angle) >= kTiny) layer->SetShapeAngle(id, record.angle);
      GDBVertex c[4];
      if (MeasureText(layer, id, c)) {
        double x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
        for (const GDBVertex& corner : c) {
          x0 = std::min(x0, corner.x), x1 = std::max(x1, corner.x);
          y0 = std::min(y0, corner.y), y1 = std::max(y1, corner.y);
        }
        if (made < 3) w[made] = x1 - x0, h[made] = y1 - y0;
        widest = std::max(widest, x1 - x0);
        tallest = std::max(tallest, y1 - y0);
      }
      if (made < 3) ids[made] = id;
      ++made;
      // A heading of one unsplit part does not go through LayOutLabelParts, so its drop below the
      // base line is made here with the same factors, 0.75 at the bottom and 0.375 at the sides.
      // Top headings need none.
      if (!(record.split && IsSplitFormat(format)) && !crossLabels && record.kind != 0 && g == 1) {
        const double height = made <= 3 ? h[made - 1] : 0;
        double down = record.kind == 1 ? 0.75 * height : 0.375 * height;
        if (area->IsYReversed()) down = -down;
        if (std::fabs(record.angle) < kTiny) {
          GDBVertex moved{at.x, at.y - down, 0};
          layer->SetShapeVertices(id, 1, &moved);
        }
      }
    }
    // A lone principal part of a split heading goes the same way as a full group, so that it lines
    // up with the neighbours that have more parts.
    if (made > 1 || (made == 1 && head.split))
      LayOutLabelParts(layer, head.kind, ids, w, h, std::min(made, 3), head.angle, crossLabels, format);
    i = end;
  }
  GDBVertex low{}, high{};
  // The extents are widened by the largest text box on every side, then by the heading distance.
  // That distance is in paper units, so the corners go to paper and back. The minima and maxima
  // are taken again after each conversion because a reversed axis swaps low and high.
  if (gdb && GDBCalcExtents(gdb, &low, &high)) {
    double p0x, p0y, p1x, p1y;
    area->GeorefToPaper(std::min(low.x, high.x) - widest, std::min(low.y, high.y) - tallest, &p0x, &p0y);
    area->GeorefToPaper(std::max(low.x, high.x) + widest, std::max(low.y, high.y) + tallest, &p1x, &p1y);
    const double d = headingDistance;
    double g0x, g0y, g1x, g1y;
    area->PaperToGeoref(std::min(p0x, p1x) - d, std::min(p0y, p1y) - d, &g0x, &g0y);
    area->PaperToGeoref(std::max(p0x, p1x) + d, std::max(p0y, p1y) + d, &g1x, &g1y);
    const GDBVertex grownLow{std::min(g0x, g1x), std::min(g0y, g1y), low.z};
    const GDBVertex grownHigh{std::max(g0x, g1x), std::max(g0y, g1y), high.z};
    _GDBSetExtents(gdb, &grownLow, &grownHigh);
  }
  return 1;
}
