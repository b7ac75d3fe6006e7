#pragma once

#include <QDate>
#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QSpinBox;
class QToolButton;

// "分析商品价格曲线": one product, or one product type, or (neither ticked)
// every product, over a period in periods of 1..100 days.
class TfrmAlyPrice : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAlyPrice(QWidget* parent = nullptr);

    // The two boxes exclude each other; a box's pick button follows it and an
    // unticked box forgets its choice.
    void ProductBoxClicked(bool checked);
    void TypeBoxClicked(bool checked);
    // The pick list of products (single choice) and the type tree (single).
    void PickProduct();
    void PickType();
    // Sets a choice as the pick would (tests and callers that know it).
    void SetProduct(qint64 id, const QString& name);
    void SetType(const QString& code, const QString& name);

    qint64 productId() const { return m_product; }
    QString typeCode() const { return m_type; }
    int period() const;
    QDate fromDate() const;
    QDate toDate() const;
    void SetPeriod(const QDate& from, const QDate& to, int days);

    QCheckBox* productBox() const { return m_productBox; }
    QCheckBox* typeBox() const { return m_typeBox; }
    QSpinBox* periodField() const { return m_period; }
    QLineEdit* productField() const { return m_productName; }
    QLineEdit* typeField() const { return m_typeName; }
    QToolButton* productButton() const { return m_productPick; }
    QToolButton* typeButton() const { return m_typePick; }

private:
    void follow();

    qint64 m_product = 0;
    QString m_type;
    QCheckBox* m_productBox;
    QCheckBox* m_typeBox;
    QLineEdit* m_productName;
    QLineEdit* m_typeName;
    QToolButton* m_productPick;
    QToolButton* m_typePick;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QSpinBox* m_period;
};
