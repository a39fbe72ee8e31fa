/*
 * Gives each thread its own Hooks, default-built on first use.
 */
#include "OVRAHostTesting.h"

OVRAHostTesting::Hooks& OVRAHostTesting::Current() {
  thread_local Hooks hooks;
  return hooks;
}
