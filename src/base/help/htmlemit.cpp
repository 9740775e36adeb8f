// Writing help documents as gateway HTML pages: escaping with the first address linked, gateway links
// (recorded in "toc.txt" on request), the node layout shared with the compiled-help pages, and the menu form
// of long documents.
#include "base/help/htmlemit.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "base/help/helplookup.h"
#include "base/help/helpout.h"
#include "base/help/helptree.h"
#include "base/help/latexemit.h"
#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/textutil.h"
#include "base/low/utilities.h"

namespace {

const char kGatewayBase[] = "http://localhost/cgi-bin/zyqhlp/";
const char kAboutAddress[] = "http://localhost/dev_corner/zyqhlp_gateway.html";

const char kStyleSheet[] =
    "<STYLE TYPE=\"text/css\">\n<!--\n"
    "Body { font-family: arial, helvetica, sans-serif; font-size: small; background-color: #FFFFEA }\n"
    "P { font-family: arial, helvetica, sans-serif; font-size: small }\n"
    "H1 { font-family: arial, helvetica, sans-serif; font-weight: bold; font-size: 233%; color: red }\n"
    "H2 { font-family: arial, helvetica, sans-serif; font-weight: bold; font-size: 200% }\n"
    "H3 { font-family: arial, helvetica, sans-serif; font-weight: bold; font-size: 166% }\n"
    "H4 { font-family: arial, helvetica, sans-serif; font-weight: bold; font-size: 133% }\n"
    "H5 { font-family: arial, helvetica, sans-serif; font-weight: bold; font-size: 100% }\n"
    "-->\n</STYLE>";

const char kCompiledStyleSheet[] =
    "<STYLE TYPE=\"text/css\">\n<!--\n"
    "body { padding-left: 50pt; padding-right: 50pt; font-family: arial, helvetica, sans-serif; font-size: small; "
    "background-color: #FFFFFF }\n"
    "h1 { font-family: verdana, sans-serif; font-weight: bold; font-size: x-large; color: #990033; text-align: center "
    "}\n"
    "h2 { font-family: verdana, sans-serif; font-weight: bold; font-size: medium; color: #990033; text-align: center "
    "}\n"
    "h3, h4, h5 { font-family: verdana, sans-serif; font-weight: bold; font-size: medium; color: #990033 }\n"
    ".tiny { font-family: verdana, sans-serif; font-size: x-small; background-color: #FFFFFF }\n"
    ".bartype { font-family: arial, helvetica, sans-serif; font-weight: bold; font-size: small; color: #FFFFFF; "
    "background-color: #990033 }\n"
    ".verbatim { background-color: #EEEEEE }\n"
    ".parmtype { font-family: verdana, sans-serif; font-size: small; font-weight: bold }\n"
    ".parmdesc { padding-left: 3.0em; padding-top: 1.0ex; padding-bottom: 1.0ex; font-family: arial, helvetica, "
    "sans-serif; font-size: small }\n"
    ".parmcs { padding-left: 3.0em; font-size: medium; font-family: monospace; font-weight: bold; text-indent: -3.0em "
    "}\n"
    "-->\n</STYLE>";

const char kDeveloperLink[] =
    "<a href=\"http://localhost/dev_corner/dev_corner.html\"><img src=\"zyq_logo_sm.bmp\" BORDER=0 "
    "alt=\"Developer's Corner\" height=32 width=32></a>";
const char kCopyright[] = "Copyright notice";

// The compiled-help pages: the mode of the running call, and what lasts from call to call (the page being
// written, read mode once entered, whether the contents page was listed).
enum { kGatewayMode = 0, kCreateMode = 1, kReadMode = 2 };

struct Compiled {
  bool on = false;  // a compiled-help call is running
  int mode = kGatewayMode;
  bool readEntered = false;
  bool contentsListed = false;
  std::string page;
  FILE* toc = nullptr;  // create mode's "toc.txt"
  std::vector<std::pair<std::string, std::string>> table;
};

Compiled& CH() {
  static Compiled state;
  return state;
}

// The table of contents a call records its links in, open only during a call that asked for it.
FILE*& TocFile() {
  static FILE* toc = nullptr;
  return toc;
}

const char* StyleSheet() { return CH().on ? kCompiledStyleSheet : kStyleSheet; }

std::string Escaped(const char* text) {
  std::string out;
  EscapeHTML(text, out);
  return out;
}

std::string Link(const char* path) {
  std::string out;
  if (CH().on)
    MakeCompiledHelpLink(path, out);
  else
    MakeGatewayLink(path, out);
  return out;
}

// The key a topic path is listed under: escaped, blanks as "+".
std::string TopicKey(const char* path) {
  std::string key;
  EscapeHTML(path, key);
  for (char& c : key)
    if (c == ' ') c = '+';
  return key;
}

// The page file name of a topic path; a line end ends it.
std::string PageName(const char* path) {
  static const char from[] = "| \\/'\"<>*?:";
  static const char to[] = "_}^~[{LGSQC";
  std::string page;
  for (const char* p = path ? path : ""; *p && *p != '\n'; ++p) {
    const char* at = std::strchr(from, *p);
    page += at ? to[at - from] : *p;
  }
  return page;
}

std::string BookOf(const std::string& page) { return page.substr(0, page.find('_')); }

std::string Footer() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return HLPFormat(
      "<hr/><p class=\"tiny\" align=\"center\"><i>Build date: %02.2d-%02.2d-%d</i><br/><i><a "
      "href=\"copyright.html\">%s</a></i></p>",
      local.tm_mon + 1, local.tm_mday, local.tm_year + 1900, kCopyright);
}

