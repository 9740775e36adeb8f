// The disk-backed line buffer: a window of resident lines moved by handing
// the leaving lines' buffers to the entering ones, saved and loaded in
// contiguous runs of the backing file.
#include "base/raster/linebuffer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/tempnames.h"

namespace {

int64_t LineBytes(const FBImage_t* image) { return static_cast<int64_t>(image->width) * image->pixelSize; }

void WriteLines(FBImage_t* image, int first, int end) {
  if (first >= end) return;
  const int64_t bytes = LineBytes(image);
  DKFSeek(image->file, static_cast<int64_t>(first) * bytes, 0);
  for (int k = first; k < end; ++k)
    if (DKFWrite(image->lineTable[k], 1, bytes, image->file) != bytes)
      IMPError(-1, IMP_ERROR, "Cannot write the line buffer file %s.", image->fileName);
}

// Lines never written read as zero bytes: the file may end before them.
void ReadLines(FBImage_t* image, int first, int end) {
  if (first >= end) return;
  const int64_t bytes = LineBytes(image);
  DKFSeek(image->file, static_cast<int64_t>(first) * bytes, 0);
  for (int k = first; k < end; ++k) {
    const int64_t got = DKFRead(image->lineTable[k], 1, bytes, image->file);
    if (got < bytes) std::memset(image->lineTable[k] + std::max<int64_t>(got, 0), 0, bytes - std::max<int64_t>(got, 0));
  }
}

// A fresh file only this process can have made: a name planted beforehand
// (a link elsewhere) is never opened.
std::string NewBackingFile() {
  const char* dir = IMPGetTempDir();
  std::string pattern = std::string(dir ? dir : "./");
  if (!pattern.empty() && pattern.back() != '/') pattern += '/';
  pattern += "zyqlinesXXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) IMPError(-1, IMP_ERROR, "Cannot create a line buffer file in %s.", dir ? dir : ".");
  ::close(fd);
  return pattern;
}

}  // namespace

uint8_t** FBAllocImage(int width, int lines, int pixelSize, int linesInMemory, FBImage_t* image) {
  std::memset(image, 0, sizeof *image);
  const int m = std::clamp(linesInMemory, 1, std::max(lines, 1));
  image->width = width;
  image->lines = lines;
  image->pixelSize = pixelSize;
  image->linesInMemory = m;
  image->lineTable = static_cast<uint8_t**>(std::calloc(static_cast<size_t>(std::max(lines, 1)), sizeof(uint8_t*)));
  const int64_t bytes = LineBytes(image);
  image->block = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(m) * static_cast<size_t>(bytes) + 1, 1));
  if (!image->lineTable || !image->block) {
    std::free(image->lineTable);
    std::free(image->block);
    std::memset(image, 0, sizeof *image);
    IMPError(-1, IMP_ERROR, "Out of memory for a line buffer of %d lines.", m);
    return nullptr;
  }
  for (int k = 0; k < m && k < lines; ++k) image->lineTable[k] = image->block + static_cast<int64_t>(k) * bytes;
  image->firstResident = 0;
  image->endResident = m;
  image->lastAccess = FB_WRITE;
  image->allInMemory = m >= lines ? 1 : 0;
  if (image->allInMemory) {
    Debug("Create buffer of %d lines, all in memory.\n", lines);
    return image->lineTable;
  }
  const std::string name = NewBackingFile();
  image->fileName = _HString(name.c_str());
  image->file = DKOpen(image->fileName, 1, "w+");
  if (!image->file) {
    FBFreeImage(image);
    IMPError(-1, IMP_ERROR, "Cannot open the line buffer file %s.", name.c_str());
    return nullptr;
  }
  Debug("Create file buffer %s with %d lines in memory.\n", image->fileName, m);
  return image->lineTable;
}

void FBAccessLine(int line, int before, int after, int flags, FBImage_t* image) {
  const int previous = image->lastAccess;
  bool saved = false;
  if (image->allInMemory) {
    image->lastAccess = flags;
    return;
  }
  if ((previous & FB_WRITE) && !(flags & FB_WRITE)) {
    WriteLines(image, image->firstResident, image->endResident);
    saved = true;
  }
  const int n = image->lines, m = image->linesInMemory;
  const int lo = image->firstResident, hi = image->endResident;
  const int s = std::max(0, line - before);
  const int e = std::min(n, line + after + 1);
  if (lo <= s && e <= hi) {
    image->lastAccess = flags;
    return;
  }
  const bool saveLeaving = (previous & FB_WRITE) && !saved;
  int newFirst, newEnd;
  if (e >= hi) {
    newEnd = std::min(n, s + m);
    newFirst = std::max(0, newEnd - m);
  } else {
    newFirst = std::max(0, line + after + 1 - m);
    newEnd = newFirst + m;
  }
  // The lines of the old window outside the new one hand their buffers, in
  // order, to the lines of the new window outside the old one: moving
  // forward those are lo ... min(S, hi) - 1 and max(S, hi) ... E - 1,
  // moving backward max(lo, E) ... hi - 1 and S ... min(lo, E) - 1.
  const int leaveFirst = newFirst > lo ? lo : std::max(lo, newEnd);
  const int leaveEnd = newFirst > lo ? std::min(newFirst, hi) : hi;
  const int enterFirst = newFirst > lo ? std::max(newFirst, hi) : newFirst;
  const int enterEnd = newFirst > lo ? newEnd : std::min(lo, newEnd);
  if (saveLeaving) WriteLines(image, leaveFirst, leaveEnd);
  int from = leaveFirst;
  for (int k = enterFirst; k < enterEnd && from < leaveEnd; ++k, ++from) {
    image->lineTable[k] = image->lineTable[from];
    image->lineTable[from] = nullptr;
  }
  if (flags & FB_READ) {
    ReadLines(image, enterFirst, enterEnd);
  } else {
    const int64_t bytes = LineBytes(image);
    for (int k = enterFirst; k < enterEnd; ++k) std::memset(image->lineTable[k], 0, static_cast<size_t>(bytes));
  }
  image->firstResident = newFirst;
  image->endResident = newEnd;
  image->lastAccess = flags;
}

void FBFreeImage(FBImage_t* image) {
  if (image->file) {
    DKClose(image->file);
    image->file = nullptr;
  }
  if (image->fileName) {
    DKDelete(image->fileName);
    std::free(image->fileName);
    image->fileName = nullptr;
  }
  std::free(image->lineTable);
  std::free(image->block);
  image->lineTable = nullptr;
  image->block = nullptr;
}
