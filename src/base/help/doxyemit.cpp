// Writing help documents as Doxygen comment blocks: the blocks are collected while the tree is walked, then
// framed, wrapped and written in order.
#include "base/help/doxyemit.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/help/helplookup.h"
#include "base/help/helpout.h"
#include "base/help/helptree.h"

namespace {

// Collects a help tree into DoxygenBlock objects and writes them as framed comments.
// EmitDoxygenDoc clears the shared State, opens a block named after the root and lets
// VisitDoxygenNodes walk the children; texts, parameters and references go to the block opened
// last. Only after the walk does it call Build on each block and send the result to
// HLPWriteOutput, whereas DumpDoxygenNode writes at once, so dumps come out ahead of the blocks.
// kWidth is the text width inside a comment, and the frame lines are sized to match it.
constexpr size_t kWidth = 70;

std::string Trim(const std::string& text) {
  const size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(" \t\r\n") - start + 1);
}

// Splits at runs of white space, so repeated blanks and line ends yield no empty words.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  size_t at = 0;
  for (;;) {
    at = text.find_first_not_of(" \t\r\n", at);
    if (at == std::string::npos) break;
    const size_t end = text.find_first_of(" \t\r\n", at);
    words.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end;
  }
  return words;
}

// Greedy lines of at most width characters; a longer word stands alone.
std::vector<std::string> WrapWords(const std::string& text, size_t width) {
  std::vector<std::string> lines;
  std::string line;
  for (const std::string& word : Words(Trim(text))) {
    // The 1 is the blank before the word. With a width of 10, "alpha beta" fits exactly (5 + 1 +
    // 4), and a further word starts a new line.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// blocks owns the blocks and current points at the newest one. Holding them by unique_ptr keeps
// current valid when the vector grows. While example is set, texts go to the example of the
// current block; file is the root's text, kept for the dumps.
struct State {
  std::vector<std::unique_ptr<DoxygenBlock>> blocks;
  DoxygenBlock* current = nullptr;
  bool example = false;
  std::string file;
};

State& S() {
  static State state;
  return state;
}

void StartDoxygenBlock(const char* name) {
  // A null name opens nothing, so later texts keep going to the block that was current.
  if (!name) return;
  auto block = std::make_unique<DoxygenBlock>();
  block->SetName(name);
  S().current = block.get();
  S().blocks.push_back(std::move(block));
}

// Text arriving before a block is open is dropped. Inside an example topic everything joins the
// example. Otherwise the first text of a block that contains "return" anywhere, in any case,
// becomes its return text; later ones are ordinary paragraphs.
void AddDoxygenText(const char* text, int verbatim) {
  DoxygenBlock* block = S().current;
  if (!text || !block) return;
  if (S().example) {
    block->AddExample(text);
    return;
  }
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.find("return") != std::string::npos && !block->HasReturn())
    block->SetReturn(text);
  else
    block->AddParagraph(text, verbatim);
}

// Null for a type not listed here; the caller then labels the dump "?".
const char* Label(uint32_t type) {
  switch (type) {
    case DN_EMPTY:
      return "DN_EMPTY:";
    case DN_FONT:
      return "DN_FONT:";
    case DN_ITEM:
      return "DN_ITEM:";
    case DN_PARM_TABLE:
      return "DN_PARM_TABLE:";
    case DN_COND_TEX:
      return "DN_COND_TEX:";
    case DN_COND_HLP:
      return "DN_COND_HLP:";
    case DN_INCLUDE:
      return "DN_INCLUDE:";
    case DN_PORT:
      return "DN_PORT:";
    case DN_PARAMETER:
      return "DN_PARAMETER:";
    case DN_COMPATIBILITY:
      return "DN_COMPATIBILITY:";
    case DN_LINKS:
      return "DN_LINKS:";
    case DN_IMPLIED_VERBATIM:
      return "DN_IMPLIED_VERBATIM:";
    case DN_TREE_ROOT:
      return "DN_TREE_ROOT:";
    case DN_FOREST_ROOT:
      return "DN_FOREST_ROOT:";
    default:
      return nullptr;
  }
}

void VisitDoxygenNodes(const dn* node) {
  for (const dn* n = node; n; n = n->next) {
    switch (n->type) {
      case DN_TOPIC: {
        const std::string title = Trim(HLPNodeText(n));
        const bool example = strncasecmp(title.c_str(), "EXAMPLE", 7) == 0;
        // A call sequence or an example belongs to the block already open, so neither starts one.
        // The example test compares seven characters, so "Examples" and "Example 2" match as well.
        if (strcasecmp(title.c_str(), "CALL SEQUENCE") != 0 && !example) StartDoxygenBlock(HLPNodeText(n));
        const bool was = S().example;
        if (example) S().example = true;
        VisitDoxygenNodes(n->child);
        // Restoring the former value, rather than clearing it, keeps the flag set for the rest of
        // an example that holds nested topics. The current block is not restored: siblings after a
        // nested topic add to the block that topic opened.
        S().example = was;
        break;
      }
      case DN_TITLE:
        StartDoxygenBlock(DNTitleName(n));
        break;
      case DN_FILENAME:
      case DN_SUBTITLE:
        StartDoxygenBlock(HLPNodeText(n));
        break;
      case DN_TEXT:
        AddDoxygenText(n->text, 0);
        break;
      case DN_VERBATIM:
        AddDoxygenText(n->text, 1);
        // The children of a verbatim node carry more verbatim text; each becomes a paragraph of
        // its own.
        for (const dn* c = n->child; c; c = c->next) AddDoxygenText(c->text, 1);
        break;
      case DN_LIST:
        for (const dn* c = n->child; c; c = c->next) AddDoxygenText(c->text, 0);
        break;
      case DN_CALL:
        // An argument's first child describes it only when the call node is at level 1. Otherwise
        // the description is empty, and Build still prints the parameter's name.
        for (const dn* a = n->child; a && S().current; a = a->next)
          if (a->text)
            S().current->AddParam(DoxygenParamName(a->text).c_str(),
                                  n->level == 1 && a->child ? HLPNodeText(a->child) : "");
        break;
      case DN_SEE_ALSO: {
        if (!S().current) break;
        TopicList* list = GetSeeAlsoList(n);
        // The list ends at an entry with neither label nor path. AddSeeAlso copies the label into
        // a string, so the list can be destroyed afterwards.
        for (TopicList* e = list; e && (e->label || e->path); ++e) S().current->AddSeeAlso(e->label ? e->label : "");
        DestroyTopicList(list);
        break;
      }
      // These kinds add nothing to a comment and are not dumped either.
      case DN_PAGE:
      case DN_KEYWORD:
      case DN_ALIAS:
      case DN_INDEX:
        break;
      default:
        DumpDoxygenNode(Label(n->type) ? Label(n->type) : "?", n);
        break;
    }
  }
}

void DumpLines(const dn* node) {
  HLPWriteOutput(HLPFormat("Type: %d\nText: %s\n", static_cast<int>(node->type), HLPNodeText(node)));
}

}  // namespace

