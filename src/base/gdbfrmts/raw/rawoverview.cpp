// Overviews of raw channels: the per-file list, building overview files,
// serving decimating reads from them, and their references in the side
// file.
#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/raster/reducedread.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawinternal.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/paths.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/tempnames.h"
#include "base/low/utilities.h"

using namespace rawengine;

namespace {

// Takes over a text allocated with malloc: it is copied and freed, and null becomes an empty
// string.
std::string TakeText(char* text) {
  std::string s = text ? text : "";
  std::free(text);
  return s;
}

void Sizes(FILE* fp, int* pixels, int* lines) {
  int channels = 0;
  GDBSizeInfo(fp, pixels, lines, &channels);
}

// Files whose overview entries are being read: a reference back to one of
// them (a damaged or circular side file) is not followed.
std::vector<std::string>& FilesBeingDefined() {
  // Works as a stack, because opening an overview file can start the reading of that file's own
  // entries. LoadOverviewEntries pushes a name and pops it when it leaves.
  static std::vector<std::string> files;
  return files;
}

// An overview is identified by its file, its channel and its base channel together. The index
// holds only until the list changes, so callers search again after longer work; -1 means not
// listed.
int FindOverview(const RawFileInfo* r, FILE* file, int channel, int baseChannel) {
  for (size_t i = 0; i < r->overviews.size(); ++i) {
    const RawOverviewInfo& o = r->overviews[i];
    if (o.file == file && o.channel == channel && o.baseChannel == baseChannel) return static_cast<int>(i);
  }
  return -1;
}

// Empties a read-only handle's tile caches, so that tiles written through
// another handle of the file are read anew.
void ForgetTiles(FILE* fp) {
  // The record is looked up anew for each channel rather than kept across RawSyncTiles, and
  // untiled channels are passed over.
  RawFileInfo* r = Find(fp);
  if (!r) return;
  int count = r->channelCount;
  for (int k = 1; k <= count; ++k) {
    r = Find(fp);
    if (r && k <= r->channelCount && r->IsTiled(k)) RawSyncTiles(fp, k);
  }
}

// A name for a new overview file beside the data file.
std::string NewOverviewName(FILE* fp) {
  const char* data = fp2name(fp);
  std::string temporary = IMPRelTempName(DKCheck(data) ? data : nullptr);
  std::string overview = TakeText(IMPSetExtension(temporary.c_str(), "ovr"));
  // When the ".ovr" name is already in use, the temporary name is kept, so an existing overview
  // file is not overwritten.
  if (overview.empty() || DKCheck(overview.c_str())) return temporary;
  // The temporary name was taken as an empty file; the ".ovr" name serves.
  IMPTrapHere([&] { DKDelete(temporary.c_str()); });
  return overview;
}

// A missing callback never cancels; a callback cancels by answering 0.
bool GoOn(RawProgressFunc progress, double fraction, const char* text, void* data) {
  return !progress || progress(fraction, text, data) != 0;
}

// Builds one pass of overviews at one decimation; true when cancelled,
// with the index of the channel being worked on.
bool BuildPass(int format, const char* options, FILE* fp, int count, const int* channels, int d, int force,
               const char* method, RawProgressFunc progress, void* data, int* cancelledAt) {
  int x = 0, y = 0;
  Sizes(fp, &x, &y);
  // Rounds the reduced size: with d = 9, 104 pixels give (104 + 3) / 9 = 11 and 105 give 12.
  // GDBIsCorrespondingOverview repeats this formula, so both must change together. The 64-bit sum
  // keeps large sizes from overflowing.
  const int ox = static_cast<int>((int64_t{x} + d / 2 - 1) / d);
  const int oy = static_cast<int>((int64_t{y} + d / 2 - 1) / d);
  for (int i = 0; i < count; ++i) {
    const int channel = channels[i];
    RawFileInfo* r = Known(fp, 11, "fp");
    int index = -1;
    // An existing overview of about this decimation is reused, and the last match is taken if
    // there are several.
    for (size_t k = 0; k < r->overviews.size(); ++k)
      if (GDBIsCorrespondingOverview(fp, channel, d, &r->overviews[k])) index = static_cast<int>(k);
    bool created = false;
    if (index < 0) {
      std::string name = NewOverviewName(fp);
      if (!GoOn(progress, static_cast<double>(i) / count, MkName("Create 1/%d Overview file: %s", d, name.c_str()),
                data)) {
        *cancelledAt = i;
        return true;
      }
      int type = GDBChanType(fp, channel);
      // An image smaller than the decimation would come out with size 0 (10 pixels at 27), so each
      // side is at least 1.
      FILE* file = GDBCreate(format, name.c_str(), ox > 0 ? ox : 1, oy > 0 ? oy : 1, 1, type, options);
      if (!file) IMPErrChar(177, IMP_ERROR, "filename", name.c_str());
      // The list takes its own reference before the one from the creation is given up. From then
      // on the file belongs to the list, and DropOverviews closes it.
      RawSetChanOverview(fp, channel, file, 1, 1, 1);
      fpDereference(file);
      r = Known(fp, 11, "fp");
      // Overviews of format 67, which RawBuildMemOverviews asks for, are not recorded in the side
      // file.
      if (format != 67) r->sideFileOverviews = 1;
      index = FindOverview(r, file, 1, channel);
      r->overviews[static_cast<size_t>(index)].valid = 0;
      r->overviews[static_cast<size_t>(index)].built = 0;
      created = true;
    }
    // A copy, because the reads and writes below may change the list and would leave a reference
    // into it dangling.
    RawOverviewInfo o = r->overviews[static_cast<size_t>(index)];
    // An overview that still matches its base channel is left alone unless the caller forces a
    // rebuild.
    if (!created && !force && o.valid) continue;
    // Not valid while its lines are being written, so that RawChanIO_Overview does not serve reads
    // from a half-filled overview. An error on the way leaves it in this state.
    r->overviews[static_cast<size_t>(index)].valid = 0;
    r->overviews[static_cast<size_t>(index)].built = 0;

    FILE* writer = o.file;
    bool opened = false;
    // Overviews found through the side file are opened for reading only. They are written through
    // a second handle, while the listed one stays as it is.
    if (!fpTestFlag(o.file, FPF_WRITE)) {
      std::string name = fp2name(o.file);
      writer = GDBOpen(name.c_str(), "r+");
      if (!writer) IMPErrChar(46, IMP_ERROR, "fp", name.c_str());
      opened = true;
    }
    // A pass that starts with work on the first channel calls the callback once with fraction -1
    // and a null text, which the callback must accept.
    bool cancelled = i == 0 && !GoOn(progress, -1, nullptr, data);
    int ow = 0, oh = 0;
    // The overview's real size counts here, not ox and oy: an existing one may have been matched
    // by its ratio alone.
    Sizes(o.file, &ow, &oh);
    // Only nearest sampling of byte channels moves bytes; the other cases go through a line of
    // floats.
    const bool bytes = GDBChanType(fp, channel) == 1;
    std::vector<uint8_t> byteLine(static_cast<size_t>(ow > 0 ? ow : 1));
    std::vector<float> realLine(static_cast<size_t>(ow > 0 ? ow : 1));
    for (int j = 0; j < oh && !cancelled; ++j) {
      // Overview line j covers the d base lines from j * d. The start is kept inside the image, as
      // an overview may have more lines than the base can fill.
      int64_t start = int64_t{j} * d;
      if (start > y - 1) {
        Debug("<RawBuildOverview: iSwathStartLine=%d to big!>\n", static_cast<int>(start));
        start = y - 1;
      }
      const int swath = static_cast<int>(start + d <= y ? d : y - start);
      const int middle = static_cast<int>(start + d / 2 < y ? start + d / 2 : y - 1);
      const int line = static_cast<int>(start);
      int overviewChannel = o.channel;
      int base = channel;
      if (strcasecmp(method, "NEAREST") == 0 && bytes) {
        GDBByteChanIOLow(fp, 0, 0, middle, x, 1, byteLine.data(), ow, 1, 1, &base);
        GDBByteChanIOLow(writer, 1, 0, j, ow, 1, byteLine.data(), ow, 1, 1, &overviewChannel);
      } else if (strcasecmp(method, "NEAREST") == 0) {
        GDBRealChanIOLow(fp, 0, 0, middle, x, 1, realLine.data(), ow, 1, 1, &base);
        GDBRealChanIOLow(writer, 1, 0, j, ow, 1, realLine.data(), ow, 1, 1, &overviewChannel);
      } else if (strcasecmp(method, "AVERAGE") == 0) {
        GDBAvgRead(fp, 0, line, x, swath, realLine.data(), ow, 1, channel);
        GDBRealChanIOLow(writer, 1, 0, j, ow, 1, realLine.data(), ow, 1, 1, &overviewChannel);
      } else if (strcasecmp(method, "MODE") == 0) {
        GDBModeRead(fp, 0, line, x, swath, realLine.data(), ow, 1, channel);
        GDBRealChanIOLow(writer, 1, 0, j, ow, 1, realLine.data(), ow, 1, 1, &overviewChannel);
      }
      // Each channel takes an equal share of the progress: half of the first of two channels
      // reports 0.25.
      cancelled =
          !GoOn(progress, (i + static_cast<double>(j + 1) / oh) / count, MkName("Create 1/%d Overview", d), data);
    }
    // This runs after a cancel too. The written lines must reach the file before the listed handle
    // drops its cached tiles, or it could read the old ones again.
    if (opened) {
      RawSync(writer);
      GDBCloseHandle(writer);
      ForgetTiles(o.file);
    }
    // A cancelled overview stays listed but not valid, so the next build does it again even
    // without force.
    if (cancelled) {
      *cancelledAt = i;
      return true;
    }
    // The entry is searched again because its position may have changed during the work; one that
    // has gone is passed over.
    r = Known(fp, 11, "fp");
    index = FindOverview(r, o.file, o.channel, o.baseChannel);
    if (index >= 0) {
      r->overviews[static_cast<size_t>(index)].valid = 1;
      r->overviews[static_cast<size_t>(index)].built = 1;
    }
  }
  return false;
}

}  // namespace

