#include "app/runner/InputScript.h"

#include "app/runner/FlagValues.h"
#include "engine/input/KeyCode.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace cafe {
namespace {

std::optional<ScriptVerb> VerbFrom(const std::string& word) {
    if (word == "down") return ScriptVerb::Down;
    if (word == "up") return ScriptVerb::Up;
    if (word == "click") return ScriptVerb::Click;
    if (word == "key-down") return ScriptVerb::KeyDown;
    if (word == "key-up") return ScriptVerb::KeyUp;
    return std::nullopt;
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

}  // namespace

std::string VerbName(ScriptVerb verb) {
    switch (verb) {
        case ScriptVerb::Down: return "down";
        case ScriptVerb::Up: return "up";
        case ScriptVerb::Click: return "click";
        case ScriptVerb::KeyDown: return "key-down";
        case ScriptVerb::KeyUp: return "key-up";
    }
    return "down";
}

std::string FormatAction(const ScriptAction& a) { return fmt::format("{} {} {}", a.seconds, VerbName(a.verb), a.argument); }

ScriptParseResult ParseInputScript(const std::string& text) {
    ScriptParseResult result;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        result.actions.clear();
        result.error = fmt::format("line {}: {}", lineNo, why);
        return result;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = raw.substr(0, raw.find('#'));
        line = Trim(line);
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string time, verbWord, argument, extra;
        words >> time >> verbWord >> argument;
        if (words >> extra) return fail(fmt::format("unexpected {} after the action", Quote(extra)));
        if (verbWord.empty()) return fail(fmt::format("{} needs an action and a name", Quote(line)));
        double seconds = 0;
        if (ReadReal(time, seconds) != NumberRead::Ok || seconds < 0 || seconds > kMaxRunSeconds)
            return fail(fmt::format("{} is not a time in seconds (a number from 0 to {})", Quote(time), kMaxRunSeconds));
        auto verb = VerbFrom(verbWord);
        if (!verb)
            return fail(fmt::format("unknown action {} (use down, up, click, key-down or key-up)", Quote(verbWord)));
        if (argument.empty()) return fail(fmt::format("{} needs a name", Quote(verbWord)));
        // The name reaches the run's messages: no byte there may steer a terminal.
        if (std::any_of(argument.begin(), argument.end(), [](char c) { return (c >= 0 && c < 0x20) || c == 0x7f; }))
            return fail(fmt::format("the name {} holds control characters", Quote(argument)));
        if ((*verb == ScriptVerb::KeyDown || *verb == ScriptVerb::KeyUp) &&
            engine::KeyFromName(argument) == engine::KeyCode::None)
            return fail(fmt::format("unknown key {}", Quote(argument)));
        result.actions.push_back(ScriptAction{seconds, *verb, argument, lineNo});
    }
    std::stable_sort(result.actions.begin(), result.actions.end(),
                     [](const ScriptAction& a, const ScriptAction& b) { return a.seconds < b.seconds; });
    return result;
}

ScriptParseResult LoadInputScript(const std::string& path) {
    ScriptParseResult r;
    const std::string name = Quote(path, 48);
    std::error_code ec;
    if (path.empty()) {
        r.error = "--input needs a file name";
        return r;
    }
    if (std::filesystem::is_directory(path, ec)) {
        r.error = fmt::format("cannot read the input script {}: it is a folder", name);
        return r;
    }
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        r.error = fmt::format("cannot read the input script {}", name);
        return r;
    }
    // Read in blocks up to the size limit, so that an endless source (a device) is refused too.
    std::string text;
    char block[65536];
    while (f.read(block, sizeof block) || f.gcount() > 0) {
        text.append(block, static_cast<std::size_t>(f.gcount()));
        if (text.size() > kMaxScriptBytes) {
            r.error = fmt::format("the input script {} is larger than {} bytes", name, kMaxScriptBytes);
            return r;
        }
        if (!f) break;
    }
    if (f.bad()) {
        r.error = fmt::format("cannot read the input script {}", name);
        return r;
    }
    r = ParseInputScript(text);
    if (!r.ok()) r.error = name + ": " + r.error;
    return r;
}

}  // namespace cafe
