// The disk file layer: the one place where files are opened, read,
// written, sized, renamed and deleted.
//
// A DK handle is the standard I/O stream of the open file; it is also the
// key of the open-file table. The standard streams are DK handles named
// "<stdin>", "<stdout>" and "<stderr>". Offsets and sizes are 64-bit.
// Block transfers move 512-byte blocks numbered from 1.
//
// Operations that say "answers X after a trapped error" arm an error trap
// of their own: with no outer trap armed an error inside makes them answer
// X; with one armed the error travels on to it.
#pragma once

#include "platform/export/zyqapi.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>

enum { DK_BLOCK_SIZE = 512 };

// Opens a file under a format number with a mode: "r", "w", "a" with "+",
// "b", "t" as for the standard library, "u" for a handle of its own
// (no sharing with other openers of the file), "m" to ask for memory
// mapping. Format 4 opens text files; format 6 (the parameter file)
// answers null quietly when the file cannot be opened. Shared opens of a
// file already open hand out the same handle with its count raised.
// Answers null after a trapped error.
ZYQ_API FILE* DKOpen(const char* name, int format, const char* mode);
// 0; 1 after a trapped error. A shared handle with more than one opener
// only loses one reference.
ZYQ_API int DKClose(FILE* fp);
// The name the handle was opened under (error 12 for an unknown handle).
ZYQ_API const char* DKName(FILE* fp);
// Moves the handle's record to the front; 1 when the handle has one.
int DKPromote(const void* handle);

ZYQ_API int DKIsWritable(const char* name);
// 1 when the name exists and is not a directory.
ZYQ_API int DKCheck(const char* name);
// 1 when the status was read. One trailing separator is ignored.
ZYQ_API int DKStat(const char* name, struct stat* status);

// Block transfers: 0, or 1 after a trapped error. Blocks past the end of
// the file read as zeros.
ZYQ_API int DKGet(FILE* fp, int first, int count, void* buffer);
ZYQ_API int DKPut(FILE* fp, int first, int count, const void* buffer);
// Positioned transfers: bytes moved, 0 after a trapped error. A short read
// at the end of the file is no error.
ZYQ_API int64_t DKRead(FILE* fp, void* buffer, int64_t offset, int64_t count);
ZYQ_API int64_t DKWrite(FILE* fp, const void* buffer, int64_t offset, int64_t count);
// DKWrite that puts even a small write in the file at once, for callers
// that write many small pieces far apart (a window's lines): gathering them
// in the stream would cost a seek and a write for each.
int64_t DKWriteThrough(FILE* fp, const void* buffer, int64_t offset, int64_t count);
// DKWriteThrough for pieces that the caller's next writes are likely to
// continue (a window's lines, where the next window goes on along them):
// the bytes wait with the handle, copied, and go out together with the
// pieces they adjoin, in as few transfers as their offsets allow. They go
// out before any transfer of the file that meets them through any handle
// of this process, before a sync, a truncation, a spaced read or write, a
// view of the file or a change guard's installation, when the handle's
// gather is full, at its close and at exit; a handle with a change guard,
// a mapped handle or a standard stream writes them at once. A full
// gather sends its long runs on the disk layer's helper thread while the
// handle gathers on (it then holds up to twice its limit); a transfer
// that meets them waits for that send. A send that fails raises the
// write's error where the transfer that sent them (or took their send
// back) checks for one, and the close then fails too. Answers as
// DKWriteThrough.
int64_t DKWriteGathered(FILE* fp, const void* buffer, int64_t offset, int64_t count);
// Gathers `ranges` sets of `lines` pieces of `count` bytes each, the k-th
// piece of range i at offsets[i] + k * step, as DKWriteGathered of each
// piece would, without their bytes being copied first: `fill(context,
// rows)` is called once the room is made, with rows[i * lines + k] where
// the bytes of range i's k-th piece go, and must put them all there,
// touching nothing but plain memory and raising nothing. Windows written
// side by side continue the ranges of the windows beside them, and go out
// as the long ranges these make. `samples` > 0 says that each step from
// the line's first sample, `lead` bytes before offsets[i] + k * step, holds
// that many bytes of samples and then padding, no one's data, up to the
// next line: padding that the handle knows to hold untouched zeros (see
// DKZeroFill) may then be written as those zeros once every sample of the
// lines is gathered, so that the lines go out back to back; 0 when the
// bytes between the lines are not known to be padding. 1 when the pieces
// are gathered; 0 when
// they cannot wait with the handle (those that DKWriteGathered writes at
// once, pieces sharing bytes, more than half the gather's limit, lines
// whose steps span more than the limit, or too many sets of lines
// gathered apart), nothing then written and `fill` not called; -1 after a
// trapped error (of an earlier send).
int DKWriteGatheredRows(FILE* fp, int ranges, const int64_t* offsets, int64_t step, int64_t count, int64_t lines,
                        int64_t lead, int64_t samples, void (*fill)(void* context, uint8_t* const* rows),
                        void* context);
