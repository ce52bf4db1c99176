// cafe-lab through the real binary: the same study whatever the number of jobs, shards merged into
// the whole study, two tuning files side by side, refused input, and a report whose charts (read as
// XML) hold the figures of its players.jsonl.
#include <gtest/gtest.h>
#include "app/lab/Report.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace cafe_lab_test {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty string, the same as an empty file, so a test that
// compares two files should first make sure that one of them holds something.
std::string Slurp(const fs::path& _p) {
    std::ifstream in(_p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct CafeLab : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        const char* base = std::getenv("CAFE_TEST_TMP");
        // The test's name alone is enough here: the tests on this fixture are not parameterised,
        // so the name holds no slash.
        dir = fs::path(base ? base : "/tmp") / ("cafe-lab-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    Outcome Lab(const std::vector<std::string>& _args) {
        // Each run is limited to two minutes; a study that hangs comes back with exit code 124 and
        // fails its test instead of blocking the suite.
        std::string cmd = std::string("timeout 120 ") + CAFE_LAB_BINARY;
        for (const std::string& a : _args) {
            std::string q = "'";
            for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
            cmd += " " + q + "'";
        }
        const fs::path err = dir / "stderr.txt";
        cmd += " 2>'" + err.string() + "'";
        Outcome r;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return r;
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
        const int status = pclose(p);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Read only after pclose has waited for the process, when all of stderr is in the file.
        r.err = Slurp(err);
        return r;
    }
    fs::path Write(const std::string& _name, const std::string& _text) {
        std::ofstream(dir / _name, std::ios::binary) << _text;
        return dir / _name;
    }
};

// Parsing throws on a malformed or blank line, which fails the calling test, so whatever is
// returned was valid JSON.
std::vector<json> Lines(const fs::path& _p) {
    std::vector<json> lines;
    std::ifstream in(_p);
    for (std::string l; std::getline(in, l);) lines.push_back(json::parse(l));
    return lines;
}

// Every chart of the page as its points: id -> the data attributes of each point, in order.
using Point = std::map<std::string, std::string>;
// Reads the page as strict XML and walks it with a stack of its own instead of recursion. Children
// are pushed from last to first so that they are popped in document order: a, b, c go in as c, b,
// a and come out as a, b, c. That keeps the points in the order in which the page has them. A page
// that is not well-formed gives an empty map and a failed check.
std::map<std::string, std::vector<Point>> Charts(const std::string& _html) {
    std::map<std::string, std::vector<Point>> charts;
    xmlDocPtr doc = xmlReadMemory(_html.data(), static_cast<int>(_html.size()), "report.html", nullptr, XML_PARSE_NONET);
    EXPECT_NE(doc, nullptr) << "the page is well-formed";
    if (!doc) return charts;
    std::vector<xmlNodePtr> stack = {xmlDocGetRootElement(doc)};
    while (!stack.empty()) {
        xmlNodePtr n = stack.back();
        stack.pop_back();
        for (xmlNodePtr c = n->last; c; c = c->prev)
            if (c->type == XML_ELEMENT_NODE) stack.push_back(c);
        if (std::string(reinterpret_cast<const char*>(n->name)) != "svg") continue;
        xmlChar* id = xmlGetProp(n, reinterpret_cast<const xmlChar*>("id"));
        // The entry is made even for a chart without points, so finding an id in the map means
        // that the svg itself was there. An svg without an id is filed under the empty string.
        std::vector<Point>& points = charts[id ? reinterpret_cast<const char*>(id) : ""];
        xmlFree(id);
        std::vector<xmlNodePtr> inner = {n};
        while (!inner.empty()) {
            xmlNodePtr m = inner.back();
            inner.pop_back();
            for (xmlNodePtr c = m->last; c; c = c->prev)
                if (c->type == XML_ELEMENT_NODE) inner.push_back(c);
            xmlChar* cls = xmlGetProp(m, reinterpret_cast<const xmlChar*>("class"));
            // The class must be exactly "point"; an element with a second class beside it is not
            // counted.
            const bool point = cls && std::string(reinterpret_cast<const char*>(cls)) == "point";
            xmlFree(cls);
            if (!point) continue;
            Point p;
            for (xmlAttrPtr a = m->properties; a; a = a->next) {
                const std::string name = reinterpret_cast<const char*>(a->name);
                if (name.rfind("data-", 0) != 0) continue;
                xmlChar* v = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
                // Drops the five characters of "data-", so data-p10 is looked up as p10. The value
                // is a copy allocated by libxml and has to be freed after it is stored.
                p[name.substr(5)] = reinterpret_cast<const char*>(v);
                xmlFree(v);
            }
            points.push_back(p);
        }
    }
    xmlFreeDoc(doc);
    return charts;
}

// Nearest-rank percentile, worked out here separately from lab::Percentile so that the report is
// not checked against its own function. For three values, 50 gives rank ceil(1.5) = 2 and 90 gives
// ceil(2.7) = 3. The small subtraction keeps a product that should be whole, but came out a trace
// too high, from being rounded up to the next rank. The list is sorted as a copy and must not be
// empty.
double Median(std::vector<double> _v, double _p = 50) {
    std::sort(_v.begin(), _v.end());
    const auto rank = static_cast<std::size_t>(std::max(1.0, std::ceil(_p / 100.0 * static_cast<double>(_v.size()) - 1e-9)));
    return _v[std::min(rank, _v.size()) - 1];
}

}  // namespace

