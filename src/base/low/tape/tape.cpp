// Tape entries over either kind: drives through the SCSI layer, tape files record by record (stepping back by a
// scan from the first record); unit names ("MT00", "MTn:") looked up in the parameter file, status blocks and reports.
#include "base/low/tape/tape.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/prmfile.h"
#include "base/low/promote.h"
#include "base/low/tape/scsi.h"
#include "base/low/vocabulary.h"

// One open tape. Entries are chained from gTapes and found by the handle given to the caller,
// which is a FILE for a tape file and a pointer from fpAlloc for a drive. The device is set for
// drives alone. Deleting an entry frees its name and buffer but closes neither handle nor device.
struct TapeEntry {
  TapeEntry* next = nullptr;
  void* handle = nullptr;
  SCSIDevice* device = nullptr;
  int mode = 0;  // 0 read, 1 write, 2 read and write
  int kind = TAPE_FILE;
  std::string name;
  std::unique_ptr<unsigned char[]> buffer;  // work buffer
  // Byte offset in a tape file of the next record's length field. It must stay on a record
  // boundary, as StepBack recognises the current place by meeting this exact offset in its scan.
  // Drives keep their own place and do not use it.
  int64_t position = 0;
  TapeStatusBlock status{};
};

namespace {

// Eight characters at the start of a tape file. They are written without the terminating zero,
// which is why the first record begins at offset 8.
constexpr char kMagic[] = "ZYQ-TAPE";
constexpr int64_t kFirstRecord = 8;
// The largest record a read takes, and the largest a tape file can hold:
// its length must read back the same in either byte order.
constexpr int kMaxRead = 65536;
constexpr int kMaxFileRecord = 65535;
// What a drive's forward-record step reads per record.
constexpr int kSkipBlock = 65504;
// The four extra bytes hold the length field, so that WriteFileRecord can lay out length and data
// side by side. The same buffer takes the records ControlDrive reads just to skip them, so it must
// also hold kSkipBlock bytes.
constexpr int kWorkBuffer = kMaxRead + 4;

// Head of the list of open tapes. A lookup reorders it, so its order reflects recent use and not
// the order of opening.
TapeEntry* gTapes = nullptr;

// Texts of the tape reports.
const char* ModeText(int mode) {
  static const char* const kModes[] = {"Reading\n", "Writing\n", "Reading and Writing\n"};
  // The range check comes before the index, so a mode outside 0 to 2 prints as unknown and does
  // not read beyond the table.
  return mode >= 0 && mode <= 2 ? kModes[mode] : "<UNKNOWN>\n";
}

// The reports print "This tape is a" directly before this text, hence the leading "n" or blank:
// "a" and "n actual device" join to "an actual device". The table follows the numeric order of the
// kind constants, TAPE_REMOTE being the last.
const char* KindText(int kind) {
  static const char* const kKinds[] = {"n actual device\n", " ZYQTAPE file\n", " raw file\n", " ZYQ remote tape\n",
                                       " remote tape\n"};
  return kind >= 0 && kind <= TAPE_REMOTE ? kKinds[kind] : "n unknown tape type\n";
}

const char* PositionText(int position) {
  // Follows the numeric order of the position constants; a new position needs its text at the same
  // index and a new upper bound in the check below.
  static const char* const kPositions[] = {"at an EOF marker.\n", "at EOT.\n", "at BOT.\n",
                                           "not at an EOF, EOT, or BOT.\n"};
  return position >= 0 && position <= TAPE_ELSEWHERE ? kPositions[position] : "at an undefined position.\n";
}

const char* ErrorLead(int error) {
  return error == 1 ? "An error has occured on tape " : "An unknown error has occured on tape ";
}

// Also called before the operation has been checked, since TapeControl traces the request first,
// so it has to cope with any number.
const char* OperationName(int operation) {
  static const char* const kNames[] = {"FSF", "BSF", "FSR", "BSR", "REW", "Unkown", "EOF", "NOP", "PACK"};
  return operation >= 0 && operation <= TAPE_PACK ? kNames[operation] : "Unkown";
}

// Finds the entry and leaves it at the head of the list: after Promote succeeds, gTapes is the
// entry sought. TapeClose depends on this to unlink it. A null or unknown handle gives null.
TapeEntry* Lookup(void* handle) {
  if (!handle || !Promote(handle, &gTapes)) return nullptr;
  return gTapes;
}

void FreeEntry(TapeEntry* e) { delete e; }

// Allocates the buffer at first use and keeps it until the entry is freed. Its contents last only
// until the next call that uses it.
unsigned char* Work(TapeEntry* e) {
  if (!e->buffer) e->buffer.reset(new unsigned char[kWorkBuffer]);
  return e->buffer.get();
}

// ---- tape files ----

FILE* FileOf(const TapeEntry* e) { return static_cast<FILE*>(e->handle); }

// Transfers that answer what they moved, -1 after a failure of the file;
// the failure is the tape's to report, through its status.
int64_t FileRead(TapeEntry* e, void* bytes, int64_t offset, int64_t count) {
  int64_t got = -1;
  IMPTrapHere([&] { got = DKRead(FileOf(e), bytes, offset, count); });
  return got;
}

int64_t FileWrite(TapeEntry* e, const void* bytes, int64_t offset, int64_t count) {
  int64_t put = -1;
  IMPTrapHere([&] { put = DKWrite(FileOf(e), bytes, offset, count); });
  return put;
}

// A record length as stored; one that only makes sense in the other byte
// order is read from its last two bytes.
int64_t RecordLength(const unsigned char* b) {
  // The length is stored low byte first. Since no record exceeds 65535 bytes, a larger value means
  // the file was written in the other order: bytes 00 00 02 00 first give 131072, then 2 * 256 + 0
  // = 512. The cast keeps the top byte from being shifted into a sign bit.
  uint32_t v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
  if (v > 65535) v = b[2] * 256u + b[3];
  return v;
}

// The length of the record at the offset; -1 when none can be read.
int64_t LengthAt(TapeEntry* e, int64_t offset) {
  unsigned char b[4];
  // Fewer than four bytes left, as at the end of the file, count as no record.
  if (FileRead(e, b, offset, 4) != 4) return -1;
  return RecordLength(b);
}

// Called for each filemark passed or read. The first gives TAPE_AT_FILEMARK and the next, with
// nothing between them, TAPE_AT_EOT. A record in between sets TAPE_ELSEWHERE, so the pair has to
// be adjacent.
void AfterFilemark(TapeStatusBlock& s) {
  // Two filemarks in a row are the logical end of the tape.
  s.position = s.position == TAPE_AT_FILEMARK ? TAPE_AT_EOT : TAPE_AT_FILEMARK;
}

// Answers the bytes delivered, 0 for a filemark and -1 on failure. The position moves only once
// the read has succeeded, so a failed read leaves the tape before the same record.
int ReadFileRecord(TapeEntry* e, void* buffer, int size) {
  int64_t length = LengthAt(e, e->position);
  if (length < 0) return -1;
  // A filemark is a length field of zero with no data behind it, so four bytes are all there is to
  // pass.
  if (length == 0) {
    e->position += 4;
    return 0;
  }
  int64_t wanted = length < size ? length : size;
  // A record cut short by the end of the file is not handed out as whole.
  if (FileRead(e, buffer, e->position + 4, wanted) != wanted) return -1;
  // Moves past the whole record even if the buffer took just part of it. With a record of 1000
  // bytes and a buffer of 600, 600 are delivered, the position grows by 1004 and bufferOk becomes
  // 0; the other 400 are not offered by the next read.
  e->position += 4 + length;
  e->status.bufferOk = length <= size ? 1 : 0;
  return static_cast<int>(wanted);
}

int WriteFileRecord(TapeEntry* e, const void* bytes, int count) {
  // A record of no bytes would be stored as a filemark.
  if (count == 0) return 0;
  // Longer records are refused because RecordLength would take their length for one in the other
  // byte order and return a wrong size.
  if (count < 0 || count > kMaxFileRecord || !bytes) {
    e->status.error = 1;
    return -1;
  }
  unsigned char* work = Work(e);
  uint32_t n = static_cast<uint32_t>(count);
  // Low byte first whatever the host's byte order, matching the first reading RecordLength tries.
  work[0] = static_cast<unsigned char>(n);
  work[1] = static_cast<unsigned char>(n >> 8);
  work[2] = static_cast<unsigned char>(n >> 16);
  work[3] = static_cast<unsigned char>(n >> 24);
  std::memcpy(work + 4, bytes, n);
  // Length and data go out in one write. If it falls short the position stays put, so the next
  // write starts over the incomplete record.
  if (FileWrite(e, work, e->position, 4 + static_cast<int64_t>(n)) != 4 + static_cast<int64_t>(n)) {
    e->status.error = 1;
    return -1;
  }
  e->position += 4 + n;
  return count;
}

// Steps over the record at the position; false when no length can be read.
bool StepForward(TapeEntry* e, bool* filemark) {
  // The step relies on the length field alone and does not read the data. At the end of the file
  // it answers false and leaves the filemark flag as it was, so callers must test the answer
  // first.
  int64_t length = LengthAt(e, e->position);
  if (length < 0) return false;
  e->position += 4 + length;
  *filemark = length == 0;
  if (*filemark)
    AfterFilemark(e->status);
  else
    e->status.position = TAPE_ELSEWHERE;
  return true;
}

// Back over `count` records (or filemarks): the tape file has no links
// backwards, so the starts are found by scanning from the first record,
// keeping the last `count` of them.
bool StepBack(TapeEntry* e, int count, bool filemarksOnly) {
  // Stepping back by zero or less succeeds without a scan.
  if (count <= 0) return true;
  std::deque<int64_t> starts;
  for (int64_t p = kFirstRecord;;) {
    // The scan has reached the current place, and the oldest start kept is the target. With
    // 100-byte records at 8, 112 and 216, position 320 and a count of 2, the queue holds 112 and
    // 216, and the tape goes to 112. For filemarks the target is the mark itself, so the next read
    // meets it again.
    if (p == e->position) {
      if (static_cast<int64_t>(starts.size()) < count) return false;
      e->position = starts.front();
      return true;
    }
    // Passing the position without meeting it means that it is not on a record boundary, so no
    // start found can be relied on.
    if (p > e->position) return false;
    int64_t length = LengthAt(e, p);
    if (length < 0) return false;
    if (!filemarksOnly || length == 0) {
      starts.push_back(p);
      if (static_cast<int64_t>(starts.size()) > count) starts.pop_front();
    }
    // Each pass advances by at least the four bytes of a length field, so the scan ends even
    // across a run of filemarks.
    p += 4 + length;
  }
}

// Carries out an operation on a tape file by moving the position; TAPE_EOF is the one that writes.
// The outcome goes into the entry's status, which TapeControl then copies out.
void ControlFile(TapeEntry* e, int operation, int count) {
  if (operation == TAPE_NOP) {
    DebugOver(1, "ZYQ NOP %d\n", count);
    return;
  }
  if (operation < 0 || operation > TAPE_EOF || operation == TAPE_OP5) return;
  Debug("ZYQ %s %d\n", OperationName(operation), count);
  bool ok = true;
  bool filemark = false;
  switch (operation) {
    case TAPE_REW:
      e->position = kFirstRecord;
      break;
    case TAPE_EOF: {
      static const unsigned char kZero[4] = {};
      // Writes one filemark per count and stops at the first failure. Marks already written stay
      // in the file.
      for (int i = 0; ok && i < count; ++i) {
        ok = FileWrite(e, kZero, e->position, 4) == 4;
        if (ok) e->position += 4;
      }
      break;
    }
    case TAPE_FSR:
      for (int i = 0; ok && i < count; ++i) ok = StepForward(e, &filemark);
      break;
    case TAPE_FSF:
      // Counts filemarks, not steps: the records before a mark are passed without being counted.
      // Running out of file before the last mark is a failure.
      for (int passed = 0; ok && passed < count;) {
        ok = StepForward(e, &filemark);
        if (ok && filemark) ++passed;
      }
      break;
    case TAPE_BSR:
    case TAPE_BSF:
      ok = StepBack(e, count, operation == TAPE_BSF);
      break;
    default:
      break;
  }
  if (ok) {
    e->status.error = 0;
    e->status.lastCount = count;
  } else {
    // After a failed operation the tape is put back at the first record, a known boundary from
    // which reads and scans can start again.
    e->position = kFirstRecord;
    e->status.error = 1;
    e->status.lastCount = -1;
  }
}

// ---- drives ----

// The drive's readiness; a drive that does not answer is in error.
void RefreshDrive(TapeEntry* e) {
  // An online value of 0 means that the drive answered; the reports print any other value as not
  // online.
  if (SCSITestUnitReady(e->device)) {
    e->status.online = 0;
  } else {
    e->status.online = 2;
    e->status.error = 1;
  }
}

// Only a five-character name such as "SCSI3" selects a target. Anything else, including a bare
// "SCSI", gives 0.
int TargetOfName(const std::string& name) {
  if (name.size() == 5 && strncasecmp(name.c_str(), "SCSI", 4) == 0 && name[4] >= '0' && name[4] <= '7')
    return name[4] - '0';
  return 0;
}

SCSIDevice* OpenDrive(const std::string& name, int mode) {
  SCSIDevice* d = nullptr;
  int result = 0;
  // The number in the name is where the search starts, not the sole candidate: "SCSI3" tries 3 to
  // 7 and takes the first that opens.
  for (int t = TargetOfName(name); t <= 7 && !d; ++t) d = SCSIOpen(t, 1, &result);
  if (!d) return nullptr;
  // Closes the device on each early return below. Clearing its pointer at the end passes the open
  // device to the caller.
  struct Closer {
    SCSIDevice* d;
    ~Closer() {
      if (d) SCSIClose(d);
    }
  } closer{d};

  uint8_t sense[12] = {};
  if (!SCSIModeSense(d, sense)) return nullptr;
  if (mode == 2 && (sense[2] & 0x80)) {
    Debug("Tape is write protected.\n");
    return nullptr;
  }
  SCSIBlockSize size{};
  // The block length is a 24-bit number with its high byte first: 0x00, 0x02, 0x00 give 512.
  size.length = (sense[9] << 16) | (sense[10] << 8) | sense[11];
  TapeDensityDesc density;
  // The description is filled only for a known density, so the lookup has to come before the
  // comparison.
  if (GetTapeDensityDesc(sense[4], &density) && std::strcmp(density.inches, "0.25") == 0) {
    Debug("Is QIC drive\n");
    size.fixed = 1;
  }
  uint8_t limits[6] = {};
  // The limits are optional: a drive that does not report them keeps both at 0 and is not made
  // fixed on their account.
  if (SCSIReadBlockLimits(d, limits)) {
    size.maximum = (limits[1] << 16) | (limits[2] << 8) | limits[3];
    size.minimum = (limits[4] << 8) | limits[5];
    if (size.maximum == size.minimum) {
      Debug("Fixed block length because Maximum block size == Minimum block size\n");
      size.fixed = 1;
    }
  }
  if (size.fixed) {
    // Fixed blocks of no length cannot be counted; take the drive's
    // smallest block, or the cartridge drives' usual one.
    if (size.length <= 0) size.length = size.minimum > 0 ? size.minimum : 512;
  } else {
    // Variable blocks: the descriptor's length bytes stay zero, and so does the length recorded
    // for the device. A drive that refuses this setting is not opened.
    uint8_t select[12] = {};
    select[2] = 0x10;  // buffered mode
    select[3] = 8;     // one block descriptor
    select[4] = (d->inquiry[2] & 0x07) >= 2 ? 127 : 0;
    if (!SCSIModeSelect(d, select)) return nullptr;
    size.length = 0;
  }
  SCSISetBlockSize(d, &size);
  closer.d = nullptr;
  return d;
}

int ReadDrive(TapeEntry* e, void* buffer, int size) {
  int count = size;
  int result = 0;
  // The count goes in as the buffer size and comes back as the bytes read, which is what a
  // successful call answers.
  int ok = SCSIRead(e->device, &count, buffer, &result);
  e->status.systemError = result;
  // A negative residue: the block was longer than the buffer.
  if (ok && result == SCSI_RESULT_READ_SHORT) e->status.bufferOk = (e->device->sense[3] & 0x80) ? 0 : 1;
  return ok ? count : -1;
}

void ControlDrive(TapeEntry* e, int operation, int count) {
  if (operation == TAPE_NOP) {
    // No tape movement here: the drive is asked for its readiness, and then only while the last
    // count is below 2.
    if (e->status.lastCount < 2) RefreshDrive(e);
    return;
  }
  int result = 0;
  bool ok = true;
  // Fewer than 20 records are skipped by reading each into the work buffer; from 20 on, the drive
  // gets a single spacing command.
  if (operation == TAPE_FSR && count < 20) {
    unsigned char* work = Work(e);
    for (int i = 0; ok && i < count; ++i) {
      // Set anew for each record because the read receives it by address and reports its own count
      // there.
      int n = kSkipBlock;
      ok = SCSIRead(e->device, &n, work, &result) != 0;
    }
    e->status.lastCount = ok ? count : -1;
  } else {
    // Indexed by the tape operation, so the order must follow the TAPE_ constants. The zero holds
    // the place of TAPE_OP5, which TapeControl treats as unsupported.
    static const int kMap[] = {
        SCSI_OP_FSF, SCSI_OP_BSF, SCSI_OP_FSR, SCSI_OP_BSR, SCSI_OP_REWIND, 0, SCSI_OP_WRITE_FILEMARKS};
    int n = count;
    ok = SCSIIOControl(e->device, kMap[operation], &n, &result) != 0;
    e->status.lastCount = ok ? n : -1;
  }
  e->status.systemError = result;
  RefreshDrive(e);
  // A failed operation is an error even if the drive answers that it is ready.
  if (!ok) e->status.error = 1;
}

// ---- opening ----

struct EntryOwner {
  // Cleans up when an error leaves OpenTape early. The kind decides how the handle is released, as
  // a drive's handle came from fpAlloc and a file's from DKOpen. OpenTape clears the pointer once
  // the entry is in the list.
  TapeEntry* e;
  ~EntryOwner() {
    if (!e) return;
    if (e->device) SCSIClose(e->device);
    if (e->handle && e->kind == TAPE_DRIVE) fpDealloc(e->handle);
    if (e->handle && e->kind != TAPE_DRIVE) DKCloser closing(FileOf(e));
    FreeEntry(e);
  }
};

// A value found in the parameter file replaces the whole name; without one the name stays as
// given. Any name starting with "MT00" is looked up as "MT00", while "MTn:" must match in full. An
// "MT3:" that is not found keeps its colon and is later classed as a remote tape.
std::string Translate(const char* name) {
  std::string n = name ? name : "";
  char value[256] = "";
  if (n.compare(0, 4, "MT00") == 0) {
    if (IMPGetChar("MT00", value, 255) == 0) n = value;
  } else if (n.size() == 4 && n[0] == 'M' && n[1] == 'T' && std::isdigit(static_cast<unsigned char>(n[2])) &&
             n[3] == ':') {
    if (IMPGetChar(n.c_str(), value, 255) == 0) n = value;
  }
  return n;
}

void OpenFile(TapeEntry* e) {
  if (e->mode == 1) {
    FILE* fp = DKOpen(e->name.c_str(), GDB_FORMAT_TAPE, "w+u");
    if (!fp) return;
    e->handle = fp;
    if (FileWrite(e, kMagic, 0, 8) != 8) IMPErrChar(4, IMP_ERROR, "Filename", e->name.c_str());
  } else {
    FILE* fp = DKOpen(e->name.c_str(), GDB_FORMAT_TAPE, e->mode == 0 ? "rbu" : "rb+u");
    if (!fp) return;
    // Stored before the header is checked, so that the owner in OpenTape closes the file if the
    // check raises an error.
    e->handle = fp;
    char header[8];
    if (FileRead(e, header, 0, 8) != 8 || strncasecmp(header, kMagic, 8) != 0)
      IMPErrChar(19, IMP_ERROR, "Filename", e->name.c_str());
  }
  // Replaces the provisional TAPE_RAW that OpenTape gives an existing file: once the header has
  // passed, later calls treat it as a tape file.
  e->kind = TAPE_FILE;
  e->position = kFirstRecord;
  e->status.position = TAPE_AT_BOT;
}

void* OpenTape(const char* name, const char* modeText) {
  EntryOwner owner{new TapeEntry};
  TapeEntry* e = owner.e;
  e->name = Translate(name);
  const char* m = modeText ? modeText : "";
  if (std::strcmp(m, "r") == 0)
    e->mode = 0;
  else if (std::strcmp(m, "w") == 0)
    e->mode = 1;
  else if (std::strcmp(m, "r+") == 0)
    e->mode = 2;
  else
    IMPErrChar(177, IMP_FATAL, "TapeMode", m);

  e->status = TapeStatusBlock{TAPE_AT_BOT, 3, 2, 0, 1, 0, 0, 0};
  const std::string& n = e->name;
  bool createFile = false;
  // Tested before the general search for a colon, so a name like "C:tape" is taken for a path with
  // a drive letter and not for a remote tape.
  if (n.size() > 1 && n[1] == ':') {
    e->kind = TAPE_RAW;
  } else if (strncasecmp(n.c_str(), "SCSI", 4) == 0) {
    e->kind = TAPE_DRIVE;
  } else if (n.find(':') != std::string::npos) {
    e->kind = TAPE_REMOTE;
  } else {
    struct stat st;
    if (stat(n.c_str(), &st) == 0) {
      if (!S_ISREG(st.st_mode)) IMPErrChar(4, IMP_ERROR, "Device", n.c_str());
      e->kind = TAPE_RAW;
    } else if (e->mode == 0) {
      // Only reading needs the file to exist; the other two modes create it.
      IMPErrChar(4, IMP_ERROR, "Filename", n.c_str());
    } else {
      createFile = true;
      e->kind = TAPE_FILE;
    }
  }

  if (e->kind == TAPE_DRIVE) {
    e->device = OpenDrive(n, e->mode);
    if (e->device) {
      e->handle = fpAlloc(n.c_str(), GDB_FORMAT_TAPE, nullptr);
      if (e->mode != 0) fpSETflag(e->handle, FPF_WRITE);
      RefreshDrive(e);
      if (e->status.error) IMPErrChar(4, IMP_ERROR, "Device", n.c_str());
    }
  } else if (e->kind == TAPE_REMOTE) {
    RemoteTapeOpen(n.c_str(), m);
  } else {
    // A new tape file is created as for writing; an "r+" open of it may
    // still read back what it writes.
    int mode = e->mode;
    // Mode 1 makes OpenFile create the file and write its header, where "r+" would expect one to
    // exist. The caller's mode is restored afterwards.
    if (createFile) e->mode = 1;
    OpenFile(e);
    if (createFile) e->mode = mode;
  }
  if (!e->handle) IMPErrChar(4, IMP_ERROR, "Device", n.c_str());
  fpSETflag(e->handle, FPF_TAPE);
  e->next = gTapes;
  gTapes = e;
  // From here the list holds the entry and TapeClose releases it.
  owner.e = nullptr;
  return e->handle;
}

void InternalTapeReport(const TapeEntry* e);

}  // namespace

