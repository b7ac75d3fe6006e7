#include "core/platform/Prompt.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace {

class MessageBoxSink : public PromptSink {
public:
    PromptAnswer answer(const PromptRequest& request) override {
        QMessageBox box(iconOf(request.icon), request.title, request.text,
                        buttonsOf(request.buttons), QApplication::activeWindow());
        if (request.defaultNo)
            box.setDefaultButton(request.buttons == PromptButtons::OkCancel ? QMessageBox::Cancel
                                                                            : QMessageBox::No);
        switch (box.exec()) {
        case QMessageBox::Yes:
            return PromptAnswer::Yes;
        case QMessageBox::No:
            return PromptAnswer::No;
        case QMessageBox::Ok:
            return PromptAnswer::Ok;
        default:
            return PromptAnswer::Cancel;
        }
    }

private:
    static QMessageBox::Icon iconOf(PromptIcon icon) {
        switch (icon) {
        case PromptIcon::Warning:
            return QMessageBox::Warning;
        case PromptIcon::Question:
            return QMessageBox::Question;
        case PromptIcon::Error:
            return QMessageBox::Critical;
        case PromptIcon::Information:
            break;
        }
        return QMessageBox::Information;
    }
    static QMessageBox::StandardButtons buttonsOf(PromptButtons buttons) {
        switch (buttons) {
        case PromptButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case PromptButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case PromptButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case PromptButtons::Ok:
            break;
        }
        return QMessageBox::Ok;
    }
};

MessageBoxSink g_messageBoxes;
PromptSink* g_sink = nullptr;
ModalRunner::Interceptor g_interceptor;

} // namespace

namespace Prompt {

PromptSink* setSink(PromptSink* sink) {
    return std::exchange(g_sink, sink);
}

PromptAnswer show(const PromptRequest& request) {
    return (g_sink ? g_sink : &g_messageBoxes)->answer(request);
}

void information(const QString& text, const QString& title) {
    show({title, text, PromptIcon::Information, PromptButtons::Ok});
}

void warning(const QString& text, const QString& title) {
    show({title, text, PromptIcon::Warning, PromptButtons::Ok});
}

void error(const QString& text, const QString& title) {
    show({title, text, PromptIcon::Error, PromptButtons::Ok});
}

bool askYesNo(const QString& text, const QString& title, PromptIcon icon) {
    return show({title, text, icon, PromptButtons::YesNo}) == PromptAnswer::Yes;
}

PromptAnswer askYesNoCancel(const QString& text, const QString& title) {
    return show({title, text, PromptIcon::Question, PromptButtons::YesNoCancel});
}

bool askOkCancel(const QString& text, const QString& title, PromptIcon icon) {
    return show({title, text, icon, PromptButtons::OkCancel}) == PromptAnswer::Ok;
}

} // namespace Prompt

namespace ModalRunner {

int exec(QDialog& dialog) {
    // The caller owns the dialog (on its stack or to delete itself); Qt's own
    // delete on close would free it a second time.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    if (g_interceptor)
        return g_interceptor(dialog);
    return dialog.exec();
}

Interceptor setInterceptor(Interceptor interceptor) {
    return std::exchange(g_interceptor, std::move(interceptor));
}

} // namespace ModalRunner
