// The DB intrinsics: data sets opened, created and closed from scripts,
// their channels read and written a line or a window at a time, lookup and
// colour tables, arrays, segments, layer metadata, vector hashes, and the
// default database that models use when they name no file.
#include "slvorn/vorndb.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/checksums.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/sensor/segdata.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "base/proj/projprm.h"
#include "base/raster/channelwindow.h"
#include "base/raster/imagestats.h"
#include "cv/shellbase/scriptrun.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsymbols.h"

namespace {

// These codes go to Walk and WriterSegment to pick the segments of one type. TableIO also uses
// kLutType to choose between its two table forms.
constexpr int kLutType = 170, kPctType = 171, kArrayType = 181;
// Compared with the type of an open file before an operation meant for video displays.
constexpr int kVideoDisplayFormat = 5;

// Unset, the default database is the interpreter's "Primary" database.
bool gDefaultSet = false;
// Meaningful only while gDefaultSet is true. DBClose sets it to -1 when the default is closed, and
// from then on there is no default, rather than a return to the primary database.
int gDefault = -1;

// The flag is raised together with the number; nothing here lowers it again.
void SetDefault(int number) {
  gDefaultSet = true;
  gDefault = number;
}

// An integer node holds its value in the code field, which is also what any other kind would
// yield.
double Num(const VORNNode* v) { return v->kind == VORN_NUMBER ? v->value.number : v->code; }
// Fractions are cut toward zero, so a channel given as 2.9 is channel 2.
int Int(const VORNNode* v) { return static_cast<int>(Num(v)); }
// The kind is checked here, so a node that isn't a string reads as "" and its value is not taken
// for a text pointer.
const char* Text(const VORNNode* v) { return v && v->kind == VORN_STRING && v->value.text ? v->value.text : ""; }
// Turns a script argument into its open file. Most handlers test the result for null before they
// go on.
FILE* File(VORNNode* v) { return EvalFileSpecifier(v, -1); }
bool IsDefault(FILE* file) {
  // The default number is wrapped in a number node on the stack, so it resolves to a file the same
  // way as a script's own argument. Numbers of 0 and below mean no default and never match.
  VORNNode specifier = {};
  specifier.kind = VORN_NUMBER;
  specifier.value.number = VORNDefaultDatabase();
  return specifier.value.number > 0 && EvalFileSpecifier(&specifier, -1) == file;
}

// Handlers return this both for failure and where there is nothing to report; a script tells the
// two apart by the error raised.
VORNNode* Zero() { return NewNumberValue(0); }

// The channel type names in the order they are matched, with their codes.
const struct {
  const char* name;
  // The codes don't follow the row order: 16U is 3 and 16S is 2. NativeCreate uses the code as an
  // array index, so it has to stay between 1 and 4.
  int code;
} kTypes[] = {{"8U", 1}, {"16U", 3}, {"16S", 2}, {"32R", 4}};

// The channel type code of a name (any case), 0 for none of the four.
int TypeCode(const char* name) {
  // Only the whole name matches, apart from case. The result 0 serves as "not found" because no
  // row has that code.
  for (const auto& t : kTypes)
    if (strcasecmp(name, t.name) == 0) return t.code;
  return 0;
}
// The name of a type code; another type has the empty name.
const char* TypeName(int code) {
  for (const auto& t : kTypes)
    if (t.code == code) return t.name;
  return "";
}

// The elements a pointer argument reaches: its count, or for a pointer
// that knows one element at most, as far as our own allocation goes. A
// pointer of unknown length counts 0 and so fails every size check.
int64_t Elements(const VORNNode* v) { return VORNElementCount(v); }

int ChannelCount(FILE* file) {
  // Stays 0 if the call never assigns it, and then every channel number fails the range checks.
  int n = 0;
  VORNQuietly([&] { n = GDBChanNum(file); });
  return n;
}

// Channels count from 1. The error is raised here, so callers only have to return.
bool ChannelValid(FILE* file, int channel) {
  if (channel >= 1 && channel <= ChannelCount(file)) return true;
  ScriptError(608, "Invalid Channel Number");
  return false;
}

// Has to be checked before ChannelIO, which handles bytes and integers by name and takes every
// other type for floats.
bool BufferType(const VORNNode* v) { return v->code == VT_BYTE || v->code == VT_INTEGER || v->code == VT_FLOAT; }

// One transfer through the call of the buffer's element type.
void ChannelIO(FILE* file, int mode, int x, int y, int w, int h, VORNNode* buffer, int bw, int bh, int count,
               const int* channels) {
  // The first four numbers give the window in the file, while bw and bh give the size of the
  // buffer it maps to. The callers here pass equal sizes, so nothing is resampled.
  void* at = buffer->value.pointer.address;
  VORNQuietly([&] {
    if (buffer->code == VT_BYTE)
      GDBByteChanIO(file, mode, x, y, w, h, static_cast<uint8_t*>(at), bw, bh, count, channels);
    else if (buffer->code == VT_INTEGER)
      GDBIntChanIO(file, mode, x, y, w, h, static_cast<int32_t*>(at), bw, bh, count, channels);
    else
      GDBRealChanIO(file, mode, x, y, w, h, static_cast<float*>(at), bw, bh, count, channels);
  });
}

// Opening and creating: the file joins the script files and becomes the
// default database.
VORNNode* Opened(FILE* file) {
  // A failed open or create gives 0 and leaves the former default database in place.
  if (!file) return Zero();
  // The same number becomes the default and the value handed to the script, which passes it to the
  // other DB calls.
  const int number = RegisterScriptFile(file);
  SetDefault(number);
  return NewNumberValue(number);
}

VORNNode* DBOpen(int argc, VORNNode** argv) {
  // Without an access argument the file is opened for reading. Both "r+" and "w" become "r+", so
  // "w" updates the existing file. Any other text is an error, and no open is tried.
  const char* mode = "r";
  if (argc > 1) {
    const char* asked = Text(argv[1]);
    if (strcasecmp(asked, "r") == 0)
      mode = "r";
    else if (strcasecmp(asked, "r+") == 0 || strcasecmp(asked, "w") == 0)
      mode = "r+";
    else {
      ScriptError(608, "Illegal DBOpen() access string.");
      return Zero();
    }
  }
  // Remains null when the open doesn't succeed, which Opened then turns into 0.
  FILE* file = nullptr;
  const char* path = Text(argv[0]);
  VORNQuietly([&] { file = GDBOpen(path, mode); });
  return Opened(file);
}

VORNNode* DBPixels(int, VORNNode** argv) {
  int n = 0;
  FILE* file = File(argv[0]);
  VORNQuietly([&] { n = GDBChanXSize(file); });
  return NewNumberValue(n);
}
VORNNode* DBLines(int, VORNNode** argv) {
  int n = 0;
  FILE* file = File(argv[0]);
  VORNQuietly([&] { n = GDBChanYSize(file); });
  return NewNumberValue(n);
}
VORNNode* DBChannels(int, VORNNode** argv) { return NewNumberValue(ChannelCount(File(argv[0]))); }

VORNNode* DBChanType(int, VORNNode** argv) {
  FILE* file = File(argv[0]);
  // The empty text covers three cases: no file, an invalid channel, and a type code outside the
  // four in kTypes. Only the invalid channel raises an error in this handler.
  if (!file) return NewStringValue("");
  const int channel = Int(argv[1]);
  if (!ChannelValid(file, channel)) return NewStringValue("");
  int type = 0;
  VORNQuietly([&] { type = GDBChanType(file, channel); });
  return NewStringValue(TypeName(type));
}

// Mode 0 reads into the buffer and 1 writes from it. The return value is 0 whether or not the
// transfer took place; problems show only as script errors.
VORNNode* LineIO(int mode, VORNNode** argv) {
  FILE* file = File(argv[0]);
  if (!file) return Zero();
  const int channel = Int(argv[1]), line = Int(argv[2]), first = Int(argv[3]), count = Int(argv[4]);
  VORNNode* buffer = argv[5];
  int pixels = 0, lines = 0, channels = 0;
  VORNQuietly([&] { GDBSizeInfo(file, &pixels, &lines, &channels); });
  if (!ChannelValid(file, channel)) return Zero();
  // Lines and pixels count from 0 while channels count from 1. The chain stops at the first
  // condition that fails, so one call reports a single error and transfers nothing.
  if (line < 0 || line >= lines) {
    ScriptError(608, "Illegal scanline offset value.");
  } else if (first < 0 || first >= pixels) {
    ScriptError(608, "Illegal pixel offset value.");
  } else if (count < 0 || static_cast<int64_t>(first) + count > pixels) {
    // The sum is made in 64 bits so that a huge count can't wrap round and pass. With 100 pixels,
    // offset 90 allows a count of 10 but not 11.
    ScriptError(608, "Illegal number of pixels.");
  } else if (Elements(buffer) < count || (count > 0 && !buffer->value.pointer.address)) {
    // A count of 0 needs no buffer at all, which is why the address is tested only for larger
    // counts.
    ScriptError(605, "Buffer not large enough to hold request number of pixels.");
  } else if (!BufferType(buffer)) {
    ScriptError(608, "Illegal buffer type");
  } else if (count > 0) {
    // One line is a window of height 1, with a buffer exactly as wide as the pixels asked for.
    ChannelIO(file, mode, first, line, count, 1, buffer, count, 1, 1, &channel);
  }
  return Zero();
}
VORNNode* DBReadLine(int, VORNNode** argv) { return LineIO(0, argv); }
VORNNode* DBWriteLine(int, VORNNode** argv) { return LineIO(1, argv); }

// Mode is as in LineIO. All checks come before the first transfer, so a refused call leaves both
// file and buffer unchanged.
VORNNode* WindowIO(int mode, VORNNode** argv) {
  FILE* file = File(argv[0]);
  if (!file) return Zero();
  const int x = Int(argv[1]), y = Int(argv[2]), w = Int(argv[3]), h = Int(argv[4]), count = Int(argv[5]);
  VORNNode* list = argv[6];
  VORNNode* buffer = argv[7];
  const char* interleave = Text(argv[8]);
  int pixels = 0, lines = 0, channels = 0;
  VORNQuietly([&] { GDBSizeInfo(file, &pixels, &lines, &channels); });
  if (x < 0 || x >= pixels) {
    ScriptError(608, "Illegal pixel offset value.");
    return Zero();
  }
  if (y < 0 || y >= lines) {
    ScriptError(608, "Illegal scanline offset value.");
    return Zero();
  }
  // Added in 64 bits, as is the line check below, so that large sizes can't wrap past the limit.
  if (w < 0 || static_cast<int64_t>(x) + w > pixels) {
    ScriptError(608, "Illegal number of pixels.");
    return Zero();
  }
  if (h < 0 || static_cast<int64_t>(y) + h > lines) {
    ScriptError(608, "Illegal number of scanlines.");
    return Zero();
  }
  // A channel list shorter than the count it is read for is refused
  // rather than read past its end.
  if (count < 1 || count > channels || list->code != VT_INTEGER || Elements(list) < count) {
    ScriptError(608, "Invalid Channel Number");
    return Zero();
  }
  const int* chans = static_cast<const int*>(list->value.pointer.address);
  // Every entry is checked before any data moves; otherwise a bad number late in the list would
  // leave the window half transferred.
  for (int i = 0; i < count; ++i)
    if (chans[i] < 1 || chans[i] > channels) {
      ScriptError(608, "Invalid Channel Number");
      return Zero();
    }
  // The buffer must hold all channels together: 512 by 512 pixels in 3 channels need 786432
  // elements. The product is formed in 64 bits.
  const int64_t needed = static_cast<int64_t>(w) * h * count;
  if (Elements(buffer) < needed) {
    ScriptError(605, "Buffer not large enough to hold request number of pixels.");
    return Zero();
  }
  // Only the first letter counts, in either case: P for values interleaved by pixel, C for one
  // channel after another. An empty text is refused.
  const char kind = *interleave;
  if (kind != 'P' && kind != 'p' && kind != 'C' && kind != 'c') {
    ScriptError(608, "Invalid Channel Number");
    return Zero();
  }
  if (!BufferType(buffer)) {
    ScriptError(608, "Illegal buffer type");
    return Zero();
  }
  // An empty window passes the checks and ends here, before the buffer's address is used.
  if (needed == 0) return Zero();
  if (kind == 'P' || kind == 'p') {
    // For pixel interleaving, one call takes the whole channel list and the buffer as it stands.
    ChannelIO(file, mode, x, y, w, h, buffer, w, h, count, chans);
    return Zero();
  }
  const int64_t size = VORNElementSize(buffer->code);
  // For channel order, the buffer is filled plane by plane and each plane line by line, with one
  // single-channel call for each line.
  for (int i = 0; i < count; ++i)
    for (int line = y; line < y + h; ++line) {
      // A shallow copy of the node whose address is moved to the current line. It owns nothing, so
      // it must not be freed.
      VORNNode part = *buffer;
      // Counted in elements, then scaled to bytes. With w 4 and h 3, the third line of the second
      // channel starts at 12 + 8 = 20, which is byte 80 for 4-byte elements.
      const int64_t offset = static_cast<int64_t>(i) * w * h + static_cast<int64_t>(line - y) * w;
      part.value.pointer.address = static_cast<char*>(buffer->value.pointer.address) + offset * size;
      ChannelIO(file, mode, x, line, w, 1, &part, w, 1, 1, &chans[i]);
    }
  return Zero();
}
VORNNode* DBReadWindow(int, VORNNode** argv) { return WindowIO(0, argv); }
VORNNode* DBWriteWindow(int, VORNNode** argv) { return WindowIO(1, argv); }

VORNNode* DBClose(int, VORNNode** argv) {
  FILE* file = File(argv[0]);
  if (!file) return Zero();
  // The default has to be compared while its number still resolves to the file, so this comes
  // before the file leaves the script files.
  if (IsDefault(file)) SetDefault(-1);
  // Removed from the script files before the close, so that no script number refers to a closed
  // file.
  UnregisterScriptFile(file);
  VORNQuietly([&] { GDBClose(file); });
  return Zero();
}

// The driver whose short format code is the text (any case); the highest
// number wins. "AII" also names format 52 where asked.
int FormatOf(const char* code, bool aii) {
  // 0 means no match, so a driver numbered 0 can't be told apart from an unknown code, and callers
  // treat both as unrecognised.
  int found = 0;
  for (int format = 0; format < GDB_MAX_FORMATS; ++format) {
    const GDBInfo_s* info = nullptr;
    VORNQuietly([&] { info = GDBGetFormatInfo(format); });
    if (info && info->ShortName[0] && strcasecmp(info->ShortName, code) == 0) found = format;
  }
  // The comparison keeps to the rule of the loop: 52 replaces a lower match but not a higher one.
  if (aii && strcasecmp(code, "AII") == 0 && found < 52) found = 52;
  return found;
}

VORNNode* DBCreate(int argc, VORNNode** argv) {
  const char* typeName = Text(argv[5]);
  // The data type and the file format are both settled before the create call, so a bad name
  // leaves no file behind.
  const int type = TypeCode(typeName);
  if (!type) {
    ScriptError(608, "Illegal data type (%s) in DBCreate().", typeName);
    return Zero();
  }
  const int format = FormatOf(Text(argv[1]), true);
  if (!format) {
    ScriptError(608, "File Type ``%s'' not recognised.\n", Text(argv[1]));
    return Zero();
  }
  const char* options = argc > 6 ? Text(argv[6]) : "";
  FILE* file = nullptr;
  // The numeric arguments go on in script order: two sizes, then the channel count.
  VORNQuietly(
      [&] { file = GDBCreate(format, Text(argv[0]), Int(argv[2]), Int(argv[3]), Int(argv[4]), type, options); });
  return Opened(file);
}

VORNNode* DBDelete(int, VORNNode** argv) {
  // The AII alias isn't accepted for deletion; there the code has to match a driver's own short
  // name.
  const int format = FormatOf(Text(argv[0]), false);
  if (!format) {
    ScriptError(608, "File Type ``%s'' not recognised.\n", Text(argv[0]));
    return nullptr;
  }
  // Works on a path, not on an open file, and leaves the script files and the default database
  // alone.
  VORNQuietly([&] { GDBDelete(format, Text(argv[1])); });
  return nullptr;
}

VORNNode* NativeCreate(int, VORNNode** argv) {
  const int type = TypeCode(Text(argv[4]));
  if (!type) {
    ScriptError(608, "Illegal data type in ZYQDSKCreate().");
    return Zero();
  }
  const char* interleave = Text(argv[5]);
  if (strcasecmp(interleave, "BAND") != 0 && strcasecmp(interleave, "PIXEL") != 0)
    ScriptError(608, "Illegal interleaving argument to ZYQDSKCreate().");
  int counts[5] = {0, 0, 0, 0, 0};
  // The type code is the index, and slot 0 is never used. Five channels of 16U, code 3, give {0,
  // 0, 0, 5, 0}, so the create call gets counts for 8U, 16S, 16U and 32R in that order.
  counts[type] = Int(argv[3]);
  FILE* file = nullptr;
  VORNQuietly([&] {
    file = IDBCreate(Text(argv[0]), Int(argv[1]), Int(argv[2]), counts[1], counts[2], counts[3], counts[4], interleave);
  });
  return Opened(file);
}

VORNNode* DBReadChanDesc(int, VORNNode** argv) {
  FILE* file = File(argv[0]);
  if (!file || !ChannelValid(file, Int(argv[1]))) return NewStringValue("");
  // Room for 83 characters and a terminator, zeroed so that the result is empty if nothing is
  // read.
  char text[84] = {};
  VORNQuietly([&] { GDBChanDescIO(file, 0, Int(argv[1]), text); });
  // Ends the text even if the driver filled the whole field without a terminator.
  text[83] = 0;
  return NewStringValue(text);
}

VORNNode* DBWriteChanDesc(int, VORNNode** argv) {
  FILE* file = File(argv[0]);
  if (!file || !ChannelValid(file, Int(argv[1]))) return Zero();
  char text[84] = {};
  // Copies at most 83 characters into a zeroed array, so the last byte stays 0 and longer
  // descriptions are cut.
  std::strncpy(text, Text(argv[2]), sizeof text - 1);
  VORNQuietly([&] { GDBChanDescIO(file, 1, Int(argv[1]), text); });
  return Zero();
}

VORNNode* DBSync(int, VORNNode** argv) {
  FILE* file = File(argv[0]);
  if (file) VORNQuietly([&] { GDBSync(file); });
  return Zero();
}

VORNNode* DBHashImage(int argc, VORNNode** argv) {
  FILE* file = File(argv[0]);
  if (!file) return Zero();
  int x = 0, y = 0, w = 0, h = 0;
  // The window counts only when all four of its numbers are given. With fewer, they are ignored
  // and the whole channel is hashed from 0, 0.
  if (argc >= 6) {
    x = Int(argv[2]);
    y = Int(argv[3]);
    w = Int(argv[4]);
    h = Int(argv[5]);
  } else {
    VORNQuietly([&] {
      w = GDBChanXSize(file);
      h = GDBChanYSize(file);
    });
  }
  int hash = 0;
  VORNQuietly([&] { hash = HashGDBImage(file, Int(argv[1]), x, y, w, h); });
  return NewNumberValue(hash);
}

// The walk over the segments of a type that stops on the number asked
// for or on the end (0 or below).
int Walk(FILE* file, int type, int wanted) {
  // The walk starts from 0 and feeds each number found back into GDBSegNext. A wanted number of 0
  // or below is never met on the way, so the walk runs to its end. As that end may itself equal a
  // wanted 0, readers also test for a result of 0 or less.
  int at = 0;
  do {
    const int previous = at;
    VORNQuietly([&] { at = GDBSegNext(file, type, previous); });
  } while (at > 0 && at != wanted);
  return at;
}

bool ByteTable(const VORNNode* buffer, int64_t entries) {
  // The type is checked first because the size below is counted in elements, which equals bytes
  // only for a byte buffer.
  if (buffer->code != VT_BYTE) {
    ScriptError(600, "Expecting `byte' buffer.");
    return false;
  }
  if (Elements(buffer) < entries) {
    ScriptError(605, "Buffer not large enough to hold a look-up table.");
    return false;
  }
  return true;
}

// A segment for a writer: the one asked for, or a new "NONAME" one on a
// native file when the walk found none; -1 after an error.
int WriterSegment(FILE* file, int type, int wanted, int size, const char* what) {
  // A positive number must name an existing segment and is never created under that number. With 0
  // or below, the walk runs to its end and a new segment is made.
  const int at = Walk(file, type, wanted);
  if (at != wanted && wanted > 0) {
    ScriptError(608, "Invalid Segment Number");
    return -1;
  }
  // Reached with a positive number only when the walk stopped on the segment asked for.
  if (at >= 1) return at;
  if (fp2type(file) == GDB_FORMAT_NATIVE) {
    int created = 0;
    // If the creation fails, control falls through to the same error as for a file that can't take
    // new segments.
    VORNQuietly([&] { created = IDBSegCreate(file, "NONAME", "", type, size); });
    if (created > 0) return created;
  }
  if (at == 0) {
    ScriptError(608, "Cannot add a %s segment to this file.", what);
    return -1;
  }
  // A negative end of the walk goes back unchanged and without an error raised here; callers take
  // anything below 0 as failure.
  return at;
}

// Serves both table kinds in both directions; mode 0 reads and 1 writes. On success the result is
// the number of the segment used, which tells a writer that passed 0 what was created.
VORNNode* TableIO(int mode, int type, VORNNode** argv) {
  FILE* file = File(argv[0]);
  if (!file) return Zero();
  const int wanted = Int(argv[1]);
  VORNNode* buffer = argv[2];
  const bool lut = type == kLutType;
  int segment = 0;
  if (mode == 0) {
    segment = Walk(file, type, wanted);
    // The second test catches a wanted 0, which equals the end of the walk without being a
    // segment.
    if (segment != wanted || segment <= 0) {
      ScriptError(608, "Invalid Segment Number");
      return NewNumberValue(segment);
    }
    // A LUT needs 256 bytes and a PCT 768.
    if (!ByteTable(buffer, lut ? 256 : 768)) return NewNumberValue(segment);
  } else {
    // The buffer is checked before a segment is made for it.
    if (!ByteTable(buffer, lut ? 256 : 768)) return Zero();
    // The two numbers are the sizes for a newly created segment; they have no effect when an
    // existing one is written.
    segment = WriterSegment(file, type, wanted, lut ? 4 : 8, lut ? "LUT" : "PCT");
    if (segment < 0) return NewNumberValue(segment);
  }
  auto* table = static_cast<uint8_t*>(buffer->value.pointer.address);
  VORNQuietly([&] {
    if (lut)
      GDBLutIO(file, mode, segment, table);
    else
      GDBPctIO(file, mode, segment, table);
  });
  return NewNumberValue(segment);
}
VORNNode* DBReadLUT(int, VORNNode** argv) { return TableIO(0, kLutType, argv); }
VORNNode* DBWriteLUT(int, VORNNode** argv) { return TableIO(1, kLutType, argv); }
VORNNode* DBReadPCT(int, VORNNode** argv) { return TableIO(0, kPctType, argv); }
VORNNode* DBWritePCT(int, VORNNode** argv) { return TableIO(1, kPctType, argv); }

VORNNode* DBReadArray(int, VORNNode** argv) {
  FILE* file = File(argv[0]);
  const int wanted = Int(argv[1]);
  VORNNode* result = NewPointerValue(VT_DOUBLE, 0, nullptr);
  // Retagged as a buffer before the first return, so that a script gets an empty double buffer,
  // not a missing value, when the read fails.
  result->kind = VORN_BUFFER;
  if (!file) return result;
  const int segment = Walk(file, kArrayType, wanted);
  if (segment != wanted || segment <= 0) {
    ScriptError(608, "Invalid Segment Number");
    return result;
  }
  int dimensionCount = 0, dimensions[8] = {};
  double* values = nullptr;
  // IDBArrayIO supplies the block of values itself. If the call fails, whatever it had allocated
  // is released here; free accepts null.
  if (!VORNQuietly([&] { IDBArrayIO(file, 0, segment, &dimensionCount, dimensions, &values); })) {
    std::free(values);
    return result;
  }
  // The dimensions are multiplied into one flat count: 3 by 4 gives 12. With no dimensions the
  // count is 0, not the empty product 1.
  int64_t count = dimensionCount > 0 ? 1 : 0;
  for (int i = 0; i < dimensionCount && i < 8; ++i) count *= dimensions[i];
  result->value.pointer.address = values;
  // The count is forced to 0 when no values came back, so later size checks see an empty buffer.
  result->value.pointer.count = static_cast<intptr_t>(values ? count : 0);
  return result;
}

VORNNode* DBWriteArray(int argc, VORNNode** argv) {
  FILE* file = File(argv[0]);
  if (!file) return Zero();
  VORNNode* buffer = argv[2];
  // Only double buffers are accepted, because the values are handed on without conversion.
  if (buffer->code != VT_DOUBLE) {
    ScriptError(600, "Expecting `double' buffer.");
    return Zero();
  }
  const int64_t size = Elements(buffer);
  // The optional fourth argument writes just the leading elements; without it the whole buffer
  // goes out.
  const int64_t count = argc > 3 ? static_cast<int64_t>(Num(argv[3])) : size;
  // Checked before WriterSegment, so a refused call doesn't leave a new, empty segment in the
  // file.
  if (count > size || count < 0) {
    ScriptError(605, "Passed buffer too small (%d) to hold the\nindicated number of array elements (%d).\n",
                static_cast<int>(size), static_cast<int>(count));
    return Zero();
  }
  const int segment = WriterSegment(file, kArrayType, Int(argv[1]), 0, "ARRAY");
  if (segment < 0) return NewNumberValue(segment);
  // The array is stored with a single dimension, whatever shape an existing segment had before.
  int dimensionCount = 1, dimensions[8] = {static_cast<int>(count)};
  auto* values = static_cast<double*>(buffer->value.pointer.address);
  VORNQuietly([&] { IDBArrayIO(file, 1, segment, &dimensionCount, dimensions, &values); });
  return NewNumberValue(segment);
}

// A segment type short name that names a segment (not the file or its
// image channels); 0 otherwise.
int SegmentType(const char* name, bool layersToo) {
  const int type = GDBShortNameToLayerType(name);
  if (type <= 0) return 0;
  // DBReadSegDesc passes true, as the file and its channels have descriptions too. DBNextSeg and
  // DBSegCreate pass false, as neither can be stepped through or created as a segment.
  if (!layersToo && (type == GDB_LAYERTYPE_FILE || type == GDB_LAYERTYPE_IMAGE)) return 0;
  return type;
}

// Made for a script loop that passes the last number back in until it gets -1. Walk begins the
// same search with 0.
VORNNode* DBNextSeg(int, VORNNode** argv) {
  FILE* file = File(argv[0]);
  const int previous = Int(argv[2]);
  const int type = SegmentType(Text(argv[1]), false);
  if (!type) {
    ScriptError(608, "Unrecognised segment type `%s' in DBNextSeg().\n", Text(argv[1]));
    return NewNumberValue(previous);
  }
  int next = -1;
  if (file) VORNQuietly([&] { next = GDBSegNext(file, type, previous); });
  // Both ends of the search, 0 and below, are reported as -1, and so is a missing file.
  return NewNumberValue(next > 0 ? next : -1);
}

VORNNode* DBReadSegDesc(int, VORNNode** argv) {
  // Zeroed first, so an unknown type or a missing file gives an empty text.
  char text[84] = {};
  FILE* file = File(argv[0]);
  const int type = SegmentType(Text(argv[1]), true);
  if (!type) {
    ScriptError(608, "Unrecognised segment type `%s' in DBReadSegDesc().\n", Text(argv[1]));
    return NewStringValue(text);
  }
  if (file) VORNQuietly([&] { GDBSegDescIO(file, 0, type, Int(argv[2]), text); });
  text[83] = 0;
  return NewStringValue(text);
}

// The type is the last script argument but is checked first. The other two texts go to the create
// call in script order.
VORNNode* DBSegCreate(int, VORNNode** argv) {
  FILE* file = File(argv[0]);
  const int type = SegmentType(Text(argv[3]), false);
  if (!type) {
    ScriptError(608, "Unrecognised segment type `%s' in DBSegCreate().\n", Text(argv[3]));
    return NewNumberValue(-1);
  }
  // Any result that isn't a positive segment number is reported as -1, including the case of no
  // file.
  int segment = -1;
  if (file) VORNQuietly([&] { segment = GDBSegCreate(file, Text(argv[1]), Text(argv[2]), type); });
  return NewNumberValue(segment > 0 ? segment : -1);
}

VORNNode* DBReadMetaData(int argc, VORNNode** argv) {
  FILE* file = File(argv[0]);
  const int type = VORNLayerTypeOf(Text(argv[1]), "DBReadMetaData");
  if (!type) return NewStringValue("");
  // The result depends on the argument count: with a key it is that entry's value, or "" when
  // there is none; without a key it is a list of the layer's keys.
  if (argc > 3) {
    const char* value = nullptr;
    if (file) VORNQuietly([&] { value = GDBFetchMetaDataEntry(file, type, Int(argv[2]), Text(argv[3])); });
    return NewStringValue(value ? value : "");
  }
  StringList lines = nullptr;
  if (file) VORNQuietly([&] { lines = GDBMetaDataIO(file, 0, type, Int(argv[2]), nullptr); });
  // The keys are copied into strings of their own, since the lines they come from are destroyed
  // before the list is built.
  std::vector<std::string> keys;
  for (char** line = lines; line && *line; ++line) {
    char* key = nullptr;
    const char* value = nullptr;
    // Lines that don't split into a key and a value are left out of the list.
    if (ParseAuxEntry(*line, &key, &value)) keys.emplace_back(key);
  }
  DestroyStringList(lines);
  std::vector<char*> texts;
  // These pointers refer to the storage of keys, which must not change size until the list value
  // has been made.
  for (std::string& k : keys) texts.push_back(k.data());
  // The null entry marks the end of the list.
  texts.push_back(nullptr);
  return NewStringListValue(texts.data());
}

VORNNode* DBWriteMetaData(int, VORNNode** argv) {
  FILE* file = File(argv[0]);
  const int type = VORNLayerTypeOf(Text(argv[1]), "DBWriteMetaData");
  // The error for an unknown type has already been raised inside VORNLayerTypeOf.
  if (!type) return nullptr;
  if (file) VORNQuietly([&] { GDBSetMetaDataEntry(file, type, Int(argv[2]), Text(argv[3]), Text(argv[4])); });
  return nullptr;
}

// The parts of a vector layer a hash covers, from the words of a text.
int HashParts(const char* text) {
  static const struct {
    const char* word;
    int bit;
  } kParts[] = {{"VERT", 1}, {"ATTR", 2}, {"RST", 4}, {"SCHEMA", 8}, {"PROJ", 16}};
  int mask = 0;
  for (const auto& p : kParts)
    if (strcasestr(text, p.word)) mask |= p.bit;
  return mask;
}

VORNNode* DBHashVector(int argc, VORNNode** argv) {
  FILE* file = File(argv[0]);
  const int layerNumber = Int(argv[1]);
  GDBLayer_t* layer = nullptr;
  if (file) VORNQuietly([&] { layer = GDBGetLayer(file, layerNumber); });
  // A missing file and a missing layer end in the same error; without a file the name in it is
  // empty.
  if (!layer) {
    const char* name = file ? fp2filename(file) : nullptr;
    ScriptError(608, "Unable to find vector layer `%d' on %s.\n", layerNumber, name ? name : "");
    return NewNumberValue(-1);
  }
  // Without a text all five parts count: 1 + 2 + 4 + 8 + 16 = 31.
  const int mask = argc > 2 ? HashParts(Text(argv[2])) : 31;
  double hash = 0;
  VORNQuietly([&] { hash = GDBLayerHash(layer, mask); });
  return NewNumberValue(hash);
}

VORNNode* DBReadHistory(int argc, VORNNode** argv) {
  FILE* file = File(argv[0]);
  const int type = VORNLayerTypeOf(Text(argv[1]), "DBReadMetaData");
  if (!type) return NewStringValue("");
  const char* text = nullptr;
  // History lines count from 1 here, and the first is read when no number is given.
  const int line = argc > 3 ? Int(argv[3]) : 1;
  if (file) VORNQuietly([&] { text = GDBReadHistory(file, type, Int(argv[2]), line); });
  return NewStringValue(text ? text : "");
}

VORNNode* DBWriteHistory(int argc, VORNNode** argv) {
  FILE* file = File(argv[0]);
  const int type = VORNLayerTypeOf(Text(argv[1]), "DBReadMetaData");
  if (!type) return nullptr;
  // An omitted text is passed on as null, which keeps it distinct from an empty one given by the
  // script.
  const char* text = argc > 3 ? Text(argv[3]) : nullptr;
  if (file) VORNQuietly([&] { GDBWriteHistory(file, type, Int(argv[2]), text); });
  return nullptr;
}

VORNNode* DBGetBinaryLength(int, VORNNode** argv) {
  FILE* file = File(argv[0]);
  int64_t length = 0;
  if (file) VORNQuietly([&] { length = GDBGetBinaryLength(file, Int(argv[1])); });
  // Script numbers are doubles, which hold whole lengths exactly up to 2 to the power 53.
  return NewNumberValue(static_cast<double>(length));
}

// A buffer's size in bytes: its elements times their type's size.
int64_t BufferBytes(const VORNNode* buffer) { return Elements(buffer) * VORNElementSize(buffer->code); }

// Mode 0 reads and 1 writes. Offset and length are taken as 64-bit values and not through Int, so
// positions beyond 2 GB can be reached.
VORNNode* BinaryIO(int mode, VORNNode** argv) {
  FILE* file = File(argv[0]);
  if (!file) return nullptr;
  const int64_t offset = static_cast<int64_t>(Num(argv[2])), length = static_cast<int64_t>(Num(argv[3]));
  const int64_t bytes = BufferBytes(argv[4]);
  // A read needs room for 512 bytes even when less is asked for: 100 bytes into a 256-byte buffer
  // are refused. Writes have no such minimum.
  if (mode == 0 && bytes < 512) {
    ScriptError(605, "Data argument to DBReadBinary() only %d bytes. Should be at least 512.\n",
                static_cast<int>(bytes));
    return nullptr;
  }
  // Compared in bytes, whatever the element type, so 100 floats of 4 bytes can take a length of up
  // to 400.
  if (bytes < length || length < 0) {
    ScriptError(605, "Data argument to %s() only %d bytes, but\nrequest was for %d bytes.\n",
                mode == 0 ? "DBReadBinary" : "DBWriteBinary", static_cast<int>(bytes), static_cast<int>(length));
    return nullptr;
  }
  void* data = argv[4]->value.pointer.address;
  VORNQuietly([&] { GDBBinaryIO(file, mode, Int(argv[1]), offset, length, data); });
  return nullptr;
}
VORNNode* DBReadBinary(int, VORNNode** argv) { return BinaryIO(0, argv); }
VORNNode* DBWriteBinary(int, VORNNode** argv) { return BinaryIO(1, argv); }

VORNNode* DBImageHistogram(int argc, VORNNode** argv) {
  FILE* file = File(argv[0]);
  if (!file) return Zero();
  const int channel = Int(argv[1]), bins = Int(argv[2]);
  VORNNode* histogram = argv[3];
  // A buffer that doesn't hold integers counts as length 0, so the size check below refuses a
  // wrong type as well.
  const int64_t length = histogram->code == VT_INTEGER ? Elements(histogram) : 0;
  if (length < bins || bins < 1) {
    ScriptError(605,
                "Histogram passed to DBImageHistogram() is %d items long,\nbut it is supposed to be at least %d items "
                "long.",
                static_cast<int>(length), bins);
    return Zero();
  }
  // The range defaults to 0 and 1. It is passed by address, as the histogram call takes pointers
  // for both limits.
  double low = argc > 4 ? Num(argv[4]) : 0, high = argc > 5 ? Num(argv[5]) : 1;
  const int flag = argc > 6 ? Int(argv[6]) : 0;
  // The eighth argument has two meanings, told apart by the total: with exactly 8 it is a bitmap,
  // with 11 it starts a window.
  const int bitmap = argc == 8 ? Int(argv[7]) : 0;
  ChannelWindow window = {0, 0, 0, 0};
  VORNQuietly([&] {
    window.width = GDBChanXSize(file);
    window.height = GDBChanYSize(file);
  });
  // The window replaces the whole channel only when all four of its numbers are there. With 9 or
  // 10 arguments the extra ones are ignored.
  if (argc == 11) window = {Int(argv[7]), Int(argv[8]), Int(argv[9]), Int(argv[10])};
  int counted = 0;
  auto* counts = static_cast<int*>(histogram->value.pointer.address);
  VORNQuietly([&] {
    counted = ImageHistogram(file, 1, &channel, bitmap, &window, counts, bins, &low, &high, 1, flag, nullptr, nullptr);
  });
  return NewNumberValue(counted);
}

bool IsGeoInfo(const VORNNode* structure, const char* message) {
  // Both the type code and the address must fit, because the callers go on to use the address
  // without another check.
  if (structure->code == VT_GeoInfo && structure->value.pointer.address) return true;
  // The message goes through "%s" so that it is never read as a format itself.
  ScriptError(600, "%s", message);
  return false;
}

VORNNode* DBReadGeoInfo(int, VORNNode** argv) {
  // Reading the georeferencing leaves the default database as it is: a
  // model after it still finds its file.
  FILE* file = File(argv[0]);
  VORNNode* structure = argv[1];
  if (!IsGeoInfo(structure, "Expecting GeoInfo structure in DBReadGeoInfo call.") || !file) return NewStringValue("");
  ProjInfo_t projection;
  // Gives the projection a defined state before the file's own georeferencing is read into it.
  InitProjInfo(&projection, 0);
  int pixels = 0, lines = 0;
  VORNQuietly([&] {
    GDBProjectionIO(file, 0, &projection);
    pixels = GDBChanXSize(file);
    lines = GDBChanYSize(file);
  });
  // The image size goes along with the projection, which is why it is fetched before the
  // conversion.
  ProjInfoToGeoInfo(&projection, structure->value.pointer.address, pixels, lines);
  // The result is the text in the first 24 bytes of the filled structure; the extra zero byte ends
  // it when all 24 are in use.
  char units[25] = {};
  std::memcpy(units, structure->value.pointer.address, 24);
  return NewStringValue(units);
}

VORNNode* DBWriteGeoInfo(int, VORNNode** argv) {
  FILE* file = File(argv[0]);
  VORNNode* structure = argv[1];
  if (!IsGeoInfo(structure, "Expecting GeoInfo structure in DBGeoSet call.") || !file) return Zero();
  int pixels = 0, lines = 0;
  // The size is read first because the conversion from the structure needs it.
  VORNQuietly([&] {
    pixels = GDBChanXSize(file);
    lines = GDBChanYSize(file);
  });
  ProjInfo_t projection;
  GeoInfoToProjInfo(structure->value.pointer.address, &projection, pixels, lines);
  VORNQuietly([&] { GDBProjectionIO(file, 1, &projection); });
  return Zero();
}

VORNNode* GetGeoInfoParm(int, VORNNode** argv) {
  ProjInfo_t projection;
  // No file is involved, so a size of 1 by 1 stands in for the image; the other parameter
  // functions below do the same.
  GeoInfoToProjInfo(argv[0]->value.pointer.address, &projection, 1, 1);
  char* text = ProjInfo2Parms(&projection);
  VORNNode* result = NewStringValue(text ? text : "");
  // The text from ProjInfo2Parms is released here, and only after the result value has been made
  // from it.
  std::free(text);
  return result;
}

VORNNode* SetGeoInfoParm(int, VORNNode** argv) {
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  // At most 20 characters of the projection name are taken, and the field's own size limits them
  // further.
  std::snprintf(projection.geosys, sizeof projection.geosys, "%.20s", Text(argv[0]));
  // If the parameters can't be read the result is 0 and the target structure is left as it was.
  if (!ProjParms2Info(Text(argv[1]), &projection)) return Zero();
  ProjInfoToGeoInfo(&projection, argv[2]->value.pointer.address, 1, 1);
  return NewNumberValue(1);
}

VORNNode* WriteGeoInfoToPRMFile(int, VORNNode** argv) {
  ProjInfo_t projection;
  GeoInfoToProjInfo(argv[0]->value.pointer.address, &projection, 1, 1);
  // The flush has to come before the projection is written and the stale mark after it, since
  // ProjInfo2PRMFile changes the file without going through the parameters held in memory.
  FlushParameters();
  VORNQuietly([&] { ProjInfo2PRMFile(&projection); });
  MarkParametersStale();
  return nullptr;
}

VORNNode* ReadGeoInfoFromPRMFile(int, VORNNode** argv) {
  // Flushed first so that the read below sees values a script has set but which are not yet in the
  // file.
  FlushParameters();
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  int read = 0;
  VORNQuietly([&] { read = ProjPRMFile2Info(nullptr, &projection); });
  // The structure is filled only after a successful read; otherwise it keeps its contents and the
  // script gets 0.
  if (read) ProjInfoToGeoInfo(&projection, argv[0]->value.pointer.address, 1, 1);
  return NewNumberValue(read);
}

VORNNode* DBExecuteScript(int, VORNNode** argv) {
  FILE* file = File(argv[0]);
  if (!file || fp2type(file) != kVideoDisplayFormat)
    ScriptError(609, "DBExecuteScript() can only be invoked on video displays.\n");
  return NewStringValue("");
}

// The fields of a ChanLayoutInfo structure as the declaration laid them.
struct Layout {
  // Points into the script's own structure, so writes through Text and Number change it directly.
  char* record;
  // Indexed in the order DeclareStructures lays down: Filename, ChanType, ImageOffset,
  // PixelOffset, LineOffset, SwapFlag. Text fits only the first two and Number only the other
  // four.
  VORNFieldInfo fields[6];
  // Returns the address of the string pointer, not the string, so that DBGetChanInfo can replace
  // it.
  char** Text(int i) const { return reinterpret_cast<char**>(record + fields[i].offset); }
  int32_t* Number(int i) const { return reinterpret_cast<int32_t*>(record + fields[i].offset); }
};

bool LayoutOf(VORNNode* structure, Layout* layout) {
  // The identifier is looked up by name on each call. A value of 0 means the name isn't known, and
  // without that test it could match a structure whose code is 0.
  const int id = FindSymbolId("ChanLayoutInfo");
  if (!id || structure->code != id || !structure->value.pointer.address ||
      VORNClassFields(id, layout->fields, 6) != 6) {
    ScriptError(600, "Expecting ChanLayoutInfo structure.");
    return false;
  }
  // Set only once all checks have passed; the layout must not be used after a false result.
  layout->record = static_cast<char*>(structure->value.pointer.address);
  return true;
}

bool LayoutChannel(FILE* file, int channel) {
  // The same range as in ChannelValid, but the error also names the file.
  if (channel >= 1 && channel <= ChannelCount(file)) return true;
  const char* name = fp2filename(file);
  ScriptError(608, "Illegal channel number `%d' on\n%s.", channel, name ? name : "");
  return false;
}

VORNNode* DBGetChanInfo(int, VORNNode** argv) {
  FILE* file = File(argv[0]);
  const int channel = Int(argv[1]);
  Layout layout;
  if (!file || !LayoutChannel(file, channel) || !LayoutOf(argv[2], &layout)) return nullptr;
  char name[256] = {};
  int64_t offset = 0, pixelStep = 0, lineStep = 0;
  int swapped = 0, type = 0;
  int known = 0;
  VORNQuietly([&] {
    known = GDBGetChanInfo(file, channel, name, sizeof name, &offset, &pixelStep, &lineStep, &swapped);
    type = GDBChanType(file, channel);
  });
  // Without a known layout, whatever the call left in these variables is cleared. The channel type
  // is still reported.
  if (!known) {
    name[0] = 0;
    offset = pixelStep = lineStep = 0;
    swapped = 0;
  }
  for (int i = 0; i < 2; ++i) {
    // The structure owns its strings, so the old one is freed before a fresh copy takes its place.
    // The field must therefore hold null or a heap string, never a literal.
    std::free(*layout.Text(i));
    *layout.Text(i) = strdup(i == 0 ? name : TypeName(type));
  }
  const int64_t numbers[4] = {offset, pixelStep, lineStep, swapped};
  // Numbers go to fields 2 to 5 in the order of the array, stored as the 32-bit integers of the
  // declaration.
  for (int i = 0; i < 4; ++i) *layout.Number(2 + i) = static_cast<int32_t>(numbers[i]);
  // Gives 1 only when the pixel step isn't 0, which also makes the result 0 for an unknown layout.
  return NewNumberValue(pixelStep != 0);
}

VORNNode* DBSetChanInfo(int, VORNNode** argv) {
  FILE* file = File(argv[0]);
  const int channel = Int(argv[1]);
  Layout layout;
  if (!file || !LayoutChannel(file, channel) || !LayoutOf(argv[2], &layout)) return nullptr;
  const char* name = fp2filename(file);
  // Setting a layout works on native files alone, and this is checked before any field of the
  // structure is read.
  if (fp2type(file) != GDB_FORMAT_NATIVE) {
    ScriptError(608, "Attempt to set channel layout information on non-ZYQDSK\nfile with DBSetChanInfo(%s,%d).\n",
                name ? name : "", channel);
    return nullptr;
  }
  // A field that was never set is null and reads as "", which TypeCode then refuses as an unknown
  // type.
  const char* typeName = *layout.Text(1) ? *layout.Text(1) : "";
  const int type = TypeCode(typeName);
  if (!type) {
    ScriptError(608, "Illegal channel type `%s', must be 8U, 16U, 16S or 32R.\n", typeName);
    return nullptr;
  }
  // Unlike the type, an empty file name is allowed and passed on.
  const char* path = *layout.Text(0) ? *layout.Text(0) : "";
  VORNQuietly([&] {
    IDBSetChanFile(file, channel, path, type, *layout.Number(2), *layout.Number(3), *layout.Number(4),
                   *layout.Number(5));
  });
  return NewNumberValue(1);
}

// The script structures the DB intrinsics fill.
void DeclareStructures() {
  auto field = VORNFieldDeclaration;
  // The first field heads a sibling list and the others are appended to it. Their order defines
  // the indices used through Layout, so a change here has to be matched there.
  VORNNode* layout = field(VT_STRING, "Filename", 0);
  AppendSibling(layout, field(VT_STRING, "ChanType", 0));
  for (const char* name : {"ImageOffset", "PixelOffset", "LineOffset", "SwapFlag"})
    AppendSibling(layout, field(VT_INTEGER, name, 0));
  // The name has to be added first, as the declaration needs the identifier that FindSymbolId
  // returns for it.
  AddSymbolName("ChanLayoutInfo", 0);
  VORNDeclareBuiltinClass(FindSymbolId("ChanLayoutInfo"), layout);
  VORNNode* mouse = nullptr;
  for (const char* name :
       {"EventOccured", "Traversal", "MouseButton", "ModifierKeys", "EventDelay", "DataX", "DataY"}) {
    // The first name starts the list; from then on each field is appended to it.
    if (mouse)
      AppendSibling(mouse, field(VT_INTEGER, name, 0));
    else
      mouse = field(VT_INTEGER, name, 0);
  }
  AppendSibling(mouse, field(VT_INTEGER, "Unused", 9));
  AddSymbolName("DBMouseEvent", 0);
  VORNDeclareBuiltinClass(FindSymbolId("DBMouseEvent"), mouse);
}

VORNNode* DBMouseEventRead(int, VORNNode** argv) {
  FILE* file = File(argv[0]);
  if (!file || fp2type(file) != kVideoDisplayFormat) {
    ScriptError(609, "DBMouseEventRead() can only be invoked on video displays.\n");
    return Zero();
  }
  // The display link is reached through the video display driver, which
  // this library does not carry.
  return Zero();
}

}  // namespace

