/*
 * Turns the state of one KNX port into editable property rows and, on OK, writes edited rows back
 * to it. The dialog passes the port and the advanced flag to the widget and then asks for a
 * rebuild; the two setters alone change nothing on screen. The row objects live as long as the
 * widget, and a row's valid flag tells apply() whether the row may be written. The port is held
 * weakly, so a port that is gone gives an empty table and no writes. Each row is filled and
 * written behind its own exception barrier, so one failing row does not stop the others.
 */
#include "lumora/access/connection/AccessPortSettingsDialog.h"

#include "core/BoxQueue.h"
#include "core/ExceptionMessage.h"

#include "access/core/KnxPort.h"
#include "access/core/PortKeys.h"
#include "access/ip/tunneling/TunnelingPort.h"
#include "knx/KnxTexts.h"
#include "utility/ValueText.h"

#include <Poco/Format.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace mek {

namespace {

namespace keys = lumora::keys;
using Bytes = std::vector<unsigned char>;

// Each entry is a single bit, tested one by one against the port's mask of supported layers; the
// order here is the order of the choices in the layer row.
const unsigned int LAYER_BITS[] = {1, 2, 4, 8, 16, 32};
// Length of both the RF domain address and the serial number, used for the size of their rows and
// for the bytes handed to the port.
const unsigned int BYTES_OF_ADDRESSES = 6;
const unsigned int MAX_SECRET_LENGTH = 20;

// Routing ports get different rows: no mask version, an editable serial number and, with advanced
// settings, an editable manufacturer.
bool isRoutingPort(const lumora::access::KnxPort& port) { return port.getPortType() == keys::ROUTING_PORT_TYPE; }

// Null for a port of another kind, so callers test the result. The pointer is borrowed and lives
// only as long as the caller keeps the port alive.
lumora::access::TunnelingPort* asTunnelingPort(lumora::access::KnxPort& port)
{
    return dynamic_cast<lumora::access::TunnelingPort*>(&port);
}

// Pads with zeros at the end or cuts the tail: 1, 2, 3 becomes 1, 2, 3, 0, 0, 0, and of eight
// bytes the last two are lost. The parameter is a copy, so the row's own value stays as typed.
Bytes sixBytes(Bytes bytes)
{
    bytes.resize(BYTES_OF_ADDRESSES, 0);
    return bytes;
}

// Unlike the convert calls used for the other rows, extract does no conversion: a value held as
// another type throws, and write() turns that into a message.
Bytes bytesOf(const Property& row)
{
    return row.value().extract<Bytes>();
}

} // namespace

/// The thirteen rows, made once and reused by every rebuild.
struct AccessPortPropertyWidget::Rows
{
    // The widget's own reference keeps each row object alive when the model's rows are removed, so
    // the next rebuild can fill the same object again.
    Property::Ptr routeTransportPackets = std::make_shared<Property>();
    Property::Ptr maskVersion = std::make_shared<Property>();
    Property::Ptr mediaTypes = std::make_shared<Property>();
    Property::Ptr protocol = std::make_shared<Property>();
    Property::Ptr layer = std::make_shared<Property>();
    Property::Ptr individualAddress = std::make_shared<Property>();
    Property::Ptr domainAddressRf = std::make_shared<Property>();
    Property::Ptr serialNumber = std::make_shared<Property>();
    Property::Ptr manufacturer = std::make_shared<Property>();
    Property::Ptr filterRfDomainAddress = std::make_shared<Property>();
    Property::Ptr tunnelingUser = std::make_shared<Property>();
    Property::Ptr tunnelingPassword = std::make_shared<Property>();
    Property::Ptr authenticationCode = std::make_shared<Property>();
};

AccessPortPropertyWidget::AccessPortPropertyWidget(QWidget* parent)
    : PropertyEditor(parent), _rows(std::make_unique<Rows>())
{
    // No port is set at this point, so this only leaves an empty model.
    updateRows();
}

// Defined here because the unique_ptr needs the complete Rows type to delete it, and the header
// only declares that type.
AccessPortPropertyWidget::~AccessPortPropertyWidget() = default;

