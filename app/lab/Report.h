// The balance study's report: its figures worked out from the player-day lines, drawn as SVG charts
// in one self-contained HTML page (no script, no network), one or two studies side by side.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace lab {

// A player-day line, its keys in the order they were written.
using Line = nlohmann::ordered_json;

// One study's player-day lines (players.jsonl), with the name it is shown under.
struct Series {
    std::string name;
    std::vector<Line> lines;
};

// Reads a players.jsonl file. False, with `error` naming the file and the line, when a line is not a
// player-day.
bool ReadLines(const std::string& path, std::vector<Line>& lines, std::string& error);

// The figures each chart draws, by study: what the charts show, worked out once.
struct Figures {
    int days = 0;                          // the last day any player played
    std::vector<int> playing;              // players with a line for day d (index d - 1)
    std::vector<double> moneyP10, moneyMedian, moneyP90;  // money at the end of day d
    struct Bought {
        std::string item;                  // a room piece or "cup_design_k"
        int buyers = 0;
        double median = 0;
        int first = 0, last = 0;           // the earliest and the latest day it was bought
    };
    std::vector<Bought> bought;            // in buying order of the lines, then the designs
    struct LevelFailures {
        int level = 0;
        int played = 0;                    // player-days on that level
        int lost = 0;
    };
    std::vector<LevelFailures> failures;   // by level, rising
    std::vector<double> offered, shown, watched, revenue;  // means per player-day on day d
    long playerDays = 0;
    long players = 0;
    double totalRevenue = 0;
};
Figures Work(const std::vector<Line>& lines);

// The nearest-rank percentile `p` (0 to 100) of `values` (sorted in place); 0 for none.
double Percentile(std::vector<double>& values, double p);

struct Chart {
    std::string id;   // "playing", "money", "purchases", "failures", "adverts", "revenue"
    std::string svg;  // a whole SVG document
};
struct Report {
    std::string html;
    std::vector<Chart> charts;
};
// The page and its charts; `about` is a line on what was run (the flags).
Report MakeReport(const std::vector<Series>& series, const std::string& about);

}  // namespace lab
