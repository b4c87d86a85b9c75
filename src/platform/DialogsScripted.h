// ScriptedDialogs: Dialogs that answer from prepared lists and record every message, so the
// scene workflows can be tested without a display.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace towerloom {

class ScriptedDialogs : public Dialogs {
public:
    struct Message {
        std::string caption;
        std::string text;
        bool operator==(const Message&) const = default;
    };

    std::string chooseOpenFile() override;  // next of openAnswers, or "" (cancel) when none is left
    std::string chooseSaveFile() override;  // next of saveAnswers, or "" (cancel) when none is left
    void showMessage(const std::string& text, const std::string& caption) override;  // appended to messages
    // Next of closeAnswers, or Cancel when none is left; the question is appended to questions.
    CloseChoice chooseBeforeClosing(const std::string& question) override;

    std::deque<std::string> openAnswers;   // consumed front first
    std::deque<std::string> saveAnswers;   // consumed front first
    std::vector<Message> messages;         // every message shown, oldest first
    std::deque<CloseChoice> closeAnswers;  // consumed front first
    std::vector<std::string> questions;    // every question asked before closing, oldest first
    int openCalls = 0;                     // how often the open dialog was shown
    int saveCalls = 0;                     // how often the save dialog was shown
};

}  // namespace towerloom
