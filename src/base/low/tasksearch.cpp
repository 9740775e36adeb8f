// The search directories of each kind (parameters first, then the tree variables), and the candidates tried in turn:
// with and without the traditional extension, then the name cut to eight characters (procedures also in upper case).
#include "base/low/tasksearch.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/impexit.h"
#include "base/low/paths.h"
#include "base/low/prmfile.h"

namespace {

// The tree subdirectories are written in lower case, as the installation
// has them; the file-name extensions keep their traditional upper case.
struct SearchDirs {
  // Set by Decide; while it is true the directories below are used as they stand and parameters
  // are not read again.
  bool decided = false;
  std::string local;
  std::string group;
  std::string system;
  std::string master;
  std::string source;  // ZYQSRC's program directory (programs only)
  std::string tkv;     // TKVHOME's program directory (programs only)
};

SearchDirs gExeDirs;
SearchDirs gVrnDirs;
SearchDirs gHlpDirs;

// The buffer has one byte more than the limit passed and starts zeroed, so the text stays
// terminated. An empty parameter counts as missing and gives the fallback.
std::string Param(const char* key, const char* fallback) {
  char buf[65] = {};
  if (IMPGetChar(key, buf, 64) == 0 && buf[0]) return buf;
  return fallback;
}

// A tree variable's subdirectory, normalised and ending with a separator;
// empty when the variable is not set.
std::string TreeDir(const char* variable, const char* sub) {
  const char* value = IMPGetEnv(variable);
  if (!value || !*value) return "";
  std::string raw = std::string(value) + "/" + sub + "/";
  std::string dir = raw;
  // The normalised text is a heap block released here with free; when there is none, the plain
  // joined text is kept. With the variable at /a and sub "exe" that text is "/a/exe/".
  if (char* normal = IMPGlobber(raw.c_str(), IMP_PATH_PLAIN, IMP_PATH_HOST)) {
    dir = normal;
    std::free(normal);
  }
  // Candidate joins directory and name without adding a separator, so the directory must end with
  // one.
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

void Decide(SearchDirs& dirs, const char* localKey, const char* localDefault, const char* groupKey,
            const char* systemKey, const char* systemDefault, const char* sub) {
  if (dirs.decided) return;
  dirs.decided = true;
  dirs.local = Param(localKey, localDefault);
  dirs.group = Param(groupKey, "");
  // For the group directory the tree variable wins: ZYQGROUP, when set, replaces what the
  // parameter gave.
  std::string group = TreeDir("ZYQGROUP", sub);
  if (!group.empty()) dirs.group = group;
  dirs.system = Param(systemKey, systemDefault);
  dirs.master = TreeDir("ZYQMASTER", sub);
}

// Assigning a fresh SearchDirs also clears decided, so the next program search reads parameters
// and variables again.
void ForgetExeDirs() { gExeDirs = SearchDirs(); }
void ForgetVrnDirs() { gVrnDirs = SearchDirs(); }

const SearchDirs& ExeDirs() {
  if (!gExeDirs.decided) {
    Decide(gExeDirs, "E_LCLTF", ".\\", "E_GRPTF", "E_SYSTF", "$ZYQHOME\\exe\\", "exe");
    gExeDirs.source = TreeDir("ZYQSRC", "exe");
    gExeDirs.tkv = TreeDir("TKVHOME", "exe");
    // The directories can be decided again after ForgetExeDirs has run, so the registration is
    // checked first to avoid entering the handler twice.
    if (!IMPRegisteredForExit(ForgetExeDirs)) IMPAtExit(ForgetExeDirs);
  }
  return gExeDirs;
}

const SearchDirs& VrnDirs() {
  if (!gVrnDirs.decided) {
    Decide(gVrnDirs, "E_LCLPF", "", "E_GRPPF", "E_SYSPF", "$ZYQHOME\\pro\\", "pro");
    if (!IMPRegisteredForExit(ForgetVrnDirs)) IMPAtExit(ForgetVrnDirs);
  }
  return gVrnDirs;
}

const SearchDirs& HlpDirs() {
  Decide(gHlpDirs, "E_LCLHF", "", "E_GRPHF", "E_SYSHF", "$ZYQHOME\\hlp\\", "hlp");
  return gHlpDirs;
}

// Directory and name joined (the format "%s%s" plus an extension),
// references expanded unless told not to, in host form.
std::string Candidate(const std::string& dir, const std::string& name, const char* extension, bool expand = true) {
  std::string text = dir + name + extension;
  if (expand) {
    // The expansion works in place, so the buffer leaves 4096 bytes for the text to grow. If it
    // fails, the unexpanded text stays the candidate.
    std::vector<char> buf(text.size() + 4096);
    std::memcpy(buf.data(), text.c_str(), text.size() + 1);
    if (IMPPathExpand(buf.data(), buf.size())) text = buf.data();
  }
  // This comes after the expansion because the default directories, such as "$ZYQHOME\\exe\\", are
  // written with backslashes, while IsProgram looks for a leading '/'.
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}

bool Answer(const std::string& found, char* path, size_t size) {
  // The terminator needs a byte too: a buffer of 1024 takes a path of at most 1023 characters.
  if (found.size() >= size) return false;
  std::memcpy(path, found.c_str(), found.size() + 1);
  return true;
}

// The test for a regular file keeps a directory of the same name from being taken for a program.
bool IsProgram(const std::string& candidate) {
  struct stat st;
  // Programs are never taken relative to the working directory.
  return !candidate.empty() && candidate[0] == '/' && DKStat(candidate.c_str(), &st) && S_ISREG(st.st_mode);
}

// The order of the pushes is the order of preference, and the first program found ends the pass
// even if its path does not fit the buffer. Bare names are tried in the local, system, TKVHOME and
// ZYQSRC directories, not in the group or master ones.
bool ExeSearchOnce(const std::string& name, char* path, size_t size) {
  const SearchDirs& d = ExeDirs();
  std::vector<std::string> candidates;
  candidates.push_back(Candidate(d.local, name, ".EXE"));
  if (!d.group.empty()) candidates.push_back(Candidate(d.group, name, ".EXE"));
  candidates.push_back(Candidate(d.system, name, ".EXE"));
  if (!d.master.empty()) candidates.push_back(Candidate(d.master, name, ".EXE"));
  if (!d.tkv.empty()) {
    // These two are not expanded, so a '$' in the directory or name stays literal; only the
    // backslashes are converted.
    candidates.push_back(Candidate(d.tkv, name, "", false));
    candidates.push_back(Candidate(d.tkv, name, ".exe", false));
  }
  candidates.push_back(Candidate(d.local, name, ""));
  candidates.push_back(Candidate(d.system, name, ""));
  if (!d.source.empty()) candidates.push_back(Candidate(d.source, name, ""));
  for (const std::string& c : candidates)
    if (IsProgram(c)) return Answer(c, path, size);
  return false;
}

// Relative candidates are accepted here, unlike for programs. The local directory of procedures
// and help files is empty by default, which leaves the bare file name, looked up in the working
// directory.
bool FirstExisting(const std::vector<std::string>& candidates, char* path, size_t size) {
  for (const std::string& c : candidates)
    if (DKCheck(c.c_str())) return Answer(c, path, size);
  return false;
}

// Digits and punctuation do not count against a name, so "PLOT_2" is upper case.
bool IsUpper(const std::string& text) {
  for (char c : text)
    if (std::islower(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

int IMPExeSearch(const char* name, char* path, size_t size) {
  if (!name || !*name || !path) return 0;
  std::string n = name;
  if (ExeSearchOnce(n, path, size)) return 1;
  // The cut name is tried only after the full name has failed in every directory.
  if (n.size() > 8 && ExeSearchOnce(n.substr(0, 8), path, size)) return 1;
  return 0;
}

// Calls itself with changed names until one is found. "myprocedure" is followed by "myproced" and
// then "MYPROCED"; the full name in upper case is not tried.
int IMPVrnSearch(const char* name, char* path, size_t size) {
  if (!name || !*name || !path) return 0;
  const SearchDirs& d = VrnDirs();
  std::string n = name;
  // Decided anew for each name tried: "longname.abc" is searched as it stands, but its cut form
  // "longname" has no dot and gets ".VRN".
  const char* extension = n.find('.') == std::string::npos ? ".VRN" : "";
  std::vector<std::string> candidates;
  candidates.push_back(Candidate(d.local, n, extension));
  for (const std::string* dir : {&d.group, &d.system, &d.master})
    if (!dir->empty()) candidates.push_back(Candidate(*dir, n, extension));
  if (FirstExisting(candidates, path, size)) return 1;
  if (n.size() > 8) return IMPVrnSearch(n.substr(0, 8).c_str(), path, size);
  if (IsUpper(n)) return 0;
  return IMPVrnSearch(Upper(n).c_str(), path, size);
}

// The name is put in upper case before the only pass, so a help file stored in lower case is not
// matched on a case-sensitive file system, and long names are not cut.
int IMPHlpSearch(const char* name, char* path, size_t size) {
  if (!name || !*name || !path) return 0;
  const SearchDirs& d = HlpDirs();
  std::string n = Upper(name);
  std::vector<std::string> candidates;
  candidates.push_back(Candidate(d.local, n, ".HLP"));
  for (const std::string* dir : {&d.group, &d.system, &d.master})
    if (!dir->empty()) candidates.push_back(Candidate(*dir, n, ".HLP"));
  return FirstExisting(candidates, path, size) ? 1 : 0;
}
