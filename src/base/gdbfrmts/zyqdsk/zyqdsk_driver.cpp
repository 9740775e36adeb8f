// The table of open ZYQDSK files, opening, creating, reading the headers,
// syncing, closing, the listing line, the pixel size and the driver record
// of format 3.
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/core/infoseams.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_contents.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_georef.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_tiled.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_vector.h"
#include "base/low/cipher.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/impexit.h"
#include "base/low/impinfo.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/prmfile.h"
#include "base/low/sidefile.h"
#include "base/low/startup.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"

// Keeps one record per open file in a fixed table, indexed by the number stored on the handle, and
// builds the other operations on it. Opening fills a slot, checks the magic and calls
// IDBReadHeaders, which turns the file's headers into the record and the raw engine's channel
// layout. Creating writes the bare blocks, reopens them through the same path, and puts the final
// magic in last. Syncing writes changed metadata back and rereads the headers, and closing syncs
// before it frees the slot. Inner functions raise errors; wrappers such as IDBOpen and IDBClose
// trap them and return a status.
int gbSuppressIDBCreateGeoref = 0;

namespace {

const char kMagic[] = "ZYQDSK  ";
// Block 1 of a file being made: the magic becomes kMagic only when all of
// the file is written, so that a file whose making was cut off (a kill, a
// crash) is never taken for a whole one, by this driver or any reader.
const char kUnfinishedMagic[] = "ZYQDSK~~";
// The header takes the first four characters after "TOLV", giving "TOLVV9.1". CloseFile compares
// the number of the whole text, and both forms read as 9.1.
const char kRelease[] = "V9.1.0";
const char kProducer[] = "ZYQ Group Imaging, Hillsborough";  // at most 31 characters
// The 16 bytes whose enciphered form fingerprints the key of a file.
const uint8_t kCheckBlock[16] = {'Z', 'Y', 'Q', 'D', 'S', 'K', '-', 'K', 'E', 'Y', '-', 'C', 'H', 'E', 'C', 'K'};

// Owns the records. The index of a slot equals the index kept on its FILE handle, and a null slot
// is free.
IDBFileInfo* gTable[IDB_MAX_FILES] = {};
bool gTableReady = false;
// Backs the pointer that IDBExpandFilename returns, so that pointer holds until the next call.
std::string gExpanded;
IDBHooks gHooks = {};
// Files whose sync is running now; SyncFile looks here to stop a nested sync of the same file.
std::vector<FILE*> gSyncing;

// Runs at exit. It deletes the records that are left but does not sync or close their files.
void FreeTable() {
  for (IDBFileInfo*& slot : gTable) {
    delete slot;
    slot = nullptr;
  }
  gExpanded.clear();
  gExpanded.shrink_to_fit();
}

// The flag is set first, so the table is cleared and FreeTable registered a single time, however
// often files are opened.
void PrepareTable() {
  if (gTableReady) return;
  gTableReady = true;
  for (IDBFileInfo*& slot : gTable) slot = nullptr;
  IMPAtExit(FreeTable);
}

// Lets a program open a file before it has started the runtime itself; trappable errors are asked
// for because the wrappers here depend on trapping.
void EnsureRuntime() {
  if (!IMPInitialized) IMPInit("Unknown", IMP_FLAG_NOCONSOLE | IMP_FLAG_TRAPPABLE, 0, nullptr);
}

bool Quiet() { return (IMPInfo.startupFlags & IMP_FLAG_NOCONSOLE) != 0; }

// A runtime parameter's text, empty when it is not set.
std::string Parameter(const char* key, int size) {
  // The buffer is zeroed and two bytes longer than asked, so a value that fills all of `size`
  // still ends in a zero.
  std::vector<char> value(static_cast<size_t>(size) + 2, '\0');
  if (IMPGetChar(key, value.data(), size) != 0) return "";
  std::string text = value.data();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// An empty name counts as relative. A colon in second place marks a drive, so "C:x" is taken as
// absolute and gets no directory put before it.
bool IsRelative(const std::string& name) {
  if (name.empty()) return true;
  if (name[0] == '/' || name[0] == '\\') return false;
  return !(name.size() > 1 && name[1] == ':');
}

// A dot counts only behind the last slash: "/data.v1/image" has its dot at 5 and its slash at 8,
// so it has no extension.
bool HasExtension(const std::string& name) {
  size_t slash = name.find_last_of("/\\");
  size_t dot = name.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// With "/data" and "a.zyq" the result is "/data/a.zyq"; a directory that already ends in a slash
// gets no second one.
std::string WithDirectory(const std::string& directory, const std::string& name) {
  if (directory.empty() || !IsRelative(name)) return name;
  char last = directory.back();
  return directory + (last == '/' || last == '\\' ? "" : "/") + name;
}

// ---- reading the headers ----

void DefineRawLayout(IDBFileInfo* info) {
  // Tells the raw engine where the samples of each channel lie. BAND and PIXEL positions follow
  // from the image size alone, while in a FILE layout each channel's image header decides. It
  // changes chanHandles and chanNumbers of linked channels, so IDBReadHeaders must fill those
  // arrays first.
  FILE* fp = info->fp;
  const int n = info->channelCount;
  const int64_t p = info->width, l = info->height;
  const std::vector<int> types = idbTypeOrder(info);
  const int interleaving = info->layout == IDB_LAYOUT_PIXEL ? RAW_INTERLEAVE_PIXEL : RAW_INTERLEAVE_BAND;
  if (RawDefine(fp, info->width, info->height, n, 1, interleaving, 0) != 0)
    idbDamaged(fp2name(fp), "image size",
               MkName("(%d by %d pixels in %d channels) is larger than any file", info->width, info->height, n));
  // Samples of BAND and PIXEL files are least significant byte first: to
  // the raw engine, whose packed form is most significant byte first, they
  // are byte-swapped.
  if (info->layout == IDB_LAYOUT_BAND) {
    // Whole channels follow one another. At 100 by 50 pixels, an 8U channel takes 5000 bytes, so a
    // 16S channel after it starts 5000 bytes into the data with a line step of 200.
    int64_t offset = info->DataOffset();
    for (int k = 1; k <= n; ++k) {
      int size = idbSampleSize(types[k - 1]);
      RawSetChanInfo(fp, k, offset, size, p * size, types[k - 1], 1);
      offset += p * l * size;
    }
    return;
  }
  if (info->layout == IDB_LAYOUT_PIXEL) {
    int64_t b = 0;
    for (int k = 1; k <= n; ++k) b += idbSampleSize(types[k - 1]);
    // Lines are padded to whole blocks: a line one byte longer than a block takes two. CreateFile
    // sizes the data area with the same rounding, so the two must change together.
    const int64_t line = (p * b + IDB_BLOCK - 1) / IDB_BLOCK * IDB_BLOCK;
    int64_t within = 0;
    for (int k = 1; k <= n; ++k) {
      // All channels share the pixel step b and differ in their offset within the pixel; with 8U
      // then 16S, b is 3 and the offsets are 0 and 1.
      RawSetChanInfo(fp, k, info->DataOffset() + within, b > 0 ? b : 1, line, types[k - 1], 1);
      within += idbSampleSize(types[k - 1]);
    }
    return;
  }
  char header[IDB_HEADER_SIZE];
  for (int k = 1; k <= n; ++k) {
    idbReadImageHeader(info, k, header);
    int type = idbTypeOfText(header + IDBI_TYPE);
    int size = idbSampleSize(type);
    // The samples of a linked channel lie elsewhere. Offset -1 gives the raw engine no position
    // here, and the null handle with number -1 replaces the defaults that point at this file.
    if (!idbLinkName(header).empty()) {
      RawSetChanInfo(fp, k, -1, size, p * size, type, 0);
      info->chanHandles[k - 1] = nullptr;
      info->chanNumbers[k - 1] = -1;
    } else if (!idbBlank(header + IDBI_PIXEL_STEP, 8)) {
      int64_t offset = idbGetInt(header + IDBI_OFFSET, 16);
      int64_t ps = idbGetInt(header + IDBI_PIXEL_STEP, 8);
      // A blank line step means that lines are packed: 100 pixels with a pixel step of 2 give 200
      // bytes.
      int64_t ls = idbBlank(header + IDBI_LINE_STEP, 8) ? p * ps : idbGetInt(header + IDBI_LINE_STEP, 8);
      if (offset < 0 || ps < 1)
        idbDamaged(fp2name(fp), MkName("channel %d %s", k, offset < 0 ? "position" : "pixel step"),
                   offset < 0 ? "is no byte offset" : "is no number of bytes");
      // Order 'N' sets the same swap flag that the BAND and PIXEL branches pass for samples stored
      // least significant byte first.
      RawSetChanInfo(fp, k, offset, ps, ls, type, header[IDBI_ORDER] == 'N');
    } else {
      // The header gives neither a link nor a pixel step. The channel has no position yet, but its
      // handle stays this file, unlike that of a linked channel.
      RawSetChanInfo(fp, k, -1, size, p * size, type, 0);
    }
  }
}

// The segment that keeps the metadata lines: 0 when the file has none.
int MetadataSegment(const IDBFileInfo* info) {
  // Segment numbers count from 1 and the map from 0. A deleted entry may still carry the name,
  // hence the test of the state; the first match wins.
  for (int s = 1; s <= info->segCount; ++s) {
    const IDBSegEntry& e = info->segMap[static_cast<size_t>(s - 1)];
    if ((e.state == 'A' || e.state == 'L') && e.type == 182 && std::strcmp(e.name, "METADATA") == 0) return s;
  }
  return 0;
}

void LoadMetadata(IDBFileInfo* info) {
  // The old list goes first, so a reread that finds no metadata segment leaves the record with
  // none instead of outdated lines.
  DestroyStringList(info->metaLines);
  info->metaLines = nullptr;
  const int segment = MetadataSegment(info);
  if (segment == 0) return;
  const IDBSegEntry* found = &info->segMap[static_cast<size_t>(segment - 1)];
  // The size counts two leading blocks that hold no metadata text, so a segment of two blocks or
  // fewer has nothing to read.
  if (found->size <= 2) return;
  // The segment cannot hold more than the file does.
  int64_t length = idbDiskLength(info->fp);
  int64_t blocks = found->size - 2;
  if (length >= 0 && (int64_t{found->start} + 1 + blocks - 1) * IDB_BLOCK > length + IDB_BLOCK * int64_t{2})
    idbDamaged(fp2name(info->fp), MkName("metadata segment %d", segment),
               MkName("(%d blocks from block %d) reaches past the end of the file", found->size, found->start));
  // The extra zero byte stops strlen even when the text fills its last block to the end.
  std::vector<char> text(static_cast<size_t>(blocks * IDB_BLOCK) + 1, '\0');
  idbGet(info->fp, found->start + 2, static_cast<int>(blocks), text.data());
  size_t end = std::strlen(text.data());
  size_t from = 0;
  // The loop goes one step past the text, so that a last line without a line end is added too.
  // Empty stretches are dropped: "a\r\nb" gives "a" at index 1, nothing at 2 and "b" at 4.
  for (size_t i = 0; i <= end; ++i) {
    if (i < end && text[i] != '\n' && text[i] != '\r') continue;
    if (i > from) info->metaLines = AddStringToList(info->metaLines, std::string(&text[from], i - from).c_str());
    from = i + 1;
  }
}

// ---- opening ----

// Frees the slot and closes the file of an open that failed half-way.
struct OpenGuard {
  int slot = -1;
  FILE* fp = nullptr;
  OpenGuard() = default;
  OpenGuard(const OpenGuard&) = delete;
  OpenGuard& operator=(const OpenGuard&) = delete;
  ~OpenGuard() {
    // A negative slot means the guard is disarmed, as OpenFile leaves it on success.
    if (slot < 0) return;
    FILE* f = fp;
    int s = slot;
    // Trapped, so that an error raised while closing neither leaves the destructor nor keeps the
    // slot from being freed.
    IMPTrapHere([&] {
      if (f) {
        RawClose(f);
        DKClose(f);
      }
    });
    delete gTable[s];
    gTable[s] = nullptr;
  }
};

std::string Hex(const uint8_t* bytes, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += MkName("%02x", bytes[i]);
  return out;
}

// Takes either letter case and ignores characters past 2 * count. A null or short text, or a
// character that is no hex digit, gives false, by which time some bytes may already be written.
bool FromHex(const char* text, uint8_t* bytes, int count) {
  if (!text || static_cast<int>(std::strlen(text)) < 2 * count) return false;
  for (int i = 0; i < count; ++i) {
    unsigned v = 0;
    for (int j = 0; j < 2; ++j) {
      char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[2 * i + j])));
      if (c >= '0' && c <= '9')
        v = v * 16 + static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v = v * 16 + static_cast<unsigned>(c - 'a' + 10);
      else
        return false;
    }
    bytes[i] = static_cast<uint8_t>(v);
  }
  return true;
}

