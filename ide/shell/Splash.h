// The program's start-up pictures: a bitmap of the program, its version drawn in at start.
#pragma once
#include "ide/core/IdeRes.h"
#include "ide/core/StartupPopup.h"

inline constexpr SplashPictures kIdeSplashPictures{IDB_SPLASH_256, IDB_SPLASH_16};