// The head of a compiled-help topic: in read mode a listed topic starts its own page file. A call sequence
// topic gets none; answers whether the heading follows.
bool CompiledTopicHead(const dn* node, const std::string& heading) {
  if (strncasecmp(heading.c_str(), "CALL SEQUENCE", 13) == 0) return false;
  Compiled& ch = CH();
  if (ch.mode == kReadMode) {
    std::string key;
    BuildTopicKey(node, key);
    if (const char* page = LookupTocEntry(TopicKey(key.c_str()).c_str())) {
      const std::string name = page;
      HLPWriteOutput(Footer());
      if (HLPRedirectOutput(name.c_str(), "")) ch.page = name;
    }
  }
  HLPWriteOutput("\n<HEAD><TITLE>" + heading +
                 "</TITLE><LINK REL=STYLESHEET HREF=\"hbstyles.css\" TYPE=\"text/css\"></HEAD>\n\n");
  const dn* parent = node->parent;
  if (parent && parent->type != DN_TREE_ROOT && parent->type != DN_FOREST_ROOT) {
    char path[HLP_PATH_SIZE] = "";
    GetTopicPath(parent, path);
    HLPWriteOutput("<table border=0 width=100%><tr><td colwidth=\"90%\">Book: " + BookOf(ch.page) +
                   "</td><td rowspan=\"2\">" + kDeveloperLink + "</td></tr>\n<tr><td>Parent Topic: <a href=\"" +
                   Link(path) + "\">" + Escaped(HLPNodeText(parent)) + "</a></td></tr></table><hr/>");
  }
  return true;
}

void CompiledCall(const dn* node) {
  const char* bar = "\n<div class=bartype>%s</div>\n<p></p>\n";
  std::string out = HLPFormat("\n<div class=bartype>%s</div>\n\n", "Call Sequence");
  out += "<p class=parmcs>\n" + std::string(HLPNodeText(node)) + "</p>";
  HLPWriteOutput(out);
  if (node->level == 1) {
    const dn* first = node->child;
    if (first && first->child && *HLPNodeText(first->child)) HLPWriteOutput(HLPFormat(bar, "Parameters"));
    for (const dn* a = node->child; a; a = a->next) {
      if (a->type != DN_VERBATIM) continue;
      std::string arg = "<div class=parmtype>" + Escaped(HLPNodeText(a)) + "</div>\n";
      if (a->child) arg += "<div class=parmdesc>" + Escaped(HLPNodeText(a->child)) + "</div>\n";
      HLPWriteOutput(arg);
    }
  } else if (node->child) {
    EmitHTMLDocNodes(node->child, 0);
  }
  HLPWriteOutput(HLPFormat(bar, "Remarks"));
}

