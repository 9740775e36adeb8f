// Help text from document trees: the display form the help window and
// the script help show for a topic (paragraphs wrapped at 69 columns,
// centred titles, tables, lists, see-also lines), and the source form a
// help tool writes back out, split into one "<NAME>.HLP" file per
// "@filename" with their names recorded in "toc.txt".
#pragma once

#include <cstddef>
#include <cstdio>

#include "platform/export/zyqapi.h"

struct dn;

// Appends the text of the node (its descendants as their kinds say) and of
// its following siblings to the heap string text (a new one for null);
// mode 0 is the source form, any other the display form. Answers the
// string, which may have moved; the caller frees it.
ZYQ_API char* GenHLPText(char* text, const dn* node, int mode);
// The display text of a topic's own content, without its subtopics (a
// new heap string, empty for a topic without children).
ZYQ_API char* FormatTopic(const dn* topic);
// Writes the source form of a document to the help output.
ZYQ_API void EmitHLPDocument(const dn* tree);
// Where EmitHLPDocument and the source form's splitting write: a help
// tool binds it to its standard output (the default); a "@filename"
// moves it onto the new file. Answers the former stream.
ZYQ_API FILE* HLPSetOutput(FILE* stream);
// The current output file's name (not copied) and a number.
ZYQ_API const char* HLPFilename(int number, const char* name);
ZYQ_API int GetHLPPathAndFile(int* number, const char** name);
// Appends piece to the heap string text (at least known characters long),
// each pair of apostrophes or back quotes becoming one double quote.
ZYQ_API char* AppendHelpText(char* text, const char* piece, size_t known);
// Word-wraps words onto text: lines start with first, then next, and are
// at most 69 columns.
ZYQ_API char* WrapHelpText(char* text, const char* first, const char* next, const char* words);
