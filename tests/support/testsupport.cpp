/*
 * Gives tests temporary control over state of the whole process or the disk, and puts it back
 * afterwards. The guard classes record the former state in their constructor and restore it in
 * their destructor, so nested ones must end in the reverse order of their making. The free
 * functions turn files, streams, commands and C lists into plain strings and vectors; GdalPython,
 * for one, writes its script with WriteFile and runs it through CommandOutput. Working folder,
 * environment, debug handler and capabilities are shared state, so two guards over the same one
 * must not overlap on different threads.
 */
#include "testsupport.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/impinfo.h"
#include "base/low/prmfile.h"
#include "base/low/stringlist.h"

// Debian's fontconfig loses a block while it parses its configuration, and
// the font list of the output devices asks fontconfig for the system's
// fonts: the leak checker is told so rather than failing every test that
// initialises the fonts. Mesa's off-screen renderer, behind the OpenGL
// plug-in, keeps its allocations and threads for the process. OGDI's VPF
// library, behind the OGDI plug-in, loses the values it reads from tables.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libOSMesa.so\nleak:libglapi.so\nleak:libLLVM\nleak:libvpf.so\n";
}

// Scratch directories live in the build tree: a death-test child ends
// without running destructors, and its leftovers should go with the build.
TempDir::TempDir() : TempDir(ZYQ_TEST_SCRATCH) {}

// mkdtemp writes the unique ending over the six X's in place, so it needs a buffer of its own that
// it may change.
TempDir::TempDir(const char* under) {
  std::string templ = std::string(under) + "/zyqtest.XXXXXX";
  char* made = mkdtemp(templ.data());
  path_ = made ? made : templ;
}

// An empty ZYQ_TEST_PICTURES counts as unset. Pictures in the kept folder outlive the TempDir, and
// cases that use the same name there overwrite each other.
std::string TestPicturePath(const TempDir& dir, const char* name) {
  const char* kept = std::getenv("ZYQ_TEST_PICTURES");
  if (!kept || !*kept) return dir.file(name);
  std::error_code ec;
  std::filesystem::create_directories(kept, ec);
  return std::string(kept) + "/" + name;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

InFolder::InFolder(const std::string& folder) {
  std::error_code ec;
  former_ = std::filesystem::current_path(ec).string();
  std::filesystem::current_path(folder, ec);
  if (ec) ADD_FAILURE() << "cannot work in " << folder << ": " << ec.message();
}

InFolder::~InFolder() {
  std::error_code ec;
  std::filesystem::current_path(former_, ec);
}

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string CommandOutput(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    if (status)
      *status = -1;
    else
      ADD_FAILURE() << "cannot run " << command;
    return out;
  }
  char buffer[4096];
  // Appending by count keeps zero bytes in the output.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  // pclose answers in the form of waitpid: a command that exits with code 1 gives 256 here, so
  // compare with 0 or take WEXITSTATUS.
  const int code = pclose(p);
  if (status)
    *status = code;
  else
    EXPECT_EQ(code, 0) << command << "\n" << out;
  return out;
}

std::string ShellWord(const std::string& text) {
  std::string word = "'";
  for (char c : text) {
    // No escape works inside single quotes, so the word is closed, a quote added and the word
    // reopened: a'b becomes 'a'\''b'.
    if (c == '\'')
      word += "'\\''";
    else
      word += c;
  }
  return word + "'";
}

std::string WrittenText(const std::function<void(FILE*)>& write) {
  char* buffer = nullptr;
  size_t length = 0;
  FILE* stream = open_memstream(&buffer, &length);
  write(stream);
  // The buffer and length are final only once the stream is closed, so the function must leave it
  // open.
  std::fclose(stream);
  std::string text(buffer, length);
  std::free(buffer);
  return text;
}

std::string GdalPython(const TempDir& dir, const std::string& script) {
  const std::string path = dir.file("script.py");
  WriteFile(path, "from osgeo import gdal, osr\nimport struct, sys\n" + script);
  return CommandOutput("/usr/bin/python3 '" + path + "' 2>&1");
}

std::string TakeText(char* text) {
  std::string out = text ? text : "(null)";
  std::free(text);
  return out;
}

std::vector<std::string> ListEntries(char** list) {
  std::vector<std::string> out;
  for (int i = 0; list && list[i]; ++i) out.push_back(list[i]);
  return out;
}

