#ifndef Mek_Property_Property_INCLUDED
#define Mek_Property_Property_INCLUDED

// The generic property editor.
//
// Property          one named, typed value (a Poco dynamic value) with editing hints
// PropertyModel     two-column table model ("Property Name", "Value") over Property rows
// PropertyDelegate  creates the editor widget of a row by its type
// PropertyEditor    the table view that owns one model and one delegate
//
// GUI thread only. Rows are shared: the model holds them by shared pointer,
// and whoever built them may keep them to read the edited values.

#include "core/MetaTypes.h"
#include "property/ValueRange.h"

#include <Poco/Dynamic/Var.h>

#include <boost/signals2/signal.hpp>

#include <QLineEdit>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>
#include <string>

namespace mek {

using PropertyChoices = QVector<QPair<QString, QVariant>>;

/// One row of the property editor: a name, a value and how it is shown and
/// edited (its type, read-only and valid flags, range, size, choices, echo mode).
class Property
{
public:
    using Ptr = std::shared_ptr<Property>;

    enum Type
    {
        Enum = 1,
        Int = 2,
        Hex = 3,
        ByteArray = 4,
        Auto = 5,
        IndividualAddress = 6,
        Text = 7,
        IpAddress = 8,
        Date = 9,
        Double = 10
    };

    /// Emitted by setValue when asked to notify, on the caller's thread.
    boost::signals2::signal<void(const Poco::Dynamic::Var&)> valueChanged;

    void setName(const QString& name) { _name = name; }
    void setType(int type) { _type = type; }
    void setReadOnly(bool readOnly) { _readOnly = readOnly; }
    void setValid(bool valid) { _valid = valid; }
    void setSize(unsigned int size) { _size = size; }
    void setEchoMode(int echoMode) { _echoMode = echoMode; }
    /// Stores value; with notify, emits valueChanged every time.
    void setValue(const Poco::Dynamic::Var& value, bool notify);
    /// Both bounds as int QVariants.
    void setRange(int minimum, int maximum);
    /// Replaces the choices and rebuilds the value-to-text map (a later equal
    /// value wins).
    void setChoices(const PropertyChoices& choices);

    const QString& name() const { return _name; }
    const Poco::Dynamic::Var& value() const { return _value; }
    int type() const { return _type; }
    bool isReadOnly() const { return _readOnly; }
    bool isValid() const { return _valid; }
    const ValueRange<QVariant>& range() const { return _range; }
    unsigned int size() const { return _size; }
    const PropertyChoices& choices() const { return _choices; }
    int echoMode() const { return _echoMode; }

    /// The value through varToQVariant.
    QVariant valueAsQVariant() const;
    /// The run-time type name of the held type ("void" type's when empty).
    std::string valueTypeName() const;
    /// The text of the Value column; empty when not valid, empty or not
    /// convertible.
    QString displayText() const;

private:
    QString displayTextOfType() const;

    QString _name;
    Poco::Dynamic::Var _value;
    int _type = Int;
    bool _readOnly = false;
    bool _valid = true;
    ValueRange<QVariant> _range{QVariant(0x7FFFFFFF), QVariant(0)};
    unsigned int _size = 0;
    PropertyChoices _choices;
    QMap<QVariant, QString> _choiceTexts;
    int _echoMode = QLineEdit::Normal;
};

/// Registers the property editor's meta types (once per process).
void registerPropertyMetaTypes();

} // namespace mek

Q_DECLARE_METATYPE(mek::PropertyChoices)
Q_DECLARE_METATYPE(QLineEdit::EchoMode)

#endif
