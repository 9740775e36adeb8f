// The help output shared by every generator of this layer: text goes to the stream a help tool bound with
// HLPSetOutput (standard output by default), and a document's "@filename" moves it onto a file of its own.
#pragma once

#include <string>

#include "base/help/helptree.h"

// Writes the text to the current help output.
void HLPWriteOutput(const std::string& text);
// Moves the help output onto the file named by the document text followed by the extension, kept as a plain
// name in the working folder; 1, or 0 with a warning and the former output kept when it cannot be opened.
int HLPRedirectOutput(const char* text, const char* extension);
// Sends the help output to a file named as HLPRedirectOutput names it until HLPEndOutputFile closes the file
// and gives the output back to where it went before: 1, or 0 with a warning and the output unchanged.
int HLPBeginOutputFile(const char* text, const char* extension);
// 1, or 0 with a warning when the file could not be written whole.
int HLPEndOutputFile();
// printf into a string of any length.
std::string HLPFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A node's text, "" for none.
inline const char* HLPNodeText(const dn* node) { return node && node->text ? node->text : ""; }

// Keeps a node's following siblings out of an emission and puts them back after it, also when an error
// unwinds.
struct HLPDetachNext {
  dn* node;
  dn* next;
  explicit HLPDetachNext(dn* n) : node(n), next(n->next) { node->next = nullptr; }
  ~HLPDetachNext() { node->next = next; }
  HLPDetachNext(const HLPDetachNext&) = delete;
  HLPDetachNext& operator=(const HLPDetachNext&) = delete;
};