TapeEntry* TapeFind(void* handle) { return Lookup(handle); }

int TapeKind(void* handle) {
  TapeEntry* e = Lookup(handle);
  return e ? e->kind : -1;
}

// Errors raised while opening are trapped here, so the caller sees a null handle.
void* TapeOpen(const char* name, const char* mode) {
  void* handle = IMPTrapValue<void*>(nullptr, [&]() -> void* { return OpenTape(name, mode); });
  if (handle && DebugMode && TapeKind(handle) == TAPE_DRIVE) InternalTapeReport(Lookup(handle));
  return handle;
}

void TapeClose(void* handle) {
  TapeEntry* e = Lookup(handle);
  if (!e) {
    IMPErrMsg(11, IMP_FATAL);
    return;
  }
  // Correct only because Lookup has just moved this entry to the head; removing any other entry
  // would need its predecessor.
  gTapes = e->next;
  if (e->kind == TAPE_DRIVE) {
    SCSIClose(e->device);
    fpDealloc(e->handle);
  } else {
    DKClose(FileOf(e));
  }
  FreeEntry(e);
}

int TapeRead(void* handle, void* buffer, int size, TapeStatusBlock* status) {
  TapeEntry* e = Lookup(handle);
  if (!e || !buffer) return -1;
  if (e->mode != 0 && e->mode != 2) IMPErrChar(43, IMP_ERROR, "access", e->name.c_str());
  // Clamped to 0 through 65536, so one call never asks for more than kMaxRead bytes.
  if (size > kMaxRead) size = kMaxRead;
  if (size < 0) size = 0;
  DebugOver(1, "Tape Read %d\n", size);
  int count = -1;
  switch (e->kind) {
    case TAPE_DRIVE:
      count = ReadDrive(e, buffer, size);
      break;
    case TAPE_FILE:
      count = ReadFileRecord(e, buffer, size);
      break;
    default:
      count = RemoteTapeRead(handle, buffer, size);
      break;
  }
  TapeStatusBlock& s = e->status;
  s.lastCount = count;
  if (s.position == TAPE_AT_BOT) s.position = TAPE_ELSEWHERE;
  // A count of 0 stands for a filemark. Two such reads in a row therefore report TAPE_AT_FILEMARK
  // and then TAPE_AT_EOT.
  if (count == 0)
    AfterFilemark(s);
  else if (count > 0)
    s.position = TAPE_ELSEWHERE;
  else
    s.error = 1;
  // Copied out before the failure return, so the caller can see the error there too.
  TapeStatus(status, e);
  if (count < 0) {
    Debug("Tape Read Error\n");
    return -1;
  }
  DebugOver(1, "Tape Read Success %d\n", count);
  return count;
}

