// The algorithm page of the wage definition window.

#include "core/platform/DataQuery.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/NumberInput.h"
#include "core/widgets/TextInput.h"
#include "staff/AlgorithmHighlighter.h"
#include "staff/SalDefine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The value lists offered for the first items, by their position.
enum ValueList { StaffNumbers = 0, StaffNames, Organisations, Grades, Months };

// The field check's refusal, for what it lets through but the backends
// store apart, comments too (the whole text is kept): the lines holding it
// turn red. False then.
bool seenWhole(QPlainTextEdit* edit, AlgorithmHighlighter* highlighter) {
    // Splitting on newlines makes each index a 0-based line number, the numbering given to the
    // highlighter's error lines.
    const QStringList lines = edit->toPlainText().split(u'\n');
    QSet<int> unseen;
    for (int i = 0; i < lines.size(); ++i)
        if (WageFormula::holdsUnseen(lines.at(i)))
            unseen.insert(i);
    if (unseen.isEmpty())
        return true;
    // The lines are marked before the refusal, and what NumberInput::refuse returns is passed
    // back.
    highlighter->setErrorLines(unseen);
    return NumberInput::refuse(edit, TextInput::ControlMessage);
}

// A statement the check refuses fails the check and is never stored: the
// clerk is told why (the operator, the word), one line per statement. Those
// that only fail alone stay marked red, without a message.
void tellRefusedStatements(const WageFormula::CheckResult& result) {
    QStringList reasons;
    for (qsizetype i = 0; i < result.reasons.size(); ++i)
        if (!result.reasons.at(i).isEmpty() && !result.failsAlone.value(i))
            reasons << result.reasons.at(i);
    if (!reasons.isEmpty())
        Prompt::warning(reasons.join(u'\n'));
}

} // namespace

QWidget* TfrmSalDefine::buildAlgorithmsPage() {
    auto* page = new QWidget;
    cbAlgorithm = new QComboBox(page);
    // The combo is editable so that its text can be typed as the name of a new or renamed
    // algorithm, up to 50 characters.
    cbAlgorithm->setEditable(true);
    cbAlgorithm->lineEdit()->setMaxLength(50);
    memAlgorithm = new QPlainTextEdit(page);
    memAlgorithm->setLineWrapMode(QPlainTextEdit::NoWrap);
    highlighter = new AlgorithmHighlighter(memAlgorithm->document());
    lbItems = new QListWidget(page);
    lbValues = new QListWidget(page);
    cbDefineLock = new QCheckBox(S("锁定"), page);
    btnCheck = new QPushButton(S("检查"), page);
    btnEdtYes = new QPushButton(S("确认"), page);
    btnEdtNew = new QPushButton(S("新建"), page);
    btnEdtDel = new QPushButton(S("删除"), page);
    // One algorithm is in use: the wage run offers no choice either.
    btnEdtNew->setEnabled(false);

    // activated fires only on the clerk's picks, not on setCurrentIndex() calls, so
    // ShowAlgorithm's own setCurrentIndex() does not re-enter it.
    connect(cbAlgorithm, &QComboBox::activated, this, &TfrmSalDefine::ShowAlgorithm);
    connect(memAlgorithm, &QPlainTextEdit::textChanged, this, [this] { refreshCheckButton(); });
    connect(btnCheck, &QPushButton::clicked, this, [this] { CheckAlgorithm(false); });
    connect(btnEdtYes, &QPushButton::clicked, this, &TfrmSalDefine::btnEdtYesClick);
    connect(btnEdtNew, &QPushButton::clicked, this, &TfrmSalDefine::btnEdtNewClick);
    connect(btnEdtDel, &QPushButton::clicked, this, &TfrmSalDefine::btnEdtDelClick);
    connect(lbItems, &QListWidget::currentRowChanged, this, &TfrmSalDefine::showValues);
    connect(lbItems, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { insertItem(lbItems->row(item)); });
    connect(lbValues, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { insertValue(lbValues->row(item)); });
    // The lock sets read-only directly; LoadAlgorithms() applies it again after each reload.
    connect(cbDefineLock, &QCheckBox::toggled, memAlgorithm, &QPlainTextEdit::setReadOnly);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(S("算法名称："), page));
    top->addWidget(cbAlgorithm, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {btnCheck, btnEdtYes, btnEdtNew, btnEdtDel})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(cbDefineLock);
    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(memAlgorithm, 1);
    left->addLayout(buttons);
    auto* help = new QVBoxLayout;
    help->addWidget(new QLabel(S("工资算法编辑提示："), page));
    help->addWidget(new QLabel(S("工资项："), page));
    help->addWidget(lbItems, 1);
    help->addWidget(new QLabel(S("取值："), page));
    help->addWidget(lbValues, 1);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left, 3);
    layout->addLayout(help, 1);
    return page;
}