int VORNLayerTypeOf(const char* name, const char* intrinsic) {
  // Accepts every positive type, including the file and its image channels, which SegmentType can
  // refuse. The intrinsic's name is used only in the error text.
  const int type = GDBShortNameToLayerType(name);
  if (type > 0) return type;
  ScriptError(608, "Unrecognised layer type `%s' in %s().\n", name, intrinsic);
  return 0;
}

void VORNSetDefaultDatabase(int number) { SetDefault(number); }

// Until a default has been set, the primary database is asked for on each call, so a change of it
// is seen at once. Afterwards only the stored number counts, even when it is -1.
int VORNDefaultDatabase() { return gDefaultSet ? gDefault : VORNGetPrimaryFileNumber(); }

void RegisterDBIntrinsics() {
  // Handlers index argv without checking that an argument is there, so each signature must agree
  // with its handler. Arguments after the "!" are optional, and the handlers test argc before they
  // read them.
  static const struct {
    const char* name;
    VORNIntrinsicHandler handler;
    const char* signature;
  } kIntrinsics[] = {
      {"DBOpen", DBOpen, "S!S"},
      {"DBPixels", DBPixels, "F"},
      {"DBLines", DBLines, "F"},
      {"DBChannels", DBChannels, "F"},
      {"DBChanType", DBChanType, "FN"},
      {"DBReadLine", DBReadLine, "FNNNNR"},
      {"DBWriteLine", DBWriteLine, "FNNNNR"},
      {"DBReadWindow", DBReadWindow, "FNNNNNRRS"},
      {"DBWriteWindow", DBWriteWindow, "FNNNNNRRS"},
      {"DBReadLUT", DBReadLUT, "FNR"},
      {"DBWriteLUT", DBWriteLUT, "FNR"},
      {"DBReadArray", DBReadArray, "FN"},
      {"DBWriteArray", DBWriteArray, "FNR!N"},
      {"DBReadPCT", DBReadPCT, "FNR"},
      {"DBWritePCT", DBWritePCT, "FNR"},
      {"DBClose", DBClose, "F"},
      {"DBCreate", DBCreate, "SSNNNS!S"},
      {"DBDelete", DBDelete, "SS"},
      {"DBNextSeg", DBNextSeg, "FSN"},
      {"DBReadSegDesc", DBReadSegDesc, "FSN"},
      {"DBSegCreate", DBSegCreate, "FSSS"},
      {"ZYQDSKCreate", NativeCreate, "SNNNSS"},
      {"DBReadChanDesc", DBReadChanDesc, "FN"},
      {"DBWriteChanDesc", DBWriteChanDesc, "FNS"},
      {"DBSync", DBSync, "F"},
      {"DBReadMetaData", DBReadMetaData, "FSN!S"},
      {"DBWriteMetaData", DBWriteMetaData, "FSNSS"},
      {"DBHashImage", DBHashImage, "FN!NNNN"},
      {"DBHashVector", DBHashVector, "FN!S"},
      {"DBReadHistory", DBReadHistory, "FSN!N"},
      {"DBWriteHistory", DBWriteHistory, "FSN!S"},
      {"DBGetBinaryLength", DBGetBinaryLength, "FN"},
      {"DBReadBinary", DBReadBinary, "FNNNR"},
      {"DBWriteBinary", DBWriteBinary, "FNNNR"},
      {"DBImageHistogram", DBImageHistogram, "FNNR!NNNNNNN"},
      {"DBReadGeoInfo", DBReadGeoInfo, "FR"},
      {"DBWriteGeoInfo", DBWriteGeoInfo, "FR"},
      {"GetGeoInfoParm", GetGeoInfoParm, "R(GeoInfo)"},
      {"SetGeoInfoParm", SetGeoInfoParm, "SSR(GeoInfo)"},
      {"ReadGeoInfoFromPRMFile", ReadGeoInfoFromPRMFile, "R(GeoInfo)"},
      {"WriteGeoInfoToPRMFile", WriteGeoInfoToPRMFile, "R(GeoInfo)"},
      {"DBExecuteScript", DBExecuteScript, "FSN"},
      {"DBGetChanInfo", DBGetChanInfo, "FNR"},
      {"DBSetChanInfo", DBSetChanInfo, "FNR"},
      {"DBMouseEventRead", DBMouseEventRead, "FR"},
  };
  for (const auto& i : kIntrinsics) AddIntrinsic(i.name, i.handler, i.signature);
  VORNRegisterMetaDataClass();
  // Declares the structures that DBGetChanInfo and DBSetChanInfo look up by name, so it has to run
  // before a script calls them.
  DeclareStructures();
}

int64_t VORNElementCount(const VORNNode* v) {
  // Null nodes, null addresses and kinds other than pointer or buffer have no reachable elements.
  if (!v || (v->kind != VORN_POINTER && v->kind != VORN_BUFFER) || !v->value.pointer.address) return 0;
  const int64_t count = v->value.pointer.count;
  // A stored count above 1 is taken as it is. A count of 0 or 1 may only mean that the pointer
  // doesn't know its extent, so the allocation is asked as well.
  if (count > 1) return count;
  const int64_t known = VORNKnownCount(v->value.pointer.address, VORNElementSize(v->code));
  // The larger of the two wins: a pointer with count 1 into a known block of 512 elements gives
  // 512, and one into unknown memory keeps its own count.
  return known > count ? known : count;
}
