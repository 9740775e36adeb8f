// The forest of loaded help documents and everything that works on topic
// paths ("GEAR|File Browser|Menu Bar"): finding a topic, loading its
// document on first use, resolving document aliases through the keyword
// index files, building a topic's path, its subtopic, see-also and links
// lists, the next topic in reading order, and the resolution of
// "@include" nodes. One help operation at a time.
#pragma once

#include "platform/export/zyqapi.h"

struct dn;

// Label and path pairs, ended by a pair of nulls; every string and the
// array are heap memory, freed with DestroyTopicList.
struct TopicList {
  char* label;
  char* path;
};

// The capacity of a topic path, its NUL included.
enum { HLP_PATH_SIZE = 512 };

// The topic (or tree root) the path names, or null.
ZYQ_API dn* FindTopic(dn* forest, const char* path);
// The path of the topic that holds the node into out (HLP_PATH_SIZE
// bytes); 0.
ZYQ_API int GetTopicPath(const dn* node, char* out);
// The topics under a topic, labelled by their subtitles where they open
// with one; null when there are none.
ZYQ_API TopicList* GetSubtopicList(const dn* topic);
// The entries of a topic's first see-also (links) list, or of that list
// node itself; null when there are none.
ZYQ_API TopicList* GetSeeAlsoList(const dn* node);
ZYQ_API TopicList* GetLinksList(const dn* node);
ZYQ_API void DestroyTopicList(TopicList* list);
// The next node in reading order, or null after the last.
ZYQ_API dn* GetNextTopic(const dn* node);
// 0 for an empty path; else 1 with the text after the last "|" in last
// and the text before it in parent (either may be null; each must hold
// the path).
ZYQ_API int SplitTopic(const char* path, char* parent, char* last);
// Replaces the include nodes of the chain and below by copies of the
// topics they name: 0, or -1 when an include could not be placed.
ZYQ_API int ReplaceIncludes(dn* forest, dn* first);
// Finds, parses and links the document of the name as the forest's first
// tree; null when there is none.
ZYQ_API dn* LoadHelpDocument(dn* forest, const char* name);
// A document name's topic path from the keyword index files into out
// (2,048 bytes): 1, or 0.
ZYQ_API int LookupHelpAlias(const char* name, char* out);
