// The parameter file's name (overridden by -prmprm or $ZYQ_PRMPRM) and its copy from a tree, the directory and slot
// blocks read and written through one buffer each, keys checked and looked up, values read, written and defined,
// the listing of a parameter and the I001 to I015 status messages.
#include "base/low/prmfile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/impinfo.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

const int kGroupBlocks = 34;
const int kKeysPerGroup = 126;
const int kDirectorySize = 1024;
const int kNamesOffset = 16;
const int kSlotSize = 128;
const int kMaxValues = 16;
const int kValueLength = 64;
const int kDescriptionLength = 32;
const int kDefaultTextLength = 12;

// Slot fields.
const int kKindAt = 0;
const int kDefaultAt = 4;
const int kMinimumAt = 8;
const int kMaximumAt = 12;
const int kDescriptionAt = 32;
const int kValueAt = 64;

enum { kCharacter = 0, kNumeric = 1 };

const char* const kStatusTexts[] = {
    "",
    "I001... PARAMETER FILE MISSING  ",
    "I002... NO SUCH PARAMETER       ",
    "I003... PARAMETER ALREADY EXISTS",
    "I004... PARAMETER TYPE MISMATCH ",
    "I005... BAD PARAMETER           ",
    "I006... VALUE OUT OF RANGE      ",
    "I007... MIN-MAX CONTRADICT      ",
    "I008... STRING TOO LONG         ",
    "I009... SYNTAX ERROR            ",
    "I010... NUMERIC STRING REQUIRED ",
    "I011... VALUE MISSING           ",
    "I012... INVALID PARAMETER KEY   ",
    "I013... BAD PARAMETER TO IMPMSG ",
    "I014... Cannot open report file ",
    "I015... IMPROPER PARAMETER FILE ",
};

std::string gName = "PRM.PRM";
std::string gNameInForce;
unsigned char gBlock[DK_BLOCK_SIZE];
unsigned char gDirectory[kDirectorySize];

void BindBuffers() {
  IMPInfo.prmBlock = gBlock;
  IMPInfo.prmDirectory = gDirectory;
}

