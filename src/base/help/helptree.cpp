// The node operations of help trees (new nodes appended through a cache of each parent's last child), node texts
// and titles, and the line helpers the parsers share.
#include "base/help/helptree.h"

#include "base/help/helpchars.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"

namespace {

// The bytes of a node's text block, the terminating NULs included.
size_t TextBlockSize(const dn* node) {
  if (!node->text) return 0;
  size_t size = std::strlen(node->text) + 1;
  if (node->type == DN_TITLE) size += std::strlen(node->text + size) + 1;
  return size;
}

// The last child of each parent that NewDNode appended to: trees are
// built in document order, so a parser's long list of siblings is not
// walked again for every new one. An entry is trusted only while it is
// still its parent's last child; unlinking or freeing either node forgets
// it, so it never names freed memory. One help operation at a time.
std::unordered_map<const dn*, dn*>& Tails() {
  static std::unordered_map<const dn*, dn*> tails;
  return tails;
}

void ForgetTail(const dn* parent, const dn* child) {
  auto& tails = Tails();
  auto at = tails.find(parent);
  if (at != tails.end() && (!child || at->second == child)) tails.erase(at);
}

}  // namespace

dn* NewDNode(dn* parent, uint32_t type) {
  dn* node = static_cast<dn*>(std::calloc(1, sizeof(dn)));
  node->type = type;
  node->parent = parent;
  if (parent) {
    dn*& tail = Tails()[parent];
    if (tail && tail->parent == parent && !tail->next && parent->child) {
      tail->next = node;
    } else {
      dn** end = &parent->child;
      while (*end) end = &(*end)->next;
      *end = node;
    }
    tail = node;
  }
  return node;
}

void UnlinkDNode(dn* node) {
  if (!node) return;
  if (node->parent) ForgetTail(node->parent, node);
  if (node->parent) {
    for (dn** p = &node->parent->child; *p; p = &(*p)->next)
      if (*p == node) {
        *p = node->next;
        break;
      }
  }
  node->parent = nullptr;
  node->next = nullptr;
}

void DeleteDNode(dn* node) {
  if (!node) return;
  if (node->parent) UnlinkDNode(node);
  ForgetTail(node, nullptr);
  while (dn* c = node->child) {
    node->child = c->next;
    c->parent = nullptr;
    c->next = nullptr;
    DeleteDNode(c);
  }
  std::free(node->text);
  std::free(node);
}

dn* CopyDNodeList(dn* parent, const dn* first) {
  dn* firstCopy = nullptr;
  for (const dn* p = first; p; p = p->next) {
    dn* copy = NewDNode(parent, p->type);
    copy->level = p->level;
    if (size_t size = TextBlockSize(p)) {
      copy->text = static_cast<char*>(std::malloc(size));
      std::memcpy(copy->text, p->text, size);
    }
    if (p->child) CopyDNodeList(copy, p->child);
    if (!firstCopy) firstCopy = copy;
  }
  return firstCopy;
}

void ShiftDNodeLevels(dn* first, int delta) {
  for (dn* p = first; p; p = p->next) {
    if (p->type == DN_TOPIC) p->level -= delta;
    if (p->child) ShiftDNodeLevels(p->child, delta);
  }
}

size_t DNodeTextLength(const dn* node, size_t start) {
  if (!node) return start;
  size_t total = start ? start : (node->text ? std::strlen(node->text) : 0);
  for (const dn* c = node->child; c; c = c->next) total += DNodeTextLength(c, c->text ? std::strlen(c->text) : 0);
  return total;
}

dn* InitHelpTrees() { return NewDNode(nullptr, DN_FOREST_ROOT); }

void SetDNodeText(dn* node, const char* text) {
  char* former = node->text;
  node->text = text ? _HString(text) : nullptr;
  std::free(former);
}

void SetDNTitle(dn* node, const char* name, const char* description) {
  size_t n = std::min<size_t>(name ? std::strlen(name) : 0, DN_TITLE_NAME_MAX);
  size_t d = std::min<size_t>(description ? std::strlen(description) : 0, DN_TITLE_DESCRIPTION_MAX);
  char* block = static_cast<char*>(std::malloc(n + d + 2));
  if (n) std::memcpy(block, name, n);
  block[n] = '\0';
  if (d) std::memcpy(block + n + 1, description, d);
  block[n + 1 + d] = '\0';
  std::free(node->text);
  node->text = block;
}

