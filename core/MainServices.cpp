#include "core/MainServices.h"

#include <QWidget>

namespace MainServices {

std::optional<LoginResult> login(QWidget* parent, int mode) {
    Q_UNUSED(parent);
    Q_UNUSED(mode);
    return std::nullopt;
}

void changePassword(QWidget* parent) { Q_UNUSED(parent); }

void userSetup(QWidget* parent) { Q_UNUSED(parent); }

void initialiseData(QWidget* parent) { Q_UNUSED(parent); }

void backupData(QWidget* parent) { Q_UNUSED(parent); }

void restoreData(QWidget* parent) { Q_UNUSED(parent); }

void shrinkData(QWidget* parent) { Q_UNUSED(parent); }

} // namespace MainServices
