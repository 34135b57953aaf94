// The exception that an operation throws when the simulator is scripted to make it throw
// (PlexomSim_SetThrowForeign): a C++ exception of this compiler, thrown by value, which reaches
// a caller built by another compiler as a structured exception.
#ifndef PLEXOM_MSVC_FOREIGN_THROW_H_
#define PLEXOM_MSVC_FOREIGN_THROW_H_

namespace plexom_msvc {

class CScriptedFailure {
 public:
  explicit CScriptedFailure(const char* pszOp) : m_pszOp(pszOp) {}
  const char* Op() const { return m_pszOp; }

 private:
  const char* m_pszOp;
};

// Throws CScriptedFailure when the operation pszOp is scripted to throw. Called first in every
// member, before anything of the call is done.
void ThrowIfScripted(const char* pszOp);

}  // namespace plexom_msvc

#endif  // PLEXOM_MSVC_FOREIGN_THROW_H_
