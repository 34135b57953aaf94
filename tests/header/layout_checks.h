/* Size and offset checks that every C and C++ dialect takes: a typedef of an array whose size is
 * negative when the record's layout differs. Included after the header under test, which must
 * bring <stddef.h> (offsetof) itself. */
#ifndef NORLEN_TESTS_HEADER_LAYOUT_CHECKS_H_
#define NORLEN_TESTS_HEADER_LAYOUT_CHECKS_H_

#define SIZE_IS(type, bytes) typedef char size_##type[sizeof(type) == (bytes) ? 1 : -1];
#define OFFSET_IS(type, field, at) \
  typedef char offset_##type##_##field[offsetof(type, field) == (at) ? 1 : -1];

#endif /* NORLEN_TESTS_HEADER_LAYOUT_CHECKS_H_ */
