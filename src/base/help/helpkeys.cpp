// Writing a keyword index from a document tree, and searching the index files of the help folders by keyword.
#include "base/help/helpkeys.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "base/help/helpchars.h"
#include "base/help/helplookup.h"
#include "base/help/helptree.h"
#include "base/low/debug.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/pattern.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"

namespace {

// Counts hits, each of which is three strings in DNKeySearch, so its loop there stops at 300
// strings.
constexpr int kMaximumHits = 100;
constexpr size_t kPendingLimit = 2048;

// A path too long for the buffer comes back empty, as GetTopicPath clears its output before it
// checks the length.
std::string PathOfNode(const dn* node) {
  char path[HLP_PATH_SIZE];
  GetTopicPath(node, path);
  return path;
}

std::string Fields(const std::string& path, const char* name, const char* description) {
  return "\"" + path + "\" \"" + (name ? name : "") + "\" \"" + (description ? description : "") + "\"";
}

struct Query {
  struct Word {
    bool conjunction;
    std::string text;
  };
  std::vector<Word> words;

  // "and" and "or" are not stored as words; they only set the flag of the word that follows, and
  // of several in a row the last one counts. Words with nothing between them join as "or". Words
  // are kept in upper case, so Matches needs its text in upper case too.
  explicit Query(const char* text) {
    HeapList tokens(Tokenize(text));
    bool conjunction = false;
    for (char** t = tokens.get(); t && *t; ++t) {
      if (strcasecmp(*t, "and") == 0 || strcasecmp(*t, "or") == 0) {
        conjunction = strcasecmp(*t, "and") == 0;
        continue;
      }
      words.push_back({conjunction, HelpUpper(*t)});
      conjunction = false;
    }
  }
  // Left to right without precedence: an "and" word is looked at while the
  // result holds, an "or" word while it does not.
  bool Matches(const std::string& upperText) const {
    // With "tube and plot or list" and a text holding only LIST, TUBE fails, PLOT is skipped
    // because the result is false, and LIST then makes it true. A query without words matches
    // nothing.
    bool result = false;
    for (const Word& w : words) {
      if (w.conjunction && result)
        result = upperText.find(w.text) != std::string::npos;
      else if (!w.conjunction && !result)
        result = upperText.find(w.text) != std::string::npos;
    }
    return result;
  }
};

// Works on flat triples, the name being at index 3i + 1. Only neighbours with equal names, case
// ignored, form a run: "plot", "PLOT", "list" become "plot-1", "PLOT-2", "list". The end of a run
// is found before its names are changed, since the comparison reads them.
void NumberAlikeNames(std::vector<std::string>& hits) {
  const size_t count = hits.size() / 3;
  for (size_t start = 0; start < count;) {
    size_t end = start + 1;
    while (end < count && strcasecmp(hits[end * 3 + 1].c_str(), hits[start * 3 + 1].c_str()) == 0) ++end;
    if (end - start > 1)
      for (size_t i = start; i < end; ++i) hits[i * 3 + 1] += "-" + std::to_string(i - start + 1);
    start = end;
  }
}

StringList ListOfTriples(const std::vector<std::string>& entries) {
  StringList list = nullptr;
  for (const std::string& e : entries) list = AddStringToList(list, e.c_str());
  // Three nulls end the triples: the list's own terminator and two more.
  const int n = CountStringList(list);
  // Six strings need nine slots, with nulls at 6, 7 and 8. Without entries the result is still a
  // list of three nulls, which callers can tell from the null of a failed search.
  list = static_cast<StringList>(std::realloc(list, (static_cast<size_t>(n) + 3) * sizeof(char*)));
  list[n] = list[n + 1] = list[n + 2] = nullptr;
  return list;
}

// The index files of a folder, each as the prefix and its name.
void KeyFilesOf(StringList& list, const std::string& directory, const std::string& prefix) {
  HeapList names(IMPDirectory(directory.c_str()));
  for (char** n = names.get(); n && *n; ++n) {
    if (!IMPRegex("*.KEY*", *n, 0)) continue;
    const std::string path = prefix + *n;
    Debug("<Key File:%s> ", path.c_str());
    list = AddStringToList(list, path.c_str());
  }
}

}  // namespace

