// Writing help documents as XML documentation records: a collection pass that files every piece of the tree
// as an XML fragment under a section of the current entry, parameter or port, and an output pass that frames
// the entries as record files or as sections of one help-content file.
#include "base/help/xmlemit.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/help/domwriter.h"
#include "base/help/helpchars.h"
#include "base/help/helplookup.h"
#include "base/help/helpout.h"
#include "base/help/helptree.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/textutil.h"
#include "base/low/utilities.h"

namespace {

using Fragments = std::vector<std::string>;

struct XMLEntry {
  int level = 0;
  std::string title;
  std::string name;
  std::string desc;
  bool named = false;
  bool hasCall = false;
  Fragments caption, description, callSequence, returnValue, remarks, example, seeAlso, compatibility, algorithm,
      details, acknowledgement, references, background, monitor;
};

struct XMLParam {
  std::string name, caption, prompt, values, defaultValue, requirement, count, type;
  Fragments description, settings;
  std::string direction;
};

struct XMLPort {
  std::string name, caption, connection, minLayers, maxLayers, type;
  Fragments description, settings;
  std::string direction;
};

// Items with the one being described; -1 before the first.
template <typename Item>
struct XMLItemTable {
  std::vector<Item> items;
  int current = -1;
  Item* Current() { return current >= 0 && current < static_cast<int>(items.size()) ? &items[current] : nullptr; }
  Item* Find(const std::string& name) {
    for (Item& item : items)
      if (strcasecmp(item.name.c_str(), name.c_str()) == 0) return &item;
    return nullptr;
  }
};
using XMLParamTable = XMLItemTable<XMLParam>;
using XMLPortTable = XMLItemTable<XMLPort>;

enum class Mode { Help, API, Task, Module };

enum class Section {
  Caption,
  Description,
  CallSequence,
  Remarks,
  Example,
  SeeAlso,
  Compatibility,
  Algorithm,
  Details,
  Acknowledgement,
  References,
  Background,
  Monitor,
  Params,
  InParams,
  OutParams,
  ParamsSettings,
  InParamsSettings,
  OutParamsSettings,
  InPorts,
  OutPorts
};

// What outlives a call: a documentation tool emits one document per process, and a second call goes on
// from the layout and the tables the first left.
struct Lasting {
  bool taskLayout = false;
  bool moduleLayout = false;
  bool firstLevel = true;
  XMLParamTable params;
  XMLPortTable ports;
};

Lasting& Last() {
  static Lasting lasting;
  return lasting;
}

// The state of one call.
struct Collect {
  Mode mode = Mode::Help;
  std::string modeText;
  std::vector<XMLEntry> entries;
  int current = -1;
  bool started = false;
  Section section = Section::Description;
  bool skipNext = false;
  bool outDirection = false;
  bool inputPort = false;
  bool monitorSeen = false;

