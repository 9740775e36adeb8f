// Environment variables with their registry fallback, "$" references in
// texts and paths, the directory trees, the path builder and the registry
// access functions.
//
// Trees: home ($ZYQHOME: the installation), group ($ZYQGROUP), master
// ($ZYQMASTER) and user ($USERHOME). Their subdirectories "etc", "pro",
// "hlp", "exe" and "atcor" hold configuration, procedures, help, programs
// and atmospheric-correction data.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstddef>

typedef char** StringList;

// The variable's value from the process environment, else from the value
// of that name under the product key's "env" subkey; null when neither
// has it. A registry answer lives in the registry buffer (next call).
ZYQ_API const char* IMPGetEnv(const char* name);
// Sets the variable (a null value removes it); 1 done, 0 failed.
ZYQ_API int IMPSetEnv(const char* name, const char* value);
// Sets every "name: value" line of the file as a variable; 0 when the file
// does not exist, else 1.
ZYQ_API int IMPReadEnvFile(const char* file);

// New heap text (freed with free()) with "$NAME" and "$(NAME)" references
// to known variables replaced; unknown references stay as written.
ZYQ_API char* HStringExpand(const char* text);
// Expands "$(NAME)", "$ZYQHOME", "$ZYQGROUP", "$USERHOME" and "$ZYQMASTER"
// in place, values included. 1 done; 0, with the path unchanged, when the
// result would not fit in size bytes. A variable that refers to itself,
// directly or through others, is left as a reference there.
ZYQ_API int IMPPathExpand(char* path, size_t size);

// Sets the home directory and stops it from being decided from the
// environment.
ZYQ_API void IMPSetZYQHome(const char* home);
// The user tree's directory.
ZYQ_API const char* IMPGetUserHome();
// The home directory of an older release (null, "V63", "V6.2", ...), in a
// shared buffer; null when that release is not installed.
ZYQ_API const char* IMPGetZYQHomeDir(const char* release);
// The major release, "V91".
ZYQ_API const char* IMPGetMajorRev();
// The full release text of the build, "V9.1.0".
ZYQ_API const char* IMPGetReleaseText();

// Formats a path, expands its references and writes it in host form; the
// text is one of eight rotating slots, valid for eight further calls.
ZYQ_API const char* IMPMunge(const char* format, ...) __attribute__((format(printf, 1, 2)));

typedef char* (*IMPFindFileFunc)(const char* subdirectory, const char* name);
// New heap text with the first existing candidate for the name in the
// subdirectory's trees, or null.
ZYQ_API char* IMPFindFile(const char* subdirectory, const char* name);
// Replaces the search behind IMPFindFile (null restores the default);
// answers the former one.
ZYQ_API IMPFindFileFunc IMPOverrideFindFileFunc(IMPFindFileFunc search);
// With the flag set: the "etc" file "<name>.prf", else "<name>.cfg" (a
// warning when neither exists); with it clear: "$USERHOME/<name>.prf",
// whether it exists or not. New heap text or null.
ZYQ_API char* IMPFindConfig(const char* name, int flag);

// Registry paths: a root name, the key path and the value name joined by
// "\" ("/" counts as "\"), e.g.
// "HKEY_LOCAL_MACHINE\SOFTWARE\ZYQGroup\ZYQV91\env\ZYQHOME".
// The value's text in a shared 2,048-byte buffer (valid until the next
// call), or null.
ZYQ_API const char* IMPGetRegistry(const char* path);
// Stores the value as an expandable string; 1 stored, 0 failed.
ZYQ_API int IMPSetRegistry(const char* path, const char* value);
// The names below a key (a full path naming the key): subkeys and then
// value names for kind null, subkeys only for "Children", text-valued value
// names only for "String". Null when the key cannot be opened.
ZYQ_API StringList IMPGetRegistryChildren(const char* path, const char* kind);

typedef const char* (*IMPRegistryGetter)(const char* name);
typedef int (*IMPRegistrySetter)(const char* name, const char* value);
// Below the product key "HKEY_LOCAL_MACHINE\SOFTWARE\ZYQGroup\ZYQV91", or
// through the installed handlers.
ZYQ_API const char* IMPGetRegistryZYQ(const char* name);
ZYQ_API int IMPSetRegistryZYQ(const char* name, const char* value);
// The variable under the "env" subkey of that release's product key.
ZYQ_API const char* IMPGetRegistryZYQVer(const char* variable, const char* release);
ZYQ_API void IMPSetRegistryZYQHandlers(IMPRegistryGetter getter, IMPRegistrySetter setter);

// Creates a fresh "PRM.PRM" in the working directory and opens it; 1
// done, 0 after a trapped error.
ZYQ_API int IMPCreate();

// Self-check of HStringExpand; 1 when all cases pass.
ZYQ_API int CCLHStringExpandTest();
