// The picture's planes, file reading, packing to and from a display's
// layout, copying and recolouring; the cursor's image, mask and bits; the
// icon library's index and data; and the icon cache with its references.
#include "wux/image.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/xom/dispatcher.h"
#include "wux/element.h"

namespace {

// Pictures are held either as three byte planes of xsize times ysize or as one packed block kept
// in red; Pack and Unpack switch between the forms, and the pixel edits return early on a packed
// picture. Icons are looked up by name in the library's index and data files, then as loose files,
// and ImageContainer shares the loaded results by name with a reference count. The two library
// handles are globals that stay open between lookups until WUXCloseIconLibraryFiles runs. Planes
// come from calloc and go through free, so memory an image owns must suit free.
unsigned char* Zeroed(int64_t bytes) { return static_cast<unsigned char*>(std::calloc(static_cast<size_t>(bytes), 1)); }

// A null source gives a zeroed plane rather than null, so an image copied from a red plane alone
// gets zero green and blue.
unsigned char* Duplicate(const unsigned char* from, int64_t bytes) {
  unsigned char* to = Zeroed(bytes);
  if (from && to) std::memcpy(to, from, static_cast<size_t>(bytes));
  return to;
}

// Pixel counts of a plane; 0 for sizes that are empty or would overflow.
int64_t PlaneBytes(int xsize, int ysize) {
  if (xsize <= 0 || ysize <= 0) return 0;
  // Widening before the multiply keeps the product exact: 50000 by 50000 is 2500000000, above
  // INT32_MAX, and so becomes 0.
  const int64_t n = int64_t{xsize} * ysize;
  return n > INT32_MAX ? 0 : n;
}

bool InImage(const WUXImage* image, int x, int y, int w, int h) {
  // The sums are made in 64 bits, so a large x plus w cannot wrap round and pass. A rectangle that
  // ends exactly at the edge is inside.
  return x >= 0 && y >= 0 && w > 0 && h > 0 && int64_t{x} + w <= image->GetXSize() &&
         int64_t{y} + h <= image->GetYSize();
}

}  // namespace

// --- WUXImage ---------------------------------------------------------------------

void WUXImage::AllocatePlanes() {
  // Earlier planes are not freed here, so this is for an image that holds none. Zeroed planes make
  // a black picture.
  const int64_t n = PlaneBytes(xsize, ysize);
  red = Zeroed(n);
  green = Zeroed(n);
  blue = Zeroed(n);
  ownsData = 1;
}

// Borrowed planes are just dropped. The pointers go null, so a second call frees nothing; ownsData
// keeps its value, which is why Pack and Unpack set it for the memory they install.
void WUXImage::FreeData() {
  if (ownsData) {
    std::free(red);
    std::free(green);
    std::free(blue);
  }
  red = green = blue = nullptr;
}

WUXImage::WUXImage(WUXImageFormat format, int xsize, int ysize, unsigned char* r, unsigned char* g, unsigned char* b,
                   int copy)
    : format(format), xsize(xsize), ysize(ysize) {
  const int64_t n = PlaneBytes(xsize, ysize);
  // With no planes given the image gets black ones of its own. With copy set it owns duplicates;
  // otherwise it uses the caller's pointers, which must stay valid as long as the image uses them.
  if (!r && !g && !b) {
    AllocatePlanes();
  } else if (copy) {
    red = Duplicate(r, n);
    green = Duplicate(g, n);
    blue = Duplicate(b, n);
    ownsData = 1;
  } else {
    red = r;
    green = g;
    blue = b;
  }
}

WUXImage::WUXImage(const WUXImage& other)
    : XOMObject(other),
      format(other.format),
      xsize(other.xsize),
      ysize(other.ysize),
      ownsData(1),
      packedBytes(other.packedBytes) {
  // A packed picture has its whole content in red, with a length that depends on the layout, so
  // packedBytes rather than the pixel count says how much to copy. The copy owns its memory even
  // when the source borrows.
  if (format == WUXImagePacked) {
    red = Duplicate(other.red, packedBytes);
  } else {
    const int64_t n = PlaneBytes(xsize, ysize);
    red = Duplicate(other.red, n);
    green = Duplicate(other.green, n);
    blue = Duplicate(other.blue, n);
  }
}

