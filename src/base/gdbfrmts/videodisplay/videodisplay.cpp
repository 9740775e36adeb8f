// The list of open displays, the requests that pass a handle's link on, and the display-channel operations that the
// server's capability word enables: image windows, plane texts, scripts, georeferencing, projections and events.
#include "base/gdbfrmts/videodisplay/videodisplay.h"

#include "base/gdbfrmts/videodisplay/v19messages.h"
#include "base/gdbfrmts/videodisplay/vdinternal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdbfrmts/common/pixelmove.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/promote.h"
#include "base/low/v19link.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// The open displays; the current one (promoted last) heads the list.
VDDisplay* gDisplays = nullptr;

// Error 11 naming the handle argument unless it is an open display, which
// becomes the current one.
VDDisplay* CheckHandle(FILE* handle, const char* name = "vd_fp") { return VDCheckDevice(handle, 11, name); }

// Planes count from 1. A bad image plane is error 21 and a bad graphic plane error 23; other layer
// types, such as the whole display, pass with any number.
void CheckLayer(const VDDisplay* d, int layerType, int layer) {
  if (layerType == VD_LAYER_IMAGE && (layer < 1 || layer > d->imagePlanes))
    IMPErrInt(21, IMP_FATAL, "layer", layer, -1);
  if (layerType == VD_LAYER_GRAPHIC && (layer < 1 || layer > d->graphicPlanes))
    IMPErrInt(23, IMP_FATAL, "layer", layer, -1);
}

// Promotes the handle as it looks up the link, so each request made through it also changes the
// current display.
int LinkOf(FILE* handle) {
  VDDisplay* d = CheckHandle(handle);
  return d->link;
}

// A fixed text field: the text, cut to the field, zero bytes after it.
// Parameter texts are a few hundred characters; the limit only guards
// against a peer announcing more than any projection needs.
constexpr int32_t kMaxProjectionText = 64 * 1024;

// A text as long as the field or longer leaves no zero at its end, so a 16-byte field can hold 16
// characters. Readers must therefore bound their search, and callers that need an ending zero pass
// one byte less.
void PutField(char* field, size_t size, const char* text) {
  std::memset(field, 0, size);
  if (text) std::memcpy(field, text, std::min(size, std::strlen(text)));
}

}  // namespace

VDDisplay* VDCurrent() { return gDisplays; }

// Promotion moves the display to the head of the list, which is why gDisplays is the answer. This
// relies on the fatal error unwinding: after a failed lookup the head would be some other display.
VDDisplay* VDCheckDevice(FILE* handle, int error, const char* name) {
  if (!IMPHandleValid(handle) || !VDPromote(handle)) IMPErrChar(error, IMP_FATAL, name, "");
  return gDisplays;
}

FILE* VDAddDisplay(int link, int kind, int width, int height, int imagePlanes, int graphicPlanes, const char* name) {
  // Planes may be 0, but the picture must have at least one pixel. The caller sees null before
  // anything is allocated or linked.
  if (width < 1 || height < 1 || imagePlanes < 0 || graphicPlanes < 0) return nullptr;
  // The values follow the field order of VDDisplay, so a change there must be matched here. The
  // link's flags are copied once, and later capability tests use this copy. The segment count
  // starts at 0 and is set by the opener.
  auto* d = new VDDisplay{gDisplays, nullptr, kind, width, height, imagePlanes, graphicPlanes, V19Flags(link), link, 0};
  d->handle = static_cast<FILE*>(fpAlloc(name ? name : "Video Display", GDB_FORMAT_VIDEO_DISPLAY, nullptr));
  gDisplays = d;
  return d->handle;
}

// Promotion puts the record at the head, so unlinking it is a single step. A null or unknown
// handle is ignored. The link is not closed here; that is left to the caller.
void VDRemoveDisplay(FILE* handle) {
  if (!handle || !Promote(handle, &gDisplays)) return;
  VDDisplay* d = gDisplays;
  gDisplays = d->next;
  fpDealloc(handle);
  delete d;
}

int VDPromote(FILE* handle) { return handle && Promote(handle, &gDisplays) ? 1 : 0; }

