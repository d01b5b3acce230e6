// The lists' column adapter offering a long source in batches: what it offers is always the
// source's first rows, in step with the source's resets, insertions and removals, and fetching
// reaches every row.
#include "ui/main/fieldtablemodel.h"

#include <QTest>

namespace {

// A list of keys in a column named "key", changed the ways a source model changes.
class KeyList : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_keys.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (!i.isValid() || role != Qt::DisplayRole) return {};
        return i.column() == 1 ? QVariant(m_keys.at(i.row())) : QVariant(QStringLiteral("other"));
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return section == 1 ? QStringLiteral("key") : QStringLiteral("other");
        return {};
    }
    int key(int row) const { return m_keys.at(row); }

    void reset(int rows)
    {
        beginResetModel();
        m_keys.clear();
        for (int r = 0; r < rows; ++r)
            m_keys << ++m_next;
        endResetModel();
    }
    void insert(int first, int count)
    {
        beginInsertRows({}, first, first + count - 1);
        for (int r = first; r < first + count; ++r)
            m_keys.insert(r, ++m_next);
        endInsertRows();
    }
    void remove(int first, int count)
    {
        beginRemoveRows({}, first, first + count - 1);
        m_keys.remove(first, count);
        endRemoveRows();
    }

private:
    QList<int> m_keys;
    int m_next = 0;
};

// Checks every insertion and removal the adapter announces against its row count before and
// after. (QAbstractItemModelTester fetches by itself, which would change the counts tested.)
class AnnouncementCheck
{
public:
    explicit AnnouncementCheck(const QAbstractItemModel& m)
    {
        QObject::connect(&m, &QAbstractItemModel::rowsAboutToBeInserted, &m_context,
                         [this, &m](const QModelIndex& parent, int first, int last) {
                             QVERIFY(!parent.isValid());
                             QVERIFY(first >= 0 && first <= m.rowCount() && last >= first);
                             m_before = m.rowCount();
                             m_change = last - first + 1;
                         });
        QObject::connect(&m, &QAbstractItemModel::rowsInserted, &m_context,
                         [this, &m] { QCOMPARE(m.rowCount(), m_before + m_change); });
        QObject::connect(&m, &QAbstractItemModel::rowsAboutToBeRemoved, &m_context,
                         [this, &m](const QModelIndex& parent, int first, int last) {
                             QVERIFY(!parent.isValid());
                             QVERIFY(first >= 0 && last >= first && last < m.rowCount());
                             m_before = m.rowCount();
                             m_change = last - first + 1;
                         });
        QObject::connect(&m, &QAbstractItemModel::rowsRemoved, &m_context,
                         [this, &m] { QCOMPARE(m.rowCount(), m_before - m_change); });
    }

private:
    QObject m_context;
    int m_before = 0, m_change = 0;
};

} // namespace

class TstFieldTableModel : public QObject
{
    Q_OBJECT

