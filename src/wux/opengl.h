// The OpenGL binding: one table of OpenGL and GLU entry points, filled by
// the OpenGL plug-in, which the toolkit, the data cube viewer and the 3-D
// views all call through; and the native half, the plug-in's six functions
// that give windows their contexts. Without the plug-in the table keeps its
// stand-bys and nothing is drawn.
#pragma once

#include "wux/wuxapi.h"

// A common type for storing functions of different signatures in one array. A pointer held this
// way must be cast back to its own signature before it is called; calling it as a plain void() is
// undefined behaviour for the entries that take arguments or return a result.
typedef void (*OpenGLProc)();

// The table's entries in their order: index, name, result, the stand-by's
// result, parameters, arguments. The parameter types are OpenGL's (GLenum
// and GLbitfield are unsigned, GLsizei int, GLboolean unsigned char).
#define OPENGL_WRAPPER_ENTRIES(X)                                                                                      \
  X(0, glFlush, void, 0, (), ())                                                                                       \
  X(1, glDrawBuffer, void, 0, (unsigned mode), (mode))                                                                 \
  X(2, glDrawPixels, void, 0, (int w, int h, unsigned format, unsigned type, const void* data),                        \
    (w, h, format, type, data))                                                                                        \
  X(3, glPixelZoom, void, 0, (float x, float y), (x, y))                                                               \
  X(4, glRasterPos2d, void, 0, (double x, double y), (x, y))                                                           \
  X(5, glVertex3d, void, 0, (double x, double y, double z), (x, y, z))                                                 \
  X(6, glVertex2d, void, 0, (double x, double y), (x, y))                                                              \
  X(7, glNormal3d, void, 0, (double x, double y, double z), (x, y, z))                                                 \
  X(8, glPointSize, void, 0, (float size), (size))                                                                     \
  X(9, glBegin, void, 0, (unsigned mode), (mode))                                                                      \
  X(10, glEnd, void, 0, (), ())                                                                                        \
  X(11, glColor3ub, void, 0, (unsigned char r, unsigned char g, unsigned char b), (r, g, b))                           \
  X(12, glColor3f, void, 0, (float r, float g, float b), (r, g, b))                                                    \
  X(13, glColor3fv, void, 0, (const float* v), (v))                                                                    \
  X(14, glEnable, void, 0, (unsigned cap), (cap))                                                                      \
  X(15, glDisable, void, 0, (unsigned cap), (cap))                                                                     \
  X(16, glLogicOp, void, 0, (unsigned op), (op))                                                                       \
  X(17, glPolygonMode, void, 0, (unsigned face, unsigned mode), (face, mode))                                          \
  X(18, glOrtho, void, 0, (double l, double r, double b, double t, double n, double f), (l, r, b, t, n, f))            \
  X(19, glViewport, void, 0, (int x, int y, int w, int h), (x, y, w, h))                                               \
  X(20, glLoadIdentity, void, 0, (), ())                                                                               \
  X(21, glReadBuffer, void, 0, (unsigned mode), (mode))                                                                \
  X(22, glReadPixels, void, 0, (int x, int y, int w, int h, unsigned format, unsigned type, void* data),               \
    (x, y, w, h, format, type, data))                                                                                  \
  X(23, glPushMatrix, void, 0, (), ())                                                                                 \
  X(24, glPopMatrix, void, 0, (), ())                                                                                  \
  X(25, glMatrixMode, void, 0, (unsigned mode), (mode))                                                                \
  X(26, glShadeModel, void, 0, (unsigned mode), (mode))                                                                \
  X(27, glClearColor, void, 0, (float r, float g, float b, float a), (r, g, b, a))                                     \
  X(28, glClear, void, 0, (unsigned mask), (mask))                                                                     \
  X(29, glIsList, unsigned char, 1, (unsigned list), (list))                                                           \
  X(30, glDeleteLists, void, 0, (unsigned list, int range), (list, range))                                             \
  X(31, glCallList, void, 0, (unsigned list), (list))                                                                  \
  X(32, glGenLists, unsigned, 0, (int range), (range))                                                                 \
  X(33, glNewList, void, 0, (unsigned list, unsigned mode), (list, mode))                                              \
  X(34, glEndList, void, 0, (), ())                                                                                    \
  X(35, glPixelStorei, void, 0, (unsigned name, int value), (name, value))                                             \
  X(36, glTexParameteri, void, 0, (unsigned target, unsigned name, int value), (target, name, value))                  \
  X(37, glTexEnvi, void, 0, (unsigned target, unsigned name, int value), (target, name, value))                        \
  X(38, glTexImage2D, void, 0,                                                                                         \
    (unsigned target, int level, int internal, int w, int h, int border, unsigned format, unsigned type,               \
     const void* data),                                                                                                \
    (target, level, internal, w, h, border, format, type, data))                                                       \
  X(39, glVertex3dv, void, 0, (const double* v), (v))                                                                  \
  X(40, glTranslated, void, 0, (double x, double y, double z), (x, y, z))                                              \
  X(41, glScaled, void, 0, (double x, double y, double z), (x, y, z))                                                  \
  X(42, glRotated, void, 0, (double angle, double x, double y, double z), (angle, x, y, z))                            \
  X(43, glLineWidth, void, 0, (float width), (width))                                                                  \
  X(44, glGetFloatv, void, 0, (unsigned name, float* v), (name, v))                                                    \
  X(45, glGetDoublev, void, 0, (unsigned name, double* v), (name, v))                                                  \
  X(46, glGetIntegerv, void, 0, (unsigned name, int* v), (name, v))                                                    \
  X(47, glFrustum, void, 0, (double l, double r, double b, double t, double n, double f), (l, r, b, t, n, f))          \
  X(48, glSelectBuffer, void, 0, (int size, unsigned* buffer), (size, buffer))                                         \
  X(49, glLoadName, void, 0, (unsigned name), (name))                                                                  \
  X(50, glPushName, void, 0, (unsigned name), (name))                                                                  \
  X(51, glInitNames, void, 0, (), ())                                                                                  \
  X(52, glPopName, void, 0, (), ())                                                                                    \
  X(53, glRenderMode, int, 0x1C00, (unsigned mode), (mode))                                                            \
  X(54, glGetError, unsigned, 0, (), ())                                                                               \
  X(55, gluProject, int, 1,                                                                                            \
    (double ox, double oy, double oz, const double* model, const double* proj, const int* view, double* wx,            \
     double* wy, double* wz),                                                                                          \
    (ox, oy, oz, model, proj, view, wx, wy, wz))                                                                       \
  X(56, gluUnProject, int, 1,                                                                                          \
    (double wx, double wy, double wz, const double* model, const double* proj, const int* view, double* ox,            \
     double* oy, double* oz),                                                                                          \
    (wx, wy, wz, model, proj, view, ox, oy, oz))                                                                       \
  X(57, gluPerspective, void, 0, (double fovy, double aspect, double zNear, double zFar), (fovy, aspect, zNear, zFar)) \
  X(58, glIsEnabled, unsigned char, 0, (unsigned cap), (cap))                                                          \
  X(59, gluPickMatrix, void, 0, (double x, double y, double w, double h, int* view), (x, y, w, h, view))               \
  X(60, glColor4dv, void, 0, (const double* v), (v))                                                                   \
  X(61, glTexCoord4dv, void, 0, (const double* v), (v))                                                                \
  X(62, glEdgeFlag, void, 0, (unsigned char flag), (flag))                                                             \
  X(63, glVertex2i, void, 0, (int x, int y), (x, y))

