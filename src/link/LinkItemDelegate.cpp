#include "link/LinkItemDelegate.h"

#include "link/ChannelItem.h"
#include "link/LinkModel.h"
#include "link/SecurityChannelItem.h"
#include "link/SecurityDeviceItem.h"

#include "utility/ValueText.h"

#include <Poco/Exception.h>
#include <Poco/Logger.h>

#include <QLineEdit>

namespace {

const char* const MASK_1_BYTE = ">HH;_";
const char* const MASK_4_BYTES = ">HH HH HH HH;_";
const char* const MASK_16_BYTES = ">HH HH HH HH HH HH HH HH HH HH HH HH HH HH HH HH;_";

// Marks an editor that got its value when it opened.
const char* const FILLED_PROPERTY = "linkEditorFilled";

QString maskOfKind(const std::string& kind)
{
    if (kind == "SLF")
        return MASK_1_BYTE;
    if (kind == "Key")
        return MASK_16_BYTES;
    return MASK_4_BYTES;
}

} // namespace

LinkItemDelegate::LinkItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

LinkItemDelegate::~LinkItemDelegate() = default;

QString LinkItemDelegate::inputMask(const QModelIndex& index)
{
    const auto* model = qobject_cast<const LinkModel*>(index.model());
    const mek::TreeItem::Ptr item = model ? model->itemFromIndex(index) : mek::TreeItem::Ptr();
    if (std::dynamic_pointer_cast<ChannelItem>(item))
        return MASK_4_BYTES;
    if (auto device = std::dynamic_pointer_cast<SecurityDeviceItem>(item))
        return maskOfKind(device->kind());
    if (auto channel = std::dynamic_pointer_cast<SecurityChannelItem>(item))
        return maskOfKind(channel->kind());
    return QString();
}

QWidget* LinkItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    const QString mask = inputMask(index);
    if (!mask.isEmpty())
        editor->setInputMask(mask);
    return editor;
}

void LinkItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return;
    // The view hands every repaint of a range that holds the open editor's
    // cell to this call (the highlight of a device the gateway heard, its
    // fading, a session step's snapshot): only the opening fills the
    // editor, so that what the user typed stays until it is committed or
    // cancelled.
    if (line->property(FILLED_PROPERTY).toBool())
        return;
    line->setProperty(FILLED_PROPERTY, true);
    const QVariant value = index.data(Qt::EditRole);
    if (value.type() == QVariant::Int)
    {
        const unsigned char byte = static_cast<unsigned char>(value.toInt() & 0xFF);
        line->setText(QString::fromStdString(lumora::utility::bytesToHexString(&byte, 1)));
    }
    else if (value.type() == QVariant::List)
    {
        std::vector<unsigned char> bytes;
        for (const QVariant& element : value.toList())
            bytes.push_back(static_cast<unsigned char>(element.toUInt() & 0xFFu));
        line->setText(QString::fromStdString(lumora::utility::toHexString(bytes)));
    }
}

void LinkItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return;
    // Unfilled places at the end are dropped (an emptied editor leaves only
    // its separators: no bytes); a gap before a filled group is refused.
    std::string text = line->text().toStdString();
    text.erase(text.find_last_not_of(' ') == std::string::npos ? 0 : text.find_last_not_of(' ') + 1);
    std::vector<unsigned char> bytes;
    try
    {
        bytes = lumora::utility::hexStringToBytes(text);
    }
    catch (const Poco::SyntaxException& e)
    {
        Poco::Logger::get("LinkModel").information("Edit refused, incomplete value \"%s\": %s", text, e.displayText());
        return;
    }
    QVariant value;
    if (bytes.size() == 1)
        value = static_cast<int>(bytes[0]);
    else
    {
        QVariantList list;
        for (unsigned char byte : bytes)
            list.append(static_cast<int>(byte));
        value = list;
    }
    model->setData(index, value, Qt::EditRole);
}
