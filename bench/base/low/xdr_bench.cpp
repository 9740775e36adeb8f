// 100 MiB of byte items sent with XDRSend and taken with XDRAccept over a
// loopback link, against a plain send/recv loop over a loopback socket
// pair. The sender runs in a child process, so both ends move at once.
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/low/imperror.h"
#include "base/low/netlink.h"
#include "base/low/xdr.h"
#include "loopbackpair.h"

namespace xdr_bench {

namespace {

const int64_t kTotal = int64_t{100} << 20;

// Each iteration forks a child that sends all the items while the parent receives them. The fork
// and the wait are inside the timed loop for both transports, so they weigh on both alike.
template <class Send, class Receive>
void Transfer(benchmark::State& state, Send send, Receive receive) {
  const int item = static_cast<int>(state.range(0));
  // 4096-byte items make 25,600 and 65,536-byte items 1,600, both without remainder, so the full
  // 100 MiB is moved.
  const int64_t items = kTotal / item;
  std::vector<char> buffer(item, 'x');
  for (auto _ : state) {
    pid_t child = fork();
    if (child == 0) {
      for (int64_t i = 0; i < items; i++) send(buffer.data(), item);
      // Ends the child here, without running the exit handlers and static destructors copied from
      // the parent; without it the child would go on into the benchmark loop itself.
      _exit(0);
    }
    for (int64_t i = 0; i < items; i++) receive(buffer.data(), item);
    int status = 0;
    // Collects the child before the next fork, so two senders never write to the link at once.
    waitpid(child, &status, 0);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * items * item);
}

void XdrByteItems(benchmark::State& state) {
  IMPFatal(0);
  int port = 0, pid = 0;
  // The order matters: advertising fills in the port that NETOpen connects to, and NETSelect then
  // picks up that connection on the listener.
  FILE* listener = NETAdvertise("bench", &port, &pid);
  FILE* client = NETOpen("", port, 0);
  FILE* server = NETSelect(listener, 5000);
  if (!server) std::abort();
  Transfer(
      state, [&](char* p, int n) { XDRSend(client, XDR_BYTE, n, p); },
      [&](char* p, int n) {
        if (XDRAccept(server, XDR_BYTE, n, p) != n) std::abort();
      });
  NETClose(client);
  NETClose(server);
  NETClose(listener);
}

void PlainSendRecv(benchmark::State& state) {
  LoopbackPair pair;
  const int client = pair.client;
  const int server = pair.server;
  Transfer(
      state,
      [&](char* p, int n) {
        // send may accept only part of the data, so the loop goes on from p + done: if 40,000 of
        // 65,536 bytes were taken, 25,536 remain.
        for (int done = 0; done < n;) {
          // MSG_NOSIGNAL turns a broken connection into an error result instead of a SIGPIPE that
          // would kill the child.
          ssize_t k = send(client, p + done, n - done, MSG_NOSIGNAL);
          if (k <= 0) _exit(1);
          done += static_cast<int>(k);
        }
      },
      [&](char* p, int n) {
        for (int done = 0; done < n;) {
          // recv returns 0 once the peer has closed, so the test must include 0 or the loop would
          // never end.
          ssize_t k = recv(server, p + done, n - done, 0);
          if (k <= 0) std::abort();
          done += static_cast<int>(k);
        }
      });
}

}  // namespace

BENCHMARK(XdrByteItems)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainSendRecv)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace xdr_bench
