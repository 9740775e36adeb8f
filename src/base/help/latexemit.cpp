// Writing help documents as LaTeX: escaping, the sectioning commands a topic's level gives, tabbing tables
// and the typeset form of C call prototypes with their argument descriptions.
#include "base/help/latexemit.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "base/help/helplookup.h"
#include "base/help/helpout.h"
#include "base/help/helptree.h"
#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"

// Turns a help tree into LaTeX source by walking it in document order. EmitLaTeXDocument starts
// the walk, EmitLaTeXNodes steps along a chain of siblings, and Node picks the markup for a node's
// type and goes back to EmitLaTeXNodes for children that need the same treatment. Tables, calls
// and link lists read their own children instead, since position or type gives those a special
// meaning. Text is escaped on the way out except where LaTeX reads it literally or the node holds
// raw LaTeX. SectionPromote is shared with the interchange-format emitter and has to be set before
// a walk starts, because headings are chosen from it as they are met.
int SectionPromote = 0;

void SetSectionPromote(int levels) { SectionPromote = levels; }

int GetSectionPromote() { return SectionPromote; }

namespace {

std::string Escaped(const char* text) {
  std::string out;
  EscapeLaTeX(text, out);
  return out;
}

// Strips the whole run of newlines at the end, not just one, and turns null into an empty string.
// Topic needs this because the heading goes inside the braces of a sectioning command.
std::string WithoutFinalNewline(const char* text) {
  std::string s = text ? text : "";
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// The text is written unescaped, since LaTeX prints the contents of a verbatim environment
// literally and escapes would show up in the manual.
void Verbatim(const char* text) {
  HLPWriteOutput("\\vspace{-2.5mm}\n\\begin{verbatim}\n");
  HLPWriteOutput(text ? text : "");
  HLPWriteOutput("\\end{verbatim}\n\\vspace{-2.0mm}\n");
}

void Topic(const dn* node) {
  const dn* first = node->child;
  // A subtitle as the first child replaces the topic's own text in the heading. Node later skips
  // DN_SUBTITLE, so it is not printed a second time.
  const char* title = first && first->type == DN_SUBTITLE ? HLPNodeText(first) : HLPNodeText(node);
  const std::string heading = Escaped(WithoutFinalNewline(title).c_str());
  // The distance from the promoted section level picks the command. With SectionPromote 2, level 1
  // gives a chapter, 2 a section, 3 a subsection, 4 a subsubsection and 5 a paragraph. With
  // SectionPromote 0, level 0 gets no heading and level 1 is already a subsection.
  const int d = node->level - SectionPromote;
  // A topic that opens with a DN_TITLE gets no chapter here, because Title writes the chapter
  // heading itself when the walk reaches that child. Dropping the test would print two chapters.
  if (d == -1 && SectionPromote > 1 && !(first && first->type == DN_TITLE)) {
    HLPWriteOutput(HLPFormat("\n\\chapter{%s}\n\n\\index{%s}\n", heading.c_str(), heading.c_str()));
  } else if (node->level == SectionPromote && SectionPromote > 0) {
    HLPWriteOutput(HLPFormat("\n\\section{%s}\n\n\\index{%s}\n", heading.c_str(), heading.c_str()));
  } else if (d == 1) {
    HLPWriteOutput(HLPFormat("\\subsection{%s}\n", heading.c_str()));
  } else if (d == 2) {
    HLPWriteOutput(HLPFormat("\\subsubsection{%s}\n", heading.c_str()));
  } else if (d == 3) {
    HLPWriteOutput(HLPFormat("\\paragraph{%s}\n\n", heading.c_str()));
  }
  if (d > 3)
    IMPError(11, IMP_ERROR,
             NLSLookup("@TopicLevelMustBeGreaterThan4_NUM_EXP_:Topic level must be greater than 4.\nTopic (%d) = %s\n"),
             node->level, heading.c_str());
  if (node->child) EmitLaTeXNodes(node->child);
}

// The line ending in \kill is not printed; its sample words only set the column positions. Tab
// stops last no longer than their tabbing environment, so this has to follow every
// \begin{tabbing}.
void TabStops() {
  HLPWriteOutput("NameAAAAA \\= PromptAAAAAAAAAAAAAAAAAAAAAAA \\=CountAA \\= TypeAA \\kill\n");
  HLPWriteOutput("{\\bf Name} \\> {\\bf Prompt} \\> {\\bf Count} \\> {\\bf Type}\\\\\n");
  HLPWriteOutput("\\> \\> \\> \\\\\n");
}

// The children are a flat list read four at a time as name, prompt, count and type. Nothing marks
// where a row starts, so a missing or extra child shifts all the cells after it.
void ParmTable(const dn* node) {
  HLPWriteOutput("\n\\begin{tabbing}\n");
  TabStops();
  const dn* c = node->child;
  while (c) {
    const dn* cells[4] = {};
    // The loop header moves c along with i, so c ends on the first child after the row, or null. A
    // short last row leaves its remaining cells null.
    for (int i = 0; i < 4 && c; ++i, c = c->next) cells[i] = c;
    for (int i = 0; i < 3; ++i) HLPWriteOutput(Escaped(HLPNodeText(cells[i])) + " \\> ");
    // The row break goes between rows, so the last row ends without one.
    HLPWriteOutput(Escaped(HLPNodeText(cells[3])) + (c ? " \\\\\n" : "\n"));
    // Right after a row, a child starting with "the foll" in any case is a caption, not a name
    // cell. It is set as plain text between two tabbing environments and stepped over, which keeps
    // the grouping by four in step for the rows below it.
    if (c && strncasecmp(HLPNodeText(c), "the foll", 8) == 0) {
      HLPWriteOutput("\\end{tabbing}\n" + Escaped(HLPNodeText(c)) + "\n\\begin{tabbing}\n");
      TabStops();
      c = c->next;
    }
  }
  HLPWriteOutput("\\end{tabbing}\n");
}

void Title(const dn* node) {
  const std::string name = Escaped(DNTitleName(node));
  const std::string description = Escaped(DNTitleDescription(node));
  const std::string both = description.empty() ? name : name + " -- " + description;
  // The title becomes a chapter when its parent topic lies one level above the promoted section
  // level, for example a parent at level 1 with SectionPromote 2. A title without a parent is set
  // as a section.
  const bool chapter = node->parent && node->parent->level - SectionPromote == -1 && SectionPromote > 0;
  if (chapter) {
    HLPWriteOutput("\n\\chapter{" + both + "}\n\\index{" + name + "}\n\n");
    return;
  }
  if (!IMPGetEnv("SUPPRESSCLEARPAGE")) HLPWriteOutput("\\clearpage\n");
  HLPWriteOutput("\\section{" + both + "}\n\\index{" + name + "}\n");
}

// Serves both link lists and see-also boxes. The list ends at the first entry with neither label
// nor path, and it belongs to this function, which destroys it after the loop. Just the labels are
// printed, as the paths have no use on paper.
void Entries(const dn* node) {
  const bool links = node->type == DN_LINKS;
  TopicList* list = links ? GetLinksList(node) : GetSeeAlsoList(node);
  std::string out = links ? "\\begin{itemize}\n" : "\nSee Also: \\parbox[t]{4.3in}{\n";
  bool firstEntry = true;
  for (TopicList* e = list; e && (e->label || e->path); ++e) {
    const std::string label = Escaped(e->label ? e->label : "");
    if (links) {
      out += "\\item " + label + "\n";
    } else {
      if (!firstEntry) out += ", ";
      out += label;
    }
    firstEntry = false;
  }
  DestroyTopicList(list);
  out += links ? "\\end{itemize}\n" : "}\n\n";
  HLPWriteOutput(out);
}

void Node(const dn* node) {
  switch (node->type) {
    case DN_TEXT:
      HLPWriteOutput(Escaped(HLPNodeText(node)));
      if (node->child) EmitLaTeXNodes(node->child);
      break;
    case DN_VERBATIM:
      if (*HLPNodeText(node)) Verbatim(HLPNodeText(node));
      if (node->child) EmitLaTeXNodes(node->child);
      break;
    case DN_TOPIC:
      Topic(node);
      break;
    case DN_LIST:
      HLPWriteOutput("\\begin{itemize}\n");
      if (node->child) EmitLaTeXNodes(node->child);
      HLPWriteOutput("\\end{itemize}\n");
      break;
    case DN_ITEM:
      HLPWriteOutput("\\item " + Escaped(HLPNodeText(node)));
      break;
    case DN_PARM_TABLE:
      ParmTable(node);
      break;
    case DN_CALL:
      // A call node at level 0 is shown as it was written, with its children walked as ordinary
      // nodes. At other levels the text is parsed as a prototype and the children are taken as its
      // arguments.
      if (node->level == 0) {
        Verbatim(HLPNodeText(node));
        if (node->child) EmitLaTeXNodes(node->child);
      } else {
        EmitLaTeXCCall(node);
      }
      break;
    case DN_PAGE:
      HLPWriteOutput("\n\\pagebreak\n");
      break;
    case DN_TITLE:
      Title(node);
      break;
    case DN_FILENAME:
      // Output from here on goes to the named file, so the position of this node among its
      // siblings decides which text lands there.
      HLPRedirectOutput(HLPNodeText(node), ".tex");
      break;
    case DN_COND_TEX:
      // The text is already LaTeX, so escaping it would print its commands instead of running
      // them.
      HLPWriteOutput(HLPNodeText(node));
      break;
    case DN_SEE_ALSO:
    case DN_LINKS:
      Entries(node);
      break;
    case DN_INCLUDE:
      HLPWriteOutput(HLPFormat("\n#include `%s'\n\n", HLPNodeText(node)));
      break;
    case DN_INDEX:
      HLPWriteOutput("\\index{" + Escaped(HLPNodeText(node)) + "}\n");
      break;
    case DN_KEYWORD:
    case DN_COND_HLP:
    case DN_ALIAS:
    case DN_SUBTITLE:
      break;
    default:
      HLPWriteOutput(HLPFormat("Unrecognised node in EmitLatex:%d\n", static_cast<int>(node->type)));
      if (node->text) HLPWriteOutput(HLPFormat("[%s]\n", node->text));
      break;
  }
}

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// Counts spaces only; a tab ends the count, so a line led by a tab has indentation 0.
int Indentation(const char* line) {
  int n = 0;
  while (line[n] == ' ') ++n;
  return n;
}

// Without a further newline the result points at the terminator, which is what ends the loops in
// CallDescription.
const char* NextLine(const char* p) {
  const char* end = std::strchr(p, '\n');
  return end ? end + 1 : p + std::strlen(p);
}

// The argument's description: pieces at the base indentation are set as
// paragraphs, more deeply indented ones as verbatim blocks.
void CallDescription(const char* text) {
  // The first line sets the base. With lines indented 9, 9, 14, 14 and 9, the first two become a
  // paragraph, the next two a verbatim block and the last a new paragraph. A line indented less
  // than the base is set verbatim too.
  const int base = Indentation(text);
  const char* p = text;
  while (*p) {
    if (IsBlankLine(p) || Indentation(p) == base) {
      const char* end = NextLine(p);
      while (*end && (IsBlankLine(end) || Indentation(end) == base)) end = NextLine(end);
      HLPWriteOutput("\\hspace{1.1in}\\parbox[t]{3.9in}{\n" + Escaped(std::string(p, end).c_str()) + "}\n\n");
      p = end;
    } else {
      while (*p && IsBlankLine(p)) p = NextLine(p);
      const char* end = p;
      // The block takes at least one line and runs on until a line indented by exactly 12 or the
      // end of the text. The loop after it then cuts the block short at an earlier base-indented
      // line.
      do {
        end = NextLine(end);
      } while (*end && Indentation(end) != 12);
      // A piece that stops at a base-indented line ends there too, so no
      // line is set twice nor the walk stalls.
      for (const char* q = NextLine(p); q < end; q = NextLine(q))
        if (!IsBlankLine(q) && Indentation(q) == base) {
          end = q;
          break;
        }
      std::string piece(p, end);
      // One newline is dropped because the output string adds its own before the closing command.
      if (!piece.empty() && piece.back() == '\n') piece.pop_back();
      if (!IsBlankLine(piece.c_str()))
        HLPWriteOutput("\\vspace{-3.0mm}\n\\begin{verbatim}\n" + piece + "\n\\end{verbatim}\n\\vspace{-2.0mm}\n");
      p = end;
    }
  }
}

void CallArgument(const dn* argument) {
  std::string line = Escaped(HLPNodeText(argument));
  while (!line.empty() && (IsBlankOrTab(line.back()) || line.back() == '\n')) line.pop_back();
  size_t split = std::string::npos;
  for (size_t i = line.size(); i-- > 0;)
    if (line[i] == ' ' && (i == 0 || line[i - 1] != '\\')) {
      split = i;
      break;
    }
  std::string type = split == std::string::npos ? std::string() : line.substr(0, split);
  const std::string name = split == std::string::npos ? line : line.substr(split + 1);
  while (!type.empty() && IsBlankOrTab(type.front())) type.erase(0, 1);
  // A type of up to 8 characters shares a line with the name; "unsigned long", with 13, gets its
  // own line and the name goes below. The length is taken after escaping, so added backslashes
  // count.
  if (type.size() > 8) {
    HLPWriteOutput("\n\\makebox[2.0in][l]{\\bf " + type + "}\n\n\\vspace{-3mm}\n\n");
    HLPWriteOutput("\\hspace{0.9in}\\parbox[t]{3.9in}{\\bf " + name + "}\n\n");
  } else {
    HLPWriteOutput("\n\\makebox[0.9in][l]{\\bf " + type + "}\\ {\\bf " + name + "}\n");
  }
  HLPWriteOutput("\\vspace{-2mm}\n\n");
  const dn* description = argument->child;
  if (description && description->type == DN_VERBATIM && *HLPNodeText(description)) CallDescription(description->text);
}

}  // namespace

// Appends to out without clearing it, and takes null as empty text.
void EscapeLaTeX(const char* text, std::string& out) {
  for (const char* p = text ? text : ""; *p; ++p) {
    switch (*p) {
      case '#':
      case '$':
      case '%':
      case '&':
      case '_':
      case '{':
      case '}':
        out += '\\';
        out += *p;
        break;
      case '<':
      case '>':
      case '[':
      case ']':
        out += '$';
        out += *p;
        out += '$';
        // Puts a visible gap inside an empty pair of brackets. CallArgument relies on the
        // backslash before that space.
        if (p[0] == '[' && p[1] == ']') out += "\\ ";
        break;
      case '\\':
        out += "$\\backslash\\!$";
        break;
      case '^':
        out += "\\^{ }";
        break;
      case '|':
      case '~':
        out += "\\verb+";
        out += *p;
        out += '+';
        break;
      default:
        out += *p;
    }
  }
}

void EmitLaTeXCCall(const dn* call) {
  const std::string prototype = HLPNodeText(call);
  const size_t open = prototype.find('(');
  // Without an opening parenthesis nothing has been written yet, and the argument descriptions are
  // left out as well.
  if (open == std::string::npos) {
    Debug("Error parsing C call prototype.\n");
    return;
  }
  // The name is the last word before the parenthesis, found by scanning backwards. "int Foo (a,
  // b)" gives nameEnd 7 and nameStart 4, hence the name "Foo" and the type "int".
  size_t nameEnd = open;
  while (nameEnd > 0 && IsBlankOrTab(prototype[nameEnd - 1])) --nameEnd;
  size_t nameStart = nameEnd;
  while (nameStart > 0 && !IsBlankOrTab(prototype[nameStart - 1]) && prototype[nameStart - 1] != '\n') --nameStart;
  std::string type = prototype.substr(0, nameStart);
  while (!type.empty() && (IsBlankOrTab(type.back()) || type.back() == '\n')) type.pop_back();
  while (!type.empty() && (IsBlankOrTab(type.front()) || type.front() == '\n')) type.erase(0, 1);
  const std::string name = prototype.substr(nameStart, nameEnd - nameStart);
  // The list ends at the first closing parenthesis, or at the end of the text if there is none.
  const size_t close = prototype.find(')', open);
  const std::string inside =
      prototype.substr(open + 1, (close == std::string::npos ? prototype.size() : close) - open - 1);
  std::string arguments;
  // Blanks part words just as commas do, so "a b" and "a,b" both come out as "a, b". The prototype
  // is expected to list bare names, with the types given in the argument children.
  for (size_t i = 0; i < inside.size();) {
    while (i < inside.size() && std::strchr(" \t\n,", inside[i])) ++i;
    size_t end = i;
    while (end < inside.size() && !std::strchr(" \t\n,", inside[end])) ++end;
    if (end > i) arguments += (arguments.empty() ? "" : ", ") + inside.substr(i, end - i);
    i = end;
  }
  const std::string escapedType = Escaped(type.c_str());
  // Here the length is that of the unescaped type. An empty type takes the other branch and writes
  // an empty bold group.
  if (!type.empty() && type.size() <= 8)
    HLPWriteOutput("\n\\makebox[0.7in][l]{\\bf " + escapedType + "}");
  else
    HLPWriteOutput("\n{\\bf " + escapedType + "}");
  HLPWriteOutput("{\\bf " + Escaped(name.c_str()) + "( }\n\\parbox[t]{3.0in}{\\bf ");
  HLPWriteOutput(Escaped(arguments.c_str()) + " );}\n");
  for (const dn* a = call->child; a; a = a->next)
    if (a->type == DN_VERBATIM) CallArgument(a);
  HLPWriteOutput("\n");
}

void EmitLaTeXNodes(const dn* node) {
  for (const dn* n = node; n; n = n->next) Node(n);
}

void EmitLaTeXDocument(dn* tree) {
  if (!tree) return;
  // EmitLaTeXNodes follows next pointers, so the detaching object is a named local that lives
  // until the walk returns.
  HLPDetachNext detach(tree);
  EmitLaTeXNodes(tree);
}
