// The drinks' colours as players with a colour-vision deficiency see them. Every pair of layers that
// can stand in one target (a drink alone, or two blended in one layer) is simulated for protanopia,
// deuteranopia and tritanopia, and the smallest CIEDE2000 difference of each simulation is reported.
// Pairs closer than kThreshold must be told apart by the colour-blind help's symbols: different
// shapes, printed in an ink that stands out from the drink for every kind of vision.
//
// Simulation: Machado, G. M., Oliveira, M. M. and Fernandes, L. A. F. (2009), "A Physiologically-based
// Model for Simulation of Color Vision Deficiency", IEEE Transactions on Visualization and Computer
// Graphics 15(6), 1291-1298: the matrices of its table for severity 1.0, applied to linear sRGB.
// Colour difference: CIEDE2000 (Sharma, Wu and Dalal 2005), computed by Little CMS
// (cmsCIE2000DeltaE, kL = kC = kH = 1) on CIELAB under D65.
//
// The threshold: a CIEDE2000 difference of about 1 is a just-noticeable difference for two large
// patches side by side. A target's layers are small bands (a few millimetres on a phone), seen at a
// glance, and the player matches them against bottles elsewhere on the screen, not side by side; at
// 10 (roughly ten just-noticeable differences) such colours are plainly different, below it they are
// easily taken for one another.
#include "TestLevel.h"

#include "gameplay/DrinkSymbols.h"
#include "scene/MainSceneData.h"

#include <lcms2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace colour_vision_test {

using namespace gameplay_test;

