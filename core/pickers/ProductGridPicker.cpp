#include "core/pickers/ProductGridPicker.h"

#include "core/platform/DataQuery.h"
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
    const int column = columnOf(field);
    return column < 0 ? QVariant() : m_model->cell(row, column);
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

namespace {

// "field starts with text" as a range on the field's index. Both backends
// compare text without case by folding it (CITEXT, our NOCASE) and order the
// folded texts by code point, so the range runs from the folded text up to it
// with its last character moved one on. A text ending in a character that
// cannot move on is matched by LIKE instead.
void appendStartsWith(const QString& field, const QString& typed, QStringList& conditions,
                      QVariantList& values) {
    const QString low = typed.toLower();
    const QChar last = low.back();
    if (last.isSurrogate() || last.unicode() == 0xFFFF) {
        conditions.append(field + QStringLiteral(" LIKE ? ESCAPE '\\'"));
        values.append(SqlDialect::startsWithPattern(typed));
        return;
    }
    QString high = low;
    high.back() = QChar(char16_t(last.unicode() + 1));
    conditions.append(field + QStringLiteral(" >= ? AND ") + field + QStringLiteral(" < ?"));
    values << low << high;
}

// A search that holds fewer rows than this reads them through its own field's
// index and sorts them; a larger one walks the number index in page order.
constexpr int FewRows = 1000;

} // namespace

// Neither planner can tell how many rows a range over a case-folded text
// holds (PostgreSQL guesses one in two hundred for CITEXT), so a search for a
// rare name could walk the number index in page order past every product. A
// count capped at FewRows, read through the field's own index, says which way
// is short.
bool ProductGridPicker::fewRowsMatch(const QString& condition, const QVariantList& values) const {
    DataQuery query(dmPublic->acnDB);
    return TdmPublic::ExecQuery(query,
                                QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM ") +
                                    m_layout.table + condition + QStringLiteral(" LIMIT ?) probe"),
                                values + QVariantList{FewRows}, 1) &&
           !query.eof() && query.int64(0) < FewRows;
}