  XMLEntry* Entry() { return current >= 0 && current < static_cast<int>(entries.size()) ? &entries[current] : nullptr; }
  bool Layout() const { return Last().taskLayout || Last().moduleLayout; }
};

// Entities only, for texts taken as they are and for attribute values.
std::string Entities(const std::string& text) { return EscapeMarkup(text.c_str()); }

// Running text keeps its apostrophes.
std::string WithApostrophes(std::string text) {
  for (size_t at = 0; (at = text.find("&#39;", at)) != std::string::npos; ++at) text.replace(at, 5, "'");
  return text;
}

std::string Escaped(const char* text) {
  std::string out;
  EscapeXML(text, out);
  return out;
}

std::string Mangled(const std::string& name) {
  std::string out;
  MangleXMLName(name.c_str(), out);
  return out;
}

std::string Trimmed(const std::string& text) {
  std::string copy = text;
  TrimWhiteSpace(copy.data(), 0);
  copy.resize(std::strlen(copy.c_str()));
  return copy;
}

std::string FirstLine(const char* text) {
  const char* end = std::strchr(text, '\n');
  return end ? std::string(text, end) : std::string(text);
}

std::string WithoutFinalLineEnd(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  HeapList tokens(Tokenize(text.c_str()));
  for (char** t = tokens.get(); t && *t; ++t) words.emplace_back(*t);
  return words;
}

// A verbatim text inside CDATA: a "]]>" of its own would end the section early.
std::string CDataSafe(const std::string& text) {
  std::string out;
  size_t from = 0;
  for (size_t at; (at = text.find("]]>", from)) != std::string::npos; from = at + 3)
    out += text.substr(from, at - from) + "]]]]><![CDATA[>";
  return out + text.substr(from);
}

// A text inside a comment, which may hold no "--".
std::string CommentSafe(std::string text) {
  for (size_t at; (at = text.find("--")) != std::string::npos;) text.replace(at, 2, "- -");
  if (!text.empty() && text.back() == '-') text += ' ';
  return text;
}

// Upper case for escaped text: entity names keep their case.
std::string Upper(const std::string& text) {
  std::string out;
  size_t from = 0;
  for (size_t at; (at = text.find('&', from)) != std::string::npos;) {
    const size_t end = text.find(';', at);
    if (end == std::string::npos) break;
    out += HelpUpper(text.substr(from, at - from)) + text.substr(at, end + 1 - at);
    from = end + 1;
  }
  return out + HelpUpper(text.substr(from));
}

std::string Env(const char* name) {
  const char* value = IMPGetEnv(name);
  return value ? value : "";
}

bool IsSet(const char* name) { return IMPGetEnv(name) != nullptr; }

bool ParameterSection(Section s) { return s == Section::Params || s == Section::InParams || s == Section::OutParams; }
bool SettingsSection(Section s) {
  return s == Section::ParamsSettings || s == Section::InParamsSettings || s == Section::OutParamsSettings;
}

// Adds a fragment to the list the section names; fragments with no entry, parameter or port to receive them
// are dropped.
void AddToXMLSection(Collect& c, const std::string& fragment) {
  Lasting& last = Last();
  if (ParameterSection(c.section) || c.section == Section::InPorts || c.section == Section::OutPorts) {
    const bool port = c.section == Section::InPorts || c.section == Section::OutPorts;
    Fragments* list = nullptr;
    if (port) {
      if (XMLPort* p = last.ports.Current()) list = &p->description;
    } else if (XMLParam* p = last.params.Current()) {
      list = &p->description;
    }
    if (c.skipNext) {
      c.skipNext = false;
      return;
    }
    if (list) list->push_back(fragment);
    return;
  }
  if (SettingsSection(c.section)) {
    if (XMLParam* p = last.params.Current()) p->settings.push_back(fragment);
    return;
  }
  XMLEntry* e = c.Entry();
  if (!e) return;
  switch (c.section) {
    case Section::Caption:
      e->caption.push_back(fragment);
      e->named = true;
      break;
    case Section::Description:
      e->description.push_back(fragment);
      break;
    case Section::CallSequence:
      e->callSequence.push_back(fragment);
      break;
    case Section::Remarks:
      e->remarks.push_back(fragment);
      break;
    case Section::Example:
      e->example.push_back(fragment);
      break;
    case Section::SeeAlso:
      e->seeAlso.push_back(fragment);
      break;
    case Section::Compatibility:
      e->compatibility.push_back(fragment);
      break;
    case Section::Algorithm:
      e->algorithm.push_back(fragment);
      break;
    case Section::Details:
      e->details.push_back(fragment);
      break;
    case Section::Acknowledgement:
      e->acknowledgement.push_back(fragment);
      break;
    case Section::References:
      e->references.push_back(fragment);
      break;
    case Section::Background:
      e->background.push_back(fragment);
      break;
    case Section::Monitor:
      e->monitor.push_back(fragment);
      break;
    default:
      break;
  }
}

// A new entry, except while a parameter or port layout gathers everything into the one being written.
void NextEntry(Collect& c) {
  if (!c.Layout() || c.current < 0) ++c.current;
  if (static_cast<int>(c.entries.size()) <= c.current) c.entries.resize(static_cast<size_t>(c.current) + 1);
  c.started = true;
}

void StartEntry(Collect& c, int level, const std::string& title) {
  NextEntry(c);
  c.entries[c.current].level = level;
  c.entries[c.current].title = title;
}

void DetailsHeading(Collect& c, const std::string& heading, bool keepAlgorithm) {
  if (!(keepAlgorithm && c.section == Section::Algorithm)) c.section = Section::Details;
  AddToXMLSection(c, "<hdetails>" + heading + "</hdetails>");
}

// MkName formats into its own ring of names, which the error copies.
void RaiseEmitError(const char* text) { IMPError(11, IMP_ERROR, "%s", text); }

std::string WrapXMLParagraph(const Collect& c, const std::string& paragraph) {
  std::string out = SettingsSection(c.section) ? "<p class=\"pdesc\">\n " : "<p>\n ";
  size_t running = 0;
  for (const std::string& word : Words(paragraph)) {
    if (running > 0 && running + word.size() + 1 > 70) {
      out += "\n ";
      running = 0;
    }
    out += word + " ";
    running += word.size() + 1;
  }
  return out + " \n</p>\n";
}

void CollectNodes(Collect& c, const dn* node);

void CollectXMLParagraphs(Collect& c, const dn* node) {
  if (*HLPNodeText(node)) {
    const std::string text = Escaped(HLPNodeText(node));
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find("\n\n", start);
      const std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      start = end == std::string::npos ? text.size() : text.find_first_not_of('\n', end);
      if (start == std::string::npos) start = text.size();
      const char* first = paragraph.c_str();
      while (IsHelpBlankChar(*first)) ++first;
      if (!*first) continue;
      if (HelpStartsWith(first, "Example:") || HelpStartsWith(first, "Examples:")) {
        if (c.section == Section::Remarks) c.section = Section::Example;
        continue;
      }
      AddToXMLSection(c, WrapXMLParagraph(c, paragraph));
    }
  }
  CollectNodes(c, node->child);
}

