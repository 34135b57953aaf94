/* Compiled alone like header_layout.c: plexom_sim.h comes first and needs nothing before it,
 * and the MsgHeader it brings (plexom_msgheader.h) has the layout that standins/plexom/README.md
 * gives, whichever of its compile-time checks the dialect uses. */
#include "plexom_sim.h"

#include "layout_checks.h"

SIZE_IS(MsgHeader, 48)
OFFSET_IS(MsgHeader, Id, 0)
OFFSET_IS(MsgHeader, Key, 9)
OFFSET_IS(MsgHeader, Reserved, 26)
OFFSET_IS(MsgHeader, Count, 28)
OFFSET_IS(MsgHeader, ResetSeed, 32)
OFFSET_IS(MsgHeader, RecSize, 36)
OFFSET_IS(MsgHeader, LastValue, 40)
OFFSET_IS(MsgHeader, UpdateSeq, 44)
