#include "model/pf_tolv.h"

int LINTRN(MModule*, void*) { return 1; }
