// `--ad-faults`: the fault mix read strictly, every item at most once, chances within 0 to 1.
#include "app/runner/AdFaults.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::AdFaultMix;

TEST(AdFaultsFlag, ReadsAWholeMixOrNothing) {
    struct Good {
        const char* text;
        AdFaultMix mix;
    };
    AdFaultMix all;
    all.drop = 0.1;
    all.duplicate = 0.1;
    all.reorder = 0.2;
    all.delay = 0.5;
    all.thread = true;
    AdFaultMix slow;
    slow.delay = 1;
    slow.maxDelay = 60;
    AdFaultMix threadOnly;
    threadOnly.thread = true;
    // The first two rows list the same items in opposite order and must give the same mix. "none"
    // and "drop=0" must both equal a default mix.
    const Good good[] = {
        {"drop=0.1,dup=0.1,reorder=0.2,delay=0.5,thread", all},
        {"thread,delay=0.5,reorder=0.2,dup=0.1,drop=0.1", all},
        {"delay=1,max-delay=60", slow},
        {"thread", threadOnly},
        {"none", AdFaultMix{}},
        {"drop=0", AdFaultMix{}},
    };
    for (const Good& g : good) {
        SCOPED_TRACE(g.text);
        AdFaultMix read;
        // A leftover that no row asks for: "thread" alone must bring drop back to its default, so
        // a successful read replaces the whole mix instead of merging into it.
        read.drop = 0.7;
        std::string error;
        ASSERT_TRUE(cafe::ReadAdFaultsFlag(g.text, read, error)) << error;
        EXPECT_EQ(read, g.mix);
    }
    // These cover missing values, numbers out of range or in a refused form, repeated items, stray
    // commas and inexact names. "max-delay=61" is just past the 60 accepted above, and "none" may
    // not be combined.
    const char* bad[] = {"",           "none,thread", "drop",        "drop=",       "drop=1.5",  "drop=-0.1",
                         "drop=0x1",   "drop=nan",    "drop=.5x",    "max-delay=61", "thread=1", "thread,thread",
                         "drop=0.1,drop=0.2", "drop=0.1,", ",drop=0.1", "wobble=0.1", "Drop=0.1", "drop =0.1"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        AdFaultMix read;
        read.drop = 0.7;
        std::string error;
        EXPECT_FALSE(cafe::ReadAdFaultsFlag(text, read, error));
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(error.rfind("--ad-faults: ", 0), 0u) << error;
        EXPECT_LT(error.size(), 160u) << error;
        EXPECT_EQ(read.drop, 0.7) << "left as it was";
    }
}

}  // namespace