// The row enters the model only after the fill has run to its end, so a getter that throws leaves
// the row out of the table instead of showing it half filled.
void AccessPortPropertyWidget::buildRow(const Property::Ptr& row, const std::function<void(Property&)>& fill)
{
    try
    {
        fill(*row);
        propertyModel()->addProperty(row);
    }
    catch (...)
    {
        mek::logCaught("mek.lumora.access.AccessPortSettingsDialog", "Filling a settings row");
        // The row object may still hold a value from an earlier build; marked invalid, it is
        // passed over by write().
        row->setValid(false);
    }
}

// Clears first, because the same row objects are added again on each rebuild. The locked pointer
// keeps the port alive until both groups are built.
void AccessPortPropertyWidget::updateRows()
{
    propertyModel()->removeProperties();
    if (std::shared_ptr<lumora::access::KnxPort> port = _port.lock())
    {
        // Advanced rows enter the model before the basic ones.
        if (_advancedSettingsVisible)
            buildAdvancedRows(*port);
        buildRows(*port);
    }
    propertyModel()->updateData();
}

// Fills the rows shown only with advanced settings. The two RF rows depend on the medium of the
// port, which is found out in a step of its own between the other rows.
void AccessPortPropertyWidget::buildAdvancedRows(lumora::access::KnxPort& port)
{
    buildRow(_rows->routeTransportPackets, [&](Property& row) {
        row.setName(QCoreApplication::translate("AccessPortSettingsDialog", "Route Transport Packets"));
        row.setType(Property::Enum);
        row.setChoices({{QCoreApplication::translate("AccessPortSettingsDialog", "true (=enabled; show transport communication)"), true}, {QCoreApplication::translate("AccessPortSettingsDialog", "false (= disabled)"), false}});
        row.setValue(port.isRouteTransportPacket(), true);
    });
    buildRow(_rows->layer, [&](Property& row) {
        row.setName(QCoreApplication::translate("AccessPortSettingsDialog", "Layer"));
        row.setType(Property::Enum);
        PropertyChoices choices;
        // Only supported layers are offered: a mask of 5 gives the choices 1 and 4, while 2, 8, 16
        // and 32 are left out.
        const unsigned int supported = port.getSupportedLayers();
        for (unsigned int bit : LAYER_BITS)
            if (lumora::access::hasAllBits(supported, bit))
                choices.append({QString::fromStdString(lumora::knx::getLayerName(bit)), QVariant(bit)});
        row.setChoices(choices);
        // Cast to unsigned int, the type that the choices above carry as their data.
        row.setValue(static_cast<unsigned int>(port.getLayer()), true);
    });
    // Read outside buildRow(), so it needs its own barrier. If the medium cannot be read, the port
    // counts as not RF: the two RF rows are left out, but the protocol row is still built.
    const bool rf = [&] {
        try
        {
            return lumora::knx::isMediumRf(static_cast<uint8_t>(port.getMediaTypes()));
        }
        catch (...)
        {
            mek::logCaught("mek.lumora.access.AccessPortSettingsDialog", "Reading the medium of the port");
            return false;
        }
    }();
    if (rf)
    {
        buildRow(_rows->domainAddressRf, [&](Property& row) {
            row.setName(QCoreApplication::translate("AccessPortSettingsDialog", "Domain Address RF"));
            row.setType(Property::ByteArray);
            row.setSize(BYTES_OF_ADDRESSES);
            row.setValue(port.getRfDomainAddress(), true);
        });
        buildRow(_rows->filterRfDomainAddress, [&](Property& row) {
            row.setName(QCoreApplication::translate("AccessPortSettingsDialog", "Filter RF Domain Address"));
            row.setType(Property::Enum);
            row.setChoices({{QCoreApplication::translate("AccessPortSettingsDialog", "true (=enabled)"), true}, {QCoreApplication::translate("AccessPortSettingsDialog", "false (=disabled, route all)"), false}});
            row.setValue(port.isFilterRfDomainAddress(), true);
        });
    }
    else
    {
        // These objects may hold the values of an RF port shown before; marking them invalid keeps
        // apply() from writing those to this port.
        _rows->domainAddressRf->setValid(false);
        _rows->filterRfDomainAddress->setValid(false);
    }
    buildRow(_rows->protocol, [&](Property& row) {
        row.setName(QCoreApplication::translate("AccessPortSettingsDialog", "Protocol"));
        row.setType(Property::Auto);
        row.setValue(lumora::knx::getEmiTypeName(port.getProtocol()), true);
        // Information only: apply() has no step for the protocol.
        row.setReadOnly(true);
    });
}

