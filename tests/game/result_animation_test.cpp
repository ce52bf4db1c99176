// The result card (counters, colours, placeholders, the close text, the total and the opening with its
// stamp) and the complete window (its percent bar, its slide and its self-closing).
#include "ResultFixture.h"

#include "framework/access/Options.h"

#include "screens/CompleteWindow.h"
#include "screens/FinishWindowAnimation.h"

#include "engine/core/Transform.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace result_animation_test {

namespace {

using result_test::kDt;

// The scene, the trace and the stepping come from ResultScene; this adds just the reader for
// one-shot vibrations.
class ResultAnimation : public result_test::ResultScene {
protected:
    // The one-shot vibrations sent to the device.
    std::vector<nlohmann::json> OneShots() const {
        // Returns copies of the records, so a count taken earlier can be compared with a later one
        // while the trace keeps growing.
        std::vector<nlohmann::json> out;
        for (const auto& r : trace.Of("vibrate"))
            if (r.value("method", "") == "VibrateOneShot") out.push_back(r);
        return out;
    }
};

// An angle in degrees brought into (-180, 180].
float Signed(float _degrees) {
    // fmod keeps the sign and leaves a value between -360 and 360, so one turn added or taken away
    // is enough: 350 becomes -10, and -270 becomes 90. The tests need this because an angle of -10
    // may be read back as 350.
    float a = std::fmod(_degrees, 360.0f);
    if (a > 180.0f) a -= 360.0f;
    if (a <= -180.0f) a += 360.0f;
    return a;
}

// Compares red, green and blue with a small tolerance; alpha is left out, so a faded label still
// counts as the same colour.
bool Same(engine::Color _a, engine::Color _b) {
    return std::abs(_a.r - _b.r) < 1e-4f && std::abs(_a.g - _b.g) < 1e-4f && std::abs(_a.b - _b.b) < 1e-4f;
}

// The number a percent label shows ("45%" -> 45); -1 for anything else.
int Shown(const engine::Text* _label) {
    const std::string& t = _label->text;
    // Turns away the empty label, the word "close" and a lone percent sign before stoi, which
    // throws on text that does not start with a number.
    if (t.size() < 2 || t.back() != '%') return -1;
    return std::stoi(t.substr(0, t.size() - 1));
}

// ---------------------------------------------------------------- the card's counters

struct CardCase {
    const char* name;
    // One score for each cup in playing order; a negative one means the cup was not played.
    int percents[3];
    // The sum of the scores that are not negative: 95 and 60 with an unplayed third cup give 155.
    int total;
};

// Takes the parameter interface and not TestWithParam, because ResultScene already brings the
// gtest base class and a second one would make it ambiguous.
class CardCounters : public result_test::ResultScene, public ::testing::WithParamInterface<CardCase> {};

// Cup i counts over [0.5 i, 0.5 i + 0.5) s after Init; before its turn the label is empty; an unplayed
// cup shows "close" from 0.5 i s; a finished label wears the win colour from the pass mark up.
TEST_P(CardCounters, CountOneAfterAnotherAndEndOnTheScores) {
    const CardCase& c = GetParam();
    FinishWindowAnimation* card = parts.loseAnimation;
    std::vector<GameManager::TotalLevelData> data;
    for (int p : c.percents) {
        auto texture = std::make_shared<engine::Texture>(4, 4, engine::Color::White());
        // An unplayed cup has no icon, just as it has no score.
        data.push_back({p >= 0 ? engine::Sprite::Create(texture, "cup") : nullptr, p});
    }
    card->Init(data);  // the window stays hidden: the counters run all the same

    // Checked before the first frame: each cup shows either its picture or its placeholder, and
    // the labels are still blank in the default colour.
    for (size_t i = 0; i < 3; ++i) {
        const bool played = c.percents[i] >= 0;
        EXPECT_EQ(card->emptyCups[i]->activeSelf(), !played) << "cup " << i;
        EXPECT_EQ(card->contentCups[i]->gameObject().activeSelf(), played) << "cup " << i;
        if (played) {
            EXPECT_EQ(card->contentCups[i]->sprite, data[i].icon) << "cup " << i;
        }
        EXPECT_EQ(card->percentCups[i]->text, "");
        EXPECT_TRUE(Same(card->percentCups[i]->color, card->defaultColor));
    }

    const float turn = card->animationTimePercent;
    // The number each cup showed last, to catch a counter that runs backwards.
    int last[3] = {0, 0, 0};
    // 36 frames are 1.8 s. The last counter ends at 1.5 s, so the remaining frames check that
    // finished labels and the total stay as they are.
    for (int frame = 1; frame <= 36; ++frame) {
        level->engine.Step(kDt);
        // Worked out from the frame number and not added up, so rounding errors do not pile up.
        const float t = static_cast<float>(frame) * kDt;
        int sum = 0;
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE("cup " + std::to_string(i) + " at " + std::to_string(t) + " s");
            const engine::Text* label = card->percentCups[i].Get();
            const float start = turn * static_cast<float>(i);
            const int p = c.percents[i];
            // The small margins here and below settle frames that fall on a boundary. At 0.5 s the
            // first cup counts as finished and the second as having begun, whichever way the float
            // was rounded.
            if (t < start - 1e-4f) {
                EXPECT_EQ(label->text, "") << "not its turn yet";
            } else if (p < 0) {
                // The first cup is the exception: it does not say "close", even when its record is
                // negative.
                EXPECT_EQ(label->text, i == 0 ? "" : "close");
            } else if (t < start + turn - 1e-4f) {
                // On the first frame of its turn the label may still be empty, which counts as 0.
                const int n = label->text.empty() ? 0 : Shown(label);
                EXPECT_GE(n, last[i]) << "counts up";
                EXPECT_LE(n, p);
                // The strict check is skipped on the starting frame and for a score of 0, which
                // stands at its end value from the beginning.
                if (t > start + 1e-4f && p > 0) {
                    EXPECT_LT(n, p) << "still counting";
                }
                EXPECT_TRUE(Same(label->color, card->defaultColor));
                last[i] = n;
                sum += n;
            } else {
                EXPECT_EQ(label->text, std::to_string(p) + "%");
                EXPECT_TRUE(Same(label->color, p < gm->percentForComplete ? card->loseColor : card->winColor));
                sum += p;
            }
        }
        // The total has to follow the visible numbers on each frame and not jump to the end: in
        // LostSecond at 0.75 s it is 95 plus whatever the second cup shows by then.
        EXPECT_EQ(card->TotalMoney(), sum) << "at " << t << " s";
    }
    EXPECT_EQ(card->TotalMoney(), c.total);
    EXPECT_EQ(card->totalView->text, std::to_string(c.total));
}

