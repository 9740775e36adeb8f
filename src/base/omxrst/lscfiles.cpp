// The everyday file work: the working folder, new file names (numbered, with an extension, backups, temporary),
// directory tests, the temporary folder, names resolved against others, and the installation's data files.

#include "base/omxrst/lscfiles.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/imptime.h"
#include "base/low/paths.h"
#include "base/low/tempnames.h"

namespace {

// Makes file names that are not taken yet and answers questions about folders. The numbered and
// backup names are split into parts, rebuilt with a counter and tried by LSCValidANewFilename,
// which creates and deletes the file; temporary names are only checked for existence. The folder
// test joins both ways: it makes a temporary name in the folder and tries it. No name is reserved,
// so the caller has to create the file itself.
char* Dup(const std::string& text) { return strdup(text.c_str()); }

std::string gPWD;
// Tells a path without a directory, which stores an empty text, from no call at all.
bool gPWDSet = false;

// Directory part (with its separator), base name and extension (with its
// point) of a path.
struct Parts {
  std::string dir, name, ext;
};

// The directory is cut off first, so a point in a folder name does not count: "a.b/plot.ps" gives
// "a.b/", "plot" and ".ps", and "a.b/plot" has no extension.
Parts Split(const char* path) {
  Parts p;
  std::string s(path);
  const size_t slash = s.find_last_of("/\\");
  if (slash != std::string::npos) {
    p.dir = s.substr(0, slash + 1);
    s = s.substr(slash + 1);
  }
  const size_t dot = s.rfind('.');
  // A leading point belongs to the name: ".profile" is all name and has no extension.
  if (dot != std::string::npos && dot > 0) {
    p.name = s.substr(0, dot);
    p.ext = s.substr(dot);
  } else {
    p.name = s;
  }
  return p;
}

// Numbered candidates until one is new; null as soon as the folder
// refuses a probe, or when the candidates run out.
template <class F>
char* FirstNew(int first, int last, F&& candidate) {
  // A negative last sets no upper limit; the loop then ends only at a new name, an empty candidate
  // or a refused probe.
  for (int i = first; last < 0 || i <= last; ++i) {
    const std::string name = candidate(i);
    if (name.empty()) return nullptr;
    const int ok = LSCValidANewFilename(name.c_str());
    if (ok == 1) return Dup(name);
    // A refusal concerns the folder, so further numbers would fail too; without this exit an
    // unlimited search would not end.
    if (ok < 0) return nullptr;
  }
  return nullptr;
}

// Seven hexadecimal digits from the time in milliseconds, or from an
// address when the clock gives nothing.
std::string TimeDigits(const void* fallback) {
  const char* now = IMPTime(nullptr, 14);
  std::string digits;
  if (now && std::strlen(now) > 2) {
    for (const char* c = now + 2; *c; ++c)
      if (*c >= '0' && *c <= '9') digits += *c;
  }
  unsigned long long number = digits.empty() ? 0 : std::strtoull(digits.c_str(), nullptr, 10);
  if (number == 0) number = reinterpret_cast<uintptr_t>(fallback);
  char hex[32];
  // The mask keeps the low 28 bits, exactly seven hexadecimal digits: 0x12345678 becomes
  // "2345678". Small numbers are padded with zeros.
  std::snprintf(hex, sizeof hex, "%7.7llx", number & 0xFFFFFFFULL);
  return std::string(hex).substr(0, 7);
}

// The time digits are taken once and only the counter changes, giving for example "T2345678.001"
// and then "T2345678.002" after the prefix.
char* TempName(const std::string& prefix, int first) {
  const std::string digits = TimeDigits(&prefix);
  for (int i = first; i <= 999; ++i) {
    char tail[32];
    std::snprintf(tail, sizeof tail, "T%s.%03d", digits.c_str(), i);
    const std::string name = prefix + tail;
    if (!DKCheck(name.c_str())) return Dup(name);
  }
  return nullptr;
}

// Empty stays empty; a separator added there would turn "no directory" into the root.
std::string WithSeparator(std::string dir) {
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
  return dir;
}

}  // namespace

void LSCSetPWD(const char* path) {
  if (!path) return;
  // Only the text up to the last separator is kept: "a/b" stores "a/", so a folder must be passed
  // with its closing separator.
  gPWD = Split(path).dir;
  gPWDSet = true;
}

const char* LSCGetPWD() { return gPWDSet ? gPWD.c_str() : nullptr; }

int LSCValidANewFilename(const char* path) {
  // The existence test has to come before fopen, because mode "w" would empty an existing file.
  if (!path || DKCheck(path)) return 0;
  IMPFatalScope notFatal;
  FILE* fp = std::fopen(path, "w");
  if (!fp) {
    Debug("Unable to create a file in this directiory, use a other one \n");
    return -1;
  }
  std::fclose(fp);
  // The second check catches a folder where the removal reports success but the name is still
  // there.
  if (std::remove(path) != 0 || DKCheck(path)) {
    Debug("Unable to erase a File in this directory, use a other one\n");
    return -1;
  }
  return 1;
}

char* LSCCreateUniqueBaseName(const char* base, int n) {
  if (!base) return nullptr;
  return Dup(std::string(base) + "(" + std::to_string(n) + ")");
}

char* LSCCreateNewFilename(const char* path) {
  if (!path) return nullptr;
  const int ok = LSCValidANewFilename(path);
  if (ok == 1) return strdup(path);
  if (ok < 0) return nullptr;
  const Parts p = Split(path);
  // Counting starts at 2 because the plain name stands for the first copy: "plot.ps" is followed
  // by "plot(2).ps".
  return FirstNew(2, -1, [&](int i) { return p.dir + p.name + "(" + std::to_string(i) + ")" + p.ext; });
}