// ---- shared with the rest of the engine ----

namespace rawengine {

// The list is emptied before any file is closed, so nothing that runs during a close can find an
// entry whose file is going away. A file is closed only when no reference remains.
void DropOverviews(RawFileInfo* r) {
  std::vector<FILE*> files;
  for (const RawOverviewInfo& o : r->overviews) files.push_back(o.file);
  r->overviews.clear();
  r->sideFileOverviews = 0;
  for (FILE* f : files)
    if (fpDereference(f) <= 0) GDBCloseHandle(f);
}

// Marks rather than removes: the files stay listed and can be rebuilt. Channel numbers below 1 in
// the list are ignored.
void InvalidateOverviews(RawFileInfo* r, int count, const int* channels) {
  for (RawOverviewInfo& o : r->overviews)
    for (int i = 0; i < count; ++i)
      if (channels[i] > 0 && channels[i] == o.baseChannel) o.valid = 0;
}

// Each entry holds a base channel, a valid flag and a reference to the overview channel. An entry
// that cannot be used is skipped, so a damaged side file does not keep the base file from being
// defined.
void LoadOverviewEntries(FILE* fp) {
  const std::string name = fp2name(fp);
  std::vector<std::string>& defining = FilesBeingDefined();
  // The name must be on the stack before the first overview is opened. The guard removes it on
  // every way out, including an error.
  defining.push_back(name);
  struct Pop {
    std::vector<std::string>& list;
    ~Pop() { list.pop_back(); }
  } pop{defining};

  // Numbers start at 1 and the first missing one ends the search, so entries behind a gap are not
  // read.
  for (int n = 1;; ++n) {
    // Opening an overview in the previous round may have put another record at the head of the
    // list, so the base record is fetched again.
    RawFileInfo* r = Known(fp, 11, "fp");
    const char* value = FetchAuxEntry(r->entries, MkName("ChanOverview-%d", n));
    if (!value) break;
    StringList tokens = Tokenize(value);
    int count = CountStringList(tokens);
    int base = 0, valid = 0, type = 0, channel = 0;
    std::string path;
    // The count is tested first, so that the tokens are only used when all three exist.
    bool usable = count == 3 && ParseInt(tokens[0], &base) && ParseInt(tokens[1], &valid);
    if (usable) {
      GDBLRef* ref = GDBParseREF(fp, tokens[2]);
      usable = ref != nullptr;
      if (ref) {
        // The path is copied because the reference is destroyed before the file is opened.
        path = ref->path;
        type = ref->type;
        channel = ref->number;
      }
      GDBDestroyLRef(ref);
    }
    DestroyStringList(tokens);
    if (count != 3) {
      Debug("<Appenently Corrupt .aux entry (ChanOverview-%d)>\n", n);
      continue;
    }
    // Only references of type 2 are followed, and the base channel must exist in this file.
    if (!usable || type != 2 || base < 1 || base > r->channelCount || channel < 1) continue;
    bool circular = false;
    // Compares with every file still being defined: if A names B and B names A, the second step
    // back to A is dropped instead of recursing without end.
    for (const std::string& d : defining) circular = circular || IMPFilenameCompare(d.c_str(), path.c_str());
    if (circular) continue;
    FILE* overview = nullptr;
    int channels = 0;
    // An overview file that is missing or cannot be read must not fail the opening of the base
    // file. If asking its size fails, channels stays 0 and the overview is not listed.
    IMPTrapHere([&] {
      overview = GDBOpen(path.c_str(), "r");
      if (overview) GDBSizeInfo(overview, nullptr, nullptr, &channels);
    });
    if (!overview) continue;
    if (channel <= channels) {
      Known(fp, 11, "fp")->sideFileOverviews = 1;
      RawSetChanOverview(fp, base, overview, channel, valid ? 1 : 0, 1);
    }
    // Gives up this function's own hold on the file; a listed overview lives on through the
    // reference RawSetChanOverview took.
    IMPTrapHere([&] { GDBCloseHandle(overview); });
  }
  // The overviews opened above may have moved the base file's record from the head.
  RawPromote(fp);
}

}  // namespace rawengine

