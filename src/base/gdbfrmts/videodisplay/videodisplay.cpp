#include "base/gdbfrmts/videodisplay/videodisplay.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/promote.h"
#include "base/low/v19link.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "base/raster/pixelmove.h"

namespace {

struct VDDisplay {
  VDDisplay* next;
  FILE* handle;
  int kind;
  int width, height;
  int imagePlanes, graphicPlanes;
  int capabilities;
  int link;
};

VDDisplay* gDisplays = nullptr;

// The current display: the one VDPromote found last (it heads the list).
VDDisplay* Current() { return gDisplays; }

// Error 11 naming the handle argument unless it is an open display, which
// becomes the current one.
VDDisplay* CheckHandle(FILE* handle, const char* name = "vd_fp") {
  if (!IMPHandleValid(handle) || !VDPromote(handle)) IMPErrChar(11, IMP_FATAL, name, "");
  return Current();
}

void CheckLayer(const VDDisplay* d, int layerType, int layer) {
  if (layerType == VD_LAYER_IMAGE && (layer < 1 || layer > d->imagePlanes))
    IMPErrInt(21, IMP_FATAL, "layer", layer, -1);
  if (layerType == VD_LAYER_GRAPHIC && (layer < 1 || layer > d->graphicPlanes))
    IMPErrInt(23, IMP_FATAL, "layer", layer, -1);
}

int LinkOf(FILE* handle) {
  VDDisplay* d = CheckHandle(handle);
  return d->link;
}

// A fixed text field: the text, cut to the field, zero bytes after it.
void PutField(char* field, size_t size, const char* text) {
  std::memset(field, 0, size);
  if (text) std::memcpy(field, text, std::min(size, std::strlen(text)));
}

}  // namespace

FILE* VDAddDisplay(int link, int kind, int width, int height, int imagePlanes, int graphicPlanes) {
  if (width < 1 || height < 1 || imagePlanes < 0 || graphicPlanes < 0) return nullptr;
  auto* d = new VDDisplay{gDisplays, nullptr, kind, width, height, imagePlanes, graphicPlanes, V19Flags(link), link};
  d->handle = static_cast<FILE*>(fpAlloc("Video Display", GDB_FORMAT_SOCKET, nullptr));
  gDisplays = d;
  return d->handle;
}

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
  const int64_t size = static_cast<int64_t>(xSize) * ySize;
  if (size < 0 || size > INT32_MAX) IMPErrInt(133, IMP_ERROR, "size", static_cast<int>(size), -1);
  if (!V19SendHeader(d->link, 7, mode, plane, xOffset, yOffset, xSize, ySize)) {
    std::fprintf(stderr, "Error writing on stream socket\n");
    return 0;
  }
  if (mode == 0) {
    if (V19Accept(d->link, bytes, static_cast<int>(size))) return 1;
    std::fprintf(stderr, "Error reading from handler\n");
    return 0;
  }
  if (!V19Send(d->link, bytes, static_cast<int>(size))) {
    std::fprintf(stderr, "Error writing on to handler\n");
    return 0;
  }
  int32_t ack[V19_HEADER_WORDS];
  if (V19Accept(d->link, ack, sizeof ack)) return 1;
  std::fprintf(stderr, "Error getting coordination message\n");
  return 0;
}

int V19GeorefLayer(FILE* handle, int mode, int layerType, int layer, char* geosys, double* upperLeftX,
                   double* pixelWidth, double* upperLeftY, double* pixelHeight) {
  int link = LinkOf(handle);
  double* values[4] = {upperLeftX, pixelWidth, upperLeftY, pixelHeight};
  char name[16];
  double block[8] = {};
  if (!V19SendHeader(link, 21, mode, layerType, layer)) return 0;
  if (mode == 1) {
    std::memset(name, ' ', sizeof name);
    if (geosys) std::memcpy(name, geosys, std::min(sizeof name, std::strlen(geosys)));
    for (int i = 0; i < 4; i++) block[i] = values[i] ? *values[i] : 0;
    return V19Send(link, name, sizeof name) && V19Send(link, block, sizeof block);
  }
  if (!V19Accept(link, name, sizeof name) || !V19Accept(link, block, sizeof block)) return 0;
  if (geosys) {
    std::memcpy(geosys, name, sizeof name);
    geosys[sizeof name] = '\0';
  }
  for (int i = 0; i < 4; i++)
    if (values[i]) *values[i] = block[i];
  return 1;
}

