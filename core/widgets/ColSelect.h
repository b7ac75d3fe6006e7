#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <optional>

class QListWidget;
class TdmPublic;

// Per-user column lists of the report windows (tabVisiCol by key).
QString LoadVisibleColumns(TdmPublic& dm, const QString& key);
bool SaveVisibleColumns(TdmPublic& dm, const QString& key, const QString& columns);

// The visible columns stored for a window number in tabvisible: nothing when
// no row or an empty list is stored (then every column shows), else the
// column positions in the order stored.
std::optional<QList<int>> LoadVisibleColumnList(int winFlag);
// Stores the positions, comma-separated, in the window's row (made when missing).
bool SaveVisibleColumnList(int winFlag, const QList<int>& columns);

// "可视列选择": ticks the columns a window shows.
class TfrmColSelect : public QDialog {
    Q_OBJECT
public:
    explicit TfrmColSelect(QWidget* parent = nullptr);

    void LoadColumns(int winFlag, const QStringList& captions);
    // "确定": stores the ticked positions and closes with OK.
    void tbOkClick();

    QListWidget* list() const { return m_list; }
    QList<int> checkedColumns() const;

private:
    QListWidget* m_list;
    int m_winFlag = 0;
};