namespace {

constexpr double kThreshold = 10.0;
// The least share of a tile two drinks' shapes must differ by where their colours do not tell them
// apart: a dot and a ring of the same size differ by about a third.
constexpr double kShapeDifference = 0.15;

using Rgb = std::array<double, 3>;  // linear sRGB, 0..1
using Matrix = std::array<Rgb, 3>;

struct Vision {
    const char* name;
    Matrix m;
};
// Machado et al. 2009, severity 1.0; the first is normal vision.
const Vision kVisions[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia", {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia", {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia", {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

double ToLinear(double _c) { return _c <= 0.04045 ? _c / 12.92 : std::pow((_c + 0.055) / 1.055, 2.4); }

Rgb Linear(const engine::Color& _c) { return {ToLinear(_c.r), ToLinear(_c.g), ToLinear(_c.b)}; }

Rgb Simulate(const Rgb& _c, const Vision& _v) {
    Rgb out{};
    for (size_t i = 0; i < 3; ++i)
        out[i] = std::clamp(_v.m[i][0] * _c[0] + _v.m[i][1] * _c[1] + _v.m[i][2] * _c[2], 0.0, 1.0);
    return out;
}

cmsCIELab Lab(const Rgb& _c) {
    // sRGB primaries, D65 white.
    const double x = 0.4124564 * _c[0] + 0.3575761 * _c[1] + 0.1804375 * _c[2];
    const double y = 0.2126729 * _c[0] + 0.7151522 * _c[1] + 0.0721750 * _c[2];
    const double z = 0.0193339 * _c[0] + 0.1191920 * _c[1] + 0.9503041 * _c[2];
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    const double fx = f(x / 0.95047), fy = f(y), fz = f(z / 1.08883);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double Difference(const Rgb& _a, const Rgb& _b, const Vision& _v) {
    const cmsCIELab a = Lab(Simulate(_a, _v)), b = Lab(Simulate(_b, _v));
    return cmsCIE2000DeltaE(&a, &b, 1.0, 1.0, 1.0);
}

// A layer of a target: one drink, or two blended (seen from afar as the mean of their bands' light).
using TargetLayer = std::vector<int>;  // sorted ids

std::string Name(const TargetLayer& _l) {
    std::string s;
    for (int id : _l) s += (s.empty() ? "" : "+") + MainSceneData::Drinks()[static_cast<size_t>(id)].name;
    return s;
}

struct Catalogue {
    std::vector<TargetLayer> layers;  // every layer a target can hold
    std::map<TargetLayer, Rgb> colour;
};

Catalogue AllLayers() {
    const auto& drinks = MainSceneData::Drinks();
    using Type = GameManager::EnTypeDrink;
    std::vector<int> milks, syrups;
    for (size_t i = 0; i < drinks.size(); ++i) {
        if (drinks[i].type == Type::MILK) milks.push_back(static_cast<int>(i));
        if (drinks[i].type == Type::SYRUP) syrups.push_back(static_cast<int>(i));
    }
    Catalogue c;
    auto colourOf = [&](int _id) { return Linear(engine::Color::FromHex(drinks[static_cast<size_t>(_id)].colorHex)); };
    auto add = [&](TargetLayer _l) {
        std::sort(_l.begin(), _l.end());
        Rgb rgb{};
        for (int id : _l)
            for (size_t k = 0; k < 3; ++k) rgb[k] += colourOf(id)[k] / static_cast<double>(_l.size());
        c.layers.push_back(_l);
        c.colour[_l] = rgb;
    };
    add({GameManager::kCoffeeId});
    for (int m : milks) add({m});
    for (int s : syrups) add({s});
    for (int m : milks) add({GameManager::kCoffeeId, m});
    for (int s : syrups) add({GameManager::kCoffeeId, s});
    for (int m : milks)
        for (int s : syrups) add({m, s});
    return c;
}

// Which two different layers can stand in one target: any two, except two holding coffee (a target
// has one coffee layer). A target draws at most two different milks and two different syrups, and
// two layers never hold more.
bool CanMeet(const TargetLayer& _a, const TargetLayer& _b) {
    auto coffee = [](const TargetLayer& _l) { return std::find(_l.begin(), _l.end(), GameManager::kCoffeeId) != _l.end(); };
    return _a != _b && !(coffee(_a) && coffee(_b));
}

std::set<DrinkSymbols::Symbol> Symbols(const TargetLayer& _l) {
    std::set<DrinkSymbols::Symbol> s;
    for (int id : _l) s.insert(MainSceneData::Drinks()[static_cast<size_t>(id)].symbol);
    return s;
}

// The share of a tile where two symbols differ (one is ink, the other not).
double ShapeDifference(DrinkSymbols::Symbol _a, DrinkSymbols::Symbol _b) {
    constexpr int kN = 64;
    int differ = 0;
    for (int y = 0; y < kN; ++y)
        for (int x = 0; x < kN; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / kN, v = (static_cast<float>(y) + 0.5f) / kN;
            if (DrinkSymbols::Ink(_a, u, v) != DrinkSymbols::Ink(_b, u, v)) ++differ;
        }
    return static_cast<double>(differ) / (kN * kN);
}

}  // namespace

// The pipeline against known values: white stays white in every simulation, sRGB red's CIELAB, and
// Little CMS's CIEDE2000 on pairs of Sharma, Wu and Dalal's test data.
TEST(ColourVision, TheModelAndTheDifferenceMatchPublishedValues) {
    for (const Vision& v : kVisions) {
        const Rgb white = Simulate({1, 1, 1}, v);
        for (double c : white) EXPECT_NEAR(c, 1.0, 1e-5) << v.name;
    }
    const cmsCIELab red = Lab({1, 0, 0});
    EXPECT_NEAR(red.L, 53.24, 0.01);
    EXPECT_NEAR(red.a, 80.09, 0.02);
    EXPECT_NEAR(red.b, 67.20, 0.02);
    struct Pair {
        cmsCIELab a, b;
        double de;
    } pairs[] = {
        {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
        {{50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}, 2.3669},
        {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
        {{50.0, 2.5, 0.0}, {61.0, -5.0, 29.0}, 22.8977},
    };
    for (const Pair& p : pairs) EXPECT_NEAR(cmsCIE2000DeltaE(&p.a, &p.b, 1, 1, 1), p.de, 1e-4);
}

// A tile's edges are never ink, whatever the symbol: the cup's top plane reads a layer texture's
// middle column, which lies on a tile edge, and must show the drink's own colour.
TEST(ColourVision, SymbolsKeepOffTheirTilesEdges) {
    for (int k = 0; k < DrinkSymbols::kSymbolCount; ++k) {
        const auto symbol = static_cast<DrinkSymbols::Symbol>(k);
        for (int i = 0; i <= 100; ++i) {
            const float t = static_cast<float>(i) / 100.0f;
            for (float edge : {0.0f, DrinkSymbols::kMargin * 0.99f, 1.0f - DrinkSymbols::kMargin * 0.99f, 0.999f}) {
                EXPECT_FALSE(DrinkSymbols::Ink(symbol, edge, t)) << "symbol " << k << " at u " << edge << " v " << t;
                EXPECT_FALSE(DrinkSymbols::Ink(symbol, t, edge)) << "symbol " << k << " at u " << t << " v " << edge;
            }
        }
    }
}

// The pairs this test checks are every pair target generation makes: targets of many seeds and
// levels, each pair of their layers known to CanMeet.
TEST(ColourVision, EveryPairOfLayersAGeneratedTargetHoldsIsChecked) {
    const Catalogue all = AllLayers();
    const std::set<TargetLayer> known(all.layers.begin(), all.layers.end());
    TestLevel level;
    level.engine.Step(0.0f);
    int pairs = 0;
    for (int lv : {1, 3, 5, 7, 12}) {
        level.gm->SetIndexCurrentLevel(lv);
        for (std::uint64_t seed = 1; seed <= 300; ++seed) {
            engine::Random::Seed(seed);
            level.gm->CreateDrink();
            const auto& layers = level.target->CoffeeLayers();
            for (size_t i = 0; i < layers.size(); ++i) {
                TargetLayer a = layers[i].Ids();
                std::sort(a.begin(), a.end());
                ASSERT_TRUE(known.count(a)) << Name(a) << " is a layer this test does not know";
                for (size_t j = i + 1; j < layers.size(); ++j) {
                    TargetLayer b = layers[j].Ids();
                    std::sort(b.begin(), b.end());
                    if (a == b) continue;
                    EXPECT_TRUE(CanMeet(a, b)) << Name(a) << " and " << Name(b) << " met in one target";
                    ++pairs;
                }
            }
        }
    }
    EXPECT_GT(pairs, 0);
}

// The figures of docs/ACCESSIBILITY.md: the smallest difference of each simulation with the help off
// (colour alone), and with it on, where every pair below the threshold must be told apart by its
// symbols, printed in an ink at least the threshold away from the drink in every simulation.
TEST(ColourVision, PairsTooCloseInColourAreToldApartByTheirSymbols) {
    const Catalogue all = AllLayers();
    const auto& drinks = MainSceneData::Drinks();

    // Every drink has a symbol of its own.
    std::set<DrinkSymbols::Symbol> seen;
    for (const MainSceneData::DrinkSpec& d : drinks) {
        EXPECT_NE(d.symbol, DrinkSymbols::Symbol::NONE) << d.name;
        EXPECT_TRUE(seen.insert(d.symbol).second) << d.name << " shares its symbol";
    }

    for (const Vision& v : kVisions) {
        double smallest = 1e9;
        std::string closest;
        int below = 0;
        double leastShape = 1.0;
        for (size_t i = 0; i < all.layers.size(); ++i)
            for (size_t j = i + 1; j < all.layers.size(); ++j) {
                const TargetLayer& a = all.layers[i];
                const TargetLayer& b = all.layers[j];
                if (!CanMeet(a, b)) continue;
                const double d = Difference(all.colour.at(a), all.colour.at(b), v);
                if (d < smallest) {
                    smallest = d;
                    closest = Name(a) + " / " + Name(b);
                }
                if (d >= kThreshold) continue;
                ++below;
                EXPECT_NE(Symbols(a), Symbols(b)) << v.name << ": " << Name(a) << " and " << Name(b) << " differ by " << d
                                                  << " and show the same symbols";
                // Two drinks alone: their shapes must differ over a good share of the tile (a blended
                // layer shows two symbols, which tells it from a drink alone).
                if (a.size() == 1 && b.size() == 1) {
                    leastShape = std::min(leastShape, ShapeDifference(*Symbols(a).begin(), *Symbols(b).begin()));
                    EXPECT_GE(ShapeDifference(*Symbols(a).begin(), *Symbols(b).begin()), kShapeDifference)
                        << v.name << ": " << Name(a) << " and " << Name(b) << " differ by " << d
                        << " in colour and have shapes too alike";
                }
            }
        // The ink of each drink's symbol against the drink itself.
        double ink = 1e9;
        std::string faintest;
        for (const MainSceneData::DrinkSpec& d : drinks) {
            const engine::Color c = engine::Color::FromHex(d.colorHex);
            const double contrast = Difference(Linear(c), Linear(DrinkSymbols::InkFor(c)), v);
            EXPECT_GE(contrast, kThreshold) << v.name << ": the symbol of " << d.name << " is faint";
            if (contrast < ink) {
                ink = contrast;
                faintest = d.name;
            }
        }
        std::cout << "[colour vision] " << v.name << ": help off, smallest CIEDE2000 " << std::fixed
                  << std::setprecision(1) << smallest << " (" << closest << "), " << below << " pairs below "
                  << kThreshold << "; help on, each told apart by its symbols (shapes of drinks alone differing"
                  << " by at least " << std::setprecision(2) << leastShape << " of a tile), the faintest ink "
                  << std::setprecision(1) << ink << " (" << faintest << ")\n";
        ::testing::Test::RecordProperty(std::string(v.name) + "_help_off_min", std::to_string(smallest));
        ::testing::Test::RecordProperty(std::string(v.name) + "_ink_min", std::to_string(ink));
    }
}

}  // namespace colour_vision_test
