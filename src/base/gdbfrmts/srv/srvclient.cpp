// The data-server client: requests and replies over the link with announced counts checked, the local server started
// on first need, image windows, tables, bitmaps and georeferencing, and layers with shapes fetched from the server.
#include "base/gdbfrmts/srv/srvclient.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/netlink.h"
#include "base/low/nls.h"
#include "base/low/process.h"
#include "base/low/promote.h"
#include "base/low/rendezvous.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/low/xdr.h"
#include "base/proj/geosys.h"

namespace {

// Makes data sets held by a server usable through the same driver slots as local files. An
// exchange sends a request code, the server's id of the data set and the arguments, then waits for
// the reply status and reads the results. Sizes, channel descriptions, georeferencing and segment
// lists are fetched at open and later answered from a record per handle, while pixels, tables,
// layers and shapes are requested when needed. Local data sets share one link, so an exchange has
// to be read completely, in the order sent, before the next begins. Failures are raised as errors
// and trapped at the slot.
enum {
  REQ_OPEN = 1,
  REQ_CLOSE = 2,
  REQ_BYTE = 3,
  REQ_INT = 4,
  REQ_REAL = 5,
  REQ_GEOREF = 8,
  REQ_LUT = 9,
  REQ_PCT = 10,
  REQ_BITMAP = 11,
  REQ_INFO = 12,
  REQ_LAYER = 13,
  REQ_IDS = 14,
  REQ_SHAPE = 15
};

// Receiving capacities of the server's texts.
const int kLongText = 512;   // layer, field and shape texts (511 characters)
const int kChanText = 512;   // channel and segment texts
// Counts the terminator, so the record keeps at most 16 characters.
const int kGeosysText = 17;  // the georeferencing system string

// Items taken from the link per step: what we hold for a list grows with
// what the server actually sent, whatever count it announced.
const int64_t kChunk = 65536;

// With steps of 0.2 seconds this gives 16 attempts to open the rendezvous file, with 15 pauses
// between them.
const int kStartWaitMicros = 3000000;
const int kStartStepMicros = 200000;

// Shared by the data sets opened without the "SRV " prefix. Discard leaves it open because others
// may still be using it.
FILE* gLocalLink = nullptr;
// Once set it stays set: SRVTest then declines, and OpenOnServer no longer tries to start a local
// server.
bool gUnreachable = false;

// The shape ids of a layer as the server listed them, and where the walk
// through them stands.
struct ShapeIds {
  std::vector<int32_t> ids;
  // Index of the id handed out last; it equals the size of the list once the walk has run off the
  // end.
  size_t position = 0;
  // Tells a layer without shapes from one whose ids have not been requested yet.
  bool fetched = false;
};

// What is known of one open data set. It owns its layers, its handle and, when ownLink is set, its
// link; Discard releases them together.
struct SrvClient {
  SrvClient* next = nullptr;
  FILE* handle = nullptr;
  FILE* link = nullptr;
  bool ownLink = false;  // a link of this data set alone ("SRV" paths)
  // Given by the server in reply to REQ_OPEN and sent with the later requests, which is how data
  // sets on a shared link are told apart.
  int32_t remoteId = 0;
  int32_t width = 0, height = 0, channels = 0, layout = 0;
  // Both are indexed by channel number minus one.
  std::vector<std::string> chanFiles, chanDescs;
  char geosys[kGeosysText] = "";
  // Upper left x, pixel width, upper left y, pixel height: the order used on the link and in
  // SRVGeorefIO.
  double georef[4] = {};
  // Types, numbers and names run in parallel: the same index means the same segment.
  std::vector<int32_t> segTypes, segNumbers;
  std::vector<std::string> segNames;
  // Pointers in here are also held by callers of SRVGetLayer, so a layer must stay at its address
  // until the data set is closed.
  GDBLayer_t** layers = nullptr;
  int layerCount = 0;
};

// Head of the list of open data sets; Find moves the one asked for to this place.
SrvClient* gClients = nullptr;

void FreeLayer(GDBLayer_t* layer) {
  if (!layer) return;
  // The driver data is an untyped pointer, so it has to be deleted through its real type for the
  // id vector to be released. It is cleared before GDBLayerFree sees the layer.
  delete static_cast<ShapeIds*>(layer->pDriverData);
  layer->pDriverData = nullptr;
  GDBLayerFree(layer);
}

// Lets a half-read layer be freed with its driver data when an error cuts the reply short.
struct LayerFree {
  void operator()(GDBLayer_t* layer) const { FreeLayer(layer); }
};
using LayerOwner = std::unique_ptr<GDBLayer_t, LayerFree>;

// Takes the record off the list and frees it with its layers; the raw
// engine's record and the handle go too, and a link of its own.
void Discard(SrvClient* c) {
  // Walks the links rather than the records, so removing the head needs no special case.
  for (SrvClient** p = &gClients; *p; p = &(*p)->next) {
    if (*p == c) {
      *p = c->next;
      break;
    }
  }
  // Layers refer to the handle, and the raw engine's record is found through it, so the handle
  // itself is released after both.
  for (int i = 0; i < c->layerCount; i++) FreeLayer(c->layers[i]);
  std::free(c->layers);
  RawClose(c->handle);
  fpDealloc(c->handle);
  if (c->ownLink) NETClose(c->link);
  delete c;
}

// Takes a record back out after a trapped error, keeping that error as the
// one recorded: the clean-up's own traps would clear it.
void DiscardKeepingError(SrvClient* c) {
  int number = imp_errno, kind = imp_errtype;
  // The text is copied, not just its pointer, since the string behind imp_errstring may be
  // replaced during Discard.
  std::string text = imp_errstring ? imp_errstring : "";
  Discard(c);
  imp_errno = number;
  imp_errtype = kind;
  std::free(imp_errstring);
  imp_errstring = IMPCopyText(text.c_str());
}

// Returns the record of a handle or raises a fatal error. The message is a lookup key followed by
// its default text, and differs per caller so that the error names the slot.
SrvClient* Find(FILE* fp, const char* message) {
  if (!fp || !Promote(fp, &gClients)) IMPError(11, IMP_FATAL, "%s", NLSLookup(message));
  return gClients;
}

SrvClient* FindOfLayer(GDBLayer_t* layer, const char* message) {
  SrvClient* c = Find(layer ? layer->fp : nullptr, message);
  // The layer must be one handed out by SRVGetLayer: it is matched by address, so a copy of a
  // layer is refused.
  for (int i = 0; i < c->layerCount; i++)
    if (c->layers[i] == layer) return c;
  IMPError(11, IMP_FATAL, "%s", NLSLookup(message));
  return c;
}

// Raises again what RPCAccept recorded, so that the slot's trap takes it.
void Reply(FILE* link, int* value = nullptr) {
  // Results may be read after this returns; on an error status control leaves here, and the reads
  // that the caller has lined up do not take place.
  if (RPCAccept(link, value) != RPC_STATUS_ERROR) return;
  std::string text = imp_errstring ? imp_errstring : "";
  IMPViolation(imp_errno, imp_errtype, text.c_str());
}

// Needs remoteId, so REQ_OPEN cannot go through here and is sent by hand in OpenOnServer.
void Request(const SrvClient* c, int code) {
  RPCSend(c->link, code, 1);
  XDRSend(c->link, XDR_INT, 1, &c->remoteId);
}

void SendInts(FILE* link, std::initializer_list<int32_t> values) {
  std::vector<int32_t> v(values);
  XDRSend(link, XDR_INT, static_cast<int>(v.size()), v.data());
}

int32_t ReadInt(FILE* link) {
  int32_t value = 0;
  // XDRAccept tells how many items arrived. Anything but one means the exchange is broken, and the
  // zero in value must not pass for an answer.
  if (XDRAccept(link, XDR_INT, 1, &value) != 1) RPCCommunicationFailed(link);
  return value;
}

// Zero is a valid count, a negative one is not. There is no upper bound, which is why lists are
// read piecemeal by ReadList.
int32_t ReadCount(FILE* link) {
  int32_t n = ReadInt(link);
  if (n < 0) RPCCommunicationFailed(link);
  return n;
}

double ReadDouble(FILE* link) {
  double value = 0;
  if (XDRAccept(link, XDR_DOUBLE, 1, &value) != 1) RPCCommunicationFailed(link);
  return value;
}

// A text of the server; one longer than the capacity is skipped and reads
// as empty.
std::string ReadText(FILE* link, int capacity) {
  // Filled with zeros so that a text which was skipped reads as empty.
  std::vector<char> text(capacity + 1, '\0');
  XDRAccept(link, XDR_STRING, capacity, text.data());
  // The result of XDRAccept is not used, because a skipped text leaves the link in step and the
  // exchange can go on; a dead link cannot.
  if (NETFlags(link) & NET_DEAD) RPCCommunicationFailed(link);
  return text.data();
}

// Moves `count` items of a type in runs a single transfer can take.
template <class T>
void SendItems(FILE* link, int type, int64_t count, const T* items) {
  for (int64_t done = 0; done < count;) {
    // At most 2^28 items go in one run, which for 4-byte items is 2^30 bytes and fits an int. A
    // count of 600,000,000 goes out as two runs of 268,435,456 and one of 63,129,088.
    int n = static_cast<int>(std::min<int64_t>(count - done, 1 << 28));
    XDRSend(link, type, n, items + done);
    done += n;
  }
}

template <class T>
void ReadItems(FILE* link, int type, int64_t count, T* items) {
  for (int64_t done = 0; done < count;) {
    int n = static_cast<int>(std::min<int64_t>(count - done, 1 << 28));
    // A short run is an error, so on return the whole array has been filled.
    if (XDRAccept(link, type, n, items + done) != n) RPCCommunicationFailed(link);
    done += n;
  }
}

template <class T>
std::vector<T> ReadList(FILE* link, int type, int64_t count) {
  std::vector<T> list;
  while (static_cast<int64_t>(list.size()) < count) {
    size_t at = list.size();
    // For 150,000 items the list grows to 65,536, then 131,072, then 150,000, and each piece must
    // have arrived before the next is allocated.
    list.resize(at + std::min<int64_t>(kChunk, count - at));
    ReadItems(link, type, list.size() - at, list.data() + at);
  }
  return list;
}

std::vector<std::string> ReadTexts(FILE* link, int64_t count, int capacity) {
  std::vector<std::string> texts;
  // No space is reserved from the count; if the link dies, ReadText raises and ends the loop.
  for (int64_t i = 0; i < count; i++) texts.push_back(ReadText(link, capacity));
  return texts;
}

// The reads follow the layout of the REQ_INFO reply and cannot be reordered. The reply carries
// whole columns, first the types of all channels, then their first bytes, and so on, not one
// channel after another.
void ReadInformation(SrvClient* c) {
  FILE* link = c->link;
  c->width = ReadInt(link);
  c->height = ReadInt(link);
  c->channels = ReadCount(link);
  c->layout = ReadInt(link);
  const int64_t n = c->channels;
  std::vector<int32_t> types = ReadList<int32_t>(link, XDR_INT, n);
  std::vector<int32_t> firstBytes = ReadList<int32_t>(link, XDR_INT, n);
  std::vector<int32_t> pixelOffsets = ReadList<int32_t>(link, XDR_INT, n);
  std::vector<int32_t> lineOffsets = ReadList<int32_t>(link, XDR_INT, n);
  std::vector<int32_t> byteOrders = ReadList<int32_t>(link, XDR_INT, n);
  c->chanFiles = ReadTexts(link, n, kChanText);
  c->chanDescs = ReadTexts(link, n, kChanText);
  std::string geosys = ReadText(link, kGeosysText);
  std::snprintf(c->geosys, sizeof c->geosys, "%s", geosys.c_str());
  for (double& v : c->georef) v = ReadDouble(link);
  int32_t segments = ReadCount(link);
  c->segTypes = ReadList<int32_t>(link, XDR_INT, segments);
  c->segNumbers = ReadList<int32_t>(link, XDR_INT, segments);
  c->segNames = ReadTexts(link, segments, kChanText);

  // Comes after the last read, so a failure here leaves no unread data on the link. RawDefine
  // reports by its result, and the error it recorded is raised again for the trap.
  if (RawDefine(c->handle, c->width, c->height, c->channels, 1, c->layout, 0) != 0) {
    std::string text = imp_errstring ? imp_errstring : "";
    IMPViolation(imp_errno, imp_errtype, text.c_str());
  }
  // Channels count from 1 and the lists from 0. ReadList returns exactly n items or raises, so the
  // indexes are within range.
  for (int i = 0; i < c->channels; i++)
    RawSetChanInfo(c->handle, i + 1, static_cast<int64_t>(firstBytes[i]), pixelOffsets[i], lineOffsets[i], types[i],
                   byteOrders[i]);
}

// Starts the local data server and connects the shared link to it; on
// failure the server counts as unreachable from then on.
void StartLocalServer() {
  int pid = 0;
  IMPRunTask("GDBSERVER", nullptr, 0, nullptr, &pid);
  char name[32];
  // The process id ties the rendezvous file to the server just started: process 4321 is looked for
  // under "gdb.4321".
  std::snprintf(name, sizeof name, "gdb.%d", pid);
  char path[4096];
  FILE* file = nullptr;
  if (IMPRendezvousPath(name, path, sizeof path)) {
    for (int waited = 0;; waited += kStartStepMicros) {
      file = IMPOpenRendezvous(path, 0);
      // The time is checked after the attempt, so one more attempt is made when the full wait has
      // passed.
      if (file || waited >= kStartWaitMicros) break;
      USleep(kStartStepMicros);
      Debug("Wait for GDBServer\n");
    }
  }
  if (!file) {
    Debug("Server unreachable");
    gUnreachable = true;
    return;
  }
  // Another process writes the file, so being able to open it does not mean that its contents are
  // complete.
  USleep(300000);
  int port = 0, second = 0;
  char word[256] = "";
  int read = std::fscanf(file, "%d %d %255s", &port, &second, word);
  std::fclose(file);
  // The two numbers are required and the word after them is optional. The width of 255 leaves room
  // for the terminator.
  if (read < 2) {
    Debug("fscanf failed\n");
    gUnreachable = true;
    return;
  }
  gLocalLink = NETOpen("localhost", port, second);
}

// Once a record is on the list, pending points to it until the open has succeeded. This lets
// SRVOpen remove a half-opened data set after an error.
FILE* OpenOnServer(const char* path, const char* mode, SrvClient** pending) {
  FILE* link = nullptr;
  std::string remote;
  bool own = false;
  // The form is "SRV host port second path", so "SRV alpha 7000 7001 scene" opens scene through a
  // link of its own. Other paths go to the local server unchanged.
  if (strncasecmp(path, "SRV ", 4) == 0) {
    HeapList words(Tokenize(path));
    const char* w[5] = {};
    // Missing words stay null and get defaults below. The pointers belong to the word list, which
    // ends with this block, so the path is copied into remote.
    for (int i = 0; i < 5 && words && words.get()[i]; i++) w[i] = words.get()[i];
    const char* host = w[1] ? w[1] : "";
    int port = w[2] ? std::atoi(w[2]) : 0;
    int second = w[3] ? std::atoi(w[3]) : 0;
    link = NETOpen(host, port, second);
    if (!link) {
      HeapText text(HSPrintf(NLSLookup("@UnableToReachServer_EXP_NUM_NUM_:Unable to reach requested server:%s %d %d."),
                             host, port, second));
      IMPError(361, IMP_ERROR, "%s", text.get());
      return nullptr;
    }
    own = true;
    remote = w[4] ? w[4] : "";
  } else {
    if (!gLocalLink && !gUnreachable) StartLocalServer();
    if (!gLocalLink) {
      IMPError(361, IMP_ERROR, "%s", NLSLookup("@UnableToStartGDBServer:Unable to start GDBServer."));
      return nullptr;
    }
    link = gLocalLink;
    remote = path;
  }

  RPCSend(link, REQ_OPEN, 1);
  XDRSend(link, XDR_STRING, 0, remote.c_str());
  XDRSend(link, XDR_STRING, 0, mode);
  auto* c = new SrvClient;
  c->handle = static_cast<FILE*>(fpAlloc(path, GDB_FORMAT_SERVER, nullptr));
  // Of the modes just "r+", in either case, marks the handle as writable.
  if (strcasecmp(mode, "r+") == 0) fpSETflag(c->handle, FPF_WRITE);
  c->link = link;
  c->ownLink = own;
  // The record is linked before the first reply is awaited, because Discard is what releases it if
  // that reply is an error.
  c->next = gClients;
  gClients = c;
  *pending = c;
  Reply(link);
  // Has to be stored before the next Request, which sends it.
  c->remoteId = ReadInt(link);
  Request(c, REQ_INFO);
  Reply(link);
  ReadInformation(c);
  *pending = nullptr;
  SRVRegister();
  return c->handle;
}

// Open and Close hold their trap even inside an outer one, so that what a
// failed exchange leaves behind is always taken back.
FILE* SRVOpen(const char* path, const char* mode) {
  SrvClient* pending = nullptr;
  FILE* fp = nullptr;
  if (IMPTrapHere([&] { fp = OpenOnServer(path ? path : "", mode ? mode : "r", &pending); })) return fp;
  // Still null when the failure came before a record was made, for example when no link could be
  // opened.
  if (pending) DiscardKeepingError(pending);
  return nullptr;
}

// Does not look at the probe: whether a path can be opened is left to the server.
int SRVTest(const GDBTestInfo*) { return gUnreachable ? 0 : 1; }

// The data set is closed here whatever the server answers.
int SRVClose(FILE* fp) {
  SrvClient* c = nullptr;
  // If Find raises, c stays null and nothing is discarded. If the server refuses, the record is
  // still removed and its error kept for the caller.
  int ok = IMPTrapHere([&] {
    c = Find(fp, "@IllegalFilePointerPassedToSRVClosed:Illegal file pointer passed to SRVClose().");
    Request(c, REQ_CLOSE);
    Reply(c->link);
  });
  if (c && ok) Discard(c);
  if (c && !ok) DiscardKeepingError(c);
  return ok ? 0 : -1;
}

// Code is the request and Item the type on the link, which must match T in size. Mode 1 writes and
// mode 0 reads; the buffer holds its items without gaps. The result is 0, or -1 after a trapped
// error.
template <class T, int Code, int Item>
int WindowIO(FILE* fp, const char* message, int mode, int xOffset, int yOffset, int xSize, int ySize, T* buffer,
             int bufferXSize, int bufferYSize, int channelCount, const int* channels) {
  return IMPTrapValue(-1, [&] {
    SrvClient* c = Find(fp, message);
    // Both checks come before Request, so a refused call has put nothing on the link.
    if (channelCount < 0) IMPErrInt(49, IMP_ERROR, "bufchn", channelCount, -1);
    if (bufferXSize < 0 || bufferYSize < 0) IMPErrInt(11, IMP_ERROR, "bufsize", std::min(bufferXSize, bufferYSize), -1);
    // Formed in 64 bits: 50,000 by 50,000 items in one channel are 2,500,000,000, more than an int
    // holds.
    const int64_t count = static_cast<int64_t>(bufferXSize) * bufferYSize * channelCount;
    Request(c, Code);
    SendInts(c->link, {mode, xOffset, yOffset, xSize, ySize, bufferXSize, bufferYSize, channelCount});
    XDRSend(c->link, XDR_INT, channelCount, channels);
    // When writing, the items go out before the reply is awaited; when reading, they follow it.
    // Changing this order would leave both ends waiting or reading the wrong bytes.
    if (mode == 1) SendItems(c->link, Item, count, buffer);
    Reply(c->link);
    if (mode == 0) ReadItems(c->link, Item, count, buffer);
    return 0;
  });
}

int SRVByteChanIO(FILE* fp, int mode, int x, int y, int w, int h, uint8_t* buffer, int bw, int bh, int n,
                  const int* channels) {
  return WindowIO<uint8_t, REQ_BYTE, XDR_BYTE>(
      fp, "@IllegalFilePointerPassedToSRVByteChanIO:Illegal file pointer passed to SRVByteChanIO().", mode, x, y, w, h,
      buffer, bw, bh, n, channels);
}

int SRVIntChanIO(FILE* fp, int mode, int x, int y, int w, int h, int32_t* buffer, int bw, int bh, int n,
                 const int* channels) {
  return WindowIO<int32_t, REQ_INT, XDR_INT>(
      fp, "@IllegalFilePointerPassedToSRVIntChanIO:Illegal file pointer passed to SRVIntChanIO().", mode, x, y, w, h,
      buffer, bw, bh, n, channels);
}

int SRVRealChanIO(FILE* fp, int mode, int x, int y, int w, int h, float* buffer, int bw, int bh, int n,
                  const int* channels) {
  return WindowIO<float, REQ_REAL, XDR_FLOAT>(
      fp, "@IllegalFilePointerPassedToSRVRealChanIO:Illegal file pointer passed to SRVRealChanIO().", mode, x, y, w, h,
      buffer, bw, bh, n, channels);
}

int SRVChanDescIO(FILE* fp, int mode, int channel, char* text) {
  return IMPTrapValue(0, [&] {
    SrvClient* c = Find(fp, "@IllegalFilePointerPassedToSRVChanDescIO:Illegal file pointer passed to SRVChanDescIO().");
    // Must precede the access to chanDescs, whose index is the channel minus one.
    if (channel < 1 || channel > c->channels) IMPErrInt(11, IMP_ERROR, "channel", channel, -1);
    // Descriptions can be read but not written here; reading uses the copy fetched at open and
    // sends nothing.
    if (mode != 0) return 0;
    // The caller's buffer holds a layer description; a longer one is cut.
    if (text) std::snprintf(text, GDB_DESCRIPTION_SIZE, "%s", c->chanDescs[channel - 1].c_str());
    return 1;
  });
}

int SRVGetChanInfo(FILE* fp, int channel, char* name, int nameSize, int64_t* offset, int64_t* pixelStride,
                   int64_t* lineStride, int* byteSwapped) {
  return IMPTrapValue(0, [&] {
    SrvClient* c =
        Find(fp, "@IllegalFilePointerPassedToSRVGetChanInfo:Illegal file pointer passed to SRVGetChanInfo().");
    if (channel < 1 || channel > c->channels) IMPErrInt(11, IMP_ERROR, "channel", channel, -1);
    // The raw engine supplies the offsets and strides that the server announced at open; the name
    // it gives is then replaced by the channel's file on the server.
    int result = RawGetChanInfo(fp, channel, name, nameSize, offset, pixelStride, lineStride, byteSwapped);
    const std::string& file = c->chanFiles[channel - 1];
    if (name && nameSize > 0) std::snprintf(name, nameSize, "%s", file.c_str());
    // The name and numbers are filled in either way. The result is 0 if DKCheck does not accept
    // the file from this machine, whatever the raw engine answered.
    return DKCheck(file.c_str()) ? result : 0;
  });
}

int SRVGeorefIO(FILE* fp, int mode, char* units, double* upperLeftX, double* pixelWidth, double* upperLeftY,
                double* pixelHeight) {
  return IMPTrapValue(0, [&] {
    SrvClient* c = Find(fp, "@IllegalFilePointerPassedToSRVGeorefIO:Illegal file pointer passed to SRVGeorefIO().");
    double* values[4] = {upperLeftX, pixelWidth, upperLeftY, pixelHeight};
    if (mode == 1) {
      Request(c, REQ_GEOREF);
      XDRSend(c->link, XDR_STRING, 0, units ? units : "");
      for (double* v : values) XDRSend(c->link, XDR_DOUBLE, 1, v);
      Reply(c->link);
      // Read before the record is changed, so an error from the server leaves the old
      // georeferencing in place.
      int result = ReadInt(c->link);
      // Later reads answer from the record, which must show what was written.
      std::snprintf(c->geosys, sizeof c->geosys, "%s", units ? units : "");
      for (int i = 0; i < 4; i++) c->georef[i] = values[i] ? *values[i] : 0;
      return result;
    }
    // Reading needs no exchange: units are decoded from the stored string, and null output
    // pointers are skipped.
    int code = DecodeGeosys(c->geosys, units);
    for (int i = 0; i < 4; i++)
      if (values[i]) *values[i] = c->georef[i];
    return code;
  });
}

// Lookup and pseudo-colour tables and bitmaps: the request's integers,
// then the table or bits out (writing) or back (reading).
int TableIO(FILE* fp, const char* message, int code, std::initializer_list<int32_t> words, int mode, uint8_t* bytes,
            int64_t size) {
  // The words already contain the mode for the server; the separate argument decides the direction
  // here, so the two must agree.
  return IMPTrapValue(-1, [&] {
    SrvClient* c = Find(fp, message);
    Request(c, code);
    SendInts(c->link, words);
    if (mode == 1) SendItems(c->link, XDR_BYTE, size, bytes);
    Reply(c->link);
    if (mode == 0) ReadItems(c->link, XDR_BYTE, size, bytes);
    return 0;
  });
}

int SRVLutIO(FILE* fp, int mode, int segment, uint8_t* table) {
  return TableIO(fp, "@IllegalFilePointerPassedToSRVLutIO:Illegal file pointer passed to SRVLutIO().", REQ_LUT,
                 {mode, segment}, mode, table, 256);
}

// A pseudo-colour table takes 768 bytes, three times the 256 of a lookup table.
int SRVPctIO(FILE* fp, int mode, int segment, uint8_t* table) {
  return TableIO(fp, "@IllegalFilePointerPassedToSRVPcttIO:Illegal file pointer passed to SRVPctIO().", REQ_PCT,
                 {mode, segment}, mode, table, 768);
}

int SRVBitmapIO(FILE* fp, int mode, int segment, int x, int y, int width, int height, uint8_t* buffer, int bufferWidth,
                int bufferHeight) {
  // Checked before the size is computed; this returns -1 without raising an error.
  if (bufferWidth < 0 || bufferHeight < 0) return -1;
  // Bits are packed across row ends and rounded up once for the whole bitmap: 10 by 3 gives 30
  // bits and (30 + 7) / 8 = 4 bytes, not two bytes for each row.
  return TableIO(fp, "@IllegalFilePointerPassedToSRVBitmapIO:Illegal file pointer passed to SRVBitmapIO().", REQ_BITMAP,
                 {mode, segment, x, y, width, height, bufferWidth, bufferHeight}, mode, buffer,
                 (static_cast<int64_t>(bufferWidth) * bufferHeight + 7) / 8);
}

GDBLayer_t* SRVGetLayer(FILE* fp, int segment) {
  return IMPTrapValue<GDBLayer_t*>(nullptr, [&]() -> GDBLayer_t* {
    SrvClient* c = Find(fp, "@IllegalFilePointerPasseToSRVGetLayer:Illegal file pointer passed to SRVGetLayer().");
    // A layer is fetched once. Later calls return the same pointer, which stays owned by the data
    // set.
    for (int i = 0; i < c->layerCount; i++)
      if (c->layers[i]->nSegment == segment) return c->layers[i];
    // Owned here until the reply has been read, so an error halfway frees the layer and leaves the
    // data set's list unchanged.
    LayerOwner layer(GDBLayerAlloc(fp));
    // SRVGetNextShapeId uses this without testing for null, so each layer needs one from the
    // start.
    layer->pDriverData = new ShapeIds;
    Request(c, REQ_LAYER);
    SendInts(c->link, {segment});
    Reply(c->link);
    std::free(layer->pszName);
    layer->pszName = IMPCopyText(ReadText(c->link, kLongText).c_str());
    std::free(layer->pszDescription);
    layer->pszDescription = IMPCopyText(ReadText(c->link, kLongText).c_str());
    layer->nShapes = ReadCount(c->link);
    layer->bShapeCountValid = 1;
    int32_t fields = ReadCount(c->link);
    for (int32_t i = 0; i < fields; i++) {
      std::string name = ReadText(c->link, kLongText);
      std::string format = ReadText(c->link, kLongText);
      int32_t type = ReadInt(c->link);
      // The shapes' values are read by field type: a type we do not know
      // would leave us lost in every later reply.
      if (type < GDB_FIELD_FLOAT || type > GDB_FIELD_COUNTED_INT) RPCCommunicationFailed(c->link);
      // The definition is added after its name, format and type have been read and checked. The
      // order of definitions matters, since SRVGetShape reads values in that order.
      GDBDefn* defn = GDBAddFieldDefn(layer.get());
      defn->pszName = IMPCopyText(name.c_str());
      defn->pszFormat = IMPCopyText(format.c_str());
      defn->nType = type;
    }
    // Added to the list before the owner lets go, so there is no moment at which nobody would free
    // the layer.
    c->layers = GDBAppendLayerArray(layer.get(), c->layers, &c->layerCount);
    GDBLayer_t* handedOut = layer.release();
    handedOut->nSegment = segment;
    return handedOut;
  });
}

// The new ids replace the old ones after the whole list has arrived, and fetched is set last, so a
// first fetch that fails is tried again on the next call.
void FetchIds(SrvClient* c, GDBLayer_t* layer, ShapeIds* s) {
  Request(c, REQ_IDS);
  SendInts(c->link, {layer->nSegment});
  Reply(c->link);
  int32_t count = ReadCount(c->link);
  s->ids = ReadList<int32_t>(c->link, XDR_INT, count);
  s->position = 0;
  s->fetched = true;
}

int SRVGetNextShapeId(GDBLayer_t* layer, int previous) {
  return IMPTrapValue(-1, [&] {
    SrvClient* c = FindOfLayer(
        layer, "@IllegalFilePointerPassedToSRVGetNextShapeID:Illegal file pointer passed to SRVGetNextShapeId().");
    auto* s = static_cast<ShapeIds*>(layer->pDriverData);
    // Starting a walk with -1 always asks the server again and so picks up changed ids; continuing
    // one uses the list at hand.
    if (previous == -1 || !s->fetched) FetchIds(c, layer, s);
    const std::vector<int32_t>& ids = s->ids;
    if (previous == -1) return ids.empty() ? -1 : ids[0];
    // A caller that passes back the id it just got is answered without a search. With ids 3, 8, 12
    // the walk gives 3, 8, 12, -1; passing 3 after that finds index 0 again and returns 8.
    if (s->position >= ids.size() || ids[s->position] != previous) {
      auto at = std::find(ids.begin(), ids.end(), previous);
      // An id that is not in the list gets the same -1 as the end of the walk, and the position is
      // left as it was.
      if (at == ids.end()) return -1;
      s->position = at - ids.begin();
    }
    s->position++;
    return s->position < ids.size() ? ids[s->position] : -1;
  });
}

// The type decides how many bytes are taken from the link. SRVGetLayer has refused types outside
// the known range, so there is no default case.
void ReadFieldValue(FILE* link, int type, GDBField* value) {
  switch (type) {
    case GDB_FIELD_FLOAT:
      ReadItems(link, XDR_FLOAT, 1, &value->f);
      break;
    case GDB_FIELD_DOUBLE:
      value->d = ReadDouble(link);
      break;
    case GDB_FIELD_STRING:
      value->s = IMPCopyText(ReadText(link, kLongText).c_str());
      break;
    case GDB_FIELD_INTEGER:
      value->i = ReadInt(link);
      break;
    case GDB_FIELD_COUNTED_INT: {
      int32_t count = ReadCount(link);
      std::vector<int32_t> items = ReadList<int32_t>(link, XDR_INT, count);
      // The count is stored ahead of the items: 5 and 9 become 2, 5, 9. The extra element also
      // gives an empty list its own allocation, holding just 0.
      value->l = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (items.size() + 1)));
      value->l[0] = count;
      std::copy(items.begin(), items.end(), value->l + 1);
      break;
    }
  }
}