void DNGenerateKeys(FILE* stream, const dn* first, const char* name, const char* description) {
  // Holds the one keyword line being gathered at this level of the tree. Each recursive call has
  // its own, so the lines of a child chain are written before the line still pending here.
  std::string pending;
  std::string currentName = name ? name : "";
  std::string currentDescription = description ? description : "";
  auto flush = [&] {
    if (pending.empty()) return;
    std::fprintf(stream, "%s\n", pending.c_str());
    pending.clear();
  };
  for (const dn* node = first; node; node = node->next) {
    switch (node->type) {
      case DN_KEYWORD:
        if (pending.empty()) pending = Fields(PathOfNode(node), currentName.c_str(), currentDescription.c_str()) + " ";
        // A keyword that would bring the line to 2048 characters or more is left out; a shorter
        // one after it may still fit.
        if (pending.size() + std::strlen(node->text ? node->text : "") + 1 < kPendingLimit)
          pending += std::string(node->text ? node->text : "") + " ";
        break;
      case DN_FILENAME:
        flush();
        break;
      case DN_ALIAS:
        std::fprintf(stream, "%s\n", Fields(PathOfNode(node), node->text, currentDescription.c_str()).c_str());
        break;
      case DN_TITLE: {
        currentName = DNTitleName(node);
        currentDescription = DNTitleDescription(node);
        const std::string fields = Fields(PathOfNode(node), currentName.c_str(), currentDescription.c_str());
        std::fprintf(stream, "%s\n", fields.c_str());
        // Keywords that follow join a line with this title's fields, unless a line is already
        // pending, which keeps the fields it began with.
        if (pending.empty()) pending = fields + " ";
        break;
      }
      default:
        break;
    }
    // Descendants inherit the name in force, but take this node's text as their description until
    // a title of their own replaces it.
    if (node->child) DNGenerateKeys(stream, node->child, currentName.c_str(), node->text ? node->text : "");
  }
  flush();
}

StringList DNKeySearch(const char* query, const char* path) {
  const Query q(query);
  std::vector<std::string> hits;
  const int ran = IMPTrapHere([&] {
    DKCloser file(DKOpen(path, 4, "r"));
    if (!file.fp) IMPError(34, IMP_ERROR, "%s", path ? path : "");
    // The limit holds for one file, so DNKeySearchAll can return more hits than this in total.
    while (hits.size() < kMaximumHits * 3) {
      const char* line = DKReadLine(file.fp);
      if (!line) break;
      // The query is tried only on what follows the quoted path: a word found in the path alone is
      // no hit, while one in the name, description or trailing keywords is.
      const char* open = std::strchr(line, '"');
      const char* close = open ? std::strchr(open + 1, '"') : nullptr;
      if (!close || !q.Matches(HelpUpper(close + 1))) continue;
      HeapList fields(Tokenize(line));
      if (CountStringList(fields.get()) < 3) continue;
      bool seen = false;
      // A topic can have both a title line and a keyword line; the first matching line for a path
      // is kept, and case is ignored in the comparison.
      for (size_t i = 0; i < hits.size() && !seen; i += 3) seen = strcasecmp(hits[i].c_str(), fields.get()[0]) == 0;
      if (seen) continue;
      for (int i = 0; i < 3; ++i) hits.push_back(fields.get()[i]);
    }
    file.Close();
  });
  if (!ran) return nullptr;
  NumberAlikeNames(hits);
  return ListOfTriples(hits);
}

StringList DNKeySearchAll(const char* query) {
  StringList files = DNKeyFileList();
  if (!files) return nullptr;
  std::vector<std::string> all;
  for (char** f = files; *f; ++f) {
    StringList hits = DNKeySearch(query, *f);
    // The strings are copied before the list is destroyed. A file that could not be searched gives
    // null and adds nothing.
    for (char** h = hits; h && *h; ++h) all.push_back(*h);
    DestroyStringList(hits);
  }
  return ListOfTriples(all);
}

StringList DNKeyFileList() {
  // Filled on the first call, so later changes to the environment or the folders go unnoticed. It
  // stays null if no index file is found, and callers must not free it.
  static StringList files = [] {
    StringList list = nullptr;
    for (const char* tree : {"ZYQGROUP", "ZYQMASTER", "ZYQHOME"})
      if (const char* root = IMPGetEnv(tree)) KeyFilesOf(list, std::string(root) + "/hlp", std::string(root) + "/hlp/");
    KeyFilesOf(list, ".", "");
    return list;
  }();
  return files;
}
