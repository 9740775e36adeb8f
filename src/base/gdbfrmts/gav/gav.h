// Generic ASCII vector data sets (format 73): any text file whose layout a
// ".gav" description states, read line by line as vector layers or tables,
// and new text files of the driver's own layout written one line per shape.
#pragma once

#include "platform/export/zyqapi.h"

struct GDBInfo_s;
struct GDBTestInfo;

enum { GAV_FORMAT = 73 };

// The text test of data and description files: up to 2,048 bytes from the
// start, fewer than one in ten neither letter, digit, white space nor
// punctuation; an empty file or one starting with a 0 byte is no text.
bool GAVIsTextFile(const char* path);

// Reserves format 73 ("GAV", "Generic ASCII Vector", extension "txt") and
// fills its record; null when the number is taken.
ZYQ_API GDBInfo_s* GAVRegister();
