// The three size queries, each through the driver's own query where it has one and its size slot otherwise.
#include "base/gdb/raster/chansize.h"

#include "base/gdb/core/gdbinfo.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"

namespace {

enum { kDefaultSide = 512 };

struct Sizes {
  int pixels = kDefaultSide;
  int lines = kDefaultSide;
  int channels = 0;
};

Sizes FromSizeInfo(FILE* fp, const GDBInfo_s* info) {
  Sizes s;
  if (info->SizeInfo) info->SizeInfo(fp, &s.pixels, &s.lines, &s.channels);
  return s;
}

// One of the three answers: the driver's own query for it when there is
// one, else its SizeInfo.
template <class Single, class Pick>
int OneSize(FILE* fp, Single single, Pick pick) {
  int answer = -1;
  if (!IMPTrap([&] {
        GDBInfo_s* info = GDBRequireHandleInfo(fp, 12);
        int (*query)(FILE*) = single(*info);
        answer = query ? query(fp) : pick(FromSizeInfo(fp, info));
      }))
    return -1;
  return answer;
}

}  // namespace

int GDBChanXSize(FILE* fp) {
  return OneSize(
      fp, [](const GDBInfo_s& i) { return i.XSize; }, [](const Sizes& s) { return s.pixels; });
}

int GDBChanYSize(FILE* fp) {
  return OneSize(
      fp, [](const GDBInfo_s& i) { return i.YSize; }, [](const Sizes& s) { return s.lines; });
}

int GDBChanNum(FILE* fp) {
  return OneSize(
      fp, [](const GDBInfo_s& i) { return i.ChanNum; }, [](const Sizes& s) { return s.channels; });
}

int GDBSizeInfo(FILE* fp, int* pixels, int* lines, int* channels) {
  Sizes s;
  if (!IMPTrap([&] {
        GDBInfo_s* info = GDBRequireHandleInfo(fp, 12);
        if (info->SizeInfo) {
          s = FromSizeInfo(fp, info);
        } else if (info->XSize && info->YSize && info->ChanNum) {
          s.pixels = info->XSize(fp);
          s.lines = info->YSize(fp);
          s.channels = info->ChanNum(fp);
        }
      }))
    return 0;
  if (pixels) *pixels = s.pixels;
  if (lines) *lines = s.lines;
  if (channels) *channels = s.channels;
  return 1;
}
