// Channel reads of a 4,000 x 4,000 x 3 byte native file through the data
// server over a loopback connection (the server runs in a child process
// of this one), against the same reads made locally.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/dataserver.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/netlink.h"
#include "base/low/xdr.h"
#include "benchdir.h"

namespace dataserver_bench {

namespace {

// Times whole-image reads of three interleaved channels twice: by direct call, and as requests to
// a forked child that answers on a socket. Both benchmarks get their input from one lazily written
// image, so whichever runs first pays for making it, outside its timed loop. The served run must
// connect, fork, open the file remotely and get an id back before it can ask for pixels.
const int kSize = 4000, kChannels = 3;
const int32_t kChannelList[kChannels] = {1, 2, 3};

const std::string& ImageFile() {
  static std::string path;
  if (path.empty()) {
    path = BenchDir() + "/served.zyq";
    FILE* fp = IDBCreate(path.c_str(), kSize, kSize, kChannels, 0, 0, 0, "PIXEL");
    std::vector<uint8_t> strip(static_cast<size_t>(kSize) * 100 * kChannels);
    // The cast wraps the pattern modulo 256, so byte 20 holds 260 - 256 = 4.
    for (size_t i = 0; i < strip.size(); ++i) strip[i] = static_cast<uint8_t>(i * 13);
    // 4000 is a multiple of 100, so 40 full strips cover the image and no short last strip needs
    // handling.
    for (int y = 0; y < kSize; y += 100)
      IDBByteChanIO(fp, 1, 0, y, kSize, 100, strip.data(), kSize, 100, kChannels, kChannelList);
    IDBClose(fp);
  }
  return path;
}

void BM_LocalChannelReads(benchmark::State& state) {
  FILE* fp = GDBOpen(ImageFile().c_str(), "r");
  std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * kChannels);
  for (auto _ : state) {
    GDBByteChanIO(fp, 0, 0, 0, kSize, kSize, pixels.data(), kSize, kSize, kChannels, kChannelList);
    benchmark::DoNotOptimize(pixels.data());
  }
  GDBClose(fp);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pixels.size()));
}
BENCHMARK(BM_LocalChannelReads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ServedChannelReads(benchmark::State& state) {
  const std::string& path = ImageFile();
  int port = 0, pid = 0;
  FILE* listener = NETAdvertiseLocal("bench", &port, &pid);
  FILE* client = NETOpen("", port, 0);
  FILE* server = NETSelect(listener, 2000);
  if (!listener || !client || !server) {
    state.SkipWithError("no loopback connection");
    return;
  }
  // Both ends are connected before the fork, so the child inherits the server stream it answers
  // on.
  const pid_t child = fork();
  if (child == 0) {
    while (!GDBServerStop(-1)) GDBServerRequest(server);
    // _exit skips the exit handlers and stdio flushing that the child inherited from the benchmark
    // process.
    _exit(0);
  }
  RPCSend(client, 1, 1);
  XDRSend(client, XDR_STRING, 0, path.c_str());
  XDRSend(client, XDR_STRING, 0, "r");
  int code = 0, id = 0;
  if (RPCAccept(client, &code) != 2 || XDRAccept(client, XDR_INT, 1, &id) != 1) state.SkipWithError("open failed");
  std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * kChannels);
  // Same order as the local call's arguments, with the id for the file and no buffer pointer; the
  // channel list follows separately.
  const int32_t request[9] = {id, 0, 0, 0, kSize, kSize, kSize, kSize, kChannels};
  for (auto _ : state) {
    RPCSend(client, 3, 1);
    XDRSend(client, XDR_INT, 9, request);
    XDRSend(client, XDR_INT, kChannels, kChannelList);
    if (RPCAccept(client, &code) != 2) {
      state.SkipWithError("read failed");
      break;
    }
    // Takes the 48,000,000 pixel bytes off the stream, so the next RPCAccept starts at a new
    // reply.
    XDRAccept(client, XDR_BYTE, static_cast<int>(pixels.size()), pixels.data());
    benchmark::DoNotOptimize(pixels.data());
  }
  // Must precede waitpid, which blocks until the child leaves its request loop.
  RPCSend(client, 500, 1);
  waitpid(child, nullptr, 0);
  NETClose(client);
  NETClose(server);
  NETClose(listener);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pixels.size()));
}
// Wall time is needed because the child's work does not count in this process's CPU time.
BENCHMARK(BM_ServedChannelReads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace dataserver_bench
