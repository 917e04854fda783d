#ifndef Mek_Widgets_IPv4Edit_INCLUDED
#define Mek_Widgets_IPv4Edit_INCLUDED

#include <QLineEdit>
#include <QValidator>

namespace mek {

/// Accepts a dotted IPv4 address: four decimal parts 0 to 255. Fewer parts,
/// an empty part or a leading zero are Intermediate (still being typed);
/// more parts, a part above 255, a sign or any character other than digits
/// and dots are Invalid.
class IPv4Validator : public QValidator
{
    Q_OBJECT

public:
    explicit IPv4Validator(QObject* parent = nullptr) : QValidator(parent) {}

    State validate(QString& text, int& pos) const override;
    /// Pads to four parts with "0" and rewrites each as a decimal number
    /// (0 when it is none): "10.1" becomes "10.1.0.0".
    void fixup(QString& text) const override;
};

/// A line edit for a dotted IPv4 address, black while the text is
/// acceptable, red otherwise. Starts with "0.0.0.0" selected.
class IPv4Edit : public QLineEdit
{
    Q_OBJECT

public:
    explicit IPv4Edit(QWidget* parent = nullptr);

public slots:
    void adjustTextColor();
};

} // namespace mek

#endif