// The runtime's cipher over the check block: a key that cannot encipher
// makes the file unreadable.
void EncryptCheckBlock(const char* key, const uint8_t* in, uint8_t* out, int length) {
  if (IMPEncryptBuffer(key, in, out, length) != 0)
    IMPError(kIDBDamaged, IMP_ERROR, "%s", NLSLookup("@CannotDecryptFile:Cannot decrypt file."));
}

// The key whose fingerprint is given (a remembered one, else the user's),
// held here until the next call; null when nobody could answer.
const char* MatchingKey(const uint8_t* fingerprint, const uint8_t* check, const char* prompt) {
  static std::string found;
  // The check block is 16 bytes without a terminator, and IMPGetMatchingKey is passed text, so a
  // copy with a closing zero is made.
  char expected[17];
  std::memcpy(expected, check, 16);
  expected[16] = '\0';
  char* key = IMPGetMatchingKey(fingerprint, expected, prompt);
  // The previous key is overwritten before its memory is given up. Writing through a volatile
  // pointer keeps the compiler from dropping stores that nothing reads afterwards.
  volatile char* old = found.empty() ? nullptr : &found[0];
  for (size_t i = 0; old && i < found.size(); ++i) old[i] = 0;
  found.clear();
  if (!key) {
    // Nobody could answer: the next open does not ask again.
    IMPSetEncryptKeyPrompter(nullptr);
    return nullptr;
  }
  found = key;
  // The caller's copy is now in `found`; the buffer that was handed over is wiped the same way
  // before it is freed.
  volatile char* p = key;
  for (size_t i = 0; p[i]; ++i) p[i] = 0;
  std::free(key);
  return found.c_str();
}

// `unfinished`: the file is one that IDBCreate is still making.
FILE* OpenFile(const char* path, const char* mode, bool unfinished = false) {
  EnsureRuntime();
  if (!mode || std::tolower(static_cast<unsigned char>(mode[0])) != 'r')
    IMPErrChar(43, IMP_ERROR, "access", mode ? mode : "");
  // A new handle gets update access for "r+" in either letter case and read access for the other
  // modes that start with r.
  const bool update = strcasecmp(mode, "r+") == 0;
  PrepareTable();
  IDBRegister();
  // Copied at once, because the returned pointer refers to a buffer that the next
  // IDBExpandFilename call overwrites.
  std::string name = IDBExpandFilename(path ? path : "");

  struct stat status;
  const bool known = stat(name.c_str(), &status) == 0;
  // Files are matched by device and inode, not by name, so a link or another spelling finds the
  // handle already open. A read request may share an update handle, but an update request passes
  // over a read-only one. The added reference is what CloseFile later takes off.
  for (IDBFileInfo* candidate : gTable) {
    if (!known || !candidate || candidate->access < 0 || !candidate->fp) continue;
    if (candidate->device != static_cast<uint64_t>(status.st_dev) ||
        candidate->inode != static_cast<uint64_t>(status.st_ino))
      continue;
    if (std::strchr(mode, '+') && candidate->access != 1) continue;
    fpReference(candidate->fp);
    Debug("<IDBOpen(%s,%s) ... use existing file.>\n", name.c_str(), mode);
    return candidate->fp;
  }

  // A change that a program did not live to finish is undone first, unless
  // it is this program's own, still running on another handle.
  bool ours = false;
  for (IDBFileInfo* candidate : gTable)
    ours = ours || (known && candidate && candidate->access >= 0 && candidate->fp &&
                    candidate->device == static_cast<uint64_t>(status.st_dev) &&
                    candidate->inode == static_cast<uint64_t>(status.st_ino));
  if (known && !ours) idbRecoverFile(name);

  int slot = -1;
  // A slot whose record has access -1 counts as free as well as an empty one; its old record is
  // deleted before the new one goes in.
  for (int s = 0; s < IDB_MAX_FILES && slot < 0; ++s)
    if (!gTable[s] || gTable[s]->access == -1) slot = s;
  if (slot < 0) IMPErrInt(13, IMP_ERROR, "LUNSIZ", IDB_MAX_FILES, -1);
  delete gTable[slot];
  gTable[slot] = new IDBFileInfo;
  OpenGuard guard;
  // From here on any error frees the slot again, and closes the file once guard.fp is set.
  guard.slot = slot;
  IDBFileInfo* info = gTable[slot];

  FILE* fp = DKOpen(name.c_str(), IDB_FORMAT, update ? "r+u" : "ru");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", name.c_str());
  guard.fp = fp;
  info->fp = fp;
  struct stat opened;
  // The identity is taken from the open handle, not from the earlier stat, since the name could
  // have come to mean another file in between.
  if (fstat(fileno(fp), &opened) == 0) {
    info->device = static_cast<uint64_t>(opened.st_dev);
    info->inode = static_cast<uint64_t>(opened.st_ino);
  }
  // IDBGetInfo finds the record through this index, so it must be set before IDBReadHeaders is
  // called.
  fpSETindex(fp, slot);
  info->access = update ? 1 : 0;

  char block[IDB_BLOCK];
  idbGet(fp, 1, 1, block);
  // While CreateFile is at work the block carries the unfinished magic, and `unfinished` lets its
  // own reopening past both tests. For other callers that magic gives the message about a stopped
  // program, and an unknown one gives error 177.
  if (std::memcmp(block, kUnfinishedMagic, 8) == 0 && !unfinished)
    IMPError(kIDBDamaged, IMP_ERROR,
             NLSLookup("@ZYQDSKUnfinished_FLN_:The ZYQDSK file %s is damaged:\nthe program that made it stopped "
                       "before it was finished.\n"),
             name.c_str());
  else if (strncasecmp(block, kMagic, 8) != 0 && !unfinished)
    IMPErrChar(177, IMP_ERROR, "filename", path ? path : "");
  // FPF_SHARE is what makes CloseFile count references instead of closing a handle that others
  // still use.
  fpSETflag(fp, FPF_GDB | FPF_SHARE);
  IDBReadHeaders(fp);
  idbCheckFile(info, idbGetBlockField(block + IDBH_HEADER_BLOCKS, 8, fp2name(fp), "image header size"));

  // This entry is present when the file was made with a key. It holds the enciphered check block
  // in hex, not the key itself; IDBReadHeaders must have loaded the metadata lines before it can
  // be found.
  if (const char* print = idbGetMeta(info, 1, 0, "_EncryptFingerprint")) {
    uint8_t fingerprint[16];
    const char* key = nullptr;
    if (FromHex(print, fingerprint, 16)) {
      std::string prompt = MkName("%s is encrypted.\nA decryption key is needed.", name.c_str());
      // Trapped, so that an error while looking for the key, a malformed fingerprint and an
      // unanswered prompt all end in the one error below.
      IMPTrapHere([&] { key = MatchingKey(fingerprint, kCheckBlock, prompt.c_str()); });
    }
    if (!key) IMPError(kIDBDamaged, IMP_ERROR, "%s", NLSLookup("@CannotDecryptFile:Cannot decrypt file."));
    info->key = key;
  }

  // PIXEL files of version 4.3 are accepted only when all their channels are 8U, which
  // typeCounts[0] counts.
  if (info->layout == IDB_LAYOUT_PIXEL && strncasecmp(info->version, "TOLVV4.3", 8) == 0 &&
      info->typeCounts[0] != info->channelCount)
    IMPErrChar(200, IMP_ERROR, "filename", path ? path : "");
  // The open has succeeded: disarm the guard, leaving the record and the file to CloseFile.
  guard.slot = -1;
  return fp;
}