void CompiledCompatibility(const dn* node) {
  HLPWriteOutput(HLPFormat("\n<div class=bartype>%s</div>\n\n", "Compatibility"));
  const std::string& page = CH().page;
  const size_t underscore = page.find('_');
  const std::string rest = underscore == std::string::npos ? "" : page.substr(underscore);
  const bool scriptBook = strncasecmp(page.c_str(), "vorn", 4) == 0;
  const char* text = HLPNodeText(node);
  std::string out = "<PRE>\n";
  if (strcasecmp(text, "CSE") == 0)
    out += scriptBook
               ? HLPFormat("<b>VORN</b>, <a href=\"ms-its:vbvorn.chm::/vbvorn%s\">VB</a>, <b>Java</b>\n", rest.c_str())
               : HLPFormat("<a href=\"ms-its:vorn.chm::/vorn%s\">VORN</a>, <b>VB</b>, <b>Java</b>\n", rest.c_str());
  else if (strcasecmp(text, "VB VORN") == 0 || strcasecmp(text, "VORN VB") == 0)
    out += scriptBook ? HLPFormat("<b>VORN</b>, <a href=\"ms-its:vbvorn.chm::/vbvorn%s\">VB</a>\n", rest.c_str())
                      : HLPFormat("<a href=\"ms-its:vorn.chm::/vorn%s\">VORN</a>, <b>VB</b> \n", rest.c_str());
  else
    out += "<b>" + std::string(text) + "</b>";
  HLPWriteOutput(out + "</PRE>");
}