int VDImageIO(FILE* handle, int mode, int plane, int xOffset, int yOffset, int xSize, int ySize, uint8_t* bytes) {
  VDDisplay* d = CheckHandle(handle);
  if (d->kind != VD_KIND_SOCKET && d->kind != VD_KIND_V19) IMPErrInt(169, IMP_ERROR, "kind", d->kind, -1);
  // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in an int and slip past the
  // limit.
  const int64_t size = static_cast<int64_t>(xSize) * ySize;
  if (xSize < 0 || ySize < 0 || size > INT32_MAX) IMPErrInt(133, IMP_ERROR, "size", static_cast<int>(size), -1);
  return V19ImageIO(d->link, mode, plane, xOffset, yOffset, xSize, ySize, bytes);
}

int V19GeorefLayer(FILE* handle, int mode, int layerType, int layer, char* geosys, double* upperLeftX,
                   double* pixelWidth, double* upperLeftY, double* pixelHeight) {
  return V19LinkGeorefLayer(LinkOf(handle), mode, layerType, layer, geosys, upperLeftX, pixelWidth, upperLeftY,
                            pixelHeight);
}

int V19MouseEventRead(FILE* handle, int32_t* event) { return V19LinkMouseEventRead(LinkOf(handle), event); }

int V19PlayEvent(FILE* handle, const char* text) { return V19LinkPlayEvent(LinkOf(handle), text); }

int V19SourceIO(FILE* handle, int mode, int layerType, int layer, int* first, char* text, int* second, int* window) {
  int link = LinkOf(handle);
  char field[256];
  // Two integers, then the caller's record (the four window integers),
  // field by field.
  uint8_t block[64] = {};
  // Word 0 is the first integer, word 1 the second and words 2 to 5 the window. They fill 24 of
  // the block's 64 bytes; the rest go out as zeros.
  int32_t words[6] = {};
  if (!V19SendHeader(link, 29, mode, layerType, layer)) return 0;
  if (mode == 1) {
    // One byte less than the field is offered to the text, so at most 255 characters are sent and
    // the last byte is zero.
    PutField(field, sizeof field - 1, text);
    field[255] = '\0';
    words[0] = first ? *first : 0;
    words[1] = second ? *second : 0;
    for (int i = 0; i < 4; i++) words[2 + i] = window ? window[i] : 0;
    V19PutInt32s(block, words, 6);
    return V19Send(link, field, sizeof field) && V19Send(link, block, sizeof block);
  }
  // Both parts must arrive before any output is touched, so a failed read leaves the caller's
  // values as they were.
  if (!V19Accept(link, field, sizeof field) || !V19Accept(link, block, sizeof block)) return 0;
  V19GetInt32s(block, words, 6);
  // The server's text may fill the whole field, so the ending zero is set here before it is handed
  // on.
  field[255] = '\0';
  // The full 256 bytes are copied even for a short text, and the caller's buffer must have that
  // room.
  if (text) std::memcpy(text, field, sizeof field);
  if (first) *first = words[0];
  if (second) *second = words[1];
  if (window)
    for (int i = 0; i < 4; i++) window[i] = words[2 + i];
  return 1;
}

