// State plane zones: the legislated parameters of each zone, read from
// "nad1927.txt" and "nad1983.txt" in the etc directories.
#pragma once

#include "platform/export/zyqapi.h"

struct GCTPZoneSetup;

// Reads both zone files; raises error 3 (which unwinds) naming the first
// that cannot be found, and then keeps nothing.
ZYQ_API void LoadSPCSZoneFiles();
// The engine's state plane hook: fills the projection of zone z on the
// datum of GCTP spheroid 0 (NAD 1927) or 8 (NAD 1983). 0, 20 or 21.
int SPCSZoneSetup(int zone, int spheroid, GCTPZoneSetup* setup);
// Short packed DDDMMSS.SS to GCTP's packed DDDMMMSSS.SS.
double SPCSStandardPacked(double value);
void FreeSPCSZoneLines();