int TapeWrite(void* handle, const void* bytes, int count) {
  TapeEntry* e = Lookup(handle);
  if (!e) return -1;
  if (e->mode != 1 && e->mode != 2) IMPErrChar(43, IMP_ERROR, "access", e->name.c_str());
  int written = -1;
  if (e->kind == TAPE_DRIVE) {
    int n = count;
    int result = 0;
    if (SCSIWrite(e->device, &n, bytes, &result)) written = n;
    e->status.systemError = result;
    if (written < 0) e->status.error = 1;
  } else if (e->kind == TAPE_FILE) {
    written = WriteFileRecord(e, bytes, count);
  } else if (e->kind == TAPE_REMOTE || e->kind == TAPE_REMOTE_ZYQ) {
    written = RemoteTapeWrite(handle, bytes, count);
  } else {
    std::printf("Filetype not supported yet\n");
  }
  e->status.lastCount = written;
  if (e->status.position == TAPE_AT_BOT) e->status.position = TAPE_ELSEWHERE;
  return written;
}

TapeStatusBlock* TapeControl(TapeStatusBlock* status, void* handle, int operation, int count) {
  TapeEntry* e = Lookup(handle);
  if (!e) {
    if (status) *status = TapeStatusBlock{TAPE_ELSEWHERE, 0, 2, 1, 1, 0, 0, -1};
    return status;
  }
  Debug("Tape operation %s %d\n", OperationName(operation), count);
  if (DebugMode >= 3) InternalTapeReport(e);
  if (operation == TAPE_PACK)
    IMPError(11, IMP_ERROR, "%s",
             NLSLookup("@TapeCommandPACKOnlySupportedByVMS:Tape command `PACK' is only supported by VMS."));
  if (operation < 0 || operation > TAPE_PACK || operation == TAPE_OP5)
    IMPError(11, IMP_ERROR,
             NLSLookup("@MachineDoNotSupport_NUM_TapeOperation:Machine does not support %d tape operation."),
             operation);
  // The position is set before the operation runs, because StepForward refines it: a forward skip
  // over filemarks starts as TAPE_ELSEWHERE and ends at a filemark or at EOT.
  TapeStatusBlock& s = e->status;
  if (operation == TAPE_REW)
    s.position = TAPE_AT_BOT;
  else if (operation == TAPE_EOF)
    s.position = s.position == TAPE_AT_EOT ? TAPE_ELSEWHERE : TAPE_AT_FILEMARK;
  else if (operation != TAPE_NOP)
    s.position = TAPE_ELSEWHERE;

  switch (e->kind) {
    case TAPE_DRIVE:
      ControlDrive(e, operation, count);
      break;
    case TAPE_FILE:
      ControlFile(e, operation, count);
      break;
    default:
      return RemoteTapeControl(status, handle, operation, count);
  }
  return TapeStatus(status, e);
}

