#pragma once

#include "core/platform/Prompt.h"

#include <QList>
#include <QStringList>

// Records every prompt and answers from a script (then a default), so tests
// can assert what the user was told and never block on a message box.
class RecordingPrompt : public PromptSink {
public:
    RecordingPrompt();
    ~RecordingPrompt() override;

    PromptAnswer answer(const PromptRequest& request) override;

    // Answers given to the next questions, in order.
    void queue(PromptAnswer answer) { m_script.append(answer); }
    // Answer once the script is used up (Yes for questions, Ok otherwise when unset).
    void setDefault(PromptAnswer answer) {
        m_default = answer;
        m_hasDefault = true;
    }

    const QList<PromptRequest>& requests() const { return m_requests; }
    QStringList texts() const;
    QString lastText() const { return m_requests.isEmpty() ? QString() : m_requests.last().text; }
    bool said(const QString& text) const { return texts().contains(text); }
    void clear() {
        m_requests.clear();
        m_script.clear();
    }

private:
    PromptSink* m_previous = nullptr;
    QList<PromptRequest> m_requests;
    QList<PromptAnswer> m_script;
    PromptAnswer m_default = PromptAnswer::Ok;
    bool m_hasDefault = false;
};
