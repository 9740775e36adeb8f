// Help documents in memory: the node record every help source is read
// into, the operations that build, copy, unlink and free nodes, the small
// text helpers the parsers, the lookup and the generators share, and the
// clean-up of finished trees.
//
// Nodes and their texts live on the ordinary heap (malloc and free), so a
// caller in any library frees what it is handed with DeleteDNode.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/export/zyqapi.h"

// Node kinds. The numbers are shared by the parsers, the lookup and every
// emitter; kinds never built keep their numbers for the diagnostics.
enum : uint32_t {
  DN_EMPTY = 0,
  DN_TEXT = 1,
  DN_VERBATIM = 2,
  DN_TOPIC = 3,
  DN_FONT = 4,
  DN_LIST = 5,
  DN_ITEM = 6,
  DN_PARM_TABLE = 7,
  DN_CALL = 8,
  DN_PAGE = 9,
  DN_TITLE = 10,
  DN_KEYWORD = 11,
  DN_FILENAME = 12,
  DN_COND_TEX = 13,
  DN_COND_HLP = 14,
  DN_SEE_ALSO = 15,
  DN_INCLUDE = 16,
  DN_ALIAS = 17,
  DN_INDEX = 18,
  DN_SUBTITLE = 19,
  DN_PORT = 20,
  DN_PARAMETER = 21,
  DN_COMPATIBILITY = 22,
  DN_LINKS = 23,
  DN_IMPLIED_VERBATIM = 100,
  DN_TREE_ROOT = 200,
  DN_FOREST_ROOT = 201
};

// Capacities of the texts of titles and file names.
enum { DN_TITLE_NAME_MAX = 49, DN_TITLE_DESCRIPTION_MAX = 249, DN_FILENAME_MAX = 79 };

struct dn {
  dn* next;
  dn* child;
  dn* parent;
  uint32_t type;
  int32_t level;
  // A DN_TITLE holds two texts in this one block: the name, its NUL, then
  // the description and its NUL (DNTitleName, DNTitleDescription).
  char* text;
};

// A node of the kind, appended as the parent's last child (when there is a
// parent).
ZYQ_API dn* NewDNode(dn* parent, uint32_t type);
ZYQ_API void UnlinkDNode(dn* node);
// Unlinks the node and frees it with its text and whole subtree; null is
// ignored.
ZYQ_API void DeleteDNode(dn* node);
// Copies first and its following siblings, with their subtrees, as the
// parent's last children, in order; answers the copy of first.
ZYQ_API dn* CopyDNodeList(dn* parent, const dn* first);
// Subtracts delta from the level of every topic of first, its following
// siblings and all their descendants.
ZYQ_API void ShiftDNodeLevels(dn* first, int delta);
// start (or the node's own text length when start is 0) plus the text
// lengths of all descendants.
ZYQ_API size_t DNodeTextLength(const dn* node, size_t start);
// A new, empty forest.
ZYQ_API dn* InitHelpTrees();

// Replaces the node's text by a heap copy of the text (null clears it).
ZYQ_API void SetDNodeText(dn* node, const char* text);
// Sets a title's two texts, each cut to its capacity.
ZYQ_API void SetDNTitle(dn* node, const char* name, const char* description);
// The two texts of a title ("" for none).
ZYQ_API const char* DNTitleName(const dn* node);
ZYQ_API const char* DNTitleDescription(const dn* node);

// 1 when the line holds only blanks and tabs up to a newline or its end.
ZYQ_API int IsBlankLine(const char* line);
// The n-th brace group of the line (from 1) into out (size bytes, cut to
// fit): 1, or 0 with an empty out when the line has fewer groups or ends
// right after the n-th "{". An unclosed group runs to the line's end.
ZYQ_API int GetBraceArgument(const char* line, char* out, int n, size_t size);
// Cuts a final "()" off the name, in place.
ZYQ_API char* StripEmptyParens(char* name);
// Splits "label: rest"; label points into a buffer the next call reuses.
ZYQ_API int SplitFieldLabel(const char* text, const char** label, const char** rest);

// Trims the blank lines before and the blanks after the texts of the
// tree's text and verbatim nodes, deleting those left empty; 1 when the
// node itself was deleted.
ZYQ_API int MassageVerbatim(dn* node);
// Takes a leading verbatim child (a program's name line) out of a topic
// with a short title, and frees it.
ZYQ_API void DropProgramName(dn* node);

// A plain text file as a help document: a topic holding the path with one
// verbatim child holding the whole file, lines ended by "\n"; null when
// the file cannot be opened.
ZYQ_API dn* HLPReadTextFile(const char* path);