// ---- creating ----

struct CreateOptions {
  std::string layout = "band";  // as given, lower case for the fixed ones
  std::string key;
  bool nozero = false;
  std::vector<std::string> compression;  // "RLE" and "JPEG..." tokens as given
};

// Missing or empty options mean BAND. When several layouts are given the last one wins, whereas
// compression tokens are collected in order.
CreateOptions ParseOptions(const char* options) {
  CreateOptions o;
  HeapList owned(Tokenize(options && *options ? options : "BAND"));
  StringList tokens = owned.get();
  for (int i = 0; tokens && tokens[i]; ++i) {
    const char* t = tokens[i];
    if (strcasecmp(t, "pixel") == 0 || strcasecmp(t, "band") == 0 || strcasecmp(t, "file") == 0 ||
        strcasecmp(t, "filenocreate") == 0) {
      o.layout = t;
      // Lower case lets CreateFile compare the fixed layouts with ==. A tiled layout keeps its
      // text as given, since that text is passed on to SISCreateLayer.
      for (char& c : o.layout) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (strncasecmp(t, "tiled", 5) == 0) {
      o.layout = t;
    } else if (strncasecmp(t, "encrypt=", 8) == 0) {
      o.key = t + 8;
    } else if (strcasecmp(t, "nozero") == 0) {
      o.nozero = true;
    } else if (strcasecmp(t, "RLE") == 0 || strncasecmp(t, "JPEG", 4) == 0) {
      o.compression.emplace_back(t);
    } else {
      // The option text may carry a key: name only the token.
      IMPErrChar(33, IMP_ERROR, "Option", t);
    }
  }
  return o;
}

bool IsTiled(const std::string& layout) { return strncasecmp(layout.c_str(), "tiled", 5) == 0; }
// Matches "filenocreate" as well as "file"; code that must tell them apart compares the whole
// word.
bool IsFileLayout(const std::string& layout) { return strncasecmp(layout.c_str(), "file", 4) == 0; }

// Works in two passes. The first writes header, segment table, image headers and data area as
// plain blocks and closes the file; the second reopens it as a normal handle to add key,
// georeferencing, channel files or tiled layers. Until the final magic is written, an error
// deletes what was made.
FILE* CreateFile(const char* path, int width, int height, const int counts[4], const char* options) {
  EnsureRuntime();
  // The limits are those of the header fields: sizes are written in 8 characters, at most
  // 99999999, and type counts in 4, at most 9999.
  if (width < 0 || width > 99999999) IMPErrInt(162, IMP_ERROR, "pixels", width, -1);
  if (height < 0 || height > 99999999) IMPErrInt(162, IMP_ERROR, "lines", height, -1);
  for (int i = 0; i < 4; ++i)
    if (counts[i] < 0 || counts[i] > 9999) IMPErrInt(49, IMP_ERROR, "channels", counts[i], i);
  CreateOptions o = ParseOptions(options);
  const bool tiled = IsTiled(o.layout);
  const bool fileLayout = IsFileLayout(o.layout);

  const int64_t n = int64_t{counts[0]} + counts[1] + counts[2] + counts[3];
  // Bytes per pixel over all channels. Counts of 1, 1, 0 and 2 make n = 4 and b = 1 + 2 + 0 + 8 =
  // 11.
  const int64_t b = int64_t{counts[0]} + 2 * int64_t{counts[1]} + 2 * int64_t{counts[2]} + 4 * int64_t{counts[3]};
  const int64_t p = width, l = height;
  // Block counts: h for the image headers, two per channel, and d for the samples.
  int64_t h = 0, d = 0;
  if (o.layout == "pixel") {
    h = 2 * n;
    d = l * ((p * b + IDB_BLOCK - 1) / IDB_BLOCK);
  } else if (fileLayout || tiled) {
    // At least 64 image headers are laid out: 3 channels still get 128 blocks, of which 6 are in
    // use. The samples lie outside the data area, so d stays 0.
    h = n <= 64 ? 128 : 2 * n;
  } else {
    h = 2 * n;
    d = (p * l * b + IDB_BLOCK - 1) / IDB_BLOCK;
  }
  if (fileLayout || tiled) {
    // Each channel is stored apart here, so the limit applies to one channel at the largest sample
    // size in use, not to the sum of them.
    int64_t s = counts[3] ? 4 : (counts[1] || counts[2]) ? 2 : 1;
    int64_t test = s * p * l;
    if (test > kIDBMaxBytes)
      IMPError(68, IMP_ERROR,
               NLSLookup("@CannotCreateZYQDSKfileLarger1024GBLrgestBand_NUM_Pixel_NUM_lines_NUM_NUM_:Cannot create "
                         "ZYQDSK with band files larger than 1024GB in size.\nThe largest band is %dp x %dl x %dc ~= "
                         "%6.1fMB.\n"),
               width, height, static_cast<int>(s), static_cast<double>(test) * 0.000001);
  } else {
    int64_t test = b * p * l;
    // Padding of PIXEL lines can take the file past the largest block
    // number even when the samples fit.
    if (test > kIDBMaxBytes || d + 65 + h > kIDBMaxBlocks)
      IMPError(68, IMP_ERROR,
               NLSLookup("@CannotCreateZYQDSKfileLarger1024GBFileIs_NUM_Pixel_NUM_Lines_CHAN_NUM_:Cannot create "
                         "ZYQDSK file of larger than 1024GB in size.\nThis file is %dp x %dl x %dc ~= %6.1fMB.\n"),
               width, height, static_cast<int>(n), static_cast<double>(test) * 0.000001);
  }

  PrepareTable();
  IDBRegister();
  std::string name = IDBExpandFilename(path ? path : "");
  if (DKCheck(name.c_str())) IMPErrChar(2, IMP_ERROR, "filename", name.c_str());
  idbDropOrphanJournal(name);
  // The channel files of the FILE layout are new files too: an existing
  // one is not overwritten.
  if (o.layout == "file")
    for (int j = 1; j <= n; ++j) {
      // Checked before anything is written, so a name already taken by the last channel leaves no
      // half-made set behind.
      std::string channelFile = idbChannelFileName(name, j);
      if (DKCheck(channelFile.c_str())) IMPErrChar(2, IMP_ERROR, "filename", channelFile.c_str());
    }

  FILE* fp = DKOpen(name.c_str(), IDB_FORMAT, "w+u");
  if (!fp) IMPErrChar(177, IMP_ERROR, "filename", name.c_str());
  // Until it is complete, a failure deletes the half-made file.
  struct Doomed {
    FILE* fp;
    std::string name;
    ~Doomed() {
      if (!fp) return;
      // A null fp disarms this guard. Closing and deleting are trapped apart, so the file is
      // deleted even if closing it fails.
      FILE* f = fp;
      IMPTrapHere([&] { DKClose(f); });
      IMPTrapHere([&] { DKDelete(name.c_str()); });
    }
  } doomed{fp, name};
  if (!Quiet()) DKPrintf("Creating%8dP%8dL%5dC file: %-40s\n", width, height, static_cast<int>(n), name.c_str());

  // Blocks count from 1: the file header is block 1, image headers start at 2, the segment table
  // at h + 2 and the data at h + 66. Three channels in BAND give h = 6, a table at 8, data at 72
  // and d + 71 blocks in all.
  const int32_t dataStart = static_cast<int32_t>(h + 66);
  char block[IDB_BLOCK];
  std::memset(block, ' ', sizeof block);
  std::memcpy(block + IDBH_MAGIC, kUnfinishedMagic, 8);
  std::memcpy(block + IDBH_VERSION, "TOLV", 4);
  std::memcpy(block + IDBH_VERSION + 4, kRelease, 4);
  idbPutInt(block + IDBH_FILE_BLOCKS, 16, d + 65 + h);
  idbPutText(block + IDBH_FILE_NAME, 64, path);
  std::memset(block + IDBH_PRODUCER, 0, 32);
  std::memcpy(block + IDBH_PRODUCER, kProducer, std::strlen(kProducer));
  idbPutDate(block + IDBH_CREATED);
  idbPutDate(block + IDBH_UPDATED);
  idbPutInt(block + IDBH_DATA_START, 16, dataStart);
  idbPutInt(block + IDBH_DATA_BLOCKS, 16, d);
  idbPutInt(block + IDBH_HEADER_START, 16, 2);
  idbPutInt(block + IDBH_HEADER_BLOCKS, 8, h);
  // Tiled files are stored as FILE too; their channels are told apart from channel files by the
  // link in each image header.
  idbPutText(block + IDBH_LAYOUT, 8, o.layout == "pixel" ? "PIXEL" : o.layout == "band" ? "BAND" : "FILE");
  idbPutText(block + IDBH_DATA_TYPE, 8, "MIXED");
  idbPutInt(block + IDBH_CHANNELS, 8, n);
  idbPutInt(block + IDBH_WIDTH, 8, width);
  idbPutInt(block + IDBH_HEIGHT, 8, height);
  idbPutText(block + IDBH_PIXEL_UNIT, 8, "METRE");
  PrintFloat(block + IDBH_PIXEL_X, "%16.9f", 1.0);
  PrintFloat(block + IDBH_PIXEL_Y, "%16.9f", 1.0);
  idbPutInt(block + IDBH_TABLE_START, 16, h + 2);
  idbPutInt(block + IDBH_TABLE_BLOCKS, 8, IDB_TABLE_BLOCKS);
  for (int i = 0; i < 4; ++i) idbPutInt(block + IDBH_TYPE_COUNTS + 4 * i, 4, counts[i]);
  idbPut(fp, 1, 1, block);

  // A blank state character marks a free entry, so a table of spaces is a table without segments.
  std::vector<char> table(static_cast<size_t>(IDB_TABLE_BLOCKS) * IDB_BLOCK, ' ');
  idbPut(fp, static_cast<int>(h + 2), IDB_TABLE_BLOCKS, table.data());

  if (h > 0) {
    std::vector<char> headers(static_cast<size_t>(h) * IDB_BLOCK, ' ');
    const char* description = NLSLookup("@ContentsNotSpecified:Contents Not Specified");
    int position = 0;
    // Channels are numbered by type: 8U first, then 16S, 16U and 32R. `position` runs on across
    // the types, so counts of 1, 0, 0 and 2 make channel 1 8U and channels 2 and 3 32R.
    for (int t = 0; t < 4; ++t)
      for (int k = 0; k < counts[t]; ++k, ++position)
        idbPutText(headers.data() + position * IDB_HEADER_SIZE + IDBI_TYPE, 8, idbTypeText(t + 1));
    // Goes over every header laid out, the spare ones included. The placeholder link stands until
    // IDBSetChanFile or IDBSetGDBChanFile names the real place of a channel.
    for (int64_t c = 0; c < h / 2; ++c) {
      char* header = headers.data() + c * IDB_HEADER_SIZE;
      idbPutText(header + IDBI_DESCRIPTION, 64, description);
      idbPutDate(header + IDBI_CREATED);
      idbPutDate(header + IDBI_UPDATED);
      if (fileLayout || tiled) idbPutText(header + IDBI_LINK, 64, "<uninitialized>");
    }
    idbPut(fp, 2, static_cast<int>(h), headers.data());
  }

  if (!fileLayout && !o.nozero && d > 0) {
    IDBBuffAlloc();
    // The errors raised inside are trapped so that the message with the size needed replaces them.
    // Syncing here brings out a lack of space now, not at some later write. Block numbers count
    // from 1 and byte positions from 0, hence the - 1.
    int ok = IMPTrapHere([&] {
      if (DKZeroFill(fp, (int64_t{dataStart} - 1) * IDB_BLOCK, int64_t{d} * IDB_BLOCK) != 0)
        IMPErrChar(339, IMP_ERROR, "File", name.c_str());
      if (DKSync(fp) != 0) IMPErrChar(339, IMP_ERROR, "File", name.c_str());
    });
    if (!ok)
      IMPError(339, IMP_ERROR,
               NLSLookup("@AttemptToCreate_FLN_FailedLackDiskSpaceFileRequires_NUM_:Attempt to create `%s'\nhas "
                         "failed, apparently due to lack of disk space.\nFile requires %.2fMB of disk space.\n"),
               name.c_str(), static_cast<double>(dataStart + d) * 0.00048827612777957387);
  }

  // Left unwritten, the data area is still part of the file: a file
  // shorter than its header says is a damaged one.
  if (!fileLayout && o.nozero && d > 0 &&
      (DKSync(fp) != 0 || DKTruncate(name.c_str(), (int64_t{dataStart} - 1 + d) * IDB_BLOCK) != 0))
    IMPErrChar(339, IMP_ERROR, "File", name.c_str());

  // The data area reads as zeros until written; the handle that writes it
  // may then write the padding of its lines as the zeros it holds.
  const DKZeros zeros = DKKnownZeros(fp);
  // Disarmed before the close, or the guard would close the same handle a second time on failure;
  // the branch below deletes the file itself.
  doomed.fp = nullptr;
  if (DKClose(fp) != 0) {
    IMPTrapHere([&] { DKDelete(name.c_str()); });
    IMPErrChar(339, IMP_ERROR, "File", name.c_str());
  }
  // Until it is finished, a failure closes and deletes the file again,
  // with the channel files made for it.
  struct CloseOnError {
    FILE* fp = nullptr;
    std::string name;
    std::vector<std::string> made;
    ~CloseOnError() {
      // An empty name disarms this guard. The handle is closed first, then each file in `made` is
      // deleted, and a failure with one does not keep the others.
      if (name.empty()) return;
      FILE* f = fp;
      if (f) IMPTrapHere([&] { IDBClose(f); });
      for (const std::string& file : made) IMPTrapHere([&] { DKDelete(file.c_str()); });
    }
  } closer;
  closer.name = name;
  // The main file is listed before it is reopened, so a failing OpenFile also gets it deleted.
  closer.made.push_back(name);
  FILE* opened = OpenFile(name.c_str(), "r+", true);
  closer.fp = opened;
  DKAssumeZeros(opened, zeros);
  IDBFileInfo* info = idbRecord(opened, 12, "idb_fp");

  if (!o.key.empty()) {
    uint8_t print[16];
    EncryptCheckBlock(o.key.c_str(), kCheckBlock, print, 16);
    // The 16 enciphered bytes become 32 hex digits, the form that FromHex reads back in OpenFile.
    idbSetMeta(info, 1, 0, "_EncryptFingerprint", Hex(print, 16).c_str());
    info->key = o.key;
    IMPRememberEncryptKey(o.key.c_str());
  }

  // The starting georeference is the identity: x is 0 plus 1 per pixel, y is 0 plus 1 per line,
  // with no cross terms. A nonzero gbSuppressIDBCreateGeoref leaves this step out.
  if (!gbSuppressIDBCreateGeoref) {
    char geosys[17] = "PIXEL";
    double x0 = 0, x1 = 1, y0 = 0, y2 = 1, x2 = 0, y1 = 0;
    if (IDBGeorefIO2(opened, 1, geosys, &x0, &x1, &y0, &y2, &x2, &y1) < 0)
      IMPErrChar(111, IMP_ERROR, "fp", name.c_str());
  }

  // The exact word is needed: FILENOCREATE has the same layout but gets no channel files here.
  if (o.layout == "file") {
    for (int j = 1; j <= n; ++j) {
      std::string channelFile = idbChannelFileName(name, j);
      if (!Quiet()) DKPrintf("Creating new image channel file: %s\n", channelFile.c_str());
      // Listed before it is opened, so that a failure while writing it deletes this file too.
      closer.made.push_back(channelFile);
      {
        DKCloser file(DKOpen(channelFile.c_str(), 0, "wu"));
        if (!file.fp) IMPErrChar(177, IMP_ERROR, "filename", channelFile.c_str());
        const uint8_t zero = 0;
        if (DKWrite(file.fp, &zero, 0, 1) != 1 || file.Close() != 0)
          IMPErrChar(339, IMP_ERROR, "File", channelFile.c_str());
      }
      int type = IDBChanType(opened, j);
      int size = idbSampleSize(type);
      // The samples of a channel file start at 0 and are packed: a 16S channel 100 pixels wide has
      // a pixel step of 2 and a line step of 200.
      IDBSetChanFile(opened, j, channelFile.c_str(), type, 0, size, int64_t{size} * width, 0);
    }
  }

  if (tiled) {
    // The compression tokens are used for tiled files alone, appended to the layout text for each
    // layer and for the _DBLayout entry.
    std::string layoutText = o.layout;
    for (const std::string& c : o.compression) layoutText += " " + c;
    for (int j = 1; j <= n; ++j) {
      int type = IDBChanType(opened, j);
      // Each channel gets a layer of its own inside this file, and the channel is then linked to
      // it by number, such as "/SIS=3" for layer 3.
      int layer = SISCreateLayer(opened, width, height, type, layoutText.c_str());
      if (layer < 0) IMPErrChar(177, IMP_ERROR, "filename", name.c_str());
      IDBSetGDBChanFile(opened, j, MkName("/SIS=%d", layer), type, nullptr, 1);
    }
    idbSetMeta(info, 1, 0, "_DBLayout", layoutText.c_str());
  }

  if (!IDBSync(opened)) IMPErrChar(339, IMP_ERROR, "File", name.c_str());
  // All of it is on disk: the last write makes it a ZYQDSK file.
  idbGet(opened, 1, 1, block);
  std::memcpy(block + IDBH_MAGIC, kMagic, 8);
  idbPut(opened, 1, 1, block);
  if (DKSync(opened) != 0) IMPErrChar(339, IMP_ERROR, "File", name.c_str());
  // The file is complete: an empty name disarms the guard, and the open handle goes to the caller.
  closer.name.clear();
  return opened;
}

// ---- syncing and closing ----

// The key of a channel's entry that names an overview layer: the level the
// layer was made for. The ratio of the sizes need not round to it (an
// overview of few lines has a larger ratio across them), and an entry
// under another key would leave the first one marking the layer out of
// date, for the next compaction to delete while it is still in use. A
// layer no entry names yet is keyed by its ratio.
std::string OverviewKey(IDBFileInfo* info, int channel, const char* layer, double ratio) {
  const size_t channelPrefix = idbMetaPrefix(2, channel).size();
  std::string found;
  // An entry's value starts with the layer's number, as SyncFile writes it: "12 1" is layer 12,
  // marked valid. The visited key still carries the channel's prefix, which is cut off because
  // idbSetMeta is given the key without it. Returning false ends the visit at the first match.
  idbVisitOverviewEntries(info, channel, [&](int, const char* key, const char* value) {
    StringList words = Tokenize(value);
    if (CountStringList(words) > 0 && std::strcmp(words[0], layer) == 0) found = key + channelPrefix;
    DestroyStringList(words);
    return found.empty();
  });
  // Without an entry the ratio is rounded to the nearest whole number: 3.9 gives "_Overview_4".
  return found.empty() ? MkName("_Overview_%d", static_cast<int>(std::lround(ratio))) : found;
}

void SyncFile(FILE* fp) {
  // The steps below call into other layers that may ask for a sync of the same file. Such a nested
  // call returns at once and leaves the work to the outer one.
  for (FILE* f : gSyncing)
    if (f == fp) {
      Debug("IDBSync() called recursively on %s. Quitting.\n", fp2name(fp));
      return;
    }
  gSyncing.push_back(fp);
  struct Leave {
    FILE* fp;
    // A destructor takes the file off the list, so an error that leaves the sync half-way does not
    // block later syncs of this file.
    ~Leave() {
      for (size_t i = 0; i < gSyncing.size(); ++i)
        if (gSyncing[i] == fp) {
          gSyncing.erase(gSyncing.begin() + static_cast<long>(i));
          break;
        }
    }
  } leave{fp};

  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  IDBChange change(fp);
  const GDBFileServiceHooks& services = GDBGetFileServiceHooks();
  if (services.HasFileObject && services.CommitLayer && services.HasFileObject(fp)) services.CommitLayer(fp, 1, 0);
  // The record is looked up again after calls into other layers instead of keeping a pointer
  // across them; idbRecord reports an error if the handle no longer has one.
  info = idbRecord(fp, 12, "idb_fp");

  // Overview entries are set before metaChanged is tested, so that they are written out by this
  // same sync.
  if (!info->overviewFlags.empty() && info->access == 1 && RawPromote(fp)) {
    int count = 0;
    RawOverviewInfo* overviews = RawGetOverviews(fp, &count);
    for (int i = 0; i < count; ++i) {
      const char* file = fp2filename(overviews[i].file);
      // Only overviews kept in a "/SIS=" layer are recorded; adding 5 steps over that text to the
      // layer's number.
      const char* sis = file ? std::strstr(file, "/SIS=") : nullptr;
      if (!sis) continue;
      std::string key = OverviewKey(info, overviews[i].baseChannel, sis + 5, overviews[i].ratio);
      std::string value = MkName("%s %d", sis + 5, overviews[i].valid);
      idbSetMeta(info, 2, overviews[i].baseChannel, key.c_str(), value.c_str());
    }
  }

  if (info->metaChanged) {
    if (info->access != 1) {
      Debug("IDBSync: IDB->MetaDataChanged but file %s not writeable.\n", fp2name(fp));
      IMPErrChar(46, IMP_ERROR, "idb_fp", fp2name(fp));
    }
    info->metaChanged = 0;
    std::string text;
    // The reverse of LoadMetadata, which splits the text at line ends again.
    for (int i = 0; info->metaLines && info->metaLines[i]; ++i) (text += info->metaLines[i]) += '\n';
    int segment = MetadataSegment(info);
    if (segment == 0) {
      segment = IDBSegCreate(fp, "METADATA", "Please do not modify this metadata segment.", 182, 0);
      if (segment < 1) IMPErrChar(124, IMP_ERROR, "idb_fp", fp2name(fp));
    }
    // The + 1 leaves room for a closing zero: a text that exactly fills one block takes two.
    size_t blocks = (text.size() + 1 + IDB_BLOCK - 1) / IDB_BLOCK;
    std::vector<char> data(blocks * IDB_BLOCK, '\0');
    std::memcpy(data.data(), text.data(), text.size());
    IDBSegIO(fp, segment, 1, static_cast<int>(blocks), data.data(), 1);
    info = idbRecord(fp, 12, "idb_fp");
  }

  IDBSyncVectors(fp);
  info = idbRecord(fp, 12, "idb_fp");
  if (!info->overviewFlags.empty()) {
    if (RawPromote(fp)) RawCloseOverviews(fp);
    info = idbRecord(fp, 12, "idb_fp");
    // Emptied before the headers are reread, because IDBReadHeaders gives each channel a flag
    // again only while the list is not empty.
    info->overviewFlags.clear();
  }
  for (int c = 1; c <= info->channelCount; ++c) {
    info = idbRecord(fp, 12, "idb_fp");
    // Closing a channel's file can change the record, so the count is tested again before the
    // channel is used as an index.
    if (c > info->channelCount) break;
    FILE* holder = info->chanHandles[static_cast<size_t>(c - 1)];
    if (holder && holder != fp) IDBFileClose(fp, c);
  }
  IDBSysSyncBlockMaps(fp);
  // Comes after the metadata, vectors, channel files and block maps, so that what those steps
  // wrote goes to disk with it.
  if (DKSync(fp) != 0) IMPErrChar(339, IMP_ERROR, "File", fp2name(fp));
  DebugOver(2, " <IDBSync() ... re-read headers> ");
  // Rebuilds the segment map, channel handles and raw layout from what is now in the file, and
  // forgets the current segment.
  IDBReadHeaders(fp);
}

// The number in a version text after its leading letters ("TOLVV9.1").
double VersionNumber(const char* text, int length) {
  int i = 0;
  while (i < length && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
  // The length bounds the text, which need not be terminated. Reading stops at a second dot, so
  // "V9.1.0" gives 9.1, and a text without digits gives 0.
  std::string digits(text + i, static_cast<size_t>(length - i));
  return std::atof(digits.c_str());
}

void CloseFile(FILE* fp) {
  if (!fp || !fpValidate(fp) || !GDBGetFormatInfo(fp2type(fp))) IMPErrChar(29, IMP_ERROR, "idb_fp", fp2name(fp));
  IDBFileInfo* info = IDBGetInfo(fp);
  if (!info) IMPErrChar(12, IMP_ERROR, "idb_fp", fp2name(fp));
  // While others hold references, a close only gives one up: nothing is synced and the record
  // stays. The last holder goes on to the real close.
  if (fpTestFlag(fp, FPF_SHARE) && fpGetRefCount(fp) > 1) {
    DebugOver(2, "<IDBClose(%s) on sharable file translated to fpDereference()>\n", fp2name(fp));
    fpDereference(fp);
    return;
  }
  idbEndPendingTexts(fp);
  // Read now, because the handle cannot be asked for its index once DKClose has run.
  const int slot = fp2index(fp);
  // Whatever fails below, the record and the file go: the handle is dead.
  int savedErrno = 0, savedKind = 0;
  std::string savedText;
  // Keeps the first error and ignores later ones, which often follow from it; a failure without an
  // error number is kept as 339.
  auto keep = [&] {
    if (savedErrno) return;
    savedErrno = imp_errno ? imp_errno : 339;
    savedKind = imp_errtype;
    savedText = imp_errstring ? imp_errstring : "";
  };
  if (info->access == 1) {
    if (!IMPTrapHere([&] {
          // A file last written by an older release is stamped with this one: 4.3 is below 9.1 and
          // is rewritten. Equal or higher versions stay as they are.
          if (VersionNumber(info->version, 8) < VersionNumber(kRelease, static_cast<int>(std::strlen(kRelease)))) {
            char block[IDB_BLOCK];
            idbGet(fp, 1, 1, block);
            std::memcpy(block + IDBH_VERSION, "TOLV", 4);
            std::memcpy(block + IDBH_VERSION + 4, kRelease, 4);
            idbPut(fp, 1, 1, block);
          }
        }))
      keep();
  }
  info->closing = 1;
  if (!IMPTrapHere([&] { SyncFile(fp); })) keep();
  info = IDBGetInfo(fp);
  // A completed sync has already closed the channel files. This pass closes those still open when
  // the sync broke off half-way.
  for (int c = 1; info && c <= info->channelCount; ++c) {
    FILE* holder = info->chanHandles[static_cast<size_t>(c - 1)];
    if (holder && holder != fp && !IMPTrapHere([&] { IDBFileClose(fp, c); })) keep();
    info = IDBGetInfo(fp);
  }
  if (!IMPTrapHere([&] { IDBCloseVectors(fp); })) keep();
  IMPTrapHere([&] { RawClose(fp); });
  if (!IMPTrapHere([&] {
        if (DKClose(fp) != 0) IMPErrChar(339, IMP_ERROR, "File", "");
      }))
    keep();
  if (const auto destroy = GDBGetFileObjectHooks().DestroyFileObject) IMPTrapHere([&] { destroy(fp); });
  if (slot >= 0 && slot < IDB_MAX_FILES) {
    delete gTable[slot];
    gTable[slot] = nullptr;
  }
  // Reported only after the record and the file are gone, so the caller must not use the handle
  // again, even after a failed close.
  if (savedErrno) IMPReportError(savedErrno, savedKind, savedText.c_str(), 1);
}

// ---- the driver record's option slots ----

StringList OptionKeywords() {
  StringList list = nullptr;
  for (const char* k : {"Layout", "Compression", "Encrypt"}) list = AddStringToList(list, k);
  return list;
}

StringList OptionValues(const char* keyword) {
  StringList list = nullptr;
  if (keyword && strcasecmp(keyword, "Layout") == 0) {
    // The '#' in TILED# and JPEG# stands for a number. Its default comes from OptionDefault, asked
    // with the value itself as the keyword: 128 and 75.
    for (const char* v : {"BAND", "PIXEL", "TILED#", "FILE", "FILENOCREATE"}) list = AddStringToList(list, v);
  } else if (keyword && strcasecmp(keyword, "Compression") == 0) {
    for (const char* v : {"NONE", "RLE", "JPEG#"}) list = AddStringToList(list, v);
  }
  return list;
}

const char* OptionDefault(const char* keyword) {
  if (!keyword) return nullptr;
  if (strcasecmp(keyword, "Layout") == 0) return "BAND";
  if (strcasecmp(keyword, "TILED#") == 0) return "128";
  if (strcasecmp(keyword, "Compression") == 0) return "NONE";
  if (strcasecmp(keyword, "JPEG#") == 0) return "75";
  if (strcasecmp(keyword, "Encrypt") == 0) return "";
  return nullptr;
}

}  // namespace

// ---- public operations ----

uint8_t* IDBSharedWindowBuffer(int64_t minimum, int64_t* size) {
  uint8_t* buffer = nullptr;
  // Grows the shared buffer only if it is smaller than `minimum`. An error before the buffer is
  // fetched is trapped and gives null, so callers must test the result.
  IMPTrapHere([&] {
    IDBBuffAlloc();
    int64_t have = 0;
    IDBWindowBuffer(&have);
    if (minimum > have) IDBBuffRealloc(minimum);
    buffer = IDBWindowBuffer(size);
  });
  return buffer;
}

std::string idbChannelFileName(const std::string& path, int channel) {
  // The number has at least three digits: channel 7 gets the extension 007, channel 1000 gets
  // 1000. The name returned is heap memory and is freed here after copying.
  char* name = IMPSetExtension(path.c_str(), MkName("%03d", channel));
  std::string out = name ? name : "";
  std::free(name);
  return out;
}

IDBFileInfo* IDBGetInfo(FILE* fp) {
  if (!fp || !fpValidate(fp)) return nullptr;
  int index = fp2index(fp);
  if (index < 0 || index >= IDB_MAX_FILES) return nullptr;
  IDBFileInfo* info = gTable[index];
  // The index alone is not enough: the slot must also hold this very handle, or the index belongs
  // to something else and the result is null.
  return info && info->fp == fp ? info : nullptr;
}

const char* IDBExpandFilename(const char* name) {
  std::string given = name ? name : "";
  std::string extension = Parameter("DBFE", 4);
  if (extension.empty()) extension = ".zyq";
  if (extension[0] != '.') extension = "." + extension;
  std::string result = WithDirectory(Parameter("DBDISK", 64), given);
  // A file that exists under the name as given wins. "scene" becomes "scene.zyq" only when there
  // is no file "scene"; a name that has an extension is left alone.
  if (!DKCheck(result.c_str()) && !HasExtension(result)) result += extension;
  gExpanded = result;
  return gExpanded.c_str();
}

int IDBTest(const GDBTestInfo* probe) {
  if (!probe) return 0;
  // Six characters are compared, so an unfinished file is also claimed by this driver, and opening
  // it then explains what is wrong with it.
  if (probe->kind == GDB_PROBE_FILE)
    return probe->header && probe->headerLength >= 6 && std::strncmp(probe->header, "ZYQDSK", 6) == 0 ? 1 : 0;
  if (probe->kind != GDB_PROBE_MISSING || !probe->path) return 0;
  std::string name = WithDirectory(Parameter("DBDISK", 64), probe->path);
  if (!HasExtension(name)) name += ".zyq";
  return DKCheck(name.c_str());
}

FILE* IDBOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!IMPTrap([&] { fp = OpenFile(path, mode); })) return nullptr;
  return fp;
}

