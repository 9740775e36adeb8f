// A small table of two serial ports for outside task programs that drive
// a digitizing tablet by number: open a port with given settings, write
// command bytes, read raw bytes or one line record, discard input, close.
// It keeps to itself: no tablet definitions, no open-file table entries.
#pragma once

#include "platform/export/zyqapi.h"

// The id (1 or 2) of the opened port, or -1. Baud 0 keeps the line's rate;
// parity 1 odd, 2 even, 3 none; data bits 7 or 8 and stop bits 1 or 2; other
// parity, data or stop values keep the line's. The time-out bounds writes
// and reads: 0 none, negative without limit, else whole units of 10 ms.
ZYQ_API int PCTabletOpen(const char* device, int baud, int parity, int dataBits, int stopBits, double timeout);
ZYQ_API int PCTabletClose(int id);
// The number of bytes written.
ZYQ_API int PCTabletWrite(int id, int count, const char* bytes);
// Discards waiting input and output; nonzero when done.
ZYQ_API int PCTabletFlush(int id);
// What waits, at most `count` bytes; the number read.
ZYQ_API int PCTabletReadRaw(int id, int count, char* buffer);
// Discards what waits, then reads one record of exactly `length`
// characters between line ends: the length, or 0 (the buffer cleared to
// zero bytes) when no complete record came before the line went silent.
ZYQ_API int PCTabletRead(int id, int length, char* buffer);

// The wait a port's time-out gave, in milliseconds (-1 without limit); 0
// for an id not in use.
int PCTabletWaitMs(int id);

// For programs in other languages; every argument by address. The device
// text is blank-padded; only "COM1" to "COM4" are opened (1, the id stored,
// -1 when the open failed); any other name stores -1 and gives 0.
ZYQ_API int tblope_(int* id, const char* device, int* baud, int* parity, int* dataBits, int* stopBits, double* timeout);
ZYQ_API int tblclo_(int* id);
ZYQ_API int tblwri_(int* id, int* count, const char* bytes);
ZYQ_API int tblrea_(int* id, int* length, char* buffer);
