#ifndef Solvane_BusMonitorModel_INCLUDED
#define Solvane_BusMonitorModel_INCLUDED

#include "lumora/access/busmonitor/BusmonitorModel.h"

#include "utility/OncePerKindLog.h"

#include <cstdint>
#include <memory>

class RemoteControl;

/// The telegram model of the gateway's EnOcean telegram list: the bus
/// monitor's 22 columns followed by six of its own (22 direction, 23 type,
/// 24 data, 25 id, 26 EEP, 27 RSSI), read from the "eno." properties that
/// addIndication puts on each row (kept with the row when a list is saved).
/// EnOcean rows whose id is no link of the session's gateway are grey.
///
/// Threads: addIndication and the views on the GUI thread; the base model's
/// writer thread stores the rows.
class BusMonitorModel : public mek::BusMonitorModel
{
    Q_OBJECT

public:
    enum Column
    {
        DIRECTION_COLUMN = mek::BusMonitorModel::COLUMN_COUNT,
        TYPE_COLUMN,
        DATA_COLUMN,
        ID_COLUMN,
        EEP_COLUMN,
        RSSI_COLUMN,
        ENO_COLUMN_COUNT
    };

    /// remoteControl may be empty (a list opened from a file).
    BusMonitorModel(QObject* parent, std::shared_ptr<RemoteControl> remoteControl);

    /// One gateway report into one row. Reports of an unknown telegram type
    /// and EnOcean reports without a four-byte id make no row.
    void addIndication(const lumora::utility::PropertyCollection& report);
    /// Whether id is one of the links of the session's gateway.
    bool isKnownId(uint32_t id) const;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /// The Type text of a telegram type (translated in the context "QObject").
    static QString typeText(int telegramType);

private:
    QVariant enoData(const QModelIndex& index, int role) const;

    std::shared_ptr<RemoteControl> _remoteControl;
    // data() runs on every repaint: each kind of failure is told once.
    mutable lumora::utility::OncePerKindLog _enoDataFailures{"BusmonitorModel", Poco::Message::PRIO_ERROR};
};

#endif
