#include "core/pickers/ProductGridPicker.h"

#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlDialect.h"
#include "core/widgets/PagedQueryModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

ProductGridPicker::ProductGridPicker(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new QTableView(this);
    m_model = new PagedQueryModel(dmPublic->acnDB, this);
    m_model->setPageSize(100);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setSectionsMovable(false);
    m_grid->setWordWrap(false);
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    layout->addWidget(m_grid);
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            takeRowAndClose(index.row());
    });
    resize(320, 240);
}

ProductGridPicker::~ProductGridPicker() = default;

int ProductGridPicker::loadedRows() const {
    return m_model->rowCount();
}

int ProductGridPicker::currentRow() const {
    return m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1;
}

QAbstractItemView* ProductGridPicker::listView() const {
    return m_grid;
}

QSize ProductGridPicker::sizeHint() const {
    int width = 2 * m_grid->frameWidth() + m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (!m_grid->isColumnHidden(column))
            width += m_grid->columnWidth(column);
    }
    return {std::max(width, 200), 240};
}

QVariant ProductGridPicker::value(int row, const QString& field) const {
    for (int i = 0; i < m_layout.columns.size(); ++i) {
        if (m_layout.columns[i].key().compare(field, Qt::CaseInsensitive) == 0)
            return m_model->cell(row, i);
    }
    return {};
}

bool ProductGridPicker::load(const Layout& layout, const PickerFilter& filter, bool distinct) {
    m_layout = layout;
    m_filter = filter;
    m_distinct = distinct;
    if (!runQuery(QString()))
        return false;
    if (m_model->rowCount() > 0)
        readRow(0);
    return true;
}

bool ProductGridPicker::runQuery(const QString& searchText) {
    QStringList fields;
    for (const Column& column : m_layout.columns)
        fields.append(column.name.isEmpty() ? column.field
                                            : column.field + QStringLiteral(" AS ") + column.name);
    QString sql = QStringLiteral("SELECT ") +
                  (m_distinct ? QStringLiteral("DISTINCT ") : QString()) +
                  fields.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + m_layout.table;
    QVariantList values;
    bool ok = m_filter.appendConditions(sql, values);
    const QString typed = searchText.trimmed();
    if (ok && !typed.isEmpty()) {
        QStringList any;
        if (!m_layout.numberField.isEmpty()) {
            any.append(m_layout.numberField + QStringLiteral(" LIKE ? ESCAPE '\\'"));
            values.append(SqlDialect::startsWithPattern(typed));
        }
        if (!m_layout.nameField.isEmpty()) {
            any.append(m_layout.nameField + QStringLiteral(" LIKE ? ESCAPE '\\'"));
            values.append(SqlDialect::containsPattern(typed));
        }
        if (!m_layout.pinyinField.isEmpty()) {
            any.append(m_layout.pinyinField + QStringLiteral(" LIKE ? ESCAPE '\\'"));
            values.append(SqlDialect::startsWithPattern(typed.toUpper()));
        }
        sql += (m_filter.conditions.isEmpty() && m_filter.memberships.isEmpty()
                    ? QStringLiteral(" WHERE (")
                    : QStringLiteral(" AND (")) +
               any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    PickerFilter order = m_filter;
    if (order.orderBy.isEmpty() && !m_layout.numberField.isEmpty())
        order.orderBy.append(m_layout.numberField);
    ok = ok && order.appendOrder(sql, QStringLiteral("ID"));
    if (!ok || !m_model->setQuery(sql, values)) {
        m_model->clear();
        applyColumns();
        Prompt::warning(QStringLiteral("读取商品资料失败！"));
        return false;
    }
    applyColumns();
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
    return true;
}

void ProductGridPicker::applyColumns() {
    QStringList captions;
    for (const Column& column : m_layout.columns)
        captions.append(column.caption);
    m_model->setCaptions(captions);
    for (int i = 0; i < m_layout.columns.size(); ++i) {
        const Column& column = m_layout.columns[i];
        const bool shown = !column.caption.isEmpty();
        m_grid->setColumnHidden(i, !shown);
        if (shown)
            m_grid->setColumnWidth(i, column.width);
    }
}

void ProductGridPicker::search(const QString& text) {
    runQuery(text);
}

bool ProductGridPicker::takeCurrent() {
    const int row = currentRow();
    if (row < 0)
        return false;
    readRow(row);
    emit rowTaken();
    return true;
}

void ProductGridPicker::takeRowAndClose(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_grid->setCurrentIndex(m_model->index(row, 0));
    readRow(row);
    emit rowTaken();
    ClosePopupForm(this, true);
}

bool ProductGridPicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (currentRow() >= 0)
                takeRowAndClose(currentRow());
            else
                ClosePopupForm(this, false);
            return true;
        case Qt::Key_Escape:
            ClosePopupForm(this, false);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