void SelectParameter(const std::string& heading) {
  XMLParamTable& params = Last().params;
  const std::string name = Mangled(heading);
  for (size_t i = 0; i < params.items.size(); ++i) {
    if (strcasecmp(params.items[i].name.c_str(), name.c_str()) == 0) {
      params.current = static_cast<int>(i);
      return;
    }
  }
  RaiseEmitError(MkName(NLSLookup("@CouldNotFind_EXP_Param:Could not find %s parameter\n"), heading.c_str()));
}

void Topic(Collect& c, const dn* node) {
  Lasting& last = Last();
  const dn* first = node->child;
  const std::string heading = WithoutFinalLineEnd(first && first->type == DN_SUBTITLE ? Escaped(HLPNodeText(first))
                                                                                      : Escaped(HLPNodeText(node)));
  const int level = node->level;
  const char* t = HLPNodeText(node);
  if (HelpStartsWith(t, "EXAMPLE")) {
    c.section = Section::Example;
  } else if (HelpStartsWith(t, "ALGO")) {
    c.section = Section::Algorithm;
  } else if (HelpStartsWith(t, "DETAILS")) {
    last.firstLevel = false;
    c.section = Section::Details;
  } else if (HelpStartsWith(t, "ACKNOWLE")) {
    c.section = Section::Acknowledgement;
  } else if (HelpStartsWith(t, "REFERENCE")) {
    c.section = Section::References;
  } else if (HelpStartsWith(t, "PARAMETER") && level == 1) {
    last.firstLevel = false;
    c.section = Section::Params;
    c.skipNext = true;
  } else if (HelpStartsWith(t, "INPUT PARAMETER")) {
    c.section = Section::InParams;
    c.outDirection = false;
  } else if (HelpStartsWith(t, "OUTPUT PARAMETER")) {
    c.section = Section::OutParams;
    c.outDirection = true;
  } else if (HelpStartsWith(t, "INPUT PORT")) {
    c.section = Section::InPorts;
  } else if (HelpStartsWith(t, "OUTPUT PORT")) {
    c.section = Section::OutPorts;
  } else if (HelpStartsWith(t, "BACKGROUND")) {
    c.section = Section::Background;
  } else if (HelpStartsWith(t, "MONITOR")) {
    c.section = Section::Monitor;
    last.firstLevel = false;
    c.monitorSeen = true;
  } else if (strcasecmp(t, "CALL SEQUENCE") == 0) {
    // The call sequence itself fills the entry.
  } else if (last.taskLayout && (c.section == Section::Params || c.section == Section::ParamsSettings)) {
    if (c.section == Section::Params && level != 2) {
      DetailsHeading(c, heading, false);
    } else if (c.section == Section::ParamsSettings && level == 2) {
      last.firstLevel = false;
      c.section = Section::Params;
    }
    SelectParameter(heading);
  } else if (level == 0) {
    StartEntry(c, 0, heading);
  } else if (level == 1) {
    if (last.firstLevel) {
      if (last.taskLayout)
        DetailsHeading(c, heading, true);
      else
        StartEntry(c, 1, heading);
    } else if (!c.Layout()) {
      StartEntry(c, 1, heading);
    } else if (c.section != Section::Monitor) {
      DetailsHeading(c, heading, true);
    } else if (c.monitorSeen) {
      c.section = Section::Details;
      AddToXMLSection(c, "<hdetails>" + heading + "</hdetails>");
    }
  } else if (level == 2 || (level >= 4 && level <= 6)) {
    if (!c.Layout() || last.firstLevel)
      StartEntry(c, level, heading);
    else
      DetailsHeading(c, heading, true);
  } else if (level == 3) {
    if (c.Layout() && !last.firstLevel)
      DetailsHeading(c, heading, true);
    else
      StartEntry(c, 3, heading);
  } else if (level > 6) {
    RaiseEmitError(MkName(NLSLookup("@TopicLevelNotBeGreaterThan6_NUM_EXP_:Topic level must not be greater than "
                                    "6.\nTopic (%d) = %s\n"),
                          level, heading.c_str()));
  }
  CollectNodes(c, node->child);
}

