// Stream sockets over IPv4: the few calls the runtime's links make, so that
// nothing else in the system talks to the socket interface directly.
//
// Every socket here blocks, except for the calls that say otherwise. Sends never raise SIGPIPE: a peer that went
// away shows as a failed send. Errors are the system's error numbers,
// kept per thread and read with PLTSocketLastError.
#pragma once

#include <cstddef>
#include <cstdint>

// A new stream socket, or -1.
int PLTSocketStream();
// Connects to the host (a name or a dotted address) on the port. 1 done;
// 0 when the host is unknown; -1 when the connection failed.
int PLTSocketConnect(int socket, const char* host, int port);
// Binds to the port (0: one the system chooses), on every interface or on
// the loopback interface only, and listens with the backlog; the bound
// port is stored through `boundPort`. 1 done; 0 bind failed; -1 reading
// the address back failed; -2 listen failed.
int PLTSocketListen(int socket, int port, int loopbackOnly, int backlog, int* boundPort);
// The same on one local address, a dotted IPv4 address or a host name
// (null or empty: every interface); -3 when the address is unknown.
int PLTSocketListenOn(int socket, const char* address, int port, int backlog, int* boundPort);
// The dotted IPv4 address a socket is bound to, into the buffer; 1 done.
int PLTSocketLocalAddress(int socket, char* buffer, size_t size);
// The dotted IPv4 address of the connected peer, into the buffer; 1 done.
int PLTSocketPeerAddress(int socket, char* buffer, size_t size);
// Bounds every later send and receive on the socket to `timeoutMs`
// (0 or less: no bound); a call that runs out fails as retryable.
int PLTSocketSetTimeout(int socket, int timeoutMs);
// The next waiting connection, or -1.
int PLTSocketAccept(int socket);
// One send or receive of at most `count` bytes: the bytes moved, 0 when
// the peer closed (receive), -1 on error.
int64_t PLTSocketSend(int socket, const void* bytes, size_t count);
int64_t PLTSocketRecv(int socket, void* bytes, size_t count);
// The same without waiting: a call that would have to wait fails as
// retryable.
int64_t PLTSocketSendNow(int socket, const void* bytes, size_t count);
int64_t PLTSocketRecvNow(int socket, void* bytes, size_t count);
// 1 when the error only asks to try the same call again.
int PLTSocketRetryable(int error);
int PLTSocketClose(int socket);
// Waits up to `timeoutMs` (negative: without limit) until one of the
// sockets has data or a pending connection; readable[i] is set to 1 or 0
// for each. The number that are readable, 0 on time-out, -1 on error.
int PLTSocketPoll(const int* sockets, int count, int timeoutMs, unsigned char* readable);
// The host's name into the buffer; 1 done, 0 failed.
int PLTHostName(char* buffer, size_t size);
// The system error of the last failed call of this layer on this thread.
int PLTSocketLastError();
