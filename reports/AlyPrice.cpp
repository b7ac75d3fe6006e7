/*
 * Collects the choices for a product price analysis: a product or a product type, a date range and
 * a period length in days. The click handlers keep the two tick boxes opposite. follow then
 * enables each pick button for its box and clears the choice of an unticked box. The pick dialogs
 * fill a choice through SetProduct and SetType, which tick the matching box first. Callers read
 * the results through the getters.
 */
#include "reports/AlyPrice.h"

#include "core/pickers/ProductTypePop.h"
#include "core/platform/Prompt.h"
#include "core/reports/QryShow.h"
#include "core/widgets/DateInput.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

TfrmAlyPrice::TfrmAlyPrice(QWidget* parent)
    : QDialog(parent), m_productBox(new QCheckBox(S("商品名称："))),
      m_typeBox(new QCheckBox(S("商品种类："))), m_productName(new QLineEdit),
      m_typeName(new QLineEdit), m_productPick(new QToolButton), m_typePick(new QToolButton),
      m_from(new DateInput), m_to(new DateInput), m_period(new QSpinBox) {
    setWindowTitle(S("分析商品价格曲线"));
    setObjectName(QStringLiteral("frmAlyPrice"));
    auto* grid = new QGridLayout;
    int row = 0;
    // Both choice rows are laid out the same way, one grid row each: the tick box, a read-only
    // name field and a "..." button.
    for (auto [box, field, pick] : {std::tuple{m_productBox, m_productName, m_productPick},
                                    std::tuple{m_typeBox, m_typeName, m_typePick}}) {
        field->setReadOnly(true);
        pick->setText(QStringLiteral("..."));
        grid->addWidget(box, row, 0);
        grid->addWidget(field, row, 1);
        grid->addWidget(pick, row, 2);
        ++row;
    }
    auto* times = new QGroupBox(S("分析时间："));
    auto* timeLayout = new QHBoxLayout(times);
    const QDate today = QDate::currentDate();
    // The range starts on the first day of the current month and ends today.
    m_from->setDate(QDate(today.year(), today.month(), 1));
    m_to->setDate(today);
    timeLayout->addWidget(new QLabel(S("从：")));
    timeLayout->addWidget(m_from);
    timeLayout->addWidget(new QLabel(S("到： ")));
    timeLayout->addWidget(m_to);
    grid->addWidget(times, row++, 0, 1, 3);
    auto* periodLine = new QHBoxLayout;
    periodLine->addWidget(new QLabel(S("分析周期：")));
    // The field itself keeps the period within 1..100 days.
    m_period->setRange(1, 100);
    m_period->setValue(1);
    periodLine->addWidget(m_period);
    periodLine->addWidget(new QLabel(S("天")));
    periodLine->addStretch();
    grid->addLayout(periodLine, row++, 0, 1, 3);

    auto* ok = new QPushButton(S("确定"));
    auto* cancel = new QPushButton(S("取消"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(m_productBox, &QCheckBox::clicked, this, &TfrmAlyPrice::ProductBoxClicked);
    connect(m_typeBox, &QCheckBox::clicked, this, &TfrmAlyPrice::TypeBoxClicked);
    connect(m_productPick, &QToolButton::clicked, this, &TfrmAlyPrice::PickProduct);
    connect(m_typePick, &QToolButton::clicked, this, &TfrmAlyPrice::PickType);
    follow();
}

void TfrmAlyPrice::ProductBoxClicked(bool checked) {
    // Ticking one box unticks the other, and unticking it ticks the other, so after any click
    // exactly one box is ticked; only the initial state has both unticked.
    m_productBox->setChecked(checked);
    m_typeBox->setChecked(!checked);
    follow();
}

void TfrmAlyPrice::TypeBoxClicked(bool checked) {
    m_typeBox->setChecked(checked);
    m_productBox->setChecked(!checked);
    follow();
}

void TfrmAlyPrice::follow() {
    m_productPick->setEnabled(m_productBox->isChecked());
    m_typePick->setEnabled(m_typeBox->isChecked());
    // Because an unticked choice is cleared, productId() gives 0 and typeCode() gives an empty
    // string whenever its box is off.
    if (!m_productBox->isChecked()) {
        m_productName->clear();
        m_product = 0;
    }
    if (!m_typeBox->isChecked()) {
        m_typeName->clear();
        m_type.clear();
    }
}

void TfrmAlyPrice::PickProduct() {
    TfrmQryShow pick(this);
    pick.ShowList(TfrmQryShow::Products, false);
    if (ModalRunner::exec(pick) != QDialog::Accepted)
        return;
    // Only the first ID of the comma-separated choice is used; an empty choice leaves the current
    // one unchanged.
    const QString id = pick.ChosenIDs.section(QLatin1Char(','), 0, 0);
    if (!id.isEmpty())
        SetProduct(id.toLongLong(), QString(pick.ChosenNames).remove(QLatin1Char('\'')));
}

void TfrmAlyPrice::PickType() {
    TfrmProductTypePop pick(this);
    pick.LoadTypeTree(2, false);
    if (ModalRunner::exec(pick) != QDialog::Accepted)
        return;
    const QString code = pick.TypeCodes.section(QLatin1Char(','), 0, 0);
    // The first code is paired with the first name, each taken before the first comma.
    if (!code.isEmpty())
        SetType(code, pick.TypeNames.section(QLatin1Char(','), 0, 0));
}

void TfrmAlyPrice::SetProduct(qint64 id, const QString& name) {
    // The box is ticked first because follow clears the product when its box is off; setting the
    // ID afterwards keeps it. This also unticks the type box and clears its choice.
    ProductBoxClicked(true);
    m_product = id;
    m_productName->setText(name);
}

void TfrmAlyPrice::SetType(const QString& code, const QString& name) {
    TypeBoxClicked(true);
    m_type = code;
    m_typeName->setText(name);
}

int TfrmAlyPrice::period() const {
    return m_period->value();
}

QDate TfrmAlyPrice::fromDate() const {
    return m_from->date();
}

QDate TfrmAlyPrice::toDate() const {
    return m_to->date();
}

void TfrmAlyPrice::SetPeriod(const QDate& from, const QDate& to, int days) {
    m_from->setDate(from);
    m_to->setDate(to);
    // The spin box clamps the days to 1..100, so 0 becomes 1 and 150 becomes 100.
    m_period->setValue(days);
}
