// Map images served per second: 1,000 x 1,000 JPEG maps (quality 80) of
// windows of a 10,000 x 10,000 three-band image with overviews, asked of
// the main program's map server (started headless on a loopback port) by
// a bounded load loop of 1 or 8 clients, against the same windows made by
// "gdal_translate -srcwin ... -outsize 1000 1000 -of JPEG" once per request
// and by MapServer's CGI program "mapserv" answering WMS GetMap requests,
// both from a GeoTIFF of the same pixels with the same overview levels. A
// reference that is not installed is skipped ("tools/install-deps.sh
// bench").
//
// Each benchmark iteration serves one batch of requests; the counters give
// requests per second and the median and 99th-percentile latency, and the
// references give the server's throughput over theirs at the same
// concurrency ("server_speedup").
//
// Latency where a user waits: 50 requests one after the other of 1:1
// windows and of the full extent, each asked in turn of the server and of
// "mapserv" kept running as a FastCGI responder (spawn-fcgi), so both see
// the same load; the counters give both medians and 99th percentiles and
// "p50_vs_fcgi", the server's median over the responder's. The idle case
// gives each contender three idle gaps of its own, about 20 seconds since
// its previous answer (the server's loop is then in its longest back-off),
// and after each asks one 1:1 window and then one more at once: the first
// is an answer after an idle gap, the second one after a busy moment, and
// "idle_over_busy" is the slowest of the first over the slowest of the
// second, the same statistic of as many answers on both sides
// ("fcgi_idle_over_busy" the responder's; "idle_over_busy_p50" the
// slowest after a gap over the busy median of the 1:1 case, which a
// single slow answer of three moves). ZYQ_BENCH_BRISEL names another
// build of the main program to measure in place of this one.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "benchdir.h"

