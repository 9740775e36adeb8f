// The warning of a driver that creates a file whose channels hold another
// type than the one asked for, the format holding no such channels: the
// values that the stored type cannot hold are named, so that an image
// saved there is not taken for a copy of its source.
#pragma once

// Nothing when the types are the same.
void TellStoredType(const char* format, const char* path, int asked, int stored);
