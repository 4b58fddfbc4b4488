// Resource ids of TolqFGen2.
#pragma once
