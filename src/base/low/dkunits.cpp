// Numbered units and the entry points that task programs written in other
// languages call: every argument by address, texts blank-padded.
#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/tempnames.h"

namespace {

// Valid units run from 0 to 64, which is why the range tests compare with >= kUnits and the
// messages say 0-64.
const int kUnits = 65;
const int kNameLength = 64;
const int kAccessLength = 2;

// A null `fp` marks the unit as free. `temporary` tells dkclos_ to delete the file once it is
// closed.
struct Unit {
  FILE* fp;
  bool temporary;
};

Unit gUnits[kUnits];

// Cuts at the first blank or after 64 characters, so "A.IMG   " gives "A.IMG" and a name cannot
// hold a blank. The caller's text needs no terminator if it is at least 64 characters long or has
// a blank.
HeapText FortranName(const char* text) { return HeapText(GetFORTRANString(text, kNameLength, " ")); }

// Turns a caller's unit into its open file and reports an error for a bad or unopened one. The
// range test must come first, because the next one indexes gUnits; `entry` only names the calling
// routine in the message.
FILE* CheckUnit(int unit, const char* entry) {
  if (unit < 0 || unit >= kUnits)
    IMPError(29, IMP_ERROR, NLSLookup("@IllegalId_UNIT_UsedIn_EXP_:Illegal LUN id %d used in %s, not in range 0-64."),
             unit, entry);
  if (!gUnits[unit].fp) IMPError(29, IMP_ERROR, NLSLookup("@Lun_UNIT_:LUN = %d."), unit);
  return gUnits[unit].fp;
}

// A failed open inside the layer was trapped there; a caller of these entry
// points has no way to look at a null handle, so the error goes on.
FILE* OpenOrFail(const char* name, int format, const char* mode) {
  FILE* fp = DKOpen(name, format, mode);
  if (!fp) {
    // imp_errstring may be null, in which case the error is reported with an empty text.
    std::string text = imp_errstring ? imp_errstring : "";
    IMPReportError(imp_errno, IMP_ERROR, text.c_str(), 1);
  }
  return fp;
}

// A new file of `blocks` zero blocks.
void CreateZeroed(const char* name, int blocks) {
  FILE* fp = OpenOrFail(name, 1, "w");
  const char zero = 0;
  DKWrite(fp, &zero, 0, 1);
  const int chunk = 64;
  std::vector<char> zeros(static_cast<size_t>(chunk) * DK_BLOCK_SIZE, 0);
  // Blocks are numbered from 1 and one buffer of 64 zero blocks serves every write. For 150
  // blocks, the writes start at 1, 65 and 129, and the last holds 150 - 129 + 1 = 22 blocks.
  for (int first = 1; first <= blocks; first += chunk)
    DKPut(fp, first, std::min(chunk, blocks - first + 1), zeros.data());
  DKClose(fp);
}

}  // namespace

// Form 1 ends the text at the first character found in `set`; any other form turns such characters
// into blanks and then trims trailing blanks and tabs. With `set` " ", "a b  " gives "a" in form 1
// and "a b" in form 0. Null text gives an empty string, and a null `set` matches nothing.
char* GetFORTRANStringEx(const char* text, int length, const char* set, int form) {
  std::string out;
  for (int i = 0; text && i < length && text[i]; ++i) {
    char c = text[i];
    bool inSet = set && std::strchr(set, c);
    if (form == 1) {
      if (inSet) break;
      out += c;
    } else {
      out += inSet ? ' ' : c;
    }
  }
  if (form != 1)
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
  return _HString(out.c_str());
}

char* GetFORTRANString(const char* text, int length, const char* set) {
  return GetFORTRANStringEx(text, length, set, 1);
}

char* GetFORTRANPathString(const char* text, int length, const char* set) {
  return GetFORTRANStringEx(text, length, set, 0);
}

// Unit -1 asks for a free unit, searched from 63 down to 1; an explicit unit replaces whatever it
// held, without closing it. Returns the unit, or -1 when none is free or the number is out of
// range.
int AssignFHandleForfp(FILE* fp, int unit) {
  if (unit == -1) {
    // Units 0 and 64 are left to programs that name them.
    for (int u = 63; u >= 1 && unit == -1; --u)
      if (!gUnits[u].fp) unit = u;
    if (unit == -1) return -1;
  }
  if (unit < 0 || unit >= kUnits) return -1;
  gUnits[unit].fp = fp;
  gUnits[unit].temporary = false;
  return unit;
}

FILE* FHandle2fp(int unit) { return unit >= 0 && unit < kUnits ? gUnits[unit].fp : nullptr; }

// Only frees the slot: closing the file is left to the caller, as dkclos_ does.
void RemoveFHandle(int unit) {
  if (unit < 0 || unit >= kUnits) return;
  gUnits[unit].fp = nullptr;
  gUnits[unit].temporary = false;
}

int fp2FHandle(FILE* fp) {
  // Free units hold null, so without this test a null file would match the first free one.
  if (!fp) return -1;
  for (int u = 0; u < 64; ++u)
    if (gUnits[u].fp == fp) return u;
  return -1;
}

