// The two stores as text files: quoting and parsing of their key and value lines, a cached copy of each read again
// when its file changes, and changes made to a fresh copy under the lock file, saved through a renamed temporary.
#include "platform/registry/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

// Store file layout (text, one item per line):
//
//   ZYQ registry 1
//   [HKEY_LOCAL_MACHINE\SOFTWARE\ZYQGroup\ZYQV91\env]
//   "ZYQHOME"=expand:"/opt/zyq"
//   "Count"=dword:0000002a
//   "Blob"=binary:01,02,ff
//   "List"=multi:"a","b"
//   @=sz:"the key's default value"
//
// Names and texts are quoted with C-style escapes (\\ \" \n \r \t \xHH), so
// any byte except NUL survives; lines starting with "#" are comments.

namespace {

const char* const kRootNames[PLT_HKEY_ROOT_COUNT] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                                     "HKEY_USERS", "HKEY_PERFORMANCE_DATA"};

const char kHeader[] = "ZYQ registry 1";

struct KeyRec {
  std::string path;  // root name and key path as first created
  std::vector<PLTRegValue> values;
};

// Keys by folded full path: a key's subkeys follow it in this order.
struct Store {
  std::map<std::string, KeyRec> keys;
};

std::string Fold(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool SameName(const std::string& a, const std::string& b) { return a.size() == b.size() && Fold(a) == Fold(b); }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// ---- names and paths ------------------------------------------------------

// The key path with empty parts dropped; control characters are refused
// because they cannot stand in a key line of the store.
int NormaliseKey(const char* key, std::string* out) {
  out->clear();
  if (!key) return PLT_REG_OK;
  std::string part;
  for (const char* p = key;; ++p) {
    if (*p == '\\' || *p == '\0') {
      if (!part.empty()) {
        if (!out->empty()) *out += '\\';
        *out += part;
        part.clear();
      }
      if (*p == '\0') break;
      continue;
    }
    if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7f) return PLT_REG_INVALID;
    part += *p;
  }
  return PLT_REG_OK;
}

int FullPath(int root, const char* key, std::string* full) {
  if (root < 0 || root >= PLT_HKEY_ROOT_COUNT) return PLT_REG_INVALID;
  std::string rel;
  int rc = NormaliseKey(key, &rel);
  if (rc != PLT_REG_OK) return rc;
  *full = kRootNames[root];
  if (!rel.empty()) *full += "\\" + rel;
  return PLT_REG_OK;
}

bool IsRootPath(const std::string& full) { return full.find('\\') == std::string::npos; }

// ---- value data -----------------------------------------------------------

std::vector<std::string> SplitMulti(const std::string& data) {
  std::vector<std::string> items;
  size_t at = 0;
  while (at < data.size()) {
    size_t end = data.find('\0', at);
    if (end == std::string::npos) end = data.size();
    if (end == at) break;  // the empty text that ends the list
    items.push_back(data.substr(at, end - at));
    at = end + 1;
  }
  return items;
}

std::string JoinMulti(const std::vector<std::string>& items) {
  std::string data;
  for (const std::string& s : items) {
    data += s;
    data += '\0';
  }
  data += '\0';
  return data;
}

int CanonicalData(int type, const void* bytes, size_t size, std::string* out) {
  std::string raw(static_cast<const char*>(bytes ? bytes : ""), bytes ? size : 0);
  switch (type) {
    case PLT_REG_SZ:
    case PLT_REG_EXPAND_SZ:
      *out = raw.substr(0, raw.find('\0'));
      return PLT_REG_OK;
    case PLT_REG_BINARY:
      *out = raw;
      return PLT_REG_OK;
    case PLT_REG_DWORD:
      if (raw.size() != 4) return PLT_REG_INVALID;
      *out = raw;
      return PLT_REG_OK;
    case PLT_REG_MULTI_SZ:
      *out = JoinMulti(SplitMulti(raw));
      return PLT_REG_OK;
    default:
      return PLT_REG_INVALID;
  }
}

// ---- store text -----------------------------------------------------------

