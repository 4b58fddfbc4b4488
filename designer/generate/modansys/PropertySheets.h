// The property-sheet host, second base of a component class with pages of its own.
#pragma once
#include "Tolq.h"

#include "framework/PropertySheet.h"
using tolq::CPropertySheets;