void TfrmSalDefine::LoadAlgorithms() {
    // Each showing of the page rereads the list, dropping unsaved text and any new-algorithm mode.
    m_algorithms = WageItems::loadAlgorithms(m_dm);
    m_newAlgorithm = false;
    cbAlgorithm->clear();
    for (const auto& algorithm : m_algorithms)
        cbAlgorithm->addItem(algorithm.name);
    if (m_algorithms.isEmpty()) {
        cbAlgorithm->setCurrentIndex(-1);
        memAlgorithm->clear();
    } else {
        // An empty list clears the editor but leaves the combo's edit text as it was.
        ShowAlgorithm(0);
    }
    lbItems->clear();
    // The first five rows of this list are the ones ValueList gives values for.
    lbItems->addItems(WageFormula::itemNames(m_dm));
    lbValues->clear();
    m_valuesOf = -1;
    RebuildSalaryEx();
    memAlgorithm->setReadOnly(cbDefineLock->isChecked());
}

void TfrmSalDefine::RebuildSalaryEx() {
    WageFormula::rebuildSalaryEx(m_dm);
}

void TfrmSalDefine::ShowAlgorithm(int index) {
    if (index < 0 || index >= m_algorithms.size())
        return;
    cbAlgorithm->setCurrentIndex(index);
    // Old error marks are cleared before the new text goes in, so they cannot land on the wrong
    // lines.
    highlighter->setErrorLines({});
    memAlgorithm->setPlainText(m_algorithms[index].text);
    // For stored text, the check button opens only when its flag is 1; btnEdtYesClick stores
    // entries with flag 0.
    btnCheck->setEnabled(m_algorithms[index].flag == 1);
}

void TfrmSalDefine::refreshCheckButton() {
    const int index = cbAlgorithm->currentIndex();
    // With no current algorithm, or a new one, the check is always available.
    if (index < 0 || index >= m_algorithms.size() || m_newAlgorithm) {
        btnCheck->setEnabled(true);
        return;
    }
    // Edited text always opens the check. Unchanged text without marks goes back to the stored
    // flag, and unchanged text with marks leaves the button as it is.
    if (memAlgorithm->toPlainText() != m_algorithms[index].text)
        btnCheck->setEnabled(true);
    else if (highlighter->errorLines().isEmpty())
        btnCheck->setEnabled(m_algorithms[index].flag == 1);
}

bool TfrmSalDefine::CheckAlgorithm(bool save) {
    if (save) {
        // btnEdtYesClick returns nothing, so success is read from the error marks left afterwards.
        btnEdtYesClick();
        return highlighter->errorLines().isEmpty();
    }
    // The whole-text scan runs before the formula check, and a refusal there stops the check.
    if (!seenWhole(memAlgorithm, highlighter))
        return false;
    const WageFormula::CheckResult result = WageFormula::check(m_dm, memAlgorithm->toPlainText());
    highlighter->setErrorLines(result.errorLines);
    // After a pass, the button stays disabled until refreshCheckButton() sees the text change.
    btnCheck->setEnabled(!result.passed);
    tellRefusedStatements(result);
    return result.passed;
}

void TfrmSalDefine::btnEdtYesClick() {
    if (cbDefineLock->isChecked())
        return;
    // The lock stops the save first; then the field check and the whole-text scan must both pass.
    if (!TextInput::checkFields(pages->widget(AlgorithmsPage)) ||
        !seenWhole(memAlgorithm, highlighter))
        return;
    const int index = cbAlgorithm->currentIndex();
    // Changing an existing algorithm needs a valid current index; a new one needs none.
    if (!m_newAlgorithm && (index < 0 || index >= m_algorithms.size()))
        return;
    const QString text = memAlgorithm->toPlainText();
    const QString name = cbAlgorithm->currentText().trimmed();
    // For a new algorithm, the old name equals the new one and the id passed is 0.
    const QString oldName = m_newAlgorithm ? name : m_algorithms[index].name;
    const WageItems::AlgorithmSave saved = WageItems::saveAlgorithm(
        m_dm, m_newAlgorithm ? 0 : m_algorithms[index].id, oldName, name, text);
    // The marks are set from the save's check before any outcome is tested, so they also show when
    // the text is too long.
    highlighter->setErrorLines(saved.check.errorLines);
    if (saved.tooLong) {
        Prompt::warning(S("算法文本不能超过255个字符!"));
        return;
    }
    if (!saved.check.passed) {
        btnCheck->setEnabled(true);
        tellRefusedStatements(saved.check);
        return;
    }
    if (!saved.stored) {
        Prompt::error(S("数据保存失败!"));
        return;
    }
    btnCheck->setEnabled(false);
    // The entry is kept with flag 0, so showing it again leaves the check button disabled until
    // the text changes.
    const WageItems::Algorithm entry{saved.id, name, text, 0};
    if (m_newAlgorithm) {
        m_newAlgorithm = false;
        // A new entry goes in at index 0 in both m_algorithms and the combo, keeping their indexes
        // aligned.
        m_algorithms.prepend(entry);
        cbAlgorithm->insertItem(0, name);
        cbAlgorithm->setCurrentIndex(0);
    } else {
        m_algorithms[index] = entry;
        cbAlgorithm->setItemText(index, name);
    }
}

