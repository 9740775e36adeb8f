// The runtime's own allocator. Freed blocks are kept in power-of-two size
// classes (16 bytes to 128 KB) for reuse; larger blocks come from and go
// back to the system heap. While the level is above 0 every block is
// tracked with the caller's file and line, a serial number and a guard
// zone after the data, so that leaks, overruns and bad frees are traced.
// Once the level is set to 0 tracking is off for good. Traces and reports
// go through Debug.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

ZYQ_API void* _HMalloc(int64_t size, const char* file, int line);
ZYQ_API void* _HCalloc(int64_t count, int64_t size, const char* file, int line);
ZYQ_API void* _HRealloc(void* block, int64_t size, const char* file, int line);
ZYQ_API void _HFree(void* block, const char* file, int line);

#define HMalloc(size) _HMalloc((size), __FILE__, __LINE__)
#define HCalloc(count, size) _HCalloc((count), (size), __FILE__, __LINE__)
#define HRealloc(block, size) _HRealloc((block), (size), __FILE__, __LINE__)
#define HFree(block) _HFree((block), __FILE__, __LINE__)

// Sets the level (start-up passes the one it decided); once 0 it stays 0.
ZYQ_API void HMDebugLevel(int level);
// What a failed allocation does: 1 reports error 18 (a trap may catch it),
// 2 answers null quietly, anything else ends the task. Answers the former
// mode.
ZYQ_API int HMHandler(int mode);

// The mark: HCheckMark reports what was freed and added since HMark and
// answers the requested bytes added less those freed (-1 without tracking
// or mark).
ZYQ_API int _HMark(const char* file, int line);
ZYQ_API int64_t _HCheckMark(const char* file, int line);
// Checks every tracked block (quiet unless failing with "HM_QUIET" set).
ZYQ_API void _HMemoryTest(const char* file, int line);
// Blocks per size class, and the blocks added since the mark by source file.
ZYQ_API void _HReport(const char* file, int line);
ZYQ_API void _HReportByFiles(const char* file, int line);

#define HMark() _HMark(__FILE__, __LINE__)
#define HCheckMark() _HCheckMark(__FILE__, __LINE__)
#define HMemoryTest() _HMemoryTest(__FILE__, __LINE__)
#define HReport() _HReport(__FILE__, __LINE__)
#define HReportByFiles() _HReportByFiles(__FILE__, __LINE__)

// One block: its trace line (_HMemInfo also names what is wrong with it);
// _HTestBlock answers 1 for a tracked block in use with an intact guard
// (without tracking, for any block).
ZYQ_API void _HMemInfo(void* block);
ZYQ_API int _HTestBlock(void* block);
ZYQ_API void HPrintBlock(void* block);
