/*
 * Reads the offered and current display formats from tabNetMsg rows 51 to 74 and shows them in
 * three read-only lists. Clicking OK writes the three choices back in one transaction, then sets
 * QtyTolerance from the position of the chosen quantity format. If the rows cannot be read, the
 * lists stay empty.
 */
#include "core/shell/SetDot.h"

#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

bool LoadDotChoices(DotChoices& choices) {
    // All rows come back in ID order through qryCom1. A failed query returns false before choices
    // is touched.
    if (!dmPublic ||
        !dmPublic->ExecSql(
            QStringLiteral(
                "SELECT ID, NetMsg FROM tabNetMsg WHERE ID BETWEEN 51 AND 74 ORDER BY ID"),
            {}, 1))
        return false;
    // Cleared only after the query succeeds, so a reused struct does not pile up entries from
    // earlier loads.
    choices = DotChoices{};
    for (DataQuery& query = dmPublic->qryCom1; !query.eof(); query.next()) {
        const int id = query.integer(0);
        const QString text = query.text(1);
        // Rows are placed by ID: 51 to 53 are in force, 54 to 60 go to prices, 61 to 67 to
        // quantities, and 68 to 74 to moneys, each list in ID order.
        if (id == 51)
            choices.price = text;
        else if (id == 52)
            choices.quantity = text;
        else if (id == 53)
            choices.money = text;
        else if (id <= 60)
            choices.prices << text;
        else if (id <= 67)
            choices.quantities << text;
        else
            choices.moneys << text;
    }
    return true;
}

bool SaveDotChoices(const QString& price, const QString& quantity, const QString& money) {
    if (!dmPublic)
        return false;
    // Each early return below leaves the transaction uncommitted; only the final commit makes the
    // three rows take effect.
    TransactionGuard guard(dmPublic->acnDB);
    if (!guard.begun())
        return false;
    const std::pair<int, QString> rows[] = {{51, price}, {52, quantity}, {53, money}};
    for (const auto& [id, text] : rows) {
        if (!dmPublic->ExecSql(QStringLiteral("SELECT COUNT(*) FROM tabNetMsg WHERE ID = ?"), {id},
                               1))
            return false;
        // Whether the row exists decides between UPDATE and INSERT, so a missing row is created
        // rather than skipped.
        const bool present = dmPublic->qryCom1.integer(0) > 0;
        const bool written =
            present
                ? dmPublic->ExecSql(QStringLiteral("UPDATE tabNetMsg SET NetMsg = ? WHERE ID = ?"),
                                    {text, id})
                : dmPublic->ExecSql(
                      QStringLiteral("INSERT INTO tabNetMsg (ID, NetMsg) VALUES (?, ?)"),
                      {id, text});
        if (!written)
            return false;
    }
    return guard.commit();
}

// Index 0 gives 0.1 and index 2 gives 10^-3 = 0.001.
double QuantityToleranceAt(int index) {
    return std::pow(10.0, -(index + 1));
}

namespace {

QComboBox* listBox(QWidget* parent) {
    auto* box = new QComboBox(parent);
    // A list to choose from, its text right-aligned like the numbers it formats.
    box->setEditable(true);
    // The line edit is read-only, so only listed texts can be chosen even though the box is
    // editable.
    box->lineEdit()->setReadOnly(true);
    box->lineEdit()->setAlignment(Qt::AlignRight);
    box->setMinimumWidth(200);
    return box;
}

void offer(QComboBox* box, const QStringList& offered, const QString& current) {
    box->addItems(offered);
    int index = box->findText(current);
    // A current format not among the offered ones is appended and selected. An empty current gives
    // index -1 and no selection.
    if (index < 0 && !current.isEmpty()) {
        box->addItem(current);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

} // namespace

TfrmSetDot::TfrmSetDot(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("设置小数位"));
    m_price = listBox(this);
    m_quantity = listBox(this);
    m_money = listBox(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("单 价："), m_price);
    form->addRow(QStringLiteral("数 量："), m_quantity);
    form->addRow(QStringLiteral("金 额："), m_money);
    auto* ok = new QPushButton(QStringLiteral("确定(&S)"), this);
    auto* close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TfrmSetDot::tbOkClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    DotChoices choices;
    LoadDotChoices(choices);
    offer(m_price, choices.prices, choices.price);
    offer(m_quantity, choices.quantities, choices.quantity);
    offer(m_money, choices.moneys, choices.money);
    // The number offered before offer() appends anything lets tbOkClick tell an offered format
    // from an appended one.
    m_offeredQuantities = int(choices.quantities.size());
    setFixedSize(sizeHint());
}

void TfrmSetDot::tbOkClick() {
    if (!SaveDotChoices(m_price->currentText(), m_quantity->currentText(),
                        m_money->currentText())) {
        Prompt::warning(QStringLiteral("小数位设置保存失败！"));
        return;
    }
    const int index = m_quantity->currentIndex();
    // A format kept from elsewhere (not among the offered ones) counts by its decimals.
    QtyTolerance = QuantityToleranceAt(index >= 0 && index < m_offeredQuantities
                                           ? index
                                           : DisplayFormat::decimals(m_quantity->currentText()));
    accept();
}
