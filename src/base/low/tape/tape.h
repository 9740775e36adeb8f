// Tapes: one interface over a SCSI tape drive and a tape kept in a disk
// file ("ZYQ-TAPE": the 8-byte header, then records of a 4-byte
// little-endian length and that many bytes, a length of 0 being a
// filemark). Remote tapes are not supported and fail to open. Numbered
// tape units serve task programs in other languages.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

struct TapeEntry;

// Operations of TapeControl.
enum {
  TAPE_FSF = 0,  // forward over filemarks
  TAPE_BSF = 1,  // back over filemarks
  TAPE_FSR = 2,  // forward over records
  TAPE_BSR = 3,  // back over records
  TAPE_REW = 4,
  TAPE_OP5 = 5,  // not supported
  TAPE_EOF = 6,  // write filemarks
  TAPE_NOP = 7,  // report only
  TAPE_PACK = 8  // not supported
};

// Kinds of tape.
enum { TAPE_DRIVE = 0, TAPE_FILE = 1, TAPE_RAW = 2, TAPE_REMOTE_ZYQ = 3, TAPE_REMOTE = 4 };

// Position states.
enum { TAPE_AT_FILEMARK = 0, TAPE_AT_EOT = 1, TAPE_AT_BOT = 2, TAPE_ELSEWHERE = 3 };

// The status of a tape.
struct TapeStatusBlock {
  int32_t position;     // TAPE_AT_...
  int32_t state;        // 3 from opening on
  int32_t online;       // 0 online
  int32_t error;        // 0 none, 1 error, other values an unclassified error
  int32_t bufferOk;     // 0 when the last record read did not fit the buffer
  int32_t systemError;  // the last result code of the device
  int32_t reserved;
  int32_t lastCount;  // bytes moved or operations done; -1 on failure
};

// Opens a drive ("SCSI" and a target id), a tape file or, through the
// parameters "MT00" and "MTn:", what they name, with the mode "r", "w" or
// "r+": the tape handle, or null after a trapped error (4 "Device" or
// "Filename", 19 a file without the header, 177 a bad mode, 999 remote).
ZYQ_API void* TapeOpen(const char* name, const char* mode);
ZYQ_API void TapeClose(void* handle);
// One record into the buffer (at most 65536 bytes of it): the bytes read,
// 0 at a filemark, -1 on error. The status goes to `status` when given.
ZYQ_API int TapeRead(void* handle, void* buffer, int size, TapeStatusBlock* status);
// One record: the bytes written, -1 on error.
ZYQ_API int TapeWrite(void* handle, const void* bytes, int count);
// Runs a TAPE_... operation `count` times and fills `status`.
ZYQ_API TapeStatusBlock* TapeControl(TapeStatusBlock* status, void* handle, int operation, int count);
ZYQ_API TapeStatusBlock* TapeStatus(TapeStatusBlock* status, TapeEntry* entry);
// Prints a report when the tape's error word is set, then raises error 216.
ZYQ_API void TapeReport(void* handle);
// The entry of a tape handle; null when the handle is not an open tape.
TapeEntry* TapeFind(void* handle);
// The kind of an open tape (TAPE_...), -1 for another handle.
int TapeKind(void* handle);

// Remote tapes are not supported.
ZYQ_API void* RemoteTapeOpen(const char* name, const char* mode);
ZYQ_API int RemoteTapeRead(void* handle, void* buffer, int size);
ZYQ_API int RemoteTapeWrite(void* handle, const void* bytes, int count);
ZYQ_API TapeStatusBlock* RemoteTapeControl(TapeStatusBlock* status, void* handle, int operation, int count);
ZYQ_API void RemoteTapeClose(void* handle);

// Entry points for task programs in other languages: every argument by
// address, names 64 blank-padded characters.
extern "C" {
ZYQ_API void mtopen_(int* unit, const char* name);
ZYQ_API void mtclos_(int* unit);
ZYQ_API int mtread_(int* unit, void* buffer, int* size);
ZYQ_API int mtwrit_(int* unit, const void* buffer, int* count);
ZYQ_API void mtspf_(int* unit, int* n);
ZYQ_API void mtskip_(int* unit, int* n);
ZYQ_API void mteof_(int* unit);
ZYQ_API void mtrwd_(int* unit);
ZYQ_API void mttype_(int* unit, int* type);
ZYQ_API void mtstat_(int* unit, int* status, int* count);
}
