// The stored-type warning: the range of each stored integer type and whether fractions are cut, in one message.
#include "base/gdbfrmts/common/typeloss.h"

#include "base/gdb/vector/layercommit.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"

namespace {

struct Range {
  double lowest, highest;
};

Range RangeOf(int type) {
  switch (type) {
    case 1:
      return {0, 255};
    case 2:
      return {-32768, 32767};
    default:
      return {0, 65535};
  }
}

}  // namespace

void TellStoredType(const char* format, const char* path, int asked, int stored) {
  if (asked == stored) return;
  const Range r = RangeOf(stored);
  IMPError(-1, IMP_WARNING,
           NLSLookup("@StoredType_TXT_TYP_FLN_TYP_NUM_NUM_TXT_:%s files hold no %s channels: `%s' is made with %s "
                     "channels, and values outside %.0f to %.0f are clipped%s.\n"),
           format, GDBChanDataType2String(asked), path ? path : "", GDBChanDataType2String(stored), r.lowest, r.highest,
           asked == 4 ? NLSLookup("@AndFractionsCut:, their fractions cut") : "");
}