FILE* IDBCreate(const char* path, int width, int height, int count8U, int count16S, int count16U, int count32R,
                const char* options) {
  FILE* fp = nullptr;
  const int counts[4] = {count8U, count16S, count16U, count32R};
  if (!IMPTrap([&] { fp = CreateFile(path, width, height, counts, options); })) return nullptr;
  return fp;
}

FILE* IDBGDBCreate(const char* path, int width, int height, int count, int dataType, const char* options) {
  int counts[4] = {0, 0, 0, 0};
  // Codes 1, 2 and 3 select 8U, 16S and 16U; any other code is counted as 32R.
  counts[dataType == 1 ? 0 : dataType == 2 ? 1 : dataType == 3 ? 2 : 3] = count;
  std::string text = options && *options ? std::string(options).substr(0, 255) : "BAND";
  return IDBCreate(path, width, height, counts[0], counts[1], counts[2], counts[3], text.c_str());
}

// Fills the record from block 1 and what it points to. The counts and sizes are checked before an
// array is sized by them. The order matters: the segment map comes before LoadMetadata, which
// searches it, and the channel arrays before DefineRawLayout, which edits them.
void IDBReadHeaders(FILE* fp) {
  IDBFileInfo* info = IDBGetInfo(fp);
  if (!info) IMPErrChar(12, IMP_ERROR, "idb_fp", fp2name(fp));
  const char* name = fp2name(fp);
  char b[IDB_BLOCK];
  idbGet(fp, 1, 1, b);
  std::memcpy(info->version, b + IDBH_VERSION, 8);
  info->version[8] = '\0';
  info->fileBlocks = idbGetBlockField(b + IDBH_FILE_BLOCKS, 16, name, "file size");
  info->headerStart = idbGetBlockField(b + IDBH_HEADER_START, 16, name, "image header start");
  info->dataBlocks = idbGetBlockField(b + IDBH_DATA_BLOCKS, 16, name, "image data size");
  info->tableStart = idbGetBlockField(b + IDBH_TABLE_START, 16, name, "segment pointer table start");
  info->tableBlocks = idbGetBlockField(b + IDBH_TABLE_BLOCKS, 8, name, "segment pointer table size");
  info->dataStart = idbGetBlockField(b + IDBH_DATA_START, 16, name, "image data start");
  // A file that gives no data start has its data right behind the segment table: a table of 64
  // blocks at block 8 puts it at 72.
  if (info->dataStart == 0) info->dataStart = info->tableStart + info->tableBlocks;
  const int64_t headerBlocks = idbGetBlockField(b + IDBH_HEADER_BLOCKS, 8, name, "image header size");
  const int64_t channels = idbGetInt(b + IDBH_CHANNELS, 8);
  const int64_t width = idbGetInt(b + IDBH_WIDTH, 8), height = idbGetInt(b + IDBH_HEIGHT, 8);
  // The layout decides where every sample lies: read by a guess, a
  // damaged one would give other pixels than were written.
  if (strncasecmp(b + IDBH_LAYOUT, "PIXEL", 5) == 0)
    info->layout = IDB_LAYOUT_PIXEL;
  else if (strncasecmp(b + IDBH_LAYOUT, "FILE", 4) == 0)
    info->layout = IDB_LAYOUT_FILE;
  else if (strncasecmp(b + IDBH_LAYOUT, "BAND", 4) == 0)
    info->layout = IDB_LAYOUT_BAND;
  else
    idbDamaged(name, "layout",
               MkName("(\"%s\") is none of PIXEL, BAND and FILE", idbShownText(b + IDBH_LAYOUT, 8).c_str()));
  // Where the type counts are blank, all channels are taken as 8U.
  std::array<int64_t, 4> counts = {channels, 0, 0, 0};
  if (!idbBlank(b + IDBH_TYPE_COUNTS, 4))
    for (int t = 0; t < 4; ++t) counts[t] = idbGetInt(b + IDBH_TYPE_COUNTS + 4 * t, 4);

  // A damaged header must not size the arrays or the reads below.
  if (channels < 0 || channels > 4 * 9999)
    idbDamaged(name, "channel count", MkName("(%s) is out of range", PrintInt64(channels)));
  if (width < 0 || width > 99999999) idbDamaged(name, "width", MkName("(%s) is out of range", PrintInt64(width)));
  if (height < 0 || height > 99999999) idbDamaged(name, "height", MkName("(%s) is out of range", PrintInt64(height)));
  int64_t sum = 0;
  for (int t = 0; t < 4; ++t) {
    if (counts[t] < 0 || counts[t] > 9999)
      idbDamaged(name, MkName("count of %s channels", idbTypeText(t + 1)),
                 MkName("(%s) is out of range", PrintInt64(counts[t])));
    sum += counts[t];
  }
  // Every writer keeps the type counts of a FILE file too.
  if (sum != channels)
    idbDamaged(name, "type counts",
               MkName("(%d 8U, %d 16S, %d 16U, %d 32R) do not add up to its channel count (%s)",
                      static_cast<int>(counts[0]), static_cast<int>(counts[1]), static_cast<int>(counts[2]),
                      static_cast<int>(counts[3]), PrintInt64(channels)));
  if (channels > 0 && info->headerStart < 1)
    idbDamaged(name, "image header start", MkName("(%d) is no block of the file", info->headerStart));
  if (info->dataStart < 1)
    idbDamaged(name, "image data start", MkName("(%d) is no block of the file", info->dataStart));
  // Each image header takes two blocks, so 3 channels need 6. A FILE layout is exempt from this
  // test.
  if (channels > 0 && 2 * channels > headerBlocks && info->layout != IDB_LAYOUT_FILE)
    idbDamaged(name, "image header size",
               MkName("(%d blocks) is too small for its %d channels", static_cast<int>(headerBlocks),
                      static_cast<int>(channels)));
  // The pixel size says what one pixel covers on the ground; every writer
  // keeps it a size in metres.
  if (strncasecmp(b + IDBH_PIXEL_UNIT, "MET", 3) != 0)
    idbDamaged(name, "pixel size unit", MkName("(\"%s\") is not METRE", idbShownText(b + IDBH_PIXEL_UNIT, 8).c_str()));
  for (int axis = 0; axis < 2; ++axis) {
    const char* field = b + (axis == 0 ? IDBH_PIXEL_X : IDBH_PIXEL_Y);
    double size = 0;
    // Written as !(size > 0) so that a value that is not a number is refused along with zero and
    // negative ones.
    if (!idbGetRealField(field, 16, &size) || !(size > 0))
      idbDamaged(name, axis == 0 ? "pixel size in x" : "pixel size in y",
                 MkName("(\"%s\") is no size", idbShownText(field, 16).c_str()));
  }
  // A file that ends before its segment pointer table was cut short, most
  // often by a copy or a download that stopped.
  const int64_t length = idbDiskLength(fp);
  // The table's end may pass the end of the file by less than a block, which lets through a last
  // block that is only partly there. An unknown length, below 0, skips the test.
  if (info->tableStart > 0 && length >= 0 &&
      (int64_t{info->tableStart} - 1 + info->tableBlocks) * IDB_BLOCK > length + IDB_BLOCK - 1)
    IMPError(kIDBDamaged, IMP_ERROR,
             NLSLookup("@ZYQDSKCutShort_FLN_NUM_:The ZYQDSK file %s is damaged:\nit is cut short after %s bytes.\n"),
             name, PrintInt64(length));
  info->channelCount = static_cast<int32_t>(channels);
  info->width = static_cast<int32_t>(width);
  info->height = static_cast<int32_t>(height);
  for (int t = 0; t < 4; ++t) info->typeCounts[static_cast<size_t>(t)] = static_cast<int32_t>(counts[t]);

  IDBBuildSegPtMap(fp);

  const size_t n = static_cast<size_t>(channels);
  // Every channel starts as held by this file under its own number; DefineRawLayout then clears
  // the handle and number of the linked ones.
  info->chanHandles.assign(n, fp);
  info->chanHolderKind.assign(n, IDB_HOLDER_SELF);
  info->chanNumbers.resize(n);
  info->chanWindows.resize(n);
  for (size_t k = 0; k < n; ++k) {
    info->chanNumbers[k] = static_cast<int32_t>(k + 1);
    info->chanWindows[k] = {0, 0, info->width, info->height};
  }
  info->lockCache.assign(n, 0);
  if (!info->overviewFlags.empty()) info->overviewFlags.assign(n, 0);
  DefineRawLayout(info);

  // The map was just rebuilt, so the entry cached as current may be outdated; -1 matches no
  // segment number.
  info->curSeg = -1;
  info->bitmapFlags.clear();
  LoadMetadata(info);
}

