// A small text class for the rasterizing process functions: copies share
// one counted buffer, short buffers come from size-class free lists, and a
// printf-style formatter appends converted arguments, other CStr included.
#pragma once

#include <cstdarg>
#include <cstdint>

class CStr {
 public:
  CStr();
  // The text (null as empty) with room for at least `extra` characters.
  explicit CStr(const char* text, int extra = 0);
  CStr(const CStr& other);
  CStr& operator=(const CStr& other);
  ~CStr();

  const char* Text() const { return rep_->buffer; }
  int Length() const { return rep_->length; }
  int Capacity() const { return rep_->capacity; }
  // Room for n characters in a buffer of this string's own; the capacity
  // always has its two lowest bits set, so buffers are multiples of 4.
  void Reserve(int n);
  void Clear();
  void Append(char c);
  void Append(const char* bytes, int n);
  void Append(const char* text);
  void Append(const CStr& other);
  // 1 when the text equals the string ignoring case, else 0.
  int EqualsNoCase(const char* text) const;

  // printf conversions plus "!" (a pointer to a CStr); "n" and "S" end the
  // process, any other character after "%" is kept and the rest of the
  // format appended as it stands. A string conversion honours only its
  // precision, never a width.
  void AppendFormat(const char* format, va_list args);
  void Format(const char* format, ...);

 private:
  struct Rep {
    int32_t count;
    char* buffer;
    int32_t length;
    int32_t capacity;
  };
  static Rep* Empty();
  static Rep* NewRep(int capacity);
  static void Release(Rep* rep);
  Rep* rep_;
};

// Reports "CStr fatal <code>" and ends the process at once.
[[noreturn]] void CStrFatal(int code);
