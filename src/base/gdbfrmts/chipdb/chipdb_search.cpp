// Finding the chips in use that meet a search's criteria (id and name patterns, resolution, date, box, elevation,
// value), and merging one or two databases into a new one.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdbfrmts/chipdb/chipdb.h"
#include "base/gdbfrmts/chipdb/chipdb_internal.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/pattern.h"
#include "base/low/utilities.h"
#include "base/proj/projinfo.h"

namespace {

// Picks chips by testing the cached pointers alone, and merges databases by copying chips one at a
// time, pixels included, into a newly created one. Search walks the pointer list in order, drops a
// chip at the first test it fails and returns the positions of the others, which CDBSearch hands
// out as an array ended by -1. A merge runs CopyChips over each input, with one running count that
// limits the chips of both together.
const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";

// A short date as year * 10,000 + month * 100 + day, -1 when it cannot
// be read: day 1 to 31 in two digits, an English month abbreviation in
// any case, a year of 0 or more. The day is not checked against the
// month.
long ShortDateKey(const char* text) {
  // Reading 05Mar1998 gives 19980305, so comparing two keys as numbers compares the dates. The
  // year is taken as written: 05Mar98 gives 980305 and sorts before any date of the 1900s.
  int day = 0, year = -1;
  char month[4] = {};
  if (std::sscanf(text, "%2d%3s%4d", &day, month, &year) != 3) return -1;
  if (day < 1 || day > 31 || year < 0 || std::strlen(month) != 3) return -1;
  for (int m = 0; m < 12; ++m)
    if (strncasecmp(month, kMonths + 3 * m, 3) == 0) return year * 10000L + (m + 1) * 100L + day;
  return -1;
}

// A text of the record without its trailing blanks and NULs.
std::string Trimmed(const char* text, size_t size) {
  size_t n = strnlen(text, size);
  while (n > 0 && text[n - 1] == ' ') --n;
  return std::string(text, n);
}

bool Comparable(const std::string& box, const std::string& chip) {
  // Two projectable systems match whatever their names; two that are not projectable must have the
  // same name, and a mixed pair never matches.
  const bool a = IsProjectable(box.c_str(), nullptr) != 0, b = IsProjectable(chip.c_str(), nullptr) != 0;
  if (a && b) return true;
  return !a && !b && strcasecmp(box.c_str(), chip.c_str()) == 0;
}

// Both limits belong to the range, and a NaN lies in none.
bool Within(double value, double low, double high) { return low <= value && value <= high; }

std::vector<int> Search(CDBFileInfo* info, const CDBSearchCriteria& c) {
  CDBChipPointer** list = cdbPointers(info);
  long start = 0, end = 0;
  // Read before any chip is looked at, so a bad limit is an error even in an empty database.
  if (c.dateOn) {
    start = ShortDateKey(Trimmed(c.startDate, sizeof c.startDate).c_str());
    if (start < 0)
      IMPError(100, IMP_ERROR, "%s",
               NLSLookup("@InvalidStartingDateInputInCDBSearch:Invalid Starting Date input in CDBSearch"));
    end = ShortDateKey(Trimmed(c.endDate, sizeof c.endDate).c_str());
    if (end < 0)
      IMPError(100, IMP_ERROR, "%s",
               NLSLookup("@InvalidEndingDateInputInCDBSearch:Invalid Ending Date input in CDBSearch"));
  }
  const std::string idPattern = Trimmed(c.idPattern, sizeof c.idPattern);
  const std::string namePattern = Trimmed(c.namePattern, sizeof c.namePattern);
  const std::string boxGeosys = Trimmed(c.boxGeosys, sizeof c.boxGeosys);

  std::vector<int> chosen;
  for (int i = 0; i < info->chipCount; ++i) {
    const CDBChipPointer& p = *list[i];
    if (p.state != 'A') continue;
    if (c.idOn && !IMPRegex(idPattern.c_str(), Trimmed(p.id, sizeof p.id).c_str(), 0)) continue;
    if (c.nameOn && !IMPRegex(namePattern.c_str(), Trimmed(p.name, sizeof p.name).c_str(), 0)) continue;
    if (c.resolutionOn) {
      // The mean pixel size loses its fraction before the test: 30.5 and 30.9 give 30.7 and so 30,
      // which meets limits of 30 to 30.
      const double r = static_cast<double>(static_cast<long>((p.pixelSizeX + p.pixelSizeY) / 2));
      if (!Within(r, c.minResolution, c.maxResolution)) continue;
    }
    if (c.dateOn) {
      const std::string text = Trimmed(p.date, sizeof p.date);
      const long date = ShortDateKey(text.c_str());
      // An unreadable date ends the whole search, but only for a chip in use that has passed the
      // id, name and resolution tests.
      if (date < 0)
        IMPError(100, IMP_ERROR, NLSLookup("@InvalidChipDateInCDBSearch:Chip %d has an invalid date `%s' in CDBSearch"),
                 i, text.c_str());
      if (date < start || date > end) continue;
    }
    if (c.boxOn) {
      if (!Comparable(boxGeosys, Trimmed(p.geosys, sizeof p.geosys))) continue;
      if (!Within(p.x, c.leftX, c.rightX) || !Within(p.y, c.bottomY, c.topY)) continue;
    }
    if (c.elevationOn && !Within(p.elevation, c.minElevation, c.maxElevation)) continue;
    if (c.valueOn && !Within(p.values[0], c.minValue, c.maxValue)) continue;
    chosen.push_back(i);
  }
  return chosen;
}

int* NewResult(const std::vector<int>& chips) {
  // The extra place holds the closing -1, so an empty result is a single -1; null comes back only
  // when malloc fails.
  int* result = static_cast<int*>(std::malloc((chips.size() + 1) * sizeof(int)));
  if (!result) return nullptr;
  for (size_t i = 0; i < chips.size(); ++i) result[i] = chips[i];
  result[chips.size()] = -1;
  return result;
}

// Copies the chips in use of one database while fewer than 2,048 are in
// the output.
void CopyChips(FILE* in, FILE* out, int* copied) {
  CDBFileInfo* info = cdbInfo(in);
  CDBChipPointer** list = cdbPointers(info);
  for (int i = 0; i < info->chipCount && *copied < CDB_MAX_CHIPS; ++i) {
    if (list[i]->state != 'A') continue;
    CDBChipHeader h;
    cdbReadChipHeader(info, i, &h);
    const int kind = cdbKindOfType(h.type);
    // Integers and floats, kinds 2 and 4, both take 4 bytes per sample in the buffer.
    const size_t size = kind == 1 ? 1 : 4;
    std::vector<int> channels(static_cast<size_t>(h.channels));
    for (int k = 0; k < h.channels; ++k) channels[static_cast<size_t>(k)] = k + 1;
    // The header was checked against the blocks the file holds, so these
    // sizes are bounded by the file's length.
    std::vector<char> pixels(static_cast<size_t>(h.channels) * static_cast<size_t>(h.width) *
                             static_cast<size_t>(h.height) * size);
    cdbImageIO(info, 0, kind, h, 0, 0, 0, h.width, h.height, pixels.data(), h.width, h.height, h.channels,
               channels.data());
    std::vector<char> second;
    // The pointer's mark and the header's sizes must both speak for a second image; otherwise the
    // insert gets null for it.
    if (list[i]->secondImage != 'N' && h.secondWidth > 0 && h.secondHeight > 0) {
      second.resize(static_cast<size_t>(h.channels) * static_cast<size_t>(h.secondWidth) *
                    static_cast<size_t>(h.secondHeight) * size);
      cdbImageIO(info, 0, kind, h, 1, 0, 0, h.secondWidth, h.secondHeight, second.data(), h.secondWidth, h.secondHeight,
                 h.channels, channels.data());
    }
    // The pointer list of the input may move while the output grows.
    const CDBChipPointer pointer = *list[i];
    CDBInsertChip(out, &pointer, &h, pixels.data(), second.empty() ? nullptr : second.data());
    list = cdbPointers(info);
    ++*copied;
  }
}

}  // namespace

