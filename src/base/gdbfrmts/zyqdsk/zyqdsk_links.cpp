// Linked channels of ZYQDSK files: writing links into image headers,
// opening a channel's holder when the channel is first used, and telling
// where a channel's samples lie.
//
// Channels with the same link name and kind share one holder: a raw file
// is opened once as a raw layout with one channel per linked ZYQDSK
// channel, in channel order.
#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/utilities.h"

namespace {

// Owns a C string that must be released with free(), as the path helpers used below hand out.
// Copying is deleted because two owners would free the same block twice; str() turns a null
// pointer into an empty string, so callers need no null test.
struct HeapText {
  char* text;
  explicit HeapText(char* t) : text(t) {}
  ~HeapText() { std::free(text); }
  HeapText(const HeapText&) = delete;
  HeapText& operator=(const HeapText&) = delete;
  std::string str() const { return text ? text : ""; }
};

// Channels count from 1, while the per-channel vectors of the record are indexed by channel - 1.
// Callers index right after this check, so they depend on a bad number not coming back from the
// error call.
void CheckChannel(IDBFileInfo* info, int channel) {
  if (channel < 1 || channel > info->channelCount) IMPErrInt(21, IMP_ERROR, "channel", channel, -1);
}

// A name is split over two header fields: its first IDB_LINK_FIELD characters go to IDBI_LINK and
// the rest to IDBI_LINK_MORE. The second field is put even for a short name, because the header
// comes from the file and may carry the tail of a longer one. Callers test the name against
// IDB_LINK_MAX first.
void PutLinkName(char* header, const std::string& name) {
  idbPutText(header + IDBI_LINK, IDB_LINK_FIELD, name.substr(0, IDB_LINK_FIELD).c_str());
  idbPutText(header + IDBI_LINK_MORE, IDB_LINK_MORE,
             name.size() > IDB_LINK_FIELD ? name.substr(IDB_LINK_FIELD).c_str() : "");
}

// Lets go of the channel's current holder before the link changes.
void ReleaseHolder(IDBFileInfo* info, int channel) {
  FILE* holder = info->chanHandles[static_cast<size_t>(channel - 1)];
  // A foreign holder may serve several channels, so it goes through IDBFileClose, which clears
  // every channel that uses it. The file itself must stay open, so in that case just this
  // channel's binding is dropped and the next open reads the header again.
  if (holder && holder != info->fp) {
    IDBFileClose(info->fp, channel);
  } else {
    info->chanHandles[static_cast<size_t>(channel - 1)] = nullptr;
    info->chanNumbers[static_cast<size_t>(channel - 1)] = -1;
  }
}

// The directory of the ZYQDSK file, ending with a separator (empty when
// the name has none).
std::string DirectoryOf(const char* file) {
  std::string name = file ? file : "";
  size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? "" : name.substr(0, slash + 1);
}

// The counterpart of DirectoryOf: both cut at the last slash of either kind, so the two parts
// joined give the name back. "sub/b.raw" gives "b.raw", and a name ending in a separator gives an
// empty string.
std::string BaseName(const std::string& name) {
  size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Describes where a channel's samples lie, either in a raw file or, with an empty name, in this
// file. The arguments are checked before the holder is released or the header written, so a
// refused call leaves the channel as it was.
void SetChanFile(FILE* fp, int channel, const char* given, int type, int64_t offset, int64_t pixelStep,
                 int64_t lineStep, int byteSwapped) {
  IDBFileInfo* info = IDBGetInfo(fp);
  if (!info || info->access < 0) IMPErrChar(12, IMP_ERROR, "idb_fp", fp2name(fp));
  std::string name = given ? given : "";
  if (info->layout == IDB_LAYOUT_PIXEL && !name.empty()) IMPErrChar(33, IMP_ERROR, "Interleave", "PIXEL");
  CheckChannel(info, channel);
  // The name is stored relative to the ZYQDSK file, and ResolveLink and FileOpen merge it with
  // that file's name again. The length is tested after this step because the relative form is what
  // must fit the header.
  if (!name.empty()) name = HeapText(IMPMakeRelativePath(fp2name(fp), name.c_str())).str();
  if (name.size() > IDB_LINK_MAX)
    IMPError(76, IMP_ERROR,
             NLSLookup("@AttemptLink_CHAN_Of_FLN_To_FLN_TooLong:Attempt to link channel %d of ZYQDSK file %s\nto the "
                       "file %s\nhas failed, because the target filename is too long.\n"),
             channel, fp2name(fp), name.c_str());
  const char* text = idbTypeText(type);
  if (!text) IMPErrInt(22, IMP_ERROR, "datatype", type, -1);
  if (offset < 0 || pixelStep < 0 || lineStep < 0) IMPErrLong(11, IMP_ERROR, "offset", static_cast<long>(offset), -1);
  // No reader takes samples that lie on one another: the file would be
  // refused at its next open.
  if (pixelStep < 1) IMPErrLong(11, IMP_ERROR, "pixelstep", static_cast<long>(pixelStep), -1);
  // Samples kept in this file stay inside its image data area: anywhere
  // else they would overwrite the headers, the pointer table or segments.
  if (name.empty() && info->layout == IDB_LAYOUT_FILE && !idbInDataArea(info, offset, pixelStep, lineStep, type))
    IMPErrLong(11, IMP_ERROR, "offset", static_cast<long>(offset), -1);
  // The old holder was opened from the old header. Letting it go makes the next IDBFileOpen read
  // the new link instead of finding a handle that still seems to do.
  if (!name.empty()) ReleaseHolder(info, channel);
  char header[IDB_HEADER_SIZE];
  // The header is read, changed and written back whole, so the fields not put here keep their
  // contents.
  idbReadImageHeader(info, channel, header);
  PutLinkName(header, name);
  idbPutText(header + IDBI_TYPE, 8, text);
  // The offset is right-aligned in its 16 characters: 512 becomes thirteen spaces and "512".
  idbPutText(header + IDBI_OFFSET, 16, MkName("%16s", PrintInt64(offset)));
  idbPutInt(header + IDBI_PIXEL_STEP, 8, pixelStep);
  idbPutInt(header + IDBI_LINE_STEP, 8, lineStep);
  // FileOpen compares this byte with 'N' to tell the raw holder that samples are swapped.
  header[IDBI_ORDER] = byteSwapped ? 'N' : 'S';
  idbWriteImageHeader(info, channel, header);
  // The raw view of this file itself gets packed steps, not the ones given, which go into the
  // header. With 2-byte samples and a width of 1000 the line step is 2000; the size is widened
  // first so that the product is made in 64 bits.
  int size = idbSampleSize(type);
  RawSetChanInfo(fp, channel, -1, size, int64_t{size} * info->width, type, 0);
}

// Closes a holder as it was opened.
void CloseHolder(FILE* holder, int kind) {
  if (kind == IDB_HOLDER_RAW)
    RawClose(holder);
  else
    GDBClose(holder);
}

// Opens the link target; null when it could not be (the error is
// pending then).
FILE* OpenTarget(IDBFileInfo* info, const std::string& name, bool dataSet, bool update, int count, int type) {
  // Stays null when the opening call leaves the trapped block by an error, which is how the caller
  // learns of the failure.
  FILE* opened = nullptr;
  IMPTrapHere([&] {
    if (dataSet) {
      opened = GDBOpen(name.c_str(), update ? "r+" : "r");
    } else {
      // A raw file has no description of its own here, so it is opened with this image's size and
      // one channel per sharer. One type serves for the opening; FileOpen then sets the type and
      // layout of each channel from its header.
      opened =
          RawOpen(name.c_str(), update ? "r+" : "r", info->width, info->height, count, type, RAW_INTERLEAVE_BAND, 0);
    }
  });
  return opened;
}

// The file a link name of the file `file` leads to: the name merged with
// the file's folder, or, when no such file exists, the file of that name
// beside this one (a link whose folder is gone).
std::string ResolveLink(const char* file, const std::string& link) {
  // When neither file exists the merged name is returned, not the one beside. For "/d/a.zyq" and
  // the link "old/b.raw", the second try is "/d/b.raw".
  std::string name = HeapText(IMPMergeRelativePath(file, link.c_str())).str();
  if (DKCheck(name.c_str())) return name;
  std::string beside = DirectoryOf(file) + BaseName(link);
  return DKCheck(beside.c_str()) ? beside : name;
}

// A file's identity, false when it cannot be found.
bool Identity(const std::string& name, uint64_t* device, uint64_t* inode) {
  struct stat st;
  if (stat(name.c_str(), &st) != 0) return false;
  *device = static_cast<uint64_t>(st.st_dev);
  *inode = static_cast<uint64_t>(st.st_ino);
  return true;
}

// Follows the data-set links from channel `source` of the file `target`
// on, through the headers of the ZYQDSK files met: a link that leads back
// to a channel already met (the channel being opened included) would make
// every open and transfer of the channel recurse until the stack runs out,
// so it is refused.
void RefuseLinkCycle(IDBFileInfo* info, int channel, std::string target, int source) {
  // The channel belongs to the key because a link to another channel of the same file is no loop
  // by itself: channel 1 may link to channel 2 if channel 2 holds its own samples.
  struct Seen {
    uint64_t device, inode;
    int channel;
  };
  std::vector<Seen> seen = {{info->device, info->inode, channel}};
  // The walk ends because a round either returns, raises the error or adds a channel not met
  // before.
  for (;;) {
    Seen here = {0, 0, source};
    // A target that cannot be found ends the walk without an error; the opening that follows in
    // FileOpen reports it.
    if (!Identity(target, &here.device, &here.inode)) return;
    for (const Seen& s : seen)
      if (s.device == here.device && s.inode == here.inode && s.channel == here.channel)
        IMPError(177, IMP_ERROR,
                 NLSLookup("@_CHAN_Of_FLN_LinkCycle:Channel %d of %s\nis linked through other files back to "
                           "itself.\n"),
                 channel, fp2name(info->fp));
    seen.push_back(here);
    // Only ZYQDSK files link on.
    char magic[8] = {};
    {
      // The first six bytes are looked at before IDBOpen, so that a file of another format is not
      // opened as a ZYQDSK file. The inner block closes the probe before the file is opened again.
      DKCloser probe(DKOpen(target.c_str(), 0, "r"));
      if (!probe.fp || DKRead(probe.fp, magic, 0, 6) != 6 || std::strncmp(magic, "ZYQDSK", 6) != 0) return;
    }
    FILE* next = IDBOpen(target.c_str(), "r");
    if (!next) return;
    // Closes the file on every way out of this round, the cycle error included. The close is
    // trapped so that an error of its own does not leave the destructor.
    struct Close {
      FILE* fp;
      ~Close() {
        FILE* f = fp;
        IMPTrapHere([&] { IDBClose(f); });
      }
    } close{next};
    IDBFileInfo* nextInfo = IDBGetInfo(next);
    if (!nextInfo || nextInfo->layout != IDB_LAYOUT_FILE || source < 1 || source > nextInfo->channelCount) return;
    char header[IDB_HEADER_SIZE];
    idbReadImageHeader(nextInfo, source, header);
    const std::string link = idbLinkName(header);
    if (link.empty() || !idbIsDataSetLink(header) || link.compare(0, 5, "/SIS=") == 0) return;
    // The link is relative to the file it was read from, not to the one the walk began with. The
    // result is a string of its own, so it outlives the close of `next` at the end of the round.
    target = ResolveLink(fp2name(next), link);
    source = static_cast<int>(idbGetInt(header + IDBI_SOURCE, 8));
  }
}

// Binds a channel to the file that holds its samples, along with the channels that share its link.
// Mode 1 asks for update, mode 0 takes any open holder. The answer is 1 after a linked file
// outside this one was opened, and 0 when the present holder will do, the samples are in this
// file, the link starts with "/SIS=", or the target is still uninitialized. Failures are raised,
// and IDBFileOpen traps them.
int FileOpen(FILE* fp, int channel, int mode) {
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  CheckChannel(info, channel);
  // Overviews are set up once per channel, before its holder is looked at. The record is fetched
  // again afterwards instead of being trusted across the call.
  if (info->overviewFlags.empty() || !info->overviewFlags[static_cast<size_t>(channel - 1)]) {
    IDBInitOverview(fp, channel);
    info = idbRecord(fp, 12, "idb_fp");
  }
  const size_t k = static_cast<size_t>(channel - 1);
  FILE* current = info->chanHandles[k];
  if (current == fp) return 0;
  // A holder opened for reading does not do for update: control goes on, and the holder is closed
  // and opened again below.
  if (current && (mode == 0 || fpTestFlag(current, FPF_WRITE))) return 0;

  int result = 0;
  char header[IDB_HEADER_SIZE];
  idbReadImageHeader(info, channel, header);
  const std::string link = idbLinkName(header);
  const bool dataSet = idbIsDataSetLink(header) != 0;
  // No link name means the samples are in this file, so the file becomes its own holder and the
  // channel keeps its number.
  if (link.empty()) {
    info->chanHandles[k] = fp;
    info->chanHolderKind[k] = IDB_HOLDER_SELF;
    info->chanNumbers[k] = channel;
    return 0;
  }

  // The channels that share this link, in channel order.
  std::vector<int> sharers;
  for (int c = 1; c <= info->channelCount; ++c) {
    char other[IDB_HEADER_SIZE];
    if (c == channel)
      std::memcpy(other, header, sizeof other);
    else
      idbReadImageHeader(info, c, other);
    if (idbLinkName(other) == link && (idbIsDataSetLink(other) != 0) == dataSet) sharers.push_back(c);
  }

  const char* file = fp2name(fp);
  std::string name = link;
  bool update = mode == 1;
  const bool sis = link.compare(0, 5, "/SIS=") == 0;
  // A "/SIS=" link is appended to this file's own name without a separator, as the link begins
  // with one. It is opened for update whenever this file is, whatever the mode, and the answer
  // stays 0.
  if (sis) {
    name = std::string(file) + link;
    if (info->access == 1) update = true;
  } else {
    name = HeapText(IMPMergeRelativePath(file, link.c_str())).str();
    if (name.size() > 513)
      IMPError(76, IMP_ERROR,
               NLSLookup("@Resolved_CHAN_For_FLN_LongNameIs_EXP_:Resolved channel %d filename for file %s is too "
                         "long.\nLong name is `%s'\n"),
               channel, file, name.c_str());
    result = 1;
  }
  DebugOver(3, "<IDBFileOpen(): %s %s a GDB File.>\n", name.c_str(), dataSet ? "is" : "isn't");
  // A raw link that still has this placeholder has no file to open. The channel's handle is left
  // as it is, so callers must test it for null even though no error is raised.
  if (!dataSet && name.find("<uninitialized>") != std::string::npos) return 0;

  // The sharers name the same file but may name different source channels, so each is followed on
  // its own. This comes before any holder is closed, so a refused cycle leaves the present
  // bindings alone.
  if (dataSet && !sis)
    for (int c : sharers) {
      char other[IDB_HEADER_SIZE];
      idbReadImageHeader(info, c, other);
      RefuseLinkCycle(info, c, ResolveLink(file, link), static_cast<int>(idbGetInt(other + IDBI_SOURCE, 8)));
      info = idbRecord(fp, 12, "idb_fp");
    }

  // Whatever held these channels before goes.
  for (int c : sharers) {
    // IDBFileClose clears every channel of the holder it closes, so a later sharer of the same
    // holder finds null here and nothing is closed twice.
    info = idbRecord(fp, 12, "idb_fp");
    FILE* old = info->chanHandles[static_cast<size_t>(c - 1)];
    if (old && old != fp) IDBFileClose(fp, c);
  }
  info = idbRecord(fp, 12, "idb_fp");
  const int type = idbTypeOfText(header + IDBI_TYPE);
  const int count = static_cast<int>(sharers.size());
  FILE* holder = OpenTarget(info, name, dataSet, update, count, type);
  // The second try is made when no file of that name exists. A file that exists but fails to open
  // keeps its own error and is not replaced by a namesake.
  if (!holder && !sis && !DKCheck(name.c_str())) {
    // A link whose directory is gone may name a file beside this one.
    std::string beside = DirectoryOf(file) + BaseName(link);
    if (beside != name) {
      holder = OpenTarget(info, beside, dataSet, update, count, type);
      if (holder) name = beside;
    }
  }
  if (!holder) {
    if (imp_errno == 177)
      IMPError(177, IMP_ERROR,
               NLSLookup("@_CHAN_Of_FLN_LinkToGDB_FLN_FormatNotRecognised:Channel %d of %s\n is a link to the GDB "
                         "file %s.\nThe format of file format is not recognised by this program.\n"),
               channel, file, link.c_str());
    // The file is there, so the pending error says more than the general one below and is reported
    // first. Its text is copied because the reporting call works on the same error state the
    // pointer comes from.
    if (DKCheck(name.c_str()) && imp_errno != 0) {
      std::string text = imp_errstring ? imp_errstring : "";
      IMPReportError(imp_errno, imp_errtype == IMP_ARMED ? IMP_ERROR : imp_errtype, text.c_str(), 1);
    }
    IMPError(3, IMP_ERROR, NLSLookup("@_CHAN_Of_FLN_LinkTo_EXP_:Channel %d of %s\nis a link to the file %s.\n"),
             channel, file, link.c_str());
  }

  // Binding: a holder that fails to take the channels is closed again.
  struct CloseUnbound {
    FILE* holder;
    int kind;
    ~CloseUnbound() {
      if (!holder) return;
      FILE* h = holder;
      int k = kind;
      IMPTrapHere([&] { CloseHolder(h, k); });
    }
  } unbound{holder, dataSet ? IDB_HOLDER_DATASET : IDB_HOLDER_RAW};
  int holderWidth = 0, holderHeight = 0, holderChannels = 0;
  if (dataSet) GDBSizeInfo(holder, &holderWidth, &holderHeight, &holderChannels);
  // The headers lie one after another in a single buffer, that of sharer i starting at i *
  // IDB_HEADER_SIZE, and are read before the first channel is bound.
  std::vector<char> headers(static_cast<size_t>(count) * IDB_HEADER_SIZE);
  for (int i = 0; i < count; ++i)
    idbReadImageHeader(info, sharers[static_cast<size_t>(i)], &headers[i * IDB_HEADER_SIZE]);
  for (int i = 0; i < count; ++i) {
    const int c = sharers[static_cast<size_t>(i)];
    const char* h = &headers[static_cast<size_t>(i) * IDB_HEADER_SIZE];
    const int chanType = idbTypeOfText(h + IDBI_TYPE);
    if (dataSet) {
      const int source = static_cast<int>(idbGetInt(h + IDBI_SOURCE, 8));
      if (source < 1 || source > holderChannels)
        IMPError(11, IMP_ERROR,
                 NLSLookup("@_CHAN_Of_FLN_LinkedTo_CHAN_On_FLN_ButOnly_NUM_ChanOnFile:Channel %d on %s is linked\nto "
                           "channel %d on file %s, but\nthere are only %d channels on that file.\n"),
                 c, file, source, name.c_str(), holderChannels);
      // The window is x, y, width and height in the source file. Sums are made in 64 bits because
      // two large 32-bit fields could overflow. On a source 1000 wide, x = 600 with width 400 just
      // fits, and width 401 is refused.
      std::array<int32_t, 4> w;
      for (int j = 0; j < 4; ++j)
        w[static_cast<size_t>(j)] = static_cast<int32_t>(idbGetInt(h + IDBI_WINDOW + 8 * j, 8));
      if (w[0] < 0 || w[0] >= holderWidth || w[1] < 0 || w[1] >= holderHeight || w[2] < 0 || w[3] < 0 ||
          int64_t{w[0]} + w[2] > holderWidth || int64_t{w[1]} + w[3] > holderHeight)
        IMPError(
            62, IMP_ERROR,
            NLSLookup("@_CHAN_FLN_LinkedTo_FLN_Window_NUM_NUM_NUM_NUM_OutRange_NUM_NUM_:Channel %d on file %s "
                      "appears corrupt.\nIt is linked to file %s, but the source\nwindow (DBIW=%d,%d,%d,%d) is out "
                      "of range on\nthe file which is %dx%d.\n"),
            c, file, name.c_str(), w[0], w[1], w[2], w[3], holderWidth, holderHeight);
      info = idbRecord(fp, 12, "idb_fp");
      info->chanNumbers[static_cast<size_t>(c - 1)] = source;
      info->chanWindows[static_cast<size_t>(c - 1)] = w;
    } else {
      const int size = idbSampleSize(chanType);
      const int64_t offset = idbGetInt(h + IDBI_OFFSET, 16);
      // Blank steps mean packed samples. The pixel step must be settled first because the line
      // step is built on it: with 2-byte samples and a width of 500, blank fields give 2 and 1000.
      const int64_t ps = idbBlank(h + IDBI_PIXEL_STEP, 8) ? size : idbGetInt(h + IDBI_PIXEL_STEP, 8);
      const int64_t ls = idbBlank(h + IDBI_LINE_STEP, 8) ? info->width * ps : idbGetInt(h + IDBI_LINE_STEP, 8);
      if (offset < 0 || ps < 1 || ls < 0) IMPErrChar(177, IMP_ERROR, "filename", file);
      RawSetChanInfo(holder, i + 1, offset, ps, ls, chanType, h[IDBI_ORDER] == 'N');
      info = idbRecord(fp, 12, "idb_fp");
      info->chanNumbers[static_cast<size_t>(c - 1)] = i + 1;
      // A raw file was opened at this image's size, so its window is the whole image and adds
      // nothing to the offset in IDBGetChanInfo.
      info->chanWindows[static_cast<size_t>(c - 1)] = {0, 0, info->width, info->height};
    }
    // A zero lock byte is kept as a space, so the cache has one form for it.
    info->lockCache[static_cast<size_t>(c - 1)] = h[IDBI_LOCK] ? static_cast<uint8_t>(h[IDBI_LOCK]) : ' ';
  }
  // The handles are set after every sharer has passed its checks. If one fails earlier, no channel
  // is left pointing at the holder that `unbound` closes.
  for (int c : sharers) {
    info->chanHandles[static_cast<size_t>(c - 1)] = holder;
    info->chanHolderKind[static_cast<size_t>(c - 1)] = dataSet ? IDB_HOLDER_DATASET : IDB_HOLDER_RAW;
  }
  unbound.holder = nullptr;
  return result;
}

}  // namespace

// A null or empty name keeps the samples in this file, at the offset and steps given. The work
// runs in a trap, so what SetChanFile raises is handled here.
void IDBSetChanFile(FILE* fp, int channel, const char* name, int dataType, int64_t offset, int64_t pixelStep,
                    int64_t lineStep, int byteSwapped) {
  IMPTrap([&] { SetChanFile(fp, channel, name, dataType, offset, pixelStep, lineStep, byteSwapped); });
}

// Links a channel to a window of one channel of another data set. Unlike the raw form, the name is
// stored as given and not made relative. A null window stands for the whole size of this image.
// The window and source channel are compared with the source file when FileOpen binds the channel.
void IDBSetGDBChanFile(FILE* fp, int channel, const char* given, int dataType, const int* window, int sourceChannel) {
  IDBFileInfo* info = IDBGetInfo(fp);
  if (!info || info->access < 0) IMPErrChar(12, IMP_ERROR, "idb_fp", fp2name(fp));
  if (info->layout != IDB_LAYOUT_FILE) IMPErrInt(33, IMP_ERROR, "Interleave", info->layout, -1);
  CheckChannel(info, channel);
  std::string name = given ? given : "";
  if (name.size() > IDB_LINK_MAX) IMPErrChar(76, IMP_ERROR, "filename", name.c_str());
  const char* text = idbTypeText(dataType);
  if (!text) IMPErrInt(22, IMP_ERROR, "datatype", dataType, -1);
  const int whole[4] = {0, 0, info->width, info->height};
  if (!window) window = whole;
  if (!name.empty()) ReleaseHolder(info, channel);
  char header[IDB_HEADER_SIZE];
  idbReadImageHeader(info, channel, header);
  PutLinkName(header, name);
  idbPutText(header + IDBI_TYPE, 8, text);
  // Blanks offset, pixel step and line step in one stroke, which relies on the three fields lying
  // side by side in the header. They describe raw samples, and FileOpen does not read them for a
  // data-set link.
  std::memset(header + IDBI_OFFSET, ' ', 16 + 8 + 8);
  header[IDBI_ORDER] = ' ';
  for (int j = 0; j < 4; ++j) idbPutInt(header + IDBI_WINDOW + 8 * j, 8, window[j]);
  idbPutInt(header + IDBI_SOURCE, 8, sourceChannel);
  idbWriteImageHeader(info, channel, header);
}

// Makes sure a channel has a holder fit for the mode. An open holder is not enough on first use:
// without its overview flag the channel still goes through FileOpen, which sets the overviews up.
int IDBFileOpen(FILE* fp, int channel, int mode) {
  int result = 0;
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  CheckChannel(info, channel);
  FILE* current = info->chanHandles[static_cast<size_t>(channel - 1)];
  // The common case costs nothing: the holder is open and will do.
  if (current && (current == fp || mode == 0 || fpTestFlag(current, FPF_WRITE)) && !info->overviewFlags.empty() &&
      info->overviewFlags[static_cast<size_t>(channel - 1)])
    return 0;
  // A trapped error also answers 0, so the result does not tell failure from success. Callers that
  // need the holder look at chanHandles afterwards.
  if (!IMPTrap([&] { result = FileOpen(fp, channel, mode); })) return 0;
  return result;
}

void IDBFileClose(FILE* fp, int channel) {
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  CheckChannel(info, channel);
  FILE* holder = info->chanHandles[static_cast<size_t>(channel - 1)];
  if (!holder || holder == fp) return;
  // The kind is taken and the handles are cleared before the close, so that no channel keeps a
  // handle to a closed file even if closing raises an error.
  const int kind = info->chanHolderKind[static_cast<size_t>(channel - 1)];
  for (size_t k = 0; k < info->chanHandles.size(); ++k)
    if (info->chanHandles[k] == holder) {
      info->chanHandles[k] = nullptr;
      info->chanNumbers[k] = -1;
    }
  CloseHolder(holder, kind);
}

// Tells where a channel's samples lie by asking the raw layer about its holder, and answers 0 when
// that is not possible or an error was trapped. Output pointers for the numbers may be null in the
// linked case.
int IDBGetChanInfo(FILE* fp, int channel, char* name, int nameSize, int64_t* offset, int64_t* pixelStep,
                   int64_t* lineStep, int* byteSwapped) {
  int found = 0;
  if (!IMPTrap([&] {
        IDBFileInfo* info = IDBGetInfo(fp);
        if (!info || info->access < 0) IMPErrChar(11, IMP_ERROR, "idb_fp", fp2name(fp));
        CheckChannel(info, channel);
        if (info->layout != IDB_LAYOUT_FILE) {
          found = RawGetChanInfo(fp, channel, name, nameSize, offset, pixelStep, lineStep, byteSwapped);
          return;
        }
        const size_t k = static_cast<size_t>(channel - 1);
        // Remembered so that a holder opened just for this question can be closed again when file
        // handles run low, while one that was open before the call is kept.
        const bool hadHolder = info->chanHandles[k] != nullptr;
        IDBFileOpen(fp, channel, 0);
        info = idbRecord(fp, 11, "idb_fp");
        FILE* holder = info->chanHandles[k];
        if (!holder) return;
        // In this file the channel has its own number; in another holder it has the one FileOpen
        // recorded.
        const int number = holder == fp ? channel : info->chanNumbers[k];
        const std::array<int32_t, 4> window = info->chanWindows[k];
        if (RawPromote(holder)) {
          int64_t start = 0, ps = 0, ls = 0;
          int swapped = 0;
          found = RawGetChanInfo(holder, number, name, nameSize, &start, &ps, &ls, &swapped);
          if (found) {
            // The holder's offset is moved to the window's first sample. With start 512, a line
            // step of 1000, a pixel step of 2 and a window at x = 10, y = 2, the result is 512 +
            // 2000 + 20 = 2532.
            if (offset) *offset = start + window[1] * ls + window[0] * ps;
            if (pixelStep) *pixelStep = ps;
            if (lineStep) *lineStep = ls;
            if (byteSwapped) *byteSwapped = swapped;
          }
        }
        if (!hadHolder && holder != fp && DKFilesLow()) IDBFileClose(fp, channel);
      }))
    return 0;
  return found;
}

// Passes the question on to the linked file, under the channel number used there. Samples kept in
// this file, a channel without a holder and a trapped error all answer 0.
int IDBGetTileInfo(FILE* fp, int channel, int* tileWidth, int* tileHeight) {
  int found = 0;
  IMPTrapHere([&] {
    IDBFileInfo* info = idbRecord(fp, 11, "idb_fp");
    CheckChannel(info, channel);
    IDBFileOpen(fp, channel, 0);
    info = idbRecord(fp, 11, "idb_fp");
    FILE* holder = info->chanHandles[static_cast<size_t>(channel - 1)];
    if (holder && holder != fp)
      found = GDBGetTileInfo(holder, info->chanNumbers[static_cast<size_t>(channel - 1)], tileWidth, tileHeight);
  });
  return found;
}

// Reads a link back from the header alone, without opening the target, so it also answers for a
// link whose file is gone.
int IDBGetGDBChanInfo(FILE* fp, int channel, char* name, int nameSize, int* dataType, int* window, int* sourceChannel) {
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  if (info->layout != IDB_LAYOUT_FILE) return 0;
  CheckChannel(info, channel);
  char header[IDB_HEADER_SIZE];
  idbReadImageHeader(info, channel, header);
  std::string link = idbLinkName(header);
  if (link.empty() || link.find("<uninitialized>") != std::string::npos) return 0;
  std::string full = link;
  // A relative link is joined to this file's folder: "sub/b.img" in "/d/a.zyq" becomes
  // "/d/sub/b.img". Absolute names and "/SIS=" links stay as stored.
  if (link.compare(0, 5, "/SIS=") != 0 && (BaseName(link) == link || link[0] != '/')) {
    std::string linkDirectory = link.substr(0, link.size() - BaseName(link).size());
    full = DirectoryOf(fp2name(fp)) + linkDirectory + BaseName(link);
  }
  if (name && nameSize > 0) {
    // strncpy does not end a name that fills the buffer, so the last byte is set by hand; a longer
    // name is cut.
    std::strncpy(name, full.c_str(), static_cast<size_t>(nameSize - 1));
    name[nameSize - 1] = '\0';
  }
  int type = 0;
  // Just the leading characters are compared, so padding after the type name does not matter. A
  // type not listed gives 0.
  if (std::strncmp(header + IDBI_TYPE, "8U", 2) == 0)
    type = 1;
  else if (std::strncmp(header + IDBI_TYPE, "16U", 3) == 0)
    type = 3;
  else if (std::strncmp(header + IDBI_TYPE, "16S", 3) == 0)
    type = 2;
  else if (std::strncmp(header + IDBI_TYPE, "32R", 3) == 0)
    type = 4;
  if (dataType) *dataType = type;
  int w[4];
  for (int j = 0; j < 4; ++j) w[j] = static_cast<int>(idbGetInt(header + IDBI_WINDOW + 8 * j, 8));
  if (window) std::memcpy(window, w, sizeof w);
  const int source = static_cast<int>(idbGetInt(header + IDBI_SOURCE, 8));
  if (sourceChannel) *sourceChannel = source;
  // The outputs are filled before this test, so they hold the header's values even when an empty
  // window or a source channel of 0 makes the answer 0.
  return w[2] != 0 && w[3] != 0 && source != 0 ? 1 : 0;
}
