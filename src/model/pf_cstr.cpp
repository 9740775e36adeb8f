// The shared, pooled text of the rasterizing process functions and its
// formatter, which takes one conversion at a time from the argument list.
#include "model/pf_cstr.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// One free list per block size below 320 bytes, in steps of 4. A block on
// a list holds the link in its first bytes, so a list block is never
// smaller than a pointer even when its class is.
constexpr int kPoolLimit = 320;
// The slot is the rounded block size divided by 4, so 24-byte blocks hang on slot 6.
void* gFree[kPoolLimit / 4] = {};

// Rounds up to a multiple of 4: 21 becomes 24, and 24 stays.
size_t Rounded(size_t size) { return (size + 3) & ~static_cast<size_t>(3); }

// Pops the first block of the size's list, or falls back to malloc when the list is empty or the
// size is 320 or more. The contents are not cleared, so the caller must set every field.
void* TakeBlock(size_t size) {
  size = Rounded(size);
  if (size < kPoolLimit) {
    void*& head = gFree[size / 4];
    if (head) {
      void* block = head;
      // The link to the next block lies in the block's first bytes; it has to be read before the
      // caller overwrites them.
      std::memcpy(&head, block, sizeof head);
      return block;
    }
    return std::malloc(size < sizeof(void*) ? sizeof(void*) : size);
  }
  return std::malloc(size);
}

// The size must round to the one the block was taken with, because it alone decides between free
// and a list. Pooled blocks stay on their list for reuse and do not go back to the heap.
void GiveBlock(void* block, size_t size) {
  size = Rounded(size);
  if (size >= kPoolLimit) {
    std::free(block);
    return;
  }
  void*& head = gFree[size / 4];
  std::memcpy(block, &head, sizeof head);
  head = block;
}

// Makes capacity plus the terminator a multiple of 4: 5 becomes 7 and 8 becomes 11. A negative
// request becomes 3.
int WithLowBits(int n) { return n < 0 ? 3 : (n | 3); }

}  // namespace

void CStrFatal(int code) {
  std::fprintf(stderr, "CStr fatal %d\n", code);
  std::abort();
}

// One static Rep stands for empty strings that own no buffer. It did not come from the pool and is
// shared, so code that writes or frees must test for it first.
CStr::Rep* CStr::Empty() {
  static char zero[4] = {};
  static Rep empty{1, zero, 0, 0};
  return &empty;
}

// The caller owns the single reference. A request for 5 characters gives capacity 7 and an 8-byte
// buffer.
CStr::Rep* CStr::NewRep(int capacity) {
  capacity = WithLowBits(capacity);
  Rep* rep = static_cast<Rep*>(TakeBlock(sizeof(Rep)));
  rep->count = 1;
  rep->buffer = static_cast<char*>(TakeBlock(static_cast<size_t>(capacity) + 1));
  rep->buffer[0] = '\0';
  rep->length = 0;
  rep->capacity = capacity;
  return rep;
}

void CStr::Release(Rep* rep) {
  if (rep == Empty()) {
    --rep->count;
    return;
  }
  if (--rep->count > 0) return;
  // Capacity plus 1 is the size NewRep asked for, which puts the buffer back on the list it came
  // from.
  GiveBlock(rep->buffer, static_cast<size_t>(rep->capacity) + 1);
  GiveBlock(rep, sizeof(Rep));
}

CStr::CStr() : rep_(Empty()) { ++rep_->count; }

CStr::CStr(const char* text, int extra) {
  const int length = text ? static_cast<int>(std::strlen(text)) : 0;
  // "abc" with extra 10 asks for 10 and gets 11; a null or empty text without extra shares the
  // empty Rep.
  const int capacity = length > extra ? length : extra;
  if (capacity <= 0) {
    rep_ = Empty();
    ++rep_->count;
    return;
  }
  rep_ = NewRep(capacity);
  if (length) std::memcpy(rep_->buffer, text, static_cast<size_t>(length));
  rep_->buffer[length] = '\0';
  rep_->length = length;
}

CStr::CStr(const CStr& other) : rep_(other.rep_) { ++rep_->count; }

CStr& CStr::operator=(const CStr& other) {
  // Counting the new reference first keeps the buffer alive when a string is assigned to itself.
  ++other.rep_->count;
  Release(rep_);
  rep_ = other.rep_;
  return *this;
}

CStr::~CStr() { Release(rep_); }

void CStr::Reserve(int n) {
  n = WithLowBits(n);
  // A shared buffer is replaced even when it is large enough, since writing to it would change the
  // other copies.
  if (rep_ != Empty() && rep_->count == 1 && rep_->capacity >= n) return;
  // A shared string may be longer than n, so the new buffer must hold at least the present text.
  Rep* fresh = NewRep(n > rep_->length ? n : rep_->length);
  std::memcpy(fresh->buffer, rep_->buffer, static_cast<size_t>(rep_->length) + 1);
  fresh->length = rep_->length;
  Release(rep_);
  rep_ = fresh;
}

void CStr::Clear() {
  if (rep_ == Empty()) return;
  if (rep_->count == 1) {
    rep_->length = 0;
    rep_->buffer[0] = '\0';
    return;
  }
  // The other owners keep the old text, and this string gets a fresh buffer of the same capacity.
  const int capacity = rep_->capacity;
  Release(rep_);
  rep_ = NewRep(capacity);
}

void CStr::Append(const char* bytes, int n) {
  if (!bytes || n <= 0) return;
  // The bytes may lie in this string's own buffer, which Reserve may free.
  const std::string copy(bytes, static_cast<size_t>(n));
  Reserve(rep_->length + n);
  std::memcpy(rep_->buffer + rep_->length, copy.data(), static_cast<size_t>(n));
  rep_->length += n;
  rep_->buffer[rep_->length] = '\0';
}

