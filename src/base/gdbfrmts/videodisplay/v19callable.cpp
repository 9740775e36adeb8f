// The table of ten numbered links that v19ope_ fills and v19clo_ frees, and the by-address wrappers of each display
// request; a link that no place can hold is closed at once.
#include "base/gdbfrmts/videodisplay/v19callable.h"

#include <cstdio>
#include <cstring>

#include "base/gdbfrmts/videodisplay/v19messages.h"
#include "base/low/v19link.h"

namespace {

// Turns the number a caller passes by address into a link kept in a fixed table, then hands the
// request on with its scalar arguments read out. v19ope_ has to come first: it resets the table
// once, opens the link and gives out its number. The other requests look that number up through
// LinkOf and skip their work when it finds nothing, and v19clo_ closes the link and frees its
// place. The table and its counter are shared by all callers without a lock, so calls from several
// threads must be kept apart outside.
struct Place {
  int number;  // 0 when free
  int link;
};

constexpr int kPlaces = 10;
Place gPlaces[kPlaces];
// Before the first open the table is all zeros. That is harmless to LinkOf, which looks only for
// numbers from 1 on.
bool gCleared = false;
// Only grows, so a number is not given out again after its link closes. Open twice, close 1 and
// open again: the first place now holds number 3, and an old 1 finds nothing.
int gCounter = 0;

// The link of a number, -1 when none.
int LinkOf(const int* number) {
  // Numbers below 1 are refused before the search, because 0 marks a free place and would match
  // one.
  if (!number || *number < 1) return -1;
  for (const Place& p : gPlaces)
    if (p.number == *number) return p.link;
  return -1;
}

}  // namespace

// For callers that hold the number by value; the same lookup as the requests below.
int V19CallableLink(int linkNumber) { return LinkOf(&linkNumber); }

