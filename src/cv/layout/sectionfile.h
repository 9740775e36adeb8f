// A reader of text files made of bracketed sections, each followed by
// lines of key, separator and value or by parse-tree text. The whole file
// is read at once; nothing is written back.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/low/stringlist.h"
#include "platform/export/zyqapi.h"

class PTNSubTree;

class ZYQ_API FileSection {
 public:
  FileSection(const char* name, const char* separator, const char* comments);
  ~FileSection();
  FileSection(const FileSection&) = delete;
  FileSection& operator=(const FileSection&) = delete;

  const char* GetName() const { return name.c_str(); }
  int GetLineCount() const { return lineCount; }
  StringList GetLines() const { return lines; }
  void AddLine(const char* line);
  // A new heap text the caller frees, or null. One key iteration runs at
  // a time in the process; a non-zero reset only starts it again.
  char* GetNextKey(int reset);
  // The text after the key and its separator, as a new heap text the
  // caller frees; null when no line holds the key.
  char* GetValue(const char* key) const;
  // The named child (the section's own name when null) of the parse tree
  // read from the lines from firstLine on; built on the first call.
  PTNSubTree* GetTree(const char* childName, int firstLine);

 private:
  int IsComment(const char* line) const;

  std::string name;
  int lineCount = 0;
  StringList lines = nullptr;
  std::string separator;
  std::string comments;
  std::unique_ptr<PTNSubTree> tree;
};

class ZYQ_API SectionFile {
 public:
  // The file is read from where it stands to its end.
  SectionFile(FILE* file, char open, char close, const char* separator, const char* comments);
  ~SectionFile();
  SectionFile(const SectionFile&) = delete;
  SectionFile& operator=(const SectionFile&) = delete;

  void RewindSections();
  // The next section, or null at the end, after which the walk starts
  // again from the first.
  FileSection* NextSection();
  int GetSectionCount() const { return static_cast<int>(sections.size()); }

 private:
  std::vector<std::unique_ptr<FileSection>> sections;
  int cursor = 0;
};
