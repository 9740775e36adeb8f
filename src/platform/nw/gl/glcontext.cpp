// Window OpenGL contexts on Mesa's off-screen renderer, loaded by name the
// first time one is asked for, and the copy of a context's buffer into its
// window's image, turned over in y (the renderer's rows run bottom first).
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/nw/nwgl.h"
#include "platform/nw/nwint.h"
#include "platform/nw/nwtest.h"

namespace {

// The renderer's own names and values, from its interface.
typedef void* OSMesaContext;
typedef OSMesaContext (*CreateContextExtFn)(unsigned format, int depthBits, int stencilBits, int accumBits,
                                            OSMesaContext share);
typedef void (*DestroyContextFn)(OSMesaContext);
typedef unsigned char (*MakeCurrentFn)(OSMesaContext, void* buffer, unsigned type, int width, int height);
typedef void* (*GetProcAddressFn)(const char* name);
constexpr unsigned kRGBA = 0x1908;
constexpr unsigned kUnsignedByte = 0x1401;

// The library's entry points, looked up once. A non-null create stands for the whole set being
// usable, which is what NWGLAvailable tests.
struct Renderer {
  bool tried = false;
  void* library = nullptr;
  CreateContextExtFn create = nullptr;
  DestroyContextFn destroy = nullptr;
  MakeCurrentFn makeCurrent = nullptr;
  GetProcAddressFn getProc = nullptr;
};

// A context with the pixel buffer it renders into. The buffer is four bytes a pixel and keeps the
// size set by the last NWGLMakeCurrent, even if the window is resized afterwards.
struct Context {
  NWHWND hwnd = nullptr;
  OSMesaContext mesa = nullptr;
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
};

bool gHidden = false;
Context* gCurrent = nullptr;

Renderer& R() {
  static Renderer r;
  // The load is tried once, and a failure is remembered. While hidden, tried stays false, so a
  // later call can still load the library; once it is loaded, the hidden flag is no longer
  // consulted.
  if (!r.tried && !gHidden) {
    r.tried = true;
    // By its Debian name: the renderer lives in the system's library path.
    r.library = dlopen("libOSMesa.so.8", RTLD_NOW | RTLD_LOCAL);
    if (r.library) {
      r.create = reinterpret_cast<CreateContextExtFn>(dlsym(r.library, "OSMesaCreateContextExt"));
      r.destroy = reinterpret_cast<DestroyContextFn>(dlsym(r.library, "OSMesaDestroyContext"));
      r.makeCurrent = reinterpret_cast<MakeCurrentFn>(dlsym(r.library, "OSMesaMakeCurrent"));
      r.getProc = reinterpret_cast<GetProcAddressFn>(dlsym(r.library, "OSMesaGetProcAddress"));
      // One missing entry point makes the renderer unavailable, so callers need no check of the
      // other pointers.
      if (!r.create || !r.destroy || !r.makeCurrent || !r.getProc) r.create = nullptr;
    }
  }
  return r;
}

std::map<void*, Context*>& Contexts() {
  static std::map<void*, Context*> contexts;
  return contexts;
}

// Looks the handle up instead of casting it, so null or a deleted context's handle gives null and
// is not dereferenced.
Context* Find(void* handle) {
  auto it = Contexts().find(handle);
  return it == Contexts().end() ? nullptr : it->second;
}

Context* FindForWindow(NWHWND hwnd) {
  for (auto& entry : Contexts())
    if (entry.second->hwnd == hwnd) return entry.second;
  return nullptr;
}

// Never answers less than 1 by 1, so an empty client area still gets a buffer with a pixel in it.
void ClientSize(NWHWND hwnd, int* width, int* height) {
  NWRect r{};
  NWGetClientRect(hwnd, &r);
  *width = std::max(1, r.right - r.left);
  *height = std::max(1, r.bottom - r.top);
}

void Present(Context* c) {
  if (!c || !nw::IsLive(c->hwnd)) return;
  // The renderer draws behind the caller's back: what was asked for must
  // be in the buffer before it is shown.
  if (c == gCurrent) {
    // Resolved on the first present of a current context and kept. The renderer is loaded by then,
    // since a context can become current only through it.
    static auto finish = reinterpret_cast<void (*)()>(R().getProc("glFinish"));
    if (finish) finish();
  }
  NWWindow* w = c->hwnd;
  const NWRect in = nw::ClientInsets(w);
  // The window's image may have changed size since the buffer was made, so the copy covers only
  // what both hold. A negative count simply skips the loop.
  const int rows = std::min(c->height, w->image.h - in.top);
  const int cols = std::min(c->width, w->image.w - in.left);
  for (int y = 0; y < rows; ++y) {
    // Turns the rows over: with a height of 100, window row 0 reads buffer row 99. Bytes 12, 34,
    // 56 (hex) then become the pixel 0x123456, and the fourth byte is dropped.
    const uint8_t* src = c->rgba.data() + static_cast<size_t>(c->height - 1 - y) * c->width * 4;
    uint32_t* dst = w->image.row(y + in.top) + in.left;
    for (int x = 0; x < cols; ++x, src += 4)
      dst[x] = (uint32_t(src[0]) << 16) | (uint32_t(src[1]) << 8) | uint32_t(src[2]);
  }
  nw::Damage(w, nullptr);
}

}  // namespace

