// Announcements for a screen reader: traced, handed to the installed speaker, empty ones dropped and
// long ones cut at a whole character.
#include "engine/core/EventTrace.h"
#include "engine/platform/Announcer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

TEST(Announcer, SaysTracesAndCutsAtAWholeCharacter) {
    EventTrace::StartCapture();
    std::vector<std::string> said;
    const Announcer::Speaker previous = Announcer::SetSpeaker([&](const std::string& _t) { said.push_back(_t); });
    // A text of two-byte letters one byte too long for an even cut: the last letter goes whole.
    const std::string letters = [] {
        std::string s;
        while (s.size() < Announcer::kMaxLength + 1) s += "ж";
        return "x" + s;
    }();
    Announcer::Announce("Cup 1: 100 %.");
    Announcer::Announce("");
    Announcer::Announce(letters);
    Announcer::SetSpeaker(previous);
    ASSERT_EQ(said.size(), 2u) << "the empty text is dropped";
    EXPECT_EQ(said[0], "Cup 1: 100 %.");
    EXPECT_LE(said[1].size(), Announcer::kMaxLength);
    EXPECT_EQ(said[1].size() % 2, 1u) << "an odd length: the 'x' and whole letters";
    EXPECT_EQ(said[1].substr(0, 3), "xж");
    const auto records = EventTrace::RecordsOf("announce");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1]["text"], said[1]) << "the trace holds what was said";
    EventTrace::Close();
}

}  // namespace
}  // namespace engine
