// A scratch native raster file in the temporary folder for work that does
// not fit in memory, removed with its handle.
#pragma once

#include <cstdio>
#include <string>

// width x height pixels of `channels` channels of 8-bit samples (type 1)
// or 32-bit reals (any other type); error 11 naming "tempName" when it
// cannot be made.
class ScratchImage {
 public:
  ScratchImage(int width, int height, int channels, int type);
  ~ScratchImage();
  ScratchImage(const ScratchImage&) = delete;
  ScratchImage& operator=(const ScratchImage&) = delete;
  FILE* fp() const { return fp_; }

 private:
  std::string path_;
  FILE* fp_ = nullptr;
};
