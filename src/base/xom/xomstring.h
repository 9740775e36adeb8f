// XOMString: a plain value string (heap buffer, length and capacity) with
// concatenation, slicing, searching and printf-style formatting.
#pragma once

#include "platform/export/zyqapi.h"

class ZYQ_API XOMString {
 public:
  XOMString();
  XOMString(const XOMString& other);
  XOMString(const char* text);  // a null text gives the empty string
  XOMString(const char* text, int length);
  XOMString(char ch, int count);
  ~XOMString();

  XOMString& operator=(const XOMString& other);
  XOMString& operator=(const char* text);
  XOMString& operator=(char ch);
  XOMString& operator+=(const XOMString& other);
  XOMString& operator+=(const char* text);
  XOMString& operator+=(char ch);

  int GetLength() const { return length_; }
  bool IsEmpty() const { return length_ == 0; }
  bool operator!() const { return length_ == 0; }
  char GetAt(int index) const { return text_[index]; }
  char operator[](int index) const { return text_[index]; }
  char& operator[](int index) { return text_[index]; }
  operator const char*() const { return text_; }
  char* GetBufferRef() { return text_; }

  // A longer length pads with blanks; a shorter one cuts.
  void SetLength(int length);
  // At an index equal to the length the character is appended.
  void SetAt(int index, char ch);
  void Empty();

  // From first, count characters (-1: the rest).
  XOMString Mid(int first, int count = -1) const;
  XOMString Left(int count) const;
  XOMString Right(int count) const;

  int Find(char ch) const;
  int Find(const char* text) const;
  int ReverseFind(char ch) const;

  // -1, 0 or 1: byte order; CompareNoCase and Collate ignore ASCII case.
  int Compare(const char* text) const;
  int CompareNoCase(const char* text) const;
  int Collate(const char* text) const;

  void MakeUpper();
  void MakeLower();
  int ToInt() const;
  double ToDouble() const;

  // printf-style; the result has whatever length it needs.
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  void Ensure(int needed, bool keep);
  void Alloc(int length);
  void Assign(const char* text, int length);
  void Append(const char* text, int length);

  char* text_;
  int length_;
  int capacity_;
};

XOMString operator+(const XOMString& a, const XOMString& b);
XOMString operator+(const XOMString& a, const char* b);
XOMString operator+(const char* a, const XOMString& b);
XOMString operator+(const XOMString& a, char b);
XOMString operator+(char a, const XOMString& b);

ZYQ_API XOMString XOMFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
