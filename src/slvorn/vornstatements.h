// Declarations, assignment and the environment statements, and the alias
// table that typed command lines go through.
#pragma once

#include <cstddef>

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
