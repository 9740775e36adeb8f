// The search of a library in the trees' "exe" folders and the base library's own folder, a bounded cache of the
// modules loaded, and the binding of an entry under its name with a trailing or a leading underscore, or as it is.
#include "base/low/symbols.h"

#include <strings.h>

#include <string>

#include "base/low/cchcache.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "platform/dynlib/dynlib.h"

namespace {

// Library name as given -> module, at most 100 names. Names whose load
// failed are not kept, so that a library installed later is found by the
// next call. A name the bounded cache gives up only costs a second open of
// a library that stays loaded, which answers the same module.
CCHCache* gLibraries = nullptr;

void DeleteLibraryCache() {
  CCHDeleteCache(gLibraries);
  gLibraries = nullptr;
}

void Remember(const char* name, void* module) {
  if (!gLibraries) {
    gLibraries = CCHCreateCache(100, CCH_KEY_TEXT | CCH_BOUNDED | CCH_KEEP_VALUES, nullptr, nullptr);
    if (!IMPRegisteredForExit(DeleteLibraryCache)) IMPAtExit(DeleteLibraryCache);
  }
  CCHUpdate(gLibraries, name, module);
}

// Libraries that the platform's packages provide under names of their
// own: found under those names in the installation and then in the
// system's library folders, which only the administrator writes.
// The scientific data set library takes entries of the base library
// without naming it, so the base library is loaded first and offers its
// entries to those loaded after it.
struct MappedLibrary {
  const char* name;
  const char* soname;
  const char* needs;
};
const MappedLibrary kMapped[] = {{"HD413M.DLL", "libdfalt.so.0", nullptr},
                                 {"HM413M.DLL", "libmfhdfalt.so.0", "HD413M.DLL"},
                                 {"LIBHDF_P.DLL", "libhdfeos.so.0", "HM413M.DLL"}};
const char* const kSystemFolders[] = {"/usr/lib/x86_64-linux-gnu", "/lib/x86_64-linux-gnu", "/usr/lib64", "/usr/lib",
                                      "/lib"};

const MappedLibrary* MappingOf(const char* library) {
  for (const MappedLibrary& m : kMapped)
    if (strcasecmp(library, m.name) == 0) return &m;
  return nullptr;
}
const char* Mapped(const char* library) {
  const MappedLibrary* m = MappingOf(library);
  return m ? m->soname : nullptr;
}

bool Usable(const std::string& path) { return !path.empty() && path[0] == '/' && DKCheck(path.c_str()); }

std::string FindLibrary(const char* given) {
  const char* soname = Mapped(given);
  const char* library = soname ? soname : given;
  for (const char* form : {"$ZYQHOME\\exe\\%s", "$ZYQGROUP\\exe\\%s", "$ZYQMASTER\\exe\\%s"}) {
    std::string candidate = IMPMunge(form, library);
    if (Usable(candidate)) return candidate;
  }
  std::string installed = std::string(PLTInstallLibDir()) + "/" + library;
  if (Usable(installed)) return installed;
  if (Usable(library)) return library;
  if (soname)
    for (const char* folder : kSystemFolders) {
      const std::string system = std::string(folder) + "/" + soname;
      if (Usable(system)) return system;
    }
  return "";
}

void* OpenLibrary(const char* library) {
  if (!library || !*library) return nullptr;
  if (gLibraries)
    if (void* known = CCHFind(gLibraries, library)) return known;
  std::string path = FindLibrary(library);
  if (path.empty()) {
    DebugOver(0, "IMPOpenLibrary(): Unable to find library:%s\n", library);
    return nullptr;
  }
  const MappedLibrary* mapping = MappingOf(library);
  if (mapping && mapping->needs && !OpenLibrary(mapping->needs)) return nullptr;
  void* module = mapping ? PLTLoadLibraryGlobal(path.c_str()) : PLTLoadLibrary(path.c_str());
  if (!module) {
    DebugOver(0, "Unable to find library or its components:%s\n", library);
    return nullptr;
  }
  Remember(library, module);
  DebugOver(1, "<IMPGetSymbol(): opened %s>\n", path.c_str());
  return module;
}

}  // namespace

void* IMPOpenLibrary(const char* library) {
  void* module = nullptr;
  if (!IMPTrap([&] { module = OpenLibrary(library); })) return nullptr;
  return module;
}

void* IMPGetSymbol(const char* library, const char* entry, int) {
  void* address = nullptr;
  int ok = IMPTrap([&] {
    void* module = OpenLibrary(library);
    if (!module || !entry) return;
    for (const std::string& name : {std::string(entry) + "_", "_" + std::string(entry), std::string(entry)}) {
      address = PLTGetSymbol(module, name.c_str());
      if (address) break;
    }
    DebugOver(3, "<IMPGetSymbol(%s,%s) = %p>\n", library, entry, address);
  });
  return ok ? address : nullptr;
}