void CStr::Append(char c) { Append(&c, 1); }

void CStr::Append(const char* text) {
  if (text && *text) Append(text, static_cast<int>(std::strlen(text)));
}

void CStr::Append(const CStr& other) {
  // Passing the length keeps zero bytes inside the other text, which a strlen would stop at.
  if (other.Length() > 0) Append(other.Text(), other.Length());
}

int CStr::EqualsNoCase(const char* text) const { return text && strcasecmp(rep_->buffer, text) == 0 ? 1 : 0; }

namespace {

// printf of one specification into a text of whatever length it needs.
template <typename... Args>
std::string Printed(const std::string& spec, Args... args) {
  // The first call only measures, the second writes. The count leaves out the terminator, hence
  // the extra byte that is trimmed off afterwards.
  const int size = std::snprintf(nullptr, 0, spec.c_str(), args...);
  if (size <= 0) return std::string();
  std::string text(static_cast<size_t>(size) + 1, '\0');
  std::snprintf(&text[0], text.size(), spec.c_str(), args...);
  text.resize(static_cast<size_t>(size));
  return text;
}

// The value argument after the "*" arguments the specification takes.
template <typename T>
std::string WithStars(const std::string& spec, const int* stars, int starCount, T value) {
  if (starCount == 0) return Printed(spec, value);
  if (starCount == 1) return Printed(spec, stars[0], value);
  return Printed(spec, stars[0], stars[1], value);
}

}  // namespace

void CStr::AppendFormat(const char* format, va_list args) {
  static const char kSpecChars[] = "-+0 #*.123456789hlL";
  const char* p = format ? format : "";
  while (const char* percent = std::strchr(p, '%')) {
    Append(p, static_cast<int>(percent - p));
    const char* q = percent + 1;
    std::string spec = "%";
    while (*q && std::strchr(kSpecChars, *q)) spec += *q++;
    // A format that ends inside a specification stops here: "Total 5%" gives "Total 5".
    if (!*q) return;
    const char conversion = *q++;
    // Every "*" takes an int of its own, before the value; more than two
    // cannot be passed on to printf.
    int stars[2] = {0, 0};
    int starCount = 0;
    for (char c : spec)
      if (c == '*') {
        // Each star's int is taken even when it cannot be stored, so the argument list stays in
        // step.
        const int star = va_arg(args, int);
        if (starCount < 2) stars[starCount] = star;
        ++starCount;
      }
    if (starCount > 2) CStrFatal(5);
    // "ll" is tested first, because a search for a single "l" would find it too.
    const size_t longs = spec.find("ll") != std::string::npos ? 2 : spec.find('l') != std::string::npos ? 1 : 0;
    switch (conversion) {
      case 's': {
        const char* text = va_arg(args, const char*);
        if (!text) text = "";
        // The whole text is measured even under a precision, so it must end in a zero byte.
        const int length = static_cast<int>(std::strlen(text));
        int precision = -1;
        const size_t dot = spec.find('.');
        if (dot != std::string::npos) {
          // In "%*.*s" the precision is the last star, so 10 and 3 cut at 3 characters. A negative
          // precision means no cut, and "%.s" reads as 0 and adds nothing.
          if (spec.compare(dot + 1, 1, "*") == 0)
            precision = stars[starCount - 1];
          else
            precision = std::atoi(spec.c_str() + dot + 1);
        }
        Append(text, precision >= 0 && precision < length ? precision : length);
        break;
      }
      case '!': {
        const CStr* other = va_arg(args, const CStr*);
        if (other) Append(*other);
        break;
      }
      case 'c':
      case 'C':
      case 'd':
      case 'i':
      case 'o':
      case 'u':
      case 'x':
      case 'X': {
        const std::string full = spec + (conversion == 'C' ? 'c' : conversion);
        // The type read must match what the caller passed; char and short arrive promoted to int.
        if (longs == 2)
          Append(WithStars(full, stars, starCount, va_arg(args, long long)).c_str());
        else if (longs == 1)
          Append(WithStars(full, stars, starCount, va_arg(args, long)).c_str());
        else
          Append(WithStars(full, stars, starCount, va_arg(args, int)).c_str());
        break;
      }
      case 'e':
      case 'E':
      case 'f':
      case 'g':
      case 'G': {
        const std::string full = spec + conversion;
        if (spec.find('L') != std::string::npos)
          Append(WithStars(full, stars, starCount, va_arg(args, long double)).c_str());
        else
          Append(WithStars(full, stars, starCount, va_arg(args, double)).c_str());
        break;
      }
      case 'p': {
        std::string full;
        // Length modifiers have no meaning for a pointer, so they are dropped.
        for (char c : spec)
          if (c != 'h' && c != 'l' && c != 'L') full += c;
        Append(WithStars(full + 'p', stars, starCount, va_arg(args, void*)).c_str());
        break;
      }
      case 'n':
        // CStrFatal does not return, so control cannot run on into the next case.
        CStrFatal(3);
      case 'S':
        CStrFatal(4);
      default:
        // Anything else, "%%" included, is kept and ends the conversions.
        Append(conversion);
        // "50%% of %d" thus becomes "50% of %d", and the int is never read.
        Append(q);
        return;
    }
    p = q;
  }
  Append(p);
}

void CStr::Format(const char* format, ...) {
  // Clearing comes before the arguments are read, so a "!" argument that points to this string
  // sees only what this call has appended so far.
  Clear();
  va_list args;
  va_start(args, format);
  AppendFormat(format, args);
  va_end(args);
}
