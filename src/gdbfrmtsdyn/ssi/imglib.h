// The tiled image library of the ssilink plug-in: its eleven exported functions, and the tables, image records,
// image chain and file engine they share inside the library. It uses the standard runtime only.
#pragma once

#include <sys/types.h>

#include <cstdint>

// Shares one image record between the handle-based interface, the format rows and the standard
// file engine. Callers hold an integer handle, and img_image_of turns it into an img_image. The
// record's type tells which format applies, its backend does the raw input and output, and its
// file state holds the geometry derived when the file is opened or created. The engine's tiled
// window code goes back through the exported tile functions by handle, so the record must carry
// its handle before windows are moved.
#define IMG_EXPORT extern "C" __attribute__((visibility("default")))

IMG_EXPORT int img_openfile(const char* name, int flags);
IMG_EXPORT int img_createfile(const char* name, int lines, int samples, int bands, int type, int tileWidth,
                              int tileHeight, int bytesPerPixel);
IMG_EXPORT int img_closefile(int handle);
IMG_EXPORT int img_query_image_type(int handle);
IMG_EXPORT int img_query_dimension(int handle, int* lines, int* samples);
IMG_EXPORT int img_query_num_bands(int handle);
IMG_EXPORT int img_query_tile_size(int handle, int* tileWidth, int* tileHeight);
IMG_EXPORT int img_load_buffer(int handle, int line0, int samp0, int nlines, int nsamps, int band, void* buffer,
                               int stride, const void* fill);
IMG_EXPORT int img_dump_buffer(int handle, int line0, int samp0, int nlines, int nsamps, int band, const void* buffer,
                               int stride, const void* fill);
IMG_EXPORT int img_load_tiles(int handle, int first, int count, int band, void* buffer);
IMG_EXPORT int img_dump_tiles(int handle, int first, int count, int band, const void* buffer);

enum {
  IMG_MAX_HANDLES = 60,
  IMG_MAX_TYPES = 44,
  // Equal to IMG_MAX_TYPES, so it lies one past the last valid type index, 43.
  IMG_NO_TYPE = 44,
  IMG_MAX_BACKENDS = 100,
  IMG_CHAIN_LINKS = 10,
  IMG_TYPE_VITEC = 0,
  IMG_TYPE_HELAVA = 8,
  IMG_LAYOUT_LINES = 0,
  IMG_LAYOUT_TILES = 2,
  // A placeholder: the engine replaces it with the format's tiled or untiled layout while
  // completing the geometry. A layout that is already set is kept.
  IMG_LAYOUT_DEFAULT = 6,
};

// A window held in a buffer.
struct img_buffer_def {
  int lines = 0;
  int samples = 0;
  int line0 = 0;
  int samp0 = 0;
  int stride = 0;
  int bytes = 0;
  int bits = 0;
  uint16_t fill = 0;
};

// A look-up table of a remap link.
struct img_lut_desc {
  int bitsIn = 0;
  int bitsOut = 0;
  int entries = 0;
  uint16_t* table = nullptr;
  int ownsTable = 0;
};

enum { IMG_LINK_NONE = 0, IMG_LINK_LUT_CREATE = 1, IMG_LINK_REMAP = 3 };
enum { IMG_OUT_CALLER, IMG_OUT_FRESH, IMG_OUT_IN_PLACE };

struct img_chain_link {
  img_lut_desc* data = nullptr;
  int ownsData = 0;
  img_buffer_def out;
  int outChoice = IMG_OUT_IN_PLACE;
  int freeInput = 0;
  int changed = 0;
  int kind = IMG_LINK_NONE;
  // LUT creation
  int (*create)(const void* buffer, const img_buffer_def* def, uint16_t* table, int bitsOut) = nullptr;
  int createBits = 0;
  uint16_t* lut = nullptr;
  int pair = -1;
  // Remap
  int outBits = 0;
  int (*apply)(const img_lut_desc* lut, const void* in, const img_buffer_def* inDef, void* out,
               const img_buffer_def* outDef) = nullptr;
  int (*inputDef)(const img_lut_desc* lut, const img_buffer_def* out, img_buffer_def* in) = nullptr;
  // The buffer the link writes, set by preparation.
  void* outBuffer = nullptr;
};

struct img_chain {
  int empty = 1;
  int prepared = 0;
  int maxBits = 0;
  int outBits = 0;
  void* work = nullptr;
  int workOwned = 0;
  img_buffer_def workDef;
  void* caller = nullptr;
  img_buffer_def callerDef;
  img_chain_link links[IMG_CHAIN_LINKS];
};