// A plain record, copied bytewise: the plug-in fills it through SetEntry.
class WUX_API OpenGLWrapper {
 public:
  // Must be one more than the highest index in OPENGL_WRAPPER_ENTRIES, now 63. Init writes to each
  // listed index without a check, so an entry 64 added without raising this to 65 would write past
  // the end of the table. New entries belong at the end: the plug-in fills the table by number,
  // and renumbering would send a caller to a function with another signature.
  enum { kEntries = 64 };
  // The plug-in's registration entry: fills the table, non-zero on success.
  typedef int (*RegisterFn)(OpenGLWrapper* wrapper);

  // The wrapper, made on the first call; null when making it failed, then
  // or before (a failure is never retried).
  static OpenGLWrapper* GetInstance();
  // Non-zero when the OpenGL libraries, the wrapper and the native binding
  // are all there.
  static int IsOpenGLAvailable();
  // Non-zero when the native binding exists, made on the first call.
  static int NTVRegister();
  // The plug-in's file name.
  static const char* PluginPath();
  // A wrapper holding only the stand-bys.
  OpenGLWrapper();

  // Bad input is ignored without notice, and there is no result to tell the plug-in so.
  // SetEntry(64, f) changes nothing, and SetEntry(29, nullptr) leaves glIsList with its stand-by,
  // which answers 1. A plug-in that offers only some of the functions therefore still leaves each
  // slot callable. The signature is not checked either: the function must have exactly the
  // parameters and result listed for that index.
  void SetEntry(int index, OpenGLProc proc) {
    if (index >= 0 && index < kEntries && proc) table[index] = proc;
  }
  // Null means the index is out of range. Within range the result is not null, since the
  // constructor fills each slot and SetEntry refuses null, but it may still be a stand-by. Cast it
  // to the entry's listed signature before calling it.
  OpenGLProc GetEntry(int index) const { return index >= 0 && index < kEntries ? table[index] : nullptr; }

// Turns a list entry into a member function that casts its slot back to the real signature and
// calls it. Entry 3 becomes void glPixelZoom(float x, float y), which calls table[3] as
// void(*)(float, float) with (x, y). The same return form serves the void entries, since C++ lets
// a void function return a void expression. The names in args must be those declared in params.
// The standBy column is not used here; Init uses it.
#define OPENGL_WRAPPER_CALLER(index, name, result, standBy, params, args) \
  result name params { return reinterpret_cast<result(*) params>(table[index]) args; }
  // Gives the class one public inline member per entry, so the list is the only place where a
  // function is added or its signature changed. The members are not static: callers need a
  // wrapper, and GetInstance can return null, so its result has to be tested before calling
  // through it.
  OPENGL_WRAPPER_ENTRIES(OPENGL_WRAPPER_CALLER)
#undef OPENGL_WRAPPER_CALLER

