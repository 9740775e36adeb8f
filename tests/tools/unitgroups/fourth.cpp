// A fixture of the unit grouping, never compiled: the macro of third.cpp
// would change it.
int fourth(int n) { return n < LIMIT ? n : 0; }
