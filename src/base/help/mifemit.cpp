// Writing help documents as interchange-format text flows: tagged paragraphs, verbatim and bold lines,
// index markers, re-flowed C prototypes and the detail items of port and parameter blocks.
#include "base/help/mifemit.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/help/helplookup.h"
#include "base/help/helpout.h"
#include "base/help/helptree.h"
#include "base/help/latexemit.h"
#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"

namespace {

std::string Escaped(const char* text) {
  std::string out;
  EscapeMIF(text, out);
  return out;
}

// Carriage returns go too, so text with CR LF line ends gives the same lines as text with plain
// newlines.
std::string TrimmedRight(std::string line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\n' || line.back() == '\r'))
    line.pop_back();
  return line;
}

// The lines of a text, without the empty ones at its end.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    // Lines are trimmed before they are stored, so one holding only blanks counts as empty. Empty
    // lines inside the text are kept, because EmitMIFParagraph takes them as paragraph breaks.
    lines.push_back(TrimmedRight(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// Only the first block carries the given tag; an empty line closes it and opens a ZYQBody
// paragraph. "a", two empty lines and "b" with tag ZYQBullet give a bullet "a" and one body
// paragraph "b". Empty text still writes one empty paragraph.
void EmitMIFParagraph(const char* text, const char* tag) {
  std::string out = " <Para\n  <PgfTag `" + std::string(tag) + "'>\n";
  bool afterEmpty = false;
  for (const std::string& line : Lines(Escaped(text))) {
    if (line.empty()) {
      // Done once per run of empty lines, or each further one would leave an empty paragraph
      // behind.
      if (!afterEmpty) out += " >\n <Para\n  <PgfTag `ZYQBody'>\n";
      afterEmpty = true;
      continue;
    }
    afterEmpty = false;
    // The space before the closing quote keeps the last word of one line apart from the first word
    // of the next when the paragraph is re-flowed.
    out += "  <ParaLine\n   <String `" + line + " '>\n  >\n";
  }
  HLPWriteOutput(out + " >\n");
}

// Each line is a paragraph of its own, which is what preserves the line breaks, as lines within
// one paragraph are re-flowed. The text is escaped here, so callers pass it raw.
void EmitMIFVerbatimLines(const char* text, bool bold) {
  std::string out;
  for (const std::string& line : Lines(Escaped(text))) {
    out += " <Para\n  <PgfTag `ZYQVerbatim'>\n";
    if (bold) out += "   <Font <FTag `ZYQVBold'> <FLocked No>>\n";
    out += "  <ParaLine\n   <String `" + line + "'>\n  >\n >\n";
  }
  HLPWriteOutput(out);
}

void EmitMIFBlankLine() { HLPWriteOutput(" <Para\n  <PgfTag `ZYQVerbatim'>\n  <ParaLine\n  >\n >\n"); }

void EmitMIFMarker(const char* text) {
  std::string marker = Escaped(text);
  if (marker.size() > 255) marker.resize(255);
  // LaTeX's \index parts entry levels with "!", while an index marker uses ":", so the same index
  // text can serve both formats.
  for (char& c : marker)
    if (c == '!') c = ':';
  HLPWriteOutput(" <Marker\n  <MType 2>\n  <MText `" + marker + "'>\n >\n");
}

// Rebuilds the prototype from the words between the parentheses, breaking long lists over several
// lines. "Foo(a,b)" becomes "Foo( a, b );". Blanks separate words as commas do, and reading stops
// at the first closing parenthesis.
void EmitMIFCPrototype(const char* prototype) {
  const char* open = std::strchr(prototype, '(');
  if (!open) {
    Debug("Error parsing C call prototype.\n");
    return;
  }
  // The column of the opening parenthesis, from which the indentation of continuation lines is
  // derived.
  const size_t p = static_cast<size_t>(open - prototype);
  std::string lines;
  std::string line = p == 0 ? std::string() : std::string(prototype, open + 1) + " ";
  bool first = true;
  const char* q = open + 1;
  for (;;) {
    while (*q && *q != ')' && std::strchr(" \t\n,", *q)) ++q;
    if (!*q || *q == ')') break;
    const char* end = q;
    while (*end && *end != ')' && !std::strchr(" \t\n,", *end)) ++end;
    const std::string word(q, end);
    q = end;
    // The separator is added before the width test, so a broken line ends in its comma. It also
    // counts: 45 characters including the separator plus a word of 5 make 50, and the word moves
    // to the next line.
    if (!first) line += ", ";
    if (line.size() + word.size() > 49) {
      lines += line + "\n";
      line = std::string(p + 3, ' ');
    }
    line += word;
    first = false;
  }
  // The closing part is added without a width test, so the last line may run past 49 characters.
  lines += line + " );\n";
  EmitMIFVerbatimLines(lines.c_str(), true);
  EmitMIFBlankLine();
}

void EmitMIFCall(const dn* call) {
  EmitMIFCPrototype(HLPNodeText(call));
  for (const dn* a = call->child; a; a = a->next) {
    if (a->type != DN_VERBATIM) continue;
    const std::string line = TrimmedRight(HLPNodeText(a));
    size_t split = std::string::npos;
    // The last blank not preceded by a backslash parts the type from the name.
    for (size_t i = line.size(); i-- > 0;)
      if ((line[i] == ' ' || line[i] == '\t') && (i == 0 || line[i - 1] != '\\')) {
        split = i;
        break;
      }
    if (split == std::string::npos || split == 0) {
      char path[HLP_PATH_SIZE] = "";
      GetTopicPath(call, path);
      const char* text =
          MkName(NLSLookup("@Word2Off_NUM_In_EXP_:word2off = %d in topic %s\n"), static_cast<int>(line.size()), path);
      IMPError(-1, IMP_ERROR, "%s", text);
    }
    std::string type = line.substr(0, split);
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.erase(0, 1);
    // The rest of the line keeps its leading blank, so for a type of up to 10 characters the name
    // starts after 12 columns: 10 of padding, one from the format and that blank. A longer type
    // pushes the name right and is not cut.
    EmitMIFVerbatimLines(HLPFormat("%-10s %s", type.c_str(), line.c_str() + split).c_str(), true);
    if (a->child && *HLPNodeText(a->child)) {
      std::string wrapped;
      // The description is filled again to 64 columns with an indent of 9, so its own line breaks
      // and indentation are lost.
      WrapWordsWithIndent(HLPNodeText(a->child), 9, 64, wrapped);
      EmitMIFVerbatimLines(wrapped.c_str(), false);
    }
    EmitMIFBlankLine();
  }
}

void Topic(const dn* node) {
  const dn* first = node->child;
  // With SectionPromote 2, level 1 becomes ZYQChapter, level 2 ZYQLevel0 and level 3 ZYQLevel1.
  // Deeper levels simply count on, so the template needs a tag for each depth in use. With
  // SectionPromote 0, a level 0 topic writes no heading.
  const int d = node->level - SectionPromote;
  // A leading DN_TITLE child writes the chapter paragraph itself, so the topic leaves it out.
  if (d == -1 && SectionPromote >= 2 && !(first && first->type == DN_TITLE))
    EmitMIFParagraph(HLPNodeText(node), "ZYQChapter");
  else if (d == 0 && SectionPromote > 0)
    EmitMIFParagraph(HLPNodeText(node), "ZYQLevel0");
  else if (d > 0)
    EmitMIFParagraph(HLPNodeText(node), HLPFormat("ZYQLevel%d", d).c_str());
  if (first) EmitMIFNodes(first);
}

void ParmTable(const dn* node) {
  // The 34 blanks fill "Prompt" up to the 40 columns used for that cell in the rows below; the two
  // formats have to change together. The leading "#" makes each row a comment to readers of the
  // format.
  std::string out = HLPFormat("#Name     Prompt%34.34sCount     Type\n", " ");
  const dn* c = node->child;
  while (c) {
    const dn* cells[4] = {};
    // The children are a flat list taken four to a row; a short last row leaves null cells.
    for (int i = 0; i < 4 && c; ++i, c = c->next) cells[i] = c;
    out +=
        HLPFormat("#%-9s%-40s%-10s%s\n", Escaped(HLPNodeText(cells[0])).c_str(), Escaped(HLPNodeText(cells[1])).c_str(),
                  Escaped(HLPNodeText(cells[2])).c_str(), Escaped(HLPNodeText(cells[3])).c_str());
    // A child starting with "the foll" right after a row is a caption. It gets its own line and is
    // skipped, so the next row starts at its name cell.
    if (c && strncasecmp(HLPNodeText(c), "the foll", 8) == 0) {
      out += "\n#" + Escaped(HLPNodeText(c)) + "\n";
      c = c->next;
    }
  }
  HLPWriteOutput(out);
}

// The block's own text is a ZYQLevel2 heading whatever SectionPromote says. Children that
// SplitFieldLabel cannot split are passed over.
void Fields(const dn* node) {
  EmitMIFParagraph(HLPNodeText(node), "ZYQLevel2");
  for (const dn* c = node->child; c; c = c->next) {
    const char* label = nullptr;
    const char* rest = nullptr;
    if (!SplitFieldLabel(HLPNodeText(c), &label, &rest)) continue;
    // The empty font tag after the label ends the emphasis, so the colon, the tab and the value
    // return to the paragraph's font.
    HLPWriteOutput(
        " <Para\n  <PgfTag `ZYQ_Detailed_Items'>\n  <ParaLine\n   <Font <FTag `ZYQemphasis'> <FLocked No>>\n"
        "   <String `" +
        TrimmedRight(Escaped(label)) +
        "'>\n   <Font <FTag `'> <FLocked No>>\n   <String `:'>\n   <Char Tab>\n   <String `" +
        TrimmedRight(Escaped(rest)) + "'>\n  >\n >\n");
  }
}

void Node(const dn* node) {
  switch (node->type) {
    case DN_TEXT:
      EmitMIFParagraph(HLPNodeText(node), "ZYQBody");
      if (node->child) EmitMIFNodes(node->child);
      break;
    case DN_VERBATIM:
      if (*HLPNodeText(node)) {
        EmitMIFBlankLine();
        EmitMIFVerbatimLines(HLPNodeText(node), false);
        EmitMIFBlankLine();
      }
      if (node->child) EmitMIFNodes(node->child);
      break;
    case DN_LIST:
      // The list itself writes nothing; the bullets come from the tag of its items.
      if (node->child) EmitMIFNodes(node->child);
      break;
    case DN_ITEM:
      EmitMIFParagraph(HLPNodeText(node), "ZYQBullet");
      break;
    case DN_TOPIC:
      Topic(node);
      break;
    case DN_PARM_TABLE:
      ParmTable(node);
      break;
    case DN_CALL:
      EmitMIFCall(node);
      break;
    case DN_PAGE:
      // A paragraph placed at the top of a page keeps the flow readable where a bare rule would not be.
      HLPWriteOutput(" <Para\n  <PgfTag `ZYQBody'>\n  <Pgf <PgfPlacement PageTop>>\n  <ParaLine\n  >\n >\n");
      break;
    case DN_TITLE: {
      std::string title = DNTitleName(node);
      if (*DNTitleDescription(node)) title += std::string(" - ") + DNTitleDescription(node);
      if (title.size() > 9999) title.resize(9999);
      // The same rule as in the LaTeX emitter: a parent one level above the promoted section level
      // makes the title a chapter.
      const bool chapter = SectionPromote > 0 && node->parent && SectionPromote == node->parent->level + 1;
      EmitMIFParagraph(title.c_str(), chapter ? "ZYQChapter" : "ZYQLevel0");
      break;
    }
    case DN_SEE_ALSO: {
      std::string text = "See Also: ";
      TopicList* list = GetSeeAlsoList(node);
      for (TopicList* e = list; e && (e->label || e->path); ++e) {
        // Comparing with the head of the list leaves out the comma before the first label. The
        // list is owned here and destroyed once the text is built.
        if (e != list) text += ", ";
        text += e->label ? e->label : "";
      }
      DestroyTopicList(list);
      if (text.size() > 29999) text.resize(29999);
      EmitMIFParagraph(text.c_str(), "ZYQBody");
      break;
    }
    case DN_INDEX:
      EmitMIFMarker(HLPNodeText(node));
      break;
    case DN_PORT:
    case DN_PARAMETER:
      Fields(node);
      break;
    case DN_KEYWORD:
    // A file name does not redirect the output here, as the whole document has to stay inside the
    // single text flow that EmitMIFDocument opens and closes.
    case DN_FILENAME:
    case DN_COND_TEX:
    case DN_COND_HLP:
    case DN_INCLUDE:
    case DN_ALIAS:
      break;
    default:
      // As comment lines, so that readers of the flow skip them.
      HLPWriteOutput(HLPFormat("#Unrecognised node in EmitMIF:%d\n", static_cast<int>(node->type)));
      if (node->text) HLPWriteOutput(HLPFormat("#[%s]\n", node->text));
      break;
  }
}

}  // namespace

// Strings in this format stand between a backquote and a quote, so neither may appear raw inside
// one; both become hex escapes, whose trailing space is part of the escape. Newlines pass through
// untouched, which lets callers escape first and split into lines afterwards.
void EscapeMIF(const char* text, std::string& out) {
  for (const char* p = text ? text : ""; *p; ++p) {
    switch (*p) {
      case '>':
        out += "\\>";
        break;
      case '\'':
        out += "\\xd5 ";
        break;
      case '`':
        out += "\\xd4 ";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += *p;
    }
  }
}

// Fills lines greedily, with the indent counted in the width: indent 9 and width 64 leave 55
// columns for words. Text without words appends nothing.
void WrapWordsWithIndent(const char* text, int indent, int width, std::string& out) {
  const std::string lead(indent > 0 ? static_cast<size_t>(indent) : 0, ' ');
  std::string line = lead;
  bool word = false;
  for (const char* p = text ? text : ""; *p;) {
    while (*p && std::strchr(" \t\n\r", *p)) ++p;
    if (!*p) break;
    const char* end = p;
    while (*end && !std::strchr(" \t\n\r", *end)) ++end;
    const std::string w(p, end);
    p = end;
    // The extra 1 is the joining blank. With indent 2 and width 10, "abcd efg hi" keeps "efg" on
    // the first line, as 6 + 1 + 3 is exactly 10, and wraps "hi". A word too long for the width
    // stands alone on its line, uncut.
    if (word && line.size() + 1 + w.size() > static_cast<size_t>(width)) {
      out += line + "\n";
      line = lead;
      word = false;
    }
    line += (word ? " " : "") + w;
    word = true;
  }
  if (word) out += line + "\n";
}

void EmitMIFNodes(const dn* node) {
  for (const dn* n = node; n; n = n->next) Node(n);
}

void EmitMIFDocument(dn* tree) {
  // The file identification has to be the first statement of the format. It, the opening of the
  // flow and the closing bracket are written even for a null tree, which gives a complete file
  // with an empty flow.
  HLPWriteOutput(HLPFormat("<MIFFile 3.00> # Generated by ZYQ program `%s' %s\n", "manual", IMPGetReleaseText()));
  HLPWriteOutput("<TextFlow\n <TFTag `A'>\n <TFAutoConnect Yes>\n");
  if (tree) {
    HLPDetachNext detach(tree);
    EmitMIFNodes(tree);
  }
  HLPWriteOutput(">\n");
}
