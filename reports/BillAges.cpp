/*
 * Collects the settings for an account ageing analysis: a cut-off date, ten age groups and the
 * parties to include. Grid row 0 holds captions and rows 1 to 10 hold the groups. m_limits keeps
 * each group's limit in days back from the cut-off, with m_limits[0] fixed at 0, and column 1
 * shows the dates between a row's limit and the limit above it. Typed limits pass the key filter
 * and CheckLimit, and m_writing stops the code's own cell writes from triggering that check.
 * Nothing loads until SetMode runs.
 */
#include "reports/BillAges.h"

#include "core/platform/DataQuery.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/DateInput.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QColor OddRow(206, 250, 245);

// The limit cells' editor: only digits, ".", backspace and Enter reach it.
class LimitDelegate : public QStyledItemDelegate {
public:
    LimitDelegate(QObject* filter, QObject* parent)
        : QStyledItemDelegate(parent), m_filter(filter) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The dialog is installed as event filter on every editor made for column 2, so its
        // eventFilter sees each key before the editor does.
        editor->installEventFilter(m_filter);
        return editor;
    }

private:
    QObject* m_filter;
};

} // namespace

TfrmBillAge::TfrmBillAge(QWidget* parent) : QDialog(parent) {
    setWindowTitle(S("账龄分析"));
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(S("截止日期："), this));
    dtpBillAge = new DateInput(QDate::currentDate(), this);
    dtpBillAge->setObjectName(QStringLiteral("dtpBillAge"));
    top->addWidget(dtpBillAge);
    top->addStretch(1);
    outer->addLayout(top);

    auto* body = new QHBoxLayout;
    gbLimits = new QGroupBox(S("应收账龄分组："), this);
    auto* limits = new QVBoxLayout(gbLimits);
    sgAgeDef = new QTableWidget(11, 3, gbLimits);
    sgAgeDef->setObjectName(QStringLiteral("sgAgeDef"));
    sgAgeDef->horizontalHeader()->hide();
    sgAgeDef->verticalHeader()->hide();
    sgAgeDef->verticalHeader()->setDefaultSectionSize(20);
    sgAgeDef->setSelectionMode(QAbstractItemView::SingleSelection);
    sgAgeDef->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                              QAbstractItemView::EditKeyPressed);
    // Only the limit column gets the filtering delegate; the other columns are not editable.
    sgAgeDef->setItemDelegateForColumn(2, new LimitDelegate(this, sgAgeDef));
    for (int row = 0; row < 11; ++row)
        for (int column = 0; column < 3; ++column) {
            auto* item = new QTableWidgetItem;
            // Only the limits of rows 1 to 9 are chosen and typed; the last
            // group runs back without end.
            Qt::ItemFlags flags = Qt::ItemIsEnabled;
            if (column == 2 && row >= 1 && row <= 9)
                flags |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
            item->setFlags(flags);
            if (row == 0) {
                item->setBackground(palette().button());
                item->setTextAlignment(Qt::AlignCenter);
            } else if (column == 0) {
                item->setBackground(palette().button());
                item->setForeground(QColor(Qt::darkGreen));
                item->setTextAlignment(Qt::AlignCenter);
            } else {
                // Odd rows are white and even rows get OddRow, which stripes the group rows.
                item->setBackground(row % 2 ? QColor(Qt::white) : OddRow);
                if (column == 2)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            sgAgeDef->setItem(row, column, item);
        }
    sgAgeDef->setColumnWidth(0, 26);
    sgAgeDef->setColumnWidth(1, 160);
    sgAgeDef->setColumnWidth(2, 52);
    // The minimum width is the three column widths plus a margin of 6; SetMode recomputes it once
    // the text is in.
    sgAgeDef->setMinimumWidth(26 + 160 + 52 + 6);
    sgAgeDef->setMinimumHeight(11 * 20 + 6);
    limits->addWidget(sgAgeDef);
    body->addWidget(gbLimits);

    gbParties = new QGroupBox(S("选择供应商："), this);
    auto* parties = new QVBoxLayout(gbParties);
    cboxType = new QComboBox(gbParties);
    cboxType->setObjectName(QStringLiteral("cboxType"));
    parties->addWidget(cboxType);
    chkListBox = new QListWidget(gbParties);
    chkListBox->setObjectName(QStringLiteral("chkListBox"));
    parties->addWidget(chkListBox, 1);
    auto* ticks = new QHBoxLayout;
    btnAll = new QPushButton(S("全选"), gbParties);
    btnClear = new QPushButton(S("清除"), gbParties);
    ticks->addWidget(btnAll);
    ticks->addWidget(btnClear);
    parties->addLayout(ticks);
    body->addWidget(gbParties, 1);
    outer->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnEdtYes = new QPushButton(S("确认"), this);
    btnEdtYes->setObjectName(QStringLiteral("btnEdtYes"));
    btnCancel = new QPushButton(S("取消"), this);
    buttons->addWidget(btnEdtYes);
    buttons->addWidget(btnCancel);
    outer->addLayout(buttons);

    connect(btnAll, &QPushButton::clicked, this, [this] { SelectAll(true); });
    connect(btnClear, &QPushButton::clicked, this, [this] { SelectAll(false); });
    connect(btnEdtYes, &QPushButton::clicked, this, &TfrmBillAge::btnEdtYesClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(dtpBillAge, &QDateEdit::dateChanged, this, &TfrmBillAge::dtpBillAgeChange);
    connect(sgAgeDef, &QTableWidget::currentCellChanged, this,
            [this](int, int, int previousRow, int) {
                // Leaving a limit row checks the value left in it; rows outside 1..9 are not
                // editable.
                if (previousRow >= 1 && previousRow <= 9)
                    CheckLimit(previousRow);
            });
    connect(sgAgeDef, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // m_writing is set while the code writes cells itself, so only user edits reach
        // CheckLimit, which would otherwise re-enter through its own setText.
        if (!m_writing && item->column() == 2)
            CheckLimit(item->row());
    });
    connect(cboxType, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Combo index i maps to m_typeIds[i]; index 0 is the -1 entry that stands for all parties.
        if (index >= 0 && index < m_typeIds.size())
            LoadParties(m_typeIds[index]);
    });
    resize(620, 360);
}