// Copies the block, so the caller's copy does not follow later operations. With either pointer
// null nothing is written.
TapeStatusBlock* TapeStatus(TapeStatusBlock* status, TapeEntry* entry) {
  if (status && entry) *status = entry->status;
  return status;
}

// Reports only a tape whose error flag is set, and ends by raising error 216. The output is
// flushed before that, so the text is out whatever the error does next.
void TapeReport(void* handle) {
  TapeEntry* e = Lookup(handle);
  if (!e || !e->status.error) return;
  const TapeStatusBlock& s = e->status;
  std::fprintf(stderr, "%s%s which was open for ", ErrorLead(s.error), e->name.c_str());
  std::fputs(ModeText(e->mode), stderr);
  std::fputs("This tape is a", stderr);
  std::fputs(KindText(e->kind), stdout);
  std::printf("The tape is %s", PositionText(s.position));
  std::fputs(s.online ? "The tape is not online.\n" : "The tape is online.\n", stdout);
  if (!s.bufferOk) std::fputs("A program passed too small a buffer to TapeRead() or TapeWrite().\n", stdout);
  std::printf("The tape last read %d bytes, and the system error code is %d\n", s.lastCount, s.systemError);
  std::fflush(stdout);
  IMPErrMsg(216, IMP_ERROR);
}

