// In-place text helpers (LSC...), trimming, and the collating comparisons
// (SM...) that order texts under a replaceable sorting map.
//
// Texts are single-byte (Latin-1). The LSC helpers work in place on a
// writable text and return it; a null text gives a null result.
#pragma once

// --- LSC text helpers ------------------------------------------------------

int LSCIsEmptyString(const char* text);
// Decimal text of the value in one process-wide buffer, overwritten by
// each call.
char* LSCItoa(int value);
char* LSCStringToUpper(char* text);
char* LSCStringToLower(char* text);
char* LSCGetFirstNonWhiteSpace(char* text);
char* LSCEatWSFront(char* text);
char* LSCEatWSBack(char* text);
char* LSCEatWS(char* text);
char* LSCEatAllWS(char* text);
char* LSCEatAllCharMatching(char* text, char ch);
char* LSCReverseString(char* text, int length);
// Splits like strtok, but leading delimiters are not skipped: adjacent
// delimiters give empty tokens. A null text continues at the process-wide
// cursor.
char* LSCStrTok(char* text, const char* delimiters);
char* LSCStrpbrk(char* text, const char* set);
char* LSCStrChr(char* text, int ch);
// Appends and returns a pointer to the new terminator, for chained appends.
char* LSCStrAppend(char* destination, const char* source);
char* LSCStrStr(char* text, const char* pattern, int caseSensitive);
// A new heap text (freed with free()) with every occurrence of the pattern
// replaced; null when any argument is null or empty.
char* LSCStringReplace(const char* text, const char* pattern, const char* replacement,
                       int caseSensitive);
// Splits "key:value" in place; returns the value (also stored in *value).
char* LSCSplitAuxLine(char* line, char** key, char** value);

// --- trimming --------------------------------------------------------------

char* WhiteSpaceToOneSpace(char* text);
// These four treat only blank, tab and newline as white space.
char* RightTrimWS(char* text);
char* StripWhiteSpace(char* text);
char* LeftTrimWS(char* text, int collapse);
char* TrimWhiteSpace(char* text, int collapse);

// --- collating comparisons (each gives -1, 0 or 1) -------------------------

int SMStringCompare(const char* a, const char* b);
int SMStringCaseCompare(const char* a, const char* b);
int SMStringNCompare(const char* a, const char* b, int n);
int SMStringNCaseCompare(const char* a, const char* b, int n);
// The special forms compare embedded numbers by value and skip white space.
int SMSpecialStringCompare(const char* a, const char* b);
int SMSpecialStringCaseCompare(const char* a, const char* b);
int SpecialStrCmp(const char* a, const char* b);
int SpecialStrCaseCmp(const char* a, const char* b);

// Map 0: byte order; map 1: accented Latin-1 letters weigh as their base
// letters. Returns 1 when the map number is valid (0 or 1), else 0.
int SMSetSortingMap(int map);
int SMGetSortingMap();

// The comparison behind the SM family with a table of the caller's choice;
// n < 0 compares whole texts, otherwise at most n characters.
int SMWeightedCompare(const char* a, const char* b, int n, const int* weights);

// The 256-entry weight table of a map (0 or 1), exact or case-folded.
// Shared with the string classes, which keep their own current map.
const int* SMWeightTable(int map, int caseFolded);
