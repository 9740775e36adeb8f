// The seeds of the main program's readers (scripts, projects and models),
// written by the program's own writers where it has them.
#pragma once

#include <string>
#include <vector>

struct ProgramSeed {
  std::string target, name, bytes;
};

// The seeds, made with files of the working folder.
std::vector<ProgramSeed> ProgramSeeds(const std::string& work);