const char kHex[] = "0123456789abcdef";

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text at *p; false on a malformed one.
bool Unquote(const char*& p, std::string* out) {
  out->clear();
  if (*p != '"') return false;
  for (++p; *p != '"'; ++p) {
    if (*p == '\0') return false;
    if (*p != '\\') {
      *out += *p;
      continue;
    }
    ++p;
    switch (*p) {
      case '"':
        *out += '"';
        break;
      case '\\':
        *out += '\\';
        break;
      case 'n':
        *out += '\n';
        break;
      case 'r':
        *out += '\r';
        break;
      case 't':
        *out += '\t';
        break;
      case 'x': {
        int hi = HexDigit(p[1]), lo = hi < 0 ? -1 : HexDigit(p[2]);
        if (lo < 0) return false;
        *out += static_cast<char>(hi * 16 + lo);
        p += 2;
        break;
      }
      default:
        return false;
    }
  }
  ++p;
  return true;
}

void SkipBlanks(const char*& p) {
  while (*p == ' ' || *p == '\t') ++p;
}

std::string ValueLine(const PLTRegValue& v) {
  std::string line = v.name.empty() ? "@" : Quote(v.name);
  line += '=';
  switch (v.type) {
    case PLT_REG_SZ:
      line += "sz:" + Quote(v.data);
      break;
    case PLT_REG_EXPAND_SZ:
      line += "expand:" + Quote(v.data);
      break;
    case PLT_REG_DWORD: {
      uint32_t n = 0;
      for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(v.data[i]);
      char buf[16];
      std::snprintf(buf, sizeof buf, "%08x", n);
      line += std::string("dword:") + buf;
      break;
    }
    case PLT_REG_BINARY: {
      line += "binary:";
      for (size_t i = 0; i < v.data.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(v.data[i]);
        if (i) line += ',';
        line += kHex[c >> 4];
        line += kHex[c & 15];
      }
      break;
    }
    case PLT_REG_MULTI_SZ: {
      line += "multi:";
      std::vector<std::string> items = SplitMulti(v.data);
      for (size_t i = 0; i < items.size(); ++i) {
        if (i) line += ',';
        line += Quote(items[i]);
      }
      break;
    }
  }
  return line + "\n";
}

std::string StoreText(const Store& store) {
  std::string text = std::string(kHeader) + "\n";
  for (const auto& entry : store.keys) {
    const KeyRec& rec = entry.second;
    if (IsRootPath(rec.path) && rec.values.empty()) continue;
    text += "[" + rec.path + "]\n";
    for (const PLTRegValue& v : rec.values) text += ValueLine(v);
  }
  return text;
}

bool ParsePayload(const char* p, PLTRegValue* v) {
  const char* colon = std::strchr(p, ':');
  if (!colon) return false;
  std::string kind(p, colon);
  p = colon + 1;
  if (kind == "sz" || kind == "expand") {
    v->type = kind == "sz" ? PLT_REG_SZ : PLT_REG_EXPAND_SZ;
    if (!Unquote(p, &v->data)) return false;
  } else if (kind == "dword") {
    uint32_t n = 0;
    int digits = 0;
    for (; HexDigit(*p) >= 0 && digits < 9; ++p, ++digits) n = n * 16 + HexDigit(*p);
    if (digits < 1 || digits > 8) return false;
    v->type = PLT_REG_DWORD;
    v->data.clear();
    for (int i = 0; i < 4; ++i) v->data += static_cast<char>((n >> (8 * i)) & 0xff);
  } else if (kind == "binary") {
    v->type = PLT_REG_BINARY;
    v->data.clear();
    while (HexDigit(p[0]) >= 0) {
      int hi = HexDigit(p[0]), lo = HexDigit(p[1]);
      if (lo < 0) return false;
      v->data += static_cast<char>(hi * 16 + lo);
      p += 2;
      if (*p != ',') break;
      ++p;
    }
  } else if (kind == "multi") {
    std::vector<std::string> items;
    std::string item;
    while (*p == '"') {
      if (!Unquote(p, &item)) return false;
      items.push_back(item);
      if (*p != ',') break;
      ++p;
    }
    v->type = PLT_REG_MULTI_SZ;
    v->data = JoinMulti(items);
  } else {
    return false;
  }
  SkipBlanks(p);
  return *p == '\0';
}

KeyRec& EnsureKey(Store& store, const std::string& full) {
  // Every key on the way down exists as well, so that enumeration finds it.
  size_t at = 0;
  KeyRec* rec = nullptr;
  while (true) {
    size_t sep = full.find('\\', at);
    std::string prefix = full.substr(0, sep);
    auto it = store.keys.find(Fold(prefix));
    if (it == store.keys.end()) it = store.keys.emplace(Fold(prefix), KeyRec{prefix, {}}).first;
    rec = &it->second;
    if (sep == std::string::npos) break;
    at = sep + 1;
  }
  return *rec;
}

