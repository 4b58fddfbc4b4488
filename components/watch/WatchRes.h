// Resource ids of TolqWatch.
#pragma once

#define IDS_WATCH_DEBUGWINDOW_TITLE 100  // title of the development environment's debug window
