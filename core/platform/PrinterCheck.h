#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// PrinterReady's decision on the printers the print system lists and whether
// it can describe each: ready without any printer or with one described;
// otherwise the user is told (titled "错误") and the answer is false.
bool PrinterReadyAmong(const QStringList& names,
                       const std::function<bool(const QString&)>& described);