// Reduced motion: every counter stands at its score at once, in its final colour, and the total with
// them; an unplayed cup says "close" at once.
TEST_P(CardCounters, WithReducedMotionStandAtTheirScoresAtOnce) {
    const CardCase& c = GetParam();
    // Set before Init, since the results are checked straight after it without a single frame.
    Brelk::Access::Options::SetReduceMotion(true);
    FinishWindowAnimation* card = parts.loseAnimation;
    std::vector<GameManager::TotalLevelData> data;
    for (int p : c.percents) {
        auto texture = std::make_shared<engine::Texture>(4, 4, engine::Color::White());
        data.push_back({p >= 0 ? engine::Sprite::Create(texture, "cup") : nullptr, p});
    }
    card->Init(data);
    for (size_t i = 0; i < 3; ++i) {
        const int p = c.percents[i];
        const engine::Text* label = card->percentCups[i].Get();
        if (p >= 0) {
            EXPECT_EQ(label->text, std::to_string(p) + "%") << "cup " << i;
            EXPECT_TRUE(Same(label->color, p < gm->percentForComplete ? card->loseColor : card->winColor)) << "cup " << i;
        } else {
            EXPECT_EQ(label->text, i == 0 ? "" : "close") << "cup " << i;
        }
    }
    EXPECT_EQ(card->TotalMoney(), c.total);
    EXPECT_EQ(card->totalView->text, std::to_string(c.total));
    // The option is shared and would slow nothing but spoil the counting tests that follow, so it
    // is put back. The checks above are all EXPECTs, which do not return early, so a failure still
    // gets here.
    Brelk::Access::Options::SetReduceMotion(false);
}

// ExactPassMarkPasses puts 90 and 89 on the two sides of the pass mark: the first must wear the
// win colour and the second the lose colour, while both add to the total of 179.
INSTANTIATE_TEST_SUITE_P(Cases, CardCounters,
                         ::testing::Values(CardCase{"AllWon", {100, 95, 90}, 285},
                                           CardCase{"LostSecond", {95, 60, -1}, 155},
                                           CardCase{"LostFirst", {40, -1, -1}, 40},
                                           CardCase{"ExactPassMarkPasses", {90, 89, -1}, 179},
                                           CardCase{"ZeroScore", {0, -1, -1}, 0},
                                           // a record below 0 for the first cup, always played: its label stays empty
                                           CardCase{"FirstCupRecordBelowZero", {-1, -1, -1}, 0}),
                         [](const auto& _info) { return std::string(_info.param.name); });

