#pragma once

#include "staff/IntroStore.h"

#include <QWidget>
#include <optional>

class FooterGrid;
class PagedQueryModel;
class QTableView;
class TdmPublic;
class TfrmManEdit;

// "推荐表(&F3)": the recommendation list and its one editor.
class IntroPage : public QWidget {
    Q_OBJECT
public:
    explicit IntroPage(TdmPublic& dm, QWidget* parent = nullptr);
    ~IntroPage() override;

    void FirstShow();
    // Reads the list again, keeping the focus on the row of `focusId` when given.
    void Reload(qint64 focusId = 0);
    // The editor, made the first time, shown and brought to the front.
    void tbEdtInstClick();
    // Jumps to the recommender (0) or the recommended person (1) of the row in focus.
    void tbInManInstClick(int tag);
    void tbRptInstClick();

    int rowCount() const;
    std::optional<IntroStore::IntroRow> focusedRow() const;
    // Moves the focus by `step` rows; false at either end.
    bool moveFocus(int step);

    FooterGrid* dxdbgRecom = nullptr;
    PagedQueryModel* model() const { return m_model; }
    TfrmManEdit* editor() const { return m_editor; }
    static QString printCaption() { return QStringLiteral("推荐表"); }

signals:
    void personChosen(const QString& code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TdmPublic& m_dm;
    PagedQueryModel* m_model = nullptr;
    TfrmManEdit* m_editor = nullptr;
};
