/*
 * Shows each report column as a checkable item and stores which grid positions stay visible. Init
 * must run first: it sets the window number that forms the storage key and the positions that map
 * item i to a grid position, then ticks the items named in the comma-separated value stored under
 * that key. OK gathers the ticked positions in item order, stores them joined by commas and closes
 * only when the save succeeds.
 */
#include "reports/SelColumn.h"

#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/widgets/ColSelect.h"

#include <QBoxLayout>
#include <QListWidget>
#include <QPushButton>

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

TfrmSelColumn::TfrmSelColumn(QWidget* parent) : QDialog(parent), m_list(new QListWidget) {
    setWindowTitle(S("设置显示列"));
    setObjectName(QStringLiteral("frmSelColumn"));
    // Two columns of items, as many rows as they need.
    m_list->setFlow(QListView::TopToBottom);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setGridSize(QSize(150, 22));
    auto* ok = new QPushButton(S("确定"));
    auto* cancel = new QPushButton(S("取消"));
    connect(ok, &QPushButton::clicked, this, &TfrmSelColumn::btnOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(340, 330);
}

QString TfrmSelColumn::keyOf(int windowNumber) {
    // For account X and window 12 the key is "SetCol_X_12", so each account keeps its own choice
    // per window.
    return QStringLiteral("SetCol_") + CurAcct + QLatin1Char('_') + QString::number(windowNumber);
}

void TfrmSelColumn::Init(int windowNumber, const QStringList& items, const QStringList& positions) {
    m_window = windowNumber;
    m_positions = positions;
    m_list->clear();
    // Empty parts are dropped, so a stored empty value gives an empty list and every item is
    // ticked.
    const QStringList stored =
        LoadVisibleColumns(*dmPublic, key()).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QListWidgetItem(items[i], m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An item without a matching position reads as an empty string, which the list never
        // holds, so it is ticked only when nothing is stored.
        const bool shown = stored.isEmpty() || stored.contains(m_positions.value(i));
        item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmSelColumn::btnOkClick() {
    QStringList checked;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked)
            checked << m_positions.value(i);
    // On a failed save the dialog stays open with its ticks unchanged.
    if (!SaveVisibleColumns(*dmPublic, key(), checked.join(QLatin1Char(',')))) {
        Prompt::warning(S("数据保存失败!"));
        return;
    }
    accept();
}
