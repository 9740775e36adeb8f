// Shared between the directory and temporary-name modules and their tests;
// not for other subsystems.
#pragma once

#include <string>

// The directory part of a file name in host form (ending with a
// separator), or "" when the name has none.
std::string IMPDirectoryPartOf(const char* file);

// Restarts the name sequence at base and counter (a base below 0 is taken
// from the process id at the next use).
void IMPResetTempNames(int base, int counter);