void Verbatim(Collect& c, const dn* node) {
  const Section was = c.section;
  if (c.section == Section::Params) c.section = Section::ParamsSettings;
  if (c.section == Section::InParams) c.section = Section::InParamsSettings;
  if (c.section == Section::OutParams) c.section = Section::OutParamsSettings;
  const bool indent = ParameterSection(was) || was == Section::ParamsSettings;
  std::string out =
      indent ? "<verbatim class=\"nowrapwsmonoindent\">\n<![CDATA[" : "<verbatim xml:space='preserve'>\n<![CDATA[";
  out += CDataSafe(WithoutFinalLineEnd(HLPNodeText(node))) + "]]>\n</verbatim>\n";
  AddToXMLSection(c, out);
}

void ParmTable(Collect& c, const dn* node) {
  Lasting& last = Last();
  last.params = XMLParamTable();
  last.taskLayout = true;
  c.section = Section::Params;
  c.outDirection = false;
  const dn* cell = node->child;
  for (int row = 0; row < node->level && cell; ++row) {
    const dn* cells[4] = {};
    for (int i = 0; i < 4 && cell; ++i, cell = cell->next) cells[i] = cell;
    const std::string name = Entities(Mangled(HLPNodeText(cells[0])));
    if (XMLParam* existing = last.params.Find(name)) {
      existing->direction = "in_out";
    } else {
      XMLParam p;
      p.caption = Escaped(HLPNodeText(cells[0]));
      p.name = name;
      p.prompt = Escaped(HLPNodeText(cells[1]));
      p.count = Escaped(HLPNodeText(cells[2]));
      p.type = Escaped(HLPNodeText(cells[3]));
      p.direction = c.outDirection ? "out" : "in";
      last.params.items.push_back(std::move(p));
    }
    if (cell && strncasecmp(HLPNodeText(cell), "the foll", 8) == 0) {
      c.outDirection = true;
      cell = cell->next;
    }
  }
}

struct Argument {
  std::string name;
  std::string type;
  std::string description;
};

Argument ArgumentOf(const dn* line) {
  Argument a;
  const std::vector<std::string> words = Words(Escaped(HLPNodeText(line)));
  if (words.empty()) {
    a.name = "missing_param_name";
    a.type = "missing_type_name";
  } else {
    a.name = words.back().substr(0, words.back().find(';'));
    if (words.size() == 1) {
      a.type = words[0];
    } else {
      for (size_t i = 0; i + 1 < words.size(); ++i) a.type += (i ? " " : "") + words[i];
    }
  }
  if (line->child) a.description = HLPNodeText(line->child);
  return a;
}

void CCall(Collect& c, const dn* node) {
  XMLEntry* e = c.Entry();
  if (e) e->hasCall = true;
  c.section = Section::CallSequence;
  std::string prototype = HLPNodeText(node);
  prototype = prototype.substr(0, prototype.find(';'));
  if (e && !e->title.empty()) {
    const std::string function = e->title.substr(0, e->title.find('('));
    std::string returns;
    for (const std::string& word : Words(prototype)) {
      if (strncasecmp(word.c_str(), function.c_str(), function.size()) == 0) break;
      returns += word + " ";
    }
    if (!returns.empty()) e->returnValue.push_back(returns);
  }
  AddToXMLSection(c, "  <!--\n      " + CommentSafe(prototype) + "\n  -->\n");
  std::vector<Argument> args;
  for (const dn* a = node->child; a; a = a->next)
    if (a->type == DN_VERBATIM) args.push_back(ArgumentOf(a));
  if (!args.empty() && !args.front().description.empty()) {
    AddToXMLSection(c, "  <arglist>");
    for (const Argument& a : args) AddToXMLSection(c, "\t<arg name=\"" + a.name + "\"/>");
    AddToXMLSection(c, "  </arglist>");
    AddToXMLSection(c, "  <parameters>");
    for (size_t i = 0; i < args.size(); ++i) {
      const Argument& a = args[i];
      AddToXMLSection(c, "\t<arg name=\"" + a.name + "\">");
      AddToXMLSection(c, "\t\t<type>" + a.type + "</type>");
      if (!a.description.empty()) {
        std::string desc = "\t\t<desc>\n\t\t    ";
        size_t running = 0;
        for (const std::string& word : Words(Escaped(a.description.c_str()))) {
          if (running > 0 && running + word.size() + 1 > 60) {
            desc += "\n\t\t    ";
            running = 0;
          }
          desc += word + " ";
          running += word.size() + 1;
        }
        AddToXMLSection(c, desc + "\n\t\t</desc>");
      }
      AddToXMLSection(c, i + 1 < args.size() ? "\t</arg>\n" : "\t</arg>");
    }
    AddToXMLSection(c, "  </parameters>\n");
  } else {
    AddToXMLSection(c, "  <arglist/>");
  }
  c.section = Section::Remarks;
}

