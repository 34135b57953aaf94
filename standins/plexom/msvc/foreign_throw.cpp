#include "foreign_throw.h"

#include "plexom_core.h"

namespace plexom_msvc {

void ThrowIfScripted(const char* pszOp) {
  if (PlexomCore_ThrowsForeign(pszOp) != 0) throw CScriptedFailure(pszOp);
}

}  // namespace plexom_msvc