extern "C" {

void dkopen_(int* unit, const char* name, const char* access, int* blocks) {
  HeapText fname = FortranName(name);
  // Two characters are kept, so "UPDATE" is read as "UP".
  HeapText faccess(GetFORTRANString(access, kAccessLength, " "));
  const char* mode = faccess.get();
  DebugOver(2, "<DKOPEN(%s,%s,LUN=%d)>\n", fname.get(), mode, *unit);
  if (*unit < 0 || *unit >= kUnits)
    IMPError(29, IMP_ERROR,
             NLSLookup("@IllegalLunId_NUM_UsedInDKOEPN_FLN_:Illegal LUN id %d used in DKOPEN(%s), not in range 0-64."),
             *unit, fname.get());
  if (gUnits[*unit].fp)
    IMPError(
        29, IMP_ERROR,
        NLSLookup("@AttemptToDKOPEM_FLN_NewFile_AlreadyUse_UNIT_:Attempt to DKOPEN(%s) new file on LUN already in use "
                  "(%d)."),
        fname.get(), *unit);
  static const char* const kModes[] = {"TE", "CR", "RE", "UP", "UN"};
  bool known = false;
  for (const char* m : kModes) known = known || strcasecmp(mode, m) == 0;
  if (!known)
    IMPError(11, IMP_ERROR,
             NLSLookup("@IllegalDKOPENAccessMode_EXP_FLN_:Illegal DKOPEN() Access Mode `%s' for file %s."), mode,
             fname.get());

  std::string path = fname.get();
  bool temporary = strcasecmp(mode, "TE") == 0;
  if (temporary) path = IMPTempName();
  // TE and CR always create the file, UN only when DKCheck does not find it; `blocks` is read in
  // these cases alone. CreateZeroed closes what it makes, so every mode goes on to the open below.
  if (temporary || strcasecmp(mode, "CR") == 0 || (strcasecmp(mode, "UN") == 0 && !DKCheck(path.c_str())))
    CreateZeroed(path.c_str(), *blocks);
  FILE* fp = OpenOrFail(path.c_str(), 1, strcasecmp(mode, "RE") == 0 ? "r" : "r+");
  gUnits[*unit].fp = fp;
  gUnits[*unit].temporary = temporary;
}

void dkclos_(int* unit) {
  DebugOver(2, "<DKCLOS(%d)>\n", *unit);
  FILE* fp = CheckUnit(*unit, "DKCLOS");
  // The name is copied and the flag read before RemoveFHandle and DKClose, since both are needed
  // for the delete that follows the close.
  std::string name = DKName(fp);
  bool temporary = gUnits[*unit].temporary;
  RemoveFHandle(*unit);
  DKClose(fp);
  if (temporary) DKDelete(name.c_str());
}

void dkget_(int* unit, int* first, int* count, void* buffer) {
  DKGet(CheckUnit(*unit, "DKGET"), *first, *count, buffer);
}

void dkgetw_(int* unit, int* first, int* count, void* buffer) {
  DKGet(CheckUnit(*unit, "DKGETW"), *first, *count, buffer);
}

void dkgetwp_(int* unit, int* first, int* count, void* buffer) {
  DKGet(CheckUnit(*unit, "DKGETWP"), *first, *count, buffer);
}

void dkput_(int* unit, int* first, int* count, const void* buffer) {
  DKPut(CheckUnit(*unit, "DKPUT"), *first, *count, buffer);
}

void dkputw_(int* unit, int* first, int* count, const void* buffer) {
  DKPut(CheckUnit(*unit, "DKPUTW"), *first, *count, buffer);
}

// Writes exactly 64 characters with no terminator, so the caller's buffer must have that room: a
// name of 10 characters is followed by 54 blanks, and a longer one than 64 is cut.
void dkname_(int* unit, char* name) {
  const char* own = DKName(CheckUnit(*unit, "DKNAME"));
  size_t n = std::min(std::strlen(own), static_cast<size_t>(kNameLength));
  std::memcpy(name, own, n);
  std::memset(name + n, ' ', kNameLength - n);
}

int dktrun_(int* unit, int* blocks) {
  std::string name = DKName(CheckUnit(*unit, "DKTRUN"));
  // Widened before the multiplication, so that a large block count does not overflow an int.
  return DKTruncate(name.c_str(), static_cast<int64_t>(*blocks) * DK_BLOCK_SIZE);
}

// Only the low 32 bits of the size reach the caller: 2^32 + 5 comes back as 5.
void dksize_(const char* name, int* size) {
  HeapText fname = FortranName(name);
  *size = static_cast<int>(static_cast<uint32_t>(DKSize(fname.get()) & 0xffffffff));
}

void dkchek_(int*, const char* name, int* flag) {
  HeapText fname = FortranName(name);
  *flag = DKCheck(fname.get()) ? 1 : 0;
}

// A file that DKCheck does not find is passed over without an error. The first argument is
// ignored.
void dkdlte_(int*, const char* name) {
  HeapText fname = FortranName(name);
  if (DKCheck(fname.get())) DKDelete(fname.get());
}

// Does nothing: the W and WP entry points make the same DKGet and DKPut calls as the plain ones.
void dkwait_() {}

}  // extern "C"
