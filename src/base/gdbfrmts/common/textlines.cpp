// Lines of text files with their byte positions, and the named layer of a
// text file's driver.
#include "base/gdbfrmts/common/textlines.h"

#include <cstdlib>
#include <cstring>

#include "base/gdb/vector/gdblayer.h"
#include "base/low/diskfile.h"
#include "base/low/paths.h"

// Cuts a stream into lines through a block buffer, carrying the file position of the buffer's
// start along so that positions stay exact despite the reading ahead. Next takes single bytes from
// Byte, which refills the buffer, and Seek discards what is buffered. The stream must not be moved
// by others between reads, since a refill goes on from wherever it stands.
DriverTextLines::DriverTextLines(FILE* fp) : fp_(fp), buffer_(8192) { Seek(0); }

int DriverTextLines::Byte() {
  if (at_ == end_) {
    // The used-up block is added once; end_ is then 0, so further calls at the end of the file
    // leave the position alone.
    start_ += static_cast<int64_t>(end_);
    at_ = end_ = 0;
    const int64_t got = DKFRead(buffer_.data(), 1, static_cast<int64_t>(buffer_.size()), fp_);
    if (got <= 0) return -1;
    end_ = static_cast<size_t>(got);
  }
  return static_cast<unsigned char>(buffer_[at_++]);
}

bool DriverTextLines::Next(std::string* line) {
  line->clear();
  int c = Byte();
  // A last line without a line end is still returned, but a final line end is not followed by an
  // empty line.
  if (c < 0) return false;
  while (c >= 0 && c != '\r' && c != '\n') {
    line->push_back(static_cast<char>(c));
    c = Byte();
  }
  if (c >= 0) {
    // CR LF and LF CR end one line; two equal ends are two lines.
    const int d = Byte();
    // A byte of the next line is put back. This holds across a refill too, as Byte has just moved
    // at_ to at least 1.
    if (d >= 0 && !((d == '\r' || d == '\n') && d != c)) --at_;
  }
  return true;
}

void DriverTextLines::Seek(int64_t position) {
  DKFSeek(fp_, position, 0);
  start_ = position;
  at_ = end_ = 0;
}

GDBLayer_t* DriverAddNamedLayer(FILE* fp, GDBLayer_t*** layers, int* count, const std::string& name) {
  GDBLayer_t* layer = GDBIncreaseLayerArray(fp, layers, count);
  // The layer owns heap texts, so the old ones are freed before the copies replace them.
  std::free(layer->pszName);
  layer->pszName = strdup(name.c_str());
  std::free(layer->pszDescription);
  layer->pszDescription = strdup(name.c_str());
  return layer;
}

std::string DriverBaseName(const char* path) {
  GlobPtr glob(IMPFile2Glob(path, 0));
  return glob && glob->name ? glob->name : "";
}

std::vector<std::string> DriverReadAllLines(FILE* fp) {
  DriverTextLines reader(fp);
  std::vector<std::string> lines;
  std::string line;
  while (reader.Next(&line)) lines.push_back(line);
  return lines;
}