// After the header come four parts in a fixed order: a 16-byte name, a 64-byte block with the
// corner and pixel size, a 4-byte length and the parameter text. Both directions must keep this
// order, since the link carries no marks between them.
int V19ProjectionIO(FILE* handle, int mode, int layerType, int layer, ProjInfo_t* projection) {
  int link = LinkOf(handle);
  char name[16];
  uint8_t block[64] = {};
  uint8_t length[4];
  if (!V19SendHeader(link, 30, mode, layerType, layer)) return 0;
  if (mode == 1) {
    PutField(name, sizeof name, projection->geosys);
    const double values[4] = {projection->ul_x, projection->ul_y, projection->pixel_x, projection->pixel_y};
    // The doubles lie at offsets 0, 8, 16 and 24, where the reading side picks them up; the
    // block's other 32 bytes stay zero.
    for (int i = 0; i < 4; i++) V19PutDouble(block + 8 * i, values[i]);
    char* parms = ProjInfo2Parms(projection);
    std::string text = parms ? parms : "";
    // The parameter text is a heap string owned by this function; it is freed as soon as the copy
    // exists.
    std::free(parms);
    if (text.size() >= kMaxProjectionText) return 0;
    // The length counts the ending zero. A text of 65535 characters announces 65536, the largest
    // length that the reading side accepts.
    V19PutInt32(length, static_cast<int32_t>(text.size()) + 1);
    return V19Send(link, name, sizeof name) && V19Send(link, block, sizeof block) && V19Send(link, length, 4) &&
           V19Send(link, text.c_str(), static_cast<int>(text.size()) + 1);
  }
  // Done before the transfers, so that a failed read leaves an initialised record and not the
  // caller's old values.
  InitProjInfo(projection, 0);
  if (!V19Accept(link, name, sizeof name) || !V19Accept(link, block, sizeof block) || !V19Accept(link, length, 4))
    return 0;
  // The length comes from the server: a parameter text is short, so a
  // length past the limit is a broken peer, and the stream after it
  // cannot be trusted.
  const int32_t announced = V19GetInt32(length);
  // A length of 0 is accepted and means an empty parameter text. The check must precede the
  // allocation below, which takes its size from this number.
  if (announced < 0 || announced > kMaxProjectionText) {
    V19Abandon(link);
    return 0;
  }
  std::string text(static_cast<size_t>(announced), '\0');
  if (announced > 0 && !V19Accept(link, &text[0], announced)) return 0;
  // Cuts the string at its first zero, since the announced length includes the ending one.
  text = text.c_str();
  // The name may use all 16 bytes without an ending zero, so the search for its end is bounded by
  // the field.
  std::string geosys(name, strnlen(name, sizeof name));
  // The georeferencing fills the record first; the parameter text is then applied on top of it.
  // Swapping the two calls could overwrite the parameters.
  Geosys2ProjInfo(projection, geosys.c_str(), V19GetDouble(block), V19GetDouble(block + 8), V19GetDouble(block + 16),
                  V19GetDouble(block + 24));
  ProjParms2Info(text.c_str(), projection);
  return 1;
}

// ---- display-channel operations ----

void VDByteChanIO(FILE* handle, int mode, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer,
                  int bufferXSize, int bufferYSize, int channelCount, const int* channelMap) {
  // The trap ends every error raised inside, and the function has no result, so callers cannot
  // tell a refused window from a moved one by a return value.
  IMPTrap([&] {
    VDDisplay* d = CheckHandle(handle);
    if (xOffset < 0 || xOffset >= d->width) IMPErrInt(62, IMP_FATAL, "idbxof", xOffset, -1);
    if (xSize < 1 || xOffset + xSize > d->width) IMPErrInt(133, IMP_FATAL, "idbxsz", xSize, -1);
    if (yOffset < 0 || yOffset >= d->height) IMPErrInt(62, IMP_FATAL, "idbyof", yOffset, -1);
    if (ySize < 1 || yOffset + ySize > d->height) IMPErrInt(133, IMP_FATAL, "idbysz", ySize, -1);
    if (channelCount < 0) IMPErrInt(49, IMP_FATAL, "bufchn", channelCount, -1);
    // Entries of -1 and 0 are allowed and mean that the buffer channel has no plane; both transfer
    // paths skip them.
    for (int i = 0; i < channelCount; i++)
      if (channelMap[i] < -1 || channelMap[i] > d->imagePlanes) IMPErrInt(21, IMP_FATAL, "chnmap", channelMap[i], i);
    // An empty buffer would leave no line to take a display line from.
    if (bufferXSize < 1) IMPErrInt(133, IMP_FATAL, "bufxsz", bufferXSize, -1);
    if (bufferYSize < 1) IMPErrInt(133, IMP_FATAL, "bufysz", bufferYSize, -1);

    // With equal sizes and one channel the buffer already has the layout of the display window, so
    // it goes to the link without the work buffer.
    if (bufferXSize == xSize && bufferYSize == ySize && channelCount == 1) {
      if (channelMap[0] >= 1) VDImageIO(handle, mode, channelMap[0], xOffset, yOffset, xSize, ySize, buffer);
      return;
    }
    IDBBuffAlloc();
    int64_t size = 0;
    uint8_t* work = IDBWindowBuffer(&size);
    // The number of whole display lines that the work buffer holds, but no more than the window
    // has. A buffer of 1,000,000 bytes and lines of 1024 give runs of 976 lines.
    const int runLines = static_cast<int>(std::min<int64_t>(size / xSize, ySize));
    // When not even one line fits, the writing loop below would step by 0 and never end.
    if (runLines == 0) IMPErrInt(18, IMP_ERROR, "WindBuffSize", static_cast<int>(size), -1);
    // Channels are interleaved by pixel: channel c starts at byte c of a line, and its samples lie
    // channelCount bytes apart.
    const int64_t stride = static_cast<int64_t>(bufferXSize) * channelCount;
    const int end = yOffset + ySize;

    for (int c = 0; c < channelCount; c++) {
      const int plane = channelMap[c];
      // On a read the skipped channel's bytes in the buffer keep their old values.
      if (plane < 1) continue;
      if (mode == 1) {
        const double scale = static_cast<double>(bufferYSize) / ySize;
        for (int start = yOffset; start < end; start += runLines) {
          const int count = std::min(runLines, end - start);
          for (int line = start; line < start + count; line++) {
            // The cap keeps a rounded product from naming a line past the buffer's end.
            int bufferLine = std::min(static_cast<int>((line - yOffset) * scale), bufferYSize - 1);
            // Takes one channel out of the interleaved line and stretches or shrinks it to the
            // display width, packed at its place within the run.
            Mov8U(1, bufferLine * stride + c, channelCount, bufferXSize, buffer,
                  static_cast<int64_t>(line - start) * xSize, 1, xSize, work);
          }
          VDImageIO(handle, 1, plane, xOffset, start, xSize, count, work);
        }
        continue;
      }
      const double scale = static_cast<double>(ySize) / bufferYSize;
      int runStart = -1, runCount = 0;
      for (int k = 0; k < bufferYSize; k++) {
        const int line = static_cast<int>(k * scale + yOffset);
        // Wanted lines never go backwards within a channel, so a new request is made only when the
        // line lies beyond the run held. An enlarged buffer thus reuses one display line several
        // times.
        if (runStart < 0 || line < runStart || line >= runStart + runCount) {
          runStart = line;
          runCount = std::min(runLines, end - line);
          VDImageIO(handle, 0, plane, xOffset, runStart, xSize, runCount, work);
        }
        Mov8U(1, static_cast<int64_t>(line - runStart) * xSize, 1, xSize, work, k * stride + c, channelCount,
              bufferXSize, buffer);
      }
    }
  });
}

