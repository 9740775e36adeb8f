// Request handling of the data server.
//
// Every request is read whole (its sizes checked) before anything is
// looked up or done, so that a refused request leaves the connection at
// the start of the next one. The answer is computed before its header goes
// out: a failure then becomes an error reply instead of a broken answer.
#include "base/gdb/core/dataserver.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/netlink.h"
#include "base/low/nls.h"
#include "base/low/xdr.h"

namespace {

// Serves one client request per call of GDBServerRequest: the link delivers a code, Handle picks
// the handler, which reads its arguments through Request, finds its data set and collects the
// results in an Answer. That answer goes out when no error was raised; otherwise an error reply
// takes its place. Open data sets are kept in gFiles by id and connection, so a client has to open
// a data set before working on it and cannot reach those of another connection. Items travel
// without names, so the order in which a handler reads and answers is part of the protocol.
enum {
  kOpen = 1,
  kClose = 2,
  kByteIO = 3,
  kIntIO = 4,
  kRealIO = 5,
  kGeoref = 8,
  kLut = 9,
  kPct = 10,
  kBitmap = 11,
  kDescribe = 12,
  kLayer = 13,
  kShapeIds = 14,
  kShape = 15,
  kStop = 500
};
enum { kRequest = 1, kReply = 2, kErrorReply = RPC_STATUS_ERROR };

// The largest pixel or bitmap payload a request may move.
const int64_t kMaxTransferBytes = int64_t{512} << 20;
const int kMaxChannels = 65536;
// Texts the client reads with a capacity of 512 hold at most 511
// characters; the georeferencing text at most 16.
const size_t kMaxText = 511;
const size_t kMaxGeosys = 16;

// The runtime's socket links.
const GDBServerLink kSocketLink = {
    RPCAccept, [](FILE* c, int code, int kind) { RPCSend(c, code, kind); },
    XDRAccept, [](FILE* c, int type, int count, const void* data) { XDRSend(c, type, count, data); },
    NETFlush,  NETClose,
};

// Held by value, so a link given to GDBServerSetLink need not outlive that call.
GDBServerLink gLink = kSocketLink;
// Raised by a stop request and by the end of a connection; GDBServerStop reads or resets it.
int gStop = 0;
// Ids count up and are not given out again after a close, so a stale id finds nothing instead of
// somebody's newer data set.
int gNextId = 1;

struct OpenFile {
  int id;
  FILE* fp;
  FILE* connection;
};
std::list<OpenFile> gFiles;  // newest first

// IMPError has to leave through the trap here: control that came back would run into undefined
// behaviour.
[[noreturn]] void Incomplete(FILE* connection) {
  IMPError(362, IMP_ERROR, NLSLookup("@RequestIncompleteFrom_EXP_:Incomplete request from `%s'.\n"),
           fp2filename(connection));
  __builtin_unreachable();
}

// Reads the items of one request.
class Request {
 public:
  explicit Request(FILE* connection) : c_(connection) {}

  int32_t Int() {
    int32_t v = 0;
    Items(XDR_INT, 1, &v);
    return v;
  }
  double Double() {
    double v = 0;
    Items(XDR_DOUBLE, 1, &v);
    return v;
  }
  void Items(int type, int64_t count, void* buffer) {
    // An empty list does not touch the link, and a short delivery ends the request. The count
    // narrows to int, so the caller has to bound it first.
    if (count > 0 && gLink.Receive(c_, type, static_cast<int>(count), buffer) != count) Incomplete(c_);
  }
  std::string Text(size_t maxLength) {
    // One byte more than the longest text leaves room for the terminator.
    std::vector<char> b(maxLength + 1, 0);
    const int n = gLink.Receive(c_, XDR_STRING, static_cast<int>(maxLength + 1), b.data());
    if (n < 0 || static_cast<size_t>(n) > maxLength)
      IMPError(362, IMP_ERROR, NLSLookup("@RequestTextTooLong_NUM_:A text of the request is longer than %d.\n"),
               static_cast<int>(maxLength));
    return std::string(b.data(), static_cast<size_t>(n));
  }
  // A count or size the request announces: 0 to `limit`.
  int32_t Size(const char* name, int64_t limit) {
    const int32_t v = Int();
    if (v < 0 || v > limit) IMPErrInt(11, IMP_ERROR, name, v, 0);
    return v;
  }