void IDBBuildSegPtMap(FILE* fp) {
  IDBFileInfo* info = IDBGetInfo(fp);
  if (!info) IMPErrChar(12, IMP_ERROR, "idb_fp", fp2name(fp));
  const char* name = fp2name(fp);
  // A table block holds 16 entries, so 64 blocks make 1024 segments. A table start of 0 means that
  // the file has none.
  info->segCount = info->tableStart == 0 ? 0 : 16 * info->tableBlocks;
  info->segMap.assign(static_cast<size_t>(info->segCount), IDBSegEntry{});
  if (info->segCount == 0) return;
  std::vector<char> table(static_cast<size_t>(info->tableBlocks) * IDB_BLOCK);
  idbGet(fp, info->tableStart, info->tableBlocks, table.data());
  for (int s = 0; s < info->segCount; ++s) {
    const char* e = table.data() + s * IDB_ENTRY_SIZE;
    IDBSegEntry& m = info->segMap[static_cast<size_t>(s)];
    // An entry is fixed text of 32 characters: state 1, type 3, name 8, start 11 and size 9. Entry
    // s describes segment s + 1.
    m.state = e[0];
    if (m.state == ' ' || m.state == '\0') {
      // Zero bytes and blanks both mean a free entry; storing one form lets later code test for a
      // blank alone.
      m.state = ' ';
      continue;
    }
    m.type = static_cast<int32_t>(idbGetInt(e + 1, 3));
    std::string segName = idbGetText(e + 4, 8);
    std::memcpy(m.name, segName.c_str(), segName.size() + 1);
    m.start = idbGetBlockField(e + 12, 11, name, MkName("segment %d start", s + 1));
    m.size = idbGetBlockField(e + 23, 9, name, MkName("segment %d size", s + 1));
  }
}

