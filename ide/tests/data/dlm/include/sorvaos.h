// Stand-in: nothing the generated wrapper sources use beyond sorva.h.
#pragma once
#include "sorva.h"
