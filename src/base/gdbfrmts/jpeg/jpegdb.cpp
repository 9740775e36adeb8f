// The JPEG driver: the codec started, restarted and stepped a line at a time, whole windows copied out of the
// decoded line, lines handed to the encoder in order, georeferencing from world files and TAB files, movie frames
// and the slots.
#include "base/gdbfrmts/jpeg/jpegdb.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdbfrmts/bil/bil.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/jpeg/jio.h"
#include "base/gdbfrmts/mapinfo/coordsys.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/promote.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Keeps one record per open JPEG on a list and lets the raw engine reach its pixels through line
// callbacks. On reading, DecodeTo steps a forward-only decompressor until the wanted line is in
// the record's line buffer, and starts it afresh to go back; on writing, the same buffer collects
// the channels of one line until a later line or the close hands it to the compressor. Errors
// raised inside the codec unwind to the trap in the public functions, so the broken flag stays set
// around codec calls to mark a lost state. Movie frames use a separate compressor and no record.
struct JDBFile {
  JDBFile* next = nullptr;
  // The handle callers hold, made by fpAlloc; null until the file is far enough along to have one.
  // The disk file itself is dk.
  FILE* handle = nullptr;
  FILE* dk = nullptr;
  int mode = 0;  // 0 read, 1 write
  // Mode decides which of the two codec structures is created; the other stays zeroed and must not
  // be destroyed.
  jpeg_decompress_struct in{};
  jpeg_compress_struct out{};
  jpeg_error_mgr errors{};
  bool codec = false;  // a decompressor or compressor exists
  // One line of width * channels bytes, interleaved by pixel: the last line decoded when reading,
  // the line still being filled when writing.
  std::vector<uint8_t> line;
  int channels = 1, width = 0, height = 0;
  J_COLOR_SPACE outputSpace = JCS_GRAYSCALE;
  // The line buffer holds line decoded - 1, so 0 means that it holds nothing yet.
  int decoded = 0;      // lines the decompressor has given
  bool broken = false;  // a codec call did not return: its state is lost
  // The WORLD creation option: storing a projection also writes a .jgw file.
  bool world = false;
};

JDBFile* gFiles = nullptr;

// Promote brings the matching record to the head of the list, which is why gFiles is the answer
// after it succeeds.
JDBFile* Find(const void* fp) { return fp && IMPHandleValid(fp) && Promote(fp, &gFiles) ? gFiles : nullptr; }
// For callers that need a record: an unknown handle raises error 11, which unwinds, so they use
// the result without a check.
JDBFile* Known(FILE* fp) {
  JDBFile* r = Find(fp);
  if (!r) IMPErrChar(11, IMP_ERROR, "fp", "");
  return r;
}

// Must run before the codec is created, since creation can already report an error through
// codec->err.
void UseOurErrors(JDBFile* r, jpeg_common_struct* codec) {
  codec->err = jpeg_std_error(&r->errors);
  r->errors.error_exit = JDBError;
  r->errors.output_message = JDBError;
}

// Clears the flag first, so a second call, as from Release after a reopen that failed early, does
// nothing.
void DestroyCodec(JDBFile* r) {
  if (!r->codec) return;
  r->codec = false;
  if (r->mode == 0)
    jpeg_destroy_decompress(&r->in);
  else
    jpeg_destroy_compress(&r->out);
}

// Everything a record holds, each part released whatever the others do.
void Release(JDBFile* r) {
  DestroyCodec(r);
  // Both handles are copied out because the record is deleted before they are closed.
  FILE* fp = r->handle;
  FILE* dk = r->dk;
  UnlinkRecord(&gFiles, r);
  delete r;
  // Null when making the file failed before fpAlloc. RawPromote is asked first because the failure
  // may also have come before RawDefine.
  if (fp) {
    IMPTrapHere([&] {
      if (RawPromote(fp)) RawClose(fp);
    });
    // The file object is found by the handle: left behind, it would stand
    // for the next file whose handle takes the same address.
    if (const auto destroy = GDBGetFileObjectHooks().DestroyFileObject) IMPTrapHere([&] { destroy(fp); });
    fpDealloc(fp);
  }
  // The disk file goes after the codec and the raw engine, which may still refer to it. In write
  // mode Close has finished the stream by now.
  if (dk) IMPTrapHere([&] { DKClose(dk); });
}