WUXImage::WUXImage(int xsize, int ysize, const XOMColor& color) : xsize(xsize), ysize(ysize) {
  AllocatePlanes();
  // The fill length is the count used for the allocation, so a size PlaneBytes rejects writes
  // nothing.
  const int64_t n = PlaneBytes(xsize, ysize);
  std::memset(red, color.GetRed(), n);
  std::memset(green, color.GetGreen(), n);
  std::memset(blue, color.GetBlue(), n);
}

WUXImage::WUXImage(const char* file, int xs, int ys, int redChannel, int greenChannel, int blueChannel)
    : xsize(xs), ysize(ys) {
  ReadFile(file, redChannel, greenChannel, blueChannel);
}

WUXImage::~WUXImage() { FreeData(); }

// Leaves either planes of the settled size or a black 64 by 64 picture when the file cannot be
// opened or measured. A negative xsize or ysize on entry asks for that side to be worked out from
// the file.
void WUXImage::ReadFile(const char* file, int rc, int gc, int bc) {
  IMPFatalScope trappable;
  // Probing first keeps a missing or foreign file from raising an error.
  FILE* fp = file && GDBTestOpen(file) ? GDBOpen(file, "r") : nullptr;
  int pixels = 0, lines = 0, channels = 0;
  if (fp) GDBSizeInfo(fp, &pixels, &lines, &channels);
  if (fp && pixels > 0 && lines > 0) {
    // Two negative sides take the file's size; a single one follows the file's proportions. For a
    // file of 200 by 100 and ysize 50, xsize becomes 50 / 100 * 200 = 100. Dividing as double
    // keeps the ratio from being cut to a whole number.
    if (xsize < 0 && ysize < 0) {
      xsize = pixels;
      ysize = lines;
    } else if (xsize < 0) {
      xsize = static_cast<int>(static_cast<double>(ysize) / lines * pixels);
    } else if (ysize < 0) {
      ysize = static_cast<int>(static_cast<double>(xsize) / pixels * lines);
    }
  }
  // The size is tested again after scaling because a side can come out as 0: 1000 by 1 pixels at
  // width 100 gives height 0.1, cut to 0.
  if (!fp || pixels <= 0 || lines <= 0 || PlaneBytes(xsize, ysize) == 0) {
    if (fp) GDBClose(fp);
    xsize = ysize = 64;
    AllocatePlanes();
    return;
  }
  AllocatePlanes();
  if (channels <= 0) {
    // Without such a segment the planes keep their zeros and the picture is black.
    const int segment = GDBSegNext(fp, 101, 0);
    if (segment > 0) {
      const int list[1] = {segment};
      GDBBitChanIO(fp, 0, 0, 0, pixels, lines, red, xsize, ysize, 1, list);
      const int64_t n = PlaneBytes(xsize, ysize);
      // Swaps 0 and 255 and leaves values between them alone. The same plane then serves as green
      // and blue, which gives greys.
      for (int64_t i = 0; i < n; ++i) red[i] = red[i] == 255 ? 0 : red[i] == 0 ? 255 : red[i];
      std::memcpy(green, red, n);
      std::memcpy(blue, red, n);
    }
  } else {
    // Negative channels get defaults: 1, 2, 3 for a file with at least three channels, and 1, 1, 1
    // for one with fewer, which shows it as grey.
    if (rc < 0) rc = 1;
    if (gc < 0) gc = channels > 2 ? 2 : 1;
    if (bc < 0) bc = channels > 2 ? 3 : 1;
    const int channelList[3] = {rc, gc, bc};
    unsigned char* planes[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) GDBByteChanIO(fp, 0, 0, 0, pixels, lines, planes[c], xsize, ysize, 1, channelList + c);
    const int pct = GDBSegNext(fp, 171, 0);
    // A colour table makes sense just when the three planes came from one channel, as their values
    // are then indices into it.
    if (pct > 0 && rc == gc && gc == bc) {
      uint8_t table[768] = {};
      GDBPctIO(fp, 0, pct, table);
      const int64_t n = PlaneBytes(xsize, ysize);
      for (int64_t i = 0; i < n; ++i) {
        // Saved first, because red[i] is the index and also the first value overwritten. The table
        // holds 256 reds, then 256 greens, then 256 blues.
        const uint8_t v = red[i];
        red[i] = table[v];
        green[i] = table[256 + v];
        blue[i] = table[512 + v];
      }
    }
  }
  GDBClose(fp);
}

