/*
 * Stands in for a drawing device whose slots draw nothing: each slot packs its arguments into a
 * Call and appends it to one list shared by the whole process. Tests open a context with Opened,
 * call the code under test and then read Calls(). Registration hands FillAll or FillSparse to the
 * device layer under two names, and it has to happen before a context is opened by name. Clear
 * empties the list but leaves gSetPatternAnswer alone.
 */
#include "recdevice.h"

#include <cstdlib>
#include <cstring>

namespace recdevice {

// Stays in force until a test sets it again.
int gSetPatternAnswer = 0;

// The list is built on first use and lives to the end of the process, so its contents carry over
// from one Opened to the next unless cleared.
std::vector<Call>& Calls() {
  static std::vector<Call> calls;
  return calls;
}

void Clear() { Calls().clear(); }

// The four hooks have empty bodies, so pixel output through them leaves no entry in Calls().
void PixelNormal() {}
void PixelPattern() {}
void PixelPatternCell() {}
void PixelTransparent() {}

namespace {

// Answers 1, which the slots that return it pass on as their own result.
int Record(const char* slot, std::vector<double> numbers = {}, std::string text = {},
           std::vector<GDBVertex> vertices = {}, std::vector<int> markers = {}) {
  Calls().push_back({slot, std::move(numbers), std::move(text), std::move(vertices), std::move(markers)});
  return 1;
}

// Copies the vertices, because the record is read after the caller's array may be gone. Null gives
// an empty list whatever n is.
std::vector<GDBVertex> Copy(const GDBVertex* v, int n) {
  return v ? std::vector<GDBVertex>(v, v + n) : std::vector<GDBVertex>{};
}

int Open(VDS_t* vds, va_list* args) {
  // The list comes by pointer, so each read moves the caller's list on: width has to be read
  // before height, both as int.
  int width = va_arg(*args, int);
  int height = va_arg(*args, int);
  vds->pixWidth = width;
  vds->pixHeight = height;
  vds->ppNormal = PixelNormal;
  vds->ppPattern = PixelPattern;
  vds->ppPatternCell = PixelPatternCell;
  vds->ppTransparent = PixelTransparent;
  vds->pp = PixelNormal;
  return Record("Open", {double(width), double(height)});
}

}  // namespace

void FillAll(OMXDeviceFuncs_t* t) {
  t->name = strdup("RecorderInternal");
  t->Open = Open;
  t->Close = [](VDS_t*) { return Record("Close"); };
  t->SetMedia = [](VDS_t*, va_list* args) {
    int a = va_arg(*args, int);
    int b = va_arg(*args, int);
    return Record("SetMedia", {double(a), double(b)});
  };
  // Answers a fixed 2.5 and not the 1 from Record.
  t->GetResolution = [](VDS_t*) {
    Record("GetResolution");
    return 2.5;
  };
  t->Redraw = [](VDS_t*) { return Record("Redraw"); };
  t->Flush = [](VDS_t*) { return Record("Flush"); };
  // Keeps only the first red byte of the image, so r must hold at least one; green and blue are
  // ignored.
  t->PutImage = [](VDS_t*, const uint8_t* r, const uint8_t*, const uint8_t*, int w, int h, double x0, double x1,
                   double y0, double y1) {
    return Record("PutImage", {double(r[0]), double(w), double(h), x0, x1, y0, y1});
  };
  t->InitClip = [](VDS_t*) { return Record("InitClip"); };
  t->RectClip = [](VDS_t*, double a, double b, double c, double d) { return Record("RectClip", {a, b, c, d}); };
  t->Clip = [](VDS_t*, const GDBVertex* v, int n, int mode) { return Record("Clip", {double(mode)}, {}, Copy(v, n)); };
  t->SetPixel = [](VDS_t*, double x, double y) { return Record("SetPixel", {x, y}); };
  t->Line = [](VDS_t*, const GDBVertex* v, int n) { return Record("Line", {}, {}, Copy(v, n)); };
  t->FilledPolygon = [](VDS_t*, const GDBVertex* v, int n) { return Record("FilledPolygon", {}, {}, Copy(v, n)); };
  t->Ellipse = [](VDS_t*, const GDBVertex* c, double rx, double ry) {
    return Record("Ellipse", {rx, ry}, {}, Copy(c, 1));
  };
  t->FilledEllipse = [](VDS_t*, const GDBVertex* c, double rx, double ry) {
    return Record("FilledEllipse", {rx, ry}, {}, Copy(c, 1));
  };
  t->FilledArea = [](VDS_t*, const GDBVertex* v, const int32_t* m, int n) {
    return Record("FilledArea", {}, {}, Copy(v, n), std::vector<int>(m, m + n));
  };
  t->PointWUX = [](VDS_t*, int x, int y) { return Record("PointWUX", {double(x), double(y)}); };
  t->LineWUX = [](VDS_t*, int a, int b, int c, int d) {
    return Record("LineWUX", {double(a), double(b), double(c), double(d)});
  };
  t->EllipseWUX = [](VDS_t*, int a, int b, int c, int d) {
    return Record("EllipseWUX", {double(a), double(b), double(c), double(d)});
  };
  // Reads the first point without looking at n, so the polygon must have at least one.
  t->FillPolygonWUX = [](VDS_t*, const OMXPointWUX_t* p, int n) {
    return Record("FillPolygonWUX", {double(p[0].x), double(p[0].y), double(n)});
  };
  t->FillRectangleWUX = [](VDS_t*, int a, int b, int c, int d) {
    return Record("FillRectangleWUX", {double(a), double(b), double(c), double(d)});
  };
  t->RectangleWUX = [](VDS_t*, int a, int b, int c, int d) {
    return Record("RectangleWUX", {double(a), double(b), double(c), double(d)});
  };
  t->SetPattern = [](VDS_t*, OMXPattern_t* p) {
    Record("SetPattern",
           {double(p->id), p->scale, p->offset[0], p->offset[1], p->roundedOrigin[0], p->roundedOrigin[1]});
    return gSetPatternAnswer;
  };
  t->EndPattern = [](VDS_t*) { return Record("EndPattern"); };
  t->DrawText = [](VDS_t*, const char* s, const GDBVertex* p) { return Record("DrawText", {}, s, Copy(p, 1)); };
  t->DrawTextWUX = [](VDS_t*, intptr_t a, intptr_t b, intptr_t c) {
    return Record("DrawTextWUX", {double(a), double(b), double(c)});
  };
  t->GetTextBox = [](VDS_t*, const char* s, int32_t* w, int32_t* h) {
    *w = 600;
    *h = 700;
    return Record("GetTextBox", {}, s);
  };
}

void FillSparse(OMXDeviceFuncs_t* t) {
  // Must come first, since FillAll sets every slot and would undo the nulls below.
  FillAll(t);
  t->FilledArea = nullptr;
  t->InitClip = nullptr;
  t->GetTextBox = nullptr;
}

Opened::Opened(const char* device) : vds(OMXCreateVDS()) {
  // The names must be known before OMXOpenDevice looks one up. The final Clear drops what opening
  // itself recorded, so a test sees its own calls only.
  Register();
  OMXOpenDevice(vds, device, 64, 8);
  Clear();
}

Opened::~Opened() { OMXDestroyVDS(vds); }

void Register() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterOMXDevice();
  OMXRegister("Recorder", kRecorderCaps, FillAll);
  OMXRegister("Sparse", kSparseCaps, FillSparse);
}

}  // namespace recdevice