// Holds a record being made until it is handed out.
struct Pending {
  // Linked into the list at once, so that Release can unlink it in the same way whether the open
  // succeeded or not.
  JDBFile* r = new JDBFile;
  Pending() {
    r->next = gFiles;
    gFiles = r;
  }
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;
  ~Pending() {
    if (r) Release(r);
  }
  // Giving up the pointer is what stops the destructor from releasing the file; call it last, when
  // nothing more can fail.
  FILE* Keep() {
    FILE* fp = r->handle;
    r = nullptr;
    return fp;
  }
};

// Error 11 naming the property of the stream that this driver cannot read.
[[noreturn]] void Unsupported(const char* property, int value) {
  IMPError(11, IMP_ERROR, NLSLookup("@JPEGUnsupported_TXT_NUM_:JPEG %s = %d is not supported.\n"), property, value);
  // Not reached, as the error unwinds; it keeps the noreturn promise.
  std::abort();
}

// A dot before the last slash belongs to a directory, so "a.tab/image" has no extension. The match
// is all lower or all upper case: "Tab" is refused.
bool HasExtension(const std::string& path, const char* lower, const char* upper) {
  const size_t slash = path.rfind('/'), dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  const std::string e = path.substr(dot + 1);
  return e == lower || e == upper;
}

std::string WithExtension(const char* path, const char* extension) {
  std::unique_ptr<char, decltype(&std::free)> p(IMPSetExtension(path, extension), std::free);
  return p ? p.get() : "";
}

// The sample precision of the stream's frame header, 0 when none is found
// among its first segments: the codec of this build refuses anything but
// 8 bits with a message of its own, and the caller is told which field.
int FramePrecision(FILE* dk) {
  // Skips the two-byte start-of-image marker.
  int64_t at = 2;
  for (int segments = 0; segments < 64; ++segments) {
    uint8_t m[5];
    if (DKRead(dk, m, at, 5) != 5 || m[0] != 0xFF) return 0;
    const int marker = m[1];
    // C0 to CF are the frame headers except C4, C8 and CC, which are other segments. The precision
    // is the byte right after the two length bytes.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) return m[4];
    // Scan data or the end of the image: no frame header was found before it.
    if (marker == 0xDA || marker == 0xD9) return 0;
    // The stored length counts its own two bytes but not the marker. A JFIF segment of length 16
    // at offset 2 therefore leads to offset 20.
    at += 2 + (m[2] << 8 | m[3]);
  }
  return 0;
}

void StartDecoding(JDBFile* r, bool first) {
  // The codec's source reads on from the current position, so a restart has to rewind the file.
  DKFSeek(r->dk, 0, 0);
  UseOurErrors(r, reinterpret_cast<jpeg_common_struct*>(&r->in));
  jpeg_create_decompress(&r->in);
  r->codec = true;
  // Stays true if a call below raises an error, and then the next DecodeTo starts over instead of
  // using a half-started codec.
  r->broken = true;
  r->decoded = 0;
  // Needed after each creation, which clears the structure; the source is allocated from the
  // codec's own memory pool.
  JPEGStreamSource(&r->in, r->dk);
  jpeg_read_header(&r->in, TRUE);
  if (r->in.data_precision != 8) Unsupported("BITSPERSAMPLE", r->in.data_precision);
  if (first) {
    const J_COLOR_SPACE space = r->in.jpeg_color_space;
    if (space == JCS_GRAYSCALE) {
      r->channels = 1;
      r->outputSpace = JCS_GRAYSCALE;
    } else if (space == JCS_RGB || space == JCS_YCbCr) {
      // YCbCr is the usual storage of colour JPEGs; the codec converts it, so callers see RGB
      // either way.
      r->channels = 3;
      r->outputSpace = JCS_RGB;
    } else {
      Unsupported("COLOURSPACE", static_cast<int>(space));
    }
  }
  // Has to be set between reading the header, which puts a default there, and starting the
  // decompressor, which acts on it.
  r->in.out_color_space = r->outputSpace;
  jpeg_start_decompress(&r->in);
  r->broken = false;
}