// Fills the rows shown with or without advanced settings. Whether the port is open is read once,
// so that all rows are decided on the same state; an open port locks the tunnelling user and both
// secrets.
void AccessPortPropertyWidget::buildRows(lumora::access::KnxPort& port)
{
    const bool routing = isRoutingPort(port);
    const bool open = port.isOpen();
    if (routing)
        _rows->maskVersion->setValid(false);
    else
        buildRow(_rows->maskVersion, [&](Property& row) {
            row.setName(QCoreApplication::translate("AccessPortSettingsDialog", "Mask Version"));
            row.setType(Property::Auto);
            // Poco::format checks argument types, and a plain X stands for unsigned int, hence the
            // cast. The number is padded to four digits: a mask of 0x12 is shown as 0x0012,
            // followed by its text.
            row.setValue(Poco::format("0x%04X = %s", static_cast<unsigned>(port.getMaskVersion()),
                             port.getMaskVersionText()),
                true);
            row.setReadOnly(true);
        });
    buildRow(_rows->serialNumber, [&](Property& row) {
        row.setName(QCoreApplication::translate("AccessPortSettingsDialog", "Serial Number"));
        row.setType(Property::ByteArray);
        row.setSize(BYTES_OF_ADDRESSES);
        row.setValue(port.getSerialNumber(), true);
        // Only a routing port lets its serial number be edited here; for other kinds the row just
        // shows it.
        if (!routing)
            row.setReadOnly(true);
    });
    buildRow(_rows->mediaTypes, [&](Property& row) {
        row.setName(QCoreApplication::translate("AccessPortSettingsDialog", "Media Types"));
        row.setType(Property::Auto);
        row.setValue(port.getMediaTypesText(), true);
        row.setReadOnly(true);
    });
    buildRow(_rows->individualAddress, [&](Property& row) {
        row.setName(QCoreApplication::translate("AccessPortSettingsDialog", "Individual Address"));
        row.setType(Property::IndividualAddress);
        row.setValue(static_cast<unsigned int>(port.getIndividualAddress()), true);
    });
    // A closed port with no stored id has nothing to show, so the row is left out. A stored id is
    // shown even while the port is closed, and an open port gets the row in either case.
    if (port.isPropertyEmpty(keys::KNX_MANUFACTURER_ID) && !open)
        _rows->manufacturer->setValid(false);
    else
        buildRow(_rows->manufacturer, [&](Property& row) {
            row.setName(QCoreApplication::translate("AccessPortSettingsDialog", "Manufacturer"));
            row.setType(Property::Hex);
            row.setRange(0, 0xFFFF);
            row.setValue(static_cast<unsigned int>(port.getManufacturerId()), true);
            // Editable only when both hold: advanced settings are on and the port is a routing
            // port.
            if (!(_advancedSettingsVisible && routing))
                row.setReadOnly(true);
        });
    lumora::access::TunnelingPort* tunneling = asTunnelingPort(port);
    bool secure = false;
    // The question itself can throw. The tunnel then counts as not secure and the rows above stay
    // in place.
    try
    {
        secure = tunneling && tunneling->isTunnelingSecure();
    }
    catch (...)
    {
        mek::logCaught("mek.lumora.access.AccessPortSettingsDialog", "Asking whether the tunnel is secure");
    }
    // User, password and authentication code are shown only for a secure tunnel. Past this point
    // the tunnelling pointer cannot be null.
    if (!secure)
        return;
    buildRow(_rows->tunnelingUser, [&](Property& row) {
        row.setName(QCoreApplication::translate("AccessPortSettingsDialog", "Tunneling User"));
        row.setType(Property::Enum);
        PropertyChoices choices{{QCoreApplication::translate("AccessPortSettingsDialog", "1 (management)"), QVariant(1)}};
        // User 1 is the fixed management entry, so the additional addresses count from 2 in the
        // order the port lists them: two addresses give the choices 1, 2 and 3.
        int number = 2;
        for (uint16_t address : tunneling->getAdditionalIndividualAddresses())
        {
            choices.append({QString("%1 (IA=%2)")
                                .arg(number)
                                .arg(QString::fromStdString(lumora::utility::formatIndividualAddress(address))),
                QVariant(number)});
            ++number;
        }
        row.setChoices(choices);
        row.setValue(tunneling->getUserId(), true);
        if (open)
            row.setReadOnly(true);
    });
    // The labels are only marked for translation here; the translate call in the loop looks them
    // up at run time. Both secrets share one fill and differ in row, label and property key.
    const std::pair<const Property::Ptr*, std::pair<const char*, const std::string*>> secrets[] = {
        {&_rows->tunnelingPassword,
            {QT_TRANSLATE_NOOP("AccessPortSettingsDialog", "Tunneling Password"), &keys::TUNNELING_SECURITY_PASSWORD}},
        {&_rows->authenticationCode, {QT_TRANSLATE_NOOP("AccessPortSettingsDialog", "Authentication Code (optional)"),
                                         &keys::TUNNELING_SECURITY_AUTHENTICATION_CODE}}};
    for (const auto& secret : secrets)
        buildRow(*secret.first, [&](Property& row) {
            row.setName(QCoreApplication::translate("AccessPortSettingsDialog", secret.second.first));
            row.setType(Property::Text);
            row.setSize(MAX_SECRET_LENGTH);
            row.setEchoMode(QLineEdit::PasswordEchoOnEdit);
            // A secret that was never set shows as an empty text instead of making the row fail.
            row.setValue(port.getPropertyOrDefault(*secret.second.second, std::string()).convert<std::string>(), true);
            if (open)
                row.setReadOnly(true);
        });
}

