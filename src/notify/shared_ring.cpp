/*
 * Holds one offered storage block and a flag that lets a single ring at a time use it.
 */
#include "notify/shared_ring.h"

namespace {
std::atomic<NorlenSharedRing*> g_pOffered{nullptr};
std::atomic<bool> g_bTaken{false};
}  // namespace

bool OfferSharedRing(NorlenSharedRing* pStorage) noexcept {
  if (g_bTaken.load()) return false;
  g_pOffered.store(pStorage);
  return true;
}

NorlenSharedRing* TakeSharedRing() noexcept {
  NorlenSharedRing* pStorage = g_pOffered.load();
  // Tests and claims in one step, so of two rings asking at once only one gets the block. With
  // nothing offered, the flag stays clear.
  if (pStorage == nullptr || g_bTaken.exchange(true)) return nullptr;
  return pStorage;
}

void ReturnSharedRing(NorlenSharedRing* pStorage) noexcept {
  // The offer itself remains, so a later ring can take the same block.
  if (pStorage != nullptr) g_bTaken.store(false);
}
