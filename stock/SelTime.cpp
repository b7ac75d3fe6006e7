/*
 * Provides a dialog for choosing the first and last day of the current month. LoadDays asks
 * StoreCost::OfferedDays for the offered days and the default choices, based on the stored days,
 * the month's length and today's day. It fills both lists with the same days, each entry carrying
 * its day number as data. Day 0 stands for no choice throughout dayOf, choose and the public
 * accessors. OK is enabled only while both lists hold a day, and its handler checks the same
 * condition again.
 */
#include "stock/SelTime.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// With no entry chosen (index -1) the result is 0; otherwise it is the entry's day number.
int dayOf(const QComboBox* box) {
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

// Choosing 0 clears the list and always succeeds. A day that is not offered returns false and
// keeps the previous choice: with days 5 to 20 offered, choosing 3 changes nothing.
bool choose(QComboBox* box, int day) {
    if (day == 0) {
        box->setCurrentIndex(-1);
        return true;
    }
    const int index = box->findData(day);
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    return true;
}

} // namespace

TfrmSelTime::TfrmSelTime(QWidget* parent) : QDialog(parent) {
    setWindowTitle(S("选择计算时间"));
    auto* layout = new QGridLayout(this);
    m_begin = new QComboBox(this);
    m_end = new QComboBox(this);
    layout->addWidget(new QLabel(S("开始时间："), this), 0, 0);
    layout->addWidget(m_begin, 0, 1);
    layout->addWidget(new QLabel(S("结束时间："), this), 1, 0);
    layout->addWidget(m_end, 1, 1);
    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(S("确定(&S)"), this);
    auto* close = new QPushButton(S("关闭(&C)"), this);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(close);
    layout->addLayout(buttons, 2, 0, 1, 2);
    // Accepts only with two chosen days, even if the button was enabled out of step with the
    // lists.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (BeginDay() > 0 && EndDay() > 0)
            accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Every change of either list rechecks whether OK may be pressed.
    for (QComboBox* box : {m_begin, m_end})
        connect(box, &QComboBox::currentIndexChanged, this, &TfrmSelTime::updateOk);
    updateOk();
}

void TfrmSelTime::LoadDays(const StoreCost::StoredDays& stored, const QDate& today) {
    const StoreCost::DayChoice choice = StoreCost::OfferedDays(
        stored, StoreCost::DaysInMonth(today.year(), today.month()), today.day());
    for (QComboBox* box : {m_begin, m_end}) {
        box->clear();
        for (int day : choice.days)
            box->addItem(QString::number(day), day);
    }
    // The results are not checked. Adding the first item to an emptied QComboBox selects it, so a
    // default day that is not offered leaves the first offered day chosen.
    choose(m_begin, choice.beginDay);
    choose(m_end, choice.endDay);
    updateOk();
}

int TfrmSelTime::BeginDay() const {
    return dayOf(m_begin);
}

int TfrmSelTime::EndDay() const {
    return dayOf(m_end);
}

bool TfrmSelTime::SetBeginDay(int day) {
    return choose(m_begin, day);
}

bool TfrmSelTime::SetEndDay(int day) {
    return choose(m_end, day);
}

void TfrmSelTime::updateOk() {
    m_ok->setEnabled(BeginDay() > 0 && EndDay() > 0);
}