void Reopen(JDBFile* r) {
  DebugOver(2, "<JpegReOpen>\n");
  DestroyCodec(r);
  StartDecoding(r, false);
}

// Overwrites the line buffer with the next line. The count grows after the codec returns, so a
// failed line is not counted.
void DecodeOne(JDBFile* r) {
  JSAMPROW row = r->line.data();
  r->broken = true;
  jpeg_read_scanlines(&r->in, &row, 1);
  r->broken = false;
  ++r->decoded;
}

// Leaves the line in the line buffer.
void DecodeTo(JDBFile* r, int line) {
  if (line < 0 || line >= r->height) IMPErrInt(11, IMP_ERROR, "line", line, -1);
  if (r->broken) Reopen(r);
  if (r->decoded == 0) DecodeOne(r);
  if (r->decoded > line + 1) {
    Reopen(r);
    DecodeOne(r);
  }
  while (r->decoded < line + 1) DecodeOne(r);
}

// Channels count from 1. In a three-channel file channel 2 takes bytes 1, 4, 7 and so on. Reading
// the other channels of the same line costs no decoding, because the line is still in the buffer.
int ReadLine(FILE* fp, intptr_t channel, int line, int count, void* buffer) {
  JDBFile* r = Known(fp);
  DecodeTo(r, line);
  // A count beyond the width copies the width and leaves the rest of the caller's buffer as it
  // was.
  const int n = count < r->width ? count : r->width;
  uint8_t* to = static_cast<uint8_t*>(buffer);
  const uint8_t* from = r->line.data() + (channel - 1);
  for (int i = 0; i < n; ++i) to[i] = from[i * r->channels];
  return count;
}

// The line reader of files being written: the compressor cannot give lines back, so reads answer
// zeros.
int ReadFake(FILE*, intptr_t, int, int count, void* buffer) {
  std::memset(buffer, 0, static_cast<size_t>(count > 0 ? count : 0));
  return count;
}

// Gives the buffer to the compressor as its next line. If that raises an error, broken stays set,
// and later writes are refused and Close leaves the stream unfinished.
void HandOver(JDBFile* r) {
  JSAMPROW row = r->line.data();
  r->broken = true;
  jpeg_write_scanlines(&r->out, &row, 1);
  r->broken = false;
}

// The codec takes lines in order: the line being filled is the codec's
// next one, handed over when a later line arrives (lines skipped go as
// zeros).
int WriteLine(FILE* fp, intptr_t channel, int line, int count, void* samples) {
  JDBFile* r = Known(fp);
  if (r->broken)
    IMPError(11, IMP_ERROR, NLSLookup("@JPEGStreamFailed_FLN_:The JPEG stream of %s failed.\n"), fp2filename(fp));
  if (line < 0 || line >= r->height) IMPErrInt(11, IMP_ERROR, "line", line, -1);
  // The compressor's count of lines taken is also the number of the line now in the buffer.
  const int next = static_cast<int>(r->out.next_scanline);
  // That line is already encoded. Writing a whole channel and then the next one ends here, so
  // callers must write all channels of a line before moving on.
  if (line < next)
    IMPError(11, IMP_ERROR,
             NLSLookup("@JPEGCanNotWriteBandInterleavedDataLine_NUM_After_NUM_:JPEG can not write band interleaved "
                       "data line %d after %d\n"),
             line, next - 1);
  if (line > next) {
    HandOver(r);
    std::fill(r->line.begin(), r->line.end(), 0);
    while (static_cast<int>(r->out.next_scanline) < line) HandOver(r);
  }
  const int n = count < r->width ? count : r->width;
  const uint8_t* from = static_cast<const uint8_t*>(samples);
  uint8_t* to = r->line.data() + (channel - 1);
  for (int i = 0; i < n; ++i) to[i * r->channels] = from[i];
  return count;
}

