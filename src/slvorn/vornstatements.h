// Declarations, assignment and the environment statements, and the alias
// table that typed command lines go through.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Makes a global visible in the current context: 1, or 0 when there is no
// such global (a name already visible as a variable counts as success).
int VORNImportGlobal(int id);
// Expands an alias at the start of the line in place, within size bytes.
void VORNExpandAlias(char* line, size_t size);
// The alias text of a name, or null.
const char* VORNAliasLookup(int id);
void VORNAliasClear();
// LOCAL, GLOBAL, IMPORT, LET, DEFINE, UNDEFINE, ALIAS, DELETE, SYSTEM, VORN.
void VORNRegisterDeclarationHandlers();

// Where HELP and KEY find their texts: the help viewer (1 when it showed
// the topic path; by default the help viewer of "vorn.hlk"), the
// formatted text of a topic path ("A|B"; null when there is none), the
// subtopics and see-also entries of a topic (short names with their full
// paths) and the help keys matching a word with their descriptions and
// topic paths; by default the help documents answer these. Any of them
// may be missing. Gives the former source.
struct VORNHelpTopic {
  std::string name;
  std::string path;
};
struct VORNHelpSource {
  int (*showInViewer)(const char* path);
  const char* (*findTopic)(const char* path);
  void (*searchKeys)(const char* word, std::vector<std::string>* keys, std::vector<std::string>* descriptions,
                     std::vector<std::string>* topics);
  void (*relatedTopics)(const char* path, std::vector<VORNHelpTopic>* subtopics, std::vector<VORNHelpTopic>* seeAlso);
};
VORNHelpSource VORNSetHelpSource(const VORNHelpSource& source);
// The source the interpreter starts with behind its viewer: the help
// documents themselves, loaded on first use and kept for the run.
const char* VORNHelpTopicText(const char* path);
void VORNHelpRelated(const char* path, std::vector<VORNHelpTopic>* subtopics, std::vector<VORNHelpTopic>* seeAlso);
void VORNHelpKeys(const char* word, std::vector<std::string>* keys, std::vector<std::string>* descriptions,
                  std::vector<std::string>* topics);

// The interpreter's help viewer: opened for a help link file (replacing
// one opened before), then asked to show topics (1 when it did; 0 with
// its error text traced, or without a viewer); a topic its engine does
// not take goes to the help window.
void OpenHelpViewer(const char* linkFile);
int ShowHelpTopic(const char* topic);
// The help window of the default display on a topic of the help
// documents: 1 when it shows it; 0 without a display or such a topic.
int VORNShowInHelpWindow(const char* path);
