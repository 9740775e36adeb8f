// The question asked before a style table shared by several map layers is
// changed, so that a change meant for one layer does not surprise the
// others.
#pragma once

#include "platform/export/zyqapi.h"

class RSTAbstract;

// Answers the warning of that name with 1 to go on, 0 to stop; null puts
// the standard warning window back. Returns the hook installed before.
typedef int (*SharedRSTQuestion)(const char* name, const char* message, const char* question);
ZYQ_API SharedRSTQuestion SetSharedRSTQuestion(SharedRSTQuestion hook);

// How many tables of the current project's map layers are the table (a
// working copy stands for the table it copies); each of a vector layer's
// tables counts.
ZYQ_API int CountRSTUses(RSTAbstract* rst);

// 1 to go on with a change of the table: always without a table or when
// at most one layer uses it, else the user's answer to the warning.
ZYQ_API int ConfirmSharedRSTModification(RSTAbstract* rst);
