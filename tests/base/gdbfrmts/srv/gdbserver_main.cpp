// A stand-in data server that the client tests install as "GDBSERVER": it
// listens, writes its rendezvous file, serves one client with a 4 x 2 data
// set of one channel and ends when the client closes it or goes away.
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/low/netlink.h"
#include "base/low/process.h"
#include "base/low/rendezvous.h"
#include "base/low/xdr.h"

namespace {

void Ints(FILE* link, std::initializer_list<int32_t> values) {
  for (int32_t v : values) XDRSend(link, XDR_INT, 1, &v);
}

void Reply(FILE* link) {
  int32_t header[4] = {static_cast<int32_t>(RPC_MAGIC), 0, 0, 0};
  XDRSend(link, XDR_INT, 4, header);
}

}  // namespace

int main() {
  int port = 0, pid = 0;
  FILE* listener = NETAdvertise("GDBSERVER", &port, &pid);
  if (!listener) return 2;
  char path[4096];
  if (!IMPRendezvousPath(("gdb." + std::to_string(pid)).c_str(), path, sizeof path)) return 3;
  FILE* rendezvous = IMPOpenRendezvous(path, 1);
  if (!rendezvous) return 4;
  std::fprintf(rendezvous, "%d 1 ready\n", port);
  std::fclose(rendezvous);

  FILE* client = NETSelect(listener, 20000);
  std::remove(path);
  if (!client) return 5;
  char name[512];
  for (;;) {
    int32_t header[4];
    if (XDRAccept(client, XDR_INT, 4, header) != 4) return 0;
    int32_t request = header[1];
    if (request == 1) {
      XDRAccept(client, XDR_STRING, sizeof name, name);
      XDRAccept(client, XDR_STRING, sizeof name, name);
      Reply(client);
      Ints(client, {1});
      continue;
    }
    int32_t id = 0;
    XDRAccept(client, XDR_INT, 1, &id);
    if (request == 12) {
      Reply(client);
      Ints(client, {4, 2, 1, 0, 1, 0, 1, 4, 0});
      XDRSend(client, XDR_STRING, 0, "local.raw");
      XDRSend(client, XDR_STRING, 0, "served locally");
      XDRSend(client, XDR_STRING, 0, "PIXEL");
      for (double v : {0.0, 1.0, 0.0, 1.0}) XDRSend(client, XDR_DOUBLE, 1, &v);
      Ints(client, {0});
    } else if (request == 2) {
      Reply(client);
      return 0;
    } else {
      return 6;
    }
  }
}