// One study, played on one job and on four: the same lines and the same page, byte for byte; the
// page holds every chart, and each chart's figures are those of the lines.
TEST_F(CafeLab, TheStudyIsTheSameOnAnyJobsAndItsChartsHoldItsLines) {
    const std::vector<std::string> study = {"--players", "3", "--days", "3", "--seed", "7"};
    std::vector<std::string> one = study, four = study;
    one.insert(one.end(), {"--jobs", "1", "--out", (dir / "one").string()});
    four.insert(four.end(), {"--jobs", "4", "--out", (dir / "four").string()});
    const Outcome r1 = Lab(one);
    ASSERT_EQ(r1.exitCode, 0) << r1.err;
    const Outcome r4 = Lab(four);
    ASSERT_EQ(r4.exitCode, 0) << r4.err;
    // The speed differs from run to run, so it belongs on the standard output; in the files it
    // would break the comparison byte for byte.
    EXPECT_NE(r4.out.find("player-days/s"), std::string::npos) << r4.out;
    const std::string lines = Slurp(dir / "one" / "players.jsonl");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines, Slurp(dir / "four" / "players.jsonl"));
    const std::string html = Slurp(dir / "one" / "report.html");
    EXPECT_EQ(html, Slurp(dir / "four" / "report.html"));
    for (const char* fetch : {"src=", "href=", "<script", "@import", "url("})
        EXPECT_EQ(html.find(fetch), std::string::npos) << "the page fetches nothing: " << fetch;

    const std::vector<json> days = Lines(dir / "one" / "players.jsonl");
    // The pointers lead into days, which is const and outlives this map, so they stay valid.
    std::map<int, std::vector<const json*>> byDay;
    std::map<int, std::pair<int, int>> byLevel;  // played, lost
    // From item to player to the day of the first purchase. emplace leaves an existing entry
    // alone, so an item seen on day 1 and again on day 2 stays at 1; this relies on a player's
    // lines standing in order of days.
    std::map<std::string, std::map<long, int>> firstBought;
    for (const json& l : days) {
        for (const char* key : {"player", "day", "level", "won", "money", "purchases", "cupsPassed", "cupsFailed", "advertsOffered",
                                "advertsShown", "advertsWatched", "revenue"})
            ASSERT_TRUE(l.contains(key)) << key << " in " << l;
        byDay[l["day"]].push_back(&l);
        auto& [played, lost] = byLevel[l["level"]];
        ++played;
        lost += l["won"] ? 0 : 1;
        for (const auto& item : l["purchases"]) firstBought[item.get<std::string>()].emplace(l["player"].get<long>(), l["day"].get<int>());
    }
    EXPECT_EQ(byDay[1].size(), 3u) << "every player plays its first day";
    EXPECT_NE(html.find("<td>3</td><td>" + std::to_string(days.size()) + "</td>"), std::string::npos)
        << "the table counts the players and their player-days";
    const auto charts = Charts(html);
    for (const char* id : {"chart-playing", "chart-money", "chart-purchases", "chart-failures", "chart-adverts", "chart-revenue"})
        EXPECT_TRUE(charts.count(id)) << id;
    // Throws when the attribute is missing, so a point without its figure fails the test instead
    // of counting as zero.
    auto num = [](const Point& p, const char* k) { return std::stod(p.at(k)); };
    const auto& playing = charts.at("chart-playing");
    ASSERT_EQ(playing.size(), byDay.size());
    // The height of each point is the number of players with a line for that day.
    for (const Point& p : playing) EXPECT_EQ(num(p, "y"), static_cast<double>(byDay[static_cast<int>(num(p, "x"))].size())) << p.at("x");
    for (const Point& p : charts.at("chart-money")) {
        std::vector<double> money;
        for (const json* l : byDay[static_cast<int>(num(p, "x"))]) money.push_back((*l)["money"]);
        EXPECT_EQ(num(p, "y"), Median(money)) << "day " << p.at("x");
        EXPECT_EQ(num(p, "p10"), Median(money, 10)) << "day " << p.at("x");
        EXPECT_EQ(num(p, "p90"), Median(money, 90)) << "day " << p.at("x");
    }
    const auto& purchases = charts.at("chart-purchases");
    EXPECT_EQ(purchases.size(), firstBought.size());
    EXPECT_FALSE(firstBought.empty()) << "three days buy something";
    for (const Point& p : purchases) {
        std::vector<double> when;
        for (const auto& [player, day] : firstBought[p.at("item")]) when.push_back(day);
        // Looking up an item that nobody bought adds an empty entry to the map. The test stops
        // here in that case, since neither the median nor the smallest element exists for an empty
        // list.
        ASSERT_FALSE(when.empty()) << p.at("item");
        EXPECT_EQ(num(p, "x"), Median(when)) << p.at("item");
        EXPECT_EQ(num(p, "first"), *std::min_element(when.begin(), when.end())) << p.at("item");
        EXPECT_EQ(num(p, "last"), *std::max_element(when.begin(), when.end())) << p.at("item");
        EXPECT_EQ(num(p, "buyers"), static_cast<double>(when.size())) << p.at("item");
    }
    const auto& failures = charts.at("chart-failures");
    EXPECT_EQ(failures.size(), byLevel.size());
    for (const Point& p : failures) {
        const auto [played, lost] = byLevel[static_cast<int>(num(p, "x"))];
        EXPECT_EQ(num(p, "played"), played);
        // Shares and means need the tolerance: a third, for instance, has no exact decimal form on
        // the page. The medians above are compared exactly because nearest-rank yields a value
        // from the list itself.
        EXPECT_NEAR(num(p, "y"), static_cast<double>(lost) / played, 1e-4) << "level " << p.at("x");
    }
    for (const Point& p : charts.at("chart-adverts")) {
        const auto& ds = byDay[static_cast<int>(num(p, "x"))];
        const std::string key = p.at("measure") == "offered" ? "advertsOffered" : p.at("measure") == "shown" ? "advertsShown" : "advertsWatched";
        double sum = 0;
        for (const json* l : ds) sum += (*l)[key].get<double>();
        EXPECT_NEAR(num(p, "y"), sum / static_cast<double>(ds.size()), 1e-4) << key << " day " << p.at("x");
    }
    // Three points a day: offered, shown and watched.
    EXPECT_EQ(charts.at("chart-adverts").size(), 3 * byDay.size());
    for (const Point& p : charts.at("chart-revenue")) {
        const auto& ds = byDay[static_cast<int>(num(p, "x"))];
        double sum = 0;
        for (const json* l : ds) sum += (*l)["revenue"].get<double>();
        EXPECT_NEAR(num(p, "y"), sum / static_cast<double>(ds.size()), 1e-4) << "day " << p.at("x");
    }
    EXPECT_EQ(Slurp(dir / "one" / "money.svg").rfind("<svg", 0), 0u) << "each chart is also a picture of its own";
}

