// Encoders of the map server: a rendered map arrives as three planes (red,
// green, blue) of one rectangle and leaves as the bytes of one image file,
// held in an input stream that the server copies to the client. The map
// handler keeps one encoder per value of its "Format" parameter: "JPEG",
// "ZYQ", "GIF" and "GIFBW".
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

#include <cstdint>

class InputStream;
class XOMRect;

class ZYQ_API ImageEncoder : public TYRNObject {
 public:
  ImageEncoder(TYRNObject* parent, const char* name);

  const char* GetClassName() const override { return "ImageEncoder"; }

  // The planes hold data.width x data.height bytes each, row by row. The
  // image is output.width x output.height pixels; a pixel inside the data
  // rectangle takes the data at its place, any other the background. Both
  // rectangles are in the same pixel coordinates. A new stream owned by the
  // caller, or null when the image could not be made.
  virtual InputStream* Encode(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const XOMRect& data,
                              const XOMRect& output, uint8_t backRed, uint8_t backGreen, uint8_t backBlue) = 0;
};

// JFIF at quality 80, baseline.
class ZYQ_API JPegEncoder : public ImageEncoder {
 public:
  explicit JPegEncoder(TYRNObject* parent = nullptr, const char* name = "JPEG");
  const char* GetClassName() const override { return "JPegEncoder"; }
  InputStream* Encode(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const XOMRect& data,
                      const XOMRect& output, uint8_t backRed, uint8_t backGreen, uint8_t backBlue) override;
};

// A native raster file of three 8-bit channels. The file lives in a folder
// of its own that only this user can enter, and it goes with the stream.
class ZYQ_API ZyqEncoder : public ImageEncoder {
 public:
  explicit ZyqEncoder(TYRNObject* parent = nullptr, const char* name = "ZYQ");
  const char* GetClassName() const override { return "ZyqEncoder"; }
  InputStream* Encode(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const XOMRect& data,
                      const XOMRect& output, uint8_t backRed, uint8_t backGreen, uint8_t backBlue) override;
};

// GIF over a fixed 6 x 6 x 6 colour cube: entry i is red (i / 36) * 51,
// green (i / 6 % 6) * 51, blue (i % 6) * 51; entries 216 to 255 are black.
class ZYQ_API GifEncoder : public ImageEncoder {
 public:
  explicit GifEncoder(TYRNObject* parent = nullptr, const char* name = "GIF");
  const char* GetClassName() const override { return "GifEncoder"; }
  InputStream* Encode(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const XOMRect& data,
                      const XOMRect& output, uint8_t backRed, uint8_t backGreen, uint8_t backBlue) override;

  // The palette index of one colour.
  int Index(uint8_t r, uint8_t g, uint8_t b) const { return lookupRed[r] + lookupGreen[g] + lookupBlue[b]; }

 private:
  uint8_t paletteRed[256];
  uint8_t paletteGreen[256];
  uint8_t paletteBlue[256];
  uint8_t lookupRed[256];
  uint8_t lookupGreen[256];
  uint8_t lookupBlue[256];
};

// GIF in 256 grey levels: 0.30 red + 0.59 green + 0.11 blue, truncated.
class ZYQ_API GifBWEncoder : public ImageEncoder {
 public:
  explicit GifBWEncoder(TYRNObject* parent = nullptr, const char* name = "GIFBW");
  const char* GetClassName() const override { return "GifBWEncoder"; }
  InputStream* Encode(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const XOMRect& data,
                      const XOMRect& output, uint8_t backRed, uint8_t backGreen, uint8_t backBlue) override;

  static int Grey(uint8_t r, uint8_t g, uint8_t b);

 private:
  uint8_t palette[256];
};