int V19MouseEventRead(FILE* handle, int32_t* event) {
  int link = LinkOf(handle);
  if (!(V19Flags(link) & VD_CAP_EVENTS)) {
    event[0] = 0;
    return 0;
  }
  return V19SendHeader(link, 27, 0) && V19Accept(link, event, 16 * sizeof(int32_t));
}

int V19PlayEvent(FILE* handle, const char* text) {
  int link = LinkOf(handle);
  if (!(V19Flags(link) & VD_CAP_EVENTS)) return 0;
  const char* t = text ? text : "";
  int length = static_cast<int>(std::strlen(t)) + 1;
  int32_t reply[V19_HEADER_WORDS] = {};
  if (!V19SendHeader(link, 28, length) || !V19Send(link, t, length) || !V19Accept(link, reply, sizeof reply))
    return 0;
  return reply[0];
}

int V19SourceIO(FILE* handle, int mode, int layerType, int layer, int* first, char* text, int* second, int* window) {
  int link = LinkOf(handle);
  char field[256];
  int32_t block[16] = {};
  if (!V19SendHeader(link, 29, mode, layerType, layer)) return 0;
  if (mode == 1) {
    PutField(field, sizeof field - 1, text);
    field[255] = '\0';
    block[0] = first ? *first : 0;
    block[1] = second ? *second : 0;
    for (int i = 0; i < 4; i++) block[2 + i] = window ? window[i] : 0;
    return V19Send(link, field, sizeof field) && V19Send(link, block, sizeof block);
  }
  if (!V19Accept(link, field, sizeof field) || !V19Accept(link, block, sizeof block)) return 0;
  field[255] = '\0';
  if (text) std::memcpy(text, field, sizeof field);
  if (first) *first = block[0];
  if (second) *second = block[1];
  if (window)
    for (int i = 0; i < 4; i++) window[i] = block[2 + i];
  return 1;
}

int V19ProjectionIO(FILE* handle, int mode, int layerType, int layer, ProjInfo_t* projection) {
  int link = LinkOf(handle);
  char name[16];
  double block[8] = {};
  if (!V19SendHeader(link, 30, mode, layerType, layer)) return 0;
  if (mode == 1) {
    PutField(name, sizeof name, projection->geosys);
    block[0] = projection->ul_x;
    block[1] = projection->ul_y;
    block[2] = projection->pixel_x;
    block[3] = projection->pixel_y;
    char* parms = ProjInfo2Parms(projection);
    std::string text = parms ? parms : "";
    std::free(parms);
    int32_t length = static_cast<int32_t>(text.size()) + 1;
    return V19Send(link, name, sizeof name) && V19Send(link, block, sizeof block) && V19Send(link, &length, 4) &&
           V19Send(link, text.c_str(), length);
  }
  InitProjInfo(projection, 0);
  int32_t length = 0;
  if (!V19Accept(link, name, sizeof name) || !V19Accept(link, block, sizeof block) || !V19Accept(link, &length, 4))
    return 0;
  // The length comes from the server: read the text in steps, never
  // trusting it for one allocation.
  if (length < 0) return 0;
  std::string text;
  char chunk[4096];
  for (int32_t left = length; left > 0;) {
    int n = std::min<int32_t>(left, sizeof chunk);
    if (!V19Accept(link, chunk, n)) return 0;
    text.append(chunk, n);
    left -= n;
  }
  text = text.c_str();
  std::string geosys(name, strnlen(name, sizeof name));
  Geosys2ProjInfo(projection, geosys.c_str(), block[0], block[1], block[2], block[3]);
  ProjParms2Info(text.c_str(), projection);
  return 1;
}

// ---- display-channel operations ----

