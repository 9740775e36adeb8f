// update: copies one URL into a local file for the application shell's update check. The body lands in a
// temporary file beside the output and takes the output's name only when the whole transfer succeeded, so
// a failed fetch leaves no output file at all.
#include <curl/curl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char kApplication[] = "GETTOOL";
const char kVersion[] = "1.0";
const char kDefaultOutput[] = "get.out";
// Waiting longer than this for the server to connect or to send anything ends the transfer.
const long kTimeoutMs = 3000;

int gDebug = 0;

// Messages of the program itself, shown from debug level 4 on.
void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Print(const char* format, ...) {
  if (gDebug < 4) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
  std::fflush(stdout);
}

int DebugLevel() {
  const char* text = std::getenv("ZYQDEBUG_AUTOUPDATE");
  if (!text || !*text) return 0;
  char* end = nullptr;
  errno = 0;
  const long level = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || level < 0 || level > 1000) return 0;
  return static_cast<int>(level);
}

void Usage(const char* program) {
  std::printf("Type the URI of document you want to load and the name of the local file.\n");
  std::printf("\t%s <address> -o <localfile>\n", program);
  std::printf("For example, %s http://www.example.com/index.html -o index.html\n", program);
  std::printf("To debug set: ZYQDEBUG_AUTOUPDATE \n");
  std::printf("For example on UNIX: setenv ZYQDEBUG_AUTOUPDATE 4 to print debug msgs\n");
  std::printf("        or           setenv ZYQDEBUG_AUTOUPDATE 5 to print trace msgs\n");
  std::printf("For example on PC: set ZYQDEBUG_AUTOUPDATE=4 to print debug msgs\n");
  std::printf("        or         set ZYQDEBUG_AUTOUPDATE=5 to print trace msgs\n");
}

struct Arguments {
  std::string url;
  std::string output = kDefaultOutput;
};

// The URL is the last argument that is neither "-o" nor the name after one; the output is the name after
// the last "-o" that is followed by one not beginning with "-".
Arguments Scan(int argc, char** argv) {
  Arguments a;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-o") == 0) {
      if (i + 1 < argc && argv[i + 1][0] != '-') {
        a.output = argv[++i];
      } else {
        a.output = kDefaultOutput;
      }
      continue;
    }
    a.url = argv[i];
  }
  return a;
}

size_t WriteBody(char* data, size_t size, size_t count, void* stream) {
  return std::fwrite(data, size, count, static_cast<FILE*>(stream));
}

// A name beside the output that no other file holds yet, opened for writing; null when none can be made.
FILE* OpenTemporary(const std::string& output, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = output + ".part" + std::to_string(getpid()) + "_" + std::to_string(attempt);
    if (FILE* file = std::fopen(name.c_str(), "wbx")) return file;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

// The status a transfer ended with is a success: any finished transfer, and for HTTP a 2xx status.
bool Succeeded(CURL* curl, CURLcode code, std::string& error) {
  if (code != CURLE_OK) {
    error = curl_easy_strerror(code);
    return false;
  }
  const char* scheme = nullptr;
  curl_easy_getinfo(curl, CURLINFO_SCHEME, &scheme);
  if (!scheme || (strcasecmp(scheme, "http") != 0 && strcasecmp(scheme, "https") != 0)) return true;
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 200 && status < 300) return true;
  error = "HTTP status " + std::to_string(status);
  return false;
}

// Fetches the URL into the output file: 0, or 2 with the reason on the standard error.
int Fetch(const Arguments& a) {
  std::remove(a.output.c_str());
  std::string temporary;
  FILE* file = OpenTemporary(a.output, temporary);
  if (!file) {
    std::printf("Can't open output file\n");
    return 2;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    std::fclose(file);
    std::remove(temporary.c_str());
    std::fprintf(stderr, "%s: %s\n", a.url.c_str(), "the transfer could not be set up");
    return 2;
  }
  char detail[CURL_ERROR_SIZE] = "";
  const std::string agent = std::string(kApplication) + "/" + kVersion;
  curl_easy_setopt(curl, CURLOPT_URL, a.url.c_str());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, (kTimeoutMs + 999) / 1000);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (gDebug > 4) curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
  const CURLcode code = curl_easy_perform(curl);
  std::string error;
  bool ok = Succeeded(curl, code, error);
  if (!ok && *detail) error += std::string(": ") + detail;
  curl_easy_cleanup(curl);
  if (std::fflush(file) != 0 || std::ferror(file)) {
    if (ok) error = std::strerror(errno);
    ok = false;
  }
  if (std::fclose(file) != 0 && ok) {
    error = std::strerror(errno);
    ok = false;
  }
  if (ok) {
    if (std::rename(temporary.c_str(), a.output.c_str()) != 0) {
      error = a.output + ": " + std::strerror(errno);
      ok = false;
    }
  }
  if (!ok) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "%s: %s\n", a.url.c_str(), error.c_str());
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  gDebug = DebugLevel();
  const char* program = argc > 0 && argv[0] ? argv[0] : "update";
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    std::fprintf(stderr, "%s: the transfer library could not start\n", program);
    return 2;
  }
  const Arguments a = Scan(argc, argv);
  int status = 0;
  if (!a.url.empty()) {
    status = Fetch(a);
    curl_global_cleanup();
    Print("update.exe exited completely via terminate handler.\n");
    return status;
  }
  Usage(program);
  std::fflush(stdout);
  curl_global_cleanup();
  Print("done\n");
  Print("%s exited completely.\n", program);
  return status;
}
