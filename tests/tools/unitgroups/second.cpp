// A fixture of the unit grouping, never compiled.
static int helper() { return 2; }

int second() { return helper(); }