void Title(Collect& c, const dn* node) {
  const std::string name = Escaped(DNTitleName(node));
  std::string desc = Escaped(DNTitleDescription(node));
  if (desc.empty()) desc = name;
  if (!c.Entry() || c.Entry()->named) NextEntry(c);
  c.started = true;
  XMLEntry* e = c.Entry();
  e->name = name;
  e->desc = desc;
  c.section = Section::Caption;
  AddToXMLSection(c, "\t<name>" + name + "</name>\n\t<desc>" + desc + "</desc>\n");
  c.section = Section::Description;
}

void SeeAlso(Collect& c, const dn* node) {
  c.section = Section::SeeAlso;
  AddToXMLSection(c, "<seealso>");
  if (TopicList* list = GetSeeAlsoList(node)) {
    for (TopicList* t = list; t->label || t->path; ++t) {
      AddToXMLSection(c, t == list ? "\t<topic>" : "\n\t<topic>");
      AddToXMLSection(c, "\t\t<value>" + Entities(t->path ? t->path : "") + "</value>");
      AddToXMLSection(c, "\t\t<caption>" + Escaped(t->label) + "</caption>");
      AddToXMLSection(c, "\t</topic>");
    }
    DestroyTopicList(list);
  }
  AddToXMLSection(c, "</seealso>\n");
  c.section = Section::Description;
}

// The lines of a port or parameter block, label and trimmed escaped value.
template <typename Use>
void FieldLines(const dn* node, Use use) {
  for (const dn* line = node->child; line; line = line->next) {
    const char* label = nullptr;
    const char* rest = nullptr;
    if (!SplitFieldLabel(HLPNodeText(line), &label, &rest) || !label) continue;
    const std::string l = label;
    use(l.c_str(), Trimmed(Escaped(rest)));
  }
}

void Port(Collect& c, const dn* node) {
  Lasting& last = Last();
  c.inputPort = c.section == Section::InPorts;
  last.moduleLayout = true;
  c.section = c.inputPort ? Section::InPorts : Section::OutPorts;
  XMLPort p;
  p.caption = Trimmed(Escaped(FirstLine(HLPNodeText(node)).c_str()));
  p.name = Mangled(p.caption);
  p.direction = c.inputPort ? "in" : "out";
  FieldLines(node, [&](const char* label, const std::string& value) {
    if (HelpStartsWith(label, "Name"))
      p.name = Mangled(value);
    else if (HelpStartsWith(label, "Type"))
      p.type = value;
    else if (HelpStartsWith(label, "Conn"))
      p.connection = value;
    else if (HelpStartsWith(label, "Min"))
      p.minLayers = value;
    else if (HelpStartsWith(label, "Max"))
      p.maxLayers = value;
  });
  last.ports.items.push_back(std::move(p));
  last.ports.current = static_cast<int>(last.ports.items.size()) - 1;
}