std::string Trimmed(const std::string& text) {
  std::string s = text;
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

void Topic(const dn* node, bool stop) {
  const dn* first = node->child;
  std::string heading = first && first->type == DN_SUBTITLE ? Escaped(HLPNodeText(first)) : Escaped(HLPNodeText(node));
  while (!heading.empty() && heading.back() == '\n') heading.pop_back();
  const int d = node->level - SectionPromote;
  const char* h = heading.c_str();
  const bool compiled = CH().on;
  const bool headed = !compiled || CompiledTopicHead(node, heading);
  if (!headed) {
  } else if (d == -1 && SectionPromote > 1 && !(first && first->type == DN_TITLE))
    HLPWriteOutput(HLPFormat("\n<H1>%s</H1>\n\n", h));
  else if (d == 0 && SectionPromote > 0)
    HLPWriteOutput(HLPFormat("\n<H2>%s</H2>\n\n", h));
  else if (d == 1)
    HLPWriteOutput(HLPFormat("<H3>%s</H3>\n", h));
  else if (d == 2)
    HLPWriteOutput(HLPFormat("<H4>%s</H4>\n", h));
  else if (d == 3 || (compiled && d == 4))
    HLPWriteOutput(HLPFormat("<H5>%s</H5>\n", h));
  else if (d == 4)
    HLPWriteOutput(HLPFormat("<br><b>%s</b><br>\n", h));
  if (d > 4) {
    // MkName formats into its own ring of names, which the error copies.
    const char* text =
        MkName(NLSLookup("@TopicLevelMustNotBeGreaterThan4_NUM_NUM_:Topic level must not be greater than "
                         "4.\nTopic (%d) = %s\n"),
               node->level, h);
    IMPError(11, IMP_ERROR, "%s", text);
  }
  if (!first || (stop && first->type == DN_TOPIC)) return;
  EmitHTMLNodes(first, stop);
}

void ParmTable(const dn* node) {
  std::string out = HLPFormat("<pre>Name     Prompt%34.34sCount     Type\n", " ");
  const dn* c = node->child;
  for (int row = 0; row < node->level && c; ++row) {
    const dn* cells[4] = {};
    for (int i = 0; i < 4 && c; ++i, c = c->next) cells[i] = c;
    out +=
        HLPFormat("%-9s%-40s%-10s%s\n", Escaped(HLPNodeText(cells[0])).c_str(), Escaped(HLPNodeText(cells[1])).c_str(),
                  Escaped(HLPNodeText(cells[2])).c_str(), Escaped(HLPNodeText(cells[3])).c_str());
    if (c && strncasecmp(HLPNodeText(c), "the foll", 8) == 0) {
      out += "\n" + Escaped(HLPNodeText(c)) + "\n";
      c = c->next;
    }
  }
  HLPWriteOutput(out + "</pre>\n");
}

void Call(const dn* node) {
  HLPWriteOutput("<PRE>\n<b>" + std::string(HLPNodeText(node)) + "</b></PRE>");
  if (node->level == 0) {
    if (node->child) EmitHTMLNodes(node->child, 0);
  } else {
    HLPWriteOutput("\n");
    const dn* first = node->child;
    if (first && first->child && *HLPNodeText(first->child)) HLPWriteOutput("<b>Parameters</b><br><br>");
    EmitHTMLCallArguments(node);
  }
  HLPWriteOutput("<b>Remarks</b><br><br>");
}

void Title(const dn* node) {
  const std::string name = Escaped(DNTitleName(node));
  const std::string description = Escaped(DNTitleDescription(node));
  const std::string both = description.empty() ? name : name + " -- " + description;
  HLPWriteOutput("\n<HEAD><TITLE>" + both + "</TITLE>" + StyleSheet() + "</HEAD>\n\n");
  HLPWriteOutput("\n<H1>" + both + "</H1>\n");
}

void Fields(const dn* node) {
  std::string out = "\n<H3>" + Escaped(HLPNodeText(node)) + "</h3>\n<table>\n";
  for (const dn* c = node->child; c; c = c->next) {
    const char* label = nullptr;
    const char* rest = nullptr;
    if (!SplitFieldLabel(HLPNodeText(c), &label, &rest) || !label) continue;
    const std::string l = Trimmed(label);
    const std::string r = Trimmed(rest ? rest : "");
    out += "<tr><td><i>" + Escaped(l.c_str()) + ":</i></td><td><b>" + Escaped(r.c_str()) + "</b></td></tr>\n";
  }
  HLPWriteOutput(out + "</table><p>\n");
}

void Entries(const dn* node) {
  const bool links = node->type == DN_LINKS;
  TopicList* list = links ? GetLinksList(node) : GetSeeAlsoList(node);
  const bool compiled = CH().on;
  std::string out = links      ? "<UL>\n"
                    : compiled ? HLPFormat("\n<div class=bartype>%s</div><p>\n\n", "See Also")
                               : "\nSee Also: ";
  bool firstEntry = true;
  for (TopicList* e = list; e && (e->label || e->path); ++e) {
    const char* path = e->path ? e->path : "";
    if (!links && !firstEntry) out += ", ";
    out += links ? "<LI> <A HREF = \"" : "<A HREF = \"";
    out += (compiled && links && strncasecmp(path, "HTML:", 5) == 0 ? std::string(path + 5) : Link(path)) + "\">" +
           Escaped(e->label ? e->label : "") + "</A>";
    if (links) out += compiled ? "</LI>" : "\n";
    firstEntry = false;
  }
  DestroyTopicList(list);
  HLPWriteOutput(out + (links ? "</UL>\n" : compiled ? "</p>\n" : "<P>\n"));
}

void Node(const dn* node, bool stop) {
  if (CH().on) {
    switch (node->type) {
      case DN_VERBATIM:
        if (*HLPNodeText(node)) HLPWriteOutput("<PRE class=verbatim>\n" + Escaped(HLPNodeText(node)) + "</PRE>\n");
        if (node->child) EmitHTMLNodes(node->child, stop);
        return;
      case DN_CALL:
        CompiledCall(node);
        return;
      case DN_COMPATIBILITY:
        CompiledCompatibility(node);
        return;
      default:
        break;
    }
  }
  switch (node->type) {
    case DN_TEXT:
      EmitHTMLParagraphs(node);
      if (node->child) EmitHTMLNodes(node->child, stop);
      break;
    case DN_VERBATIM:
      if (*HLPNodeText(node)) HLPWriteOutput("<PRE>\n" + Escaped(HLPNodeText(node)) + "</PRE>\n");
      if (node->child) EmitHTMLNodes(node->child, stop);
      break;
    case DN_TOPIC:
      Topic(node, stop);
      break;
    case DN_LIST:
      HLPWriteOutput("<UL>\n");
      if (node->child) EmitHTMLNodes(node->child, stop);
      HLPWriteOutput("</UL>\n");
      break;
    case DN_ITEM:
      HLPWriteOutput("<LI> " + Escaped(HLPNodeText(node)));
      break;
    case DN_PARM_TABLE:
      ParmTable(node);
      break;
    case DN_CALL:
      Call(node);
      break;
    case DN_PAGE:
      HLPWriteOutput("\n<HR>\n");
      break;
    case DN_TITLE:
      Title(node);
      break;
    case DN_FILENAME:
      HLPWriteOutput("<hr>\n<tt>@filename{" + std::string(HLPNodeText(node)) + "}</tt><p>\n");
      break;
    case DN_SEE_ALSO:
    case DN_LINKS:
      Entries(node);
      break;
    case DN_INCLUDE:
      HLPWriteOutput("<tt>@include{" + std::string(HLPNodeText(node)) + "}</tt><p>\n");
      break;
    case DN_PORT:
    case DN_PARAMETER:
      Fields(node);
      break;
    case DN_COMPATIBILITY:
      HLPWriteOutput("<b>Compatibility</b><br><br><PRE>\n<b>" + std::string(HLPNodeText(node)) + "</b></PRE>");
      break;
    case DN_KEYWORD:
    case DN_COND_TEX:
    case DN_COND_HLP:
    case DN_ALIAS:
    case DN_INDEX:
    case DN_SUBTITLE:
      break;
    default:
      HLPWriteOutput(HLPFormat("Unrecognised node in EmitHTML:%d\n", static_cast<int>(node->type)));
      if (node->text) HLPWriteOutput(HLPFormat("[%s]\n", node->text));
      break;
  }
}

std::string ParentLink(const dn* node, const char* end) {
  const dn* parent = node->parent;
  if (!parent || parent->type == DN_TREE_ROOT || parent->type == DN_FOREST_ROOT) return "";
  char path[HLP_PATH_SIZE] = "";
  GetTopicPath(parent, path);
  return "Parent Topic: <A href=\"" + Link(path) + "\">" + Escaped(HLPNodeText(parent)) + end;
}

void SubtopicMenu(const dn* topic, dn* top) {
  TopicList* list = GetSubtopicList(topic);
  if (!list) return;
  Compiled& ch = CH();
  if (ch.on && ch.mode == kCreateMode && ch.toc && !ch.contentsListed) {
    const dn* forest = topic;
    while (forest->parent) forest = forest->parent;
    const dn* first = forest->type == DN_FOREST_ROOT ? forest->child : forest;
    std::fprintf(ch.toc, "%s toc.htm\n", HLPNodeText(first));
    ch.contentsListed = true;
  }
  HLPWriteOutput("<ul>\n");
  for (TopicList* e = list; e->label || e->path; ++e) {
    const char* path = e->path ? e->path : "";
    HLPWriteOutput("<LI> <A href=\"" + Link(path) + "\">" + (e->label ? e->label : "") + "</a>\n");
    const dn* sub = FindTopic(top, path);
    if (sub)
      SubtopicMenu(sub, top);
    else
      Debug("Could not find:%s\n", path);
  }
  DestroyTopicList(list);
  HLPWriteOutput("</ul>\n");
}

}  // namespace

