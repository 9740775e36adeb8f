// Help documents as text flows for import into printed manuals: every piece becomes a paragraph with a tag
// of the manual's template (body, bullets, headings, verbatim and bold prototype lines, detail items) and
// index entries become markers.
#pragma once

#include <string>

#include "platform/export/zyqapi.h"

struct dn;

// Writes the document whose root is tree to the help output as one text flow.
ZYQ_API void EmitMIFDocument(dn* tree);
// Writes node and its following siblings.
ZYQ_API void EmitMIFNodes(const dn* node);
// text with ">", apostrophes, back quotes and backslashes in the interchange format's string form,
// appended to out.
ZYQ_API void EscapeMIF(const char* text, std::string& out);
// The words of text as lines that begin with indent blanks and hold at most width characters, each ended
// by a line end, appended to out.
ZYQ_API void WrapWordsWithIndent(const char* text, int indent, int width, std::string& out);
