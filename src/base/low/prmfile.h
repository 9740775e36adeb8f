// The binary parameter file "PRM.PRM".
#pragma once

const char* IMPGetPRMFilename();
void IMPSetPRMFilename(const char* name);
int IMPOpen(int mode);
int IMPGetChar(const char* key, char* buffer, int size);
int IMPPutReal(const char* key, const float* values, int count);
