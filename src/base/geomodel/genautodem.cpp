// The automatic DEM extraction: the pair's models and epipolar geometry,
// the matching levels into the epipolar DEM file, the merge into a
// geocoded DEM and the report.
#include "base/geomodel/genautodem.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/sensor/ephemeris.h"
#include "base/gdb/sensor/satmodel.h"
#include "base/gdb/sensor/segdata.h"
#include "base/gdbfrmts/registration.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/geomodel/autodemmatch.h"
#include "base/geomodel/autodempair.h"
#include "base/geomodel/autodemreport.h"
#include "base/geomodel/gensatep.h"
#include "base/geomodel/rtcsmodel.h"
#include "base/geomodel/satepipolar.h"
#include "base/geomodel/sensorconv.h"
#include "base/geomodel/srit.h"
#include "base/low/imperror.h"
#include "base/low/imptime.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/gcpmodel.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"
#include "base/proj/rfinfo.h"

namespace {

// Extracts elevations from a pair of epipolar images by matching windows of the left image in the
// right one and intersecting the two lines of sight through the sensor models. GenAutoDem opens
// the images, loads the models, opens or creates the DEM file, then builds the curve table that
// ties epipolar to raw pixels and turns the elevation limits into search ranges. Matching runs at
// 1/32 for large pairs, at 1/4, and at full size unless the detail is low; elevations from one
// level narrow the next. The levels share one grid in memory, and full-size matches also feed the
// geocoded DEM.
constexpr double kNoCurveRow = -9999.0;
// At this many waiting entries the queue is merged into the file and emptied, which bounds its
// memory: 16 bytes an entry make about 40 MB.
constexpr size_t kMaxGeoEntries = 2500000;

// The pair's models as the two epipolar files hold them.
struct AutoDemPairModels {
  // Selects which of the arrays below is filled. m[k] is an alias of that model for calls that
  // take any kind, and projection is borrowed from the left model or its GCPs; neither is freed
  // here.
  int kind = 0;
  GDBSRITInfo* srit[2] = {nullptr, nullptr};
  GDBRFInfo* rf[2] = {nullptr, nullptr};
  RTCSModel* rtcs[2] = {nullptr, nullptr};
  GCPInfo* orbitGcps[2] = {nullptr, nullptr};
  void* m[2] = {nullptr, nullptr};
  int rawWidth[2] = {0, 0}, rawHeight[2] = {0, 0};
  double reference = 0;
  bool radar = false;
  std::string geosys;
  ProjInfo_t* projection = nullptr;
  AutoDemPairModels() = default;
  // Copies are ruled out because the destructor frees the models, and a second owner would free
  // them again.
  AutoDemPairModels(const AutoDemPairModels&) = delete;
  AutoDemPairModels& operator=(const AutoDemPairModels&) = delete;
  ~AutoDemPairModels() {
    for (int k = 0; k < 2; ++k) {
      if (srit[k]) GDBFreeSRITInfo(srit[k]);
      if (rf[k]) GDBFreeRFInfo(rf[k]);
      RTCSFreeModel(rtcs[k]);
      if (orbitGcps[k]) IDBGcp2Free(orbitGcps[k]);
    }
  }
};

// Reads both models of the kind; the failure's text, or empty.
std::string LoadPairModels(FILE* const files[2], const char* const names[2], const int segments[2],
                           AutoDemPairModels* p) {
  for (int k = 0; k < 2; ++k) {
    switch (p->kind) {
      case SENSOR_SRIT:
        p->srit[k] = GDBSatModelIO(files[k], 0, segments[k], nullptr);
        if (!p->srit[k] || !p->srit[k]->Orbit) return std::string("Error! Invalid satellite model in ") + names[k];
        p->m[k] = p->srit[k];
        p->rawWidth[k] = p->srit[k]->Orbit->NumberSamplePerLine;
        p->rawHeight[k] = p->srit[k]->Orbit->NumberImageLine;
        break;
      case SENSOR_RTCS: {
        int segment = segments[k];
        // The radar model is generated from the orbit GCPs, so these are read first and kept; they
        // also supply the system and projection later.
        p->orbitGcps[k] = IDBGcpIO2(files[k], 0, 0, &segment, nullptr);
        p->rtcs[k] = p->orbitGcps[k] ? RTCSGenModel(files[k], 2, p->orbitGcps[k]) : nullptr;
        if (!p->rtcs[k]) return std::string("Error! Invalid Radar model in ") + names[k];
        p->m[k] = p->rtcs[k];
        p->rawWidth[k] = p->rtcs[k]->pixels;
        // Without orbit information the height is 0, which the size test below turns into an
        // error.
        p->rawHeight[k] = p->rtcs[k]->orbitInfo ? p->rtcs[k]->orbitInfo->lines : 0;
        break;
      }
      case SENSOR_RF:
        p->rf[k] = GDBRFModelIO(files[k], 0, segments[k], nullptr);
        if (!p->rf[k]) return std::string("Error! Invalid Rational function model in ") + names[k];
        p->m[k] = p->rf[k];
        p->rawWidth[k] = p->rf[k]->imagePixels;
        p->rawHeight[k] = p->rf[k]->imageLines;
        break;
      default:
        // The airphoto record keeps neither the raw image's size nor an
        // elevation range, which the epipolar geometry here needs.
        return std::string("Error! Invalid airphoto model in ") + names[k];
    }
    // The curve table and the down-sampling factor are derived from these sizes, so a model
    // without them is refused.
    if (p->rawWidth[k] <= 0 || p->rawHeight[k] <= 0)
      return std::string("Error! Invalid satellite model in ") + names[k];
  }
  p->reference = SatEpReferenceElevation(p->kind, p->m[0]);
  switch (p->kind) {
    case SENSOR_SRIT:
      // Radar pairs get other score limits and another search width in the matching.
      p->radar = std::strncmp(p->srit[0]->SensorName, "SAR", 3) == 0;
      p->geosys = p->srit[0]->CodeText;
      p->projection = p->srit[0]->Projection;
      break;
    case SENSOR_RTCS:
      p->radar = true;
      p->geosys = p->orbitGcps[0]->geosys ? p->orbitGcps[0]->geosys : "LONG/LAT E012";
      p->projection = p->orbitGcps[0]->projection;
      break;
    default:
      p->geosys = p->rf[0]->geosys ? p->rf[0]->geosys : "";
      p->projection = p->rf[0]->projection;
  }
  return std::string();
}

// A whole 8-bit channel 1 as a matching image; 0 is no data.
AutoDemImage ReadMatchImage(FILE* fp, int width, int height) {
  AutoDemImage im;
  im.width = width;
  im.height = height;
  std::vector<uint8_t> bytes(static_cast<size_t>(width) * height);
  const int channel = 1;
  GDBByteChanIO(fp, 0, 0, 0, width, height, bytes.data(), width, height, 1, &channel);
  im.v.assign(bytes.begin(), bytes.end());
  im.hole.resize(bytes.size());
  for (size_t k = 0; k < bytes.size(); ++k) im.hole[k] = bytes[k] == 0;
  return im;
}

bool IsDemType(int type) { return type == GDB_CHAN_16S || type == GDB_CHAN_32R; }

// Two georeferencing texts name one system (16 characters, blanks after
// the name not counted).
bool SameSystem(const char* a, const char* b) {
  // A null text compares as an empty one, and the comparison ignores letter case.
  const auto trimmed = [](const char* t) {
    std::string s(t ? t : "", 0, 16);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  return strcasecmp(trimmed(a).c_str(), trimmed(b).c_str()) == 0;
}

// Options are told by their first letters in either case, so "High" and "HIGH" both match "HIG"; a
// null text matches nothing.
bool StartsWithWord(const char* text, const char* word, size_t n) { return text && strncasecmp(text, word, n) == 0; }

// A geocoded DEM being updated: its grid, system and pending entries.
struct GeocodedDem {
  FILE* fp = nullptr;
  int width = 0, lines = 0, channels = 0;
  double ulx = 0, uly = 0, px = 1, py = -1;
  char geosys[64] = {};
  ProjInfo_t projection{};
  bool transform = false, scores = false, integers = false;
  struct Entry {
    // Positions in the geocoded DEM counted from 1.
    int col, row;
    float z, score;
  };
  std::vector<Entry> pending;
  // The range of cells touched so far; maxCol = -1 stands for none yet.
  int minCol = 0, maxCol = -1, minRow = 0, maxRow = -1;
  ~GeocodedDem() {
    if (fp) GDBClose(fp);
  }
};

}  // namespace

// Answers 1 when finished, 0 after a failure or a stop. kind, the two segments and window are also
// outputs: the models that were found and the epipolar window that was used. A *kind of 0 on entry
// asks for a search for the models.
int GenAutoDem(const char* leftFile, const char* rightFile, const char* demFile, const char* geoDemFile, int* kind,
               int* leftSegment, int* rightSegment, int window[4], const double elevation[2], int failValue,
               int backValue, int interval, const char* detail, const char* editing, const char* score, int demType,
               const double groundWindow[4], const char* mergeMode, const char* report, IMPProgressFunc progress,
               void* progressData, char* error, int errorSize) {
  if (!progress) progress = IMPDummyProgress;
  if (error && errorSize > 0) error[0] = '\0';
  SatEpFile left, right, dem;
  GeocodedDem geo;
  FILE* out = nullptr;
  bool created = false;
  const auto closeReport = [&] {
    if (out && out != stdout) std::fclose(out);
    out = nullptr;
  };
  // A DEM file this call made goes when the call does not finish it.
  const auto dropCreated = [&] {
    // A reused file is not removed: created stays false for it.
    if (!created) return;
    GDBClose(dem.fp);
    dem.fp = nullptr;
    std::remove(demFile);
  };
  const auto fail = [&](const std::string& text) {
    // text is a string of its own, so a message that came out of the error buffer can be written
    // back into it.
    if (error && errorSize > 0) std::snprintf(error, static_cast<size_t>(errorSize), "%s", text.c_str());
    closeReport();
    dropCreated();
    // Progress is brought to 1.0 on failure and on a stop as well as at the end, so a caller's
    // display can close.
    progress(1.0, nullptr, progressData);
    return 0;
  };

  const double minZ = elevation[0], maxZ = elevation[1];
  // Written as a negation so that a limit that is not a number fails too; equal limits pass.
  if (!(maxZ >= minZ)) return fail("Error! Maximum elevation is below the minimum elevation");
  const bool high = StartsWithWord(detail, "HIG", 3), low = StartsWithWord(detail, "LOW", 3);
  if (!high && !low && !StartsWithWord(detail, "MED", 3)) return fail("Error! Invalid DEM Detailness");
  if (interval < 1) return fail("Error! Invalid DEM extraction interval");
  const bool edit = StartsWithWord(editing, "YES", 3);

  ImageRegister();
  {
    SatEpQuietErrors quiet;
    // An error while opening leaves fp null, and the tests below turn that into this function's
    // own message.
    IMPTrapHere([&] { left.fp = GDBOpen(leftFile, "r"); });
    IMPTrapHere([&] { right.fp = GDBOpen(rightFile, "r"); });
  }
  if (!left.fp) return fail(std::string("Error! Cannot open") + " " + leftFile);
  if (!right.fp) return fail(std::string("Error! Cannot open") + " " + rightFile);
  int lw = 0, lh = 0, rw = 0, rh = 0, channels = 0;
  GDBSizeInfo(left.fp, &lw, &lh, &channels);
  GDBSizeInfo(right.fp, &rw, &rh, &channels);
  // The grid has one cell per whole interval; a remainder is dropped, so 1003 columns at interval
  // 4 make 250 cells.
  const int gw = lw / interval, gh = lh / interval;
  if (lw < 100 || rw < 100 || gw < 1 || gh < 1) return fail("Error! Epipolar file size too small for DEM extraction.");

  // The model pair; its GCPs only when the search found them.
  const bool searched = *kind == 0;
  int gcpSegment = 0;
  if (!AutoDemModelPair(left.fp, leftFile, right.fp, rightFile, kind, leftSegment, rightSegment, &gcpSegment, error,
                        errorSize))
    return fail(error && errorSize > 0 ? std::string(error) : std::string("Error! Unknown Model"));
  AutoDemPairModels pair;
  pair.kind = *kind;
  {
    FILE* const files[2] = {left.fp, right.fp};
    const char* const names[2] = {leftFile, rightFile};
    const int segments[2] = {*leftSegment, *rightSegment};
    std::string text;
    {
      // A damaged model is reported as one, not as the reader's error.
      SatEpQuietErrors quiet;
      if (IMPTrapHere([&] { text = LoadPairModels(files, names, segments, &pair); }) != 1 && text.empty())
        text = std::string(pair.kind == SENSOR_RF ? "Error! Invalid Rational function model in "
                                                  : "Error! Invalid satellite model in ") +
               leftFile;
    }
    if (!text.empty()) return fail(text);
  }
  GCPInfo* gcps = nullptr;
  // Holds the address of the pointer, not its value, because the GCPs are read after this object
  // is made.
  struct GcpOwner {
    GCPInfo** p;
    ~GcpOwner() {
      if (*p) IDBGcp2Free(*p);
    }
  } gcpOwner{&gcps};
  if (searched && gcpSegment > 0) {
    SatEpQuietErrors quiet;
    int segment = gcpSegment;
    // A failed read is not an error of the run: gcps stays null and the report says that the
    // figures are not available.
    IMPTrapHere([&] { gcps = IDBGcpIO2(left.fp, 0, 0, &segment, nullptr); });
  }

  // "TERM" sends the report to standard output, which closeReport leaves open; another name is
  // opened for appending, so earlier reports in the file are kept.
  if (StartsWithWord(report, "TERM", 4)) {
    out = stdout;
  } else {
    out = std::fopen(report, "a");
    if (!out) return fail(std::string("Error! Cannot open report file") + " " + report);
  }
  std::fprintf(out, "Program started at %s\n", IMPTime(nullptr, 0));

  // The epipolar DEM file: reused when it fits the grid, else made here.
  int scoreChannel = 0, demChannel = 0;
  {
    struct stat st;
    if (::stat(demFile, &st) == 0) {
      {
        SatEpQuietErrors quiet;
        IMPTrapHere([&] { dem.fp = GDBOpen(demFile, "r+"); });
      }
      // A file of that name that is no DEM is the user's: never replaced.
      if (!dem.fp) return fail(std::string("Error! Cannot open") + " " + demFile);
    }
  }
  if (dem.fp) {
    int w = 0, h = 0, n = 0;
    GDBSizeInfo(dem.fp, &w, &h, &n);
    // The file must have the size this interval gives, since its cells are read and written by
    // grid position below.
    if (w != gw || h != gh) return fail("Error! Existing DEM does not match dem extraction interval");
    if (n == 1) return fail("Error! Existing DEM has only 1 channel");
    const int t2 = GDBChanType(dem.fp, 2);
    // Two layouts are taken: elevations in channel 2, or 8-bit scores in channel 2 with elevations
    // in channel 3. The type of channel 2 tells them apart.
    if (n == 2) {
      if (!IsDemType(t2)) return fail("Error! Existing DEM channel is not 16-signed or 32-bit real");
      demChannel = 2;
    } else if (t2 == GDB_CHAN_8U && IsDemType(GDBChanType(dem.fp, 3))) {
      scoreChannel = 2;
      demChannel = 3;
    } else if (IsDemType(t2)) {
      demChannel = 2;
    } else {
      return fail("Error! Invalid DEM channel\n");
    }
  } else {
    const bool withScore = StartsWithWord(score, "YES", 3);
    const int type = demType == 1 ? GDB_CHAN_32R : GDB_CHAN_16S;
    {
      SatEpQuietErrors quiet;
      IMPTrapHere([&] {
        dem.fp = GDBCreate(GDB_FORMAT_NATIVE, demFile, gw, gh, 1, GDB_CHAN_8U, "");
        if (!dem.fp) return;
        // Set as soon as the file exists, so that a failure while channels are added still has it
        // removed.
        created = true;
        if (withScore) GDBChanAdd(dem.fp, GDB_CHAN_8U, 1, nullptr);
        GDBChanAdd(dem.fp, type, 1, nullptr);
      });
    }
    // The channel count shows whether every addition worked: 3 with scores, 2 without.
    if (!dem.fp || GDBChanNum(dem.fp) != (withScore ? 3 : 2))
      return fail(std::string("Error! Cannot create") + " " + demFile);
    scoreChannel = withScore ? 2 : 0;
    demChannel = withScore ? 3 : 2;
    // Channel 1: the left image at the cells.
    std::vector<uint8_t> row(static_cast<size_t>(lw)), sampled(static_cast<size_t>(gw));
    const int one = 1;
    for (int j = 0; j < gh; ++j) {
      GDBByteChanIO(left.fp, 0, 0, j * interval, lw, 1, row.data(), lw, 1, 1, &one);
      // The cell takes the pixel at its upper left: at interval 4, cell 10 shows column 40.
      for (int i = 0; i < gw; ++i) sampled[i] = row[static_cast<size_t>(i) * interval];
      GDBByteChanIO(dem.fp, 1, 0, j, gw, 1, sampled.data(), gw, 1, 1, &one);
    }
    IDBChanWriteHis(dem.fp, 1, MkName("Imagery copied from %s\n", leftFile));
    std::vector<float> background(static_cast<size_t>(gw), static_cast<float>(backValue));
    for (int j = 0; j < gh; ++j) GDBRealChanIO(dem.fp, 1, 0, j, gw, 1, background.data(), gw, 1, 1, &demChannel);
    // The models are stored in the DEM file along with the elevations, in the form that belongs to
    // their kind.
    switch (pair.kind) {
      case SENSOR_SRIT:
        for (int k = 0; k < 2; ++k) {
          const int segment = GDBSegCreate(dem.fp, "MODEL   ", "Satellite Model Segment", GDB_SEG_BINARY);
          GDBSatModelIO(dem.fp, 1, segment, pair.srit[k]);
          if (k == 0) {
            char field[32];
            std::snprintf(field, sizeof field, "%22.14e", pair.reference);
            // The text is padded to at least 22 characters by its format, and 22 bytes go into the
            // segment without the terminating null.
            GDBBinaryIO(dem.fp, 1, segment, 2 * 512 + 72, 22, field);
          }
        }
        break;
      case SENSOR_RTCS: {
        FILE* const files[2] = {left.fp, right.fp};
        const char* const names[2] = {leftFile, rightFile};
        for (int k = 0; k < 2; ++k) {
          SatEpCopyOrbit(files[k], dem.fp, MkName("Copy of Orbit segment of %s", names[k]),
                         MkName("Copy of Orbit segment of %s", names[k]));
          int segment = 0;
          IDBGcpIO2(dem.fp, 1, 0, &segment, pair.orbitGcps[k]);
        }
        break;
      }
      default:
        for (int k = 0; k < 2; ++k) GDBRFModelIO(dem.fp, 1, 0, pair.rf[k]);
    }
  }
  // Taken from the file, not from demType, because a reused DEM keeps its own type.
  const bool integers = GDBChanType(dem.fp, demChannel) == GDB_CHAN_16S;

  AutoDemImage L = ReadMatchImage(left.fp, lw, lh), R = ReadMatchImage(right.fp, rw, rh);
  // The nonzero area of the left image: columns over the sampled rows, then lines.
  int firstCol = lw, lastCol = -1, firstLine = lh, lastLine = -1;
  for (int y = 0; y < lh; ++y)
    for (int x = 0; x < lw; ++x) {
      if (L.Hole(x, y)) continue;
      if (y % interval == 0) {
        firstCol = std::min(firstCol, x);
        lastCol = std::max(lastCol, x);
      }
      firstLine = std::min(firstLine, y);
      lastLine = std::max(lastLine, y);
    }
  // No column was found when the sampled rows hold nothing but 0.
  if (lastCol < 0 || lastLine < 0) return fail("Error! Failed to determine overlap between images\n");
  for (int c = 2; c <= GDBChanNum(dem.fp); ++c) IDBChanAbortHis(dem.fp, c);

  // The geocoded DEM, when named and there.
  if (geoDemFile && *geoDemFile) {
    struct stat st;
    if (::stat(geoDemFile, &st) == 0) {
      SatEpQuietErrors quiet;
      // A geocoded DEM that is missing or cannot be opened leaves geo.fp null, and the steps that
      // would update it are skipped.
      IMPTrapHere([&] { geo.fp = GDBOpen(geoDemFile, "r+"); });
    }
  }
  if (geo.fp) {
    GDBSizeInfo(geo.fp, &geo.width, &geo.lines, &geo.channels);
    GDBGeorefIO(geo.fp, 0, geo.geosys, &geo.ulx, &geo.px, &geo.uly, &geo.py);
    InitProjInfo(&geo.projection, 0);
    GDBProjectionIO(geo.fp, 0, &geo.projection);
    // Ground positions come out in the model's system; they are transformed when the names differ
    // and the model has a projection to start from.
    geo.transform = pair.projection && !SameSystem(geo.geosys, pair.geosys.c_str());
    // Channel 2 counts as scores when the epipolar DEM has a score channel too; the merge mode is
    // chosen with that in mind.
    geo.scores = geo.channels >= 2 && scoreChannel > 0;
    geo.integers = GDBChanType(geo.fp, 1) == GDB_CHAN_16S;
  }
  const AutoDemMergeMode merge = AutoDemMergeModeOf(mergeMode, geo.scores);

  // Epipolar geometry: orientation, down-sampling and the curve table.
  double trial[3] = {0, 5000, 10000};
  // For this kind the trial elevations follow the model: with a reference of 300 and an offset of
  // 320 they are -200, 320 and 820.
  if (pair.kind == SENSOR_RF) {
    const double offset = pair.rf[0]->parameters[4];
    trial[0] = pair.reference - 500;
    trial[1] = offset;
    trial[2] = offset + 500;
  }
  void* m1 = pair.m[0];
  void* m2 = pair.m[1];
  double anchorRow = 0;
  const int horizontal = SatEpDirection(pair.kind, m1, m2, pair.rawWidth[0], pair.rawHeight[0], trial, &anchorRow);
  std::printf("bHorizontal=%d\n", horizontal);
  // E is the number of epipolar lines at raw resolution, W the length along them, f the whole
  // number of raw pixels to one epipolar pixel. Along raw rows, 6000 raw lines over a right image
  // of 1500 lines give f = 4.
  int E = 0, W = 0, f = 0;
  if (horizontal) {
    E = std::max(pair.rawHeight[0], pair.rawHeight[1]);
    W = std::max(pair.rawWidth[0], pair.rawWidth[1]);
    f = E / rh;
  } else {
    W = std::max(pair.rawHeight[0], pair.rawHeight[1]);
    f = W / rw;
    E = f * rh;
  }
  // An epipolar image larger than the raw one gives f = 0, and the conversions below divide by f.
  if (f < 1) return fail("Error! Not enough points between raw image and epipolar image");
  if (!horizontal) E = std::max(E, std::max(pair.rawWidth[0], pair.rawWidth[1]));
  std::printf("nELine=%d nDownSample = %d\n", E, f);
  // Each entry holds the three coefficients of a quadratic curve; kNoCurveRow in the first marks a
  // line that has none.
  std::vector<SatEpLine> table(static_cast<size_t>(E));
  SatEpBuildTable(pair.kind, m1, m2, pair.rawWidth[0], horizontal ? pair.rawHeight[1] : pair.rawWidth[1], horizontal,
                  anchorRow, trial, E, table.data());

  // Raw to epipolar: a second-order fit to points along the curves.
  GCPPolyModel toEpipolar{};
  {
    std::vector<double> sx, sy, ex, ey;
    const int rawW2 = pair.rawWidth[1], rawH2 = pair.rawHeight[1];
    // Steps of a tenth give about ten lines by ten columns. The cap of 121 matters for small
    // sizes, where the step stays at 1: 19 lines would give 18 rows.
    for (int r = 1; r < E && sx.size() < 121; r += std::max(1, E / 10))
      for (int c = 1; c < W && sx.size() < 121; c += std::max(1, W / 10)) {
        if (table[r][0] == kNoCurveRow) continue;
        // The curve's position at c: with coefficients 0.0001, 0.02 and 500, c = 100 gives (0.01 +
        // 0.02) * 100 + 500 = 503.
        const double v = (table[r][0] * c + table[r][1]) * c + table[r][2];
        const double x = horizontal ? c : v, y = horizontal ? v : c;
        // Points outside the right raw image would pull the fit towards ground it does not cover.
        if (!(x > 0 && x < rawW2 && y > 0 && y < rawH2)) continue;
        sx.push_back(x);
        sy.push_back(y);
        ex.push_back(c);
        // The middle of line r, in a count where line edges are whole numbers.
        ey.push_back(r + 0.5);
      }
    if (sx.size() < 3) return fail("Error! Not enough points between raw image and epipolar image");
    int order = 2;
    double rmsX = 0, rmsY = 0;
    const int n = static_cast<int>(sx.size());
    if (IMPTrapHere([&] {
          GCPRegression2(&toEpipolar, "PIXEL", sx.data(), sy.data(), "PIXEL", ex.data(), ey.data(), n, &order, 0, &rmsX,
                         &rmsY);
        }) != 1)
      return fail("Error! Not enough points between raw image and epipolar image");
  }
  // The right raw image's extent along the epipolar lines, then across them.
  const int limit1 = horizontal ? pair.rawWidth[1] : pair.rawHeight[1];
  const int limit2 = horizontal ? pair.rawHeight[1] : pair.rawWidth[1];
  // Epipolar pixel positions (edges at whole numbers) to raw positions.
  const auto leftRaw = [&](double x, double y, double* rx, double* ry) {
    // Preset to failure, so a routine that returns without clearing it counts as failed. The
    // factor f takes the position to raw resolution, where the curve table is indexed, and the
    // result must lie inside the left raw image.
    int failed = 1;
    SatEp1ToImg(pair.kind, m1, m2, x * f, y * f, rx, ry, pair.reference, E, table.data(), limit1, limit2, &failed,
                horizontal);
    return !failed && *rx >= 1 && *ry >= 1 && *rx <= pair.rawWidth[0] && *ry <= pair.rawHeight[0];
  };
  const auto rightEpipolar = [&](double rx, double ry, double* x, double* y) {
    int failed = 1;
    SatImgToEp2(rx, ry, x, y, E, table.data(), &toEpipolar, &failed, horizontal);
    *x /= f;
    *y /= f;
    return !failed;
  };
  // The elevation and ground point of a left and a right epipolar position.
  const auto intersect = [&](double lx, double ly, double rx, double ry, double* gx, double* gy, double* z) {
    // Both positions go through the curve table to raw pixels, where the two models are
    // intersected. This turns a match into an elevation, while predict goes the other way and
    // turns an elevation into a place to search.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!leftRaw(lx, ly, &x1, &y1)) return false;
    if (!SatEp2ToImg(rx * f, ry * f, &x2, &y2, E, table.data(), horizontal)) return false;
    return CalElev(pair.kind, m1, x1, y1, m2, x2, y2, 0, gx, gy, z) == 1 && std::isfinite(*z);
  };
  // The right epipolar position a left one has at elevation z.
  const auto predict = [&](double lx, double ly, double z, double* x, double* y) {
    // Left epipolar to left raw pixel, down to the ground at z, up into the right raw image and
    // back to its epipolar position. A failure at any stage gives false and leaves the caller with
    // a wider search or without the point.
    double x1 = 0, y1 = 0, gx = 0, gy = 0, x2 = 0, y2 = 0;
    if (!leftRaw(lx, ly, &x1, &y1)) return false;
    if (GenImg2Geo(pair.kind, m1, x1, y1, z, &gx, &gy) != 1) return false;
    if (GenGeo2Img(pair.kind, m2, gx, gy, z, &x2, &y2) != 1) return false;
    return rightEpipolar(x2, y2, x, y);
  };

  // The working window in left epipolar pixels.
  if (window[0] == -1) {
    // -1 asks for the whole left image; the values are written back for the caller.
    window[0] = 0;
    window[1] = 0;
    window[2] = lw;
    window[3] = lh;
  } else {
    // A window given in raw pixels becomes the box around its converted corners, rounded outwards
    // and clipped to the left image: x from 100.3 to 399.2 gives 100 and a width of 300. Corners
    // that cannot be converted are left out.
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    const double cx[4] = {1.0 * window[0], 1.0 * window[0] + window[2], 1.0 * window[0] + window[2], 1.0 * window[0]};
    const double cy[4] = {1.0 * window[1], 1.0 * window[1], 1.0 * window[1] + window[3], 1.0 * window[1] + window[3]};
    for (int k = 0; k < 4; ++k) {
      double ex = 0, ey = 0;
      int failed = 1;
      SatImgToEp1(pair.kind, m1, m2, cx[k], cy[k], &ex, &ey, E, table.data(), &toEpipolar, &failed, horizontal);
      if (failed) continue;
      minX = std::min(minX, ex / f);
      maxX = std::max(maxX, ex / f);
      minY = std::min(minY, ey / f);
      maxY = std::max(maxY, ey / f);
    }
    if (!(maxX > minX && maxY > minY)) return fail("Error! Failed to determine overlap between images\n");
    const int x0 = std::max(0, static_cast<int>(minX)), y0 = std::max(0, static_cast<int>(minY));
    const int x1 = std::min(lw, static_cast<int>(std::ceil(maxX))),
              y1 = std::min(lh, static_cast<int>(std::ceil(maxY)));
    window[0] = x0;
    window[1] = y0;
    window[2] = std::max(0, x1 - x0);
    window[3] = std::max(0, y1 - y0);
  }
  if (window[2] <= 0 || window[3] <= 0) return fail("Error! Failed to determine overlap between images\n");

  // Parallax ranges from five points of the nonzero area.
  int dxMin = 1 << 30, dxMax = -(1 << 30), dyMin = 1 << 30, dyMax = -(1 << 30);
  {
    const int spanX = lastCol - firstCol, spanY = lastLine - firstLine;
    // The centre and the four quarter points: over a span of 400 the columns are 200, 100, 300,
    // 300 and 100.
    const int fx[5] = {2, 4, 4, 4, 4}, nx[5] = {1, 1, 3, 3, 1}, ny[5] = {1, 1, 1, 3, 3};
    for (int k = 0; k < 5; ++k) {
      const double lx = firstCol + spanX * nx[k] / fx[k] + 0.5, ly = firstLine + spanY * ny[k] / fx[k] + 0.5;
      // The shifts at the lowest and the highest elevation bound the parallax at each point;
      // predictions outside the right image do not count.
      for (double z : {minZ, maxZ}) {
        double x = 0, y = 0;
        if (!predict(lx, ly, z, &x, &y) || !(x > 0 && x < rw && y > 0 && y < rh)) continue;
        const int dx = static_cast<int>(x - lx), dy = static_cast<int>(y - ly);
        dxMin = std::min(dxMin, dx);
        dxMax = std::max(dxMax, dx);
        dyMin = std::min(dyMin, dy);
        dyMax = std::max(dyMax, dy);
      }
    }
  }
  // The starting values are still in place when no point could be predicted.
  if (dxMin > dxMax) return fail("Error! Failed to determine overlap between images\n");
  // Widens the ranges, which rest on five points, by 4 pixels along the lines and 2 across.
  dxMin -= 4;
  dxMax += 4;
  dyMin -= 2;
  dyMax += 2;
  // One symmetric distance for the search across the lines: -3 to 7 gives 7.
  const int vSearch = std::max(std::abs(dyMin), std::abs(dyMax));
  const int xRange = dxMax - dxMin;
  std::printf("nSWin[0]=%d nSWin[1]=%d\n", xRange + 25, 2 * vSearch + 25);
  const char* tooLarge = "Error! Min and Max elevation values too large.  Please use smaller values";
  if (rw < xRange + 25) return fail(tooLarge);
  // The left data window: the working window on the nonzero area, in
  // whole blocks of 4.
  const int wx0 = std::max(window[0], firstCol), wy0 = std::max(window[1], firstLine);
  // The end is cut so that the window holds whole blocks of 4 pixels: from 10 to 113 there are 103
  // columns, so it ends at 110. The least width of 100 is tested after the cut.
  int wx1 = std::min(window[0] + window[2], lastCol + 1), wy1 = std::min(window[1] + window[3], lastLine + 1);
  wx1 = wx0 + std::max(0, (wx1 - wx0) / 4 * 4);
  wy1 = wy0 + std::max(0, (wy1 - wy0) / 4 * 4);
  if (wx1 - wx0 < 100) return fail(tooLarge);

  // The DEM grid in memory: the existing values of a reused file.
  AutoDemGrid grid;
  grid.width = gw;
  grid.height = gh;
  grid.v.assign(static_cast<size_t>(gw) * gh, static_cast<float>(backValue));
  grid.failed = static_cast<float>(failValue);
  grid.background = static_cast<float>(backValue);
  grid.integers = integers;
  // Rounded up to the first cell whose first pixel lies in the window: from column 10 at interval
  // 4 this is cell 3, at pixel 12. x1 and y1 are exclusive.
  grid.x0 = (wx0 + interval - 1) / interval;
  grid.y0 = (wy0 + interval - 1) / interval;
  grid.x1 = std::min(gw, (wx1 + interval - 1) / interval);
  grid.y1 = std::min(gh, (wy1 + interval - 1) / interval);
  // A reused file's values replace the background, so cells outside the matched area keep their
  // elevations. For a new file the memory already equals the file.
  if (!created) GDBRealChanIO(dem.fp, 0, 0, 0, gw, gh, grid.v.data(), gw, gh, 1, &demChannel);
  std::vector<float> scores(grid.v.size(), 0.0f);
  const double threshold = pair.radar ? 10 : 30;
  // A radar match passes with a lower score, 10 instead of 30, but also needs a sigma of at least
  // 10.
  const auto accepted = [&](const AutoDemMatch& m) {
    return m.found && m.score >= threshold && (!pair.radar || m.sigma >= 10);
  };
  const auto writeGrid = [&] {
    for (float& v : grid.v)
      if (grid.Valid(v)) v = grid.Store(v);
    GDBRealChanIO(dem.fp, 1, 0, 0, gw, gh, grid.v.data(), gw, gh, 1, &demChannel);
    if (scoreChannel) {
      // Scores are held to 0 to 100 and rounded to fit the 8-bit channel: 73.6 is stored as 74.
      std::vector<uint8_t> bytes(scores.size());
      for (size_t k = 0; k < scores.size(); ++k)
        bytes[k] = static_cast<uint8_t>(std::min(100.0f, std::max(0.0f, scores[k])) + 0.5f);
      GDBByteChanIO(dem.fp, 1, 0, 0, gw, gh, bytes.data(), gw, gh, 1, &scoreChannel);
    }
  };
  bool stopped = false;
  // The share of progress: the 1/4 level fills the whole range when it is the last one, otherwise
  // half of it.
  const double d = low ? 1 : 2;

  // The coarse level of large pairs: horizontal shifts at 1/32.
  const bool coarse = lw >= 3000 && lh >= 3000;
  AutoDemImage Lc, Rc;
  std::vector<float> coarseZ;
  if (coarse) {
    Lc = AutoDemReduce(L, 32);
    Rc = AutoDemReduce(R, 32);
    // Cells start as failed; holes in the template are marked as background instead, so that the
    // next level can tell the two apart.
    coarseZ.assign(static_cast<size_t>(Lc.width) * Lc.height, grid.failed);
    const int cx0 = wx0 / 32 + 5, cy0 = wy0 / 32 + 5, cx1 = wx1 / 32 - 5, cy1 = wy1 / 32 - 5;
    // Rounded outwards, which matters for negative shifts: -40 / 32 gives -2, where integer
    // division would give -1 and lose part of the range.
    const int c0 = static_cast<int>(std::floor(dxMin / 32.0)), c1 = static_cast<int>(std::ceil(dxMax / 32.0));
    for (int y = cy0; y < cy1; ++y) {
      bool previous = false;
      int shift = 0;
      for (int x = cx0; x < cx1; ++x) {
        // After a match, the next cell looks one shift to either side of it; otherwise it looks
        // over the full range.
        const int lo = previous ? shift - 1 : c0, hi = previous ? shift + 1 : c1;
        const AutoDemMatch m = AutoDemMatchTemplate(Lc, x, y, 5, Rc, x + lo, x + hi, y, y);
        float& cell = coarseZ[static_cast<size_t>(y) * Lc.width + x];
        // Cleared before the tests, so whichever way the cell is left without a match, the next
        // one searches the full range again.
        previous = false;
        if (m.templateHole) {
          cell = grid.background;
          continue;
        }
        if (!accepted(m)) continue;
        previous = true;
        shift = static_cast<int>(std::lround(m.column)) - x;
        double gx = 0, gy = 0, z = 0;
        // Reduced pixels are taken back to their centres, cell 10 to 336. The limits are loosened
        // by 50 here because the result serves as a guide and does not enter the DEM.
        if (intersect(32.0 * x + 16, 32.0 * y + 16, 32.0 * m.column + 16, 32.0 * m.row + 16, &gx, &gy, &z) &&
            z >= minZ - 50 && z <= maxZ + 50)
          cell = static_cast<float>(static_cast<int>(z));
      }
    }
  }
  const auto coarseAt = [&](int x, int y) {
    const int cx = x / 32, cy = y / 32;
    // Cells beyond the reduced image count as failed.
    if (cx < 0 || cy < 0 || cx >= Lc.width || cy >= Lc.height) return grid.failed;
    return coarseZ[static_cast<size_t>(cy) * Lc.width + cx];
  };

  // The main level at 1/4 of the resolution.
  {
    const AutoDemImage Lr = AutoDemReduce(L, 4), Rr = AutoDemReduce(R, 4);
    // Rows searched to either side, 1 to 3 reduced pixels: a vSearch of 9 gives 2.
    const int vHalf = std::min(std::max(vSearch, 4), 12) / 4;
    const int step = std::max(interval / 4, 1);
    const int c0 = static_cast<int>(std::floor(dxMin / 4.0)), c1 = static_cast<int>(std::ceil(dxMax / 4.0));
    // The border of 48 pixels is 12 reduced ones, the size passed with the template.
    const int u0 = (wx0 + 48) / 4, u1 = (wx1 - 48) / 4, v0 = (wy0 + 48) / 4, v1 = (wy1 - 48) / 4;
    std::vector<float> rowZ(static_cast<size_t>(std::max(Lr.width, 1)));
    std::vector<float> rowS(rowZ.size());
    for (int v = v0; v < v1 && !stopped; ++v) {
      // DEM rows this reduced row covers.
      const int j0 = (4 * v + interval - 1) / interval, j1 = std::min(gh, (4 * v + 4 + interval - 1) / interval);
      // With an interval above 4 many reduced rows hold no DEM row. At interval 8, v = 2 gives
      // rows 1 to 2 and is worked, v = 3 gives 2 to 2 and is passed over.
      if (j0 < j1) {
        std::fill(rowZ.begin(), rowZ.end(), grid.background);
        std::fill(rowS.begin(), rowS.end(), 0.0f);
        bool previous = false;
        int disparity = 0;
        for (int u = u0; u < u1; ++u) {
          const int i0 = (4 * u + interval - 1) / interval, i1 = std::min(gw, (4 * u + 4 + interval - 1) / interval);
          if (i0 >= i1) continue;
          const int px = 4 * u + 2, py = 4 * v + 2;
          if (coarse) {
            // When the coarse cell and its neighbours up to two away, across and down, have all
            // failed, the pixel is marked failed without a search. A background cell among them is
            // enough to try.
            bool all = true;
            for (int k = -2; k <= 2 && all; ++k)
              all = coarseAt(px + 32 * k, py) == grid.failed && coarseAt(px, py + 32 * k) == grid.failed;
            if (all) {
              rowZ[u] = grid.failed;
              previous = false;
              continue;
            }
          }
          int lo = c0, hi = c1;
          // The narrowest guide wins: the disparity of the match just to the left, then the shift
          // predicted from the coarse elevation, then the full range.
          if (previous) {
            lo = disparity - 2 * step;
            hi = disparity + 2 * step;
          } else if (coarse) {
            const float z = coarseAt(px, py);
            double ex = 0, ey = 0;
            if (grid.Valid(z) && predict(px, py, z, &ex, &ey)) {
              // The predicted column in reduced pixels, less u, is the disparity to search around.
              const int at = static_cast<int>(std::lround(ex / 4)) - u;
              lo = at - 2 * step;
              hi = at + 2 * step;
            }
          }
          const AutoDemMatch m = AutoDemMatchTemplate(Lr, u, v, 12, Rr, u + lo, u + hi, v - vHalf, v + vHalf);
          previous = false;
          if (m.templateHole) continue;
          // From here on the cell counts as failed until an elevation passes; a hole has left the
          // loop above and keeps the background.
          rowZ[u] = grid.failed;
          if (!accepted(m)) continue;
          // Set before the elevation is tested: a match with an unusable elevation still guides
          // the next pixel. The full-size level is stricter and sets it last.
          previous = true;
          disparity = static_cast<int>(std::lround(m.column)) - u;
          double gx = 0, gy = 0, z = 0;
          if (!intersect(px, py, 4 * m.column + 2, 4.0 * m.row + 2, &gx, &gy, &z)) continue;
          if (z < minZ || z > maxZ || !AutoDemSlopeOk(rowZ.data(), u, z, grid.failed, grid.background, 8.0 * step))
            continue;
          rowZ[u] = static_cast<float>(z);
          rowS[u] = static_cast<float>(m.score);
        }
        // Runs over the finished row, before its values spread to the grid cells.
        AutoDemDespeckle(rowZ.data() + u0, std::max(0, u1 - u0), grid.failed);
        for (int u = u0; u < u1; ++u) {
          const int i0 = (4 * u + interval - 1) / interval, i1 = std::min(gw, (4 * u + 4 + interval - 1) / interval);
          // Below interval 4 one reduced pixel fills several cells: at interval 1, a block of 4 by
          // 4.
          for (int j = j0; j < j1; ++j)
            for (int i = i0; i < i1; ++i) {
              grid.At(i, j) = rowZ[u];
              scores[static_cast<size_t>(j) * gw + i] = rowZ[u] == grid.failed ? 0.0f : rowS[u];
            }
        }
      }
      if (!progress((v - v0 + 1.0) / std::max(1, v1 - v0) / d, nullptr, progressData)) stopped = true;
    }
  }
  if (!stopped && edit) AutoDemEdit(&grid, pair.radar);
  // Stored now even when the full-size level follows, so a reused file that is stopped later holds
  // this level's result.
  if (!stopped) writeGrid();

  // Pending geocoded entries applied row by row, in the order they came.
  const auto flushGeo = [&] {
    if (!geo.fp || geo.pending.empty()) return;
    const int one = 1, two = 2;
    // Entries are sorted by row so that each row of the file is read and written once per flush.
    // Within a row they keep their order, because a cell hit twice is merged twice.
    std::vector<std::vector<size_t>> rows(static_cast<size_t>(geo.lines) + 1);
    for (size_t k = 0; k < geo.pending.size(); ++k) rows[geo.pending[k].row].push_back(k);
    std::vector<float> line(static_cast<size_t>(geo.width)), lineScore(static_cast<size_t>(geo.width));
    for (int r = 1; r <= geo.lines; ++r) {
      if (rows[r].empty()) continue;
      GDBRealChanIO(geo.fp, 0, 0, r - 1, geo.width, 1, line.data(), geo.width, 1, 1, &one);
      if (geo.scores) GDBRealChanIO(geo.fp, 0, 0, r - 1, geo.width, 1, lineScore.data(), geo.width, 1, 1, &two);
      for (size_t k : rows[r]) {
        const GeocodedDem::Entry& e = geo.pending[k];
        AutoDemMergeCell(merge, &line[e.col - 1], geo.scores ? &lineScore[e.col - 1] : nullptr, e.z, e.score,
                         grid.failed, grid.background);
      }
      // Rounds halves away from zero for an integer channel, 2.5 to 3 and -2.5 to -3, and leaves
      // the two marker values as they are.
      for (float& v : line)
        if (geo.integers && v != grid.failed && v != grid.background)
          v = static_cast<float>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
      GDBRealChanIO(geo.fp, 1, 0, r - 1, geo.width, 1, line.data(), geo.width, 1, 1, &one);
      if (geo.scores) GDBRealChanIO(geo.fp, 1, 0, r - 1, geo.width, 1, lineScore.data(), geo.width, 1, 1, &two);
    }
    // Emptied so that a later flush does not merge the same entries again.
    geo.pending.clear();
  };

  // The full-resolution level.
  if (!stopped && !low) {
    const int half = pair.radar ? 6 : 4;
    const int step = interval / 4;
    // Rounded inwards to keep 8 pixels, the size passed with the first template, between the cells
    // and the window's edge.
    const int j0 = std::max(grid.y0, (wy0 + 8 + interval - 1) / interval);
    const int j1 = std::min(grid.y1, (wy1 - 8) / interval);
    const int i0 = std::max(grid.x0, (wx0 + 8 + interval - 1) / interval);
    const int i1 = std::min(grid.x1, (wx1 - 8) / interval);
    const int vFull = std::min(vSearch, 3);
    for (int j = j0; j < j1 && !stopped; ++j) {
      const int y = j * interval + interval / 2;
      bool previous = false;
      int disparity = 0, rowShift = 0;
      // Points into the grid, so the slope test at a cell sees the values just stored to its left.
      float* row = &grid.At(0, j);
      for (int i = i0; i < i1; ++i) {
        const float current = row[i];
        // Cells the 1/4 level gave up are not tried again. Other cells that fail below keep the
        // value they had.
        if (current == grid.failed) {
          previous = false;
          continue;
        }
        const int x = i * interval + interval / 2;
        int lo = x + dxMin, hi = x + dxMax, r0 = y - vFull, r1 = y + vFull;
        double expect = 0;
        bool predicted = false;
        // After a match the search stays on one line, at the same shift across. Otherwise the 1/4
        // level's elevation predicts the place, and with neither the full ranges apply.
        if (previous) {
          lo = x + disparity - half;
          hi = x + disparity + half;
          r0 = r1 = y + rowShift;
        } else if (grid.Valid(current)) {
          double ex = 0, ey = 0;
          if (predict(x + 0.5, y + 0.5, current, &ex, &ey)) {
            // Predictions count from pixel edges, the matcher from pixel centres: 120.7 becomes
            // 120.2, searched around column 120.
            expect = ex - 0.5;
            predicted = true;
            const int c = static_cast<int>(std::lround(expect)), r = static_cast<int>(std::lround(ey - 0.5));
            lo = c - half;
            hi = c + half;
            r0 = r - 1;
            r1 = r + 1;
          }
        }
        AutoDemMatch m = AutoDemMatchTemplate(L, x, y, 8, R, lo, hi, r0, r1);
        // High detail repeats the match with smaller templates, 5 then 2, close to the last
        // position and on its line. The smallest accepted one is used; when the first of them
        // fails, the original match stands.
        if (accepted(m) && high) {
          const int c = static_cast<int>(std::lround(m.column));
          const AutoDemMatch m11 = AutoDemMatchTemplate(L, x, y, 5, R, c - 5, c + 5, m.row, m.row);
          if (accepted(m11)) {
            const int c11 = static_cast<int>(std::lround(m11.column));
            const AutoDemMatch m5 = AutoDemMatchTemplate(L, x, y, 2, R, c11 - 2, c11 + 2, m11.row, m11.row);
            m = accepted(m5) ? m5 : m11;
          }
        }
        previous = false;
        if (!accepted(m)) continue;
        // A match may stray from its prediction by step + half: at interval 8 with half = 4, by 6
        // pixels.
        if (predicted && std::fabs(m.column - expect) > step + half) continue;
        double gx = 0, gy = 0, z = 0;
        if (!intersect(x + 0.5, y + 0.5, m.column + 0.5, m.row + 0.5, &gx, &gy, &z)) continue;
        if (z < minZ || z > maxZ || !AutoDemSlopeOk(row, i, z, grid.failed, grid.background, 2.0 * interval)) continue;
        previous = true;
        disparity = static_cast<int>(std::lround(m.column)) - x;
        rowShift = m.row - y;
        // Store fits the value to the channel type, while the geocoded entry below takes z as it
        // was computed.
        row[i] = grid.Store(z);
        scores[static_cast<size_t>(j) * gw + i] = static_cast<float>(m.score);
        if (!geo.fp) continue;
        if (geo.transform) GCTPTransform(pair.projection, gx, gy, &geo.projection, &gx, &gy);
        // The window is left, bottom, right, top in the geocoded system; a left edge of 0 switches
        // the test off.
        if (groundWindow && groundWindow[0] != 0.0 &&
            (gx < groundWindow[0] || gx > groundWindow[2] || gy < groundWindow[1] || gy > groundWindow[3]))
          continue;
        // Cells count from 1: with a left edge of 1000 and pixels of 30, gx = 1050 gives
        // floor(1.67) + 1 = 2. The range is tested on the doubles, so a value too large for an int
        // is not cast.
        const double fc = std::floor((gx - geo.ulx) / geo.px) + 1, fr = std::floor((gy - geo.uly) / geo.py) + 1;
        if (!(fc >= 1 && fc <= geo.width && fr >= 1 && fr <= geo.lines)) continue;
        const int col = static_cast<int>(fc), lin = static_cast<int>(fr);
        geo.pending.push_back({col, lin, static_cast<float>(z), static_cast<float>(m.score)});
        // The first entry sets all four bounds; later ones widen them.
        if (geo.maxCol < 0) {
          geo.minCol = geo.maxCol = col;
          geo.minRow = geo.maxRow = lin;
        }
        geo.minCol = std::min(geo.minCol, col);
        geo.maxCol = std::max(geo.maxCol, col);
        geo.minRow = std::min(geo.minRow, lin);
        geo.maxRow = std::max(geo.maxRow, lin);
        if (geo.pending.size() >= kMaxGeoEntries) flushGeo();
      }
      if (!progress(0.5 + 0.5 * (j - j0 + 1.0) / std::max(1, j1 - j0), nullptr, progressData)) stopped = true;
    }
    if (!stopped && edit) AutoDemEdit(&grid, pair.radar);
    if (!stopped) writeGrid();
  }

  // Geocoded entries still waiting are dropped here, while those flushed earlier are already in
  // that file.
  if (stopped) {
    closeReport();
    dropCreated();
    progress(1.0, nullptr, progressData);
    return 0;
  }

  // The geocoded DEM: the last entries, then its gaps filled over the
  // cells the extraction reached.
  flushGeo();
  if (geo.fp && geo.maxCol >= 0) {
    const int one = 1;
    AutoDemGrid g;
    // Just the box of cells that received entries is read, edited and written back, so the rest of
    // the user's DEM is unchanged.
    g.width = geo.maxCol - geo.minCol + 1;
    g.height = geo.maxRow - geo.minRow + 1;
    g.v.resize(static_cast<size_t>(g.width) * g.height);
    g.failed = grid.failed;
    g.background = grid.background;
    g.integers = geo.integers;
    g.x1 = g.width;
    g.y1 = g.height;
    GDBRealChanIO(geo.fp, 0, geo.minCol - 1, geo.minRow - 1, g.width, g.height, g.v.data(), g.width, g.height, 1, &one);
    if (edit) {
      AutoDemEdit(&g, false);
    } else {
      AutoDemGapFill(&g, 15);
    }
    GDBRealChanIO(geo.fp, 1, geo.minCol - 1, geo.minRow - 1, g.width, g.height, g.v.data(), g.width, g.height, 1, &one);
  }

  // Summary and histories.
  AutoDemSummaryInfo summary;
  summary.interval = interval;
  summary.minimum = minZ;
  summary.maximum = maxZ;
  summary.background = backValue;
  summary.failed = failValue;
  summary.editing = editing ? editing : "";
  for (float v : grid.v)
    if (v != grid.background) {
      // valid counts every cell that is not background, the failed ones included.
      ++summary.valid;
      if (v == grid.failed) ++summary.failures;
    }
  std::fprintf(out, "Program stopped at %s\n", IMPTime(nullptr, 0));
  std::fputs(AutoDemSummaryText(summary).c_str(), out);
  if (scoreChannel) IDBChanWriteHis(dem.fp, scoreChannel, "Score Channel\n");
  IDBChanWriteHis(dem.fp, demChannel, MkName("Extracted DEM: Failed= %d Back= %d\n", failValue, backValue));
  if (geo.fp) {
    IDBChanWriteHis(geo.fp, 1, MkName("Extracted DEM: Failed= %d Back= %d\n", failValue, backValue));
    if (geo.scores) IDBChanWriteHis(geo.fp, 2, "Score Channel\n");
  }

  // RMS reports against the pair's control and check points.
  std::fputs("\nRMS Error Report on Epipolar DEM File :\n\n", out);
  if (!gcps) {
    std::fputs("\nNot available\n", out);
  } else {
    for (int check = 0; check < 2; ++check) {
      std::vector<AutoDemPoint> points;
      for (int k = 0; k < gcps->count; ++k) {
        const char type = gcps->kinds ? gcps->kinds[k] : 'G';
        // The first pass leaves out points of kind C, the second those of kind G. Without kinds
        // all points count as G, and the second list is empty.
        if (type == (check ? 'G' : 'C')) continue;
        double ex = 0, ey = 0;
        int failed = 1;
        SatImgToEp1(pair.kind, m1, m2, gcps->pixel[k], gcps->line[k], &ex, &ey, E, table.data(), &toEpipolar, &failed,
                    horizontal);
        if (failed) continue;
        // From raw-resolution epipolar pixels to cells: 4800 at interval 8 and f = 4 gives cell
        // 150.
        const double px = ex / interval / f, py = ey / interval / f;
        const double ci = std::floor(px), cj = std::floor(py);
        if (!(ci >= 0 && ci < gw && cj >= 0 && cj < gh)) continue;
        const float v = grid.At(static_cast<int>(ci), static_cast<int>(cj));
        if (!grid.Valid(v)) continue;
        // The name points into the GCP record, at a slot of fixed width, so the record has to
        // outlive the list.
        points.push_back({gcps->ids + static_cast<size_t>(k) * IDB_GCP_ID_SLOT, px, py, gcps->elevation[k], v});
      }
      std::fputs(AutoDemRmsText(points, check == 1, false).c_str(), out);
    }
    if (geo.fp) {
      std::fputs("\nRMS Error Report on Geocoded DEM File :\n\n", out);
      const int one = 1;
      const bool compatible = SameSystem(geo.geosys, gcps->geosys);
      for (int check = 0; check < 2; ++check) {
        std::vector<AutoDemPoint> points;
        for (int k = 0; k < gcps->count; ++k) {
          const char type = gcps->kinds ? gcps->kinds[k] : 'G';
          if (type == (check ? 'G' : 'C')) continue;
          double x = gcps->groundX[k], y = gcps->groundY[k];
          // The transform works on local copies, so the report lists the points with their
          // original coordinates.
          if (!compatible && gcps->projection) GCTPTransform(gcps->projection, x, y, &geo.projection, &x, &y);
          const double fc = std::floor((x - geo.ulx) / geo.px) + 1, fr = std::floor((y - geo.uly) / geo.py) + 1;
          if (!(fc >= 1 && fc <= geo.width && fr >= 1 && fr <= geo.lines)) continue;
          float v = 0;
          // Read from the file, so the figures include the merge with older values and the gap
          // filling.
          GDBRealChanIO(geo.fp, 0, static_cast<int>(fc) - 1, static_cast<int>(fr) - 1, 1, 1, &v, 1, 1, 1, &one);
          if (v == grid.failed || v == grid.background) continue;
          points.push_back({gcps->ids + static_cast<size_t>(k) * IDB_GCP_ID_SLOT, gcps->groundX[k], gcps->groundY[k],
                            gcps->elevation[k], v});
        }
        std::fputs(AutoDemRmsText(points, check == 1, true).c_str(), out);
      }
    }
  }
  closeReport();
  progress(1.0, nullptr, progressData);
  return 1;
}
