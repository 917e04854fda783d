/*
 * Shows telegrams in a table and builds a context menu for the cell under the mouse. The column
 * decides which filter types are offered, and the row's protocol and frame name decide which of
 * them are enabled. Choosing one emits createFilter with the type; the filter itself is made by
 * the receiver. The two checkable show actions belong to the view, so their state outlives the
 * menus that display them.
 */
#include "lumora/access/busmonitor/TelegramView.h"

#include "core/ExceptionMessage.h"
#include "filter/Filter.h"
#include "lumora/access/busmonitor/BusmonitorHeader.h"
#include "lumora/access/busmonitor/BusmonitorModel.h"

#include <Poco/Exception.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>

namespace mek {

namespace {

// Stands for a column without a filter type. filterTypeName turns it into "Unknown" and
// filterApplies refuses it, so such a column gets one disabled entry.
constexpr int NoFilter = 0xFFFF;

QString propertyText(const lumora::utility::PropertyCollection& properties, const std::string& key)
{
    // A value that cannot be read counts as empty, so the menu still opens; an empty protocol
    // matches no KNX or ZEBO filter.
    try
    {
        return QString::fromStdString(properties.getPropertyOrDefault(key, std::string()).convert<std::string>());
    }
    catch (...)
    {
        mek::logCaught("mek.TelegramView", "Reading property " + key, Poco::Message::PRIO_DEBUG);
        return QString();
    }
}

bool filterApplies(int type, const QString& protocol, const QString& name)
{
    const bool knx = protocol == "knx"
        || (protocol == "KNXnet/IP" && (name == "TunnellingRequest" || name == "DeviceConfigurationRequest"));
    if (type == Interface)
        return true;
    // The range tests rely on the enumerators of one protocol standing in one run; a type inserted
    // into a run is taken for that protocol.
    if (type >= KnxMessageCode && type <= KnxApci)
        return knx;
    if (type >= ZeboService && type <= ZeboNumberOfItems)
        return protocol == "zebo";
    return false;
}

} // namespace

TelegramView::TelegramView(QWidget* parent)
    : LogView(parent)
    , _model(new BusMonitorModel(this))
    , _llAckAction(new QAction(this))
    , _lDataConAction(new QAction(this))
{
    retranslateActions();
    setHorizontalHeader(new BusmonitorHeader(Qt::Horizontal, this));
    horizontalHeader()->setSectionsMovable(true);
    setModel(_model);
    _llAckAction->setCheckable(true);
    _llAckAction->setChecked(true);
    _lDataConAction->setCheckable(true);
    _lDataConAction->setChecked(true);
}

TelegramView::~TelegramView() = default;

void TelegramView::retranslateActions()
{
    _llAckAction->setText(tr("Show KNX LL-ACKs"));
    _lDataConAction->setText(tr("Show KNX L_Data.con"));
}

void TelegramView::changeEvent(QEvent* event)
{
    LogView::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateActions();
}

QString TelegramView::filterTypeName(int filterType)
{
    // Indexed by the filter type, so the order must match the enumeration, with Interface last.
    static const char* const names[] = {"Custom", "KNX Message Code", "KNX Source Address",
        "KNX Destination Address", "KNX Hop Count", "KNX TPDU", "KNX APCI", "ZEBO Service", "ZEBO Start Item",
        "ZEBO Number of Items", "Interface"};
    if (filterType < 0 || filterType > Interface)
        return QStringLiteral("Unknown");
    return QString::fromLatin1(names[filterType]);
}

QList<int> TelegramView::filterTypesForColumn(int column)
{
    switch (column)
    {
    case BusMonitorModel::INTERFACE: return {Interface};
    // Two protocols share this column, so both entries appear and the row enables at most one:
    // ZeboService for a "zebo" row, KnxMessageCode for a "knx" row.
    case BusMonitorModel::SERVICE: return {KnxMessageCode, ZeboService};
    case BusMonitorModel::START: return {ZeboStartItem};
    case BusMonitorModel::NO: return {ZeboNumberOfItems};
    case BusMonitorModel::SRC_ADDR: return {KnxSourceAddress};
    case BusMonitorModel::DEST_ADDR: return {KnxDestinationAddress};
    case BusMonitorModel::H_CNT: return {KnxHopCount};
    case BusMonitorModel::TPCI: return {KnxTpdu};
    case BusMonitorModel::APCI: return {KnxApci};
    default: return {NoFilter};
    }
}

QMenu* TelegramView::createContextMenu(const QModelIndex& index)
{
    auto* menu = new QMenu(this);
    if (index.isValid())
    {
        // The rows of the model shown, which a document may have set in place of its own.
        lumora::utility::PropertyCollection properties;
        // With another kind of model the properties stay empty, which disables the KNX and ZEBO
        // filters; Interface needs just a text in the cell.
        if (auto* shown = qobject_cast<BusMonitorModel*>(model()))
            shown->properties(index.row(), properties);
        const QString protocol = propertyText(properties, "frame.protocol");
        const QString name = propertyText(properties, "frame.name");
        const bool hasText = !index.data(Qt::DisplayRole).toString().isEmpty();

        if (index.column() == BusMonitorModel::TELEGRAM)
        {
            QAction* action = menu->addAction(tr("Copy telegram as list"));
            connect(action, &QAction::triggered, this, &TelegramView::copyTelegramBufferAsList);
            action->setEnabled(protocol != "tag");
        }
        for (int type : filterTypesForColumn(index.column()))
        {
            QAction* action = menu->addAction(tr("Create filter (%1)").arg(filterTypeName(type)));
            action->setEnabled(hasText && filterApplies(type, protocol, name));
            connect(action, &QAction::triggered, this, [this, type] { emit createFilter(type); });
        }
        if (index.column() == BusMonitorModel::SERVICE)
        {
            menu->addSeparator();
            // A menu does not own an action added by pointer, so deleting the menu leaves this one
            // and its check mark intact.
            menu->addAction(_lDataConAction);
        }
        else if (index.column() == BusMonitorModel::CONTROL)
        {
            menu->addSeparator();
            menu->addAction(_llAckAction);
        }
    }
    // Outside a valid cell the view's own actions are the whole menu and need no line above them.
    if (!menu->actions().isEmpty())
        menu->addSeparator();
    menu->addActions(actions());
    return menu;
}

void TelegramView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createContextMenu(indexAt(event->pos()));
    // exec returns once the menu has closed, and a chosen action has been triggered by then, so
    // the menu can be deleted with its entries.
    menu->exec(event->globalPos());
    delete menu;
}

void TelegramView::copyTelegramBufferAsList()
{
    runShowingException(this, [this]() {
        const QModelIndex index = currentIndex();
        if (!index.isValid() || index.column() != BusMonitorModel::TELEGRAM)
            return;
        // The cell text "29 00 BC" becomes "[0x29, 0x00, 0xBC]".
        QStringList parts = index.data(Qt::DisplayRole).toString().split(' ');
        for (QString& part : parts)
            part.prepend("0x");
        QApplication::clipboard()->setText("[" + parts.join(", ") + "]");
    });
}

} // namespace mek
