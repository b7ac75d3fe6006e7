/*
 * Builds an order window's amount, delivery-place and settled-flag controls and moves their data
 * to and from an OrderHeader. The amount edit is filled only by showTotal and clear, never by
 * show; read parses it back into RecNum. snapshot holds only the place and the flag, so the amount
 * is left out of it.
 */
#include "core/documents/OrderControls.h"

#include "core/documents/HeaderKit.h"
#include "core/platform/Session.h"
#include "core/widgets/NumberInput.h"

#include <QCheckBox>
#include <QRegularExpressionValidator>

using namespace HeaderKit;

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

namespace {

QLineEdit* amountEdit(QObject* filter) {
    QLineEdit* amount = edit(filter, "CurreyEdt", 30);
    // Only digits and points can be typed, so no minus sign gets in; text such as "1.2.3" still
    // passes here and is left for amountValid to judge.
    amount->setValidator(new QRegularExpressionValidator(QRegularExpression(S("[0-9.]*")), amount));
    return amount;
}

QCheckBox* settledBox() {
    auto* box = new QCheckBox(S("已发货结清"));
    box->setObjectName(S("cboxFinFlag"));
    // Recolours the caption on each toggle: teal when set, black when cleared.
    QObject::connect(box, &QCheckBox::toggled, box, [box](bool on) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::WindowText, on ? QColor(0, 128, 128) : Qt::black);
        box->setPalette(palette);
    });
    return box;
}

} // namespace

OrderControls::OrderControls(QObject* filter)
    : CurreyEdt(amountEdit(filter)), edtGoWhere(edit(filter, "edtGoWhere", 255)),
      cboxFinFlag(settledBox()) {}

void OrderControls::clear() {
    edtGoWhere->clear();
    // A cleared order shows an amount of 0 rather than an empty field.
    CurreyEdt->setText(S("0"));
    cboxFinFlag->setChecked(false);
}

void OrderControls::show(const OrderHeader& header) {
    edtGoWhere->setText(header.GoWhere);
    cboxFinFlag->setChecked(header.FinFlag);
}

void OrderControls::read(OrderHeader& header) const {
    header.GoWhere = edtGoWhere->text();
    header.FinFlag = cboxFinFlag->isChecked();
    // When the text is no number, RecNum gets a default Money instead of the read failing.
    header.RecNum = NumberInput::parseNumber(CurreyEdt->text()).value_or(Money());
}

bool OrderControls::amountValid() const {
    return NumberInput::take(CurreyEdt, S("无效的金额!")).has_value();
}

QStringList OrderControls::snapshot() const {
    return {edtGoWhere->text(), cboxFinFlag->isChecked() ? S("1") : S("0")};
}

void OrderControls::showTotal(Money total) {
    // The total is shown with two decimals.
    CurreyEdt->setText(total.toString(2));
}

void OrderControls::addPrintVariables(QHash<QString, QString>& v, Money amount,
                                      double quantity) const {
    v[S("GoWhere")] = edtGoWhere->text();
    v[S("TolMoney")] = signedMoney(amount);
    v[S("TolNum")] = quantityText(quantity);
    v[S("RMBMoney")] = MoneyToCapitals(amount);
    v[S("Maker")] = CurAcct;
}
