// Help documents as HTML pages for the help gateway: headings from topic levels, paragraphs, preformatted
// blocks, fixed markup for tables, calls and ports, gateway links to other topics, and the subtopic menu
// a long document is written as.
#pragma once

#include <string>

#include "platform/export/zyqapi.h"

struct dn;

// Writes the page of the topic (normally a tree root) to the help output.
ZYQ_API void EmitHTMLDocument(dn* topic);
// Writes node and its following siblings; with stop set the walk ends before the first sibling topic and a
// topic opening with a subtopic shows only its heading.
ZYQ_API void EmitHTMLNodes(const dn* node, int stop);
// The paragraphs of a text node.
ZYQ_API void EmitHTMLParagraphs(const dn* node);
// The nested list of gateway links to every topic below the topic.
ZYQ_API void EmitHTMLSubtopicMenu(const dn* topic);
// The argument lines of a C-style call with their descriptions.
ZYQ_API void EmitHTMLCallArguments(const dn* call);
// text with quotes, "&", "<" and ">" as entities and its first "http:" address as a link, appended to out.
ZYQ_API void EscapeHTML(const char* text, std::string& out);
// The gateway address of a topic path, appended to out.
ZYQ_API void MakeGatewayLink(const char* path, std::string& out);

// The compiled-help generation: with ZYQHLP_TOCFILE "CREATE" a first pass lists every link target with its
// page file name in "toc.txt"; with any other value a second pass reads that table and writes each listed
// topic onto its page file, linking pages by name and other books by "ms-its:" addresses; unset, it writes
// gateway pages.
ZYQ_API void EmitHTMLDoc(dn* topic);
ZYQ_API void EmitHTMLDocNodes(const dn* node, int stop);
ZYQ_API void EmitHTMLDocSubtopicMenu(const dn* topic);
// The topic's path of titles (a subtitle for the topic itself where it opens with one), appended to out.
ZYQ_API void BuildTopicKey(const dn* topic, std::string& out);
// The page file name listed for a key (compared ignoring case), or null.
ZYQ_API const char* LookupTocEntry(const char* key);
// The link of a topic path in the running call's mode, appended to out.
ZYQ_API void MakeCompiledHelpLink(const char* path, std::string& out);
