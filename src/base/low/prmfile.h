// The parameter file ("PRM.PRM"): named parameters of tasks, scripts and
// the runtime, kept in 512-byte blocks.
//
// Layout (all integers and reals little-endian, 32 bits): groups of 34
// blocks, group g starting at block 34 * g + 1. A group is a 1,024-byte
// directory (key count, 0, continuation flag, 0, then 126 eight-character
// key names) followed by 126 slots of 128 bytes, one per name position.
//
// A parameter is character (a value of up to 64 characters) or numeric (up
// to 16 floats limited to [minimum, maximum]; the list ends at the first
// value outside the range). Keys are built from the caller's text by
// impkeyc: up to eight characters before a NUL or ";", upper-cased and
// blank-filled ("MONITOR;" is MONITOR and a blank).
//
// The file is opened on demand: readers open it for reading and close it
// again when it was closed before; writers need the file marked open
// (IMPInfo.prmOpen) and open it for reading and writing.
#pragma once

#include "platform/export/zyqapi.h"

// Status codes of the parameter calls (texts through impmsgc).
enum {
  IMP_PRM_MISSING = 1,
  IMP_PRM_NOSUCHPARM = 2,
  IMP_PRM_EXISTS = 3,
  IMP_PRM_TYPE = 4,
  IMP_PRM_BAD = 5,
  IMP_PRM_RANGE = 6,
  IMP_PRM_MINMAX = 7,
  IMP_PRM_TOOLONG = 8,
  IMP_PRM_SYNTAX = 9,
  IMP_PRM_NUMERIC = 10,
  IMP_PRM_VALUEMISSING = 11,
  IMP_PRM_INVALIDKEY = 12,
  IMP_PRM_BADMSG = 13,
  IMP_PRM_REPORT = 14,
  IMP_PRM_IMPROPER = 15
};

// The name in force: the settable name, replaced by the last task
// argument following "-prmprm", both replaced by $ZYQ_PRMPRM. The text is
// valid until the next call.
ZYQ_API const char* IMPGetPRMFilename();
// Sets the name (null: "PRM.PRM").
void IMPSetPRMFilename(const char* name);

// Copies the master file of the group, home or master tree over the target
// (null: "PRM.PRM"): the first existing one when the target is missing,
// every existing one in turn when force is set. 1 when a copy was made.
ZYQ_API int IMPAcquirePRMFile(const char* target, int force);

// 1 opens for reading, -1 for reading and writing, 0 closes. 0 on success
// (or when already in a sufficient mode), 1 when the file is missing or
// cannot be opened, 15 when it is no parameter file.
ZYQ_API int IMPOpen(int mode);

// Reads a character value into buffer (which holds size + 1 characters).
// 0 on success, else 1 (imp_errno 1 when no file is available).
ZYQ_API int IMPGetChar(const char* key, char* buffer, int size);
// Reads up to count (at most 16) numeric values into 4-byte cells: ints
// (truncated) for the types "I", "L", "i", "l", floats otherwise. The
// number read, or -1 with the status code in imp_errno.
ZYQ_API int IMPGetNumeric(const char* key, const char* type, void* values, int count);
// The slot's kind: 'C' character, 'N' numeric, '\0' another kind, '*' when
// the key is invalid or missing or the file cannot be opened. Copies the
// description (32 characters and a terminator), and the default text (12
// characters and a terminator) or the default, minimum and maximum; every
// out-argument may be null.
ZYQ_API char IMPGetDefault(const char* key, char* description, char* defaultText, float* defaultValue, float* minimum,
                           float* maximum);

// Writes a character value (at most 64 characters; an empty text puts the
// default text). An invalid or missing key or a numeric parameter is a
// fatal error (kind 0).
ZYQ_API void IMPPutChar(const char* key, const char* text);
// Writes up to 16 numeric values, clamped to the range (a value equal to
// the default is kept as it is). 0, or 1 after an error it trapped.
ZYQ_API int IMPPutReal(const char* key, const float* values, int count);
// Defines (or redefines in place) a parameter: kind 'N' numeric, any other
// kind character. 1 when defined; 0 when the file is not marked open or an
// error was trapped.
ZYQ_API int IMPDefParm(const char* key, const char* description, int kind, double defaultValue, double minimum,
                       double maximum, const char* defaultText);
// Blanks the key's name; its slot is not reused. 1 when it was found.
ZYQ_API int IMPUndefineParm(const char* key);
// Prints one parameter to standard output for the types "C", "U" (upper
// case), "L" (list of integers and ranges), "I" and others (reals). 0, or
// -1 when values are missing or extra.
ZYQ_API int IMPSeeParm(const char* key, char type, int minimumCount, int maximumCount);
// Writes the value into exactly width characters (no terminator).
ZYQ_API void IMPRealEncode(double value, int width, char* destination);

// Entry points for task programs in other languages.
// Builds the 8-character key (and a terminator) into key; 0, or 12 when
// the key is invalid.
ZYQ_API int impkeyc(const char* text, char* key);
// Finds a built key's slot in the open file: its block and its start in
// 4-byte words within the block. 0, or 2 when the key is missing.
ZYQ_API int impsrhc(const char* key, int* block, int* wordOffset);
// Prints a parameter status; ends the task for positive codes.
ZYQ_API void impmsgc(int code, const char* name, const char* text);