// Returns 1 on success and 0 on failure, the opposite sense of IDBClose, which returns 0 on
// success and -1 on failure.
int IDBSync(FILE* fp) {
  return IMPTrap([&] { SyncFile(fp); }) ? 1 : 0;
}

int IDBClose(FILE* fp) {
  return IMPTrap([&] { CloseFile(fp); }) ? 0 : -1;
}

int IDBSizeInfo(FILE* fp, int* width, int* height, int* channels) {
  // Nothing is trapped here, so an invalid handle raises its error in the caller; outputs passed
  // as null are left out.
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  if (width) *width = info->width;
  if (height) *height = info->height;
  if (channels) *channels = info->channelCount;
  return 0;
}

int IDBHint(FILE* fp) {
  int hint = 0;
  // PIXEL files give 0 and the other layouts 2. A failure also gives 0, so the result does not
  // tell an error from a PIXEL file.
  if (!IMPTrap([&] { hint = idbRecord(fp, 12, "idb_fp")->layout == IDB_LAYOUT_PIXEL ? 0 : 2; })) return 0;
  return hint;
}

int IDBChanType(FILE* fp, int channel) {
  int type = 0;
  if (!IMPTrap([&] {
        // Called for its check alone: it raises an error for a handle without a record before the
        // raw engine is asked.
        idbRecord(fp, 12, "idb_fp");
        type = RawChanType(fp, channel);
      }))
    return 0;
  return type;
}

