// The grid stack driver: the INFO table "stk.adf" names the member grids, each opened through the data access layer
// and serving one channel of the stack; several channels asked at once come back interleaved by pixel.
#include <strings.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/abg/abg.h"
#include "base/gdbfrmts/abg/abgcommon.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/info/info.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/paths.h"
#include "base/low/promote.h"
#include "base/low/textutil.h"
#include "base/low/vocabulary.h"

namespace {

// The table's file name, appended to a folder by TablePath and matched without regard to case by
// IsTableName.
constexpr const char* kTable = "stk.adf";

// One open stack. Channel n of the stack is members[n - 1], and the slots find the record again
// from the caller's handle through Known.
struct STKFileInfo {
  STKFileInfo* next = nullptr;
  FILE* handle = nullptr;
  FILE* table = nullptr;
  // Owned handles, closed by Release. After a successful open the list is not empty and holds no
  // null, so members[0] can be used unchecked.
  std::vector<FILE*> members;
};

STKFileInfo* gStacks = nullptr;

// Finds the record of a handle by bringing it to the front of gStacks, or raises error 177 with
// `name` as the argument at fault. Callers must run inside a trap, as the slots here do.
STKFileInfo* Known(FILE* fp, const char* name) {
  if (!IMPHandleValid(fp) || !Promote(fp, &gStacks)) IMPErrChar(177, IMP_ERROR, name, "");
  return gStacks;
}

// Turns a channel numbered from 1 into its member; 0 or a number above the member count raises
// error 21 rather than indexing outside the vector.
FILE* Member(const STKFileInfo& s, int channel) {
  if (channel < 1 || channel > static_cast<int>(s.members.size())) IMPErrInt(21, IMP_ERROR, "channel", channel, -1);
  return s.members[static_cast<size_t>(channel - 1)];
}

bool IsTableName(const char* path) { return strcasecmp(IMPExtractFilenameRef(path, 0), kTable) == 0; }

// "/data/st" gives "/data/st/stk.adf", while a path that already ends in the table name comes back
// as it is.
std::string TablePath(const char* path) {
  return IsTableName(path) ? std::string(path) : std::string(path) + "/" + kTable;
}

// Also the unwind callback of OpenStack, so it must cope with a record that is only partly filled:
// the table may be null and the members few or none.
void Release(STKFileInfo* s) {
  for (FILE* member : s->members)
    if (member) GDBClose(member);
  s->members.clear();
  if (s->table) GDBClose(s->table);
  s->table = nullptr;
}

// Runs inside STKOpen's trap. The record is created first and each handle is stored in it as soon
// as it is open, so that after a later error Release can close what was opened.
FILE* OpenStack(const char* path, const char* mode) {
  if (!mode || std::strcmp(mode, "r") != 0) IMPErrChar(43, IMP_ERROR, "access", mode ? mode : "");
  const std::string table = TablePath(path);
  HeapText directory(ABGDataSetName(table.c_str()));
  FpRecordUnwind<STKFileInfo> pending(&gStacks, directory.get(), STK_FORMAT, true, Release);
  STKFileInfo* s = pending.record();
  FILE* fp = s->handle;
  fpSETflag(fp, FPF_SHARE | FPF_GDB);
  s->table = GDBOpen(("INF:" + table).c_str(), mode);
  GDBLayer_t* layer = s->table ? GDBGetLayer(s->table, 1) : nullptr;
  if (!layer) IMPErrChar(19, IMP_ERROR, "filename", table.c_str());
  // Members are named relative to the folder that holds the stack.
  std::string parent = directory.get();
  // With "/data/st" as the directory the parent is "/data/" and a member "dem" opens as
  // "/data/dem"; with plain "st" the parent is empty and the name is used alone.
  const size_t slash = parent.find_last_of("/\\");
  parent = slash == std::string::npos ? "" : parent.substr(0, slash + 1);
  // The order of the table's records fixes the channel numbers: the first grid read becomes
  // channel 1.
  for (int id = GDBGetNext(layer, -1); id >= 0; id = GDBGetNext(layer, id)) {
    const char* value = GDBGetValueString(layer, id, 1);
    HeapText name(_HString(value ? value : ""));
    const std::string memberPath = parent + LSCEatWS(name.get());
    FILE* member = GDBOpen(memberPath.c_str(), mode);
    // A stack with a grid missing would serve a channel of nothing.
    if (!member) IMPErrChar(19, IMP_ERROR, "filename", memberPath.c_str());
    s->members.push_back(member);
  }
  // members[0] is read just below, so an empty table has to end here.
  if (s->members.empty()) IMPErrChar(19, IMP_ERROR, "filename", table.c_str());
  // The first member gives the stack its raster size and sample type, while the channel count is
  // the number of members, not the count that GDBSizeInfo reports.
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(s->members[0], &pixels, &lines, &channels);
  if (RawDefine(fp, pixels, lines, static_cast<int>(s->members.size()), GDBChanType(s->members[0], 1),
                RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  return pending.Keep();
}

template <class T>
using ChanIO = void (*)(FILE*, int, int, int, int, int, T*, int, int, int, const int*);

// Each listed channel is its member's channel 1; with several, every member
// fills a plane of its own, and the planes are interleaved by pixel.
template <class T>
int StackChanIO(ChanIO<T> io, FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, T* buffer,
                int bufferXSize, int bufferYSize, int channelCount, const int* channels) {
  return IMPTrapHere([&] {
    STKFileInfo* s = Known(fp, "fileptr");
    const int one = 1;
    // A single channel needs no interleaving, so the member works straight on the caller's buffer.
    if (channelCount == 1) {
      io(Member(*s, channels[0]), mode, xOffset, yOffset, xSize, ySize, buffer, bufferXSize, bufferYSize, 1, &one);
      return;
    }
    // For a 3 by 1 buffer and 2 channels, plane is 3 and step is 2, so the second channel occupies
    // buffer[1], buffer[3] and buffer[5].
    const size_t plane = static_cast<size_t>(bufferXSize) * static_cast<size_t>(bufferYSize);
    const size_t step = static_cast<size_t>(channelCount);
    std::vector<T> samples(plane);
    for (size_t k = 0; k < step; ++k) {
      FILE* member = Member(*s, channels[k]);
      // A write gathers the channel's samples before the call; a read spreads them afterwards. The
      // one plane is reused for each channel in turn.
      if (mode == 1)
        for (size_t i = 0; i < plane; ++i) samples[i] = buffer[i * step + k];
      io(member, mode, xOffset, yOffset, xSize, ySize, samples.data(), bufferXSize, bufferYSize, 1, &one);
      if (mode != 1)
        for (size_t i = 0; i < plane; ++i) buffer[i * step + k] = samples[i];
    }
  })
             ? 0
             : -1;
}

// Answers the value `body` computes, or `failed` after a trapped error.
template <class R, class F>
R Trapped(R failed, F body) {
  // An error in `body` skips the assignment, so `failed` is what remains.
  R result = failed;
  IMPTrapHere([&] { result = body(); });
  return result;
}

}  // namespace

// Accepts the table itself or a folder that contains it; either way an item file for the table
// must be found as well.
int STKTestOpen(const GDBTestInfo* probe) {
  if (!probe || !probe->path) return 0;
  if (probe->kind == GDB_PROBE_FILE) {
    if (!IsTableName(probe->path)) return 0;
  } else if (probe->kind == GDB_PROBE_DIRECTORY) {
    struct stat st {};
    if (stat(TablePath(probe->path).c_str(), &st) != 0) return 0;
  } else {
    return 0;
  }
  HeapText item(INFFindItemFile(TablePath(probe->path).c_str()));
  return item ? 1 : 0;
}

FILE* STKOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenStack(path, mode); })) return nullptr;
  return fp;
}