extern "C" {

void v19ope_(int* linkNumber, const char* deviceName, const int* parameters) {
  if (!gCleared) {
    for (Place& p : gPlaces) p = {0, -1};
    gCleared = true;
  }
  // One byte more than is copied, zero-filled, because strncpy adds no end mark to a name of four
  // or more characters.
  char device[5] = {};
  if (deviceName) std::strncpy(device, deviceName, 4);
  const int link = V19Open(device, parameters ? parameters[5] : 0, parameters ? parameters[6] : 0);
  if (link < 0) {
    *linkNumber = -1;
    std::fputs(
        "Attempt to access the display handler has failed.  Either a\n"
        "display handler process is not running, or the communication\n"
        "parameters are lost.  Please exit any existing display handlers\n"
        "and start a new one using VDINIT.\n\n",
        stdout);
    std::fflush(stdout);
    return;
  }
  for (Place& p : gPlaces) {
    if (p.number != 0) continue;
    // Counted up before use, so the first number is 1 and 0 keeps its meaning of a free place.
    p = {++gCounter, link};
    *linkNumber = p.number;
    return;
  }
  // No place to keep it: a link nobody can name would stay open for good.
  V19Close(link);
  *linkNumber = -1;
}

void v19clo_(const int* linkNumber) {
  if (!linkNumber) return;
  for (Place& p : gPlaces) {
    // The second test keeps a caller's 0 from matching free places and closing link -1.
    if (p.number != *linkNumber || p.number == 0) continue;
    // The link must be closed before the place is reset, since the place holds the only copy of
    // it.
    V19Close(p.link);
    p = {0, -1};
  }
}

void v19ari_(const int* n, const int* function, const int* imageOut, const int* image1, const int* image2,
             const float* constant, int* result) {
  // Requests with a result store 0 for an unknown number, so the caller never reads an old value.
  // The other arguments are read only when there is a link. A constant of 2.9 is sent as 2.
  const int link = LinkOf(n);
  *result = link < 0 ? 0 : V19Arithmetic(link, *function, *imageOut, *image1, *image2, static_cast<int>(*constant));
}

void v19cle_(const int* n, const int* function, const int* plane) {
  // Link 0 is a valid link, so the test is for negative values. This holds for all the requests
  // below.
  if (int link = LinkOf(n); link >= 0) V19Clear(link, *function, *plane);
}

void v19cur_(const int* n, const int* mode, int* x, int* y) {
  if (int link = LinkOf(n); link >= 0) V19CursorPos(link, *mode, x, y);
}

void v19fll_(const int* n, const int* values4) {
  if (int link = LinkOf(n); link >= 0) V19Fill(link, values4);
}

void v19gra_(const int* n, const int* mode, const int* plane, const int* x, const int* y, const int* width,
             const int* height, uint8_t* bits) {
  if (int link = LinkOf(n); link >= 0) V19BitmapIO(link, *mode, *plane, *x, *y, *width, *height, bits);
}

void v19his_(const int* n, const int* imagePlane, const int* graphicPlane, int32_t* counts256, int* result) {
  // Without a link the result is 0 and the 256 counts keep what the caller had in them.
  const int link = LinkOf(n);
  *result = link < 0 ? 0 : V19Histogram(link, *imagePlane, *graphicPlane, counts256);
}

void v19ima_(const int* n, const int* mode, const int* plane, const int* x, const int* y, const int* width,
             const int* height, uint8_t* bytes) {
  if (int link = LinkOf(n); link >= 0) V19ImageIO(link, *mode, *plane, *x, *y, *width, *height, bytes);
}

void v19lut_(const int* n, const int* mode, const int* table, int32_t* lut256) {
  if (int link = LinkOf(n); link >= 0) V19LutIO(link, *mode, *table, lut256);
}

void v19pse_(const int* n, const int* mode, int32_t* pct768) {
  if (int link = LinkOf(n); link >= 0) V19PctIO(link, *mode, pct768);
}

void v19res_(const int* n) {
  if (int link = LinkOf(n); link >= 0) V19Reset(link);
}

void v19sta_(const int* n, const int* mode, uint8_t* status320) {
  if (int link = LinkOf(n); link >= 0) V19StatusIO(link, *mode, status320);
}

void v19vec_(const int* n, const int* function, const int* plane, const int* count, const int32_t* values) {
  if (int link = LinkOf(n); link >= 0) V19Vector(link, *function, *plane, *count, values);
}

void v19vie_(const int* n, const int* mode, float* xZoom, float* yZoom, int* xScroll, int* yScroll) {
  if (int link = LinkOf(n); link >= 0) V19View(link, *mode, xZoom, yZoom, xScroll, yScroll);
}

void v19zoo_(const int* n, const float* xZoom, const float* yZoom) {
  if (int link = LinkOf(n); link >= 0) V19Zoom(link, *xZoom, *yZoom);
}

void v19zsc_(const int* n, const int* mode, float* xZoom, float* yZoom, int* values4) {
  if (int link = LinkOf(n); link >= 0) V19ZoomScroll(link, *mode, xZoom, yZoom, values4);
}

void v19geo_(const int* n, const int* mode, const int* layerType, const int* layer, char* name16, double* upperLeftX,
             double* pixelWidth, double* upperLeftY, double* pixelHeight) {
  const int link = LinkOf(n);
  // Leaves before the mode is read, so an unknown number changes none of the caller's values.
  if (link < 0) return;
  // The caller's name is a 16-character field without an end mark.
  char name[17] = {};
  // The seventeenth byte stays zero and ends the text for the link function, which measures it
  // with strlen. When reading, that function also writes its end mark there.
  if (*mode == 1) std::memcpy(name, name16, 16);
  // The name goes back only after a successful read, and only its 16 characters, so the byte after
  // the caller's field is not touched.
  if (V19LinkGeorefLayer(link, *mode, *layerType, *layer, name, upperLeftX, pixelWidth, upperLeftY, pixelHeight) &&
      *mode == 0)
    std::memcpy(name16, name, 16);
}

void v19mou_(const int* n, int32_t* event16) {
  if (int link = LinkOf(n); link >= 0) V19LinkMouseEventRead(link, event16);
}

void v19fil_(void*, void*, void*, void*, void*, void*, int* done) { *done = 1; }

void v19cap_() {}

void v19sha_() {}
}
