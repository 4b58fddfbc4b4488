// Modan Designer V1.0001 (Tolq) generated File
// generated at 5.3.2005

#ifdef WIN32
#ifdef MODANDESIGNER_MFC_DIALOG_SUPPORT
#include "stdafx.h"
#endif /* MODANDESIGNER_MFC_DIALOG_SUPPORT */
#endif /* WIN32 */


#ifdef _OS9BASED
#define _OPT_PROTOS
#include <string.h>
#endif /* _OS9BASED */
#include "Tolq.h"
#include "TolqCElObj.h"