// ---- the overview list ----

void RawSetChanOverview(FILE* fp, int baseChannel, FILE* overview, int overviewChannel, int valid, int built) {
  RawFileInfo* r = Known(fp, 11, "fp");
  DebugOver(2, "RawSetChanOverview(%s,%d,%s,%d,%d,%d)\n", fp2name(fp), baseChannel, fp2name(overview), overviewChannel,
            valid, built);
  int index = FindOverview(r, overview, overviewChannel, baseChannel);
  // For an overview already listed only the valid flag changes; built is ignored and no second
  // reference is taken.
  if (index >= 0) {
    r->overviews[static_cast<size_t>(index)].valid = valid;
    return;
  }
  int ox = 0, oy = 0;
  Sizes(overview, &ox, &oy);
  // Checked before the list is touched, because the ratio below divides by both sizes.
  if (ox < 1 || oy < 1) IMPErrChar(11, IMP_ERROR, "overview", fp2name(overview));
  r = Known(fp, 11, "fp");
  // A base of 1000 x 800 with an overview of 111 x 89 gives 9.009 and 8.989, so the ratio is
  // 9.009.
  double ratio = std::fmax(static_cast<double>(r->lines) / oy, static_cast<double>(r->pixels) / ox);
  RawOverviewInfo entry{overview, overviewChannel, baseChannel, valid, built, ratio};
  // The entry goes before the first one of the same base channel with a smaller ratio, which keeps
  // them coarsest first: 9 lands between 27 and 3. If there is none, it goes to the end.
  size_t at = r->overviews.size();
  for (size_t i = 0; i < r->overviews.size(); ++i)
    if (r->overviews[i].baseChannel == baseChannel && r->overviews[i].ratio < ratio) {
      at = i;
      break;
    }
  r->overviews.insert(r->overviews.begin() + static_cast<std::ptrdiff_t>(at), entry);
  fpReference(overview);
}