// The most a handle gathers: 64 MiB, unless a test sets less (a
// megabyte at least) to fill a gather with a small file; 0 restores it.
void DKUseGatherLimit(int64_t bytes);
// Reads `count` bytes at each of `lines` offsets `step` apart, from
// `offset` on, into `buffer` rows `stride` apart, as DKRead would read
// each range on its own: bytes past the end of the file, and the whole of
// a range whose read ends in a trapped error, read as zeros. For a window's
// lines far apart in the file, whose one read each costs little more than
// the system call: the handle is looked up and trapped once for them all.
// Files of a megabyte or more are read from a read-only view of the whole
// file, made on the first such read and kept until the handle closes,
// unless "ENABLE_MMAP" is "off"; a view that faults (the file was cut
// short by another program) gives way to reading the file. The results
// are the same either way.
void DKReadSpaced(FILE* fp, void* buffer, int64_t stride, int64_t offset, int64_t step, int64_t count, int64_t lines);
// Runs `routine` on the bytes of `ranges` ranges of the file (`lengths[i]`
// bytes from `offsets[i]` on) straight from the view that spaced reads
// use, where the routine finds them at `view + offsets[i]`: for a reader
// that rearranges the bytes as it goes, so that they are not first copied
// out. The routine is run once for each of `parts` parts (its `part` from
// 0 to `parts` - 1; it does that share of the work, which must not touch
// another part's output, and may run on either thread), the parts taken
// in turn by the calling thread and a helper thread kept for the process
// beside it, each taking the next when it ends one; all on the calling
// thread in order when the helper is busy with another caller's part, no
// thread can be had, or the last page of a range is not in memory (parts
// faulting the file in at once defeat the read-ahead). After a fault no
// further part begins. All have ended when this returns.
// Each part runs guarded (see PLTGuardedCall: it must own nothing that
// needs releasing, and it must neither raise an error nor touch anything
// but plain memory) after the handle's unwritten bytes went to the file.
// 1 when every part ran to its end, the position left at the end of the
// last range, as reading the ranges in turn leaves it; 0 when the ranges
// must be read from the file instead: no view (see DKReadSpaced, and a
// standard stream), a range reaching past the end of the file, or a fault
// on the view in any part (the file was cut short by another program),
// after which the view is dropped and the routine's output is partly
// written.
int DKTransformFromView(FILE* fp, const int64_t* offsets, const int64_t* lengths, int ranges,
                        void (*routine)(void* context, const uint8_t* view, int part, int parts), void* context,
                        int parts);
// Whether spaced reads may use views (on unless turned off), so that tests
// can read both ways; and whether the handle has one now.
void DKUseSpacedViews(int on);
// Whether the parts of a transform from the view may run side by side (1,
// the default, as above; 2 even when their pages are not in memory; 0
// never), so that tests can see the calling thread run them all, as it
// does when no thread can be started, and the helper run a part over a
// file cut short.
void DKUseViewThreads(int on);
int DKHasSpacedView(FILE* fp);
// Writes `count` bytes from each of `lines` rows `stride` apart in
// `buffer` to offsets `step` apart from `offset` on, leaving the file as
// DKWriteThrough of each range would. Ranges close together past the end
// of the file go out in a few large transfers, the bytes between them
// written as zeros (as they read); a change guard is told of those bytes
// too. With `padding` set the caller says that the bytes between ranges
// are the file's padding, no one's data: where the handle knows them to
// be zeros left by DKZeroFill and untouched since, they are written as
// such inside the file too (the guard is then told of the ranges alone).
// 0, or 1 after a trapped error.
int DKWriteSpaced(FILE* fp, const void* buffer, int64_t stride, int64_t offset, int64_t step, int64_t count,
                  int64_t lines, int padding = 0);