 private:
  FILE* c_;
};

// The items of one answer, sent after its header.
class Answer {
 public:
  void Int(int32_t v) { Ints(&v, 1); }
  void Ints(const int32_t* v, int n) { Add(XDR_INT, n, v, int64_t{n} * 4); }
  void Float(float v) { Add(XDR_FLOAT, 1, &v, 4); }
  void Double(double v) { Add(XDR_DOUBLE, 1, &v, 8); }
  void Text(const char* text, size_t maxLength = kMaxText) {
    std::string t = text ? text : "";
    if (t.size() > maxLength) t.resize(maxLength);
    Item item{XDR_STRING, 0, {}, t, nullptr};
    items_.push_back(std::move(item));
  }
  // Takes the buffer over: pixel answers are not copied again.
  void Data(int type, int count, std::vector<uint8_t>&& bytes) {
    items_.push_back(Item{type, count, std::move(bytes), {}, nullptr});
  }
  // Refers to a buffer that outlives the answer.
  void DataRef(int type, int count, const void* data) { items_.push_back(Item{type, count, {}, {}, data}); }

  void Send(FILE* connection, int code) {
    gLink.Reply(connection, code, kReply);
    for (const Item& i : items_) {
      // Texts carry a count of 0, so their type is tested first; by the count alone they would be
      // dropped. An array without elements puts nothing on the link.
      if (i.type == XDR_STRING)
        gLink.Send(connection, XDR_STRING, 1, i.text.c_str());
      else if (i.count > 0)
        gLink.Send(connection, i.type, i.count, i.external ? i.external : i.bytes.data());
    }
    gLink.Flush(connection);
  }

 private:
  struct Item {
    int type;
    int count;
    std::vector<uint8_t> bytes;
    std::string text;
    // Set by DataRef alone; where it is null the item owns its bytes.
    const void* external;
  };
  void Add(int type, int count, const void* data, int64_t bytes) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // The bytes are copied because the handler's locals are gone by the time Send runs.
    items_.push_back(Item{type, count, std::vector<uint8_t>(p, p + bytes), {}, nullptr});
  }
  std::vector<Item> items_;
};

// The data set of an id opened on this connection, moved to the front.
FILE* Promote(int id, FILE* connection, const char* what) {
  for (auto it = gFiles.begin(); it != gFiles.end(); ++it) {
    // Both must match: an id opened on another connection fails like an unknown one.
    if (it->id != id || it->connection != connection) continue;
    // Splicing relinks the node without copying it, so the iterator still holds for the return.
    // Close relies on the entry now being the first.
    gFiles.splice(gFiles.begin(), gFiles, it);
    return it->fp;
  }
  // Callers use the result unchecked, so this error has to leave the handler.
  IMPError(11, IMP_ERROR, " <Failed promote in %s> ", what);
  return nullptr;
}

void CloseFilesOf(FILE* connection) {
  for (auto it = gFiles.begin(); it != gFiles.end();) {
    if (it->connection == connection) {
      GDBClose(it->fp);
      // erase returns the next entry, which is why the step forward stands in the other branch.
      it = gFiles.erase(it);
    } else {
      ++it;
    }
  }
}

// The pixels of channel requests, kept from one request to the next: a
// large buffer made anew for every request costs more in first touches of
// its pages than the transfer itself.
uint8_t* PixelBuffer(int64_t bytes) {
  static std::vector<uint8_t> buffer;
  if (static_cast<int64_t>(buffer.size()) < bytes) {
    // The old block is given back before the larger one is made, so the two are not held together
    // and old pixels are not copied over. The buffer grows but does not shrink, and a pointer from
    // an earlier call is dead after growth.
    buffer.clear();
    buffer.shrink_to_fit();
    buffer.resize(static_cast<size_t>(bytes));
  }
  return buffer.data();
}

// ---- handlers ----

void Open(FILE* c, Answer& a) {
  Request r(c);
  const std::string name = r.Text(256);
  const std::string mode = r.Text(32);
  FILE* fp = nullptr;
  IMPTrapHere([&] { fp = GDBOpen(name.c_str(), mode.c_str()); });
  // fp is null both when the open raised an error and when it returned nothing, so one test covers
  // the two.
  if (!fp) IMPError(34, IMP_ERROR, NLSLookup("@UnableToOpen_FLN_:Unable to open `%s'.\n"), name.c_str());
  const int id = gNextId++;
  // The entry is made after the open has succeeded, so a failed one leaves no id behind.
  gFiles.push_front(OpenFile{id, fp, c});
  a.Int(id);
}

