/* Norlen: what norlen-host tells the 32-bit library (our addition, as the host and the 64-bit
 * Norlen.dll that it serves are). A client of the library has no use for it: the 32-bit library
 * exports it beside the interface of norlen.h, and the 64-bit one does not. */
#ifndef NORLEN_HOST_H_
#define NORLEN_HOST_H_

#include "norlen.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Call it before QZMInit. pRing (nRingSize bytes, at least 406,536) becomes the storage of the
   ring of every sink made from then on, laid out with a sequence word per slot, so that the
   process that maps it as well can pull records without a call (null: each sink allocates its
   own). pszClientModule names the executable beside which the log folder "Log" goes, by the
   same rule as for the calling process (null: the calling process's own). Returns 1, or 0
   changing nothing for a null pointer, a cbSize other than sizeof(NorlenHostAttach), a ring
   too small, a name of 260 characters or more, or while a client is started. The 64-bit
   library does not export it. */
typedef struct NorlenHostAttach {
  uint32_t cbSize;
  uint32_t nRingSize;
  void* pRing;
  const char* pszClientModule;
} NorlenHostAttach;
NORLEN_API int NORLEN_CALL QZMHostAttach(const NorlenHostAttach* pAttach);

#ifdef __cplusplus
}
#endif

#endif /* NORLEN_HOST_H_ */
