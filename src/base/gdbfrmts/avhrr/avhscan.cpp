// The scan pass of an AVHRR scene (start date, rotation, control points, extents, calibration counts), the
// calibration/orbital text built from it, and the "AVHRR_" metadata entries.
#include "base/gdbfrmts/avhrr/avhscan.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdbfrmts/avhrr/avhformat.h"
#include "base/gdbfrmts/avhrr/avhorbitseg.h"
#include "base/low/diskfile.h"
#include "base/low/sidefile.h"

namespace {

// Two record layouts share the level-1b path: the parsed data record supplies dates, locations and
// coefficients, while the calibration counts come from the frame words decoded beside it.
bool Level1b(const AVHFileRecord& r) { return r.variant == AVH_LAC || r.variant == AVH_GAC; }
bool Klm(const AVHFileRecord& r) { return r.variant == AVH_KLM_LAC || r.variant == AVH_KLM_GAC; }
// These variants have no parsed record with a date, so the scan and the quick pass take day and
// time from the frame words and keep the year that is already in the data set header.
bool Station(const AVHFileRecord& r) {
  return r.variant == AVH_DARTCOM || r.variant == AVH_SATLANTIC || r.variant == AVH_QUORUM ||
         r.variant == AVH_HRPT_MF || r.variant == AVH_DUNDEE;
}

// Two-digit years turn at 70: 69 becomes 2069, 70 becomes 1970, and a year of 100 or more, such as
// 1998, passes through unchanged.
int FourDigitYear(int year) { return year < 70 ? 2000 + year : year < 100 ? 1900 + year : year; }

// The bytes are stored high byte first, so they are joined by hand and the result does not depend
// on the host's byte order.
int U16(const uint8_t* p) { return p[0] << 8 | p[1]; }

// Sets the four start fields together, because StartDate is derived from the other three and is
// what later lines are compared with when an earlier time is looked for.
void TakeStart(AVHFileRecord* r, int year, int day, int milli) {
  r->dataSet.StartYear = year;
  r->dataSet.StartDay = day;
  r->dataSet.StartMilli = milli;
  r->dataSet.StartDate = AVHComputeDate(year, day, milli);
}

// Parses the held record of a level-1b or KLM file.
void ParseRecord(AVHFileRecord* r) {
  if (Level1b(*r)) {
    // Both calls are needed for level-1b: dates, locations and coefficients come from the data
    // record, but AddCalibrationCounts takes its counts from the frame words.
    AVHSetDataRecord(r->record.data(), r->variant == AVH_LAC ? AVH_RECORD_LAC : AVH_RECORD_GAC, &r->dataRecord);
    AVHDecodeFrameWords(r);
  } else if (Klm(*r)) {
    // The channel-selected and 8-bit records share the scan-line header of
    // the full one; the buffer is zero past the record.
    const int length =
        r->recordSize == AKLM_GAC_RECORD || r->recordSize == AKLM_LAC_RECORD ? r->recordSize : AKLM_FRAC_RECORD;
    AKLMSetDataRecord(r->record.data(), r->klmRecord, length);
  } else if (r->variant == AVH_CEOS) {
    TKVOSSetImageDataRecord(r->record.data(), &r->ceos->image);
  } else {
    AVHDecodeFrameWords(r);
  }
}

// Sorts PRT readings into four slots by their place in a repeating cycle. A reading below 10 marks
// the start of a cycle, and readings before the first marker are dropped because their slot is
// unknown. For 300, 2, 280, 281, 282, 283, 1, 284 the 300 is dropped, 280 to 283 go to slots 0 to
// 3, and 284 goes to slot 0 again.
void AddPrt(AVHFileRecord* r, int reading) {
  if (reading < 10) {
    r->prtStarted = 1;
    r->prtSlot = 0;
  } else if (r->prtStarted) {
    r->prtSum[r->prtSlot] += reading;
    ++r->prtCount[r->prtSlot];
    r->prtSlot = (r->prtSlot + 1) % 4;
  }
}

// Adds one line's PRT, internal target and space counts to the running sums. The KLM and frame
// word branches add ten samples per channel and line, which is why AVHBuildText divides by ten
// times the number of lines.
void AddCalibrationCounts(AVHFileRecord* r) {
  if (r->variant == AVH_CEOS) {
    GDBAvhrrLine counts{};
    AVHSetCEOSScanlineRecord(&r->ceos->image, &counts);
    AddPrt(r, (counts.PRT[0] + counts.PRT[1] + counts.PRT[2]) / 3);
    for (int c = 0; c < 3; ++c) r->blackbodySum[c] += counts.TargetScans[c];
    for (int c = 0; c < 5; ++c) r->spaceSum[c] += counts.SpaceScans[c];
    return;
  }
  if (Klm(*r)) {
    const uint8_t* p = r->record.data();
    // The three readings of the line are reduced to one by integer division, so 280, 281 and 283
    // give 281. The mean then goes through the same marker test as a single reading.
    AddPrt(r, (U16(p + 1078) + U16(p + 1080) + U16(p + 1082)) / 3);
    // Samples are interleaved by channel: for k = 2 and c = 1 the target count lies at 1088 + 2 *
    // 7 = 1102. The thirty target counts fill bytes 1088 to 1147, so the space counts start at
    // 1148.
    for (int k = 0; k < 10; ++k) {
      for (int c = 0; c < 3; ++c) r->blackbodySum[c] += U16(p + 1088 + 2 * (3 * k + c));
      for (int c = 0; c < 5; ++c) r->spaceSum[c] += U16(p + 1148 + 2 * (5 * k + c));
    }
    return;
  }
  // Frame words carry one PRT reading per line, then thirty target words from 22 to 51 and fifty
  // space words from 52 to 101, again ten groups with one word per channel.
  const int32_t* w = r->frameWords;
  AddPrt(r, w[18]);
  for (int k = 0; k < 10; ++k) {
    for (int c = 0; c < 3; ++c) r->blackbodySum[c] += w[22 + 3 * k + c];
    for (int c = 0; c < 5; ++c) r->spaceSum[c] += w[52 + 5 * k + c];
  }
}

// Turns an earth location index into an image position and appends it as a control point. Note the
// argument order, longitude before latitude; the record arrays for KLM hold them the other way
// round.
void AddGcp(AVHFileRecord* r, int location, int line, double longitude, double latitude) {
  // Points past the limit are dropped silently, so the earliest lines of the range keep theirs.
  if (r->gcps.size() >= AVH_MAX_GCPS) return;
  AVHGcp g;
  g.id = static_cast<int>(r->gcps.size()) + 1;
  g.pixel = location * r->earthPixelStep + r->earthFirstPixel + 0.5;
  g.line = line + 0.5;
  g.longitude = longitude;
  g.latitude = latitude;
  r->gcps.push_back(g);
}

void AddGcpLine(AVHFileRecord* r, int i, int first) {
  if (!r->gcpSegment || (i - first) % r->gcpLineStep != 0) return;
  if (Level1b(*r)) {
    const AVHDataRecord& d = r->dataRecord;
    // Thins the locations to about seventeen across the line. With 51 of them the step is 3 and
    // points 0, 3, up to 48 are taken; with fewer than 34 the step is 1 and all of them are used.
    const int n = d.NumEarthLocations, step = std::max(1, n / 17);
    for (int e = 0; e < n; e += step) AddGcp(r, e, i, d.Longitude[e], d.Latitude[e]);
    // A singlePixel near zero stands for "not set yet", so the first sampled line that has
    // locations supplies the single point from its middle location, and later lines leave it
    // alone.
    if (r->singlePixel < 0.01 && n > 0) {
      r->singlePixel = (n / 2) * r->earthPixelStep + r->earthFirstPixel + 0.5;
      r->singleLine = i + 0.5;
      r->singleLongitude = d.Longitude[n / 2];
      r->singleLatitude = d.Latitude[n / 2];
    }
  } else {
    const int32_t* e = r->klmRecord->EarthLocations;
    // Each location is a pair of integers, latitude first, in ten-thousandths of a degree: 451234
    // is 45.1234. Steps of three from 0 to 48 give seventeen points a line.
    for (int k = 0; k <= 48; k += 3) AddGcp(r, k, i, e[2 * k + 1] * 0.0001, e[2 * k] * 0.0001);
  }
}

// Grows the scene's bounding box from the two ends of the line, without looking at the locations
// between them. A line with no locations leaves the box as it was, and a line with one simply
// tests it twice.
void WidenExtents(AVHFileRecord* r) {
  const AVHDataRecord& d = r->dataRecord;
  if (d.NumEarthLocations < 1) return;
  for (int e : {0, d.NumEarthLocations - 1}) {
    r->minLatitude = std::min(r->minLatitude, d.Latitude[e]);
    r->maxLatitude = std::max(r->maxLatitude, d.Latitude[e]);
    r->minLongitude = std::min(r->minLongitude, d.Longitude[e]);
    r->maxLongitude = std::max(r->maxLongitude, d.Longitude[e]);
  }
}

// The start date from the record of line i: the first line of the range
// gives it, a valid earlier time of the last eleven lines (a rotated pass)
// replaces it.
void TakeLineDate(AVHFileRecord* r, int i, int first, int last) {
  // validFlags starts at 1 because the KLM branch has no such flag to read; its lines are judged
  // by the date values alone.
  int year = 0, day = 0, milli = 0, ascending = 0, validFlags = 1;
  if (Level1b(*r)) {
    year = r->dataRecord.Year;
    day = r->dataRecord.Day;
    milli = r->dataRecord.Milli;
    ascending = r->dataRecord.AscendDescend;
    // The top bit of byte 8 bars a late level-1b line from replacing the start date. The first
    // line is taken without this test.
    validFlags = (r->record[8] & 0x80) == 0;
  } else {
    // The year is cut to two digits to match the form StartYear has elsewhere: 2001 becomes 1,
    // which FourDigitYear turns back into 2001.
    year = r->klmRecord->Year % 100;
    day = r->klmRecord->DayOfYear;
    milli = static_cast<int>(r->klmRecord->UTCTimeOfDayMsec);
    ascending = r->klmRecord->AscendFlag;
  }
  if (i == first) {
    TakeStart(r, year, day, milli);
    r->ascending = ascending;
    return;
  }
  // With last = 999 the lines from 989 on are considered. Lines between the first and these cannot
  // change the date.
  if (i < last - 10) return;
  // An all-zero date would compare as very early and win, so it is refused along with days over
  // 366 and times over the 86400000 ms of a day.
  const bool valid =
      day <= 366 && milli <= 86400000 && validFlags && (Level1b(*r) ? year + day + milli > 0 : year + day + milli != 0);
  // Direction is replaced together with the date, so both describe the same line.
  if (valid && AVHComputeDate(year, day, milli) < r->dataSet.StartDate) {
    TakeStart(r, year, day, milli);
    r->ascending = ascending;
  }
}

// The day of year of the first line in the leader's scene header.
int CeosReferenceDay(const AVHFileRecord& r) {
  // The text begins with year, month and day in columns 1 to 4, 5 to 6 and 7 to 8; TKVOSDigits
  // counts columns from one and includes both ends.
  const char* t = r.ceos->leader.HeaderRecord.TimeFirstLinePixel;
  return AVHConvertDateToDayOfYear(TKVOSDigits(t, 1, 4), TKVOSDigits(t, 5, 6), TKVOSDigits(t, 7, 8));
}

// The day of year of a CEOS line from its satellite time code; the
// reference day stands in for a day that cannot be right.
int CeosLineDay(const AVHFileRecord& r, bool firstLine, int referenceDay) {
  // The time code gives seconds since the start of the year, and the leader's station to satellite
  // difference, kept as text in milliseconds, is added to it.
  const double seconds = TKVOSConvertTimeCodeToSeconds(r.ceos->image.TimeCode) +
                         std::atof(r.ceos->leader.EphemerisRecord.TimeDiffStationSatelliteMsec) / 1000.0;
  // Day 1 starts at second 0, hence the added one: 31.5 days' worth of seconds gives day 32.
  const double day = 1 + std::floor(seconds / 86400.0);
  const bool validReference = referenceDay >= 1 && referenceDay <= 366;
  // A reference day in range also limits the result to one day either side: with reference 100,
  // days 99 to 101 pass and 102 does not. Across a new year, day 1 against reference 366 differs
  // by 365, so the reference day is used.
  if (day >= 1 && day <= 366 && !(validReference && std::fabs(day - referenceDay) >= 2)) return int(day);
  // This function runs for each scanned line, so the warning is tied to the first one to avoid
  // repeating it down the whole scene.
  if (firstLine) {
    const char* warning = "Warning: Per-scanline satellite timecodes may be invalid.\n\n";
    DKPrintf("%s", warning);
    std::fputs(warning, stderr);
  }
  return referenceDay;
}

// The start date from a CEOS line, as for level-1b lines but in the
// header's year; the channel-3A flag comes with it.
void TakeCeosLineDate(AVHFileRecord* r, int i, int first, int last, int referenceDay) {
  const int day = CeosLineDay(*r, i == first, referenceDay);
  const int milli = r->ceos->image.ScanLineMilli;
  const int year = r->dataSet.StartYear;
  bool take = i == first;
  // The sum is made in 64 bits because milli comes straight from the record; the limits before it
  // bound it only from above.
  if (!take && i >= last - 10)
    take = day <= 366 && milli <= 86400000 && int64_t{day} + milli > 0 &&
           AVHComputeDate(year, day, milli) < r->dataSet.StartDate;
  if (!take) return;
  TakeStart(r, year, day, milli);
  // Read from the raw bytes of the same line that gave the date. AVHSetMetadata later turns the
  // flag into the "3A" or "3B" entry.
  r->channel3A = (r->record[20520] & 64) != 0;
}

// The separate declaration carries the attribute that lets the compiler check each call's
// arguments against its format string.
void Line(AVHFileRecord* r, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Appends one formatted line to the text segment. Once AVH_TEXT_LINES lines are held, further ones
// are dropped without notice.
void Line(AVHFileRecord* r, const char* format, ...) {
  if (static_cast<int>(r->text.size()) >= AVH_TEXT_LINES) return;
  char text[256];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  // Cuts the line to 80 characters. A shorter text has already ended before this position, so the
  // write does not alter it.
  text[80] = '\0';
  r->text.emplace_back(text);
}

// The orbit fields of the scanned range; unpacked records also say how
// their samples and suffix lie.
void FillEphemeris(AVHFileRecord* r, int lines) {
  // Runs after the scan loop, since direction, rotation and start date are copied here and can
  // still change on the last lines.
  GDBSatEphemeris* e = r->ephemeris;
  AVHSetGeneralOrbitSegmentRecord(r->formatName, r->pixels, lines, r->ascending, r->rotated, e);
  AVHstrncpy(e->SceneID, Level1b(*r) ? r->tbm.DataSetName : r->ars.DataSetName, 32);
  e->NumberImageLine = lines;
  const AVHRecordGeometry geometry{r->recordSize, r->imageDataOffset};
  if (Level1b(*r))
    AVHSetLevel1bOrbitSegmentRecord(&r->dataSet, &geometry, e);
  else
    AVHSetKLMOrbitSegmentRecord(&r->dataSet, &geometry, &r->ars, e);
  if (!r->packed) {
    const int bytes = r->dataType == AVH_TYPE_8U ? 1 : 2;
    e->NumberBytePerPixel = bytes;
    // What remains of a record after the leading part and the samples is the suffix. Five channels
    // of 2048 two-byte pixels take 20480 bytes, so a 22528 byte record with an image offset of
    // 1264 has 784 left.
    e->NumberSuffixData = r->recordSize - r->channelCount * r->pixels * bytes - r->imageDataOffset;
  }
}

}  // namespace

// Walks the line range once and gathers all that the text, the metadata and the orbit segment
// need. For each line the record is read, then parsed, and then handed to the helpers, which rely
// on the parsed fields of that same line.
void AVHScanPass(AVHFileRecord* r) {
  // The sums are running totals, so a second pass would count each line twice.
  if (r->scanDone) return;
  int first = r->firstLineRead, last = r->lastLineRead;
  if (last < 0 || last < first) {
    first = 0;
    last = r->lines - 1;
  }
  const int n = last - first + 1;
  // A range of 1400 lines gives a step of 100. Ranges under 14 lines would give 0, which the
  // maximum raises to 1.
  r->gcpLineStep = std::max(1, n / 14);
  // The segment is sized for the lines of this range, so an existing one is released and replaced
  // before the loop starts to fill it.
  if (r->orbitSegment) {
    AVHDestroyEphemerisSegRecord(r->ephemeris);
    r->ephemeris = AVHCreateEphemerisSegRecord(n);
  }
  // Keeps the times of the first four lines for the rotation test after the loop. Entries stay
  // zero when the range is shorter.
  int32_t times[4] = {};
  const int referenceDay = r->variant == AVH_CEOS ? CeosReferenceDay(*r) : 0;
  for (int i = first; i <= last; ++i) {
    // A failed read ends the loop but not the pass: what the earlier lines gave is kept and the
    // steps after the loop still run.
    if (!AVHReadDataRecord(r, i)) break;
    ParseRecord(r);
    int milli = 0;
    if (Level1b(*r)) {
      WidenExtents(r);
      AddGcpLine(r, i, first);
      // Coefficients are summed for level-1b alone. calibrationRecords counts the summed lines and
      // later decides whether the slope and intercept lines are printed.
      for (int c = 0; c < 5; ++c) {
        r->slopeSum[c] += r->dataRecord.Slope[c];
        r->interceptSum[c] += r->dataRecord.Intercept[c];
      }
      ++r->calibrationRecords;
      AddCalibrationCounts(r);
      TakeLineDate(r, i, first, last);
      milli = r->dataRecord.Milli;
    } else if (Klm(*r)) {
      AddGcpLine(r, i, first);
      if (i == first) {
        const int32_t* e = r->klmRecord->EarthLocations;
        // Uses location 25 of the first line as the single point; its latitude and longitude are
        // therefore words 2 * 25 = 50 and 51.
        r->singlePixel = 25 * r->earthPixelStep + r->earthFirstPixel + 0.5;
        r->singleLine = first + 0.5;
        r->singleLatitude = e[50] * 0.0001;
        r->singleLongitude = e[51] * 0.0001;
      }
      AddCalibrationCounts(r);
      TakeLineDate(r, i, first, last);
      milli = static_cast<int>(r->klmRecord->UTCTimeOfDayMsec);
    } else if (r->variant == AVH_CEOS) {
      AddCalibrationCounts(r);
      TakeCeosLineDate(r, i, first, last, referenceDay);
      milli = r->ceos->image.ScanLineMilli;
    } else {
      AddCalibrationCounts(r);
      // One frame is enough for the date here, so unlike the other variants the late lines are not
      // searched for an earlier time.
      if (i == first && Station(*r)) {
        int32_t day = 0, ms = 0;
        AVHGetDateFromHRPTFrame(r->frameWords, &day, &ms);
        TakeStart(r, r->dataSet.StartYear, day, ms);
        // Without a side file the name has to come from the frame itself. AVHBuildText uses the
        // same condition to print the year as "N/A".
        if (r->variant == AVH_HRPT_MF || (r->variant == AVH_DARTCOM && !r->sideFile))
          AVHSetSatelliteNameFromHRPTFrame(r->frameWords, r->dataSet.SatelliteName);
      }
    }
    if (i - first < 4) times[i - first] = milli;
    // Segment records are numbered from the start of the range, since the segment was created for
    // n lines and not for the whole scene.
    if (r->ephemeris && Level1b(*r))
      AVHUpdateLevel1bOrbitSegmentRecord(i - first, &r->dataRecord, r->frameWords, r->ephemeris);
    else if (r->ephemeris && Klm(*r))
      AVHUpdateKLMOrbitSegmentRecord(i - first, r->klmRecord, r->record.data(), r->ephemeris);
    else if (r->ephemeris && r->variant == AVH_CEOS)
      AVHUpdateCEOSOrbitSegmentRecord(i - first, &r->ceos->image, r->ephemeris);
  }
  if (Level1b(*r) || Klm(*r) || r->variant == AVH_CEOS) r->rotated = AVHIsImageRotated(times, 4);
  if (r->ephemeris && (Level1b(*r) || Klm(*r))) FillEphemeris(r, n);
  if (r->variant == AVH_CEOS) {
    // The centre of the first line, when the range starts there.
    r->singleGcp = first == 0;
    if (r->singleGcp) {
      r->singlePixel = 1024;
      r->singleLine = 0.5;
      // Values 3 and 4 of the leader's latitude and longitude block are the ones used for the
      // centre.
      r->singleLatitude = TKVOSLatLongDegrees(&r->ceos->leader.MapProjectionRecord, 3);
      r->singleLongitude = TKVOSLatLongDegrees(&r->ceos->leader.MapProjectionRecord, 4);
    }
    if (r->ephemeris) {
      AVHSetGeneralOrbitSegmentRecord(r->formatName, r->pixels, n, r->ascending, r->rotated, r->ephemeris);
      AVHSetCEOSOrbitSegmentRecord(&r->dataSet, &r->ceos->volume, &r->ceos->leader, &r->ceos->imageSegment,
                                   r->ephemeris);
    }
  }
  // Also keeps AVHQuickDatePass from overwriting the date found here.
  r->scanDone = 1;
}

void AVHQuickDatePass(AVHFileRecord* r) {
  if (r->scanDone || !AVHReadDataRecord(r, 0)) return;
  ParseRecord(r);
  if (Level1b(*r)) {
    TakeStart(r, r->dataRecord.Year, r->dataRecord.Day, r->dataRecord.Milli);
    r->ascending = r->dataRecord.AscendDescend;
  } else if (Klm(*r)) {
    TakeStart(r, r->klmRecord->Year % 100, r->klmRecord->DayOfYear, static_cast<int>(r->klmRecord->UTCTimeOfDayMsec));
    r->ascending = r->klmRecord->AscendFlag;
  } else if (r->variant == AVH_CEOS) {
    // Year and day stay as the leader gave them; record 0 adds the time of day, without the day
    // check that the full scan makes.
    TakeStart(r, r->dataSet.StartYear, r->dataSet.StartDay, r->ceos->image.ScanLineMilli);
    r->channel3A = (r->record[20520] & 64) != 0;
  } else if (Station(*r)) {
    int32_t day = 0, ms = 0;
    AVHGetDateFromHRPTFrame(r->frameWords, &day, &ms);
    TakeStart(r, r->dataSet.StartYear, day, ms);
    if (r->variant == AVH_HRPT_MF || (r->variant == AVH_DARTCOM && !r->sideFile))
      AVHSetSatelliteNameFromHRPTFrame(r->frameWords, r->dataSet.SatelliteName);
  }
}

// Turns the sums of AVHScanPass into averages and lays out the text, starting from an empty list.
// The scan has to come first, or the sums and extents have nothing in them.
void AVHBuildText(AVHFileRecord* r) {
  // The range is worked out again by the rule used in AVHScanPass, and the averages hold only if
  // both see the same lines. The minimum of 1 avoids a division by zero.
  const int n =
      std::max(1, (r->lastLineRead >= r->firstLineRead && r->lastLineRead >= 0) ? r->lastLineRead - r->firstLineRead + 1
                                                                                : r->lines);
  double prt[4] = {}, slopes[5] = {}, intercepts[5] = {};
  int64_t blackbody[3] = {}, space[5] = {};
  for (int i = 0; i < 4; ++i)
    if (r->prtCount[i] > 0) prt[i] = static_cast<double>(r->prtSum[i] / r->prtCount[i]);
  // Averages are whole numbers: over 100 lines a sum of 395700 is divided by 1000 and gives 395,
  // printed as 395.000000.
  for (int i = 0; i < 3; ++i) blackbody[i] = r->blackbodySum[i] / (10 * static_cast<int64_t>(n));
  for (int i = 0; i < 5; ++i) space[i] = r->spaceSum[i] / (10 * static_cast<int64_t>(n));
  for (int i = 0; i < 5 && r->calibrationRecords > 0; ++i) {
    slopes[i] = r->slopeSum[i] / r->calibrationRecords;
    intercepts[i] = r->interceptSum[i] / r->calibrationRecords;
  }
  const AVHDataSetHeader& h = r->dataSet;
  r->text.clear();
  Line(r, "! AVHRR Calibration/Orbital Data");
  Line(r, "!");
  Line(r, "%-22s%s", "FORMAT:", r->formatName);
  Line(r, "%-22s%s", "SATID:", h.SatelliteName[0] ? h.SatelliteName : "N/A");
  Line(r, "%-22s%s", "ORBIT:", h.OrbitProcBlock[0] ? h.OrbitProcBlock : "N/A");
  if (r->variant == AVH_HRPT_MF || (r->variant == AVH_DARTCOM && !r->sideFile))
    Line(r, "%-22s%s", "YEAR:", "N/A");
  else
    Line(r, "%-22s%d", "YEAR:", FourDigitYear(h.StartYear));
  // The time is printed as a fraction of the day, so day 32 at 43200000 ms reads 32.500000000.
  Line(r, "%-22s%.9f", "DAY:", h.StartDay + h.StartMilli / 86400000.0);
  if (r->minLongitude < 999) {
    Line(r, "!");
    Line(r, "! Spatial extent values obtained from Earth location data.");
    Line(r, "! These extent values cover the entire pixel range of the");
    Line(r, "! input image, regardless of what DBIW value may have been");
    Line(r, "! used in ZADAVUV, for example.");
    Line(r, "!");
    Line(r, "UpLeft:        LONG = %11.6f\t LAT = %11.6f", r->minLongitude, r->maxLatitude);
    Line(r, "LoRight:       LONG = %11.6f\t LAT = %11.6f", r->maxLongitude, r->minLatitude);
  }
  if (r->singleGcp) {
    Line(r, "!");
    Line(r, "! Single ground control point.");
    Line(r, "!");
    Line(r, "GCP:           LONG = %12.7f\t LAT = %12.7f", r->singleLongitude, r->singleLatitude);
    Line(r, "GCP:           X    = %12.7f\t Y   = %12.7f", r->singlePixel, r->singleLine);
  }
  Line(r, "!");
  Line(r, "! Epoch and orbital (ephemeris) elements.");
  Line(r, "!");
  // An epoch of 100000 or more has that amount removed and is padded with zeros to fourteen
  // places: 102032.5 prints as 02032.50000000.
  if (h.EpochDate < 100000.0)
    Line(r, "%-22s%.8f", "EPOCH:", h.EpochDate);
  else
    Line(r, "%-22s%014.8f", "EPOCH:", h.EpochDate - 100000.0);
  Line(r, "%-22s%f", "INCLINATION:", h.Inclination);
  Line(r, "%-22s%f", "R.A.A.N.:", h.RAAN);
  Line(r, "%-22s%f", "ARGUMENT OF PERIGEE:", h.ArgOfPerigee);
  Line(r, "%-22s%.7f", "ECCENTRICITY:", h.Eccentricity);
  Line(r, "%-22s%f", "SEMI MAJOR AXIS:", h.SemiMajorAxis);
  Line(r, "%-22s%f", "MEAN ANOMALY:", h.MeanAnomaly);
  if (h.MeanMotion > 1e-6) Line(r, "%-22s%.8f", "MEAN MOTION :", h.MeanMotion);
  if (r->haveTle) {
    Line(r, "TLELINE:%s", r->tleLine1);
    Line(r, "TLELINE:%s", r->tleLine2);
  }
  Line(r, "!");
  Line(r, "! Ascending or descending orbit. Also indicate whether the");
  Line(r, "! image has been rotated north-up or not.");
  Line(r, "!");
  Line(r, "%-22s%s", "ASCEND/DESCEND:", r->ascending == 0 ? "ASCEND" : r->ascending == 1 ? "DESCEND" : "N/A");
  Line(r, "%-22s%s", "ROTATED:", r->rotated ? "YES" : "NO");
  Line(r, "!");
  Line(r, "! Platinum resistance temperature counts (PRT counts).");
  Line(r, "!");
  char label[32];
  for (int i = 0; i < 4; ++i) {
    std::snprintf(label, sizeof label, "PRT(%d):", i + 1);
    Line(r, "%-22s%f", label, prt[i]);
  }
  Line(r, "!");
  Line(r, "! Internal target data counts (blackbody counts).");
  Line(r, "!");
  for (int i = 0; i < 3; ++i) {
    // The three target sums belong to channels 3 to 5, so the labels start at 3 while the space
    // labels below start at 1.
    std::snprintf(label, sizeof label, "BLACKBODY(%d):", i + 3);
    Line(r, "%-22s%f", label, static_cast<double>(blackbody[i]));
  }
  Line(r, "!");
  Line(r, "! Space scan data counts.");
  Line(r, "!");
  for (int i = 0; i < 5; ++i) {
    std::snprintf(label, sizeof label, "SPACE(%d):", i + 1);
    Line(r, "%-22s%f", label, static_cast<double>(space[i]));
  }
  if (r->calibrationRecords > 0) {
    Line(r, "!");
    Line(r, "! Channel slope and intercept coefficients for radiometric calibration.");
    Line(r, "!");
    Line(r, "SLOPES: %.7f %.7f %.7f %.7f %.7f", slopes[0], slopes[1], slopes[2], slopes[3], slopes[4]);
    Line(r, "INTERCEPTS: %.7f %.7f %.7f %.7f %.7f", intercepts[0], intercepts[1], intercepts[2], intercepts[3],
         intercepts[4]);
  }
  Line(r, "!");
  Line(r, "END OF TEXT SEGMENT");
}

// Each call returns the list to go on with, so the result is carried in l and stored back at the
// end. Date, direction and rotation are taken as they stand, which means a date pass should have
// run before this.
void AVHSetMetadata(AVHFileRecord* r) {
  const char* prefix = "AVHRR_";
  const AVHDataSetHeader& h = r->dataSet;
  StringList l = r->metadata;
  char text[64];
  l = AVHSetAuxEntry(l, "SourceMedia", "DISK/CD-ROM", prefix);
  l = AVHSetAuxEntry(l, "ImageFormat", r->formatName, prefix);
  l = AVHSetAuxEntry(l, "SatelliteDesc", h.SatelliteName, prefix);
  const int year = FourDigitYear(h.StartYear);
  int month = 0, day = 0;
  AVHConvertDayOfYearToDate(year, h.StartDay, &month, &day);
  std::snprintf(text, sizeof text, "%4d/%02d/%02d", year, month, day);
  l = AVHSetAuxEntry(l, "ImageDate", text, prefix);
  std::snprintf(text, sizeof text, "%.9f", h.StartDay + h.StartMilli / 86400000.0);
  l = AVHSetAuxEntry(l, "ImageDayOfYear", text, prefix);
  l = AVHSetAuxNumberEntry(l, "ImageXSize", r->pixels, prefix);
  l = AVHSetAuxNumberEntry(l, "ImageYSize", r->lines, prefix);
  l = AVHSetAuxEntry(l, "IsAscending",
                     r->ascending == 0   ? "ASCENDING"
                     : r->ascending == 1 ? "DESCENDING"
                                         : "NOT AVAILABLE",
                     prefix);
  l = AVHSetAuxEntry(l, "IsImageRotated", r->rotated ? "ROTATED" : "NOT ROTATED", prefix);
  l = AVHSetAuxEntry(l, "OrbitNumber", h.OrbitProcBlock, prefix);
  // Compares seven characters without regard to case, so text after the satellite number does not
  // matter.
  const bool klmSatellite = strncasecmp(h.SatelliteName, "NOAA-15", 7) == 0 ||
                            strncasecmp(h.SatelliteName, "NOAA-16", 7) == 0 ||
                            strncasecmp(h.SatelliteName, "NOAA-17", 7) == 0;
  if (klmSatellite) {
    if (std::strstr(r->formatName, "L1b") || std::strstr(r->formatName, "L1B")) {
      // Level-1b formats take the channel from an entry that must already be in the list. If it is
      // absent no Channel3Select is set; a value of 1 means 3A and anything else 3B.
      const char* select = FetchAuxEntry(l, "AVHRR_KLM_DREC_SLI_Channel3Select");
      if (select) l = AVHSetAuxEntry(l, "Channel3Select", std::atoi(select) == 1 ? "3A" : "3B", prefix);
    } else if (std::strstr(r->formatName, "CEOS")) {
      l = AVHSetAuxEntry(l, "Channel3Select", r->channel3A ? "3A" : "3B", prefix);
    }
  }
  r->metadata = l;
}