void Close(FILE* c, Answer&) {
  const int id = Request(c).Int();
  FILE* fp = Promote(id, c, "Close");
  // Promote has just put the entry first, so this drops the right one. It goes before the close,
  // so that an error while closing cannot leave an entry with a dead handle.
  gFiles.pop_front();
  GDBClose(fp);
}

void ChannelIO(FILE* c, Answer& a, int code) {
  Request r(c);
  const int id = r.Int();
  const int mode = r.Int();
  const int x = r.Int(), y = r.Int(), w = r.Int(), h = r.Int();
  const int bw = r.Size("buffer_x_size", kMaxTransferBytes), bh = r.Size("buffer_y_size", kMaxTransferBytes);
  const int n = r.Size("channel_count", kMaxChannels);
  // The request code alone fixes the item type: bytes take 1 byte each, integers and floats 4. A
  // window of 100 by 50 with 3 channels is 15000 items, or 60000 bytes as integers.
  const int itemType = code == kByteIO ? XDR_BYTE : code == kIntIO ? XDR_INT : XDR_FLOAT;
  const int size = itemType == XDR_BYTE ? 1 : 4;
  const int64_t count = int64_t{bw} * bh * n;
  if (count * size > kMaxTransferBytes)
    IMPError(68, IMP_ERROR, NLSLookup("@RequestTooLarge_NUM_:A request for %lld bytes is too large.\n"),
             static_cast<long long>(count * size));
  std::vector<int32_t> channels(static_cast<size_t>(n));
  r.Items(XDR_INT, n, channels.data());
  uint8_t* pixels = PixelBuffer(count * size);
  // Pixels to write come after the channel list and are taken in before the id is looked up, so an
  // unknown id does not leave them on the link to be read as the next request.
  if (mode == 1) r.Items(itemType, count, pixels);
  const char* what = code == kByteIO ? "ByteChanIO" : code == kIntIO ? "IntChanIO" : "RealChanIO";
  FILE* fp = Promote(id, c, what);
  if (code == kByteIO)
    GDBByteChanIO(fp, mode, x, y, w, h, pixels, bw, bh, n, channels.data());
  else if (code == kIntIO)
    GDBIntChanIO(fp, mode, x, y, w, h, reinterpret_cast<int32_t*>(pixels), bw, bh, n, channels.data());
  else
    GDBRealChanIO(fp, mode, x, y, w, h, reinterpret_cast<float*>(pixels), bw, bh, n, channels.data());
  // The shared pixel buffer stays untouched until the next request, after this answer is sent, so
  // a reference is enough. A write is answered by the bare header.
  if (mode == 0) a.DataRef(itemType, static_cast<int>(count), pixels);
}

void Georef(FILE* c, Answer& a) {
  Request r(c);
  const int id = r.Int();
  std::string units = r.Text(kMaxGeosys);
  double v[4];
  for (double& d : v) d = r.Double();
  FILE* fp = Promote(id, c, "GeorefIO");
  char text[24] = {};
  // At most 16 characters arrive, so at least 8 of the 24 zero bytes remain and the text stays
  // terminated.
  std::memcpy(text, units.c_str(), units.size());
  a.Int(GDBGeorefIO(fp, 1, text, &v[0], &v[1], &v[2], &v[3]));
}

void Table(FILE* c, Answer& a, int code) {
  Request r(c);
  const int id = r.Int();
  const int mode = r.Int();
  const int segment = r.Int();
  // The size follows from the code, so none travels with the request.
  std::vector<uint8_t> table(code == kLut ? 256 : 768);
  if (mode == 1) r.Items(XDR_BYTE, static_cast<int64_t>(table.size()), table.data());
  FILE* fp = Promote(id, c, code == kLut ? "LutIO" : "PctIO");
  if (code == kLut)
    GDBLutIO(fp, mode, segment, table.data());
  else
    GDBPctIO(fp, mode, segment, table.data());
  if (mode == 0) {
    const int size = static_cast<int>(table.size());
    a.Data(XDR_BYTE, size, std::move(table));
  }
}

