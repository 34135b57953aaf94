// The copy of one symbol that a CCMsgSymbol holds.
#ifndef PLEXOM_SNAPSHOT_H_
#define PLEXOM_SNAPSHOT_H_

#include <vector>

#include "plexom.h"
#include "symbol.h"

namespace plexom {

struct SnapshotData {
  MsgHeader header;
  std::vector<SymbolRecord> records;  // oldest first; header.Count of them
};

}  // namespace plexom

#endif  // PLEXOM_SNAPSHOT_H_
