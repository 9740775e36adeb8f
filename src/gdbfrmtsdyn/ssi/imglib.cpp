// The tiled image library's tables (handles, formats, file-access backends) and its eleven exported functions:
// opening, creating and closing images, the queries, and windows and tiles loaded and dumped.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "gdbfrmtsdyn/ssi/imglib.h"

// Keeps open images in a fixed table indexed by handle and passes the work on to the function
// pointers of each image's format. Opening or creating sets up the tables on first use, takes a
// handle, lets the format fill or use the record, and then starts the image chain. Window loads
// run through that chain, so they may deliver another depth than the file's, while window dumps
// and tile calls go directly to the format in the file's own depth. Closing lets the format finish
// before the record is freed and its handle returned.
int img_quiet = 0;

namespace {

bool gInitialised = false;
img_image* gImages[IMG_MAX_HANDLES] = {};
// A stack whose first gFreeCount entries are the free handles, so the handle closed last is the
// next one given out.
int gFreeHandles[IMG_MAX_HANDLES];
int gFreeCount = 0;
img_format gFormats[IMG_MAX_TYPES];
img_io_backend gBackends[IMG_MAX_BACKENDS];
int gBackendCount = 0;

// The system's open takes a variable argument list, so its address does not fit the three-argument
// pointer a backend holds; this wrapper does.
int PosixOpen(const char* name, int flags, int permission) { return ::open(name, flags, permission); }

// Refused for a name already present and beyond the table's rows.
int RegisterBackend(const char* name, int (*open)(const char*, int, int), int (*close)(int),
                    ssize_t (*read)(int, void*, size_t), ssize_t (*write)(int, const void*, size_t),
                    off_t (*seek)(int, off_t, int)) {
  // The length test leaves room for the terminator, so the copy below cannot cut a name short and
  // make it match another.
  if (gBackendCount >= IMG_MAX_BACKENDS || std::strlen(name) >= sizeof gBackends[0].name) return -1;
  for (int i = 0; i < gBackendCount; ++i)
    if (std::strcmp(gBackends[i].name, name) == 0) return -1;
  img_io_backend& b = gBackends[gBackendCount++];
  std::snprintf(b.name, sizeof b.name, "%s", name);
  b.open = open;
  b.close = close;
  b.read = read;
  b.write = write;
  b.seek = seek;
  b.enabled = 1;  // no start-up check
  return 0;
}

// Returns null for an unknown or disabled name; NewImage stores that null in the record and still
// succeeds.
const img_io_backend* FindBackend(const char* name) {
  for (int i = 0; i < gBackendCount; ++i)
    if (gBackends[i].enabled && std::strcmp(gBackends[i].name, name) == 0) return &gBackends[i];
  return nullptr;
}

void Initialise() {
  if (gInitialised) return;
  // Handle 0 is handed out first.
  for (int i = 0; i < IMG_MAX_HANDLES; ++i) gFreeHandles[i] = IMG_MAX_HANDLES - 1 - i;
  gFreeCount = IMG_MAX_HANDLES;
  for (img_format& f : gFormats) f = img_format{};
  // A format sits in the row of its type number, which is why img->type can index gFormats
  // directly everywhere else.
  for (int type = 0; type < 25; ++type) {
    if (type == IMG_TYPE_VITEC) img_register_vitec(&gFormats[type]);
    if (type == IMG_TYPE_HELAVA) img_register_helava(&gFormats[type]);
  }
  RegisterBackend("", PosixOpen, ::close, ::read, ::write, ::lseek);
  gInitialised = true;
}

// A handle and a record with its defaults, the name split into file name and backend; -1 when none is free.
int NewImage(const char* name, int flags) {
  if (gFreeCount == 0) {
    std::fprintf(stderr, "No more open images available!!!\n");
    errno = EMFILE;
    return -1;
  }
  const int handle = gFreeHandles[--gFreeCount];
  img_image* img = new (std::nothrow) img_image;
  const char* text = name;
  while (*text == '@') ++text;
  const char* at = std::strchr(text, '@');
  const size_t length = at ? static_cast<size_t>(at - text) : std::strlen(text);
  char* fileName = img ? static_cast<char*>(std::malloc(length + 1)) : nullptr;
  if (!fileName) {
    delete img;
    std::fprintf(stderr, "Out of memory!!!\n");
    // Puts the handle back, as no image was stored under it.
    gFreeHandles[gFreeCount++] = handle;
    return -1;
  }
  std::memcpy(fileName, text, length);
  fileName[length] = 0;
  img->fileName = fileName;
  img->backend = FindBackend(at ? at + 1 : "");
  img->flags = flags;
  img->handle = handle;
  gImages[handle] = img;
  return handle;
}

// Frees the record and what it owns without calling the format's close function, which
// img_closefile does beforehand. It also runs for images whose opening failed before
// img_chain_init, so a new record's defaults must already describe an empty chain.
void DropImage(int handle) {
  img_image* img = gImages[handle];
  img_chain_release(img);
  std::free(img->fileName);
  std::free(img->header);
  delete img;
  gImages[handle] = nullptr;
  gFreeHandles[gFreeCount++] = handle;
}

// Needs the pixel size and depth in the record, so it runs after the format has opened or created
// the file. Images of 2-byte pixels get the mapdown; others keep an empty chain. If the mapdown
// fails the image is closed and the handle is no longer valid.
int StartChain(int handle) {
  img_image* img = gImages[handle];
  img_chain_init(img);
  if (img->bytesPerPixel == 2 && img_set_auto_16to8bit_mapdown(img) != 0) {
    std::fprintf(stderr, "DO_16_TO_8: Error in img_set_auto_16to8bit_mapdown()\n");
    img_closefile(handle);
    return -1;
  }
  return handle;
}

// The access modes are values within this mask, not separate bits, so callers compare the result
// with == instead of testing a flag.
int AccessMode(const img_image* img) { return img->flags & O_ACCMODE; }

enum Placement { kOutside, kInside, kPartial };

// The ends are summed in 64 bits so that a large start plus size cannot overflow. A window
// starting exactly at the image's end counts as partial: with 100 lines, line0 = 100 and nlines =
// 10 pass the test, and Clip then leaves 0 lines.
Placement Place(const img_image* img, int line0, int samp0, int nlines, int nsamps) {
  const int64_t lineEnd = int64_t{line0} + nlines, sampEnd = int64_t{samp0} + nsamps;
  if (lineEnd <= 0 || line0 > img->lines || sampEnd <= 0 || samp0 > img->samples) return kOutside;
  if (line0 >= 0 && samp0 >= 0 && lineEnd <= img->lines && sampEnd <= img->samples) return kInside;
  return kPartial;
}

// Cuts a window to the image: *skippedLines and *skippedSamples say how far its start moved.
void Clip(const img_image* img, int* line0, int* samp0, int* nlines, int* nsamps, int* skippedLines,
          int* skippedSamples) {
  *skippedLines = *line0 < 0 ? -*line0 : 0;
  *skippedSamples = *samp0 < 0 ? -*samp0 : 0;
  *line0 += *skippedLines;
  *nlines -= *skippedLines;
  *samp0 += *skippedSamples;
  *nsamps -= *skippedSamples;
  // Runs after the start has moved: in an image of 10 lines, line0 = -5 with nlines = 20 first
  // becomes 0 with 15, then 15 is cut to 10.
  if (*line0 + *nlines > img->lines) *nlines = img->lines - *line0;
  if (*samp0 + *nsamps > img->samples) *nsamps = img->samples - *samp0;
}

// Fills nsamps pixels of each line and leaves the rest of the stride untouched.
void FillWindow(void* buffer, const img_buffer_def& def, int nlines, int nsamps) {
  for (int i = 0; i < nlines; ++i) {
    unsigned char* line = static_cast<unsigned char*>(buffer) + int64_t{i} * def.stride * def.bytes;
    if (def.bytes == 1) {
      std::memset(line, def.fill & 0xff, static_cast<size_t>(nsamps));
    } else {
      for (int j = 0; j < nsamps; ++j) std::memcpy(line + int64_t{j} * 2, &def.fill, 2);
    }
  }
}

}  // namespace