DoxygenBlock::~DoxygenBlock() = default;

void DoxygenBlock::SetName(const char* text) { name_ = text ? text : ""; }

// verbatim_ runs parallel to paragraphs_: Build reads both with one index, so they must grow and
// be cleared together.
void DoxygenBlock::AddParagraph(const char* text, int verbatim) {
  paragraphs_.push_back(text ? text : "");
  verbatim_.push_back(verbatim);
}

void DoxygenBlock::AddParam(const char* name, const char* description) {
  if (!name || !description) return;
  paramNames_.push_back(name);
  paramDescriptions_.push_back(description);
}

// Null takes the return text away again, and HasReturn then reports false.
void DoxygenBlock::SetReturn(const char* text) {
  hasReturn_ = text != nullptr;
  return_ = text ? text : "";
}

void DoxygenBlock::AddExample(const char* text) {
  if (!text) return;
  if (hasExample_) {
    // White space at the end of the old example is cut first, so exactly one blank line separates
    // the two: "a" with a line end, then "b", gives a, an empty line, b.
    std::string old = example_;
    while (!old.empty() && std::isspace(static_cast<unsigned char>(old.back()))) old.pop_back();
    example_ = old + "\n\n" + text;
  } else {
    example_ = text;
  }
  hasExample_ = true;
}

void DoxygenBlock::AddSeeAlso(const char* text) { seeAlso_.push_back(text ? text : ""); }
void DoxygenBlock::ClearParagraphs() {
  paragraphs_.clear();
  verbatim_.clear();
}
void DoxygenBlock::ClearParams() {
  paramNames_.clear();
  paramDescriptions_.clear();
}
void DoxygenBlock::ClearExample() {
  example_.clear();
  hasExample_ = false;
}
void DoxygenBlock::ClearSeeAlso() { seeAlso_.clear(); }

