// The native half of OpenGL drawing: the twins of the drawing-context
// operations on OpenGL-enabled pixmaps, the pixmaps' OpenGL contexts, and
// the OpenGL pixmap's window and procedure.
#pragma once

#include "platform/nw/nw.h"
#include "wux/wuxapi.h"

class WUXPixmap;
struct WINPixmapRecord;

// The record of an OpenGL pixmap; its first field is the window.
struct WINGLPixmapRecord {
  NWHWND hwnd;
  void* glContext;
  int32_t controlId;
};

// A line's ends in OpenGL's coordinates on a pixmap height high: y turned
// over, and the larger x and the larger y raised by one (the first end's
// when equal), so that the line covers its last pixel.
WUX_API void WUXGLLineEnds(int height, int x1, int y1, int x2, int y2, double* ends);

// The window class of both kinds of OpenGL windows; its procedure hands
// each window to its kind's procedure.
const char* WINOpenGLClass();
WUX_API NWLRESULT WINGLPixmapProc(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam);

// An OpenGL-enabled pixmap's context, made after its window and deleted
// before it; nothing without the native binding.
void WINGLCreatePixmapContext(WUXPixmap* pixmap, WINPixmapRecord* record);
void WINGLDeletePixmapContext(WINPixmapRecord* record);
// After a size change: viewport, identity and the pixel projection.
void WINGLPixmapGeometry(WUXPixmap* pixmap);

// Installs the twins through WUXSetDrawContextGL.
void WINInstallOpenGLTwins();
