// The working directory, directory tests (a directory counts as writable when a temporary name could be taken in
// it), the listing of a directory's names without "." and "..", and the free space through statvfs.
#include "base/low/directory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/paths.h"
#include "base/low/stringlist.h"
#include "base/low/tempnames.h"
#include "base/low/tempnames_internal.h"

namespace {

char gCWD[512];

}  // namespace

std::string IMPDirectoryPartOf(const char* file) {
  IMPGlob* glob = IMPFile2Glob(file, IMP_PATH_PARSE);
  char* dir = IMPGetPath(glob, IMP_PATH_HOST);
  IMPDestroyGlob(glob);
  std::string out = dir ? dir : "";
  std::free(dir);
  return out;
}

const char* IMPGetCWD() {
  static const char kMarker[] = "<failure marker>";
  std::snprintf(gCWD, sizeof gCWD, "%s", kMarker);
  if (!getcwd(gCWD, sizeof gCWD - 1) || std::strcmp(gCWD, kMarker) == 0) {
    Debug("<getcwd() failed!  ... defaulting to something likely>\n");
    std::snprintf(gCWD, sizeof gCWD, "/");
  }
  return gCWD;
}

int IMPSetCWD(const char* directory) {
  if (!directory || !*directory) return 0;
  return chdir(directory) == 0 ? 1 : 0;
}

int IMPSetCWDFromFile(const char* file) {
  if (!file || !*file) return 0;
  return IMPSetCWD(IMPDirectoryPartOf(file).c_str());
}

int IMPMkDirectory(const char* directory) {
  if (!directory || !*directory) return 0;
  return mkdir(directory, 0777) == 0 ? 1 : 0;
}

int IMPIsDirectory(const char* name) {
  if (!name || !*name) return 0;
  struct stat st {};
  return stat(name, &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

int IMPIsDirectoryWritable(const char* directory) {
  if (!IMPIsDirectory(directory)) return 0;
  // A temporary name is answered as a file just created, so the file
  // exists exactly when the directory took it.
  const char* name = IMPRelTempName(IMPMunge("%s", directory));
  struct stat st {};
  if (lstat(name, &st) != 0) {
    Debug("Unable to create a file in this directiory,\nuse another one.\n");
    return 0;
  }
  unlink(name);
  return lstat(name, &st) != 0 && errno == ENOENT ? 1 : 0;
}

StringList IMPDirectory(const char* directory) {
  DIR* dir = directory && *directory ? opendir(directory) : nullptr;
  if (!dir) return DuplicateStringList(nullptr);
  // Gathered first and made a list once: appending to a list counts it,
  // which a folder of many thousand files would pay for every name.
  std::vector<char*> names;
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.push_back(_HString(entry->d_name));
  }
  closedir(dir);
  auto list = static_cast<StringList>(std::malloc(sizeof(char*) * (names.size() + 1)));
  std::copy(names.begin(), names.end(), list);
  list[names.size()] = nullptr;
  return list;
}

int64_t IMPGetFreeSpace(const char* path) {
  if (!path) path = "";
  std::string where = path;
  struct stat st {};
  if (stat(path, &st) != 0) {
    where = IMPDirectoryPartOf(path);
    if (where.empty()) where = ".";
  }
  struct statvfs fs {};
  if (statvfs(where.c_str(), &fs) != 0) {
    Debug("<GetDiskFreeSpace() failed.>\n");
    return -1;
  }
  return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
}