namespace mapserver_bench {

namespace {

const int kSide = 10000;
const int kOut = 1000;
const int kStrip = 256;
const int kBatch = 48;
// UTM zone 11 north on WGS 84, 1 m pixels, upper left corner here.
const int kEpsg = 32611;
const double kLeft = 500000, kTop = 4020000;

std::string Native() { return BenchDir() + "/scene.zyq"; }
std::string Tiff() { return BenchDir() + "/scene.tif"; }

// A ramp with a fine texture, so that neither the encoders nor the
// overviews see flat colour.
uint8_t Sample(int channel, int x, int y) {
  return static_cast<uint8_t>((x >> 4) + (y >> 5) + channel * 60 + ((x ^ y) & 15));
}

struct Window {
  int x, y, size;
};

// The same windows for every contender: squares of 1,000 to 10,000 pixels.
const std::vector<Window>& Windows() {
  static const std::vector<Window> windows = [] {
    std::mt19937 random(86);
    const int sizes[] = {1000, 2500, 5000, 10000};
    std::vector<Window> made;
    for (int i = 0; i < kBatch; ++i) {
      const int size = sizes[random() % 4];
      made.push_back(
          {static_cast<int>(random() % (kSide - size + 1)), static_cast<int>(random() % (kSide - size + 1)), size});
    }
    return made;
  }();
  return windows;
}

bool Have(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// The reduction factors of the native file's overviews, for gdaladdo.
std::string& Levels() {
  static std::string levels;
  return levels;
}

// The native file with its overviews, and a band-sequential raw copy of
// its samples from which GDAL makes the GeoTIFF.
bool MakeNative() {
  static const bool made = [] {
    IDBRegister();
    FILE* fp = GDBCreate(3, Native().c_str(), kSide, kSide, 3, 1, "BAND");
    if (!fp) return false;
    ProjInfo_t projection;
    Geosys2ProjInfo(&projection, "UTM 11 N D000", kLeft, kTop, 1, -1);
    GDBProjectionIO(fp, 1, &projection);
    FILE* raw = std::fopen((BenchDir() + "/scene.raw").c_str(), "wb");
    std::vector<uint8_t> strip(static_cast<size_t>(kSide) * kStrip);
    for (int c = 1; c <= 3; ++c) {
      for (int y = 0; y < kSide; y += kStrip) {
        const int lines = std::min(kStrip, kSide - y);
        for (int j = 0; j < lines; ++j)
          for (int x = 0; x < kSide; ++x) strip[static_cast<size_t>(j) * kSide + x] = Sample(c - 1, x, y + j);
        GDBByteChanIO(fp, 1, 0, y, kSide, lines, strip.data(), kSide, lines, 1, &c);
        std::fwrite(strip.data(), 1, static_cast<size_t>(kSide) * lines, raw);
      }
    }
    std::fclose(raw);
    const int built = GDBBuildOverviews(fp, -1, nullptr, 0, 0, "AVERAGE", nullptr, nullptr);
    int count = 0;
    GDBOverview* overviews = GDBGetOverviews(fp, &count);
    for (int i = 0; i < count; ++i)
      if (overviews[i].baseChannel == 1) Levels() += " " + std::to_string(static_cast<int>(overviews[i].level + 0.5));
    std::free(overviews);
    GDBClose(fp);
    if (!built || Levels().empty()) return false;
    FILE* hdr = std::fopen((BenchDir() + "/scene.hdr").c_str(), "w");
    std::fprintf(hdr,
                 "ENVI\nsamples = %d\nlines = %d\nbands = 3\nheader offset = 0\nfile type = ENVI Standard\n"
                 "data type = 1\ninterleave = bsq\nbyte order = 0\n"
                 "map info = {UTM, 1, 1, %.1f, %.1f, 1, 1, 11, North, WGS-84}\n",
                 kSide, kSide, kLeft, kTop);
    std::fclose(hdr);
    return true;
  }();
  return made;
}

// The GeoTIFF (tiled, pixel-interleaved) with overviews at the native
// file's levels.
bool MakeTiff() {
  static const bool made = [] {
    if (!MakeNative() || !Have("gdal_translate") || !Have("gdaladdo")) return false;
    const std::string raw = BenchDir() + "/scene.raw";
    const bool ok =
        std::system(("gdal_translate -q -of GTiff -co TILED=YES -co INTERLEAVE=PIXEL " + raw + " " + Tiff()).c_str()) ==
            0 &&
        std::system(("gdaladdo -q -r average " + Tiff() + Levels()).c_str()) == 0;
    std::remove(raw.c_str());
    return ok;
  }();
  return made;
}

// ---- the load loop ----

struct Outcome {
  std::vector<double> latencies;  // milliseconds, one per request
  double seconds = 0;
  int failures = 0;
};

// Serves the batch from `clients` threads, each taking the next window
// until none is left; `one` answers whether its request gave a JPEG.
template <class Request>
Outcome Load(int clients, Request one) {
  Outcome outcome;
  outcome.latencies.assign(kBatch, 0);
  std::atomic<int> next{0}, failures{0};
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < clients; ++t)
    threads.emplace_back([&, t] {
      for (int i; (i = next++) < kBatch;) {
        const auto begin = std::chrono::steady_clock::now();
        if (!one(Windows()[i], t)) ++failures;
        outcome.latencies[i] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
      }
    });
  for (auto& thread : threads) thread.join();
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  outcome.failures = failures;
  return outcome;
}

bool IsJPEG(const std::string& bytes) {
  return bytes.size() > 4 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xD8 &&
         static_cast<uint8_t>(bytes[bytes.size() - 2]) == 0xFF && static_cast<uint8_t>(bytes[bytes.size() - 1]) == 0xD9;
}

// Throughput per contender and concurrency, for the ratios.
std::map<std::string, double>& Throughputs() {
  static std::map<std::string, double> rates;
  return rates;
}

void Report(benchmark::State& state, const std::vector<double>& latencies, double seconds, const char* contender) {
  std::vector<double> sorted = latencies;
  std::sort(sorted.begin(), sorted.end());
  const double rate = static_cast<double>(sorted.size()) / seconds;
  state.counters["req_per_s"] = rate;
  state.counters["p50_ms"] = sorted[sorted.size() / 2];
  state.counters["p99_ms"] = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
  const std::string key = std::to_string(state.range(0));
  if (std::string(contender) == "server") {
    Throughputs()[key] = rate;
  } else if (Throughputs().count(key)) {
    state.counters["server_speedup"] = Throughputs()[key] / rate;
  }
}

template <class Request>
void Run(benchmark::State& state, const char* contender, Request one) {
  std::vector<double> latencies;
  double seconds = 0;
  for (auto _ : state) {
    const Outcome last = Load(static_cast<int>(state.range(0)), one);
    if (last.failures) return state.SkipWithError((std::to_string(last.failures) + " requests failed").c_str());
    latencies.insert(latencies.end(), last.latencies.begin(), last.latencies.end());
    seconds += last.seconds;
    state.SetIterationTime(last.seconds);
  }
  Report(state, latencies, seconds, contender);
}

// ---- the main program's map server ----

int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) != 0)
    std::abort();
  close(s);
  return ntohs(a.sin_port);
}