// Runs one write step and turns an exception into a warning box headed by the failure text. It
// returns normally after a failure, so apply() goes on with the next row.
void AccessPortPropertyWidget::write(const Property::Ptr& row, const char* failure,
    const std::function<void(const Property&)>& step)
{
    // Passes over rows that the last build marked invalid and rows without a value.
    if (!row->isValid() || row->value().isEmpty())
        return;
    QString text;
    try
    {
        step(*row);
        return;
    }
    catch (const Poco::Exception& e)
    {
        text = exceptionMessage(e, failure);
    }
    catch (const std::exception& e)
    {
        text = exceptionMessage(e, failure);
    }
    catch (...)
    {
        text = QCoreApplication::translate("LanguageTranslation", "%1:\nUnknown Exception").arg(failure);
    }
    const QString title = QCoreApplication::translate("LanguageTranslation", "Exception");
    // Opened after the handlers have ended, with the text already copied, so no exception is still
    // being handled while the box waits for its answer.
    BoxQueue::now(this, [&] { QMessageBox::warning(this, title, text, QMessageBox::Ok); });
}

// Only rows that differ from the port are written, so that OK without
// changes asks nothing of the interface.
void AccessPortPropertyWidget::apply()
{
    // Held for the whole run: a message box between two steps runs an event loop, in which the
    // other owners could let go of the port.
    std::shared_ptr<lumora::access::KnxPort> port = _port.lock();
    if (!port)
        return;
    lumora::access::KnxPort& p = *port;
    // The getter used for the comparison runs inside the step, so if reading fails the user gets
    // the same message as for a failed write.
    write(_rows->routeTransportPackets, "The route transport packets could not write", [&](const Property& row) {
        const bool value = row.value().convert<bool>();
        if (value != p.isRouteTransportPacket())
            p.setRouteTransportPacket(value);
    });
    write(_rows->layer, "The layer could not write", [&](const Property& row) {
        const unsigned int value = row.value().convert<unsigned int>();
        if (value != p.getLayer())
            p.setLayer(value);
    });
    write(_rows->individualAddress, "The individual address could not write", [&](const Property& row) {
        const unsigned int value = row.value().convert<unsigned int>();
        if (value != p.getIndividualAddress())
            p.setIndividualAddress(value);
    });
    write(_rows->domainAddressRf, "The RF domain address address could not write", [&](const Property& row) {
        // The row's bytes are compared as they stand and brought to six bytes only for the setter,
        // so the port gets a full-length address whatever length was typed.
        if (bytesOf(row) != p.getRfDomainAddress())
            p.setRfDomainAddress(sixBytes(bytesOf(row)));
    });
    write(_rows->serialNumber, "The serial number could not write", [&](const Property& row) {
        if (bytesOf(row) != p.getSerialNumber())
            p.setSerialNumber(sixBytes(bytesOf(row)));
    });
    write(_rows->manufacturer, "The manufacturer id could not write", [&](const Property& row) {
        const unsigned int value = row.value().convert<unsigned int>();
        if (value != p.getManufacturerId())
            p.setManufacturerId(value);
    });
    write(_rows->filterRfDomainAddress, "The filter rf domain address could not write", [&](const Property& row) {
        const bool value = row.value().convert<bool>();
        if (value != p.isFilterRfDomainAddress())
            p.setFilterRfDomainAddress(value);
    });
    // Other kinds of port have no tunnelling user or secrets, so their write-back ends here.
    lumora::access::TunnelingPort* tunneling = asTunnelingPort(p);
    if (!tunneling)
        return;
    write(_rows->tunnelingUser, "The Tunneling User could not be set", [&](const Property& row) {
        // The conversion checks the range: a number above 255 throws and is reported instead of
        // being cut to eight bits.
        const uint8_t value = row.value().convert<uint8_t>();
        if (value != tunneling->getUserId())
            tunneling->setUserId(value);
    });
    write(_rows->tunnelingPassword, "The Tunneling Password could not be set", [&](const Property& row) {
        tunneling->setPassword(row.value().convert<std::string>());
    });
    write(_rows->authenticationCode, "The Authentication Code could not be set", [&](const Property& row) {
        tunneling->setAuthenticationCode(row.value().convert<std::string>());
    });
}

