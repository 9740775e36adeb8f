// Libraries through dlopen and dlsym, taking absolute paths only, and the folder of the library that holds this
// code, found through dladdr.
#include "platform/dynlib/dynlib.h"

#include <dlfcn.h>

#include <string>

void* PLTLoadLibrary(const char* path) {
  if (!path || path[0] != '/') return nullptr;  // never searched for by name
  return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

void* PLTLoadLibraryGlobal(const char* path) {
  if (!path || path[0] != '/') return nullptr;
  return dlopen(path, RTLD_NOW | RTLD_GLOBAL);
}

void* PLTGetSymbol(void* library, const char* name) {
  if (!library || !name) return nullptr;
  return dlsym(library, name);
}

void PLTFreeLibrary(void* library) {
  if (library) dlclose(library);
}

const char* PLTLibraryError() {
  const char* e = dlerror();
  return e ? e : "";
}

const char* PLTInstallLibDir() {
  static std::string dir;
  if (dir.empty()) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&PLTInstallLibDir), &info) && info.dli_fname) {
      std::string path = info.dli_fname;
      size_t slash = path.rfind('/');
      dir = slash == std::string::npos ? "." : path.substr(0, slash);
    } else {
      dir = ".";
    }
  }
  return dir.c_str();
}