int VDChanDescIO(FILE* handle, int mode, int plane, char* text) {
  IMPTrap([&] {
    VDDisplay* d = CheckHandle(handle);
    if (d->capabilities & VD_CAP_GEOREF) return;
    // The text is limited to 64 bytes with its ending zero. A write changes nothing.
    if (mode == 0 && text) std::snprintf(text, 64, "Image plane %d of video display.\n", plane);
  });
  return 0;
}

// Sends the script as request 31 and returns the server's answer as a heap string. The result is
// null when a transfer fails or the answer has no length, and the error text when an error was
// trapped.
char* VDExecuteScript(FILE* handle, const char* script, int argument) {
  char* result = nullptr;
  if (IMPTrap([&] {
        VDDisplay* d = CheckHandle(handle, "fp");
        if (!(d->capabilities & VD_CAP_V6)) {
          result = IMPCopyText("Pre-V6.0 Display ... doesn't support VDExecuteScript()");
          return;
        }
        const char* text = script ? script : "";
        const int length = static_cast<int>(std::strlen(text));
        // Rounds up to a multiple of 8 with at least one zero after the script: 5 characters go as
        // 8 bytes, 7 also as 8, but 8 go as 16.
        const int padded = length + 8 - (length + 8) % 8;
        std::string body(text, length);
        body.resize(padded, '\0');
        int32_t reply[V19_HEADER_WORDS] = {};
        // The reply block's first word is the length of the answer; 0 or less means there is none
        // to collect.
        if (!V19SendHeader(d->link, 31, padded, argument) || !V19Send(d->link, body.data(), padded) ||
            !V19AcceptBlock(d->link, reply) || reply[0] <= 0)
          return;
        // The length is the server's word: the answer grows with what
        // actually arrives.
        std::string answer;
        char chunk[4096];
        // Large answers come in pieces of at most 4096 bytes, so 10000 bytes arrive as 4096, 4096
        // and 1808.
        for (int32_t left = reply[0]; left > 0;) {
          int n = std::min<int32_t>(left, sizeof chunk);
          // A transfer that breaks off drops the pieces already received, and the result stays
          // null.
          if (!V19Accept(d->link, chunk, n)) return;
          answer.append(chunk, n);
          left -= n;
        }
        // The extra byte is for the ending zero, which the announced length is not relied on to
        // include.
        result = static_cast<char*>(std::malloc(answer.size() + 1));
        std::memcpy(result, answer.data(), answer.size());
        result[answer.size()] = '\0';
      }))
    return result;
  std::free(result);
  return IMPCopyText(imp_errstring ? imp_errstring : "");
}