void EscapeHTML(const char* text, std::string& out) {
  std::string e;
  for (const char* p = text ? text : ""; *p; ++p) {
    switch (*p) {
      case '"':
        e += "&quot;";
        break;
      case '&':
        e += "&amp;";
        break;
      case '<':
        e += "&lt;";
        break;
      case '>':
        e += "&gt;";
        break;
      default:
        e += *p;
    }
  }
  const size_t at = e.find("http:");
  if (at != std::string::npos) {
    size_t end = e.find_first_of(" \t\n", at);
    if (end == std::string::npos) end = e.size();
    if (e[end - 1] == '.') --end;
    const std::string address = e.substr(at, end - at);
    e.replace(at, end - at, "<a href=\"" + address + "\">" + address + "</a>");
  }
  out += e;
}

void MakeGatewayLink(const char* path, std::string& out) {
  const char* gateway = IMPGetEnv("ZYQHLPGATEWAY");
  out += gateway ? std::string(gateway) + "/" : std::string(kGatewayBase);
  std::string escaped;
  EscapeHTML(path, escaped);
  if (FILE* toc = TocFile()) {
    std::fprintf(toc, "%s\n", escaped.c_str());
    std::fflush(toc);
  }
  for (char& c : escaped)
    if (c == ' ') c = '+';
  out += escaped;
}

