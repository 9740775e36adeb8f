// Paths parsed into device, components, name and extension and rebuilt in each style; shortening, relative paths
// both ways and name comparison; and the "%CD%" placeholder resolved by trying the CD's four ways of naming files.
#include "base/low/paths.h"

#include <strings.h>
#include <sys/stat.h>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/directory.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/stringlist.h"

namespace {

// Splits path text into an IMPGlob of device, components, name and extension, and writes it back
// with "/" between the parts; merging, relative paths and the CD naming edit the glob between
// those two steps. Style 2 ignores devices and style 6 differs only for network names, while the
// other styles behave alike here. Functions returning char* give heap text to the caller, whereas
// the Ref functions share one static buffer. The CD part keeps its last prefix and the naming
// learned for it in globals, so an expansion depends on the ones before it.
const size_t kGlobBuffer = 512;  // rebuilt paths stay below this
const size_t kExpandBuffer = 4096;

char gFilenameRef[kGlobBuffer];
IMPDataSourceTest gDataSourceTest = nullptr;

bool IsSep(char c) { return c == '/' || c == '\\'; }

char* Dup(const std::string& text) { return _HString(text.c_str()); }

// The new text is copied only after the old field is freed, so the text must not point into that
// field; a std::string argument guarantees this.
void Replace(char*& field, const std::string& text) {
  std::free(field);
  field = Dup(text);
}

bool IsNetworkPrefix(const std::string& device) { return device.size() >= 2 && device[0] == '\\' && device[1] == '\\'; }

// Device and root as the style writes them.
std::string Head(const IMPGlob* glob, int style) {
  std::string out;
  // A drive gets its colon back, but a "\\server\share" device gets one only in style 6. As
  // parsing marks a path with a device as not relative, "D:ABC.DAT" is written as "D:/ABC.DAT".
  if (style != 2 && glob->device[0]) {
    out = glob->device;
    if (!(style != 6 && IsNetworkPrefix(out))) out += ':';
  }
  if (!glob->relative) out += '/';
  return out;
}

std::string Rebuild(const IMPGlob* glob, int style, bool withFile) {
  std::string out = Head(glob, style);
  for (int i = 0; i < glob->count; ++i) {
    // A component is added whole or not at all, with 8 bytes held back beyond its separator. The
    // first that does not fit ends the directory part.
    if (out.size() + std::strlen(glob->components[i]) + 1 + 8 > kGlobBuffer) {
      Debug("<file to long in IMPGlob2File(), truncate path>\n");
      break;
    }
    out += glob->components[i];
    out += '/';
  }
  if (!withFile) return out;
  if (out.size() + std::strlen(glob->name) > kGlobBuffer - 1) {
    Debug("<file too long in IMPGlob2File(), skip basename>\n");
  } else {
    out += glob->name;
  }
  if (glob->extension[0]) {
    if (out.size() + 1 <= kGlobBuffer - 1) out += '.';
    if (out.size() + std::strlen(glob->extension) > kGlobBuffer - 1)
      Debug("<file too long in IMPGlob2File(), skip extension>\n");
    else
      out += glob->extension;
  }
  return out;
}

// An empty extension adds no dot. A dot that ended the original text is still there, because
// parsing leaves it in the name.
std::string FilenameOf(const IMPGlob* glob) {
  std::string out = glob->name;
  if (glob->extension[0]) out += std::string(".") + glob->extension;
  return out;
}

// Takes ownership of a heap text: the text is freed once copied, and null becomes an empty string.
std::string Take(char* text) {
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// A name that some driver opens but that is no file, such as a database
// connection; such names are never rewritten as paths.
bool IsDataSource(const char* name) {
  // Without a colon the name is a path at once, which spares the stat and the installed test. An
  // existing non-directory also counts as a path, even if a driver would open it.
  if (!std::strchr(name, ':')) return false;
  struct stat st;
  if (stat(name, &st) == 0 && !S_ISDIR(st.st_mode)) return false;
  for (const char* kind : {":hes:", ":HES:", ":heg:", ":HEG:", ":hd4:", ":HD4:"})
    if (std::strstr(name, kind)) return false;
  return gDataSourceTest && gDataSourceTest(name) != 0;
}

// ---- the CD placeholder ---------------------------------------------------

char* gCDPrefix = nullptr;
// The naming that goes with gCDPrefix: upper or lower case, and whether ";1" is appended. Both
// values are meaningful only together with that prefix.
int gCDUpper = 1;
int gCDVersion = 1;
int gCDRegistered = 0;
// Set while InitCDPathExpand probes, because its probes come back through CDPathExpand.
int gCDSearching = 0;

void FreeCDPrefix() {
  std::free(gCDPrefix);
  gCDPrefix = nullptr;
}

void RememberCDPrefix(const std::string& prefix) {
  // The exit handler is registered once only, however often the prefix changes.
  if (!gCDRegistered) {
    gCDRegistered = 1;
    IMPAtExit(FreeCDPrefix);
  }
  Replace(gCDPrefix, prefix);
}

// Position of the "%CD%" component, or npos.
size_t FindCDComponent(const std::string& path) {
  // The four characters must fill a whole component, so "/a%CD%b/c" does not match, while
  // "/cd/%CD%/x" gives 4. Case is ignored.
  for (size_t at = 0; (at = path.find('%', at)) != std::string::npos; ++at) {
    if (strncasecmp(path.c_str() + at, "%CD%", 4) != 0) continue;
    bool starts = at == 0 || IsSep(path[at - 1]);
    bool ends = at + 4 == path.size() || IsSep(path[at + 4]);
    if (starts && ends) return at;
  }
  return std::string::npos;
}

std::string ChangeCase(const char* text, int upper) {
  std::string out = text;
  for (char& c : out)
    c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                : std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The path with the placeholder removed and the parts below it in the
// CD's naming; false when the path holds no placeholder component.
bool CDName(const char* path, int upper, int version, std::string* out) {
  GlobPtr glob(IMPFile2Glob(path, 4));
  int at = -1;
  for (int i = 0; i < glob->count && at < 0; ++i)
    if (strcasecmp(glob->components[i], "%CD%") == 0) at = i;
  if (at < 0) return false;
  // The placeholder is freed first and each later pointer moves down one slot before Replace swaps
  // its text. The last slot then holds a freed pointer, and lowering count afterwards keeps
  // IMPDestroyGlob away from it. Components before the placeholder belong to the host and keep
  // their case.
  std::free(glob->components[at]);
  for (int i = at; i + 1 < glob->count; ++i) {
    glob->components[i] = glob->components[i + 1];
    Replace(glob->components[i], ChangeCase(glob->components[i], upper));
  }
  glob->count--;
  Replace(glob->name, ChangeCase(glob->name, upper));
  Replace(glob->extension, ChangeCase(glob->extension, upper));
  std::string name = Rebuild(glob.get(), 3, true);
  // With upper case and version on, "/cd/%CD%/data/readme" becomes "/cd/DATA/README;1" if that
  // file exists, otherwise "/cd/DATA/README.;1". A path that names no file gets neither dot nor
  // suffix.
  if (glob->name[0]) {
    const char* suffix = version ? ";1" : "";
    // Files without extension carry a bare "." on a CD.
    if (!glob->extension[0] && !Exists(name + suffix)) name += '.';
    name += suffix;
  }
  *out = name;
  return true;
}

int CDStore(char* path, int length, std::string name) {
  // On failure the caller's buffer is left untouched. One byte beyond the closing NUL stays spare,
  // so a length of 512 takes at most 510 characters.
  if (static_cast<int>(name.size()) > length - 2) return 0;
  // A directory result loses its closing "/", except for the root itself.
  if (name.size() > 1 && name.back() == '/') name.pop_back();
  std::memcpy(path, name.c_str(), name.size() + 1);
  return 1;
}

// Probes the directory's last regular file (dir/%CD%/sub/file).
int ProbeCD(const std::string& dir, const std::string& sub) {
  std::string where = sub.empty() ? dir : dir + "/" + sub;
  StringList entries = IMPDirectory(where.c_str());
  int n = CountStringList(entries);
  int found = -1;
  // The first regular file found from the end decides alone: its result, 0 or 1, stops the loop. A
  // result of -1 means the directory held no regular file to probe, which InitCDPathExpand treats
  // differently from a failed probe.
  for (int i = n - 1; i >= 0 && found < 0; --i) {
    struct stat st;
    if (stat((where + "/" + entries[i]).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      std::string entry = entries[i];
      // The listing may show the version suffix that the probe adds itself.
      if (entry.size() > 2 && entry.compare(entry.size() - 2, 2, ";1") == 0) entry.resize(entry.size() - 2);
      // Each probe learns afresh.
      FreeCDPrefix();
      char probe[512];
      std::snprintf(probe, sizeof probe, "%s/%%CD%%/%s%s%s", dir.c_str(), sub.c_str(), sub.empty() ? "" : "/",
                    entry.c_str());
      found = CDPathExpand(probe, sizeof probe);
    }
  }
  DestroyStringList(entries);
  return found < 0 ? -1 : found;
}

}  // namespace

IMPGlob* IMPFile2Glob(const char* path, int style) {
  std::string text = path ? path : "";
  // A leading "$" is expanded before anything is split, since the expansion may bring its own
  // device and directories. If it fails or the text does not fit the buffer, the text is parsed as
  // written.
  if (!text.empty() && text[0] == '$') {
    std::vector<char> buf(kExpandBuffer);
    if (text.size() < buf.size()) {
      std::memcpy(buf.data(), text.c_str(), text.size() + 1);
      if (IMPPathExpand(buf.data(), buf.size())) text = buf.data();
    }
  }
  // Zeroed memory starts count at 0, so components can be appended as they are found.
  IMPGlob* glob = static_cast<IMPGlob*>(std::calloc(1, sizeof(IMPGlob)));
  glob->relative = text.empty() || !IsSep(text[0]) ? 1 : 0;

  // The extension: a "." in the last part, unless it ends the text (so "."
  // and ".." stay names).
  size_t end = text.size();
  size_t dot = std::string::npos;
  // Scanning backwards stops at the first separator or colon, so a dot in a directory name is not
  // taken for an extension. "archive.tar.gz" gives "gz" and leaves "archive.tar" as the name.
  for (size_t i = end; i-- > 0;) {
    char c = text[i];
    if (IsSep(c) || c == ':') break;
    if (c == '.') {
      if (i + 1 < end) dot = i;
      break;
    }
  }
  size_t nameEnd = dot == std::string::npos ? end : dot;
  glob->extension = Dup(dot == std::string::npos ? "" : text.substr(dot + 1));

  size_t nameStart = 0;
  for (size_t i = nameEnd; i-- > 0;)
    if (IsSep(text[i])) {
      nameStart = i + 1;
      break;
    }
  // Without any separator only a one-character device is split off: "D:ABC.DAT" has directory part
  // "D:", name "ABC" and extension "DAT".
  if (nameStart == 0 && text.size() > 1 && text[1] == ':' && nameEnd >= 2) nameStart = 2;
  glob->name = Dup(text.substr(nameStart, nameEnd - nameStart));

  std::string dir = text.substr(0, nameStart);
  std::string device;
  size_t rest = 0;
  if (style != 2) {
    size_t stop = dir.find_first_of("/\\[");
    size_t colon = dir.find(':');
    // The colon must come before any separator or "[" to end a device. Such a path counts as
    // absolute even without a separator after the colon.
    if (colon != std::string::npos && (stop == std::string::npos || colon < stop)) {
      device = dir.substr(0, colon);
      rest = colon + 1;
      glob->relative = 0;
    } else if (dir.size() > 2 && dir[0] == '\\' && dir[1] == '\\') {
      size_t server = dir.find_first_of("/\\", 2);
      if (server != std::string::npos) {
        // The device runs up to the separator after the share, so "\\srv\share\dir\" gives device
        // "\\srv\share" and component "dir".
        size_t share = dir.find_first_of("/\\", server + 1);
        rest = share == std::string::npos ? server : share;
        device = dir.substr(0, rest);
      }
    }
  }
  glob->device = Dup(device);

  std::string part;
  // The index runs one past the end so that the last part is stored too. Empty parts are skipped,
  // which collapses doubled separators, and parts beyond the component limit are dropped. "." and
  // ".." are stored like other names and are not resolved.
  for (size_t i = rest; i <= dir.size(); ++i) {
    if (i < dir.size() && !IsSep(dir[i])) {
      part += dir[i];
      continue;
    }
    if (!part.empty() && glob->count < IMP_GLOB_MAX_COMPONENTS) glob->components[glob->count++] = Dup(part);
    part.clear();
  }
  return glob;
}

char* IMPGlob2File(const IMPGlob* glob, int style) { return glob ? Dup(Rebuild(glob, style, true)) : nullptr; }

// Parses in one style and writes in another; with 4 and 3, "D:\top\a.dat" becomes "D:/top/a.dat".
// A null path comes back as an empty text.
char* IMPGlobber(const char* path, int parseStyle, int writeStyle) {
  GlobPtr glob(IMPFile2Glob(path, parseStyle));
  return IMPGlob2File(glob.get(), writeStyle);
}

void IMPDestroyGlob(IMPGlob* glob) {
  if (!glob) return;
  std::free(glob->name);
  std::free(glob->extension);
  std::free(glob->device);
  for (int i = 0; i < glob->count; ++i) std::free(glob->components[i]);
  std::free(glob);
}

char* IMPGetPath(const IMPGlob* glob, int style) { return glob ? Dup(Rebuild(glob, style, false)) : nullptr; }

// The next call overwrites the result, and IMPGetFilename and IMPExtractFilenameRef go through
// this same buffer.
const char* IMPGetFilenameRef(const IMPGlob* glob) {
  std::snprintf(gFilenameRef, sizeof gFilenameRef, "%s", glob ? FilenameOf(glob).c_str() : "");
  return gFilenameRef;
}

char* IMPGetFilename(const IMPGlob* glob, int) { return Dup(IMPGetFilenameRef(glob)); }

const char* IMPExtractFilenameRef(const char* path, int style) {
  GlobPtr glob(IMPFile2Glob(path, style));
  return IMPGetFilenameRef(glob.get());
}

void IMPSetFilename(IMPGlob* glob, const char* filename) {
  if (!glob) return;
  // Only the name and extension are taken over; a device or directory in the new filename is
  // discarded.
  GlobPtr file(IMPFile2Glob(filename, 3));
  Replace(glob->name, file->name);
  Replace(glob->extension, file->extension);
}

char* IMPSetExtension(const char* path, const char* extension) {
  if (!path || !extension) return nullptr;
  GlobPtr glob(IMPFile2Glob(path, 3));
  // The dot is supplied here, so the extension is passed without one: "data/a.txt" with "dat"
  // gives "data/a.dat".
  return Dup(Rebuild(glob.get(), 3, false) + glob->name + "." + extension);
}

char* IMPAbbreviatePath(const IMPGlob* glob, int style, int maxLength) {
  if (!glob) return nullptr;
  std::string dir = Rebuild(glob, style, false);
  std::string file = FilenameOf(glob);
  long max = maxLength, d = static_cast<long>(dir.size()), f = static_cast<long>(file.size());
  if (max >= d + f) return Dup(dir + file);
  // Shortening is worthwhile only if at least 5 directory characters remain beside the "...". For
  // "/usr/projects/data/" and "abc.dat", a limit of 20 leaves 20 - 7 - 3 = 10 and gives
  // "/usr/proje...abc.dat", while 14 leaves 4 and gives "abc.dat". The filename itself is not cut,
  // so it may exceed the limit.
  if (max < f || max - f - 3 < 5) return Dup(file);
  return Dup(dir.substr(0, static_cast<size_t>(max - f - 3)) + "..." + file);
}

const char* IMPSearchFile(const char* name) { return name; }

IMPDataSourceTest IMPSetDataSourceTest(IMPDataSourceTest test) {
  // The former test is returned so that a caller can put it back later.
  IMPDataSourceTest former = gDataSourceTest;
  gDataSourceTest = test;
  return former;
}

char* IMPMergeRelativePath(const char* base, const char* path) {
  if (!path) return nullptr;
  if (IsDataSource(path)) return Dup(path);
  GlobPtr glob(IMPFile2Glob(path, 4));
  // An absolute path ignores the base and is only rewritten with "/".
  if (!glob->relative) return Dup(Rebuild(glob.get(), 3, true));
  std::string dir;
  if (base) {
    // The base is read as a file whose name is dropped, so a base directory must end in a
    // separator or its last part is lost. A relative base gives a relative result.
    GlobPtr b(IMPFile2Glob(base, 4));
    dir = Rebuild(b.get(), 3, false);
  } else {
    // The working directory is a directory: every part is a component.
    GlobPtr b(IMPFile2Glob((std::string(IMPGetCWD()) + "/").c_str(), 4));
    dir = Rebuild(b.get(), 3, false);
  }
  return Dup(dir + Rebuild(glob.get(), 3, false) + FilenameOf(glob.get()));
}

char* IMPMakeRelativePath(const char* base, const char* path) {
  if (!path) return nullptr;
  if (!base || IsDataSource(path)) return Dup(path);
  // Both sides must be absolute before their components can be compared, so a relative one is
  // first merged with the working directory.
  auto parseAbsolute = [](const char* text) {
    IMPGlob* glob = IMPFile2Glob(text, 4);
    if (glob->relative) {
      std::string full = Take(IMPMergeRelativePath(nullptr, text));
      IMPDestroyGlob(glob);
      glob = IMPFile2Glob(full.c_str(), 4);
    }
    return glob;
  };
  GlobPtr b(parseAbsolute(base));
  GlobPtr p(parseAbsolute(path));
  // Device letters ignore case as drives do; directory names are the
  // host's, which tells case apart.
  bool below = strcasecmp(b->device, p->device) == 0 && p->count >= b->count;
  // Every base component must match in order. A base directly in the root has none, so any path on
  // the same device lies below it.
  for (int i = 0; below && i < b->count; ++i) below = std::strcmp(b->components[i], p->components[i]) == 0;
  if (below) {
    // The shared components are freed and the remaining pointers move to the front; lowering count
    // keeps the vacated slots from being freed again. Clearing the device and setting relative
    // stop Rebuild from writing a head, so "C:\top\demo\scene.zyq" seen from "C:\top\app.prj"
    // becomes "demo/scene.zyq". A path not below the base stays absolute, as no ".." steps are
    // made.
    for (int i = 0; i < b->count; ++i) std::free(p->components[i]);
    for (int i = b->count; i < p->count; ++i) p->components[i - b->count] = p->components[i];
    p->count -= b->count;
    Replace(p->device, "");
    p->relative = 1;
  }
  return Dup(Rebuild(p.get(), 3, true));
}

int IMPFilenameCompare(const char* a, const char* b) {
  // The result is 1 for the same file and 0 otherwise, unlike strcmp. Two null names also give 0.
  if (!a || !b) return 0;
  if (std::strcmp(a, b) == 0) return 1;
  if (std::isalpha(static_cast<unsigned char>(a[0])) && a[1] == ':' && std::isalpha(static_cast<unsigned char>(b[0])) &&
      b[1] == ':' && std::tolower(static_cast<unsigned char>(a[0])) == std::tolower(static_cast<unsigned char>(b[0])) &&
      std::strcmp(a + 1, b + 1) == 0)
    return 1;
  // The same file under two names is the same device and inode; a name
  // written with "\" is tried in host form as well.
  auto examine = [](const char* name, struct stat* st) {
    if (stat(name, st) == 0) return true;
    std::string host = Take(IMPGlobber(name, 4, 3));
    return stat(host.c_str(), st) == 0;
  };
  struct stat sa, sb;
  if (!examine(a, &sa) || !examine(b, &sb)) return 0;
  // Directories do not match through their inode; only the text comparisons above can make them
  // equal.
  if (S_ISDIR(sa.st_mode) || S_ISDIR(sb.st_mode)) return 0;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? 1 : 0;
}

int CDPathExpand(char* path, int length) {
  if (!path) return 0;
  std::string given = path;
  size_t at = FindCDComponent(given);
  // A path without the placeholder is a success and stays as it is.
  if (at == std::string::npos) return 1;
  std::string prefix = at == 0 ? std::string() : given.substr(0, at - 1);

  std::string name;
  // For a known prefix the learned naming is applied without looking for the file, so success here
  // does not mean that the file exists.
  if (gCDPrefix && strcasecmp(gCDPrefix, prefix.c_str()) == 0) {
    if (!CDName(given.c_str(), gCDUpper, gCDVersion, &name)) return 0;
    return CDStore(path, length, name);
  }
  RememberCDPrefix(prefix);
  // Pairs of upper case and version suffix, in the order tried. The first pair that names an
  // existing file is kept for later paths with this prefix.
  static const int kTries[4][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
  for (const auto& t : kTries) {
    if (CDName(given.c_str(), t[0], t[1], &name) && Exists(name)) {
      gCDUpper = t[0];
      gCDVersion = t[1];
      return CDStore(path, length, name);
    }
  }
  // When the file is found under none of the four namings, another file on the CD may still reveal
  // the right one. The name is then built from it even though the file itself was not found.
  if (InitCDPathExpand(prefix.c_str()) && CDName(given.c_str(), gCDUpper, gCDVersion, &name))
    return CDStore(path, length, name);
  return 0;
}

int InitCDPathExpand(const char* directory) {
  // A probe that fails calls back into this function; answering 0 while a search runs ends that
  // recursion.
  if (gCDSearching || !directory) return 0;
  gCDSearching = 1;
  FreeCDPrefix();
  std::string dir = directory;
  int result = ProbeCD(dir, "");
  // Subdirectories are searched only when the directory itself has no regular file. If it has one
  // and its probe failed, the result stays 0 without looking further.
  if (result < 0) {
    result = 0;
    StringList entries = IMPDirectory(directory);
    for (int i = CountStringList(entries) - 1; i >= 0 && !result; --i) {
      struct stat st;
      if (stat((dir + "/" + entries[i]).c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ProbeCD(dir, entries[i]) == 1) {
        RememberCDPrefix(dir);
        result = 1;
      }
    }
    DestroyStringList(entries);
  }
  gCDSearching = 0;
  return result;
}

// Works in place on a fixed field of 65 characters, which the buffer must hold in full; the result
// is padded with blanks and has no closing NUL. "DATA/App" with extension ".dat" becomes
// "data/app.dat" and 53 blanks.
void FileName(char* name, const char* extension) {
  if (!name) return;
  // The name ends at a NUL or where the blank padding begins.
  size_t len = 0;
  while (len < 64 && name[len]) ++len;
  while (len > 0 && name[len - 1] == ' ') --len;
  std::string text(name, len);
  bool hasExtension = false;
  for (char c : text) {
    if (c == '.') hasExtension = true;
    // A directory end cancels a dot seen earlier, so only a dot in the last part counts as an
    // extension.
    if (c == ']' || c == '/') hasExtension = false;
  }
  // A name without directory gets no default directory: it stays relative
  // to the working directory, as the caller wrote it.
  if (!hasExtension && extension) text += std::string(extension, strnlen(extension, 4));
  // A name too long for the field is reported and the field keeps its old content.
  if (text.size() > 65) {
    IMPErrChar(76, IMP_ERROR, "filenam", text.c_str());
    return;
  }
  for (size_t i = 0; i < 65; ++i)
    name[i] = i < text.size() ? static_cast<char>(std::tolower(static_cast<unsigned char>(text[i]))) : ' ';
}

int CCLRelativeTest() {
  struct Case {
    int merge;
    const char* base;
    const char* path;
    std::string expected;
  };
  // The expected text for the case whose base starts with "..". That base gets ".." as an extra
  // component after the working directory, so the path is not below it and comes back absolute.
  std::string cwd = Take(IMPMergeRelativePath(nullptr, "app.vrn"));
  const Case cases[] = {
      {0, "/proj/etc/app.prj", "/proj/etc/app.vrn", "app.vrn"},
      {0, "/proj/etc/app.prj", "/proj/etc/data/app.vrn", "data/app.vrn"},
      {0, "../app.prj", "app.vrn", cwd},
      {0, "C:\\top\\app.prj", "D:\\top\\demo\\scene.zyq", "D:/top/demo/scene.zyq"},
      {0, "C:\\top\\app.prj", "C:\\top\\demo\\scene.zyq", "demo/scene.zyq"},
      {0, "/test.dat", "/top/demo/scene.zyq", "top/demo/scene.zyq"},
      {0, "/test.dat", "/scene.zyq", "scene.zyq"},
      {1, "/usr/projects/myproj.prj", "data/abc.dat", "/usr/projects/data/abc.dat"},
      {1, "../vodid/myproj.prj", "abc.dat", "../vodid/abc.dat"},
      {1, "/usr/projects/myproj.prj", "\\tmp\\abc.dat", "/tmp/abc.dat"},
      {1, "/usr/projects/myproj.prj", "D:ABC.DAT", "D:/ABC.DAT"},
      {1, nullptr, "D:ABC.DAT", "D:/ABC.DAT"},
  };
  int ok = 1;
  // A mismatch is logged and the loop goes on, so one run reports every failing case.
  for (const Case& c : cases) {
    std::string got = Take(c.merge ? IMPMergeRelativePath(c.base, c.path) : IMPMakeRelativePath(c.base, c.path));
    if (got != c.expected) {
      Debug("<CCLRelativeTest: %s + %s gave %s, expected %s>\n", c.base ? c.base : "(none)", c.path, got.c_str(),
            c.expected.c_str());
      ok = 0;
    }
  }
  return ok;
}