// DKWriteSpaced of rows back to back in two steps, so that the bytes can
// go out on another thread: DKPrepareRows does on the calling thread all
// that DKWriteSpaced of `lines` ranges of `count` bytes back to back from
// `offset` does before the bytes go out, in the same order (the handle's
// unwritten bytes flushed, the change guard told of each transfer, the
// handle's length, known zeros and position kept; 0, or 1 after a trapped
// error); DKSendBytes then writes them to the descriptor that
// DKSendingDescriptor gives (-1 when the handle does not write straight to
// one: a standard stream, a mapped file) with plain system calls that raise
// nothing, so that it may run on any thread: 0, or the system's error
// number (-1 when a write took nothing and set none). DKWriteFailed raises
// on the calling thread the error that DKWriteSpaced raises for that
// number (0, or 1 after a trapped error).
int DKSendingDescriptor(FILE* fp);
int DKPrepareRows(FILE* fp, int64_t offset, int64_t count, int64_t lines);
int DKSendBytes(int fd, const void* buffer, int64_t offset, int64_t count);
int DKWriteFailed(FILE* fp, int error);

// What a handle knows of its file's untouched zeros: the bytes from
// `from` up to `to` read as zeros and no handle of this process wrote
// them since DKZeroFill reserved them; `from` is -1 when nothing is known.
// A handle forgets when it or another handle of the file writes there,
// when the file is truncated, and when its length is not what the handle
// left it (another program changed it). The rest is identity, so that the
// knowledge can pass to a new handle of the same file.
struct DKZeros {
  int64_t from = -1;
  int64_t to = 0;
  int64_t length = 0;
  dev_t dev = 0;
  ino_t ino = 0;
  timespec changed{};
  timespec modified{};
};
// After flushing the handle.
DKZeros DKKnownZeros(FILE* fp);
// Hands what another handle knew to this one, when the file is the same
// one and its length and times have not changed since.
void DKAssumeZeros(FILE* fp, const DKZeros& zeros);

// Makes `count` bytes from `offset` on read as zeros: bytes below the end
// of the file are written, bytes past it are reserved on the disk in one
// step where the file system allows it (so that a full disk fails here and
// not at a later write) and written as zeros where it does not. 0, or 1
// after a trapped error.
int DKZeroFill(FILE* fp, int64_t offset, int64_t count);

// Transfers at the handle's own position, which every transfer leaves at
// the end of the range it asked for. DKFRead answers items read (bytes
// when the item size is 0 or less), DKFWrite the item count.
ZYQ_API int64_t DKFRead(void* buffer, int64_t size, int64_t count, FILE* fp);
ZYQ_API int64_t DKFWrite(const void* buffer, int64_t size, int64_t count, FILE* fp);
// Origin 0 from the start, 1 from the position, 2 from the end of the
// data (the offset is added). Answers 0.
ZYQ_API int DKFSeek(FILE* fp, int64_t offset, int origin);
ZYQ_API int64_t DKFTell(FILE* fp);
// Positions the stream itself: origin 2 counts the offset back from the
// end. 0, or -1 on failure or for another origin.
ZYQ_API int DKFSeek64(FILE* fp, int64_t offset, int origin);

// Told before bytes of an open file change: [offset, offset + count) is
// about to be overwritten or, with a count of -1, everything from offset
// on is about to be cut. An error it raises stops the change, which then
// fails as a failed write does.
typedef void (*DKChangeGuard)(FILE* fp, int64_t offset, int64_t count, void* data);
// Installs the guard of an open handle (null removes it).
void DKSetChangeGuard(FILE* fp, DKChangeGuard guard, void* data);

// Size on disk, raised to what open handles have written but not yet
// flushed; -1 after a trapped error.
ZYQ_API int64_t DKSize(const char* name);
ZYQ_API int DKSync(FILE* fp);
// DKSync, then the file's data on the disk itself, for a save that must
// outlive the program however it ends and the machine's next failure: 0;
// 1 after a trapped error.
ZYQ_API int DKSyncToDisk(FILE* fp);
// 0 when the file now has the length, -1 otherwise.
ZYQ_API int DKTruncate(const char* name, int64_t length);
ZYQ_API void DKRename(const char* oldName, const char* newName);
// An anonymous temporary file open for reading and writing, made under a
// name that no other process can take and gone from the folder at once, so
// that nothing is left when it is closed (DKClose): the handle, or null
// after a trapped error.
ZYQ_API FILE* DKTmpfile();
// Puts a finished file in the place of another in one step, its data
// flushed to the disk first: the target's readers see the old file or the
// new one, never neither. 1 done; 0 after a trapped error (both files are
// then as they were).
ZYQ_API int DKReplace(const char* from, const char* to);
// 1 deleted; 0 after a trapped error.
ZYQ_API int DKDelete(const char* name);
// Nonzero on success; an existing target is replaced.
ZYQ_API int DKCopy(const char* from, const char* to);
// Codes 1001 read-only, 1002 owner read-write and others read, 1003 owner
// all and others read and execute, 1004 read-write for all. 1 on success
// or for an unknown code, 0 on failure.
ZYQ_API int DKChmod(const char* name, int code);

