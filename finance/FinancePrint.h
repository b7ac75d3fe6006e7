#pragma once

#include "core/platform/Money.h"
#include "core/widgets/PrintTemplate.h"

#include <QHash>
#include <QList>
#include <QString>

class QWidget;

// The printed forms of the finance bills: a template of the data folder's DB/
// filled with the bill's variables (and one record per line).
namespace FinancePrint {

inline const QString OtherEarningTemplate = QStringLiteral("其它收支.frf");
inline const QString InOutBankTemplate = QStringLiteral("银行存取款.frf");
inline const QString RemainTemplate = QStringLiteral("RemainBill.frf");

using Values = QHash<QString, QString>;

TemplateData data(const Values& common, const QList<Values>& rows = {});
// "￥,0.00;-￥,0.00", the money mask of the printed bills.
QString moneyText(Money amount);
// The preview, after checking that a printer is there.
bool preview(const QString& templateName, const TemplateData& data, QWidget* parent);
bool toPdf(const QString& templateName, const TemplateData& data, const QString& pdfPath);

} // namespace FinancePrint
