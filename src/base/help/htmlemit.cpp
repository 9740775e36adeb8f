// Writing help documents as gateway HTML pages: escaping with the first address linked, gateway links
// (recorded in "toc.txt" on request), the node layout shared with the compiled-help pages, and the menu form
// of long documents.
#include "base/help/htmlemit.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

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

// The table of contents a call records its links in, open only during a call that asked for it.
FILE*& TocFile() {
  static FILE* toc = nullptr;
  return toc;
}

std::string Escaped(const char* text) {
  std::string out;
  EscapeHTML(text, out);
  return out;
}

std::string Link(const char* path) {
  std::string out;
  MakeGatewayLink(path, out);
  return out;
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
  if (d == -1 && SectionPromote > 1 && !(first && first->type == DN_TITLE))
    HLPWriteOutput(HLPFormat("\n<H1>%s</H1>\n\n", h));
  else if (d == 0 && SectionPromote > 0)
    HLPWriteOutput(HLPFormat("\n<H2>%s</H2>\n\n", h));
  else if (d == 1)
    HLPWriteOutput(HLPFormat("<H3>%s</H3>\n", h));
  else if (d == 2)
    HLPWriteOutput(HLPFormat("<H4>%s</H4>\n", h));
  else if (d == 3)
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
  HLPWriteOutput("\n<HEAD><TITLE>" + both + "</TITLE>" + kStyleSheet + "</HEAD>\n\n");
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
  std::string out = links ? "<UL>\n" : "\nSee Also: ";
  bool firstEntry = true;
  for (TopicList* e = list; e && (e->label || e->path); ++e) {
    if (!links && !firstEntry) out += ", ";
    out += links ? "<LI> <A HREF = \"" : "<A HREF = \"";
    out += Link(e->path ? e->path : "") + "\">" + Escaped(e->label ? e->label : "") + "</A>";
    if (links) out += "\n";
    firstEntry = false;
  }
  DestroyTopicList(list);
  HLPWriteOutput(out + (links ? "</UL>\n" : "<P>\n"));
}

void Node(const dn* node, bool stop) {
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

void EmitHTMLDocument(dn* topic) {
  if (!topic) return;
  struct Call {
    dn* topic;
    dn* next;
    bool toc;
    ~Call() {
      topic->next = next;
      if (toc && TocFile()) std::fclose(TocFile());
      if (toc) TocFile() = nullptr;
    }
  } call{topic, topic->next, false};
  topic->next = nullptr;
  if (IMPGetEnv("ZYQHLP_TOCFILE") && !TocFile()) {
    TocFile() = std::fopen("toc.txt", "w");
    call.toc = TocFile() != nullptr;
    if (!call.toc) IMPError(34, IMP_WARNING, NLSLookup("@UnableToOpen_FLN_:Unable to open `%s'.\n"), "toc.txt");
  }
  HLPWriteOutput(ParentLink(topic, "</a><hr>\n"));
  const size_t length = DNodeTextLength(topic, 0);
  const char* toc = IMPGetEnv("ZYQHLP_TOC");
  const bool menu = toc && strcasecmp(toc, "ON") == 0    ? true
                    : toc && strcasecmp(toc, "OFF") == 0 ? false
                                                         : length > 9999;
  HLPWriteOutput(std::string("\n<HEAD>") + kStyleSheet + "</HEAD>\n\n");
  if (menu) {
    EmitHTMLNodes(topic, 1);
    EmitHTMLSubtopicMenu(topic);
  } else {
    EmitHTMLNodes(topic, 0);
  }
  HLPWriteOutput("<hr>\n" + ParentLink(topic, "</a><br>\n"));
  const char* about = IMPGetEnv("ZYQHLP_ABOUT");
  HLPWriteOutput(HLPFormat("<a href=\"%s\">About ZYQ Help Gateway</a>\n", about ? about : kAboutAddress));
}