// Shards of one study (different player ranges) merged: the lines of the whole study; a player in two
// shards is refused.
TEST_F(CafeLab, ShardsMergeIntoTheWholeStudy) {
    ASSERT_EQ(Lab({"--players", "3", "--days", "2", "--jobs", "2", "--out", (dir / "whole").string()}).exitCode, 0);
    // Players are counted from 0, so this shard holds only player 2 and the next one holds players
    // 0 and 1. Together they are the three players of the whole study, none of them twice.
    ASSERT_EQ(Lab({"--players", "1", "--days", "2", "--jobs", "2", "--out", (dir / "b").string(), "--first", "2"}).exitCode, 0);
    ASSERT_EQ(Lab({"--players", "2", "--days", "2", "--jobs", "2", "--out", (dir / "a").string()}).exitCode, 0);
    // The later shard is named first, so equal files also show that the merged lines do not simply
    // follow the order of the arguments.
    const Outcome merged = Lab({"--merge", (dir / "b" / "players.jsonl").string(), (dir / "a" / "players.jsonl").string(), "--out",
                                (dir / "merged").string()});
    ASSERT_EQ(merged.exitCode, 0) << merged.err;
    EXPECT_EQ(Slurp(dir / "merged" / "players.jsonl"), Slurp(dir / "whole" / "players.jsonl"));
    EXPECT_TRUE(fs::exists(dir / "merged" / "report.html"));
    // Players 0 and 1 are in both of these files.
    const Outcome twice = Lab({"--merge", (dir / "a" / "players.jsonl").string(), (dir / "whole" / "players.jsonl").string(), "--out",
                               (dir / "twice").string()});
    EXPECT_EQ(twice.exitCode, 2);
    EXPECT_NE(twice.err.find("more than one file"), std::string::npos) << twice.err;
}

