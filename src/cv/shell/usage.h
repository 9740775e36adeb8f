// The program's answer to --help and -h: the options of its command line,
// printed without starting the window system or anything else.
#pragma once

#include <cstdio>

// Non-zero when an argument is "--help" or "-h" and not the value of an
// option that takes one ("-cmd -h" runs the command "-h").
int BriselAsksForHelp(int argc, char** argv);
// The usage line and the options the program reads, one a line.
void BriselPrintUsage(FILE* out);