void RawMarkOverviewsChanged(FILE* fp) { Known(fp, 11, "fp")->sideFileOverviews = 1; }

RawOverviewInfo* RawGetOverviews(FILE* fp, int* count) {
  if (count) *count = 0;
  if (!RawPromote(fp)) return nullptr;
  // RawPromote has just made the handle's record the head of the list.
  RawFileInfo* r = RawList;
  if (count) *count = static_cast<int>(r->overviews.size());
  return r->overviews.empty() ? nullptr : r->overviews.data();
}

namespace {

// The data access layer's overview calls for drivers that leave their
// overviews to the engine.
int FallbackList(FILE* fp, GDBOverview** copy, int* count) {
  // Answers 0 when the engine does not know the handle. A known file without overviews answers 1
  // and leaves copy and count untouched.
  if (!RawPromote(fp)) return 0;
  int listed = 0;
  const RawOverviewInfo* list = RawGetOverviews(fp, &listed);
  if (!list || listed < 1) return 1;
  // The caller gets an array of its own, so later changes to the engine's list do not reach it.
  GDBOverview* made = static_cast<GDBOverview*>(std::calloc(static_cast<size_t>(listed), sizeof *made));
  for (int i = 0; made && i < listed; ++i) {
    const RawOverviewInfo& o = list[i];
    made[i] = GDBOverview{o.file, o.channel, o.baseChannel, o.valid, o.built, o.ratio};
  }
  *copy = made;
  *count = listed;
  return 1;
}

// Marks the first entry with the same file, base channel and ratio as not valid; the ratio is
// compared with a small tolerance as it is a computed value. Answers 0 when none matches.
int FallbackClear(FILE* fp, const GDBOverview& wanted) {
  if (!RawPromote(fp)) return 0;
  int listed = 0;
  RawOverviewInfo* list = RawGetOverviews(fp, &listed);
  for (int i = 0; list && i < listed; ++i) {
    RawOverviewInfo& o = list[i];
    if (o.file == wanted.file && o.baseChannel == wanted.baseChannel && std::fabs(o.ratio - wanted.level) < 1e-9) {
      o.valid = 0;
      return 1;
    }
  }
  return 0;
}

}  // namespace

