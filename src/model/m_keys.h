// Small helpers the engine's readers share: the leaf type of a parse-tree
// node and the splitting of bar- or comma-separated texts.
#pragma once

#include <string>
#include <vector>

class XOMParseTreeNode;

// Whether the node is of that parse-tree class ("PTNString", "PTNSubTree").
bool MIsLeaf(const XOMParseTreeNode* node, const char* className);
// A text leaf's value, empty for none.
const char* MLeafText(const XOMParseTreeNode* node);
// The parts between the delimiters, empty ones kept: "a||b" is three parts
// and "" one empty part.
std::vector<std::string> MSplitFields(const std::string& text, char delimiter);
