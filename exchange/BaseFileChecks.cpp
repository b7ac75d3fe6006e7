#include "exchange/BaseFileChecks.h"

#include "core/platform/DataQuery.h"
#include "exchange/CopySteps.h"
#include "exchange/ExchangeFiles.h"
#include "exchange/MasterReferences.h"
#include "masterdata/CategoryTree.h"

#include <QHash>
#include <QSet>

namespace CopyEngine {
namespace BaseFileChecks {
namespace {

using ExchangeSteps::BaseTable;
using MasterReferences::Holds;
using MasterReferences::MasterTable;

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A refusal listing at most 20 of the rows it names.
QString listed(const QString& heading, const QStringList& rows) {
    const qsizetype shown = std::min<qsizetype>(rows.size(), 20);
    QString text = heading + S("\n") + rows.mid(0, shown).join(S("\n"));
    if (rows.size() > shown)
        text += S("\n……共 ") + QString::number(rows.size()) + S(" 项");
    return text;
}

// A row of the file as a message names it: "商品 P501（ID 501）",
// "商品类别 ID 5", "价格资料 ID 7".
QString labelOf(const BaseTable& table, const QVariantList& row) {
    const QString key = row[0].toString();
    const MasterTable* master = MasterReferences::masterOf(table.table);
    if (!master) // the price rules, the one base table that is no master
        return S("价格资料 ID ") + key;
    if (master->number.isEmpty())
        return master->title + S(" ID ") + key;
    return master->title + S(" ") + row[indexOf(table.columns, master->number)].toString() +
           S("（ID ") + key + S("）");
}

// A number compared as the windows' joins compare it: without regard to
// case, spaces and all.
QString asJoined(const QVariant& number) {
    return number.toString().toCaseFolded();
}

// Rows of a table the set keeps unique by its key that the file brings more
// than once (where only a key's first row is written, the others are not).
// The types are keyed by their IDs though the schema does not say so: the
// windows and joins find a type by its ID.
QStringList keysBroughtTwice(const QList<BaseTable>& tables, const QList<LoadedTable>& loaded) {
    QStringList twice;
    for (int t = 0; t < tables.size(); ++t) {
        if (!loaded[t].present || tables[t].firstRowPerKey ||
            (!ExchangeFiles::uniqueBy(tables[t].table, tables[t].columns.first().name) &&
             !MasterReferences::masterOf(tables[t].table)))
            continue;
        QHash<QString, int> rows;
        QStringList order;
        QHash<QString, QString> labels;
        for (const QVariantList& row : loaded[t].rows) {
            const QString key = row[0].toString().toLower();
            if (!rows.contains(key)) {
                order << key;
                labels.insert(key, labelOf(tables[t], row));
            }
            ++rows[key];
        }
        for (const QString& key : order)
            if (rows.value(key) > 1)
                twice << labels.value(key) + S("（") + QString::number(rows.value(key)) +
                             S(" 行）");
    }
    return twice;
}

// Numbers of a master that the set's rows name by number (a product's, in
// the bills of materials) brought by more than one of the file's rows: each
// such row would find them all.
QStringList numbersBroughtTwice(const QList<BaseTable>& tables, const QList<LoadedTable>& loaded) {
    QStringList twice;
    for (int t = 0; t < tables.size(); ++t) {
        const MasterTable* master = MasterReferences::masterOf(tables[t].table);
        if (!loaded[t].present || !master || master->number.isEmpty())
            continue;
        bool namedByNumber = false;
        for (const auto& reference : MasterReferences::references())
            namedByNumber |= reference.master == master->master && reference.holds == Holds::Number;
        if (!namedByNumber)
            continue;
        const int numberAt = indexOf(tables[t].columns, master->number);
        QHash<QString, QStringList> rows; // by number as joined
        QStringList firstNumbers;
        for (const QVariantList& row : loaded[t].rows) {
            const QString number = row[numberAt].toString();
            if (number.isEmpty())
                continue;
            QStringList& same = rows[asJoined(number)];
            if (same.isEmpty())
                firstNumbers << number;
            same << number + S("（ID ") + row[0].toString() + S("）");
        }
        for (const QString& number : firstNumbers)
            if (const QStringList& same = rows[asJoined(number)]; same.size() > 1)
                twice << master->title + S("编号 ") + number + S("：") + same.join(S("、"));
    }
    return twice;
}

// The rows of `table` that the set's documents name and the file would take
// away or give another number ("商品 P501（ID 501）"); nullopt when the set
// cannot be read. A row named by its key must come back under that key with
// its number; a row named by its number (a bill of materials' product) must
// come back with that number, under whatever key. Numbers compare as the
// windows' joins compare them.
std::optional<QStringList> rowsTakenAway(DbConnection& set, const MasterTable& named,
                                         const QList<QString>& replaced,
                                         const QList<QVariantList>& fileRows,
                                         const QList<ExchangeSteps::Column>& columns,
                                         QString* why) {
    const int numberAt = named.number.isEmpty() ? 0 : indexOf(columns, named.number);
    QHash<QString, QString> inFile; // key (lower case) -> number
    QSet<QString> numbersInFile;    // as joined
    for (const QVariantList& row : fileRows) {
        const QString key = row[0].toString().trimmed().toLower();
        if (!inFile.contains(key))
            inFile.insert(key, row[numberAt].toString());
        numbersInFile.insert(asJoined(row[numberAt]));
    }
    const QString& key = named.key;
    const QString number = named.number.isEmpty() ? key : named.number;
    QStringList lost;
    QSet<QString> said; // keys (lower case) already listed
    for (const Holds holds : {Holds::Key, Holds::Number}) {
        if (holds == Holds::Number && named.number.isEmpty())
            break;
        const QString where =
            holds == Holds::Key ? S("CAST(") + key + S(" AS VARCHAR(50))") : number;
        DataQuery query(set);
        if (!query.run(S("SELECT ") + key + S(", ") + number + S(" FROM ") + named.table +
                           S(" WHERE ") + where + S(" IN (") +
                           MasterReferences::namedValues(named.master, holds, replaced) + S(")"),
                       {}, 1)) {
            *why = query.lastErrorText();
            return std::nullopt;
        }
        for (; !query.eof(); query.next()) {
            const QString rowKey = query.text(0).trimmed().toLower();
            const auto it = inFile.constFind(rowKey);
            const bool kept = holds == Holds::Key
                                  ? it != inFile.cend() && asJoined(*it) == asJoined(query.text(1))
                                  : numbersInFile.contains(asJoined(query.text(1)));
            if (kept || said.contains(rowKey))
                continue;
            said.insert(rowKey);
            lost << named.title + S(" ") + query.text(1) + S("（ID ") + query.text(0) +
                        (it == inFile.cend() ? S("，文件中没有）")
                                             : QString(S("，文件中编号为“") + *it + S("”）")));
        }
    }
    return lost;
}

// The keys of a master the set holds once the file is in: the file's when it
// carries the master's table, else the set's own. `inFile` is set to which.
std::optional<QSet<qint64>> keysAfterImport(DbConnection& set, const MasterTable& master,
                                            const QList<BaseTable>& tables,
                                            const QList<LoadedTable>& loaded, bool* inFile,
                                            QString* why) {
    QSet<qint64> keys;
    for (int t = 0; t < tables.size(); ++t)
        if (loaded[t].present && tables[t].table.compare(master.table, Qt::CaseInsensitive) == 0) {
            *inFile = true;
            for (const QVariantList& row : loaded[t].rows)
                keys.insert(row[0].toLongLong());
            return keys;
        }
    *inFile = false;
    DataQuery query(set);
    if (!query.run(S("SELECT ") + master.key + S(" FROM ") + master.table, {}, 1)) {
        *why = query.lastErrorText();
        return std::nullopt;
    }
    for (; !query.eof(); query.next())
        keys.insert(query.int64(0));
    return keys;
}

// Whether a link of 0 or less may name nothing: a type's parent (-1 marks
// the root; the tree check follows any other) and a price rule of a kind
// without a product or client (-1). A product's or client's type always
// names one: a client of no type is of type 0, the root.
bool linkMayNameNothing(const MasterReferences::Reference& reference) {
    const bool typeOfARow = (reference.master == MasterReferences::Master::ProductType ||
                             reference.master == MasterReferences::Master::ClientType) &&
                            MasterReferences::masterOf(reference.table) !=
                                &MasterReferences::masterOf(reference.master);
    return !typeOfARow;
}

// The file's rows that name by its key a row the set would not hold once the
// file is in ("商品 P501（ID 501）：商品类别 ID 99，文件中没有"); nullopt when
// the set cannot be read.
std::optional<QStringList> linksToWhatIsMissing(DbConnection& set, const QList<BaseTable>& tables,
                                                const QList<LoadedTable>& loaded, QString* why) {
    struct Keys {
        bool inFile = false;
        QSet<qint64> keys;
    };
    QHash<int, Keys> after; // by master
    QStringList missing;
    for (int t = 0; t < tables.size(); ++t) {
        if (!loaded[t].present)
            continue;
        for (const auto& reference : MasterReferences::references()) {
            const int at = indexOf(tables[t].columns, reference.column);
            if (reference.holds != Holds::Key || at < 0 ||
                reference.table.compare(tables[t].table, Qt::CaseInsensitive) != 0)
                continue;
            const MasterTable& named = MasterReferences::masterOf(reference.master);
            if (!after.contains(int(reference.master))) {
                Keys read;
                const auto keys = keysAfterImport(set, named, tables, loaded, &read.inFile, why);
                if (!keys)
                    return std::nullopt;
                read.keys = *keys;
                after.insert(int(reference.master), read);
            }
            const Keys& held = after[int(reference.master)];
            for (const QVariantList& row : loaded[t].rows) {
                bool number = false;
                const qint64 key = row[at].toLongLong(&number);
                if (!number || (key <= 0 && linkMayNameNothing(reference)) ||
                    held.keys.contains(key))
                    continue;
                missing << labelOf(tables[t], row) + S("：") + named.title + S(" ID ") +
                               QString::number(key) +
                               (held.inFile ? S("，文件中没有") : S("，本账套中没有"));
            }
        }
    }
    return missing;
}

// A path or a cycle of types is shown by at most this many IDs.
constexpr qsizetype ShownIds = 4;

// Where a type's parents lead: to the root (the type's level below it) or
// elsewhere (`end`, `steps` away: the parent the file lacks, or the first
// type of a cycle met; a type of a cycle is its own end).
struct Reach {
    enum State : quint8 { Unseen, OnWalk, Done };
    State state = Unseen;
    bool rooted = false;
    bool onCycle = false;
    int level = 0;
    qint64 end = 0;
    int steps = 0;
};

// The type trees the file brings, as the windows draw them: from one root
// (a type whose parent is -1; for the client types type 0, which clients of
// no type fall under) down through the types naming their parents, at most
// CategoryTree::DeepestLevel levels. A type the tree would leave out is
// named: one that is its own parent, a cycle (once, by a few of its IDs),
// one whose parents end elsewhere; of the types deeper than the windows
// draw, a few and how many. Every type's parents are followed once, so a
// file of many types is answered at once and in few words.
QStringList typeTreeFaults(const QList<BaseTable>& tables, const QList<LoadedTable>& loaded) {
    struct Tree {
        MasterReferences::Master master;
        const char* parentColumn;
        std::optional<qint64> root; // the root's ID when it is fixed
    };
    static const Tree trees[] = {
        {MasterReferences::Master::ProductType, "pPrdtType", std::nullopt},
        {MasterReferences::Master::ClientType, "pCltType", 0},
    };
    constexpr qint64 RootsParent = -1;
    constexpr qsizetype TooDeepNamed = 3;
    QStringList faults;
    for (const Tree& tree : trees) {
        const MasterTable& master = MasterReferences::masterOf(tree.master);
        int t = 0;
        while (t < tables.size() && tables[t].table.compare(master.table, Qt::CaseInsensitive) != 0)
            ++t;
        if (t == tables.size() || !loaded[t].present)
            continue;
        const int parentAt = indexOf(tables[t].columns, S(tree.parentColumn));
        QList<qint64> ids;     // in the file's order
        QList<qint64> parents; // of ids
        QHash<qint64, int> placeOf;
        for (const QVariantList& row : loaded[t].rows) {
            bool keyRead = false;
            const qint64 key = row[0].toLongLong(&keyRead);
            if (!keyRead || placeOf.contains(key))
                continue;
            placeOf.insert(key, int(ids.size()));
            ids << key;
            parents << row[parentAt].toLongLong();
        }
        // The window's root: the first type of parent -1 by ID, or the fixed one.
        std::optional<qint64> root;
        for (qsizetype i = 0; i < ids.size(); ++i)
            if (parents[i] == RootsParent &&
                (tree.root ? ids[i] == *tree.root : !root || ids[i] < *root))
                root = ids[i];
        if (!root) {
            if (!ids.isEmpty() || tree.root)
                faults << master.title + S("：文件中没有总分类") +
                              (tree.root
                                   ? S("（ID ") + QString::number(*tree.root) + S("，上级 -1）")
                                   : S("（上级 -1）"));
            continue;
        }
        const auto up = [&](int i) { return placeOf.value(parents[i], -1); };
        // `length` IDs from the type at `from` up through its parents, the
        // last being `last`; the middle of a longer run left out.
        const auto shownPath = [&](int from, qsizetype length, qint64 last) {
            QStringList shown;
            const qsizetype walked = std::min(length, ShownIds) - 1;
            for (qsizetype k = 0; k < walked; ++k, from = up(from))
                shown << QString::number(ids[from]);
            if (length > ShownIds)
                shown << S("…");
            shown << QString::number(last);
            return shown.join(S(" → "));
        };
        const QString title = master.title + S(" ID ");
        QList<Reach> reach(ids.size());
        reach[placeOf.value(*root)] = {Reach::Done, true, false, 0, 0, 0};
        QList<int> walk;
        for (int start = 0; start < ids.size(); ++start) {
            if (reach[start].state != Reach::Unseen)
                continue;
            walk.clear();
            int at = start;
            for (; at >= 0 && reach[at].state == Reach::Unseen; at = up(at)) {
                reach[at].state = Reach::OnWalk;
                walk << at;
            }
            // The walk stopped at a parent the file lacks (-1), at a type
            // already followed, or at one of this walk: a cycle.
            qsizetype below = walk.size();
            if (at >= 0 && reach[at].state == Reach::OnWalk) {
                below = walk.indexOf(at);
                const qsizetype members = walk.size() - below;
                for (qsizetype k = below; k < walk.size(); ++k)
                    reach[walk[k]] = {Reach::Done, false, true, 0, ids[walk[k]], 0};
                faults << title + QString::number(ids[at]) + S("：") +
                              (members == 1
                                   ? S("上级是它自己")
                                   : S("上级循环（") + shownPath(at, members + 1, ids[at]) +
                                         (members + 1 > ShownIds
                                              ? S("，共 ") + QString::number(members) + S(" 个类别")
                                              : QString()) +
                                         S("）"));
            }
            for (qsizetype k = below - 1; k >= 0; --k) {
                const int parent = up(walk[k]);
                Reach& it = reach[walk[k]];
                it.state = Reach::Done;
                if (parent < 0) {
                    it.end = parents[walk[k]];
                    it.steps = 1;
                } else if (reach[parent].rooted) {
                    it.rooted = true;
                    it.level = reach[parent].level + 1;
                } else {
                    it.end = reach[parent].end;
                    it.steps = reach[parent].steps + 1;
                }
            }
        }
        QList<qint64> tooDeep;
        for (int i = 0; i < ids.size(); ++i) {
            const Reach& it = reach[i];
            if (it.onCycle)
                continue;
            if (!it.rooted)
                faults << title + QString::number(ids[i]) + S("：上级不通到总分类（") +
                              shownPath(i, it.steps + 1, it.end) + S("）");
            else if (it.level > CategoryTree::DeepestLevel)
                tooDeep << ids[i];
        }
        if (!tooDeep.isEmpty()) {
            QStringList named;
            for (qsizetype k = 0; k < std::min(tooDeep.size(), TooDeepNamed); ++k)
                named << QString::number(tooDeep[k]);
            faults << title + named.join(S("、")) +
                          (tooDeep.size() > TooDeepNamed
                               ? S(" 等共 ") + QString::number(tooDeep.size()) + S(" 个")
                               : QString()) +
                          S("：在总分类下超过 ") + QString::number(CategoryTree::DeepestLevel) +
                          S(" 层");
        }
    }
    return faults;
}

} // namespace

std::optional<QString> refusal(DbConnection& set, const QList<BaseTable>& tables,
                               const QList<LoadedTable>& loaded, QString* why) {
    if (const QStringList twice = keysBroughtTwice(tables, loaded); !twice.isEmpty())
        return listed(S("文件中以下资料的 ID 重复，不能导入："), twice);
    if (const QStringList twice = numbersBroughtTwice(tables, loaded); !twice.isEmpty())
        return listed(S("文件中的编号重复，不能导入："), twice);
    // Base data replaces this set's, but never takes away, or points elsewhere,
    // what the set's documents and the masters it keeps name: such a row must
    // come back with its number. The tables the file replaces name nothing
    // that stays.
    QList<QString> replaced;
    for (int t = 0; t < tables.size(); ++t)
        if (loaded[t].present)
            replaced << tables[t].table.toLower();
    QStringList lost;
    for (int t = 0; t < tables.size(); ++t) {
        const MasterTable* named = MasterReferences::masterOf(tables[t].table);
        if (!loaded[t].present || !named)
            continue;
        const auto rows =
            rowsTakenAway(set, *named, replaced, loaded[t].rows, tables[t].columns, why);
        if (!rows)
            return std::nullopt;
        lost << *rows;
    }
    if (!lost.isEmpty())
        return listed(S("本账套的单据用到以下资料，文件中没有或编号不同，不能导入："), lost);
    // The file's own rows are whole too: what they name comes with the file
    // or, when the file does not carry that table, stays in the set.
    const auto unnamed = linksToWhatIsMissing(set, tables, loaded, why);
    if (!unnamed)
        return std::nullopt;
    if (!unnamed->isEmpty())
        return listed(S("文件中的资料用到了没有的资料，不能导入："), *unnamed);
    if (const QStringList faults = typeTreeFaults(tables, loaded); !faults.isEmpty())
        return listed(S("文件中的类别上下级有误，不能导入："), faults);
    return QString();
}

} // namespace BaseFileChecks
} // namespace CopyEngine
