// Help documents as LaTeX source for the printed manuals: sectioning from topic levels, verbatim blocks,
// lists, tabbing tables for parameter tables, typeset C call prototypes, index entries and see-also boxes.
#pragma once

#include <string>

#include "platform/export/zyqapi.h"

struct dn;

// How many topic levels the LaTeX and HTML emitters shift topics up by; 0 until a help tool sets it. It
// also decides whether document titles become chapters. The emitters read the variable; callers outside
// the library set it through the function.
extern int SectionPromote;
ZYQ_API void SetSectionPromote(int levels);
ZYQ_API int GetSectionPromote();

// Writes the document whose root is tree to the help output; a "@filename" moves the rest of it onto
// "<name>.tex" in the working folder.
ZYQ_API void EmitLaTeXDocument(dn* tree);
// Writes node and its following siblings.
ZYQ_API void EmitLaTeXNodes(const dn* node);
// text with the characters LaTeX treats specially escaped, appended to out.
ZYQ_API void EscapeLaTeX(const char* text, std::string& out);
// Typesets a C-style call sequence node.
ZYQ_API void EmitLaTeXCCall(const dn* call);