// Builds the layout in code and leaves the table empty until setPort() is called. The widgets have
// the dialog as parent and are deleted with it.
AccessPortSettingsDialog::AccessPortSettingsDialog(bool advancedSettingsVisible, QWidget* parent)
    : QDialog(parent), _advancedSettingsVisible(advancedSettingsVisible)
{
    if (objectName().isEmpty())
        setObjectName("AccessPortSettingsDialog");
    resize(400, 300);
    setWindowTitle(QCoreApplication::translate("AccessPortSettingsDialog", "Interface Settings"));
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName("verticalLayout");
    _portSettings = new AccessPortPropertyWidget(this);
    _portSettings->setObjectName("portSettings");
    // A single click or a key press is enough to start editing a cell.
    _portSettings->setEditTriggers(QAbstractItemView::AllEditTriggers);
    _portSettings->horizontalHeader()->setDefaultSectionSize(150);
    _portSettings->horizontalHeader()->setStretchLastSection(true);
    _portSettings->verticalHeader()->setVisible(false);
    _portSettings->verticalHeader()->setDefaultSectionSize(20);
    verticalLayout->addWidget(_portSettings);
    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName("horizontalLayout");
    // The expanding spacer takes the free width and pushes both buttons to the right.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    _buttonOK = new QPushButton(QCoreApplication::translate("AccessPortSettingsDialog", "OK"), this);
    _buttonOK->setObjectName("buttonOK");
    _buttonCancel = new QPushButton(QCoreApplication::translate("AccessPortSettingsDialog", "Cancel"), this);
    _buttonCancel->setObjectName("buttonCancel");
    horizontalLayout->addWidget(_buttonOK);
    horizontalLayout->addWidget(_buttonCancel);
    verticalLayout->addLayout(horizontalLayout);
    // accept() is virtual, so this connection reaches the override below and with it the
    // write-back.
    connect(_buttonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

AccessPortSettingsDialog::~AccessPortSettingsDialog() = default;

// Port and flag must be stored before updateRows(), which reads both.
void AccessPortSettingsDialog::setPort(const std::shared_ptr<lumora::access::KnxPort>& port)
{
    _portSettings->setPort(port);
    _portSettings->setAdvancedSettingsVisible(_advancedSettingsVisible);
    _portSettings->updateRows();
}

// Writes while the dialog is still open, so that warning boxes appear over it. The dialog closes
// afterwards even if some rows failed.
void AccessPortSettingsDialog::accept()
{
    _portSettings->apply();
    QDialog::accept();
}

} // namespace mek