img_image* img_image_of(int handle) { return handle >= 0 && handle < IMG_MAX_HANDLES ? gImages[handle] : nullptr; }

// Tries the registered formats in type order, and the first whose open does not return -1 keeps
// the image. If its chain then cannot be started, the call fails without trying later formats.
int img_openfile(const char* name, int flags) {
  Initialise();
  const int handle = NewImage(name ? name : "", flags);
  if (handle < 0) return -1;
  img_image* img = gImages[handle];
  for (int type = 0; type < IMG_MAX_TYPES; ++type) {
    if (!gFormats[type].registered || !gFormats[type].open) continue;
    img->type = type;
    if (gFormats[type].open(img) != -1) return StartChain(handle);
  }
  img->type = IMG_NO_TYPE;
  DropImage(handle);
  // Set after DropImage so that the clean-up cannot overwrite it.
  errno = EINVAL;
  return -1;
}

int img_createfile(const char* name, int lines, int samples, int bands, int type, int tileWidth, int tileHeight,
                   int bytesPerPixel) {
  Initialise();
  if (!name || !*name) {
    std::fprintf(stderr, "No image file name specified!!\n");
    return -1;
  }
  if (type < 0 || type >= IMG_MAX_TYPES) {
    std::fprintf(stderr, "Unwritable image type specified as output!!\n");
    return -1;
  }
  if (!gFormats[type].registered) {
    std::fprintf(stderr, "Unsupported image file type!!\n");
    return -1;
  }
  // Checked before NewImage, so a refused type uses up no handle.
  if (!gFormats[type].writeWindow || !gFormats[type].create) {
    std::fprintf(stderr, "Unwritable image type specified as output!!\n");
    return -1;
  }
  const int handle = NewImage(name, O_RDWR | O_CREAT | O_TRUNC);
  if (handle < 0) return -1;
  img_image* img = gImages[handle];
  img->type = type;
  img->lines = lines;
  img->samples = samples;
  img->tileWidth = tileWidth;
  img->tileHeight = tileHeight;
  img->bands = bands;
  img->bytesPerPixel = bytesPerPixel;
  // A 2-byte image is recorded as 12 bits deep, which gives its mapdown table 4096 entries; 1 byte
  // gives 8 bits.
  img->bitsPerPixel = bytesPerPixel == 2 ? 12 : 8 * bytesPerPixel;
  img->layout = IMG_LAYOUT_DEFAULT;
  if (gFormats[type].create(img) == -1) {
    DropImage(handle);
    std::fprintf(stderr, "img_createfile: could not create %s!\n", name);
    return -1;
  }
  return StartChain(handle);
}