char* LSCCreateNewFilenameWithExtension(const char* path, const char* extension) {
  if (!path) return nullptr;
  Parts p = Split(path);
  // The extension comes without its point. Null keeps the path's own, and an empty text removes
  // it.
  if (extension) p.ext = *extension ? std::string(".") + extension : "";
  const std::string first = p.dir + p.name + p.ext;
  const int ok = LSCValidANewFilename(first.c_str());
  if (ok == 1) return Dup(first);
  if (ok < 0) return nullptr;
  return FirstNew(0, -1, [&](int i) { return p.dir + p.name + "(" + std::to_string(i) + ")" + p.ext; });
}

char* LSCCreateNewBackupFilename(const char* path) {
  if (!path) return nullptr;
  const int ok = LSCValidANewFilename(path);
  if (ok == 1) return strdup(path);
  if (ok < 0) return nullptr;
  const Parts p = Split(path);
  const std::string ext = p.ext.empty() ? "" : p.ext.substr(1);
  // The numbered extension keeps three characters where the old one had at least two: ".dat" gives
  // ".da0" to ".da9", then ".d10" to ".d99", then ".100" to ".999".
  return FirstNew(0, 999, [&](int i) {
    std::string numbered;
    if (i < 10)
      numbered = ext.substr(0, 2) + std::to_string(i);
    else if (i < 100)
      numbered = ext.substr(0, 1) + std::to_string(i);
    else
      numbered = std::to_string(i);
    return p.dir + p.name + "." + numbered;
  });
}

int LSCIsDirectory(const char* path) {
  struct stat status;
  if (!path || !DKStat(path, &status)) return 0;
  return (status.st_mode & 0x4000) != 0;
}

int LSCIsDirectoryWritable(const char* directory) {
  if (!LSCIsDirectory(directory)) return 0;
  // The directory text serves directly as the prefix, so without its closing separator "/tmp"
  // would be probed as "/tmpT...", beside the folder instead of in it.
  char* probe = LSCTempFileName(directory);
  const int ok = probe && LSCValidANewFilename(probe) == 1;
  std::free(probe);
  return ok;
}

int LSC_IS_DIR_OK(const char* directory) { return directory ? LSCIsDirectoryWritable(directory) : 0; }

const char* LSCGetTempDir() {
  // Holds the answer between calls; the next successful call may replace the text behind an
  // earlier pointer.
  static std::string found;
  const char* system = IMPGetTempDir();
  // Unset variables become empty texts, which the loop skips. The order of the array is the order
  // of preference.
  const std::string candidates[] = {IMPGetEnv("TMP") ? IMPGetEnv("TMP") : "",
                                    IMPGetEnv("TEMP") ? IMPGetEnv("TEMP") : "", system ? system : "",
                                    IMPGetCWD() ? IMPGetCWD() : ""};
  for (const std::string& c : candidates) {
    if (c.empty()) continue;
    const std::string dir = WithSeparator(c);
    if (LSCIsDirectoryWritable(dir.c_str())) {
      found = dir;
      return found.c_str();
    }
  }
  return nullptr;
}

char* LSCTempFileName(const char* prefix) { return TempName(prefix ? prefix : "", 1); }

char* LSCTempFileNameRel(const char* path) {
  char* name = LSCTempFileName("");
  if (!name) return nullptr;
  char* resolved = LSCRelativeFilename(path, name);
  std::free(name);
  return resolved;
}

char* LSCGetTemporyFilename() { return TempName("", 0); }

char* LSCRelativeFilename(const char* base, const char* name) {
  if (!name) return nullptr;
  return IMPMergeRelativePath(base, name);
}

char* LSCRelativeFilename3(const char* base, const char* relativeDirectory, const char* name) {
  if (!name) return nullptr;
  // Without a directory the name is copied as it stands and base plays no part.
  if (!relativeDirectory) return strdup(name);
  // The separator makes the whole text count as a directory in the next step: base "/a/b.ps",
  // directory "etc" and name "x" give "/a/etc/x".
  char* dir = LSCRelativeFilename(base, WithSeparator(relativeDirectory).c_str());
  char* resolved = LSCRelativeFilename(dir, name);
  std::free(dir);
  return resolved;
}

char* LSCExtractCommonPath(const char* base, const char* path) {
  if (!path) return nullptr;
  if (!base) return strdup(path);
  GlobPtr b(IMPFile2Glob(base, IMP_PATH_PARSE));
  GlobPtr p(IMPFile2Glob(path, IMP_PATH_PARSE));
  if (!b || !p || b->relative || p->relative || b->count < 1) return strdup(path);
  return IMPMakeRelativePath(base, path);
}

const char* LSCFindDataFile(const char* name) {
  if (!name) return nullptr;
  // The order decides which file wins when several exist: the ZYQETC folder goes before the plain
  // name, and the home folder comes last.
  for (const char* form : {"$(ZYQETC)/%s", "%s", "$(ZYQHOME)/etc/%s"}) {
    const char* candidate = IMPMunge(form, name);
    if (candidate && DKCheck(candidate)) return candidate;
  }
  return nullptr;
}

int LSCCheckParamFile() {
  if (DKCheck("PRM.PRM")) return 1;
  for (const char* source : {IMPMunge("$ZYQHOME/pro/PRM.PRM"), IMPMunge("$ZYQHOME/PRM.PRM")}) {
    if (source && DKCheck(source)) {
      // Copied because source points into the path builder's rotating buffer, which later calls
      // reuse.
      const std::string from = source;
      IMPFatalScope notFatal;
      IMPTrap([&] { DKCopy(from.c_str(), "PRM.PRM"); });
      return 1;
    }
  }
  return 2;
}
