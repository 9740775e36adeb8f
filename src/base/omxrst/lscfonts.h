// Enciphered files and the installation of PostScript Type 1 fonts.
//
// An enciphered file holds a marker, the name of the file that was
// enciphered and its content, every byte passed through a keyless byte
// scrambler of our own. It only keeps font files from being read as text
// by accident; it protects nothing.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

// Writes the enciphered form of the input stream to the output, storing
// the name; answers 0.
ZYQ_API int LSCEncryptFP(FILE* input, FILE* output, const char* storedName);
// Enciphers a file (output null: the input with ".enc" in place of its
// last four characters). Errors (missing input, existing output, output
// that cannot be opened) unwind. 1 when written.
ZYQ_API int LSCEncryptFile(const char* input, const char* output);
// The stored name (a new string) when the stream starts with a valid
// marker; null otherwise.
ZYQ_API char* LSCGetHeaderFP(FILE* input);
// Deciphers the content into the output: 1, or 0 after a reported error.
ZYQ_API int LSCDecryptFP(FILE* input, FILE* output);
// Deciphers a file; without an output path into the stored name's file
// name (its directories are never used) in the working directory. Errors
// are reported and answered with 0; 1 when written.
ZYQ_API int LSCDecryptFile(const char* input, const char* output);

// Deciphers the listed enciphered fonts found beside the path (or in its
// "psfonts/" or "PSFONTS/" folder) into the target directory (null:
// $ZYQHOME/psfonts/), each under its stored file name; answers how many.
ZYQ_API int LSCInstallPSFonts(const char* path, const char* const* files, const char* targetDirectory);
// The font name of a Type 1 font file (text or segmented form), in a
// static buffer; null for anything else.
ZYQ_API const char* LSCReadType1FontName(FILE* file);
// Adds "font name: path" to the font list (null: "fontlist.aux" in the
// working directory) for every Type 1 font in the directory, whose text
// ends with its separator. A directory that exists but cannot be listed is
// an error that unwinds.
ZYQ_API void LSCGenFontList(const char* auxFile, const char* directory);