void NWTestHideOSMesa(int hide) { gHidden = hide != 0; }

int NWGLAvailable() { return R().create ? 1 : 0; }

void* NWGLGetProcAddress(const char* name) { return NWGLAvailable() && name ? R().getProc(name) : nullptr; }

void* NWGLCreateContext(NWHWND hwnd) {
  if (!NWGLAvailable() || !nw::IsLive(hwnd)) return nullptr;
  OSMesaContext mesa = R().create(kRGBA, 24, 8, 0, nullptr);
  if (!mesa) return nullptr;
  auto* c = new Context;
  c->hwnd = hwnd;
  c->mesa = mesa;
  Contexts()[c] = c;
  return c;
}

int NWGLMakeCurrent(NWHWND hwnd, void* handle) {
  Context* c = Find(handle);
  if (!c || !nw::IsLive(hwnd)) return 0;
  // A context may move to another window; NWGLSwapBuffers finds it by the window recorded here.
  c->hwnd = hwnd;
  int width, height;
  ClientSize(hwnd, &width, &height);
  // An unchanged size keeps the old pixels. Otherwise the buffer is zeroed at its new size: 200 by
  // 100 takes 80000 bytes. This may move the storage, so the bind below must follow to give the
  // renderer the new address.
  if (width != c->width || height != c->height || c->rgba.empty()) {
    c->rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    c->width = width;
    c->height = height;
  }
  if (!R().makeCurrent(c->mesa, c->rgba.data(), kUnsignedByte, c->width, c->height)) return 0;
  gCurrent = c;
  return 1;
}

int NWGLSwapBuffers(NWHWND hwnd) {
  Context* c = FindForWindow(hwnd);
  if (!c) return 0;
  Present(c);
  return 1;
}

void NWGLPresentCurrent() { Present(gCurrent); }

int NWGLDeleteContext(void* handle) {
  Context* c = Find(handle);
  if (!c) return 0;
  // Unbound first, because the renderer would otherwise still hold the context destroyed below and
  // the buffer freed with it, and gCurrent would dangle.
  if (gCurrent == c) {
    R().makeCurrent(nullptr, nullptr, 0, 0, 0);
    gCurrent = nullptr;
  }
  R().destroy(c->mesa);
  Contexts().erase(handle);
  delete c;
  return 1;
}

// Gives the buffer's size, not the window's present one; it is 0 by 0 until the context is first
// made current.
int NWGLBufferSize(void* handle, int* width, int* height) {
  Context* c = Find(handle);
  if (!c) return 0;
  if (width) *width = c->width;
  if (height) *height = c->height;
  return 1;
}