void Parameter(Collect& c, const dn* node) {
  Lasting& last = Last();
  last.moduleLayout = true;
  c.section = c.outDirection ? Section::OutParams : Section::InParams;
  XMLParam p;
  p.caption = Trimmed(Escaped(FirstLine(HLPNodeText(node)).c_str()));
  p.name = Mangled(p.caption);
  p.direction = c.outDirection ? "out" : "in";
  FieldLines(node, [&](const char* label, const std::string& value) {
    if (HelpStartsWith(label, "Name"))
      p.name = Mangled(value);
    else if (HelpStartsWith(label, "Type"))
      p.type = value;
    else if (HelpStartsWith(label, "Val"))
      p.values = value;
    else if (HelpStartsWith(label, "Def"))
      p.defaultValue = value;
    else if (HelpStartsWith(label, "Req"))
      p.requirement = value;
  });
  for (size_t i = 0; i < last.params.items.size(); ++i) {
    if (strcasecmp(last.params.items[i].name.c_str(), p.name.c_str()) == 0) {
      last.params.items[i].direction = "in_out";
      last.params.current = static_cast<int>(i);
      return;
    }
  }
  last.params.items.push_back(std::move(p));
  last.params.current = static_cast<int>(last.params.items.size()) - 1;
}

void Compatibility(Collect& c, const dn* node) {
  c.section = Section::Compatibility;
  const std::string text = Entities(HLPNodeText(node));
  if (HelpStartsWith(HLPNodeText(node), "CSE"))
    AddToXMLSection(c, "<compat>" + text + "</compat>\n");
  else
    AddToXMLSection(c, "<compat mode=\"" + Entities(c.modeText) + "\">" + text + "</compat>\n");
  c.section = Section::Description;
}

void Links(Collect& c, const dn* node) {
  TopicList* list = GetLinksList(node);
  if (!list) return;
  for (TopicList* t = list; t->label || t->path; ++t) {
    const char* path = t->path ? t->path : "";
    if (HelpStartsWith(path, "HTML:")) path += 5;
    AddToXMLSection(c, "<topic>\n" + Entities(path) + "\n</topic>\n");
    AddToXMLSection(c, "<caption>\n" + Escaped(t->label) + "\n</caption>\n");
  }
  DestroyTopicList(list);
}

void CollectNode(Collect& c, const dn* node) {
  switch (node->type) {
    case DN_TEXT:
      CollectXMLParagraphs(c, node);
      return;
    case DN_TOPIC:
      Topic(c, node);
      return;
    case DN_VERBATIM:
      if (node->text) Verbatim(c, node);
      CollectNodes(c, node->child);
      return;
    case DN_LIST:
      AddToXMLSection(c, "<ul>\n");
      if (node->child && node->child->type == DN_ITEM) CollectNodes(c, node->child);
      AddToXMLSection(c, "</ul>\n");
      return;
    case DN_ITEM:
      AddToXMLSection(c, "<li>" + Escaped(HLPNodeText(node)) + "</li>\n");
      return;
    case DN_PAGE:
      AddToXMLSection(c, "<br/>\n");
      return;
    case DN_FILENAME:
      AddToXMLSection(c, "<filename>\n" + Entities(HLPNodeText(node)) + "\n</filename>\n");
      return;
    case DN_PARM_TABLE:
      ParmTable(c, node);
      return;
    case DN_CALL:
      if (!*HLPNodeText(node)) return;
      if (node->level == 1) {
        CCall(c, node);
      } else {
        if (XMLEntry* e = c.Entry()) e->hasCall = true;
        c.section = Section::Remarks;
      }
      return;
    case DN_TITLE:
      Title(c, node);
      return;
    case DN_SEE_ALSO:
      SeeAlso(c, node);
      return;
    case DN_PORT:
      Port(c, node);
      return;
    case DN_PARAMETER:
      Parameter(c, node);
      return;
    case DN_COMPATIBILITY:
      Compatibility(c, node);
      return;
    case DN_LINKS:
      Links(c, node);
      return;
    default:
      return;
  }
}

void CollectNodes(Collect& c, const dn* node) {
  for (const dn* n = node; n; n = n->next) CollectNode(c, n);
}

// ---- the output pass

std::string Joined(const Fragments& list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) out += (i ? "\n" : "") + list[i];
  return out;
}

std::string HeaderComment(const std::string& name) {
  const std::string stars(79, '*');
  const size_t n = name.size();
  const std::string blanks(n <= 81 ? 40 - n / 2 : 0, ' ');
  return "<!--\n" + stars + "\n" + blanks + CommentSafe(name.substr(0, 80)) + "\n" + stars + "\n-->\n";
}

// A section that may be empty: "<tag>\n...\n</tag>\n\n" or "<tag/>\n\n".
std::string Block(const char* tag, const Fragments& list) {
  if (list.empty()) return std::string("<") + tag + "/>\n\n";
  return std::string("<") + tag + ">\n" + Joined(list) + "\n</" + tag + ">\n\n";
}