void WUXImage::Pack(const PMHPreferPixmap* layout) {
  if (format != WUXImageRGB || !layout) return;
  unsigned char* block = PMHPackPixmap(layout, red, green, blue, xsize, ysize, 0, 0, xsize, ysize);
  // On failure the picture stays as it was, in RGB. The planes are the source of the block, so
  // they are freed after packing.
  if (!block) return;
  FreeData();
  red = block;
  ownsData = 1;
  format = WUXImagePacked;
  // Recorded for the copy constructor, which cannot tell the block's length from xsize and ysize.
  packedBytes = PMHPackedRowBytes(layout, xsize) * ysize;
}

void WUXImage::Unpack(const PMHPreferPixmap* layout) {
  if (format != WUXImagePacked || !layout) return;
  unsigned char *r = nullptr, *g = nullptr, *b = nullptr;
  // Planes made before a failure are freed here and the packed block is kept, so the image remains
  // usable in its old form.
  if (!PMHUnpackPixmap(layout, red, xsize, ysize, &r, &g, &b)) {
    std::free(r);
    std::free(g);
    std::free(b);
    return;
  }
  FreeData();
  red = r;
  green = g;
  blue = b;
  ownsData = 1;
  format = WUXImageRGB;
  packedBytes = 0;
}

// Packs a rectangle without changing the image. The block belongs to the caller, and bytesPerRow
// is for a row of w pixels, not of the whole picture; it is left unset when the arguments are
// refused.
unsigned char* WUXImage::PackPreferPixmap(const PMHPreferPixmap* layout, int x, int y, int w, int h, int* bytesPerRow) {
  if (format != WUXImageRGB || !layout || !InImage(this, x, y, w, h)) return nullptr;
  if (bytesPerRow) *bytesPerRow = static_cast<int>(PMHPackedRowBytes(layout, w));
  return PMHPackPixmap(layout, red, green, blue, xsize, ysize, x, y, w, h);
}

// Returns this image itself when it is packed and the whole of it is wanted, otherwise a new image
// for the caller to delete. A caller must therefore compare the result with the source before
// deleting it.
WUXImage* WUXImage::SubsetPacked(const PMHPreferPixmap* layout, int x, int y, int w, int h) {
  if (!layout) return nullptr;
  if (x == 0 && y == 0 && w == xsize && h == ysize) {
    if (format == WUXImagePacked) return this;
    auto* copy = new WUXImage(*this);
    copy->Pack(layout);
    return copy;
  }
  if (!InImage(this, x, y, w, h)) return nullptr;
  WUXImage* temporary = nullptr;
  const WUXImage* rgb = this;
  if (format == WUXImagePacked) {
    // The temporary borrows the packed block, so this image keeps its form while Unpack gives the
    // temporary planes of its own.
    temporary = new WUXImage(WUXImagePacked, xsize, ysize, red, nullptr, nullptr, 0);
    temporary->packedBytes = packedBytes;
    temporary->Unpack(layout);
    rgb = temporary;
  }
  auto* part = new WUXImage(WUXImageRGB, w, h, nullptr, nullptr, nullptr, 0);
  for (int row = 0; row < h; ++row) {
    // For a picture 100 wide with x 10 and y 5, the first row starts at 5 * 100 + 10 = 510.
    const int64_t from = int64_t{y + row} * xsize + x;
    const int64_t to = int64_t{row} * w;
    std::memcpy(part->red + to, rgb->red + from, w);
    std::memcpy(part->green + to, rgb->green + from, w);
    std::memcpy(part->blue + to, rgb->blue + from, w);
  }
  delete temporary;
  part->Pack(layout);
  return part;
}