std::vector<std::string> TakeList(char** list) {
  std::vector<std::string> out = ListEntries(list);
  DestroyStringList(list);
  return out;
}

// "a\n\nb\n" gives "a", "" and "b": blank lines count, but the last line end adds no entry.
std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The old value is copied because setenv may invalidate what getenv returned; had_ tells an unset
// variable from an empty one.
ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  const char* old = std::getenv(name);
  had_ = old != nullptr;
  if (had_) old_ = old;
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (had_)
    setenv(name_.c_str(), old_.c_str(), 1);
  else
    unsetenv(name_.c_str());
}

// A folder can be opened for reading, but read() on it fails with EISDIR. dup2 swaps it in under
// the stream's own descriptor number, so the stream stays open and is closed as usual.
void BreakReads(FILE* stream, const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  dup2(fd, fileno(stream));
  close(fd);
}

namespace {
// The capture that traces go to; debug handlers are plain functions.
TraceCapture* gCapture = nullptr;
}  // namespace

// The outer capture is saved before gCapture changes, and the handler goes in last, so Keep finds
// a capture to write to. While captures nest, Keep feeds the innermost alone.
TraceCapture::TraceCapture(int level) : savedLevel_(DebugMode), outer_(gCapture) {
  gCapture = this;
  DebugMode = level;
  savedHandler_ = InstallDebugHandler(Keep);
}

TraceCapture::~TraceCapture() {
  InstallDebugHandler(savedHandler_);
  DebugMode = savedLevel_;
  gCapture = outer_;
}

void TraceCapture::clear() {
  text_.clear();
  calls_.clear();
}

void TraceCapture::Keep(const char* text) {
  gCapture->text_ += text;
  gCapture->calls_.push_back(text);
}

// noOverride_ has removed ZYQ_PRMPRM before this body starts, and IMPCreate comes after chdir so
// that it works in the new folder.
OwnParameterFile::OwnParameterFile(const std::string& folder) {
  IMPFatal(0);
  Forget();
  char cwd[4096];
  EXPECT_NE(getcwd(cwd, sizeof cwd), nullptr);
  cwd_ = cwd;
  EXPECT_EQ(chdir(folder.c_str()), 0);
  EXPECT_EQ(IMPCreate(), 1);
}

// noOverride_ is destroyed after this body, so the variable returns last.
OwnParameterFile::~OwnParameterFile() {
  Forget();
  EXPECT_EQ(chdir(cwd_.c_str()), 0);
}

void OwnParameterFile::Forget() {
  IMPOpen(0);
  IMPInfo.prmOpen = 0;
  IMPSetPRMFilename(nullptr);
}

namespace {

// The process's capability sets (both words), or false when they cannot
// be read.
bool Capabilities(__user_cap_data_struct (&data)[2]) {
  // Version 3 holds the capabilities in two 32-bit words, hence the array of two. Pid 0 means the
  // calling thread.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(SYS_capget, &header, data) == 0;
}

bool SetCapabilities(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(SYS_capset, &header, data) == 0;
}

const uint32_t kOverride = 1u << CAP_DAC_OVERRIDE;

}  // namespace

// Just the effective bit is cleared; the permitted one stays, which lets the destructor raise it
// again. dropped_ remains false when there was nothing to drop.
NoPermissionOverride::NoPermissionOverride() {
  __user_cap_data_struct data[2];
  if (!Capabilities(data) || !(data[0].effective & kOverride)) return;
  data[0].effective &= ~kOverride;
  dropped_ = SetCapabilities(data);
  EXPECT_TRUE(dropped_) << "the override of permissions could not be given up";
}

NoPermissionOverride::~NoPermissionOverride() {
  // The sets are read afresh, so other changes made meanwhile survive.
  __user_cap_data_struct data[2];
  if (!dropped_ || !Capabilities(data)) return;
  data[0].effective |= kOverride;
  EXPECT_TRUE(SetCapabilities(data));
}

// The order is whatever the file system gives, and a folder that cannot be read throws.
std::vector<std::string> LeftReplacements(const std::string& folder) {
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".zyqnew", 0) == 0) left.push_back(name);
  }
  return left;
}

// GoogleTest allows one capture of the standard output at a time, so the body must not call
// PrintedText itself.
std::string PrintedText(const std::function<void()>& body) {
  testing::internal::CaptureStdout();
  body();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}