// An invalid or already closed handle is accepted and gives 0. The format's close function comes
// first because it still needs the record.
int img_closefile(int handle) {
  img_image* img = img_image_of(handle);
  if (!img) return 0;
  if (img->file && gFormats[img->type].close) gFormats[img->type].close(img);
  DropImage(handle);
  return 0;
}

int img_query_image_type(int handle) {
  const img_image* img = img_image_of(handle);
  return img ? img->type : IMG_NO_TYPE;
}

int img_query_dimension(int handle, int* lines, int* samples) {
  const img_image* img = img_image_of(handle);
  if (!img) return -1;
  if (lines) *lines = img->lines;
  if (samples) *samples = img->samples;
  return 0;
}

int img_query_num_bands(int handle) {
  const img_image* img = img_image_of(handle);
  return img ? img->bands : -1;
}

int img_query_tile_size(int handle, int* tileWidth, int* tileHeight) {
  const img_image* img = img_image_of(handle);
  if (!img) return -1;
  if (tileWidth) *tileWidth = img->tileWidth;
  if (tileHeight) *tileHeight = img->tileHeight;
  return 0;
}

// The caller's buffer holds pixels of the chain's output depth, so with the mapdown a 2-byte image
// arrives as one byte a pixel; stride counts pixels. Parts of the window outside the image receive
// the fill value. A nonzero result from the format's read is returned as it is.
int img_load_buffer(int handle, int line0, int samp0, int nlines, int nsamps, int band, void* buffer, int stride,
                    const void* fill) {
  if (handle < 0 || handle >= IMG_MAX_HANDLES || !gImages[handle]) {
    std::fprintf(stderr, handle < 0 || handle >= IMG_MAX_HANDLES
                             ? "img_validate_img_handle: img_handle is out of range\n"
                             : "img_validate_img_handle: img_handle not open\n");
    std::fprintf(stderr, "img_load_buffer: img_validate_img_handle()\n");
    return -1;
  }
  img_image* img = gImages[handle];
  const img_format& format = gFormats[img->type];
  if (AccessMode(img) == O_WRONLY || !format.readWindow) {
    std::fprintf(stderr, "img_load_buffer: not a readable image!\n");
    return -1;
  }
  if (nsamps > stride) {
    std::fprintf(stderr, "img_load_buffer: nsamps can not exceed stride!\n");
    return -1;
  }
  if (band < 0 || band >= img->bands) {
    std::fprintf(stderr, "img_load_buffer: band %d not available!\n", band);
    return -1;
  }
  if (nlines < 0 || nsamps < 0 || !buffer) return -1;
  img_buffer_def callerDef;
  callerDef.lines = nlines;
  callerDef.samples = nsamps;
  callerDef.line0 = line0;
  callerDef.samp0 = samp0;
  callerDef.stride = stride;
  callerDef.bits = img->chain.outBits;
  callerDef.bytes = (callerDef.bits - 1) / 8 + 1;
  // Takes a single byte. With the mapdown it is painted as a 2-byte pixel and then goes through
  // the table: 0 stays 0, since entry 0 is always 0, but other values may change.
  callerDef.fill = fill ? *static_cast<const unsigned char*>(fill) : 0;
  img_buffer_def readDef;
  unsigned char* read = static_cast<unsigned char*>(img_chain_prepare_operations(handle, buffer, &callerDef, &readDef));
  if (!read) return -1;
  const Placement place = Place(img, line0, samp0, nlines, nsamps);
  // Paints the whole window before it is clipped, so the read then overwrites just the part the
  // image covers.
  if (place != kInside) FillWindow(read, readDef, nlines, nsamps);
  // The chain still has to run, as it moves the painted pixels into the caller's buffer and
  // releases the working one.
  if (place == kOutside) return img_apply_img_chain(handle);
  if (place == kPartial) {
    int skippedLines = 0, skippedSamples = 0;
    Clip(img, &line0, &samp0, &nlines, &nsamps, &skippedLines, &skippedSamples);
    read += (int64_t{skippedLines} * readDef.stride + skippedSamples) * readDef.bytes;
  }
  // A window that only touches the image's last edge holds none of its pixels.
  const int result =
      nlines > 0 && nsamps > 0 ? format.readWindow(img, line0, samp0, nlines, nsamps, band, read, readDef.stride) : 0;
  if (result != 0) {
    // The apply is skipped on this path, so the working buffer has to be released here.
    img_chain_release_work(img);
    return result;
  }
  return img_apply_img_chain(handle);
}

