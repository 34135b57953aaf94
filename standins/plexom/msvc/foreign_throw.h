// What an operation throws when the simulator is scripted to make it throw (PlexomSim_SetThrow):
// a C++ exception of this compiler's, thrown by value, which a caller built by another compiler
// meets as a structured exception (0xE06D7363). Whatever the kind scripted, a library built
// this way can throw nothing else.
#ifndef PLEXOM_MSVC_FOREIGN_THROW_H_
#define PLEXOM_MSVC_FOREIGN_THROW_H_

namespace plexom_msvc {

struct CScriptedFailure {
  const char* pszOp;  // the operation that threw
  int nKind;          // the kind scripted
};

// Throws CScriptedFailure when the operation pszOp is scripted to throw. Called first in every
// member, before anything of the call is done.
void ThrowIfScripted(const char* pszOp);

}  // namespace plexom_msvc

#endif  // PLEXOM_MSVC_FOREIGN_THROW_H_
