#pragma once

#include "core/platform/Prompt.h"

#include <QDialog>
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
