// Help documents for the help layer's tests: a fixture file parsed into a
// tree, the tree written as one line to compare, a parse's error text.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "base/help/helpgen.h"
#include "base/help/latexemit.h"

#include "base/help/helptree.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace helpfixture {

// Kind names, a level after topics and tables, the text in quotes with
// its line ends as "\n", the children in parentheses.
inline std::string Dump(const dn* node) {
  static const char* const names[] = {"EMPTY", "TEXT",  "VERB",  "TOPIC", "FONT", "LIST",  "ITEM",   "PARM",
                                      "CALL",  "PAGE",  "TITLE", "KEY",   "FILE", "TEX",   "HLP",    "SEE",
                                      "INC",   "ALIAS", "INDEX", "SUB",   "PORT", "PARAM", "COMPAT", "LINKS"};
  std::string out;
  for (const dn* n = node; n; n = n->next) {
    if (!out.empty()) out += ' ';
    out += n->type < sizeof names / sizeof *names ? names[n->type] : std::to_string(n->type);
    if (n->type == DN_TOPIC || n->type == DN_PARM_TABLE || n->type == DN_CALL || n->type == DN_INCLUDE)
      out += std::to_string(n->level);
    std::string text = n->type == DN_TITLE ? std::string(DNTitleName(n)) + "/" + DNTitleDescription(n)
                                           : std::string(n->text ? n->text : "");
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos;) text.replace(at, 1, "\\n");
    if (n->text) out += "'" + text + "'";
    if (n->child) out += "(" + Dump(n->child) + ")";
  }
  return out;
}

struct Parsed {
  dn* tree = nullptr;
  std::string error;  // the trapped error's text, "" when the parse ran through
  ~Parsed() { DeleteDNode(tree); }
  std::string Content() const { return tree ? Dump(tree->child) : ""; }
};

// Parses the text written to a file of the folder; an error is trapped.
inline void ParseFixture(Parsed& out, const TempDir& dir, const char* name, const std::string& text,
                         dn* (*parse)(const char*)) {
  const std::string path = dir.file(name);
  WriteFile(path, text);
  if (!IMPTrapHere([&] { out.tree = parse(path.c_str()); })) out.error = IMPErrString() ? IMPErrString() : "";
}

// What the emission writes to the help output, and into *error (when
// given) the text of an error it raised ("" when none).
inline std::string HelpOutput(const std::function<void()>& emit, std::string* error = nullptr) {
  return WrittenText([&](FILE* stream) {
    HLPSetOutput(stream);
    const int ok = IMPTrapHere(emit);
    if (error) *error = ok ? "" : (IMPErrString() ? IMPErrString() : "?");
    HLPSetOutput(stdout);
  });
}

inline dn* TopicNode(dn* parent, int level, const char* title) {
  dn* t = NewDNode(parent, DN_TOPIC);
  t->level = level;
  SetDNodeText(t, title);
  return t;
}

// How many times the piece occurs in the text (overlaps counted).
inline size_t Occurrences(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// Sets the section promotion while it lives.
struct Promote {
  int old = GetSectionPromote();
  explicit Promote(int value) { SetSectionPromote(value); }
  ~Promote() { SetSectionPromote(old); }
};

}  // namespace helpfixture