int32_t GetI32(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void PutI32(unsigned char* p, int32_t value) {
  uint32_t u = static_cast<uint32_t>(value);
  p[0] = static_cast<unsigned char>(u);
  p[1] = static_cast<unsigned char>(u >> 8);
  p[2] = static_cast<unsigned char>(u >> 16);
  p[3] = static_cast<unsigned char>(u >> 24);
}

float GetF32(const unsigned char* p) {
  uint32_t u = static_cast<uint32_t>(GetI32(p));
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

void PutF32(unsigned char* p, float value) {
  uint32_t u;
  std::memcpy(&u, &value, 4);
  PutI32(p, static_cast<int32_t>(u));
}

// The stored count bounds the name search; a damaged count must not take
// it past the 126 names of the directory.
int KeyCount() {
  int32_t n = GetI32(gDirectory);
  return n < 0 ? 0 : n > kKeysPerGroup ? kKeysPerGroup : n;
}

bool Continued() { return GetI32(gDirectory + 8) > 0; }

unsigned char* NameAt(int position) { return gDirectory + kNamesOffset + (position - 1) * 8; }

bool LoadDirectory(int block) {
  if (IMPInfo.prmGroup == block) return true;
  IMPInfo.prmGroup = 0;
  if (DKGet(IMPInfo.prmStream, block, 2, gDirectory) != 0) return false;
  IMPInfo.prmGroup = block;
  return true;
}

void WriteDirectory() { DKPut(IMPInfo.prmStream, IMPInfo.prmGroup, 2, gDirectory); }

bool LoadBlock(int block) {
  if (IMPInfo.prmCachedBlock == block) return true;
  IMPInfo.prmCachedBlock = 0;
  if (DKGet(IMPInfo.prmStream, block, 1, gBlock) != 0) return false;
  IMPInfo.prmCachedBlock = block;
  return true;
}

void WriteBlock() {
  DKPut(IMPInfo.prmStream, IMPInfo.prmCachedBlock, 1, gBlock);
  DKSync(IMPInfo.prmStream);
}

// Position (from 1) of the key in the loaded directory, 0 when absent.
int FindInDirectory(const char* key) {
  int count = KeyCount();
  for (int k = 1; k <= count; ++k)
    if (std::memcmp(NameAt(k), key, 8) == 0) return k;
  return 0;
}

void SlotOf(int position, int* block, int* wordOffset) {
  *block = IMPInfo.prmGroup + 2 + (position - 1) / 4;
  *wordOffset = ((position - 1) % 4) * (kSlotSize / 4);
}

// Walks the groups from the first; the group holding the key, or else the
// last group, stays loaded.
int SearchFromFirst(const char* key) {
  for (int group = 1;; group += kGroupBlocks) {
    if (!LoadDirectory(group)) return 0;
    if (int k = FindInDirectory(key)) return k;
    if (!Continued()) return 0;
  }
}

// The slot of the key in the cached block, or null.
unsigned char* LoadSlot(const char* key) {
  int block, word;
  if (impsrhc(key, &block, &word) != 0 || !LoadBlock(block)) return nullptr;
  return gBlock + word * 4;
}

int OpenAs(int mode) {
  if (IMPInfo.prmMode != 0) {
    FILE* fp = IMPInfo.prmStream;
    IMPInfo.prmStream = nullptr;
    IMPInfo.prmMode = 0;
    IMPInfo.prmGroup = 0;
    IMPInfo.prmCachedBlock = 0;
    DKClose(fp);
    if (mode == 0) return 0;
  }
  const char* name = IMPGetPRMFilename();
  if (!DKCheck(name)) return IMP_PRM_MISSING;
  FILE* fp = DKOpen(name, GDB_FORMAT_PARAMETER_FILE, mode == 1 ? "r" : "r+");
  if (!fp) return IMP_PRM_MISSING;
  IMPInfo.prmStream = fp;
  IMPInfo.prmMode = mode;
  IMPInfo.prmOpen = 1;
  IMPInfo.prmGroup = 0;
  IMPInfo.prmCachedBlock = 0;
  if (!LoadDirectory(1) || GetI32(gDirectory) > 128 || GetI32(gDirectory + 8) > 1) {
    IMPInfo.prmStream = nullptr;
    IMPInfo.prmMode = 0;
    IMPInfo.prmGroup = 0;
    DKClose(fp);
    return IMP_PRM_IMPROPER;
  }
  return 0;
}

// Closes the file again when the caller found it closed.
void CloseIfWasClosed(bool wasClosed) {
  if (wasClosed && IMPInfo.prmMode != 0) IMPOpen(0);
}

int32_t ToInt(float value) {
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Takes over a heap text of HSPrintf.
std::string Take(char* text) {
  std::string kept = text ? text : "";
  std::free(text);
  return kept;
}

std::string MissingText() {
  std::string text = IMPInfo.missingText;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

const char kContinuation[] = "\n%43s";

}  // namespace

const char* IMPGetPRMFilename() {
  gNameInForce = gName;
  for (int i = 0; IMPInfo.args && i + 1 < IMPInfo.argc && IMPInfo.args[i] && IMPInfo.args[i + 1]; ++i) {
    if (std::strcmp(IMPInfo.args[i], "-prmprm") != 0) continue;
    gNameInForce = IMPInfo.args[i + 1];
    DebugOver(2, "IMPOpen: Override with -prmprm `%s'\n", gNameInForce.c_str());
  }
  if (const char* value = IMPGetEnv("ZYQ_PRMPRM")) {
    gNameInForce = value;
    DebugOver(2, "IMPOpen: Override with ZYQ_PRMPRM `%s'\n", value);
  }
  return gNameInForce.c_str();
}

void IMPSetPRMFilename(const char* name) { gName = name ? name : "PRM.PRM"; }

int IMPAcquirePRMFile(const char* target, int force) {
  if (!target) target = "PRM.PRM";
  int copied = 0;
  for (const char* source : {"$ZYQGROUP/pro/PRM.PRM", "$ZYQHOME/pro/PRM.PRM", "$ZYQMASTER/pro/PRM.PRM"}) {
    char path[2048];
    std::snprintf(path, sizeof path, "%s", source);
    IMPPathExpand(path, sizeof path);
    char* resolved = IMPGlobber(path, IMP_PATH_PARSE, IMP_PATH_HOST);
    std::string from = resolved ? resolved : path;
    std::free(resolved);
    if (!DKCheck(from.c_str()) || (DKCheck(target) && !force)) continue;
    if (!DKCopy(from.c_str(), target)) continue;
    // The copy keeps the master's attributes, and a read-only master would
    // give a parameter file that cannot be written: the copy is made
    // writable, the master is left alone.
    DKChmod(target, 1002);
    copied = 1;
  }
  return copied;
}

int IMPOpen(int mode) {
  BindBuffers();
  mode = mode > 0 ? 1 : mode < 0 ? -1 : 0;
  int current = IMPInfo.prmMode;
  if ((mode == 0 && current == 0) || (mode == 1 && current != 0) || (mode == -1 && current == -1)) return 0;
  IMPFatalScope cleared;
  return OpenAs(mode);
}

int impkeyc(const char* text, char* key) {
  int n = 0;
  if (text)
    for (; n < 8 && text[n] && text[n] != ';'; ++n) {
      char c = text[n];
      key[n] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
  for (; n < 8; ++n) key[n] = ' ';
  key[8] = '\0';
  if (key[0] < 'A' || key[0] > 'Z') return IMP_PRM_INVALIDKEY;
  for (int i = 0; i < 8; ++i) {
    char c = key[i];
    bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr(" #$.:_", c);
    if (!ok || c == '\0') return IMP_PRM_INVALIDKEY;
  }
  return 0;
}

int impsrhc(const char* key, int* block, int* wordOffset) {
  if (!key || !IMPInfo.prmStream) return IMP_PRM_NOSUCHPARM;
  int k = IMPInfo.prmGroup ? FindInDirectory(key) : 0;
  if (!k) k = SearchFromFirst(key);
  if (!k) return IMP_PRM_NOSUCHPARM;
  SlotOf(k, block, wordOffset);
  return 0;
}

int IMPGetChar(const char* keyText, char* buffer, int size) {
  if (IMPInfo.prmMode == 0 && !IMPInfo.prmOpen) {
    imp_errno = IMP_PRM_MISSING;
    return 1;
  }
  char key[9];
  if (impkeyc(keyText, key) != 0) {
    IMPOpen(0);
    return 1;
  }
  bool wasClosed = IMPInfo.prmMode == 0;
  if (wasClosed && IMPOpen(1) != 0) return 1;
  int rc = 1;
  const unsigned char* slot = LoadSlot(key);
  if (slot && GetI32(slot + kKindAt) == kCharacter) {
    if (size < 0) size = 0;
    std::memset(buffer, 0, static_cast<size_t>(size));
    size_t n = strnlen(reinterpret_cast<const char*>(slot + kValueAt), size < kValueLength ? size : kValueLength);
    std::memcpy(buffer, slot + kValueAt, n);
    buffer[n] = '\0';
    rc = 0;
  }
  CloseIfWasClosed(wasClosed);
  return rc;
}

int IMPGetNumeric(const char* keyText, const char* type, void* values, int count) {
  if (count > kMaxValues) count = kMaxValues;
  if (count < 0) count = 0;
  if (IMPInfo.prmMode == 0 && !IMPInfo.prmOpen) {
    imp_errno = IMP_PRM_MISSING;
    return -1;
  }
  char key[9];
  if (impkeyc(keyText, key) != 0) {
    imp_errno = IMP_PRM_INVALIDKEY;
    return -1;
  }
  bool wasClosed = IMPInfo.prmMode == 0;
  if (wasClosed) {
    int rc = IMPOpen(1);
    if (rc != 0) {
      imp_errno = rc;
      return -1;
    }
  }
  int status = 0, stored = 0;
  const unsigned char* slot = LoadSlot(key);
  if (!slot) {
    status = IMP_PRM_NOSUCHPARM;
  } else if (GetI32(slot + kKindAt) != kNumeric) {
    status = IMP_PRM_TYPE;
  } else {
    bool asInt = type && std::strchr("ILil", type[0]) && type[0];
    unsigned char* cells = static_cast<unsigned char*>(values);
    std::memset(cells, 0, static_cast<size_t>(count) * 4);
    float minimum = GetF32(slot + kMinimumAt), maximum = GetF32(slot + kMaximumAt);
    for (; stored < count; ++stored) {
      float v = GetF32(slot + kValueAt + 4 * stored);
      if (!(v >= minimum && v <= maximum)) break;
      if (asInt) {
        int32_t i = ToInt(v);
        std::memcpy(cells + 4 * stored, &i, 4);
      } else {
        std::memcpy(cells + 4 * stored, &v, 4);
      }
    }
  }
  CloseIfWasClosed(wasClosed);
  if (status) {
    imp_errno = status;
    return -1;
  }
  return stored;
}

char IMPGetDefault(const char* keyText, char* description, char* defaultText, float* defaultValue, float* minimum,
                   float* maximum) {
  char key[9];
  if (impkeyc(keyText, key) != 0) return '*';
  bool wasClosed = IMPInfo.prmMode == 0;
  if (wasClosed && IMPOpen(1) != 0) return '*';
  char kind = '*';
  if (const unsigned char* slot = LoadSlot(key)) {
    int32_t k = GetI32(slot + kKindAt);
    kind = k == kCharacter ? 'C' : k == kNumeric ? 'N' : '\0';
    if (description) {
      std::memcpy(description, slot + kDescriptionAt, kDescriptionLength);
      description[kDescriptionLength] = '\0';
    }
    if (k == kCharacter && defaultText) {
      std::memcpy(defaultText, slot + kDefaultAt, kDefaultTextLength);
      defaultText[kDefaultTextLength] = '\0';
    }
    if (k == kNumeric) {
      if (defaultValue) *defaultValue = GetF32(slot + kDefaultAt);
      if (minimum) *minimum = GetF32(slot + kMinimumAt);
      if (maximum) *maximum = GetF32(slot + kMaximumAt);
    }
  }
  CloseIfWasClosed(wasClosed);
  return kind;
}

void IMPPutChar(const char* keyText, const char* text) {
  if (!IMPInfo.prmOpen) return;
  const char* shown = keyText ? keyText : "";
  char key[9];
  if (impkeyc(keyText, key) != 0)
    IMPError(-1, IMP_FATAL, NLSLookup("@InvalidParamName_EXP_:Invalid parameter name `%s'.\n"), shown);
  bool wasClosed = IMPInfo.prmMode == 0;
  if (IMPOpen(-1) != 0) return;
  unsigned char* slot = LoadSlot(key);
  if (!slot) {
    CloseIfWasClosed(wasClosed);
    IMPError(-1, IMP_FATAL, NLSLookup("@ParameterNotFound_EXP_:Parameter not found `%s'.\n"), shown);
  }
  if (GetI32(slot + kKindAt) == kNumeric) {
    CloseIfWasClosed(wasClosed);
    IMPError(-1, IMP_FATAL, "%s",
             NLSLookup("@IMPPutChar()CalledNonCharacterParam:IMPPutChar() called for a non-character parameter."));
  }
  std::memset(slot + kValueAt, 0, kValueLength);
  if (text && *text)
    std::memcpy(slot + kValueAt, text, strnlen(text, kValueLength));
  else
    std::memcpy(slot + kValueAt, slot + kDefaultAt,
                strnlen(reinterpret_cast<const char*>(slot + kDefaultAt), kDefaultTextLength));
  WriteBlock();
  CloseIfWasClosed(wasClosed);
}

int IMPPutReal(const char* keyText, const float* values, int count) {
  if (!IMPInfo.prmOpen) return 0;
  bool wasClosed = IMPInfo.prmMode == 0;
  bool written = false;
  int ok = IMPTrap([&] {
    char key[9];
    if (impkeyc(keyText, key) != 0) IMPErrChar(350, IMP_ERROR, "PARM", keyText);
    if (IMPOpen(-1) != 0) return;
    unsigned char* slot = LoadSlot(key);
    if (!slot) IMPErrChar(11, IMP_ERROR, "Parameter", keyText);
    if (GetI32(slot + kKindAt) != kNumeric) IMPErrChar(354, IMP_FATAL, "Parameter", keyText);
    if (count < 0 || count > kMaxValues) IMPErrInt(11, IMP_FATAL, "numval", count, -1);
    float defaultValue = GetF32(slot + kDefaultAt);
    float minimum = GetF32(slot + kMinimumAt), maximum = GetF32(slot + kMaximumAt);
    for (int i = 0; i < kMaxValues; ++i) {
      float v = defaultValue;
      if (i < count && values[i] != defaultValue) {
        v = values[i];
        if (v < minimum) v = minimum;
        if (v > maximum) v = maximum;
      }
      PutF32(slot + kValueAt + 4 * i, v);
    }
    WriteBlock();
    written = true;
  });
  CloseIfWasClosed(wasClosed);
  // A file that could not be opened for writing took no values either.
  return ok && written ? 0 : 1;
}

int IMPDefParm(const char* keyText, const char* description, int kind, double defaultValue, double minimum,
               double maximum, const char* defaultText) {
  if (!IMPInfo.prmOpen) return 0;
  bool wasClosed = IMPInfo.prmMode == 0;
  bool defined = false;
  int ok = IMPTrap([&] {
    char key[9];
    // A key no reader accepts would only take a slot.
    if (impkeyc(keyText, key) != 0) IMPErrChar(350, IMP_ERROR, "PARM", keyText);
    if (IMPOpen(-1) != 0) return;
    int block, word;
    if (impsrhc(key, &block, &word) != 0) {
      // The failed search left the last group loaded.
      if (!IMPInfo.prmGroup) return;
      if (GetI32(gDirectory) >= kKeysPerGroup) {
        PutI32(gDirectory + 8, 1);
        WriteDirectory();
        int next = IMPInfo.prmGroup + kGroupBlocks;
        std::memset(gDirectory, ' ', sizeof gDirectory);
        std::memset(gDirectory, 0, kNamesOffset);
        IMPInfo.prmGroup = next;
        WriteDirectory();
      }
      int position = KeyCount() + 1;
      std::memcpy(NameAt(position), key, 8);
      PutI32(gDirectory, position);
      WriteDirectory();
      SlotOf(position, &block, &word);
    }
    if (!LoadBlock(block)) return;
    unsigned char* slot = gBlock + word * 4;
    std::memset(slot, 0, kSlotSize);
    if (kind == 'N') {
      PutI32(slot + kKindAt, kNumeric);
      PutF32(slot + kDefaultAt, static_cast<float>(defaultValue));
      PutF32(slot + kMinimumAt, static_cast<float>(minimum));
      PutF32(slot + kMaximumAt, static_cast<float>(maximum));
      for (int i = 0; i < kMaxValues; ++i) PutF32(slot + kValueAt + 4 * i, static_cast<float>(defaultValue));
    } else {
      PutI32(slot + kKindAt, kCharacter);
      const char* text = defaultText ? defaultText : "";
      std::memcpy(slot + kDefaultAt, text, strnlen(text, kDefaultTextLength));
      std::memcpy(slot + kValueAt, text, strnlen(text, kValueLength));
    }
    TextFieldFill(reinterpret_cast<char*>(slot + kDescriptionAt), description, kDescriptionLength);
    WriteBlock();
    defined = true;
  });
  CloseIfWasClosed(wasClosed);
  return ok && defined ? 1 : 0;
}

int IMPUndefineParm(const char* keyText) {
  if (!IMPInfo.prmOpen) return 0;
  bool wasClosed = IMPInfo.prmMode == 0;
  int found = 0;
  IMPTrap([&] {
    char key[9];
    if (impkeyc(keyText, key) != 0 || IMPOpen(-1) != 0) return;
    int position = SearchFromFirst(key);
    if (!position) return;
    std::memset(NameAt(position), ' ', 8);
    WriteDirectory();
    DKSync(IMPInfo.prmStream);
    found = 1;
  });
  CloseIfWasClosed(wasClosed);
  return found;
}

void IMPRealEncode(double value, int width, char* destination) {
  if (width <= 0) return;
  double magnitude = std::fabs(value);
  int digits = width - 1 < 8 ? width - 1 : 8;
  std::string text;
  if (magnitude < std::pow(10.0, digits) && value == std::floor(value)) {
    text = Take(HSPrintf("%*lld", width, static_cast<long long>(value)));
  } else {
    text = Take(HSPrintf("%g", value));
    if (static_cast<int>(text.size()) <= width) {
      text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    } else if (magnitude > 0.001 && magnitude < 10000) {
      text = Take(HSPrintf("%f", value));
    } else {
      text = Take(HSPrintf("%*.*g", width, width - 6, value));
    }
  }
  if (static_cast<int>(text.size()) < width) text.append(static_cast<size_t>(width) - text.size(), ' ');
  std::memcpy(destination, text.data(), static_cast<size_t>(width));
}

int IMPSeeParm(const char* keyText, char type, int minimumCount, int maximumCount) {
  char key[9];
  if (impkeyc(keyText, key) != 0) impmsgc(IMP_PRM_INVALIDKEY, keyText ? keyText : "", nullptr);
  char description[kDescriptionLength + 1];
  char kind = IMPGetDefault(key, description, nullptr, nullptr, nullptr, nullptr);
  if (kind == '*') impmsgc(IMP_PRM_NOSUCHPARM, key, nullptr);
  std::string missing = MissingText();
  DKPrintf("%8s- %32s", key, description);

  if (type == 'C' || type == 'U' || kind == 'C') {
    int limit = maximumCount > 0 && maximumCount < kValueLength ? maximumCount : kValueLength;
    char text[kValueLength + 1];
    if (IMPGetChar(key, text, limit) != 0) text[0] = '\0';
    if (type == 'U') UCaseString(text);
    if (static_cast<int>(std::strlen(text)) < minimumCount) {
      DKPrintf(": %s\n", missing.c_str());
      return -1;
    }
    if (std::strlen(text) >= 37) {
      DKPrintf(":%.36s\n", text);
      DKPrintf("%43s%s\n", " ", text + 36);
    } else {
      DKPrintf(":%s\n", text);
    }
    return 0;
  }

  if (type == 'L') {
    int32_t values[kMaxValues];
    int n = IMPGetNumeric(key, "L", values, kMaxValues);
    if (n < 0) n = 0;
    DKPrintf("}");
    // A range end near the int limits counts billions of members: counted
    // in 64 bits, so that they cannot wrap into a plausible count.
    int64_t members = 0;
    for (int i = 0; i < n; ++i) {
      if (i > 0 && i % 4 == 0) DKPrintf(kContinuation, " ");
      DKPrintf("%9d", values[i]);
      int64_t v = values[i];
      if (v >= 1)
        members += 1;
      else if (i > 0)
        members += std::llabs(std::llabs(v) - std::llabs(static_cast<int64_t>(values[i - 1])));
      else
        members += std::llabs(v);
    }
    if (members < minimumCount) {
      DKPrintf("    (%lld*%s)\n", static_cast<long long>(minimumCount - members), missing.c_str());
      return -1;
    }
    if (members > maximumCount) {
      DKPrintf("    (%lld*EXTRA)\n", static_cast<long long>(members - maximumCount));
      return -1;
    }
    DKPrintf("\n");
    return 0;
  }

  float reals[kMaxValues];
  int32_t ints[kMaxValues];
  bool asInt = type == 'I';
  int n = asInt ? IMPGetNumeric(key, "I", ints, kMaxValues) : IMPGetNumeric(key, "R", reals, kMaxValues);
  if (n < 0) n = 0;
  int fields = minimumCount > n ? minimumCount : n;
  DKPrintf(">");
  for (int i = 0; i < fields; ++i) {
    if (i > 0 && i % 4 == 0) DKPrintf(kContinuation, " ");
    if (i >= n) {
      DKPrintf(" %8s", missing.c_str());
    } else if (asInt) {
      DKPrintf("%9d", ints[i]);
    } else {
      char field[10];
      IMPRealEncode(reals[i], 9, field);
      field[9] = '\0';
      DKPrintf("%s", field);
    }
  }
  DKPrintf("\n");
  return n < minimumCount ? -1 : 0;
}

void impmsgc(int code, const char* name, const char* text) {
  if (!name) name = "";
  if (text)
    DKPrintf("ERROR: [%s] %s\n", name, text);
  else
    DKPrintf("ERROR: [%s]\n", name);
  if (code == 0 || code > 15 || code < -15) code = 15;
  DKPrintf("%s\n", kStatusTexts[code < 0 ? -code : code]);
  if (code < 0) return;
  if (code == IMP_PRM_MISSING || code == IMP_PRM_IMPROPER) {
    DKPrintf(" Fatal Error: IMP forced exit of task\n");
    IMPExit(1);
    return;
  }
  impexrc(code, IMP_INFO, 4);
}
