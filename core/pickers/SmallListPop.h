#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QTableWidget;

// One entry of the small lookup list.
struct FindRec {
    QString ID;
    QString Name;
};

// A modal lookup list (staff, products, organisations) with type-ahead:
// digits and letters build a search text, shown as the window caption, and
// the first entry whose code (or, after a right-click on the name column,
// the pinyin initials of its name) begins with it is chosen. Enter takes
// the choice, Esc and Home cancel.
class TfrmSmall : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSmall(QWidget* parent = nullptr);

    // 0 staff (TabMan), 1 products (TabProduct), 3 organisations (TabOrg),
    // each by ID. False (an empty list) when the kind is unknown or the query failed.
    bool LoadList(int kind);
    // The chosen entry, or the first of the list when none was chosen.
    FindRec GetFindRec() const;

    const QList<FindRec>& records() const { return m_records; }
    QTableWidget* grid() const { return m_grid; }
    int searchColumn() const { return m_searchColumn; }
    int chosenIndex() const { return m_chosen; }
    // The text typed so far (the caption); a caller may start it with the
    // character that opened the list.
    QString typedText() const { return windowTitle(); }
    void setTypedText(const QString& text);
    // Makes a column the search column: the typed text is cleared and the
    // list is sorted by that column.
    void setSearchColumn(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillGrid();
    void findTyped();
    QString searchKey(const FindRec& record) const;
    void onCurrentRowChanged(int row);

    QTableWidget* m_grid = nullptr;
    QList<FindRec> m_records;
    int m_searchColumn = 0;
    int m_chosen = -1;
    int m_kind = 0;
    bool m_lastKeyTyped = true;
    bool m_filling = false;
};