// The open file of an image. Positions are 64-bit: a band may pass 2 GB.
struct img_file_state {
  // The standard engine stores the same descriptor in readFd and writeFd, so reads and writes
  // share one file position.
  int readFd = -1;
  int writeFd = -1;
  // Measured again after the engine's writes, because extending the file starts from this value.
  int64_t endOfFile = 0;
  int64_t endLimit = 0;
  // Byte position of the first pixel: 0 for Helava, whose header words follow the pixels, and 244
  // for a VITec file the engine creates.
  int64_t dataOffset = 0;
  // Bytes of one band, counted with the padded lines and samples.
  int64_t bandSize = 0;
  int tilesAcross = 0;
  int tilesDown = 0;
  // Zero marks an image without tiles; the engine's tile functions then return 0 and leave the
  // buffer alone.
  int64_t tileSize = 0;
  int paddedSamples = 0;
  int paddedLines = 0;
};

// The engine expects POSIX-like results: open answers -1 on failure, and read and write may move
// fewer bytes than asked, with a negative value for an error.
struct img_io_backend {
  char name[64] = {};
  int enabled = 0;
  int (*open)(const char* name, int flags, int permission) = nullptr;
  int (*close)(int fd) = nullptr;
  ssize_t (*read)(int fd, void* buffer, size_t count) = nullptr;
  ssize_t (*write)(int fd, const void* buffer, size_t count) = nullptr;
  off_t (*seek)(int fd, off_t offset, int origin) = nullptr;
};

// Before a create the sizes must already be filled in; an open takes them from the file's header
// instead.
struct img_image {
  int type = IMG_NO_TYPE;
  char* fileName = nullptr;
  const img_io_backend* backend = nullptr;
  int flags = 0;
  int samples = 0;
  int lines = 0;
  int tileWidth = 0;
  int tileHeight = 0;
  int bands = 0;
  int bytesPerPixel = 0;
  int bitsPerPixel = 0;
  // Set to 1 when the file's byte order differs from the host's. Pixels are swapped only when they
  // are 2 bytes wide.
  int swap = 0;
  int layout = IMG_LAYOUT_DEFAULT;
  unsigned char* header = nullptr;
  // Exists from a successful open or create until close, and is null otherwise.
  img_file_state* file = nullptr;
  int handle = -1;
  img_chain chain;
};

struct img_format {
  int registered = 0;
  const char* name = nullptr;
  const char* extension = nullptr;
  int (*open)(img_image*) = nullptr;
  int (*create)(img_image*) = nullptr;
  int (*close)(img_image*) = nullptr;
  // The standard engine counts stride in pixels, not bytes, from one buffer line to the next.
  int (*readWindow)(img_image*, int line0, int samp0, int nlines, int nsamps, int band, void* buffer,
                    int stride) = nullptr;
  int (*writeWindow)(img_image*, int line0, int samp0, int nlines, int nsamps, int band, const void* buffer, int stride,
                     const void* fill) = nullptr;
  // Tiles are numbered row by row from 0 and lie back to back in the buffer, in the file's byte
  // order.
  int (*readTiles)(img_image*, int first, int count, int band, void* buffer) = nullptr;
  int (*writeTiles)(img_image*, int first, int count, int band, const void* buffer) = nullptr;
};

// Library state shared by the interface and the file engine.
img_image* img_image_of(int handle);
// Nonzero silences the messages of the engine's tile reader; its return value still tells of the
// failure.
extern int img_quiet;

// The format rows' registration entries (one per type; only VITec and Helava exist).
void img_register_vitec(img_format* row);
void img_register_helava(img_format* row);

// The standard file engine's tiled window reader and line reader.
int img_read_tiled(img_image* img, int line0, int samp0, int nlines, int nsamps, int band, void* buffer, int stride);
int img_read_nontiled(img_image* img, int line0, int samp0, int nlines, int nsamps, int band, void* buffer, int stride);

// The image chain.
void img_chain_init(img_image* img);
void img_chain_release(img_image* img);
int img_set_auto_16to8bit_mapdown(img_image* img);
void* img_chain_prepare_operations(int handle, void* callerBuffer, const img_buffer_def* callerDef,
                                   img_buffer_def* readDef);
int img_apply_img_chain(int handle);
void img_chain_release_work(img_image* img);
int img_chain_create_16to8_lut(const void* buffer, const img_buffer_def* def, uint16_t* table, int bitsOut);
int img_chain_compute_stretch_lut(const uint32_t* histogram, int bitsIn, const img_lut_desc* lut, uint16_t* table);