void TfrmBillAge::SetMode(bool payable) {
    m_payable = payable;
    m_cutOff = QDateTime::currentDateTime();
    // The cut-off keeps the current time of day; later date changes replace only the date.
    m_lastSeen = m_cutOff.date();
    {
        // Blocked so that setting the date does not run dtpBillAgeChange here; m_lastSeen already
        // matches, and LoadLimits below writes the ranges.
        const QSignalBlocker quiet(dtpBillAge);
        dtpBillAge->setDate(m_lastSeen);
    }
    gbLimits->setTitle(payable ? S("应付账龄分组：") : S("应收账龄分组："));
    gbParties->setTitle(payable ? S("选择供应商：") : S("选择客户："));
    LoadLimits();
    LoadTypes();
    // The listed widths are the least: a date range or a caption is never cut.
    const int least[3] = {26, 160, 52};
    int total = 6;
    for (int column = 0; column < 3; ++column) {
        sgAgeDef->resizeColumnToContents(column);
        // Each column gets its content width plus 4, but at least its listed width: content of 180
        // gives 184, while content of 10 in column 0 stays at 26.
        sgAgeDef->setColumnWidth(column, qMax(least[column], sgAgeDef->columnWidth(column) + 4));
        total += sgAgeDef->columnWidth(column);
    }
    sgAgeDef->setMinimumWidth(total);
}

void TfrmBillAge::SetCutOff(const QDate& day) {
    dtpBillAge->setDate(day);
    dtpBillAgeChange();
}

