// Compositing periods of the product chain: their boundaries from metadata
// and the period of a scene date.
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/raster/productkeys.h"
#include "base/raster/products.h"

namespace {

// Keeps compositing periods in a flat int array that SetCompositePeriodInfo fills and the two
// lookups read. Element 0 is the number of periods n, elements 1 to n + 1 are the boundaries, and
// the day values start at element 42 whatever n is. The array therefore needs 82 elements. Periods
// count from 1, and the boundaries must ascend for the search to work.
const int kMaxPeriods = 40;

void UnexpectedPeriods() {
  IMPError(0, IMP_ERROR, "%s",
           NLSLookup("@UnexpectedCompositePeriodMetaData:Unexpected value in Composite Period Metadata."));
}

// The first period whose end boundary lies above the date; 0 when none.
int PeriodOf(double date, const int* info) {
  // Period i runs from info[i] up to, but not including, info[i + 1]. With boundaries 1, 17 and
  // 33, date 16 is in period 1 and date 17 in period 2.
  for (int i = 1; i <= info[0]; ++i)
    if (info[i + 1] > date) return i;
  return 0;
}

void UndeterminedPeriod() {
  IMPError(0, IMP_ERROR, "%s", NLSLookup("@UnableToDetermineCompositePeriod:Unable to determine composite period."));
}

}  // namespace

// Info is filled as the keys are read, so after a 0 it may be partly overwritten and should not be
// used.
int SetCompositePeriodInfo(int* info, const StringList list) {
  double number = 0;
  if (!ProductKeyValue(list, "GCN_PC_COMPOSITE_PERIODS_NUMBER", &number)) return 0;
  const int n = static_cast<int>(number);
  // The record holds 40 periods; a larger or negative count cannot be kept.
  if (n < 0 || n > kMaxPeriods) {
    UnexpectedPeriods();
    return 0;
  }
  info[0] = n;
  double values[kMaxPeriods + 1];
  int count = ProductKeyNumbers(list, "GCN_PC_COMPOSITE_PERIODS_BOUNDARIES", values, kMaxPeriods + 1);
  if (count < 0) return 0;
  // n periods need n + 1 boundaries, since each period ends where the next begins.
  if (count != n + 1) {
    UnexpectedPeriods();
    return 0;
  }
  for (int i = 0; i <= n; ++i) info[1 + i] = static_cast<int>(values[i]);
  count = ProductKeyNumbers(list, "GCN_PC_COMPOSITE_PERIODS_DOY", values, kMaxPeriods);
  if (count < 0) return 0;
  if (count != n) {
    UnexpectedPeriods();
    return 0;
  }
  // Index 42 follows the count and room for 41 boundaries.
  for (int i = 0; i < n; ++i) info[42 + i] = static_cast<int>(values[i]);
  return 1;
}

int GetCompositePeriod(double date, const int* info) {
  const int n = info[0];
  if (date < info[1]) {
    IMPError(0, IMP_WARNING, "%s",
             NLSLookup("@DateInputSceneBeforeStdCompositingPeriods:Date of input scene before standard compositing "
                       "periods, using period 1."));
    return 1;
  }
  if (date > info[n + 1]) {
    IMPError(0, IMP_WARNING,
             NLSLookup("@DateInputSceneAfterStdCompositingPeriods_NUM_:Date of input scene after standard "
                       "compositing periods, using period %d."),
             n);
    return n;
  }
  const int period = PeriodOf(date, info);
  // End boundaries are exclusive, so a date equal to the last one passes both range checks and
  // ends here.
  if (period == 0) {
    UndeterminedPeriod();
    return -1;
  }
  return period;
}

// Replaces a date by the day value stored for its period. Unlike GetCompositePeriod, it does not
// fall back to the first or last period: a date outside the range comes back unchanged.
double TranslateDOY(double date, const int* info) {
  const int n = info[0];
  if (date < info[1] || date > info[n + 1]) {
    IMPError(0, IMP_WARNING, "%s",
             NLSLookup("@DateSceneNotInValidCompositePeriodUsingActual:Date of scene not in valid composite period, "
                       "using actual scene date."));
    return date;
  }
  const int period = PeriodOf(date, info);
  if (period == 0) {
    UndeterminedPeriod();
    return -1;
  }
  // Periods count from 1, so period 1 reads info[42].
  return info[41 + period];
}
