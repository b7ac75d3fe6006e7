#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;

// The offered and chosen display formats as tabNetMsg keeps them: rows 54-60
// (price), 61-67 (quantity), 68-74 (money) offered; rows 51-53 in force.
struct DotChoices {
    QStringList prices;
    QStringList quantities;
    QStringList moneys;
    QString price;
    QString quantity;
    QString money;
};

// False when the rows cannot be read.
bool LoadDotChoices(DotChoices& choices);
// Writes rows 51 (price), 52 (quantity) and 53 (money) together; false, with
// nothing written, when any of them fails.
bool SaveDotChoices(const QString& price, const QString& quantity, const QString& money);
// The tolerance for the quantity format at `index` of the offered list
// (0 decimals at index 0): 10^-(index + 1).
double QuantityToleranceAt(int index);

// "设置小数位": the three formats chosen from the offered lists.
class TfrmSetDot : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetDot(QWidget* parent = nullptr);

    QComboBox* priceBox() const { return m_price; }
    QComboBox* quantityBox() const { return m_quantity; }
    QComboBox* moneyBox() const { return m_money; }

    // "确定(&S)": saves, sets QtyTolerance and closes with OK.
    void tbOkClick();

private:
    QComboBox* m_price;
    QComboBox* m_quantity;
    QComboBox* m_money;
    int m_offeredQuantities = 0;
};
