// The two languages: the keyed table read by code, the labels and images that pick their own version
// before the first frame, the empty-field check, and the main scene's labels in Russian.
#include "progression/localisation/LocalizationBase.h"
#include "progression/localisation/LocalizationManager.h"
#include "progression/localisation/Localizations.h"
#include "scene/MainLayout.h"
#include "scene/MainTranslations.h"
#include "scene/Scenes.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/Screen.h"
#include "engine/render/Texture.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/save/SaveManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using Mode = LocalizationManager::EnTypeLocalization;

// An engine with the language setting `mode` on a device whose system language is `device`.
class Localisation : public ::testing::Test {
protected:
    engine::Engine engine;

    // The device language is shared by all engines, so it is put back after each test or the next
    // one would inherit it.
    ~Localisation() override { engine::Device::ResetToDefaults(); }

    // The device language is set before the manager is added, so an automatic setting finds it in
    // place from the start. With a forced language the device value should make no difference.
    void Setting(Mode _mode, const char* _device = "English") {
        engine::Device::SetSystemLanguage(_device);
        engine.CreateObject("localization_manager")->AddComponentWith<LocalizationManager>([&](LocalizationManager& m) {
            m.typeLocalization = _mode;
        });
    }
    void Table() {
        engine.CreateObject("localization_base")->AddComponentWith<LocalizationBase>([](LocalizationBase& b) {
            // Each element is key, Russian, English. "/n" is two plain characters here, not a line
            // break, and "Blank" is empty in Russian only.
            b.elements = {{"Day", "День", "Day"},
                          {"Two", "Первая/nвторая", "First/nsecond"},
                          {"Day", "Второй день", "Second day"},  // a later duplicate never wins
                          {"Blank", "", "Blank"}};
        });
    }
    // A label under Root/Card, with the given texts (its Localizations wakes at once).
    engine::Text* Label(const std::string& _rus, const std::string& _eng, const char* _name = "label") {
        // Root and Card are reused when they exist, so each label's path stays Root/Card/ followed
        // by its name, which the log tests compare.
        engine::GameObject* root = engine.Find("Root") ? engine.Find("Root") : engine.CreateObject("Root");
        engine::GameObject* card = root->FindChild("Card") ? root->FindChild("Card") : root->CreateChild("Card");
        engine::GameObject* go = card->CreateChild(_name);
        auto* text = go->AddComponent<engine::Text>();
        // Lets a test tell a label that was never written from one that was set to an empty text.
        text->text = "placeholder";
        // The texts are assigned in the callback because the component picks its language as soon
        // as it wakes; setting them after this call would be too late.
        go->AddComponentWith<Localizations>([&](Localizations& l) {
            l.rusText = _rus;
            l.engText = _eng;
        });
        return text;
    }
};

struct TranslateCase {
    const char* name;
    Mode mode;
    const char* device;
    const char* key;
    // Nullopt means no translation was found, which differs from an empty string: that is a found
    // element whose text is blank.
    std::optional<std::string> text;
};
// GoogleTest finds this by argument lookup and prints the case's name in failures instead of the
// raw bytes of the struct.
void PrintTo(const TranslateCase& c, std::ostream* os) { *os << c.name; }

// The parameter comes from the interface class because the base fixture is a plain one, which the
// TEST_F tests below use without parameters.
class LocalisationTranslate : public Localisation, public ::testing::WithParamInterface<TranslateCase> {};

TEST_P(LocalisationTranslate, FirstElementWithTheKeyInTheLanguageInForce) {
    const TranslateCase& c = GetParam();
    Setting(c.mode, c.device);
    Table();
    EXPECT_EQ(LocalizationBase::GetTranslate(c.key), c.text);
}

