// Declares what the generated wrapper sources of a dynamic link module use from the target's
// headers, so that the cross compiler can check their syntax.
#pragma once
