// util_internal.h: what the utilities offer the other modules.
#ifndef LX_UTIL_INTERNAL_H
#define LX_UTIL_INTERNAL_H

#include "lx_internal.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================
 * Text utilities (internal)
 * ====================================================================== */

// The bucket hash of a key before the modulo: h = h * 63 + (signed) byte.
unsigned int lx_hash_key(const char *key);
// Writes the code c (below 0x10000) as UTF-8 at out in one to three bytes;
// returns the length.
int lx_utf8_encode(unsigned int c, char *out);

#ifdef __cplusplus
}
#endif

#endif
