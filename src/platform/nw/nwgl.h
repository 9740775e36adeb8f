// OpenGL contexts of windows. Each context renders off screen, with an RGBA
// colour buffer and a depth buffer of its window's client size; a flush or a
// swap shows the colour buffer in the window's client area, so pictures of
// the window and the X server show what was drawn. There are no stereo
// buffers: front-left and front-right are the one buffer.
#pragma once

#include "platform/nw/nw.h"

// Non-zero when the off-screen renderer could be loaded.
NW_API int NWGLAvailable();
// The renderer's entry point of that name; null when there is none.
NW_API void* NWGLGetProcAddress(const char* name);
// A context for the window; null when the renderer is missing or the
// window is not live.
NW_API void* NWGLCreateContext(NWHWND hwnd);
// Makes the context current on the window, its buffers first brought to
// the window's client size; 0 on failure.
NW_API int NWGLMakeCurrent(NWHWND hwnd, void* context);
// Shows the window's context's buffer in the window.
NW_API int NWGLSwapBuffers(NWHWND hwnd);
// Shows the current context's buffer in its window (after a flush).
NW_API void NWGLPresentCurrent();
NW_API int NWGLDeleteContext(void* context);
// The size of the context's buffers; 0 for an unknown context.
NW_API int NWGLBufferSize(void* context, int* width, int* height);
