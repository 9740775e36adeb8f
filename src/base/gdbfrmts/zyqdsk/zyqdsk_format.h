// The bytes of a ZYQDSK file and the in-memory record of an open one;
// for the files of the native layer only.
//
// Every header field is fixed-width ASCII: integers right-justified
// ("%16ld" and the like), texts left-justified and blank-padded, reals
// "%16.9f" or "%16.9E" (read back with E, e, D or d). Block numbers are
// signed 32-bit: writers stay within them, readers refuse larger values.
#pragma once

#include "platform/export/zyqapi.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"

struct GDBLayer_t;

enum {
  IDB_FORMAT = GDB_FORMAT_NATIVE,
  IDB_TILED_FORMAT = GDB_FORMAT_NATIVE_TILED,
  IDB_MAX_FILES = 5000,
  IDB_BLOCK = 512,
  IDB_HEADER_SIZE = 1024,  // one image or segment header
  IDB_TABLE_BLOCKS = 64,   // segment pointer table of a new file
  IDB_ENTRY_SIZE = 32,     // one pointer entry; 16 per block
  IDB_WINDOW_START = 524288
};

// Layout codes of the record.
enum { IDB_LAYOUT_PIXEL = 0, IDB_LAYOUT_BAND = 2, IDB_LAYOUT_FILE = 3 };

// The largest file: 2^31 - 1 blocks.
constexpr int64_t kIDBMaxBytes = int64_t{1099511627264};
constexpr int64_t kIDBMaxBlocks = int64_t{2147483647};
// The error of a file that is ZYQDSK (its magic is right) but that cannot
// be read: damaged, or enciphered under a key nobody gave. 177 would say
// "not this format", and the data access layer would then try the other
// drivers and tell the user the format is unknown.
constexpr int kIDBDamaged = 19;

// File header (block 1).
enum : int {
  IDBH_MAGIC = 0,            // "ZYQDSK  "
  IDBH_VERSION = 8,          // "TOLV" + 4 characters of the release
  IDBH_FILE_BLOCKS = 16,     // 16: highest block in use
  IDBH_FILE_NAME = 48,       // 64
  IDBH_PRODUCER = 112,       // 32, NUL-padded
  IDBH_DESCRIPTION = 144,    // 2 x 64
  IDBH_CREATED = 272,        // 16
  IDBH_UPDATED = 288,        // 16
  IDBH_DATA_START = 304,     // 16
  IDBH_DATA_BLOCKS = 320,    // 16
  IDBH_HEADER_START = 336,   // 16
  IDBH_HEADER_BLOCKS = 352,  // 8
  IDBH_LAYOUT = 360,         // 8: "PIXEL", "BAND", "FILE"
  IDBH_DATA_TYPE = 368,      // 8: "MIXED"
  IDBH_CHANNELS = 376,       // 8
  IDBH_WIDTH = 384,          // 8
  IDBH_HEIGHT = 392,         // 8
  IDBH_PIXEL_UNIT = 400,     // 8
  IDBH_PIXEL_X = 408,        // 16
  IDBH_PIXEL_Y = 424,        // 16
  IDBH_TABLE_START = 440,    // 16
  IDBH_TABLE_BLOCKS = 456,   // 8
  IDBH_TYPE_COUNTS = 464     // 4 x 4: 8U, 16S, 16U, 32R
};

// Image header (1,024 bytes per channel).
enum : int {
  IDBI_DESCRIPTION = 0,   // 64
  IDBI_LINK = 64,         // 64: first characters of the link name
  IDBI_CREATED = 128,     // 16
  IDBI_UPDATED = 144,     // 16
  IDBI_TYPE = 160,        // 8
  IDBI_OFFSET = 168,      // 16: 64-bit byte offset
  IDBI_PIXEL_STEP = 184,  // 8
  IDBI_LINE_STEP = 192,   // 8
  IDBI_LOCK = 200,        // 1: "W" write-protected
  IDBI_ORDER = 201,       // 1: "N" least significant byte first
  IDBI_WINDOW = 250,      // 4 x 8: x, y, width, height of a data-set link
  IDBI_SOURCE = 282,      // 8: channel in the linked data set
  IDBI_LINK_MORE = 290,   // 94: link name characters 65 to 158
  IDBI_HISTORY = 384      // 8 x 80
};
// The history records of image and segment headers alike, the newest
// first.
enum { IDB_HISTORY_RECORDS = 8, IDB_HISTORY_RECORD = 80 };
enum { IDB_LINK_FIELD = 64, IDB_LINK_MORE = 94, IDB_LINK_MAX = 158 };

// Segment header (1,024 bytes).
enum : int {
  IDBS_DESCRIPTION = 0,  // 64
  IDBS_CREATED = 128,    // 16
  IDBS_UPDATED = 144,    // 16
  IDBS_DEPENDENT = 160,  // 224: laid out by the segment type
  IDBS_HISTORY = 384     // 8 x 80
};
enum { IDB_DEPENDENT_SIZE = 224 };

