#pragma once

#include "core/pickers/ProductPickers.h"

// The assembled-product drop-down of the assembly bill: every product the
// chosen warehouse keeps a stock row for, with what that row holds, so the
// clerk sees before dismantling whether there is enough.
class TfmAssembledProductPopup : public ProductLinePicker {
    Q_OBJECT
public:
    explicit TfmAssembledProductPopup(QWidget* parent = nullptr);

    // The products stocked in the warehouse (its ID from the warehouse list).
    bool LoadProducts(const QString& placeId);

    Money CostPrice;
    QString StorageID; // the chosen product's stock row in the warehouse
    double StockQty = 0;

protected:
    void readRow(int row) override;
};
