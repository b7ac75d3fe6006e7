#pragma once

#include <QString>
#include <functional>

class QDialog;
class QWidget;

// Every message box of the program goes through here, so that tests can read
// what was said and give the answers a user would. The text is shown as
// plain text, whatever it looks like.
enum class PromptIcon { Information, Warning, Question, Error };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No };

struct PromptRequest {
    QString title;
    QString text;
    PromptIcon icon = PromptIcon::Information;
    PromptButtons buttons = PromptButtons::Ok;
    // A destructive question puts the focus on No (or Cancel), so Enter does not confirm it.
    bool defaultNo = false;
};

// Where prompts end up: message boxes by default, a recorder under test.
class PromptSink {
public:
    virtual ~PromptSink() = default;
    virtual PromptAnswer answer(const PromptRequest& request) = 0;
};

namespace Prompt {

inline const QString DefaultTitle = QStringLiteral("系统提示");

// Installs a sink (nullptr restores the message boxes); returns the previous one.
PromptSink* setSink(PromptSink* sink);

PromptAnswer show(const PromptRequest& request);

void information(const QString& text, const QString& title = DefaultTitle);
void warning(const QString& text, const QString& title = DefaultTitle);
void error(const QString& text, const QString& title = DefaultTitle);
bool askYesNo(const QString& text, const QString& title = DefaultTitle,
              PromptIcon icon = PromptIcon::Question);
PromptAnswer askYesNoCancel(const QString& text, const QString& title = DefaultTitle);
bool askOkCancel(const QString& text, const QString& title = DefaultTitle,
                 PromptIcon icon = PromptIcon::Question);

} // namespace Prompt

// Runs modal dialogs. Tests install an interceptor that fills the dialog and
// decides its result instead of blocking in an event loop.
namespace ModalRunner {

using Interceptor = std::function<int(QDialog&)>;

// Returns the dialog's result code (QDialog::Accepted / Rejected or done() value).
// The dialog stays the caller's: a WA_DeleteOnClose it carries is cleared first.
int exec(QDialog& dialog);
// Installs an interceptor (empty restores real modal execution); returns the previous one.
Interceptor setInterceptor(Interceptor interceptor);

} // namespace ModalRunner