int Connect(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(s);
    return -1;
  }
  return s;
}

// One framed request: a 4-byte little-endian length and the text; the
// answer is everything until the server closes.
std::string Ask(int port, const std::string& text) {
  const int s = Connect(port);
  if (s < 0) return std::string();
  const uint32_t n = static_cast<uint32_t>(text.size());
  const unsigned char prefix[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                   static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
  std::string answer;
  if (send(s, prefix, 4, MSG_NOSIGNAL) == 4 &&
      send(s, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size())) {
    char buffer[65536];
    for (ssize_t got; (got = recv(s, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(got));
  }
  close(s);
  return answer;
}

// The box of a window in the image's metres: min x, min y, max x, max y.
std::string Box(const Window& w) {
  char text[160];
  std::snprintf(text, sizeof text, "%.1f,%.1f,%.1f,%.1f", kLeft + w.x, kTop - (w.y + w.size), kLeft + w.x + w.size,
                kTop - w.y);
  return text;
}

std::string ImageRequest(const Window& w) {
  return "Image?Request=Map&Layers=AllProject&Format=JPEG&SRS=EPSG:" + std::to_string(kEpsg) +
         "&Width=1000&Height=1000&BBox=" + Box(w);
}

// The servers the run started, with the signal that stops each; stopped
// at exit, the last started first.
std::vector<std::pair<pid_t, int>>& Children() {
  static std::vector<std::pair<pid_t, int>> children;
  return children;
}

// Runs `exec` (which replaces the process) in a child with its output
// dropped, stopped with `signal` at exit; then the port once `ready`
// answers for it within `tries` tenths of a second, else -1.
template <class Exec, class Ready>
int Serve(int signal, int tries, Exec exec, Ready ready) {
  const int port = FreePort();
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    exec(std::to_string(port));
    _exit(91);
  }
  if (Children().empty())
    std::atexit([] {
      for (auto it = Children().rbegin(); it != Children().rend(); ++it) {
        kill(it->first, it->second);
        waitpid(it->first, nullptr, 0);
      }
    });
  Children().emplace_back(child, signal);
  for (int i = 0; i < tries; ++i) {
    if (ready(port)) return port;
    usleep(100000);
  }
  return -1;
}

// The program, started headless on the file at a free port, for the whole
// run; ready once it answers a map.
int ServerPort() {
  static const int port = [] {
    if (!MakeNative()) return -1;
    auto exec = [](const std::string& portText) {
      if (chdir(BenchDir().c_str()) != 0) _exit(90);
      unsetenv("DISPLAY");
      setenv("ZYQGROUP", BRISEL_SHARE, 1);
      // After other options a file to open is named by "-f".
      const char* other = std::getenv("ZYQ_BENCH_BRISEL");
      execl(other && *other ? other : BRISEL_PROGRAM, "brisel", "-webserver", portText.c_str(), "-f", Native().c_str(),
            static_cast<char*>(nullptr));
    };
    return Serve(SIGINT, 600, exec, [](int chosen) { return IsJPEG(Ask(chosen, ImageRequest({0, 0, 1000}))); });
  }();
  return port;
}

void BM_MapServer(benchmark::State& state) {
  const int port = ServerPort();
  if (port < 0) return state.SkipWithError("the map server did not answer");
  Run(state, "server", [port](const Window& w, int) { return IsJPEG(Ask(port, ImageRequest(w))); });
}
BENCHMARK(BM_MapServer)->Arg(1)->Arg(8)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- references ----

std::string Slurp(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, got);
    std::fclose(f);
  }
  return bytes;
}

