/*
 * Turns the engine's scripted throw kind into a C++ exception; kind 0 returns normally.
 */
#include "foreign_throw.h"

#include "plexom_core.h"

namespace plexom_msvc {

void ThrowIfScripted(const char* pszOp) {
  const int nKind = PlexomCore_ThrowKind(pszOp);
  if (nKind != 0) throw CScriptedFailure{pszOp, nKind};
}

}  // namespace plexom_msvc