    // The offered rows are the source's first rows.
    static void checkOfferedRows(const FieldTableModel& m, const KeyList& source)
    {
        QVERIFY(m.rowCount() <= source.rowCount());
        for (int r = 0; r < m.rowCount(); ++r)
            QCOMPARE(m.index(r, 0).data().toInt(), source.key(r));
    }

private Q_SLOTS:
    void offersRowsInBatches_data()
    {
        QTest::addColumn<int>("sourceRows");
        QTest::addColumn<int>("batch");
        QTest::addColumn<QList<int>>("offered"); // after the reset, then after each fetch
        QTest::newRow("empty") << 0 << 8 << QList<int>{0};
        QTest::newRow("fewer than a batch") << 5 << 8 << QList<int>{5};
        QTest::newRow("exactly a batch") << 8 << 8 << QList<int>{8};
        QTest::newRow("one row more") << 9 << 8 << QList<int>{8, 9};
        QTest::newRow("long list") << 100 << 8 << QList<int>{8, 16, 32, 64, 100};
        QTest::newRow("not batched") << 100 << 0 << QList<int>{100};
    }
    void offersRowsInBatches()
    {
        QFETCH(int, sourceRows);
        QFETCH(int, batch);
        QFETCH(QList<int>, offered);
        KeyList source;
        FieldTableModel m(&source);
        AnnouncementCheck check(m);
        m.setColumns({{QStringLiteral("key"), QStringLiteral("Key"), Qt::AlignRight, {}}});
        m.setBatchRows(batch);
        // Twice: a new list starts again at the first batch, however far the last one was fetched.
        for (int pass = 0; pass < 2; ++pass) {
            source.reset(sourceRows);
            for (int i = 0; i < offered.size(); ++i) {
                QCOMPARE(m.rowCount(), offered.at(i));
                checkOfferedRows(m, source);
                if (QTest::currentTestFailed()) return;
                QCOMPARE(m.canFetchMore({}), i + 1 < offered.size());
                if (m.canFetchMore({})) m.fetchMore({});
            }
        }
        // A row not offered yet is still read by its place.
        if (sourceRows > batch && batch > 0) {
            source.reset(sourceRows);
            QCOMPARE(m.value(sourceRows - 1, QStringLiteral("key")).toInt(), source.key(sourceRows - 1));
        }
    }

    void followsTheSourcesChanges_data()
    {
        QTest::addColumn<int>("sourceRows");
        QTest::addColumn<QString>("change"); // "insert FIRST COUNT" or "remove FIRST COUNT"
        QTest::addColumn<int>("offered");
        QTest::addColumn<bool>("moreToFetch");
        // A batch of 8 rows.
        QTest::newRow("insert among the offered") << 20 << "insert 2 3" << 11 << true;
        QTest::newRow("insert after the offered") << 20 << "insert 8 3" << 8 << true;
        QTest::newRow("insert further on") << 20 << "insert 15 3" << 8 << true;
        QTest::newRow("remove among the offered") << 20 << "remove 2 3" << 5 << true;
        QTest::newRow("remove across the end of the offered") << 20 << "remove 6 5" << 6 << true;
        QTest::newRow("remove further on") << 20 << "remove 12 3" << 8 << true;
        QTest::newRow("remove every offered row") << 8 << "remove 0 8" << 0 << false;
        QTest::newRow("append to a whole short list") << 5 << "insert 5 2" << 7 << false;
        QTest::newRow("append beyond the batch") << 5 << "insert 5 6" << 8 << true;
        QTest::newRow("insert at the start of a short list") << 5 << "insert 0 6" << 11 << false;
    }
    void followsTheSourcesChanges()
    {
        QFETCH(int, sourceRows);
        QFETCH(QString, change);
        QFETCH(int, offered);
        QFETCH(bool, moreToFetch);
        KeyList source;
        source.reset(sourceRows);
        FieldTableModel m(&source);
        AnnouncementCheck check(m);
        m.setColumns({{QStringLiteral("key"), QStringLiteral("Key"), Qt::AlignRight, {}}});
        m.setBatchRows(8);
        const QStringList parts = change.split(QLatin1Char(' '));
        const int first = parts.at(1).toInt();
        const int count = parts.at(2).toInt();
        if (parts.at(0) == QLatin1String("insert"))
            source.insert(first, count);
        else
            source.remove(first, count);
        QCOMPARE(m.rowCount(), offered);
        QCOMPARE(m.canFetchMore({}), moreToFetch);
        checkOfferedRows(m, source);
        // Nothing is lost: fetching reaches every row of the source, in its order.
        for (int guard = 0; m.canFetchMore({}) && guard < 100; ++guard)
            m.fetchMore({});
        QCOMPARE(m.rowCount(), source.rowCount());
        checkOfferedRows(m, source);
    }
};

QTEST_GUILESS_MAIN(TstFieldTableModel)
#include "tst_fieldtablemodel.moc"