// Whole windows of a file being read go from the decoded line to the
// caller's buffer in one copy, without a line per channel between them;
// anything else (resampling, writing) goes through the engine.
int ByteChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer, int bufferWidth,
               int bufferHeight, int listLength, const int* channels) {
  JDBFile* r = Find(fp);
  // The window must lie inside the image and match the buffer size. The bounds are tested by
  // subtraction, so that a large offset cannot overflow the sum.
  bool direct = r && r->mode == 0 && func == 0 && buffer && channels && listLength >= 1 && xSize == bufferWidth &&
                ySize == bufferHeight && xOffset >= 0 && yOffset >= 0 && xSize >= 1 && ySize >= 1 &&
                xOffset <= r->width - xSize && yOffset <= r->height - ySize;
  // True when the list is exactly the file's channels in file order, as 1, 2, 3 for a colour file;
  // a row is then one memcpy.
  bool inOrder = direct && listLength == r->channels;
  for (int k = 0; direct && k < listLength; ++k) {
    direct = channels[k] >= 1 && channels[k] <= r->channels;
    inOrder = inOrder && channels[k] == k + 1;
  }
  if (!direct)
    return RawByteChanIO(fp, func, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight, listLength,
                         channels);
  for (int j = 0; j < ySize; ++j) {
    DecodeTo(r, yOffset + j);
    const uint8_t* from = r->line.data() + int64_t{xOffset} * r->channels;
    // The caller's buffer is interleaved by pixel as well: with xSize 100 and three channels, row
    // 2 starts at byte 600. The 64-bit products keep large windows from overflowing.
    uint8_t* to = buffer + int64_t{j} * xSize * listLength;
    if (inOrder) {
      std::memcpy(to, from, static_cast<size_t>(xSize) * listLength);
      continue;
    }
    for (int64_t i = 0; i < xSize; ++i)
      for (int k = 0; k < listLength; ++k) to[i * listLength + k] = from[i * r->channels + channels[k] - 1];
  }
  return 0;
}

// Needs the handle and the final size. Defines the file to the raw engine as pixel-interleaved,
// then attaches the line functions to each channel, with the channel number from 1 that they index
// by.
void Describe(JDBFile* r, FCNLineFunc read, FCNLineFunc write) {
  FILE* fp = r->handle;
  if (RawDefine(fp, r->width, r->height, r->channels, 1, RAW_INTERLEAVE_PIXEL, 0) != 0) {
    // Copied first, because raising the new error may overwrite the text it is given.
    const std::string why = IMPErrString() ? IMPErrString() : "";
    IMPError(IMPErrno(), IMP_ERROR, "%s", why.c_str());
  }
  for (int k = 1; k <= r->channels; ++k) FCNSetChanInfo(fp, k, 1, 1, read, write, k);
}

