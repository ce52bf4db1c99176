// How far ahead of the speakers the page mixes: a steady queue, a stall's underrun, a stopped clock.
#include "WebAudio.h"

#include <gtest/gtest.h>

namespace {

TEST(WebAudio, MixesWhatKeepsTheQueueALeadAhead) {
    struct Case {
        const char* what;
        double written, played;
        int lead;
        int frames;           // to mix now
        double writtenAfter;  // where the count of handed-over frames stands before they are added
    };
    for (const Case& c : {
             Case{"the first call fills the whole lead", 0, 0, 4800, 4800, 0},
             Case{"a frame's worth played: that much more", 4800, 800, 4800, 800, 4800},
             Case{"the queue is full: nothing", 4800, 0, 4800, 0, 4800},
             Case{"a part of a frame is rounded up", 4800, 1.5, 4800, 2, 4800},
             Case{"a stall played past what was written: refill from the clock", 4800, 20000, 4800, 4800, 20000},
             Case{"never more than the lead", 0, 100000, 4800, 4800, 100000},
             Case{"no lead: nothing", 0, 100, 0, 0, 0},
         }) {
        double written = c.written;
        EXPECT_EQ(web::FramesToMix(written, c.played, c.lead), c.frames) << c.what;
        EXPECT_EQ(written, c.writtenAfter) << c.what;
    }
}

TEST(WebAudio, AStoppedClockGetsNoMoreThanTheFirstLead) {
    // A suspended context (no gesture yet, a hidden tab): its clock stands, so the queue stays full.
    double written = 0;
    int total = 0;
    for (int frame = 0; frame < 100; ++frame) {
        const int n = web::FramesToMix(written, 0, 4800);
        written += n;
        total += n;
    }
    EXPECT_EQ(total, 4800);
}

TEST(WebAudio, TheLeadCoversTwoAndAHalfSlowFramesWithinItsBounds) {
    EXPECT_EQ(web::WebAudioOutput::LeadSeconds(1.0 / 60), web::WebAudioOutput::kMinLead);
    EXPECT_DOUBLE_EQ(web::WebAudioOutput::LeadSeconds(0.1), 0.25);
    EXPECT_EQ(web::WebAudioOutput::LeadSeconds(2.0), web::WebAudioOutput::kMaxLead);
}

}  // namespace
