/* libannex.so is the module core linked whole; this unit only gives the shared object a source. */
#include "vyn/abi.h"
