// Environment variables with their registry fallback, and path building.
#pragma once

// The value of the variable, or null when it is not set.
const char* IMPGetEnv(const char* name);
int IMPSetEnv(const char* name, const char* value);

// Builds a path from a format: expands "$NAME" and "$(NAME)" references.
// Answers one of eight rotating result texts.
const char* IMPMunge(const char* format, ...) __attribute__((format(printf, 1, 2)));
