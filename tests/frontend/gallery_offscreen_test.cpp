// A few of the gallery's pictures, taken as `make gallery` takes them: each reaches its screen, is
// drawn (not one flat colour) and keeps every label inside its box. The whole gallery is for a
// person to look at; these are its cheap checks.
#include "app/gallery/Gallery.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

struct GalleryCase {
    const char* shot;
    const char* language;
    const char* shape;
};
void PrintTo(const GalleryCase& c, std::ostream* os) { *os << c.shot << "_" << c.language << "_" << c.shape; }

class GalleryShots : public ::testing::TestWithParam<GalleryCase> {
protected:
    engine::LogCapture log;
};

const cafe::gallery::Shot* FindShot(const std::string& _name) {
    for (const cafe::gallery::Shot& s : cafe::gallery::Shots())
        if (s.name == _name) return &s;
    return nullptr;
}

TEST_P(GalleryShots, ReachesItsScreenDrawnWithEveryLabelInItsBox) {
    const cafe::gallery::Shot* shot = FindShot(GetParam().shot);
    const cafe::gallery::Shape* shape = cafe::gallery::FindShape(GetParam().shape);
    ASSERT_TRUE(shot && shape);
    const cafe::gallery::Language* language = nullptr;
    for (const cafe::gallery::Language& l : cafe::gallery::Languages())
        if (l.code == GetParam().language) language = &l;
    ASSERT_NE(language, nullptr);

    const cafe::gallery::Taken taken = cafe::gallery::TakeShot(*shot, *language, *shape);
    ASSERT_TRUE(taken.reached) << taken.problem;
    EXPECT_FALSE(log.Contains("GL error"));
    ASSERT_GT(taken.picture.width, 0);
    // Not flat: a number of distinct colours over the picture (a coarse histogram of the pixels).
    std::set<int> colours;
    for (int y = 0; y < taken.picture.height; y += 3)
        for (int x = 0; x < taken.picture.width; x += 3) {
            const auto p = taken.picture.At(x, y);
            colours.insert((p.r >> 4) << 8 | (p.g >> 4) << 4 | (p.b >> 4));
        }
    EXPECT_GT(colours.size(), 16u) << "the picture is nearly flat";
    ASSERT_FALSE(taken.labels.empty());
    for (const frontend::DrawnLabel& l : taken.labels) EXPECT_TRUE(l.fits) << "\"" << l.text << "\" of " << l.object->Path() << " sticks out";
}

// One of each kind of screen, spread over the languages and shapes.
INSTANTIATE_TEST_SUITE_P(Pictures, GalleryShots,
                         ::testing::Values(GalleryCase{"settings", "ru", "9x19.5"}, GalleryCase{"win", "en", "9x16"},
                                           GalleryCase{"shop_roulette", "ru", "3x4"}, GalleryCase{"loading", "en", "9x19.5"},
                                           GalleryCase{"win", "ru", "16x9"}),
                         [](const auto& _info) {
                             std::string name = std::string(_info.param.shot) + "_" + _info.param.language;
                             return name;
                         });

// Every screen and window of the gallery at the largest values the game holds (the last day, all
// the money there can be), in both languages on the narrowest shape: every label stays in its box.
class LabelsAtTheLargestValues : public ::testing::TestWithParam<std::string> {
protected:
    engine::LogCapture log;
};

TEST_P(LabelsAtTheLargestValues, StayInTheirBoxes) {
    const cafe::gallery::Shot* found = FindShot(GetParam());
    ASSERT_NE(found, nullptr);
    cafe::gallery::Shot shot = *found;
    // The day after the last one is never reached: the day shown is at most one below the largest.
    shot.day = shot.day == 1 ? 1 : INT_MAX - 1;
    if (shot.money > 0) shot.money = INT_MAX;  // (a window about too little money keeps its none)
    const cafe::gallery::Shape* narrow = cafe::gallery::FindShape("9x19.5");
    ASSERT_NE(narrow, nullptr);
    for (const cafe::gallery::Language& language : cafe::gallery::Languages()) {
        const cafe::gallery::Taken taken = cafe::gallery::TakeShot(shot, language, *narrow);
        ASSERT_TRUE(taken.reached) << language.code << ": " << taken.problem;
        for (const frontend::DrawnLabel& l : taken.labels)
            EXPECT_TRUE(l.fits) << language.code << ": \"" << l.text << "\" of " << l.object->Path() << " sticks out";
    }
}

std::vector<std::string> ShotNames() {
    std::vector<std::string> names;
    for (const cafe::gallery::Shot& s : cafe::gallery::Shots()) names.push_back(s.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Shots, LabelsAtTheLargestValues, ::testing::ValuesIn(ShotNames()),
                         [](const auto& _info) { return _info.param; });

TEST(Gallery, EveryShotHasItsOwnNameAndTheIndexNamesEveryPicture) {
    std::set<std::string> names;
    for (const cafe::gallery::Shot& s : cafe::gallery::Shots()) EXPECT_TRUE(names.insert(s.name).second) << s.name;
    const char* tmp = std::getenv("CAFE_TEST_TMP");
    const std::string dir = std::string(tmp ? tmp : "/tmp") + "/gallery_index";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(cafe::gallery::WriteIndex(dir));
    std::ifstream in(dir + "/index.html");
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const cafe::gallery::Shot& s : cafe::gallery::Shots())
        for (const cafe::gallery::Language& l : cafe::gallery::Languages())
            for (const cafe::gallery::Shape& sh : cafe::gallery::Shapes())
                EXPECT_NE(html.find(cafe::gallery::FileName(s, l, sh)), std::string::npos);
}

}  // namespace