int VDGeorefLayer(FILE* handle, int mode, int layerType, int layer, char* geosys, double* upperLeftX,
                  double* pixelWidth, double* upperLeftY, double* pixelHeight) {
  return IMPTrapValue(0, [&] {
    VDDisplay* d = CheckHandle(handle);
    CheckLayer(d, layerType, layer);
    if (d->capabilities & VD_CAP_GEOREF) {
      V19GeorefLayer(handle, mode, layerType, layer, geosys, upperLeftX, pixelWidth, upperLeftY, pixelHeight);
    } else if (mode == 0) {
      // The default georeferencing is the pixel grid: corner at 0, 0 and pixels of size 1. A write
      // to a display without the capability changes nothing.
      if (geosys) std::strcpy(geosys, "PIXEL");
      if (upperLeftX) *upperLeftX = 0.0;
      if (upperLeftY) *upperLeftY = 0.0;
      if (pixelWidth) *pixelWidth = 1.0;
      if (pixelHeight) *pixelHeight = 1.0;
    }
    // The answer is the code decoded from the name now in the caller's buffer, or 0 when no name
    // was asked for.
    return geosys ? DecodeGeosys(geosys, nullptr) : 0;
  });
}

int VDGeorefIO(FILE* handle, int mode, char* geosys, double* upperLeftX, double* pixelWidth, double* upperLeftY,
               double* pixelHeight) {
  // The display as a whole is addressed as layer 0, a number that CheckLayer accepts for this
  // layer type.
  return VDGeorefLayer(handle, mode, VD_LAYER_DISPLAY, 0, geosys, upperLeftX, pixelWidth, upperLeftY, pixelHeight);
}

int VDMouseEventRead(FILE* handle, int32_t* event) {
  return IMPTrapValue(0, [&] {
    VDDisplay* d = CheckHandle(handle);
    // The first word is the function's answer. Without event support it is set to 0, and the other
    // words of the record are left alone.
    if (d->capabilities & VD_CAP_EVENTS)
      V19MouseEventRead(handle, event);
    else
      event[0] = 0;
    return event[0];
  });
}

int VDPlayEvent(FILE* handle, const char* text) {
  return IMPTrapValue(0, [&] {
    VDDisplay* d = CheckHandle(handle);
    // The same 0 stands for a display without event support and for a request that failed.
    return (d->capabilities & VD_CAP_EVENTS) ? V19PlayEvent(handle, text) : 0;
  });
}

int VDProjectionIO(FILE* handle, int mode, int layerType, int layer, ProjInfo_t* projection) {
  return IMPTrapValue(0, [&] {
    VDDisplay* d = CheckHandle(handle);
    CheckLayer(d, layerType, layer);
    // Without the capability a read gets the pixel grid as its projection, while a write leaves
    // the record as it is. Either way the answer is decoded from the record's own name.
    if (d->capabilities & VD_CAP_V6)
      V19ProjectionIO(handle, mode, layerType, layer, projection);
    else if (mode == 0)
      Geosys2ProjInfo(projection, "PIXEL", 0.0, 0.0, 1.0, 1.0);
    return DecodeGeosys(projection->geosys, nullptr);
  });
}

int VDGDBProjectionIO(FILE* handle, int mode, ProjInfo_t* projection) {
  return VDProjectionIO(handle, mode, VD_LAYER_DISPLAY, 0, projection);
}

void VDSourceIO(FILE* handle, int mode, int layerType, int layer, int* first, char* text, int* second, int* window) {
  IMPTrap([&] {
    VDDisplay* d = CheckHandle(handle);
    // Source information belongs to a single plane, so the whole display is refused before the
    // layer number is looked at.
    if (layerType == VD_LAYER_DISPLAY) IMPErrChar(11, IMP_FATAL, "layer_type", "LAYER_DISPLAY");
    CheckLayer(d, layerType, layer);
    if (d->capabilities & VD_CAP_V6) {
      V19SourceIO(handle, mode, layerType, layer, first, text, second, window);
      return;
    }
    // On a display without the capability a write is dropped silently, and a read gives zeros and
    // an empty text in whichever outputs were supplied.
    if (mode != 0) return;
    if (first) *first = 0;
    if (second) *second = 0;
    if (text) text[0] = '\0';
    if (window) std::fill(window, window + 4, 0);
  });
}