FILE* Open(const char* path, const char* mode) {
  DebugOver(2, "<JDBOpen `%s' %s>\n", path, mode);
  if (std::strcmp(mode, "r") != 0)
    IMPError(46, IMP_ERROR,
             NLSLookup("@UnableOpenJPEG-JFIFForUpdate_FLN_:Unable to open JPEG JFIF files for update access.\nFILE = "
                       "%s\n"),
             path);
  std::string image = path;
  // A TAB file names its image. Without a name in it the path is kept as it stands.
  if (HasExtension(image, "tab", "TAB")) {
    const std::string named = MapInfoRasterFile(path, "jpg");
    if (!named.empty()) image = named;
  }
  Pending pending;
  JDBFile* r = pending.r;
  r->dk = DKOpen(image.c_str(), GDB_FORMAT_PLAIN_FILE, "ru");
  if (!r->dk) IMPErrChar(3, IMP_ERROR, "filename", image.c_str());
  const int precision = FramePrecision(r->dk);
  // 0 means not found and is left for the codec to judge.
  if (precision != 0 && precision != 8) Unsupported("BITSPERSAMPLE", precision);
  StartDecoding(r, true);
  // The output size is settled by jpeg_start_decompress, so the line buffer can be sized only
  // after StartDecoding.
  r->width = static_cast<int>(r->in.output_width);
  r->height = static_cast<int>(r->in.output_height);
  r->line.assign(static_cast<size_t>(r->width) * r->channels, 0);
  // The handle carries the path as asked for, not the image's, so for a TAB file Projection looks
  // for side files by the TAB's name.
  r->handle = static_cast<FILE*>(fpAlloc(path, JDB_FORMAT, r));
  Describe(r, ReadLine, nullptr);
  JDBRegister();
  return pending.Keep();
}

const char* kIllegalOption = "@IllegalFileCreationOpt_EXP_:Illegal file creation option: %s";

// Options and sizes are checked before anything is made, so a bad argument leaves no file behind.
// The compressor is started here and lines follow through WriteLine.
FILE* Create(const char* path, int pixels, int lines, int channels, int dataType, const char* options) {
  DebugOver(2, "<JDBCreate `%s' %d %d %d %d %s>\n", path, pixels, lines, channels, dataType, options ? options : "");
  int quality = 0;
  bool world = false;
  std::unique_ptr<char*, StringListFree> tokens(Tokenize(options ? options : ""));
  for (int i = 0; tokens && tokens.get()[i]; ++i) {
    const std::string token = tokens.get()[i];
    const size_t eq = token.find('=');
    if (eq != std::string::npos) {
      const std::string key = token.substr(0, eq), value = token.substr(eq + 1);
      if (IMPSameName(key.c_str(), "QualityPercent"))
        quality = std::atoi(value.c_str());
      else if (IMPSameName(key.c_str(), "WORLD") &&
               (IMPSameName(value.c_str(), "Y") || IMPSameName(value.c_str(), "N")))
        world = IMPSameName(value.c_str(), "Y");
      else
        IMPError(11, IMP_ERROR, NLSLookup(kIllegalOption), token.c_str());
    } else if (IMPSameName(token.c_str(), "WORLD")) {
      world = true;
    } else if (std::isdigit(static_cast<unsigned char>(token[0]))) {
      // A bare number is the quality: "90" means the same as "QualityPercent=90". A later option
      // replaces an earlier one.
      quality = std::atoi(token.c_str());
    } else {
      IMPError(11, IMP_ERROR, NLSLookup(kIllegalOption), token.c_str());
    }
  }
  // 0 stands for not given, so an explicit 0 also becomes 75. Negative values and those above 100
  // fail the range check below.
  if (quality == 0) quality = 75;
  if (channels != 1 && channels != 3) IMPErrInt(49, IMP_ERROR, "channels", channels, -1);
  if (dataType != 1) IMPErrInt(22, IMP_ERROR, "data_type", dataType, -1);
  // JPEG stores width and height in 16 bits.
  if (pixels < 1 || pixels > 65535) IMPErrInt(133, IMP_ERROR, "pixels", pixels, -1);
  if (lines < 1 || lines > 65535) IMPErrInt(133, IMP_ERROR, "lines", lines, -1);
  if (quality < 1 || quality > 100) IMPErrInt(11, IMP_ERROR, "QUALITY", quality, -1);
  // An existing file is refused, not overwritten, so this must come before the open for writing.
  if (DKCheck(path) == 1) IMPErrChar(2, IMP_ERROR, "filename", path);

  Pending pending;
  JDBFile* r = pending.r;
  r->mode = 1;
  r->world = world;
  r->channels = channels;
  r->width = pixels;
  r->height = lines;
  r->line.assign(static_cast<size_t>(pixels) * channels, 0);
  UseOurErrors(r, reinterpret_cast<jpeg_common_struct*>(&r->out));
  jpeg_create_compress(&r->out);
  r->codec = true;
  r->dk = DKOpen(path, GDB_FORMAT_PLAIN_FILE, "wu");
  if (!r->dk) IMPErrChar(3, IMP_ERROR, "filename", path);
  // Comes after the creation, whose memory pool the destination is allocated from.
  JPEGStreamDestination(&r->out, r->dk);
  r->out.image_width = static_cast<JDIMENSION>(pixels);
  r->out.image_height = static_cast<JDIMENSION>(lines);
  r->out.input_components = channels;
  r->out.in_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // Chooses its settings from in_color_space, so that must be set first. It also resets the
  // quality, so jpeg_set_quality has to follow.
  jpeg_set_defaults(&r->out);
  jpeg_set_quality(&r->out, quality, TRUE);
  jpeg_start_compress(&r->out, TRUE);
  r->handle = static_cast<FILE*>(fpAlloc(path, JDB_FORMAT, r));
  fpSETflag(r->handle, FPF_WRITE);
  Describe(r, ReadFake, WriteLine);
  JDBRegister();
  return pending.Keep();
}

