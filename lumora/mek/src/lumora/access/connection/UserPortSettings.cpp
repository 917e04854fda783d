#include "lumora/access/connection/UserPortSettings.h"

#include "core/VariantBridge.h"

#include "access/core/PortKeys.h"
#include "utility/NumberText.h"

#include <Poco/Exception.h>
#include <Poco/Logger.h>

#include <cstdint>
#include <set>
#include <string>

namespace mek {

namespace {

const char* const USER_PORTS_ARRAY = "userports";
const char* const VALUE_GROUP = "value";
const char* const TYPE_NAME_GROUP = "type_name";

Poco::Logger& logger()
{
    return Poco::Logger::get("mek.lumora.access.UserPortSettings");
}

QString entryKey(const char* group, const std::string& key)
{
    return QString("%1/%2").arg(group, QString::fromStdString(key));
}

// A number the settings file holds is digits only (a "-" for the signed
// types) and within its type: Qt's own conversion would take a sign or
// blanks around it, and would cut a larger value down to the type's width.
// That holds for a value the file keeps typed ("@Variant(...)", as QSettings
// writes the types that plain text cannot tell) as for one it keeps as text:
// a value of another type is checked by its text (a fraction, a negative
// number for an unsigned type or one beyond the type is refused), one of
// the type itself is within it. Refused with Poco::SyntaxException naming
// the key, the type and the text.
void checkNumberText(const QVariant& value, int typeId, const std::string& key, const QString& typeName)
{
    if (value.userType() == typeId)
        return;
    const std::string text = numberText(value);
    try
    {
        switch (typeId)
        {
        case QMetaType::SChar: lumora::utility::parseNumber<int8_t>(text); break;
        case QMetaType::Short: lumora::utility::parseNumber<int16_t>(text); break;
        case QMetaType::Int: lumora::utility::parseNumber<int32_t>(text); break;
        case QMetaType::Long:
        case QMetaType::LongLong: lumora::utility::parseNumber<int64_t>(text); break;
        case QMetaType::UChar: lumora::utility::parseNumber<uint8_t>(text); break;
        case QMetaType::UShort: lumora::utility::parseNumber<uint16_t>(text); break;
        case QMetaType::UInt: lumora::utility::parseNumber<uint32_t>(text); break;
        case QMetaType::ULong:
        case QMetaType::ULongLong: lumora::utility::parseNumber<uint64_t>(text); break;
        default: break;
        }
    }
    catch (const Poco::SyntaxException& e)
    {
        throw Poco::SyntaxException(key + " is no " + typeName.toStdString() + ": " + e.message());
    }
}

} // namespace

bool UserPortSettings::isSecretKey(const std::string& key)
{
    return key == lumora::keys::TUNNELING_SECURITY_PASSWORD
        || key == lumora::keys::TUNNELING_SECURITY_AUTHENTICATION_CODE;
}

void UserPortSettings::loadUserPorts(QSettings& settings, std::vector<lumora::utility::PropertyCollection>& ports)
{
    const int count = settings.beginReadArray(USER_PORTS_ARRAY);
    for (int i = 0; i < count; ++i)
    {
        settings.setArrayIndex(i);
        lumora::utility::PropertyCollection collection;
        loadUserPort(settings, collection);
        ports.push_back(collection);
    }
    settings.endArray();
}

void UserPortSettings::storeUserPorts(QSettings& settings, const std::map<int, ConnectorPtr>& ports)
{
    settings.beginWriteArray(USER_PORTS_ARRAY);
    int index = 0;
    for (const auto& entry : ports)
    {
        settings.setArrayIndex(index++);
        storeUserPort(settings, *entry.second);
    }
    settings.endArray();
}

void UserPortSettings::loadUserPort(QSettings& settings, lumora::utility::PropertyCollection& collection)
{
    settings.beginGroup(VALUE_GROUP);
    const QStringList keys = settings.childKeys();
    settings.endGroup();
    for (const QString& qkey : keys)
    {
        const std::string key = qkey.toStdString();
        try
        {
            const QString typeName = settings.value(entryKey(TYPE_NAME_GROUP, key)).toString();
            const int typeId = QMetaType::type(typeName.toLatin1().constData());
            QVariant value = settings.value(entryKey(VALUE_GROUP, key));
            if (typeId == QMetaType::UnknownType)
                continue;
            checkNumberText(value, typeId, key, typeName);
            if (!value.convert(typeId))
                continue;
            collection.setProperty(key, qVariantToVar(value));
        }
        catch (const Poco::Exception& e)
        {
            logger().warning("Error in load user port property " + e.displayText());
        }
        catch (...)
        {
            logger().warning("Error in load user port property (Unknown Exception)");
        }
    }
}

void UserPortSettings::storeUserPort(QSettings& settings, lumora::connector::Connector& port)
{
    std::set<std::string> keys;
    port.getConfigurationKeys(keys);
    for (const std::string& key : keys)
    {
        // Secrets stay out of the settings file, which is plain text.
        if (isSecretKey(key) || port.isPropertyEmpty(key))
            continue;
        try
        {
            const QVariant value = varToQVariant(port.getProperty(key));
            settings.setValue(entryKey(VALUE_GROUP, key), value);
            settings.setValue(entryKey(TYPE_NAME_GROUP, key), QString(value.typeName()));
        }
        catch (const Poco::Exception& e)
        {
            logger().warning("Error in store user port property " + e.displayText());
        }
        catch (...)
        {
            logger().warning("Error in store user port property (Unknown Exception)");
        }
    }
}

} // namespace mek
