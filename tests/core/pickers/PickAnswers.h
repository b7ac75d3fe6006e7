#pragma once

#include "core/pickers/SalePrompt.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/PagedQueryModel.h"

#include <QDialog>
#include <functional>

// Answers the pick list of kind `kind` with its first row, as a user who
// takes the top entry; any other dialog is rejected.
inline std::function<int(QDialog&)> pickFirstRow(int kind) {
    return [kind](QDialog& dialog) {
        auto* pick = qobject_cast<TfrmSalePrompt*>(&dialog);
        if (!pick || pick->pickKind() != kind)
            return int(QDialog::Rejected);
        pick->pickGrid()->setCurrentIndex(pick->pickModel()->index(0, 1));
        pick->confirm();
        return pick->result();
    };
}
