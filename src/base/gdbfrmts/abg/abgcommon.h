// What the grid and stack drivers share beyond the driver slots: the
// stack's note to its member grids, and the close of a state whose record
// is its own handle.
#pragma once

#include <cstdio>

#include "base/gdbfrmts/common/driverrecord.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/promote.h"
#include "base/low/vocabulary.h"

// On while a stack asks a member grid for its channel metadata: the
// member then builds its join reference without its own file name.
void ABGSetThroughStack(bool on);

// The Close slot of a driver whose record is its handle in the open-file
// table: the engine's state ends, `release` frees what the record holds,
// and the record and its entry go whatever those say. 0, or -1 after a
// trapped error (177 about "fp" for a handle of another list).
template <class Record>
int CloseOwnRecord(Record** head, FILE* fp, void (*release)(Record*)) {
  return IMPTrapHere([&] {
    if (!IMPHandleValid(fp) || !Promote(fp, head)) IMPErrChar(177, IMP_ERROR, "fp", "");
    Record* r = *head;
    UnlinkRecord(head, r);
    struct Drop {
      Record* r;
      FILE* fp;
      void (*release)(Record*);
      ~Drop() {
        IMPTrapHere([&] { release(r); });
        delete r;
        fpDealloc(fp);
      }
    } drop{r, fp, release};
    EndEngineState(fp);
  })
             ? 0
             : -1;
}
