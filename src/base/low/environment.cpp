// Variables (environment first, then the registry's "env" key), "$" references expanded once in texts and again in
// paths, the file search through the trees, the registry paths split up, and the making of an empty parameter file.
#include "base/low/environment.h"

#include <strings.h>
#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/impinfo.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/prmfile.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/tasksearch.h"
#include "base/low/vocabulary.h"
#include "platform/registry/registry.h"

#ifndef ZYQ_SOURCE_HOME
#define ZYQ_SOURCE_HOME "/usr/share/zyq"
#endif

namespace {

const char kRelease[] = "V9.1.0";
const char kProductKeyBase[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\ZYQGroup\\ZYQ";
// Paths longer than this are no paths but runaway expansions.
const size_t kMaxExpansion = 65536;

int gInRegistryFallback = 0;
std::string gHome;
bool gHomeDecided = false;
IMPRegistryGetter gGetter = nullptr;
IMPRegistrySetter gSetter = nullptr;
IMPFindFileFunc gFindFile = nullptr;
char gRegistryValue[2048];

char* gMungeSlots[8];
int gMungeNext = 0;
bool gMungeRegistered = false;

char* Dup(const std::string& text) { return _HString(text.c_str()); }

std::string ProductKey() { return std::string(kProductKeyBase) + IMPGetMajorRev(); }

// Decided on first use: the installation, replaced by whichever of the
// home variables is set last in this order (the versioned one wins).
const std::string& Home() {
  if (!gHomeDecided) {
    gHomeDecided = true;
    std::string home = ZYQ_SOURCE_HOME;
    std::string versioned = std::string("ZYQHOME_") + IMPGetMajorRev();
    for (const char* name : {"tkvhome", "TKVHOME", "zyqhome", "ZYQHOME", versioned.c_str()})
      if (const char* v = IMPGetEnv(name)) home = v;
    gHome = home;
  }
  return gHome;
}

// ---- registry paths -------------------------------------------------------

int RootOf(const std::string& name) {
  static const struct {
    const char* name;
    int root;
  } kRoots[] = {{"HKEY_CLASSES_ROOT", PLT_HKEY_CLASSES_ROOT},
                {"HKEY_CURRENT_USER", PLT_HKEY_CURRENT_USER},
                {"HKEY_LOCAL_MACHINE", PLT_HKEY_LOCAL_MACHINE},
                {"HKEY_USERS", PLT_HKEY_USERS},
                {"HKEY_PERFORMANCEE_DATA", PLT_HKEY_PERFORMANCE_DATA}};
  for (const auto& r : kRoots)
    if (strcasecmp(name.c_str(), r.name) == 0) return r.root;
  return -1;
}

// Splits a full registry path into its root and the rest ("/" as "\").
bool SplitRoot(const char* full, int* root, std::string* rest) {
  if (!full) return false;
  if (std::strlen(full) > 1023) {
    DebugOver(2, "<SplitRegistryKey(%s): full key too long.>\n", full);
    return false;
  }
  std::string path = full;
  for (char& c : path)
    if (c == '/') c = '\\';
  size_t first = path.find('\\');
  *root = RootOf(path.substr(0, first));
  if (*root < 0) {
    DebugOver(2, "<SplitRegistryPath(%s): unknown principle key>\n", full);
    return false;
  }
  *rest = first == std::string::npos ? std::string() : path.substr(first + 1);
  return true;
}

// Root, key path and value name (after the last "\").
bool SplitValuePath(const char* full, int* root, std::string* key, std::string* value) {
  std::string rest;
  if (!SplitRoot(full, root, &rest)) return false;
  size_t last = rest.rfind('\\');
  *key = last == std::string::npos ? std::string() : rest.substr(0, last);
  *value = last == std::string::npos ? rest : rest.substr(last + 1);
  return true;
}

// The value as text: texts as they are, the first text of a list, a DWORD
// in decimal, binary data as its bytes. False when it does not fit.
bool ValueText(int type, const std::string& data, char* out, size_t size) {
  std::string text;
  if (type == PLT_REG_DWORD && data.size() == 4) {
    uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(data[i]);
    text = std::to_string(n);
  } else {
    text = data.substr(0, data.find('\0'));
  }
  if (text.size() >= size) return false;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

// ---- path expansion -------------------------------------------------------

// The value of a path reference, or none.
bool ReferenceValue(const std::string& name, std::string* value) {
  if (strcasecmp(name.c_str(), "ZYQHOME") == 0) {
    *value = Home();
    return true;
  }
  if (strcasecmp(name.c_str(), "USERHOME") == 0) {
    *value = IMPGetUserHome();
    return true;
  }
  const char* v = IMPGetEnv(name.c_str());
  if (!v) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    v = IMPGetEnv(upper.c_str());
  }
  if (!v) return false;
  *value = v;
  return true;
}

// Expands path references. An inserted value is scanned again, so values
// may refer to other variables; a reference to a variable whose value is
// being expanded around it stays as written, which ends every cycle.
bool ExpandPathText(std::string* text) {
  static const char* const kBare[] = {"ZYQHOME", "ZYQGROUP", "USERHOME", "ZYQMASTER"};
  struct Active {
    std::string name;
    size_t end;
  };
  std::vector<Active> active;
  std::string& s = *text;
  for (size_t i = 0; (i = s.find('$', i)) != std::string::npos;) {
    while (!active.empty() && active.back().end <= i) active.pop_back();
    std::string name;
    size_t length = 0;
    if (i + 1 < s.size() && s[i + 1] == '(') {
      size_t close = s.find(')', i + 2);
      if (close != std::string::npos && close - (i + 2) <= 59) {
        name = s.substr(i + 2, close - (i + 2));
        length = close + 1 - i;
      }
    } else {
      for (const char* bare : kBare) {
        size_t n = std::strlen(bare);
        if (strncasecmp(s.c_str() + i + 1, bare, n) == 0) {
          name = bare;
          length = n + 1;
          break;
        }
      }
    }
    bool cyclic = false;
    for (const Active& a : active)
      if (strcasecmp(a.name.c_str(), name.c_str()) == 0) cyclic = true;
    std::string value;
    if (name.empty() || cyclic || !ReferenceValue(name, &value)) {
      ++i;
      continue;
    }
    s.replace(i, length, value);
    for (Active& a : active) a.end = a.end + value.size() - length;
    active.push_back({name, i + value.size()});
    if (s.size() > kMaxExpansion) return false;
  }
  return true;
}

// ---- file search ----------------------------------------------------------

char* FirstExisting(const char* const* candidates, const char* name) {
  for (const char* const* c = candidates; *c; ++c) {
    const char* path = IMPMunge(*c, name);
    if (DKCheck(path)) return Dup(path);
  }
  return nullptr;
}

char* DefaultFindFile(const char* subdirectory, const char* name) {
  if (!subdirectory || !name) return nullptr;
  static const char* const kEtc[] = {"%s",   "$USERHOME/%s", "$ZYQGROUP/etc/%s", "$ZYQHOME/etc/%s", "$ZYQMASTER/etc/%s",
                                     nullptr};
  static const char* const kAtcor[] = {"%s", "$ZYQHOME/atcor/%s", "$ZYQMASTER/atcor/%s", "$ZYQGROUP/atcor/%s", nullptr};
  if (strcasecmp(subdirectory, "etc") == 0) return FirstExisting(kEtc, name);
  if (strcasecmp(subdirectory, "atcor") == 0) return FirstExisting(kAtcor, name);
  char found[IMP_SEARCH_PATH_SIZE];
  if (strcasecmp(subdirectory, "pro") == 0) return IMPVrnSearch(name, found, sizeof found) ? Dup(found) : nullptr;
  if (strcasecmp(subdirectory, "hlp") == 0) return IMPHlpSearch(name, found, sizeof found) ? Dup(found) : nullptr;
  return nullptr;
}

void FreeMungeSlots() {
  for (char*& slot : gMungeSlots) {
    std::free(slot);
    slot = nullptr;
  }
}

struct FallbackGuard {
  FallbackGuard() { gInRegistryFallback = 1; }
  ~FallbackGuard() { gInRegistryFallback = 0; }
};

}  // namespace

const char* IMPGetEnv(const char* name) {
  if (!name || !*name) return nullptr;
  if (const char* v = std::getenv(name)) return v;
  // The registry layer traces, and tracing asks for variables: while a
  // fallback runs, further lookups stay in the environment.
  if (gInRegistryFallback || std::strlen(name) > 511) return nullptr;
  FallbackGuard guard;
  char key[520];
  std::snprintf(key, sizeof key, "env/%s", name);
  return IMPGetRegistryZYQ(key);
}

int IMPSetEnv(const char* name, const char* value) {
  if (!name || !*name) return 0;
  if (!value) return unsetenv(name) == 0;
  return setenv(name, value, 1) == 0;
}

int IMPReadEnvFile(const char* file) {
  if (!file || !DKCheck(file)) return 0;
  IMPTrap([&] {
    DKCloser in(DKOpen(file, 4, "r"));
    if (!in.fp) return;
    while (char* line = DKReadLine(in.fp)) {
      char* name;
      const char* value;
      if (ParseAuxEntry(line, &name, &value)) IMPSetEnv(name, value);
    }
  });
  return 1;
}

char* HStringExpand(const char* text) {
  if (!text) return nullptr;
  std::string s = text;
  for (size_t i = 0; (i = s.find('$', i)) != std::string::npos;) {
    size_t p = i + 1;
    bool bracket = p < s.size() && s[p] == '(';
    if (bracket) ++p;
    size_t start = p;
    while (p < s.size() && p - start < 64 && (std::isalnum(static_cast<unsigned char>(s[p])) || s[p] == '_')) ++p;
    std::string name = s.substr(start, p - start);
    const char* v = name.empty() ? nullptr : IMPGetEnv(name.c_str());
    if (!v) {
      i = p;
      continue;
    }
    if (bracket && p < s.size() && s[p] == ')') ++p;
    std::string value = v;
    s.replace(i, p - i, value);
    // Not scanned again: a value naming itself cannot loop.
    i += value.size();
  }
  return Dup(s);
}

int IMPPathExpand(char* path, size_t size) {
  if (!path) return 0;
  std::string text = path;
  if (!ExpandPathText(&text) || text.size() >= size) return 0;
  std::memcpy(path, text.c_str(), text.size() + 1);
  return 1;
}

void IMPSetZYQHome(const char* home) {
  gHome = home ? home : "";
  gHomeDecided = true;
}

const char* IMPGetUserHome() {
  static int paramRead = 0;
  static std::string param;
  static std::string answer;
  if (!paramRead) {
    paramRead = 1;
    char buf[65] = {};
    if (IMPGetChar("USERHOME", buf, 64) == 0) {
      param = buf;
      while (!param.empty() && param.back() == ' ') param.pop_back();
    }
  }
  if (!param.empty()) return param.c_str();
  if (const char* user = IMPGetEnv("ZYQUSER")) {
    answer = user;
    return answer.c_str();
  }
  // Without a user tree of its own, the user's configuration folder is it.
  answer = PLTUserConfigDir(0);
  return answer.c_str();
}

const char* IMPGetZYQHomeDir(const char* release) {
  static char buf[4096];
  auto is = [&](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (release && std::strcmp(release, n) == 0) return true;
    return false;
  };
  const char* variable = nullptr;
  const char* reference = nullptr;
  if (!release || is({"V63", "v63", "V6.3", "v6.3"})) {
    variable = "ZYQHOME";
    reference = "$ZYQHOME";
  } else if (is({"V62", "v62", "V6.2", "v6.2"})) {
    variable = "ZYQHOME_V62";
    reference = "$(ZYQHOME_V62)";
  } else if (is({"V61", "v61", "V6.1", "v6.1"})) {
    variable = "ZYQHOME_V61";
    reference = "$(ZYQHOME_V61)";
  }
  if (!variable || !IMPGetEnv(variable)) return nullptr;
  std::snprintf(buf, sizeof buf, "%s", reference);
  return IMPPathExpand(buf, sizeof buf) ? buf : nullptr;
}

const char* IMPGetReleaseText() { return kRelease; }

const char* IMPGetMajorRev() {
  static std::string rev;
  if (rev.empty()) {
    int points = 0;
    for (const char* p = kRelease; *p; ++p) {
      if (*p == '.' && ++points == 2) break;
      if (*p != '.') rev += *p;
    }
  }
  return rev.c_str();
}

const char* IMPMunge(const char* format, ...) {
  if (!gMungeRegistered) {
    gMungeRegistered = true;
    IMPAtExit(FreeMungeSlots);
  }
  va_list ap;
  va_start(ap, format);
  va_list again;
  va_copy(again, ap);
  int n = std::vsnprintf(nullptr, 0, format, ap);
  va_end(ap);
  std::string raw(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(&raw[0], raw.size() + 1, format, again);
  va_end(again);

  std::string expanded = raw;
  if (!ExpandPathText(&expanded)) expanded = raw;
  char* built = IMPGlobber(expanded.c_str(), 4, 3);
  char*& slot = gMungeSlots[gMungeNext];
  gMungeNext = (gMungeNext + 1) % 8;
  std::free(slot);
  slot = built;
  return slot;
}

char* IMPFindFile(const char* subdirectory, const char* name) {
  return gFindFile ? gFindFile(subdirectory, name) : DefaultFindFile(subdirectory, name);
}

IMPFindFileFunc IMPOverrideFindFileFunc(IMPFindFileFunc search) {
  IMPFindFileFunc former = gFindFile;
  gFindFile = search;
  return former;
}

char* IMPFindConfig(const char* name, int flag) {
  if (!name) return nullptr;
  if (!flag) {
    // Preferences are written there: the user's configuration folder is
    // made when it is the user tree and does not exist yet.
    if (PLTUserConfigDir(0) == IMPGetUserHome()) PLTUserConfigDir(1);
    return Dup(IMPMunge("$USERHOME/%s.prf", name));
  }
  for (const char* form : {"%s.prf", "%s.cfg"}) {
    char file[1024];
    std::snprintf(file, sizeof file, form, name);
    if (char* found = DefaultFindFile("etc", file)) return found;
  }
  IMPError(-1, IMP_WARNING, "%s %s \n", NLSLookup("@NoConfigFileFound:Unable to find configuration file :"), name);
  return nullptr;
}

const char* IMPGetRegistry(const char* path) {
  DebugOver(2, "<IMPGetRegistry(%s) ", path ? path : "");
  int root;
  std::string key, value;
  if (!SplitValuePath(path, &root, &key, &value)) return nullptr;
  int rc = PLTRegOpenKey(root, key.c_str());
  if (rc != PLT_REG_OK) {
    DebugOver(2, "<RegOpenKeyEx(%s) not successful ... lResult = %d>\n", key.c_str(), rc);
    return nullptr;
  }
  int type = 0;
  std::string data;
  if (PLTRegQueryValue(root, key.c_str(), value.c_str(), &type, &data) == PLT_REG_OK &&
      ValueText(type, data, gRegistryValue, sizeof gRegistryValue)) {
    DebugOver(2, " = %s>\n", gRegistryValue);
    return gRegistryValue;
  }
  DebugOver(2, " ... not found.>\n");
  return nullptr;
}

int IMPSetRegistry(const char* path, const char* value) {
  DebugOver(2, "<IMPSetRegistry(%s,%s) ", path ? path : "", value ? value : "");
  int root;
  std::string key, name;
  if (!value || !SplitValuePath(path, &root, &key, &name)) return 0;
  int rc = PLTRegCreateKey(root, key.c_str());
  if (rc != PLT_REG_OK) {
    DebugOver(2, " E R R O R  :  IntrinsicInitZYQReg ... %d\n", rc);
    return 0;
  }
  rc = PLTRegSetValue(root, key.c_str(), name.c_str(), PLT_REG_EXPAND_SZ, value, std::strlen(value) + 1);
  if (rc != PLT_REG_OK) {
    DebugOver(2, " E R R O R  : %d\n", rc);
    return 0;
  }
  return 1;
}

StringList IMPGetRegistryChildren(const char* path, const char* kind) {
  DebugOver(2, "<IMPGetRegistryChildren(%s) ", path ? path : "");
  int root;
  std::string key;
  if (!SplitRoot(path, &root, &key)) return nullptr;
  int rc = PLTRegOpenKey(root, key.c_str());
  if (rc != PLT_REG_OK) {
    DebugOver(2, " RegOpenKeyEx() not successful\n");
    DebugOver(2, "lResult of RegOpenKey = %x\n", rc);
    return nullptr;
  }
  StringList list = static_cast<StringList>(std::calloc(1, sizeof(char*)));
  bool children = kind && std::strcmp(kind, "Children") == 0;
  bool strings = kind && std::strcmp(kind, "String") == 0;
  if (!kind || children) {
    std::vector<std::string> names;
    PLTRegEnumKeys(root, key.c_str(), &names);
    for (const std::string& n : names) list = AddStringToList(list, n.substr(0, 2048).c_str());
    if (children) return list;
  }
  if (kind && !strings) return list;
  std::vector<PLTRegValue> values;
  PLTRegEnumValues(root, key.c_str(), &values);
  for (const PLTRegValue& v : values)
    if (!strings || v.type == PLT_REG_SZ || v.type == PLT_REG_EXPAND_SZ)
      list = AddStringToList(list, v.name.substr(0, 2048).c_str());
  return list;
}

const char* IMPGetRegistryZYQ(const char* name) {
  if (gGetter) return gGetter(name);
  if (!name) return nullptr;
  return IMPGetRegistry((ProductKey() + "\\" + name).c_str());
}

int IMPSetRegistryZYQ(const char* name, const char* value) {
  if (gSetter) return gSetter(name, value);
  if (!name) return 0;
  return IMPSetRegistry((ProductKey() + "\\" + name).c_str(), value);
}

const char* IMPGetRegistryZYQVer(const char* variable, const char* release) {
  if (gGetter) return gGetter(variable);
  if (!variable || !release) return nullptr;
  return IMPGetRegistry((std::string(kProductKeyBase) + release + "\\env\\" + variable).c_str());
}

void IMPSetRegistryZYQHandlers(IMPRegistryGetter getter, IMPRegistrySetter setter) {
  gGetter = getter;
  gSetter = setter;
}

int IMPCreate() {
  int ok = IMPTrap([&] {
    if (IMPInfo.prmOpen || DKCheck("PRM.PRM")) IMPErrChar(2, IMP_ERROR, "Filename", "PRM.PRM");
    unsigned char blocks[2 * DK_BLOCK_SIZE];
    std::memset(blocks, ' ', sizeof blocks);
    DKCloser out(DKOpen("PRM.PRM", GDB_FORMAT_PLAIN_FILE, "w"));
    if (!out.fp) return;
    DKPut(out.fp, 1, 2, blocks);
    // The first directory: no keys, no continuation.
    std::memset(blocks, 0, 16);
    DKPut(out.fp, 1, 1, blocks);
    out.Close();
    IMPSetPRMFilename("PRM.PRM");
    IMPOpen(-1);
  });
  return ok ? 1 : 0;
}

int CCLHStringExpandTest() {
  struct Saved {
    std::string name;
    bool had;
    std::string value;
  };
  std::vector<Saved> saved;
  for (const char* n : {"TTT", "ABC"}) {
    const char* v = std::getenv(n);
    saved.push_back({n, v != nullptr, v ? v : ""});
  }
  IMPSetEnv("TTT", "1234");
  IMPSetEnv("ABC", "bla bla bla");
  static const char* const kCases[][2] = {{"$TTT", "1234"},
                                          {"$(ABC)", "bla bla bla"},
                                          {"Hello $(ABC)", "Hello bla bla bla"},
                                          {"Hello $(TTT) period.", "Hello 1234 period."},
                                          {"Hello $(TTT) $ABC $TTT period.", "Hello 1234 bla bla bla 1234 period."},
                                          {"This costs $$TTT.", "This costs $1234."}};
  int ok = 1;
  for (const auto& c : kCases) {
    char* got = HStringExpand(c[0]);
    if (!got || std::strcmp(got, c[1]) != 0) {
      Debug("<CCLHStringExpandTest: \"%s\" gave \"%s\", expected \"%s\">\n", c[0], got ? got : "(null)", c[1]);
      ok = 0;
    }
    std::free(got);
  }
  for (const Saved& s : saved) IMPSetEnv(s.name.c_str(), s.had ? s.value.c_str() : nullptr);
  return ok;
}
