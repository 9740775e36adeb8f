// The line readers of the three source kinds and the recursive parsers of help constructs (paragraphs, lists,
// parameter tables, call sequences, see-also lists, titles, includes) that build the document tree.
#include "base/help/helpparse.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/help/helpchars.h"
#include "base/help/helpprepro.h"
#include "base/help/helptree.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"

namespace {

// Multi-line constructs gather at most this much text.
constexpr size_t kGatherLimit = 60928;
constexpr int kHelpError = 999;

struct ParseState {
  int lineCount = 0;
  std::string fileName;
  bool fortranHelp = false;
  bool ended = false;  // a script's "doc_end" ends its help for good
};

ParseState& Parse() {
  static ParseState state;
  return state;
}

const char* SkipHelpBlanks(const char* p) {
  while (*p && IsHelpBlankChar(*p)) ++p;
  return p;
}

// Reports a parse problem with the line counter and the file's name; an
// error unwinds to the caller's trap, a warning returns.
void ParseReport(int kind, const char* key) {
  IMPError(kHelpError, kind, NLSLookup(key), Parse().lineCount, Parse().fileName.c_str());
}

void CopyOut(char* line, const std::string& text) {
  const size_t length = std::min(text.size(), static_cast<size_t>(HLP_LINE_SIZE - 1));
  std::memcpy(line, text.data(), length);
  line[length] = '\0';
}

// The next physical line, cut to 511 characters with its tabs expanded to
// the next multiple of 8; null at the end of the input.
const char* ReadPhysical(FILE* fp, std::string& out) {
  const char* raw = DKReadLine(fp);
  if (!raw) return nullptr;
  ++Parse().lineCount;
  out.clear();
  for (size_t i = 0; raw[i] && i < HLP_LINE_SIZE - 1 && out.size() < HLP_LINE_SIZE - 2; ++i) {
    if (raw[i] == '\t') {
      do out += ' ';
      while (out.size() % 8 != 0 && out.size() < HLP_LINE_SIZE - 2);
    } else {
      out += raw[i];
    }
  }
  return out.c_str();
}

int Deliver(char* line, const char* text, int code) {
  CopyOut(line, std::string(text) + "\n");
  return code;
}

int ReadHLPLine(FILE* fp, char* line) {
  std::string physical;
  const char* p = ReadPhysical(fp, physical);
  if (!p) {
    line[0] = '\0';
    return HLP_END;
  }
  if (std::isdigit(static_cast<unsigned char>(*p))) return Deliver(line, p, HLP_HEADING);
  return Deliver(line, *p == ' ' ? p + 1 : p, HLP_LINE);
}

int ReadVRNLine(FILE* fp, char* line) {
  std::string physical;
  line[0] = '\0';
  while (const char* p = Parse().ended ? nullptr : ReadPhysical(fp, physical)) {
    p = SkipHelpBlanks(p);
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    p = SkipHelpBlanks(p);
    if (HelpStartsWith(p, "doc_end")) {
      Parse().ended = true;
      return HLP_END;
    }
    if (!HelpStartsWith(p, "doc")) continue;
    p += 3;
    if (*p == ' ') ++p;
    return Deliver(line, p, std::isdigit(static_cast<unsigned char>(*p)) ? HLP_HEADING : HLP_LINE);
  }
  return HLP_END;
}

int ReadFORTRANLine(FILE* fp, char* line) {
  std::string physical;
  line[0] = '\0';
  while (const char* p = ReadPhysical(fp, physical)) {
    if (HelpStartsWith(p, "C-1") || HelpStartsWith(p, "C+H") || HelpStartsWith(p, "C-H")) continue;
    if (HelpStartsWith(p, "C+") || HelpStartsWith(p, "C-")) {
      Parse().fortranHelp = HelpStartsWith(p, "C+");
      continue;
    }
    if (!Parse().fortranHelp) continue;
    const bool comment = *p == 'C' || *p == 'c';
    if (comment && std::isdigit(static_cast<unsigned char>(p[1]))) return Deliver(line, p + 1, HLP_HEADING);
    if (std::isdigit(static_cast<unsigned char>(*p))) return Deliver(line, p, HLP_HEADING);
    if (*p == 'C' && std::strncmp(p + 1, "       ", 7) == 0) return Deliver(line, p + 8, HLP_LINE);
    if (*p == ' ' && p[1] && !IsHelpBlankChar(p[1])) return Deliver(line, p + 1, HLP_LINE);
    return Deliver(line, comment ? p + 1 : p, HLP_LINE);
  }
  return HLP_END;
}

// One line of the input through the preprocessor.
struct Line {
  char text[HLP_LINE_SIZE];
  int code = HLP_END;
  int Read(FILE* fp) { return code = HLPPreproRead(fp, text); }
  void GiveBack() const {
    if (code != HLP_END) HLPPushBackLine(text, code);
  }
  bool Blank() const { return IsBlankLine(text); }
  const char* Body() const { return SkipHelpBlanks(text); }
  bool Begins(const char* tag) const { return HelpStartsWith(Body(), tag); }
};

dn* TextNode(dn* parent, uint32_t type, const std::string& text) {
  dn* node = NewDNode(parent, type);
  SetDNodeText(node, text.c_str());
  return node;
}

int ParseHelpItem(FILE* fp, dn* node);

int ParseParagraph(FILE* fp, dn* node) {
  Line l;
  std::string text;
  while (text.size() < kGatherLimit && l.Read(fp) == HLP_LINE && ClassifyHelpLine(l.text) == DN_TEXT) text += l.text;
  l.GiveBack();
  if (text.empty()) return 0;
  TextNode(node, DN_TEXT, text);
  return 1;
}

int ParseIndentedBlock(FILE* fp, dn* node) {
  Line l;
  std::string text;
  while (text.size() < kGatherLimit && l.Read(fp) == HLP_LINE &&
         (l.Blank() || ClassifyHelpLine(l.text) == DN_IMPLIED_VERBATIM))
    text += l.text;
  l.GiveBack();
  if (text.empty()) return 0;
  TextNode(node, DN_VERBATIM, text);
  return 1;
}

int ParseBlock(FILE* fp, dn* node, uint32_t type) {
  Line l;
  l.Read(fp);
  std::string text;
  for (;;) {
    if (l.Read(fp) == HLP_END) {
      ParseReport(IMP_WARNING,
                  "@UnexpectedEndOfInputLine_NUM_Of_FLN_:Unexpected end of input at line %d of file %s.\n");
      break;
    }
    if (l.Begins("@end")) break;
    if (text.size() < kGatherLimit) text += l.text;
  }
  if (text.empty()) return 0;
  TextNode(node, type, text);
  return 1;
}

int ParseList(FILE* fp, dn* node) {
  dn* list = NewDNode(node, DN_LIST);
  Line l;
  std::string item;
  bool open = false;
  auto close = [&] {
    if (open) TextNode(list, DN_ITEM, item);
    open = false;
  };
  while (l.Read(fp) == HLP_LINE) {
    const int cls = ClassifyHelpLine(l.text);
    if (cls == DN_LIST) {
      close();
      item = SkipHelpBlanks(std::strchr(l.text, '-') + 1);
      open = true;
    } else if (cls == DN_IMPLIED_VERBATIM && open) {
      item += l.Body();
    } else {
      break;
    }
  }
  close();
  l.GiveBack();
  return 1;
}

std::string Cell(const std::string& text) {
  std::string trimmed = text;
  while (!trimmed.empty() && IsHelpBlankChar(trimmed.back())) trimmed.pop_back();
  return IsBlankLine(trimmed.c_str()) ? "***" : text;
}

void ParseParmRow(dn* table, const char* line) {
  ++table->level;
  std::string row = line;
  if (!row.empty() && row.back() == '\n') row.pop_back();
  size_t at = 0;
  while (at < row.size() && IsHelpBlankChar(row[at])) ++at;
  size_t end = at;
  while (end < row.size() && !IsHelpBlankChar(row[end])) ++end;
  const std::string name = row.substr(at, end - at);
  size_t promptStart = end;
  while (promptStart < row.size() && IsHelpBlankChar(row[promptStart])) ++promptStart;
  const std::string prompt = promptStart < row.size() ? row.substr(promptStart, 39) : "";
  size_t countStart = std::min(row.size(), promptStart + 40);
  while (countStart < row.size() && IsHelpBlankChar(row[countStart])) ++countStart;
  size_t countEnd = countStart;
  while (countEnd < row.size() && !IsHelpBlankChar(row[countEnd])) ++countEnd;
  size_t typeStart = countEnd;
  while (typeStart < row.size() && IsHelpBlankChar(row[typeStart])) ++typeStart;
  const std::string type = row.substr(typeStart);
  TextNode(table, DN_TEXT, Cell(name));
  TextNode(table, DN_TEXT, Cell(prompt));
  TextNode(table, DN_TEXT, Cell(row.substr(countStart, countEnd - countStart)));
  TextNode(table, DN_TEXT, Cell(type));
  if (IsBlankLine(type.c_str()))
    ParseReport(IMP_WARNING,
                "@ProblemParsingDNPATAMTABLE_NUM_Of_FLN_:Problem parsing DN_PARM_TABLE at line %d, file %s.\n");
}

int ParseParmTable(FILE* fp, dn* node) {
  Line l;
  l.Read(fp);
  dn* table = NewDNode(node, DN_PARM_TABLE);
  if (l.Read(fp) != HLP_END && !l.Blank())
    ParseReport(IMP_WARNING, "@ExpectingBlankAtLine_NUM_Of_FLN_:Expecting blank at line %d of file %s.\n");
  auto skipBlanks = [&] {
    while (l.code == HLP_LINE && l.Blank()) l.Read(fp);
  };
  l.Read(fp);
  while (l.code == HLP_LINE) {
    if (!l.Blank()) {
      ParseParmRow(table, l.text);
      l.Read(fp);
      continue;
    }
    skipBlanks();
    if (l.code != HLP_LINE || !l.Begins("the following parameter")) break;
    TextNode(table, DN_TEXT, l.text);
    l.Read(fp);
    skipBlanks();
  }
  l.GiveBack();
  return 1;
}

bool BeginsWithBlank(const char* text) { return *text && IsHelpBlankChar(*text) && !IsBlankLine(text); }

int IsCallArgumentLine(const dn* call, const char* line) {
  if (call->level == 1) {
    const char* last = nullptr;
    for (const char* p = line; *p; ++p)
      if (!IsHelpBlankChar(*p)) last = p;
    return last && *last == ';';
  }
  const char* p = SkipHelpBlanks(line);
  if (!*p) return 0;
  while (*p && !IsHelpBlankChar(*p) && *p != '-') ++p;
  while (*p == ' ' || *p == '\t') ++p;
  return *p == '-';
}

int ParseCallSequence(FILE* fp, dn* node) {
  Line l;
  auto skipBlanks = [&] {
    while (l.code == HLP_LINE && l.Blank()) l.Read(fp);
  };
  l.Read(fp);
  skipBlanks();
  if (l.code == HLP_LINE && l.Begins("@call")) {
    l.Read(fp);
    skipBlanks();
  }
  if (l.code != HLP_LINE) {
    l.GiveBack();
    return 0;
  }
  std::string prototype = l.text;
  while (l.Read(fp) == HLP_LINE && BeginsWithBlank(l.text)) prototype += l.text;
  dn* call = TextNode(node, DN_CALL, prototype);
  call->level = HelpStartsWith(SkipHelpBlanks(prototype.c_str()), "CALL") ? 0 : 1;
  skipBlanks();
  while (l.code == HLP_LINE && !l.Begins("@end") && IsCallArgumentLine(call, l.text)) {
    dn* argument = TextNode(call, DN_VERBATIM, l.text);
    std::string description;
    while (l.Read(fp) == HLP_LINE && IsHelpBlankChar(l.text[0])) description += l.text;
    if (!description.empty()) {
      if (call->level == 0)
        SetDNodeText(argument, (std::string(argument->text) + description).c_str());
      else
        TextNode(argument, DN_VERBATIM, description);
    }
  }
  if (l.code == HLP_LINE && l.Begins("@end")) return 1;
  l.GiveBack();
  return 1;
}

int ParsePortBlock(FILE* fp, dn* node, uint32_t type) {
  Line l;
  auto skipBlanks = [&] {
    while (l.code == HLP_LINE && l.Blank()) l.Read(fp);
  };
  l.Read(fp);
  skipBlanks();
  if (l.code == HLP_LINE && (l.Begins("@port") || l.Begins("@par"))) {
    l.Read(fp);
    skipBlanks();
  }
  dn* block = nullptr;
  for (;; l.Read(fp)) {
    if (l.code != HLP_LINE) {
      ParseReport(IMP_WARNING,
                  "@ExpectingEndForPortParamLine_NUM_Of_FLN_:Expecting @end for @port/@parameteraround "
                  "line %d of file %s.\n");
      l.GiveBack();
      break;
    }
    if (l.Begins("@end")) break;
    if (l.Blank()) continue;
    if (!block)
      block = TextNode(node, type, l.text);
    else
      TextNode(block, DN_VERBATIM, l.text);
  }
  return block ? 1 : 0;
}

// The entries of one line after its colon (or the whole continuation
// line); answers whether the line ended right after a comma.
bool SeeAlsoEntries(dn* list, const char* from) {
  std::string text = from;
  while (!text.empty() && IsHelpBlankChar(text.back())) text.pop_back();
  const bool continues = !text.empty() && text.back() == ',';
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    std::string entry = text.substr(start, comma - start);
    const size_t first = entry.find_first_not_of(" \t\n\r\v\f");
    entry = first == std::string::npos ? "" : entry.substr(first);
    while (!entry.empty() && IsHelpBlankChar(entry.back())) entry.pop_back();
    if (!entry.empty()) TextNode(list, DN_TEXT, entry);
    start = comma + 1;
  }
  return continues;
}

