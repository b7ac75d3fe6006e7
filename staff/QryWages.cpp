/*
 * Fills a wage-run range dialog from the database and from the last saved range, and keeps a
 * read-only memo that describes the current choice. GetWageRange() turns the choice into a
 * WageRange and saves it back for the next run. The constructor's order matters: the combo boxes
 * are filled, restore() applies the last choices, the memo is written once, and only then are the
 * change signals connected so that later edits rewrite it. m_entries and cbObject's rows match
 * index for index, which lets restore() and GetWageRange() move between them by position.
 */
#include "staff/QryWages.h"

#include "core/platform/PublicDBUnit.h"
#include "core/widgets/DateInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Both the memo and the summary format days through this one helper, so they always show dates
// alike.
QString dayText(const QDate& day) {
    return day.toString(S("yyyy-MM-dd"));
}

} // namespace

TfrmQryWages::TfrmQryWages(QWidget* parent) : QDialog(parent), m_dm(*dmPublic) {
    setObjectName(S("frmQryWages"));
    setWindowTitle(S("设置计算工资范围"));
    cbObject = new QComboBox;
    cbObject->setObjectName(S("cbObject"));
    cbObject->setMinimumWidth(220);
    cbAlgorithm = new QComboBox;
    cbAlgorithm->setObjectName(S("cbAlgorithm"));
    dtpStart = new DateInput;
    dtpStart->setObjectName(S("dtpStart"));
    dtpEnd = new DateInput;
    dtpEnd->setObjectName(S("dtpEnd"));
    ckInitialise = new QCheckBox(S("1、初始化员工工资表"));
    ckSales = new QCheckBox(S("2、计算销售提成"));
    ckAlgorithm = new QCheckBox(S("3、执行工资算法"));
    mmChoice = new QPlainTextEdit;
    mmChoice->setReadOnly(true);
    mmChoice->setMaximumHeight(70);
    btnOk = new QPushButton(S("确定"));
    btnCancel = new QPushButton(S("取消"));
    btnOk->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(S("所选部门\n　　(或人员）"), cbObject);
    form->addRow(S("工资算法："), cbAlgorithm);
    form->addRow(S("某日之后："), dtpStart);
    form->addRow(S("某日之前："), dtpEnd);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ckInitialise);
    layout->addWidget(ckSales);
    layout->addWidget(ckAlgorithm);
    layout->addWidget(mmChoice);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The pickers' signals are connected only after restore(), so filling and restoring write no
    // memo. The single writeMemo() call after m_loading is cleared then shows the restored state.
    fillObjects();
    fillAlgorithms();
    restore();
    m_loading = false;
    writeMemo();
    connect(cbObject, &QComboBox::currentIndexChanged, this, [this] { writeMemo(); });
    connect(cbAlgorithm, &QComboBox::currentIndexChanged, this, [this] { writeMemo(); });
    connect(dtpStart, &QDateEdit::dateChanged, this, [this] { writeMemo(); });
    connect(dtpEnd, &QDateEdit::dateChanged, this, [this] { writeMemo(); });
}

void TfrmQryWages::fillObjects() {
    const QIcon orgIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon manIcon = style()->standardIcon(QStyle::SP_FileIcon);
    DataQuery query(m_dm.acnDB);
    // Organisations are appended before employees, so every organisation index comes before every
    // employee index; restore() relies on this order. A failed query just leaves its part of the
    // list empty.
    if (TdmPublic::ExecQuery(query, S("SELECT OrgID, OrgName FROM tabOrg ORDER BY OrgID"), {}, 1))
        for (; !query.eof(); query.next())
            m_entries.append({query.text(0), query.text(1), false});
    if (TdmPublic::ExecQuery(query, S("SELECT ManID, ManName FROM tabMan ORDER BY ManID"), {}, 1))
        for (; !query.eof(); query.next())
            m_entries.append({query.text(0), query.text(1), true});
    for (const MangeRec& entry : m_entries)
        cbObject->addItem(entry.exact ? manIcon : orgIcon, entry.name);
    // An empty list leaves no current row, and GetWageRange() then returns nothing.
    cbObject->setCurrentIndex(m_entries.isEmpty() ? -1 : 0);
}

