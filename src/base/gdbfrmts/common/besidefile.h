// New files written under a name of their own beside their target and put
// in its place only once complete: an export that fails or is refused
// leaves whatever was at the target as it was, and never a file cut short.
#pragma once

#include <cstdio>
#include <string>

// Reserves a name in the target's own folder (putting the file in place is
// then one rename) that ends in the target's extension, so that the side
// files named after it follow the same rules as the target's; an empty
// file is made under it, with the mode of the target when there is one.
// Error 4 about the name when none can be made.
std::string ReserveNameBeside(const std::string& target);

// Puts the file written under a reserved name in the target's place, its
// data (what the handle open on it holds too) on the disk first. That
// handle, when given, takes the target's name, so that what is written
// from then on (side files named after the handle) goes beside the
// target. Error 339 about the target when the file cannot be put in
// place; it is then left where it was.
void PutInPlace(const std::string& written, const std::string& target, FILE* fp = nullptr);