int ParseSeeAlso(FILE* fp, dn* node, uint32_t type) {
  const char* improper = "@ImproperSeeLine_NUM_In_FLN_:Improper See Also: at line %d of file %s.\n";
  Line l;
  l.Read(fp);
  const char* colon = std::strchr(l.text, ':');
  if (!colon) ParseReport(IMP_ERROR, improper);
  dn* list = NewDNode(node, type);
  bool continues = SeeAlsoEntries(list, colon + 1);
  while (continues && list->child && l.Read(fp) == HLP_LINE)
    continues = SeeAlsoEntries(list, SkipHelpBlanks(l.text[0] ? l.text + 1 : l.text));
  if (!list->child) ParseReport(IMP_ERROR, improper);
  return 1;
}

int ParseBraceList(FILE* fp, dn* node, uint32_t type) {
  Line l;
  l.Read(fp);
  char group[HLP_LINE_SIZE];
  for (int n = 1; GetBraceArgument(l.text, group, n, sizeof group); ++n) TextNode(node, type, group);
  return 1;
}

bool AtRoot(const dn* node) { return node->type == DN_TOPIC && node->level == 0 && !node->parent; }

int ParseTitle(FILE* fp, dn* node, uint32_t type) {
  if (!AtRoot(node)) return 0;
  Line l;
  l.Read(fp);
  char name[HLP_LINE_SIZE];
  char description[HLP_LINE_SIZE];
  GetBraceArgument(l.text, name, 1, sizeof name);
  if (type == DN_TITLE) {
    GetBraceArgument(l.text, description, 2, sizeof description);
    SetDNTitle(NewDNode(node, DN_TITLE), name, description);
  } else {
    name[DN_FILENAME_MAX] = '\0';
    TextNode(node, DN_FILENAME, name);
  }
  return 1;
}