// Bitmaps travel as bits, the first pixel in the high bit of a byte; the
// drivers take one byte per pixel.
void Bitmap(FILE* c, Answer& a) {
  Request r(c);
  const int id = r.Int();
  const int mode = r.Int();
  const int segment = r.Int();
  const int x = r.Int(), y = r.Int(), w = r.Int(), h = r.Int();
  const int bw = r.Size("buffer_x_size", kMaxTransferBytes), bh = r.Size("buffer_y_size", kMaxTransferBytes);
  // Each side is at most 536870912, so the product fits 64 bits before it is held against the
  // limit.
  const int64_t pixels = int64_t{bw} * bh;
  if (pixels > kMaxTransferBytes)
    IMPError(68, IMP_ERROR, NLSLookup("@RequestTooLarge_NUM_:A request for %lld bytes is too large.\n"),
             static_cast<long long>(pixels));
  // Rounded up to whole bytes: 10 pixels take 2. Rows are not padded; the bits run on from one row
  // to the next.
  const int64_t packed = (pixels + 7) / 8;
  std::vector<uint8_t> bits(static_cast<size_t>(packed)), bytes(static_cast<size_t>(pixels));
  if (mode == 1) {
    r.Items(XDR_BYTE, packed, bits.data());
    // Pixel 10 lies in byte 10 >> 3 = 1, shifted down by 7 - 2 = 5.
    for (int64_t i = 0; i < pixels; ++i) bytes[i] = (bits[i >> 3] >> (7 - (i & 7))) & 1;
  }
  FILE* fp = Promote(id, c, "BitmapIO");
  GDBInfo_s* info = GDBRequireHandleInfo(fp, 11);
  // A format may come without bitmap access, so the entry is tested before the call.
  if (!info->BitmapIO) IMPErrChar(338, IMP_ERROR, "GDBBitmapIO", fp2filename(fp));
  info->BitmapIO(fp, mode, segment, x, y, w, h, bytes.data(), bw, bh);
  if (mode == 0) {
    std::fill(bits.begin(), bits.end(), 0);
    // The reverse of the unpacking above, where a byte other than 0 counts as set: pixel 10 sets
    // 0x80 >> 2 = 0x20 in byte 1.
    for (int64_t i = 0; i < pixels; ++i)
      if (bytes[i]) bits[i >> 3] |= static_cast<uint8_t>(0x80 >> (i & 7));
    a.Data(XDR_BYTE, static_cast<int>(packed), std::move(bits));
  }
}

