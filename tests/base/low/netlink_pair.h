// A connected pair of NET links over loopback for the socket tests: a
// listener, the client end made by NETOpen and the server end that the
// listener accepted.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/low/netlink.h"
#include "base/low/xdr.h"

struct NetPair {
  NetPair() {
    listener = NETAdvertise("pair", &port, &pid);
    if (!listener) return;
    client = NETOpen("", port, 0);
    if (client) server = NETSelect(listener, 2000);
  }
  ~NetPair() {
    if (client) NETClose(client);
    if (server) NETClose(server);
    if (listener) NETClose(listener);
  }
  NetPair(const NetPair&) = delete;
  NetPair& operator=(const NetPair&) = delete;
  bool ok() const { return listener && client && server; }

  FILE* listener = nullptr;
  FILE* client = nullptr;
  FILE* server = nullptr;
  int port = 0;
  int pid = 0;
};

// One report of a task to its progress monitor: the fraction and the text.
struct Message {
  double fraction;
  std::string text;
};

inline Message ReceiveReport(FILE* link) {
  Message m{-1, ""};
  char text[256] = "";
  XDRAccept(link, XDR_DOUBLE, 1, &m.fraction);
  XDRAccept(link, XDR_STRING, sizeof text, text);
  m.text = text;
  return m;
}