int STKClose(FILE* fp) { return CloseOwnRecord(&gStacks, fp, Release); }

int STKSizeInfo(FILE* fp, int* pixels, int* lines, int* channels) {
  return Trapped(-1, [&] {
    STKFileInfo* s = Known(fp, "fp");
    // GDBSizeInfo fills in the member's own channel count, so the stack's count must be stored
    // after this call.
    const int result = GDBSizeInfo(s->members[0], pixels, lines, channels);
    if (channels) *channels = static_cast<int>(s->members.size());
    return result;
  });
}

int STKChanType(FILE* fp, int channel) {
  return Trapped(0, [&] { return GDBChanType(Member(*Known(fp, "fp"), channel), 1); });
}

int STKByteChanIO(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer, int bufferXSize,
                  int bufferYSize, int channelCount, const int* channels) {
  return StackChanIO<uint8_t>(GDBByteChanIO, fp, mode, xOffset, yOffset, xSize, ySize, buffer, bufferXSize, bufferYSize,
                              channelCount, channels);
}

int STKIntChanIO(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, int32_t* buffer, int bufferXSize,
                 int bufferYSize, int channelCount, const int* channels) {
  return StackChanIO<int32_t>(GDBIntChanIO, fp, mode, xOffset, yOffset, xSize, ySize, buffer, bufferXSize, bufferYSize,
                              channelCount, channels);
}