// Copies the rectangle at x, y of the source to this image's top left corner; -1 for w or h means
// the source's full side.
void WUXImage::Copy(const WUXImage* source, int x, int y, int w, int h) {
  if (!source || format != WUXImageRGB || source->format != WUXImageRGB) return;
  // A negative origin would read before the source's planes.
  if (x < 0 || y < 0 || x >= source->xsize || y >= source->ysize) return;
  if (w == -1) w = source->xsize;
  if (h == -1) h = source->ysize;
  // Cuts the rectangle to what the source has: with x 80 in a source 100 wide, a full width of 100
  // becomes 20. The loops then stop at this image's own edges as well.
  w = std::min(w, source->xsize - x);
  h = std::min(h, source->ysize - y);
  for (int i = 0; i < std::min(h, ysize); ++i)
    for (int j = 0; j < std::min(w, xsize); ++j) {
      const int64_t to = int64_t{i} * xsize + j;
      const int64_t from = int64_t{y + i} * source->xsize + x + j;
      red[to] = source->red[from];
      green[to] = source->green[from];
      blue[to] = source->blue[from];
    }
}

void WUXImage::ShadeInsensitive(const XOMColor* color) {
  if (!color || format != WUXImageRGB) return;
  for (int row = 0; row < ysize; ++row)
    for (int col = (row % 2); col < xsize; col += 2) {
      const int64_t at = int64_t{row} * xsize + col;
      red[at] = static_cast<unsigned char>(color->GetRed());
      green[at] = static_cast<unsigned char>(color->GetGreen());
      blue[at] = static_cast<unsigned char>(color->GetBlue());
    }
}

void WUXImage::ReplaceColor(const XOMColor* from, const XOMColor* to) {
  if (!to || format != WUXImageRGB) return;
  const XOMColor cyan(0, 255, 255);
  // A null source colour means cyan. Just exact matches change, so blended shades of cyan stay.
  if (!from) from = &cyan;
  const int64_t n = PlaneBytes(xsize, ysize);
  for (int64_t i = 0; i < n; ++i) {
    if (red[i] == from->GetRed() && green[i] == from->GetGreen() && blue[i] == from->GetBlue()) {
      red[i] = static_cast<unsigned char>(to->GetRed());
      green[i] = static_cast<unsigned char>(to->GetGreen());
      blue[i] = static_cast<unsigned char>(to->GetBlue());
    }
  }
}

// --- WUXImageCursor -----------------------------------------------------------

WUXImageCursor::WUXImageCursor(WUXImage* image, int hotX, int hotY, const XOMColor& maskColor)
    : hotX(hotX), hotY(hotY), maskColor(maskColor) {
  // The bits are computed from the two images, so they come last. The given image is only read,
  // and stays the caller's; a null or packed one leaves no cursor image, and CreateBitmapData then
  // stops.
  CreateCursorImage(image);
  CreateMaskImage(image);
  CreateBitmapData();
}

WUXImageCursor::~WUXImageCursor() {
  delete cursorImage;
  delete maskImage;
  delete[] cursorBits;
  delete[] maskBits;
}

namespace {

bool IsColor(const WUXImage* image, int64_t at, const XOMColor& color) {
  return image->GetRedData()[at] == color.GetRed() && image->GetGreenData()[at] == color.GetGreen() &&
         image->GetBlueData()[at] == color.GetBlue();
}

void SetPixel(WUXImage* image, int64_t at, unsigned char value) {
  image->GetRedData()[at] = image->GetGreenData()[at] = image->GetBlueData()[at] = value;
}

}  // namespace

void WUXImageCursor::CreateCursorImage(const WUXImage* image) {
  if (!image || image->GetFormat() != WUXImageRGB) return;
  cursorImage = new WUXImage(*image);
  const int64_t n = PlaneBytes(image->GetXSize(), image->GetYSize());
  for (int64_t i = 0; i < n; ++i)
    if (IsColor(image, i, maskColor)) SetPixel(cursorImage, i, 0);
}

