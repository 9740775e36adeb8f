// Small utilities: tokenizers, fixed-field number scanning and printing,
// the rotating name formatter, case conversion, sleeping, an LU
// factorisation, a temporary record file and a minimal test log.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>
#include <memory>

typedef char** StringList;

// --- splitting text (new lists owned by the caller; null text: empty list) --

// Splits at white space; a double quote starts a run, up to the next double
// quote, in which white space is kept (the quotes are dropped).
ZYQ_API StringList Tokenize(const char* text);
// Splits at any delimiter; runs of delimiters count as one.
ZYQ_API StringList TokenizeDelim(const char* text, const char* delimiters);
// Splits at every delimiter, keeping empty parts; a final delimiter adds
// no empty part.
ZYQ_API StringList TokenizeDelim2(const char* text, const char* delimiters);
// Splits at any delimiter; a double-quoted token is taken whole without its
// quotes. An empty field is given as a one-tab text "\t" when dropEmpty is
// 0 and left out otherwise; a text ending with a delimiter ends with a "\t"
// token. Null (and a trace) for an unmatched double quote.
ZYQ_API StringList TokenizeDelim3(const char* text, const char* delimiters, int dropEmpty);
// A heap copy of the last TokenizeDelim part (of the text itself when there
// is none); null for a null text.
ZYQ_API char* GetLastToken(const char* text, const char* delimiters);

// --- numbers from fixed fields ---------------------------------------------

// Reads at most length characters (0 or less: 40; at most 63); "d" and "D"
// are exponent letters.
ZYQ_API double ScanDouble(const char* text, int length);
// Skips blanks and tabs, then reads the integer at the start of the run of
// digits, signs and points (at most length characters; 0 or less: 40).
ZYQ_API int ScanInt(const char* text, int length);
ZYQ_API int64_t ScanInt64(const char* text, int length);

// --- numbers into fixed fields ---------------------------------------------

// Format into a 64-byte field and copy it without a terminator.
ZYQ_API void PrintInt(char* destination, const char* format, int value);
ZYQ_API void PrintFloat(char* destination, const char* format, double value);
// As PrintFloat with every "E"/"e" written as "D".
ZYQ_API void PrintDouble(char* destination, const char* format, double value);
// Decimal text in a static buffer, valid until the next call.
ZYQ_API const char* PrintInt64(int64_t value);
// Writes the shortest of the fixed forms into the buffer (at least 32
// bytes), or into a static buffer for null, and returns it.
ZYQ_API char* FormatDouble(double value, char* buffer);
// Copies at most width characters and fills the field with blanks; no
// terminator.
ZYQ_API void TextFieldFill(char* destination, const char* text, int width);
// A text longer than width (above 2) becomes ".." and its last width - 2
// characters, in place.
ZYQ_API char* CutString(char* text, int width);

// Formats into the next of 32 rotating 1,024-byte buffers (longer results
// are cut); the text stays valid for 31 further calls.
ZYQ_API char* MkName(const char* format, ...) __attribute__((format(printf, 1, 2)));

// a-z to A-Z (or back) in place; other bytes untouched.
ZYQ_API char* UCaseString(char* text);
ZYQ_API char* LCaseString(char* text);

// The smallest multiple of b not below a (b > 0).
ZYQ_API int NextMult(int a, int b);
// x multiplied n times; 1 for n of 0 or less.
ZYQ_API double PowInt(double x, int n);
// The fractional part; the whole part (toward zero) goes to *whole.
ZYQ_API double ZYQ_modf(double x, double* whole);

// Callable path expansion: expands the blank-padded text of the given
// length in place (environment references and home trees), blank-padding
// the result to the same length.
ZYQ_API void impexp_(char* buffer, int* length);

// Nothing to find here: answers 1.
ZYQ_API int GDBInviewFindVisibleAreas(void* parameters, void* layers);

typedef void (*USleepHook)(int microseconds);
// Sleeps through the installed hook; nothing for 0 or less.
ZYQ_API void USleep(int microseconds);
// Replaces the hook (null restores the default) and returns the previous.
ZYQ_API USleepHook InstallUSleepHook(USleepHook hook);
// Without descriptors watched by the calling thread, sleeps in steps of
// n/1000 milliseconds until n/10000 milliseconds (at least one) have
// passed; with some, waits on them instead and ends as soon as one has
// input.
ZYQ_API void DefaultUSleepHook(int microseconds);

// Descriptors whose input ends the sleeps of the thread that watches them
// at once (listening and accepted sockets of the links the main loop
// serves), so that a request does not wait out the loop's idle back-off.
// Watching a descriptor twice watches it once.
ZYQ_API void IMPWatchDescriptor(int fd);
ZYQ_API void IMPUnwatchDescriptor(int fd);
// Called on the sleeping thread, after the wait and outside every lock,
// when new input on the watched descriptor ended it (once per arrival, not
// again while it lies unread): whoever takes that input on a timer of the
// loop can take it now instead of when the timer is due. Null removes it;
// unwatching the descriptor removes it too.
typedef void (*IMPInputWaker)(void* data);
ZYQ_API void IMPSetInputWaker(int fd, IMPInputWaker waker, void* data);
// The input that ended a wait has been taken (a connection accepted, bytes
// read): what arrives on the descriptor after this is new, and ends the
// next wait and wakes its waker even when it comes before that wait.
ZYQ_API void IMPInputTaken(int fd);
// Waits up to the given microseconds for input on the calling thread's
// watched descriptors and on `extra` (-1: none): 1 when input ended the
// wait, 0 at the time-out, -1 at once when there is nothing to wait on.
// Input that ended an earlier wait and is still unread ends no further
// wait before the time-out: the loop may take it only in a later round,
// and meanwhile it sleeps in short steps rather than not at all.
ZYQ_API int IMPSleepUntilInput(int microseconds, int extra);

// LU factorisation with partial pivoting, in place, of the n x n matrix a
// (row by row). ipvt[k] gets the 1-based pivot row of column k, ipvt[n-1]
// the sign of the permutation; *status is -1 for a singular matrix, else 0.
ZYQ_API void ddcompc(int* n, double* a, int* ipvt, int* status);

// A temporary file of fixed-length records, deleted when closed. Copies
// refer to the same file; it is closed when the last of them lets go.
class ZYQ_API CTempFile {
 public:
  CTempFile();
  CTempFile(const CTempFile& other);
  CTempFile& operator=(const CTempFile& other);
  virtual ~CTempFile();

  // Opens a new temporary file for records of recordWords 4-byte words.
  bool Create(long recordWords, long second, int flag);
  // Records are numbered from 1. False only when no file is open.
  bool WriteLine(long record, const void* data);
  bool ReadLine(long record, void* buffer);
  void Close();

  const char* FileName() const;

 private:
  struct File;
  std::shared_ptr<File> file_;
  long recordWords_ = 0;
  long second_ = 0;
};

// --- test log --------------------------------------------------------------

// "<stderr>", "<stdout>", a file name (appended to) or null (no log).
ZYQ_API int CCLStartTest(const char* target);
ZYQ_API void CCLLogError(const char* testName, const char* format, ...) __attribute__((format(printf, 2, 3)));
ZYQ_API void CCLLogSuccess(const char* testName);
// Closes a log file and returns 1 when no error was logged, else 0.
ZYQ_API int CCLEndTest();