int* CDBSearch(FILE* fp, const CDBSearchCriteria* criteria) {
  std::vector<int> chips;
  if (!IMPTrap([&] {
        CDBFileInfo* info = cdbInfo(fp);
        CDBSearchCriteria none{};
        chips = Search(info, criteria ? *criteria : none);
      }))
    chips.clear();
  // A failed search also returns a lone -1, so the result alone does not tell it from a search
  // that found nothing.
  return NewResult(chips);
}

int CDBMerge(const char* first, const char* second, const char* output) {
  FILE* in1 = CDBOpen(first, "r");
  if (!in1) return 0;
  FILE* in2 = nullptr;
  if (second) {
    in2 = CDBOpen(second, "r");
    if (!in2) {
      CDBClose(in1);
      return 0;
    }
  }
  // Created only after the inputs are open, so an input that cannot be opened leaves no new file
  // behind.
  FILE* out = CDBCreate(output);
  if (!out) {
    // Saved before the closes, which may change imp_errno.
    const int error = imp_errno ? imp_errno : 1;
    CDBClose(in1);
    if (in2) CDBClose(in2);
    return error;
  }
  int copied = 0;
  const bool done = IMPTrap([&] {
    CopyChips(in1, out, &copied);
    if (in2) CopyChips(in2, out, &copied);
  });
  const int error = done ? 0 : (imp_errno ? imp_errno : 1);
  CDBClose(in1);
  if (in2) CDBClose(in2);
  // The output is closed even after a failed copy and is not removed here; the error of the copy
  // then takes precedence over the result of the close.
  const int closed = CDBClose(out);
  return done ? closed : error;
}
