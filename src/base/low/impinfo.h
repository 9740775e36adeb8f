// The runtime's single task record and the start-up flags.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

typedef char** StringList;

// Start-up flag bits of IMPInit.
enum {
  IMP_FLAG_NOCONSOLE = 1,  // notes a console task prints go to the trace
  IMP_FLAG_FETCHPRM = 2,   // fetch a parameter file when there is none
  IMP_FLAG_NEEDPRM = 4,    // the task requires a parameter file
  IMP_FLAG_TRAPPABLE = 8,  // start with the fatal flag clear
  IMP_FLAG_QUIETPRM = 16   // do not report a missing parameter file
};

typedef void (*IMPExitFunc)(void);

struct IMPInfo_t {
  char taskName[16];
  char description[41];
  int monitorMode;
  int terminalKind;
  char sysLabel[17];
  char missingText[19];
  int fatal;

  // Parameter file state.
  int prmOpen;
  int prmGroup;
  int prmCachedBlock;
  int prmMode;
  FILE* prmStream;
  unsigned char* prmBlock;
  unsigned char* prmDirectory;

  int startupFlags;
  int argc;
  StringList args;

  // Exit registry: parallel arrays, appended in registration order.
  int exitCount;
  IMPExitFunc* exitFuncs;
  char** exitFiles;
  int* exitLines;

  // Level of the debugging heap decided at start-up (options and
  // "ZYQHDEBUG"); 0 turns its block tracking off.
  int heapLevel;
};

extern IMPInfo_t IMPInfo;
extern int IMPInitialized;

ZYQ_API IMPInfo_t* IMPGetInfo();
