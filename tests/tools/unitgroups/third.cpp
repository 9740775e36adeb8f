// A fixture of the unit grouping, never compiled: leaves LIMIT defined.
#define LIMIT 4

int third() { return LIMIT; }
