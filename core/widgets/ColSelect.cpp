/*
 * Stores and edits which columns a window shows, using two tables. tabvisible holds a comma-joined
 * list of column indexes per window flag, and tabVisiCol holds a column text per key.
 * TfrmColSelect loads the flag's stored list into a checklist of captions. On OK it writes the
 * checked indexes back through SaveVisibleColumnList and closes only if that write succeeds. All
 * reads go through qryCom1 of the data module.
 */
#include "core/widgets/ColSelect.h"

#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Empty when there is no data module, the query fails, the flag has no row, or the stored text
// holds no number; only the first row by id is read.
std::optional<QList<int>> LoadVisibleColumnList(int winFlag) {
    if (!dmPublic ||
        !dmPublic->ExecSql(
            QStringLiteral("SELECT Colflag FROM tabvisible WHERE Winflag = ? ORDER BY id"),
            {winFlag}, 1) ||
        dmPublic->qryCom1.eof())
        return std::nullopt;
    QList<int> columns;
    for (const QString& part :
         dmPublic->qryCom1.text(0).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Parts that aren't integers are skipped, so "0,x,3" gives [0, 3].
        bool ok = false;
        const int column = part.trimmed().toInt(&ok);
        if (ok)
            columns << column;
    }
    if (columns.isEmpty())
        return std::nullopt;
    return columns;
}

bool SaveVisibleColumnList(int winFlag, const QList<int>& columns) {
    if (!dmPublic)
        return false;
    QStringList parts;
    for (int column : columns)
        parts << QString::number(column);
    const QString text = parts.join(QLatin1Char(','));
    // The count and the write run inside one transaction, which is committed only when the write
    // succeeds.
    TransactionGuard guard(dmPublic->acnDB);
    if (!guard.begun() ||
        !dmPublic->ExecSql(QStringLiteral("SELECT COUNT(*) FROM tabvisible WHERE Winflag = ?"),
                           {winFlag}, 1))
        return false;
    // A flag that is already stored gets its text replaced, otherwise a new row is added, so this
    // path keeps one row per flag.
    const bool present = dmPublic->qryCom1.integer(0) > 0;
    const bool written =
        present ? dmPublic->ExecSql(
                      QStringLiteral("UPDATE tabvisible SET Colflag = ? WHERE Winflag = ?"),
                      {text, winFlag})
                : dmPublic->ExecSql(
                      QStringLiteral("INSERT INTO tabvisible (Winflag, Colflag) VALUES (?, ?)"),
                      {winFlag, text});
    return written && guard.commit();
}

TfrmColSelect::TfrmColSelect(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("可视列选择"));
    auto* title = new QLabel(QStringLiteral("     栏目选择"), this);
    title->setStyleSheet(
        QStringLiteral("QLabel { background: rgb(50, 80, 124); color: white; padding: 4px; }"));
    m_list = new QListWidget(this);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TfrmColSelect::tbOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(260, 360);
}

void TfrmColSelect::LoadColumns(int winFlag, const QStringList& captions) {
    m_winFlag = winFlag;
    m_list->clear();
    // With nothing stored, every column starts checked; otherwise only the listed indexes are
    // checked, and an index beyond the captions matches no item.
    const std::optional<QList<int>> stored = LoadVisibleColumnList(winFlag);
    for (int i = 0; i < captions.size(); ++i) {
        auto* item = new QListWidgetItem(captions.at(i), m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(!stored || stored->contains(i) ? Qt::Checked : Qt::Unchecked);
    }
}

// The indexes are list positions, which follow the order of the captions given to LoadColumns.
QList<int> TfrmColSelect::checkedColumns() const {
    QList<int> columns;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked)
            columns << i;
    return columns;
}

void TfrmColSelect::tbOkClick() {
    // On a failed save the dialog stays open, so the user can retry or cancel.
    if (!SaveVisibleColumnList(m_winFlag, checkedColumns())) {
        Prompt::warning(QStringLiteral("栏目设置保存失败！"));
        return;
    }
    accept();
}

// Returns empty both when the query fails and when the key has no row, so callers can't tell these
// cases apart.
QString LoadVisibleColumns(TdmPublic& dm, const QString& key) {
    if (!dm.ExecSql(QStringLiteral("SELECT VisiCol FROM tabVisiCol WHERE manKey = ?"), {key}, 1))
        return {};
    // The value is read before close releases the query.
    const QString columns = dm.qryCom1.eof() ? QString() : dm.qryCom1.text(0);
    dm.qryCom1.close();
    return columns;
}

bool SaveVisibleColumns(TdmPublic& dm, const QString& key, const QString& columns) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    if (!dm.ExecSql(QStringLiteral("UPDATE tabVisiCol SET VisiCol = ? WHERE manKey = ?"),
                    {columns, key}))
        return false;
    // Update first; when no row was touched, the key is treated as new and inserted, all within
    // the same transaction.
    if (dm.qryCom1.rowsAffected() == 0 &&
        !dm.ExecSql(QStringLiteral("INSERT INTO tabVisiCol (manKey, VisiCol) VALUES (?, ?)"),
                    {key, columns}))
        return false;
    return guard.commit();
}