void EmitHTMLParagraphs(const dn* node) {
  const std::string text = Escaped(HLPNodeText(node));
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find("\n\n", start);
    if (at == std::string::npos) break;
    out += text.substr(start, at - start) + "<p>\n";
    start = text.find_first_not_of('\n', at);
    if (start == std::string::npos) start = text.size();
  }
  if (start < text.size()) out += text.substr(start) + "<P>\n";
  HLPWriteOutput(out);
}

void EmitHTMLCallArguments(const dn* call) {
  for (const dn* a = call ? call->child : nullptr; a; a = a->next) {
    if (a->type != DN_VERBATIM) continue;
    std::string out = "<pre>\n<b>" + Escaped(HLPNodeText(a)) + "</b>";
    if (a->child) out += Escaped(HLPNodeText(a->child));
    HLPWriteOutput(out + "</pre>\n");
  }
}

void EmitHTMLNodes(const dn* node, int stop) {
  for (const dn* n = node; n; n = n->next) {
    if (stop && n != node && n->type == DN_TOPIC) break;
    Node(n, stop != 0);
  }
}

void EmitHTMLSubtopicMenu(const dn* topic) {
  if (!topic) return;
  dn* top = const_cast<dn*>(topic);
  while (top->parent && top->parent->type != DN_FOREST_ROOT) top = top->parent;
  SubtopicMenu(topic, top);
}

namespace {

// One page: the parent link, the style sheet, the content whole or as its introduction and menu, the bottom
// parent link (not on the page files of read mode) and the about link.
void Page(dn* topic) {
  HLPWriteOutput(ParentLink(topic, "</a><hr>\n"));
  const size_t length = DNodeTextLength(topic, 0);
  const char* toc = IMPGetEnv("ZYQHLP_TOC");
  const bool menu = toc && strcasecmp(toc, "ON") == 0    ? true
                    : toc && strcasecmp(toc, "OFF") == 0 ? false
                                                         : length > 9999;
  HLPWriteOutput(std::string("\n<HEAD>") + StyleSheet() + "</HEAD>\n\n");
  if (menu) {
    EmitHTMLNodes(topic, 1);
    EmitHTMLSubtopicMenu(topic);
  } else {
    EmitHTMLNodes(topic, 0);
  }
  if (!(CH().on && CH().mode == kReadMode)) HLPWriteOutput("<hr>\n" + ParentLink(topic, "</a><br>\n"));
  const char* about = IMPGetEnv("ZYQHLP_ABOUT");
  HLPWriteOutput(HLPFormat("<a href=\"%s\">About ZYQ Help Gateway</a>\n", about ? about : kAboutAddress));
}

void ReadTocTable(Compiled& ch) {
  ch.table.clear();
  FILE* file = std::fopen("toc.txt", "r");
  if (!file) return;
  char key[512];
  char page[128];
  while (ch.table.size() < 4096 && std::fscanf(file, "%511s %127s", key, page) == 2) ch.table.emplace_back(key, page);
  std::fclose(file);
}

}  // namespace

