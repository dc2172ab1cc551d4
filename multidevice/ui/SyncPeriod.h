// The period of the shared-lighting synchronisation: how long one cycle of
// the devices' effect lasts, after which the live frames start every device
// again in step.
#pragma once

#include "multidevice/PublicLedConfigData.h"

// Colour slots a mode cycles through: the enabled ones, and six for mode 5
// whatever is enabled.
int SyncColourCount(const PublicLedConfigData& settings, int mode);

// The effect's cycle in milliseconds for the shared mode:
//   modes 2 and 3: (7 - speed) x led_num x n x 212
//   mode 4:        (7 - speed) x led_num x n x 212 (x 53 when led_num >= 15)
//   other modes:   (7 - speed) x n x 4232
// with n = SyncColourCount. 0 when no synchronisation is needed (at most one
// colour and not mode 5). A cycle that computes to less than the timer's
// floor (top speed, no effect length) is raised to the floor.
unsigned SyncPeriodMs(const PublicLedConfigData& settings, int mode);
