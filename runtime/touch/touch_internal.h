// touch_internal.h: what the touch panel module offers the other modules.
#ifndef LX_TOUCH_INTERNAL_H
#define LX_TOUCH_INTERNAL_H

#include "lx_internal.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================
 * Touch panel
 * ====================================================================== */

int lx_setup_touchpanel(void);

void lx_touch_reset(void);

#ifdef __cplusplus
}
#endif

#endif
