/*
 * Fixed answers for Linux that keep no state, so call order is free.
 */
#include "platform/module.h"

void ModulePinForProcess() noexcept {}

bool LoaderIsEndingProcess() noexcept { return false; }
