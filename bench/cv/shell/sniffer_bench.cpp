// The event sniffer's cost and the tablet's read path. Events per second
// through the dispatcher with the sniffer's hook installed but no sniffer
// active, and with an active sniffer keeping everything (patterns "*"),
// each against the bare dispatcher in the same case; and 10^5 tablet
// records from a pseudo-terminal through PollTablet into a tablet
// digitizer, against read() of the same bytes from another one. Each case
// reports its ratio (ours over the reference).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "base/low/tablet.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "cv/shell/debugwindows.h"
#include "cv/shell/tabletdigitizer.h"
#include "elapsed.h"
#include "gearkit/wuutil.h"

namespace sniffer_bench {
namespace {

constexpr int kEvents = 200000;

class Source : public XOMEvObject {
 public:
  const char* GetClassName() const override { return "BenchSource"; }
};
int gDelivered = 0;
void Count(XOMEvent*) { ++gDelivered; }

// Seconds to send the events, queued, and dispatch them all.
double SendAndDispatch() {
  XOMDispatcher* dispatcher = WUEnsureDispatcher();
  Source source;
  source.AddCallback(XOMMessageEvent::Code, Count, EvNormal, nullptr, nullptr);
  gDelivered = 0;
  const auto start = BenchClock::now();
  for (int sent = 0; sent < kEvents; sent += 1000) {
    for (int i = 0; i < 1000; ++i) source.SendEvent(new XOMMessageEvent);
    while (dispatcher->Dispatch(EvAllButLowest)) {
    }
  }
  return SecondsSince(start);
}

void BM_SnifferHook(benchmark::State& state) {
  const bool active = state.range(0) != 0;
  double ours = 0, bare = 0;
  for (auto _ : state) {
    bare += SendAndDispatch();
    Sniffer* sniffer = LaunchSniffer();
    // Inactive: the hook stays installed with no sniffer to keep anything.
    if (!active) {
      delete sniffer;
      sniffer = nullptr;
    }
    ours += SendAndDispatch();
    if (sniffer) {
      state.counters["kept"] = sniffer->GetRecordCount();
      delete sniffer;
    }
  }
  if (bare > 0) state.counters["ratio_to_bare_dispatcher"] = ours / bare;
  state.counters["events_per_second"] = bare > 0 ? kEvents * static_cast<double>(state.iterations()) / ours : 0;
}
BENCHMARK(BM_SnifferHook)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- tablet

constexpr int kRecords = 100000;
const char kRecord[] = "01234,04321,0";

struct Pty {
  int device = -1, terminal = -1;
  std::string path;
  Pty() {
    char name[256] = {};
    if (openpty(&device, &terminal, name, nullptr, nullptr) != 0) return;
    path = name;
    termios state;
    tcgetattr(terminal, &state);
    cfmakeraw(&state);
    tcsetattr(terminal, TCSANOW, &state);
  }
  ~Pty() {
    if (device >= 0) close(device);
    if (terminal >= 0) close(terminal);
  }
};

// Streams the records into the device side until told to stop.
std::thread Writer(int fd, std::atomic<bool>& stop) {
  return std::thread([fd, &stop] {
    std::string block;
    for (int i = 0; i < 256; ++i) block += kRecord;
    while (!stop) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      if (write(fd, block.data(), block.size()) < 0) usleep(100);
    }
  });
}

struct Counter : TYRNPacketListener {
  void ProcessPacket(const DIGPacket& packet) override {
    ++packets;
    digitizer->ProcessPacket(packet);
  }
  TYRNTabletDigitizer* digitizer = nullptr;
  int packets = 0;
};

void BM_TabletPoll(benchmark::State& state) {
  double ours = 0, reference = 0;
  for (auto _ : state) {
    {
      Pty line;
      std::atomic<bool> stop{false};
      std::thread writer = Writer(line.device, stop);
      const auto start = BenchClock::now();
      size_t bytes = 0;
      char buffer[4096];
      while (bytes < kRecords * (sizeof kRecord - 1)) {
        const ssize_t n = read(line.terminal, buffer, sizeof buffer);
        if (n > 0) bytes += static_cast<size_t>(n);
      }
      reference += SecondsSince(start);
      stop = true;
      writer.join();
    }
    Pty line;
    Tablet definition;
    TabInitStructure(&definition);
    definition.name = strdup("Bench Pad");
    definition.baud = 9600;
    definition.parity = 0;
    definition.dataBits = 8;
    definition.stopBits = 1;
    ParseFormatString(&definition, "XXXXX,YYYYY,N");
    auto* device = new DIGGenericTablet(line.path.c_str(), &definition);
    SetTabletDevice(device);
    device->Open();
    Counter counter;
    counter.digitizer = new TYRNTabletDigitizer(nullptr, "TabletDigitizer");
    SetTabletPacketOverride(&counter);
    std::atomic<bool> stop{false};
    std::thread writer = Writer(line.device, stop);
    const auto start = BenchClock::now();
    while (counter.packets < kRecords) PollTablet();
    ours += SecondsSince(start);
    stop = true;
    writer.join();
    SetTabletPacketOverride(nullptr);
    SetTabletDevice(nullptr);
    counter.digitizer->DestroyNow();
    std::free(definition.name);
    std::free(definition.format);
    std::free(definition.record);
  }
  if (reference > 0) state.counters["ratio_to_read"] = ours / reference;
}
BENCHMARK(BM_TabletPoll)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sniffer_bench
