/*
 * Offers two exclusive radio groups, one for the chart axis and one for the value, with button ids
 * given in list order from 0. The first button of each group starts checked, so axis() and value()
 * return a valid id from the start, and choose() moves either selection by id.
 */
#include "reports/SelFengxi.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Builds one titled box per group; the items must not be empty, since the first button is checked
// afterwards.
QGroupBox* radioBox(const char* title, std::initializer_list<const char*> items,
                    QButtonGroup* group) {
    auto* box = new QGroupBox(S(title));
    auto* layout = new QVBoxLayout(box);
    int id = 0;
    for (const char* item : items) {
        auto* radio = new QRadioButton(S(item));
        group->addButton(radio, id++);
        layout->addWidget(radio);
    }
    group->button(0)->setChecked(true);
    layout->addStretch();
    return box;
}

} // namespace

TfrmSelFengxi::TfrmSelFengxi(QWidget* parent)
    : QDialog(parent), m_axis(new QButtonGroup(this)), m_value(new QButtonGroup(this)) {
    setWindowTitle(S("选择分析列"));
    setObjectName(QStringLiteral("frmSelFengxi"));
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(
        radioBox("横坐标", {"商品", "商品分类", "客户", "客户分类", "业务员", "年份", "月份", "天"},
                 m_axis));
    boxes->addWidget(
        radioBox("纵坐标", {"成本价", "销售价", "销售量", "退货量", "销售金额", "毛利"}, m_value));
    auto* ok = new QPushButton(S("确定"));
    auto* close = new QPushButton(S("关闭"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
}

int TfrmSelFengxi::axis() const {
    // In an exclusive group a checked button stays checked until another is picked, so this stays
    // within 0..7.
    return m_axis->checkedId();
}

int TfrmSelFengxi::value() const {
    return m_value->checkedId();
}

void TfrmSelFengxi::choose(int axis, int value) {
    // An id with no button leaves that group's current choice unchanged.
    if (auto* button = m_axis->button(axis))
        button->setChecked(true);
    if (auto* button = m_value->button(value))
        button->setChecked(true);
}
