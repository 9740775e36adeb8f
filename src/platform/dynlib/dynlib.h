// Loading shared libraries and resolving their entry points.
#pragma once

// Opens a shared library by absolute path; null when it cannot be loaded.
void* PLTLoadLibrary(const char* path);
// The same, its symbols offered to the libraries loaded after it (a
// library split in two whose second part takes entries of the first).
void* PLTLoadLibraryGlobal(const char* path);
void* PLTGetSymbol(void* library, const char* name);
void PLTFreeLibrary(void* library);
// The text of the last load or lookup failure.
const char* PLTLibraryError();

// The folder that holds the installed base library (where plug-ins and
// outside helper libraries are looked for); no trailing slash.
const char* PLTInstallLibDir();
