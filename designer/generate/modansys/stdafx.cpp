// Builds the precompiled header of a library with MFC dialogs.
#include "stdafx.h"
