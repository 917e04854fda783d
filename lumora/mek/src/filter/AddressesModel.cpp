/*
 * Presents a list of 16-bit addresses as a three-column table in which each column is another
 * notation of the same number. data() formats the stored number by column and setData() parses a
 * typed text by the same column, so an edit in one cell changes the whole row. The vector is the
 * only state. Changes to it are framed by Qt's row notifications or followed by dataChanged, and
 * modified() tells the owner that the list may differ.
 */
#include "filter/AddressesModel.h"

#include "core/BoxQueue.h"
#include "core/ExceptionMessage.h"
#include "filter/DetailFilterForms.h"
#include "utility/NumberText.h"
#include "utility/ValueText.h"

#include <Poco/Exception.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

namespace mek {

namespace {

/// The answer to what the person typed into a cell of model's view. The
/// view takes the cell's value also when its window loses the keyboard (the
/// person went to another application), when no widget has the focus: the
/// view the model serves (its parent) is where it was typed.
void showWarning(const QObject& model, const QString& text)
{
    // Without a widget as parent the box falls back on the widget that has the focus, which may be
    // null. The text is captured by value, so the box does not depend on the caller's string still
    // existing.
    auto* view = qobject_cast<QWidget*>(model.parent());
    BoxQueue::answerTyped(view ? view : QApplication::focusWidget(), [text] {
        QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("LanguageTranslation", "Exception"), text,
            QMessageBox::Ok);
        box.exec();
    });
}

} // namespace

AddressesModel::AddressesModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

AddressesModel::~AddressesModel() = default;

int AddressesModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent means a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(_addresses.size());
}

int AddressesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant AddressesModel::data(const QModelIndex& index, int role) const
{
    try
    {
        if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return QVariant();
        const quint16 address = _addresses[static_cast<std::size_t>(index.row())];
        switch (index.column())
        {
        case 0: return hexDigits(address, 4);
        case 1: return QString::fromStdString(lumora::utility::formatIndividualAddress(address));
        case 2: return QString::fromStdString(lumora::utility::formatGroupAddress(address));
        default: return QVariant();
        }
    }
    catch (...)
    {
        // Qt calls data() while it paints, and an exception must not travel through Qt's event
        // handling, so a failure is logged and the cell stays blank.
        mek::logCaught("mek.filter.AddressesModel", "Formatting an address", Poco::Message::PRIO_DEBUG);
        return QVariant();
    }
}

bool AddressesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Every return of false leaves the address as it was and emits no signal.
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount())
        return false;
    const std::string text = value.toString().toStdString();
    unsigned int address = 0;
    try
    {
        // The text is parsed into a local first, so a parser that throws cannot leave a
        // half-changed row behind.
        switch (index.column())
        {
        case 0: address = lumora::utility::parseHexNumber(text); break;
        case 1: address = lumora::utility::parseIndividualAddress(text); break;
        case 2: address = lumora::utility::parseGroupAddress(text); break;
        default: return false;
        }
    }
    catch (const Poco::Exception& exception)
    {
        showWarning(*this, exceptionMessage(exception, QString()));
        return false;
    }
    catch (const std::exception& exception)
    {
        showWarning(*this, exceptionMessage(exception, QString()));
        return false;
    }
    catch (...)
    {
        showWarning(*this, QCoreApplication::translate("LanguageTranslation", "Unknown Exception"));
        return false;
    }
    // Stores the low 16 bits, the width of an address.
    _addresses[static_cast<std::size_t>(index.row())] = static_cast<quint16>(address & 0xFFFF);
    emit modified();
    // Reports columns 0 to 2, because the other two notations of the row change along with the
    // edited one.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), 2));
    return true;
}

QVariant AddressesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 3)
    {
        switch (section)
        {
        case 0: return tr("Hex");
        case 1: return tr("Dec (Individual)");
        default: return tr("Dec (Group)");
        }
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags AddressesModel::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags result = QAbstractTableModel::flags(index);
    // Adds the editable flag for valid cells; without it the views would not open an editor and
    // setData() would not be reached from them.
    return index.isValid() ? result | Qt::ItemIsEditable : result;
}

void AddressesModel::setAddresses(const std::vector<quint16>& addresses)
{
    // Replaces the list as a removal followed by an insertion, so attached views keep their row
    // counts right. The empty checks are needed because the last row is size - 1: three addresses
    // give rows 0 to 2, but none would give the invalid range 0 to -1.
    if (!_addresses.empty())
    {
        beginRemoveRows(QModelIndex(), 0, rowCount() - 1);
        _addresses.clear();
        endRemoveRows();
    }
    if (!addresses.empty())
    {
        beginInsertRows(QModelIndex(), 0, static_cast<int>(addresses.size()) - 1);
        _addresses = addresses;
        endInsertRows();
    }
    emit modified();
}

void AddressesModel::appendAddress(quint16 address)
{
    // The new row's number is the old count, taken before the vector grows.
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    _addresses.push_back(address);
    endInsertRows();
    emit modified();
}

void AddressesModel::removeAddress(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // Qt requires this call before the data changes and endRemoveRows after it, so the erase has
    // to stay between the two.
    beginRemoveRows(QModelIndex(), row, row);
    _addresses.erase(_addresses.begin() + row);
    endRemoveRows();
    emit modified();
}

} // namespace mek
