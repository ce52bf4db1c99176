/*
 * Turns player-day lines into a report of charts and a table. ReadLines lets through only lines
 * that hold what the figures need, Work sums them up by day, item and level, and MakeReport draws
 * one chart per subject from the results. The chart functions take the series and their figures as
 * two lists in the same order, and most of them draw through Frame, which maps values to pixels
 * and keeps axes, data and key apart until Svg puts them together. Everything is built as text,
 * with names escaped on the way in.
 */
#include "app/lab/Report.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>

namespace lab {

namespace {

// A line holds every key the figures read, of the right type.
bool IsPlayerDay(const Line& _l) {
    // Text that did not parse arrives here as a discarded value, which is not an object, so this
    // test refuses it too.
    if (!_l.is_object()) return false;
    // Each key is looked for before it is read, because operator[] on a const JSON object needs
    // the key to exist. Work reads these keys with no checks of its own, so a new figure there
    // needs its key added here.
    for (const char* k : {"player", "day", "level", "money", "cupsPassed", "cupsFailed", "advertsOffered", "advertsShown", "advertsWatched"})
        if (!_l.contains(k) || !_l[k].is_number_integer()) return false;
    // Days count from 1, and Work uses day - 1 as an index, so a day of 0 must not get through.
    // The entries of `purchases` are not looked at here; Work skips those that are not strings.
    return _l.contains("won") && _l["won"].is_boolean() && _l.contains("revenue") && _l["revenue"].is_number() &&
           _l.contains("purchases") && _l["purchases"].is_array() && _l["day"].get<long>() >= 1;
}

// Makes text fit for both element content and quoted attributes. It must be applied once only, as
// a second pass would turn `&lt;` into `&amp;lt;`.
std::string Escaped(const std::string& _s) {
    std::string out;
    for (char c : _s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// A figure as the charts write it: at most four decimals, no trailing zeros.
std::string Num(double _v) {
    // 0.25 goes from 0.2500 to 0.25, and 100 from 100.0000 to 100: the zeros are taken off only as
    // far as the point, so those of 100 itself stay. A tiny negative value ends as -0 and is
    // written as 0.
    std::string s = fmt::format("{:.4f}", _v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// One colour per series. The charts pick with `s % 2`, so a third series would take the first
// one's colour again.
constexpr const char* kSeriesColours[] = {"#b5651d", "#2e7d6b"};
constexpr const char* kMeasureColours[] = {"#b5651d", "#2e7d6b", "#7a4fa3"};

// A chart's frame: the plot area, its axes with rounded ticks, a title and axis labels.
class Frame {
public:
    // In pixels. The plot area inside the margins is 560 wide and 220 high.
    static constexpr double kW = 640, kH = 320, kLeft = 64, kRight = 16, kTop = 52, kBottom = 48;

    // An empty range is widened to 1, as for a study of a single day, where x would run from 1 to
    // 1. X, Y and Ticks all need a span above zero.
    Frame(std::string _id, std::string _title, double _x0, double _x1, double _y0, double _y1)
        : id_(std::move(_id)), title_(std::move(_title)), x0_(_x0), x1_(_x1 > _x0 ? _x1 : _x0 + 1), y0_(_y0),
          y1_(_y1 > _y0 ? _y1 : _y0 + 1) {}

    // With days 1 to 8, day 1 lands on 64 and day 8 on 624, the two ends of the x axis.
    double X(double _x) const { return kLeft + (_x - x0_) / (x1_ - x0_) * (kW - kLeft - kRight); }
    // SVG counts y downwards, so the value is taken away from the bottom edge: the lowest value
    // sits at 272 and the highest at 52.
    double Y(double _y) const { return kH - kBottom - (_y - y0_) / (y1_ - y0_) * (kH - kTop - kBottom); }
    std::string& body() { return body_; }

    // Axes with ticks at a round step; `xTicks` false leaves the x axis to the caller.
    void Axes(const std::string& _xLabel, const std::string& _yLabel, bool _xTicks = true) {
        // Collected apart from the body, so Axes may be called before or after the data is drawn;
        // Svg puts the grid lines underneath either way.
        std::string& b = axes_;
        b += fmt::format(R"(<line x1="{0}" y1="{1}" x2="{2}" y2="{1}" stroke="#5a3a28"/>)", Num(kLeft), Num(kH - kBottom), Num(kW - kRight));
        b += fmt::format(R"(<line x1="{0}" y1="{1}" x2="{0}" y2="{2}" stroke="#5a3a28"/>)", Num(kLeft), Num(kTop), Num(kH - kBottom));
        for (double t : Ticks(y0_, y1_)) {
            b += fmt::format(R"(<line x1="{0}" y1="{1}" x2="{2}" y2="{1}" stroke="#eadfce"/>)", Num(kLeft), Num(Y(t)), Num(kW - kRight));
            b += fmt::format(R"(<text x="{}" y="{}" text-anchor="end" font-size="11">{}</text>)", Num(kLeft - 6), Num(Y(t) + 4), Num(t));
        }
        if (_xTicks)
            for (double t : Ticks(x0_, x1_))
                b += fmt::format(R"(<text x="{}" y="{}" text-anchor="middle" font-size="11">{}</text>)", Num(X(t)), Num(kH - kBottom + 16), Num(t));
        b += fmt::format(R"(<text x="{}" y="{}" text-anchor="middle" font-size="12">{}</text>)", Num((kLeft + kW - kRight) / 2), Num(kH - 10),
                         Escaped(_xLabel));
        // The raw string has its own delimiter here because the text holds `)"` after the
        // rotation, which would end a plain one. The rotation turns about the label's own anchor,
        // so both take the same y.
        b += fmt::format(R"~(<text x="14" y="{}" text-anchor="middle" font-size="12" transform="rotate(-90 14 {})">{}</text>)~",
                         Num((kTop + kH - kBottom) / 2), Num((kTop + kH - kBottom) / 2), Escaped(_yLabel));
    }

    // A key in the top right: one swatch per entry.
    void Key(const std::vector<std::pair<std::string, std::string>>& _entries) {
        // Laid out from the right edge leftwards, walking the entries backwards so that they still
        // read left to right in the order given.
        double x = kW - kRight - 4;
        for (auto it = _entries.rbegin(); it != _entries.rend(); ++it) {
            // Text cannot be measured here, so each byte of the name is taken as 7 pixels, plus 22
            // for the swatch and the gaps. `watched` takes 7 x 7 + 22 = 71.
            const double width = 7.0 * static_cast<double>(it->first.size()) + 22;
            x -= width;
            key_ += fmt::format(R"(<rect x="{}" y="{}" width="12" height="12" fill="{}"/>)", Num(x), Num(kTop - 24), it->second);
            key_ += fmt::format(R"(<text x="{}" y="{}" font-size="11">{}</text>)", Num(x + 16), Num(kTop - 14), Escaped(it->first));
        }
    }

    // Later parts cover earlier ones: background, title, axes, data, key. The title is escaped
    // here, while axes, body and key are already markup and go in as they are.
    std::string Svg() const {
        return fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" id="chart-{}" class="chart" viewBox="0 0 {} {}" width="{}" height="{}" )"
                           R"(font-family="sans-serif" role="img" aria-label="{}"><title>{}</title>)"
                           R"(<rect width="100%" height="100%" fill="#fffdf8"/><text x="{}" y="18" font-size="14" font-weight="bold">{}</text>{}{}{}</svg>)",
                           id_, Num(kW), Num(kH), Num(kW), Num(kH), Escaped(title_), Escaped(title_), Num(kLeft), Escaped(title_), axes_,
                           body_, key_);
    }

    // The step is the smallest of 1, 2, 5 or 10 times a power of ten that is at least a fifth of
    // the span. For 1 to 30, a fifth is 5.8, so the step is 10 and the ticks are 10, 20 and 30.
    // `_hi` must be above `_lo`, or the logarithm has no finite value.
    static std::vector<double> Ticks(double _lo, double _hi) {
        const double span = _hi - _lo;
        const double raw = span / 5;
        const double mag = std::pow(10.0, std::floor(std::log10(raw)));
        double step = mag;
        for (double m : {1.0, 2.0, 5.0, 10.0})
            if (m * mag >= raw) {
                step = m * mag;
                break;
            }
        std::vector<double> ticks;
        const double first = std::ceil(_lo / step);
        for (int i = 0;; ++i) {
            // Each tick is multiplied out from its number instead of added to the last one, so
            // rounding errors do not pile up. The small allowance keeps a tick that should fall
            // exactly on `_hi`.
            const double t = (first + i) * step;
            if (t > _hi + step * 1e-9) break;
            // A value that rounding left a hair off zero becomes a true 0.
            ticks.push_back(std::abs(t) < step * 1e-9 ? 0 : t);
        }
        return ticks;
    }

private:
    std::string id_, title_;
    double x0_, x1_, y0_, y1_;
    std::string axes_, body_, key_;
};

// A polyline through the points, each point also a circle carrying its figures (`_data` per point).
void Polyline(Frame& _f, const std::vector<std::pair<double, double>>& _points, const std::vector<std::string>& _data,
          const std::string& _colour, bool _dashed) {
    // An empty series draws nothing.
    if (_points.empty()) return;
    std::string path;
    for (const auto& [x, y] : _points) path += fmt::format("{}{},{}", path.empty() ? "" : " ", Num(_f.X(x)), Num(_f.Y(y)));
    _f.body() += fmt::format(R"(<polyline points="{}" fill="none" stroke="{}" stroke-width="2"{}/>)", path, _colour,
                             _dashed ? R"( stroke-dasharray="6 4")" : "");
    // `_data` needs an entry for every point. Each entry is pasted into the tag as ready-made
    // attributes, so any text in it must be escaped by the caller.
    for (std::size_t i = 0; i < _points.size(); ++i)
        _f.body() += fmt::format(R"(<circle class="point" cx="{}" cy="{}" r="2.5" fill="{}" {}/>)", Num(_f.X(_points[i].first)),
                                 Num(_f.Y(_points[i].second)), _colour, _data[i]);
}

// The largest value, or 0 for an empty list, so a series without days does not affect the scale.
double MaxOf(const std::vector<double>& _v) { return _v.empty() ? 0 : *std::max_element(_v.begin(), _v.end()); }

// Both axes cover the longest study and the largest count among the series, so that two studies
// can be compared on one scale. The starting values of 1 keep the scale usable when there are no
// lines at all.
std::string Playing(const std::vector<Series>& _s, const std::vector<Figures>& _f) {
    int days = 1;
    double most = 1;
    for (const Figures& f : _f) {
        days = std::max(days, f.days);
        for (int n : f.playing) most = std::max<double>(most, n);
    }
    Frame frame("playing", "Players still playing, by day", 1, days, 0, most);
    frame.Axes("day", "players");
    std::vector<std::pair<std::string, std::string>> key;
    for (std::size_t s = 0; s < _f.size(); ++s) {
        std::vector<std::pair<double, double>> points;
        std::vector<std::string> data;
        for (std::size_t d = 0; d < _f[s].playing.size(); ++d) {
            // Index 0 holds day 1, so the day drawn is always the index plus one, here and in the
            // other charts by day.
            points.emplace_back(d + 1, _f[s].playing[d]);
            data.push_back(fmt::format(R"(data-series="{}" data-x="{}" data-y="{}")", s, d + 1, _f[s].playing[d]));
        }
        // The second series is dashed as well as coloured differently, which keeps the two apart
        // without colour.
        Polyline(frame, points, data, kSeriesColours[s % 2], s == 1);
        key.emplace_back(_s[s].name, kSeriesColours[s % 2]);
    }
    frame.Key(key);
    return frame.Svg();
}

// Draws the median as a line over a band from the 10th to the 90th percentile. The scale follows
// the 90th percentile and not the richest player, so a few very rich players do not flatten the
// rest.
std::string Money(const std::vector<Series>& _s, const std::vector<Figures>& _f) {
    int days = 1;
    double most = 1;
    for (const Figures& f : _f) {
        days = std::max(days, f.days);
        most = std::max(most, MaxOf(f.moneyP90));
    }
    Frame frame("money", "Money at the end of each day (median, 10th to 90th percentile)", 1, days, 0, most);
    frame.Axes("day", "money");
    std::vector<std::pair<std::string, std::string>> key;
    for (std::size_t s = 0; s < _f.size(); ++s) {
        const Figures& f = _f[s];
        std::string band;
        // The outline runs forwards along the upper edge and then backwards along the lower one.
        // For two days that is p90 of day 1, p90 of day 2, p10 of day 2, p10 of day 1, which
        // closes into a band without crossing itself.
        for (std::size_t d = 0; d < f.moneyP90.size(); ++d) band += fmt::format("{},{} ", Num(frame.X(d + 1)), Num(frame.Y(f.moneyP90[d])));
        for (std::size_t d = f.moneyP10.size(); d-- > 0;) band += fmt::format("{},{} ", Num(frame.X(d + 1)), Num(frame.Y(f.moneyP10[d])));
        if (!band.empty()) band.pop_back();
        frame.body() += fmt::format(R"(<polygon points="{}" fill="{}" fill-opacity="0.18" stroke="none"/>)", band, kSeriesColours[s % 2]);
        std::vector<std::pair<double, double>> points;
        std::vector<std::string> data;
        for (std::size_t d = 0; d < f.moneyMedian.size(); ++d) {
            points.emplace_back(d + 1, f.moneyMedian[d]);
            data.push_back(fmt::format(R"(data-series="{}" data-x="{}" data-y="{}" data-p10="{}" data-p90="{}")", s, d + 1,
                                       Num(f.moneyMedian[d]), Num(f.moneyP10[d]), Num(f.moneyP90[d])));
        }
        Polyline(frame, points, data, kSeriesColours[s % 2], s == 1);
        key.emplace_back(_s[s].name, kSeriesColours[s % 2]);
    }
    frame.Key(key);
    return frame.Svg();
}

// Draws its own SVG instead of using Frame, because its height depends on the number of items and
// its left margin has to hold their names. Frame's outer sizes and its Ticks are still used.
std::string Purchases(const std::vector<Series>& _s, const std::vector<Figures>& _f) {
    std::vector<std::string> items;
    int days = 1;
    for (const Figures& f : _f) {
        days = std::max(days, f.days);
        // Items of the first series come first, in its order, followed by those only a later
        // series bought, so each item gets one row shared by all series.
        for (const Figures::Bought& b : f.bought)
            if (std::find(items.begin(), items.end(), b.item) == items.end()) items.push_back(b.item);
    }
    // One row per item, taller than the standard frame when there are many.
    constexpr double kRow = 18;
    // 20 items make 52 + 48 + 18 x 20 = 460 pixels. With no items, room for one row is kept.
    const double height = Frame::kTop + Frame::kBottom + kRow * static_cast<double>(std::max<std::size_t>(items.size(), 1));
    std::string rows;
    const double left = 150;
    // Day 1 sits at the left edge and the last day at the right one. In a one-day study the
    // divisor is held at 1, and the ticks below run to day 2 to match.
    auto x = [&](double _day) { return left + (_day - 1) / std::max(1, days - 1) * (Frame::kW - left - Frame::kRight); };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const double y = Frame::kTop + kRow * (static_cast<double>(i) + 0.5);
        rows += fmt::format(R"(<text x="{}" y="{}" text-anchor="end" font-size="11">{}</text>)", Num(left - 8), Num(y + 4), Escaped(items[i]));
        rows += fmt::format(R"(<line x1="{0}" y1="{1}" x2="{2}" y2="{1}" stroke="#eadfce"/>)", Num(left), Num(y), Num(Frame::kW - Frame::kRight));
        for (std::size_t s = 0; s < _f.size(); ++s) {
            const auto it = std::find_if(_f[s].bought.begin(), _f[s].bought.end(), [&](const Figures::Bought& b) { return b.item == items[i]; });
            // An item this series never bought keeps its row but gets no mark for it.
            if (it == _f[s].bought.end()) continue;
            // Two series lie 3 pixels above and below the middle of the row, so that their marks
            // do not cover each other; a single one lies on the middle.
            const double yy = y + (static_cast<double>(s) - (_f.size() > 1 ? 0.5 : 0)) * 6;
            rows += fmt::format(R"(<line x1="{0}" y1="{1}" x2="{2}" y2="{1}" stroke="{3}" stroke-width="3" stroke-opacity="0.5"/>)",
                                Num(x(it->first)), Num(yy), Num(x(it->last)), kSeriesColours[s % 2]);
            rows += fmt::format(R"(<circle class="point" cx="{}" cy="{}" r="4" fill="{}" data-series="{}" data-item="{}" data-x="{}" )"
                                R"(data-first="{}" data-last="{}" data-buyers="{}"/>)",
                                Num(x(it->median)), Num(yy), kSeriesColours[s % 2], s, Escaped(items[i]), Num(it->median), it->first, it->last,
                                it->buyers);
        }
    }
    std::string ticks;
    for (double t : Frame::Ticks(1, std::max(2, days)))
        ticks += fmt::format(R"(<text x="{}" y="{}" text-anchor="middle" font-size="11">{}</text>)", Num(x(t)), Num(height - Frame::kBottom + 16), Num(t));
    std::string key;
    double kx = Frame::kW - Frame::kRight - 4;
    // Runs backwards from the right edge for the same reason as Frame::Key, with the same width
    // estimate.
    for (std::size_t s = _s.size(); s-- > 0;) {
        kx -= 7.0 * static_cast<double>(_s[s].name.size()) + 22;
        key += fmt::format(R"(<rect x="{}" y="28" width="12" height="12" fill="{}"/><text x="{}" y="38" font-size="11">{}</text>)", Num(kx),
                           kSeriesColours[s % 2], Num(kx + 16), Escaped(_s[s].name));
    }
    const std::string title = "The day each piece and cup design is bought (median, range)";
    // The arguments are numbered because several are used more than once, such as the title and
    // the height. A new one is best added at the end, or the numbers in the text must all move.
    return fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" id="chart-purchases" class="chart" viewBox="0 0 {0} {1}" width="{0}" )"
                       R"(height="{1}" font-family="sans-serif" role="img" aria-label="{2}"><title>{2}</title>)"
                       R"(<rect width="100%" height="100%" fill="#fffdf8"/><text x="{3}" y="18" font-size="14" font-weight="bold">{2}</text>)"
                       R"(<line x1="{4}" y1="{5}" x2="{6}" y2="{5}" stroke="#5a3a28"/>{7}{8})"
                       R"(<text x="{9}" y="{10}" text-anchor="middle" font-size="12">day</text>{11}</svg>)",
                       Num(Frame::kW), Num(height), Escaped(title), Num(Frame::kLeft), Num(left), Num(height - Frame::kBottom),
                       Num(Frame::kW - Frame::kRight), rows, ticks, Num((left + Frame::kW) / 2), Num(height - 10), key);
}

// Draws a group of bars for each level, with one bar per series side by side. The y axis is fixed
// at 0 to 1 because the values are shares.
std::string Failures(const std::vector<Series>& _s, const std::vector<Figures>& _f) {
    int levels = 1;
    for (const Figures& f : _f)
        for (const Figures::LevelFailures& l : f.failures) levels = std::max(levels, l.level);
    // Half a unit of room on either side puts each level in the middle of a slot of its own, so
    // the first and last groups do not run over the edges.
    Frame frame("failures", "Days lost by level (share of the days played on it)", 0.5, levels + 0.5, 0, 1);
    frame.Axes("level", "share of days lost");
    // The group takes 80 % of the slot, and the rest is the gap to the next level. With 4 levels a
    // slot is 140 pixels and a group 112, so two series get bars of 56 each.
    const double slot = (frame.X(1.5) - frame.X(0.5)) * 0.8;
    const double width = slot / static_cast<double>(std::max<std::size_t>(_f.size(), 1));
    std::vector<std::pair<std::string, std::string>> key;
    for (std::size_t s = 0; s < _f.size(); ++s) {
        for (const Figures::LevelFailures& l : _f[s].failures) {
            const double rate = l.played > 0 ? static_cast<double>(l.lost) / l.played : 0;
            // Starts half a group to the left of the level's centre and moves on one bar per
            // series. In the example above, the bars of level 1 start at 78 and 134.
            const double x = frame.X(l.level) - slot / 2 + width * static_cast<double>(s);
            // An SVG rectangle grows downwards from its top edge, so it starts at the rate and its
            // height is the way down to zero. A rate of 0.25 gives 55 of the 220 pixels.
            frame.body() += fmt::format(R"(<rect class="point" x="{}" y="{}" width="{}" height="{}" fill="{}" data-series="{}" data-x="{}" )"
                                        R"(data-y="{}" data-played="{}" data-lost="{}"/>)",
                                        Num(x), Num(frame.Y(rate)), Num(width), Num(frame.Y(0) - frame.Y(rate)), kSeriesColours[s % 2], s,
                                        l.level, Num(rate), l.played, l.lost);
        }
        key.emplace_back(_s[s].name, kSeriesColours[s % 2]);
    }
    frame.Key(key);
    return frame.Svg();
}

// Colour stands for the measure here and not for the series, so the series are told apart by the
// dashes alone.
std::string Adverts(const std::vector<Series>& _s, const std::vector<Figures>& _f) {
    int days = 1;
    double most = 0.5;
    for (const Figures& f : _f) {
        days = std::max(days, f.days);
        most = std::max({most, MaxOf(f.offered), MaxOf(f.shown), MaxOf(f.watched)});
    }
    Frame frame("adverts", "Adverts per player-day (offered, shown, watched to the reward)", 1, days, 0, most);
    frame.Axes("day", "adverts per player-day");
    const char* names[] = {"offered", "shown", "watched"};
    for (std::size_t s = 0; s < _f.size(); ++s) {
        // In the same order as `names` and kMeasureColours; the loop below uses one index for all
        // three.
        const std::vector<double>* measures[] = {&_f[s].offered, &_f[s].shown, &_f[s].watched};
        for (int m = 0; m < 3; ++m) {
            std::vector<std::pair<double, double>> points;
            std::vector<std::string> data;
            for (std::size_t d = 0; d < measures[m]->size(); ++d) {
                points.emplace_back(d + 1, (*measures[m])[d]);
                data.push_back(fmt::format(R"(data-series="{}" data-measure="{}" data-x="{}" data-y="{}")", s, names[m], d + 1, Num((*measures[m])[d])));
            }
            Polyline(frame, points, data, kMeasureColours[m], s == 1);
        }
    }
    std::vector<std::pair<std::string, std::string>> key;
    for (int m = 0; m < 3; ++m) key.emplace_back(names[m], kMeasureColours[m]);
    // With two studies, this grey entry tells the reader that the dashed lines are the second one,
    // since no colour in the key can say so.
    if (_s.size() > 1) key.emplace_back(_s[1].name + " dashed", "#999999");
    frame.Key(key);
    return frame.Svg();
}

std::string Revenue(const std::vector<Series>& _s, const std::vector<Figures>& _f) {
    int days = 1;
    // A small starting value keeps the scale usable when no revenue came in, and its ticks can
    // still be written with Num's four decimals.
    double most = 0.001;
    for (const Figures& f : _f) {
        days = std::max(days, f.days);
        most = std::max(most, MaxOf(f.revenue));
    }
    Frame frame("revenue", "Simulated advert revenue per player-day (dollars)", 1, days, 0, most);
    frame.Axes("day", "dollars per player-day");
    std::vector<std::pair<std::string, std::string>> key;
    for (std::size_t s = 0; s < _f.size(); ++s) {
        std::vector<std::pair<double, double>> points;
        std::vector<std::string> data;
        for (std::size_t d = 0; d < _f[s].revenue.size(); ++d) {
            points.emplace_back(d + 1, _f[s].revenue[d]);
            data.push_back(fmt::format(R"(data-series="{}" data-x="{}" data-y="{}")", s, d + 1, Num(_f[s].revenue[d])));
        }
        Polyline(frame, points, data, kSeriesColours[s % 2], s == 1);
        key.emplace_back(_s[s].name, kSeriesColours[s % 2]);
    }
    frame.Key(key);
    return frame.Svg();
}

}  // namespace

// Adds to `_lines` without clearing it, which is how Merge gathers several files into one list. On
// a bad line it stops at once, and the lines read before it stay in the list.
bool ReadLines(const std::string& _path, std::vector<Line>& _lines, std::string& _error) {
    std::ifstream in(_path, std::ios::binary);
    if (!in) {
        _error = fmt::format("cannot read {}", _path);
        return false;
    }
    long n = 0;
    for (std::string line; std::getline(in, line);) {
        // Counted before blank lines are skipped, so the number in the error message is the line's
        // place in the file.
        ++n;
        if (line.empty()) continue;
        // Parsed with exceptions off: text that is not JSON gives a discarded value, which
        // IsPlayerDay then refuses with the same message as a line that lacks a key.
        Line j = Line::parse(line, nullptr, false);
        if (!IsPlayerDay(j)) {
            _error = fmt::format("{}: line {} is not a player-day line", _path, n);
            return false;
        }
        _lines.push_back(std::move(j));
    }
    return true;
}

// The value at the nearest rank, so the result is always one of the values and not an average of
// two: the median of 4 values is the second smallest. It sorts the caller's list in place, and
// Work relies on that.
double Percentile(std::vector<double>& _values, double _p) {
    if (_values.empty()) return 0;
    std::sort(_values.begin(), _values.end());
    const auto n = static_cast<long>(_values.size());
    // The small amount taken off keeps a product that rounding left just above a whole number from
    // moving up a rank. The clamp gives the smallest value for a percentile of 0 and keeps the
    // rank within the list.
    const long rank = std::clamp<long>(static_cast<long>(std::ceil(_p / 100.0 * static_cast<double>(n) - 1e-9)), 1, n);
    return _values[static_cast<std::size_t>(rank - 1)];
}

// Sums the lines up in a single pass once the number of days is known, then turns the sums into
// averages and percentiles. Every line must have passed IsPlayerDay, as the keys are read and the
// day is used as an index with no further check.
Figures Work(const std::vector<Line>& _lines) {
    Figures f;
    std::set<long> players;
    // The last day comes first, because the lists by day are sized from it and then filled by
    // index.
    for (const Line& l : _lines) f.days = std::max(f.days, l["day"].get<int>());
    const auto days = static_cast<std::size_t>(f.days);
    f.playing.assign(days, 0);
    std::vector<std::vector<double>> money(days);
    std::vector<double> offered(days), shown(days), watched(days), revenue(days);
    // The first day each player bought each item, and the items in the order they first appear.
    std::map<std::string, std::map<long, int>> firstBought;
    std::vector<std::string> order;
    // A sorted map, so the levels come out in rising order at the end, and levels that nobody
    // played are absent.
    std::map<int, Figures::LevelFailures> levels;
    for (const Line& l : _lines) {
        const long player = l["player"].get<long>();
        const int day = l["day"].get<int>();
        const auto d = static_cast<std::size_t>(day - 1);
        players.insert(player);
        ++f.playerDays;
        ++f.playing[d];
        money[d].push_back(l["money"].get<double>());
        offered[d] += l["advertsOffered"].get<double>();
        shown[d] += l["advertsShown"].get<double>();
        watched[d] += l["advertsWatched"].get<double>();
        revenue[d] += l["revenue"].get<double>();
        f.totalRevenue += l["revenue"].get<double>();
        for (const auto& item : l["purchases"]) {
            if (!item.is_string()) continue;
            const std::string name = item.get<std::string>();
            auto& byPlayer = firstBought[name];
            // Looked at before the purchase is added: an item without buyers so far is new and
            // takes the next place in the order.
            if (byPlayer.empty()) order.push_back(name);
            // emplace leaves an existing entry alone, so a player who buys an item again keeps the
            // earlier line's day. That is the first day as long as each player's lines come in day
            // order, which Merge sorts them into.
            byPlayer.emplace(player, day);
        }
        Figures::LevelFailures& lf = levels[l["level"].get<int>()];
        lf.level = l["level"].get<int>();
        ++lf.played;
        if (!l["won"].get<bool>()) ++lf.lost;
    }
    f.players = static_cast<long>(players.size());
    for (std::size_t d = 0; d < days; ++d) {
        f.moneyP10.push_back(Percentile(money[d], 10));
        f.moneyMedian.push_back(Percentile(money[d], 50));
        f.moneyP90.push_back(Percentile(money[d], 90));
        // The averages are over the players who played that day, not over everyone who started. If
        // 40 of 100 players are left and see 80 adverts, the figure is 2. A day without lines
        // divides by 1 and gives 0.
        const double n = std::max(1, f.playing[d]);
        f.offered.push_back(offered[d] / n);
        f.shown.push_back(shown[d] / n);
        f.watched.push_back(watched[d] / n);
        f.revenue.push_back(revenue[d] / n);
    }
    // Room pieces in the order they were first bought by anyone; the designs after them, by number.
    std::stable_sort(order.begin(), order.end(), [](const std::string& a, const std::string& b) {
        // The prefix is 11 characters long, and what follows it is compared as a number, so that
        // design 2 comes before design 10.
        const bool ca = a.rfind("cup_design_", 0) == 0, cb = b.rfind("cup_design_", 0) == 0;
        if (ca != cb) return cb;
        if (ca) return std::stoi(a.substr(11)) < std::stoi(b.substr(11));
        // Two room pieces count as equal, and the stable sort then leaves them in the order they
        // already had.
        return false;
    });
    for (const std::string& item : order) {
        std::vector<double> when;
        for (const auto& [player, day] : firstBought[item]) when.push_back(day);
        Figures::Bought b;
        b.item = item;
        b.buyers = static_cast<int>(when.size());
        // This has to come before `first` and `last` are read: the list was in player order, and
        // Percentile leaves it sorted by day, so its front and back become the earliest and latest
        // day. It is not empty, as each name in `order` has at least one buyer.
        b.median = Percentile(when, 50);
        b.first = static_cast<int>(when.front());
        b.last = static_cast<int>(when.back());
        f.bought.push_back(b);
    }
    for (const auto& [level, lf] : levels) f.failures.push_back(lf);
    return f;
}

// Works out the figures once per series and shares them between the charts and the table. The page
// holds its charts and styles inline, so report.html can be opened or moved on its own.
Report MakeReport(const std::vector<Series>& _series, const std::string& _about) {
    std::vector<Figures> figures;
    for (const Series& s : _series) figures.push_back(Work(s.lines));
    Report r;
    // The first text of each pair becomes the chart's `id`, from which WriteReport makes the file
    // name, so it has to be unique and fit for a file.
    r.charts = {{"playing", Playing(_series, figures)}, {"money", Money(_series, figures)},       {"purchases", Purchases(_series, figures)},
                {"failures", Failures(_series, figures)}, {"adverts", Adverts(_series, figures)}, {"revenue", Revenue(_series, figures)}};
    std::string table = "<table><tr><th>study</th><th>players</th><th>player-days</th><th>days per player</th>"
                        "<th>revenue per player</th><th>revenue per player-day</th></tr>";
    for (std::size_t s = 0; s < _series.size(); ++s) {
        const Figures& f = figures[s];
        // Held at 1 or more, so that a series without lines shows zeros in the table instead of a
        // division by zero.
        const double players = std::max<double>(1, static_cast<double>(f.players));
        const double days = std::max<double>(1, static_cast<double>(f.playerDays));
        table += fmt::format("<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>${}</td><td>${}</td></tr>", Escaped(_series[s].name),
                             f.players, f.playerDays, Num(static_cast<double>(f.playerDays) / players), Num(f.totalRevenue / players),
                             Num(f.totalRevenue / days));
    }
    table += "</table>";
    std::string charts;
    for (const Chart& c : r.charts) charts += "<figure>" + c.svg + "</figure>\n";
    // The braces of the style sheet are doubled because this is a format string; single ones are
    // the places for the text, the table and the charts. Only the first of these is escaped here,
    // since the other two are markup already.
    r.html = fmt::format(R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"/><meta name="viewport" content="width=device-width, initial-scale=1"/>
<title>Balance study</title>
<style>
body {{ font-family: sans-serif; background: #f6ebd9; color: #3a2a20; margin: 2em auto; max-width: 680px; }}
figure {{ margin: 1.5em 0; }} svg {{ max-width: 100%; height: auto; border-radius: 8px; box-shadow: 0 1px 4px #0002; }}
table {{ border-collapse: collapse; }} td, th {{ padding: 0.2em 0.6em; border-bottom: 1px solid #d8c8b0; text-align: right; }}
</style></head>
<body><h1>Balance study</h1><p>{}</p>
{}
{}</body></html>
)",
                         Escaped(_about), table, charts);
    return r;
}

}  // namespace lab