int ParseSubtitle(FILE* fp, dn* node) {
  if (node->type != DN_TOPIC || node->child) return 0;
  Line l;
  l.Read(fp);
  char group[HLP_LINE_SIZE];
  GetBraceArgument(l.text, group, 1, sizeof group);
  TextNode(node, DN_SUBTITLE, group);
  return 1;
}

int ParseInclude(FILE* fp, dn* node) {
  Line l;
  l.Read(fp);
  char group[HLP_LINE_SIZE];
  int level = node->level + 1;
  if (GetBraceArgument(l.text, group, 2, sizeof group) && *SkipHelpBlanks(group)) level = std::atoi(group);
  if (level < node->level + 1) {
    l.GiveBack();
    return 0;
  }
  GetBraceArgument(l.text, group, 1, sizeof group);
  dn* include = TextNode(node, DN_INCLUDE, group);
  include->level = level;
  if (GetBraceArgument(l.text, group, 3, sizeof group)) TextNode(include, DN_TEXT, group);
  return 1;
}

int FReadSection(FILE* fp, dn* node) {
  if (node->type != DN_TOPIC)
    IMPError(kHelpError, IMP_ERROR, "%s", NLSLookup("@AbordedFReadSection:Aborted FReadSection.\n"));
  Line l;
  l.Read(fp);
  const int level = std::atoi(l.text);
  if (level > node->level + 1) ParseReport(IMP_ERROR, "@LevelErrLine_NUM_Of_FLN_:Level error at line %d in file %s.\n");
  if (level < node->level + 1) {
    l.GiveBack();
    return 0;
  }
  const char* title = l.text;
  while (std::isdigit(static_cast<unsigned char>(*title))) ++title;
  std::string text = SkipHelpBlanks(title);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  dn* topic = TextNode(node, DN_TOPIC, text);
  topic->level = level;
  if (HelpStartsWith(text.c_str(), "CALL SEQUENCE")) ParseCallSequence(fp, topic);
  while (ParseHelpItem(fp, topic)) {
  }
  return 1;
}

