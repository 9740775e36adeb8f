// Everyday file work shared by the output devices, the style files, the
// drivers and the main program: file names that do not exist yet
// (numbered copies, backups, temporary names), names resolved against
// others, the temporary directory and the installation's data files.
// Functions that answer a string answer a new heap string (free()) unless
// a static buffer is named.
#pragma once

#include "platform/export/zyqapi.h"

// ---- working directory ----
// Keeps the directory part of the path; LSCGetPWD answers it (null before
// the first call).
ZYQ_API void LSCSetPWD(const char* path);
ZYQ_API const char* LSCGetPWD();

// ---- new file names ----
// 1 when the file does not exist and can be created and deleted again;
// 0 for null or an existing file; -1 when the folder refuses either step.
ZYQ_API int LSCValidANewFilename(const char* path);
// "base(n)".
ZYQ_API char* LSCCreateUniqueBaseName(const char* base, int n);
// The path, or its name numbered (2), (3), ... until it is new; null when
// the folder cannot take new files.
ZYQ_API char* LSCCreateNewFilename(const char* path);
// The same with the extension replaced first, numbered from (0).
ZYQ_API char* LSCCreateNewFilenameWithExtension(const char* path, const char* extension);
// The path, or the path with a numbered extension: the extension's first
// two characters and 0 to 9, its first and 10 to 99, then 100 to 999;
// null once 999 is taken.
ZYQ_API char* LSCCreateNewBackupFilename(const char* path);

// ---- directories ----
ZYQ_API int LSCIsDirectory(const char* path);
// 1 when a probe file can be made and deleted in the directory, whose text
// ends with its separator.
ZYQ_API int LSCIsDirectoryWritable(const char* directory);
ZYQ_API int LSC_IS_DIR_OK(const char* directory);
// The first writable of $TMP, $TEMP, the system's temporary directory and
// the working directory, ending with a separator; a static string, null
// when none is writable.
ZYQ_API const char* LSCGetTempDir();

// ---- temporary names ----
// prefix + "T" + seven hex digits of the time + "." + a counter from 001:
// the first that does not exist; null when all 999 do.
ZYQ_API char* LSCTempFileName(const char* prefix);
// The same name in the directory of the path.
ZYQ_API char* LSCTempFileNameRel(const char* path);
// The same pattern in the working directory, the counter from 000.
ZYQ_API char* LSCGetTemporyFilename();

// ---- names resolved against others ----
// A relative name joined to the directory of base (null: the working
// directory); an absolute name copied.
ZYQ_API char* LSCRelativeFilename(const char* base, const char* name);
ZYQ_API char* LSCRelativeFilename3(const char* base, const char* relativeDirectory, const char* name);
// The path relative to the base's directory when both are absolute on the
// same device and the path lies below that directory; else a copy.
ZYQ_API char* LSCExtractCommonPath(const char* base, const char* path);

// ---- installation files ----
// The first existing of $ZYQETC/name, the name itself and
// $ZYQHOME/etc/name (in the path builder's rotating buffer); null when
// none exists.
ZYQ_API const char* LSCFindDataFile(const char* name);
// 1 when "PRM.PRM" is in the working directory (copied from the
// installation when it was not); 2 when the installation has none.
ZYQ_API int LSCCheckParamFile();