// The shape is passed to the caller and not kept in the record, so each call is a new exchange.
GDBShape* SRVGetShape(GDBLayer_t* layer, int id) {
  return IMPTrapValue<GDBShape*>(nullptr, [&]() -> GDBShape* {
    SrvClient* c =
        FindOfLayer(layer, "@IllegalFilePointerPassedToSRVGetShape:Illegal file pointer passed to SRVGetShape().");
    Debug("Client Request Shape %d\n", id);
    Request(c, REQ_SHAPE);
    SendInts(c->link, {layer->nSegment, id});
    Reply(c->link);
    // Freeing a shape needs its layer, whose definitions tell the types of the field values, so
    // the deleter carries the layer along.
    struct ShapeFree {
      const GDBLayer_t* layer;
      void operator()(GDBShape* shape) const { GDBShapeFree(layer, shape); }
    };
    std::unique_ptr<GDBShape, ShapeFree> shape(GDBShapeAlloc(layer), ShapeFree{layer});
    int32_t count = ReadCount(c->link);
    // Three numbers per vertex; widened first because a count above 715,827,882 times 3 would
    // overflow an int.
    std::vector<double> xyz = ReadList<double>(c->link, XDR_DOUBLE, static_cast<int64_t>(count) * 3);
    if (count > 0) {
      shape->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * count));
      // Vertex 2 takes the numbers at 6, 7 and 8. The count is set after the array has been
      // filled.
      for (int32_t i = 0; i < count; i++) shape->pasVertices[i] = {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]};
      shape->nVertices = count;
    }
    for (int i = 0; i < layer->nFields; i++) {
      int type = layer->pasFieldDefn[i].nType;
      // The allocated shape may already hold a value here. It is freed and cleared first, so that
      // if the read raises, the deleter does not free it a second time.
      GDBFieldFree(type, &shape->pasRecord[i]);
      shape->pasRecord[i] = GDBField{};
      ReadFieldValue(c->link, type, &shape->pasRecord[i]);
    }
    return shape.release();
  });
}