void BM_GdalTranslate(benchmark::State& state) {
  if (!Have("gdal_translate")) return state.SkipWithError("gdal-bin is not installed");
  if (!MakeTiff()) return state.SkipWithError("the GeoTIFF could not be made");
  Run(state, "gdal_translate", [](const Window& w, int client) {
    const std::string out = BenchDir() + "/gdal" + std::to_string(client) + ".jpg";
    char command[512];
    std::snprintf(command, sizeof command,
                  "GDAL_PAM_ENABLED=NO gdal_translate -q -of JPEG -co QUALITY=80 -srcwin %d %d %d %d "
                  "-outsize %d %d %s %s",
                  w.x, w.y, w.size, w.size, kOut, kOut, Tiff().c_str(), out.c_str());
    return std::system(command) == 0 && IsJPEG(Slurp(out));
  });
}
BENCHMARK(BM_GdalTranslate)->Arg(1)->Arg(8)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// The map file and configuration of mapserv: one raster layer over the
// GeoTIFF, JPEG output at quality 80, WMS on.
std::string MapServerConfig() {
  static const std::string config = [] {
    const std::string map = BenchDir() + "/scene.map";
    FILE* f = std::fopen(map.c_str(), "w");
    std::fprintf(f,
                 "MAP\n  NAME \"scene\"\n  EXTENT %.1f %.1f %.1f %.1f\n  SIZE %d %d\n"
                 "  PROJECTION \"init=epsg:%d\" END\n"
                 "  OUTPUTFORMAT\n    NAME \"jpeg\"\n    DRIVER \"AGG/JPEG\"\n    MIMETYPE \"image/jpeg\"\n"
                 "    IMAGEMODE RGB\n    EXTENSION \"jpg\"\n    FORMATOPTION \"QUALITY=80\"\n  END\n"
                 "  WEB\n    METADATA\n      \"wms_title\" \"scene\"\n      \"wms_srs\" \"EPSG:%d\"\n"
                 "      \"wms_enable_request\" \"*\"\n      \"wms_onlineresource\" \"http://localhost/\"\n"
                 "    END\n  END\n"
                 "  LAYER\n    NAME \"scene\"\n    TYPE RASTER\n    STATUS ON\n    DATA \"%s\"\n"
                 "    PROJECTION \"init=epsg:%d\" END\n  END\nEND\n",
                 kLeft, kTop - kSide, kLeft + kSide, kTop, kOut, kOut, kEpsg, kEpsg, Tiff().c_str(), kEpsg);
    std::fclose(f);
    const std::string conf = BenchDir() + "/mapserver.conf";
    f = std::fopen(conf.c_str(), "w");
    std::fprintf(f, "CONFIG\n  ENV\n    \"MS_MAPFILE\" \"%s\"\n  END\nEND\n", map.c_str());
    std::fclose(f);
    return conf;
  }();
  return config;
}

std::string WmsQuery(const Window& w) {
  return "SERVICE=WMS&VERSION=1.1.1&REQUEST=GetMap&LAYERS=scene&STYLES=&SRS=EPSG:" + std::to_string(kEpsg) +
         "&BBOX=" + Box(w) + "&WIDTH=1000&HEIGHT=1000&FORMAT=image/jpeg";
}

void BM_Mapserv(benchmark::State& state) {
  if (!Have("mapserv")) return state.SkipWithError("cgi-mapserver is not installed");
  if (!MakeTiff()) return state.SkipWithError("the GeoTIFF could not be made");
  const std::string config = MapServerConfig();
  Run(state, "mapserv", [&config](const Window& w, int client) {
    const std::string out = BenchDir() + "/mapserv" + std::to_string(client) + ".out";
    const std::string command =
        "MAPSERVER_CONFIG_FILE=" + config + " REQUEST_METHOD=GET QUERY_STRING='" + WmsQuery(w) + "' mapserv > " + out;
    if (std::system(command.c_str()) != 0) return false;
    // The CGI answer: headers, a blank line, the image.
    const std::string answer = Slurp(out);
    const size_t body = answer.find("\r\n\r\n");
    return body != std::string::npos && IsJPEG(answer.substr(body + 4));
  });
}
BENCHMARK(BM_Mapserv)->Arg(1)->Arg(8)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- mapserv kept running as a FastCGI responder ----