// The chain plays no part, so the buffer must hold the file's own pixel size, 2 bytes where a load
// of the same image may deliver 1. A window wholly outside the image counts as success and writes
// nothing.
int img_dump_buffer(int handle, int line0, int samp0, int nlines, int nsamps, int band, const void* buffer, int stride,
                    const void* fill) {
  img_image* img = img_image_of(handle);
  if (!img || AccessMode(img) == O_RDONLY || !gFormats[img->type].writeWindow) return -1;
  if (nsamps > int64_t{stride} * img->bytesPerPixel) {
    std::fprintf(stderr, "img_dump_buffer: nlines can not exceed stride*depth!\n");
    return -1;
  }
  if (band < 0 || band >= img->bands) {
    std::fprintf(stderr, "img_dump_buffer: band %d not available!\n", band);
    return -1;
  }
  if (nlines < 0 || nsamps < 0 || !buffer) return -1;
  const Placement place = Place(img, line0, samp0, nlines, nsamps);
  if (place == kOutside) return 0;
  const unsigned char* source = static_cast<const unsigned char*>(buffer);
  if (place == kPartial) {
    int skippedLines = 0, skippedSamples = 0;
    // The source moves on with the clipped start: 2 lines and 3 samples skipped at stride 100 and
    // 2 bytes a pixel advance it by 203 * 2 = 406 bytes.
    Clip(img, &line0, &samp0, &nlines, &nsamps, &skippedLines, &skippedSamples);
    source += (int64_t{skippedLines} * stride + skippedSamples) * img->bytesPerPixel;
  }
  if (nlines <= 0 || nsamps <= 0) return 0;
  return gFormats[img->type].writeWindow(img, line0, samp0, nlines, nsamps, band, source, stride, fill);
}

// Delivers tiles as the format reads them, without the mapdown. The tile range, band and buffer
// are not checked here but passed on to the format.
int img_load_tiles(int handle, int first, int count, int band, void* buffer) {
  img_image* img = img_image_of(handle);
  if (!img || AccessMode(img) == O_WRONLY || !gFormats[img->type].readTiles) return -1;
  return gFormats[img->type].readTiles(img, first, count, band, buffer);
}

// Returns -1 for a closed handle, an image opened read-only or a format that cannot write tiles;
// otherwise the result is the format's own.
int img_dump_tiles(int handle, int first, int count, int band, const void* buffer) {
  img_image* img = img_image_of(handle);
  if (!img || AccessMode(img) == O_RDONLY || !gFormats[img->type].writeTiles) return -1;
  return gFormats[img->type].writeTiles(img, first, count, band, buffer);
}
