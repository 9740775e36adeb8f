// LSCString: a shared, copy-on-write string whose text lives in a
// reference-counted StringAtom. Its comparison operators order texts
// through a process-wide collating sequence (0: byte order; 1: accented
// Latin-1 letters as their base letters) and case-sensitivity setting.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/xom/object.h"

class LSCString;

// The shared text of LSCStrings: a heap text, its length and the number of
// strings holding it. Operations that make a new text answer a new atom
// with a count of 1 (or null where nothing results); the others change the
// atom in place and are only used on an atom held by one string.
class ZYQ_API StringAtom {
 public:
  explicit StringAtom(const char* text);  // a null text gives ""
  StringAtom(const char* text, int maxLength);
  explicit StringAtom(char ch);
  explicit StringAtom(int value);
  explicit StringAtom(double value);
  // The value formatted into a 64-byte buffer (longer results are cut).
  StringAtom(double value, const LSCString& format);
  ~StringAtom();
  StringAtom(const StringAtom&) = delete;
  StringAtom& operator=(const StringAtom&) = delete;

  StringAtom* AllAfter(int position) const;
  StringAtom* Mid(int position, int count) const;
  StringAtom* Left(int count) const;
  StringAtom* Right(int count) const;
  int TokenCount(const char* separators) const;
  // The field, or null when there is none.
  StringAtom* GetToken(int index, const char* separators) const;

  void Upper();
  void Lower();
  void EatWSFront();
  void EatWSBack();
  void EatAllWS();
  void WhiteSpaceToOneSpace();
  void StripFront(char ch);
  void StripBack(char ch);
  void StripAll(char ch);
  void Reverse();

  int FindFirst(char ch) const;
  int StrCmp(const StringAtom& other) const;
  int StrCaseCmp(const StringAtom& other) const;
  int StrNCmp(const StringAtom& other, int n) const;
  int StrNCaseCmp(const StringAtom& other, int n) const;
  long StrToL(char** end, int base) const;
  double StrToD(char** end) const;

  char* text;
  int length;
  int refs;

 private:
  friend class LSCString;
  // Take over a heap buffer (freed with free()); the pointer is cleared.
  explicit StringAtom(char** buffer);
  StringAtom(char** buffer, int length);
};

class ZYQ_API LSCString : public XOMObject {
 public:
  LSCString();
  LSCString(const LSCString& other);
  explicit LSCString(char ch);
  // A null or empty text gives the empty string.
  LSCString(const char* text);
  LSCString(const char* text, int length);
  explicit LSCString(int value);
  explicit LSCString(double value);  // "%f"
  LSCString(double value, const LSCString& format);
  ~LSCString() override;

  LSCString& operator=(const LSCString& other);
  LSCString& operator=(double value);
  LSCString& operator=(int value);
  LSCString& operator=(char ch);

  const char* GetClassName() const override { return "LSCString"; }

  // Mutators: each first makes the text this string's own.
  LSCString& Reverse();
  LSCString& Upper();
  LSCString& Lower();
  LSCString& EatWSFront();
  LSCString& EatWSBack();
  LSCString& EatWS();
  LSCString& EatAllWS();
  LSCString& WhiteSpaceToOneSpace();
  LSCString& StripFront(char ch);
  LSCString& StripBack(char ch);
  LSCString& StripAll(char ch);
  char& operator[](int index);
  char operator[](int index) const { return atom_->text[index]; }

  LSCString& StrCat(const LSCString& other);
  LSCString& operator+=(const LSCString& other);

  LSCString AllAfter(int position) const;
  LSCString Mid(int position, int count) const;
  LSCString Left(int count) const;
  LSCString Right(int count) const;

  // Fields are separated by any one of the separators; adjacent separators
  // delimit an empty field.
  int TokenCount(const char* separators) const;
  int GetToken(LSCString& out, int index, const char* separators) const;
  LSCString GetToken(int index, const char* separators) const;
  int FindFirst(char ch) const;

  int StrCmp(const LSCString& other) const;
  int StrCaseCmp(const LSCString& other) const;
  int StrNCmp(const LSCString& other, int n) const;
  int StrNCaseCmp(const LSCString& other, int n) const;
  int Collate(const LSCString& other) const;
  int NCollate(const LSCString& other, int n) const;
  int CaseCollate(const LSCString& other) const;
  int NCaseCollate(const LSCString& other, int n) const;
  bool operator==(const LSCString& other) const { return OperatorCompare(other) == 0; }
  bool operator!=(const LSCString& other) const { return OperatorCompare(other) != 0; }
  bool operator<(const LSCString& other) const { return OperatorCompare(other) < 0; }
  bool operator<=(const LSCString& other) const { return OperatorCompare(other) <= 0; }
  bool operator>(const LSCString& other) const { return OperatorCompare(other) > 0; }
  bool operator>=(const LSCString& other) const { return OperatorCompare(other) >= 0; }

  // Index of the first occurrence, or -1.
  int StrStr(const LSCString& other) const;
  int SubStrPos(const LSCString& other) const;
  int SubStrCasePos(const LSCString& other) const;
  int SubStrNPos(const LSCString& other, int n) const;
  int SubStrNCasePos(const LSCString& other, int n) const;
  int operator[](const LSCString& other) const;

  long StrToL(char** end, int base) const;
  double StrToD(char** end) const;
  int StrLen() const { return atom_->length; }
  const char* StrEnd() const { return atom_->text + atom_->length; }
  operator const char*() const { return atom_->text; }
  // Writes through it reach every string sharing the text.
  operator char*() { return atom_->text; }

  // InitClass makes gpsoEmptyString; run it at start-up (the first string
  // made runs it otherwise). UnInitClass lets it go.
  static void InitClass();
  static void UnInitClass();
  // Both answer the previous setting; values other than 0 and 1 change
  // nothing.
  static int SetCollatingSequence(int sequence);
  static int SetCaseSensitivity(int sensitive);
  static int GetCollatingSequence();
  static int GetCaseSensitivity();

  ZYQ_LOCAL static int eCollatingMap;
  ZYQ_LOCAL static int eCaseSensitivity;

 private:
  friend LSCString* StrTok(LSCString* string, const char* separators);
  friend LSCString* Tokenize(LSCString* string, const char* separators);

  explicit LSCString(StringAtom* atom);  // takes over one reference
  static StringAtom* ResultAtom(StringAtom* atom);
  void MakePrivate();
  void SetAtom(StringAtom* atom);
  int OperatorCompare(const LSCString& other) const;
  LSCString* NextToken(const char* separators, bool skipLeading);

  StringAtom* atom_;
  LSCString* lastToken_ = nullptr;
  int cursor_ = 0;  // where the next StrTok/Tokenize continues

  // The operators' map: the collating (0) or case-folding (1) map of a
  // sequence, as SetCaseSensitivity last chose it.
  ZYQ_LOCAL static int sOperatorSequence;
  ZYQ_LOCAL static int sOperatorFolded;
};

LSCString operator+(const LSCString& a, const LSCString& b);

// The process-wide empty string.
extern LSCString* gpsoEmptyString;

// Splits a string: with a string, that string becomes the one split from
// its start; with null, splitting goes on in the string from before. The
// token is owned by the string being split and lives until the next call.
// StrTok skips leading separators; Tokenize does not, so adjacent
// separators give empty tokens. Null at the end of the text.
ZYQ_API LSCString* StrTok(LSCString* string, const char* separators);
ZYQ_API LSCString* Tokenize(LSCString* string, const char* separators);