int SRVSegNext(FILE* fp, int layerType, int previous) {
  return IMPTrapValue(-1, [&] {
    SrvClient* c = Find(fp, "@IllegalFilePointerPassedToSRVSegNext:Illegal file pointer passed to SRVSegNext().");
    // Returns the first listed segment of the type whose number exceeds previous, from the list
    // fetched at open. The walk visits each one if the numbers of a type are listed in ascending
    // order.
    for (size_t i = 0; i < c->segTypes.size(); i++)
      if (c->segTypes[i] == layerType && c->segNumbers[i] > previous) return c->segNumbers[i];
    return -1;
  });
}

}  // namespace

void SRVRegister() {
  IMPTrap([] {
    GDBInfo_s* info = GDBRegister(GDB_FORMAT_SERVER);
    if (!info) return;
    // Size, channel type and hint come from the raw engine, which ReadInformation has given the
    // server's figures; the pixels themselves go through the slots here.
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->Hint = RawHint;
    info->Close = SRVClose;
    info->Open = SRVOpen;
    info->Test = SRVTest;
    info->GetChanInfo = SRVGetChanInfo;
    info->ChanDescIO = SRVChanDescIO;
    info->ByteChanIO = SRVByteChanIO;
    info->IntChanIO = SRVIntChanIO;
    info->RealChanIO = SRVRealChanIO;
    info->GeorefIO = SRVGeorefIO;
    info->PctIO = SRVPctIO;
    info->LutIO = SRVLutIO;
    info->BitmapIO = SRVBitmapIO;
    info->GetLayer = SRVGetLayer;
    info->GetNextShapeId = SRVGetNextShapeId;
    info->GetShape = SRVGetShape;
    info->SegNext = SRVSegNext;
    std::strcpy(info->ShortName, "SRV");
    info->Description = "GDB Server";
  });
}
