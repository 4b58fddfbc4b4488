// Resource ids of the engine: its user texts (62000-62099) and data (62100-62199).
#pragma once

#define IDS_ENGINE_LOOP_DEPTH 62000     // log: the nesting of deliveries reached its limit
#define IDS_ENGINE_LOOP 62001           // log: the user stopped an endless loop
#define IDS_ENGINE_ABOUT_TEXT 62002     // about box
#define IDS_ENGINE_ABOUT_CAPTION 62003

// The description of the designer's view template (an element file of the component view).
#define IDR_ENGINE_DESIGNER_VIEW 62100