void RawInstallOverviewFallback() {
  const GDBOverviewFallbackHooks fallback = {FallbackList, FallbackClear};
  GDBSetOverviewFallbackHooks(&fallback);
}

int GDBIsCorrespondingOverview(FILE* fp, int channel, int decimation, const RawOverviewInfo* overview) {
  if (!overview || overview->baseChannel != channel || decimation < 1) return 0;
  // The ratio is seldom whole, so it is rounded: 9.009 corresponds to 9.
  if (decimation == static_cast<int>(std::lround(overview->ratio))) return 1;
  int x = 0, y = 0, ox = 0, oy = 0;
  Sizes(fp, &x, &y);
  Sizes(overview->file, &ox, &oy);
  // For small images the ratio can miss: 10 x 10 reduced by 9 gives 1 x 1 with ratio 10, yet the
  // sizes match those BuildPass computes.
  return ox == (x + decimation / 2 - 1) / decimation && oy == (y + decimation / 2 - 1) / decimation ? 1 : 0;
}

// The sync must come first, because DropOverviews clears both the list and the flag that asks for
// it to be recorded.
void RawCloseOverviews(FILE* fp) {
  Known(fp, 11, "fp");
  RawSync(fp);
  DropOverviews(Known(fp, 11, "fp"));
  RawPromote(fp);
}

// ---- reads served from overviews ----