std::string Inner(const char* tag, const Fragments& list) {
  if (list.empty()) return std::string("<") + tag + "/>\n";
  return std::string("<") + tag + ">\n" + Joined(list) + "\n</" + tag + ">\n";
}

std::string Element(const char* tag, const std::string& value) {
  return std::string("<") + tag + ">" + value + "</" + tag + ">\n";
}

std::string ParameterBlock(bool module) {
  Lasting& last = Last();
  const std::vector<XMLParam>& params = last.params.items;
  const std::vector<XMLPort>& ports = last.ports.items;
  if (params.empty() && (!module || ports.empty())) return "<prm_block/>\n";
  std::string out = "<prm_block>\n";
  if (module) {
    if (!ports.empty()) {
      out += "<port_list>\n";
      for (const XMLPort& p : ports) out += "<arg name=\"" + p.name + "\"/>\n";
      out += "</port_list>\n<ports>\n";
      for (const XMLPort& p : ports) {
        out += "<arg name=\"" + p.name + "\" type=\"" + p.type + "\" dir=\"" + p.direction + "\">\n";
        out += Element("caption", p.caption) + Element("conn", p.connection) + Element("min_layers", p.minLayers) +
               Element("max_layers", p.maxLayers);
        out += Inner("desc", p.description) + Inner("settings", p.settings) + "</arg>\n";
      }
      out += "</ports>\n";
    } else {
      out += "<port_list/>\n";
    }
  }
  if (!params.empty()) {
    out += "<prm_list>\n";
    for (const XMLParam& p : params) out += "<arg name=\"" + p.name + "\"/>\n";
    out += "</prm_list>\n<parameters>\n";
    for (const XMLParam& p : params) {
      out += "<arg name=\"" + p.name + "\" type=\"" + p.type + "\" dir=\"" + p.direction + "\">\n";
      out += Element("caption", p.caption);
      if (module)
        out += Element("values", p.values) + Element("default", p.defaultValue) + Element("requirement", p.requirement);
      else
        out += Element("prompt", p.prompt) + Element("count", p.count);
      out += Inner("desc", p.description) + Inner("settings", p.settings) + "</arg>\n";
    }
    out += "</parameters>\n";
  } else if (module) {
    out += "<prm_list/>\n";
  }
  return out + "</prm_block>\n\n";
}

// Writes one record file; 1 when it was written whole.
int WriteRecordFile(const std::string& name, const std::string& text) {
  if (!HLPBeginOutputFile(name.c_str(), ".xml")) return 0;
  HLPWriteOutput(text);
  return HLPEndOutputFile();
}

void WriteToolRecord(XMLEntry& e, bool module) {
  // Names from the document are escaped already; one from the environment is escaped here, and the file
  // takes it as it is.
  const bool given = IsSet("EMITXML_NAME");
  const std::string record = given ? Entities(Env("EMITXML_NAME")) : (module ? "M_" : "") + e.name;
  if (module) {
    e.name = record;
    e.caption.push_back("\t<name>" + e.name + "</name>\n\t<desc>" + e.desc + "</desc>\n");
  }
  const std::string fileName = given ? Env("EMITXML_NAME") : record;
  e.name = Upper(record);
  const std::string& name = e.name;
  const std::string kinds = Entities(IsSet("EMITXML_KIND") ? Env("EMITXML_KIND") : "none");
  const std::string group = Entities(IsSet("EMITXML_GROUP") ? Env("EMITXML_GROUP") : "none");
  const std::string lic = Entities(IsSet("EMITXML_LIC") ? Env("EMITXML_LIC") : "none");
  std::string out = HeaderComment(e.name);
  out += "<tolvrecord name=\"" + name + "\" cshstring=\"" + name + "\" mode=\"" + (module ? "M" : "P") + "\" kinds=\"" +
         kinds + "\" group=\"" + group + "\" lic=\"" + lic + "\">\n";
  std::string caption;
  if (!module)
    caption = name;
  else if (IsSet("EMITXML_CAPTION"))
    caption = Entities(Env("EMITXML_CAPTION"));
  else
    caption = strncasecmp(name.c_str(), "M_", 2) == 0 ? name.substr(2) : name;
  out += Element("caption", caption);
  out += e.desc.empty() ? "<shortdesc/>\n" : Element("shortdesc", e.desc);
  out += Block("description", e.description);
  out += ParameterBlock(module);
  out += Block("details", e.details) + Block("background", e.background) + Block("algorithm", e.algorithm) +
         Block("monitor", e.monitor) + Block("references", e.references) + Block("example", e.example) +
         Block("acknowledgement", e.acknowledgement);
  if (!e.seeAlso.empty()) out += "\n" + Joined(e.seeAlso) + "\n";
  WriteRecordFile(fileName, out + "</tolvrecord>\n");
}

