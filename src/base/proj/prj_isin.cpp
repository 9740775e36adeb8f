// Integerized sinusoidal: a sinusoidal grid of rows of equal latitude
// height, each row split into a whole number of columns, as used for
// global gridded products.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/proj/addproj.h"
#include "base/proj/addprojcommon.h"
#include "base/proj/projinfo.h"

namespace {

// Maps longitude and latitude to and from a grid whose rows hold whole numbers of columns.
// Isin_for_init builds a table of column counts for one hemisphere, and Isin_fwd and Isin_inv look
// a latitude up in it through HalfRow, which mirrors the other hemisphere. ISINTransform wraps
// them in degrees and keeps one state, gIsin, for successive calls.
const double kPi = 3.141592653589793;
const double kTwoPi = 2 * kPi;
const double kHalfPi = kPi / 2;
// Stored once a state is filled and cleared when it is freed; both directions refuse a state
// without it.
const long kValid = 212589603;

double IntoPi(double v) {
  while (v < -kPi) v += kTwoPi;
  while (v > kPi) v -= kTwoPi;
  return v;
}

struct Row {
  long ncol;
  double invNcol;
  long icolCenter;
};

}  // namespace

struct IsinState {
  long check;
  double fe, fn, R, invR, rowsOverPi, startLon, colWidth;
  long nrow;
  int justify;
  std::vector<Row> rows;  // the rows of one hemisphere, from the pole
};

namespace {

IsinState* gIsin = nullptr;
AddProjSetUp gIsinFrom;

// Southern rows mirror northern ones: with 180 rows, latitude -89.5 falls in row 179 and uses 180
// - 179 - 1 = 0. The south pole itself can reach row 180, giving -1, hence the clamp to 0.
long HalfRow(const IsinState* s, double lat) {
  long row = (long)((kHalfPi - lat) * s->rowsOverPi);
  if (row >= s->nrow / 2) row = s->nrow - row - 1;
  if (row < 0) row = 0;
  if (row >= s->nrow / 2) row = s->nrow / 2 - 1;
  return row;
}

}  // namespace

int Isin_for_init(double radius, double centreLongitude, double falseEasting, double falseNorthing, long rows,
                  int justify, IsinState** state) {
  if (!(radius >= 1e-10)) return 1;
  if (!(centreLongitude >= -kTwoPi && centreLongitude <= kTwoPi)) return 2;
  if (rows < 2 || rows > 1296000 || rows % 2 != 0) return 3;
  if (justify < 0 || justify > 2) return 4;
  // Reached only with accepted arguments, so refused ones leave the old state alone; *state must
  // be null or an earlier state.
  if (*state) Isin_for_free(*state);
  auto* s = new IsinState;
  s->fe = falseEasting;
  s->fn = falseNorthing;
  s->R = radius;
  s->invR = 1 / radius;
  s->nrow = rows;
  s->rowsOverPi = rows / kPi;
  s->startLon = IntoPi(IntoPi(centreLongitude) - kPi);
  s->justify = justify;
  s->rows.resize((size_t)(rows / 2));
  for (long i = 0; i < rows / 2; i++) {
    double lat = (1 - (i + 0.5) / (rows / 2.0)) * kHalfPi;
    // The cosine at the middle of the row sets its count: with 180 rows the first lies at 89.5
    // degrees, 360 * 0.00873 = 3.14, so 3 columns, or 2 * round(1.57) = 4 for justify 2, which
    // forces an even count.
    long ncol = justify == 2 ? 2 * std::lround(rows * std::cos(lat)) : std::lround(2 * rows * std::cos(lat));
    if (ncol < 1) ncol = 1;
    Row& r = s->rows[(size_t)i];
    r.ncol = ncol;
    r.invNcol = 1.0 / ncol;
    r.icolCenter = justify == 1 ? (ncol + 1) / 2 : ncol / 2;
  }
  // The row next to the equator sets one column width for all rows, so rows with fewer columns
  // span less x.
  s->colWidth = kTwoPi * radius / s->rows.back().ncol;
  s->check = kValid;
  *state = s;
  return 0;
}

int Isin_fwd(const IsinState* s, double lon, double lat, double* x, double* y) {
  if (!s || s->check != kValid) return 1;
  if (!(lon >= -kTwoPi && lon <= kTwoPi && lat >= -kHalfPi && lat <= kHalfPi)) return 2;
  *y = s->fn + s->R * lat;
  const Row& r = s->rows[(size_t)HalfRow(s, lat)];
  double f = (lon - s->startLon) / kTwoPi;
  f -= std::floor(f);
  *x = s->fe + s->colWidth * (f * r.ncol - r.icolCenter);
  return 0;
}

int Isin_inv(const IsinState* s, double x, double y, double* lon, double* lat) {
  if (!s || s->check != kValid) return 1;
  double la = (y - s->fn) * s->invR;
  if (!(la >= -kHalfPi && la <= kHalfPi)) {
    *lat = 0;
    return 2;
  }
  const Row& r = s->rows[(size_t)HalfRow(s, la)];
  double f = ((x - s->fe) / s->colWidth + r.icolCenter) * r.invNcol;
  // Outside 0 to 1 the point lies beside its row, off the map; lon is left unwritten.
  if (!(f >= 0 && f <= 1)) {
    *lat = 0;
    return 3;
  }
  *lon = IntoPi(s->startLon + kTwoPi * f);
  *lat = la;
  return 0;
}

void Isin_for_free(IsinState* s) {
  if (!s) return;
  s->check = 0;
  if (s == gIsin) gIsin = nullptr;
  delete s;
}

void Isin_inv_free(IsinState* s) { Isin_for_free(s); }

int ISINTransform(const ProjInfo_t* from, int setupKey, double x, double y, const ProjInfo_t* to, double* outX,
                  double* outY) {
  AddProjCall call;
  if (!AddProjBegin("ISIN", from, to, nullptr, &call)) return 0;
  auto rowsOf = [](const ProjInfo_t* r) {
    return r->lsat_number == 21600 || r->lsat_number == 43200 || r->lsat_number == 86400;
  };
  // The row count marks the record that carries the grid, from before to; its path_number is the
  // justify choice, 0 to 2.
  const ProjInfo_t* grid = rowsOf(from) ? from : rowsOf(to) ? to : nullptr;
  if (!grid || grid->path_number < 0 || grid->path_number > 2) return 0;
  (void)setupKey;  // the set-up follows the parameters themselves
  if (AddProjNeedsSetUp(&gIsinFrom, grid, call) || !gIsin) {
    if (Isin_for_init(call.a, AddProjRadians(grid->parms[2]), grid->parms[6], grid->parms[7], grid->lsat_number,
                      grid->path_number, &gIsin) != 0) {
      gIsinFrom.ready = false;  // the previous state may be gone: no set-up stands
      return 0;
    }
  }
  if (call.inverse) {
    double lon, lat;
    if (Isin_inv(gIsin, x, y, &lon, &lat) != 0) return 0;
    *outX = AddProjDegrees(lon);
    *outY = AddProjDegrees(lat);
    return 1;
  }
  return Isin_fwd(gIsin, AddProjRadians(x), AddProjRadians(y), outX, outY) == 0 ? 1 : 0;
}
