// The data server's side of the conversation with the "GDB Server" client
// driver: one call serves one request read from a connection, performs it
// with the ordinary operations of this layer and sends the answer.
//
// Requests name their data sets by the ids the server handed out on open;
// an id is good only on the connection that opened it. Every size and
// count a request carries is checked before anything is allocated.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

// The message layer the server talks through: request and reply headers
// (code and kind: 1 request, 2 reply, 3 error reply) and typed items
// (1 32-bit integers, 2 floats, 3 doubles, 4 a text of at most `count` - 1
// characters, 5 bytes), as the runtime's socket links carry them.
struct GDBServerLink {
  // The header's kind, its code through *code; 3 when no header arrived.
  int (*Accept)(FILE* connection, int* code);
  void (*Reply)(FILE* connection, int code, int kind);
  // Items received (for a text: its length, or the capacity when it did
  // not fit).
  int (*Receive)(FILE* connection, int type, int count, void* buffer);
  void (*Send)(FILE* connection, int type, int count, const void* data);
  void (*Flush)(FILE* connection);
  void (*Close)(FILE* connection);
};
// Installs (a copy of) the message layer; null puts back the runtime's
// socket links (RPCAccept, RPCSend, XDRAccept, XDRSend, NETFlush, NETClose).
void GDBServerSetLink(const GDBServerLink* link);

// Serves one request. A connection that brings no request is closed (with
// the data sets it opened) and the stop flag is raised; a request that
// fails is answered with an error reply and the next one is served.
// Answers 1.
ZYQ_API int GDBServerRequest(FILE* connection);
// Nonzero once the server's loop should end (code 500 or a closed
// connection); the argument 0 or 1 sets it, -1 only reads it.
ZYQ_API int GDBServerStop(int stop);
