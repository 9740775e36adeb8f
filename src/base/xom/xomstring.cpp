// XOMString's buffer handling (one shared empty text, growth to twice the need, copies safe when the source is the
// string itself), its slicing, searching and conversions, and the printf-style formatting into a string.
#include "base/xom/xomstring.h"

#include "base/xom/xomformat.h"

#include <strings.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/utilities.h"

namespace {

// The one shared empty text; never written or freed.
char chNil[1] = {'\0'};

// strcmp and strcasecmp promise only the sign of their result, so it is reduced to -1, 0 or 1
// here.
inline int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

std::string XOMVFormat(const char* format, va_list ap) {
  va_list again;
  // The first vsnprintf uses up ap, so a second pass needs its own copy, taken before that call.
  va_copy(again, ap);
  char small[512];
  int n = std::vsnprintf(small, sizeof small, format, ap);
  std::string out;
  if (n < 0) {
    // A format the library cannot render gives the empty text.
  } else if (static_cast<size_t>(n) < sizeof small) {
    // n does not count the terminator, so a text of 511 characters still fits the 512 bytes, while
    // one of 512 takes the second pass.
    out.assign(small, static_cast<size_t>(n));
  } else {
    out.resize(static_cast<size_t>(n));
    // The extra byte is for the terminator, which lands on the one the string keeps behind its
    // characters.
    std::vsnprintf(&out[0], out.size() + 1, format, again);
  }
  va_end(again);
  return out;
}

XOMString::XOMString() : text_(chNil), length_(0), capacity_(0) {}

// Delegating to the default constructor first gives Assign a valid state to work on: the shared
// empty text with capacity 0.
XOMString::XOMString(const XOMString& other) : XOMString() { Assign(other.text_, other.length_); }

XOMString::XOMString(const char* text) : XOMString() {
  if (text) Assign(text, static_cast<int>(std::strlen(text)));
}

XOMString::XOMString(const char* text, int length) : XOMString() {
  if (text && length > 0) Assign(text, length);
}

XOMString::XOMString(char ch, int count) : XOMString() {
  if (count > 0) {
    Alloc(count);
    // Alloc leaves the text unset and reserves count + 1 bytes, so the fill and the terminator
    // both have to follow.
    std::memset(text_, ch, static_cast<size_t>(count));
    text_[count] = '\0';
  }
}

XOMString::~XOMString() {
  if (text_ != chNil) std::free(text_);
}

// Grows to twice the need, so that appending one piece after another
// reallocates rarely.
void XOMString::Ensure(int needed, bool keep) {
  // The test is strict because the terminator needs a byte too: a capacity of 20 holds at most 19
  // characters. The shared text has capacity 0, so any positive need moves the string to its own
  // buffer.
  if (needed == 0 || needed < capacity_) return;
  int capacity = needed * 2;
  char* grown = static_cast<char*>(std::malloc(static_cast<size_t>(capacity)));
  // The old text is copied with its terminator before its buffer is freed. length_ is left alone;
  // callers update it once they have written the new characters.
  if (keep)
    std::memcpy(grown, text_, static_cast<size_t>(length_) + 1);
  else
    grown[0] = '\0';
  if (text_ != chNil) std::free(text_);
  text_ = grown;
  capacity_ = capacity;
}

// Drops the old text and reserves exactly length + 1 bytes, without the headroom Ensure adds. The
// caller must fill in the characters and the terminator. A length of 0 returns the string to the
// shared empty text.
void XOMString::Alloc(int length) {
  if (text_ != chNil) std::free(text_);
  length_ = length;
  if (length == 0) {
    text_ = chNil;
    capacity_ = 0;
    return;
  }
  text_ = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
  capacity_ = length + 1;
}

void XOMString::Assign(const char* text, int length) {
  // An empty text keeps the buffer for later use, whereas Empty() releases it.
  if (length <= 0) {
    if (text_ != chNil) text_[0] = '\0';
    length_ = 0;
    return;
  }
  if (length < capacity_) {
    // memmove, because the source may be a piece of this very buffer. The shared text is not
    // written here, since its capacity of 0 sends every positive length to the other branch.
    std::memmove(text_, text, static_cast<size_t>(length));
  } else {
    std::string hold(text, static_cast<size_t>(length));  // the source may be our own buffer
    // Alloc frees the old buffer before the copy, so the source must already be held elsewhere.
    Alloc(length);
    std::memcpy(text_, hold.data(), hold.size());
  }
  length_ = length;
  text_[length] = '\0';
}

void XOMString::Append(const char* text, int length) {
  if (length <= 0) return;
  // With capacity 20 and length 15, four more characters fit and a fifth makes the buffer grow to
  // 40.
  if (length_ + length < capacity_) {
    std::memmove(text_ + length_, text, static_cast<size_t>(length));
  } else {
    std::string hold(text, static_cast<size_t>(length));  // appending to itself
    Ensure(length_ + length, true);
    std::memcpy(text_ + length_, hold.data(), hold.size());
  }
  length_ += length;
  text_[length_] = '\0';
}

XOMString& XOMString::operator=(const XOMString& other) {
  if (this != &other) Assign(other.text_, other.length_);
  return *this;
}

XOMString& XOMString::operator=(const char* text) {
  Assign(text ? text : "", text ? static_cast<int>(std::strlen(text)) : 0);
  return *this;
}

XOMString& XOMString::operator=(char ch) {
  Assign(&ch, 1);
  return *this;
}

XOMString& XOMString::operator+=(const XOMString& other) {
  Append(other.text_, other.length_);
  return *this;
}

XOMString& XOMString::operator+=(const char* text) {
  if (text) Append(text, static_cast<int>(std::strlen(text)));
  return *this;
}

XOMString& XOMString::operator+=(char ch) {
  Append(&ch, 1);
  return *this;
}

void XOMString::SetLength(int length) {
  // Negative lengths are ignored. Past this line a string still on the shared text can only be
  // growing, so Ensure gives it a buffer of its own.
  if (length < 0 || length == length_) return;
  if (length > length_) {
    Ensure(length, true);
    std::memset(text_ + length_, ' ', static_cast<size_t>(length - length_));
  }
  length_ = length;
  if (text_ != chNil) text_[length] = '\0';
}

void XOMString::SetAt(int index, char ch) {
  if (index == length_) {
    Append(&ch, 1);
    return;
  }
  text_[index] = ch;
}

// Frees the buffer and goes back to the shared empty text.
void XOMString::Empty() { Alloc(0); }

XOMString XOMString::Mid(int first, int count) const {
  if (first < 0) first = 0;
  if (first >= length_) return XOMString();
  int rest = length_ - first;
  // For "abcdef", Mid(4, 10) has a rest of 2 and gives "ef". A negative first counts as 0 and does
  // not shorten count.
  if (count < 0 || count > rest) count = rest;
  return XOMString(text_ + first, count);
}

XOMString XOMString::Left(int count) const {
  if (count > length_) count = length_;
  // A negative or zero count gives the empty string, through the constructor's length check.
  return XOMString(text_, count);
}

XOMString XOMString::Right(int count) const {
  if (count > length_) count = length_;
  // Stops a negative count from forming a start address beyond the end of the text.
  if (count <= 0) return XOMString();
  return XOMString(text_ + length_ - count, count);
}

int XOMString::Find(char ch) const {
  // strchr would match the terminator for a zero character; that search reports -1 instead.
  const char* p = ch ? std::strchr(text_, ch) : nullptr;
  return p ? static_cast<int>(p - text_) : -1;
}

int XOMString::Find(const char* text) const {
  // An empty search text is found at index 0, a null one gives -1.
  const char* p = text ? std::strstr(text_, text) : nullptr;
  return p ? static_cast<int>(p - text_) : -1;
}

int XOMString::ReverseFind(char ch) const {
  const char* p = ch ? std::strrchr(text_, ch) : nullptr;
  return p ? static_cast<int>(p - text_) : -1;
}

int XOMString::Compare(const char* text) const { return Sign(std::strcmp(text_, text ? text : "")); }

int XOMString::CompareNoCase(const char* text) const { return Sign(strcasecmp(text_, text ? text : "")); }

int XOMString::Collate(const char* text) const { return CompareNoCase(text); }

void XOMString::MakeUpper() {
  // The shared empty text must not be changed in place, and it has no letters to convert.
  if (text_ != chNil) UCaseString(text_);
}

void XOMString::MakeLower() {
  if (text_ != chNil) LCaseString(text_);
}

int XOMString::ToInt() const {
  // Where long is wider than int, the value is clamped: "3000000000" gives 2147483647. A text that
  // does not start with a number gives 0.
  long v = std::strtol(text_, nullptr, 10);
  if (v > 2147483647L) return 2147483647;
  if (v < -2147483647L - 1) return -2147483647 - 1;
  return static_cast<int>(v);
}

double XOMString::ToDouble() const { return ScanDouble(text_, length_); }

void XOMString::Format(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  // The text is built apart from this string's buffer, so an argument may point into the string
  // being assigned.
  std::string text = XOMVFormat(format, ap);
  va_end(ap);
  Assign(text.data(), static_cast<int>(text.size()));
}

XOMString operator+(const XOMString& a, const XOMString& b) {
  XOMString r(a);
  r += b;
  return r;
}

XOMString operator+(const XOMString& a, const char* b) {
  XOMString r(a);
  r += b;
  return r;
}

XOMString operator+(const char* a, const XOMString& b) {
  XOMString r(a);
  r += b;
  return r;
}

XOMString operator+(const XOMString& a, char b) {
  XOMString r(a);
  r += b;
  return r;
}

XOMString operator+(char a, const XOMString& b) {
  // The count picks the repeating constructor and makes a one-character string.
  XOMString r(a, 1);
  r += b;
  return r;
}

XOMString XOMFormat(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = XOMVFormat(format, ap);
  va_end(ap);
  return XOMString(text.data(), static_cast<int>(text.size()));
}
