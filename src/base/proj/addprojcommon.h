// What the projections of our own code share: the direction of a call, the
// ellipsoid and the record that carries the parameters.
#pragma once

struct ProjInfo_t;

struct AddProjCall {
  bool inverse;                 // from names the projection
  const ProjInfo_t* projected;  // the record with the parameters
  double a, b;                  // axes of the earth model, metres
};

// Fills the call for a projection keyword; earth is the record whose earth
// model gives the ellipsoid (null: from). False when the ellipsoid cannot
// be found.
bool AddProjBegin(const char* keyword, const ProjInfo_t* from, const ProjInfo_t* to, const ProjInfo_t* earth,
                  AddProjCall* call);
// Degrees to radians and back, the way every one of these projections
// converts.
double AddProjRadians(double degrees);
double AddProjDegrees(double radians);

// What a projection's constants were computed from: the projected record's
// parameters, Landsat numbers (rows and justification of integerized
// sinusoidal) and earth model, and the axes. Two systems whose records
// differ in any of these never share constants, whatever key they carry.
struct AddProjSetUp {
  bool ready = false;
  double parms[15];
  int lsat, path;
  char earth[4];
  double a, b;
};
// True when the constants must be computed (again) for this record and
// call; the values are then remembered as the current set-up.
bool AddProjNeedsSetUp(AddProjSetUp* last, const ProjInfo_t* record, const AddProjCall& call);