void TfrmQryWages::fillAlgorithms() {
    DataQuery query(m_dm.acnDB);
    // Only rows with ChkFlg = 1 are offered. The display text is MyCode and the item data is the
    // ID, which is what findData() in restore() and currentData() in GetWageRange() work with.
    if (TdmPublic::ExecQuery(
            query, S("SELECT ID, MyCode FROM TabSomeOne WHERE ChkFlg = 1 ORDER BY ID"), {}, 1))
        for (; !query.eof(); query.next())
            cbAlgorithm->addItem(query.text(1), query.text(0));
    cbAlgorithm->setCurrentIndex(cbAlgorithm->count() > 0 ? 0 : -1);
    // One algorithm is in use at a time; it follows the last run's choice.
    cbAlgorithm->setEnabled(false);
}

void TfrmQryWages::restore() {
    const WageRange last = WageRangeStore::load(m_dm);
    ckSales->setChecked(last.salesAmount);
    ckInitialise->setChecked(last.initialise);
    ckAlgorithm->setChecked(last.algorithm);
    // The first entry with the ID: an organisation wins over an employee
    // numbered like it.
    for (int i = 0; i < m_entries.size(); ++i) {
        // IDs are compared as text. When nothing matches, the selection stays on the first entry
        // set by fillObjects().
        if (m_entries[i].id == last.objectId) {
            cbObject->setCurrentIndex(i);
            break;
        }
    }
    // findData() gives -1 when the saved algorithm is no longer listed, and the first algorithm is
    // kept.
    const int algorithm = cbAlgorithm->findData(last.algorithmId);
    if (algorithm >= 0)
        cbAlgorithm->setCurrentIndex(algorithm);
    // The dates are restored exactly as saved; their order is only settled in GetWageRange().
    dtpStart->setDate(last.start);
    dtpEnd->setDate(last.end);
}

QString TfrmQryWages::memoText() const {
    return mmChoice->toPlainText();
}

QString TfrmQryWages::summaryText() const {
    return S("对象: ") + cbObject->currentText() + S(",  算法: ") + cbAlgorithm->currentText() +
           S(", 时间: 从 ") + dayText(dtpStart->date()) + S(" 到 ") + dayText(dtpEnd->date());
}

void TfrmQryWages::writeMemo() {
    if (m_loading)
        return;
    mmChoice->setPlainText(S("所选对象: ") + cbObject->currentText() + S("\n所选算法: ") +
                           cbAlgorithm->currentText() + S("\n计算时间: 从 ") +
                           dayText(dtpStart->date()) + S(" 到 ") + dayText(dtpEnd->date()));
    // Moving the cursor to the start keeps the first of the three lines in view in the
    // 70-pixel-high box.
    mmChoice->moveCursor(QTextCursor::Start);
}

std::optional<WageRange> TfrmQryWages::GetWageRange() {
    const int index = cbObject->currentIndex();
    // The index is -1 when the object list is empty. Returning here comes before the save, so
    // nothing is written.
    if (index < 0 || index >= m_entries.size())
        return std::nullopt;
    const MangeRec& entry = m_entries[index];
    WageRange range;
    range.objectId = entry.id;
    range.objectName = entry.name;
    range.exact = entry.exact;
    // The two pickers are ordered here: day 20 in 某日之后 and day 5 in 某日之前 give a start of day 5 and
    // an end of day 20.
    range.start = std::min(dtpStart->date(), dtpEnd->date());
    range.end = std::max(dtpStart->date(), dtpEnd->date());
    range.algorithmId = cbAlgorithm->currentData().toString();
    range.algorithmName = cbAlgorithm->currentText();
    range.summary = summaryText();
    range.initialise = ckInitialise->isChecked();
    range.salesAmount = ckSales->isChecked();
    range.algorithm = ckAlgorithm->isChecked();
    // Every successful call saves the range, and the next dialog's restore() starts from it.
    WageRangeStore::save(m_dm, range);
    return range;
}
