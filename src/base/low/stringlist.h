// StringList: a null-terminated array of heap texts that the list owns.
#pragma once

typedef char** StringList;

int CountStringList(const StringList list);
StringList AddStringToList(StringList list, const char* text);
StringList AddStringRefToList(StringList list, char* text);
void DestroyStringList(StringList list);
StringList DuplicateStringList(const StringList list);