int RawChanIO_Overview(FILE* fp, int kind, int xOffset, int yOffset, int xSize, int ySize, void* position,
                       int bufferWidth, int bufferHeight, int channel, int listLength) {
  // Reading a single pixel reduces nothing, so the base channel serves it.
  if (xSize == 1 && ySize == 1) return 0;
  RawFileInfo* r = Known(fp, 11, "fp");
  // The smaller reduction of the two directions decides, so that no detail is lost in either: 900
  // x 450 read into 100 x 100 gives 4.5. A one-line window is judged by its width alone. The
  // buffer sizes must not be 0.
  double f = static_cast<double>(xSize) / bufferWidth;
  const double g = static_cast<double>(ySize) / bufferHeight;
  if (f > g && ySize > 1) f = g;
  int best = -1;
  for (size_t i = 0; i < r->overviews.size(); ++i) {
    const RawOverviewInfo& o = r->overviews[i];
    // The overview must not be coarser than the request; the margin of 0.05 lets one of ratio
    // 9.009 serve a reduction by 9.
    if (o.baseChannel != channel || !o.valid || o.ratio > f + 0.05) continue;
    // Among those that fit, the coarsest wins, as it leaves the fewest samples to read.
    if (best < 0 || o.ratio >= r->overviews[static_cast<size_t>(best)].ratio) best = static_cast<int>(i);
  }
  if (best < 0) return 0;
  const RawOverviewInfo o = r->overviews[static_cast<size_t>(best)];
  const int pixels = r->pixels, lines = r->lines;
  int ox = 0, oy = 0;
  Sizes(o.file, &ox, &oy);
  // The window is scaled by each direction's own ratio, since the stored one is only the larger of
  // the two.
  const double rx = static_cast<double>(pixels) / ox, ry = static_cast<double>(lines) / oy;
  // Scales one side of the window to overview samples: offset 500 and size 500 at 9.009 become
  // start 55 and length 55. The length is at least 1, and a window reaching past the end is moved
  // back by one and then cut.
  auto place = [](int offset, int size, double ratio, int limit, int* start, int* length) {
    int s = static_cast<int>(offset / ratio);
    int n = static_cast<int>(size / ratio);
    if (n < 1) n = 1;
    if (s + n > limit) {
      s = s > 0 ? s - 1 : 0;
      if (n > limit) n = limit;
    }
    if (s + n > limit) n = limit - s;
    *start = s;
    *length = n;
  };
  int x0, y0, w0, h0;
  place(xOffset, xSize, rx, ox, &x0, &w0);
  place(yOffset, ySize, ry, oy, &y0, &h0);
  // Only the first slot names a channel and the others stay 0. The list keeps the caller's length,
  // which goes on to the read together with the caller's position.
  std::vector<int> list(static_cast<size_t>(listLength > 0 ? listLength : 1), 0);
  list[0] = o.channel;
  if (kind == 1)
    GDBByteChanIO(o.file, 0, x0, y0, w0, h0, static_cast<uint8_t*>(position), bufferWidth, bufferHeight, listLength,
                  list.data());
  else if (kind == 4)
    GDBRealChanIO(o.file, 0, x0, y0, w0, h0, static_cast<float*>(position), bufferWidth, bufferHeight, listLength,
                  list.data());
  else
    GDBIntChanIO(o.file, 0, x0, y0, w0, h0, static_cast<int32_t*>(position), bufferWidth, bufferHeight, listLength,
                 list.data());
  // The read worked on the overview file, so the base file's record is made the head again.
  RawPromote(fp);
  return 1;
}

// ---- building ----

int RawBuildOverview(int format, const char* options, FILE* fp, int count, const int* channels, int decimation,
                     int force, const char* method, RawProgressFunc progress, void* data) {
  Known(fp, 11, "fp");
  if (decimation < 0) IMPErrInt(11, IMP_ERROR, "decimation", decimation, -1);
  // An empty channel list counts as done.
  if (count < 1 || !channels) return 1;
  const char* how = method ? method : "NEAREST";
  int cancelledAt = -1;
  bool cancelled = false;
  // Decimation 0 builds three levels, each from the base channel: a width of 2700 gives overviews
  // of 900, 300 and 100.
  if (decimation == 0) {
    BuildPass(format, options, fp, count, channels, 3, force, how, progress, data, &cancelledAt);
    BuildPass(format, options, fp, count, channels, 9, force, how, progress, data, &cancelledAt);
    cancelled = BuildPass(format, options, fp, count, channels, 27, force, how, progress, data, &cancelledAt);
  } else {
    cancelled = BuildPass(format, options, fp, count, channels, decimation, force, how, progress, data, &cancelledAt);
  }
  RawPromote(fp);
  return cancelled && cancelledAt < count - 1 ? 0 : 1;
}

int RawBuildOverviews(FILE* fp, int count, const int* channels, int decimation, int force, const char* method,
                      RawProgressFunc progress, void* data) {
  // Each overview becomes a tiled raw file of its own, whose reference goes into the side file.
  return RawBuildOverview(RAW_FORMAT, "TILED63", fp, count, channels, decimation, force, method, progress, data);
}

int RawBuildMemOverviews(FILE* fp, int count, const int* channels, int decimation, int force, const char* method,
                         RawProgressFunc progress, void* data) {
  return RawBuildOverview(67, nullptr, fp, count, channels, decimation, force, method, progress, data);
}
