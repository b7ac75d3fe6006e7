#pragma once

#include "core/documents/OrderDocument.h"

#include <QHash>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QObject;

// The header controls an order window has beside the shared ones: the
// amount (CurreyEdt, the lines' total), the delivery place (edtGoWhere) and
// the settled flag (cboxFinFlag, teal when set). The window places them.
class OrderControls {
public:
    // `filter` receives the controls' keys (the window's Enter handling).
    explicit OrderControls(QObject* filter);

    QLineEdit* const CurreyEdt;
    QLineEdit* const edtGoWhere;
    QCheckBox* const cboxFinFlag;

    void clear();
    void show(const OrderHeader& header);
    void read(OrderHeader& header) const;
    // False (said, focus on the field) when the typed amount is no number.
    bool amountValid() const;
    QStringList snapshot() const;
    void showTotal(Money total);
    // The order's own print variables: place, amount in figures and words,
    // quantity and the clerk.
    void addPrintVariables(QHash<QString, QString>& v, Money amount, double quantity) const;
};
