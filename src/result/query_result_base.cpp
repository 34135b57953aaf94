/*
 * Gives results a default parse that ignores the answer block.
 */
#include "result/query_result_base.h"

int CQueryResultBase::Parse(long /*nValue*/, const unsigned char* /*pData*/,
                            unsigned long /*nLength*/) {
  return 1;
}
