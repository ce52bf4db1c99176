// Sharing a picture of the café: capture the screen to a file, then hand that file, with a
// translated title and text, to the platform's share sheet.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Signal.h"

#include <string>

// Sharing: a scene component on an object that stays active (its routine stops with the object).
// Holds no scene references. One share at a time:
//   1. waits for the end of the frame (the caller's changes to the scene are drawn by then);
//   2. removes the last share's "screenshot.png" from the data folder, so that a slow capture can
//      never send an old picture, and asks for a capture to that file;
//   3. waits one frame at a time, at most kWaitFrames times, until the file exists;
//   4. raises CompleteShare (exactly once per share, also when the file never came);
//   5. when the file exists, hands it to engine::ShareSheet with the translations of "TitleKey" and
//      "DescriptionKey" (absent when the table has no such row); without the file nothing is shared
//      and a log line says so.
class Sharing : public engine::Component {
public:
    static constexpr const char* kFileName = "screenshot.png";
    static constexpr int kWaitFrames = 60;

    // Raised once per share, after the capture was written (or the wait gave up), before the share
    // sheet is asked.
    engine::Signal<> CompleteShare;

    // Starts a share. Refused (false, with a log line) while one is in progress or when the object
    // is inactive.
    bool Share();
    bool IsSharing() const { return sharing; }

    // Where the share's picture is written: the data folder joined with kFileName.
    static std::string Destination();

protected:
    void OnDisable() override;

private:
    engine::Routine ShareRoutine();

    bool sharing = false;
};
