/*
 * Answers each dialog at once from the front of a prepared queue and logs the request, so a
 * workflow runs unattended; a drained queue gives the answer of a user who cancels.
 */
#include "platform/DialogsScripted.h"

namespace towerloom {
namespace {

std::string takeFront(std::deque<std::string>& answers) {
    // front() and pop_front() on an empty deque are undefined, so the drained case returns first.
    if (answers.empty()) return std::string();
    std::string answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

}  // namespace

std::string ScriptedDialogs::chooseOpenFile() {
    ++openCalls;
    return takeFront(openAnswers);
}

std::string ScriptedDialogs::chooseSaveFile() {
    ++saveCalls;
    return takeFront(saveAnswers);
}

void ScriptedDialogs::showMessage(const std::string& text, const std::string& caption) {
    messages.push_back({caption, text});
}

CloseChoice ScriptedDialogs::chooseBeforeClosing(const std::string& question) {
    questions.push_back(question);
    if (closeAnswers.empty()) return CloseChoice::Cancel;
    const CloseChoice answer = closeAnswers.front();
    closeAnswers.pop_front();
    return answer;
}

}  // namespace towerloom
