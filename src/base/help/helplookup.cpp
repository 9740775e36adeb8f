// Topic lookup over the loaded forest: documents found by name in any letter case and parsed on first use, topic
// paths walked and built, topic lists, and the splicing of "@include" nodes, with depth limits against cycles.
#include "base/help/helplookup.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/help/helpchars.h"
#include "base/help/helpkeys.h"
#include "base/help/helpparse.h"
#include "base/help/helptree.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"

namespace {

// Aliases that lead to further aliases, and includes inside included
// copies, stop at these depths: a cycle in the documents ends there.
constexpr int kAliasDepth = 16;
constexpr int kIncludeDepth = 16;
// FindTopicAt sizes its buffer with this and LookupHelpAlias writes up to this many bytes, so a
// buffer passed to the latter must be at least this large.
constexpr size_t kAliasSize = 2048;

std::string LowerText(std::string text) {
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// "plot()" and "plot" thus name the same document; "()" alone becomes empty, which FindTopicAt
// turns away.
std::string WithoutEmptyParens(const char* text) {
  std::string name = text ? text : "";
  if (name.size() >= 2 && name.compare(name.size() - 2, 2, "()") == 0) name.resize(name.size() - 2);
  return name;
}

const dn* TreeRootOf(const dn* node) {
  while (node && node->parent && node->parent->type != DN_FOREST_ROOT) node = node->parent;
  return node;
}

TopicList* MakeTopicList(const std::vector<std::pair<std::string, std::string>>& pairs) {
  if (pairs.empty()) return nullptr;
  // The extra zeroed entry ends the list, which DestroyTopicList relies on. An empty list is given
  // as null instead, and the strings are heap copies that go with the list.
  TopicList* list = static_cast<TopicList*>(std::calloc(pairs.size() + 1, sizeof(TopicList)));
  for (size_t i = 0; i < pairs.size(); ++i) {
    list[i].label = _HString(pairs[i].first.c_str());
    list[i].path = _HString(pairs[i].second.c_str());
  }
  return list;
}

dn* FindTopicAt(dn* forest, const char* path, int depth);

// Documents are looked for as named, then in upper and in lower case,
// since the file system tells the cases apart.
char* FindDocumentFile(const char* subdirectory, const std::string& name) {
  for (const std::string& variant : {name, HelpUpper(name), LowerText(name)})
    if (char* found = IMPFindFile(subdirectory, variant.c_str())) return found;
  return nullptr;
}

// A parse that fails leaves no tree: its error has been reported.
dn* ParseTrapped(dn* (*parse)(const char*), const std::string& path) {
  dn* tree = nullptr;
  IMPTrapHere([&] { tree = parse(path.c_str()); });
  return tree;
}

std::string UpperExtension(const std::string& name) {
  // Searching for the slash as well keeps a dot in a folder name from counting: "a.d/plot" has no
  // extension, "a.d/plot.hlp" has "HLP".
  const size_t dot = name.find_last_of("./");
  return dot != std::string::npos && name[dot] == '.' ? HelpUpper(name.substr(dot + 1)) : "";
}

// The first place that has the document wins, even if its parse then fails: the help folders, the
// procedure search, the sources below MASTER, and last the name taken as a file path. The place or
// the extension chooses the parser.
dn* ParseDocument(const std::string& name) {
  if (HeapText found{FindDocumentFile("hlp", name)}) return ParseTrapped(HLPParse, found.get());
  // The procedure search takes a name with an extension as it stands, so
  // a help file named with its path is found there too: it stays a help
  // file.
  if (HeapText found{FindDocumentFile("pro", name)})
    return ParseTrapped(UpperExtension(found.get()) == "HLP" ? HLPParse : VRNParse, found.get());
  if (const char* master = IMPGetEnv("MASTER")) {
    // The source files are looked for in lower case only, in the order of the forms below.
    const std::string lower = LowerText(name);
    for (const char* form :
         {"%s/src/gen/%s.fma", "%s/src/gen/%s.c", "%s/src/gen/%s.cc", "%s/src/tlv/%s.fma", "%s/src/tlv/%s.c"}) {
      const char* candidate = MkName(form, master, lower.c_str());
      if (DKCheck(candidate)) return ParseTrapped(FORTRANParse, candidate);
    }
  }
  if (DKCheck(name.c_str())) {
    const std::string extension = UpperExtension(name);
    if (extension == "HLP") return ParseTrapped(HLPParse, name);
    if (extension == "VRN") return ParseTrapped(VRNParse, name);
    // A file with another extension, or none, is read as source text.
    return ParseTrapped(FORTRANParse, name);
  }
  return nullptr;
}

dn* ReadTextDocument(const std::string& name) {
  // If ZYQHLPTXTSECURE is set, whatever its value, no plain text file is read through the "TXT:"
  // prefix.
  if (name.size() < 4 || strncasecmp(name.c_str(), "TXT:", 4) != 0 || IMPGetEnv("ZYQHLPTXTSECURE")) return nullptr;
  std::string file = name.substr(4);
  // The name is tried as given first, and expanded only if no such file is found.
  if (!DKCheck(file.c_str())) {
    HeapText expanded(HStringExpand(file.c_str()));
    char path[4096];
    std::snprintf(path, sizeof path, "%s", expanded.get());
    IMPPathExpand(path, sizeof path);
    file = path;
  }
  return DKCheck(file.c_str()) ? HLPReadTextFile(file.c_str()) : nullptr;
}

// The children of a node whose kind is a topic, in document order, that
// the component names: the first title it begins, case ignored.
dn* ChildTopic(dn* node, const std::string& component) {
  // An empty component compares zero characters and would match the first topic that has a text,
  // so FindTopicAt skips empty components before calling this.
  for (dn* c = node->child; c; c = c->next)
    if (c->type == DN_TOPIC && c->text && strncasecmp(c->text, component.c_str(), component.size()) == 0) return c;
  return nullptr;
}

// The part before the first bar names a document, which is sought among the loaded trees, then
// loaded, then looked up as an alias. The rest is walked down one topic at a time. Null comes back
// as soon as a step finds nothing.
dn* FindTopicAt(dn* forest, const char* path, int depth) {
  if (!forest || !path) return nullptr;
  HeapText expanded(HStringExpand(path));
  std::string full = expanded.get();
  const size_t bar = full.find('|');
  const std::string first = WithoutEmptyParens(full.substr(0, bar).c_str());
  const std::string rest = bar == std::string::npos ? "" : full.substr(bar + 1);
  if (first.empty()) return nullptr;
  dn* node = nullptr;
  // Document names must match in full, unlike the topic components below, for which a beginning is
  // enough.
  for (dn* tree = forest->child; tree && !node; tree = tree->next)
    if (tree->text && strcasecmp(tree->text, first.c_str()) == 0) node = tree;
  if (!node) node = LoadHelpDocument(forest, first.c_str());
  if (!node) {
    char alias[kAliasSize];
    if (depth >= kAliasDepth || !LookupHelpAlias(first.c_str(), alias)) return nullptr;
    std::string target = alias;
    // The rest of the path is carried over to the alias: if "LINES" leads to "DRAW|Lines", then
    // "LINES|Color" is looked up as "DRAW|Lines|Color".
    if (!rest.empty()) target += "|" + rest;
    return FindTopicAt(forest, target.c_str(), depth + 1);
  }
  // For the rest "axes||ticks", at goes 0, 5, 6, 12: "axes" is looked up, the empty component is
  // skipped, "ticks" is looked up, and 12 is past the length 11, which ends the walk. An empty
  // rest leaves the document itself as the answer.
  size_t at = 0;
  while (node && at <= rest.size() && !rest.empty()) {
    size_t end = rest.find('|', at);
    if (end == std::string::npos) end = rest.size();
    const std::string component = rest.substr(at, end - at);
    if (!component.empty()) node = ChildTopic(node, component);
    at = end + 1;
  }
  return node;
}

// The path component of a topic: its title, or the name of the last
// "@filename" among the children before `through` (all of them when
// through is null).
std::string Component(const dn* topic, const dn* through) {
  std::string component = topic->text ? topic->text : "";
  for (const dn* c = topic->child; c && c != through; c = c->next)
    if (c->type == DN_FILENAME && c->text) component = c->text;
  return component;
}

// Reported without unwinding: the help window asks for paths outside any
// error trap of its own, and a too long path only leaves that path empty.
bool PathTooLong(const std::string& path) {
  // A path of exactly HLP_PATH_SIZE characters is already too long, since the terminating null
  // needs a place.
  if (path.size() < HLP_PATH_SIZE) return false;
  IMPErrChar(999, IMP_WARNING, "help", "subtopic path too long");
  return true;
}

// Starts at the nearest topic at or above the node and puts each parent topic's component in
// front, up to the first ancestor that is not a topic. The child it came from is passed on as
// through, so a "@filename" further down the parent does not count. A node outside a topic gives
// an empty path.
std::string TopicPathOf(const dn* node) {
  while (node && node->type != DN_TOPIC) node = node->parent;
  std::string path;
  const dn* through = nullptr;
  for (const dn* t = node; t && t->type == DN_TOPIC; through = t, t = t->parent) {
    const std::string component = Component(t, through);
    path = path.empty() ? component : component + "|" + path;
  }
  return path;
}

TopicList* EntryList(const dn* node, uint32_t listType) {
  if (!node) return nullptr;
  // The node may be the list itself or a topic holding it; in a topic only the first list of that
  // type is used.
  if (node->type != listType) {
    const dn* c = node->child;
    while (c && c->type != listType) c = c->next;
    if (!c) return nullptr;
    node = c;
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const dn* entry = node->child; entry; entry = entry->next) {
    const std::string text = entry->text ? entry->text : "";
    // The label starts after the last closing brace, while the path ends at the first one.
    const size_t lastClose = text.rfind('}');
    const std::string label = lastClose == std::string::npos ? text : text.substr(lastClose + 1);
    const size_t close = text.find('}');
    // An entry without a leading path in braces serves as both label and path.
    if (text.empty() || text[0] != '{' || close == std::string::npos) {
      pairs.emplace_back(label, label);
      continue;
    }
    const std::string braces = text.substr(1, close - 1);
    std::vector<std::string> parts;
    for (size_t at = 0;;) {
      const size_t bar = braces.find('|', at);
      parts.push_back(braces.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
      if (bar == std::string::npos) break;
      at = bar + 1;
    }
    // Inside the topic "PLOT|Axes", "{..|Fonts}Font use" starts from "PLOT|Axes", ".." cuts it to
    // "PLOT", and "Fonts" makes it "PLOT|Fonts". Paths that do not begin with ".." start out
    // empty.
    std::string path = braces.compare(0, 2, "..") == 0 ? TopicPathOf(entry) : "";
    for (size_t i = 0; i < parts.size(); ++i) {
      const std::string& part = parts[i];
      auto append = [&](const std::string& component) { path = path.empty() ? component : path + "|" + component; };
      if (part == "..") {
        const size_t bar = path.rfind('|');
        path = bar == std::string::npos ? "" : path.substr(0, bar);
      } else if (part.empty() && i + 1 < parts.size()) {
        // An empty part with more to follow restarts at the document's root: "{|Fonts}Font use" in
        // the document PLOT gives "PLOT|Fonts".
        const dn* root = TreeRootOf(entry);
        path = root && root->text ? root->text : "";
      } else if (part.empty()) {
        // An empty last part stands for the label, so "{PLOT|}Axes" gives "PLOT|Axes" and "{}Axes"
        // gives "Axes".
        append(label);
      } else {
        append(part);
      }
    }
    pairs.emplace_back(label, path);
  }
  return MakeTopicList(pairs);
}

bool IsAncestor(const dn* candidate, const dn* node) {
  // The node itself counts as its own ancestor here.
  for (const dn* p = node; p; p = p->parent)
    if (p == candidate) return true;
  return false;
}

// The node must be unlinked from its old place first, because its parent and next are overwritten
// here.
void AppendChild(dn* parent, dn* node) {
  dn** end = &parent->child;
  while (*end) end = &(*end)->next;
  *end = node;
  node->parent = parent;
  node->next = nullptr;
}

dn* LastTopicChild(dn* node, const dn* before) {
  dn* last = nullptr;
  for (dn* c = node->child; c && c != before; c = c->next)
    if (c->type == DN_TOPIC) last = c;
  return last;
}

struct IncludeWork {
  dn* forest;
  std::set<const dn*> copies;  // the include nodes already resolved
  int status = 0;
  // Counts the resolved includes above the node, which is how deeply it is nested in copied text.
  // ResolveInclude compares this with kIncludeDepth.
  int DepthOf(const dn* node) const {
    int depth = 0;
    for (const dn* p = node->parent; p; p = p->parent) depth += copies.count(p) ? 1 : 0;
    return depth;
  }
};

void BecomeMissing(dn* p) {
  while (p->child) DeleteDNode(p->child);
  // The message is built before SetDNodeText replaces the text it quotes. The node changes in
  // place, so its siblings stay linked, and as plain text it is not taken for an include again.
  const std::string text = std::string("Can find @include topic:") + (p->text ? p->text : "") + "\n";
  p->type = DN_TEXT;
  p->level = 0;
  SetDNodeText(p, text.c_str());
}

// Places an include at its parent's depth: one level below stays; deeper
// goes under the last topic of the level above it.
void FitLevel(IncludeWork& work, dn* p) {
  dn* parent = p->parent;
  if (!parent) return;
  const int parentLevel = parent->level;
  if (p->level == parentLevel + 1) return;
  // An include at or above its parent's level stays where it is; it is only reported, and the
  // status of -1 reaches the caller through ReplaceIncludes.
  if (p->level <= parentLevel) {
    std::fprintf(stderr, "massage:ShiftCurrentNodeUp() node = %d, parent = %d\n%s\n", p->level, parentLevel,
                 TopicPathOf(p).c_str());
    work.status = -1;
    return;
  }
  // Only topics before the include are considered, so it lands in the one it follows. Under a
  // parent of level 1, an include of level 4 goes from the last level 2 topic to that one's last
  // level 3 topic and becomes its child.
  dn* target = LastTopicChild(parent, p);
  while (target && target->level < p->level - 1) target = LastTopicChild(target, nullptr);
  if (!target || target->level != p->level - 1) {
    IMPError(999, IMP_ERROR,
             NLSLookup("@IncludeInapppropriateLevelShiftCurrentNodeDown_EXP_:include at inappropriate level "
                       "(ShiftCurrentNodeDown):%s\n"),
             p->text ? p->text : "");
    return;
  }
  UnlinkDNode(p);
  AppendChild(target, p);
  p->level = target->level + 1;
}

// Turns the include node itself into a copy of the topic, so its parent and siblings stay linked.
// FindTopicAt may load another document on the way, whose own includes are then resolved first.
void ResolveInclude(IncludeWork& work, dn* p) {
  const std::string path = p->text ? p->text : "";
  dn* topic = FindTopicAt(work.forest, path.c_str(), 0);
  // A topic that contains the include would be copied into itself without end, so it is handled
  // like a topic that is not found.
  if (!topic || IsAncestor(topic, p) || work.DepthOf(p) >= kIncludeDepth) {
    BecomeMissing(p);
    return;
  }
  // The children of an include are its options. They are taken off before the topic's children are
  // copied in, so that the two do not mix.
  std::vector<dn*> options;
  while (dn* o = p->child) {
    UnlinkDNode(o);
    options.push_back(o);
  }
  // Kept because p->level is overwritten with the topic's level below, and the shift needs the
  // difference: a topic of level 1 included at level 3 passes -2.
  const int requested = p->level;
  p->type = topic->type;
  SetDNodeText(p, topic->text);
  CopyDNodeList(p, topic->child);
  p->level = topic->level;
  dn* savedNext = p->next;
  // The link is cut during the shift so that it cannot run on into the siblings after the include,
  // whose levels are already right.
  p->next = nullptr;
  ShiftDNodeLevels(p, topic->level - requested);
  p->next = savedNext;
  // Recorded before the copied children are visited, so that includes among them count this one in
  // DepthOf.
  work.copies.insert(p);
  for (dn* o : options) {
    if (o->text && strcasecmp(o->text, "nosubtopics") == 0) {
      for (dn* c = p->child; c;) {
        // The next child is read before this one is deleted. Only topics go; the copied topic's
        // own text stays.
        dn* after = c->next;
        if (c->type == DN_TOPIC) DeleteDNode(c);
        c = after;
      }
    } else {
      std::fprintf(stderr, "Unrecognised @include option:%s\n", o->text ? o->text : "");
    }
    DeleteDNode(o);
  }
  FitLevel(work, p);
}

void ResolveChain(IncludeWork& work, dn* first) {
  for (dn* p = first; p;) {
    if (p->type == DN_INCLUDE) {
      // Read before the include is resolved, since FitLevel may move p under another topic and
      // change its parent.
      dn* parent = p->parent;
      ResolveInclude(work, p);
      // Includes that came in with the copy are met again from the top.
      p = parent ? parent->child : first;
      continue;
    }
    if (p->child) ResolveChain(work, p->child);
    p = p->next;
  }
}

}  // namespace

dn* FindTopic(dn* forest, const char* path) { return FindTopicAt(forest, path, 0); }

// The buffer must hold HLP_PATH_SIZE bytes. The result is 0 in either case, so a path that is too
// long shows only as an empty string and the warning.
int GetTopicPath(const dn* node, char* out) {
  const std::string path = TopicPathOf(node);
  out[0] = '\0';
  if (PathTooLong(path)) return 0;
  std::snprintf(out, HLP_PATH_SIZE, "%s", path.c_str());
  return 0;
}

TopicList* GetSubtopicList(const dn* topic) {
  if (!topic) return nullptr;
  const std::string base = TopicPathOf(topic);
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const dn* c = topic->child; c; c = c->next) {
    if (c->type != DN_TOPIC) continue;
    const std::string title = c->text ? c->text : "";
    const std::string path = base + "|" + title;
    if (PathTooLong(path)) continue;
    // A subtitle serves as the label only if it is the topic's first child. The path still ends in
    // the title, which is what ChildTopic compares.
    const bool subtitled = c->child && c->child->type == DN_SUBTITLE && c->child->text;
    pairs.emplace_back(subtitled ? c->child->text : title, path);
  }
  return MakeTopicList(pairs);
}

TopicList* GetSeeAlsoList(const dn* node) { return EntryList(node, DN_SEE_ALSO); }
TopicList* GetLinksList(const dn* node) { return EntryList(node, DN_LINKS); }

void DestroyTopicList(TopicList* list) {
  if (!list) return;
  for (TopicList* p = list; p->label || p->path; ++p) {
    std::free(p->label);
    std::free(p->path);
  }
  std::free(list);
}

// Goes in document order: first down to a topic child, otherwise up to the nearest node that has a
// following sibling. From the end of one document this leads to the next tree in the forest, and
// past the last tree to null.
dn* GetNextTopic(const dn* node) {
  if (!node) return nullptr;
  for (dn* c = node->child; c; c = c->next)
    if (c->type == DN_TOPIC) return c;
  for (const dn* p = node; p && p->type != DN_FOREST_ROOT; p = p->parent)
    if (p->next) return p->next;
  return nullptr;
}

int SplitTopic(const char* path, char* parent, char* last) {
  if (!path || !*path) return 0;
  const size_t length = std::strlen(path);
  size_t bar = std::string::npos;
  // Stopping before the last character keeps a closing bar from splitting: "A|B|" gives the parent
  // "A" and the last part "B|".
  for (size_t i = 0; i + 1 < length; ++i)
    if (path[i] == '|') bar = i;
  const char* tail = bar == std::string::npos ? path : path + bar + 1;
  // The last part is taken before the parent is written, so parent may be the same buffer as path.
  // Either output may be null, and without a bar the parent becomes empty.
  if (last) std::memmove(last, tail, std::strlen(tail) + 1);
  if (parent) {
    const size_t head = bar == std::string::npos ? 0 : bar;
    std::memmove(parent, path, head);
    parent[head] = '\0';
  }
  return 1;
}

// Answers 0, or -1 if an include stood at or above its parent's level.
int ReplaceIncludes(dn* forest, dn* first) {
  IncludeWork work{forest, {}, 0};
  ResolveChain(work, first);
  return work.status;
}

// Does not check whether the document is already loaded; FindTopicAt searches the forest before it
// calls this. A second call with the same name would put another tree in front of the first.
dn* LoadHelpDocument(dn* forest, const char* name) {
  if (!forest || !name || !*name) return nullptr;
  dn* tree = ReadTextDocument(name);
  if (!tree) tree = ParseDocument(name);
  if (!tree) return nullptr;
  MassageVerbatim(tree);
  SetDNodeText(tree, HelpUpper(name).c_str());
  tree->parent = forest;
  tree->next = forest->child;
  forest->child = tree;
  // Includes are resolved once the document stands in the forest, so that
  // one that names its own document finds it loaded.
  IMPTrapHere([&] { ReplaceIncludes(forest, tree->child); });
  // The tree is returned even if an error broke off the splicing, since it already belongs to the
  // forest.
  return tree;
}

int LookupHelpAlias(const char* name, char* out) {
  if (out) out[0] = '\0';
  if (!name || !*name || !out) return 0;
  const std::string key = HelpUpper(WithoutEmptyParens(name));
  int found = 0;
  IMPTrapHere([&] {
    StringList files = DNKeyFileList();
    for (int f = 0; files && files[f] && !found; ++f) {
      // An index file that cannot be opened is passed over, so the remaining ones are still
      // searched.
      FILE* fp = IMPWithoutFatal([&] { return DKOpen(files[f], 4, "r"); });
      if (!fp) continue;
      DKCloser closer(fp);
      while (const char* line = DKReadLine(fp)) {
        // A quick test on the raw line spares splitting those that cannot match; the exact
        // comparison of the fields follows below.
        if (!strcasestr(line, key.c_str())) continue;
        HeapList fields(Tokenize(line));
        if (CountStringList(fields.get()) < 3) continue;
        const std::string name2 = WithoutEmptyParens(fields.get()[1]);
        const std::string name3 = WithoutEmptyParens(fields.get()[2]);
        if (strcasecmp(key.c_str(), name2.c_str()) != 0 && strcasecmp(key.c_str(), name3.c_str()) != 0) continue;
        const std::string path = fields.get()[0];
        // A path that leads back to the same document would bring FindTopicAt here again with the
        // same name. For the key PLOT, a line with the path "PLOT|Axes" is skipped, while
        // "DRAW|Plot" is accepted.
        if (strcasecmp(path.substr(0, path.find('|')).c_str(), key.c_str()) == 0) {
          Debug("<Evil recursion @ LookupHelpAlias(%s,%s)>\n", name, path.c_str());
          continue;
        }
        std::snprintf(out, kAliasSize, "%s", path.c_str());
        // The first accepted line wins: found also ends the loop over the files, so earlier index
        // files take precedence.
        found = 1;
        break;
      }
      closer.Close();
    }
  });
  return found;
}