void TfrmSalDefine::btnEdtNewClick() {
    if (cbDefineLock->isChecked())
        return;
    cbAlgorithm->setCurrentIndex(-1);
    cbAlgorithm->setEditText(QString());
    highlighter->setErrorLines({});
    memAlgorithm->clear();
    // With index -1 and this flag set, 确认 saves the text as a new algorithm with id 0.
    m_newAlgorithm = true;
}

void TfrmSalDefine::btnEdtDelClick() {
    if (cbDefineLock->isChecked())
        return;
    const int index = cbAlgorithm->currentIndex();
    // A failed delete returns with the list untouched. With no valid index nothing is deleted, but
    // the display is still reset below.
    if (index >= 0 && index < m_algorithms.size()) {
        if (!WageItems::deleteAlgorithm(m_dm, m_algorithms[index])) {
            Prompt::error(S("数据保存失败!"));
            return;
        }
        m_algorithms.removeAt(index);
        cbAlgorithm->removeItem(index);
    }
    if (m_algorithms.isEmpty()) {
        cbAlgorithm->setCurrentIndex(-1);
        cbAlgorithm->setEditText(QString());
        highlighter->setErrorLines({});
        memAlgorithm->clear();
    } else {
        ShowAlgorithm(0);
    }
}

void TfrmSalDefine::showValues(int itemRow) {
    lbValues->clear();
    // m_valuesOf is kept so insertValue() knows whether to quote what it inserts.
    m_valuesOf = itemRow;
    const char* statement = nullptr;
    switch (itemRow) {
    case StaffNumbers:
        statement = "SELECT ManID FROM tabMan ORDER BY ManID";
        break;
    case StaffNames:
        statement = "SELECT ManName FROM tabMan ORDER BY ManID";
        break;
    case Organisations:
        statement = "SELECT OrgName FROM tabOrg ORDER BY OrgID";
        break;
    case Grades:
        statement = "SELECT MyCode FROM TabRule WHERE TypeID > 0 ORDER BY TypeID";
        break;
    case Months:
        for (int month = 1; month <= 12; ++month)
            lbValues->addItem(QString::number(month));
        return;
    default:
        return;
    }
    DataQuery query(m_dm.acnDB);
    // A failed query leaves the value list empty.
    if (!TdmPublic::ExecQuery(query, S(statement), {}, 1))
        return;
    for (; !query.eof(); query.next())
        lbValues->addItem(query.text(0));
}

void TfrmSalDefine::insertItem(int itemRow) {
    if (cbDefineLock->isChecked() || itemRow < 0 || itemRow >= lbItems->count())
        return;
    // The surrounding spaces keep the item name from running into the text beside it.
    memAlgorithm->insertPlainText(S(" ") + lbItems->item(itemRow)->text() + S(" "));
    // The clerk goes on typing where the name went in.
    memAlgorithm->setFocus();
}

void TfrmSalDefine::insertValue(int valueRow) {
    if (cbDefineLock->isChecked() || valueRow < 0 || valueRow >= lbValues->count())
        return;
    QString value = lbValues->item(valueRow)->text();
    // Months go in as bare numbers; every other value goes in as a quoted literal, so a'b becomes
    // 'a''b'.
    if (m_valuesOf == Months) {
        memAlgorithm->insertPlainText(S(" ") + value + S(" "));
    } else {
        // A name with a quote in it stays one literal.
        value.replace(QChar(u'\''), S("''"));
        memAlgorithm->insertPlainText(S(" '") + value + S("' "));
    }
    memAlgorithm->setFocus();
}