int ParseHelpItem(FILE* fp, dn* node) {
  Line l;
  if (l.Read(fp) == HLP_END) return 0;
  l.GiveBack();
  const int cls = l.code == HLP_HEADING ? HLP_HEADING : ClassifyHelpLine(l.text);
  switch (cls) {
    case HLP_HEADING:
      return FReadSection(fp, node);
    case DN_PARM_TABLE:
      return ParseParmTable(fp, node);
    case DN_LIST:
      return ParseList(fp, node);
    case DN_TITLE:
    case DN_FILENAME:
      return ParseTitle(fp, node, cls);
    case DN_SUBTITLE:
      return ParseSubtitle(fp, node);
    case DN_PAGE:
      l.Read(fp);
      NewDNode(node, DN_PAGE);
      return 1;
    case DN_KEYWORD:
    case DN_COMPATIBILITY:
    case DN_ALIAS:
    case DN_INDEX:
      return ParseBraceList(fp, node, cls);
    case DN_VERBATIM:
    case DN_COND_HLP:
    case DN_COND_TEX:
      return ParseBlock(fp, node, cls);
    case DN_CALL:
      return ParseCallSequence(fp, node);
    case DN_PARAMETER:
    case DN_PORT:
      return ParsePortBlock(fp, node, cls);
    case DN_INCLUDE:
      return ParseInclude(fp, node);
    case DN_SEE_ALSO:
    case DN_LINKS:
      return ParseSeeAlso(fp, node, cls);
    case DN_IMPLIED_VERBATIM:
      return ParseIndentedBlock(fp, node);
    default:
      return ParseParagraph(fp, node);
  }
}