int RootIndex(const std::string& name) {
  for (int r = 0; r < PLT_HKEY_ROOT_COUNT; ++r)
    if (SameName(name, kRootNames[r])) return r;
  return -1;
}

int ParseStore(const std::string& text, Store* store) {
  store->keys.clear();
  KeyRec* current = nullptr;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line.compare(0, 13, "ZYQ registry ") == 0) {
      if (line != kHeader) return PLT_REG_BAD_STORE;
      continue;
    }
    if (line[0] == '[') {
      if (line.back() != ']') return PLT_REG_BAD_STORE;
      std::string path = line.substr(1, line.size() - 2);
      size_t sep = path.find('\\');
      int root = RootIndex(path.substr(0, sep));
      std::string full;
      if (root < 0 || FullPath(root, sep == std::string::npos ? "" : path.c_str() + sep + 1, &full) != PLT_REG_OK)
        return PLT_REG_BAD_STORE;
      current = &EnsureKey(*store, full);
      continue;
    }
    if (!current) return PLT_REG_BAD_STORE;
    PLTRegValue v;
    const char* p = line.c_str();
    if (*p == '@') {
      ++p;
    } else if (!Unquote(p, &v.name)) {
      return PLT_REG_BAD_STORE;
    }
    if (*p++ != '=' || !ParsePayload(p, &v)) return PLT_REG_BAD_STORE;
    bool replaced = false;
    for (PLTRegValue& old : current->values)
      if (SameName(old.name, v.name)) {
        old = v;
        replaced = true;
      }
    if (!replaced) current->values.push_back(v);
  }
  return PLT_REG_OK;
}

// ---- files ----------------------------------------------------------------

std::string EnvDir(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : std::string();
}

std::string UserConfigDir() {
  std::string xdg = EnvDir("XDG_CONFIG_HOME");
  if (!xdg.empty() && xdg[0] == '/') return xdg + "/zyq";
  std::string home = EnvDir("HOME");
  if (home.empty()) {
    struct passwd pw, *found = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found) home = pw.pw_dir;
  }
  return home.empty() ? std::string() : home + "/.config/zyq";
}

