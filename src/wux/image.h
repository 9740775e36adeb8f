// The toolkit's pictures: three 8-bit planes, or one block packed in a
// display's preferred layout; colour cursors made from them; icons from
// the icon library or from loose files; the reference-counted icon cache
// of the tree widget; and the standard colour samples.
#pragma once

#include <cstdint>

#include "base/omxrst/pixmap.h"
#include "base/xom/color.h"
#include "base/xom/events.h"
#include "wux/wuxapi.h"

class WUXElement;

typedef int WUXImageFormat;
enum { WUXImagePacked = 0, WUXImageRGB = 1 };

class WUX_API WUXImage : public XOMObject {
 public:
  // All planes null: zeroed planes of its own. Otherwise with copy set
  // copies of the given planes (a null plane stays zero), else adopts them
  // without owning them.
  WUXImage(WUXImageFormat format, int xsize, int ysize, unsigned char* red, unsigned char* green, unsigned char* blue,
           int copy);
  WUXImage(const WUXImage& other);
  WUXImage& operator=(const WUXImage&) = delete;
  WUXImage(int xsize, int ysize, const XOMColor& color);
  // Any file the data access layer opens; a file that cannot be opened
  // gives a black 64 x 64 image. Negative sizes keep the file's size or
  // its aspect; negative channels take the defaults.
  WUXImage(const char* file, int xsize, int ysize, int redChannel, int greenChannel, int blueChannel);
  ~WUXImage() override;

  const char* GetClassName() const override { return "WUXImage"; }
  WUXImageFormat GetFormat() const { return format; }
  int GetXSize() const { return xsize; }
  int GetYSize() const { return ysize; }
  unsigned char* GetRedData() const { return red; }
  unsigned char* GetGreenData() const { return green; }
  unsigned char* GetBlueData() const { return blue; }

  void Pack(const PMHPreferPixmap* layout);
  void Unpack(const PMHPreferPixmap* layout);
  // A new packed block of the part (malloc; the caller frees it); null
  // unless the image is in RGB form.
  unsigned char* PackPreferPixmap(const PMHPreferPixmap* layout, int x, int y, int w, int h, int* bytesPerRow);
  // A packed image of the part: this image itself when the part is the
  // whole of a packed image, else a new one the caller deletes.
  WUXImage* SubsetPacked(const PMHPreferPixmap* layout, int x, int y, int w, int h);
  void Copy(const WUXImage* source, int x, int y, int w, int h);
  void ShadeInsensitive(const XOMColor* color);
  // A null `from` means (0, 255, 255).
  void ReplaceColor(const XOMColor* from, const XOMColor* to);

 private:
  void AllocatePlanes();
  void FreeData();
  void ReadFile(const char* file, int redChannel, int greenChannel, int blueChannel);

  WUXImageFormat format = WUXImageRGB;
  int xsize = 0;
  int ysize = 0;
  unsigned char* red = nullptr;
  unsigned char* green = nullptr;
  unsigned char* blue = nullptr;
  int ownsData = 0;
  // Bytes of the packed block, so that a copy of a packed image copies
  // the block rather than three planes it does not have.
  int64_t packedBytes = 0;
};

// A colour cursor: pixels of the mask colour are transparent.
class WUX_API WUXImageCursor : public XOMObject {
 public:
  WUXImageCursor(WUXImage* image, int hotX, int hotY, const XOMColor& maskColor);
  ~WUXImageCursor() override;
  // Copies would share the images and the bit arrays.
  WUXImageCursor(const WUXImageCursor&) = delete;
  WUXImageCursor& operator=(const WUXImageCursor&) = delete;

  const char* GetClassName() const override { return "WUXImageCursor"; }
  WUXImage* GetCursorImage() const { return cursorImage; }
  WUXImage* GetMaskImage() const { return maskImage; }
  int GetHotX() const { return hotX; }
  int GetHotY() const { return hotY; }
  const XOMColor& GetMaskColor() const { return maskColor; }
  int GetNumBitmapBytesPerLine() const { return bytesPerLine; }
  int GetBitmapSize() const { return bitmapSize; }
  const unsigned char* GetCursorBits() const { return cursorBits; }
  const unsigned char* GetMaskBits() const { return maskBits; }

 private:
  void CreateCursorImage(const WUXImage* image);
  void CreateMaskImage(const WUXImage* image);
  void CreateBitmapData();

  WUXImage* cursorImage = nullptr;
  WUXImage* maskImage = nullptr;
  int hotX = 0;
  int hotY = 0;
  XOMColor maskColor;
  int bytesPerLine = 0;
  int bitmapSize = 0;
  unsigned char* cursorBits = nullptr;
  unsigned char* maskBits = nullptr;
};

// A new image, or null when the icon is found nowhere; a null library is
// the standard library "icons".
WUX_API WUXImage* WUXPrepareIcon(const char* name, const char* library);
WUX_API WUXImage* WUXPrepareIcon(const char* name, const XOMColor* from, const XOMColor* to, const char* library);
WUX_API void WUXCloseIconLibraryFiles();
// Opens the library's index (0) or data file (1) at a path found by the
// caller, unless that file is open already; 1 when it is open.
WUX_API int WUXOpenIconLibraryFile(int which, const char* path);
// The open library's image of the icon; *found is 0 when the library is
// not open or does not name it.
WUX_API WUXImage* WUXIconFromLibrary(const char* name, int* found);
// 49 colours as 147 bytes: reds, greens, blues; null without a count.
WUX_API const unsigned char* WUXGetStandardRGBSamples(int* count);
// The images side by side, rows below a shorter one white; null for an
// empty list or one holding a null image.
WUX_API WUXImage* JoinImages(WUXImage** images, int count);

class ImageContainer;

class WUX_API ImageInfo : public XOMEvObject {
 public:
  ImageInfo(ImageContainer* container, const char* name);
  ~ImageInfo() override;
  const char* GetClassName() const override { return "ImageInfo"; }
  WUXImage* GetImage() const { return image; }
  const char* GetName() const { return name; }
  void SetImage(const char* name, const XOMColor* color);

 private:
  char* name = nullptr;
  WUXImage* image = nullptr;
  ImageContainer* container = nullptr;
};

class WUX_API ImageContainer : public XOMEvObject {
 public:
  explicit ImageContainer(WUXElement* owner);
  ~ImageContainer() override;
  ImageContainer(const ImageContainer&) = delete;
  ImageContainer& operator=(const ImageContainer&) = delete;
  const char* GetClassName() const override { return "ImageContainer"; }

  ImageInfo* Acquire(const char* name);
  // The references left, 0 when the entry went, -1 when none matched.
  int Release(const char* name);
  void SetBackground(const XOMColor* color);
  int Find(const ImageInfo* info) const;
  void Add(ImageInfo* info, int references);
  void Remove(ImageInfo* info);
  int GetCount() const { return count; }
  int GetReferences(int index) const { return index >= 0 && index < count ? entries[index].references : 0; }
  WUXElement* GetOwner() const { return owner; }
  const XOMColor* GetBackground() const { return background; }

 private:
  struct Entry {
    ImageInfo* info;
    int references;
  };
  Entry* entries = nullptr;
  int count = 0;
  WUXElement* owner = nullptr;
  XOMColor* background = nullptr;
};
