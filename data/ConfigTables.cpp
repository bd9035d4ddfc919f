/*
 * Clears the tables one by one, then the separately held TableKeys.
 */
#include "data/ConfigTables.h"

#include "data/TableKeys.h"

void ConfigTables::Reset() {
  ForEach([]<class C>() { C::Reset(); });
  TableKeys::Reset();
}
