/*
 * Installs itself as the prompt sink while alive and restores the previous sink on destruction;
 * every request is logged before its answer is chosen, so a test can inspect it even when the
 * answer comes from the script.
 */
#include "support/RecordingPrompt.h"

RecordingPrompt::RecordingPrompt() { m_previous = Prompt::setSink(this); }

RecordingPrompt::~RecordingPrompt() { Prompt::setSink(m_previous); }

PromptAnswer RecordingPrompt::answer(const PromptRequest& request) {
    m_requests.append(request);
    if (!m_script.isEmpty())
        return m_script.takeFirst();
    if (m_hasDefault)
        return m_default;
    // Unscripted fallback: YesNo and YesNoCancel questions get Yes, while Ok and OkCancel boxes
    // fall through to Ok.
    switch (request.buttons) {
    case PromptButtons::YesNo:
    case PromptButtons::YesNoCancel:
        return PromptAnswer::Yes;
    case PromptButtons::OkCancel:
    case PromptButtons::Ok:
        break;
    }
    return PromptAnswer::Ok;
}

QStringList RecordingPrompt::texts() const {
    QStringList out;
    for (const PromptRequest& r : m_requests)
        out << r.text;
    return out;
}
