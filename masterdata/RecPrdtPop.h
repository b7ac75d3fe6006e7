#pragma once

#include "core/pickers/ProductPickers.h"

// The product drop-down of the record editor's price-enquiry page: every
// product with its cost price. A click or Enter takes the row and closes the
// drop-down accepting; Esc closes it without a choice.
class TfrmRecPrdtPop : public ProductLinePicker {
    Q_OBJECT
public:
    explicit TfrmRecPrdtPop(QWidget* parent = nullptr);

    // Lists all products; the first row becomes the current choice.
    bool LoadProducts();
    // The list page is the drop-down's only page.
    void SetPage(int page);

    Money CostPrice;

protected:
    void readRow(int row) override;
};