void Describe(FILE* c, Answer& a) {
  const int id = Request(c).Int();
  FILE* fp = Promote(id, c, "Sync");
  GDBSync(fp);
  int pixels = 0, lines = 0, n = 0;
  GDBSizeInfo(fp, &pixels, &lines, &n);
  a.Int(pixels);
  a.Int(lines);
  a.Int(n);
  a.Int(GDBHint(fp));
  // A negative count cannot size the vectors below, so they are left empty then.
  n = std::max(n, 0);
  // These start at zero, and a channel whose layout is not offered keeps the zeros and an empty
  // name.
  std::vector<int32_t> types(n), offsets(n), pixelSteps(n), lineSteps(n), swapped(n);
  std::vector<std::string> names(n);
  for (int k = 0; k < n; ++k) {
    types[k] = GDBChanType(fp, k + 1);
    char name[4096] = {};
    int64_t offset = 0, pixelStep = 0, lineStep = 0;
    int swap = 0;
    const int plain = GDBGetChanInfo(fp, k + 1, name, sizeof name, &offset, &pixelStep, &lineStep, &swap);
    // A layout the 32-bit fields cannot carry is not offered: the client
    // would read the wrong bytes of the file.
    const bool fits = [&] {
      for (int64_t v : {offset, pixelStep, lineStep})
        if (v < INT32_MIN || v > INT32_MAX) return false;
      return std::strlen(name) <= kMaxText;
    }();
    // An offset of 3221225472 is beyond the 32-bit maximum of 2147483647, so such a channel goes
    // out without its layout.
    if (plain && fits) {
      offsets[k] = static_cast<int32_t>(offset);
      pixelSteps[k] = static_cast<int32_t>(pixelStep);
      lineSteps[k] = static_cast<int32_t>(lineStep);
      swapped[k] = swap;
      names[k] = name;
    }
  }
  // Sent column by column: the types of the channels together, then their offsets, and so on.
  for (const auto* column : {&types, &offsets, &pixelSteps, &lineSteps, &swapped}) a.Ints(column->data(), n);
  for (const std::string& name : names) a.Text(name.c_str());
  for (int k = 0; k < n; ++k) {
    char text[GDB_DESCRIPTION_SIZE + 1] = {};
    GDBChanDescIO(fp, 0, k + 1, text);
    a.Text(text);
  }
  char geosys[64] = {};
  double g[4] = {0, 1, 0, 1};
  if (!IMPTrap([&] { GDBGeorefIO(fp, 0, geosys, &g[0], &g[1], &g[2], &g[3]); })) {
    // No georeferencing is no failure of the request.
    geosys[0] = 0;
    // The failed call may have changed some of the values already, so the defaults are set again
    // as a whole.
    g[0] = 0, g[1] = 1, g[2] = 0, g[3] = 1;
  }
  a.Text(geosys, kMaxGeosys);
  for (double d : g) a.Double(d);
  std::vector<int32_t> segTypes, segNumbers;
  // Segments are grouped by type in the order of this list. Within a type the numbers must rise: 2
  // and 5 are taken, and the first result not above 5 ends the loop, so a repeated number cannot
  // keep it running.
  for (int type : {101, 170, 171, 116})
    for (int s = GDBSegNext(fp, type, 0), last = 0; s > last; last = s, s = GDBSegNext(fp, type, s)) {
      segTypes.push_back(type);
      segNumbers.push_back(s);
    }
  const int k = static_cast<int>(segTypes.size());
  a.Int(k);
  a.Ints(segTypes.data(), k);
  a.Ints(segNumbers.data(), k);
  for (int i = 0; i < k; ++i) {
    char text[GDB_DESCRIPTION_SIZE + 1] = {};
    GDBSegDescIO(fp, 0, segTypes[i], segNumbers[i], text);
    a.Text(text);
  }
  // The operations above trap what they cannot answer themselves.
  IMPSetErrno(0);
}

void Layer(FILE* c, Answer& a) {
  Request r(c);
  const int id = r.Int();
  const int segment = r.Int();
  GDBLayer_t* layer = GDBRequireLayer(Promote(id, c, "GetLayer"), segment);
  a.Text(layer->pszName);
  a.Text(layer->pszDescription);
  a.Int(GDBGetNumShapes(layer));
  const int fields = GDBGetNumFields(layer);
  // The count goes first, as one name, format and type per field follow it.
  a.Int(fields);
  for (int f = 0; f < fields; ++f) {
    const GDBDefn* d = GDBGetFieldDefn(layer, f);
    a.Text(d->pszName);
    a.Text(d->pszFormat);
    a.Int(d->nType);
  }
}

void ShapeIds(FILE* c, Answer& a) {
  Request r(c);
  const int id = r.Int();
  const int segment = r.Int();
  GDBLayer_t* layer = GDBRequireLayer(Promote(id, c, "GetShapeIds"), segment);
  std::vector<int32_t> ids;
  ids.reserve(1000);
  for (int s = GDBGetFirst(layer); s != -1; s = GDBGetNext(layer, s)) {
    // Room grows by half plus 1000, from 1000 to 2500 if reserve gives just what is asked. The ids
    // are gathered first because their number is sent ahead of them.
    if (ids.size() == ids.capacity()) ids.reserve(static_cast<size_t>(ids.size() * 1.5 + 1000));
    ids.push_back(s);
  }
  a.Int(static_cast<int>(ids.size()));
  a.Ints(ids.data(), static_cast<int>(ids.size()));
}