// One pointer-table entry as the record keeps it.
struct IDBSegEntry {
  char state = ' ';  // 'A' or 'L' in use, 'D' deleted, ' ' never used
  char name[9] = {};
  int32_t type = 0;
  int32_t start = 0;
  int32_t size = 0;
};

// How a channel's holder was opened, so that it is closed the same way.
enum { IDB_HOLDER_SELF = 0, IDB_HOLDER_RAW = 1, IDB_HOLDER_DATASET = 2 };

// The state of one open ZYQDSK file.
struct ZYQ_API IDBFileInfo {
  int32_t dataStart = 0;
  int32_t headerStart = 0;
  int32_t channelCount = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t tableStart = 0;
  int32_t tableBlocks = 0;
  int32_t fileBlocks = 0;
  int32_t access = -1;  // 1 update, 0 read-only, -1 closed
  int32_t dataBlocks = 0;
  // The cached pointer entry.
  int32_t curSeg = -1;
  int32_t curSegStart = 0;
  int32_t curSegSize = 0;
  char curSegState = ' ';
  int32_t curSegType = 0;
  std::array<int32_t, 4> typeCounts = {};
  int32_t layout = IDB_LAYOUT_PIXEL;
  // Per channel (index channel - 1).
  std::vector<FILE*> chanHandles;
  std::vector<uint8_t> chanHolderKind;
  std::vector<int32_t> chanNumbers;
  std::vector<std::array<int32_t, 4>> chanWindows;
  std::vector<uint8_t> lockCache;
  std::vector<uint8_t> overviewFlags;  // empty: overviews never initialised
  std::vector<uint8_t> bitmapFlags;
  std::vector<GDBLayer_t*> vectorLayers;
  int32_t metaChanged = 0;
  StringList metaLines = nullptr;
  void* tiledState = nullptr;  // the block maps of the system layers
  int32_t segCount = 0;
  std::vector<IDBSegEntry> segMap;  // entry s at index s - 1
  int32_t closing = 0;
  std::string key;  // the encryption key; wiped when the record goes

  // Not in the file: the handle, the version text read at open, and the
  // file's identity (device and inode) by which opens share the record.
  FILE* fp = nullptr;
  char version[9] = {};
  uint64_t device = 0;
  uint64_t inode = 0;

  IDBFileInfo() = default;
  ~IDBFileInfo();
  IDBFileInfo(const IDBFileInfo&) = delete;
  IDBFileInfo& operator=(const IDBFileInfo&) = delete;

  int64_t DataOffset() const { return (int64_t{dataStart} - 1) * IDB_BLOCK; }
};

// ---- fields ----

// Writes the value right-justified in the field; a value that does not
// fit is an error (71) rather than a field that runs into the next one.
void idbPutInt(char* field, int width, int64_t value);
// Blanks and tabs skipped, sign and digits up to another character; an
// all-blank field is 0.
int64_t idbGetInt(const char* field, int width);
// A block number or count: 0 .. 2^31 - 1, else the file is damaged (error
// kIDBDamaged naming the file and the field, `name`).
int32_t idbGetBlockField(const char* field, int width, const char* file, const std::string& name);
// A real field: blanks, a number (exponent letter E, e, D or d), blanks.
// False for anything else and for a value that is not finite: unlike an
// integer field, whose reader stops at the first other character, a real
// field holds nothing but its number.
bool idbGetRealField(const char* field, int width, double* value);
// A field as a message shows it: without leading and trailing blanks, a
// byte that is not printable ASCII as '?'.
std::string idbShownText(const char* field, int width);
// 1 when a history record may hold the byte: printable ASCII, or the NUL
// that pads a segment's record given whole by its caller.
int idbHistoryByte(unsigned char byte);
void idbPutText(char* field, int width, const char* text);
// The field without its trailing blanks.
std::string idbGetText(const char* field, int width);
// The 16-character date of now.
void idbPutDate(char* field);
// 1 when every byte of the field is a blank.
int idbBlank(const char* field, int width);

// "8U", "16S", "16U", "32R"; null for other codes.
const char* idbTypeText(int type);
// A type text read from a header: "16U", "16S", "32R" by 3 characters,
// anything else 1.
int idbTypeOfText(const char* field);
int idbSampleSize(int type);
// The types of the channels of a BAND or PIXEL file in channel order, as
// the type counts of block 1 give them.
std::vector<int> idbTypeOrder(const IDBFileInfo* info);

// ---- records and files ----

// The record of an open handle; a handle without one is error `error`
// naming `name`.
IDBFileInfo* idbRecord(FILE* fp, int error, const char* name);

