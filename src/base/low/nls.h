// Message catalogue: texts shown to users are written as message keys
// ("@Key:Default text" or "@@Words") and resolved here against the
// catalogue of the current locale ("<locale>.nls" in the etc trees, the
// locale from $ZYQLOCALE, else "english"), loaded on first use.
//
// Also the double-byte helpers of the console's code page and the
// compound notation of double-byte text ("$@(" ... ")@$" coded runs,
// "$@[" ... "]@$" raw byte pairs).
#pragma once

#include "platform/export/zyqapi.h"

typedef char** StringList;

// The resolved text, owned by the catalogue (or the caller's own text when
// it is no key); never null.
ZYQ_API const char* NLSLookup(const char* text);
// The catalogue text of a tag (case ignored), or null.
ZYQ_API const char* NLSTagLookup(const char* tag);
// A new list (the caller's) with every entry resolved.
ZYQ_API StringList NLSLookupStringList(const StringList list);
// Sets $ZYQLOCALE; another locale than the current one is loaded by the
// next lookup.
ZYQ_API void NLSSetLocale(const char* locale);
// Forgets the catalogue; texts it handed out become invalid.
ZYQ_API void NLSClearDatabase();
// Switches for translators; each is on only when set to exactly 1. Test
// mode turns every looked-up text into its reverse followed by itself;
// log mode appends every lookup to "nlslog.txt".
ZYQ_API void NLSSetTestMode(int on);
ZYQ_API void NLSSetLogMode(int on);

// Fills the lead-byte table from the console's code page.
ZYQ_API void NLSInit();
ZYQ_API int NLSIsLeadByte(unsigned char byte);
ZYQ_API const char* NLSNextChar(const char* position);
ZYQ_API const char* NLSPrevChar(const char* start, const char* position);
ZYQ_API int NLSStringLength(const char* text);
ZYQ_API int NLSMaxCharWidth();
ZYQ_API int NLSDoubleCharIsNULL(const char* character);
// 1 when the text holds "$@(" or "$@[".
ZYQ_API int NLSHasDouble(const char* text);
// Compound text to byte pairs (a plain character c becomes "*" and c),
// at most capacity - 1 pairs and a closing zero pair. Answers 1.
ZYQ_API int NLSToDoubleByte(const char* compound, char* output, int capacity);
// Byte pairs up to a zero pair to a new heap text (freed with free()) in
// compound notation; the buffer grows by length bytes at a time.
ZYQ_API char* NLSDoubleToCompound(const char* pairs, int length);