int IDBFileDesc(FILE* fp) {
  return IMPTrap([&] {
    if (!fp || !fpValidate(fp)) IMPErrChar(29, IMP_ERROR, "fileptr", fp2name(fp));
    IDBFileInfo* info = idbRecord(fp, 12, "fileptr");
    char b[IDB_BLOCK];
    idbGet(fp, 1, 1, b);
    const char* name = fp2name(fp);
    // A temporary file is listed without its name; the folders it lies in
    // (a user's ".tmp" among them) do not make a file temporary.
    const bool temporary = std::strstr(IMPExtractFilenameRef(name, IMP_PATH_HOST), ".tmp") != nullptr;
    std::string shown = temporary ? std::string(40, ' ') : std::string(name).substr(0, 40);
    // The comparison covers the full blank-padded field and its letter case, so a layout text
    // outside these four is listed as '?'.
    char letter = '?';
    if (std::strncmp(b + IDBH_LAYOUT, "FILE    ", 8) == 0)
      letter = 'F';
    else if (std::strncmp(b + IDBH_LAYOUT, "LINE    ", 8) == 0)
      letter = 'L';
    else if (std::strncmp(b + IDBH_LAYOUT, "BAND    ", 8) == 0)
      letter = 'B';
    else if (std::strncmp(b + IDBH_LAYOUT, "PIXEL   ", 8) == 0)
      letter = 'P';
    std::string date(b + 278, 9);
    FILE* out = Report ? Report : stdout;
    std::fprintf(out, "%-40s[%c%5d%cIC%8dP%8dL] %s\n", shown.c_str(), info->tableBlocks != 0 ? 'S' : ' ',
                 info->channelCount, letter, info->width, info->height, date.c_str());
  })
             ? 1
             : 0;
}

