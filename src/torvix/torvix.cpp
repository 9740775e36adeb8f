// The plug-in's registration entry, which fills the toolkit's OpenGL table,
// and its six native functions, which run the window layer's contexts.
// The renderer has no stereo buffers: the left and right front buffers are
// its one front buffer.
#include <GL/gl.h>

#include "platform/nw/nwgl.h"
#include "torvix/glu.h"
#include "wux/opengl.h"

// Connects a toolkit's OpenGL function table to the window layer's renderer and manages contexts
// through opaque handles. Registration looks up renderer entries by name, stores them in the
// table, then puts local functions over certain slots; those depend on four renderer pointers kept
// in file-wide variables. For drawing, the caller creates a record, gives it a context for a
// window, makes that current and swaps buffers, then deletes the context before destroying the
// record.
#define TORVIX_API extern "C" __attribute__((visibility("default")))

namespace {

// The renderer's entries that the plug-in's own functions call.
typedef void (*FlushFn)();
typedef void (*BufferFn)(GLenum);
typedef void (*MultMatrixFn)(const GLdouble*);
FlushFn gFlush = nullptr;
BufferFn gDrawBuffer = nullptr;
BufferFn gReadBuffer = nullptr;
MultMatrixFn gMultMatrix = nullptr;

// Other modes, the back buffers included, pass through unchanged.
GLenum OneFront(GLenum mode) { return mode == GL_FRONT_LEFT || mode == GL_FRONT_RIGHT ? GL_FRONT : mode; }

void Flush() {
  // The renderer's flush goes first, so that pending commands are issued before the picture is
  // presented.
  gFlush();
  NWGLPresentCurrent();
}
void DrawBuffer(unsigned mode) { gDrawBuffer(OneFront(mode)); }
void ReadBuffer(unsigned mode) { gReadBuffer(OneFront(mode)); }
void PickMatrix(double x, double y, double w, double h, int* view) {
  double m[16];
  // Arguments that give no matrix leave the current one unmultiplied.
  if (TorvixPickMatrix(x, y, w, h, view, m)) gMultMatrix(m);
}
void Perspective(double fovy, double aspect, double zNear, double zFar) {
  double m[16];
  if (TorvixPerspective(fovy, aspect, zNear, zFar, m)) gMultMatrix(m);
}

// The record behind a context handle: the window layer's context, made
// when the window is known.
struct GLInfo {
  // Null until GLCreateContext succeeds, and again after GLDeleteContext.
  void* context = nullptr;
};

}  // namespace

TORVIX_API int OpenGLWrapperRegister(OpenGLWrapper* wrapper) {
  if (!wrapper || !NWGLAvailable()) return 0;
  gFlush = reinterpret_cast<FlushFn>(NWGLGetProcAddress("glFlush"));
  gDrawBuffer = reinterpret_cast<BufferFn>(NWGLGetProcAddress("glDrawBuffer"));
  gReadBuffer = reinterpret_cast<BufferFn>(NWGLGetProcAddress("glReadBuffer"));
  gMultMatrix = reinterpret_cast<MultMatrixFn>(NWGLGetProcAddress("glMultMatrixd"));
  // Checked before the table is touched, since the local functions call these pointers without a
  // test.
  if (!gFlush || !gDrawBuffer || !gReadBuffer || !gMultMatrix) return 0;
  int missing = 0;
// The third letter tells the two name families apart: glFlush has 'F', gluProject has 'u'. An
// absent glu name is not counted as missing.
#define TORVIX_FILL(index, name, result, standBy, params, args)                    \
  if (OpenGLProc proc = reinterpret_cast<OpenGLProc>(NWGLGetProcAddress(#name))) { \
    wrapper->SetEntry(index, proc);                                                \
  } else if (#name[2] != 'u') {                                                    \
    ++missing;                                                                     \
  }
  OPENGL_WRAPPER_ENTRIES(TORVIX_FILL)
#undef TORVIX_FILL
  wrapper->SetEntry(0, reinterpret_cast<OpenGLProc>(&Flush));
  // These assignments must follow the fill above, which would otherwise replace them with the
  // renderer's own entries. The numbers have to match the positions in OPENGL_WRAPPER_ENTRIES.
  wrapper->SetEntry(1, reinterpret_cast<OpenGLProc>(&DrawBuffer));
  wrapper->SetEntry(21, reinterpret_cast<OpenGLProc>(&ReadBuffer));
  wrapper->SetEntry(55, reinterpret_cast<OpenGLProc>(&TorvixProject));
  wrapper->SetEntry(56, reinterpret_cast<OpenGLProc>(&TorvixUnProject));
  wrapper->SetEntry(57, reinterpret_cast<OpenGLProc>(&Perspective));
  wrapper->SetEntry(59, reinterpret_cast<OpenGLProc>(&PickMatrix));
  // Entries already stored stay in the table even when this answers 0.
  return missing == 0;
}

// The caller owns the record and hands it back through GLDestroyGLInfo.
TORVIX_API void* GLCreateGLInfo() { return new GLInfo; }

TORVIX_API int GLCreateContext(void* window, void* info, void* /*information*/) {
  auto* gl = static_cast<GLInfo*>(info);
  if (!gl) return 0;
  // A record that already has a context keeps it, and the window passed is then ignored.
  if (!gl->context) gl->context = NWGLCreateContext(static_cast<NWHWND>(window));
  return gl->context != nullptr;
}

TORVIX_API int GLMakeCurrent(void* window, void* info) {
  auto* gl = static_cast<GLInfo*>(info);
  return gl && gl->context ? NWGLMakeCurrent(static_cast<NWHWND>(window), gl->context) : 0;
}

TORVIX_API int GLSwapBuffers(void* window) { return NWGLSwapBuffers(static_cast<NWHWND>(window)); }

TORVIX_API int GLDeleteContext(void* info) {
  auto* gl = static_cast<GLInfo*>(info);
  if (!gl || !gl->context) return 0;
  NWGLDeleteContext(gl->context);
  // Cleared so that a second delete answers 0 and the record can be given a new context.
  gl->context = nullptr;
  return 1;
}

// Frees the record alone; a context still in it is not deleted, so GLDeleteContext comes first.
TORVIX_API void GLDestroyGLInfo(void* info) { delete static_cast<GLInfo*>(info); }
