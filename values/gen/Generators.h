// The generator classes of TolqGen. Each rebuilds its container when its settings are
// confirmed.
#pragma once
#include "GenRes.h"
#include "Generator.h"
#include "Case.h"
#include "Collector.h"
#include "Converters.h"
#include "Distributors.h"
#include "FormatSize.h"
#include "IfElse.h"
#include "Memory.h"
#include "StateMemory.h"
#include "CrossDistributor.h"
#include "Enqueuer.h"
#include "Splitter.h"
