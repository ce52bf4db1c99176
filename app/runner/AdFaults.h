// The value of `--ad-faults`: the simulated advert network's fault mix, e.g.
//   drop=0.1,dup=0.1,reorder=0.2,delay=0.5,max-delay=2,thread
// Comma-separated items, each at most once: drop, dup, reorder and delay take a chance from 0 to 1,
// max-delay the longest delay in seconds from 0 to 60, and the bare word thread raises the events
// on the network's own thread. "none" alone is no fault at all. Numbers are read as every flag's are
// (FlagValues: plain decimals only).
#pragma once

#include "engine/platform/AdNetwork.h"

#include <string>
#include <string_view>

namespace cafe {

// True when `text` is a whole mix (then `out` holds it); else `error` is one short line naming the
// flag and what is wrong, and `out` is left as it was.
bool ReadAdFaultsFlag(std::string_view text, engine::AdFaultMix& out, std::string& error);

}  // namespace cafe