namespace {

// The same facts as TapeReport, but sent to the debug trace, also for a tape without error, and
// raising nothing.
void InternalTapeReport(const TapeEntry* e) {
  if (!e) return;
  const TapeStatusBlock& s = e->status;
  Debug("=====InternalTapeReport() begin\n");
  if (!s.error) {
    Debug("Tape %s OK.\n", e->name.c_str());
  } else {
    Debug("%s%s which was open for %s", ErrorLead(s.error), e->name.c_str(), ModeText(e->mode));
  }
  Debug("This tape is a%s", KindText(e->kind));
  Debug("The tape is %s", PositionText(s.position));
  Debug(s.online ? "The tape is not online.\n" : "The tpae is online.\n");
  if (!s.bufferOk) Debug("A program passed too small a buffer to TapeRead() or TapeWrite().\n");
  Debug("The tape last read %d bytes, and the system error code is 0x%x\n", s.lastCount,
        static_cast<unsigned>(s.systemError));
  Debug("=====InternalTapeReport() end.\n");
}

}  // namespace

void* RemoteTapeOpen(const char* name, const char* mode) {
  (void)mode;
  IMPErrChar(999, IMP_FATAL, "Device", name ? name : "");
  return nullptr;
}

// The -1 makes TapeRead set the error flag and report a failed read.
int RemoteTapeRead(void*, void*, int) { return -1; }

int RemoteTapeWrite(void*, const void*, int) { return -1; }

TapeStatusBlock* RemoteTapeControl(TapeStatusBlock* status, void*, int, int) {
  if (status) *status = TapeStatusBlock{0, 0, 1, 0, 0, 0, 0, 0};
  return status;
}

void RemoteTapeClose(void*) {}
