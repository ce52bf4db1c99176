// The gallery: offscreen pictures of every screen and window of the game, in each language and at
// several screen shapes, for a person to look at side by side. Each picture is one fresh game: its
// stored progress is set up first, then it is driven as a player would (fingers on named objects
// through the input driver, the built-in bot for whole cups) and its last frame is kept.
#pragma once

#include "frontend/Capture.h"
#include "frontend/Window.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cafe::gallery {

// A screen shape: its picture size in pixels and the display cut-out (pixels cut off at the top
// and the bottom of the safe area).
struct Shape {
    std::string name;  // "9x16", "9x19.5", "3x4"
    int width = 0;
    int height = 0;
    int notchTop = 0;
    int notchBottom = 0;
};
const std::vector<Shape>& Shapes();
const Shape* FindShape(const std::string& _name);

class Stage;

// One picture: the stored progress it starts from and what is done before it is taken.
struct Shot {
    std::string name;
    int day = 3;
    int money = 1000;
    int furniture = 0;  // room pieces bought
    int stickers = 0;
    int cupsOpened = 1;
    bool askConsent = false;  // no stored answer: the consent window comes up
    // Further stored settings, key (without the project's prefix) and value: the player's options.
    std::vector<std::pair<std::string, int>> stored = {};
    std::string caption;      // what the picture shows, for the index
    // Drives the game to the picture; false when it could not get there (the reason is logged).
    std::function<bool(Stage&)> drive;
};
const std::vector<Shot>& Shots();

// The languages, as the device reports them, and their short names in file names.
struct Language {
    std::string code;    // "ru", "en"
    std::string system;  // "Russian", "English"
};
const std::vector<Language>& Languages();

// What a picture came out as.
struct Taken {
    std::string file;  // the PNG's name inside the gallery folder
    frontend::RgbaImage picture;
    std::vector<frontend::DrawnLabel> labels;
    bool reached = false;  // the drive got to its screen
    std::string problem;   // why not, or what else went wrong
};

// Plays `_shot` in a fresh game on an offscreen window of `_shape`'s size, with the device's language
// `_language`. The caller owns no window meanwhile (one window per process).
Taken TakeShot(const Shot& _shot, const Language& _language, const Shape& _shape);

// The file name of a picture in the gallery folder.
std::string FileName(const Shot& _shot, const Language& _language, const Shape& _shape);

// Writes index.html into `_dir`: a table per shot, the languages and shapes side by side, each
// picture with its name (missing ones marked as such).
bool WriteIndex(const std::string& _dir);

}  // namespace cafe::gallery
