// A scratch native raster file in the temporary folder for work that does
// not fit in memory, removed with its handle; and the reusable scratch
// image of the Fourier transforms.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/export/zyqapi.h"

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

// An open native file of at least width x height pixels whose channels
// 1 .. channels are 32-bit reals. A name in the buffer of an existing file
// that fits is reused as it is; one that does not fit is deleted and made
// again under that name. An empty name gets a new file alone in a folder
// made for it in the temporary folder (a name nobody could have planted),
// its path copied into the buffer of nameSize bytes; removing that file
// and its folder falls to the caller. Null after a trapped error.
ZYQ_API FILE* FFTDiskBuffer(char* name, size_t nameSize, int width, int height, int channels);
