// Stream-socket links. A link is known by an open-file handle (format 5),
// so the same traces and handle checks serve files and sockets. A listening
// link multiplexes its connections with NETSelect; the other side connects
// with NETOpen. Bytes move unchanged with NETSend and NETAccept.
//
// Every operation except NETInit, NETFlags, NETSetFlags, NETFlush and
// NETHostname runs under its own error trap: an error inside it (such as a
// handle that is no link, error 11) makes it answer 0 or null.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

// Link flags.
enum {
  NET_SWAP = 1,      // the peer's byte order is the reverse of ours
  NET_DEAD = 2,      // a transfer failed: the link carries no more traffic
  NET_LISTENER = 4,  // a listening link, owner of a selection block
  NET_ACCEPTED = 8   // accepted through a listener, sharing its block
};

// A listener serves itself and at most 63 accepted connections; a later
// connection is returned once but never selected.
enum { NET_SELECT_SLOTS = 64 };

ZYQ_API int NETInit();
// Connects to "host port": the host may be double-quoted (blanks inside);
// an empty host is "localhost"; a port text (at most 8 characters)
// replaces `port`. `pid` only appears in the trace.
ZYQ_API FILE* NETOpen(const char* address, int port, int pid);
// Listens on the port of a "PORT=n" name, else on one the system chooses;
// stores the port and this process's id.
ZYQ_API FILE* NETAdvertise(const char* name, int* port, int* pid);
// The same on one local address (a dotted IPv4 address or a host name;
// null or empty: every interface). Null when the address is unknown.
ZYQ_API FILE* NETAdvertiseOn(const char* name, const char* address, int* port, int* pid);
// Bounds the link's transfers from now on: once `timeoutMs` has passed, a
// send or receive still waiting fails and the link is marked dead. 0 or
// less lifts the bound.
ZYQ_API void NETSetDeadline(FILE* link, int timeoutMs);
// A new connection of the listener, else a connection with data waiting;
// null on time-out.
ZYQ_API FILE* NETSelect(FILE* listener, int timeoutMs);
// Input on the listener, or on a connection it accepted, that ends a sleep
// of the thread serving them calls `waker` with `data` (IMPSetInputWaker);
// null stops it. Nothing for a handle that is no listener.
ZYQ_API void NETWakeOnInput(FILE* listener, void (*waker)(void* data), void* data);
ZYQ_API int NETSend(FILE* link, const void* bytes, int count);
ZYQ_API int NETAccept(FILE* link, void* buffer, int count);
ZYQ_API int NETPendingRead(FILE* link, int timeoutMs);
// Up to `count` bytes that have arrived, without waiting: the number read,
// 0 when none are there yet, -1 when the peer has closed or the link
// failed (it is then marked dead).
ZYQ_API int NETReceiveNow(FILE* link, void* buffer, int count);
// While on, NETSend keeps what it is given on the link instead of sending
// it, so that a slow peer holds up nobody; NETSendHeld sends it.
ZYQ_API void NETHoldSends(FILE* link, int on);
// Sends as much of the kept bytes as the link takes without waiting: the
// number still kept, or -1 when the link failed (it is then marked dead).
ZYQ_API int64_t NETSendHeld(FILE* link);
ZYQ_API void NETClose(FILE* link);
// The flag word; 0 for a handle that is no link (nothing is reported).
ZYQ_API int NETFlags(FILE* link);
ZYQ_API void NETSetFlags(FILE* link, int flags);
ZYQ_API void NETFlush(FILE* link);
// This host's name (owned here, valid until exit).
ZYQ_API const char* NETHostname();

// The same listener bound to the loopback interface only, for services
// that only this machine's programs may reach.
FILE* NETAdvertiseLocal(const char* name, int* port, int* pid);
// The dotted IPv4 address the link's socket is bound to, into the buffer;
// 1 done, 0 for a handle that is no link or a failure.
int NETLocalAddress(FILE* link, char* buffer, size_t size);
// The dotted IPv4 address of the link's peer, the same way.
ZYQ_API int NETPeerAddress(FILE* link, char* buffer, size_t size);
