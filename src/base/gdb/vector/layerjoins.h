// Joined tables of vector layers. A layer whose segment lists joined
// tables is handed out as the joined view of it (GDBGetLayer); the table
// joins themselves are built in a later layer, which installs its
// functions here. Until it does, no layer has joins: both members are
// filled together by the table-join driver ("GGJ"), which counts with
// GDBGetNumberJoins.
#pragma once

#include <cstdio>

struct GDBLayer_t;

struct GDBJoinHooks {
  // The number of joined tables of a layer (type 116, segment).
  int (*GetNumberJoins)(FILE* fp, int layerType, int segment);
  // Opens the joined view of a layer; its file handle, or null.
  FILE* (*AccessLayerWithJoins)(GDBLayer_t* layer);
};

// Install (a copy of) the hooks; null removes them.
void GDBSetJoinHooks(const GDBJoinHooks* hooks);
const GDBJoinHooks& GDBGetJoinHooks();

// While set, GDBGetLayer hands out layers without their joined tables (for
// work on the raw layers). Answers the previous setting.
int GDBSetJoinSuppression(int on);
int GDBGetJoinSuppression();