// Block transfers that raise the disk layer's errors.
void idbGet(FILE* fp, int first, int count, void* buffer);
void idbPut(FILE* fp, int first, int count, const void* buffer);
// Sets the file size in blocks in the record and at offset 16 of block 1.
void idbSetFileBlocks(IDBFileInfo* info, int32_t blocks);
// The file's length on disk in bytes (-1 when unknown).
int64_t idbDiskLength(FILE* fp);
// Writes blocks that lengthen the file; when the write fails the file is
// cut back to its length before and error 339 reports the extension.
void idbExtend(FILE* fp, int first, int count, const void* buffer);
// Lengthens the file by `count` zero blocks after block `last` (the file's
// highest block), in chunks; when a write fails the file is cut back to
// its length before and error 339 reports the whole extension.
void idbExtendZeros(FILE* fp, int64_t last, int64_t count);
// Error 339 of a segment that could not be moved: the file may be corrupt.
[[noreturn]] void idbMoveFailed(FILE* fp, int segment);
// The name of channel j's raw file: the path with its extension replaced
// by the three-digit channel number.
std::string idbChannelFileName(const std::string& path, int channel);

// ---- metadata lines of the record ----

// "METADATA_%s_%d_" of a layer type and index.
std::string idbMetaPrefix(int type, int index);
// The value of a layer's metadata key, null when none.
const char* idbGetMeta(IDBFileInfo* info, int type, int index, const char* key);
// Sets (null value: removes) a layer's metadata key; marks the lines
// changed.
void idbSetMeta(IDBFileInfo* info, int type, int index, const char* key, const char* value);
// Calls visit(line, key, value) for each "_Overview_" entry of the
// channel among the record's metadata lines, in their order, until it
// answers false: `line` is the entry's index in the lines (which it may
// replace), `key` the whole key, the parser's rotating buffer, which
// whoever keeps it copies.
void idbVisitOverviewEntries(IDBFileInfo* info, int channel,
                             const std::function<bool(int line, const char* key, const char* value)>& visit);

// ---- damage ----

// Structural damage, error kIDBDamaged: "The ZYQDSK file <file> is
// damaged: its <field> <problem>." The file cannot be used safely at all.
[[noreturn]] void idbDamaged(const char* file, const std::string& field, const std::string& problem);
// Damage that leaves the images readable: a warning saying what is wrong,
// and a file opened for update is opened read-only.
void idbReadOnlyDamage(IDBFileInfo* info, const std::string& what);
// The checks of a file being opened, after its headers were read: what
// would send a read or a write to the wrong place, or read samples of the
// wrong type, refuses the file (idbDamaged); a damaged segment pointer or
// georeferencing segment opens it read-only (idbReadOnlyDamage); a history
// record that is not ASCII text is read as it stands, with a warning.
// `headerBlocks` is the size of the image header region in block 1.
void idbCheckFile(IDBFileInfo* info, int64_t headerBlocks);

// ---- shared between the files of the layer ----

// 1 when every sample of an internal channel at this position (pixel and
// line steps in bytes, sample type 1..4) lies inside the image data area.
int idbInDataArea(const IDBFileInfo* info, int64_t offset, int64_t pixelStep, int64_t lineStep, int type);
// The channel's image header (1,024 bytes) read / written.
void idbReadImageHeader(IDBFileInfo* info, int channel, char* header);
void idbWriteImageHeader(IDBFileInfo* info, int channel, const char* header);
// The link name of an image header (158 characters at most, no trailing
// blanks) and whether it is a data-set link.
std::string idbLinkName(const char* header);
int idbIsDataSetLink(const char* header);
// Sends the data-mapping change of a file to its file object.
void idbDataMappingChanged(FILE* fp);
// ---- crash safety ----

// One change of a file's structure (channels added or deleted, layout
// converted, segments grown, moved or compacted, metadata written): every
// range of the file it overwrites or cuts is first kept in a rollback
// journal beside the file. The change is final when the outermost scope
// ends normally (or at Commit, which raises a failure to flush the file);
// when an error unwinds through it, the file is put back as it was and
// the record reads it again. Nested scopes join the outermost. Files open
// read-only are not journaled.
class IDBChange {
 public:
  explicit IDBChange(FILE* fp);
  ~IDBChange();
  IDBChange(const IDBChange&) = delete;
  IDBChange& operator=(const IDBChange&) = delete;
  void Commit();
  // The change failed without an error: the scope's end undoes it.
  void Undo() { undo_ = true; }

 private:
  FILE* fp_;
  int exceptions_;
  bool outermost_ = false;
  bool committed_ = false;
  bool undo_ = false;
};
// The journal of a file: "<file>.jnl".
std::string idbJournalName(const std::string& path);
// Plays back the journal that a program which died while changing the
// file left beside it, so the file is as it was before that change (a
// journal whose change still runs in another program is left alone). An
// unreadable journal means the change never touched the file. Error
// kIDBDamaged when the file cannot be written to put it back.
void idbRecoverFile(const std::string& path);
// Removes the journal left beside a file that no longer exists: it was
// the journal of a file someone deleted, and played back on a new file of
// that name it would write the old file's bytes into it. A journal whose
// change still runs in another program is left alone.
void idbDropOrphanJournal(const std::string& path);
// Ends the changes of new text segments of the file whose writing was
// begun and not ended (the file is being closed): what was written stays.
void idbEndPendingTexts(FILE* fp);

// The compaction in progress (IDBNeedsCompress answers no while it runs).
extern int gIDBCompressing;