TEST_F(ResultAnimation, CardInitAgainDropsTheEarlierCounters) {
    FinishWindowAnimation* card = parts.loseAnimation;
    card->Init(Results(100, 100, 100));
    // At 0.75 s the first counter has ended and the second is halfway, so the next Init has a
    // running counter to drop as well as a finished one.
    StepSeconds(0.75f);
    ASSERT_EQ(card->percentCups[0]->text, "100%");
    ASSERT_TRUE(Same(card->percentCups[0]->color, card->winColor));
    card->Init(Results(30, -1, -1));
    // The card a new level reuses shows nothing of the last one before its counters run.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(card->percentCups[i]->text, "") << "cup " << i;
        EXPECT_TRUE(Same(card->percentCups[i]->color, card->defaultColor)) << "cup " << i;
    }
    EXPECT_EQ(card->TotalMoney(), 0);
    EXPECT_EQ(card->totalView->text, "0");
    // Long enough for three counters. One left over from the first Init would write a percentage
    // over "close" or add to the total of 30.
    StepSeconds(2.0f);
    EXPECT_EQ(card->percentCups[0]->text, "30%");
    EXPECT_EQ(card->percentCups[1]->text, "close");
    EXPECT_EQ(card->percentCups[2]->text, "close");
    EXPECT_EQ(card->TotalMoney(), 30);
}

TEST_F(ResultAnimation, CardWithFewerLabelsWarnsAndShowsTheRest) {
    // Set up before Init, so the warning is caught whether it is logged there or while the
    // counters run.
    engine::LogCapture log;
    FinishWindowAnimation* card = parts.loseAnimation;
    // Three cups are passed but there are two labels; the third score must still be added: 95 + 92
    // + 91 = 278.
    card->percentCups.resize(2);
    card->Init(Results(95, 92, 91));
    StepSeconds(2.0f);
    EXPECT_TRUE(log.Contains("FinishWindowAnimation"));
    EXPECT_EQ(card->percentCups[1]->text, "92%");
    EXPECT_EQ(card->TotalMoney(), 278) << "the cup without a label still counts";
}

// ---------------------------------------------------------------- the card's opening

TEST_F(ResultAnimation, CardOpeningDropsTheCardStampsAndRaisesTheButtons) {
    Brelk::Audio::AudioManager* audio = level->engine.FindFirstActive<Brelk::Audio::AudioManager>();
    audio->sounds.push_back({"Seal", engine::AudioClip::CreateSilent("Seal", 0.2f)});
    FinishWindowAnimation* card = parts.winAnimation;
    engine::Transform& seal = card->seal->gameObject().transform();

    // The second showing starts from where the first one ended, with the card down and tilted and
    // the stamp at scale 1, so it proves that opening puts the starting pose back.
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE("showing " + std::to_string(showing));
        // The trace runs on through both showings, so sounds and vibrations are checked by how
        // many were added.
        const size_t seals = trace.Of("sound").size();
        const size_t vibrations = OneShots().size();
        Brelk::UI::UIManager::ShowWindow(parts.winObject);
        // No frame has run since ShowWindow: the starting pose must be set at once, with the card
        // 100 above its place and untilted, the stamp at 1.5 and the buttons 50 below theirs.
        EXPECT_EQ(card->background->anchoredPosition(), engine::Vec2(0, 100));
        EXPECT_NEAR(Signed(card->background->gameObject().transform().localEulerAngles().z), 0.0f, 1e-3f);
        EXPECT_FLOAT_EQ(seal.localScale().x, 1.5f);
        for (const engine::RectTransform* b : {card->buttonLeft.Get(), card->buttonRight.Get()})
            EXPECT_FLOAT_EQ(b->anchoredPosition().y, card->defaultButtonsPosY - 50.0f);

        // After 0.1 s, half of the 0.2 s drop, the card must be strictly between its two ends.
        Step(2);
        EXPECT_GT(card->background->anchoredPosition().y, 0.0f);
        EXPECT_LT(card->background->anchoredPosition().y, 100.0f);
        Step(2);  // 0.2 s
        EXPECT_NEAR(card->background->anchoredPosition().y, 0.0f, 1e-3f);
        EXPECT_NEAR(card->background->anchoredPosition().x, 0.0f, 1e-3f);
        EXPECT_NEAR(Signed(card->background->gameObject().transform().localEulerAngles().z), 5.0f, 1e-3f);
        for (const engine::RectTransform* b : {card->buttonLeft.Get(), card->buttonRight.Get()})
            EXPECT_NEAR(b->anchoredPosition().y, card->defaultButtonsPosY, 1e-3f);
        // The stamp takes 0.3 s, longer than the card. Two thirds of the way from 1.5 to 1 is
        // about 1.167, and no vibration may come before it lands.
        EXPECT_NEAR(seal.localScale().x, 1.5f - 0.5f * (0.2f / 0.3f), 1e-3f) << "the stamp shrinks linearly";
        EXPECT_EQ(OneShots().size(), vibrations);

        Step(2);  // 0.3 s: the stamp lands
        EXPECT_FLOAT_EQ(seal.localScale().x, 1.0f);
        const auto sounds = trace.Of("sound");
        ASSERT_EQ(sounds.size(), seals + 1);
        EXPECT_EQ(sounds.back()["name"], "Seal");
        const auto shakes = OneShots();
        ASSERT_EQ(shakes.size(), vibrations + 1);
        EXPECT_EQ(shakes.back()["args"][0], 70) << "the strong (peek) vibration";

        Brelk::UI::UIManager::HideWindow();
        // Gives the closing 0.3 s to switch the window off, so that the next round opens it
        // afresh.
        Step(6);
        ASSERT_FALSE(parts.winObject->activeSelf());
    }
}

