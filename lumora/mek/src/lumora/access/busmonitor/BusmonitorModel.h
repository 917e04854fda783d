#ifndef Mek_Busmonitor_BusmonitorModel_INCLUDED
#define Mek_Busmonitor_BusmonitorModel_INCLUDED

// The bus monitor.
//
// BusMonitorModel      table model of one telegram list: capture, numbering, columns
// TelegramInterpreter  column texts of one telegram description
// AbbreviationHolder   short forms of KNX terms for the narrow columns
// RowStore, SqliteRowStore  the rows, written by a writer thread into an SQLite
//                      telegram list (TelegramListDatabase), re-filtered in SQL (FilterSql)
// Row, RowBlock        one telegram as shared row; the newest visible rows in memory
//
// Road of one telegram:
//   GUI thread (queued from the port manager) or, in multi-port capture, the
//   port's notification worker: addTelegram -> number -> describe (packet's
//     toPropertyCollection) -> decrypt with the first keyring that can ->
//     match the filter set (a snapshot) -> Row with all column texts -> pendingRows;
//     the first pending row emits insert()
//   GUI thread: onInsert -> RowStore::addRow (visible rows enter the block) ->
//     one beginInsertRows for the burst
//   writer thread: batches of >= 100 rows -> one transaction in the working file
//   views: data -> row (block, pending rows, cache or file); data never throws
//
// Ownership: the view owns the model, the model owns its store (shared) and
// closes it when destroyed. Filter sets are handed over as copies, so the sets
// that capture threads match are never changed.

#include "core/MetaTypes.h"
#include "lumora/access/busmonitor/Row.h"
#include "lumora/access/busmonitor/SqliteRowStore.h"

#include "utility/OncePerKindLog.h"

#include <QAbstractTableModel>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mek {

class BusMonitorModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    /// The column numbers of the telegram table.
    enum Column
    {
        NUM = 0, PROTOCOL, TELEGRAM, INTERFACE, DIRECTION, TIMESTAMP, SERVICE, START, NO, SRC_ADDR, DEST_ADDR,
        CONTROL, PRIO, H_CNT, TPCI, TL_SEQ, SEC_SERVICE, SEC_SEQNR, APCI, AL_DATA, ADDITIONAL_INFO, LL_ACK,
        COLUMN_COUNT
    };

    /// A new, empty list in a new working file, with the two internal filters
    /// (inactive) and copies of the global comment filters.
    explicit BusMonitorModel(QObject* parent = nullptr);
    /// Closes the store; a failure to close it, of any kind, is logged and
    /// goes no further.
    ~BusMonitorModel() override;

    /// The store's setLoadProperties; returns the previous value.
    bool enableLoadProperties(bool enable);
    bool isStoreProperties() const;

    /// Opens a stored list; the store's exceptions pass (the list stays as it was).
    void open(const std::string& fileName);
    /// Saves the list; the store's exceptions pass (capture goes on in the list as it was).
    void save(const std::string& fileName);
    bool isModified() const { return _modifiedFlag; }
    void setModified(bool modified);
    /// The row at a row index, never empty (a default row when there is none).
    std::shared_ptr<Row> row(int index);
    void properties(int index, lumora::utility::PropertyCollection& properties);
    /// The filter set (GUI thread; valid until the next setFilters).
    const Filters& filters() const;
    /// Hands the store a copy of the set and re-filters the stored rows.
    void setFilters(const Filters& filters);
    void resetRowCount();
    bool hasPendingRows() const;
    RowStore& store() { return *_store; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

public slots:
    /// Any thread: captures one packet (direction 1 sent, else received).
    void addTelegram(std::shared_ptr<lumora::connector::Packet> packet, int direction);
    void removeAllTelegrams();
    void enableStoreProperties(bool enable = true);
    /// GUI thread: hands the pending rows to the store and announces the visible ones.
    void onInsert();

signals:
    void modified(bool modified);
    void insert();
    /// Telegrams could not be written (on the writer's thread; queued to receivers).
    /// They stay pending and are written with the next batch that succeeds.
    void storeError(QString message);

protected:
    /// Tests: the same list on a store of their own making.
    BusMonitorModel(std::shared_ptr<SqliteRowStore> store, QObject* parent);

private:
    /// Fills the collection; true when a keyring decrypted a secure APDU into it.
    bool fillPropertyCollection(lumora::utility::PropertyCollection& collection,
        const std::shared_ptr<lumora::connector::Packet>& packet);
    void fillRowTexts(Row& row, const lumora::utility::PropertyCollection& collection, int direction);
    QVariant columnText(int index, int column) const;
    QString telegramText(const lumora::utility::PropertyCollection& collection) const;
    static QString timestampText(int64_t timestamp);
    static QString protocolIconPath(const QString& protocol);
    void ensureInternalFilters();
    static AbstractFilter::Ptr createLlAckFilter();
    static AbstractFilter::Ptr createLDataConFilter();

    std::vector<std::shared_ptr<Row>> _pendingRows;
    mutable std::mutex _mutex;
    std::shared_ptr<SqliteRowStore> _store;
    int _shownRowCount = 0;
    std::atomic<int> _numberCounter{0};
    bool _modifiedFlag = false;
    mutable lumora::utility::OncePerKindLog _dataFailures{"mek.BusmonitorModel"};  // data() runs on every repaint
    lumora::utility::OncePerKindLog _packetFailures{"mek.BusmonitorModel"};        // the capture runs on every packet
};

} // namespace mek

#endif
