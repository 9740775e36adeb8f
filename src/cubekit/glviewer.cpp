// The cube viewer's camera: matrices, zoom, rotation, translation,
// picking and coordinate conversions, all through the OpenGL table.
#include "cubekit/glviewer.h"

#include <GL/gl.h>

#include <algorithm>

#include "base/low/debug.h"
#include "cubekit/gldrawable.h"
#include "cubekit/gltex.h"
#include "wux/opengl.h"

// Turns the viewer's stored camera state into OpenGL matrices just before they are needed, for
// drawing, picking and coordinate conversion. The base class drives these tasks and calls the
// virtual matrix setters, which GL3DViewer fills from its translation, angles and projection
// bounds. Changing the camera only updates fields; OpenGL sees the change at the next Display,
// Picking or Convert. Zoom limits follow from the viewport, and the projection from the zoom, so
// the viewport has to be set first, then the zoom clamped, then the projection computed.
GLViewer::~GLViewer() { DebugOver(2, "GLViewer destroyed.\n"); }

// Only records the rectangle; OpenGL receives it when GL3DViewer sets its projection or picking
// matrix.
void GLViewer::SetViewport(int x, int y, int width, int height) {
  vx = x;
  vy = y;
  vwidth = width;
  vheight = height;
}

void GLViewer::GetViewport(int* x, int* y, int* width, int* height) const {
  if (x) *x = vx;
  if (y) *y = vy;
  if (width) *width = vwidth;
  if (height) *height = vheight;
}

void GLViewer::Display() {
  SetModelViewMatrix();
  SetProjectionMatrix();
  if (model) model->Draw();
}

int GLViewer::Picking(int x, int y, int width, int height, unsigned* buffer, int size) {
  OpenGLWrapper* gl = OpenGLWrapper::GetInstance();
  // Leaves before touching the render mode, so a refused pick reports no hits and changes no
  // OpenGL state.
  if (!gl || !buffer || size <= 0) return 0;
  // OpenGL requires the selection buffer to be given before selection mode is entered.
  gl->glSelectBuffer(size, buffer);
  gl->glRenderMode(GL_SELECT);
  SetModelViewMatrix();
  SetPickingMatrix(x, y, width, height);
  if (model) model->Draw();
  // Leaving selection mode is what yields the hit count; OpenGL answers a negative number when the
  // records overflowed the buffer.
  return gl->glRenderMode(GL_RENDER);
}

// Loads the viewer's current matrices and reads them back from OpenGL, so pending rotation and
// translation count too. Those matrices stay loaded afterwards. Without an OpenGL table, or with
// no points, out is left as it was.
void GLViewer::Convert(Conversion c, const double* in, double* out, int count) {
  OpenGLWrapper* gl = OpenGLWrapper::GetInstance();
  if (!gl || count <= 0) return;
  double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double p[16];
  int view[4];
  const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Conversions between view and window coordinates start after the model-view step, so they skip
  // that matrix and pass the identity in its place.
  const bool needsModel = c != kViewToWindow && c != kWindowToView;
  // Without a projection step p and view stay unfilled, and the cases that skip it do not read
  // them.
  const bool needsProjection = c != kModelToView && c != kViewToModel;
  if (needsModel) SetModelViewMatrix();
  // Must precede the two reads below: GL3DViewer sets the OpenGL viewport here along with the
  // projection.
  if (needsProjection) SetProjectionMatrix();
  if (needsModel) gl->glGetDoublev(GL_MODELVIEW_MATRIX, m);
  if (needsProjection) {
    gl->glGetDoublev(GL_PROJECTION_MATRIX, p);
    gl->glGetIntegerv(GL_VIEWPORT, view);
  }
  // Points are packed as x, y, z, so point 2 starts at element 6 of both arrays.
  for (int i = 0; i < count; ++i) {
    const double* q = in + 3 * i;
    double* r = out + 3 * i;
    switch (c) {
      case kModelToWindow:
        gl->gluProject(q[0], q[1], q[2], m, p, view, r, r + 1, r + 2);
        break;
      case kWindowToModel:
        gl->gluUnProject(q[0], q[1], q[2], m, p, view, r, r + 1, r + 2);
        break;
      case kViewToWindow:
        gl->gluProject(q[0], q[1], q[2], identity, p, view, r, r + 1, r + 2);
        break;
      case kWindowToView:
        gl->gluUnProject(q[0], q[1], q[2], identity, p, view, r, r + 1, r + 2);
        break;
      case kViewToModel: {
        // M takes model to view: v = R p + t.
        double v[3];
        for (int k = 0; k < 3; ++k) v[k] = m[k] * q[0] + m[4 + k] * q[1] + m[8 + k] * q[2] + m[12 + k];
        std::copy(v, v + 3, r);
        break;
      }
      case kModelToView: {
        // The inverse of the above for a rotation R: p = R^T (v - t).
        double d[3] = {q[0] - m[12], q[1] - m[13], q[2] - m[14]};
        double v[3];
        for (int k = 0; k < 3; ++k) v[k] = m[4 * k] * d[0] + m[4 * k + 1] * d[1] + m[4 * k + 2] * d[2];
        std::copy(v, v + 3, r);
        break;
      }
    }
  }
}