void TfrmBillAge::LoadLimits() {
    m_writing = true;
    sgAgeDef->item(0, 0)->setText(S("编号"));
    sgAgeDef->item(0, 1)->setText(S("具体时间段"));
    sgAgeDef->item(0, 2)->setText(S("向前天数"));
    m_limits[0] = 0;
    DataQuery query(dmPublic->acnDB);
    // Receivable limits are read from tabNetMsg IDs 30 to 39 and payable ones from 20 to 29, one
    // per group row in ID order.
    const int first = m_payable ? 20 : 30;
    if (TdmPublic::ExecQuery(query,
                             QStringLiteral("SELECT NetMsg FROM tabNetMsg WHERE ID >= ? AND ID <= "
                                            "? ORDER BY ID"),
                             {first, first + 9}, 1)) {
        for (int row = 1; row <= 10 && !query.eof(); ++row, query.next()) {
            // Text that is not a whole number gives 0; the cells of rows past the last returned
            // record are not written.
            m_limits[row] = query.text(0).trimmed().toInt();
            sgAgeDef->item(row, 2)->setText(query.text(0).trimmed());
            sgAgeDef->item(row, 0)->setText(QString::number(row));
            writeRange(row);
        }
    }
    m_writing = false;
}

QString TfrmBillAge::RangeText(int limit, int previous) const {
    const QDate cut = m_cutOff.date();
    const QString format = QStringLiteral("yyyy-MM-dd");
    // Example: a limit of 60 with a previous limit of 30 gives the day 60 days before the cut-off,
    // then " --> ", then the day 30 days before; a limit of -1 shows as an open start instead of a
    // date.
    return (limit == -1 ? S("从前") : cut.addDays(-limit).toString(format)) +
           QStringLiteral(" --> ") + cut.addDays(-previous).toString(format);
}

void TfrmBillAge::writeRange(int row) {
    if (row < 1 || row > 10)
        return;
    // Saving and restoring the flag lets this run inside or outside a bulk write without clearing
    // an outer m_writing.
    const bool was = std::exchange(m_writing, true);
    sgAgeDef->item(row, 1)->setText(RangeText(m_limits[row], m_limits[row - 1]));
    m_writing = was;
}

void TfrmBillAge::dtpBillAgeChange() {
    const QDate day = dtpBillAge->date();
    // SetCutOff calls this after setting the date, and the dateChanged signal may already have run
    // it; m_lastSeen makes the second call do nothing.
    if (day == m_lastSeen)
        return;
    m_cutOff = QDateTime(day, m_cutOff.time());
    m_lastSeen = day;
    RefreshRanges();
}

void TfrmBillAge::RefreshRanges() {
    m_writing = true;
    for (int row = 1; row <= 10; ++row) {
        writeRange(row);
        // Rows 1 to 9 also have their limit text rewritten from m_limits, which replaces any
        // unchecked typing; row 10 keeps the text it was loaded with.
        if (row <= 9)
            sgAgeDef->item(row, 2)->setText(QString::number(m_limits[row]));
    }
    m_writing = false;
}

bool TfrmBillAge::CheckLimit(int row) {
    if (row < 1 || row > 9)
        return true;
    bool whole = false;
    // toInt fails on text such as "12.5" or an empty cell, even though the key filter lets "."
    // through, and a failed parse restores the stored limit.
    const int value = sgAgeDef->item(row, 2)->text().trimmed().toInt(&whole);
    bool inOrder = whole;
    // A limit must be strictly above the limit in the row before and strictly below the limit in
    // the row after; row 1 has no lower bound here and row 9 no upper one. Example: with 30, 60
    // and 90 in rows 1 to 3, typing 100 in row 2 restores 60, while typing 45 is stored.
    if (inOrder && row > 1)
        inOrder = m_limits[row - 1] < value;
    if (inOrder && row < 9)
        inOrder = value < m_limits[row + 1];
    const bool was = std::exchange(m_writing, true);
    if (!inOrder) {
        sgAgeDef->item(row, 2)->setText(QString::number(m_limits[row]));
    } else {
        m_limits[row] = value;
        sgAgeDef->item(row, 2)->setText(QString::number(value));
        // This row's range and the next row's range both depend on this limit, so both are
        // rewritten.
        writeRange(row);
        writeRange(row + 1);
    }
    m_writing = was;
    return inOrder;
}

bool TfrmBillAge::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool allowed =
            key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return ||
            key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab ||
            key->key() == Qt::Key_Escape ||
            (text.size() == 1 && (text[0].isDigit() || text[0] == QLatin1Char('.')));
        // Returning true swallows the key, so letters and other signs never reach the editor.
        if (!allowed)
            return true;
    }
    // Allowed keys and all other events pass on as usual.
    return QDialog::eventFilter(watched, event);
}