void IDBPixelSize(FILE* fp, int mode, double* xSize, double* ySize, char* unit) {
  if (!fp || !fpValidate(fp) || fp2type(fp) != IDB_FORMAT) IMPErrChar(12, IMP_ERROR, "idb_fp", fp2name(fp));
  IDBFileInfo* info = idbRecord(fp, 29, "idb_fp");
  char b[IDB_BLOCK];
  idbGet(fp, 1, 1, b);
  // Mode 0 reads the stored size; any other mode writes the caller's values, with null pointers
  // counting as 0 and so being refused.
  if (mode == 0) {
    // Exactly 8 characters are copied with no closing zero, so the caller needs room for them and
    // must not treat them as a terminated string.
    if (unit) std::memcpy(unit, b + IDBH_PIXEL_UNIT, 8);
    if (xSize) *xSize = ScanDouble(b + IDBH_PIXEL_X, 16);
    if (ySize) *ySize = ScanDouble(b + IDBH_PIXEL_Y, 16);
    return;
  }
  double x = xSize ? *xSize : 0, y = ySize ? *ySize : 0;
  if (!(x > 0)) IMPErrReal(11, IMP_ERROR, "XPIXSZ", x, -1);
  if (!(y > 0)) IMPErrReal(11, IMP_ERROR, "YPIXSZ", y, -1);
  if (!unit || strncasecmp(unit, "MET", 3) != 0) IMPErrChar(17, IMP_ERROR, "PXUNIT", unit ? unit : "");
  if (info->access != 1) IMPErrChar(46, IMP_ERROR, "idb_fp", fp2name(fp));
  std::memcpy(b + IDBH_PIXEL_UNIT, "METRE   ", 8);
  char text[40];
  // Both numbers go out as one piece of 32 characters, which relies on the y field lying right
  // behind the x field. Positive values fit their 16 characters even with a three-digit exponent:
  // "1.000000000E+100" is exactly 16.
  std::snprintf(text, sizeof text, "%16.9E%16.9E", x, y);
  std::memcpy(b + IDBH_PIXEL_X, text, 32);
  idbPut(fp, 1, 1, b);
}

void IDBSetHooks(const IDBHooks* hooks) {
  // Null clears all the hooks. Otherwise only the members that are set replace the current ones,
  // so several callers can each install their own.
  if (!hooks) {
    gHooks = IDBHooks{};
    return;
  }
#define IDB_TAKE(member) \
  if (hooks->member) gHooks.member = hooks->member
  IDB_TAKE(DataMappingChanged);
  IDB_TAKE(DropSegmentLayer);
  IDB_TAKE(ChannelsAdded);
  IDB_TAKE(RemapChannelAdditions);
  IDB_TAKE(RemapChannelDeletions);
#undef IDB_TAKE
}

const IDBHooks& IDBGetHooks() { return gHooks; }

void idbDataMappingChanged(FILE* fp) {
  if (gHooks.DataMappingChanged) gHooks.DataMappingChanged(fp);
}

void IDBInstallServices() { GDBSetNativeSegCheck(IDBSegCheck); }

void IDBRegister() {
  // Runs at every open and create. The slots are filled only when GDBRegister returns a record,
  // while SISRegister is called either way.
  GDBInfo_s* info = GDBRegister(IDB_FORMAT);
  if (info) {
    info->SizeInfo = IDBSizeInfo;
    info->ChanType = IDBChanType;
    info->Hint = IDBHint;
    info->Close = IDBClose;
    info->Open = IDBOpen;
    info->FileDesc = IDBFileDesc;
    info->Create = IDBGDBCreate;
    info->Sync = IDBSync;
    info->Test = IDBTest;
    info->ByteChanIO = IDBByteChanIO;
    info->IntChanIO = IDBIntChanIO;
    info->RealChanIO = IDBRealChanIO;
    info->Compress = IDBCompress;
    info->SegNext = IDBSegNext;
    info->SegCreate = IDBGDBSegCreate;
    info->BinaryIO = IDBBinaryIO;
    info->GetBinaryLength = IDBGetBinaryLength;
    info->GetChanInfo = IDBGetChanInfo;
    info->GetTileInfo = IDBGetTileInfo;
    info->ChanDescIO = IDBChanDescIO;
    info->ChanAdd = IDBGDBChanAdd;
    info->ChanDelete = IDBChanDelete;
    info->SegDescIO = IDBSegDescIO;
    info->ReadHistory = IDBReadHistory;
    info->WriteHistory = IDBWriteHistory;
    info->MetaDataIO = IDBMetaDataIO;
    info->TextAccess = IDBTextAccess;
    info->TextRead = IDBTextRead;
    info->TextWrite = IDBTextWrite;
    info->BuildOverviews = IDBBuildOverviews;
    info->GetOverviews = IDBGetOverviews;
    idbFillContentSlots(info);
    IDBVectorRegister(info);
    info->GetOptionKeywords = OptionKeywords;
    info->GetOptionKeywordValues = OptionValues;
    info->GetOptionKeywordDefault = OptionDefault;
    std::strcpy(info->ShortName, "ZYQ");
    info->Description = "ZYQDSK";
    GDBCaps_t& c = info->Caps;
    c.HasGeometry = c.HasAttributes = c.CapWord4 = c.CapWord6 = 1;
    c.CanModifyShapes = c.UpdateModeDefault = c.CanModifyAttributes = c.CanModifyOverlayOutput = 1;
    c.CapWord14 = c.CapWord15 = c.CapWord16 = c.CapWord17 = c.CapWord18 = c.CapWord19 = 1;
    c.CapWord26 = c.CapWord27 = c.CapWord28 = 1;
    c.CreatesTopoLines = c.CreatesKind3 = c.CreatesTopoPolygons = c.CreatesLines = c.CreatesPoints = 1;
    c.CreatesWholePolygons = c.CreateInSteps = 1;
    c.CapWord5 = c.MaxLayers = c.MaxChannels = c.CapWord21 = c.ShapesHandedOver = c.MetadataWhenReadOnly = 0;
    IDBGeorefRegister(info);
  }
  SISRegister();
}
