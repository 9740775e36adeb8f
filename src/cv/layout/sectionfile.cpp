// The section file reader: the lines of each section with their keys, values and parse trees, and the walk
// through the sections of a file read whole.
#include "cv/layout/sectionfile.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/xom/parsetree.h"

namespace {

// The one key iteration of the process.
int gKeyPosition = 0;

// The block comes from malloc, so whoever receives a key or value must release it with free; null
// means that memory ran out.
char* Copy(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

}  // namespace

// ----------------------------------------------------------------- section

FileSection::FileSection(const char* name, const char* separator, const char* comments)
    : name(name ? name : ""), separator(separator ? separator : ""), comments(comments ? comments : "") {}

// Defined here because the tree member needs the complete PTNSubTree, which the header only
// declares.
FileSection::~FileSection() { DestroyStringList(lines); }

void FileSection::AddLine(const char* line) {
  lines = AddStringToList(lines, line);
  ++lineCount;
}

int FileSection::IsComment(const char* line) const {
  // Null and empty lines count as comments too. Only the first character is tested, so a marker
  // after leading blanks does not make a comment.
  return !line || !*line || std::strchr(comments.c_str(), line[0]) != nullptr;
}

// Call once with a non-zero reset, which yields no key, then with 0 until null. The position is
// shared by all sections, so two walks must not be interleaved.
char* FileSection::GetNextKey(int reset) {
  if (reset) {
    gKeyPosition = 0;
    return nullptr;
  }
  while (gKeyPosition < lineCount && IsComment(lines[gKeyPosition])) ++gKeyPosition;
  if (gKeyPosition >= lineCount) {
    gKeyPosition = 0;
    return nullptr;
  }
  const std::string line = lines[gKeyPosition++];
  const size_t start = line.find_first_not_of(separator);
  if (start == std::string::npos) {
    gKeyPosition = 0;
    return nullptr;
  }
  // Without a separator after the key, find_first_of gives npos and substr stops at the end of the
  // line, so the whole rest is the key.
  return Copy(line.substr(start, line.find_first_of(separator, start) - start));
}

char* FileSection::GetValue(const char* key) const {
  if (!key || !*key) return nullptr;
  const size_t length = std::strlen(key);
  for (int i = 0; i < lineCount; ++i) {
    const char* line = lines[i];
    // The length test also keeps line[length] off the terminator, which strchr would find in any
    // separator text.
    if (IsComment(line) || std::strlen(line) <= length) continue;
    // The key must be the whole key of the line: "Name" is not "Names".
    if (strncasecmp(line, key, length) != 0 || !std::strchr(separator.c_str(), line[length])) continue;
    // Just one separator is skipped: with "=" as separator, "Name=Roads" and key "Name" (length 4)
    // copy from index 5, "Roads". The first matching line wins.
    return Copy(line + length + 1);
  }
  return nullptr;
}

PTNSubTree* FileSection::GetTree(const char* childName, int firstLine) {
  if (!tree) {
    tree = std::make_unique<PTNSubTree>("Root");
    // firstLine counts only on the call that builds the tree; out of range, it leaves a bare root
    // that is kept.
    if (firstLine >= 0 && firstLine < lineCount) tree->AddChildrenFromStringList(lines + firstLine, "", nullptr);
  }
  const char* wanted = childName ? childName : name.c_str();
  // The section still owns the returned child; one that is not a subtree gives null.
  return dynamic_cast<PTNSubTree*>(tree->GetChild(wanted));
}

// -------------------------------------------------------------------- file

SectionFile::SectionFile(FILE* file, char open, char close, const char* separator, const char* comments) {
  for (const char* read = file ? DKReadLine(file) : nullptr; read; read = DKReadLine(file)) {
    const std::string line = read;
    if (!line.empty() && line[0] == open) {
      // For "[Map]" with brackets as marks, close is at 4, so 3 characters are taken. Without a
      // closing mark the rest of the line is the name.
      const std::string name = line.substr(1, line.find(close, 1) - 1);
      if (!name.empty()) sections.push_back(std::make_unique<FileSection>(name.c_str(), separator, comments));
      continue;
    }
    // Lines before the first named section are dropped.
    if (!sections.empty()) sections.back()->AddLine(line.c_str());
  }
  DebugOver(1, "Sections found = %d\n", GetSectionCount());
}

SectionFile::~SectionFile() = default;

void SectionFile::RewindSections() {
  if (!sections.empty()) cursor = 0;
}

FileSection* SectionFile::NextSection() {
  if (cursor >= GetSectionCount()) {
    cursor = 0;
    return nullptr;
  }
  return sections[cursor++].get();
}