void Shape(FILE* c, Answer& a) {
  Request r(c);
  const int id = r.Int();
  const int segment = r.Int();
  const int shapeId = r.Int();
  GDBLayer_t* layer = GDBRequireLayer(Promote(id, c, "GetShape"), segment);
  const GDBShape* shape = GDBGetShapeRef(layer, shapeId);
  // An id that yields no shape is an error of the request, not an empty shape.
  if (!shape) IMPErrInt(11, IMP_ERROR, "shape_id", shapeId, 0);
  const int n = std::max(shape->nVertices, 0);
  a.Int(n);
  std::vector<uint8_t> xyz(static_cast<size_t>(n) * 3 * sizeof(double));
  // Copying the vertices as one block relies on GDBVertex being three doubles and nothing else: 2
  // vertices make 6 doubles, 48 bytes.
  if (n) std::memcpy(xyz.data(), shape->pasVertices, xyz.size());
  a.Data(XDR_DOUBLE, 3 * n, std::move(xyz));
  const int fields = GDBGetNumFields(layer);
  // Values go out in field order without a type, so the receiver has to know the field types,
  // which the Layer answer gives. A shape without a record sends none.
  for (int f = 0; f < fields && shape->pasRecord; ++f) {
    const GDBField& v = shape->pasRecord[f];
    switch (GDBGetFieldType(layer, f)) {
      case GDB_FIELD_FLOAT:
        a.Float(v.f);
        break;
      case GDB_FIELD_DOUBLE:
        a.Double(v.d);
        break;
      case GDB_FIELD_STRING:
        a.Text(v.s);
        break;
      case GDB_FIELD_INTEGER:
        a.Int(v.i);
        break;
      case GDB_FIELD_COUNTED_INT: {
        // Element 0 is the length, so the list 3, 7, 8, 9 is sent as the count 3 and then 7, 8, 9.
        // A null list or a negative length is sent as 0.
        const int count = v.l ? std::max(v.l[0], 0) : 0;
        a.Int(count);
        if (count) a.Ints(v.l + 1, count);
        break;
      }
      default:
        break;
    }
  }
}

// Runs the handler of a code; false for codes without an answer.
bool Handle(FILE* c, int code, Answer& a) {
  switch (code) {
    case kOpen:
      Open(c, a);
      return true;
    case kClose:
      Close(c, a);
      return true;
    case kByteIO:
    case kIntIO:
    case kRealIO:
      ChannelIO(c, a, code);
      return true;
    case kGeoref:
      Georef(c, a);
      return true;
    case kLut:
    case kPct:
      Table(c, a, code);
      return true;
    case kBitmap:
      Bitmap(c, a);
      return true;
    case kDescribe:
      Describe(c, a);
      return true;
    case kLayer:
      Layer(c, a);
      return true;
    case kShapeIds:
      ShapeIds(c, a);
      return true;
    case kShape:
      Shape(c, a);
      return true;
    case kStop:
      // The flag is raised and nothing is sent back; data sets of the connection stay open until
      // it ends.
      gStop = 1;
      return false;
    default:
      return false;
  }
}

}  // namespace

// Null brings the socket link back.
void GDBServerSetLink(const GDBServerLink* link) { gLink = link ? *link : kSocketLink; }

int GDBServerStop(int stop) {
  // A negative argument asks for the flag without changing it.
  if (stop >= 0) gStop = stop ? 1 : 0;
  return gStop;
}

int GDBServerRequest(FILE* connection) {
  IMPFatalScope noFatal(0);
  int code = 0;
  const int kind = gLink.Accept(connection, &code);
  if (kind != kRequest) {
    // The data sets go before the link, since their entries are found by this connection and would
    // otherwise name a closed one.
    CloseFilesOf(connection);
    gLink.Close(connection);
    gStop = 1;
    return 1;
  }
  // Cleared so that an error left by an earlier request is not taken for one of this request.
  IMPSetErrno(0);
  Answer answer;
  bool answers = false;
  const bool ran = IMPTrap([&] { answers = Handle(connection, code, answer); });
  // An error may also have been trapped further down and left just its number, so a handler that
  // ran to its end can still have failed. The answer it built is then dropped unsent.
  if (!ran || imp_errno != 0) {
    // A fatal error is passed on as an ordinary one.
    const int32_t error[2] = {imp_errno, imp_errtype == IMP_FATAL ? IMP_ERROR : imp_errtype};
    std::string text = imp_errstring ? imp_errstring : "";
    if (text.size() > kMaxText) text.resize(kMaxText);
    gLink.Reply(connection, code, kErrorReply);
    gLink.Send(connection, XDR_INT, 2, error);
    gLink.Send(connection, XDR_STRING, 1, text.c_str());
    gLink.Flush(connection);
  } else if (answers) {
    answer.Send(connection, code);
  }
  return 1;
}