// The mapped view of a handle (and its length), null when not mapped.
ZYQ_API void* DKMMapInfo(FILE* fp, int64_t* mappedLength);
// Reports an I/O error on the handle; does not return.
[[noreturn]] ZYQ_API void DKError(FILE* fp);

// The next line without its line end (CR, LF, CR LF or LF CR), in a
// buffer shared by all callers; null at the end of the file.
ZYQ_API char* DKReadLine(FILE* fp);

typedef void (*DKPrintfHandler)(const char* text);
ZYQ_API int DKPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
ZYQ_API int DKFPrintf(FILE* fp, const char* format, ...) __attribute__((format(printf, 2, 3)));
ZYQ_API DKPrintfHandler InstallPrintfHandler(DKPrintfHandler handler);

// Closes a DK handle on every way out, an error unwinding included. The
// close then runs under a trap of its own, so it never raises from here.
struct ZYQ_API DKCloser {
  FILE* fp = nullptr;
  DKCloser() = default;
  explicit DKCloser(FILE* f) : fp(f) {}
  DKCloser(const DKCloser&) = delete;
  DKCloser& operator=(const DKCloser&) = delete;
  ~DKCloser();
  // Closes now, an error reaching the caller's trap; 0 done, 1 failed.
  int Close();
};

// A temporary file that is deleted on every way out unless the caller
// marks it kept (after putting it in place with DKReplace).
struct ZYQ_API DKTempFile {
  std::string name;
  bool kept = false;
  explicit DKTempFile(const char* n) : name(n ? n : "") {}
  DKTempFile(const DKTempFile&) = delete;
  DKTempFile& operator=(const DKTempFile&) = delete;
  ~DKTempFile();
};

// ---- numbered units of the callable entry points ----

// Binds a handle to a unit (-1 picks the highest free unit from 63 down
// to 1); answers the unit, -1 when none is free or the unit is invalid.
ZYQ_API int AssignFHandleForfp(FILE* fp, int unit);
ZYQ_API FILE* FHandle2fp(int unit);
ZYQ_API void RemoveFHandle(int unit);
ZYQ_API int fp2FHandle(FILE* fp);

// Fixed-length blank-padded texts of other languages as new heap texts
// (freed with free()). Form 1 stops at a zero byte or a character of the
// set; form 0 turns characters of the set into blanks and trims the end.
ZYQ_API char* GetFORTRANStringEx(const char* text, int length, const char* set, int form);
ZYQ_API char* GetFORTRANString(const char* text, int length, const char* set);
ZYQ_API char* GetFORTRANPathString(const char* text, int length, const char* set);

// Entry points for task programs in other languages: every argument by
// address, names 64 and access modes 2 blank-padded characters.
extern "C" {
ZYQ_API void dkopen_(int* unit, const char* name, const char* access, int* blocks);
ZYQ_API void dkclos_(int* unit);
ZYQ_API void dkget_(int* unit, int* first, int* count, void* buffer);
ZYQ_API void dkgetw_(int* unit, int* first, int* count, void* buffer);
ZYQ_API void dkgetwp_(int* unit, int* first, int* count, void* buffer);
ZYQ_API void dkput_(int* unit, int* first, int* count, const void* buffer);
ZYQ_API void dkputw_(int* unit, int* first, int* count, const void* buffer);
ZYQ_API void dkname_(int* unit, char* name);
ZYQ_API int dktrun_(int* unit, int* blocks);
ZYQ_API void dksize_(const char* name, int* size);
ZYQ_API void dkchek_(int* unused, const char* name, int* flag);
ZYQ_API void dkdlte_(int* unused, const char* name);
ZYQ_API void dkwait_();
}
