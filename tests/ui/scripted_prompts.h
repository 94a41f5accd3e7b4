// The window's prompts answered by the test: every message is recorded,
// file choosers return the answers queued in advance (dismissed when none
// is left), and the question about unsaved values from its own queue.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "ui/user_prompts.h"

namespace cupolith {

class ScriptedPrompts : public UserPrompts {
public:
    void Show(QWidget*, const PromptMessage& message) override {
        shown.push_back(message);
        if (onShow) onShow(message);
    }
    std::optional<QString> ChooseFile(QWidget*, const FileChoice& choice) override {
        asked.push_back(choice);
        if (answers.empty()) return std::nullopt;
        const QString answer = answers.front();
        answers.pop_front();
        if (answer.isEmpty()) return std::nullopt;
        return answer;
    }

    // Answered from `unsavedAnswers` in turn, Cancel when none is left.
    UnsavedAnswer AskAboutUnsaved(QWidget*, const UnsavedQuestion& question) override {
        questions.push_back(question);
        if (unsavedAnswers.empty()) return UnsavedAnswer::Cancel;
        const UnsavedAnswer answer = unsavedAnswers.front();
        unsavedAnswers.pop_front();
        return answer;
    }

    QStringList Texts() const {
        QStringList texts;
        for (const auto& message : shown) texts << message.text;
        return texts;
    }

    std::vector<PromptMessage> shown;
    std::vector<FileChoice> asked;
    std::deque<QString> answers;  // an empty answer dismisses the chooser
    std::function<void(const PromptMessage&)> onShow;
    std::vector<UnsavedQuestion> questions;
    std::deque<UnsavedAnswer> unsavedAnswers;
};

}  // namespace cupolith