int MakeDirs(const std::string& dir) {
  if (dir.empty()) return -1;
  for (size_t at = 1; at <= dir.size(); ++at) {
    if (at < dir.size() && dir[at] != '/') continue;
    std::string prefix = dir.substr(0, at);
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  }
  return 0;
}

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  struct timespec mtime = {0, 0};
  bool operator==(const FileId& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

FileId IdOf(const struct stat& st) {
  FileId id;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = st.st_size;
  id.mtime = st.st_mtim;
  return id;
}

// Reads and parses the store; a missing store is an empty one.
int LoadFile(const std::string& path, Store* store, FileId* id) {
  store->keys.clear();
  *id = FileId();
  Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return errno == ENOENT || errno == ENOTDIR ? PLT_REG_OK : PLT_REG_IO_FAILED;
  struct stat st;
  if (fstat(fd.get(), &st) != 0) return PLT_REG_IO_FAILED;
  std::string text;
  char buf[8192];
  ssize_t n;
  while ((n = read(fd.get(), buf, sizeof buf)) != 0) {
    if (n < 0) {
      if (errno == EINTR) continue;
      return PLT_REG_IO_FAILED;
    }
    text.append(buf, static_cast<size_t>(n));
  }
  *id = IdOf(st);
  return ParseStore(text, store);
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Replaces the store file so that a crash leaves the old or the new one.
int SaveFile(const std::string& path, const Store& store) {
  std::string tmp = path + ".XXXXXX";
  Fd fd(mkstemp(tmp.data()));
  if (fd.get() < 0) return PLT_REG_IO_FAILED;
  bool ok = fchmod(fd.get(), 0600) == 0 && WriteAll(fd.get(), StoreText(store)) && fsync(fd.get()) == 0;
  ok = close(fd.release()) == 0 && ok;
  if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
    unlink(tmp.c_str());
    return PLT_REG_IO_FAILED;
  }
  Fd dir(open(DirOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) fsync(dir.get());
  return PLT_REG_OK;
}

// ---- the two stores -------------------------------------------------------

struct Cached {
  std::string path;
  FileId id;
  bool loaded = false;
  int status = PLT_REG_OK;
  Store store;
};

std::mutex gMutex;
Cached gSystem, gUser;

// The parsed store, read again when the file changed. A store that cannot
// be read counts as empty for reading.
const Store& Current(Cached& c, const std::string& path) {
  struct stat st;
  FileId id;
  if (stat(path.c_str(), &st) == 0) id = IdOf(st);
  if (!c.loaded || c.path != path || !(c.id == id)) {
    c.path = path;
    c.loaded = true;
    c.status = LoadFile(path, &c.store, &c.id);
    if (c.status != PLT_REG_OK) c.store.keys.clear();
  }
  return c.store;
}

const KeyRec* FindKey(const Store& store, const std::string& full) {
  auto it = store.keys.find(Fold(full));
  return it == store.keys.end() ? nullptr : &it->second;
}

const PLTRegValue* FindValue(const KeyRec* rec, const std::string& name) {
  if (!rec) return nullptr;
  for (const PLTRegValue& v : rec->values)
    if (SameName(v.name, name)) return &v;
  return nullptr;
}

void ChildNames(const Store& store, const std::string& full, std::map<std::string, std::string>* out) {
  std::string prefix = Fold(full) + "\\";
  for (auto it = store.keys.lower_bound(prefix);
       it != store.keys.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    if (it->first.find('\\', prefix.size()) != std::string::npos) continue;
    out->emplace(it->first.substr(prefix.size()), it->second.path.substr(prefix.size()));
  }
}

// Runs a change on a fresh copy of the user store under the writers' lock
// and saves the result when the change succeeded.
template <class Change>
int ChangeUserStore(Change change) {
  std::string path = PLTRegUserStorePath();
  if (path.empty() || MakeDirs(DirOf(path)) != 0) return PLT_REG_IO_FAILED;
  Fd lock(open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (lock.get() < 0) return PLT_REG_IO_FAILED;
  while (flock(lock.get(), LOCK_EX) != 0)
    if (errno != EINTR) return PLT_REG_IO_FAILED;
  Store store;
  FileId id;
  int rc = LoadFile(path, &store, &id);
  // A store we cannot read is left alone rather than overwritten.
  if (rc != PLT_REG_OK) return rc;
  rc = change(store);
  if (rc != PLT_REG_OK) return rc;
  rc = SaveFile(path, store);
  gUser.loaded = false;
  return rc;
}

}  // namespace

const char* PLTRegRootName(int root) { return root >= 0 && root < PLT_HKEY_ROOT_COUNT ? kRootNames[root] : nullptr; }

std::string PLTRegSystemStorePath() {
  std::string dir = EnvDir("ZYQ_REGISTRY_DIR");
  return dir.empty() ? std::string("/etc/zyq/system.reg") : dir + "/system.reg";
}

std::string PLTRegUserStorePath() {
  std::string dir = EnvDir("ZYQ_REGISTRY_DIR");
  if (!dir.empty()) return dir + "/user.reg";
  std::string config = UserConfigDir();
  return config.empty() ? std::string() : config + "/user.reg";
}

std::string PLTUserConfigDir(int create) {
  std::string dir = UserConfigDir();
  if (create && !dir.empty()) MakeDirs(dir);
  return dir;
}

int PLTRegOpenKey(int root, const char* key) {
  std::string full;
  int rc = FullPath(root, key, &full);
  if (rc != PLT_REG_OK) return rc;
  if (IsRootPath(full)) return PLT_REG_OK;
  std::lock_guard<std::mutex> hold(gMutex);
  if (FindKey(Current(gUser, PLTRegUserStorePath()), full)) return PLT_REG_OK;
  if (FindKey(Current(gSystem, PLTRegSystemStorePath()), full)) return PLT_REG_OK;
  return PLT_REG_NOT_FOUND;
}

int PLTRegQueryValue(int root, const char* key, const char* name, int* type, std::string* data) {
  std::string full;
  int rc = FullPath(root, key, &full);
  if (rc != PLT_REG_OK) return rc;
  std::string vname = name ? name : "";
  std::lock_guard<std::mutex> hold(gMutex);
  const PLTRegValue* v = FindValue(FindKey(Current(gUser, PLTRegUserStorePath()), full), vname);
  if (!v) v = FindValue(FindKey(Current(gSystem, PLTRegSystemStorePath()), full), vname);
  if (!v) return PLT_REG_NOT_FOUND;
  if (type) *type = v->type;
  if (data) *data = v->data;
  return PLT_REG_OK;
}

int PLTRegCreateKey(int root, const char* key) {
  std::string full;
  int rc = FullPath(root, key, &full);
  if (rc != PLT_REG_OK) return rc;
  std::lock_guard<std::mutex> hold(gMutex);
  return ChangeUserStore([&](Store& store) {
    EnsureKey(store, full);
    return static_cast<int>(PLT_REG_OK);
  });
}

int PLTRegSetValue(int root, const char* key, const char* name, int type, const void* data, size_t size) {
  std::string full;
  int rc = FullPath(root, key, &full);
  if (rc != PLT_REG_OK) return rc;
  PLTRegValue v;
  v.name = name ? name : "";
  v.type = type;
  rc = CanonicalData(type, data, size, &v.data);
  if (rc != PLT_REG_OK) return rc;
  std::lock_guard<std::mutex> hold(gMutex);
  return ChangeUserStore([&](Store& store) {
    KeyRec& rec = EnsureKey(store, full);
    for (PLTRegValue& old : rec.values)
      if (SameName(old.name, v.name)) {
        old.type = v.type;
        old.data = v.data;
        return static_cast<int>(PLT_REG_OK);
      }
    rec.values.push_back(v);
    return static_cast<int>(PLT_REG_OK);
  });
}

int PLTRegDeleteValue(int root, const char* key, const char* name) {
  std::string full;
  int rc = FullPath(root, key, &full);
  if (rc != PLT_REG_OK) return rc;
  std::string vname = name ? name : "";
  std::lock_guard<std::mutex> hold(gMutex);
  bool inSystem = FindValue(FindKey(Current(gSystem, PLTRegSystemStorePath()), full), vname) != nullptr;
  return ChangeUserStore([&](Store& store) {
    auto it = store.keys.find(Fold(full));
    if (it != store.keys.end()) {
      auto& values = it->second.values;
      for (auto v = values.begin(); v != values.end(); ++v)
        if (SameName(v->name, vname)) {
          values.erase(v);
          return static_cast<int>(PLT_REG_OK);
        }
    }
    return static_cast<int>(inSystem ? PLT_REG_ACCESS_DENIED : PLT_REG_NOT_FOUND);
  });
}

int PLTRegDeleteKey(int root, const char* key) {
  std::string full;
  int rc = FullPath(root, key, &full);
  if (rc != PLT_REG_OK) return rc;
  if (IsRootPath(full)) return PLT_REG_ACCESS_DENIED;
  std::lock_guard<std::mutex> hold(gMutex);
  bool inSystem = FindKey(Current(gSystem, PLTRegSystemStorePath()), full) != nullptr;
  return ChangeUserStore([&](Store& store) {
    std::string folded = Fold(full);
    auto first = store.keys.find(folded);
    if (first == store.keys.end()) return static_cast<int>(inSystem ? PLT_REG_ACCESS_DENIED : PLT_REG_NOT_FOUND);
    store.keys.erase(first);
    // Keys below sort together, though not always right after the key.
    std::string prefix = folded + "\\";
    auto from = store.keys.lower_bound(prefix);
    auto to = from;
    while (to != store.keys.end() && to->first.compare(0, prefix.size(), prefix) == 0) ++to;
    store.keys.erase(from, to);
    return static_cast<int>(PLT_REG_OK);
  });
}

int PLTRegEnumKeys(int root, const char* key, std::vector<std::string>* names) {
  std::string full;
  int rc = FullPath(root, key, &full);
  if (rc != PLT_REG_OK) return rc;
  std::lock_guard<std::mutex> hold(gMutex);
  const Store& user = Current(gUser, PLTRegUserStorePath());
  const Store& system = Current(gSystem, PLTRegSystemStorePath());
  if (!IsRootPath(full) && !FindKey(user, full) && !FindKey(system, full)) return PLT_REG_NOT_FOUND;
  std::map<std::string, std::string> found;
  ChildNames(user, full, &found);
  ChildNames(system, full, &found);
  names->clear();
  for (const auto& entry : found) names->push_back(entry.second);
  return PLT_REG_OK;
}

int PLTRegEnumValues(int root, const char* key, std::vector<PLTRegValue>* values) {
  std::string full;
  int rc = FullPath(root, key, &full);
  if (rc != PLT_REG_OK) return rc;
  std::lock_guard<std::mutex> hold(gMutex);
  const KeyRec* user = FindKey(Current(gUser, PLTRegUserStorePath()), full);
  const KeyRec* system = FindKey(Current(gSystem, PLTRegSystemStorePath()), full);
  if (!IsRootPath(full) && !user && !system) return PLT_REG_NOT_FOUND;
  values->clear();
  if (user) *values = user->values;
  if (system)
    for (const PLTRegValue& v : system->values)
      if (!FindValue(user, v.name)) values->push_back(v);
  return PLT_REG_OK;
}
