// Resource ids of the stub.
#pragma once

#define IDI_STUB 1
#define IDS_STUB_ERROR_CAPTION 1
#define IDS_STUB_RUNTIME_TOO_OLD 2
