// The automation server: 10^4 GetChildCount calls of one sd-bus client on
// a private bus, against 10^4 GetId calls of the same client to the bus
// daemon itself, which costs the same two trips through the daemon
// without the server's work.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "base/render/objects/tyrnobject.h"
#include "benchdir.h"
#include "cv/cvcom/comserver.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/tyrnaction.h"

namespace comserver_bench {

namespace {

// Calls per iteration. An iteration of 500 ms therefore means 50 microseconds a call.
constexpr int kCalls = 10000;

// A private session bus (the daemon is ended at exit) and the server on a
// thread of its own that pumps it, as the main loop does.
struct Served {
  std::string address;
  std::atomic<bool> stop{false};
  std::thread pump;
  // Process id of the forked daemon. It stays 0 if none was read, and the destructor then sends no
  // signal, since kill with 0 would reach the whole process group.
  int daemon = 0;
  Served() {
    const std::string config = BenchDir() + "/bus.conf";
    if (FILE* f = std::fopen(config.c_str(), "w")) {
      // With unix:dir the daemon picks the socket's name inside the bench directory itself, so the
      // address has to be read back from its output.
      std::fprintf(f,
                   "<busconfig><type>session</type><listen>unix:dir=%s</listen><auth>EXTERNAL</auth>"
                   "<policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                   "<allow own=\"*\"/></policy>"
                   "</busconfig>\n",
                   BenchDir().c_str());
      std::fclose(f);
    }
    // With --fork the started command returns while the daemon lives on, so pclose does not wait
    // for the daemon's end. The address is printed first and the pid second, the order in which
    // the two reads below take them.
    const std::string command = "dbus-daemon --config-file=" + config + " --fork --print-address=1 --print-pid=1";
    if (FILE* p = popen(command.c_str(), "r")) {
      char line[1024] = {};
      if (std::fgets(line, sizeof line, p)) address = std::string(line, std::strlen(line) - 1);
      if (std::fgets(line, sizeof line, p)) daemon = std::atoi(line);
      pclose(p);
    }
    // Set before the pump thread starts, so StartComServer finds the private bus in the
    // environment and the variable is not changed while that thread runs.
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    // The action that BM_GetChildCount later asks for by name through GetAction.
    new TYRNAction(GetActionRegistry(), "BenchAction", nullptr);
    std::atomic<bool> up{false};
    // The lambda holds a reference to up, a local of this constructor. That works because the
    // constructor waits below until up is set, and the thread does not touch it afterwards.
    pump = std::thread([this, &up] {
      static char word[] = "brisel";
      static char* argv[] = {word, nullptr};
      StartComServer(1, argv);
      up = true;
      while (!stop) {
        // Yields instead of sleeping, so no sleep interval is added to the time of a call that
        // arrives in between.
        if (!ComServerPump()) std::this_thread::yield();
      }
    });
    while (!up) std::this_thread::yield();
  }
  ~Served() {
    // The pump is stopped and joined before the daemon is signalled, so the server is not still
    // pumping when its bus goes away.
    stop = true;
    pump.join();
    if (daemon > 0) kill(daemon, SIGTERM);
  }
};

// Ended at exit: the pump stops and the daemon goes.
Served& Server() {
  static Served served;
  return served;
}

// Opens a connection of its own to the given address. The settings must precede sd_bus_start, and
// being marked as a bus client makes sd-bus send the Hello call that a message bus requires first.
// The caller releases the connection.
sd_bus* Connect(const std::string& address) {
  sd_bus* bus = nullptr;
  sd_bus_new(&bus);
  sd_bus_set_address(bus, address.c_str());
  sd_bus_set_bus_client(bus, 1);
  sd_bus_start(bus);
  return bus;
}

void BM_GetChildCount(benchmark::State& state) {
  sd_bus* bus = Connect(Server().address);
  sd_bus_message* reply = nullptr;
  const char* path = nullptr;
  // Untimed preparation: the factory creates a wrapper object and answers with its path, then
  // GetAction on that path ties it to BenchAction.
  sd_bus_call_method(bus, ZYQ_AUTOMATION_BUS_NAME, "/org/zyqgroup/ZYQCentrix", "org.zyqgroup.ZYQCentrix.ClassFactory",
                     "CreateInstance", nullptr, &reply, "s", "ZYQCentrix.TYRNAction");
  sd_bus_message_read(reply, "o", &path);
  // The path read from the reply points into the message, so it is copied before the message is
  // released.
  const std::string wrapper = path ? path : "";
  sd_bus_message_unref(reply);
  sd_bus_call_method(bus, ZYQ_AUTOMATION_BUS_NAME, wrapper.c_str(), "org.zyqgroup.ZYQCentrix.ITYRNAction", "GetAction",
                     nullptr, nullptr, "s", "BenchAction");
  for (auto _ : state) {
    for (int i = 0; i < kCalls; i++) {
      sd_bus_message* r = nullptr;
      // Each call waits for its reply before the next is sent, so the result is round-trip time
      // and not the throughput of overlapping calls.
      if (sd_bus_call_method(bus, ZYQ_AUTOMATION_BUS_NAME, wrapper.c_str(), "org.zyqgroup.ZYQCentrix.ITYRNAction",
                             "GetChildCount", nullptr, &r, "") < 0)
        state.SkipWithError("a call failed");
      sd_bus_message_unref(r);
    }
  }
  sd_bus_flush_close_unref(bus);
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_GetChildCount)->Unit(benchmark::kMillisecond);

// Runs on the same private bus with the same kind of connection, but the daemon answers by itself.
// Server() is called here too, so the pump thread is running during both cases.
void BM_BaselineDaemonGetId(benchmark::State& state) {
  sd_bus* bus = Connect(Server().address);
  for (auto _ : state) {
    for (int i = 0; i < kCalls; i++) {
      sd_bus_message* r = nullptr;
      const int failed = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus", "GetId", nullptr, &r, "");
      if (failed < 0) {
        // sd-bus reports failure as a negative errno value, hence the changed sign for strerror.
        std::fprintf(stderr, "GetId: %s on %s\n", std::strerror(-failed), Server().address.c_str());
        state.SkipWithError("a call failed");
        break;
      }
      sd_bus_message_unref(r);
    }
  }
  sd_bus_flush_close_unref(bus);
  // Counts single calls, so both cases report calls per second and can be compared directly.
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_BaselineDaemonGetId)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace comserver_bench