int STKRealChanIO(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, float* buffer, int bufferXSize,
                  int bufferYSize, int channelCount, const int* channels) {
  return StackChanIO<float>(GDBRealChanIO, fp, mode, xOffset, yOffset, xSize, ySize, buffer, bufferXSize, bufferYSize,
                            channelCount, channels);
}

int STKHint(FILE*) { return 2; }

char* STKDataSetName(const char* path) { return ABGDataSetName(path); }

int STKChanDescIO(FILE* fp, int mode, int channel, char* text) {
  return Trapped(0, [&] { return GDBChanDescIO(Member(*Known(fp, "fp"), channel), mode, 1, text); });
}

StringList STKMetaDataIO(FILE* fp, int mode, int layerType, int channel, StringList list) {
  return Trapped<StringList>(nullptr, [&]() -> StringList {
    STKFileInfo* s = Known(fp, "fp");
    if (layerType != 2) return nullptr;
    FILE* member = Member(*s, channel);
    // The destructor clears the flag when GDBMetaDataIO raises an error too; otherwise later calls
    // on grids would still be treated as coming through a stack. The channel is resolved first, so
    // a bad one never sets the flag.
    struct Flag {
      Flag() { ABGSetThroughStack(true); }
      ~Flag() { ABGSetThroughStack(false); }
    } flag;
    return GDBMetaDataIO(member, mode, 2, 1, list);
  });
}

// The first member's projection stands for the whole stack.
int STKProjectionIO(FILE* fp, int mode, ProjInfo_t* projection) {
  return Trapped(0, [&] { return GDBProjectionIO(Known(fp, "fp")->members[0], mode, projection); });
}

void STKRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(STK_FORMAT);
    if (!info) return;
    info->Description = "Arc/Info Stack";
    std::strcpy(info->ShortName, "STK");
    std::strcpy(info->Extension, "adf");
    info->SizeInfo = STKSizeInfo;
    info->ChanType = STKChanType;
    info->ProjectionIO = STKProjectionIO;
    info->ByteChanIO = STKByteChanIO;
    info->IntChanIO = STKIntChanIO;
    info->RealChanIO = STKRealChanIO;
    info->Hint = STKHint;
    info->Close = STKClose;
    info->Open = STKOpen;
    info->DataSetName = STKDataSetName;
    info->ChanDescIO = STKChanDescIO;
    info->MetaDataIO = STKMetaDataIO;
    info->Test = STKTestOpen;
  });
}
