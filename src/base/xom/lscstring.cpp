// The atoms' editing and slicing, LSCString's sharing (a private atom copied before any change, every empty result
// on the empty string's atom), its collated comparisons and searches through the weight tables, and its tokenizers.
#include "base/xom/lscstring.h"

#include <strings.h>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/textutil.h"

LSCString* gpsoEmptyString = nullptr;

int LSCString::eCollatingMap = 1;
// The operators start case-sensitive, and the setting says so.
int LSCString::eCaseSensitivity = 1;
int LSCString::sOperatorSequence = 1;
int LSCString::sOperatorFolded = 0;

// Out of line, so that the settings stay inside the library.
int LSCString::GetCollatingSequence() { return eCollatingMap; }
int LSCString::GetCaseSensitivity() { return eCaseSensitivity; }

namespace {

// The string StrTok and Tokenize go on splitting when given none.
LSCString* gTokString = nullptr;

inline int Sign(int v) { return (v > 0) - (v < 0); }
inline bool IsWS(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

char* CopyText(const char* text, size_t n) {
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (n) std::memcpy(copy, text, n);
  copy[n] = '\0';
  return copy;
}

char* FormatText(const char* format, double value) {
  int n = std::snprintf(nullptr, 0, format, value);
  if (n < 0) n = 0;
  char* text = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
  std::snprintf(text, static_cast<size_t>(n) + 1, format, value);
  return text;
}

// Index of the first place where the pattern's mapped bytes match the
// text's within its first `limit` bytes, or -1.
int MapSearch(const char* text, int limit, const char* pattern, int m, const int* map) {
  if (m > limit) return -1;
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(pattern);
  for (int i = 0; i + m <= limit; ++i) {
    int k = 0;
    while (k < m && map[t[i + k]] == map[p[k]]) ++k;
    if (k == m) return i;
  }
  return -1;
}

inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// --- StringAtom ------------------------------------------------------------

StringAtom::StringAtom(const char* t) {
  size_t n = t ? std::strlen(t) : 0;
  text = CopyText(t, n);
  length = static_cast<int>(n);
  refs = 1;
}

StringAtom::StringAtom(const char* t, int maxLength) {
  size_t n = t && maxLength > 0 ? strnlen(t, static_cast<size_t>(maxLength)) : 0;
  text = CopyText(t, n);
  length = static_cast<int>(n);
  refs = 1;
}

StringAtom::StringAtom(char ch) : StringAtom(&ch, 1) {}

StringAtom::StringAtom(int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", value);
  text = CopyText(buf, std::strlen(buf));
  length = static_cast<int>(std::strlen(buf));
  refs = 1;
}

StringAtom::StringAtom(double value) {
  text = FormatText("%f", value);
  length = static_cast<int>(std::strlen(text));
  refs = 1;
}

StringAtom::StringAtom(double value, const LSCString& format) {
  char buf[64];
  std::snprintf(buf, sizeof buf, static_cast<const char*>(format), value);
  text = CopyText(buf, std::strlen(buf));
  length = static_cast<int>(std::strlen(buf));
  refs = 1;
}

StringAtom::StringAtom(char** buffer) : StringAtom(buffer, static_cast<int>(std::strlen(*buffer))) {}

StringAtom::StringAtom(char** buffer, int len) {
  text = *buffer;
  *buffer = nullptr;
  length = len;
  refs = 1;
}

StringAtom::~StringAtom() { std::free(text); }

StringAtom* StringAtom::AllAfter(int position) const {
  int p = Clamp(position, 0, length);
  return p < length ? new StringAtom(text + p, length - p) : nullptr;
}

StringAtom* StringAtom::Mid(int position, int count) const {
  int p = Clamp(position, 0, length);
  if (count <= 0 || p >= length) return nullptr;
  return new StringAtom(text + p, count < length - p ? count : length - p);
}

StringAtom* StringAtom::Left(int count) const {
  if (count <= 0 || length == 0) return nullptr;
  return new StringAtom(text, count < length ? count : length);
}

StringAtom* StringAtom::Right(int count) const {
  if (count <= 0 || length == 0) return nullptr;
  int n = count < length ? count : length;
  return new StringAtom(text + length - n, n);
}

int StringAtom::TokenCount(const char* separators) const {
  int n = 1;
  if (!separators) return n;
  for (int i = 0; i < length; ++i)
    if (std::strchr(separators, text[i])) ++n;
  return n;
}

StringAtom* StringAtom::GetToken(int index, const char* separators) const {
  if (length == 0 || index < 0) return nullptr;
  const char* seps = separators ? separators : "";
  int field = 0;
  int start = 0;
  for (int i = 0; i <= length; ++i) {
    if (i == length || std::strchr(seps, text[i])) {
      if (field == index) {
        char* copy = CopyText(text + start, static_cast<size_t>(i - start));
        return new StringAtom(&copy, i - start);
      }
      ++field;
      start = i + 1;
    }
  }
  return nullptr;
}

void StringAtom::Upper() {
  for (int i = 0; i < length; ++i) text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
}

void StringAtom::Lower() {
  for (int i = 0; i < length; ++i) text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
}

void StringAtom::EatWSFront() {
  int i = 0;
  while (i < length && IsWS(text[i])) ++i;
  std::memmove(text, text + i, static_cast<size_t>(length - i) + 1);
  length -= i;
}

void StringAtom::EatWSBack() {
  while (length > 0 && IsWS(text[length - 1])) --length;
  text[length] = '\0';
}

void StringAtom::EatAllWS() {
  int out = 0;
  for (int i = 0; i < length; ++i)
    if (!IsWS(text[i])) text[out++] = text[i];
  length = out;
  text[length] = '\0';
}

void StringAtom::WhiteSpaceToOneSpace() {
  int out = 0;
  bool inRun = false;
  for (int i = 0; i < length; ++i) {
    bool ws = IsWS(text[i]);
    if (!ws)
      text[out++] = text[i];
    else if (!inRun)
      text[out++] = ' ';
    inRun = ws;
  }
  length = out;
  text[length] = '\0';
}

void StringAtom::StripFront(char ch) {
  int i = 0;
  while (i < length && text[i] == ch) ++i;
  std::memmove(text, text + i, static_cast<size_t>(length - i) + 1);
  length -= i;
}

void StringAtom::StripBack(char ch) {
  while (length > 0 && text[length - 1] == ch) --length;
  text[length] = '\0';
}

void StringAtom::StripAll(char ch) {
  int out = 0;
  for (int i = 0; i < length; ++i)
    if (text[i] != ch) text[out++] = text[i];
  length = out;
  text[length] = '\0';
}

void StringAtom::Reverse() {
  for (int i = 0, j = length - 1; i < j; ++i, --j) {
    char t = text[i];
    text[i] = text[j];
    text[j] = t;
  }
}

int StringAtom::FindFirst(char ch) const {
  const char* p = ch ? static_cast<const char*>(std::memchr(text, ch, static_cast<size_t>(length))) : nullptr;
  return p ? static_cast<int>(p - text) : -1;
}

int StringAtom::StrCmp(const StringAtom& other) const { return Sign(std::strcmp(text, other.text)); }

int StringAtom::StrCaseCmp(const StringAtom& other) const { return Sign(strcasecmp(text, other.text)); }

int StringAtom::StrNCmp(const StringAtom& other, int n) const {
  return n <= 0 ? 0 : Sign(std::strncmp(text, other.text, static_cast<size_t>(n)));
}

int StringAtom::StrNCaseCmp(const StringAtom& other, int n) const {
  return n <= 0 ? 0 : Sign(strncasecmp(text, other.text, static_cast<size_t>(n)));
}

long StringAtom::StrToL(char** end, int base) const { return std::strtol(text, end, base); }

double StringAtom::StrToD(char** end) const { return std::strtod(text, end); }

// --- LSCString -------------------------------------------------------------

void LSCString::InitClass() {
  if (gpsoEmptyString) return;
  gpsoEmptyString = new LSCString(new StringAtom(""));
}

void LSCString::UnInitClass() {
  delete gpsoEmptyString;
  gpsoEmptyString = nullptr;
}

LSCString::LSCString(StringAtom* atom) : atom_(atom) {}

LSCString::LSCString() : atom_(ResultAtom(nullptr)) {}

LSCString::LSCString(const LSCString& other) : XOMObject(other), atom_(other.atom_) { ++atom_->refs; }

LSCString::LSCString(char ch) : atom_(ResultAtom(new StringAtom(ch))) {}

LSCString::LSCString(const char* text) : atom_(ResultAtom(LSCIsEmptyString(text) ? nullptr : new StringAtom(text))) {}

LSCString::LSCString(const char* text, int length)
    : atom_(ResultAtom(LSCIsEmptyString(text) || length <= 0 ? nullptr : new StringAtom(text, length))) {}

LSCString::LSCString(int value) : atom_(new StringAtom(value)) {}

LSCString::LSCString(double value) : atom_(new StringAtom(value)) {}

LSCString::LSCString(double value, const LSCString& format) : atom_(ResultAtom(new StringAtom(value, format))) {}

LSCString::~LSCString() {
  if (gTokString == this) gTokString = nullptr;
  if (--atom_->refs == 0) delete atom_;
  delete lastToken_;
}

void LSCString::SetAtom(StringAtom* atom) {
  StringAtom* old = atom_;
  atom_ = atom;
  if (--old->refs == 0) delete old;
}

LSCString& LSCString::operator=(const LSCString& other) {
  if (atom_ != other.atom_) {
    ++other.atom_->refs;
    SetAtom(other.atom_);
  }
  return *this;
}

LSCString& LSCString::operator=(double value) {
  SetAtom(new StringAtom(value));
  return *this;
}

LSCString& LSCString::operator=(int value) {
  SetAtom(new StringAtom(value));
  return *this;
}

LSCString& LSCString::operator=(char ch) {
  SetAtom(ResultAtom(new StringAtom(ch)));
  return *this;
}

void LSCString::MakePrivate() {
  if (atom_->refs < 2) return;
  --atom_->refs;
  atom_ = new StringAtom(atom_->text, atom_->length);
}

LSCString& LSCString::Reverse() {
  MakePrivate();
  atom_->Reverse();
  return *this;
}

LSCString& LSCString::Upper() {
  MakePrivate();
  atom_->Upper();
  return *this;
}

LSCString& LSCString::Lower() {
  MakePrivate();
  atom_->Lower();
  return *this;
}

LSCString& LSCString::EatWSFront() {
  MakePrivate();
  atom_->EatWSFront();
  return *this;
}

LSCString& LSCString::EatWSBack() {
  MakePrivate();
  atom_->EatWSBack();
  return *this;
}

LSCString& LSCString::EatWS() {
  MakePrivate();
  atom_->EatWSFront();
  atom_->EatWSBack();
  return *this;
}

LSCString& LSCString::EatAllWS() {
  MakePrivate();
  atom_->EatAllWS();
  return *this;
}

LSCString& LSCString::WhiteSpaceToOneSpace() {
  MakePrivate();
  atom_->WhiteSpaceToOneSpace();
  return *this;
}

LSCString& LSCString::StripFront(char ch) {
  MakePrivate();
  atom_->StripFront(ch);
  return *this;
}

LSCString& LSCString::StripBack(char ch) {
  MakePrivate();
  atom_->StripBack(ch);
  return *this;
}

LSCString& LSCString::StripAll(char ch) {
  MakePrivate();
  atom_->StripAll(ch);
  return *this;
}

char& LSCString::operator[](int index) {
  MakePrivate();
  return atom_->text[index];
}

LSCString& LSCString::StrCat(const LSCString& other) {
  int a = atom_->length;
  int b = other.atom_->length;
  char* joined = static_cast<char*>(std::malloc(static_cast<size_t>(a) + b + 1));
  std::memcpy(joined, atom_->text, static_cast<size_t>(a));
  std::memcpy(joined + a, other.atom_->text, static_cast<size_t>(b) + 1);
  SetAtom(ResultAtom(new StringAtom(&joined, a + b)));
  return *this;
}

LSCString& LSCString::operator+=(const LSCString& other) { return StrCat(other); }

LSCString operator+(const LSCString& a, const LSCString& b) {
  LSCString r(a);
  r.StrCat(b);
  return r;
}

LSCString LSCString::AllAfter(int position) const { return LSCString(ResultAtom(atom_->AllAfter(position))); }

LSCString LSCString::Mid(int position, int count) const { return LSCString(ResultAtom(atom_->Mid(position, count))); }

LSCString LSCString::Left(int count) const { return LSCString(ResultAtom(atom_->Left(count))); }

LSCString LSCString::Right(int count) const { return LSCString(ResultAtom(atom_->Right(count))); }

int LSCString::TokenCount(const char* separators) const { return atom_->TokenCount(separators); }

int LSCString::GetToken(LSCString& out, int index, const char* separators) const {
  StringAtom* token = atom_->GetToken(index, separators);
  out.SetAtom(ResultAtom(token));
  return token ? 1 : 0;
}

LSCString LSCString::GetToken(int index, const char* separators) const {
  return LSCString(ResultAtom(atom_->GetToken(index, separators)));
}

int LSCString::FindFirst(char ch) const { return atom_->FindFirst(ch); }

int LSCString::StrCmp(const LSCString& other) const { return atom_ == other.atom_ ? 0 : atom_->StrCmp(*other.atom_); }

int LSCString::StrCaseCmp(const LSCString& other) const {
  return atom_ == other.atom_ ? 0 : atom_->StrCaseCmp(*other.atom_);
}

int LSCString::StrNCmp(const LSCString& other, int n) const {
  return atom_ == other.atom_ ? 0 : atom_->StrNCmp(*other.atom_, n);
}

int LSCString::StrNCaseCmp(const LSCString& other, int n) const {
  return atom_ == other.atom_ ? 0 : atom_->StrNCaseCmp(*other.atom_, n);
}

int LSCString::Collate(const LSCString& other) const {
  if (atom_ == other.atom_) return 0;
  return SMWeightedCompare(atom_->text, other.atom_->text, -1, SMWeightTable(eCollatingMap, 0));
}

int LSCString::NCollate(const LSCString& other, int n) const {
  if (atom_ == other.atom_ || n <= 0) return 0;
  return SMWeightedCompare(atom_->text, other.atom_->text, n, SMWeightTable(eCollatingMap, 0));
}

int LSCString::CaseCollate(const LSCString& other) const {
  if (atom_ == other.atom_) return 0;
  return SMWeightedCompare(atom_->text, other.atom_->text, -1, SMWeightTable(eCollatingMap, 1));
}

int LSCString::NCaseCollate(const LSCString& other, int n) const {
  if (atom_ == other.atom_ || n <= 0) return 0;
  return SMWeightedCompare(atom_->text, other.atom_->text, n, SMWeightTable(eCollatingMap, 1));
}

int LSCString::OperatorCompare(const LSCString& other) const {
  if (atom_ == other.atom_) return 0;
  return SMWeightedCompare(atom_->text, other.atom_->text, -1, SMWeightTable(sOperatorSequence, sOperatorFolded));
}

int LSCString::StrStr(const LSCString& other) const {
  if (atom_ == other.atom_) return 0;
  const char* hit = std::strstr(atom_->text, other.atom_->text);
  return hit ? static_cast<int>(hit - atom_->text) : -1;
}

int LSCString::SubStrPos(const LSCString& other) const {
  if (atom_ == other.atom_) return 0;
  return MapSearch(atom_->text, atom_->length, other.atom_->text, other.atom_->length, SMWeightTable(eCollatingMap, 0));
}

int LSCString::SubStrCasePos(const LSCString& other) const {
  if (atom_ == other.atom_) return 0;
  return MapSearch(atom_->text, atom_->length, other.atom_->text, other.atom_->length, SMWeightTable(eCollatingMap, 1));
}

int LSCString::SubStrNPos(const LSCString& other, int n) const {
  if (atom_ == other.atom_) return 0;
  return MapSearch(atom_->text, Clamp(n, 0, atom_->length), other.atom_->text, other.atom_->length,
                   SMWeightTable(eCollatingMap, 0));
}

int LSCString::SubStrNCasePos(const LSCString& other, int n) const {
  if (atom_ == other.atom_) return 0;
  return MapSearch(atom_->text, Clamp(n, 0, atom_->length), other.atom_->text, other.atom_->length,
                   SMWeightTable(eCollatingMap, 1));
}

int LSCString::operator[](const LSCString& other) const {
  if (atom_ == other.atom_) return 0;
  return MapSearch(atom_->text, atom_->length, other.atom_->text, other.atom_->length,
                   SMWeightTable(sOperatorSequence, sOperatorFolded));
}

long LSCString::StrToL(char** end, int base) const { return atom_->StrToL(end, base); }

double LSCString::StrToD(char** end) const { return atom_->StrToD(end); }

int LSCString::SetCollatingSequence(int sequence) {
  int previous = eCollatingMap;
  if (sequence == 0 || sequence == 1) eCollatingMap = sequence;
  return previous;
}

int LSCString::SetCaseSensitivity(int sensitive) {
  int previous = eCaseSensitivity;
  if ((sensitive != 0 && sensitive != 1) || sensitive == eCaseSensitivity) return previous;
  eCaseSensitivity = sensitive;
  sOperatorSequence = eCollatingMap;
  sOperatorFolded = sensitive ? 0 : 1;
  return previous;
}

LSCString* LSCString::NextToken(const char* separators, bool skipLeading) {
  delete lastToken_;
  lastToken_ = nullptr;
  const char* seps = separators ? separators : "";
  const char* text = atom_->text;
  int len = atom_->length;
  int i = Clamp(cursor_, 0, len);
  auto isSep = [&](char c) { return std::strchr(seps, c) != nullptr; };
  if (skipLeading)
    while (i < len && isSep(text[i])) ++i;
  if (i >= len) {
    cursor_ = len;
    return nullptr;
  }
  int start = i;
  while (i < len && !isSep(text[i])) ++i;
  cursor_ = i < len ? i + 1 : len;
  lastToken_ = new LSCString(text + start, i - start);
  return lastToken_;
}

LSCString* StrTok(LSCString* string, const char* separators) {
  if (string) {
    gTokString = string;
    string->cursor_ = 0;
  }
  return gTokString ? gTokString->NextToken(separators, true) : nullptr;
}

LSCString* Tokenize(LSCString* string, const char* separators) {
  if (string) {
    gTokString = string;
    string->cursor_ = 0;
  }
  return gTokString ? gTokString->NextToken(separators, false) : nullptr;
}

// Null and empty results share the empty string's atom.
StringAtom* LSCString::ResultAtom(StringAtom* atom) {
  if (atom && atom->length > 0) return atom;
  delete atom;
  if (!gpsoEmptyString) InitClass();
  ++gpsoEmptyString->atom_->refs;
  return gpsoEmptyString->atom_;
}