void EmitHTMLDocument(dn* topic) {
  if (!topic) return;
  struct Toc {
    bool opened = false;
    ~Toc() {
      if (opened && TocFile()) std::fclose(TocFile());
      if (opened) TocFile() = nullptr;
    }
  } toc;
  HLPDetachNext detach(topic);
  if (IMPGetEnv("ZYQHLP_TOCFILE") && !TocFile()) {
    TocFile() = std::fopen("toc.txt", "w");
    toc.opened = TocFile() != nullptr;
    if (!toc.opened) IMPError(34, IMP_WARNING, NLSLookup("@UnableToOpen_FLN_:Unable to open `%s'.\n"), "toc.txt");
  }
  Page(topic);
}

void EmitHTMLDoc(dn* topic) {
  if (!topic) return;
  Compiled& ch = CH();
  struct Running {
    Compiled& ch;
    ~Running() {
      ch.on = false;
      if (ch.toc) std::fclose(ch.toc);
      ch.toc = nullptr;
    }
  } running{ch};
  HLPDetachNext detach(topic);
  const char* mode = IMPGetEnv("ZYQHLP_TOCFILE");
  ch.mode = ch.readEntered                    ? kReadMode
            : !mode                           ? kGatewayMode
            : strcasecmp(mode, "CREATE") == 0 ? kCreateMode
                                              : kReadMode;
  if (ch.mode == kCreateMode) {
    ch.toc = std::fopen("toc.txt", "w");
    if (!ch.toc) IMPError(34, IMP_WARNING, NLSLookup("@UnableToOpen_FLN_:Unable to open `%s'.\n"), "toc.txt");
  } else if (ch.mode == kReadMode) {
    ch.readEntered = true;
    ReadTocTable(ch);
  }
  ch.on = true;
  Page(topic);
}

void EmitHTMLDocNodes(const dn* node, int stop) { EmitHTMLNodes(node, stop); }

void EmitHTMLDocSubtopicMenu(const dn* topic) { EmitHTMLSubtopicMenu(topic); }

void BuildTopicKey(const dn* topic, std::string& out) {
  std::string key;
  for (const dn* n = topic; n; n = n->parent) {
    const dn* first = n == topic ? n->child : nullptr;
    const char* text = first && first->type == DN_SUBTITLE ? HLPNodeText(first) : HLPNodeText(n);
    if (!*text) continue;
    std::string part = text;
    while (!part.empty() && part.back() == '\n') part.pop_back();
    key = key.empty() ? part : part + "|" + key;
  }
  if (key.size() > 4095) key.resize(4095);
  out += key;
}

const char* LookupTocEntry(const char* key) {
  for (const auto& entry : CH().table)
    if (strcasecmp(entry.first.c_str(), key ? key : "") == 0) return entry.second.c_str();
  return nullptr;
}

void MakeCompiledHelpLink(const char* path, std::string& out) {
  Compiled& ch = CH();
  const char* p = path ? path : "";
  if (ch.mode == kReadMode) {
    if (std::strstr(p, "ms-its")) {
      out += p;
      return;
    }
    if (const char* page = LookupTocEntry(TopicKey(p).c_str())) {
      out += page;
      return;
    }
    const std::string page = PageName(p);
    out += "ms-its:" + BookOf(page) + ".chm::/" + page + ".htm";
    return;
  }
  const char* gateway = IMPGetEnv("ZYQHLPGATEWAY");
  out += gateway ? std::string(gateway) + "/" : std::string(kGatewayBase);
  const std::string key = TopicKey(p);
  out += key;
  if (ch.mode == kCreateMode && ch.toc) {
    std::fprintf(ch.toc, "%s %s.htm\n", key.c_str(), PageName(p).c_str());
    std::fflush(ch.toc);
  }
}
