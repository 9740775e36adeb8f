// Help documents as Doxygen comment blocks: one framed block per document, title, topic or file name with
// its paragraphs, parameters from the call sequence, the return text, examples and see-also references.
#pragma once

#include <string>
#include <vector>

#include "platform/export/zyqapi.h"

struct dn;

// The content of one comment block, collected while the tree is walked.
class ZYQ_API DoxygenBlock {
 public:
  virtual ~DoxygenBlock();

  void SetName(const char* text);
  void AddParagraph(const char* text, int verbatim);
  // Appends the pair when both texts are present.
  void AddParam(const char* name, const char* description);
  void SetReturn(const char* text);
  // Sets the example, or appends to the one there after a blank line.
  void AddExample(const char* text);
  void AddSeeAlso(const char* text);
  void ClearParagraphs();
  void ClearParams();
  void ClearExample();
  void ClearSeeAlso();
  bool HasReturn() const { return hasReturn_; }
  // The framed comment block.
  const std::string& Build();

 private:
  std::string name_;
  std::vector<std::string> paragraphs_;
  std::vector<int> verbatim_;
  std::vector<std::string> paramNames_;
  std::vector<std::string> paramDescriptions_;
  std::string return_;
  bool hasReturn_ = false;
  std::string example_;
  bool hasExample_ = false;
  std::vector<std::string> seeAlso_;
  std::string output_;
};

// Writes the comment blocks of the document whose root is tree to the help output.
ZYQ_API void EmitDoxygenDoc(dn* tree);
// The parameter name of an argument line: its last word that holds a letter or digit, cut to those.
ZYQ_API std::string DoxygenParamName(const char* line);
// Writes a short dump of a node that has no comment form, labelled by its kind.
ZYQ_API void DumpDoxygenNode(const char* label, const dn* node);
