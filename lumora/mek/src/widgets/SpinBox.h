#ifndef Mek_Widgets_SpinBox_INCLUDED
#define Mek_Widgets_SpinBox_INCLUDED

#include <QRegExpValidator>
#include <QSpinBox>

#include <memory>

namespace mek {

/// A spin box that shows and accepts its value in decimal (mode 0) or
/// hexadecimal (mode 1, lower-case digits without prefix), switchable at
/// run time. Signs cannot be typed. GUI thread only.
class SpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit SpinBox(QWidget* parent = nullptr);
    ~SpinBox() override;

    /// Switches the base and redraws the current value in it.
    void setMode(int mode);
    int mode() const { return _mode; }

protected:
    /// Hexadecimal input is upper-cased in place; below minimum is
    /// Intermediate, above maximum Invalid.
    QValidator::State validate(QString& text, int& pos) const override;
    int valueFromText(const QString& text) const override;
    QString textFromValue(int value) const override;

private:
    std::unique_ptr<QRegExpValidator> _validator;  // owned
    int _mode = 1;
};

/// A SpinBox that starts in hexadecimal.
class HexSpinBox : public SpinBox
{
    Q_OBJECT

public:
    explicit HexSpinBox(QWidget* parent = nullptr);
};

} // namespace mek

#endif
