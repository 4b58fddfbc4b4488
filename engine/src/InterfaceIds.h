// The IIDs by which ComObject answers the engine's interfaces.
#pragma once
#include "base/ComObject.h"
#include "TolqEngine.h"

// Each line pairs one interface type with the IID constant that identifies it, so code that knows
// only the type can get the matching id without having to repeat the pairing itself.
TOLQ_INTERFACE_ID(SystemService, IID_SystemService);
TOLQ_INTERFACE_ID(MessageEngine, IID_MessageEngine);
TOLQ_INTERFACE_ID(WindowRegistry, IID_WindowRegistry);
TOLQ_INTERFACE_ID(GenerationService, IID_GenerationService);
TOLQ_INTERFACE_ID(GenerationTransaction, IID_GenerationTransaction);
TOLQ_INTERFACE_ID(GenerationCancel, IID_GenerationCancel);
TOLQ_INTERFACE_ID(PinPlacement, IID_PinPlacement);
TOLQ_INTERFACE_ID(PinDefinition, IID_PinDefinition);
TOLQ_INTERFACE_ID(IFormatDescription, IID_IFormatDescription);
TOLQ_INTERFACE_ID(IFormatList, IID_IFormatList);