// ---------------------------------------------------------------- the percent bar

struct BarCase {
    const char* name;
    int percent;
    // True when the score stays under the pass mark of 90, so the marker is still there after the
    // fill.
    bool passMarkerStays;
};

class BarFill : public result_test::ResultScene, public ::testing::WithParamInterface<BarCase> {};

// The fill runs 2 s; the label shows the value cut toward zero; the pass marker hides exactly when
// the value reaches the pass mark.
TEST_P(BarFill, FillsToTheScoreAndHidesThePassMarkerAtTheMark) {
    const BarCase& c = GetParam();
    BarView* bar = parts.completeWindow->barView.Get();
    // The score is given before the window is shown, with no frame in between, so the 40 frames
    // below cover the whole 2 s fill.
    parts.completeWindow->Init(c.percent);
    Brelk::UI::UIManager::ShowWindow(parts.completeObject);
    // The moving line is placed from the middle of its parent: 0 percent is half a width to the
    // left, 50 percent is x = 0 and 100 percent is half a width to the right.
    const float width = bar->currentPercentLine->gameObject().parent()->GetComponent<engine::RectTransform>()->size().x;
    // With a width of 0 the position checks would compare zeros and prove nothing.
    ASSERT_GT(width, 0.0f);

    for (int frame = 1; frame <= 40; ++frame) {
        level->engine.Step(kDt);
        SCOPED_TRACE("frame " + std::to_string(frame));
        const float value = bar->bar->fillAmount * 100.0f;
        const int shown = Shown(bar->currentPercentText.Get());
        // The two checks together demand cutting: for a value of 44.7 both 44 and 45 are within 1,
        // but 45 is above the value and fails the second.
        EXPECT_NEAR(static_cast<float>(shown), value, 1.0f);
        EXPECT_LE(static_cast<float>(shown), value + 1e-3f) << "never rounds up";
        EXPECT_NEAR(bar->currentPercentLine->anchoredPosition().x, width * value / 100.0f - width / 2.0f, 1e-2f);
        // The marker goes by the whole number on the label, so at 89.9, shown as 89%, it is still
        // visible.
        EXPECT_EQ(bar->targetPercentLine->gameObject().activeSelf(), shown < gm->percentForComplete);
        EXPECT_EQ(bar->targetPercentText->gameObject().activeSelf(), shown < gm->percentForComplete);
        // One frame before the end the fill must not be complete. A score of 0 is left out because
        // it has nothing to fill.
        if (frame == 39 && c.percent > 0) {
            EXPECT_LT(value, static_cast<float>(c.percent)) << "2 s of fill";
        }
    }
    EXPECT_FLOAT_EQ(bar->bar->fillAmount, static_cast<float>(c.percent) / 100.0f);
    EXPECT_EQ(bar->currentPercentText->text, std::to_string(c.percent) + "%");
    EXPECT_EQ(bar->targetPercentLine->gameObject().activeSelf(), c.passMarkerStays);
    EXPECT_EQ(bar->targetPercentText->text, "90%");
    // The mark of 90 lies at 0.9 of the width, which is 0.4 of the width to the right of the
    // middle.
    EXPECT_NEAR(bar->targetPercentLine->anchoredPosition().x, width * 0.9f - width / 2.0f, 1e-3f);
    EXPECT_FLOAT_EQ(bar->targetPercentLine->anchoredPosition().y, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, BarFill,
                         ::testing::Values(BarCase{"JustBelow", 89, true}, BarCase{"AtTheMark", 90, false},
                                           BarCase{"Full", 100, false}, BarCase{"Empty", 0, true}),
                         [](const auto& _info) { return std::string(_info.param.name); });

TEST_F(ResultAnimation, BarLabelCutsTowardZeroAndANewFillShowsThePassMarkerAgain) {
    BarView* bar = parts.completeWindow->barView.Get();
    // A score above the mark hides the marker, which gives the next fill something to bring back.
    // The window is not shown; the bar runs without it.
    parts.completeWindow->Init(95);
    StepSeconds(2.5f);
    ASSERT_FALSE(bar->targetPercentLine->gameObject().activeSelf());

    // The marker must return at the call itself, before a frame has run.
    bar->StartAnimationBar(60);
    EXPECT_TRUE(bar->targetPercentLine->gameObject().activeSelf());
    EXPECT_TRUE(bar->targetPercentText->gameObject().activeSelf());
    // Set by hand in the middle of a fill. The running fill writes over it on its next frames and
    // ends at its own 60.
    bar->ShowFill(89.9f);
    EXPECT_EQ(bar->currentPercentText->text, "89%");
    EXPECT_TRUE(bar->targetPercentLine->gameObject().activeSelf());
    StepSeconds(2.5f);
    EXPECT_EQ(bar->currentPercentText->text, "60%") << "the running fill, not the value shown by hand";
}

TEST_F(ResultAnimation, BarOutOfRangeScoreIsClampedWithAWarning) {
    engine::LogCapture log;
    BarView* bar = parts.completeWindow->barView.Get();
    // Far above the range, so both the bar and its label must stop at 100 percent.
    bar->StartAnimationBar(250);
    StepSeconds(2.5f);
    EXPECT_TRUE(log.Contains("outside 0..100"));
    EXPECT_FLOAT_EQ(bar->bar->fillAmount, 1.0f);
    EXPECT_EQ(bar->currentPercentText->text, "100%");
}

// ---------------------------------------------------------------- the complete window

TEST_F(ResultAnimation, CompleteWindowSlidesInTurningAndClosesItselfAfterTwoSeconds) {
    engine::RectTransform* rect = parts.completeObject->GetComponent<engine::RectTransform>();
    // Read before the window opens, to show that the slide moves it sideways alone and keeps its
    // height.
    const float restY = rect->anchoredPosition().y;
    parts.completeWindow->Init(95);
    Brelk::UI::UIManager::ShowWindow(parts.completeObject);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 100.0f);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().y, restY);
    // The turn starts at -10 degrees, which the transform may give back as 350, hence Signed.
    EXPECT_NEAR(Signed(parts.completeObject->transform().localEulerAngles().z), -10.0f, 1e-3f);

    Step(2);
    EXPECT_GT(rect->anchoredPosition().x, 0.0f);
    EXPECT_LT(rect->anchoredPosition().x, 100.0f);
    const float angle = Signed(parts.completeObject->transform().localEulerAngles().z);
    EXPECT_GT(angle, -10.0f);
    EXPECT_LT(angle, 0.0f);
    Step(2);  // 0.2 s
    EXPECT_NEAR(rect->anchoredPosition().x, 0.0f, 1e-3f);
    EXPECT_NEAR(Signed(parts.completeObject->transform().localEulerAngles().z), 0.0f, 1e-3f);

    // With the 4 frames above this makes 39, one short of the 40 frames in 2 s, so the window must
    // still be open.
    Step(35);  // 1.95 s
    EXPECT_EQ(OpenWindows(), 1);
    Step(1);  // 2 s
    EXPECT_EQ(OpenWindows(), 0) << "closed by its own timer";
    // The window has left the count of open windows at once, but its object may need up to 0.3 s
    // more to switch off.
    Step(6);
    EXPECT_FALSE(parts.completeObject->activeSelf());
}

// The timer of a complete window closed early does not close the window opened after it.
TEST_F(ResultAnimation, CompleteWindowClosedEarlyLeavesLaterWindowsOpen) {
    Brelk::UI::UIManager::ShowWindow(parts.completeObject);
    // The early closing comes at 0.5 s and the lose window at 1 s. The two seconds after that pass
    // the 2 s mark at which the first window's timer would have fired.
    StepSeconds(0.5f);
    Brelk::UI::UIManager::HideAllWindows();
    StepSeconds(0.5f);
    ASSERT_FALSE(parts.completeObject->activeSelf());
    Show(parts.loseObject);
    StepSeconds(2.0f);
    EXPECT_EQ(OpenWindows(), 1);
    EXPECT_TRUE(parts.loseObject->activeSelf());
}

}  // namespace

}  // namespace result_animation_test