void WUXImageCursor::CreateMaskImage(const WUXImage* image) {
  if (!image || image->GetFormat() != WUXImageRGB) return;
  maskImage = new WUXImage(*image);
  const int64_t n = PlaneBytes(image->GetXSize(), image->GetYSize());
  // The mask image is white where the cursor is transparent and black where it shows;
  // CreateBitmapData relies on this sense.
  for (int64_t i = 0; i < n; ++i) SetPixel(maskImage, i, IsColor(image, i, maskColor) ? 255 : 0);
}

void WUXImageCursor::CreateBitmapData() {
  if (!cursorImage) return;
  const int w = cursorImage->GetXSize(), h = cursorImage->GetYSize();
  // Rows are padded to whole bytes: 17 pixels take (17 + 7) / 8 = 3 bytes.
  bytesPerLine = (w + 7) / 8;
  bitmapSize = h * bytesPerLine;
  cursorBits = new unsigned char[bitmapSize]();
  maskBits = new unsigned char[bitmapSize]();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int64_t at = int64_t{y} * w + x;
      const int byte = y * bytesPerLine + x / 8;
      // The leftmost pixel is the lowest bit: x 10 falls in byte 1 of the row with bit value 4.
      const unsigned char bit = static_cast<unsigned char>(1u << (x % 8));
      // A visible black pixel gives cursor 0 and mask 1, a visible coloured one 1 and 1, a
      // transparent one 0 and 0.
      if (!IsColor(cursorImage, at, XOMColor(0, 0, 0))) cursorBits[byte] |= bit;
      if (IsColor(maskImage, at, XOMColor(0, 0, 0))) maskBits[byte] |= bit;
    }
}

// --- icons -------------------------------------------------------------------------

namespace {

// A null fp means not open. The size bounds what the library's own numbers may point at, and
// reportedMissing keeps the message about an absent file to one.
struct IconFile {
  FILE* fp = nullptr;
  int64_t size = 0;
  bool reportedMissing = false;
};
IconFile gIndex, gData;
bool gIconsRegistered = false;

void OpenIconPath(IconFile& file, const char* path) {
  DebugOver(1, "<Icon file %s>\n", path);
  file.size = DKSize(path);
  file.fp = DKOpen(path, GDB_FORMAT_PLAIN_FILE, "r");
  // One exit handler closes both files, so it is registered once, by whichever opens first.
  if (file.fp && !gIconsRegistered) {
    gIconsRegistered = true;
    IMPAtExit(WUXCloseIconLibraryFiles);
  }
}

void OpenIconFile(IconFile& file, const std::string& name) {
  // An open file is kept whatever name is asked for, so another library takes effect only after
  // WUXCloseIconLibraryFiles.
  if (file.fp) return;
  char* path = IMPFindFile("etc", name.c_str());
  if (!path) {
    if (!file.reportedMissing) DebugOver(1, "<Icon file %s not found>\n", name.c_str());
    file.reportedMissing = true;
    return;
  }
  OpenIconPath(file, path);
  std::free(path);
}

// Reads a fixed-width field that need not end in a null. Leading blanks and nulls are skipped and
// the first other character ends the number: "   64" gives 64, while a blank field, a leading
// minus sign or a value above INT32_MAX gives -1.
int Number(const char* field, int width) {
  int64_t value = 0;
  bool any = false;
  for (int i = 0; i < width; ++i) {
    const char c = field[i];
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
      if (value > INT32_MAX) return -1;
    } else if (any || (c != ' ' && c != '\0')) {
      break;
    }
  }
  return any ? static_cast<int>(value) : -1;
}