void Close(FILE* fp) {
  JDBFile* r = Known(fp);
  // Releases the record even when finishing the stream raises an error.
  struct Guard {
    JDBFile* r;
    ~Guard() { Release(r); }
  } guard{r};
  if (r->mode == 1) {
    // The call that broke the stream has raised its error already, and the compressor cannot be
    // used further.
    if (r->broken) return;
    const int height = r->height;
    if (static_cast<int>(r->out.next_scanline) < height) {
      HandOver(r);
      std::fill(r->line.begin(), r->line.end(), 0);
      while (static_cast<int>(r->out.next_scanline) < height) HandOver(r);
    }
    jpeg_finish_compress(&r->out);
  } else if (r->codec) {
    // Abort, unlike finish, is allowed before all lines have been read.
    jpeg_abort_decompress(&r->in);
  }
}

int Projection(FILE* fp, int mode, ProjInfo_t* projection) {
  JDBFile* r = Known(fp);
  int result = RawProjectionIO(fp, mode, projection);
  const char* name = fp2filename(fp);
  if (mode == 1) {
    if (r->world) WriteESRIWorldFile(fp, projection, "jgw");
    return result;
  }
  for (const char* extension : {"jgw", "jpgw"}) {
    const std::string world = WithExtension(name, extension);
    if (DKCheck(world.c_str()) == 1) {
      result = ReadESRIWorldFile(world.c_str(), projection, fp);
      break;
    }
  }
  const std::string tab = WithExtension(name, "tab");
  if (DKCheck(tab.c_str()) == 1) {
    MapInfoReadProjInfo(tab.c_str(), projection);
    result = DecodeGeosys(projection->geosys, nullptr);
  }
  return result;
}

// The destination of a movie frame: the codec's output reaches the file
// without its markers and their segments, the entropy-coded data alone.
struct FrameDestination {
  // Must stay the first member: the codec holds a pointer to it, which the callbacks cast back to
  // the whole structure.
  jpeg_destination_mgr pub;
  FILE* file;
  // Kept between calls, because a marker or segment can be split across two buffers.
  int state = 0;  // 0 data, 1 after FF, 2 and 3 length bytes, 4 in a segment
  int length = 0;
  JOCTET buffer[4096];
  std::vector<uint8_t> kept;

