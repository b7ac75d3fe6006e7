/*
 * Builds the modal dialog that edits one row's invoiced amount: the document number and amount
 * fields are read-only, and only the invoiced amount can be typed. SetInvoice fills the three
 * fields and remembers both the stored amount and the exact text it showed for it. btnOkClick
 * compares the field against that text, so an untouched OK hands back the stored Money unchanged,
 * while edited text is parsed to cents. showEvent focuses the editable field with its text
 * selected, so typing replaces it.
 */
#include "finance/InvoiceEdit.h"

#include "core/platform/DisplayFormats.h"
#include "core/widgets/NumberInput.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

TFrmInvoiceEdit::TFrmInvoiceEdit(QWidget* parent) : QDialog(parent) {
    setObjectName(S("FrmInvoiceEdit"));
    setWindowTitle(S("修改开票金额"));
    setModal(true);
    auto* fields = new QGridLayout;
    auto addField = [&](int row, const char* caption, const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(S(name));
        edit->setMinimumWidth(180);
        fields->addWidget(new QLabel(S(caption), this), row, 0);
        fields->addWidget(edit, row, 1);
        return edit;
    };
    edtBillNo = addField(0, "单据编号：", "edtBillNo");
    edtMoney = addField(1, "金    额：", "edtMoney");
    edtInvoiceMoney = addField(2, "开票金额：", "edtInvoiceMoney");
    edtBillNo->setReadOnly(true);
    edtMoney->setReadOnly(true);
    edtMoney->setAlignment(Qt::AlignRight);
    edtInvoiceMoney->setAlignment(Qt::AlignRight);

    btnOk = new QPushButton(S("确定"), this);
    btnOk->setObjectName(S("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(S("取消"), this);
    btnCancel->setObjectName(S("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, &TFrmInvoiceEdit::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The amount goes through the display format, but the invoiced amount is a plain two-place text.
// m_shownText is read back after setText, so btnOkClick compares against exactly what the field
// holds.
void TFrmInvoiceEdit::SetInvoice(const QString& billNo, Money amount, Money invoiced) {
    edtBillNo->setText(billNo);
    edtMoney->setText(DisplayFormat::format(MoneyFormat, amount));
    edtInvoiceMoney->setText(invoiced.toString(2));
    m_invoiced = invoiced;
    m_shownText = edtInvoiceMoney->text();
}

void TFrmInvoiceEdit::btnOkClick() {
    // Shown to the cent, stored perhaps to more places (before amounts were
    // whole cents): OK alone must not change it.
    if (edtInvoiceMoney->text() == m_shownText) {
        accept();
        return;
    }
    // takeCents gives no value when it refuses the text; the dialog then stays open and m_invoiced
    // keeps the stored amount.
    const std::optional<Money> amount =
        NumberInput::takeCents(edtInvoiceMoney, S("无效的金额输入!"));
    if (!amount)
        return;
    m_invoiced = *amount;
    accept();
}

// Focus and selection are set after the base handler, once the dialog is showing.
void TFrmInvoiceEdit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    edtInvoiceMoney->setFocus();
    edtInvoiceMoney->selectAll();
}