void VDByteChanIO(FILE* handle, int mode, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer,
                  int bufferXSize, int bufferYSize, int channelCount, const int* channelMap) {
  IMPTrap([&] {
    VDDisplay* d = CheckHandle(handle);
    if (xOffset < 0 || xOffset >= d->width) IMPErrInt(62, IMP_FATAL, "idbxof", xOffset, -1);
    if (xSize < 1 || xOffset + xSize > d->width) IMPErrInt(133, IMP_FATAL, "idbxsz", xSize, -1);
    if (yOffset < 0 || yOffset >= d->height) IMPErrInt(62, IMP_FATAL, "idbyof", yOffset, -1);
    if (ySize < 1 || yOffset + ySize > d->height) IMPErrInt(133, IMP_FATAL, "idbysz", ySize, -1);
    if (channelCount < 0) IMPErrInt(49, IMP_FATAL, "bufchn", channelCount, -1);
    for (int i = 0; i < channelCount; i++)
      if (channelMap[i] < -1 || channelMap[i] > d->imagePlanes) IMPErrInt(21, IMP_FATAL, "chnmap", channelMap[i], i);
    // An empty buffer would leave no line to take a display line from.
    if (bufferXSize < 1) IMPErrInt(133, IMP_FATAL, "bufxsz", bufferXSize, -1);
    if (bufferYSize < 1) IMPErrInt(133, IMP_FATAL, "bufysz", bufferYSize, -1);

    if (bufferXSize == xSize && bufferYSize == ySize && channelCount == 1) {
      if (channelMap[0] >= 1) VDImageIO(handle, mode, channelMap[0], xOffset, yOffset, xSize, ySize, buffer);
      return;
    }
    IDBBuffAlloc();
    int64_t size = 0;
    uint8_t* work = IDBWindowBuffer(&size);
    const int runLines = static_cast<int>(std::min<int64_t>(size / xSize, ySize));
    if (runLines == 0) IMPErrInt(18, IMP_ERROR, "WindBuffSize", static_cast<int>(size), -1);
    const int64_t stride = static_cast<int64_t>(bufferXSize) * channelCount;
    const int end = yOffset + ySize;

    for (int c = 0; c < channelCount; c++) {
      const int plane = channelMap[c];
      if (plane < 1) continue;
      if (mode == 1) {
        const double scale = static_cast<double>(bufferYSize) / ySize;
        for (int start = yOffset; start < end; start += runLines) {
          const int count = std::min(runLines, end - start);
          for (int line = start; line < start + count; line++) {
            int bufferLine = std::min(static_cast<int>((line - yOffset) * scale), bufferYSize - 1);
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
    if (mode == 0 && text) std::snprintf(text, 64, "Image plane %d of video display.\n", plane);
  });
  return 0;
}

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
        const int padded = length + 8 - (length + 8) % 8;
        std::string body(text, length);
        body.resize(padded, '\0');
        int32_t reply[V19_HEADER_WORDS] = {};
        if (!V19SendHeader(d->link, 31, padded, argument) || !V19Send(d->link, body.data(), padded) ||
            !V19Accept(d->link, reply, sizeof reply) || reply[0] <= 0)
          return;
        // The length is the server's word: the answer grows with what
        // actually arrives.
        std::string answer;
        char chunk[4096];
        for (int32_t left = reply[0]; left > 0;) {
          int n = std::min<int32_t>(left, sizeof chunk);
          if (!V19Accept(d->link, chunk, n)) return;
          answer.append(chunk, n);
          left -= n;
        }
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
      if (geosys) std::strcpy(geosys, "PIXEL");
      if (upperLeftX) *upperLeftX = 0.0;
      if (upperLeftY) *upperLeftY = 0.0;
      if (pixelWidth) *pixelWidth = 1.0;
      if (pixelHeight) *pixelHeight = 1.0;
    }
    return geosys ? DecodeGeosys(geosys, nullptr) : 0;
  });
}

int VDGeorefIO(FILE* handle, int mode, char* geosys, double* upperLeftX, double* pixelWidth, double* upperLeftY,
               double* pixelHeight) {
  return VDGeorefLayer(handle, mode, VD_LAYER_DISPLAY, 0, geosys, upperLeftX, pixelWidth, upperLeftY, pixelHeight);
}

int VDMouseEventRead(FILE* handle, int32_t* event) {
  return IMPTrapValue(0, [&] {
    VDDisplay* d = CheckHandle(handle);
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
    return (d->capabilities & VD_CAP_EVENTS) ? V19PlayEvent(handle, text) : 0;
  });
}

int VDProjectionIO(FILE* handle, int mode, int layerType, int layer, ProjInfo_t* projection) {
  return IMPTrapValue(0, [&] {
    VDDisplay* d = CheckHandle(handle);
    CheckLayer(d, layerType, layer);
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

void VDSourceIO(FILE* handle, int mode, int layerType, int layer, int* first, char* text, int* second,
                int* window) {
  IMPTrap([&] {
    VDDisplay* d = CheckHandle(handle);
    if (layerType == VD_LAYER_DISPLAY) IMPErrChar(11, IMP_FATAL, "layer_type", "LAYER_DISPLAY");
    CheckLayer(d, layerType, layer);
    if (d->capabilities & VD_CAP_V6) {
      V19SourceIO(handle, mode, layerType, layer, first, text, second, window);
      return;
    }
    if (mode != 0) return;
    if (first) *first = 0;
    if (second) *second = 0;
    if (text) text[0] = '\0';
    if (window) std::fill(window, window + 4, 0);
  });
}