  void Filter(const JOCTET* bytes, size_t n) {
    kept.clear();
    for (size_t i = 0; i < n; ++i) {
      const uint8_t b = bytes[i];
      switch (state) {
        case 0:
          // The FF is held back until the next byte shows whether it begins a marker.
          if (b == 0xFF)
            state = 1;
          else
            kept.push_back(b);
          break;
        case 1:
          // Frame header, Huffman tables, scan header, quantization tables and JFIF header: the
          // segments whose contents are dropped.
          if (b == 0xC0 || b == 0xC4 || b == 0xDA || b == 0xDB || b == 0xE0) {
            state = 2;
          } else {
            // Start and end of image have no segment and just vanish. Other pairs, above all FF
            // 00, which is how the entropy coder writes an FF data byte, are kept whole.
            if (b != 0xD8 && b != 0xD9) {
              kept.push_back(0xFF);
              kept.push_back(b);
            }
            state = 0;
          }
          break;
        case 2:
          length = b << 8;
          state = 3;
          break;
        case 3:
          // The length includes its own two bytes: FF DB 00 43 gives 67 - 2 = 65 bytes to drop.
          length = (length | b) - 2;
          state = length > 0 ? 4 : 0;
          break;
        default:
          if (--length <= 0) state = 0;
      }
    }
    if (!kept.empty() &&
        DKFWrite(kept.data(), 1, static_cast<int64_t>(kept.size()), file) != static_cast<int64_t>(kept.size()))
      IMPErrChar(3, IMP_ERROR, "file", DKName(file));
  }
};

void FrameInit(j_compress_ptr codec) {
  FrameDestination* d = reinterpret_cast<FrameDestination*>(codec->dest);
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = sizeof d->buffer;
}
boolean FrameEmpty(j_compress_ptr codec) {
  FrameDestination* d = reinterpret_cast<FrameDestination*>(codec->dest);
  // The codec calls this with the buffer full, and its free count is not to be relied on here, so
  // the whole buffer is filtered.
  d->Filter(d->buffer, sizeof d->buffer);
  FrameInit(codec);
  return TRUE;
}
void FrameTerm(j_compress_ptr codec) {
  FrameDestination* d = reinterpret_cast<FrameDestination*>(codec->dest);
  // Here the buffer is partly filled, and the free count tells how much of it is output.
  d->Filter(d->buffer, sizeof d->buffer - d->pub.free_in_buffer);
}

// The planes are stepped 4 bytes per pixel from offset, so they can point into one array of
// four-byte pixels. With width 320 the second row starts 1280 bytes on.
void DumpFrame(FILE* file, int offset, const uint8_t* red, const uint8_t* green, const uint8_t* blue, int width,
               int height) {
  if (width < 1 || width > 65535) IMPErrInt(133, IMP_ERROR, "width", width, -1);
  if (height < 1 || height > 65535) IMPErrInt(133, IMP_ERROR, "height", height, -1);
  jpeg_compress_struct codec{};
  jpeg_error_mgr errors{};
  codec.err = jpeg_std_error(&errors);
  errors.error_exit = JDBError;
  errors.output_message = JDBError;
  jpeg_create_compress(&codec);
  struct Guard {
    jpeg_compress_struct* c;
    ~Guard() { jpeg_destroy_compress(c); }
  } guard{&codec};
  auto destination = std::make_unique<FrameDestination>();
  destination->file = file;
  destination->pub.init_destination = FrameInit;
  destination->pub.empty_output_buffer = FrameEmpty;
  destination->pub.term_destination = FrameTerm;
  codec.dest = &destination->pub;
  codec.image_width = static_cast<JDIMENSION>(width);
  codec.image_height = static_cast<JDIMENSION>(height);
  codec.input_components = 3;
  codec.in_color_space = JCS_RGB;
  jpeg_set_defaults(&codec);
  // Brightness defaults to 2 by 2 sampling; this makes it 2 by 1, so colour is halved across but
  // not down. Tables and headers are dropped from the output, so a decoder has to know this and
  // the quality of 50 beforehand.
  codec.comp_info[0].v_samp_factor = 1;
  jpeg_set_quality(&codec, 50, FALSE);
  jpeg_start_compress(&codec, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  int64_t at = offset;
  for (int y = 0; y < height; ++y) {
    for (int j = 0; j < width; ++j) {
      row[3 * j] = red[at + 4 * j];
      row[3 * j + 1] = green[at + 4 * j];
      row[3 * j + 2] = blue[at + 4 * j];
    }
    at += int64_t{4} * width;
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&codec, &p, 1);
  }
  jpeg_finish_compress(&codec);
}

}  // namespace

int JDBTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header) return 0;
  const uint8_t* h = reinterpret_cast<const uint8_t*>(probe->header);
  // The tag fills bytes 6 to 9, after the image marker, the segment marker and the two length
  // bytes, so ten bytes are needed.
  if (probe->headerLength > 9 && h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF) {
    const char* tag = probe->header + 6;
    if ((h[3] == 0xE0 && std::memcmp(tag, "JFIF", 4) == 0) || (h[3] == 0xE1 && std::memcmp(tag, "Exif", 4) == 0) ||
        (h[3] == 0xFE && std::memcmp(tag, "WANG", 4) == 0))
      return 1;
  }
  if (!probe->path || !HasExtension(probe->path, "tab", "TAB")) return 0;
  // Built with its length, as the header need not end in a zero byte.
  const std::string head(probe->header, static_cast<size_t>(probe->headerLength));
  return head.find("Type \"RASTER\"") != std::string::npos &&
                 (head.find(".jpg") != std::string::npos || head.find(".JPG") != std::string::npos)
             ? 1
             : 0;
}

FILE* JDBOpen(const char* path, const char* mode) {
  return IMPTrapValue<FILE*>(nullptr, [&] { return Open(path, mode ? mode : "r"); });
}

FILE* JDBCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options) {
  return IMPTrapValue<FILE*>(nullptr, [&] { return Create(path, pixels, lines, channels, dataType, options); });
}

int JDBClose(FILE* fp) {
  return IMPTrapHere([&] { Close(fp); }) ? 0 : -1;
}

int JDBProjectionIO(FILE* fp, int mode, ProjInfo_t* projection) {
  return IMPTrapValue<int>(0, [&] { return Projection(fp, mode, projection); });
}

int JpegReOpen(FILE* fp) {
  return IMPTrapHere([&] {
    JDBFile* r = Known(fp);
    if (r->mode == 0) Reopen(r);
  })
             ? 1
             : 0;
}

int JpegDumpMovieFrame(FILE* file, int offset, const uint8_t* red, const uint8_t* green, const uint8_t* blue, int width,
                       int height) {
  return IMPTrapHere([&] { DumpFrame(file, offset, red, green, blue, width, height); }) ? 1 : 0;
}

namespace {

StringList Keywords() { return AddStringToList(AddStringToList(nullptr, "WORLD"), "QualityPercent"); }
StringList KeywordValues(const char* keyword) {
  return IMPSameName(keyword, "WORLD") ? AddStringToList(AddStringToList(nullptr, "Y"), "N") : nullptr;
}
// Must agree with what Create does when an option is missing: no world file, quality 75.
const char* KeywordDefault(const char* keyword) {
  if (IMPSameName(keyword, "WORLD")) return "N";
  if (IMPSameName(keyword, "QualityPercent")) return "75";
  return nullptr;
}

}  // namespace

void JDBRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(JDB_FORMAT);
    if (!info) return;
    DebugOver(2, "<JDBRegister>\n");
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    // The one pixel function of this driver's own, for direct window copies; it falls back to the
    // raw engine.
    info->ByteChanIO = ByteChanIO;
    info->Hint = RawHint;
    info->ChanDescIO = RawChanDescIO;
    info->SegDescIO = RawSegDescIO;
    info->MetaDataIO = RawMetaDataIO;
    info->Test = JDBTestOpen;
    info->Open = JDBOpen;
    info->Create = JDBCreate;
    info->Close = JDBClose;
    info->ProjectionIO = JDBProjectionIO;
    info->GetOptionKeywords = Keywords;
    info->GetOptionKeywordValues = KeywordValues;
    info->GetOptionKeywordDefault = KeywordDefault;
    std::strcpy(info->ShortName, "JPG");
    info->Description = "JPEG JFIF";
    info->Caps.MaxChannels = 3;
    info->ReopenWord = 224;
  });
}
