// The precompiled header of a library with MFC dialogs.
#pragma once
#include <afxwin.h>
#include <afxdlgs.h>
