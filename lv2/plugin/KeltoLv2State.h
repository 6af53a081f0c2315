// The state:interface of the LV2 instance, which the descriptor's extension_data hands out.
#pragma once

#include "lv2/state/state.h"

extern const LV2_State_Interface keltoLv2StateInterface;
