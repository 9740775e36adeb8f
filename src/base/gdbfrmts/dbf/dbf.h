// xBase tables (format 64, "DBF"): a dBASE III style .dbf file shown as a
// data set with one table layer, one shape without vertices per record.
//
// Records are read and written in place at header length + id x record
// length; deleted records are marked "*" at once and packed away at close.
// Fields added or deleted through the layer reach the file at the next
// record access, at a sync or at close, through a rewrite of the whole
// table. Memo files are neither read nor written.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

enum { DBF_FORMAT = 64 };

// Reserves format 64 and fills its record; calling it again changes nothing.
ZYQ_API void DBFRegister();

// The records of the open table deleted since it was opened stay in the
// file, marked, when it closes: for a table whose rows must keep in step
// with another file that could not be rewritten without them (a
// shapefile's geometry). Nothing for a handle that is no table.
void DBFKeepDeletedRecords(FILE* table);
