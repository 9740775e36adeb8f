// The catalogue loaded into a table sorted by tag (with included files), keys resolved by binary search, a text
// whose printf conversions differ from its default's refused, test and log modes, and the double-byte helpers.
#include "base/low/nls.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/impinfo.h"
#include "base/low/stringlist.h"
#include "platform/codepage/codepage.h"

namespace {

const size_t kMaxTag = 255;
const int kTestRing = 512;

struct Entry {
  char* tag;  // upper case
  char* text;
};

std::vector<Entry> gEntries;
bool gLoaded = false;
bool gExitRegistered = false;
int gTestMode = 0;
int gLogMode = 0;
FILE* gLog = nullptr;
bool gLogOpened = false;
char* gRing[kTestRing];
int gRingNext = 0;

unsigned char gLeadBytes[256];
int gMaxCharSize = 1;

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

char* Dup(const std::string& text) { return _HString(text.c_str()); }

// Each "/+/" and each backslash-n pair is a line break.
std::string WithBreaks(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "/+/") == 0) {
      out += '\n';
      i += 2;
    } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The reverse, for the one-line entries of the log.
std::string LogForm(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') {
      out += "/+/";
    } else if (*p == '\\' && p[1] == 'n') {
      out += "/+/";
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

bool TagLess(const Entry& a, const Entry& b) { return std::strcmp(a.tag, b.tag) < 0; }

void SortEntries() {
  std::stable_sort(gEntries.begin(), gEntries.end(), TagLess);
  for (size_t i = 1; i < gEntries.size(); ++i)
    if (std::strcmp(gEntries[i - 1].tag, gEntries[i].tag) == 0)
      Debug("Duplicate definition for tag:%s\n", gEntries[i].tag);
}

// The colon after the tag of a "TAG:text" entry; npos when the line is no
// entry (no tag, a blank in the tag, or no text).
size_t TagEnd(const std::string& line) {
  size_t colon = line.find(':');
  if (colon == std::string::npos || colon == 0 || line.find(' ') < colon || colon + 1 == line.size())
    return std::string::npos;
  return colon;
}

// Splits "TAG:text" and stores it at its sorted place, replacing an equal
// tag's text. The stored text, or null when the entry is refused.
const char* AddEntry(const std::string& entry) {
  size_t colon = TagEnd(entry);
  if (colon == std::string::npos) {
    Debug("Invalid tag -- entry not added to NLS database: %s\n", entry.c_str());
    return nullptr;
  }
  std::string tag = Upper(entry.substr(0, colon));
  Entry probe{const_cast<char*>(tag.c_str()), nullptr};
  auto at = std::lower_bound(gEntries.begin(), gEntries.end(), probe, TagLess);
  char* text = Dup(entry.substr(colon + 1));
  if (at != gEntries.end() && tag == at->tag) {
    std::free(at->text);
    at->text = text;
  } else {
    gEntries.insert(at, Entry{Dup(tag), text});
  }
  return text;
}

struct FileId {
  dev_t device;
  ino_t inode;
};

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

void LoadFile(const char* path, std::vector<FileId>& reading);

void IncludeFile(const std::string& name, std::vector<FileId>& reading) {
  char* found = IMPFindFile("etc", name.c_str());
  if (!found) {
    Debug("<NLSLoadFile(%s) not found.>\n", name.c_str());
    return;
  }
  Debug("<NLSLoadFile(%s) found.>\n", found);
  std::string path = found;
  std::free(found);
  LoadFile(path.c_str(), reading);
}

bool IsTaskName(const std::vector<std::string>& words) {
  for (size_t i = 1; i < words.size(); ++i)
    if (strcasecmp(words[i].c_str(), IMPInfo.taskName) == 0) return true;
  return false;
}

void ReadLines(const char* path, FILE* fp, std::vector<FileId>& reading) {
  int number = 0;
  int skipping = 0;  // depth of "@ifapp" blocks being skipped
  while (const char* raw = DKReadLine(fp)) {
    std::string line = raw;  // the reader's buffer is shared with includes
    ++number;
    const char* s = line.c_str();
    bool ifapp = strncasecmp(s, "@ifapp", 6) == 0;
    bool endif = strncasecmp(s, "@endif", 6) == 0;
    if (skipping) {
      if (ifapp) ++skipping;
      if (endif) --skipping;
      continue;
    }
    if (line.empty() || s[0] == '!' || s[0] == '#') continue;
    if (strncasecmp(s, "@include", 8) == 0) {
      std::vector<std::string> words = Words(line);
      if (words.size() >= 2) {
        IncludeFile(words[1], reading);
        continue;
      }
    } else if (ifapp) {
      if (!IsTaskName(Words(line))) skipping = 1;
      continue;
    } else if (endif) {
      continue;
    } else {
      size_t colon = TagEnd(line);
      if (colon != std::string::npos) {
        gEntries.push_back(Entry{Dup(Upper(line.substr(0, colon))), Dup(WithBreaks(line.substr(colon + 1)))});
        continue;
      }
    }
    Debug("NLSLoadFile(%s):%d:%s\n", path, number, s);
  }
}

void LoadFile(const char* path, std::vector<FileId>& reading) {
  struct stat st;
  if (stat(path, &st) == 0) {
    // A catalogue that includes itself, directly or not, is read once.
    for (const FileId& id : reading)
      if (id.device == st.st_dev && id.inode == st.st_ino) {
        Debug("<NLSLoadFile(%s) already being read.>\n", path);
        return;
      }
    reading.push_back(FileId{st.st_dev, st.st_ino});
  }
  size_t depth = reading.size();
  IMPTrap([&] {
    DKCloser file(DKOpen(path, 4, "r"));
    if (!file.fp) return;
    ReadLines(path, file.fp, reading);
  });
  reading.resize(depth ? depth - 1 : 0);
}

void Load() {
  // Set first: lookups made while loading (by error texts) must not load.
  gLoaded = true;
  if (!gExitRegistered) {
    gExitRegistered = true;
    IMPAtExit(NLSClearDatabase);
  }
  const char* locale = IMPGetEnv("ZYQLOCALE");
  std::string name = std::string(locale && *locale ? locale : "english") + ".nls";
  char* path = IMPFindFile("etc", name.c_str());
  if (!path) {
    Debug("<NLSLoadFile(%s) not found.>\n", name.c_str());
    return;
  }
  Debug("<NLSLoadFile(%s) found.>\n", path);
  std::vector<FileId> reading;
  LoadFile(path, reading);
  std::free(path);
  SortEntries();
}

void CloseLog() {
  if (!gLog) return;
  FILE* fp = gLog;
  gLog = nullptr;
  DKClose(fp);
}

const char* TestText(const char* text) {
  std::string reversed(text);
  std::reverse(reversed.begin(), reversed.end());
  std::replace(reversed.begin(), reversed.end(), '%', '_');
  char*& slot = gRing[gRingNext];
  gRingNext = (gRingNext + 1) % kTestRing;
  std::free(slot);
  slot = Dup(reversed + text);
  return slot;
}

// Binary search over the sorted tags for an upper-cased key.
const char* FindTag(const char* key) {
  if (!gLoaded) Load();
  if (gEntries.empty()) return nullptr;
  size_t low = 0, high = gEntries.size() - 1;
  while (low < high) {
    size_t middle = (low + high) / 2;
    if (std::strcmp(key, gEntries[middle].tag) > 0)
      low = middle + 1;
    else
      high = middle;
  }
  const Entry& candidate = gEntries[low];
  return strcasecmp(candidate.tag, key) == 0 ? candidate.text : nullptr;
}

// The arguments a printf format takes, one token per conversion: the
// length modifier and the class of the conversion ("%%" takes none, "*"
// takes an int). A conversion the runtime would not read the same way on
// every platform (positional, unknown letter, cut off) is kept as its own
// text, so it only matches itself.
std::string Conversions(const char* text) {
  std::string out;
  for (const char* p = text; (p = std::strchr(p, '%')) != nullptr;) {
    const char* start = p++;
    if (*p == '%') {
      ++p;
      continue;
    }
    while (*p && std::strchr("-+ #0'", *p)) ++p;
    auto widthOrStar = [&] {
      if (*p == '*') {
        out += "i;";
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') ++p;
      }
    };
    widthOrStar();
    if (*p == '.') {
      ++p;
      widthOrStar();
    }
    std::string length;
    while (*p && std::strchr("hlLqjzt", *p)) length += *p++;
    char kind = 0;
    if (*p && std::strchr("diouxXc", *p))
      kind = 'i';
    else if (*p && std::strchr("eEfFgGaA", *p))
      kind = 'f';
    else if (*p == 's' || *p == 'p')
      kind = *p;
    if (!kind) {
      // Taken as far as the next blank, or the end.
      const char* end = p;
      while (*end && *end != ' ' && *end != '%') ++end;
      out += "?" + std::string(start, end) + ";";
      p = end;
      continue;
    }
    ++p;
    out += length + kind + ";";
  }
  return out;
}

const char* Resolve(const char* text) {
  if (text[0] != '@') return text;
  bool words = text[1] == '@';
  const char *start, *end, *fallback;
  if (words) {
    start = fallback = text + 2;
    end = start + std::strlen(start);
  } else {
    const char* p = text + 1;
    while (*p && *p != ':' && *p != ' ' && *p != '@') ++p;
    if (*p != ':') return text;
    start = text + 1;
    end = p;
    fallback = p + 1;
  }
  size_t length = static_cast<size_t>(end - start);
  const char* result = nullptr;
  if (length > 0 && length <= kMaxTag) {
    char key[kMaxTag + 1];
    for (size_t i = 0; i < length; ++i) {
      char c = words && start[i] == ' ' ? '_' : start[i];
      key[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    key[length] = '\0';
    result = FindTag(key);
  }
  // Callers pass these texts to printf: a catalogue text that reads other
  // arguments than the key's own text would read what was never passed.
  if (result && Conversions(result) != Conversions(fallback)) {
    Debug(
        "<NLSLookup: the catalogue text of %.*s takes other arguments than its default; "
        "the default is used.>\n",
        static_cast<int>(length), start);
    result = nullptr;
  }
  if (!result) result = fallback;
  auto written = [&] {
    std::string key(start, length);
    if (words) std::replace(key.begin(), key.end(), ' ', '_');
    return key;
  };
  if (gLogMode == 1 && gLog) {
    DKFPrintf(gLog, "%s:%s\n", written().c_str(), LogForm(result).c_str());
    DKSync(gLog);
  }
  if (std::strstr(result, "$(")) {
    char* expanded = HStringExpand(result);
    // Expanded once: the table keeps the expansion under the key. A value
    // that brings conversions of its own is not taken.
    if (expanded && std::strcmp(expanded, result) != 0 && Conversions(expanded) == Conversions(result))
      if (const char* stored = AddEntry(written() + ":" + expanded)) result = stored;
    std::free(expanded);
  }
  if (gTestMode == 1) result = TestText(result);
  return result;
}

}  // namespace

const char* NLSLookup(const char* text) {
  // Opened once: the open's own error texts come through here as well.
  if (gLogMode == 1 && !gLog && !gLogOpened) {
    gLogOpened = true;
    IMPAtExit(CloseLog);
    gLog = DKOpen("nlslog.txt", 4, "w");
  }
  if (!text) return "";
  // A lookup that succeeds leaves the error state of its caller alone.
  int savedErrno = imp_errno, savedType = imp_errtype;
  const char* result = "";
  if (!IMPTrap([&] { result = Resolve(text); })) return "";
  imp_errno = savedErrno;
  imp_errtype = savedType;
  return result;
}

const char* NLSTagLookup(const char* tag) {
  if (!gLoaded) Load();
  return tag ? FindTag(Upper(tag).c_str()) : nullptr;
}

StringList NLSLookupStringList(const StringList list) {
  StringList copy = DuplicateStringList(list);
  for (int i = 0; copy[i]; ++i) {
    const char* resolved = NLSLookup(copy[i]);
    if (resolved == copy[i] || std::strcmp(resolved, copy[i]) == 0) continue;
    // The default text lies inside the entry that is being replaced.
    std::string keep = resolved;
    ReplaceStringInList(copy, keep.c_str(), i);
  }
  return copy;
}

void NLSSetLocale(const char* locale) {
  if (!locale) locale = "";
  const char* current = IMPGetEnv("ZYQLOCALE");
  if (*locale && current && strcasecmp(locale, current) == 0) return;
  NLSClearDatabase();
  IMPSetEnv("ZYQLOCALE", locale);
}

void NLSClearDatabase() {
  for (Entry& e : gEntries) {
    std::free(e.tag);
    std::free(e.text);
  }
  gEntries.clear();
  gEntries.shrink_to_fit();
  gLoaded = false;
}

void NLSSetTestMode(int on) { gTestMode = on; }
void NLSSetLogMode(int on) { gLogMode = on; }

void NLSInit() {
  std::memset(gLeadBytes, 0, sizeof gLeadBytes);
  gMaxCharSize = 1;
  PLTCodePageInfo info;
  if (!PLTGetConsoleCPInfo(&info)) return;
  gMaxCharSize = info.maxCharSize;
  for (int i = 0; i < PLT_MAX_LEAD_RANGES; ++i) {
    unsigned char first = info.leadRanges[2 * i], last = info.leadRanges[2 * i + 1];
    if (!first && !last) break;
    for (int b = first; b <= last; ++b) gLeadBytes[b] = 1;
  }
}

int NLSIsLeadByte(unsigned char byte) { return gLeadBytes[byte]; }

const char* NLSNextChar(const char* position) {
  // A lead byte before the terminator does not take the terminator along.
  if (NLSIsLeadByte(static_cast<unsigned char>(*position)) && position[1]) return position + 2;
  return position + 1;
}

const char* NLSPrevChar(const char* start, const char* position) {
  if (position <= start + 1) return start;
  const unsigned char* before = reinterpret_cast<const unsigned char*>(position - 1);
  if (NLSIsLeadByte(*before)) return position - 2;
  // Lead-byte values before it pair up from the left; their parity tells
  // whether the byte before the position is a trail byte.
  int run = 0;
  for (const unsigned char* p = before - 1; p >= reinterpret_cast<const unsigned char*>(start) && NLSIsLeadByte(*p);
       --p)
    ++run;
  return run % 2 == 0 ? position - 1 : position - 2;
}

int NLSStringLength(const char* text) {
  int n = 0;
  if (text)
    for (const char* p = text; *p; p = NLSNextChar(p)) ++n;
  return n;
}

int NLSMaxCharWidth() { return gMaxCharSize; }

int NLSDoubleCharIsNULL(const char* character) { return character[0] == 0 && character[1] == 0; }

int NLSHasDouble(const char* text) { return text && (std::strstr(text, "$@(") || std::strstr(text, "$@[")) ? 1 : 0; }

int NLSToDoubleByte(const char* compound, char* output, int capacity) {
  int pairs = 0;
  auto put = [&](int high, int low) {
    output[2 * pairs] = static_cast<char>(high);
    output[2 * pairs + 1] = static_cast<char>(low);
    ++pairs;
  };
  enum { kPlain, kCoded, kRaw } state = kPlain;
  const char* p = compound ? compound : "";
  while (*p && pairs < capacity - 1) {
    if (state == kPlain) {
      if (std::strncmp(p, "$@(", 3) == 0) {
        state = kCoded;
        p += 3;
      } else if (std::strncmp(p, "$@[", 3) == 0) {
        state = kRaw;
        p += 3;
      } else {
        put('*', static_cast<unsigned char>(*p++));
      }
    } else if (state == kCoded) {
      if (std::strncmp(p, ")@$", 3) == 0) {
        state = kPlain;
        p += 3;
      } else if (p[1] && p[2]) {
        int value = static_cast<unsigned char>(p[0]) * 2500 + static_cast<unsigned char>(p[1]) * 50 +
                    static_cast<unsigned char>(p[2]) - 163264;
        put((value >> 8) & 0xFF, value & 0xFF);
        p += 3;
      } else {
        break;  // a cut-off triple
      }
    } else {
      if (std::strncmp(p, "]@$", 3) == 0) {
        state = kPlain;
        p += 3;
      } else if (p[1]) {
        put(static_cast<unsigned char>(p[0]), static_cast<unsigned char>(p[1]));
        p += 2;
      } else {
        break;
      }
    }
  }
  if (capacity > 0) put(0, 0);
  return 1;
}

char* NLSDoubleToCompound(const char* pairs, int length) {
  std::string out;
  if (length > 0) out.reserve(static_cast<size_t>(length));
  bool coded = false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pairs); p[0] || p[1]; p += 2) {
    if (p[0] == '*' && p[1]) {
      if (coded) out += ")@$";
      coded = false;
      out += static_cast<char>(p[1]);
      continue;
    }
    if (!coded) out += "$@(";
    coded = true;
    int value = p[0] << 8 | p[1];
    out += static_cast<char>(64 + value / 2500);
    out += static_cast<char>(64 + value / 50 % 50);
    out += static_cast<char>(64 + value % 50);
  }
  if (coded) out += ")@$";
  return Dup(out);
}
