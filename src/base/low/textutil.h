// In-place text helpers (LSC...), trimming, and the collating comparisons
// (SM...) that order texts under a replaceable sorting map.
//
// Texts are single-byte (Latin-1). The LSC helpers work in place on a
// writable text and return it; a null text gives a null result.
#pragma once

#include "platform/export/zyqapi.h"

// --- LSC text helpers ------------------------------------------------------

ZYQ_API int LSCIsEmptyString(const char* text);
// Decimal text of the value in one process-wide buffer, overwritten by
// each call.
ZYQ_API char* LSCItoa(int value);
ZYQ_API char* LSCStringToUpper(char* text);
ZYQ_API char* LSCStringToLower(char* text);
ZYQ_API char* LSCGetFirstNonWhiteSpace(char* text);
ZYQ_API char* LSCEatWSFront(char* text);
ZYQ_API char* LSCEatWSBack(char* text);
ZYQ_API char* LSCEatWS(char* text);
ZYQ_API char* LSCEatAllWS(char* text);
ZYQ_API char* LSCEatAllCharMatching(char* text, char ch);
ZYQ_API char* LSCReverseString(char* text, int length);
// Splits like strtok, but leading delimiters are not skipped: adjacent
// delimiters give empty tokens. A null text continues at the process-wide
// cursor.
ZYQ_API char* LSCStrTok(char* text, const char* delimiters);
ZYQ_API char* LSCStrpbrk(char* text, const char* set);
ZYQ_API char* LSCStrChr(char* text, int ch);
// Appends and returns a pointer to the new terminator, for chained appends.
ZYQ_API char* LSCStrAppend(char* destination, const char* source);
ZYQ_API char* LSCStrStr(char* text, const char* pattern, int caseSensitive);
// A new heap text (freed with free()) with every occurrence of the pattern
// replaced; null when any argument is null or empty.
ZYQ_API char* LSCStringReplace(const char* text, const char* pattern, const char* replacement, int caseSensitive);
// Splits "key:value" in place; returns the value (also stored in *value).
ZYQ_API char* LSCSplitAuxLine(char* line, char** key, char** value);

// --- trimming --------------------------------------------------------------

ZYQ_API char* WhiteSpaceToOneSpace(char* text);
// These four treat only blank, tab and newline as white space.
ZYQ_API char* RightTrimWS(char* text);
ZYQ_API char* StripWhiteSpace(char* text);
ZYQ_API char* LeftTrimWS(char* text, int collapse);
ZYQ_API char* TrimWhiteSpace(char* text, int collapse);

// --- collating comparisons (each gives -1, 0 or 1) -------------------------

ZYQ_API int SMStringCompare(const char* a, const char* b);
ZYQ_API int SMStringCaseCompare(const char* a, const char* b);
ZYQ_API int SMStringNCompare(const char* a, const char* b, int n);
ZYQ_API int SMStringNCaseCompare(const char* a, const char* b, int n);
// The special forms compare embedded numbers by value and skip white space.
ZYQ_API int SMSpecialStringCompare(const char* a, const char* b);
ZYQ_API int SMSpecialStringCaseCompare(const char* a, const char* b);
ZYQ_API int SpecialStrCmp(const char* a, const char* b);
ZYQ_API int SpecialStrCaseCmp(const char* a, const char* b);

// Map 0: byte order; map 1: accented Latin-1 letters weigh as their base
// letters. Returns 1 when the map number is valid (0 or 1), else 0.
ZYQ_API int SMSetSortingMap(int map);
ZYQ_API int SMGetSortingMap();

// The comparison behind the SM family with a table of the caller's choice;
// n < 0 compares whole texts, otherwise at most n characters.
int SMWeightedCompare(const char* a, const char* b, int n, const int* weights);

// The 256-entry weight table of a map (0 or 1), exact or case-folded.
// Shared with the string classes, which keep their own current map.
const int* SMWeightTable(int map, int caseFolded);
