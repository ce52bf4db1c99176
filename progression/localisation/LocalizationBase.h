// The keyed translation table for texts that code needs at run time (the day counter's word, the
// share sheet's title and text).
#pragma once

#include "framework/Singleton.h"

#include <optional>
#include <string>
#include <vector>

// LocalizationBase: single-instance scene component; owns the table `elements` (scene data).
class LocalizationBase : public Brelk::Singleton<LocalizationBase> {
public:
    // One row of the table: a key and its two texts, kept exactly as written ("/n" stays "/n").
    struct LocElement {
        std::string key, rusText, engText;
    };

    std::vector<LocElement> elements;

    // The text of the first element with `key`, in the language in force (LocalizationManager),
    // unchanged. nullopt when no element has the key, or when the language setting is out of range.
    static std::optional<std::string> GetTranslate(const std::string& key);

    std::optional<std::string> GetTranslateLocal(const std::string& key) const;
};