// One FastCGI record: version 1, the type, request 1, the content and no
// padding.
void AppendRecord(std::string* out, int type, const std::string& content) {
  const size_t n = content.size();
  const char header[8] = {1, static_cast<char>(type), 0, 1, static_cast<char>(n >> 8), static_cast<char>(n & 0xff), 0,
                          0};
  out->append(header, 8);
  out->append(content);
}

void AppendPair(std::string* out, const std::string& name, const std::string& value) {
  for (size_t n : {name.size(), value.size()}) {
    if (n < 128) {
      out->push_back(static_cast<char>(n));
    } else {
      const char wide[4] = {static_cast<char>((n >> 24) | 0x80), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                            static_cast<char>(n)};
      out->append(wide, 4);
    }
  }
  *out += name + value;
}

bool ReadAll(int s, char* bytes, size_t count) {
  for (size_t done = 0; done < count;) {
    const ssize_t got = recv(s, bytes + done, count - done, 0);
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

// A GET of the query as a responder request on its own connection: the
// body of the answer after the CGI headers, empty when it failed.
std::string FcgiAsk(int port, const std::string& query) {
  const int s = Connect(port);
  if (s < 0) return std::string();
  std::string request;
  AppendRecord(&request, 1, std::string("\0\1\0\0\0\0\0\0", 8));  // begin: responder, close after
  std::string params;
  AppendPair(&params, "REQUEST_METHOD", "GET");
  AppendPair(&params, "QUERY_STRING", query);
  AppendPair(&params, "MAPSERVER_CONFIG_FILE", MapServerConfig());
  AppendRecord(&request, 4, params);
  AppendRecord(&request, 4, "");
  AppendRecord(&request, 5, "");
  std::string out;
  if (send(s, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    for (unsigned char header[8]; ReadAll(s, reinterpret_cast<char*>(header), 8);) {
      const size_t length = static_cast<size_t>(header[4]) << 8 | header[5];
      std::string content(length + header[6], '\0');
      if (!ReadAll(s, content.data(), content.size())) break;
      if (header[1] == 3) break;  // end of the request
      if (header[1] == 6) out.append(content.data(), length);
    }
  }
  close(s);
  const size_t body = out.find("\r\n\r\n");
  return body == std::string::npos ? std::string() : out.substr(body + 4);
}

// spawn-fcgi's responder on a free port for the whole run; -1 when
// spawn-fcgi or mapserv is missing or it never answers.
int FcgiPort() {
  static const int port = [] {
    if (!Have("spawn-fcgi") || !Have("mapserv") || !MakeTiff()) return -1;
    const std::string config = MapServerConfig();
    // spawn-fcgi runs the program it is given by its path alone.
    std::string program;
    if (FILE* p = popen("command -v mapserv", "r")) {
      char line[4096];
      if (std::fgets(line, sizeof line, p)) program = std::string(line, std::strcspn(line, "\n"));
      pclose(p);
    }
    // The responder does not stop for a termination signal while it waits
    // for a request; nothing of it needs to be kept.
    return Serve(
        SIGKILL, 100,
        [&](const std::string& portText) {
          setenv("MAPSERVER_CONFIG_FILE", config.c_str(), 1);
          // In the foreground, so that it is the process stopped at exit.
          execlp("spawn-fcgi", "spawn-fcgi", "-n", "-a", "127.0.0.1", "-p", portText.c_str(), "--", program.c_str(),
                 static_cast<char*>(nullptr));
        },
        [](int chosen) {
          return IsJPEG(FcgiAsk(chosen, WmsQuery({0, 0, 1000})));
        });
  }();
  return port;
}

double Percentile(std::vector<double> values, int percent) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, values.size() * percent / 100)];
}

