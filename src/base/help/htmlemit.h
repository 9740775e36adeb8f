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
