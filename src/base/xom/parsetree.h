// The parse tree: a tree of named nodes, subtrees and typed leaves, kept as
// line-oriented text. Models, projects, layouts, styles and settings are
// stored in this form.
//
// A subtree at depth d is written as
//     <2d blanks>(Name SubTree
//     <2d blanks>  (Child Type value)      one line per leaf
//     ...                                  child subtrees at depth d+1
//     <2d blanks>)
// The type word is the node's class name without its "PTN" prefix. String
// values are double-quoted with \q for a quote, \n for a newline, \r for a
// carriage return and \\ for a backslash. Lines whose first non-blank
// character is "!" or "#" are comments; "(@include path)" and
// "(@try_include path)" read another file's nodes into the current subtree.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

#include "base/xom/containers.h"

typedef char** StringList;

class ZYQ_API XOMParseTreeNode : public XOMObject {
 public:
  explicit XOMParseTreeNode(const char* name);
  XOMParseTreeNode(const XOMParseTreeNode&) = delete;
  XOMParseTreeNode& operator=(const XOMParseTreeNode&) = delete;
  ~XOMParseTreeNode() override;

  // The value as a new heap text (freed with free()), in its written form.
  virtual char* GetAsString() const = 0;
  const char* GetName() const { return name_; }
  void SetName(const char* name);

 private:
  char* name_;
};

class ZYQ_API PTNSubTree : public XOMParseTreeNode {
 public:
  explicit PTNSubTree(const char* name);
  // Deletes every child.
  ~PTNSubTree() override;

  const char* GetClassName() const override { return "PTNSubTree"; }
  // The subtree's lines joined with newlines.
  char* GetAsString() const override;

  // Appends the node; the subtree owns it from then on.
  void AddChild(XOMParseTreeNode* node);
  XOMArray& GetChildren() { return children_; }
  const XOMArray& GetChildren() const { return children_; }

  // The first child of that name and, when a class name is given, of that
  // class (both ignoring case); null when none.
  XOMParseTreeNode* GetChild(const char* name, const char* className = nullptr) const;
  // The named child's value: its text for a string child (owned by the
  // child), "" when there is none. The number getters read integer, char,
  // boolean and double children alike and give 0 for any other child; the
  // list getter gives the child's own list, null for any other child.
  const char* GetChildAsString(const char* name) const;
  int GetChildAsInteger(const char* name) const;
  int GetChildAsBool(const char* name) const;
  char GetChildAsChar(const char* name) const;
  double GetChildAsDouble(const char* name) const;
  StringList GetChildAsStringList(const char* name) const;

  // A new list of the subtree's text lines written at the depth.
  StringList GetAsStringList(int depth) const;
  // Writes the lines at depth 0, each with a newline.
  void WriteToFile(FILE* file) const;

  // Rewinds the file and adds the nodes of the whole file as children,
  // counting lines from 0 for messages. Reads the file by the name it was
  // opened under; a stream that the disk file layer does not know is read
  // from its start. An include cycle is an error.
  void BuildFromFile(FILE* file);
  // The reader: adds the nodes from the lines (up to the line that closes
  // this subtree) and answers the position after the last line it used.
  // Every line read raises *lineCount (when given); fileName names the
  // lines in messages. A corrupt line is an error; nodes added before it
  // stay in the tree.
  char** AddChildrenFromStringList(char** lines, const char* fileName, int* lineCount);

  // 1 when the first non-blank character is "!", "#" or the end.
  static int IsCommentOrEmptyLine(const char* text);
  // Index of the first line that is neither comment nor empty, or -1.
  static int FindPossiblePTNTreeStart(const StringList lines);
  // Builds nothing: always null.
  static PTNSubTree* BuildPTNSubTreeFromStringList(const StringList lines);
  // 1 when the file's first line that is neither comment nor empty opens a
  // subtree of that name (ignoring case); the file is rewound before and
  // after. 0 otherwise, also for a null file or name.
  static int PTNValidateFile(FILE* file, const char* treeName);

 private:
  XOMArray children_;
};

// A text leaf; the value may be null (written as an empty text).
class ZYQ_API PTNString : public XOMParseTreeNode {
 public:
  PTNString(const char* name, const char* value);
  ~PTNString() override;
  const char* GetClassName() const override { return "PTNString"; }
  char* GetAsString() const override;
  const char* GetValue() const { return value_; }
  void SetValue(const char* value);
  // Decodes a written value (quotes dropped, escapes resolved).
  void SetAsString(const char* text);

 private:
  char* value_ = nullptr;
};

class ZYQ_API PTNStringList : public XOMParseTreeNode {
 public:
  // Keeps a copy of the list (null stays null).
  PTNStringList(const char* name, const StringList value);
  ~PTNStringList() override;
  const char* GetClassName() const override { return "PTNStringList"; }
  char* GetAsString() const override;
  StringList GetValue() const { return value_; }
  void SetValue(const StringList value);
  // Replaces the value with decoded copies of the written texts.
  void SetAsStringList(const StringList texts);

 private:
  StringList value_ = nullptr;
};

class ZYQ_API PTNInteger : public XOMParseTreeNode {
 public:
  PTNInteger(const char* name, int value) : XOMParseTreeNode(name), value_(value) {}
  const char* GetClassName() const override { return "PTNInteger"; }
  char* GetAsString() const override;
  int GetValue() const { return value_; }
  void SetValue(int value) { value_ = value; }
  // The decimal value of the leading digits.
  void SetAsString(const char* text);

 private:
  int value_;
};

class ZYQ_API PTNChar : public XOMParseTreeNode {
 public:
  PTNChar(const char* name, char value) : XOMParseTreeNode(name), value_(value) {}
  const char* GetClassName() const override { return "PTNChar"; }
  char* GetAsString() const override;
  char GetValue() const { return value_; }
  void SetValue(char value) { value_ = value; }
  void SetAsString(const char* text);

 private:
  char value_;
};

class ZYQ_API PTNBool : public XOMParseTreeNode {
 public:
  PTNBool(const char* name, int value) : XOMParseTreeNode(name), value_(value) {}
  const char* GetClassName() const override { return "PTNBool"; }
  // "TRUE" or "FALSE".
  char* GetAsString() const override;
  int GetValue() const { return value_; }
  void SetValue(int value) { value_ = value; }
  // True exactly for "TRUE", ignoring case.
  void SetAsString(const char* text);

 private:
  int value_;
};

class ZYQ_API PTNDouble : public XOMParseTreeNode {
 public:
  PTNDouble(const char* name, double value) : XOMParseTreeNode(name), value_(value) {}
  const char* GetClassName() const override { return "PTNDouble"; }
  // In the runtime's FormatDouble form.
  char* GetAsString() const override;
  double GetValue() const { return value_; }
  void SetValue(double value) { value_ = value; }
  void SetAsString(const char* text);

 private:
  double value_;
};

class ZYQ_API PTNDoubleList : public XOMParseTreeNode {
 public:
  // Copies the values when the count is above 0.
  PTNDoubleList(const char* name, int count, const double* values);
  ~PTNDoubleList() override;
  const char* GetClassName() const override { return "PTNDoubleList"; }
  char* GetAsString() const override;
  // The values (null when there are none); the count goes to *count.
  const double* GetValue(int* count) const;
  void SetValue(int count, const double* values);
  // Blank-separated numbers.
  void SetAsString(const char* text);

 private:
  int count_ = 0;
  double* values_ = nullptr;
};
