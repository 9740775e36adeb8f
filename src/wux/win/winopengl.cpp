// OpenGL on the toolkit's windows: the drawing-context twins, which draw
// into the front buffer in window pixels (origin top-left, y down, turned
// into OpenGL's bottom-left origin), the OpenGL members of pixmaps, the
// reading of OpenGL buffers into images, and the OpenGL pixmap's window.
#include "wux/win/winopengl.h"

#include <GL/gl.h>

#include <cstdlib>
#include <vector>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/omxrst/pixmap.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/glpixmap.h"
#include "wux/image.h"
#include "wux/opengl.h"
#include "wux/pixmap.h"
#include "wux/win/wincontrols.h"
#include "wux/win/winmain.h"
#include "wux/win/winpixmap.h"

namespace {

// OpenGL's RGBA bytes: red at bit 0, green at 8, blue at 16, rows not
// padded, bottom row first.
PMHPreferPixmap GLLayout() {
  PMHPreferPixmap layout{};
  layout.bytesPerPixel = 4;
  layout.depth = 32;
  // Four-byte pixels make each row a multiple of four bytes, so OpenGL's default row alignment of
  // 4 adds no padding either and the two layouts agree.
  layout.rowAlignment = 1;
  layout.redShift = 0;
  layout.greenShift = 8;
  layout.blueShift = 16;
  layout.rowsTopDown = 0;
  return layout;
}

// Reads a rectangle (window pixels) of the current read buffer.
WUXImage* ReadGL(OpenGLWrapper* gl, int pixmapHeight, int x, int y, int width, int height) {
  // The size test also keeps a negative width or height from turning into a huge size_t in the
  // allocation below.
  if (!gl || width <= 0 || height <= 0) return nullptr;
  std::vector<unsigned char> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  // glReadPixels wants the lower-left corner counted from the bottom. With pixmapHeight 100, y 10
  // and height 20 the start is 70, so OpenGL rows 70 to 89 are read, which are window rows 10 to
  // 29.
  gl->glReadPixels(x, pixmapHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  const PMHPreferPixmap layout = GLLayout();
  unsigned char *red = nullptr, *green = nullptr, *blue = nullptr;
  // Splits the RGBA bytes into one plane per colour, using the layout to find each byte and the
  // row order. The planes belong to this function, which frees them once the image has been built.
  PMHUnpackPixmap(&layout, rgba.data(), width, height, &red, &green, &blue);
  auto* image = new WUXImage(WUXImageRGB, width, height, red, green, blue, 1);
  std::free(red);
  std::free(green);
  std::free(blue);
  return image;
}

// Both overloads cast without a check, so the record must be of the type that goes with the pixmap
// class. Callers that can run before the pixmap is realized test the result for null.
WINPixmapRecord* Rec(const WUXPixmap* pixmap) { return static_cast<WINPixmapRecord*>(pixmap->GetNativeRecord()); }
WINGLPixmapRecord* Rec(const WUXGLPixmap* pixmap) { return static_cast<WINGLPixmapRecord*>(pixmap->GetNativeRecord()); }

// --- the twins ---------------------------------------------------------------------

int HeightOf(const WUXDrawContext* c) { return c->GetPixmap()->GetYSize(); }

// Sets the context's current colour from the drawing attributes. It stays in force until the next
// colour call, so each Emit function that uses it calls it again before glBegin.
void Color(OpenGLWrapper* gl, const WUXDrawContext* c) {
  const XOMColor& color = c->GetDCAttrib()->color;
  gl->glColor3ub(static_cast<unsigned char>(color.GetRed()), static_cast<unsigned char>(color.GetGreen()),
                 static_cast<unsigned char>(color.GetBlue()));
}

// The vertices of a polyline under the line-end rule: both ends of the
// first pair, the second end of each later pair.
void PolyVertices(OpenGLWrapper* gl, int height, const WUXPoint* points, int count) {
  // With fewer than two points the loop emits nothing. The line-end rule depends on direction, so
  // a shared point can get different coordinates in its two pairs; only its value as the second
  // end of the earlier pair is sent. For height 100 and points (0,0), (10,0), (10,10) the vertices
  // are (0,100), (11,99) and (10,89).
  for (int i = 0; i + 1 < count; ++i) {
    double ends[4];
    WUXGLLineEnds(height, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, ends);
    if (i == 0) gl->glVertex2d(ends[0], ends[1]);
    gl->glVertex2d(ends[2], ends[3]);
  }
}

void EmitPoint(OpenGLWrapper* gl, WUXDrawContext* c, int x, int y) {
  Color(gl, c);
  gl->glBegin(GL_POINTS);
  // The added half aims at the middle of the pixel, so rounding cannot push the point into a
  // neighbour. For height 100, window pixel (0,0) becomes (0.5, 99.5).
  gl->glVertex2d(x + 0.5, HeightOf(c) - y - 1 + 0.5);
  gl->glEnd();
}

void EmitLine(OpenGLWrapper* gl, WUXDrawContext* c, int x1, int y1, int x2, int y2) {
  double ends[4];
  WUXGLLineEnds(HeightOf(c), x1, y1, x2, y2, ends);
  if (c->GetDCAttrib()->function == WUXDrawInvert) return;
  Color(gl, c);
  gl->glBegin(GL_LINES);
  gl->glVertex2d(ends[0], ends[1]);
  gl->glVertex2d(ends[2], ends[3]);
  gl->glEnd();
}

void EmitLines(OpenGLWrapper* gl, WUXDrawContext* c, const WUXPoint* points, int count) {
  // A strip needs two points. When this returns early, Twin still selects the buffer and
  // refreshes.
  if (count < 2 || c->GetDCAttrib()->function == WUXDrawInvert) return;
  Color(gl, c);
  gl->glBegin(GL_LINE_STRIP);
  PolyVertices(gl, HeightOf(c), points, count);
  gl->glEnd();
}

void EmitPolygon(OpenGLWrapper* gl, WUXDrawContext* c, const WUXPoint* points, int count) {
  // The fill mode is context state: it is set even when the invert test then ends the call, and it
  // is not put back afterwards.
  gl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  if (c->GetDCAttrib()->function == WUXDrawInvert) return;
  Color(gl, c);
  gl->glBegin(GL_POLYGON);
  PolyVertices(gl, HeightOf(c), points, count);
  gl->glEnd();
}

// Writes five points, so p must have room for them. The first corner is repeated at the end
// because EmitLines draws an open strip and needs the fourth side spelled out.
void RectanglePoints(int x, int y, int w, int h, WUXPoint* p) {
  p[0] = {x, y};
  p[1] = {x + w, y};
  p[2] = {x + w, y + h};
  p[3] = {x, y + h};
  p[4] = {x, y};
}

// Paints the area as a filled polygon in the clear colour, which confines the clearing to the
// rectangle without touching the scissor state. The corners are plain edges and not line ends: for
// H 100, y 10 and h 20 the polygon runs from 90 down to 70, exactly 20 rows.
void EmitClear(OpenGLWrapper* gl, WUXDrawContext* c, int x, int y, int w, int h) {
  float clear[4] = {0, 0, 0, 0};
  gl->glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  gl->glColor3f(clear[0], clear[1], clear[2]);
  gl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  const int H = HeightOf(c);
  gl->glBegin(GL_POLYGON);
  gl->glVertex2d(x, H - y);
  gl->glVertex2d(x + w, H - y);
  gl->glVertex2d(x + w, H - y - h);
  gl->glVertex2d(x, H - y - h);
  gl->glVertex2d(x, H - y);
  gl->glEnd();
}

void EmitImage(OpenGLWrapper* gl, WUXDrawContext* c, WUXImage* image, int srcX, int srcY, int dstX, int dstY, int w,
               int h) {
  // glDrawPixels builds the image upwards from the raster position, so this is the lower-left
  // corner of the target: for height 100, dstY 10 and h 20 it is 70.
  gl->glRasterPos2d(dstX, HeightOf(c) - dstY - h);
  gl->glPixelZoom(1, 1);
  // A packed image is first unpacked with the layout the display prefers, then packed again as
  // OpenGL's RGBA below. The pixmap's own display is used if it has one, otherwise the first
  // display; with neither, nothing is drawn.
  if (image->GetFormat() == WUXImagePacked) {
    WUXDisplay* display = c->GetPixmap()->GetDisplay() ? c->GetPixmap()->GetDisplay() : WUXGetFirstDisplay();
    if (!display) return;
    image->Unpack(display->GetPreferPixmap());
  }
  const PMHPreferPixmap layout = GLLayout();
  // The returned block holds just the w by h part starting at srcX, srcY and is owned here, hence
  // the free after drawing.
  unsigned char* data = image->PackPreferPixmap(&layout, srcX, srcY, w, h, nullptr);
  if (!data) return;
  gl->glDrawPixels(w, h, GL_RGBA, GL_UNSIGNED_BYTE, data);
  std::free(data);
}

// Every twin takes the wrapper (nothing without it), selects its buffer,
// draws, then flushes.
template <class F>
void Twin(WUXDrawContext* c, unsigned buffer, F&& emit) {
  // No step here makes a context current, so the pixmap's context must be current before a twin is
  // called. Buffer 0 leaves the selected draw buffer alone. emit runs before this function
  // returns, which is why the twins may capture their arguments and local point arrays by
  // reference. Refresh(0) asks for a flush, not a swap, since the drawing normally goes straight
  // to the front buffer.
  OpenGLWrapper* gl = OpenGLWrapper::GetInstance();
  if (!gl) return;
  if (buffer) gl->glDrawBuffer(buffer);
  emit(gl);
  c->GetPixmap()->Refresh(0);
}

void DrawPointGL(WUXDrawContext* c, int x, int y) {
  Twin(c, GL_FRONT, [&](OpenGLWrapper* gl) { EmitPoint(gl, c, x, y); });
}
void DrawLineGL(WUXDrawContext* c, int x1, int y1, int x2, int y2) {
  Twin(c, GL_FRONT, [&](OpenGLWrapper* gl) { EmitLine(gl, c, x1, y1, x2, y2); });
}
void DrawLinesGL(WUXDrawContext* c, const WUXPoint* points, int count) {
  Twin(c, GL_FRONT, [&](OpenGLWrapper* gl) { EmitLines(gl, c, points, count); });
}
void FillPolygonGL(WUXDrawContext* c, const WUXPoint* points, int count) {
  Twin(c, GL_FRONT, [&](OpenGLWrapper* gl) { EmitPolygon(gl, c, points, count); });
}
void DrawRectangleGL(WUXDrawContext* c, int x, int y, int w, int h) {
  WUXPoint p[5];
  RectanglePoints(x, y, w, h, p);
  Twin(c, GL_FRONT, [&](OpenGLWrapper* gl) { EmitLines(gl, c, p, 5); });
}
void FillRectangleGL(WUXDrawContext* c, int x, int y, int w, int h) {
  WUXPoint p[5];
  RectanglePoints(x, y, w, h, p);
  Twin(c, GL_FRONT, [&](OpenGLWrapper* gl) { EmitPolygon(gl, c, p, 5); });
}
void ClearAreaGL(WUXDrawContext* c, int x, int y, int w, int h) {
  Debug("WUXDrawContext::NTVClearAreaGL() called.\n");
  // Buffer 0 means the area is cleared in whichever buffer is selected at the moment, not
  // necessarily the front one.
  Twin(c, 0, [&](OpenGLWrapper* gl) { EmitClear(gl, c, x, y, w, h); });
}
void DrawImageTo(unsigned buffer, WUXDrawContext* c, WUXImage* image, int srcX, int srcY, int dstX, int dstY, int w,
                 int h) {
  Debug("Using OpenGL to draw the image.\n");
  Debug("Drawing directly to the front buffer.\n");
  Twin(c, buffer, [&](OpenGLWrapper* gl) { EmitImage(gl, c, image, srcX, srcY, dstX, dstY, w, h); });
}
void DrawImageGL(WUXDrawContext* c, WUXImage* image, int srcX, int srcY, int dstX, int dstY, int w, int h) {
  DrawImageTo(GL_FRONT, c, image, srcX, srcY, dstX, dstY, w, h);
}
// The left and right variants differ from DrawImageGL only in the buffer they select; separate
// left and right buffers belong to stereo contexts.
void DrawLeftImageGL(WUXDrawContext* c, WUXImage* image, int srcX, int srcY, int dstX, int dstY, int w, int h) {
  DrawImageTo(GL_FRONT_LEFT, c, image, srcX, srcY, dstX, dstY, w, h);
}
void DrawRightImageGL(WUXDrawContext* c, WUXImage* image, int srcX, int srcY, int dstX, int dstY, int w, int h) {
  DrawImageTo(GL_FRONT_RIGHT, c, image, srcX, srcY, dstX, dstY, w, h);
}

// The entries are matched by position, so their order must follow the members of WUXDrawContextGL.
// The rectangle functions share one signature, as do the three image functions, so swapping two of
// them would still compile. The table has static storage and stays valid after its address has
// been handed over.
const WUXDrawContextGL kTwins = {DrawPointGL,   DrawLineGL,  DrawLinesGL, DrawRectangleGL, FillRectangleGL,
                                 FillPolygonGL, ClearAreaGL, DrawImageGL, DrawLeftImageGL, DrawRightImageGL};

// --- the OpenGL window class ----------------------------------------------------------

NWLRESULT OpenGLClassProc(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam) {
  // One window class serves both kinds of pixmap, so the procedure is chosen for each message
  // through the control id. A window whose id finds no element falls through to WINPixmapProc.
  WUXElement* element = WINFindControl(NWGetDlgCtrlID(hwnd));
  if (element && element->GetClassIndex() == 12) return WINGLPixmapProc(hwnd, message, wParam, lParam);
  return WINPixmapProc(hwnd, message, wParam, lParam);
}

}  // namespace

// Fills ends with x and y of the first end, then of the second, in bottom-left coordinates. The
// larger x and the larger y each grow by one, so the line reaches across the last pixel; on a tie
// the first end grows. For height 100, (10,20) to (30,20) starts as (10,79) and (30,79) and ends
// as (10,80) and (31,79).
void WUXGLLineEnds(int height, int x1, int y1, int x2, int y2, double* ends) {
  ends[0] = x1;
  ends[1] = height - y1 - 1;
  ends[2] = x2;
  ends[3] = height - y2 - 1;
  ends[ends[2] > ends[0] ? 2 : 0] += 1;
  ends[ends[3] > ends[1] ? 3 : 1] += 1;
}

void WINInstallOpenGLTwins() { WUXSetDrawContextGL(&kTwins); }

const char* WINOpenGLClass() {
  NWWndClass known{};
  // Registers the class on first use only, since a second registration under the same name would
  // fail.
  if (!NWGetClassInfo(WINGetStartup()->hInstance, "OpenGL", &known)) {
    NWWndClass wc{};
    // Each window keeps a private device context, so the pixel format and the OpenGL binding set
    // on it last for the life of the window.
    wc.style = NW_CS_OWNDC;
    wc.lpfnWndProc = OpenGLClassProc;
    wc.hInstance = WINGetStartup()->hInstance;
    wc.hIcon = NWLoadIcon(0, NW_IDI_WINLOGO);
    wc.hCursor = NWLoadCursor(0, NW_IDC_ARROW);
    wc.lpszClassName = "OpenGL";
    NWRegisterClass(&wc);
  }
  return "OpenGL";
}

// Exactly 1 turns inversion on; any other value restores plain copying. GL_INVERT flips the bits
// already in the buffer and ignores the current colour, so drawing the same shape twice brings
// back the old picture. The setting is context state and affects all later drawing until it is
// turned off.
void WUXDrawContext::SetXOR(int on) {
  OpenGLWrapper* gl = OpenGLWrapper::GetInstance();
  if (!gl) return;
  if (on == 1) {
    gl->glEnable(GL_COLOR_LOGIC_OP);
    gl->glLogicOp(GL_INVERT);
  } else {
    gl->glLogicOp(GL_COPY);
    gl->glDisable(GL_COLOR_LOGIC_OP);
  }
}

// --- OpenGL-enabled pixmaps -----------------------------------------------------------

// A context is only made where the wrapper can draw into it: the native
// binding alone (the plug-in without the renderer) gives none.
static NTVOpenGLWrapper* UsableBinding() {
  return OpenGLWrapper::GetInstance() ? NTVOpenGLWrapper::GetInstance() : nullptr;
}

// The window in r->hwnd must already exist, because the context is created on it. Without a usable
// binding glContext is left as it was. WINGLDeletePixmapContext releases what is made here.
void WINGLCreatePixmapContext(WUXPixmap* pixmap, WINPixmapRecord* r) {
  NTVOpenGLWrapper* native = UsableBinding();
  if (!native) return;
  r->glContext = native->GLCreateGLInfo();
  native->GLCreateContext(r->hwnd, r->glContext, pixmap->GetOpenGLInfo());
}

void WINGLDeletePixmapContext(WINPixmapRecord* r) {
  NTVOpenGLWrapper* native = NTVOpenGLWrapper::GetInstance();
  // The null test, with the reset at the end, makes a second call harmless. The info goes last
  // because deleting the context still needs it.
  if (!native || !r->glContext) return;
  native->GLDeleteContext(r->glContext);
  native->GLDestroyGLInfo(r->glContext);
  r->glContext = nullptr;
}

void WINGLPixmapGeometry(WUXPixmap* pixmap) {
  OpenGLWrapper* gl = OpenGLWrapper::GetInstance();
  if (!gl) return;
  // glViewport acts on the current context, so this must come first. It also sets the projection
  // from the pixmap's present size, so viewport and projection change together after a resize.
  pixmap->NTVMakeCurrent();
  gl->glViewport(0, 0, pixmap->GetXSize(), pixmap->GetYSize());
}

void WUXPixmap::NTVMakeCurrent() {
  WINPixmapRecord* r = Rec(this);
  NTVOpenGLWrapper* native = NTVOpenGLWrapper::GetInstance();
  if (!r || !native) return;
  // The matrix calls below apply to the current context, so the switch has to precede them. They
  // give one unit per pixel with the origin at the bottom left, which the vertices computed by the
  // twins rely on.
  native->GLMakeCurrent(r->hwnd, r->glContext);
  // The projection is set afresh, not multiplied onto the one before:
  // making current twice must leave the same pixel projection.
  if (OpenGLWrapper* gl = OpenGLWrapper::GetInstance()) {
    gl->glLoadIdentity();
    gl->glOrtho(0, GetXSize(), 0, GetYSize(), 0, 1);
  }
}

void WUXPixmap::NTVSwapBuffers() {
  WINPixmapRecord* r = Rec(this);
  NTVOpenGLWrapper* native = NTVOpenGLWrapper::GetInstance();
  if (r && native) native->GLSwapBuffers(r->hwnd);
}

void WUXPixmap::NTVSetGLOrtho(int px, int py, int pwidth, int pheight, double zNear, double zFar) {
  OpenGLWrapper* gl = OpenGLWrapper::GetInstance();
  if (!IsOpenGLEnabled() || !gl) return;
  gl->glViewport(px, py, pwidth, pheight);
  // Starts from identity so that the new projection replaces the old one. It lasts until the next
  // NTVMakeCurrent, which sets the whole-pixmap projection again.
  gl->glLoadIdentity();
  gl->glOrtho(px, pwidth, py, pheight, zNear, zFar);
}

void WUXPixmap::NTVRefresh(int swap) {
  OpenGLWrapper* gl = OpenGLWrapper::GetInstance();
  if (!gl) return;
  // Only 1 swaps the buffers. Any other value flushes, which is what sends front-buffer drawing
  // such as the twins' on its way to the screen.
  if (swap == 1)
    SwapBuffers();
  else
    gl->glFlush();
}

// The requested format is ignored; the result is a new WUXImageRGB image, or null when the pixmap
// is not realized or the size is not positive. The context is not made current here, so the read
// comes from the one that already is.
WUXImage* WUXPixmap::NTVGetImageGL(WUXImageFormat, int px, int py, int pwidth, int pheight) {
  OpenGLWrapper* gl = OpenGLWrapper::GetInstance();
  if (!gl || !IsRealized()) return nullptr;
  gl->glReadBuffer(GL_FRONT);
  return ReadGL(gl, GetYSize(), px, py, pwidth, pheight);
}

// Works as NTVGetImageGL does but selects the left stereo buffer; NTVGetRightImageGL does the same
// for the right.
WUXImage* WUXPixmap::NTVGetLeftImageGL(WUXImageFormat, int px, int py, int pwidth, int pheight) {
  OpenGLWrapper* gl = OpenGLWrapper::GetInstance();
  if (!gl || !IsRealized()) return nullptr;
  gl->glReadBuffer(GL_FRONT_LEFT);
  return ReadGL(gl, GetYSize(), px, py, pwidth, pheight);
}

WUXImage* WUXPixmap::NTVGetRightImageGL(WUXImageFormat, int px, int py, int pwidth, int pheight) {
  OpenGLWrapper* gl = OpenGLWrapper::GetInstance();
  if (!gl || !IsRealized()) return nullptr;
  gl->glReadBuffer(GL_FRONT_RIGHT);
  return ReadGL(gl, GetYSize(), px, py, pwidth, pheight);
}

// --- OpenGL pixmaps -------------------------------------------------------------------

void WUXGLPixmap::NTVRealize() {
  // Returning here leaves the pixmap without a record, and the other native methods then find null
  // and do nothing.
  NTVOpenGLWrapper* binding = UsableBinding();
  if (!binding) return;
  WINTrace("<WUXGLPixmap::NTVRealize %s>\n", GetName());
  auto* r = new WINGLPixmapRecord{};
  r->glContext = binding->GLCreateGLInfo();
  // The id must exist before the window does: it is passed as the child's menu handle, and
  // OpenGLClassProc uses it to find this element.
  r->controlId = WINAddControl(this);
  NWHWND parentWindow = nullptr;
  // Takes the nearest ancestor that has a native window, passing over those that have none.
  for (const WUXElement* e = GetParent(); e && !parentWindow; e = e->GetParent())
    parentWindow = static_cast<NWHWND>(e->GetNTVElement());
  // The two clip styles keep OpenGL from drawing over sibling and child windows; Windows requires
  // them for a window that has an OpenGL context.
  r->hwnd = NWCreateWindowEx(
      0, WINOpenGLClass(), "", NW_WS_CHILD | NW_WS_VISIBLE | NW_WS_CLIPSIBLINGS | NW_WS_CLIPCHILDREN, GetWinXOff(),
      GetWinYOff(), GetXSize(), GetYSize(), parentWindow,
      reinterpret_cast<NWHMENU>(static_cast<intptr_t>(r->controlId)), WINGetStartup()->hInstance, nullptr);
  // Messages sent while the window is being created arrive before this assignment, so a handler
  // running then cannot count on the record.
  native = r;
  WINAddToolTip(this, r->hwnd, GetHintText());
  // The context comes last because it needs the finished window.
  binding->GLCreateContext(r->hwnd, r->glContext, openGLInfo);
}

void WUXGLPixmap::NTVDestroy() {
  WINTrace("<WUXGLPixmap::NTVDestroy %s>\n", GetName());
  WINGLPixmapRecord* r = Rec(this);
  if (!r) return;
  // Drops the hover state first so that it does not keep the handle of a destroyed window.
  if (WINGetHoverWindow() == r->hwnd) WINSetHover(nullptr, nullptr);
  NTVOpenGLWrapper* binding = NTVOpenGLWrapper::GetInstance();
  // The context is released while its window still exists, as it was created on that window.
  if (binding && r->glContext) {
    binding->GLDeleteContext(r->glContext);
    binding->GLDestroyGLInfo(r->glContext);
    r->glContext = nullptr;
  }
  NWDestroyWindow(r->hwnd);
  // The control is removed only after the window is gone, so messages sent during NWDestroyWindow
  // can still be matched to this element by id.
  WINRemoveControl(this, r->controlId);
  delete r;
  // With the pointer cleared, a second destroy and the other native methods return without doing
  // anything.
  native = nullptr;
}

// Moves the window, has pending painting done at once, then passes the change on to the children,
// skipping null entries. Unlike WINGLPixmapGeometry it leaves the OpenGL viewport as it is.
void WUXGLPixmap::NTVChangeGeometry() {
  WINGLPixmapRecord* r = Rec(this);
  if (!r) return;
  WINMoveWindow(r->hwnd, GetWinXOff(), GetWinYOff(), GetXSize(), GetYSize(), 1);
  NWUpdateWindow(r->hwnd);
  for (int i = 0; i < children.GetCount(); ++i)
    if (WUXElement* child = children[i]) child->NTVChangeGeometry();
}

void WUXGLPixmap::NTVSetVisible() {
  if (WINGLPixmapRecord* r = Rec(this)) NWShowWindow(r->hwnd, IsVisible() ? NW_SW_SHOWNORMAL : NW_SW_HIDE);
}

void WUXGLPixmap::NTVSetSensitive() {
  if (WINGLPixmapRecord* r = Rec(this)) NWEnableWindow(r->hwnd, IsSensitive());
}

// Only binds the context. Viewport and projection stay as they were, whereas
// WUXPixmap::NTVMakeCurrent resets the projection.
void WUXGLPixmap::NTVMakeCurrent() {
  WINGLPixmapRecord* r = Rec(this);
  NTVOpenGLWrapper* binding = NTVOpenGLWrapper::GetInstance();
  if (r && binding) binding->GLMakeCurrent(r->hwnd, r->glContext);
}

void WUXGLPixmap::NTVSwapBuffers() {
  WINGLPixmapRecord* r = Rec(this);
  NTVOpenGLWrapper* binding = NTVOpenGLWrapper::GetInstance();
  if (r && binding) binding->GLSwapBuffers(r->hwnd);
}

WUXImage* WUXGLPixmap::NTVGetImageGL(unsigned buffer, int px, int py, int pwidth, int pheight) {
  OpenGLWrapper* gl = OpenGLWrapper::GetInstance();
  if (!gl) return nullptr;
  // The read buffer belongs to the current context, so the pixmap's own context must be current
  // before it is selected or read.
  MakeCurrent();
  // Buffer 0 reads from whatever the context has selected. A choice made here stays in force for
  // later reads.
  if (buffer) gl->glReadBuffer(buffer);
  return ReadGL(gl, GetYSize(), px, py, pwidth, pheight);
}

WUXImage* WUXGLPixmap::GetImage(WUXImageFormat, int px, int py, int pwidth, int pheight) {
  // Reading an unrealized pixmap is reported as a fatal error here, while the WUXPixmap readers
  // return null. The format argument is ignored in all three getters, and the image is always RGB.
  if (!IsRealized()) IMPError(-1, IMP_FATAL, "%s", "The pixmap must be realized before its buffers can be read.\n");
  return NTVGetImageGL(0, px, py, pwidth, pheight);
}

WUXImage* WUXGLPixmap::GetLeftImage(WUXImageFormat, int px, int py, int pwidth, int pheight) {
  if (!IsRealized()) IMPError(-1, IMP_FATAL, "%s", "The pixmap must be realized before its buffers can be read.\n");
  return NTVGetImageGL(GL_FRONT_LEFT, px, py, pwidth, pheight);
}

WUXImage* WUXGLPixmap::GetRightImage(WUXImageFormat, int px, int py, int pwidth, int pheight) {
  if (!IsRealized()) IMPError(-1, IMP_FATAL, "%s", "The pixmap must be realized before its buffers can be read.\n");
  return NTVGetImageGL(GL_FRONT_RIGHT, px, py, pwidth, pheight);
}