const char* DNTitleName(const dn* node) { return node && node->text ? node->text : ""; }

const char* DNTitleDescription(const dn* node) {
  if (!node || !node->text || node->type != DN_TITLE) return "";
  return node->text + std::strlen(node->text) + 1;
}

int IsBlankLine(const char* line) {
  if (!line) return 1;
  for (const char* p = line; *p && *p != '\n'; ++p)
    if (*p != ' ' && *p != '\t') return 0;
  return 1;
}

int GetBraceArgument(const char* line, char* out, int n, size_t size) {
  if (size) out[0] = '\0';
  if (!line || n < 1) return 0;
  const char* p = line;
  for (int seen = 0; seen < n; ++p) {
    if (!*p) return 0;
    if (*p == '{') ++seen;
  }
  if (!*p) return 0;
  size_t length = 0;
  while (p[length] && p[length] != '}') ++length;
  if (size == 0) return 1;
  if (length >= size) length = size - 1;
  std::memcpy(out, p, length);
  out[length] = '\0';
  return 1;
}

char* StripEmptyParens(char* name) {
  if (!name) return name;
  size_t length = std::strlen(name);
  if (length >= 2 && name[length - 2] == '(' && name[length - 1] == ')') name[length - 2] = '\0';
  return name;
}

int SplitFieldLabel(const char* text, const char** label, const char** rest) {
  static char buffer[128];
  const char* colon = text ? std::strchr(text, ':') : nullptr;
  if (!colon) {
    buffer[0] = '\0';
    *label = buffer;
    *rest = text ? text : "";
    return 0;
  }
  const char* start = text;
  while (start < colon && (*start == ' ' || *start == '\t')) ++start;
  size_t length = std::min<size_t>(static_cast<size_t>(colon - start), sizeof buffer - 1);
  std::memcpy(buffer, start, length);
  buffer[length] = '\0';
  const char* after = colon + 1;
  while (*after == ' ' || *after == '\t') ++after;
  *label = buffer;
  *rest = after;
  return 1;
}

int MassageVerbatim(dn* node) {
  if (!node) return 0;
  for (dn* c = node->child; c;) c = MassageVerbatim(c) ? node->child : c->next;
  if (node->type != DN_TEXT && node->type != DN_VERBATIM) return 0;
  const char* text = node->text ? node->text : "";
  // Whole leading lines of blanks go; the first real line keeps its
  // indentation.
  const char* start = text;
  for (const char* p = text;; ++p) {
    if (*p == '\n') {
      start = p + 1;
    } else if (!IsHelpBlankChar(*p) || !*p) {
      break;
    }
  }
  size_t end = std::strlen(start);
  const bool endedWithNewline = end > 0 && start[end - 1] == '\n';
  while (end > 0 && IsHelpBlankChar(start[end - 1])) --end;
  std::string kept(start, end);
  if (endedWithNewline && !kept.empty()) kept += '\n';
  if (kept.empty()) {
    DeleteDNode(node);
    return 1;
  }
  SetDNodeText(node, kept.c_str());
  return 0;
}

void DropProgramName(dn* node) {
  if (!node || !node->child || node->child->type != DN_VERBATIM) return;
  if (node->text && std::strlen(node->text) >= 80) return;
  DeleteDNode(node->child);
}

dn* HLPReadTextFile(const char* path) {
  if (!DKCheck(path)) return nullptr;
  std::string text;
  text.reserve(2048);
  // A file that cannot be read gives no tree rather than an error for the
  // viewer to handle.
  bool opened = false;
  const int read = IMPTrapHere([&] {
    DKCloser closer(DKOpen(path, 4, "r"));
    if (!closer.fp) return;
    opened = true;
    while (const char* line = DKReadLine(closer.fp)) {
      text += line;
      text += '\n';
    }
    closer.Close();
  });
  if (!read || !opened) return nullptr;
  dn* root = NewDNode(nullptr, DN_TOPIC);
  SetDNodeText(root, path);
  SetDNodeText(NewDNode(root, DN_VERBATIM), text.c_str());
  return root;
}