double Millis(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One request of each, in the given order, their times appended; false
// when one gave no JPEG.
bool AskBoth(int server, int fcgi, const Window& w, bool serverFirst, std::vector<double>* ours,
             std::vector<double>* theirs) {
  for (int turn = 0; turn < 2; ++turn) {
    const bool serverTurn = (turn == 0) == serverFirst;
    const auto begin = std::chrono::steady_clock::now();
    if (!(serverTurn ? IsJPEG(Ask(server, ImageRequest(w))) : IsJPEG(FcgiAsk(fcgi, WmsQuery(w))))) return false;
    (serverTurn ? ours : theirs)->push_back(Millis(std::chrono::steady_clock::now() - begin));
  }
  return true;
}

// A 1:1 window anywhere on the image.
Window OneToOne(std::mt19937& random) {
  const int x = static_cast<int>(random() % (kSide - kOut + 1));
  return Window{x, static_cast<int>(random() % (kSide - kOut + 1)), kOut};
}

// The ports of the server and of the responder; false, with the
// benchmark skipped, when one is missing.
bool Contenders(benchmark::State& state, int* server, int* fcgi) {
  if ((*server = ServerPort()) < 0) {
    state.SkipWithError("the map server did not answer");
    return false;
  }
  if ((*fcgi = FcgiPort()) < 0) {
    state.SkipWithError("spawn-fcgi or cgi-mapserver is missing or did not answer");
    return false;
  }
  return true;
}

const int kLatencyRequests = 50;
double gBusyMedian = 0;  // the server's median of 1:1 windows

// range(0): 0 for 1:1 windows, 1 for the full extent.
void BM_Latency(benchmark::State& state) {
  int server = -1, fcgi = -1;
  if (!Contenders(state, &server, &fcgi)) return;
  std::mt19937 random(7);
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    for (int i = 0; i < kLatencyRequests; ++i) {
      const Window w = state.range(0) ? Window{0, 0, kSide} : OneToOne(random);
      if (!AskBoth(server, fcgi, w, i % 2 == 0, &ours, &theirs)) return state.SkipWithError("a request gave no JPEG");
    }
  }
  state.counters["p50_ms"] = Percentile(ours, 50);
  state.counters["p99_ms"] = Percentile(ours, 99);
  state.counters["fcgi_p50_ms"] = Percentile(theirs, 50);
  state.counters["fcgi_p99_ms"] = Percentile(theirs, 99);
  state.counters["p50_vs_fcgi"] = Percentile(ours, 50) / Percentile(theirs, 50);
  state.counters["p99_vs_fcgi_p50"] = Percentile(ours, 99) / Percentile(theirs, 50);
  if (state.range(0) == 0) gBusyMedian = Percentile(ours, 50);
}
BENCHMARK(BM_Latency)->ArgName("full_extent")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LatencyAfterIdleGap(benchmark::State& state) {
  int server = -1, fcgi = -1;
  if (!Contenders(state, &server, &fcgi)) return;
  std::mt19937 random(11);
  // Per contender (the server, then the responder): the answers after a
  // gap, and those right after them.
  std::vector<double> idle[2], busy[2];
  for (auto _ : state) {
    for (int gap = 0; gap < 3; ++gap) {
      for (int who = 0; who < 2; ++who) {
        // The other contender's turn fills the rest of this one's gap.
        std::this_thread::sleep_for(std::chrono::seconds(gap == 0 && who == 0 ? 20 : 10));
        for (std::vector<double>* into : {&idle[who], &busy[who]}) {
          const Window w = OneToOne(random);
          const auto begin = std::chrono::steady_clock::now();
          if (!(who == 0 ? IsJPEG(Ask(server, ImageRequest(w))) : IsJPEG(FcgiAsk(fcgi, WmsQuery(w)))))
            return state.SkipWithError("a request gave no JPEG");
          into->push_back(Millis(std::chrono::steady_clock::now() - begin));
        }
      }
    }
  }
  auto slowest = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
  state.counters["max_ms"] = slowest(idle[0]);
  state.counters["busy_max_ms"] = slowest(busy[0]);
  state.counters["idle_over_busy"] = slowest(idle[0]) / slowest(busy[0]);
  state.counters["fcgi_max_ms"] = slowest(idle[1]);
  state.counters["fcgi_busy_max_ms"] = slowest(busy[1]);
  state.counters["fcgi_idle_over_busy"] = slowest(idle[1]) / slowest(busy[1]);
  if (gBusyMedian > 0) state.counters["idle_over_busy_p50"] = slowest(idle[0]) / gBusyMedian;
}
BENCHMARK(BM_LatencyAfterIdleGap)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace mapserver_bench