int ProductGridPicker::columnOf(const QString& field) const {
    for (int i = 0; i < m_layout.columns.size(); ++i) {
        if (m_layout.columns[i].key().compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool ProductGridPicker::runQuery(const QString& searchText) {
    QStringList fields;
    for (const Column& column : m_layout.columns)
        fields.append(column.name.isEmpty() ? column.field
                                            : column.field + QStringLiteral(" AS ") + column.name);
    const QString select =
        QStringLiteral("SELECT ") + (m_distinct ? QStringLiteral("DISTINCT ") : QString()) +
        fields.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + m_layout.table;
    QString where;
    QVariantList whereValues;
    bool ok = m_filter.appendConditions(where, whereValues);
    // A typed text is looked for at the start of the number, the name and the
    // mnemonic code, each through its index (or anywhere in them, unindexed,
    // when the layout says so).
    QStringList searches;
    QList<QVariantList> searchValues;
    QStringList searchFields;
    const QString typed = searchText.trimmed();
    if (!typed.isEmpty()) {
        for (const QString& field :
             {m_layout.numberField, m_layout.nameField, m_layout.pinyinField}) {
            if (field.isEmpty())
                continue;
            QStringList condition;
            QVariantList values;
            if (m_layout.anywhere) {
                condition.append(field + QStringLiteral(" LIKE ? ESCAPE '\\'"));
                values.append(SqlDialect::containsPattern(typed));
            } else {
                appendStartsWith(field, typed, condition, values);
            }
            searches.append(condition.join(QString()));
            searchValues.append(values);
            searchFields.append(field);
        }
    }
    const auto joined = [](const QString& text, const QString& condition) -> QString {
        if (condition.isEmpty())
            return text;
        return text + (text.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) +
               condition;
    };
    const int numberColumn = columnOf(m_layout.numberField);
    const int idColumn = columnOf(QStringLiteral("ID"));
    if (ok && m_filter.orderBy.isEmpty() && numberColumn >= 0 && idColumn >= 0) {
        // Paged by (number, ID), the order of their index.
        const QString number = m_layout.numberField;
        const QString order = QStringLiteral(" ORDER BY ") + number + QStringLiteral(", ID");
        const int pageRows = m_model->pageSize() + 1;
        // PostgreSQL puts rows without a number after the others, SQLite
        // before them; the page after a row reads on through both sides.
        const bool nullsLast = dmPublic->acnDB.backend() == Backend::PostgreSQL;
        QStringList searchOrAll = searches.isEmpty() ? QStringList{QString()} : searches;
        QList<QVariantList> searchOrAllValues =
            searches.isEmpty() ? QList<QVariantList>{{}} : searchValues;
        // The number's own search is read in its index order anyway.
        QList<bool> fewMatches;
        for (int s = 0; s < searches.size(); ++s)
            fewMatches.append(
                !m_layout.anywhere && searchFields[s] != number &&
                fewRowsMatch(joined(where, QLatin1Char('(') + searches[s] + QLatin1Char(')')),
                             whereValues + searchValues[s]));
        ok = m_model->setKeyedQuery([=](const QVariantList& last) {
            QStringList keys;
            QList<QVariantList> keyValues;
            if (last.isEmpty()) {
                keys.append(QString());
                keyValues.append(QVariantList());
            } else if (last.value(numberColumn).isNull()) {
                keys.append(number + QStringLiteral(" IS NULL AND ID > ?"));
                keyValues.append(QVariantList{last.value(idColumn)});
                if (!nullsLast) {
                    keys.append(number + QStringLiteral(" IS NOT NULL"));
                    keyValues.append(QVariantList());
                }
            } else {
                keys.append(QStringLiteral("(") + number + QStringLiteral(", ID) > (?, ?)"));
                keyValues.append(QVariantList{last.value(numberColumn), last.value(idColumn)});
                if (nullsLast) {
                    keys.append(number + QStringLiteral(" IS NULL"));
                    keyValues.append(QVariantList());
                }
            }
            PagedQueryModel::KeyedPage page;
            QStringList parts;
            for (int s = 0; s < searchOrAll.size(); ++s) {
                for (int k = 0; k < keys.size(); ++k) {
                    QString condition =
                        joined(where, searchOrAll[s].isEmpty()
                                          ? QString()
                                          : QLatin1Char('(') + searchOrAll[s] + QLatin1Char(')'));
                    page.values += whereValues + searchOrAllValues[s] + keyValues[k];
                    if (fewMatches.value(s)) {
                        // The subquery's LIMIT keeps either planner from
                        // merging it into the ordered walk.
                        parts.append(QStringLiteral("SELECT * FROM (") + select +
                                     joined(condition, keys[k]) + QStringLiteral(" LIMIT ?) few") +
                                     order);
                        page.values.append(FewRows);
                    } else {
                        parts.append(select + joined(condition, keys[k]) + order);
                    }
                    page.values.append(pageRows);
                }
            }
            if (parts.size() == 1) {
                page.statement = parts.first();
                page.values.removeLast();
                return page;
            }
            // Each part runs on its index up to a page; the parts meet in one order.
            for (int i = 0; i < parts.size(); ++i)
                parts[i] = QStringLiteral("SELECT * FROM (") + parts[i] +
                           QStringLiteral(" LIMIT ?) part") + QString::number(i);
            page.statement = parts.join(QStringLiteral(" UNION ")) + order;
            return page;
        });
    } else if (ok) {
        QString sql = select + where;
        QVariantList values = whereValues;
        if (!searches.isEmpty()) {
            sql =
                select + joined(where, QLatin1Char('(') + searches.join(QStringLiteral(") OR (")) +
                                           QLatin1Char(')'));
            for (const QVariantList& v : searchValues)
                values += v;
        }
        PickerFilter order = m_filter;
        if (order.orderBy.isEmpty() && !m_layout.numberField.isEmpty())
            order.orderBy.append(m_layout.numberField);
        ok = order.appendOrder(sql, QStringLiteral("ID")) && m_model->setQuery(sql, values);
    }
    if (!ok) {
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
