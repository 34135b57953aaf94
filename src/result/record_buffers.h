// Large record buffers kept for reuse. A buffer of an answer's size is first written when its
// records are copied in; a fresh one costs a page fault per page on that first write (a large
// block comes straight from the system and goes straight back to it), which for a steady stream
// of large answers costs more than the copy itself. A buffer that a deleted result gives back
// is kept instead, within a bound, for the next large answer.
#ifndef NORLEN_RESULT_RECORD_BUFFERS_H_
#define NORLEN_RESULT_RECORD_BUFFERS_H_

#include <cstddef>

// Buffers of at least this many bytes are kept; smaller ones go back to the heap at once.
constexpr std::size_t kKeptBufferMinBytes = 64 * 1024;
// At most this many buffers, of at most this many bytes together, are kept.
constexpr int kKeptBuffersMax = 16;
constexpr std::size_t kKeptBuffersMaxBytes = 16 * 1024 * 1024;

// A buffer of at least nBytes bytes; its whole size goes to *pCapacity. A kept buffer is taken
// when one fits (at most twice the size asked for), else a new one is allocated. Throws
// CMemoryException* when no buffer can be had. Any thread; takes the keeper's lock for a
// search of at most kKeptBuffersMax entries, and allocates outside it.
void* TakeRecordBuffer(std::size_t nBytes, std::size_t* pCapacity);

// Gives back a buffer from TakeRecordBuffer with the capacity it reported: kept when it is
// large enough and the bound allows, freed otherwise (null does nothing). Any thread; never
// fails. After the module's static objects are gone it frees.
void GiveRecordBuffer(void* pBuffer, std::size_t nCapacity) noexcept;

// The bytes held in kept buffers now. Any thread.
std::size_t KeptRecordBufferBytes() noexcept;

// Frees every kept buffer. Any thread.
void FreeKeptRecordBuffers() noexcept;

// Makes the keeper of the buffers now, if it is not made yet. A static object that calls this
// while it is built is destroyed before the keeper (the module's unload guard does, so that the
// threads it stops never meet a keeper that is being destroyed). Without a call the first large
// buffer makes it. Any thread.
void OpenRecordBuffers() noexcept;

#endif  // NORLEN_RESULT_RECORD_BUFFERS_H_