// The library's image of the icon; found is false when the library does
// not name it. Entries whose sizes or offset do not fit the data file give
// no image.
WUXImage* FromLibrary(const char* wanted, bool* found) {
  *found = false;
  char header[20] = {};
  // The index is a 20-byte header, with the count in digits from byte 12, followed by entries of
  // 100 bytes: 80 for the name, 5 for the width, 5 for the height and 10 for the offset in the
  // data file.
  if (DKRead(gIndex.fp, header, 0, 20) != 20) return nullptr;
  int64_t count = 0;
  for (int i = 12; i < 20 && header[i] >= '0' && header[i] <= '9'; ++i) count = count * 10 + (header[i] - '0');
  // No more entries than the index file holds.
  count = std::min<int64_t>(count, std::max<int64_t>(0, (gIndex.size - 20) / 100));
  for (int64_t i = 0; i < count; ++i) {
    char entry[100];
    if (DKRead(gIndex.fp, entry, 20 + 100 * i, 100) != 100) continue;
    char name[81];
    std::memcpy(name, entry, 80);
    // A name that fills its 80 bytes has no end mark of its own.
    name[80] = '\0';
    if (strncasecmp(name, wanted, 80) != 0) continue;
    *found = true;
    DebugOver(1, "<Icon %s from the library's data file>\n", wanted);
    const int w = Number(entry + 80, 5), h = Number(entry + 85, 5), offset = Number(entry + 90, 10);
    const int64_t plane = PlaneBytes(w, h);
    // The three planes lie one after another from the offset. A 16 by 16 icon at 1000 has them at
    // 1000, 1256 and 1512, and the data file must reach 1768.
    if (plane == 0 || offset < 0 || offset + 3 * plane > gData.size) return nullptr;
    std::vector<unsigned char> planes(static_cast<size_t>(3 * plane));
    for (int c = 0; c < 3; ++c)
      if (DKRead(gData.fp, planes.data() + c * plane, offset + c * plane, plane) != plane) return nullptr;
    // Copied, because the vector goes when the function returns.
    return new WUXImage(WUXImageRGB, w, h, planes.data(), planes.data() + plane, planes.data() + 2 * plane, 1);
  }
  return nullptr;
}

}  // namespace

// The new image belongs to the caller. Null means no icon of that name or an unusable library
// entry.
WUXImage* WUXPrepareIcon(const char* name, const char* library) {
  if (!name) return nullptr;
  DebugOver(1, "<WUXPrepareIcon %s>\n", name);
  const std::string base = library ? library : "icons";
  OpenIconFile(gIndex, base + ".icl");
  OpenIconFile(gData, base + ".dat");
  if (gIndex.fp && gData.fp) {
    bool found = false;
    WUXImage* image = FromLibrary(name, &found);
    // A name the library lists ends the search even when its entry gave no image; a loose file is
    // tried just for names it does not list.
    if (found) return image;
  }
  char* path = IMPFindFile("etc", name);
  if (!path) {
    DebugOver(1, "<Icon %s not found>\n", name);
    return nullptr;
  }
  DebugOver(1, "<Icon %s from %s>\n", name, path);
  // The negative sizes and channels make ReadFile use the file's own size and default channels.
  auto* image = new WUXImage(path, -1, -1, -1, -1, -1);
  std::free(path);
  return image;
}

WUXImage* WUXPrepareIcon(const char* name, const XOMColor* from, const XOMColor* to, const char* library) {
  WUXImage* image = WUXPrepareIcon(name, library);
  if (image) image->ReplaceColor(from, to);
  return image;
}

// A nonzero which selects the data file, zero the index. A file already open is kept and reported
// as 1, even for a null path.
int WUXOpenIconLibraryFile(int which, const char* path) {
  IconFile& file = which ? gData : gIndex;
  if (!file.fp && path) OpenIconPath(file, path);
  return file.fp != nullptr;
}

// Opens nothing: both files must be open already. A null image with found at 1 means the name is
// listed but its entry could not be used.
WUXImage* WUXIconFromLibrary(const char* name, int* found) {
  bool named = false;
  WUXImage* image = name && gIndex.fp && gData.fp ? FromLibrary(name, &named) : nullptr;
  if (found) *found = named ? 1 : 0;
  return image;
}

// Resetting the records also clears reportedMissing and lets the next request open the files
// again. A second call finds null handles and closes nothing.
void WUXCloseIconLibraryFiles() {
  for (IconFile* file : {&gIndex, &gData}) {
    if (file->fp) DKClose(file->fp);
    *file = IconFile{};
  }
}