// Makes two overloads for each conversion: one for a single point, whose null outputs are skipped
// and which yields zeros when OpenGL is unavailable, and one for an array, which does nothing if
// either pointer is null. The name is pasted after k to pick the enumerator, so method and
// enumerator must be spelled alike.
#define GLVIEWER_CONVERSION(Name)                                                         \
  void GLViewer::Name(double x, double y, double z, double* ox, double* oy, double* oz) { \
    const double in[3] = {x, y, z};                                                       \
    double out[3] = {0, 0, 0};                                                            \
    Convert(k##Name, in, out, 1);                                                         \
    if (ox) *ox = out[0];                                                                 \
    if (oy) *oy = out[1];                                                                 \
    if (oz) *oz = out[2];                                                                 \
  }                                                                                       \
  void GLViewer::Name(const double* in, double* out, uint16_t count) {                    \
    if (in && out) Convert(k##Name, in, out, count);                                      \
  }
GLVIEWER_CONVERSION(ModelToWindow)
GLVIEWER_CONVERSION(WindowToModel)
GLVIEWER_CONVERSION(ViewToWindow)
GLVIEWER_CONVERSION(WindowToView)
GLVIEWER_CONVERSION(ModelToView)
GLVIEWER_CONVERSION(ViewToModel)
#undef GLVIEWER_CONVERSION

GL3DViewer::GL3DViewer(GLDrawable* model, int x, int y, int width, int height, double initialZoom)
    : GLViewer(model), zoom(initialZoom) {
  // The viewer passes itself as the callback's target, which is how the static callback finds it
  // again.
  if (model) model->AddCallback(GLModelChangedEvent::Code, GLModelChangedCB, EvNormal, this, nullptr);
  // Without a model or extents the defaults stay: centre 0 and extent 1.
  if (GL3DExtents* e = model ? model->GetExtents() : nullptr) {
    maxExtent = std::max({e->GetXSize(), e->GetYSize(), e->GetZSize()});
    centre[0] = (e->GetXMin() + e->GetXMax()) / 2;
    centre[1] = (e->GetYMin() + e->GetYMax()) / 2;
    centre[2] = (e->GetZMin() + e->GetZMax()) / 2;
  }
  // glOrtho measures depth along negative z, hence the minus on the centre. With centre 5 and
  // extent 10 the planes are -25 and 15, which show view z from -15 to 25, the centre plus or
  // minus 20.
  zNear = -centre[2] - 2 * maxExtent;
  zFar = 2 * maxExtent - centre[2];
  InitTranslation();
  InitRotation();
  fullSize = 1000;
  // Clamps the initial zoom as well, so it has to come before the projection that divides by that
  // zoom.
  SetViewport(x, y, width, height);
  SetProjection(Aspect());
}

GL3DViewer::~GL3DViewer() {
  // Undoes the registration of the constructor, so that the model holds no callback to a destroyed
  // viewer; the model must still exist here.
  if (model) model->RemoveCallback(GLModelChangedEvent::Code, GLModelChangedCB, EvAny, this, nullptr);
  DebugOver(2, "GL3DViewer destroyed.\n");
}

// Only raises the flag and redraws nothing; the flag stays up until SetModelChanged lowers it.
void GL3DViewer::GLModelChangedCB(XOMEvent* event) {
  if (auto* self = dynamic_cast<GL3DViewer*>(event->GetTarget())) {
    DebugOver(3, "GLModelChanged event received - changing model status\n");
    self->modelChanged = 1;
  }
}

double GL3DViewer::Aspect() const {
  // A viewport of no height has no shape yet: take it square.
  return vheight - vy != 0 ? double(vwidth - vx) / double(vheight - vy) : 1.0;
}

// Derives the limits from the shorter viewport side and pulls the current zoom inside them. A side
// of 500 with a full size of 1000 gives 256 and 0.032.
void GL3DViewer::ZoomLimits() {
  const int side = std::min(vwidth, vheight);
  // An empty viewport keeps the former limits and avoids dividing by zero.
  if (side <= 0) return;
  maxZoom = double(fullSize) * 128 / side;
  minZoom = 16.0 / side;
  if (zoom > maxZoom) zoom = maxZoom;
  if (zoom < minZoom) zoom = minZoom;
  DebugOver(2, "Maximum zoom scale set to %.2f\n", maxZoom);
  DebugOver(2, "Minimum zoom scale set to %.2f\n", minZoom);
}

void GL3DViewer::SetViewport(int x, int y, int width, int height) {
  GLViewer::SetViewport(x, y, width, height);
  ZoomLimits();
}

// May lower the zoom without recomputing the projection bounds, which Zoom and Resize do.
void GL3DViewer::SetMaxZoomLevel(unsigned size) {
  fullSize = size;
  ZoomLimits();
}

void GL3DViewer::SetMinZoomLevel() { ZoomLimits(); }

// The zoom at which the full size matches the shorter side one to one: 1000 over 500 gives 2. The
// upper limit is 128 times this.
double GL3DViewer::Get100PercentZoom() const {
  const int side = std::min(vwidth, vheight);
  return side > 0 ? double(fullSize) / side : 0;
}

// Multiplies the current zoom when relative is set, else replaces it. At zoom 2 a factor of 3
// gives 6 or 3, before clamping.
void GL3DViewer::Zoom(double factor, int relative) {
  zoom = relative ? zoom * factor : factor;
  if (zoom > maxZoom) zoom = maxZoom;
  if (zoom < minZoom) zoom = minZoom;
  DebugOver(2, "Image zoomed to zoom level %.2f\n", zoom);
  SetProjection(Aspect());
  // Sent last, so a receiver that asks for the zoom or projection gets the new values.
  SendEvent(new GLModelZoomedEvent(nullptr));
}

// The shorter direction spans maxExtent / zoom and the longer one is widened by the aspect. Extent
// 10, zoom 2 and aspect 2 give h = 2.5, so x runs 5 and y 2.5 to each side of the centre.
void GL3DViewer::SetProjection(double aspect) {
  // The zoom can be 0 while no viewport with a positive side has set the limits; the whole extent
  // is shown then.
  const double h = zoom > 0 ? maxExtent * 0.5 / zoom : maxExtent * 0.5;
  if (aspect > 1) {
    left = centre[0] - aspect * h;
    right = centre[0] + aspect * h;
    bottom = centre[1] - h;
    top = centre[1] + h;
  } else {
    left = centre[0] - h;
    right = centre[0] + h;
    bottom = centre[1] - h / aspect;
    top = centre[1] + h / aspect;
  }
}

// Sets the bounds directly, past zoom and centre. The next Zoom or Resize replaces the four sides
// but keeps these depth planes.
void GL3DViewer::SetProjection(double l, double r, double b, double t, double n, double f) {
  left = l;
  right = r;
  bottom = b;
  top = t;
  zNear = n;
  zFar = f;
}

void GL3DViewer::GetProjection(double* l, double* r, double* b, double* t, double* n, double* f) const {
  if (l) *l = left;
  if (r) *r = right;
  if (b) *b = bottom;
  if (t) *t = top;
  if (n) *n = zNear;
  if (f) *f = zFar;
}

void GL3DViewer::Resize(int width, int height) {
  DebugOver(2, "Resizing the viewport and the projection\n");
  // May clamp the zoom, so the projection is recomputed after it.
  SetViewport(vx, vy, width, height);
  SetProjection(Aspect());
}

namespace {

// The pending angle that keeps angle + pending within 0 to 360.
double Pending(double angle, double delta) {
  // From 350 a turn of 20 becomes -340, which totals 10. Only one full turn is taken off, so a
  // delta beyond 360 either way can still leave the range.
  if (angle + delta > 360) return delta - 360;
  if (angle + delta < 0) return delta + 360;
  return delta;
}

double Wrapped(double angle) {
  if (angle > 360) return angle - 360;
  if (angle < 0) return angle + 360;
  return angle;
}

}  // namespace

void GL3DViewer::InitRotation() { angleA = angleB = pendingA = pendingB = 0; }

// Replaces the pending angles instead of adding to them: Rotate by 10 and then by 15 leaves 15
// pending. Callers pass the total since the last finalized angle.
void GL3DViewer::Rotate(double a, double b) {
  pendingA = Pending(angleA, a);
  pendingB = Pending(angleB, b);
  SendEvent(new GLModelRotatedEvent(nullptr));
}

void GL3DViewer::GetRotate(double* a, double* b) const {
  if (a) *a = angleA + pendingA;
  if (b) *b = angleB + pendingB;
}

void GL3DViewer::GetPendingRotate(double* a, double* b) const {
  if (a) *a = pendingA;
  if (b) *b = pendingB;
}

// Moves the pending part into the base angles, so the total GetRotate reports stays the same for
// angles already in range.
void GL3DViewer::FinalizeRotation() {
  angleA = Wrapped(angleA + pendingA);
  angleB = Wrapped(angleB + pendingB);
  pendingA = pendingB = 0;
  SendEvent(new GLModelRotatedEvent(nullptr));
}

void GL3DViewer::CancelRotation() {
  pendingA = pendingB = 0;
  SendEvent(new GLModelRotatedEvent(nullptr));
}

void GL3DViewer::InitTranslation() {
  for (int k = 0; k < 3; ++k) translation[k] = pendingTranslation[k] = 0;
}

// Like Rotate, takes the whole offset since the last finalize, not a step; unlike Rotate it sends
// no event.
void GL3DViewer::Translate(double dx, double dy, double dz) {
  pendingTranslation[0] = dx;
  pendingTranslation[1] = dy;
  pendingTranslation[2] = dz;
  DebugOver(2, "Image translated (%.4f, %.4f, %.4f)\n", dx, dy, dz);
}

void GL3DViewer::FinalizeTranslation() {
  for (int k = 0; k < 3; ++k) {
    translation[k] += pendingTranslation[k];
    pendingTranslation[k] = 0;
  }
  DebugOver(2, "Image translated to (%.4f, %.4f, %.4f)\n", translation[0], translation[1], translation[2]);
}

void GL3DViewer::CancelTranslation() {
  for (double& t : pendingTranslation) t = 0;
}

void GL3DViewer::GetTranslate(double* x, double* y, double* z) const {
  if (x) *x = translation[0] + pendingTranslation[0];
  if (y) *y = translation[1] + pendingTranslation[1];
  if (z) *z = translation[2] + pendingTranslation[2];
}

// OpenGL applies the last call to a vertex first: the model turns about z by angle B, then about x
// by angle A, and is then shifted along the view's axes. Reordering the calls would make the shift
// turn with the model.
void GL3DViewer::SetModelViewMatrix() {
  OpenGLWrapper* gl = OpenGLWrapper::GetInstance();
  if (!gl) return;
  gl->glEnable(GL_DEPTH_TEST);
  gl->glMatrixMode(GL_MODELVIEW);
  gl->glLoadIdentity();
  gl->glTranslated(translation[0] + pendingTranslation[0], translation[1] + pendingTranslation[1],
                   translation[2] + pendingTranslation[2]);
  gl->glRotated(angleA + pendingA, 1, 0, 0);
  gl->glRotated(angleB + pendingB, 0, 0, 1);
  DebugOver(2, "ModelView matrix set\n");
}

void GL3DViewer::SetProjectionMatrix() {
  OpenGLWrapper* gl = OpenGLWrapper::GetInstance();
  if (!gl) return;
  gl->glMatrixMode(GL_PROJECTION);
  // glOrtho multiplies the current matrix, so without this reset each call would compound the
  // previous projection.
  gl->glLoadIdentity();
  gl->glViewport(vx, vy, vwidth, vheight);
  gl->glOrtho(left, right, bottom, top, zNear, zFar);
  DebugOver(2, "Projection matrix set\n");
}

// The same projection as for drawing, narrowed to the pick region. Here x and y are the region's
// centre in window coordinates, with y counted from the bottom.
void GL3DViewer::SetPickingMatrix(int x, int y, int width, int height) {
  OpenGLWrapper* gl = OpenGLWrapper::GetInstance();
  if (!gl) return;
  gl->glMatrixMode(GL_PROJECTION);
  gl->glLoadIdentity();
  gl->glViewport(vx, vy, vwidth, vheight);
  int view[4];
  gl->glGetIntegerv(GL_VIEWPORT, view);
  // Has to come before glOrtho, so that the restriction to the region applies after the
  // projection.
  gl->gluPickMatrix(x, y, width, height, view);
  gl->glOrtho(left, right, bottom, top, zNear, zFar);
  DebugOver(2, "Projection matrix set\n");
}