void TfrmBillAge::LoadTypes() {
    // Blocked so that clearing and filling the combo does not load parties on each index change;
    // LoadParties(-1) runs once at the end instead.
    const QSignalBlocker quiet(cboxType);
    cboxType->clear();
    m_typeIds = {-1};
    cboxType->addItem(m_payable ? S("全部供应商") : S("全部客户"));
    // Suppliers are grouped by tabGramCode entries of TypeID 1, and customers by the classes that
    // occur among clients with CSFlag 0.
    const QString statement =
        m_payable ? QStringLiteral("SELECT RecordID, MyCode FROM tabGramCode WHERE TypeID = 1 "
                                   "ORDER BY RecordID")
                  : QStringLiteral("SELECT DISTINCT c.classID, t.CltName FROM tabClient c JOIN "
                                   "tabCltType t ON t.id = c.classID WHERE c.CSFlag = 0 ORDER BY "
                                   "c.classID");
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(query, statement, {}, 1))
        for (; !query.eof(); query.next()) {
            m_typeIds << query.int64(0);
            cboxType->addItem(query.text(1));
        }
    cboxType->setCurrentIndex(0);
    LoadParties(-1);
}

void TfrmBillAge::LoadParties(qint64 typeId) {
    chkListBox->clear();
    m_partyIds.clear();
    QString statement = QStringLiteral("SELECT ID, ClientName FROM tabClient WHERE CSFlag = ?");
    QVariantList values{m_payable ? 1 : 0};
    // -1 means all parties of the current side; otherwise the filter column depends on the side:
    // TypeID for suppliers, classID for customers.
    if (typeId != -1) {
        statement +=
            m_payable ? QStringLiteral(" AND TypeID = ?") : QStringLiteral(" AND classID = ?");
        values << typeId;
    }
    statement += QStringLiteral(" ORDER BY ClientNO, ID");
    DataQuery query(dmPublic->acnDB);
    // A failed query leaves the list and the ID list empty.
    if (!TdmPublic::ExecQuery(query, statement, values, 1))
        return;
    for (; !query.eof(); query.next()) {
        auto* item = new QListWidgetItem(query.text(1), chkListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // Appended in step with the list items, so the ID for list row i is m_partyIds[i].
        m_partyIds << query.int64(0);
    }
}

void TfrmBillAge::SelectAll(bool ticked) {
    for (int i = 0; i < chkListBox->count(); ++i)
        chkListBox->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TfrmBillAge::btnEdtYesClick() {
    // A limit being edited but not yet checked is checked, and restored if invalid, before the
    // dialog closes; the result of the check is not used.
    CheckLimit(sgAgeDef->currentRow());
    // An empty list cannot give a choice, so the dialog is rejected after the message.
    if (chkListBox->count() == 0) {
        Prompt::error(S("没有可选的商户!"));
        reject();
        return;
    }
    // When parties are listed but none is ticked, the dialog stays open without a message.
    if (!chosenIds().isEmpty())
        accept();
}

QList<qint64> TfrmBillAge::chosenIds() const {
    QList<qint64> ids;
    for (int i = 0; i < chkListBox->count(); ++i)
        if (chkListBox->item(i)->checkState() == Qt::Checked)
            ids << m_partyIds.value(i);
    return ids;
}

QStringList TfrmBillAge::chosenNames() const {
    QStringList names;
    for (int i = 0; i < chkListBox->count(); ++i)
        if (chkListBox->item(i)->checkState() == Qt::Checked)
            names << chkListBox->item(i)->text();
    return names;
}

QStringList TfrmBillAge::rangeTexts() const {
    QStringList texts;
    // Ten range texts, group 1 first, exactly as shown in column 1.
    for (int row = 1; row <= 10; ++row)
        texts << sgAgeDef->item(row, 1)->text();
    return texts;
}

QStringList TfrmBillAge::limitTexts() const {
    QStringList texts;
    // Column 2 as shown, including the text of row 10, which the checks never touch.
    for (int row = 1; row <= 10; ++row)
        texts << sgAgeDef->item(row, 2)->text();
    return texts;
}