const unsigned char* WUXGetStandardRGBSamples(int* count) {
  static const uint32_t colors[49] = {
      0xFFFFFF, 0xFFCCCC, 0xFFCC99, 0xFFFFCC, 0x99FF99, 0xCCFFFF, 0xFFCCFF, 0xE1E1E1, 0xFF6666, 0xFFCC33,
      0xFFFF99, 0x66FF99, 0x66FFFF, 0xFF99FF, 0xC0C0C0, 0xFF0000, 0xFF9900, 0xFFFF00, 0x33FF33, 0x33CCFF,
      0xCC66CC, 0x999999, 0xCC0000, 0xFF6600, 0xFFCC00, 0x00CC00, 0x3366FF, 0xCC33CC, 0x666666, 0x990000,
      0xCC6600, 0x999900, 0x009900, 0x3333FF, 0x993366, 0x333333, 0x660000, 0x993300, 0x666600, 0x006600,
      0x000099, 0x663366, 0x000000, 0x330000, 0x663300, 0x333300, 0x003300, 0x000066, 0x330033};
  static unsigned char samples[147];
  static bool built = false;
  if (!count) return nullptr;
  if (!built) {
    for (int i = 0; i < 49; ++i) {
      // The samples are stored by plane, 49 reds, then greens, then blues: 0xFFCCCC at index 1
      // goes to places 1, 50 and 99. The returned array is static, so it must not be freed, and
      // the count is in bytes rather than colours.
      samples[i] = static_cast<unsigned char>(colors[i] >> 16);
      samples[49 + i] = static_cast<unsigned char>(colors[i] >> 8);
      samples[98 + i] = static_cast<unsigned char>(colors[i]);
    }
    built = true;
  }
  *count = 147;
  return samples;
}

// Puts the images side by side with their tops aligned, white below the shorter ones: 16 by 16 and
// 32 by 24 give 48 by 24. The inputs stay the caller's.
WUXImage* JoinImages(WUXImage** images, int count) {
  if (!images || count <= 0) return nullptr;
  int width = 0, height = 0;
  for (int i = 0; i < count; ++i) {
    // One missing or packed image refuses the whole row.
    if (!images[i] || images[i]->GetFormat() != WUXImageRGB) return nullptr;
    width += images[i]->GetXSize();
    height = std::max(height, images[i]->GetYSize());
  }
  auto* joined = new WUXImage(width, height, XOMColor(255, 255, 255));
  int at = 0;
  for (int i = 0; i < count; ++i) {
    const WUXImage* image = images[i];
    for (int row = 0; row < image->GetYSize(); ++row) {
      const int64_t from = int64_t{row} * image->GetXSize();
      const int64_t to = int64_t{row} * width + at;
      std::memcpy(joined->GetRedData() + to, image->GetRedData() + from, image->GetXSize());
      std::memcpy(joined->GetGreenData() + to, image->GetGreenData() + from, image->GetXSize());
      std::memcpy(joined->GetBlueData() + to, image->GetBlueData() + from, image->GetXSize());
    }
    at += image->GetXSize();
  }
  return joined;
}

// --- the icon cache ---------------------------------------------------------------

namespace {

// Loads an icon for each word of the name and joins them. An empty name, or a word with no icon,
// gives null. The result is a new image even for one word, so the parts can be deleted here.
WUXImage* LoadWords(const char* name, const XOMColor* replacement) {
  const XOMColor cyan(0, 255, 255);
  StringList words = Tokenize(name);
  std::vector<WUXImage*> icons;
  for (int i = 0; words && words[i]; ++i)
    icons.push_back(replacement ? WUXPrepareIcon(words[i], &cyan, replacement, nullptr)
                                : WUXPrepareIcon(words[i], nullptr));
  DestroyStringList(words);
  WUXImage* joined = JoinImages(icons.data(), static_cast<int>(icons.size()));
  for (WUXImage* icon : icons) delete icon;
  return joined;
}

}  // namespace