// Two tuning files side by side: each chart holds both studies, and prices of 1 are seen in them.
TEST_F(CafeLab, CompareRunsBothTuningFilesIntoOneReport) {
    // With the tutorial off, the first won level leads to the menu, where the bot can buy. This
    // file leaves the prices at their built-in values.
    const fs::path dear = Write("dear.json", R"({"tutorial": {"enableTutorial": false}})");
    const fs::path cheap = Write("cheap.json", R"({"tutorial": {"enableTutorial": false},
        "improvements": {"furniture": [1, 1, 1, 1, 1, 1, 1], "stikers": [1, 1, 1, 1, 1, 1]},
        "cupShop": {"costLevels": [1, 1, 1, 1, 1, 1, 1]}})");
    const Outcome r = Lab({"--players", "2", "--days", "2", "--out", (dir / "study").string(), "--compare", dear.string(), cheap.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto charts = Charts(Slurp(dir / "study" / "report.html"));
    for (const auto& [id, points] : charts) {
        std::set<std::string> series;
        for (const Point& p : points) series.insert(p.at("series"));
        // Points carry "0" for the first tuning file and "1" for the second. A chart drawn from
        // one study only would lack one of them.
        EXPECT_EQ(series, (std::set<std::string>{"0", "1"})) << id;
    }
    // With prices of 1 every player has bought every piece and design after its first day.
    for (const json& l : Lines(dir / "study" / "b" / "players.jsonl"))
        if (l["day"] == 1) {
            // Seven pieces of furniture, six stikers and seven designs make 20 purchases, one for
            // each price in the file.
            EXPECT_EQ(l["purchases"].size(), 7u + 6u + 7u) << l;
        }
    for (const json& l : Lines(dir / "study" / "a" / "players.jsonl"))
        if (l["day"] == 1) {
            // The same day at the built-in prices must fall short of 20, or the two studies would
            // show no difference.
            EXPECT_LT(l["purchases"].size(), 7u + 6u + 7u) << l;
        }
}

// Input the lab cannot take: one line, exit code 2, nothing played.
TEST_F(CafeLab, BadInputIsOneLineAndExitCodeTwo) {
    // A well-formed file whose list has two prices instead of seven, so the refusal is about the
    // content and must name the key.
    const fs::path bad = Write("bad.json", R"({"cupShop": {"costLevels": [1, 2]}})");
    const fs::path out = dir / "out";
    // named is what the message must contain: the key of the tuning file, the flag at fault, or
    // the file that is not there.
    const struct {
        std::vector<std::string> args;
        const char* named;
    } cases[] = {
        {{"--players", "2", "--days", "2", "--out", out.string(), "--tuning", bad.string()}, "cupShop.costLevels"},
        {{"--players", "0", "--days", "2", "--out", out.string()}, "--players"},
        {{"--players", "2", "--days", "2x", "--out", out.string()}, "--days"},
        {{"--players", "2", "--days", "2"}, "--out"},
        {{"--players", "2", "--days", "2", "--out", out.string(), "--compare", bad.string(), bad.string()}, "cupShop.costLevels"},
        {{"--merge", (dir / "none.jsonl").string(), "--out", out.string()}, "none.jsonl"},
    };
    for (const auto& c : cases) {
        const Outcome r = Lab(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.named << ": " << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        // Exactly one newline, so neither a usage text nor a second message follows the error.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(fs::exists(out / "players.jsonl")) << c.named;
    }
}

// The percentiles the charts draw are nearest-rank: a value of the list, the rank rounded up.
TEST(LabPercentile, IsTheNearestRankValue) {
    // An empty list gives 0, and for p = 0 the rank 0 is raised to 1, which is the smallest value.
    // Four values at 50 give rank 2 and so the value 2, not the mean 2.5 of the middle pair. Ten
    // values at 90 give exactly rank 9; a rounding error upwards would show as 10.
    const struct {
        std::vector<double> values;
        double p;
        double expected;
    } cases[] = {
        {{}, 50, 0},          {{7}, 10, 7},         {{2, 1}, 50, 1},        {{4, 1, 3, 2}, 50, 2},
        {{1, 2, 3}, 50, 2},   {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10, 1},   {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 90, 9},
        {{5, 1, 9}, 100, 9},  {{5, 1, 9}, 0, 1},
    };
    for (const auto& c : cases) {
        std::vector<double> v = c.values;
        EXPECT_EQ(lab::Percentile(v, c.p), c.expected) << "p" << c.p << " of " << c.values.size();
    }
}

}  // namespace cafe_lab_test
