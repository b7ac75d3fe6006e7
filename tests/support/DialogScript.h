#pragma once

#include "core/platform/Prompt.h"

#include <QDialog>
#include <QFileDialog>
#include <QList>
#include <QStringList>
#include <functional>

// Runs `open`, which shows a modal dialog, with `script` playing the user on
// the dialog when it is a `Dialog`; the dialog then closes as rejected.
template <class Dialog>
void scriptDialog(const std::function<void(Dialog&)>& script, const std::function<void()>& open) {
    ModalRunner::setInterceptor([&script](QDialog& dialog) {
        if (auto* typed = qobject_cast<Dialog*>(&dialog))
            script(*typed);
        return int(QDialog::Rejected);
    });
    open();
    ModalRunner::setInterceptor({});
}

// Answers a file dialog with `path`, keeping in `offered` the file it proposed;
// any other dialog is accepted as it stands.
inline std::function<int(QDialog&)> chooseFileAs(const QString& path, QString* offered) {
    return [path, offered](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        *offered = files ? files->selectedFiles().value(0) : QString();
        if (files)
            files->selectFile(path);
        return int(QDialog::Accepted);
    };
}

// Runs the next modal dialogs through the given handlers, in order, while it
// lives; a dialog the handler leaves open counts as rejected.
class ModalScript {
public:
    using Handler = std::function<void(QDialog&)>;
    explicit ModalScript(QList<Handler> handlers) : m_handlers(std::move(handlers)) {
        m_previous = ModalRunner::setInterceptor([this](QDialog& dialog) {
            m_titles << dialog.windowTitle();
            bool finished = false;
            QObject::connect(&dialog, &QDialog::finished, &dialog,
                             [&finished] { finished = true; });
            if (!m_handlers.isEmpty())
                m_handlers.takeFirst()(dialog);
            return finished ? dialog.result() : int(QDialog::Rejected);
        });
    }
    ~ModalScript() { ModalRunner::setInterceptor(m_previous); }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // The titles of the dialogs shown so far.
    const QStringList& titles() const { return m_titles; }
    int shown() const { return int(m_titles.size()); }

private:
    QList<Handler> m_handlers;
    ModalRunner::Interceptor m_previous;
    QStringList m_titles;
};

// The dialog as the class a script expects; any other dialog ends the test run.
template <typename Dialog> Dialog& as(QDialog& dialog) {
    auto* typed = qobject_cast<Dialog*>(&dialog);
    if (!typed)
        qFatal("unexpected dialog %s", qPrintable(dialog.windowTitle()));
    return *typed;
}