ImageInfo::ImageInfo(ImageContainer* container, const char* name) : container(container) {
  this->name = strdup(name ? name : "default.bmp");
  // Declared outside the branch because replacement may point at it until LoadWords returns.
  XOMColor ownerBackground;
  // The container's background takes precedence here; SetImage without a colour asks the owner
  // first.
  const XOMColor* replacement = container ? container->GetBackground() : nullptr;
  if (!replacement && container && container->GetOwner()) {
    ownerBackground = container->GetOwner()->GetBackground();
    replacement = &ownerBackground;
  }
  image = LoadWords(this->name, replacement);
}

ImageInfo::~ImageInfo() {
  std::free(name);
  delete image;
}

void ImageInfo::SetImage(const char* newName, const XOMColor* color) {
  if (!newName) return;
  XOMColor ownerBackground;
  if (!color && container && container->GetOwner()) {
    ownerBackground = container->GetOwner()->GetBackground();
    color = &ownerBackground;
  }
  if (!color && container) color = container->GetBackground();
  // Copied before the old name is freed, since SetBackground passes in this object's own name.
  char* copy = strdup(newName);
  std::free(name);
  name = copy;
  // Pointers to the previous image taken from this object are invalid from here on.
  delete image;
  image = LoadWords(name, color);
}

ImageContainer::ImageContainer(WUXElement* owner) : owner(owner) {
  if (!owner) IMPError(11, 0, "Invalid parent for Image Container");
  if (owner) background = new XOMColor(owner->GetBackground());
}

ImageContainer::~ImageContainer() {
  // Infos are deleted whatever their counts, so users must be done with them before the container
  // goes.
  for (int i = 0; i < count; ++i) delete entries[i].info;
  std::free(entries);
  delete background;
}

ImageInfo* ImageContainer::Acquire(const char* name) {
  if (!name) name = "default.bmp";
  for (int i = 0; i < count; ++i)
    if (strcasecmp(entries[i].info->GetName(), name) == 0) {
      ++entries[i].references;
      return entries[i].info;
    }
  auto* info = new ImageInfo(this, name);
  StringList words = Tokenize(name);
  const int single = CountStringList(words) == 1;
  DestroyStringList(words);
  // A single-word icon starts with one reference more than its user holds: after one Acquire and
  // one Release the count is 1 and it stays cached. A joined picture starts at 1 and goes with its
  // last user.
  Add(info, single ? 2 : 1);
  return info;
}

// Returns the references left, 0 when the entry was removed, or -1 for an unknown name. Names
// match without case, as in Acquire.
int ImageContainer::Release(const char* name) {
  if (!name) name = "default.bmp";
  for (int i = 0; i < count; ++i)
    if (strcasecmp(entries[i].info->GetName(), name) == 0) {
      if (--entries[i].references > 0) return entries[i].references;
      Remove(entries[i].info);
      return 0;
    }
  return -1;
}

void ImageContainer::SetBackground(const XOMColor* color) {
  if (!color) return;
  delete background;
  background = new XOMColor(*color);
  // The icons are loaded afresh because the cyan pixels were already replaced in the stored
  // images, so nothing is left there to recolour.
  for (int i = 0; i < count; ++i) entries[i].info->SetImage(entries[i].info->GetName(), background);
}

int ImageContainer::Find(const ImageInfo* info) const {
  for (int i = 0; i < count; ++i)
    if (entries[i].info == info) return i;
  return -1;
}

void ImageContainer::Add(ImageInfo* info, int references) {
  // The container takes over the info. Growing may move the array, so pointers to entries must not
  // be kept across this call.
  entries = static_cast<Entry*>(std::realloc(entries, (count + 1) * sizeof(Entry)));
  entries[count++] = Entry{info, references};
}

void ImageContainer::Remove(ImageInfo* info) {
  const int at = Find(info);
  if (at < 0) return;
  // Closes the gap and keeps the order: removing index 1 of 5 moves 3 entries down.
  std::memmove(entries + at, entries + at + 1, (count - at - 1) * sizeof(Entry));
  --count;
  // With a dispatcher the deletion is merely requested, otherwise it happens at once; either way
  // the info has left the cache and Acquire will load the name anew.
  if (XOMGetDispatcher())
    info->RequestDeferredDelete();
  else
    delete info;
}
