// A 4,096 x 4,096 image plane written to the display-server substitute
// and read back with V19ImageIO over a loopback link, against a plain
// send/recv of the same bytes, both ways, on a loopback socket pair.
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "displayserver.h"

#include "base/gdbfrmts/videodisplay/v19messages.h"
#include "base/low/v19link.h"
#include "loopbackpair.h"

namespace v19image_bench {

namespace {

constexpr int kSide = 4096;

void V19ImagePlane(benchmark::State& state) {
  SubstituteServer server({"--width", "4096", "--height", "4096", "--images", "1", "--graphics", "0"});
  const int link = V19Open(server.address().c_str(), 0, 0);
  if (link < 0) std::abort();
  std::vector<uint8_t> plane(static_cast<size_t>(kSide) * kSide, 7);
  // One round first, so that neither side's first touch of its buffers
  // is timed.
  V19ImageIO(link, 1, 1, 0, 0, kSide, kSide, plane.data());
  V19ImageIO(link, 0, 1, 0, 0, kSide, kSide, plane.data());
  for (auto _ : state) {
    if (!V19ImageIO(link, 1, 1, 0, 0, kSide, kSide, plane.data())) std::abort();
    if (!V19ImageIO(link, 0, 1, 0, 0, kSide, kSide, plane.data())) std::abort();
    benchmark::DoNotOptimize(plane.data());
  }
  state.SetBytesProcessed(state.iterations() * 2 * static_cast<int64_t>(plane.size()));
  V19Close(link);
}

bool Move(int fd, uint8_t* bytes, size_t n, bool sending) {
  for (size_t done = 0; done < n;) {
    ssize_t k = sending ? send(fd, bytes + done, n - done, MSG_NOSIGNAL) : recv(fd, bytes + done, n - done, 0);
    if (k <= 0) return false;
    done += static_cast<size_t>(k);
  }
  return true;
}

void PlainSendRecv(benchmark::State& state) {
  LoopbackPair pair;
  const int client = pair.client;
  const int peer = pair.server;
  const size_t size = static_cast<size_t>(kSide) * kSide;
  // The peer takes the plane and sends it back, as the server would.
  std::thread echo([&] {
    std::vector<uint8_t> held(size);
    while (Move(peer, held.data(), size, false) && Move(peer, held.data(), size, true)) {
    }
  });
  std::vector<uint8_t> plane(size, 7);
  Move(client, plane.data(), size, true);
  Move(client, plane.data(), size, false);
  for (auto _ : state) {
    if (!Move(client, plane.data(), size, true) || !Move(client, plane.data(), size, false)) std::abort();
    benchmark::DoNotOptimize(plane.data());
  }
  state.SetBytesProcessed(state.iterations() * 2 * static_cast<int64_t>(size));
  // Ending the link ends the echo; the pair closes both sockets.
  shutdown(client, SHUT_RDWR);
  echo.join();
}

}  // namespace

BENCHMARK(V19ImagePlane)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainSendRecv)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace v19image_bench
