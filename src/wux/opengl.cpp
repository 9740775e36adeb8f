// The OpenGL wrapper's table with its stand-bys, and the binding of the
// plug-in's registration entry and native functions, each made once per
// process and never retried after a failure.
#include "wux/opengl.h"

#include "base/low/debug.h"
#include "base/low/impexit.h"
#include "base/low/symbols.h"

namespace {

// Each entry's stand-by has the entry's own signature and answers the
// table's stand-by result.
template <long V, class Sig>
struct StandBy;
template <long V, class R, class... A>
struct StandBy<V, R(A...)> {
  static R Fn(A...) { return static_cast<R>(V); }
};

int NativeTrue1(void*, void*) { return 1; }
int NativeTrue2(void*) { return 1; }
int NativeTrue3(void*, void*, void*) { return 1; }
void* NativeNoInfo() { return nullptr; }
void NativeNothing(void*) {}

template <class Fn>
bool Bind(Fn* slot, const char* name) {
  void* address = IMPGetSymbol(OpenGLWrapper::PluginPath(), name, 0);
  if (address) *slot = reinterpret_cast<Fn>(address);
  return address != nullptr;
}

}  // namespace

OpenGLWrapper* OpenGLWrapper::hInstance = nullptr;
int OpenGLWrapper::bValid = 1;
NTVOpenGLWrapper* NTVOpenGLWrapper::hInstance = nullptr;
int NTVOpenGLWrapper::bValid = 1;

// Looked for by IMPGetSymbol in the installation's program folders and
// beside the base library, and loaded from there by absolute path.
const char* OpenGLWrapper::PluginPath() { return "libtorvix.so"; }

OpenGLWrapper::OpenGLWrapper() { Init(); }

void OpenGLWrapper::Init() {
#define OPENGL_WRAPPER_STANDBY(index, name, result, standBy, params, args) \
  table[index] = reinterpret_cast<OpenGLProc>(&StandBy<standBy, result params>::Fn);
  OPENGL_WRAPPER_ENTRIES(OPENGL_WRAPPER_STANDBY)
#undef OPENGL_WRAPPER_STANDBY
}

void OpenGLWrapper::Free() {
  delete hInstance;
  hInstance = nullptr;
}

OpenGLWrapper* OpenGLWrapper::GetInstance() {
  if (hInstance) return hInstance;
  if (!bValid) return nullptr;
  auto* wrapper = new OpenGLWrapper;
  if (!Bind(&wrapper->registerEntry, "OpenGLWrapperRegister")) {
    bValid = 0;
  } else if (!wrapper->registerEntry(wrapper)) {
    bValid = 0;
  } else if (NTVRegister()) {
    bValid = 1;
    DebugOver(1, "Created OpenGLWrapper.\n");
  } else {
    bValid = 0;
  }
  if (!bValid) {
    delete wrapper;
    return nullptr;
  }
  hInstance = wrapper;
  IMPAtExit(Free);
  return hInstance;
}

int OpenGLWrapper::NTVRegister() { return NTVOpenGLWrapper::GetInstance() != nullptr; }

int OpenGLWrapper::IsOpenGLAvailable() {
  // The OpenGL and GLU libraries are the plug-in's: it carries our GLU and
  // reaches the renderer only when that is there.
  return IMPOpenLibrary(PluginPath()) && GetInstance() && NTVRegister() ? 1 : 0;
}

NTVOpenGLWrapper::NTVOpenGLWrapper()
    : GLMakeCurrent(NativeTrue1),
      GLSwapBuffers(NativeTrue2),
      GLCreateContext(NativeTrue3),
      GLDeleteContext(NativeTrue2),
      GLCreateGLInfo(NativeNoInfo),
      GLDestroyGLInfo(NativeNothing) {}

void NTVOpenGLWrapper::Free() {
  delete hInstance;
  hInstance = nullptr;
}

NTVOpenGLWrapper* NTVOpenGLWrapper::GetInstance() {
  if (hInstance) return hInstance;
  if (!bValid) return nullptr;
  auto* binding = new NTVOpenGLWrapper;
  bValid = 1;
  // Every name is looked up, so that the trace shows each one missing.
  if (!Bind(&binding->GLCreateGLInfo, "GLCreateGLInfo")) bValid = 0;
  if (!Bind(&binding->GLCreateContext, "GLCreateContext")) bValid = 0;
  if (!Bind(&binding->GLMakeCurrent, "GLMakeCurrent")) bValid = 0;
  if (!Bind(&binding->GLSwapBuffers, "GLSwapBuffers")) bValid = 0;
  if (!Bind(&binding->GLDeleteContext, "GLDeleteContext")) bValid = 0;
  if (!Bind(&binding->GLDestroyGLInfo, "GLDestroyGLInfo")) bValid = 0;
  DebugOver(1, "Created NTVOpenGLWrapper.\n");
  if (!bValid) {
    delete binding;
    return nullptr;
  }
  hInstance = binding;
  IMPAtExit(Free);
  return hInstance;
}