 private:
  // The stand-bys, so that a call before (or without) the plug-in is safe.
  void Init();
  // Registered with IMPAtExit once the wrapper has been made, and static because an exit function
  // has no object to work on. It clears hInstance as well as deleting it, so a later GetInstance
  // does not hand out the freed wrapper.
  static void Free();

  // Null until GetInstance binds it to the plug-in's "OpenGLWrapperRegister", which is then called
  // with the wrapper being built. A wrapper made directly through the public constructor keeps
  // null here and works with its stand-bys.
  RegisterFn registerEntry = nullptr;
  // Has no initialiser of its own: the constructor's call to Init sets each slot. That happens
  // before the plug-in registers, so the slots it leaves out keep their stand-bys. The callers
  // index this array without any test and rely on each slot being filled.
  OpenGLProc table[kEntries];

  // Set only after the plug-in has registered and the native binding has been made. When either
  // step fails the half-made wrapper is deleted and this stays null.
  static OpenGLWrapper* hInstance;
  // Starts at 1, which means that nothing has failed yet, not that a wrapper exists; hInstance
  // tells that. Once a step fails it becomes 0, and later calls to GetInstance return null at once
  // without looking for the plug-in again.
  static int bValid;
};

// The native half: the plug-in's six functions behind the windows' OpenGL
// contexts. Before they are bound the first four answer 1, GLCreateGLInfo
// 0 and GLDestroyGLInfo does nothing.
class WUX_API NTVOpenGLWrapper {
 public:
  // The binding, or null when the plug-in lacks one of the six.
  static NTVOpenGLWrapper* GetInstance();

  // Callers that come through GetInstance get the plug-in's functions here, never a mixture with
  // stand-bys, because one missing name discards the whole binding. The window and context are
  // passed as void pointers, so this header needs no native window or OpenGL headers.
  int (*GLMakeCurrent)(void* window, void* context);
  int (*GLSwapBuffers)(void* window);
  int (*GLCreateContext)(void* window, void* context, void* information);
  int (*GLDeleteContext)(void* context);
  // Its stand-by returns null where the others with a result return 1: this result is a pointer,
  // and a made-up non-null value could be dereferenced.
  void* (*GLCreateGLInfo)();
  void (*GLDestroyGLInfo)(void* context);

 private:
  // Private, so that GetInstance is the only maker. It points all six members at stand-bys first,
  // because a failed lookup leaves its slot untouched and would otherwise leave an uninitialised
  // pointer.
  NTVOpenGLWrapper();
  static void Free();
  // Set once all six names have been found; until then the binding is known only inside
  // GetInstance.
  static NTVOpenGLWrapper* hInstance;
  // Separate from the wrapper's flag, and failure passes one way. If one of the six names is
  // missing this becomes 0, NTVRegister answers 0, and the wrapper being made fails too. If the
  // plug-in's registration fails first, this flag is not touched, and NTVRegister can still make
  // the native binding on its own.
  static int bValid;
};
