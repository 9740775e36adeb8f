// A file-backed stand-in for the system registry: keys holding named,
// typed values under the five root keys.
//
// Two stores make up the registry a process sees:
//   - the system store, read-only here, set up by whoever installs the
//     system ("/etc/zyq/system.reg");
//   - the user store, private to the user (mode 0600), which receives every
//     write ("user.reg" in PLTUserConfigDir).
// Setting ZYQ_REGISTRY_DIR puts both stores ("system.reg", "user.reg") in
// that folder instead, which is how tests keep away from real settings.
//
// Reads look in the user store first and then in the system store, so a
// user's write to HKEY_LOCAL_MACHINE shadows the installed value for that
// user only. Key and value names compare without regard to ASCII case and
// keep the case they were created with. Key paths separate their parts with
// "\" and are given without the root name.
//
// A store is replaced as a whole on every write (temporary file in the same
// folder, fsync, rename), so a crash leaves either the old or the new store,
// never a mixture; writers from several processes are serialised by a lock
// file beside the user store.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/export/zyqapi.h"

enum PLTRegRoot {
  PLT_HKEY_CLASSES_ROOT,
  PLT_HKEY_CURRENT_USER,
  PLT_HKEY_LOCAL_MACHINE,
  PLT_HKEY_USERS,
  PLT_HKEY_PERFORMANCE_DATA,
  PLT_HKEY_ROOT_COUNT
};

// Value types, numbered as the Windows registry numbers them.
enum { PLT_REG_SZ = 1, PLT_REG_EXPAND_SZ = 2, PLT_REG_BINARY = 3, PLT_REG_DWORD = 4, PLT_REG_MULTI_SZ = 7 };

// Status codes, numbered as the Windows registry's error codes.
enum {
  PLT_REG_OK = 0,
  PLT_REG_NOT_FOUND = 2,
  PLT_REG_ACCESS_DENIED = 5,
  PLT_REG_INVALID = 87,
  PLT_REG_BAD_STORE = 1009,
  PLT_REG_IO_FAILED = 1016
};

struct PLTRegValue {
  std::string name;
  int type;
  // Texts without terminator; a DWORD as 4 little-endian bytes; a
  // multi-string as its texts, each followed by a NUL, and a final NUL.
  std::string data;
};

// "HKEY_LOCAL_MACHINE" and so on; null for a root outside the range.
const char* PLTRegRootName(int root);

// PLT_REG_OK when the key exists in either store (a root always does).
int PLTRegOpenKey(int root, const char* key);
int PLTRegQueryValue(int root, const char* key, const char* name, int* type, std::string* data);

// Writes go to the user store; missing keys on the way are created.
// A text value may be given with or without its terminator.
int PLTRegCreateKey(int root, const char* key);
int PLTRegSetValue(int root, const char* key, const char* name, int type, const void* data, size_t size);
// Removes the user's copy; a value or key held only by the system store
// answers PLT_REG_ACCESS_DENIED.
int PLTRegDeleteValue(int root, const char* key, const char* name);
// Removes the key with everything below it.
int PLTRegDeleteKey(int root, const char* key);

// Subkey names in name order; value records in the order they were set
// (the user's first, then the system's that the user has not shadowed).
int PLTRegEnumKeys(int root, const char* key, std::vector<std::string>* names);
int PLTRegEnumValues(int root, const char* key, std::vector<PLTRegValue>* values);

std::string PLTRegSystemStorePath();
std::string PLTRegUserStorePath();

// The user's configuration folder for this system ("$XDG_CONFIG_HOME/zyq",
// else "~/.config/zyq"); with create set it is made (mode 0700) when
// missing. Empty when the user has no home folder.
ZYQ_API std::string PLTUserConfigDir(int create);
