// The weight tables of the two sorting maps (each exact and case-folded, built at compile time), the weighted and the
// "special" comparisons (white space skipped, numbers compared by value), the in-place helpers and the trimming.
#include "base/low/textutil.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/heap.h"
#include "base/low/nls.h"

namespace {

inline int IsLeadByte(unsigned char c) { return NLSIsLeadByte(c); }

// Taking an unsigned char matters: isspace is undefined for negative values, which a plain char
// above 127 may have. The terminator is not white space, so loops that skip forward stop at it.
inline bool IsWS(unsigned char c) { return std::isspace(c) != 0; }
// The trimming functions' narrower white space: a carriage return is kept.
inline bool IsTrimWS(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// --- weight tables ---------------------------------------------------------

struct WeightTable {
  int w[256];
};

// Both ends are included.
constexpr void SetRange(WeightTable& t, int from, int to, int weight) {
  for (int b = from; b <= to; ++b) t.w[b] = weight;
}

// Accented Latin-1 letters and the base letter they weigh as.
struct Fold {
  // In kLowerAccents the field upper holds a lower-case letter; MakeTable subtracts 32 from it for
  // the folded table.
  int from, to, upper;
};
constexpr Fold kUpperAccents[] = {{192, 198, 'A'}, {199, 199, 'C'}, {200, 203, 'E'}, {204, 207, 'I'},
                                  {209, 209, 'N'}, {210, 214, 'O'}, {217, 220, 'U'}, {221, 221, 'Y'}};
constexpr Fold kLowerAccents[] = {{224, 230, 'a'}, {231, 231, 'c'}, {232, 235, 'e'}, {236, 239, 'i'}, {241, 241, 'n'},
                                  {242, 246, 'o'}, {249, 252, 'u'}, {253, 253, 'y'}, {255, 255, 'y'}};

// Every byte starts with its own value as weight. Map 0 keeps accented letters apart from plain
// ones; map 1 gives them the weight of their base letter, so byte 233 weighs 101 ('e') in the
// exact table and 69 ('E') in the folded one. No byte but the terminator weighs 0, which the
// comparisons rely on to find the end.
constexpr WeightTable MakeTable(int map, bool folded) {
  WeightTable t{};
  for (int b = 0; b < 256; ++b) t.w[b] = b;
  if (map == 0) {
    if (folded) {
      for (int b = 'a'; b <= 'z'; ++b) t.w[b] = b - 32;
      for (int b = 224; b <= 239; ++b) t.w[b] = b - 32;
      for (int b = 241; b <= 246; ++b) t.w[b] = b - 32;
      for (int b = 249; b <= 253; ++b) t.w[b] = b - 32;
      t.w[255] = 216;
    }
    return t;
  }
  for (const Fold& f : kUpperAccents) SetRange(t, f.from, f.to, f.upper);
  for (const Fold& f : kLowerAccents) SetRange(t, f.from, f.to, folded ? f.upper - 32 : f.upper);
  if (folded)
    for (int b = 'a'; b <= 'z'; ++b) t.w[b] = b - 32;
  return t;
}

// The first index is the map, the second is 1 for the case-folded table.
constexpr WeightTable kTables[2][2] = {{MakeTable(0, false), MakeTable(0, true)},
                                       {MakeTable(1, false), MakeTable(1, true)}};

int gSortingMap = 0;
// The two pointers must belong to the same map as gSortingMap; SMSetSortingMap changes all three
// together.
const int* gExact = kTables[0][0].w;
const int* gFolded = kTables[0][1].w;

// Weighted comparison; n < 0 means no length limit.
int WeightedCompare(const char* a, const char* b, int n, const int* w) {
  if (a == b) return 0;
  // A null text sorts after every other text, and two nulls are equal through the test above.
  if (!a) return 1;
  if (!b) return -1;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
  for (int i = 0; n < 0 || i < n; ++i) {
    int x = w[p[i]];
    int y = w[q[i]];
    // Weight 0 is the end of a text, so "ab" sorts before "abc". In a caller's own table, any
    // other byte weighing 0 ends the comparison in the same way.
    if (x == 0) return y == 0 ? 0 : -1;
    if (y == 0) return 1;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// Length of the decimal number at s (sign, digits, point, digits, exponent),
// 0 when there is none. Hexadecimal and named values are not numbers here.
size_t DecimalSpan(const char* s) {
  // Examples: "-.5" gives 3, "1.5e3x" gives 5, and a lone sign or point gives 0.
  size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  size_t digits = 0;
  while (std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (s[i] == '.') {
    ++i;
    while (std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (s[i] == 'e' || s[i] == 'E') {
    // The exponent is scanned with a separate index and taken only if a digit follows: "12e" and
    // "12e+" both give 2.
    size_t j = i + 1;
    if (s[j] == '+' || s[j] == '-') ++j;
    if (std::isdigit(static_cast<unsigned char>(s[j]))) {
      while (std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
      i = j;
    }
  }
  return i;
}

// The number is copied out so that strtod sees only the span. On the full text "0x1F" it could
// read a hexadecimal value, while the span here is just the "0".
double DecimalValue(const char* s, size_t span) {
  char small[64];
  if (span < sizeof small) {
    std::memcpy(small, s, span);
    small[span] = '\0';
    return std::strtod(small, nullptr);
  }
  return std::strtod(std::string(s, span).c_str(), nullptr);
}

enum SpecialForm { kSigned, kUpper, kTable };

inline bool IsNumberStart(int c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// Walks both texts in step, skipping white space on each side. Where both have a number they are
// compared by value, so "a9" sorts before "a10". A minus counts as a sign: "f-2" sorts after
// "f-10", because -2 is greater than -10.
int SpecialCompare(const char* a, const char* b, SpecialForm form, const int* w) {
  if (a == b) return 0;
  if (!a) return 1;
  if (!b) return -1;
  size_t i = 0, j = 0;
  // kSigned makes bytes above 127 negative, so they sort before ASCII; the table w is read only
  // for kTable and may be null otherwise.
  auto form_of = [&](char ch) -> int {
    switch (form) {
      case kSigned:
        return static_cast<signed char>(ch);
      case kUpper:
        return std::toupper(static_cast<unsigned char>(ch));
      default:
        return w[static_cast<unsigned char>(ch)];
    }
  };
  for (;;) {
    while (IsWS(a[i])) ++i;
    while (IsWS(b[j])) ++j;
    int c = form_of(a[i]);
    int d = form_of(b[j]);
    // The test sees the converted values. Digits, signs and the point keep their own value in all
    // the built-in tables, so folding does not hide a number.
    if (IsNumberStart(c) && IsNumberStart(d)) {
      size_t na = DecimalSpan(a + i);
      size_t nb = DecimalSpan(b + j);
      if (na > 0 && nb > 0) {
        double x = DecimalValue(a + i, na);
        double y = DecimalValue(b + j, nb);
        if (x < y) return -1;
        if (x > y) return 1;
        // Equal values may have different lengths, as "1.0" and "1" do, so each index moves by its
        // own span.
        i += na;
        j += nb;
        continue;
      }
    }
    if (c == 0) {
      if (d != 0) return -1;
      // Texts that matched throughout are ordered by the length used, skipped white space
      // included: "ab" comes before "a b", and "1" before "1.0".
      return i < j ? -1 : (i > j ? 1 : 0);
    }
    // Both end tests come before the plain comparison; otherwise a negative kSigned value would
    // sort before the end of the shorter text.
    if (d == 0) return 1;
    if (c != d) return c < d ? -1 : 1;
    ++i;
    ++j;
  }
}

// One cursor serves all callers of LSCStrTok, so two texts cannot be split in alternation.
char* gTokCursor = nullptr;
char gItoaBuffer[16];

}  // namespace

// --- LSC helpers -----------------------------------------------------------

int LSCIsEmptyString(const char* text) { return !text || text[0] == '\0'; }

// The answer lives in a shared buffer and is overwritten by the next call. Sixteen bytes hold the
// longest 32-bit value, "-2147483648", with its terminator.
char* LSCItoa(int value) {
  std::snprintf(gItoaBuffer, sizeof gItoaBuffer, "%d", value);
  return gItoaBuffer;
}

char* LSCStringToUpper(char* text) {
  if (!text) return nullptr;
  for (char* p = text; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  return text;
}

char* LSCStringToLower(char* text) {
  if (!text) return nullptr;
  for (char* p = text; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return text;
}

// The result points into the caller's text, so it must not be freed on its own.
char* LSCGetFirstNonWhiteSpace(char* text) {
  if (!text) return nullptr;
  while (IsWS(*text)) ++text;
  return text;
}

char* LSCEatWSFront(char* text) {
  if (!text) return nullptr;
  char* start = LSCGetFirstNonWhiteSpace(text);
  // The ranges overlap, hence memmove; the extra byte carries the terminator. The text still
  // begins at the caller's pointer.
  if (start != text) std::memmove(text, start, std::strlen(start) + 1);
  return text;
}

char* LSCEatWSBack(char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  while (n > 0 && IsWS(text[n - 1])) --n;
  text[n] = '\0';
  return text;
}

char* LSCEatWS(char* text) { return LSCEatWSBack(LSCEatWSFront(text)); }

char* LSCEatAllWS(char* text) {
  if (!text) return nullptr;
  char* out = text;
  // The write position never passes the read position, so the text can be packed in place.
  for (char* p = text; *p; ++p)
    if (!IsWS(*p)) *out++ = *p;
  *out = '\0';
  return text;
}

char* LSCEatAllCharMatching(char* text, char ch) {
  // A zero character would match nothing before the terminator, so the text is returned unchanged.
  if (!text || ch == '\0') return text;
  char* out = text;
  for (char* p = text; *p; ++p)
    if (*p != ch) *out++ = *p;
  *out = '\0';
  return text;
}

// Only the first length bytes are turned round, fewer if the text ends sooner: "abcdef" with 3
// becomes "cbadef".
char* LSCReverseString(char* text, int length) {
  if (!text || length <= 0) return text;
  size_t n = strnlen(text, static_cast<size_t>(length));
  for (size_t i = 0, j = n; i + 1 < j; ++i, --j) {
    char t = text[i];
    text[i] = text[j - 1];
    text[j - 1] = t;
  }
  return text;
}

// A null text goes on from the last call. Each delimiter ends a token, so "a,,b" gives "a", "" and
// "b", where strtok would skip the empty one; a delimiter at the very end adds no empty token. The
// delimiters are overwritten in the caller's text.
char* LSCStrTok(char* text, const char* delimiters) {
  if (text) gTokCursor = text;
  char* start = gTokCursor;
  if (!start || *start == '\0') return nullptr;
  // Without delimiters the rest is returned whole and the cursor stays, so the next call returns
  // it again.
  if (!delimiters) return start;
  char* hit = LSCStrpbrk(start, delimiters);
  if (hit) {
    *hit = '\0';
    gTokCursor = hit + 1;
  } else {
    gTokCursor = start + std::strlen(start);
  }
  return start;
}

char* LSCStrpbrk(char* text, const char* set) {
  if (!text || !set) return nullptr;
  for (char* p = text; *p; ++p) {
    // A lead byte is skipped with the byte after it, so a second byte that happens to equal a
    // character of the set is not a hit. A lead byte at the end of the text stops the search.
    if (IsLeadByte(static_cast<unsigned char>(*p))) {
      if (p[1] == '\0') break;
      ++p;
      continue;
    }
    if (std::strchr(set, *p)) return p;
  }
  return nullptr;
}

char* LSCStrChr(char* text, int ch) {
  // strchr would find the terminator for 0; here that counts as no match.
  if (!text || ch == 0) return nullptr;
  return std::strchr(text, ch);
}

// Returns the new end of the text, so passing it as the next destination saves scanning from the
// start again. The caller must provide the room, and neither text may be null.
char* LSCStrAppend(char* destination, const char* source) {
  char* end = destination + std::strlen(destination);
  size_t n = std::strlen(source);
  std::memcpy(end, source, n + 1);
  return end + n;
}

char* LSCStrStr(char* text, const char* pattern, int caseSensitive) {
  if (!text || !pattern || text[0] == '\0') return nullptr;
  if (caseSensitive) return std::strstr(text, pattern);
  size_t m = std::strlen(pattern);
  for (char* p = text; *p; ++p) {
    size_t k = 0;
    // The test of p[k] stops the match at the end of the text. An empty pattern matches at once,
    // at the first character.
    while (k < m && p[k] &&
           std::toupper(static_cast<unsigned char>(p[k])) == std::toupper(static_cast<unsigned char>(pattern[k])))
      ++k;
    if (k == m) return p;
  }
  return nullptr;
}

// Built directly as a heap text, so results of any length are whole.
char* LSCStringReplace(const char* text, const char* pattern, const char* replacement, int caseSensitive) {
  // An empty pattern would match without moving rest forward, and the loop below would not end. An
  // empty replacement also gives null, so this cannot be used to delete a pattern.
  if (LSCIsEmptyString(text) || LSCIsEmptyString(pattern) || LSCIsEmptyString(replacement)) return nullptr;
  size_t m = std::strlen(pattern);
  std::string out;
  // LSCStrStr wants a writable text but never writes to it.
  char* rest = const_cast<char*>(text);
  while (char* hit = LSCStrStr(rest, pattern, caseSensitive)) {
    out.append(rest, static_cast<size_t>(hit - rest));
    out.append(replacement);
    // The search resumes behind the match and never looks into the replacement, so replacing "a"
    // by "aa" ends.
    rest = hit + m;
  }
  out.append(rest);
  return _HString(out.c_str());
}

// Cuts the line in place and answers pointers into it, so they last only as long as the line.
// strtok_r skips empty fields: "a:b:c" gives "a" and "b", while ":b" gives the key "b" and a null
// value.
char* LSCSplitAuxLine(char* line, char** key, char** value) {
  char* save = nullptr;
  char* k = line ? strtok_r(line, ":", &save) : nullptr;
  char* v = k ? strtok_r(nullptr, ":", &save) : nullptr;
  if (key) *key = k;
  if (value) *value = v;
  return v;
}

// --- trimming --------------------------------------------------------------

char* WhiteSpaceToOneSpace(char* text) {
  if (!text) return nullptr;
  LSCEatWSFront(text);
  char* out = text;
  bool inRun = false;
  for (char* p = text; *p; ++p) {
    if (IsWS(*p)) {
      // A run at the end is also reduced, not removed: " a \t b  " becomes "a b " with one space
      // left at the end.
      if (!inRun) *out++ = ' ';
      inRun = true;
    } else {
      *out++ = *p;
      inRun = false;
    }
  }
  *out = '\0';
  return text;
}

// The narrower white space shows in "abc \r\n", which becomes "abc \r": the carriage return stops
// the trimming.
char* RightTrimWS(char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  while (n > 0 && IsTrimWS(text[n - 1])) --n;
  text[n] = '\0';
  return text;
}

char* StripWhiteSpace(char* text) { return RightTrimWS(text); }

char* LeftTrimWS(char* text, int collapse) {
  if (!text) return nullptr;
  const char* p = text;
  while (IsTrimWS(*p)) ++p;
  char* out = text;
  bool inRun = false;
  for (; *p; ++p) {
    bool ws = IsTrimWS(*p);
    // A collapsed run keeps its first character as it is, so "a\t b" becomes "a\tb" with the tab.
    // Without collapse only the front is trimmed.
    if (!(collapse && ws && inRun)) *out++ = *p;
    inRun = ws;
  }
  *out = '\0';
  return text;
}

char* TrimWhiteSpace(char* text, int collapse) { return LeftTrimWS(RightTrimWS(text), collapse); }

// --- collating comparisons -------------------------------------------------

int SMStringCompare(const char* a, const char* b) { return WeightedCompare(a, b, -1, gExact); }
int SMStringCaseCompare(const char* a, const char* b) { return WeightedCompare(a, b, -1, gFolded); }

// A negative n is raised to 0 because WeightedCompare would take it as no limit; with 0, any two
// non-null texts are equal.
int SMStringNCompare(const char* a, const char* b, int n) { return WeightedCompare(a, b, n < 0 ? 0 : n, gExact); }

int SMStringNCaseCompare(const char* a, const char* b, int n) { return WeightedCompare(a, b, n < 0 ? 0 : n, gFolded); }

int SMSpecialStringCompare(const char* a, const char* b) { return SpecialCompare(a, b, kTable, gExact); }
int SMSpecialStringCaseCompare(const char* a, const char* b) { return SpecialCompare(a, b, kTable, gFolded); }
int SpecialStrCmp(const char* a, const char* b) { return SpecialCompare(a, b, kSigned, nullptr); }
int SpecialStrCaseCmp(const char* a, const char* b) { return SpecialCompare(a, b, kUpper, nullptr); }

// Another map number changes nothing and gives 0. The choice is global and affects all later SM
// comparisons that take no table of their own.
int SMSetSortingMap(int map) {
  if (map != 0 && map != 1) return 0;
  gSortingMap = map;
  gExact = kTables[map][0].w;
  gFolded = kTables[map][1].w;
  return 1;
}

int SMGetSortingMap() { return gSortingMap; }

// Here a negative n does mean the whole texts. The table needs 256 entries, as it is indexed by
// any byte value.
int SMWeightedCompare(const char* a, const char* b, int n, const int* weights) {
  return WeightedCompare(a, b, n, weights);
}

// Any map but 1 gives the tables of map 0. The result points to constant data that lasts for the
// whole run and must not be freed.
const int* SMWeightTable(int map, int caseFolded) { return kTables[map == 1 ? 1 : 0][caseFolded ? 1 : 0].w; }