struct TreeFree {
  void operator()(dn* node) const { DeleteDNode(node); }
};

// Puts the former line reader back on every way out of a parse.
struct ReaderScope {
  HLPLineReader former;
  explicit ReaderScope(HLPLineReader reader) : former(HLPSetLineReader(reader)) { HLPResetPrepro(); }
  ~ReaderScope() {
    HLPSetLineReader(former);
    HLPResetPrepro();
  }
};

dn* ParseWith(const char* path, HLPLineReader reader, bool helpSwitch) {
  DKCloser file(DKOpen(path, 4, "r"));
  std::unique_ptr<dn, TreeFree> root(NewDNode(nullptr, DN_TOPIC));
  SetDNodeText(root.get(), path);
  if (!file.fp) return root.release();
  ParseState& s = Parse();
  s.lineCount = 0;
  s.fileName = path ? path : "";
  s.fortranHelp = helpSwitch;
  s.ended = false;
  ReaderScope scope(reader);
  while (ParseHelpItem(file.fp, root.get())) {
  }
  file.Close();
  return root.release();
}

}  // namespace

int ClassifyHelpLine(const char* line) {
  const char* p = SkipHelpBlanks(line);
  if (HelpStartsWith(p, "Name    ")) {
    const char* q = SkipHelpBlanks(p + 8);
    if (HelpStartsWith(q, "Prompt")) return DN_PARM_TABLE;
  }
  if (*p == '-') return DN_LIST;
  static const struct {
    const char* tag;
    int cls;
  } tags[] = {{"@title", DN_TITLE},       {"@subti", DN_SUBTITLE},  {"@filen", DN_FILENAME},
              {"@page", DN_PAGE},         {"@keyword", DN_KEYWORD}, {"@verbatim", DN_VERBATIM},
              {"@ifhlp", DN_COND_HLP},    {"@iftex", DN_COND_TEX},  {"@call", DN_CALL},
              {"@para", DN_PARAMETER},    {"@port", DN_PORT},       {"@compat", DN_COMPATIBILITY},
              {"@include", DN_INCLUDE},   {"@alias", DN_ALIAS},     {"@index", DN_INDEX},
              {"See Also:", DN_SEE_ALSO}, {"Links", DN_LINKS}};
  for (const auto& t : tags)
    if (HelpStartsWith(p, t.tag)) return t.cls;
  if ((IsHelpBlankChar(*line) && !IsBlankLine(line) && *p) || HelpStartsWith(p, "VORN>")) return DN_IMPLIED_VERBATIM;
  return DN_TEXT;
}

dn* HLPParse(const char* path) { return ParseWith(path, ReadHLPLine, true); }
dn* VRNParse(const char* path) { return ParseWith(path, ReadVRNLine, true); }
dn* FORTRANParse(const char* path) { return ParseWith(path, ReadFORTRANLine, false); }