// Rebuilds the text from the collected fields on each call. The reference returned is to output_,
// so the next Build overwrites what it shows.
const std::string& DoxygenBlock::Build() {
  const std::string frame = "/" + std::string(72, '*') + "/\n";
  const std::string name = Trim(name_);
  // Centres the name between frame lines of 74 characters. A name of 9 leaves room 61, split 30
  // before and 31 after. A name longer than kWidth gets no padding and runs past the frame.
  const size_t room = name.size() < kWidth ? kWidth - name.size() : 0;
  std::string& out = output_;
  out = frame + "/*" + std::string(room / 2, ' ') + name + std::string(room / 2 + room % 2, ' ') + "*/\n" + frame;
  out += "/**\n";
  for (size_t i = 0; i < paragraphs_.size(); ++i) {
    if (verbatim_[i]) {
      const std::string& text = paragraphs_[i];
      // Keeps the line breaks of the text and does not wrap. A line end at the very end adds no
      // empty line, because at then equals the size and the loop stops.
      for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        out += " * " + text.substr(at, end == std::string::npos ? std::string::npos : end - at) + "\n";
        if (end == std::string::npos) break;
        at = end + 1;
      }
    } else {
      for (const std::string& line : WrapWords(paragraphs_[i], kWidth)) out += " * " + line + "\n";
    }
  }
  const size_t params = std::min(paramNames_.size(), paramDescriptions_.size());
  if (params) out += " *\n";
  for (size_t i = 0; i < params; ++i) {
    const std::string prefix = "@param " + Trim(paramNames_[i]) + " ";
    out += " * " + prefix;
    // Continuation lines are indented to stand under the description. For a parameter "count" the
    // prefix takes 13 characters, leaving 57 to wrap in. A prefix of kWidth or more leaves a width
    // of 1, so each word gets its own line.
    const std::vector<std::string> lines =
        WrapWords(paramDescriptions_[i], prefix.size() < kWidth ? kWidth - prefix.size() : 1);
    if (lines.empty()) out += "\n";
    for (size_t l = 0; l < lines.size(); ++l)
      out += (l == 0 ? "" : " * " + std::string(prefix.size(), ' ')) + lines[l] + "\n";
  }
  if (hasReturn_) {
    out += " *\n * @return ";
    const std::vector<std::string> lines = WrapWords(return_, kWidth - 11);
    if (lines.empty()) out += "\n";
    for (size_t l = 0; l < lines.size(); ++l) out += (l == 0 ? "" : " * " + std::string(8, ' ')) + lines[l] + "\n";
  }
  if (hasExample_) {
    out += " *\n * @code\n";
    for (size_t at = 0; at < example_.size();) {
      const size_t end = example_.find('\n', at);
      out += " * " + example_.substr(at, end == std::string::npos ? std::string::npos : end - at) + "\n";
      if (end == std::string::npos) break;
      at = end + 1;
    }
    out += " * @endcode\n";
  }
  if (!seeAlso_.empty()) out += " *\n";
  for (const std::string& see : seeAlso_) out += " * @see " + Trim(see) + "\n";
  out += " */\n";
  return output_;
}

std::string DoxygenParamName(const char* line) {
  const std::vector<std::string> words = Words(Trim(line ? line : ""));
  // Goes backwards past words without a letter or digit: "double x ;" gives "x", because ";" is
  // skipped. Punctuation around a name is dropped, so "int *count," gives "count".
  for (size_t i = words.size(); i-- > 0;) {
    std::string name;
    for (char c : words[i])
      if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    if (!name.empty()) return name;
  }
  return "";
}

void DumpDoxygenNode(const char* label, const dn* node) {
  HLPWriteOutput(HLPFormat("File: %s\nError: %s\n", S().file.c_str(), label ? label : ""));
  if (node) {
    DumpLines(node);
    for (const dn* c = node->child; c; c = c->next) {
      DumpLines(c);
      if (c->child) DumpDoxygenNode("Sub Child", c->child);
    }
  }
  HLPWriteOutput("\n");
}

void EmitDoxygenDoc(dn* tree) {
  if (!tree || tree->type != DN_TOPIC || !tree->child) return;
  State& s = S();
  // Runs on every way out of the function, exceptions included, so the next document finds no
  // leftover blocks and current does not point at a freed one.
  struct Reset {
    State& s;
    ~Reset() {
      s.blocks.clear();
      s.current = nullptr;
      s.example = false;
    }
  } reset{s};
  s.blocks.clear();
  s.current = nullptr;
  s.example = false;
  s.file = HLPNodeText(tree);
  // Opens the first block before the walk, since texts directly under the root would otherwise
  // have no block to go to.
  StartDoxygenBlock(HLPNodeText(tree));
  VisitDoxygenNodes(tree->child);
  for (const auto& block : s.blocks) HLPWriteOutput(block->Build());
}
