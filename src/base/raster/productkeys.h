// Reading the numbers of one product-coefficient entry of a metadata list,
// shared by the product formulas.
#pragma once

typedef char** StringList;

// The number of blank-separated numbers of the key's value (-1 when the
// key is missing); the first `capacity` of them go to `out`.
int ProductKeyNumbers(const StringList list, const char* key, double* out, int capacity);
// The numbers of the key when it holds exactly `count` of them; else 0.
int ProductKeyExactly(const StringList list, const char* key, double* out, int count);
// The value of a one-number key, read as a number without counting its
// tokens: 1, or 0 when the key is missing.
int ProductKeyValue(const StringList list, const char* key, double* out);