// The forced modes run on a device of the other language, which shows that the setting wins. A
// German device falls back to English. The first "Day" gives "День" although a second one follows,
// the table hands out "/n" unconverted, and a mode outside the enum yields nothing even for a
// known key.
INSTANTIATE_TEST_SUITE_P(
    Keys, LocalisationTranslate,
    ::testing::Values(TranslateCase{"forced_ru", Mode::RU, "English", "Day", "День"},
                      TranslateCase{"forced_en", Mode::EN, "Russian", "Day", "Day"},
                      TranslateCase{"auto_russian_device", Mode::AUTOMATICALLY, "Russian", "Day", "День"},
                      TranslateCase{"auto_german_device", Mode::AUTOMATICALLY, "German", "Day", "Day"},
                      TranslateCase{"line_break_kept", Mode::RU, "English", "Two", "Первая/nвторая"},
                      TranslateCase{"empty_text_returned", Mode::RU, "English", "Blank", ""},
                      TranslateCase{"missing_key", Mode::EN, "English", "Night", std::nullopt},
                      TranslateCase{"key_is_exact", Mode::EN, "English", "day", std::nullopt},
                      TranslateCase{"mode_out_of_range", static_cast<Mode>(7), "English", "Day", std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

struct LabelCase {
    const char* name;
    Mode mode;
    const char* device;
    const char* shown;
};
void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.name; }

class LocalisationLabel : public Localisation, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LocalisationLabel, ShowsItsLanguageWithLineBreaks) {
    const LabelCase& c = GetParam();
    Setting(c.mode, c.device);
    // Opened before the label is made, since the component checks its fields while Label is still
    // running.
    engine::LogCapture log;
    engine::Text* text = Label("Отличный/nкофе", "Great/ncoffee");
    EXPECT_EQ(text->text, c.shown);
    auto* loc = text->gameObject().GetComponent<Localizations>();
    // The chosen field keeps the converted text; the other one is left as written.
    const bool russian = std::string(c.shown).starts_with("Отл");
    EXPECT_EQ(russian ? loc->rusText : loc->engText, c.shown);
    EXPECT_EQ(russian ? loc->engText : loc->rusText, russian ? "Great/ncoffee" : "Отличный/nкофе");
    EXPECT_FALSE(log.Contains("Пустое поле"));
}

INSTANTIATE_TEST_SUITE_P(Languages, LocalisationLabel,
                         ::testing::Values(LabelCase{"ru", Mode::RU, "English", "Отличный\nкофе"},
                                           LabelCase{"en", Mode::EN, "Russian", "Great\ncoffee"},
                                           LabelCase{"auto_ru", Mode::AUTOMATICALLY, "Russian", "Отличный\nкофе"},
                                           LabelCase{"auto_other", Mode::AUTOMATICALLY, "French", "Great\ncoffee"}),
                         [](const auto& p) { return std::string(p.param.name); });

// Only a slash directly followed by "n" is replaced. In "a//nb" the first slash stays because the
// pair begins at the second. The "a\\nb" case is a backslash and an "n" in the actual string, and
// is left alone.
TEST_F(Localisation, LineBreaksReplaceEverySlashN) {
    EXPECT_EQ(Localizations::ReplaceLineBreaks("a/nb/n/nc"), "a\nb\n\nc");
    EXPECT_EQ(Localizations::ReplaceLineBreaks("/"), "/");
    EXPECT_EQ(Localizations::ReplaceLineBreaks("n/"), "n/");
    EXPECT_EQ(Localizations::ReplaceLineBreaks("a//nb"), "a/\nb");
    EXPECT_EQ(Localizations::ReplaceLineBreaks("a\\nb"), "a\\nb");
    EXPECT_EQ(Localizations::ReplaceLineBreaks("/nfirst"), "\nfirst") << "at the very start";
    EXPECT_EQ(Localizations::ReplaceLineBreaks("last/n"), "last\n") << "at the very end";
    EXPECT_EQ(Localizations::ReplaceLineBreaks("/n"), "\n");
}

TEST_F(Localisation, AnEmptyFieldIsLoggedWithThePathAndStillShown) {
    Setting(Mode::RU);
    engine::LogCapture log;
    engine::Text* text = Label("", "Coffee");
    EXPECT_EQ(text->text, "");
    // Exactly one message, for the Russian field; the English one is filled. The capture begins
    // after Setting, so only the label's own messages are counted.
    ASSERT_EQ(log.Count("Пустое поле локализации"), 1u);
    const auto& line = log.Lines().back();
    EXPECT_EQ(line.level, engine::LogLevel::Error);
    EXPECT_EQ(line.text, "Root/Card/label - Пустое поле локализации");

    // The English field, empty, on an English setting; and an object at the root: its name alone.
    log.Clear();
    // The Text is added first because Localizations writes into it as it wakes. The setting is
    // still Russian here: "Кофе" is shown, and the empty English field is logged all the same, so
    // the check is not limited to the language in use.
    engine.CreateObject("lonely")->AddComponent<engine::Text>();
    engine.Find("lonely")->AddComponentWith<Localizations>([](Localizations& l) { l.rusText = "Кофе"; });
    EXPECT_EQ(engine.Find("lonely")->GetComponent<engine::Text>()->text, "Кофе");
    EXPECT_TRUE(log.Contains("lonely - Пустое поле локализации"));
}

TEST_F(Localisation, SpritesPickTheirLanguageAndLeaveTheTextCheckOut) {
    auto rus = std::make_shared<engine::Sprite>();
    auto eng = std::make_shared<engine::Sprite>();
    // Each mode gets its own engine and manager, so the setting of the first round cannot reach
    // the second. The fixture's engine stays empty.
    for (Mode mode : {Mode::RU, Mode::EN}) {
        engine::Engine local;
        local.CreateObject("localization_manager")->AddComponentWith<LocalizationManager>([&](LocalizationManager& m) {
            m.typeLocalization = mode;
        });
        engine::GameObject* go = local.CreateObject("flag");
        auto* image = go->AddComponent<engine::Image>();
        engine::LogCapture log;
        go->AddComponentWith<Localizations>([&](Localizations& l) {
            // Both texts are left empty on purpose: for a text label this would log an error, for
            // a sprite it must not.
            l.typeContent = Localizations::enTypeContent::SPRITE;
            l.rusSprite = rus;
            l.engSprite = eng;
        });
        // Compares the shared pointers, so the image has to hold the very sprite object that was
        // assigned, not an equal one.
        EXPECT_EQ(image->sprite, mode == Mode::RU ? rus : eng);
        EXPECT_FALSE(log.Contains("Пустое поле")) << "pictures have no texts to check";
    }
}

TEST_F(Localisation, ASettingOutOfRangeLeavesTheLabelAndSaysSo) {
    // The cast makes a value outside the enum. The label then keeps its placeholder rather than
    // falling back to a language, and the message names the object's path.
    Setting(static_cast<Mode>(9));
    engine::LogCapture log;
    engine::Text* text = Label("Кофе", "Coffee");
    EXPECT_EQ(text->text, "placeholder");
    EXPECT_TRUE(log.Contains("Root/Card/label"));
    EXPECT_TRUE(log.Contains("out of range"));
}

// The assembled main scene on a Russian device: the placed labels carry both versions and show the
// Russian one; the table answers the keys code reads.
TEST(LocalisationMainScene, LabelsAndTableInRussian) {
    engine::Screen::SetSize(1080, 1920);
    engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
    Brelk::Save::SaveManager::ResetSharedStateForTests();
    // Set before the engine exists, so the language is already in force when the scene's
    // components wake.
    engine::Device::SetSystemLanguage("Russian");
    {
        engine::Engine engine;
        scenes::RegisterScenes(engine);
        engine::LogCapture log;
        ASSERT_TRUE(engine.LoadScene(scenes::kMainScene));
        engine.Step(1.0f / 60.0f);

        // Labels whose text code writes at run time (counters) carry no Localizations.
        int labels = 0;
        // Visits inactive objects as well, hence the check for activeInHierarchy further down. The
        // early return skips just the current object, not the rest of the visit.
        engine.VisitAll([&](engine::GameObject& go) {
            auto* text = go.GetComponent<engine::Text>();
            auto* loc = go.GetComponent<Localizations>();
            if (!text || !loc) return;
            ++labels;
            EXPECT_FALSE(loc->rusText.empty()) << go.Path();
            EXPECT_FALSE(loc->engText.empty()) << go.Path();
            EXPECT_NE(loc->rusText, loc->engText) << go.Path();
            // Both texts are required on every label, but the shown text is compared only on
            // active ones, as an inactive label may not have woken and chosen its language yet.
            // The comparison holds for texts with line breaks too, because the chosen field keeps
            // the converted text.
            if (go.activeInHierarchy()) {
                EXPECT_EQ(text->text, loc->rusText) << go.Path();
            }
        });
        // Without a minimum the visit could find no labels, check nothing and still pass.
        EXPECT_GE(labels, 10);
        EXPECT_FALSE(log.Contains("Пустое поле локализации"));

        engine::GameObject* milkCaption = engine.Find(MainLayout::kUiButtonMilk);
        ASSERT_NE(milkCaption, nullptr);
        // The label sits below the button, and FindChild takes the path relative to it.
        EXPECT_EQ(milkCaption->FindChild("caption/label")->GetComponent<engine::Text>()->text, "Молоко");

        EXPECT_EQ(LocalizationBase::GetTranslate("Day"), "День");
        for (const char* key : {"TitleKey", "DescriptionKey"}) {
            // The test for a value comes first, since reading an empty optional is undefined
            // behaviour.
            const std::optional<std::string> text = LocalizationBase::GetTranslate(key);
            ASSERT_TRUE(text.has_value()) << key;
            EXPECT_FALSE(text->empty()) << key;
        }
    }
    // The block above has already destroyed the engine, so no component is left to see the
    // language and save state change back. This test has no fixture and resets both by hand.
    engine::Device::ResetToDefaults();
    Brelk::Save::SaveManager::ResetSharedStateForTests();
}

}  // namespace