void WriteAPIRecord(XMLEntry& e) {
  e.name = e.title;
  e.desc = e.title;
  e.caption.push_back("\t<name>" + e.name + "</name>\n\t<desc>" + e.desc + "</desc>\n");
  std::string out = HeaderComment(e.title);
  out += "<apirecord name=\"" + e.name + "\">\n" + Element("caption", e.desc);
  out += Block("description", e.description);
  if (!e.callSequence.empty()) {
    out += "<callsequence>\n" + Joined(e.callSequence) + "\n";
    out += e.returnValue.empty()
               ? "  <returnvalue/>\n"
               : "  <returnvalue>\n      <type>" + Joined(e.returnValue) + "</type>\n  </returnvalue>\n";
    out += "</callsequence>\n\n";
  } else {
    out += "<callsequence/>\n\n";
  }
  out += Block("remarks", e.remarks) + Block("example", e.example);
  if (!e.seeAlso.empty()) out += "\n" + Joined(e.seeAlso) + "\n";
  if (!e.compatibility.empty()) out += "\n" + Joined(e.compatibility) + "\n";
  WriteRecordFile(e.title, out + "</apirecord>\n");
}

std::string HelpSection(const XMLEntry& e) {
  std::string out = "<section>\n" + Element("heading", e.title) + "<level>" + std::to_string(e.level) + "</level>\n";
  out += e.description.empty() ? "<content/>\n" : "<content>\n" + Joined(e.description) + "\n</content>\n";
  return out + Joined(e.seeAlso) + "</section>\n";
}

int WriteEntries(Collect& c) {
  std::string help;
  std::string helpName;
  int written = 0;
  for (XMLEntry& e : c.entries) {
    if (c.mode == Mode::Module || c.mode == Mode::Task) {
      WriteToolRecord(e, c.mode == Mode::Module);
    } else if (c.mode == Mode::API && e.hasCall) {
      WriteAPIRecord(e);
    } else {
      if (help.empty()) {
        helpName = e.named ? e.name : e.title;
        help = "<?xml version=\"1.0\"?>\n<helpcontent>\n";
      }
      help += HelpSection(e);
    }
    ++written;
  }
  if (!help.empty()) WriteRecordFile(helpName, help + "</helpcontent>\n");
  return written;
}

Mode ModeFromEnvironment() {
  const char* value = IMPGetEnv("ZYQEMITXML");
  if (!value) return Mode::Help;
  if (strncasecmp(value, "API", 3) == 0) return Mode::API;
  if (strncasecmp(value, "TOLV", 4) == 0) return Mode::Task;
  if (strncasecmp(value, "MODELER", 7) == 0) return Mode::Module;
  return Mode::Help;
}

}  // namespace

void EscapeXML(const char* text, std::string& out) {
  const std::string e = Entities(text ? text : "");
  // Addresses keep their apostrophes escaped: the link quotes them with apostrophes.
  size_t from = 0;
  for (size_t at; (at = e.find("http:", from)) != std::string::npos;) {
    size_t end = e.find_first_of(" \n)", at);
    if (end == std::string::npos) end = e.size();
    if (end > at && e[end - 1] == '.') --end;
    const std::string address = e.substr(at, end - at);
    out += WithApostrophes(e.substr(from, at - from)) + "<a href='" + address + "'>" + address + "</a>";
    from = end;
  }
  out += WithApostrophes(e.substr(from));
}

void MangleXMLName(const char* name, std::string& out) {
  std::string m;
  for (const char* p = name ? name : ""; *p; ++p) {
    if (*p == '#')
      m += "_pound_";
    else if (*p == ':')
      m += "_colon_";
    else
      m += *p;
  }
  out += m.substr(0, 255);
}

int EmitXMLDoc(dn* tree) {
  Collect c;
  c.mode = ModeFromEnvironment();
  c.modeText = IsSet("ZYQMODE") ? Env("ZYQMODE").substr(0, 6) : "nomode";
  if (c.mode == Mode::Task) {
    Last().taskLayout = true;
    c.current = 0;
    c.entries.resize(1);
  }
  CollectNodes(c, tree);
  if (!c.started) return -1;
  return WriteEntries(c);
}
